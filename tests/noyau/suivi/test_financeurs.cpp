// Rules of the funders screen on the dossier's funders record: own deadlines and subsidies
// added and removed with what is stored under their keys, empty follow-ups and blank report
// zones dropped, the subsidies' order, the text of an amount and the reading of a typed one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "noyau/suivi/financeurs.hpp"

namespace test_financeurs {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

std::vector<std::string> cles(const std::map<std::string, SuiviEcheance>& suivi) {
  std::vector<std::string> r;
  for (const auto& [cle, s] : suivi) r.push_back(cle);
  return r;
}

Echeance echeance(uint32_t id, bool annuelle = false) {
  Echeance e;
  e.id = id;
  e.libelle = "Comité " + std::to_string(id);
  e.annuelle = annuelle;
  return e;
}

Subvention subvention(uint32_t id, int32_t exercice) {
  Subvention s;
  s.id = id;
  s.exercice = exercice;
  return s;
}

TEST(FinanceursEcheances, AjouterNumeroteEtNettoieLesTextes) {
  struct Cas {
    const char* nom;
    std::vector<uint32_t> ids;
    uint32_t attendu;
  };
  const Cas cas[] = {{"liste vide", {}, 1}, {"après 1, 2 et 5", {1, 2, 5}, 6}, {"après 5 et 2", {5, 2}, 6}};
  for (const Cas& c : cas) {
    Financeurs f;
    for (uint32_t id : c.ids) f.echeances.push_back(echeance(id));
    Echeance saisie;
    saisie.id = 99;  // ignored
    saisie.libelle = "\u00A0 Comité de pilotage\t";
    saisie.pour = "  ARS ";
    saisie.date = d(2026, 5, 15);
    saisie.annuelle = true;
    const Resultat<uint32_t> id = ajouter_echeance(f, saisie);
    ASSERT_TRUE(id) << c.nom;
    EXPECT_EQ(id.valeur(), c.attendu) << c.nom;
    ASSERT_EQ(f.echeances.size(), c.ids.size() + 1) << c.nom;
    const Echeance& e = f.echeances.back();
    EXPECT_EQ(e.id, c.attendu) << c.nom;
    EXPECT_EQ(e.libelle, "Comité de pilotage") << c.nom;
    EXPECT_EQ(e.pour, "ARS") << c.nom;
    EXPECT_EQ(e.date, d(2026, 5, 15)) << c.nom;
    EXPECT_TRUE(e.annuelle) << c.nom;
  }
}

TEST(FinanceursEcheances, AjoutRefuseSansRienAjouter) {
  Financeurs f;
  Echeance saisie;
  saisie.libelle = " \u2003 ";
  Resultat<uint32_t> r = ajouter_echeance(f, saisie);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), MESSAGE_LIBELLE_ECHEANCE);
  EXPECT_TRUE(f.echeances.empty());

  // At the top of the range the next number would wrap to 0.
  f.echeances.push_back(echeance(std::numeric_limits<uint32_t>::max()));
  saisie.libelle = "Bilan de la convention";
  r = ajouter_echeance(f, saisie);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), MESSAGE_NUMEROS_ECHEANCE_EPUISES);
  EXPECT_EQ(f.echeances.size(), 1u);
}

TEST(FinanceursEcheances, RetirerEnleveSesSuivisEtSeulementLesSiens) {
  Financeurs f;
  f.echeances = {echeance(3, true), echeance(30, true), echeance(3), echeance(4)};
  for (const char* cle : {"echeance-3", "echeance-3-2025", "echeance-3-2026", "echeance-30", "echeance-30-2026",
                          "echeance-4", "subvention-3", "echeance-3x"}) {
    f.suivi[cle].note = "à garder ?";
  }
  retirer_echeance(f, 3);
  ASSERT_EQ(f.echeances.size(), 2u);
  EXPECT_EQ(f.echeances[0].id, 30u);
  EXPECT_EQ(f.echeances[1].id, 4u);
  EXPECT_EQ(cles(f.suivi),
            (std::vector<std::string>{"echeance-30", "echeance-30-2026", "echeance-3x", "echeance-4", "subvention-3"}));
}

