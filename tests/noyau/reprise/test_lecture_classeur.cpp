// The whole reading of workbook files made by other programs (scripts/fabriquer-classeurs).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "noyau/reprise/classeur.hpp"
#include "tests/noyau/reprise/ecrivain_xls.hpp"
#include "tests/noyau/reprise/ecrivain_xlsb.hpp"
#include "tests/noyau/reprise/ecrivain_zip.hpp"
#include "tests/noyau/reprise/outils_classeur.hpp"

namespace test_lecture_classeur {

using namespace essai_classeur;

struct CasValeur {
  uint32_t ligne;  // sheet row, from 1; column B
  ValeurCellule xlsx;
  ValeurCellule ods;  // the OpenDocument file keeps dates and times as ISO texts
};

// The "Valeurs" sheet of complet.xlsx, and of the same workbook saved as XLS and ODS by
// LibreOffice.
const CasValeur VALEURS[] = {
    {1, date(2024, 3, 15), texte("2024-03-15T14:30:00")},       // date and time
    {2, 0.3541666666666667, texte("PT08H30M00S")},              // time of day alone
    {3, 1.5, texte("PT36H00M00S")},                             // a [h]:mm duration
    {4, date(1900, 2, 28), texte("1900-02-27")},                // serial 59
    {5, date(1900, 3, 1), texte("1900-03-01")},                 // serial 61
    {6, date(1900, 1, 1), texte("1899-12-31")},                 // serial 1
    {7, date(2024, 3, 16), texte("2024-03-15T23:59:59.99")},    // 45366.999999995
    {8, date(2023, 3, 15), texte("2023-03-15")},                // built-in date format 14
    {9, 42.0, 42.0},
    {10, -3.25, -3.25},
    {11, true, 1.0},  // the spreadsheet program turns booleans into numbers in its own format
    {12, false, 0.0},
    {13, texte("  Dupont\nJean "), texte("  Dupont\nJean ")},   // blanks and line break kept
    {15, 1234.5, 1234.5},                                       // a currency format
    {16, texte("15/03/2024"), texte("15/03/2024")},             // a text in a date format
    {17, CelluleVide{}, CelluleVide{}},                         // an error value
    {18, CelluleVide{}, CelluleVide{}},                         // a formula's error result
};

struct Fichier {
  const char* nom;
  bool formules_calculees;  // saved by a program that computed the formulas
};

class ClasseurComplet : public ::testing::TestWithParam<Fichier> {};

TEST_P(ClasseurComplet, FeuillesEtValeurs) {
  const std::string nom = GetParam().nom;
  const bool ods = nom.ends_with(".ods");
  const auto r = lire_classeur(fixture(nom));
  ASSERT_TRUE(r) << r.erreur();
  EXPECT_EQ(noms(*r), (std::vector<std::string>{"Valeurs", "Cachée", "Très cachée", "Vide", "Décalée"}));
  EXPECT_TRUE(r->feuilles_illisibles.empty());
  const bool visibles[] = {true, false, false, true, true};
  for (std::size_t i = 0; i < r->feuilles.size(); ++i) EXPECT_EQ(r->feuilles[i].visible, visibles[i]) << i;

  const FeuilleClasseur& v = r->feuilles[0];
  EXPECT_EQ(v.premiere_ligne, 1u);
  EXPECT_EQ(v.premiere_colonne, 0u);
  ASSERT_EQ(v.lignes.size(), 18u);
  // Each row ends with its own last value: the label alone when the value is empty.
  for (const auto& l : v.lignes) EXPECT_TRUE(l.size() == 2u || l.size() == 1u) << l.size();
  EXPECT_EQ(v.lignes[16].size(), 1u);
  EXPECT_EQ(valeur(v, 1, 0), texte("date et heure"));
  for (const auto& c : VALEURS) EXPECT_EQ(valeur(v, c.ligne, 1), ods ? c.ods : c.xlsx) << "ligne " << c.ligne;
  // The formula without a cached result: empty where nothing computed it, computed by the
  // spreadsheet program that saved the other formats.
  EXPECT_EQ(valeur(v, 14, 1), GetParam().formules_calculees ? ValeurCellule(-6.5) : ValeurCellule(CelluleVide{}));

  // A sheet without cells, and one whose cells run from C5 to F9.
  const FeuilleClasseur& vide = r->feuilles[3];
  EXPECT_TRUE(vide.lignes.empty());
  EXPECT_EQ(vide.premiere_ligne, 1u);
  EXPECT_EQ(vide.premiere_colonne, 0u);
  const FeuilleClasseur& d = r->feuilles[4];
  EXPECT_EQ(d.premiere_ligne, 5u);
  EXPECT_EQ(d.premiere_colonne, 2u);
  ASSERT_EQ(d.lignes.size(), 5u);
  std::vector<std::size_t> largeurs;
  for (const auto& l : d.lignes) largeurs.push_back(l.size());
  EXPECT_EQ(largeurs, (std::vector<std::size_t>{1, 0, 2, 0, 4}));
  EXPECT_EQ(d.lignes[0][0], texte("coin"));
  EXPECT_EQ(d.lignes[2][1], texte("milieu"));
  EXPECT_EQ(d.lignes[4][3], ValeurCellule(9.0));
  EXPECT_EQ(valeur(d, 6, 3), ValeurCellule(CelluleVide{}));
}

INSTANTIATE_TEST_SUITE_P(Formats, ClasseurComplet,
                         ::testing::Values(Fichier{"complet.xlsx", false}, Fichier{"complet.xls", true},
                                           Fichier{"complet.ods", true},
                                           // No listed extension: the four readers in turn.
                                           Fichier{"MAJUSCULES.XLSX", false},
                                           // The XML reader fails, the content is recognised.
                                           Fichier{"classeur-ancien.xlsx", true}));

// Shared strings, rich strings, inline strings, a formula's empty text, the same workbook in
// each format.
class ClasseurTextes : public ::testing::TestWithParam<const char*> {};

TEST_P(ClasseurTextes, TextesDeChaqueSorte) {
  const std::string nom = GetParam();
  const bool ods = nom.ends_with(".ods");
  const auto r = lire_classeur(fixture(nom));
  ASSERT_TRUE(r) << r.erreur();
  ASSERT_EQ(noms(*r), (std::vector<std::string>{"Textes", "Masquée"}));
  EXPECT_FALSE(r->feuilles[1].visible);
  const FeuilleClasseur& f = r->feuilles[0];
  EXPECT_EQ(valeur(f, 1, 0), texte("partagé"));
  EXPECT_EQ(valeur(f, 1, 1), texte("partagé"));
  EXPECT_EQ(valeur(f, 2, 0), texte("Gras et normal"));  // rich runs joined
  EXPECT_EQ(valeur(f, 3, 0), texte("ligne 1\nligne 2"));
  EXPECT_EQ(valeur(f, 4, 0), ods ? texte("2024-03-15T12:00:00") : date(2024, 3, 15));
  EXPECT_EQ(valeur(f, 5, 0), ValeurCellule(3.0));
  // An empty text computed by a formula: kept as text where the format says so.
  EXPECT_EQ(valeur(f, 6, 0), ods ? ValeurCellule(CelluleVide{}) : texte(""));
  EXPECT_EQ(valeur(f, 7, 0), ods ? ValeurCellule(1.0) : ValeurCellule(true));
  EXPECT_EQ(valeur(f, 8, 0), texte("œuf 😀"));
}

INSTANTIATE_TEST_SUITE_P(Formats, ClasseurTextes,
                         ::testing::Values("chaines-partagees.xlsx", "chaines-en-ligne.xlsx", "chaines-partagees.xls",
                                           "chaines-partagees.ods"));

TEST(LireClasseur, Systeme1904) {
  for (const char* nom : {"epoque-1904.xlsx", "epoque-1904.xls"}) {
    const auto r = lire_classeur(fixture(nom));
    ASSERT_TRUE(r) << nom;
    const FeuilleClasseur& f = r->feuilles.at(0);
    EXPECT_EQ(valeur(f, 1, 0), date(2024, 3, 15)) << nom;
    EXPECT_EQ(valeur(f, 2, 0), ValeurCellule(0.3541666666666667)) << nom;
    EXPECT_EQ(valeur(f, 3, 0), date(1904, 1, 2)) << nom;
  }
}

TEST(LireClasseur, DateIsoGardeeEnTexte) {
  const auto r = lire_classeur(fixture("dates-iso.xlsx"));
  ASSERT_TRUE(r);
  EXPECT_EQ(valeur(r->feuilles.at(0), 1, 0), texte("2024-03-15T14:30:00"));
}

TEST(LireClasseur, ChainesSurPlusieursEnregistrements) {
  // 400 texts, more than one record holds: they go on in continuation records, some of one
  // byte per character and some of two.
  const auto r = lire_classeur(fixture("chaines-longues.xls"));
  ASSERT_TRUE(r);
  const FeuilleClasseur& f = r->feuilles.at(0);
  ASSERT_EQ(f.lignes.size(), 400u);
  for (uint32_t i = 0; i < 400; ++i) {
    char debut[16];
    std::snprintf(debut, sizeof debut, "Ligne %03u ", i);
    std::string attendu = debut;
    for (int k = 0; k < 30; ++k) attendu += (i % 3) ? "é" : "Ж";
    ASSERT_EQ(valeur(f, i + 1, 0), ValeurCellule(attendu)) << i;
  }
}

TEST(LireClasseur, FeuilleRefuseeListeeSansArreterLaLecture) {
  for (const char* nom : {"feuille-perdue.xlsx", "feuille-perdue.xls"}) {
    const auto r = lire_classeur(fixture(nom));
    ASSERT_TRUE(r) << nom;
    EXPECT_EQ(noms(*r), (std::vector<std::string>{"Première", "Troisième"})) << nom;
    EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"Deuxième"}) << nom;
  }
}

