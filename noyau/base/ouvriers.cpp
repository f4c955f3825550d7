#include "noyau/base/ouvriers.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "noyau/base/memoire_travail.hpp"
#include "noyau/base/secret.hpp"

namespace {

// Four threads in all at most: the computations split into a few parts of unequal sizes, and
// more threads would mostly wait.
constexpr std::size_t FILS_MAX = 4;

using Horloge = std::chrono::steady_clock;

// Deeper than the frames of any task (the opening's parts, the pass), well within a thread's
// stack: overwritten when the threads forget their working memory.
constexpr std::size_t PILE_DES_TACHES = 256 * 1024;

// Set on a thread while it runs a computation's tasks (always on the pool's own threads).
thread_local bool dans_un_calcul = false;

// The processors this process may run on, as the platform gives them; 0 until it does.
std::atomic<std::size_t> processeurs_regles{0};

std::size_t processeurs() {
  const std::size_t n = processeurs_regles.load(std::memory_order_relaxed);
  if (n != 0) return n;
  const unsigned coeurs = std::thread::hardware_concurrency();
  return coeurs == 0 ? 1 : coeurs;
}

}  // namespace

class PoolDeCalcul::Etat {
 public:
  Etat(std::size_t processeurs, MesureDuGain mesure) : mesure_(std::move(mesure)) { regler(processeurs); }

  // Only the pools the tests make end: their threads are told to, and joined.
  ~Etat() {
    {
      const std::lock_guard verrou(mutex_);
      arret_ = true;
    }
    for (const auto& f : fils_) {
      f->reveil.notify_one();
      if (f->fil.joinable()) f->fil.join();
    }
  }

  std::size_t nombre() const { return actifs_.load(std::memory_order_relaxed) + 1; }
  // (Once every thread called has answered: a thread called may reach a processor only after
  // the computation ended.)
  std::size_t appels_des_fils() {
    std::unique_lock verrou(mutex_);
    fini_.wait(verrou, [&] {
      return std::all_of(fils_.begin(), fils_.end(), [](const auto& f) { return f->repondu == f->appele; });
    });
    return appels_repondus_;
  }

