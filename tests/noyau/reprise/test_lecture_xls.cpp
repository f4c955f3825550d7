// The older workbook: BIFF8 records in a compound file, written record by record.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "noyau/reprise/fichier_compose.hpp"
#include "noyau/reprise/lecture_formats.hpp"
#include "tests/noyau/reprise/ecrivain_xls.hpp"
#include "tests/noyau/reprise/outils_classeur.hpp"

namespace test_lecture_xls {

using namespace essai_xls;
using essai_classeur::date;
using essai_classeur::texte;
using essai_classeur::valeur;

// The double whose high 32 bits are given, the low ones zero.
double haut_de_double(uint32_t haut) {
  const uint64_t b = uint64_t{haut} << 32;
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

Resultat<Classeur> lire(const std::vector<Enr>& globaux, const std::vector<Feuille>& feuilles,
                        const LimitesLecture& limites = {}) {
  return lire_xls(compose(flux(globaux, feuilles)), limites);
}

// Cell formats: 0 general, 1 the built-in date 14, 2 a custom date, 3 a custom duration.
std::vector<Enr> formats() {
  std::vector<Enr> g;
  std::string f;
  u16(f, 164), f += chaine(u"dd/mm/yyyy");
  g.push_back({FORMAT, f});
  f.clear(), u16(f, 165), f += chaine(u"[h]:mm");
  g.push_back({FORMAT, f});
  for (uint16_t n : {0, 14, 164, 165}) {
    std::string x;
    u16(x, 0), u16(x, n), x.append(16, '\0');
    g.push_back({XF, x});
  }
  return g;
}

TEST(LectureXls, ToutesLesSortesDeCellules) {
  std::vector<Enr> g = formats();
  std::string sst;
  u32(sst, 2), u32(sst, 2), sst += chaine(u"partagé"), sst += chaine(u"Ж", true);
  g.push_back({SST, sst});
  Feuille f{"Cellules", 0, {}};
  auto& e = f.enregistrements;
  e.push_back(nombre(0, 0, 3.25));
  e.push_back(rk(0, 1, (42u << 2) | 2));                       // integer
  e.push_back(rk(0, 2, (1234u << 2) | 3));                     // integer / 100
  e.push_back(rk(0, 3, 0x3FF00000));                           // the high bits of 1.0
  e.push_back(rk(0, 4, 0x405EDD2C | 1));                       // the high bits of 123.456, / 100
  e.push_back(rk(0, 5, static_cast<uint32_t>(-7 * 4) | 2));    // negative integer
  std::string m = debut_cellule(1, 0, 0);
  m.resize(4);  // MULRK: row, first column, then (format, value) pairs, then the last column
  u16(m, 0), u32(m, (1u << 2) | 2), u16(m, 1), u32(m, (45366u << 2) | 2), u16(m, 3), u32(m, 0x3FF80000);
  u16(m, 2);
  e.push_back({MULRK, m});
  std::string l = debut_cellule(2, 0);
  u32(l, 1);
  e.push_back({LABELSST, l});
  l = debut_cellule(2, 1);
  u32(l, 9);  // no such shared text
  e.push_back({LABELSST, l});
  e.push_back({LABEL, debut_cellule(2, 2) + chaine(u"étiquette")});
  e.push_back({LABEL, debut_cellule(2, 3) + chaine(u"\xD83D\xDE00 large", true)});
  e.push_back({RSTRING, debut_cellule(2, 4) + chaine(u"riche") + std::string("\x01\x00\x00\x00\x00\x00", 6)});
  std::string b = debut_cellule(3, 0);
  u8(b, 1), u8(b, 0);
  e.push_back({BOOLERR, b});
  b = debut_cellule(3, 1);
  u8(b, 0x07), u8(b, 1);  // #DIV/0!
  e.push_back({BOOLERR, b});
  e.push_back(formule(4, 0, 45366.25, 1));
  e.push_back(formule_speciale(4, 1, 0));
  e.push_back({0x04BC, std::string(8, '\0')});  // a shared formula between the formula and its text
  e.push_back({STRING, chaine(u"calculé")});
  e.push_back(formule_speciale(4, 2, 1, 1));
  e.push_back(formule_speciale(4, 3, 2, 0x07));
  e.push_back(formule_speciale(4, 4, 3));
  e.push_back({BLANK, debut_cellule(5, 9)});
  e.push_back({MULBLANK, debut_cellule(6, 0) + std::string("\x00\x00\x00\x00\x0A\x00", 6)});
  const auto r = lire(g, {f});
  ASSERT_TRUE(r) << r.erreur();
  ASSERT_EQ(r->feuilles.size(), 1u);
  const FeuilleClasseur& s = r->feuilles[0];
  struct Cas {
    uint32_t ligne, colonne;
    ValeurCellule attendu;
  };
  const Cas cas[] = {
      {1, 0, 3.25}, {1, 1, 42.0}, {1, 2, 12.34}, {1, 3, 1.0}, {1, 4, haut_de_double(0x405EDD2C) / 100}, {1, 5, -7.0},
      {2, 0, 1.0},  {2, 1, date(2024, 3, 15)},   {2, 2, 1.5},  // MULRK with its formats
      {3, 0, texte("Ж")}, {3, 1, CelluleVide{}}, {3, 2, texte("étiquette")}, {3, 3, texte("😀 large")},
      {3, 4, texte("riche")},
      {4, 0, true}, {4, 1, CelluleVide{}},
      {5, 0, date(2024, 3, 15)}, {5, 1, texte("calculé")}, {5, 2, true}, {5, 3, CelluleVide{}}, {5, 4, texte("")},
  };
  for (const auto& c : cas) EXPECT_EQ(valeur(s, c.ligne, c.colonne), c.attendu) << c.ligne << "," << c.colonne;
  // Blank cells hold no value: the range stops at row 5 and column F.
  EXPECT_EQ(s.lignes.size(), 5u);
  EXPECT_EQ(s.lignes[0].size(), 6u);
}

TEST(LectureXls, EtatsDesFeuillesEtSysteme1904) {
  std::vector<Enr> g = formats();
  std::string dm;
  u16(dm, 1);
  g.push_back({DATEMODE, dm});
  const std::vector<Feuille> f = {{"Visible", 0, {nombre(0, 0, 1, 1)}},
                                  {"Masquée", 1, {nombre(0, 0, 1)}},
                                  {"Très", 2, {nombre(0, 0, 1)}},
                                  {"Vide", 0, {}}};
  const auto r = lire(g, f);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->feuilles.size(), 4u);
  EXPECT_EQ(valeur(r->feuilles[0], 1, 0), date(1904, 1, 2));
  EXPECT_TRUE(r->feuilles[0].visible);
  EXPECT_FALSE(r->feuilles[1].visible);
  EXPECT_FALSE(r->feuilles[2].visible);
  EXPECT_TRUE(r->feuilles[3].lignes.empty());
}

TEST(LectureXls, TextesCoupesParDesEnregistrementsDeSuite) {
  // Shared texts: the first cut in the middle of its characters, which go on two bytes wide;
  // the second has rich runs and a phonetic block both cut; the third starts in the next record.
  std::string sst;
  u32(sst, 3), u32(sst, 3);
  u16(sst, 6), u8(sst, 0), sst += caracteres(u"abc", false);
  std::string suite1;
  u8(suite1, 1), suite1 += caracteres(u"Жde", true);
  u16(suite1, 2), u8(suite1, 0x0C), u16(suite1, 2), u32(suite1, 6);  // 2 runs, 6 phonetic bytes
  suite1 += caracteres(u"ok", false);
  suite1 += std::string(5, '\x11');  // runs: 5 of the 8 bytes
  std::string suite2(3, '\x11');
  suite2 += std::string(6, '\x22');  // the phonetic block
  std::string suite3 = chaine(u"fin");
  // A STRING record whose text goes on too, one byte wide after two.
  std::string chaine;
  u16(chaine, 4), u8(chaine, 1), chaine += caracteres(u"ét", true);
  std::string suite_chaine;
  u8(suite_chaine, 0), suite_chaine += caracteres(u"é!", false);
  Feuille f{"F", 0, {}};
  for (uint16_t i = 0; i < 3; ++i) {
    std::string l = debut_cellule(i, 0);
    u32(l, i);
    f.enregistrements.push_back({LABELSST, l});
  }
  f.enregistrements.push_back(formule_speciale(3, 0, 0));
  f.enregistrements.push_back({STRING, chaine});
  f.enregistrements.push_back({CONTINUE, suite_chaine});
  const auto r = lire({{SST, sst}, {CONTINUE, suite1}, {CONTINUE, suite2}, {CONTINUE, suite3}}, {f});
  ASSERT_TRUE(r);
  const FeuilleClasseur& s = r->feuilles.at(0);
  EXPECT_EQ(valeur(s, 1, 0), texte("abcЖde"));
  EXPECT_EQ(valeur(s, 2, 0), texte("ok"));
  EXPECT_EQ(valeur(s, 3, 0), texte("fin"));
  EXPECT_EQ(valeur(s, 4, 0), texte("été!"));
}

TEST(LectureXls, ClasseurProtegeOuAutreVersionRefuse) {
  const Feuille f{"F", 0, {nombre(0, 0, 1)}};
  EXPECT_FALSE(lire({{FILEPASS, std::string(54, '\0')}}, {f}));
  // A BIFF5 workbook (its globals start with version 0x0500).
  std::string ancien;
  ecrire_enr(ancien, bof(0x0005, 0x0500));
  ecrire_enr(ancien, {EOF_, ""});
  EXPECT_FALSE(lire_xls(compose(ancien), {}));
  // A compound file without a workbook stream.
  EXPECT_FALSE(lire_xls(compose(flux({}, {f}), "Book"), {}));
}

TEST(LectureXls, FeuillesEndommageesRefusees) {
  std::vector<Feuille> f = {{"Coupee", 0, {nombre(0, 0, 1)}, true}, {"Bonne", 0, {nombre(0, 0, 2)}}};
  // The last sheet of the stream loses its EOF record: only the first is cut.
  std::swap(f[0], f[1]);
  const auto r = lire({}, f);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->feuilles.size(), 1u);
  EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"Coupee"});
}

