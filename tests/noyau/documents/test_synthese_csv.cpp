#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "noyau/documents/synthese_csv.hpp"
#include "tests/noyau/documents/python.hpp"

namespace {

namespace fs = std::filesystem;

TEST(SyntheseCsv, ValeursSansSeparateurDeMilliers) {
  struct Cas {
    double valeur;
    const char* attendu;
  };
  const Cas cas[] = {
      {1234.5, "1234,5"}, {1.0 / 3.0, "0,3333333333"}, {2, "2"},        {0, "0"},
      {-1.2, "-1,2"},     {1234567, "1234567"},        {82.4, "82,4"}, {0.00000000004, "0"},
  };
  for (const Cas& c : cas) EXPECT_EQ(valeur_csv(c.valeur), c.attendu) << c.valeur;
}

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
  const std::string attendu =
      "\xEF\xBB\xBF"
      "Code;Rubrique;Indicateur;Valeur;Unité;Année;Structure\n"
      "ACT_NOUVEAUX;Activité;Personnes accueillies pour la première fois dans l'année;3;;2026;\"Sport; \"\"Santé\"\"\"\n"
      "ACT_DELAI_BILAN_INITIAL;Activité;Délai médian entre accueil et bilan initial;;jours;2026;\"Sport; \"\"Santé\"\"\"\n"
      "RES_POIDS_MOY_INITIALE;Résultats;Poids : moyenne au bilan initial;1234,5;kg;2026;\"Sport; \"\"Santé\"\"\"\n"
      "X;Profil;Un tiers;0,3333333333;;2026;\"Sport; \"\"Santé\"\"\"\n"
      "ASS_CLASSE_80_ET_PLUS;Assiduité;Personnes dont l’assiduité est : 80 % et plus;2;;2026;\"Sport; \"\"Santé\"\"\"\n";
  EXPECT_EQ(texte_synthese_csv(lignes_exemple(), 2026, "Sport; \"Santé\""), attendu);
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
  lignes.push_back({-1.25, "PIEGE", "Guillemet \" point-virgule ; saut\nfin", "u;\"", "Maintien"});
  lignes.push_back({7, "RETOUR", "retour\rseul", "", "Maintien"});
  const std::string structure = "Maison \"Kavel\"; Nord\r\nSud";
  const fs::path chemin = fs::temp_directory_path() / ("dk-synthese-" + std::to_string(::getpid()) + ".csv");
  std::ofstream(chemin, std::ios::binary) << texte_synthese_csv(lignes, 2025, structure);
  const auto sortie = python::lancer(LECTEUR_CSV, {chemin.string()});
  fs::remove(chemin);
  if (!sortie) GTEST_SKIP() << "python3 absent";
  ASSERT_EQ(sortie->statut, 0) << sortie->texte;
  const auto lues = nlohmann::json::parse(sortie->texte).get<std::vector<std::vector<std::string>>>();
  ASSERT_EQ(lues.size(), lignes.size() + 1);
  EXPECT_EQ(lues[0], (std::vector<std::string>{"Code", "Rubrique", "Indicateur", "Valeur", "Unité", "Année", "Structure"}));
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const LigneSynthese& l = lignes[i];
    const std::vector<std::string> attendue = {l.code, std::string(l.rubrique), l.indicateur,
                                               l.valeur ? valeur_csv(*l.valeur) : "", l.unite, "2025", structure};
    EXPECT_EQ(lues[i + 1], attendue) << l.code;
  }
}

}  // namespace
