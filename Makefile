# The two commands of the README: `make run` and `make test`; the Windows program and its tests
# under Wine: `make windows` and `make test-windows`.
BUILD      ?= build
BUILD_WINDOWS ?= build-windows
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
# CI's short run of each fuzz target on its seeds.
FUZZ_CI_SECONDS ?= 3
# Compile jobs side by side, and tests: one per processor, as many as the available memory holds
# at 1.5 GiB a job (scripts/nombre-taches), read once; `make build JOBS=2` sets them.
ifeq ($(origin JOBS),undefined)
JOBS := $(shell scripts/nombre-taches)
endif

# A compiler cache, when installed, makes a second build of unchanged sources nearly free, from
# any clone: paths are taken relative to the clone, and the build folder does not count.
LANCEUR := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all run test test-asan test-asan-build fuzz fuzz-ci fuzz-build bench configure build deps-test deps-run clean deps-windows windows-libs windows test-windows

all: build

deps-test:
	@scripts/installer-dependances test

deps-run:
	@scripts/installer-dependances run

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LANCEUR)

configure: $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program: the tests and the benchmarks are built by `make test` and `make bench`.
run: deps-run configure
	cmake --build $(BUILD) -j $(JOBS) --target dozar-kavel
	./$(BUILD)/app/dozar-kavel

test: deps-test
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The core and program tests under AddressSanitizer and UndefinedBehaviorSanitizer: only their two
# programs are built and run, not the program itself, the real window's tests nor the benchmarks.
test-asan: test-asan-build
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuites-connues.supp:print_suppressions=0 \
	  ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS) -L suites

# The build alone, which CI runs while the plain build's tests wait on the real window.
test-asan-build: deps-test
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDK_SANITIZE=ON $(LANCEUR)
	cmake --build $(BUILD_ASAN) -j $(JOBS) --target tests_noyau tests_app

# Every fuzz target for FUZZ_SECONDS seconds each (libFuzzer, clang).
fuzz: fuzz-build
	scripts/lancer-fuzz $(BUILD_FUZZ)/fuzz $(FUZZ_SECONDS)

# What CI runs: every fuzz target built, then each run FUZZ_CI_SECONDS seconds from its seeds
# alone (a fresh corpus), so that none of them can stop building or crash on its seeds unseen.
fuzz-ci: fuzz-build
	rm -rf $(BUILD_FUZZ)/fuzz/corpus
	scripts/lancer-fuzz $(BUILD_FUZZ)/fuzz $(FUZZ_CI_SECONDS)

fuzz-build:
	@scripts/installer-dependances fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDK_FUZZ=ON $(LANCEUR)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_tout

# Benchmarks, run by hand: figures are reported, never asserted.
bench: deps-test
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# The Windows program, cross-built with mingw-w64 against libraries built from Debian's source
# packages (kept in the user's cache, outside the clone): $(BUILD_WINDOWS)/app/dozar-kavel.exe.
deps-windows:
	@scripts/installer-dependances windows

# The libraries alone, built once into the user's cache (`make windows` finds them there, or
# waits for a build of them under way); CI starts them first, beside the plain build, since
# their configure scripts run mostly one process at a time.
windows-libs: deps-windows
	@JOBS=$(JOBS) scripts/dependances-windows

# Optimised like the Linux build but without debugging information, which no Windows debugger
# here would read and which makes the cross-build half as slow again.
windows: deps-windows
	@prefixe=$$(JOBS=$(JOBS) scripts/dependances-windows | tail -n 1) && \
	  cmake -S . -B $(BUILD_WINDOWS) -G Ninja -DCMAKE_BUILD_TYPE=Release $(LANCEUR) \
	    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DDK_PREFIXE_WINDOWS="$$prefixe" \
	    -DDK_CONSTRUCTION_LINUX="$(CURDIR)/$(BUILD)"
	cmake --build $(BUILD_WINDOWS) -j $(JOBS) --target dozar-kavel

# Every Windows test under Wine, one program at a time: the core and screen tests, the real
# window (screenshots, end of the session), and the dossier files of the two systems.
test-windows: windows
	cmake --build $(BUILD_WINDOWS) -j $(JOBS)
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target outil-dossier
	ctest --test-dir $(BUILD_WINDOWS) --output-on-failure -j 1

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ) $(BUILD_WINDOWS)
