#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "noyau/base/memoire_travail.hpp"
#include "noyau/base/ouvriers.hpp"

namespace test_ouvriers {

TEST(Ouvriers, ChaqueTacheUneFoisEtLesTranchesCouvrentToutUneFois) {
  for (const std::size_t n : {0u, 1u, 3u, 7u, 1000u}) {
    std::vector<std::atomic<int>> vues(n);
    par_tranches(n, 4, [&](std::size_t, std::size_t debut, std::size_t fin) {
      for (std::size_t i = debut; i < fin; ++i) ++vues[i];
    });
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(vues[i].load(), 1) << n << " " << i;
  }
  std::vector<std::function<void()>> taches;
  std::vector<std::atomic<int>> faites(50);
  for (std::size_t i = 0; i < faites.size(); ++i) taches.emplace_back([&faites, i] { ++faites[i]; });
  for (int tour = 0; tour < 100; ++tour) en_parallele(taches);
  for (const auto& f : faites) EXPECT_EQ(f.load(), 100);
}

TEST(Ouvriers, LErreurDeLaPremiereTacheEnEchecApresLaFinDeToutes) {
  std::atomic<int> finies{0};
  try {
    en_parallele([&] { ++finies; }, [&] { ++finies; throw std::runtime_error("deux"); },
                 [&] { ++finies; throw std::runtime_error("trois"); }, [&] { ++finies; });
    FAIL() << "aucune erreur";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "deux");
  }
  EXPECT_EQ(finies.load(), 4);
  // The pool still serves afterwards, and a call made from inside a task runs there.
  std::atomic<int> interieures{0};
  en_parallele([&] { en_parallele([&] { ++interieures; }, [&] { ++interieures; }); },
               [&] { en_parallele([&] { ++interieures; }, [&] { ++interieures; }); });
  EXPECT_EQ(interieures.load(), 4);
}

// Closing a dossier wipes the working memory of every thread that worked on it, not only the
// caller's.
// Reached through a function, as the program's buffers are: a lambda that names a thread-local
// variable directly may reach the creating thread's copy with this compiler.
std::vector<int>& memoire_du_fil() {
  thread_local Travail<std::vector<int>> memoire;
  return *memoire;
}

TEST(Ouvriers, OublierLaMemoireDeTravailAtteintChaqueFil) {
  // Every thread the processors allow, whatever the computations before left woken.
  regler_processeurs_disponibles(std::thread::hardware_concurrency());
  std::vector<std::function<void()>> remplir, verifier;
  std::mutex m;
  std::set<std::thread::id> fils;
  std::atomic<int> non_vides{0};
  for (int i = 0; i < 64; ++i) {
    remplir.emplace_back([&] {
      memoire_du_fil().assign(1000, 7);
      {
        std::lock_guard v(m);
        fils.insert(std::this_thread::get_id());
      }
      // Each thread holds its first task until every thread has one, so that all take part (a
      // bound for a thread that never gets a processor, far past any busy machine's delay).
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (;;) {
        {
          std::lock_guard v(m);
          if (fils.size() >= nombre_fils_de_calcul()) break;
        }
        if (std::chrono::steady_clock::now() > limite) break;
        std::this_thread::yield();
      }
    });
    verifier.emplace_back([&] {
      if (!memoire_du_fil().empty() || memoire_du_fil().capacity() != 0) ++non_vides;
    });
  }
  en_parallele(remplir);
  oublier_memoire_travail();
  en_parallele(verifier);
  EXPECT_EQ(non_vides.load(), 0);
  EXPECT_EQ(fils.size(), nombre_fils_de_calcul());
}

using Executer = std::function<void(std::span<const std::function<void()>>)>;

// Runs a computation on the program's pool.
void sur_le_pool_du_programme(std::span<const std::function<void()>> taches) { en_parallele(taches); }

// The threads that ran `n` tasks side by side (by `executer`); each task waits (60 s at most in
// all: a busy machine gives every thread a processor long before) until `attendus` threads have
// one, so that that many take part.
std::set<std::thread::id> fils_qui_prennent_part(std::size_t n, std::size_t attendus,
                                                 const Executer& executer = sur_le_pool_du_programme) {
  std::mutex m;
  std::set<std::thread::id> fils;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::vector<std::function<void()>> taches(n, [&] {
    {
      const std::lock_guard v(m);
      fils.insert(std::this_thread::get_id());
    }
    while (std::chrono::steady_clock::now() < limite) {
      {
        const std::lock_guard v(m);
        if (fils.size() >= attendus) return;
      }
      std::this_thread::yield();
    }
  });
  executer(taches);
  return fils;
}

