#include "noyau/base/ouvriers.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "noyau/base/memoire_travail.hpp"

namespace {

// Four threads in all at most: the computations split into a few parts of unequal sizes, and
// more threads would mostly wait.
constexpr std::size_t FILS_MAX = 4;

// Set on a thread while it runs a computation's tasks (always on the pool's own threads).
thread_local bool dans_un_calcul = false;

class Pool {
 public:
  Pool() {
    const unsigned coeurs = std::thread::hardware_concurrency();
    const std::size_t n = std::clamp<std::size_t>(coeurs == 0 ? 1 : coeurs, 1, FILS_MAX) - 1;
    fils_.reserve(n);
    // A thread the system refuses (no memory left for its stack, a limit on threads) is one
    // fewer to share the work: the computations still run, on the threads there are.
    try {
      for (std::size_t i = 0; i < n; ++i) fils_.emplace_back([this] { boucle(); });
    } catch (const std::system_error&) {
    }
  }

  std::size_t nombre() const { return fils_.size() + 1; }

  void executer(std::span<const std::function<void()>> taches) {
    std::vector<std::exception_ptr> erreurs(taches.size());
    const Lot une = [&](std::size_t i) {
      try {
        taches[i]();
      } catch (...) {
        erreurs[i] = std::current_exception();
      }
    };
    // A call from inside a task (this thread already in a computation) never touches the lock
    // it may hold.
    std::unique_lock<std::mutex> appel;
    if (!dans_un_calcul) appel = std::unique_lock(appel_, std::try_to_lock);
    if (!appel.owns_lock() || fils_.empty() || taches.size() < 2) {
      // Busy with another computation (or nothing to share): this thread does it all.
      for (std::size_t i = 0; i < taches.size(); ++i) une(i);
    } else {
      {
        std::lock_guard verrou(mutex_);
        lot_ = &une;
        taille_lot_ = taches.size();
        suivante_.store(0, std::memory_order_relaxed);
        restantes_ = taches.size();
        ++generation_;
      }
      reveil_.notify_all();
      dans_un_calcul = true;
      prendre(une, taches.size());
      dans_un_calcul = false;
      std::unique_lock verrou(mutex_);
      fini_.wait(verrou, [&] { return restantes_ == 0 && occupes_ == 0; });
      lot_ = nullptr;
    }
    for (const std::exception_ptr& e : erreurs)
      if (e) std::rethrow_exception(e);
  }

  void oublier() {
    std::unique_lock appel(appel_);
    std::unique_lock verrou(mutex_);
    ++oubli_demande_;
    oublis_faits_ = 0;
    reveil_.notify_all();
    fini_.wait(verrou, [&] { return oublis_faits_ == fils_.size(); });
  }

 private:
  using Lot = std::function<void(std::size_t)>;

  // Takes the tasks not yet taken, one by one, until none is left.
  void prendre(const Lot& une, std::size_t n) {
    for (;;) {
      const std::size_t i = suivante_.fetch_add(1, std::memory_order_relaxed);
      if (i >= n) return;
      une(i);
      std::lock_guard verrou(mutex_);
      if (--restantes_ == 0) fini_.notify_all();
    }
  }

  void boucle() {
    dans_un_calcul = true;
    uint64_t vue = 0;
    uint64_t oubli_vu = 0;
    std::unique_lock verrou(mutex_);
    for (;;) {
      reveil_.wait(verrou, [&] { return generation_ != vue || oubli_demande_ != oubli_vu; });
      if (oubli_demande_ != oubli_vu) {
        oubli_vu = oubli_demande_;
        verrou.unlock();
        MemoireTravail::oublier();
        verrou.lock();
        ++oublis_faits_;
        fini_.notify_all();
        continue;
      }
      vue = generation_;
      if (lot_ == nullptr) continue;
      const auto* lot = lot_;
      const std::size_t n = taille_lot_;
      ++occupes_;
      verrou.unlock();
      prendre(*lot, n);
      verrou.lock();
      if (--occupes_ == 0) fini_.notify_all();
    }
  }

  std::vector<std::thread> fils_;
  std::mutex appel_;  // one computation at a time
  std::mutex mutex_;
  std::condition_variable reveil_;
  std::condition_variable fini_;
  const Lot* lot_ = nullptr;
  std::size_t taille_lot_ = 0;
  std::atomic<std::size_t> suivante_{0};
  std::size_t restantes_ = 0;
  std::size_t occupes_ = 0;  // pool threads inside the current computation
  uint64_t generation_ = 0;
  uint64_t oubli_demande_ = 0;
  std::size_t oublis_faits_ = 0;
};

// Made at the first computation and never destroyed: its threads wait until the process ends.
// Joining them from a static destructor would hang on Windows, where the process's other
// threads are already gone when those destructors run.
Pool& pool() {
  static Pool* const p = new Pool;
  return *p;
}

}  // namespace

std::size_t nombre_fils_de_calcul() { return pool().nombre(); }

void en_parallele(std::span<const std::function<void()>> taches) { pool().executer(taches); }

void par_tranches(std::size_t n, std::size_t tranches,
                  const std::function<void(std::size_t, std::size_t, std::size_t)>& f) {
  tranches = std::max<std::size_t>(1, std::min(tranches, n));
  std::vector<std::function<void()>> taches;
  taches.reserve(tranches);
  for (std::size_t k = 0; k < tranches; ++k) {
    const std::size_t debut = n * k / tranches, fin = n * (k + 1) / tranches;
    taches.emplace_back([&f, k, debut, fin] { f(k, debut, fin); });
  }
  en_parallele(taches);
}

void oublier_memoire_des_fils_de_calcul() { pool().oublier(); }