  // As many threads of the pool as there are processors besides the caller's, up to the
  // maximum; none on one processor. Threads made before a narrowing stay asleep.
  void regler(std::size_t processeurs) {
    const std::unique_lock appel(appel_);
    const std::size_t voulus = std::clamp<std::size_t>(processeurs, 1, FILS_MAX) - 1;
    // A thread the system refuses (no memory left for its stack, a limit on threads) is one
    // fewer to share the work: the computations still run, on the threads there are.
    try {
      while (fils_.size() < voulus) {
        auto f = std::make_unique<Fil>();
        Fil& fil = *f;
        const std::size_t rang = fils_.size();
        {
          const std::lock_guard verrou(mutex_);
          fils_.push_back(std::move(f));
        }
        fil.fil = std::thread([this, rang] { boucle(rang); });
      }
    } catch (const std::system_error&) {
      const std::lock_guard verrou(mutex_);
      if (!fils_.empty() && !fils_.back()->fil.joinable()) fils_.pop_back();
    }
    regle_.regler(std::min(voulus, fils_.size()));
    actifs_.store(regle_.actifs, std::memory_order_relaxed);
  }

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
    const std::size_t actifs = actifs_.load(std::memory_order_relaxed);
    if (!appel.owns_lock() || actifs == 0 || taches.size() < 2) {
      // Busy with another computation (or nothing to share): this thread does it all.
      for (std::size_t i = 0; i < taches.size(); ++i) une(i);
      if (appel.owns_lock() && taches.size() >= 2) {
        regle_.apres_calcul_seul();
        actifs_.store(regle_.actifs, std::memory_order_relaxed);
      }
    } else {
      const std::size_t reveilles = std::min(actifs, taches.size() - 1);
      {
        const std::lock_guard verrou(mutex_);
        lot_ = &une;
        taille_lot_ = taches.size();
        suivante_.store(0, std::memory_order_relaxed);
        prises_par_les_fils_.store(0, std::memory_order_relaxed);
        restantes_ = taches.size();
        ++generation_;
        for (std::size_t i = 0; i < reveilles; ++i) fils_[i]->appele = generation_;
      }
      for (std::size_t i = 0; i < reveilles; ++i) fils_[i]->reveil.notify_one();
      dans_un_calcul = true;
      const auto debut = Horloge::now();
      const std::size_t miennes = prendre(une, taches.size(), false);
      const auto fin_des_miennes = Horloge::now();
      dans_un_calcul = false;
      {
        std::unique_lock verrou(mutex_);
        fini_.wait(verrou, [&] { return restantes_ == 0 && occupes_ == 0; });
        lot_ = nullptr;
      }
      regle_.apres_calcul_partage(mesure_(miennes, prises_par_les_fils_.load(std::memory_order_relaxed),
                                          fin_des_miennes - debut, Horloge::now() - fin_des_miennes));
      actifs_.store(regle_.actifs, std::memory_order_relaxed);
    }
    for (const std::exception_ptr& e : erreurs)
      if (e) std::rethrow_exception(e);
  }

  void oublier() {
    const std::unique_lock appel(appel_);
    std::unique_lock verrou(mutex_);
    ++oubli_demande_;
    oublis_faits_ = 0;
    for (const auto& f : fils_) f->reveil.notify_one();
    fini_.wait(verrou, [&] { return oublis_faits_ == fils_.size(); });
  }

 private:
  using Lot = std::function<void(std::size_t)>;

  struct Fil {
    std::thread fil;
    std::condition_variable reveil;
    uint64_t appele = 0;   // the last computation it was woken for, under `mutex_`
    uint64_t repondu = 0;  // the last call it answered, under `mutex_`
  };

  // Takes the tasks not yet taken, one by one, until none is left; returns how many it ran.
  std::size_t prendre(const Lot& une, std::size_t n, bool fil_du_pool) {
    std::size_t prises = 0;
    for (;;) {
      const std::size_t i = suivante_.fetch_add(1, std::memory_order_relaxed);
      if (i >= n) return prises;
      une(i);
      ++prises;
      if (fil_du_pool) prises_par_les_fils_.fetch_add(1, std::memory_order_relaxed);
      const std::lock_guard verrou(mutex_);
      if (--restantes_ == 0) fini_.notify_all();
    }
  }

  void boucle(std::size_t rang) {
    dans_un_calcul = true;
    uint64_t oubli_vu = 0;
    std::unique_lock verrou(mutex_);
    Fil& moi = *fils_[rang];
    // (A thread just made may already have been called before it got here: that call waits in
    // `appele`.)
    for (;;) {
      moi.reveil.wait(verrou, [&] { return moi.appele != moi.repondu || oubli_demande_ != oubli_vu || arret_; });
      if (arret_) return;
      // A call counted by the thread that answers it, the computation still running or not (a
      // thread called twice before it ran answers both at once).
      if (moi.appele != moi.repondu) {
        moi.repondu = moi.appele;
        ++appels_repondus_;
        fini_.notify_all();
      }
      if (oubli_demande_ != oubli_vu) {
        oubli_vu = oubli_demande_;
        verrou.unlock();
        MemoireTravail::oublier();
        // The frames of the tasks it ran, below this one, held texts of the dossier too.
        effacer_pile_en_dessous(PILE_DES_TACHES);
        verrou.lock();
        ++oublis_faits_;
        fini_.notify_all();
        continue;
      }
      // Woken for a computation that has already ended.
      if (lot_ == nullptr || moi.repondu != generation_) continue;
      const auto* lot = lot_;
      const std::size_t n = taille_lot_;
      ++occupes_;
      verrou.unlock();
      prendre(*lot, n, true);
      verrou.lock();
      if (--occupes_ == 0) fini_.notify_all();
    }
  }

  std::vector<std::unique_ptr<Fil>> fils_;
  std::mutex appel_;  // one computation at a time
  std::mutex mutex_;
  std::condition_variable fini_;
  const Lot* lot_ = nullptr;
  std::size_t taille_lot_ = 0;
  std::atomic<std::size_t> suivante_{0};
  std::atomic<std::size_t> prises_par_les_fils_{0};
  std::size_t restantes_ = 0;
  std::size_t occupes_ = 0;  // pool threads inside the current computation
  uint64_t generation_ = 0;
  uint64_t oubli_demande_ = 0;
  std::size_t oublis_faits_ = 0;
  bool arret_ = false;  // under `mutex_`
  const MesureDuGain mesure_;
  RegleDesFils regle_;                   // under the calling thread's lock `appel_`
  std::atomic<std::size_t> actifs_{0};    // its threads woken for a computation (read anywhere)
  std::size_t appels_repondus_ = 0;  // the calls its threads answered, under `mutex_`
};