std::size_t fils_du_processus() {
#ifdef __linux__
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
#else
  return 0;
#endif
}

// As many threads as the processors the process may use, up to four: on one, the caller's alone
// and no thread of the pool is made.
TEST(Ouvriers, AutantDeFilsQueDeProcesseurs) {
  const std::size_t avant = fils_du_processus();
  regler_processeurs_disponibles(1);
  EXPECT_EQ(nombre_fils_de_calcul(), 1u);
  EXPECT_EQ(fils_qui_prennent_part(16, 1), std::set{std::this_thread::get_id()});
  EXPECT_EQ(fils_du_processus(), avant);

  regler_processeurs_disponibles(2);
  EXPECT_EQ(nombre_fils_de_calcul(), 2u);
  EXPECT_EQ(fils_qui_prennent_part(16, 2).size(), 2u);
  regler_processeurs_disponibles(64);
  EXPECT_EQ(nombre_fils_de_calcul(), 4u);
  EXPECT_EQ(fils_qui_prennent_part(16, 4).size(), 4u);
  regler_processeurs_disponibles(std::thread::hardware_concurrency());
}

// Whether the woken threads shortened a computation, from what the caller measured: its own
// tasks tell how long theirs would have taken it.
TEST(Ouvriers, UnCalculAGagneQuandLAppelantAttendMoinsQueLeurTravailNeLuiAuraitPris) {
  using std::chrono::milliseconds;
  struct Cas {
    std::size_t miennes, leurs;
    milliseconds travail, attente;
    bool gain;
  } const cas[] = {
      {1, 2, milliseconds(10), milliseconds(1), true},   // they did two of its tasks' worth
      {1, 2, milliseconds(1), milliseconds(5), false},   // it waited longer than doing them itself
      {2, 2, milliseconds(4), milliseconds(4), false},   // as long as alone: no gain
      {2, 2, milliseconds(4), milliseconds(3), true},
      {0, 3, milliseconds(0), milliseconds(6), true},    // they took every task
      {3, 0, milliseconds(3), milliseconds(0), false},   // woken for nothing
      // Which count is the caller's matters: their three would have taken it 3 ms, more than
      // it waited; their one, a third of 1 ms, less.
      {1, 3, milliseconds(1), milliseconds(2), true},
      {3, 1, milliseconds(1), milliseconds(2), false},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(calcul_a_gagne(c.miennes, c.leurs, c.travail, c.attente), c.gain)
        << c.miennes << " " << c.leurs << " " << c.travail.count() << " " << c.attente.count();
}

// After a run of computations without gain one fewer thread is woken; one more is tried again
// after a while, kept only if it gains at once; a gain breaks the run.
TEST(Ouvriers, LaRegleRetireUnFilApresUneSerieSansGainEtLEssaieDeNouveau) {
  constexpr unsigned RETRAIT = RegleDesFils::SANS_GAIN_AVANT_RETRAIT, ESSAI = RegleDesFils::CALCULS_AVANT_ESSAI;
  RegleDesFils r;
  r.regler(3);
  EXPECT_EQ(r.actifs, 3u);
  // Full: running alone (a computation with nothing to share) tries nothing.
  for (unsigned i = 0; i < 2 * ESSAI; ++i) r.apres_calcul_seul();
  EXPECT_EQ(r.actifs, 3u);
  // A gain in the middle of a run starts it again.
  for (unsigned i = 0; i + 1 < RETRAIT; ++i) r.apres_calcul_partage(false);
  r.apres_calcul_partage(true);
  for (unsigned i = 0; i + 1 < RETRAIT; ++i) r.apres_calcul_partage(false);
  EXPECT_EQ(r.actifs, 3u);
  r.apres_calcul_partage(false);
  EXPECT_EQ(r.actifs, 2u);
  // One at a time, down to the caller alone.
  for (unsigned i = 0; i < 2 * RETRAIT; ++i) r.apres_calcul_partage(false);
  EXPECT_EQ(r.actifs, 0u);
  // Tried again after a while of computations alone, one thread at a time…
  for (unsigned i = 0; i + 1 < ESSAI; ++i) r.apres_calcul_seul();
  EXPECT_EQ(r.actifs, 0u);
  r.apres_calcul_seul();
  EXPECT_EQ(r.actifs, 1u);
  // …taken back by the first computation without gain…
  r.apres_calcul_partage(false);
  EXPECT_EQ(r.actifs, 0u);
  for (unsigned i = 0; i < ESSAI; ++i) r.apres_calcul_seul();
  ASSERT_EQ(r.actifs, 1u);
  // …kept when it gains at once; a single computation without gain afterwards leaves it.
  r.apres_calcul_partage(true);
  r.apres_calcul_partage(false);
  EXPECT_EQ(r.actifs, 1u);
  // With some threads still woken, the shared computations count toward the next try too (two
  // made since the try above).
  for (unsigned i = 2; i + 1 < ESSAI; ++i) r.apres_calcul_partage(i % 2 == 0);
  EXPECT_EQ(r.actifs, 1u);
  r.apres_calcul_partage(true);
  EXPECT_EQ(r.actifs, 2u);
}

// `taches` tasks that do nothing, run on `pool`.
void calcul_vide(PoolDeCalcul& pool, std::size_t taches) {
  const std::vector<std::function<void()>> vides(taches, [] {});
  pool.executer(vides);
}

Executer sur(PoolDeCalcul& pool) {
  return [&pool](std::span<const std::function<void()>> taches) { pool.executer(taches); };
}

// How many threads take part in a computation of `n` tasks on `pool` that `attendus` threads, the
// caller's included, should share: the caller among them, and exactly the others of the pool
// called to it, as the threads answered the calls. (A thread called may reach a processor only
// once the caller has taken every task, which a busy machine makes likely: that it took none
// shows nothing.)
std::size_t prennent_part(PoolDeCalcul& pool, std::size_t n, std::size_t attendus) {
  const std::size_t appels = pool.appels_des_fils();
  const std::set<std::thread::id> fils = fils_qui_prennent_part(n, attendus, sur(pool));
  EXPECT_EQ(pool.appels_des_fils() - appels, attendus - 1) << "fils du pool appelés au calcul";
  EXPECT_TRUE(fils.contains(std::this_thread::get_id())) << "l'appelant n'a rien fait";
  return fils.size();
}

std::size_t calculs_seuls_jusqu_a_deux_fils(PoolDeCalcul& pool) {
  std::size_t calculs = 0;
  while (pool.nombre() == 1 && calculs < 10 * RegleDesFils::CALCULS_AVANT_ESSAI) {
    calcul_vide(pool, 2);
    ++calculs;
  }
  return calculs;
}

// A pool follows the rule from the outcomes its measure gives its computations, here set by the
// test: one fewer thread after a run without gain (the caller then does everything), tried again
// later, and the thread tried takes part in the computation that judges it.
TEST(Ouvriers, UnFilDeMoinsQuandIlNeFaitPasGagnerPuisEssayeDeNouveau) {
  bool gain = false;
  PoolDeCalcul pool(2, [&](std::size_t, std::size_t, std::chrono::nanoseconds, std::chrono::nanoseconds) {
    return gain;
  });
  ASSERT_EQ(pool.nombre(), 2u);
  for (unsigned i = 0; i + 1 < RegleDesFils::SANS_GAIN_AVANT_RETRAIT; ++i) calcul_vide(pool, 3);
  EXPECT_EQ(pool.nombre(), 2u);
  calcul_vide(pool, 3);
  ASSERT_EQ(pool.nombre(), 1u);
  // Alone, the caller does everything; a while later the thread is tried again.
  EXPECT_EQ(prennent_part(pool, 8, 1), 1u);
  EXPECT_EQ(calculs_seuls_jusqu_a_deux_fils(pool) + 1, RegleDesFils::CALCULS_AVANT_ESSAI);
  ASSERT_EQ(pool.nombre(), 2u);
  // Taken back when it does not gain at once, having taken part; kept when it does, then a
  // single computation without gain does not remove it.
  EXPECT_EQ(prennent_part(pool, 8, 2), 2u);
  ASSERT_EQ(pool.nombre(), 1u);
  EXPECT_EQ(calculs_seuls_jusqu_a_deux_fils(pool), RegleDesFils::CALCULS_AVANT_ESSAI);
  gain = true;
  calcul_vide(pool, 2);
  gain = false;
  calcul_vide(pool, 2);
  EXPECT_EQ(pool.nombre(), 2u);
}

// A computation calls no more of the pool's threads than its tasks leave to others than the
// caller, and none the rule put to sleep: counted on a pool that has threads to spare, where one
// called too many is seen (it may take no task at all: its answer to the call is what shows it).
TEST(Ouvriers, UnCalculNAppelleQueLesFilsQuiLuiManquent) {
  bool gain = true;
  PoolDeCalcul pool(4, [&](std::size_t, std::size_t, std::chrono::nanoseconds, std::chrono::nanoseconds) {
    return gain;
  });
  ASSERT_EQ(pool.nombre(), 4u);
  struct Cas {
    std::size_t taches, attendus;  // the tasks, the threads that should share them (the caller's included)
  };
  const auto verifier = [&](std::initializer_list<Cas> cas) {
    for (const Cas& c : cas) {
      SCOPED_TRACE(testing::Message() << c.taches << " tâches sur " << pool.nombre() << " fils");
      EXPECT_EQ(prennent_part(pool, c.taches, c.attendus), c.attendus);
    }
  };
  verifier({{2, 2}, {3, 3}, {4, 4}, {9, 4}});
  // One thread put to sleep after a run without gain stays asleep, however many the tasks.
  gain = false;
  for (unsigned i = 0; i < RegleDesFils::SANS_GAIN_AVANT_RETRAIT; ++i) calcul_vide(pool, 4);
  ASSERT_EQ(pool.nombre(), 3u);
  gain = true;
  verifier({{9, 3}, {3, 3}, {2, 2}});
}

// The measure is given the caller's tasks and the woken threads' ones as they ran (an odd number
// of tasks: the two counts always differ).
TEST(Ouvriers, LaMesureRecoitLesTachesDeLAppelantPuisCellesDesFils) {
  std::size_t miennes = 0, leurs = 0;
  PoolDeCalcul pool(2, [&](std::size_t m, std::size_t l, std::chrono::nanoseconds, std::chrono::nanoseconds) {
    miennes = m;
    leurs = l;
    return true;
  });
  const std::thread::id appelant = std::this_thread::get_id();
  std::atomic<std::size_t> par_l_appelant{0}, par_les_fils{0};
  for (int tour = 0; tour < 20; ++tour) {
    par_l_appelant = par_les_fils = 0;
    const auto compter = [&] { ++(std::this_thread::get_id() == appelant ? par_l_appelant : par_les_fils); };
    const std::vector<std::function<void()>> taches(3, compter);
    pool.executer(taches);
    ASSERT_EQ(pool.nombre(), 2u);
    EXPECT_EQ(miennes, par_l_appelant.load()) << tour;
    EXPECT_EQ(leurs, par_les_fils.load()) << tour;
  }
}

// Measured for real, whatever the machine's load: every task runs once, the threads woken stay
// between the caller alone and what the processors allow, a pool that went down to the caller
// alone comes back after the same number of computations, and as many threads take part in a
// computation as the pool says before it.
TEST(Ouvriers, MesureReelleQuelQueSoitLOrdonnancement) {
  PoolDeCalcul pool(2);
  const std::thread::id appelant = std::this_thread::get_id();
  // The pool's thread is slow with every task it takes, as when it is stopped in the middle of
  // one: most of these computations gain nothing, but a busy machine decides which.
  std::atomic<int> faites{0};
  const auto lent_ailleurs = [&] {
    ++faites;
    if (std::this_thread::get_id() != appelant) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const std::function<void()> taches[] = {lent_ailleurs, lent_ailleurs, lent_ailleurs};
  bool seul = false;
  for (int i = 0; i < 64 && !seul; ++i) {
    pool.executer(taches);
    ASSERT_EQ(faites.exchange(0), 3);
    ASSERT_GE(pool.nombre(), 1u);
    ASSERT_LE(pool.nombre(), 2u);
    seul = pool.nombre() == 1;
  }
  if (seul) {
    EXPECT_EQ(prennent_part(pool, 8, 1), 1u);
    EXPECT_EQ(calculs_seuls_jusqu_a_deux_fils(pool) + 1, RegleDesFils::CALCULS_AVANT_ESSAI);
  }
  // The count before the computation: the computation itself may change it.
  const std::size_t annonces = pool.nombre();
  EXPECT_EQ(prennent_part(pool, 16, annonces), annonces);
}

}  // namespace test_ouvriers
