#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "noyau/reprise/lecture_commune.hpp"
#include "noyau/reprise/lecture_formats.hpp"

namespace test_lecture_commune {

Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

TEST(DateDepuisSerie, SystemesEtJoursParticuliers) {
  struct Cas {
    double serie;
    bool systeme_1904;
    Date attendu;
  };
  const Cas cas[] = {
      {45366.604166666664, false, jour(2024, 3, 15)},  // 15/03/2024 14:30
      {45366.999999995, false, jour(2024, 3, 16)},     // the time rounded to the millisecond first
      {45366.99999, false, jour(2024, 3, 15)},         // 23:59:59.136 stays on the day
      {1, false, jour(1900, 1, 1)},                    // below 60: one day later
      {59, false, jour(1900, 2, 28)},
      {60, false, jour(1900, 2, 28)},                  // the 29 February 1900 that never was
      {61, false, jour(1900, 3, 1)},
      {0, true, jour(1904, 1, 1)},
      {1, true, jour(1904, 1, 2)},
      {43904.604166666664, true, jour(2024, 3, 15)},   // 1462 days fewer than in 1900
  };
  for (const auto& c : cas) {
    const auto d = date_depuis_serie(c.serie, c.systeme_1904);
    ASSERT_TRUE(d) << c.serie;
    EXPECT_EQ(*d, c.attendu) << c.serie << (c.systeme_1904 ? " (1904)" : "");
  }
  EXPECT_FALSE(date_depuis_serie(1e15, false));
  EXPECT_FALSE(date_depuis_serie(std::nan(""), false));
  EXPECT_FALSE(date_depuis_serie(std::numeric_limits<double>::infinity(), false));
}

TEST(ValeurNombre, DateSeulementPourUneSerieDAuMoinsUn) {
  EXPECT_EQ(valeur_nombre(45366.5, GenreNombre::DateHeure, false), ValeurCellule(jour(2024, 3, 15)));
  // A time of day alone, a duration, a plain number: the number itself.
  EXPECT_EQ(valeur_nombre(0.3541666, GenreNombre::DateHeure, false), ValeurCellule(0.3541666));
  EXPECT_EQ(valeur_nombre(1.5, GenreNombre::Duree, false), ValeurCellule(1.5));
  EXPECT_EQ(valeur_nombre(45366.5, GenreNombre::Nombre, false), ValeurCellule(45366.5));
  // No date derived: the serial stays a number.
  EXPECT_EQ(valeur_nombre(1e15, GenreNombre::DateHeure, false), ValeurCellule(1e15));
  EXPECT_EQ(valeur_nombre(std::nan(""), GenreNombre::Nombre, false), ValeurCellule(CelluleVide{}));
}

TEST(GenreFormat, CodesPersonnalises) {
  struct Cas {
    const char* code;
    GenreNombre attendu;
  };
  const Cas cas[] = {
      {"dd/mm/yyyy", GenreNombre::DateHeure},
      {"[$-40C]d mmmm yyyy;@", GenreNombre::DateHeure},
      {"hh:mm AM/PM", GenreNombre::DateHeure},
      {"[h]:mm:ss", GenreNombre::Duree},
      {"[mm]:ss", GenreNombre::Duree},
      {"[S]", GenreNombre::Duree},
      {"General", GenreNombre::Nombre},
      {"0.00", GenreNombre::Nombre},
      {"0.0E+00", GenreNombre::Nombre},
      {"#,##0 \"days\"", GenreNombre::Nombre},      // letters in quoted text
      {"0\\h", GenreNombre::Nombre},                // an escaped letter
      {"[Red]0.00;[Blue]-0.00", GenreNombre::Nombre},  // colours
      {"[$€-40C] #,##0", GenreNombre::Nombre},        // a currency and locale bracket
      {"_-* #,##0_-;-* #,##0_-;_-* \"-\"_-;_-@_-", GenreNombre::Nombre},
      {"[>=100]0;0.0", GenreNombre::Nombre},
      {"@", GenreNombre::Nombre},
      {"\"unterminated", GenreNombre::Nombre},
  };
  for (const auto& c : cas) EXPECT_EQ(genre_code_format(c.code), c.attendu) << c.code;
}

TEST(GenreFormat, IdentifiantsIntegres) {
  for (uint32_t id : {14u, 15u, 17u, 18u, 20u, 22u, 45u, 47u}) EXPECT_EQ(genre_format_integre(id), GenreNombre::DateHeure) << id;
  EXPECT_EQ(genre_format_integre(46), GenreNombre::Duree);
  for (uint32_t id : {0u, 1u, 2u, 9u, 10u, 11u, 12u, 13u, 37u, 44u, 48u, 49u, 164u})
    EXPECT_EQ(genre_format_integre(id), GenreNombre::Nombre) << id;
}

TEST(Utf8, TextesRendusValides) {
  struct Cas {
    std::string brut;
    std::string attendu;
  };
  const Cas cas[] = {
      {"Élodie", "Élodie"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},               // a genuine U+FFFD stays
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},            // a stray byte
      {"\xC3", "\xEF\xBF\xBD"},                      // a sequence cut short
      {"\xED\xA0\x80", "\xEF\xBF\xBD"},             // an encoded surrogate
  };
  for (auto c : cas) {
    std::string s = c.brut;
    rendre_utf8_valide(s);
    EXPECT_EQ(s, c.attendu);
  }
  // UTF-16: a pair makes one character, a lone surrogate U+FFFD.
  const uint8_t u16[] = {0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8, 0x41, 0x00, 0x00, 0xDC};
  std::string s;
  ajouter_utf16le(s, u16, 5);
  EXPECT_EQ(s, "😀\xEF\xBF\xBD" "A\xEF\xBF\xBD");
}

