#include "app/plateforme/memoire.hpp"

#include <sodium.h>

#include <cstdlib>
#include <new>

#include "noyau/base/memoire_travail.hpp"

#ifdef _WIN32
#include <malloc.h>
#include <windows.h>
#else
#include <malloc.h>
#include <sys/prctl.h>
#endif

namespace {

// The bytes of the block the allocator gave for `p`, all of which it may hold data in.
std::size_t taille_bloc(void* p) {
#ifdef _WIN32
  return _msize(p);
#else
  return malloc_usable_size(p);
#endif
}

// Deeper than the frames of any screen drawn before the dossier is closed.
constexpr std::size_t PILE_A_EFFACER = 128 * 1024;

__attribute__((noinline)) void effacer_pile() { sodium_stackzero(PILE_A_EFFACER); }

}  // namespace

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
