#pragma once
// Large blocks of working memory that a dossier's data fill once and drop (the Excel export's
// tables of cells: hundreds of megabytes at a large centre). The C library maps each such block
// afresh and unmaps it when it is given back, so that every use makes its pages present one by
// one, 4 KiB at a time: a second export at a large centre paid that in full while a small one
// found its memory still there. Here a large block is mapped on its own in huge pages where the
// system grants them (Linux's transparent huge pages), made present 2 MiB at a time, so that
// fresh memory costs about what reused memory does. Every block is wiped whole before it goes
// back, and then kept, present, for the next use (up to 1 GiB in all, counted at the blocks' own
// sizes): on a busy machine, making hundreds of megabytes present again costs several times the
// work that fills them. A kept block serves a use of at least half its size and stays the size
// it was mapped at; it goes back to the system whole. The system may take kept pages back when
// it runs short of memory; `vider_grands_blocs_gardes` gives them all back (the program does when
// a dossier is closed). Elsewhere (Windows), the blocks are the allocator's, wiped the same way.
#include <sodium.h>

#include <cstddef>
#include <new>

void* allouer_grand_bloc(std::size_t octets);
void liberer_grand_bloc(void* p, std::size_t octets) noexcept;
// The blocks kept for the next use, given back to the system (they were wiped when released).
void vider_grands_blocs_gardes() noexcept;
// The bytes mapped for large blocks, those in use and those kept (0 elsewhere than on Linux).
std::size_t octets_grands_blocs_projetes() noexcept;

template <class T>
struct AllocateurGrandsBlocs {
  using value_type = T;
  AllocateurGrandsBlocs() = default;
  template <class U>
  AllocateurGrandsBlocs(const AllocateurGrandsBlocs<U>&) {}

  T* allocate(std::size_t n) { return static_cast<T*>(allouer_grand_bloc(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { liberer_grand_bloc(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const AllocateurGrandsBlocs<U>&) const {
    return true;
  }
};