TEST(LireClasseur, ClasseurBinaire) {
  const auto r = lire_classeur(fixture("exemple.xlsb"));
  ASSERT_TRUE(r);
  EXPECT_EQ(noms(*r), (std::vector<std::string>{"Tout", "Cachée", "Très cachée", "Vide"}));
  const bool visibles[] = {true, false, false, true};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(r->feuilles[i].visible, visibles[i]);
  EXPECT_EQ(r->feuilles[0].premiere_ligne, 3u);
  EXPECT_EQ(r->feuilles[0].premiere_colonne, 2u);
}

TEST(LireClasseur, EchecsAvecLeNomDuFichier) {
  // A text file named .xls: both attempts fail, the message names the file.
  const auto r = lire_classeur(fixture("texte.xls"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(),
            "Ce fichier n'a pas pu être lu comme un classeur Excel (texte.xls). S'il est protégé par un mot de "
            "passe ou ouvert dans Excel, fermez-le ou enregistrez-en une copie sans mot de passe, puis "
            "réessayez. Sinon, ouvrez-le dans Excel et enregistrez-le au format .xlsx.");
  EXPECT_EQ(lire_classeur(fixture("absent.xlsx")).erreur(), message_classeur_illisible("absent.xlsx"));
  // A folder, and a path without a last component: empty parentheses.
  EXPECT_EQ(lire_classeur(fixture("")).erreur(), message_classeur_illisible(""));
}

#ifndef _WIN32
TEST(LireClasseur, TubeNommeRefuseSansAttendre) {
  const auto tube = std::filesystem::temp_directory_path() / ("dk-tube-" + std::to_string(::getpid()) + ".xlsx");
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  const auto r = lire_classeur(tube);
  std::filesystem::remove(tube);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), message_classeur_illisible(tube.filename().string()));
}
#endif