TEST(FinanceursSubventions, AjouterPuisSupprimer) {
  Financeurs f;
  Resultat<uint32_t> id = ajouter_subvention(f, 2024);
  ASSERT_TRUE(id);
  EXPECT_EQ(id.valeur(), 1u);
  ASSERT_EQ(f.subventions.size(), 1u);
  const Subvention& s = f.subventions[0];
  EXPECT_EQ(s.financeur, Financeur::Ars);
  EXPECT_EQ(s.exercice, 2024);
  EXPECT_EQ(s.montant_accorde, 0.0);
  EXPECT_EQ(s.montant_verse, 0.0);
  EXPECT_TRUE(s.precision.empty());
  EXPECT_TRUE(s.objet.empty());
  EXPECT_FALSE(s.date_convention);
  EXPECT_FALSE(s.compte_rendu_du);

  // Deleting the largest number frees it for the next subsidy; the texts and the follow-up of
  // another subsidy whose key starts alike stay.
  f.subventions = {subvention(2, 2025), subvention(4, 2025), subvention(3, 2024), subvention(4, 2026)};
  for (const char* cle : {"subvention-4", "subvention-40", "subvention-2"}) {
    f.suivi[cle].sans_objet = true;
    f.preparation[cle]["actions"] = "Marche nordique";
  }
  supprimer_subvention(f, 4);
  ASSERT_EQ(f.subventions.size(), 2u);
  EXPECT_EQ(f.subventions[0].id, 2u);
  EXPECT_EQ(f.subventions[1].id, 3u);
  EXPECT_EQ(cles(f.suivi), (std::vector<std::string>{"subvention-2", "subvention-40"}));
  EXPECT_EQ(f.preparation.count("subvention-4"), 0u);
  EXPECT_EQ(f.preparation.size(), 2u);
  id = ajouter_subvention(f, 2025);
  ASSERT_TRUE(id);
  EXPECT_EQ(id.valeur(), 4u);

  f.subventions.push_back(subvention(std::numeric_limits<uint32_t>::max(), 2025));
  const std::size_t avant = f.subventions.size();
  id = ajouter_subvention(f, 2025);
  ASSERT_FALSE(id);
  EXPECT_EQ(id.erreur(), MESSAGE_NUMEROS_SUBVENTION_EPUISES);
  EXPECT_EQ(f.subventions.size(), avant);
}

TEST(FinanceursSuivi, SeulesLesEntreesVidesDisparaissent) {
  Financeurs f;
  f.suivi["vide"] = SuiviEcheance{};
  f.suivi["date"].date = d(2026, 4, 1);
  f.suivi["faite"].faite_le = d(2026, 3, 1);
  f.suivi["sans-objet"].sans_objet = true;
  f.suivi["note"].note = "Envoyé par courriel";
  f.suivi["vide-2019"] = SuiviEcheance{};
  retirer_suivis_vides(f);
  EXPECT_EQ(cles(f.suivi), (std::vector<std::string>{"date", "faite", "note", "sans-objet"}));
}

TEST(FinanceursPreparation, ZonesBlanchesRetireesPuisLaCle) {
  Financeurs f;
  auto& textes = f.preparation["subvention-7"];
  textes = {{"actions", "Marche nordique"}, {"resultats", " \n\t"}, {"ecarts", ""}, {"perspectives", "\u00A0"}};
  f.preparation["subvention-8"] = {{"actions", " "}};
  retirer_zones_vides(f, 7);
  ASSERT_EQ(f.preparation.count("subvention-7"), 1u);
  EXPECT_EQ(f.preparation["subvention-7"], (std::map<std::string, std::string>{{"actions", "Marche nordique"}}));
  f.preparation["subvention-7"]["actions"] = "  ";
  retirer_zones_vides(f, 7);
  EXPECT_EQ(f.preparation.count("subvention-7"), 0u);
  // Another subsidy's texts are its own card's business.
  EXPECT_EQ(f.preparation.count("subvention-8"), 1u);
  retirer_zones_vides(f, 9);  // nothing stored: nothing made
  EXPECT_EQ(f.preparation.count("subvention-9"), 0u);
}

TEST(FinanceursSubventions, OrdreDuTableau) {
  const std::vector<Subvention> v = {subvention(2, 2025), subvention(5, 2025), subvention(3, 2025),
                                     subvention(1, 2026)};
  EXPECT_EQ(ordre_subventions(v), (std::vector<std::size_t>{3, 0, 2, 1}));
}

