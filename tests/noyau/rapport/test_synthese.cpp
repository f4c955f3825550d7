/*
 * Checks the coded summary of the indicators: CSV quoting, the building of codes from labels,
 * rounding, and the rows that `synthese_codee` returns. Most tests start from hand-filled
 * indicators and look rows up by code or by code prefix; the last one uses indicators computed by
 * `preparer_rapport`, so that the real category labels and measure keys go into the codes. Codes,
 * their order and the presence of rows without a value are all treated as a fixed format, so
 * renaming a label in the program can break a code here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "noyau/rapport/preparation.hpp"
#include "noyau/rapport/synthese.hpp"
#include "tests/noyau/rapport/fixture_indicateurs.hpp"

namespace test_synthese {

// The pointer leads into the vector passed in, so keep that vector alive. Null means that no row
// has this code, which some tests expect.
const LigneSynthese* trouver(const std::vector<LigneSynthese>& lignes, std::string_view code) {
  for (const LigneSynthese& l : lignes)
    if (l.code == code) return &l;
  return nullptr;
}

// Keeps the order of the rows, so comparing the result with a list checks order, absences and
// extra rows at once.
std::vector<std::string> codes_commencant_par(const std::vector<LigneSynthese>& lignes, std::string_view debut) {
  std::vector<std::string> c;
  for (const LigneSynthese& l : lignes)
    if (l.code.starts_with(debut)) c.push_back(l.code);
  return c;
}

// The separator is the semicolon, so a comma alone does not call for quotes. Once a field is
// quoted, the quotes inside it are doubled.
TEST(ChampCsv, GuillemetsQuandUnLecteurCouperaitLeChamp) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"Maison Sport-Santé", "Maison Sport-Santé"},
      {"", ""},
      {"A, B", "A, B"},
      {"A;B", "\"A;B\""},
      {"dit \"Kavel\"; Nord", "\"dit \"\"Kavel\"\"; Nord\""},
      {"ligne\nsuite", "\"ligne\nsuite\""},
      // A lone carriage return ends a row for common readers.
      {"ligne\rsuite", "\"ligne\rsuite\""},
  };
  for (const Cas& c : cas) EXPECT_EQ(champ_csv(c.texte), c.attendu) << c.texte;
}

// Accented letters lose their accent, and a run of other characters becomes a single underscore,
// with none left at the end: "Moins de 50 %" gives MOINS_DE_50. Capitals inside a key do not split
// it, so "tourTaille" gives TOURTAILLE.
TEST(CodeDepuisLibelle, Exemples) {
  struct Cas {
    const char* libelle;
    const char* code;
  };
  const Cas cas[] = {
      {"Moins de 18 ans", "MOINS_DE_18_ANS"}, {"18 à 29 ans", "18_A_29_ANS"},     {"75 ans et plus", "75_ANS_ET_PLUS"},
      {"Moins de 50 %", "MOINS_DE_50"},       {"80 % et plus", "80_ET_PLUS"},     {"marche6", "MARCHE6"},
      {"tourTaille", "TOURTAILLE"},           {"Perte d'autonomie / chutes", "PERTE_D_AUTONOMIE_CHUTES"},
  };
  for (const Cas& c : cas) EXPECT_EQ(code_depuis_libelle(c.libelle), c.code) << c.libelle;
}

// Halves go up towards plus infinity, not away from zero: 12.5 gives 13, but -2.5 gives -2 and
// -1.25 gives -1.2. `std::round` would give -3 for -2.5. Percentages are multiplied by 100 before
// being rounded to a tenth: 0.8235 becomes 82.35, then 82.4.
TEST(SyntheseCodee, ArrondisPropresAuFichier) {
  struct Cas {
    double (*arrondi)(double);
    double x, attendu;
  };
  const Cas cas[] = {
      {pourcentage_dixieme, 0.82345, 82.3}, {pourcentage_dixieme, 0.8235, 82.4}, {pourcentage_dixieme, 1, 100},
      {arrondi_dixieme, -1.25, -1.2},       {arrondi_dixieme, 41.25, 41.3},      {arrondi_dixieme, -0.04, 0},
      {arrondi_jours, 12.5, 13},            {arrondi_jours, 12.49, 12},          {arrondi_jours, -2.5, -2},
  };
  // The comparison is exact, without tolerance. It does not tell -0.0 from 0, as the two are equal
  // for doubles.
  for (const Cas& c : cas) EXPECT_EQ(c.arrondi(c.x), c.attendu) << c.x;

  // The same roundings seen through the rows, each with its own rule: a percentage to the tenth,
  // whole days, and a tenth for the age and the evolution.
  Indicateurs i = indicateurs_vides(2026);
  i.taux_assiduite = 0.8235;
  i.delai_bilan_initial = 12.5;
  i.age_moyen = 41.25;
  i.resultats[2].evolution = -1.25;
  const auto l = synthese_codee(i);
  EXPECT_EQ(trouver(l, "ASS_TAUX")->valeur, 82.4);
  EXPECT_EQ(trouver(l, "ASS_TAUX")->unite, "%");
  EXPECT_EQ(trouver(l, "ACT_DELAI_BILAN_INITIAL")->valeur, 13);
  EXPECT_EQ(trouver(l, "PRO_AGE_MOYEN")->valeur, 41.3);
  EXPECT_EQ(trouver(l, "RES_TOURTAILLE_EVOLUTION")->valeur, -1.2);
  EXPECT_EQ(trouver(l, "RES_TOURTAILLE_EVOLUTION")->unite, "cm");
}

// The number of missing answers is the base less the answers given: 10 - 7 = 3 for age, 10 - 10 =
// 0 for sex. The row stays even at zero, so the set of rows does not vary with how complete the
// data are.
TEST(SyntheseCodee, LignesSansValeurEtNonRenseignesANeant) {
  Indicateurs i = indicateurs_vides(2026);
  i.sexes.base = 10;
  i.sexes.renseignes = 10;
  i.base_profil = 10;
  i.ages.renseignes = 7;
  const auto l = synthese_codee(i);
  // A year without exit: the rows are there, without value.
  ASSERT_TRUE(trouver(l, "SOR_DUREE_MEDIANE"));
  // An empty value is not a zero: with no exits there is no median to give. The unit is still
  // filled in.
  EXPECT_FALSE(trouver(l, "SOR_DUREE_MEDIANE")->valeur);
  EXPECT_EQ(trouver(l, "SOR_DUREE_MEDIANE")->unite, "jours");
  EXPECT_FALSE(trouver(l, "SOR_TAUX_ABANDON")->valeur);
  EXPECT_EQ(trouver(l, "PRO_SEXE_NON_RENSEIGNE")->valeur, 0);
  EXPECT_EQ(trouver(l, "PRO_SEXE_NON_RENSEIGNE")->indicateur, "Sexe : non renseigné");
  EXPECT_EQ(trouver(l, "PRO_AGE_NON_RENSEIGNE")->valeur, 3);
  // Orientations and attendance classes have no row for missing answers, unlike the profile
  // breakdowns above.
  EXPECT_FALSE(trouver(l, "ORI_NON_RENSEIGNE"));
  EXPECT_FALSE(trouver(l, "ASS_CLASSE_NON_RENSEIGNE"));
  EXPECT_EQ(trouver(l, "ASS_CLASSE_80_ET_PLUS")->indicateur, "Personnes dont l\u2019assiduité est : 80 % et plus");
  EXPECT_EQ(trouver(l, "RES_PAIRES_FINAL")->indicateur, "\u2026 dont suivi = bilan final");
  EXPECT_EQ(trouver(l, "ACT_ACCUEILS_M01")->indicateur, "Nouvelles personnes accueillies en janvier");
  EXPECT_EQ(trouver(l, "ACT_ACCUEILS_M12")->indicateur, "Nouvelles personnes accueillies en décembre");
  EXPECT_EQ(codes_commencant_par(l, "ACT_ACCUEILS_M").size(), 12u);
  // Goes through every row, so a label with an unhandled accent or symbol is caught even if no
  // test names its code.
  for (const LigneSynthese& ligne : l) {
    EXPECT_TRUE(std::all_of(ligne.code.begin(), ligne.code.end(),
                            [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }))
        << ligne.code;
  }
}

TEST(SyntheseCodee, MesuresEtHorizonsDeRelance) {
  Indicateurs i = indicateurs_vides(2026);
  auto l = synthese_codee(i);
  // Weight and BMI depend on the person: no share of progress.
  EXPECT_EQ(codes_commencant_par(l, "RES_POIDS_"),
            (std::vector<std::string>{"RES_POIDS_N", "RES_POIDS_MOY_INITIALE", "RES_POIDS_MOY_SUIVI", "RES_POIDS_EVOLUTION"}));
  // Five rows against four for weight: the same four, plus the share of people who progress.
  EXPECT_EQ(codes_commencant_par(l, "RES_MARCHE6_").size(), 5u);
  EXPECT_EQ(trouver(l, "RES_MARCHE6_AMELIORATION")->indicateur,
            "Test de marche de 6 minutes : part des personnes qui progressent");
  // Two horizons of six rows each. The three-month horizon has no data yet and is left out
  // altogether, where other indicators would keep rows without a value.
  EXPECT_EQ(codes_commencant_par(l, "MAI_").size(), 12u);
  EXPECT_EQ(l.back().code, "MAI_12M_TAUX");
  EXPECT_EQ(l.back().indicateur, "Taux de maintien de l'activité à 12 mois (parmi les personnes jointes)");

  // Three-month data add six rows, 18 in all, and they come before the other horizons. The rate of
  // 0.5 is written as 50.
  i.maintien_3 = MaintienRelance{0.5, 4, 3, 1, 1, 1};
  l = synthese_codee(i);
  const auto mai = codes_commencant_par(l, "MAI_");
  ASSERT_EQ(mai.size(), 18u);
  EXPECT_EQ(std::vector<std::string>(mai.begin(), mai.begin() + 6),
            (std::vector<std::string>{"MAI_3M_ATTENDUS", "MAI_3M_RENSEIGNES", "MAI_3M_OUI", "MAI_3M_NON",
                                      "MAI_3M_INJOIGNABLES", "MAI_3M_TAUX"}));
  EXPECT_EQ(trouver(l, "MAI_3M_TAUX")->valeur, 50);
  EXPECT_EQ(trouver(l, "MAI_3M_INJOIGNABLES")->rubrique, "Maintien");
}

// The codes a spreadsheet gathering several structures relies on, from the figures the program
// computes (its own category labels and measure keys), prefix by prefix in file order.
TEST(SyntheseCodee, TableDesCodes) {
  // An empty case file is enough, because these rows exist even when there is nothing to count.
  const RapportCalcule r = preparer_rapport(Dossier{}, std::nullopt, *Date::depuis_amj(2026, 5, 4));
  const auto l = synthese_codee(r.indicateurs);
  struct Cas {
    const char* prefixe;
    std::vector<std::string> codes;
  };
  // A prefix gathers every code that begins with it, so "PRO_AGE_" also brings in the mean and the
  // median ahead of the age bands.
  const Cas cas[] = {
      {"ORI_", {"ORI_TOTAL", "ORI_PERSONNES", "ORI_PROGRAMME_DE_LA_KAVEL", "ORI_CLUB_OU_ASSOCIATION_PARTENAIRE",
                "ORI_PROFESSIONNEL_DE_SANTE", "ORI_AUTRE_STRUCTURE", "ORI_RETOUR_RECU"}},
      {"ASS_CLASSE_", {"ASS_CLASSE_MOINS_DE_50", "ASS_CLASSE_50_A_79", "ASS_CLASSE_80_ET_PLUS"}},
      {"PRO_AGE_", {"PRO_AGE_MOYEN", "PRO_AGE_MEDIAN", "PRO_AGE_MOINS_DE_18_ANS", "PRO_AGE_18_A_29_ANS",
                    "PRO_AGE_30_A_44_ANS", "PRO_AGE_45_A_59_ANS", "PRO_AGE_60_A_74_ANS", "PRO_AGE_75_ANS_ET_PLUS",
                    "PRO_AGE_NON_RENSEIGNE"}},
      {"PRO_SEXE_", {"PRO_SEXE_FEMME", "PRO_SEXE_HOMME", "PRO_SEXE_NON_PRECISE", "PRO_SEXE_NON_RENSEIGNE"}},
      {"PRO_ORIGINE_", {"PRO_ORIGINE_PRESCRIPTION_MEDICALE", "PRO_ORIGINE_ORIENTATION_PAR_UN_PROFESSIONNEL",
                        "PRO_ORIGINE_DEMARCHE_PERSONNELLE", "PRO_ORIGINE_AUTRE", "PRO_ORIGINE_NON_RENSEIGNE"}},
      {"PRO_PATHO_", {"PRO_PATHO_AU_MOINS_UNE", "PRO_PATHO_AUCUNE", "PRO_PATHO_SURPOIDS_OBESITE", "PRO_PATHO_DIABETE",
                      "PRO_PATHO_HYPERTENSION_ARTERIELLE", "PRO_PATHO_MALADIE_CARDIO_VASCULAIRE", "PRO_PATHO_CANCER",
                      "PRO_PATHO_MALADIE_RESPIRATOIRE_CHRONIQUE",
                      "PRO_PATHO_MALADIE_OSTEO_ARTICULAIRE_DOULEURS_CHRONIQUES", "PRO_PATHO_SANTE_MENTALE",
                      "PRO_PATHO_MALADIE_NEUROLOGIQUE", "PRO_PATHO_PERTE_D_AUTONOMIE_CHUTES",
                      "PRO_PATHO_AUTRE_MALADIE_CHRONIQUE", "PRO_PATHO_NON_RENSEIGNE"}},
      {"PRO_ALD_", {"PRO_ALD_OUI", "PRO_ALD_NON", "PRO_ALD_NON_RENSEIGNE"}},
      {"SOR_", {"SOR_TOTAL", "SOR_MOTIF_PARCOURS_TERMINE", "SOR_MOTIF_ABANDON", "SOR_MOTIF_REORIENTATION",
                "SOR_MOTIF_RAISON_MEDICALE", "SOR_MOTIF_DEMENAGEMENT", "SOR_MOTIF_AUTRE", "SOR_MOTIF_NON_RENSEIGNE",
                "SOR_DUREE_MEDIANE", "SOR_TAUX_ABANDON"}},
  };
  for (const Cas& c : cas) EXPECT_EQ(codes_commencant_par(l, c.prefixe), c.codes) << c.prefixe;

  // One block of rows per measure, in the measures' order; weight and BMI without share of progress.
  std::vector<std::string> mesures;
  // The head count row opens each measure's block and ends in "_N"; removing those two characters
  // leaves the measure's prefix.
  for (const LigneSynthese& x : l)
    if (x.code.ends_with("_N") && x.code.starts_with("RES_")) mesures.push_back(x.code.substr(0, x.code.size() - 2));
  EXPECT_EQ(mesures, (std::vector<std::string>{"RES_POIDS", "RES_IMC", "RES_TOURTAILLE", "RES_MARCHE6",
                                               "RES_ASSISDEBOUT", "RES_EQUILIBRE", "RES_PREHENSION", "RES_RICCIGAGNON",
                                               "RES_ACTIVITE", "RES_TEMPSASSIS"}));
  // 50 rows: 2 outside the measure blocks, among them RES_PAIRES_FINAL, then 4 each for weight and
  // BMI and 5 for each of the 8 other measures.
  EXPECT_EQ(codes_commencant_par(l, "RES_").size(), 2 + 2 * 4 + 8 * 5u);

  // The rubriques follow one another in the file's order, each once.
  std::vector<std::string_view> rubriques;
  // Only consecutive repeats are merged, so a rubrique split into two places would be listed twice
  // and fail the comparison. The views refer to text held by `l`.
  for (const LigneSynthese& x : l)
    if (rubriques.empty() || rubriques.back() != x.rubrique) rubriques.push_back(x.rubrique);
  EXPECT_EQ(rubriques, (std::vector<std::string_view>{"Activité", "Orientations", "Assiduité", "Profil", "Sorties",
                                                      "Résultats", "Maintien"}));
  EXPECT_EQ(l.front().code, "ACT_NOUVEAUX");
  EXPECT_EQ(l[2].code, "ACT_ACCUEILS_M01");
  // Index 2 to index 13 is exactly twelve rows, so nothing stands between the months.
  EXPECT_EQ(l[13].code, "ACT_ACCUEILS_M12");
}

}  // namespace test_synthese
