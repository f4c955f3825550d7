#include "app/plateforme/fil_efface.hpp"

#include <sodium.h>

#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "noyau/base/secret.hpp"

#ifdef _WIN32
#include <thread>
#else
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>
#endif

#ifdef _WIN32

namespace {

// Deeper than the frames of any work run on such a thread (the readers' buffers, the sorts, the
// compressor), well within the stack a thread gets.
constexpr std::size_t PILE_A_EFFACER = 512 * 1024;

}  // namespace

struct FilPileEffacee::Etat {
  std::thread fil;
};

FilPileEffacee::FilPileEffacee(std::function<void()> travail) {
  etat_ = new Etat;
  try {
    etat_->fil = std::thread([t = std::move(travail)]() mutable {
      t();
      // What the work held goes before its frames are overwritten.
      t = nullptr;
      effacer_pile_en_dessous(PILE_A_EFFACER);
    });
  } catch (...) {
    delete etat_;
    etat_ = nullptr;
    throw;
  }
}

void FilPileEffacee::join() noexcept {
  if (etat_ == nullptr) return;
  etat_->fil.join();
  delete etat_;
  etat_ = nullptr;
}

void garder_piles_effacees(bool) {}

#else

namespace {

// As large as the window's own thread gets by default: the work ran there before.
constexpr std::size_t TAILLE_PILE = std::size_t{8} << 20;

std::size_t taille_page() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// The stacks kept mapped once wiped, for the tests (`garder_piles_effacees`).
struct PilesGardees {
  std::mutex verrou;
  bool garder = false;
  std::vector<std::pair<void*, std::size_t>> cartes;
};

PilesGardees& piles_gardees() {
  // Never destroyed: a thread may be joined while the program ends.
  static PilesGardees* p = new PilesGardees;
  return *p;
}

// The mapping given back, or kept while the tests ask for it.
void rendre_pile(void* carte, std::size_t taille) noexcept {
  PilesGardees& p = piles_gardees();
  {
    const std::lock_guard garde(p.verrou);
    if (p.garder) {
      try {
        p.cartes.emplace_back(carte, taille);
        return;
      } catch (const std::bad_alloc&) {
      }
    }
  }
  ::munmap(carte, taille);
}

}  // namespace

struct FilPileEffacee::Etat {
  std::function<void()> travail;
  pthread_t fil{};
  // The mapping: a guard page, then the stack.
  void* carte = nullptr;
  std::size_t taille_carte = 0;

  static void* entree(void* e) {
    auto* etat = static_cast<Etat*>(e);
    etat->travail();
    // What the work held goes while its thread still runs, before the stack is wiped.
    etat->travail = nullptr;
    return nullptr;
  }

  // Every page of the stack the thread made present, overwritten; the others hold nothing.
  void effacer_pile() const {
    const std::size_t page = taille_page();
    auto* pile = static_cast<unsigned char*>(carte) + page;
    const std::size_t taille = taille_carte - page;
    std::vector<unsigned char> presentes((taille + page - 1) / page);
    if (::mincore(pile, taille, presentes.data()) != 0) {
      sodium_memzero(pile, taille);
      return;
    }
    for (std::size_t i = 0; i < presentes.size(); ++i)
      if (presentes[i] & 1) sodium_memzero(pile + i * page, page);
  }
};

FilPileEffacee::FilPileEffacee(std::function<void()> travail) {
  const std::size_t page = taille_page();
  auto etat = std::make_unique<Etat>();
  etat->travail = std::move(travail);
  etat->taille_carte = TAILLE_PILE + page;
  etat->carte = ::mmap(nullptr, etat->taille_carte, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                       -1, 0);
  if (etat->carte == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "pile du fil");
  // The lowest page stays out of reach: a work that overflows its stack stops there.
  (void)::mprotect(etat->carte, page, PROT_NONE);
  pthread_attr_t attributs;
  int e = ::pthread_attr_init(&attributs);
  if (e == 0) {
    e = ::pthread_attr_setstack(&attributs, static_cast<unsigned char*>(etat->carte) + page, TAILLE_PILE);
    if (e == 0) e = ::pthread_create(&etat->fil, &attributs, &Etat::entree, etat.get());
    ::pthread_attr_destroy(&attributs);
  }
  if (e != 0) {
    ::munmap(etat->carte, etat->taille_carte);
    throw std::system_error(e, std::generic_category(), "fil de travail");
  }
  etat_ = etat.release();
}

void FilPileEffacee::join() noexcept {
  if (etat_ == nullptr) return;
  ::pthread_join(etat_->fil, nullptr);
  etat_->effacer_pile();
  rendre_pile(etat_->carte, etat_->taille_carte);
  delete etat_;
  etat_ = nullptr;
}

void garder_piles_effacees(bool garder) {
  PilesGardees& p = piles_gardees();
  const std::lock_guard garde(p.verrou);
  p.garder = garder;
  if (garder) return;
  for (const auto& [carte, taille] : p.cartes) ::munmap(carte, taille);
  p.cartes.clear();
}

#endif

FilPileEffacee& FilPileEffacee::operator=(FilPileEffacee&& o) noexcept {
  if (this != &o) {
    join();
    etat_ = std::exchange(o.etat_, nullptr);
  }
  return *this;
}

bool executer_sur_pile_effacee(const std::function<void()>& travail) {
  try {
    FilPileEffacee fil(travail);
    fil.join();
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