TEST(FinanceursSubventions, TexteMontant) {
  struct Cas {
    double montant;
    const char* attendu;
  };
  const Cas cas[] = {
      {1500.5, "1\u202F500,5\u00A0€"},
      {0.0, "0\u00A0€"},
      {1500.0, "1\u202F500\u00A0€"},
      {1234567.891, "1\u202F234\u202F567,89\u00A0€"},
      // a tiny negative amount (a difference of two amounts) rounds to nothing, without sign
      {-0.001, "0\u00A0€"},
      {-0.0, "0\u00A0€"},
      {0.1 + 0.2 - 0.3 - 1e-16, "0\u00A0€"},
      {-0.005, "-0,01\u00A0€"},
      {-12.5, "-12,5\u00A0€"},
  };
  for (const Cas& c : cas) EXPECT_EQ(texte_montant(c.montant), c.attendu) << c.montant;
}

// A typed amount reads as a measure of an assessment does, the euro sign allowed at its end;
// what is no amount of the form (0 to ten million, to the cent) says why.
TEST(FinanceursSubventions, LectureDUnMontantTape) {
  struct Cas {
    const char* texte;
    std::optional<double> valeur;  // when read
    std::string_view erreur;       // else
  };
  const std::string_view non = MESSAGE_MONTANT_NON_RECONNU;
  const Cas cas[] = {
      {"1500,5", 1500.5, {}},
      {"1500.5", 1500.5, {}},
      {"1 500,50", 1500.5, {}},
      {"1 500,50 €", 1500.5, {}},
      {"1\u00A0500,50\u00A0€", 1500.5, {}},
      {"1\u202F500,50\u202F€", 1500.5, {}},
      {" 1\u202F500,50€ ", 1500.5, {}},
      {"3000,75", 3000.75, {}},
      {"12 500,50", 12500.5, {}},
      {"12,50", 12.5, {}},
      {"12,500", 12.5, {}},  // the value has two decimals at most
      {"0", 0.0, {}},
      {"-0", 0.0, {}},
      {"10 000 000", 1e7, {}},
      {"1e3", 1000.0, {}},
      // thousands points: an amount has two decimals at most, so a point before three digits
      // groups thousands
      {"3.000", 3000.0, {}},
      {"1.500", 1500.0, {}},
      {"10.000", 10000.0, {}},
      {"1.234,5", 1234.5, {}},
      {"3.000,75 €", 3000.75, {}},
      {"1.234.567,89", 1234567.89, {}},
      {"1.5", 1.5, {}},
      {"1.50", 1.5, {}},
      {"0.500", 0.5, {}},
      {"12.345.678", std::nullopt, MESSAGE_MONTANT_HORS_BORNES},
      {"1.234,567", std::nullopt, MESSAGE_MONTANT_CENTIMES},
      {"1234.567", std::nullopt, MESSAGE_MONTANT_CENTIMES},
      {"1.500.5", std::nullopt, non},
      {"", std::nullopt, non},
      {" €", std::nullopt, non},
      {"abc", std::nullopt, non},
      {"1,2,3", std::nullopt, non},
      {"3,000.75", std::nullopt, non},
      {"€ 12", std::nullopt, non},
      {"12 EUR", std::nullopt, non},
      {"0x10", std::nullopt, non},
      {"1e400", std::nullopt, MESSAGE_MONTANT_HORS_BORNES},  // a number, beyond every double
      {"nan", std::nullopt, non},
      {"inf", std::nullopt, non},
      {"-5", std::nullopt, MESSAGE_MONTANT_HORS_BORNES},
      {"-0,01", std::nullopt, MESSAGE_MONTANT_HORS_BORNES},
      {"10 000 000,01", std::nullopt, MESSAGE_MONTANT_HORS_BORNES},
      {"12,505", std::nullopt, MESSAGE_MONTANT_CENTIMES},
      {"0,001", std::nullopt, MESSAGE_MONTANT_CENTIMES},
      {"1e-300", std::nullopt, MESSAGE_MONTANT_CENTIMES},
  };
  for (const Cas& c : cas) {
    const Resultat<double> lu = lire_montant(c.texte);
    if (c.valeur) {
      ASSERT_TRUE(lu) << c.texte << " : " << lu.erreur();
      EXPECT_EQ(*lu, *c.valeur) << c.texte;
      EXPECT_FALSE(std::signbit(*lu)) << c.texte;
    } else {
      ASSERT_FALSE(lu) << c.texte;
      EXPECT_EQ(lu.erreur(), c.erreur) << c.texte;
    }
  }
  // What the field shows reads back as the same amount.
  for (const double m : {0.0, 0.1, 12.5, 1500.5, 12345.67, 9999999.99, 1e7}) {
    EXPECT_EQ(lire_montant(texte_montant(m)).valeur(), m) << m;
  }
}

}  // namespace test_financeurs