TEST(EchappementsOoxml, UnitesUtf16) {
  struct Cas {
    const char* brut;
    const char* attendu;
  };
  const Cas cas[] = {
      {"a_x000D_b", "a\rb"},
      {"_x0041__x0042_", "AB"},
      {"_x005F_x0041_", "_x0041_"},       // the escaped underscore keeps the rest literal
      {"_xD83D__xDE00_", "😀"},           // a surrogate pair across two escapes
      {"_xD83D_x", "\xEF\xBF\xBDx"},      // a lone surrogate
      {"_x00e9_", "é"},                   // lower-case hexadecimal digits
      {"_x12_ _xZZZZ_", "_x12_ _xZZZZ_"},  // not escapes
  };
  for (const auto& c : cas) EXPECT_EQ(decoder_echappements_ooxml(c.brut), c.attendu) << c.brut;
}

TEST(CollecteurFeuille, LignesDesValeursSeulement) {
  const LimitesLecture limites;
  BudgetLecture budget(limites);
  CollecteurFeuille c(budget);
  // Empty cells far away widen nothing; cells come in any order; each row runs from the
  // leftmost column holding a value to its own last value, a row without any is empty.
  EXPECT_TRUE(c.ajouter(1'000'000, 16000, CelluleVide{}));
  EXPECT_TRUE(c.ajouter(8, 5, 9.0));
  EXPECT_TRUE(c.ajouter(4, 2, std::string("coin")));
  EXPECT_TRUE(c.ajouter(6, 3, true));
  const auto f = c.terminer("F", false);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->premiere_ligne, 5u);
  EXPECT_EQ(f->premiere_colonne, 2u);
  ASSERT_EQ(f->lignes.size(), 5u);
  std::vector<std::size_t> largeurs;
  for (const auto& l : f->lignes) largeurs.push_back(l.size());
  EXPECT_EQ(largeurs, (std::vector<std::size_t>{1, 0, 2, 0, 4}));
  EXPECT_EQ(f->lignes[0][0], ValeurCellule(std::string("coin")));
  EXPECT_EQ(f->lignes[2][0], ValeurCellule(CelluleVide{}));
  EXPECT_EQ(f->lignes[2][1], ValeurCellule(true));
  EXPECT_EQ(f->lignes[4][3], ValeurCellule(9.0));
  EXPECT_FALSE(f->visible);

  // In order, a row starting right of the first column is shifted into place.
  CollecteurFeuille d(budget);
  EXPECT_TRUE(d.ajouter(0, 4, 1.0));
  EXPECT_TRUE(d.ajouter(0, 6, 2.0));
  EXPECT_TRUE(d.ajouter(2, 1, 3.0));
  const auto g = d.terminer("G", true);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->premiere_colonne, 1u);
  ASSERT_EQ(g->lignes.size(), 3u);
  EXPECT_EQ(g->lignes[0], (std::vector<ValeurCellule>{CelluleVide{}, CelluleVide{}, CelluleVide{}, 1.0, CelluleVide{}, 2.0}));
  EXPECT_TRUE(g->lignes[1].empty());
  EXPECT_EQ(g->lignes[2], std::vector<ValeurCellule>{3.0});
}

