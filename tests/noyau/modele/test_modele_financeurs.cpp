/*
 * Checks the funders part of the model: when it counts as empty, how a funder is labelled, when a
 * report falls due, and the keys and sections used for reports. The due-date test changes a single
 * Subvention step by step, so its statements depend on their order; the others use independent
 * cases.
 */
#include <gtest/gtest.h>

#include <limits>

#include "noyau/modele/modele.hpp"

namespace test_modele_financeurs {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

TEST(Financeurs, VidesMembreParMembre) {
  EXPECT_TRUE(financeurs_vides(Financeurs{}));
  // Each element gets exactly one member filled, which shows that any of the seven is enough on
  // its own.
  std::vector<Financeurs> remplis(7);
  remplis[0].porteur = "Asso";
  remplis[1].representant = "Mme X, présidente";
  remplis[2].fin_habilitation = d(2028, 1, 1);
  remplis[3].subventions.emplace_back();
  remplis[4].echeances.emplace_back();
  remplis[5].suivi["ag-2025"] = SuiviEcheance{};
  // The subscript alone inserts the key with a default value, and that already counts as content.
  remplis[6].preparation["subvention-1"];
  for (std::size_t i = 0; i < remplis.size(); ++i) EXPECT_FALSE(financeurs_vides(remplis[i])) << i;
}

TEST(Financeurs, LibelleFinanceur) {
  struct Cas {
    Financeur financeur;
    const char* precision;
    const char* attendu;
  };
  // A precision that is not blank after trimming replaces the label of the funder type; Unicode
  // spaces such as U+2003 are trimmed too.
  const Cas cas[] = {
      {Financeur::Departement, " \t\n ", "Département"},
      {Financeur::Departement, " Caisse locale ", "Caisse locale"},
      {Financeur::Region, "\u2003Ville de Brest\u00a0", "Ville de Brest"},
      {Financeur::ConferenceFinanceurs, "", "Conférence des financeurs"},
  };
  for (const Cas& c : cas) {
    Subvention s;
    s.financeur = c.financeur;
    s.precision = c.precision;
    EXPECT_EQ(libelle_financeur(s), c.attendu);
  }
}

// A stored due date wins; otherwise the report is due on 30 June of the year after the exercise.
TEST(Financeurs, EcheanceCompteRendu) {
  Subvention s;
  s.exercice = 2024;
  EXPECT_EQ(echeance_compte_rendu(s), d(2025, 6, 30));
  s.compte_rendu_du = d(2025, 3, 31);
  EXPECT_EQ(echeance_compte_rendu(s), d(2025, 3, 31));
  s.exercice = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(echeance_compte_rendu(s), d(2025, 3, 31));

  // A stored year so far out that the following 30 June is off the calendar: no date, and no
  // overflow on the way.
  s.compte_rendu_du.reset();
  // ANNEE_MIN - 2 is chosen because adding one year still lands just below the first valid year.
  for (int32_t extreme : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                          Date::ANNEE_MAX, Date::ANNEE_MIN - 2}) {
    s.exercice = extreme;
    EXPECT_FALSE(echeance_compte_rendu(s)) << extreme;
  }
  s.exercice = Date::ANNEE_MAX - 1;
  EXPECT_EQ(echeance_compte_rendu(s), d(Date::ANNEE_MAX, 6, 30));
  s.exercice = -5;
  EXPECT_EQ(echeance_compte_rendu(s), d(-4, 6, 30));
}

TEST(Financeurs, CleSubventionEtZones) {
  EXPECT_EQ(cle_subvention(0), "subvention-0");
  EXPECT_EQ(cle_subvention(4294967295u), "subvention-4294967295");
  EXPECT_EQ(ZONES_COMPTE_RENDU.front().cle, "actions");
  EXPECT_EQ(ZONES_COMPTE_RENDU.back().titre, "Écarts et explications");
}

}  // namespace test_modele_financeurs
