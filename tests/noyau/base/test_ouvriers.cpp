#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "noyau/base/memoire_travail.hpp"
#include "noyau/base/ouvriers.hpp"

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
namespace {
// Reached through a function, as the program's buffers are: a lambda that names a thread-local
// variable directly may reach the creating thread's copy with this compiler.
std::vector<int>& memoire_du_fil() {
  thread_local Travail<std::vector<int>> memoire;
  return *memoire;
}
}  // namespace

TEST(Ouvriers, OublierLaMemoireDeTravailAtteintChaqueFil) {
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
      // Each thread holds its first task until every thread has one, so that all take part.
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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

namespace {

// The threads that ran `n` tasks side by side; each task waits (5 s at most) until `attendus`
// threads have one, so that that many take part when they can.
std::set<std::thread::id> fils_qui_prennent_part(std::size_t n, std::size_t attendus) {
  std::mutex m;
  std::set<std::thread::id> fils;
  std::vector<std::function<void()>> taches(n, [&] {
    {
      const std::lock_guard v(m);
      fils.insert(std::this_thread::get_id());
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < limite) {
      {
        const std::lock_guard v(m);
        if (fils.size() >= attendus) return;
      }
      std::this_thread::yield();
    }
  });
  en_parallele(taches);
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

}  // namespace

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

// On a busy machine a woken thread that reaches a processor too late gains nothing: after a run
// of such computations one fewer is woken, and it is tried again later, kept when it helps.
TEST(Ouvriers, UnFilDeMoinsQuandIlNeFaitPasGagnerPuisEssayeDeNouveau) {
  regler_processeurs_disponibles(2);
  ASSERT_EQ(nombre_fils_de_calcul(), 2u);
  const std::thread::id appelant = std::this_thread::get_id();
  // Every task the pool's thread takes is slow, as when it is stopped in the middle of one: the
  // caller, quick with its own, waits for it longer than its work would have taken.
  const auto lent_ailleurs = [&] {
    if (std::this_thread::get_id() != appelant) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  const std::function<void()> sans_gain[] = {lent_ailleurs, lent_ailleurs, lent_ailleurs};
  for (int i = 0; i < 7; ++i) en_parallele(sans_gain);
  EXPECT_EQ(nombre_fils_de_calcul(), 2u);
  en_parallele(sans_gain);
  EXPECT_EQ(nombre_fils_de_calcul(), 1u);
  // Alone, the caller still does everything; a while later the thread is tried again.
  EXPECT_EQ(fils_qui_prennent_part(8, 1), std::set{appelant});
  int calculs = 0;
  while (nombre_fils_de_calcul() == 1 && calculs < 5000) {
    en_parallele([] {}, [] {});
    ++calculs;
  }
  EXPECT_GT(calculs, 100);
  ASSERT_EQ(nombre_fils_de_calcul(), 2u);
  // It helps at once (it takes the tasks while the caller is busy with a long one): kept, and a
  // single computation without gain afterwards does not remove it.
  std::atomic<int> prises_ailleurs{0};
  const auto long_ici = [&] {
    if (std::this_thread::get_id() == appelant)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    else
      ++prises_ailleurs;
  };
  const std::function<void()> avec_gain[] = {long_ici, long_ici, long_ici, long_ici};
  en_parallele(avec_gain);
  EXPECT_GT(prises_ailleurs.load(), 0);
  en_parallele(sans_gain);
  EXPECT_EQ(nombre_fils_de_calcul(), 2u);
  regler_processeurs_disponibles(std::thread::hardware_concurrency());
}