TEST(LireClasseur, FichierTropGrand) {
  // Neither read nor taken for a protected file: the message says the file is too large, and
  // by how much.
  LimitesLecture limites;
  limites.octets_fichier = 1000;
  const auto r = lire_classeur(fixture("complet.xlsx"), limites);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), message_fichier_trop_volumineux("complet.xlsx", limites));
  EXPECT_EQ(r.erreur(),
            "Ce fichier est trop volumineux pour être repris (complet.xlsx) : un classeur à reprendre ne doit pas "
            "dépasser 1\u202F000 octets. Enregistrez-en une copie sans les images ni les feuilles qui ne sont pas à "
            "reprendre, puis réessayez.");
  EXPECT_NE(message_fichier_trop_volumineux("x.xlsx", {}).find("ne doit pas dépasser 128 Mo."), std::string::npos);
  const std::vector<uint8_t> octets(1001, 'x');
  EXPECT_EQ(lire_classeur_octets("x.xlsx", octets, limites).erreur(), message_fichier_trop_volumineux("x.xlsx", limites));
}

TEST(LireClasseur, NomInvalideRemplace) {
  const auto dossier = std::filesystem::temp_directory_path() / ("dk-nom-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dossier);
#ifdef _WIN32
  // Names there are UTF-16: a lone surrogate is what cannot be text.
  const auto chemin = dossier / (std::wstring(L"caf") + wchar_t{0xD800} + L".xlsx");
#else
  const auto chemin = dossier / "caf\xE9.xlsx";
#endif
  { std::ofstream(chemin) << "pas un classeur"; }
  const auto r = lire_classeur(chemin);
  std::filesystem::remove_all(dossier);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), message_classeur_illisible("caf\xEF\xBF\xBD.xlsx"));
}

