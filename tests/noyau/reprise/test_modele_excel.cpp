/*
 * Checks the Excel template that ecrire_modele_excel produces from formats_modele, first as a
 * description in memory, then as a workbook on disk read back in two ways. ModeleRelu writes the
 * template once per suite and keeps the JSON given by lecteur_classeur::lire, so its tests share
 * static data that they leave unchanged. ModeleFabrique writes small hand-made tables into a
 * scratch folder to reach edge cases. ModeleLuParLeProgramme writes a new template for each test
 * and sends it through lire_classeur, plan_automatique and reprendre_classeur, closing the loop
 * from empty template to imported records. Tests that depend on openpyxl are skipped when it is
 * absent.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "noyau/reprise/classeur.hpp"
#include "noyau/reprise/dossier_repris.hpp"
#include "noyau/reprise/formats.hpp"
#include "noyau/reprise/modele_excel.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "noyau/reprise/valeurs.hpp"
#include "tests/noyau/documents/lecteur_classeur.hpp"

namespace test_modele_excel {

namespace fs = std::filesystem;
using nlohmann::json;

// Keeps the column order, because one caller looks up labels by position and another compares the
// whole list with a header row.
std::vector<std::string> libelles(const FeuilleModele& f) {
  std::vector<std::string> l;
  for (const auto& c : f.colonnes) l.emplace_back(c.libelle);
  return l;
}

TEST(FormatsModele, UneFeuilleParTableSansLAnneeDeNaissance) {
  const auto feuilles = formats_modele();
  // Fatal on purpose: the loop below indexes four sheets without checking again.
  ASSERT_EQ(feuilles.size(), 4u);
  const std::array<std::pair<const char*, std::size_t>, 4> attendu = {
      {{"Bénéficiaires", 16}, {"Bilans", 14}, {"Séances", 6}, {"Orientations", 5}}};
  // Labels from the four sheets are merged in these sets, so a label flagged on several sheets
  // counts once and the order of the sheets plays no part.
  std::set<std::string> dates;
  std::set<std::string> listes;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(feuilles[i].nom, attendu[i].first);
    EXPECT_EQ(feuilles[i].colonnes.size(), attendu[i].second) << attendu[i].first;
    for (const auto& c : feuilles[i].colonnes) {
      if (c.date) dates.emplace(c.libelle);
      if (c.liste) listes.emplace(c.libelle);
    }
  }
  const auto b = libelles(feuilles[0]);
  EXPECT_EQ(std::count(b.begin(), b.end(), "Année de naissance"), 0);
  // Pins the order of the columns too; position 4 is used again below to fetch the "Sexe" column.
  EXPECT_EQ(b[3], "Date de naissance");
  EXPECT_EQ(b[4], "Sexe");
  // A date-or-year column is not a date column: the year alone must stay typeable.
  EXPECT_EQ(dates, (std::set<std::string>{"Date d'accueil", "Date de sortie", "Date du bilan", "Date de début",
                                          "Date de fin", "Date d'orientation"}));
  EXPECT_EQ(listes, (std::set<std::string>{"Sexe", "Origine", "Pathologie 1", "Pathologie 2", "Pathologie 3", "ALD",
                                           "Motif de sortie", "Pratique à 3 mois", "Pratique à 6 mois",
                                           "Pratique à 12 mois", "Type de bilan", "Type d'orientation",
                                           "Retour reçu"}));
  const ColonneModele& sexe = feuilles[0].colonnes[4];
  // Must stop the test when the list is absent, since the next check dereferences it.
  ASSERT_TRUE(sexe.liste);
  // The values are copied into a vector so that the comparison looks at the strings and their
  // order.
  EXPECT_EQ(std::vector<std::string_view>(sexe.liste->begin(), sexe.liste->end()),
            (std::vector<std::string_view>{"Femme", "Homme", "Non précisé"}));
  EXPECT_FALSE(sexe.obligatoire);
  EXPECT_EQ(sexe.aide, "Femme, Homme ou Non précisé.");
  EXPECT_TRUE(feuilles[0].colonnes[0].obligatoire);
}

// A scratch folder of the test.
class DossierEssai : public ::testing::Test {
 protected:
  // The process number and the test name together keep simultaneous runs and neighbouring tests
  // out of each other's folder. The folder is emptied first, because an interrupted run with the
  // same process number may have left files there.
  void SetUp() override {
    dossier_ = fs::temp_directory_path() / ("dk-modele-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dossier_);
    fs::create_directories(dossier_);
  }
  void TearDown() override { fs::remove_all(dossier_); }
  fs::path dossier_;
};

// The template written once and read back by the independent reader for all the tests below.
class ModeleRelu : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The outcome of the write is kept apart from the
  // JSON, as lu_ stays null both when the write fails and when the reader gives nothing; SetUp
  // needs ecrit_ to tell the two apart.
  static void SetUpTestSuite() {
    const fs::path chemin = fs::temp_directory_path() / ("dk-modele-relu-" + std::to_string(::getpid()) + ".xlsx");
    ecrit_ = new Resultat<void>(ecrire_modele_excel(formats_modele(), chemin.string()));
    if (*ecrit_) {
      if (auto lu = lecteur_classeur::lire(chemin.string())) lu_ = new json(std::move(*lu));
    }
    // The file can go at once: the tests work on the JSON held in memory.
    fs::remove(chemin);
  }
  // The pointers go back to null because the suite may be set up again in the same process, with
  // --gtest_repeat for example. lu_ is assigned just when the reading succeeds, so an old address
  // would otherwise survive a reading that gives nothing.
  static void TearDownTestSuite() {
    delete ecrit_;
    delete lu_;
    ecrit_ = nullptr;
    lu_ = nullptr;
  }
  // The order matters. A failed write also leaves lu_ null, so testing lu_ first would turn a real
  // failure into a skipped test.
  void SetUp() override {
    ASSERT_TRUE(*ecrit_) << ecrit_->erreur();
    if (!lu_) GTEST_SKIP() << "openpyxl absent";
    // The reader can return JSON that carries an error instead of the sheets; stopping here keeps
    // the tests from indexing a "feuilles" entry that is not there.
    ASSERT_FALSE(lu_->contains("erreur"));
  }

  // Index 0 is the guide, 1 to 4 are the table sheets in the order of formats_modele, and 5 is the
  // sheet of lists.
  static const json& feuille(std::size_t i) { return (*lu_)["feuilles"][i]; }
  // The header cells of a sheet by label, with the column letters.
  static std::map<std::string, std::pair<std::string, json>> entetes(const json& f) {
    // The letter is computed as 'A' plus the position, which holds for 26 columns at most; the
    // widest sheet has 16 and ends at P. Empty cells are skipped but still advance the position,
    // so the letters after a gap stay right. A repeated label would keep its last column.
    std::map<std::string, std::pair<std::string, json>> e;
    const json& ligne = f["lignes"][0];
    for (std::size_t j = 0; j < ligne.size(); ++j) {
      if (ligne[j].is_null()) continue;
      e[ligne[j]["valeur"].get<std::string>()] = {std::string(1, static_cast<char>('A' + j)), ligne[j]};
    }
    return e;
  }

  static Resultat<void>* ecrit_;
  static json* lu_;
};
Resultat<void>* ModeleRelu::ecrit_ = nullptr;
json* ModeleRelu::lu_ = nullptr;

TEST_F(ModeleRelu, SixFeuillesDontListesMasquee) {
  const json& f = (*lu_)["feuilles"];
  ASSERT_EQ(f.size(), 6u);
  const char* noms[] = {"Guide", "Bénéficiaires", "Bilans", "Séances", "Orientations", "Listes"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(f[i]["nom"], noms[i]);
    // The sheet of lists is hidden but must exist, because the drop-down lists take their values
    // from it.
    EXPECT_EQ(f[i]["etat"], i == 5 ? "hidden" : "visible") << noms[i];
  }
}

TEST_F(ModeleRelu, GuideEnQuinzeLignesMisesEnForme) {
  const json& g = feuille(0);
  EXPECT_EQ(g["colonnes"]["A"]["largeur"], 110);
  const json& lignes = g["lignes"];
  ASSERT_EQ(lignes.size(), 15u);
  std::vector<std::size_t> sections;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    // One cell per row, so that the checks below can read index 0 and miss nothing to its right.
    ASSERT_EQ(lignes[i].size(), 1u) << i;
    const json& c = lignes[i][0];
    const std::string texte = c["valeur"];
    // The bullet takes several bytes in UTF-8, so the offset of what follows comes from the size
    // of its string and not from 1.
    if (texte.starts_with("•")) {
      // The bullet is followed by two blanks, then the sentence.
      EXPECT_EQ(texte.substr(std::string("•").size(), 3).find_first_not_of(' '), 2u) << texte;
    }
    // Rows fall into three kinds: the title at index 0, running text (index 1 and the bullets),
    // and section headings for all the rest. A stray row without a bullet would thus count as a
    // heading and show up in the list of sections.
    if (i == 0) {
      EXPECT_EQ(texte, "Modèle Excel de Dozar Kavel");
      EXPECT_EQ(c["taille"], 16);
      EXPECT_TRUE(c["gras"]);
      EXPECT_EQ(c["couleur"], "FF3D5A73");
    } else if (i == 1 || texte.starts_with("•")) {
      EXPECT_FALSE(c["gras"]) << texte;
      EXPECT_TRUE(c["retour"]) << texte;
      EXPECT_EQ(c["couleur"], "") << texte;
    } else {
      // Stored as spreadsheet row numbers, which start at 1: the heading expected in row 14 is
      // lignes[13] below.
      sections.push_back(i + 1);
      EXPECT_TRUE(c["gras"]) << texte;
      EXPECT_EQ(c["taille"], 12) << texte;
      EXPECT_EQ(c["couleur"], "FF3D5A73") << texte;
      EXPECT_FALSE(c["retour"]) << texte;
    }
  }
  EXPECT_EQ(sections, (std::vector<std::size_t>{3, 8, 14}));
  EXPECT_EQ(lignes[13][0]["valeur"], "Vos données");
  // Index 8 is row 9, the first row under the heading of row 8.
  EXPECT_EQ(lignes[8][0]["valeur"],
            "•  Donnez à chaque personne un identifiant unique (ex. B-0001) et reprenez-le à l'identique dans toutes "
            "les feuilles.");
}

TEST_F(ModeleRelu, EntetesSeulsAvecLeurLargeurLeurStyleEtLeurNote) {
  // One set serves the four sheets, so a label present on several of them must be required
  // wherever it appears.
  const std::set<std::string> obligatoires = {"Identifiant",   "Date d'accueil", "Identifiant bénéficiaire",
                                              "Type de bilan", "Date du bilan",  "Date de début",
                                              "Date d'orientation", "Type d'orientation"};
  const std::size_t nombres[] = {16, 14, 6, 5};
  for (std::size_t i = 1; i <= 4; ++i) {
    const json& f = feuille(i);
    SCOPED_TRACE(f["nom"].get<std::string>());
    ASSERT_EQ(f["lignes"].size(), 1u);  // no data row
    // Counted on the row itself, as entetes would hide an empty cell or a repeated label.
    EXPECT_EQ(f["lignes"][0].size(), nombres[i - 1]);
    EXPECT_EQ(f["hauteurs"]["1"], 32.25);
    for (const auto& [libelle, entete] : entetes(f)) {
      const auto& [lettre, c] = entete;
      const bool requis = obligatoires.count(libelle) > 0;
      EXPECT_TRUE(c["gras"]) << libelle;
      EXPECT_TRUE(c["retour"]) << libelle;
      // Required and optional headers use the same dark blue the opposite way round: as the fill
      // behind white text, or as the text colour on a pale fill.
      EXPECT_EQ(c["couleur"], requis ? "FFFFFFFF" : "FF3D5A73") << libelle;
      EXPECT_EQ(c["fond"], requis ? "FF3D5A73" : "FFE7EEF5") << libelle;
      // Notes are keyed by cell address, "A1" for the first header; hence the row number added to
      // the letter.
      const json& note = f["notes"][lettre + "1"];
      EXPECT_EQ(note["auteur"], "Dozar Kavel") << libelle;
      // Compares two booleans, so it also fails when an optional column carries the prefix.
      EXPECT_EQ(note["texte"].get<std::string>().starts_with("Obligatoire. "), requis) << libelle;
    }
    // Together with the lookups above, this shows that no note sits anywhere but on a header.
    EXPECT_EQ(f["notes"].size(), nombres[i - 1]);
  }

  // Widths count characters, not bytes, plus 4, between 14 and 34.
  struct Cas {
    std::size_t feuille;
    const char* libelle;
    double largeur;
  };
  // "Identifiant" has 11 characters, giving 15. "Sexe" would give 8 and is raised to 14. "Pratique
  // à 12 mois" has 18 characters but 19 bytes, so a count of bytes would give 23 instead of 22.
  // "Activité physique (min/semaine)" has 31, and its 35 is brought down to 34.
  const Cas cas[] = {
      {1, "Identifiant", 15},
      {1, "Sexe", 14},
      {1, "Pratique à 12 mois", 22},
      {2, "Identifiant bénéficiaire", 28},
      {2, "Équilibre unipodal (s)", 26},
      {2, "Activité physique (min/semaine)", 34},
  };
  for (const Cas& c : cas) {
    const json& f = feuille(c.feuille);
    // The column is found by its label, so the table above does not depend on letters; at() throws
    // if the label is missing from the sheet.
    EXPECT_EQ(f["colonnes"][entetes(f).at(c.libelle).first]["largeur"], c.largeur) << c.libelle;
  }

  const json& b = feuille(1);
  EXPECT_EQ(b["notes"]["A1"]["texte"],
            "Obligatoire. Code unique de la personne (ex. B-0001). Évitez le numéro de sécurité sociale.");
  EXPECT_EQ(b["notes"][entetes(b).at("Sexe").first + "1"]["texte"], "Femme, Homme ou Non précisé.");
}

TEST_F(ModeleRelu, FormatDateSurLesSeulesColonnesDeDates) {
  std::set<std::string> datees;
  for (std::size_t i = 1; i <= 4; ++i) {
    const json& f = feuille(i);
    for (const auto& [libelle, entete] : entetes(f)) {
      // The format is read on the column and not on a cell, since the sheets have no data rows: it
      // has to apply to what is typed later.
      const std::string format = f["colonnes"][entete.first]["format"];
      if (format == "dd/mm/yyyy") {
        datees.insert(libelle);
      } else {
        // "Date de naissance" must end up here. Under a date format, a year typed alone such as
        // 1975 would be taken as a day number and shown as a day of May 1905.
        EXPECT_EQ(format, "General") << libelle;
      }
    }
  }
  EXPECT_EQ(datees, (std::set<std::string>{"Date d'accueil", "Date de sortie", "Date du bilan", "Date de début",
                                           "Date de fin", "Date d'orientation"}));
}

TEST_F(ModeleRelu, ListesDeroulantesSurDeuxMilleLignes) {
  struct Cas {
    std::size_t feuille;
    const char* libelle;
    const char* source;
  };
  // Values start in row 2, under a heading, so a list of n values ends in row n + 1: the three
  // values of "Sexe" end at $4. Columns with equal lists point to the same range, even across
  // sheets, as "ALD" and "Retour reçu" do with column D.
  const Cas cas[] = {
      {1, "Sexe", "Listes!$A$2:$A$4"},
      {1, "Origine", "Listes!$B$2:$B$5"},
      {1, "Pathologie 1", "Listes!$C$2:$C$13"},
      {1, "Pathologie 2", "Listes!$C$2:$C$13"},
      {1, "Pathologie 3", "Listes!$C$2:$C$13"},
      {1, "ALD", "Listes!$D$2:$D$3"},
      {1, "Motif de sortie", "Listes!$E$2:$E$7"},
      {1, "Pratique à 3 mois", "Listes!$F$2:$F$4"},
      {1, "Pratique à 6 mois", "Listes!$F$2:$F$4"},
      {1, "Pratique à 12 mois", "Listes!$F$2:$F$4"},
      {2, "Type de bilan", "Listes!$G$2:$G$4"},
      {4, "Type d'orientation", "Listes!$H$2:$H$5"},
      {4, "Retour reçu", "Listes!$D$2:$D$3"},
  };
  // Counts the expected validations by sheet for the final check. Sheet 3 has no entry, and
  // operator[] then yields 0, which is just what that sheet must have.
  std::map<std::size_t, std::size_t> par_feuille;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.libelle);
    ++par_feuille[c.feuille];
    const json& f = feuille(c.feuille);
    const std::string lettre = entetes(f).at(c.libelle).first;
    const json* v = nullptr;
    // The range identifies the validation: rows 2 to 2001 make two thousand rows below the header.
    // With no match v stays null, and the fatal check after the loop prevents its use.
    for (const json& x : f["validations"])
      if (x["plage"] == lettre + "2:" + lettre + "2001") v = &x;
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["type"], "list");
    EXPECT_EQ((*v)["source"], c.source);
    EXPECT_EQ((*v)["titre"], c.libelle);
    EXPECT_EQ((*v)["message"], "Choisissez une valeur dans la liste déroulante, ou laissez la cellule vide.");
    // With the "stop" style a spreadsheet refuses a value outside the list, while the next check
    // makes sure that an empty cell is still accepted.
    EXPECT_EQ((*v)["style"], "stop");
    EXPECT_TRUE((*v)["vides"]);
    EXPECT_TRUE((*v)["alerte"]);
    EXPECT_FALSE((*v)["fleche_masquee"]);
    EXPECT_TRUE((*v)["titre_saisie"].is_null());
    EXPECT_TRUE((*v)["saisie"].is_null());
  }
  // No other column has a validation ("Date de naissance" included).
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_EQ(feuille(i)["validations"].size(), par_feuille[i]) << i;
}

TEST_F(ModeleRelu, FeuilleListesUneColonneParListeDistincte) {
  const json& l = feuille(5);
  // A list shared by several columns is headed by the label of the first one that uses it:
  // "Pathologie 1" stands for the three pathologies, and "ALD" also for "Retour reçu".
  const char* entetes_attendus[] = {"Sexe",         "Origine",         "Pathologie 1",      "ALD",
                                    "Motif de sortie", "Pratique à 3 mois", "Type de bilan", "Type d'orientation"};
  const json& ligne1 = l["lignes"][0];
  ASSERT_EQ(ligne1.size(), 8u);
  for (std::size_t j = 0; j < 8; ++j) {
    EXPECT_EQ(ligne1[j]["valeur"], entetes_attendus[j]);
    EXPECT_EQ(ligne1[j]["fond"], "FFE7EEF5");
    EXPECT_EQ(l["colonnes"][std::string(1, static_cast<char>('A' + j))]["largeur"], 34);
  }
  // Twelve pathologies make the longest column.
  ASSERT_EQ(l["lignes"].size(), 13u);
  // Row index 3 holds the third value, since index 0 is the heading.
  EXPECT_EQ(l["lignes"][3][0]["valeur"], "Non précisé");
  EXPECT_EQ(l["lignes"][12][2]["valeur"], "Autre maladie chronique");
  // "Sexe" has three values, so below them its column is empty while longer lists go on.
  EXPECT_TRUE(l["lignes"][4][0].is_null());
  EXPECT_EQ(l["lignes"][3][5]["valeur"], "Non joignable");
  // Values under the headings must stay plain; the heading style stops at the first row.
  EXPECT_FALSE(l["lignes"][1][0]["gras"]);
  EXPECT_EQ(l["lignes"][1][0]["fond"], "");
  EXPECT_TRUE(l["notes"].empty());
}

using ModeleFabrique = DossierEssai;

constexpr std::string_view OUI_NON[] = {"Oui", "Non"};
constexpr std::string_view NON_OUI[] = {"Non", "Oui"};
// Same values as OUI_NON in a separate array, so that lists matched by address instead of by
// content would make the test fail.
constexpr std::string_view OUI_NON_BIS[] = {"Oui", "Non"};

TEST_F(ModeleFabrique, ListesEgalesPartageesTitresTronquesTextesIntacts) {
  // Equal lists held in different arrays share a column; the same values in another order
  // do not. The error title keeps the first 32 characters of a longer label.
  const std::string_view long_libelle = "Équipement à préférer pour l'été (choix unique)";
  std::vector<FeuilleModele> feuilles(1);
  feuilles[0].nom = "Essai";
  // The values are, in order: list, label, help, required, date. The second column is required and
  // has no help, and the last is a date without a list.
  feuilles[0].colonnes = {
      ColonneModele{OUI_NON, "Réponse", "Aide", false, false},
      ColonneModele{NON_OUI, "Inverse", "", true, false},
      ColonneModele{OUI_NON_BIS, long_libelle, "Aide", false, false},
      ColonneModele{std::nullopt, "Quand _x0041_", "Aide", false, true},
  };
  const fs::path chemin = dossier_ / "essai.xlsx";
  ASSERT_TRUE(ecrire_modele_excel(feuilles, chemin.string()));
  const auto lu = lecteur_classeur::lire(chemin.string());
  if (!lu) GTEST_SKIP() << "openpyxl absent";
  const json& f = (*lu)["feuilles"];
  // The single table stands between the guide at index 0 and the lists at index 2.
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1]["nom"], "Essai");
  const json& v = f[1]["validations"];
  // Three and not four: the date column has no list, hence no validation.
  ASSERT_EQ(v.size(), 3u);
  std::map<std::string, json> par_plage;
  // Keyed by range, so the checks do not rely on the order in which the validations are stored.
  for (const json& x : v) par_plage[x["plage"]] = x;
  EXPECT_EQ(par_plage["A2:A2001"]["source"], "Listes!$A$2:$A$3");
  EXPECT_EQ(par_plage["B2:B2001"]["source"], "Listes!$B$2:$B$3");
  EXPECT_EQ(par_plage["C2:C2001"]["source"], "Listes!$A$2:$A$3");
  // The cut counts characters: this title has 32 of them but 38 bytes, so a cut at 32 bytes would
  // lose its end.
  EXPECT_EQ(par_plage["C2:C2001"]["titre"], "Équipement à préférer pour l'été");
  EXPECT_EQ(par_plage["A2:A2001"]["titre"], "Réponse");
  // A text that looks like the file's own escape is read back as typed.
  EXPECT_EQ(f[1]["lignes"][0][3]["valeur"], "Quand _x0041_");
  // With an empty help text, the note of a required column is the bare prefix, final blank
  // included.
  EXPECT_EQ(f[1]["notes"]["B1"]["texte"], "Obligatoire. ");
  EXPECT_EQ(f[1]["colonnes"]["D"]["format"], "dd/mm/yyyy");
  const json& listes = f[2]["lignes"];
  // Three columns have a list but just two lists differ, so the third column adds none here.
  EXPECT_EQ(listes[0].size(), 2u);
  EXPECT_EQ(listes[0][0]["valeur"], "Réponse");
  EXPECT_EQ(listes[0][1]["valeur"], "Inverse");
}

// The three names fail for different reasons: square brackets are forbidden in sheet names,
// "Listes" collides with the sheet the writer adds itself, and the last name exceeds the 31
// characters that Excel allows.
TEST_F(ModeleFabrique, UneErreurDeLEcrivainNEcritRien) {
  struct Cas {
    const char* nom;
    const char* feuille;
  };
  // A name the spreadsheet refuses, and a table named like one of the template's own sheets.
  for (const Cas& c : {Cas{"caractère interdit", "Bilans [2026]"}, Cas{"nom déjà pris", "Listes"},
                       Cas{"trop long", "Une feuille au nom bien trop long pour un classeur"}}) {
    SCOPED_TRACE(c.nom);
    std::vector<FeuilleModele> feuilles(1);
    feuilles[0].nom = c.feuille;
    feuilles[0].colonnes = {ColonneModele{OUI_NON, "Oui ou non", "", false, false}};
    // The cases share one path, so a file left behind by one of them would also make the following
    // ones fail.
    const fs::path chemin = dossier_ / "essai.xlsx";
    const auto r = ecrire_modele_excel(feuilles, chemin.string());
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.erreur().empty());
    EXPECT_FALSE(fs::exists(chemin));
  }
}

// ---- Read back by the program's own reader -----------------------------------------------

// Fills a copy of the template the way a structure would, with a spreadsheet library: a few
// rows in each table sheet, dates as dates, a year alone for one birth.
constexpr const char* REMPLIR = R"PY(
import sys, datetime
try:
    import openpyxl
except ImportError:
    sys.exit(3)
d = datetime.date
wb = openpyxl.load_workbook(sys.argv[1])
wb["Bénéficiaires"].append(["B-0001", "Martin", "Léa", d(1960, 3, 15), "Femme", d(2026, 1, 5),
                            "Prescription médicale", "Diabète", "Cancer", None, "Oui"])
wb["Bénéficiaires"].append(["B-0002", None, None, 1975, "Homme", d(2026, 2, 2), None, None, None, None, None,
                            d(2026, 6, 30), "Parcours terminé", "Oui"])
wb["Bilans"].append(["B-0001", "Initial", d(2026, 1, 12), "AB", 72.5, 165])
wb["Bilans"].append(["B-0002", "Final", d(2026, 6, 20), None, None, None, None, 480])
wb["Séances"].append(["B-0001", "Marche nordique mardi", d(2026, 1, 13), None, 12, 10])
wb["Orientations"].append(["B-0002", d(2026, 6, 30), "Club ou association partenaire", "Club de marche", "Oui"])
wb.save(sys.argv[2])
)PY";

// Holds a template written anew for each test. Reading it with the program's own reader needs no
// Python; just the test that calls rempli depends on openpyxl.
class ModeleLuParLeProgramme : public DossierEssai {
 protected:
  void SetUp() override {
    // Must come first: it creates the folder in which the template is then written.
    DossierEssai::SetUp();
    modele_ = dossier_ / "modele.xlsx";
    ASSERT_TRUE(ecrire_modele_excel(formats_modele(), modele_.string()));
  }
  // The template filled by the independent library; nothing when it is missing.
  std::optional<fs::path> rempli() {
    const fs::path copie = dossier_ / "rempli.xlsx";
    const auto sortie = python::lancer(REMPLIR, {modele_.string(), copie.string()});
    // A script that cannot be launched and a missing module both give an empty result, which the
    // caller turns into a skipped test.
    if (!sortie || sortie->statut == python::MODULE_ABSENT) return std::nullopt;
    // Any other status is a real failure. It is recorded without leaving the function, because the
    // fatal ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(sortie->statut, 0);
    return copie;
  }
  fs::path modele_;
};

TEST_F(ModeleLuParLeProgramme, FeuillesEntetesEtListes) {
  const auto lu = lire_classeur(modele_);
  ASSERT_TRUE(lu) << lu.erreur();
  ASSERT_EQ(lu->feuilles.size(), 6u);
  EXPECT_TRUE(lu->feuilles_illisibles.empty());
  const auto modele = formats_modele();
  for (std::size_t i = 0; i < 4; ++i) {
    // Shifted by one to pass over the guide, which is not part of formats_modele.
    const FeuilleClasseur& f = lu->feuilles[i + 1];
    EXPECT_EQ(f.nom, modele[i].nom);
    EXPECT_TRUE(f.visible);
    ASSERT_EQ(f.lignes.size(), 1u) << f.nom;
    std::vector<std::string> entetes;
    for (const auto& c : f.lignes[0]) entetes.push_back(texte_brut_cellule(c));
    // Compares the whole row, so a missing, extra or misplaced header fails.
    EXPECT_EQ(entetes, libelles(modele[i]));
  }
  const FeuilleClasseur& listes = lu->feuilles[5];
  EXPECT_EQ(listes.nom, "Listes");
  EXPECT_FALSE(listes.visible);
  ASSERT_EQ(listes.lignes.size(), 13u);
  EXPECT_EQ(texte_brut_cellule(listes.lignes[12][2]), "Autre maladie chronique");
}

TEST_F(ModeleLuParLeProgramme, ChaqueColonneDuModeleEstReconnue) {
  const auto lu = lire_classeur(modele_);
  ASSERT_TRUE(lu) << lu.erreur();
  const PlanReprise plan = plan_automatique(lu->feuilles);
  // An empty result means that no blocking message remains, so the empty template can be imported
  // without manual mapping.
  EXPECT_TRUE(verifier_correspondance(plan).empty());
  const auto formats = formats_import();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    SCOPED_TRACE(std::string(formats[i].nom));
    const Correspondance& c = plan.at(formats[i].table);
    EXPECT_EQ(c.feuille, i + 1);  // after "Guide"
    EXPECT_EQ(c.ligne_entete, 0u);
    // Each template column maps to its own field, and nothing else is mapped.
    std::map<ChampImport, std::size_t> attendu;
    // Advances for template columns alone, as j++ is evaluated only when dans_modele is true. A
    // field that exists in the import format but not in the template therefore takes no position.
    std::size_t j = 0;
    for (const FormatColonne& f : formats[i].colonnes)
      if (f.dans_modele) attendu.emplace(f.champ, j++);
    EXPECT_EQ(c.colonnes, attendu);
  }
}

TEST_F(ModeleLuParLeProgramme, UneCopieRemplieEstReprise) {
  const auto copie = rempli();
  if (!copie) GTEST_SKIP() << "openpyxl absent";
  const auto lu = lire_classeur(*copie);
  ASSERT_TRUE(lu) << lu.erreur();
  const PlanReprise plan = plan_automatique(lu->feuilles);
  ASSERT_TRUE(verifier_correspondance(plan).empty());
  // The date is fixed, so the call does not depend on the day the test runs; it is later than the
  // dates the script writes.
  const ResultatReprise r = reprendre_classeur(*lu, plan, *Date::depuis_amj(2026, 12, 14));
  const Dossier& x = r.dossier;
  // Any discrepancy reported by the import fails the test and is printed with its sheet and row,
  // which explains the failures that may follow.
  for (const Ecart& e : r.ecarts) ADD_FAILURE() << e.feuille << " " << e.ligne << " : " << e.texte;

  // Fatal, because references to both persons are taken next and reused to check the links from
  // the other tables.
  ASSERT_EQ(x.personnes.size(), 2u);
  const Personne& lea = x.personnes[0];
  EXPECT_EQ(lea.code, "B-0001");
  EXPECT_EQ(lea.naissance, Naissance::complete(*Date::depuis_amj(1960, 3, 15)));
  EXPECT_EQ(lea.sexe, Sexe::Femme);
  EXPECT_EQ(lea.date_accueil, *Date::depuis_amj(2026, 1, 5));
  EXPECT_EQ(lea.origine, Origine::Prescription);
  // The third pathology was left empty and must add no element.
  EXPECT_EQ(lea.pathologies, (std::vector<Pathologie>{Pathologie::Diabete, Pathologie::Cancer}));
  EXPECT_EQ(lea.ald, true);
  const Personne& autre = x.personnes[1];
  EXPECT_EQ(autre.code, "B-0002");
  // The cell holds the number 1975 and not a date; it must become a year alone, with no day or
  // month made up.
  EXPECT_EQ(autre.naissance, Naissance::annee_seule(1975));
  EXPECT_EQ(autre.date_sortie, *Date::depuis_amj(2026, 6, 30));
  EXPECT_EQ(autre.motif_sortie, MotifSortie::Termine);
  EXPECT_EQ(autre.relance_3, Reponse::Oui);

  ASSERT_EQ(x.bilans.size(), 2u);
  // The sheet names the person by code, "B-0001"; the record must hold the identifier of the
  // person created from that code.
  EXPECT_EQ(x.bilans[0].personne, lea.id);
  EXPECT_EQ(x.bilans[0].valeurs.at(Mesure::Poids), 72.5);
  EXPECT_EQ(x.bilans[1].type_bilan, TypeBilan::Final);
  EXPECT_EQ(x.bilans[1].personne, autre.id);
  // One row of "Séances" yields two records: the programme it names and the enrolment of the
  // person.
  ASSERT_EQ(x.programmes.size(), 1u);
  EXPECT_EQ(x.programmes[0].nom, "Marche nordique mardi");
  ASSERT_EQ(x.inscriptions.size(), 1u);
  EXPECT_EQ(x.inscriptions[0].personne, lea.id);
  ASSERT_EQ(x.orientations.size(), 1u);
  EXPECT_EQ(x.orientations[0].personne, autre.id);
  EXPECT_EQ(x.orientations[0].type_orientation, TypeOrientation::Club);
  EXPECT_EQ(x.orientations[0].retour, true);
}

}  // namespace test_modele_excel