PoolDeCalcul::PoolDeCalcul(std::size_t processeurs, MesureDuGain mesure)
    : etat_(std::make_unique<Etat>(processeurs, std::move(mesure))) {}

PoolDeCalcul::~PoolDeCalcul() = default;

void PoolDeCalcul::regler(std::size_t processeurs) { etat_->regler(processeurs); }

std::size_t PoolDeCalcul::nombre() const { return etat_->nombre(); }

std::size_t PoolDeCalcul::appels_des_fils() const { return etat_->appels_des_fils(); }

void PoolDeCalcul::executer(std::span<const std::function<void()>> taches) { etat_->executer(taches); }

void PoolDeCalcul::oublier() { etat_->oublier(); }

namespace {

// The program's: made at the first computation and never destroyed, its threads wait until the
// process ends. Joining them from a static destructor would hang on Windows, where the process's
// other threads are already gone when those destructors run.
PoolDeCalcul& pool() {
  static PoolDeCalcul* const p = new PoolDeCalcul(processeurs());
  return *p;
}

}  // namespace

bool calcul_a_gagne(std::size_t miennes, std::size_t leurs, std::chrono::nanoseconds travail,
                    std::chrono::nanoseconds attente) {
  // On a busy machine a woken thread may get a processor only once the caller has taken every
  // task, or be stopped in the middle of one while the caller waits for it: the computation then
  // costs its one-thread time or more, and the woken threads' processor time on top.
  return leurs > 0 && (miennes == 0 || attente * static_cast<std::chrono::nanoseconds::rep>(miennes) <
                                           travail * static_cast<std::chrono::nanoseconds::rep>(leurs));
}

void RegleDesFils::regler(std::size_t fils_possibles) {
  possibles = fils_possibles;
  actifs = fils_possibles;
  sans_gain = 0;
  depuis_changement = 0;
}

void RegleDesFils::apres_calcul_partage(bool gain) {
  if (gain) {
    sans_gain = 0;
  } else if (++sans_gain >= SANS_GAIN_AVANT_RETRAIT && actifs > 0) {
    --actifs;
    sans_gain = 0;
    depuis_changement = 0;
    return;
  }
  apres_calcul_seul();
}

void RegleDesFils::apres_calcul_seul() {
  if (actifs >= possibles || ++depuis_changement < CALCULS_AVANT_ESSAI) return;
  ++actifs;
  // Kept only if it gains at once: the next computation without gain takes it back.
  sans_gain = SANS_GAIN_AVANT_RETRAIT - 1;
  depuis_changement = 0;
}

void regler_processeurs_disponibles(std::size_t processeurs) {
  processeurs_regles.store(std::max<std::size_t>(processeurs, 1), std::memory_order_relaxed);
  pool().regler(processeurs_regles.load(std::memory_order_relaxed));
}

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
