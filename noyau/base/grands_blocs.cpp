#include "noyau/base/grands_blocs.hpp"

#include <cstdint>
#include <mutex>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Below this a block is the allocator's: it is reused from one use to the next anyway.
constexpr std::size_t SEUIL = 4u << 20;
constexpr std::size_t PAGE_ENORME = 2u << 20;
// The blocks kept between two uses, at most: a large centre's export uses a few hundred
// megabytes of them; beyond, a block goes back to the system.
constexpr std::size_t GARDES_MAX = std::size_t{1} << 30;

std::size_t arrondi(std::size_t octets) { return (octets + PAGE_ENORME - 1) & ~(PAGE_ENORME - 1); }

#ifdef __linux__

// The blocks given back, wiped, kept mapped and present for the next use: an export at a large
// centre makes hundreds of megabytes present page by page, which a busy machine makes several
// times slower than the work itself (a second export paid it again in full).
struct Reserve {
  std::mutex verrou;
  struct Bloc {
    void* p;
    std::size_t taille;  // rounded to huge pages
  };
  std::vector<Bloc> blocs;
  std::size_t total = 0;
};

Reserve& reserve() {
  // Never destroyed: blocks may be given back while the program ends.
  static Reserve* r = new Reserve;
  return *r;
}

// The smallest kept block that holds `taille` bytes, taken out of the reserve; null when none.
void* prendre_garde(std::size_t taille) {
  Reserve& r = reserve();
  const std::lock_guard garde(r.verrou);
  std::size_t meilleur = r.blocs.size();
  for (std::size_t i = 0; i < r.blocs.size(); ++i)
    if (r.blocs[i].taille >= taille && (meilleur == r.blocs.size() || r.blocs[i].taille < r.blocs[meilleur].taille))
      meilleur = i;
  if (meilleur == r.blocs.size()) return nullptr;
  const Reserve::Bloc b = r.blocs[meilleur];
  // A block much larger than asked would keep memory that another use needs: only up to
  // twice the size.
  if (b.taille > 2 * taille) return nullptr;
  r.blocs.erase(r.blocs.begin() + static_cast<std::ptrdiff_t>(meilleur));
  r.total -= b.taille;
  return b.p;
}

bool garder(void* p, std::size_t taille) {
  Reserve& r = reserve();
  const std::lock_guard garde(r.verrou);
  if (r.total + taille > GARDES_MAX) return false;
  try {
    r.blocs.push_back({p, taille});
  } catch (...) {
    return false;
  }
  r.total += taille;
  return true;
}

// The block's mapping: it was made `taille` bytes long from `p`.
void rendre_au_systeme(void* p, std::size_t taille) { ::munmap(p, taille); }

#endif

}  // namespace

void* allouer_grand_bloc(std::size_t octets) {
#ifdef __linux__
  if (octets >= SEUIL) {
    const std::size_t taille = arrondi(octets);
    if (void* p = prendre_garde(taille)) return p;
    // Mapped with one huge page of room, so that the block can start on a huge page's boundary.
    void* m = ::mmap(nullptr, taille + PAGE_ENORME, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
      // The blocks kept give way to the one asked for.
      vider_grands_blocs_gardes();
      m = ::mmap(nullptr, taille + PAGE_ENORME, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (m == MAP_FAILED) throw std::bad_alloc();
    }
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
#ifdef __linux__
  if (octets >= SEUIL) {
    const std::size_t taille = arrondi(octets);
    sodium_memzero(p, octets);
    // Kept present for the next use, unless the system runs short of memory meanwhile: it may
    // then take the pages back (they hold only zeros), and the next use makes them present again.
    (void)::madvise(p, taille, MADV_FREE);
    if (!garder(p, taille)) rendre_au_systeme(p, taille);
    return;
  }
#endif
  sodium_memzero(p, octets);
  ::operator delete(p);
}

void vider_grands_blocs_gardes() noexcept {
#ifdef __linux__
  Reserve& r = reserve();
  const std::lock_guard garde(r.verrou);
  for (const Reserve::Bloc& b : r.blocs) rendre_au_systeme(b.p, b.taille);
  r.blocs.clear();
  r.total = 0;
#endif
}