TEST(LectureXls, FluxEnMiniSecteursOuEnSecteurs) {
  // A small stream lives in the mini stream, a large one in sectors; with the table sector
  // listed in a separate DIFAT sector too.
  Feuille petite{"F", 0, {nombre(0, 0, 1.5)}};
  Feuille grande{"F", 0, {}};
  for (uint16_t i = 0; i < 400; ++i) grande.enregistrements.push_back(nombre(i, 0, i));
  for (const bool difat : {false, true}) {
    for (const Feuille* f : {&petite, &grande}) {
      const std::string donnees = flux({}, {*f});
      const auto o = compose(donnees, "Workbook", difat);
      const auto lu = lire_flux_compose(o, "WORKBOOK", 1u << 20);
      ASSERT_TRUE(lu) << donnees.size() << (difat ? " difat" : "");
      EXPECT_EQ(std::string(lu->begin(), lu->end()), donnees);
      EXPECT_FALSE(lire_flux_compose(o, "Workbook", donnees.size() - 1)) << "au-delà de la borne";
    }
  }
}

TEST(LectureXls, ChainesQuiBouclentArretees) {
  Feuille grande{"F", 0, {}};
  for (uint16_t i = 0; i < 400; ++i) grande.enregistrements.push_back(nombre(i, 0, i));
  const std::string donnees = flux({}, {grande});
  const auto debut = std::chrono::steady_clock::now();
  {
    // The stream's second sector points back to its first.
    auto o = compose(donnees);
    ecrire_u32(o, position_secteur(0) + 4 * 3, 2);
    EXPECT_FALSE(lire_flux_compose(o, "Workbook", UINT64_MAX));
  }
  {
    // The directory's sector points to itself.
    auto o = compose(donnees);
    ecrire_u32(o, position_secteur(0) + 4 * 1, 1);
    EXPECT_FALSE(lire_flux_compose(o, "Workbook", UINT64_MAX));
  }
  {
    // A DIFAT sector that names itself as the next one, with more table sectors declared.
    auto o = compose(donnees, "Workbook", true);
    ecrire_u32(o, 44, 50);
    ecrire_u32(o, position_secteur(1) + 4 * 127, 1);
    EXPECT_FALSE(lire_flux_compose(o, "Workbook", UINT64_MAX));
  }
  {
    // The stream's entry is its own sibling.
    auto o = compose(donnees);
    ecrire_u32(o, position_secteur(1) + 128 + 68, 1);
    ecrire_u32(o, position_secteur(1) + 128 + 64, 0);  // and its name no longer matches
    EXPECT_FALSE(lire_flux_compose(o, "Workbook", UINT64_MAX));
  }
  {
    // A stream declared far longer than its chain, and a sector past the file's end.
    auto o = compose(donnees);
    ecrire_u32(o, position_secteur(1) + 128 + 120, 0x7FFFFFFF);
    EXPECT_FALSE(lire_flux_compose(o, "Workbook", UINT64_MAX));
    o = compose(donnees);
    ecrire_u32(o, position_secteur(0) + 4 * 2, 100000);
    EXPECT_FALSE(lire_flux_compose(o, "Workbook", UINT64_MAX));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(1));
}

