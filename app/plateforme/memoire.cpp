#include "app/plateforme/memoire.hpp"

#include <sodium.h>

#include <cstdlib>
#include <new>

#include "noyau/base/grands_blocs.hpp"
#include "noyau/base/memoire_travail.hpp"

#ifdef _WIN32
#include <malloc.h>
#include <windows.h>
#else
#include <malloc.h>
#include <sys/prctl.h>
#endif

// Built with AddressSanitizer (g++ says so with the first, clang with the second).
#if defined(__SANITIZE_ADDRESS__)
#define DK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DK_ASAN 1
#endif
#endif

namespace {

#ifndef DK_ASAN
// The bytes of the block the allocator gave for `p`, all of which it may hold data in.
std::size_t taille_bloc(void* p) {
#ifdef _WIN32
  return _msize(p);
#else
  return malloc_usable_size(p);
#endif
}
#endif

// Deeper than the frames of any screen drawn before the dossier is closed.
constexpr std::size_t PILE_A_EFFACER = 128 * 1024;

__attribute__((noinline)) void effacer_pile() { sodium_stackzero(PILE_A_EFFACER); }

#if !defined(_WIN32) && !defined(DK_ASAN)
// The C library's thresholds, fixed before the program allocates much. Left to themselves they
// grow with the largest block released, up to 32 MiB mapped on its own and 64 MiB kept at the
// top of each heap: the memory of a closed dossier stayed with the heaps of the threads that
// held it (the computation threads', the export's), which nothing gives back, and a dossier
// opened again took more memory than at its first opening. Here a block of 4 MiB or more is
// mapped on its own and unmapped when released, as the export's large blocks are
// (noyau/base/grands_blocs.hpp), and a heap's top goes back to the system beyond 4 MiB.
constexpr int SEUIL_PROJECTION = 4 << 20;
constexpr int SEUIL_RENDU = 4 << 20;
[[maybe_unused]] const bool ALLOCATEUR_REGLE = [] {
  mallopt(M_MMAP_THRESHOLD, SEUIL_PROJECTION);
  mallopt(M_TRIM_THRESHOLD, SEUIL_RENDU);
  return true;
}();
#endif

}  // namespace

#ifndef DK_ASAN

void liberer_en_effacant(void* p) noexcept {
  if (p == nullptr) return;
  sodium_memzero(p, taille_bloc(p));
  std::free(p);
}

// The program's release of memory: what `new` took from `malloc` goes back to `free`, wiped.
// (The aligned forms, which no part of the program uses, keep the library's own.)
void operator delete(void* p) noexcept { liberer_en_effacant(p); }
void operator delete[](void* p) noexcept { liberer_en_effacant(p); }
void operator delete(void* p, std::size_t) noexcept { liberer_en_effacant(p); }
void operator delete[](void* p, std::size_t) noexcept { liberer_en_effacant(p); }

#else

// Under AddressSanitizer the sanitizer's own `new` and `delete` stay, so that it checks that
// every block goes back the way it came: a `delete` of ours would hand its `new`'s blocks to
// `free`. Its allocator calls this hook first for every block released, by `delete`, `free` or
// `realloc` alike, while the block is still whole and the caller's: it is wiped there. A block
// the allocator does not own (a double or a wild release) is left to the sanitizer's report.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);

extern "C" void __sanitizer_free_hook(const volatile void* p) {
  if (p == nullptr || !__sanitizer_get_ownership(p)) return;
  void* bloc = const_cast<void*>(p);
  sodium_memzero(bloc, __sanitizer_get_allocated_size(bloc));
}

void liberer_en_effacant(void* p) noexcept { std::free(p); }

#endif

void interdire_vidage_memoire() {
#ifdef _WIN32
  // Windows Error Reporting's WerSetFlags with WER_FAULT_REPORTING_FLAG_NOHEAP (1), looked up
  // in the system's library: the cross-compiler's header for it does not compile, and a system
  // without it (Wine) simply keeps its own reports.
  using FonctionDrapeaux = HRESULT(WINAPI*)(DWORD);
  constexpr DWORD SANS_TAS = 1;
  if (const HMODULE noyau = GetModuleHandleW(L"kernel32.dll")) {
    if (const FARPROC f = GetProcAddress(noyau, "WerSetFlags"))
      reinterpret_cast<FonctionDrapeaux>(reinterpret_cast<void*>(f))(SANS_TAS);
  }
#else
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

void oublier_donnees_dossier() {
  oublier_memoire_travail();
  effacer_pile();
}

void rendre_memoire_au_systeme() noexcept {
  vider_grands_blocs_gardes();
#ifdef _WIN32
  _heapmin();
#else
  malloc_trim(0);
#endif
}
