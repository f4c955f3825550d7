# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads variant, whose
# C++ library has std::thread and std::mutex). Everything is linked statically: the program is
# one .exe with no DLL beside it.
#
# The libraries built for Windows by scripts/dependances-windows live in one folder, given as
#   -DDK_PREFIXE_WINDOWS=<folder>   (or the environment variable of the same name)
# Only that folder and the cross-compiler's own are searched: nothing of this machine's Linux
# libraries can slip in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DK_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DK_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DK_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${DK_TRIPLET}-windres)

if(NOT DK_PREFIXE_WINDOWS AND DEFINED ENV{DK_PREFIXE_WINDOWS})
  set(DK_PREFIXE_WINDOWS "$ENV{DK_PREFIXE_WINDOWS}")
endif()
# The checks CMake compiles on its own read this file again: they need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DK_PREFIXE_WINDOWS)

set(CMAKE_FIND_ROOT_PATH /usr/${DK_TRIPLET})
if(DK_PREFIXE_WINDOWS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${DK_PREFIXE_WINDOWS})
  # pkg-config reads the .pc files of that folder only.
  set(ENV{PKG_CONFIG_LIBDIR} "${DK_PREFIXE_WINDOWS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static archives only: zlib's package also ships an import library, which would need its DLL.
set(ZLIB_LIBRARY /usr/${DK_TRIPLET}/lib/libz.a CACHE FILEPATH "zlib for Windows, static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