TEST(LectureXls, EnregistrementsCourtsIgnores) {
  // Records too short for their fields hold nothing; a record longer than the stream ends it.
  Feuille f{"F", 0, {{NUMBER, debut_cellule(0, 0)}, {RK, debut_cellule(0, 1)}, {LABEL, debut_cellule(0, 2) + "\x05"},
                     {LABELSST, debut_cellule(0, 3)}, {BOOLERR, debut_cellule(0, 4)}, {FORMULA, debut_cellule(0, 5)},
                     {MULRK, "\x01"}, nombre(1, 0, 7)}};
  auto r = lire({}, {f});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->feuilles.at(0).premiere_ligne, 2u);
  EXPECT_EQ(valeur(r->feuilles[0], 2, 0), ValeurCellule(7.0));
  std::string d = flux({}, {{"F", 0, {nombre(0, 0, 1)}}});
  d.resize(d.size() - 2);  // the EOF record's length now runs past the end
  r = lire_xls(compose(d), {});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->feuilles.empty());
  EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"F"});
}

TEST(LectureXls, SuiteCoupeeParLaFinDuFlux) {
  // Found by fuzzing: a shared-text record followed by a continuation whose length runs past
  // the stream's end looped, gathering the same record until memory ran out.
  std::string d;
  ecrire_enr(d, bof(0x0005));
  std::string sst;
  u32(sst, 1), u32(sst, 1), sst += chaine(u"a");
  ecrire_enr(d, {SST, sst});
  u16(d, CONTINUE), u16(d, 0x2000);
  d += "xx";
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_TRUE(lire_xls(compose(d), {}));
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(1));
}

TEST(LectureXls, BorneDesCellules) {
  LimitesLecture limites;
  limites.cellules_feuille = 1000;
  // Two values in opposite corners of the sheet: 65536 × 256 cells asked for.
  const auto r = lire({}, {{"Coins", 0, {nombre(0, 0, 1), nombre(65535, 255, 2)}}, {"Petite", 0, {nombre(0, 0, 1)}}},
                      limites);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"Coins"});
  EXPECT_EQ(r->feuilles.size(), 1u);
}

}  // namespace test_lecture_xls
