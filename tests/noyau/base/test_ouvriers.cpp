#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
