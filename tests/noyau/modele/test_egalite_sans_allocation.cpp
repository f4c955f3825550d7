// The unsaved-changes test compares the dossier with its last-saved copy on every frame, so the
// equalities must not allocate. Every allocation of this test program goes through the counting
// operator new below; the other tests only pay for one atomic increment.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "noyau/modele/copie.hpp"

namespace test_egalite_sans_allocation {
std::atomic<uint64_t> allocations{0};
}  // namespace test_egalite_sans_allocation

// Every form that pairs with the `operator delete` below is replaced, so that a sanitizer's own
// `operator new` never hands out a block this `free` would release.
namespace test_egalite_sans_allocation {
void* compter_et_allouer(std::size_t n) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n == 0 ? 1 : n);
}
}  // namespace test_egalite_sans_allocation

[[gnu::noinline]] void* operator new(std::size_t n) {
  if (void* p = test_egalite_sans_allocation::compter_et_allouer(n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
  if (void* p = test_egalite_sans_allocation::compter_et_allouer(n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return test_egalite_sans_allocation::compter_et_allouer(n);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return test_egalite_sans_allocation::compter_et_allouer(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace test_egalite_sans_allocation {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// Texts longer than any small-string buffer, so that a copy made by mistake would allocate.
std::string long_texte(const char* debut, std::size_t i) {
  return std::string(debut) + " avec un texte assez long pour ne pas tenir en place " + std::to_string(i);
}

Dossier dossier_garni() {
  Dossier x;
  x.structure.nom = long_texte("Kavel", 0);
  for (uint32_t i = 1; i <= 200; ++i) {
    Personne p;
    p.id = i;
    p.code = long_texte("B", i);
    p.nom = long_texte("Nom", i);
    p.prenom = long_texte("Prénom", i);
    p.naissance = Naissance::complete(d(1950, 1, 1 + i % 28));
    p.pathologies = {Pathologie::Diabete, Pathologie::Surpoids};
    p.date_sortie = d(2026, 6, 1 + i % 28);
    x.personnes.push_back(p);
    x.bilans.push_back(Bilan{i, i, TypeBilan::Initial, d(2026, 1, 5), long_texte("J. L.", i),
                             {{Mesure::Poids, 80.0 + i}, {Mesure::Taille, 170}, {Mesure::Marche6, 420}}});
    x.inscriptions.push_back(Inscription{i, i, 1, d(2026, 1, 5), std::nullopt, Historique{3, 2}});
    x.orientations.push_back(Orientation{i, i, d(2026, 7, 1), TypeOrientation::Club, long_texte("Club", i), true});
    x.prescriptions.push_back(Prescription{i, i, 1, d(2026, 1, 2), d(2027, 1, 2)});
    x.financeurs.suivi[long_texte("suivi", i)] = SuiviEcheance{d(2026, 6, 1), std::nullopt, false, long_texte("n", i)};
  }
  x.programmes = {Programme{1, long_texte("Marche", 1), long_texte("lundi", 1), "Parc", "A. B.", true}};
  x.seances = {Seance{1, 1, d(2026, 1, 12), {1, 2, 3, 4, 5}}};
  x.parametres.modules_desactives = {long_texte("financeurs", 0)};
  x.faits_marquants = {{2025, long_texte("Ouverture", 0)}};
  x.financeurs.subventions = {Subvention{8, Financeur::Region, "AURA", long_texte("Atelier", 0), 2025, 5000, 2500.5,
                                         std::nullopt, std::nullopt}};
  x.financeurs.echeances = {Echeance{9, long_texte("Bilan CA", 0), d(2026, 9, 1), "CA", true}};
  x.financeurs.preparation[long_texte("subvention", 8)] = {{"actions", long_texte("Ateliers", 0)}};
  x.prescripteurs = {Prescripteur{1, Civilite::Madame, long_texte("Durand", 0), "Anne", Profession::MedecinSpecialiste,
                                  "", "", "", "", "", "", "", false}};
  return x;
}

TEST(EgaliteSansAllocation, DossierEgalOuDifferent) {
  const Dossier a = dossier_garni();
  Dossier b = cloner_dossier(a);

  // The results are kept aside so that nothing but the comparisons runs while counting.
  uint64_t avant = allocations.load();
  const bool egaux[] = {egalite_dossier(a, b), egalite_personne(a.personnes[7], b.personnes[7]),
                        egalite_suivi_echeances(a.financeurs.suivi, b.financeurs.suivi),
                        egalite_preparation(a.financeurs.preparation, b.financeurs.preparation)};
  uint64_t faites = allocations.load() - avant;
  EXPECT_EQ(faites, 0u) << "comparaison de deux dossiers égaux";
  for (const bool e : egaux) EXPECT_TRUE(e);

  // A difference in the last member compared, then deep inside a map of the last person.
  b.prescriptions.back().fin = d(2027, 1, 3);
  b.bilans.back().valeurs[Mesure::Marche6] = 421;
  avant = allocations.load();
  const bool differents[] = {egalite_dossier(a, b), egalite_bilans(a.bilans, b.bilans),
                             egalite_prescriptions(a.prescriptions, b.prescriptions)};
  faites = allocations.load() - avant;
  EXPECT_EQ(faites, 0u) << "comparaison de deux dossiers différents";
  for (const bool e : differents) EXPECT_FALSE(e);

  // The counter itself works: the copy allocates.
  avant = allocations.load();
  const Dossier c = cloner_dossier(a);
  EXPECT_GT(allocations.load() - avant, 1000u);
  EXPECT_TRUE(egalite_dossier(a, c));
}

}  // namespace test_egalite_sans_allocation