TEST(CollecteurFeuille, UneValeurEgareeLoinNeCouteQueSaLigne) {
  // Sixteen persons over sixteen columns and one blank typed at P1048576, as a hand-kept
  // workbook often has: a rectangle of sixteen million cells, but only what is held counts.
  const LimitesLecture limites;
  BudgetLecture budget(limites);
  CollecteurFeuille c(budget);
  for (uint32_t l = 0; l < 17; ++l)
    for (uint32_t k = 0; k < 16; ++k) ASSERT_TRUE(c.ajouter(l, k, std::string("x")));
  ASSERT_TRUE(c.ajouter(1'048'575, 15, std::string(" ")));
  const auto f = c.terminer("Bénéficiaires", true);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->lignes.size(), 1'048'576u);
  EXPECT_EQ(f->lignes[16].size(), 16u);
  EXPECT_TRUE(f->lignes[17].empty());
  EXPECT_EQ(f->lignes.back().size(), 16u);
  EXPECT_EQ(f->lignes.back()[15], ValeurCellule(std::string(" ")));

  // Out of order too.
  CollecteurFeuille d(budget);
  ASSERT_TRUE(d.ajouter(1'048'575, 15, std::string(" ")));
  for (uint32_t l = 0; l < 17; ++l)
    for (uint32_t k = 0; k < 16; ++k) ASSERT_TRUE(d.ajouter(l, k, std::string("x")));
  const auto g = d.terminer("Bénéficiaires", true);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->lignes, f->lignes);

  // A whole sheet of three columns still reads.
  BudgetLecture autre(limites);
  CollecteurFeuille e(autre);
  for (uint32_t l = 0; l < 1'048'575; ++l)
    for (uint32_t k = 0; k < 3; ++k) ASSERT_TRUE(e.ajouter(l, k, 1.0));
  EXPECT_TRUE(e.terminer("Tout", true));
}

