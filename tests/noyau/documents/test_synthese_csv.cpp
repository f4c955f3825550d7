/*
 * Checks the CSV summary of a report, from the writing of one number up to the file of a small
 * dossier. Hand-made rows are first compared byte for byte with the expected text, then written to
 * a temporary file and read back by Python's csv module, which shows that the quoting can be
 * undone. The last test goes through the real calculation, and runs it again after a change to the
 * dossier to see which rows appear. The read-back is skipped when Python cannot be run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "noyau/documents/synthese_csv.hpp"
#include "noyau/rapport/preparation.hpp"
#include "tests/noyau/documents/python.hpp"
#include "tests/noyau/rapport/dossier_essai.hpp"

namespace test_synthese_csv {

using namespace dossier_essai;

namespace fs = std::filesystem;

TEST(SyntheseCsv, ValeursSansSeparateurDeMilliers) {
  struct Cas {
    double valeur;
    const char* attendu;
  };
  // The decimal mark is a comma and at most ten decimals are kept, without trailing zeros.
  // 0.00000000004 therefore rounds to a plain "0", and a third stops after ten 3s. Large numbers
  // stay ungrouped, unlike the labels of the charts.
  const Cas cas[] = {
      {1234.5, "1234,5"}, {1.0 / 3.0, "0,3333333333"}, {2, "2"},        {0, "0"},
      {-1.2, "-1,2"},     {1234567, "1234567"},        {82.4, "82,4"}, {0.00000000004, "0"},
  };
  for (const Cas& c : cas) EXPECT_EQ(valeur_csv(c.valeur), c.attendu) << c.valeur;
}

// The fields are in the order of the struct, value first, which differs from the order of the
// columns in the file. The second row has no value and must give an empty cell, not a zero.
std::vector<LigneSynthese> lignes_exemple() {
  return {
      {3, "ACT_NOUVEAUX", "Personnes accueillies pour la première fois dans l'année", "", "Activité"},
      {std::nullopt, "ACT_DELAI_BILAN_INITIAL", "Délai médian entre accueil et bilan initial", "jours", "Activité"},
      {1234.5, "RES_POIDS_MOY_INITIALE", "Poids : moyenne au bilan initial", "kg", "Résultats"},
      {1.0 / 3.0, "X", "Un tiers", "", "Profil"},
      {2, "ASS_CLASSE_80_ET_PLUS", "Personnes dont l’assiduité est : 80 % et plus", "", "Assiduité"},
  };
}

TEST(SyntheseCsv, FichierOctetPourOctet) {
  // The structure's name contains a semicolon and quotes, so its cell is quoted and its inner
  // quotes are doubled; cells with just apostrophes, colons or spaces stay bare. The byte order
  // mark is a separate literal because a hexadecimal escape would otherwise swallow the "C" of
  // "Code", itself a hexadecimal digit.
  const std::string attendu =
      "\xEF\xBB\xBF"
      "Code;Rubrique;Indicateur;Valeur;Unité;Année;Structure\n"
      "ACT_NOUVEAUX;Activité;Personnes accueillies pour la première fois dans l'année;3;;2026;\"Sport; \"\"Santé\"\"\"\n"
      "ACT_DELAI_BILAN_INITIAL;Activité;Délai médian entre accueil et bilan initial;;jours;2026;\"Sport; \"\"Santé\"\"\"\n"
      "RES_POIDS_MOY_INITIALE;Résultats;Poids : moyenne au bilan initial;1234,5;kg;2026;\"Sport; \"\"Santé\"\"\"\n"
      "X;Profil;Un tiers;0,3333333333;;2026;\"Sport; \"\"Santé\"\"\"\n"
      "ASS_CLASSE_80_ET_PLUS;Assiduité;Personnes dont l’assiduité est : 80 % et plus;2;;2026;\"Sport; \"\"Santé\"\"\"\n";
  EXPECT_EQ(texte_synthese_csv(lignes_exemple(), 2026, "Sport; \"Santé\""), attendu);
  // Without rows the heading is still written, and the year, even a negative one, appears nowhere.
  EXPECT_EQ(texte_synthese_csv({}, -5, "Nord"), "\xEF\xBB\xBF" "Code;Rubrique;Indicateur;Valeur;Unité;Année;Structure\n");
}

// The file as a spreadsheet's CSV reader takes it: Python's csv module, ";" and the byte
// order mark, every cell back as written.
constexpr const char* LECTEUR_CSV = R"PY(
import csv, json, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    json.dump(list(csv.reader(f, delimiter=";")), sys.stdout)
)PY";

TEST(SyntheseCsv, RelueParUnLecteurCsvCelluleACellule) {
  std::vector<LigneSynthese> lignes = lignes_exemple();
  // Puts a quote, the separator and a line break inside cells; the next row adds a lone carriage
  // return, which a CSV reader also takes for an end of line unless the cell is quoted.
  lignes.push_back({-1.25, "PIEGE", "Guillemet \" point-virgule ; saut\nfin", "u;\"", "Maintien"});
  lignes.push_back({7, "RETOUR", "retour\rseul", "", "Maintien"});
  const std::string structure = "Maison \"Kavel\"; Nord\r\nSud";
  const fs::path chemin = fs::temp_directory_path() / ("dk-synthese-" + std::to_string(::getpid()) + ".csv");
  // Binary mode stops the platform from altering line breaks, and the temporary stream is closed
  // at the end of the statement, before Python reads the file.
  std::ofstream(chemin, std::ios::binary) << texte_synthese_csv(lignes, 2025, structure);
  const auto sortie = python::lancer(LECTEUR_CSV, {chemin.string()});
  // Removed before the skip and the fatal checks, which would otherwise leave the test early and
  // the file behind.
  fs::remove(chemin);
  if (!sortie) GTEST_SKIP() << "python3 absent";
  ASSERT_EQ(sortie->statut, 0) << sortie->texte;
  const auto lues = nlohmann::json::parse(sortie->texte).get<std::vector<std::vector<std::string>>>();
  // Fatal on failure, as the loop below reads `lues` at i + 1, the heading being row 0.
  ASSERT_EQ(lues.size(), lignes.size() + 1);
  EXPECT_EQ(lues[0], (std::vector<std::string>{"Code", "Rubrique", "Indicateur", "Valeur", "Unité", "Année", "Structure"}));
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const LigneSynthese& l = lignes[i];
    // The value is expected in its written form, decimal comma included, because the reader hands
    // back text and not numbers.
    const std::vector<std::string> attendue = {l.code, std::string(l.rubrique), l.indicateur,
                                               l.valeur ? valeur_csv(*l.valeur) : "", l.unite, "2025", structure};
    EXPECT_EQ(lues[i + 1], attendue) << l.code;
  }
}

// The file of a small dossier: the rows of every figure, the 3-month call rows only once a
// person has an answer at that horizon, and lines exactly as a spreadsheet will split them.
TEST(SyntheseCsv, FichierDUnPetitDossier) {
  Dossier dos;
  dos.structure.nom = "Kavel; Nord";
  dos.personnes = {personne(1, d(2026, 3, 2)), personne(2, d(2026, 3, 20))};
  // From 2 March to 11 April is 40 days, the median duration expected below, as this is the one
  // person who has left. The reason given is likewise the only one known, hence a dropout rate of
  // 100 %.
  dos.personnes[0].date_sortie = d(2026, 4, 11);
  dos.personnes[0].motif_sortie = MotifSortie::Abandon;
  // Captures the dossier by reference and calculates the report again at each call, so the change
  // made further down is taken into account.
  const auto fichier = [&] {
    const RapportCalcule r = preparer_rapport(dos, 2026, d(2026, 11, 30));
    return texte_synthese_csv(synthese_codee(r.indicateurs), r.indicateurs.annee, dos.structure.nom);
  };
  // Splits on line feeds without regard to quotes, which is enough as long as no cell of this
  // dossier contains a line break. Text after the last line feed would be dropped.
  const auto lignes = [](const std::string& texte) {
    std::vector<std::string> v;
    for (std::size_t debut = 0, fin; (fin = texte.find('\n', debut)) != std::string::npos; debut = fin + 1)
      v.push_back(texte.substr(debut, fin - debut));
    return v;
  };
  std::string texte = fichier();
  ASSERT_TRUE(texte.ends_with(";2026;\"Kavel; Nord\"\n"));
  std::vector<std::string> l = lignes(texte);
  // The 1 is the heading. The number of rows is fixed here on purpose, so adding or removing a
  // figure in the summary means updating both totals.
  EXPECT_EQ(l.size(), 1 + 142u);
  for (const char* attendue : {
           "ACT_ACCUEILS_M03;Activité;Nouvelles personnes accueillies en mars;2;;2026;\"Kavel; Nord\"",
           "SOR_DUREE_MEDIANE;Sorties;Durée médiane du parcours;40;jours;2026;\"Kavel; Nord\"",
           "SOR_TAUX_ABANDON;Sorties;Taux d'abandon (parmi les motifs renseignés);100;%;2026;\"Kavel; Nord\"",
           "PRO_AGE_MOYEN;Profil;Âge moyen;;ans;2026;\"Kavel; Nord\"",
           "PRO_AGE_NON_RENSEIGNE;Profil;Âge : non renseigné;2;;2026;\"Kavel; Nord\"",
       })
    EXPECT_NE(std::find(l.begin(), l.end(), attendue), l.end()) << attendue;
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.starts_with("MAI_3M_"); }), 0);

  // One answer is enough to bring in the six call rows of that horizon, which takes the total from
  // 142 to 148.
  dos.personnes[0].relance_3 = Reponse::Oui;
  l = lignes(fichier());
  EXPECT_EQ(l.size(), 1 + 148u);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.starts_with("MAI_3M_"); }), 6);
}

}  // namespace test_synthese_csv
