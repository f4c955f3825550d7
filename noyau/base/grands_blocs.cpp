#include "noyau/base/grands_blocs.hpp"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Below this a block is the allocator's: it is reused from one use to the next anyway.
constexpr std::size_t SEUIL = 4u << 20;
constexpr std::size_t PAGE_ENORME = 2u << 20;

std::size_t arrondi(std::size_t octets) { return (octets + PAGE_ENORME - 1) & ~(PAGE_ENORME - 1); }

}  // namespace

void* allouer_grand_bloc(std::size_t octets) {
#ifdef __linux__
  if (octets >= SEUIL) {
    // Mapped with one huge page of room, so that the block can start on a huge page's boundary.
    const std::size_t taille = arrondi(octets);
    void* m = ::mmap(nullptr, taille + PAGE_ENORME, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    auto* debut = static_cast<uint8_t*>(m);
    auto* aligne = reinterpret_cast<uint8_t*>(arrondi(reinterpret_cast<std::uintptr_t>(debut)));
    if (aligne != debut) ::munmap(debut, static_cast<std::size_t>(aligne - debut));
    const std::size_t apres = PAGE_ENORME - static_cast<std::size_t>(aligne - debut);
    if (apres != 0) ::munmap(aligne + taille, apres);
    // A refusal (huge pages off) leaves ordinary pages: nothing else changes.
    (void)::madvise(aligne, taille, MADV_HUGEPAGE);
    return aligne;
  }
#endif
  return ::operator new(octets);
}

void liberer_grand_bloc(void* p, std::size_t octets) noexcept {
  if (p == nullptr) return;
  sodium_memzero(p, octets);
#ifdef __linux__
  if (octets >= SEUIL) {
    ::munmap(p, arrondi(octets));
    return;
  }
#endif
  ::operator delete(p);
}