TEST(CollecteurFeuille, BornesDeLaFeuilleEtDuClasseur) {
  LimitesLecture limites;
  limites.cellules_feuille = 100;
  limites.cellules_classeur = 150;
  limites.octets_textes = 64;
  BudgetLecture budget(limites);
  {
    // Two values in opposite corners, in order or not: a row of 16,384 cells and a million
    // rows asked for.
    CollecteurFeuille c(budget);
    EXPECT_TRUE(c.ajouter(0, 0, 1.0));
    EXPECT_FALSE(c.ajouter(1'048'575, 16'383, 2.0));
    CollecteurFeuille d(budget);
    EXPECT_TRUE(d.ajouter(1'048'575, 16'383, 2.0));
    EXPECT_TRUE(d.ajouter(0, 0, 1.0));
    EXPECT_FALSE(d.terminer("coins", true));
    // One row: the cells before the value count.
    CollecteurFeuille e(budget);
    EXPECT_TRUE(e.ajouter(0, 0, 1.0));
    EXPECT_FALSE(e.ajouter(0, 99, 1.0));
  }
  {
    // Nine rows of ten values: 90 cells and 9 rows; one more value passes the bound.
    CollecteurFeuille c(budget);
    for (uint32_t i = 0; i < 90; ++i) ASSERT_TRUE(c.ajouter(i / 10, i % 10, 1.0));
    EXPECT_TRUE(c.ajouter(8, 10, 1.0));
    EXPECT_FALSE(c.ajouter(8, 11, 1.0));
    EXPECT_TRUE(c.refusee());
  }
  {
    CollecteurFeuille c(budget);
    for (uint32_t i = 0; i < 90; ++i) ASSERT_TRUE(c.ajouter(i / 10, i % 10, 1.0));
    EXPECT_TRUE(c.terminer("pleine", true));
  }
  {
    // 99 of the workbook's 150 cells are used: a row of 60 more is refused.
    CollecteurFeuille c(budget);
    EXPECT_TRUE(c.ajouter(0, 0, 1.0));
    EXPECT_FALSE(c.ajouter(0, 59, 1.0));
  }
  {
    // Texts: the bytes of every kept text count, a repeated one each time.
    CollecteurFeuille c(budget);
    const std::string t(40, 'x');
    EXPECT_TRUE(c.ajouter(0, 0, t));
    EXPECT_FALSE(c.ajouter(1, 0, t));
  }
  EXPECT_TRUE(budget.depasse());
  {
    // Each row gets room for as many cells as the row before, and that room counts: a narrow
    // row after a row as wide as the sheet holds a row's width. Four wide and four narrow rows
    // alternating hold about 131,000 cells.
    LimitesLecture larges;
    larges.cellules_feuille = 100'000;
    BudgetLecture autre(larges);
    CollecteurFeuille c(autre);
    bool lu = true;
    for (uint32_t l = 0; l < 8 && lu; l += 2) {
      lu = c.ajouter(l, 0, 1.0) && c.ajouter(l, 16'383, 1.0) && c.ajouter(l + 1, 0, 1.0);
    }
    EXPECT_FALSE(lu);
    // A wide row once, then narrow ones: only the row after it is given its width.
    CollecteurFeuille d(autre);
    EXPECT_TRUE(d.ajouter(0, 0, 1.0) && d.ajouter(0, 16'383, 1.0));
    for (uint32_t l = 1; l < 10'000; ++l) ASSERT_TRUE(d.ajouter(l, 0, 1.0)) << l;
    EXPECT_TRUE(d.terminer("large puis étroite", true));
  }
  {
    // A row number that cannot be shown from 1 in 32 bits: unreadable, not too large.
    BudgetLecture autre(limites);
    CollecteurFeuille c(autre);
    EXPECT_FALSE(c.ajouter(std::numeric_limits<uint32_t>::max(), 0, 1.0));
    EXPECT_FALSE(autre.depasse());
  }
}

TEST(LectureNombres, FormesDesFichiers) {
  EXPECT_EQ(lire_double(" 45366.5 "), 45366.5);
  EXPECT_EQ(lire_double("+1E-3"), 0.001);
  EXPECT_EQ(lire_double("-0"), 0.0);
  EXPECT_FALSE(lire_double(""));
  EXPECT_FALSE(lire_double("12a"));
  EXPECT_FALSE(lire_double("1 2"));
  EXPECT_EQ(lire_entier("18446744073709551615"), std::numeric_limits<uint64_t>::max());
  EXPECT_FALSE(lire_entier("18446744073709551616"));
  EXPECT_FALSE(lire_entier("-1"));
}

}  // namespace test_lecture_commune