TEST(FormatParExtension, ComparaisonExacte) {
  struct Cas {
    const char* nom;
    std::optional<FormatClasseur> attendu;
  };
  const Cas cas[] = {
      {"a.xls", FormatClasseur::Xls},    {"a.xla", FormatClasseur::Xls},   {"a.xlsx", FormatClasseur::Xlsx},
      {"a.xlsm", FormatClasseur::Xlsx},  {"a.xlam", FormatClasseur::Xlsx}, {"a.xlsb", FormatClasseur::Xlsb},
      {"a.b.ods", FormatClasseur::Ods},  {"a.XLSX", std::nullopt},         {"a.Ods", std::nullopt},
      {".xlsx", std::nullopt},           {"..", std::nullopt},             {"xlsx", std::nullopt},
      {"a.", std::nullopt},              {"", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(format_par_extension(c.nom), c.attendu) << c.nom;
}

TEST(FormatParContenu, QuatreFormatsReconnus) {
  EXPECT_EQ(format_par_contenu(octets(fixture("complet.xls"))), FormatClasseur::Xls);
  EXPECT_EQ(format_par_contenu(octets(fixture("complet.xlsx"))), FormatClasseur::Xlsx);
  EXPECT_EQ(format_par_contenu(octets(fixture("exemple.xlsb"))), FormatClasseur::Xlsb);
  EXPECT_EQ(format_par_contenu(octets(fixture("complet.ods"))), FormatClasseur::Ods);
  EXPECT_EQ(format_par_contenu(octets(fixture("texte.xls"))), std::nullopt);
}

TEST(LireClasseurOctets, SecondeTentativeParLeContenu) {
  // Every format under every listed extension, and under none: the content decides when the
  // extension's reader fails.
  for (const char* source : {"complet.xls", "complet.xlsx", "exemple.xlsb", "complet.ods"}) {
    const auto o = octets(fixture(source));
    for (const char* nom : {"x.xls", "x.xlsx", "x.xlsb", "x.ods", "x.csv", "x"}) {
      const auto r = lire_classeur_octets(nom, o);
      EXPECT_TRUE(r) << source << " lu comme " << nom;
    }
  }
}

TEST(LireClasseurOctets, TextesPartagesBornesParLesCellules) {
  // A workbook cannot refer to more shared texts than the cells it may hold: past that count
  // (fifty million empty texts fit in a few hundred kilobytes) it is refused for its size,
  // whatever its format, before they fill the memory.
  LimitesLecture limites;
  limites.cellules_classeur = 10;
  for (const std::size_t n : {10u, 11u}) {
    std::string sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (std::size_t i = 1; i < n; ++i) sst += "<si/>";
    sst += "<si><t>dernier</t></si></sst>";
    const std::string cellule = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + std::to_string(n - 1) + "</v></c></row>";
    const auto xlsx = essai_zip::classeur_xlsx({{"F", "", essai_zip::feuille_xml(cellule)}}, {}, sst);
    essai_xlsb::Classeur b;
    b.chaines.assign(n - 1, "");
    b.chaines.push_back("dernier");
    essai_xlsb::Cellule c;
    c.genre = essai_xlsb::Genre::Partage;
    c.indice = static_cast<uint32_t>(n - 1);
    b.feuilles = {{"F", 0, {c}}};
    std::string sst_xls, label;
    essai_xls::u32(sst_xls, static_cast<uint32_t>(n)), essai_xls::u32(sst_xls, static_cast<uint32_t>(n));
    for (std::size_t i = 1; i < n; ++i) sst_xls += essai_xls::chaine(u"");
    sst_xls += essai_xls::chaine(u"dernier");
    label = essai_xls::debut_cellule(0, 0), essai_xls::u32(label, static_cast<uint32_t>(n - 1));
    const auto xls =
        essai_xls::compose(essai_xls::flux({{essai_xls::SST, sst_xls}}, {{"F", 0, {{essai_xls::LABELSST, label}}}}));
    const std::pair<const char*, std::vector<uint8_t>> classeurs[] = {
        {"t.xlsx", xlsx}, {"t.xlsb", essai_xlsb::ecrire(b)}, {"t.xls", xls}};
    for (const auto& [nom, octets] : classeurs) {
      const auto r = lire_classeur_octets(nom, octets, limites);
      if (n == 10) {
        ASSERT_TRUE(r) << nom << " : " << r.erreur();
        EXPECT_EQ(valeur(r->feuilles.at(0), 1, 0), texte("dernier")) << nom;
      } else {
        ASSERT_FALSE(r) << nom;
        EXPECT_EQ(r.erreur(), message_classeur_trop_volumineux(nom, limites)) << nom;
      }
    }
  }
}

}  // namespace test_lecture_classeur
