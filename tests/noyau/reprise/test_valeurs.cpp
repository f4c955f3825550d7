#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "noyau/reprise/valeurs.hpp"

namespace test_valeurs {

Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

TEST(ValeursCellules, TexteCellule) {
  struct Cas {
    ValeurCellule cellule;
    std::optional<std::string> attendu;
  };
  const Cas cas[] = {
      {std::string(" \u00a0Dupont\t"), "Dupont"},
      {std::string("Jean  Pierre"), "Jean  Pierre"},  // inner white space untouched
      {std::string(" \u202f\n"), std::nullopt},
      {std::string(), std::nullopt},
      {12.0, "12"},
      {12.5, "12,5"},
      {1.23456, "1,235"},
      {1.0 / 3.0, "0,333"},
      {jour(2024, 3, 5), "05/03/2024"},
      {true, "VRAI"},
      {false, "FAUX"},
      {CelluleVide{}, std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(texte_cellule(c.cellule), c.attendu) << c.cellule.index();
}

TEST(ValeursCellules, NombreEnTexte) {
  struct Cas {
    double x;
    std::string attendu;
  };
  const Cas cas[] = {
      {0.0005, "0,001"},  // the half goes away from zero
      {-0.0005, "-0,001"},
      {0.00025, "0"},
      {-0.0004, "0"},  // never "-0"
      {-0.0, "0"},
      {45366, "45366"},
      {-12, "-12"},
      {1234567.891, "1234567,891"},  // no thousands separator
      {123456789012.3456, "123456789012,346"},
      {999999999999999, "999999999999999"},
      {-1e15, "-1000000000000000"},
      {1e20, "100000000000000000000"},
      {1e23, "1" + std::string(23, '0')},    // the shortest digits, not the double's exact value
      {1e300, "1" + std::string(300, '0')},  // plain notation, never an exponent
  };
  for (const Cas& c : cas) EXPECT_EQ(nombre_en_texte(c.x), c.attendu) << c.x;
}

// Large numbers have no decimals left to round: the number itself is written, not the
// rounding error of x × 1000 ÷ 1000 nor, near the largest double, an infinity.
// A number that is not finite gives one fixed text.
TEST(ValeursCellules, NombresExtremes) {
  // Multiplying then dividing would move these by the product's rounding error.
  EXPECT_EQ(nombre_en_texte(7e19), "7" + std::string(19, '0'));
  EXPECT_EQ(texte_brut_cellule(ValeurCellule(1e17)), "1" + std::string(17, '0'));
  EXPECT_EQ(nombre_en_texte(1e13 + 0x1p-9), "10000000000000,002");
  EXPECT_EQ(nombre_en_texte(1e306), "1" + std::string(306, '0'));
  EXPECT_EQ(nombre_en_texte(-DBL_MAX), "-17976931348623157" + std::string(292, '0'));
  EXPECT_EQ(texte_brut_cellule(ValeurCellule(1e303)), "1" + std::string(303, '0'));
  for (const double x : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_EQ(nombre_en_texte(x), TEXTE_NOMBRE_NON_FINI);
    EXPECT_EQ(texte_brut_cellule(ValeurCellule(x)), TEXTE_NOMBRE_NON_FINI);
    EXPECT_EQ(texte_cellule(ValeurCellule(x)), std::string(TEXTE_NOMBRE_NON_FINI));
  }
}

TEST(ValeursCellules, TexteBrut) {
  struct Cas {
    ValeurCellule cellule;
    std::string attendu;
  };
  const Cas cas[] = {
      {12345.0, "12345"},
      {1.5, "1.5"},
      {0.1 + 0.2, "0.3"},
      {1.23456, "1.23456"},
      {1.0 / 3.0, "0.333333"},
      {-0.0000004, "0"},
      {1e20, "100000000000000000000"},
      {CelluleVide{}, ""},
      {std::string(" B-0001\u00a0"), "B-0001"},
      {std::string("  "), ""},
      {jour(2024, 3, 5), "05/03/2024"},
      {true, "VRAI"},
  };
  for (const Cas& c : cas) EXPECT_EQ(texte_brut_cellule(c.cellule), c.attendu) << c.attendu;
}

TEST(ValeursCellules, CelluleVide) {
  // Each typical entry of the usual "not filled" words, the six punctuation characters alone
  // and together, and texts without any letter or digit.
  const char* vides[] = {
      "NR", "N/R", "n.r.", "NC", "N/C", "NF", "N/F", "NA", "N/A", "n.a.", "ND", "N/D", "SO", "S/O",
      "s.o.", "S.O.", "Abs.", "ABS", "NSP", "Vide", "NULL", "Refus", "Absent", "Inconnu", "Inconnue",
      "Non fait", "Sans objet", "Non réalisé", "Ne sait pas", "Non renseigné", " NON RENSEIGNÉ ",
      "-", ".", "/", "?", "\u2013", "\u2014", "...", "-./?\u2013\u2014", "\u00a0\u2014\u202f", "***",
      "(  )", "", " \t\u3000 ",
  };
  for (const char* t : vides) EXPECT_TRUE(cellule_vide(ValeurCellule(std::string(t)))) << t;
  EXPECT_TRUE(cellule_vide(CelluleVide{}));

  // Near misses: another word, a longer one, an extra letter.
  const char* pleins[] = {"0", "Inconnu(e)", "Absente", "Non", "n", "nrr", "Non renseignée", "Sans", "- 1", "a?"};
  for (const char* t : pleins) EXPECT_FALSE(cellule_vide(ValeurCellule(std::string(t)))) << t;
  EXPECT_FALSE(cellule_vide(ValeurCellule(0.0)));
  EXPECT_FALSE(cellule_vide(ValeurCellule(false)));
  EXPECT_FALSE(cellule_vide(ValeurCellule(jour(2024, 1, 1))));
  EXPECT_FALSE(cellule_vide(ValeurCellule(std::nan(""))));
}

TEST(ValeursCellules, EspacesSimples) {
  EXPECT_EQ(espaces_simples("  Date\tde\nnaissance  "), "Date de naissance");
  EXPECT_EQ(espaces_simples("\u00a0Date\u202f\u3000de"), "Date de");
  EXPECT_EQ(espaces_simples(" \u00a0\r\n"), "");
  EXPECT_EQ(espaces_simples("N°\u200bdossier"), "N°\u200bdossier");  // a zero-width space is no white space
}

TEST(ValeursCellules, LettreColonne) {
  struct Cas {
    uint32_t index;
    const char* attendu;
  };
  const Cas cas[] = {
      {0, "A"},     {25, "Z"},     {26, "AA"},      {27, "AB"},  {51, "AZ"},
      {52, "BA"},   {701, "ZZ"},   {702, "AAA"},    {16383, "XFD"},
      {std::numeric_limits<uint32_t>::max(), "MWLQKWV"},  // no wrap to an empty text
  };
  for (const Cas& c : cas) EXPECT_EQ(lettre_colonne(c.index), c.attendu) << c.index;
}

}  // namespace test_valeurs
