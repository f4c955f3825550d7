#include "noyau/base/grands_blocs.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "noyau/base/programmation.hpp"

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

// Every block mapped here, with the size of its mapping: those in use, and those given back,
// wiped, kept mapped and present for the next use (an export at a large centre makes hundreds
// of megabytes present page by page, which a busy machine makes several times slower than the
// work itself: a second export paid it again in full). A kept block may serve a use of half its
// size or more: its mapping stays as it was made, and goes back to the system whole, at its own
// size, not the size the last use asked for.
struct Reserve {
  std::mutex verrou;
  struct Bloc {
    void* p;
    std::size_t taille;  // of the mapping, a whole number of huge pages
  };
  std::vector<Bloc> prets;
  std::vector<Bloc> gardes;
  std::size_t total_gardes = 0;
};

Reserve& reserve() {
  // Never destroyed: blocks may be given back while the program ends.
  static Reserve* r = new Reserve;
  return *r;
}

// The block's mapping: it was made `taille` bytes long from `p`.
void rendre_au_systeme(void* p, std::size_t taille) { ::munmap(p, taille); }

// The smallest kept block that holds `taille` bytes, now in use; null when none.
void* prendre_garde(std::size_t taille) {
  Reserve& r = reserve();
  const std::lock_guard garde(r.verrou);
  std::size_t meilleur = r.gardes.size();
  for (std::size_t i = 0; i < r.gardes.size(); ++i)
    if (r.gardes[i].taille >= taille && (meilleur == r.gardes.size() || r.gardes[i].taille < r.gardes[meilleur].taille))
      meilleur = i;
  if (meilleur == r.gardes.size()) return nullptr;
  const Reserve::Bloc b = r.gardes[meilleur];
  // A block much larger than asked would keep memory that another use needs: only up to
  // twice the size.
  if (b.taille > 2 * taille) return nullptr;
  r.prets.push_back(b);  // may throw std::bad_alloc: the block stays kept
  r.gardes.erase(r.gardes.begin() + static_cast<std::ptrdiff_t>(meilleur));
  r.total_gardes -= b.taille;
  return b.p;
}

// A new mapping of `taille` bytes, counted in use.
void* inscrire_pret(void* p, std::size_t taille) {
  Reserve& r = reserve();
  const std::lock_guard garde(r.verrou);
  try {
    r.prets.push_back({p, taille});
  } catch (...) {
    rendre_au_systeme(p, taille);
    throw;
  }
  return p;
}

// The size of the mapping of the block in use at `p`, which is no longer counted in use; 0
// when no block in use starts there.
std::size_t retirer_pret(void* p) {
  Reserve& r = reserve();
  const std::lock_guard garde(r.verrou);
  const auto b = std::find_if(r.prets.begin(), r.prets.end(), [p](const Reserve::Bloc& x) { return x.p == p; });
  if (b == r.prets.end()) return 0;
  const std::size_t taille = b->taille;
  *b = r.prets.back();
  r.prets.pop_back();
  return taille;
}

bool garder(void* p, std::size_t taille) {
  Reserve& r = reserve();
  const std::lock_guard garde(r.verrou);
  if (r.total_gardes + taille > GARDES_MAX) return false;
  try {
    r.gardes.push_back({p, taille});
  } catch (...) {
    return false;
  }
  r.total_gardes += taille;
  return true;
}

void* projeter(std::size_t taille) {
  return ::mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

#endif

}  // namespace

void* allouer_grand_bloc(std::size_t octets) {
#ifdef __linux__
  if (octets >= SEUIL) {
    const std::size_t taille = arrondi(octets);
    if (void* p = prendre_garde(taille)) return p;
    // Mapped with one huge page of room, so that the block can start on a huge page's boundary.
    void* m = projeter(taille + PAGE_ENORME);
    if (m == MAP_FAILED) {
      // The blocks kept give way to the one asked for.
      vider_grands_blocs_gardes();
      m = projeter(taille + PAGE_ENORME);
      if (m == MAP_FAILED) throw std::bad_alloc();
    }
    auto* debut = static_cast<uint8_t*>(m);
    auto* aligne = reinterpret_cast<uint8_t*>(arrondi(reinterpret_cast<std::uintptr_t>(debut)));
    if (aligne != debut) ::munmap(debut, static_cast<std::size_t>(aligne - debut));
    const std::size_t apres = PAGE_ENORME - static_cast<std::size_t>(aligne - debut);
    if (apres != 0) ::munmap(aligne + taille, apres);
    // A refusal (huge pages off) leaves ordinary pages: nothing else changes.
    (void)::madvise(aligne, taille, MADV_HUGEPAGE);
    return inscrire_pret(aligne, taille);
  }
#endif
  return ::operator new(octets);
}

void liberer_grand_bloc(void* p, std::size_t octets) noexcept {
  if (p == nullptr) return;
#ifdef __linux__
  if (octets >= SEUIL) {
    // The mapping may be larger than this use asked for (a kept block serves a smaller use).
    const std::size_t taille = retirer_pret(p);
    if (taille == 0) erreur_programmation("grand bloc rendu sans avoir été donné");
    // Only this use's bytes can have been written: the rest of the block was wiped when it was
    // given back before.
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
  for (const Reserve::Bloc& b : r.gardes) rendre_au_systeme(b.p, b.taille);
  r.gardes.clear();
  r.total_gardes = 0;
#endif
}

std::size_t octets_grands_blocs_projetes() noexcept {
#ifdef __linux__
  Reserve& r = reserve();
  const std::lock_guard garde(r.verrou);
  std::size_t n = r.total_gardes;
  for (const Reserve::Bloc& b : r.prets) n += b.taille;
  return n;
#else
  return 0;
#endif
}
