// Whole numbers as typed in the forms' number fields: read as any typed number, refused with
// the field's bounds beyond them, and as no whole number when fractional or no number; and the
// thousands points of any typed number, by the rule the takeover of a workbook shares.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "noyau/affichage/nombres_tapes.hpp"

namespace test_nombres_tapes {

TEST(NombresTapes, EntierDansSesBornes) {
  struct Cas {
    const char* texte;
    std::optional<int64_t> valeur;  // else refused with `message`
    std::string message;
  };
  const std::string attendu = "Nombre entier attendu, de 0 à 104";
  const std::string bornes = "Entre 0 et 104";
  const std::string mille_chiffres(1000, '7');
  const Cas cas[] = {
      {"14", 14, {}},
      {" 1 0\u202F4 ", 104, {}},
      {"12,0", 12, {}},
      {"+7", 7, {}},
      {"0", 0, {}},
      {"-0", 0, {}},
      // beyond the bounds: told, never brought to the nearest one
      {"-3", std::nullopt, bornes},
      {"105", std::nullopt, bornes},
      {"500", std::nullopt, bornes},
      {"1e30", std::nullopt, bornes},
      {"-1e30", std::nullopt, bornes},
      {"-1.000", std::nullopt, bornes},
      // beyond any 64-bit number, or any double: still a number beyond the bounds
      {"1e400", std::nullopt, bornes},
      {"-1e400", std::nullopt, bornes},
      {mille_chiffres.c_str(), std::nullopt, bornes},
      // decimals: taken only when they are zeros, however close to a whole number they come
      {"104,000", 104, {}},
      {"1,0000000000000000000000000", 1, {}},
      {"0,9999999999999999999", std::nullopt, attendu},
      {"103,99999999999999999", std::nullopt, attendu},
      {"1e-400", std::nullopt, attendu},
      {"1,5e1", 15, {}},
      // thousands beyond the bounds while the decimal reading lies within them: ambiguous
      {"1.000", std::nullopt, "Écriture ambiguë : tapez 1"},
      {"1.000 000", std::nullopt, "Écriture ambiguë : tapez 1"},
      {"01.000", std::nullopt, "Écriture ambiguë : tapez 1"},
      // no whole number
      {"12,5", std::nullopt, attendu},
      {"", std::nullopt, attendu},
      {"abc", std::nullopt, attendu},
      {"nan", std::nullopt, attendu},
      {"1,2,3", std::nullopt, attendu},
  };
  for (const Cas& c : cas) {
    const Resultat<int64_t> lu = lire_entier(c.texte, 0, 104);
    if (c.valeur) {
      ASSERT_TRUE(lu) << c.texte << " : " << lu.erreur();
      EXPECT_EQ(*lu, *c.valeur) << c.texte;
    } else {
      ASSERT_FALSE(lu) << c.texte;
      EXPECT_EQ(lu.erreur(), c.message) << c.texte;
    }
  }
  // «Nombre de séances», 0 to 500.
  EXPECT_EQ(lire_entier("0,9999999999999999999", 0, 500).erreur(), "Nombre entier attendu, de 0 à 500");
  EXPECT_EQ(lire_entier("499,99999999999999999", 0, 500).erreur(), "Nombre entier attendu, de 0 à 500");
  EXPECT_EQ(lire_entier("3.000", 0, 500).erreur(), "Écriture ambiguë : tapez 3");
  EXPECT_EQ(lire_entier("500,000", 0, 500).valeur(), 500);
  // The fiscal years of a subsidy.
  EXPECT_EQ(lire_entier("2027", 2015, 2100).valeur(), 2027);
  EXPECT_EQ(lire_entier("27", 2015, 2100).erreur(), "Entre 2015 et 2100");
  EXPECT_EQ(forme_entier(2015, 2100), "un nombre entier de 2015 à 2100");
  // Bounds at the ends of the 64-bit range: 2^63 is beyond them, not wrapped.
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  EXPECT_FALSE(lire_entier("1e19", MIN, MAX));
  EXPECT_FALSE(lire_entier("9223372036854775808", MIN, MAX));
  EXPECT_EQ(lire_entier("-9223372036854775808", MIN, MAX).valeur(), MIN);
  EXPECT_EQ(lire_entier("-42", MIN, MAX).valeur(), -42);
}

// Thousands points, the French way: grouped digits read without them, with or without a decimal
// comma after them; one point before exactly three digits has two readings, both given.
TEST(NombresTapes, PointsDeMilliers) {
  struct Cas {
    const char* texte;
    std::optional<double> valeur;
    std::optional<double> decimale;  // the other reading, when there are two
  };
  const Cas cas[] = {
      {"3.000", 3000, 3},
      {"1.500", 1500, 1.5},
      {" 12.345 ", 12345, 12.345},
      {"-1.500", -1500, -1.5},
      {"+999.999", 999999, 999.999},
      {"1.234,5", 1234.5, std::nullopt},
      {"1.234.567", 1234567, std::nullopt},
      {"1.234.567,89", 1234567.89, std::nullopt},
      {"1 .234, 5", 1234.5, std::nullopt},
      // no grouping: the point or the comma before the decimals
      {"1.5", 1.5, std::nullopt},
      {"1.50", 1.5, std::nullopt},
      {"1.5000", 1.5, std::nullopt},
      {"0.500", 0.5, std::nullopt},
      {"1234.567", 1234.567, std::nullopt},
      {"1,500", 1.5, std::nullopt},
      {"1.500e3", 1500, std::nullopt},
      // neither
      {"1.500.5", std::nullopt, std::nullopt},
      {"1.50.300", std::nullopt, std::nullopt},
      {"1.234,", std::nullopt, std::nullopt},
      {"1,234.5", std::nullopt, std::nullopt},
      {"1.234,5,6", std::nullopt, std::nullopt},
      {".500.000", std::nullopt, std::nullopt},
  };
  // A measure (three decimals possible; wide bounds here) gives both readings of a lone point;
  // an amount or a whole number (no third decimal) reads it as thousands.
  const ChampNombre mesure{-1e7, 1e7, false, true};
  for (const Cas& c : cas) {
    EXPECT_EQ(lire_nombre(c.texte), c.valeur) << c.texte;
    const LectureNombre p = lire_nombre_champ(c.texte, mesure);
    if (c.decimale) {
      ASSERT_EQ(p.genre, LectureNombre::Ambigu) << c.texte;
      ASSERT_EQ(p.acceptees, 2u) << c.texte;
      EXPECT_EQ(p.lectures[0].valeur, *c.valeur) << c.texte;
      EXPECT_EQ(p.lectures[1].valeur, *c.decimale) << c.texte;
      const LectureNombre sans_decimales = lire_nombre_champ(c.texte, ChampNombre{});
      EXPECT_EQ(sans_decimales.genre, LectureNombre::Nombre) << c.texte;
      EXPECT_EQ(sans_decimales.nombre.valeur, *c.valeur) << c.texte;
    } else {
      EXPECT_NE(p.genre, LectureNombre::Ambigu) << c.texte;
    }
  }
  // Only the readings the field takes, the thousands first.
  const auto lectures = [](const char* texte, const ChampNombre& champ) {
    const LectureNombre p = lire_nombre_champ(texte, champ);
    EXPECT_EQ(p.genre, LectureNombre::Ambigu) << texte;
    std::vector<double> v;
    for (std::size_t i = 0; i < p.acceptees; ++i) v.push_back(p.lectures[i].valeur);
    return v;
  };
  const ChampNombre poids{25, 300, false, true};
  const ChampNombre levers{0, 60, true, true};
  EXPECT_EQ(lectures("82.500", poids), std::vector<double>{82.5});
  EXPECT_EQ(lectures("3.000", poids), std::vector<double>{});
  EXPECT_EQ(lectures("-1.000", ChampNombre{0, 1000, false, true}), std::vector<double>{});
  EXPECT_EQ(lectures("1.000", ChampNombre{0, 1000, false, true}), (std::vector<double>{1000, 1}));
  EXPECT_EQ(lectures("1.000", levers), std::vector<double>{1});
  EXPECT_EQ(lectures("12.500", levers), std::vector<double>{});
  // Grouped digits are read without their points whatever the field.
  const LectureNombre groupes = lire_nombre_champ("1.234.567", poids);
  EXPECT_EQ(groupes.genre, LectureNombre::Nombre);
  EXPECT_EQ(groupes.nombre.valeur, 1234567);

  // Thousands beyond the bounds of a field without a third decimal: its decimal reading when
  // the field takes it, else the thousands, which its checks refuse.
  const ChampNombre seances{0, 500, true, false};
  EXPECT_EQ(lectures("3.000", seances), std::vector<double>{3});
  EXPECT_EQ(lire_nombre_champ("1.000", ChampNombre{0, 10000, true, false}).nombre.valeur, 1000);
  EXPECT_EQ(lire_nombre_champ("12.500", seances).nombre.valeur, 12500);
  EXPECT_EQ(lire_nombre_champ("-1.000", seances).nombre.valeur, -1000);

  // A whole number is typed without decimals: its point groups thousands.
  EXPECT_EQ(lire_entier("1.000", 0, 10000).valeur(), 1000);
  EXPECT_EQ(lire_entier("2.025", 2015, 2100).valeur(), 2025);
  EXPECT_EQ(lire_entier("1.234,0", 0, 10000).valeur(), 1234);
  EXPECT_FALSE(lire_entier("1.234,5", 0, 10000));
  EXPECT_FALSE(lire_entier("0.500", 0, 10000));
  EXPECT_EQ(lire_entier("1.000.000", 0, 500).erreur(), "Entre 0 et 500");
}

// Points and blanks grouping together, or a group after a leading zero: one number only when
// every reading gives it, in every field; otherwise two readings, even where a lone point would
// be thousands. A comma is always the decimal mark.
TEST(NombresTapes, MarquesMelees) {
  struct Cas {
    const char* texte;
    std::optional<double> milliers;  // the two readings, when they differ
    std::optional<double> decimale;
    std::optional<double> seule;     // else the one number read
  };
  const Cas cas[] = {
      {"1.000 000", 1000000, 1, std::nullopt},
      {"1 000.000", 1000000, 1000, std::nullopt},
      {"1\u202F000.000", 1000000, 1000, std::nullopt},
      {"1 000 .000", 1000000, 1000, std::nullopt},
      {"- 1.000 000", -1000000, -1, std::nullopt},
      {"01.000", 1000, 1, std::nullopt},
      {"00.500", 500, 0.5, std::nullopt},
      {"012.345.678", std::nullopt, std::nullopt, 12345678},
      {"01.000,5", std::nullopt, std::nullopt, 1000.5},
      {"1.000 000,5", std::nullopt, std::nullopt, 1000000.5},
      {"1.000.000 000", std::nullopt, std::nullopt, 1000000000},
      {"1 .234, 5", std::nullopt, std::nullopt, 1234.5},
      {"1.000 ,5", std::nullopt, std::nullopt, 1000.5},
      {"00.000", std::nullopt, std::nullopt, 0},
      {"0.000 000", std::nullopt, std::nullopt, 0},
      {"1 000.5", std::nullopt, std::nullopt, 1000.5},
      {"1.000 00", std::nullopt, std::nullopt, 1},
      {"0.500", std::nullopt, std::nullopt, 0.5},
      {"12,000", std::nullopt, std::nullopt, 12},
      {"1,000 000", std::nullopt, std::nullopt, 1},
  };
  const ChampNombre tout{-1e12, 1e12, false, false};
  for (const Cas& c : cas) {
    const LectureNombre l = lire_nombre_champ(c.texte, tout);
    if (c.seule) {
      ASSERT_EQ(l.genre, LectureNombre::Nombre) << c.texte;
      EXPECT_EQ(l.nombre.valeur, *c.seule) << c.texte;
      EXPECT_EQ(lire_nombre(c.texte), c.seule) << c.texte;
    } else {
      ASSERT_EQ(l.genre, LectureNombre::Ambigu) << c.texte;
      ASSERT_EQ(l.acceptees, 2u) << c.texte;
      EXPECT_EQ(l.lectures[0].valeur, *c.milliers) << c.texte;
      EXPECT_EQ(l.lectures[1].valeur, *c.decimale) << c.texte;
      EXPECT_EQ(lire_nombre(c.texte), std::nullopt) << c.texte;
    }
  }
}

// The decimals of a number as written, once its trailing zeros are dropped: what a whole
// number or an amount checks, since the double may round them away.
TEST(NombresTapes, DecimalesEcrites) {
  struct Cas {
    const char* texte;
    std::size_t decimales;
  };
  const Cas cas[] = {
      {"12", 0}, {"12,000", 0}, {"12,500", 1}, {"0,9999999999999999999", 19}, {"1,25e1", 1}, {"120e-1", 0},
      {"125e-1", 1}, {"1e-400", 400}, {"0e-999", 0}, {"1.234,50", 1}, {"1.000 000,000", 0}, {"007,0", 0},
  };
  for (const Cas& c : cas) {
    const LectureNombre l = lire_nombre_champ(c.texte, ChampNombre{0, 1e12});
    ASSERT_EQ(l.genre, LectureNombre::Nombre) << c.texte;
    EXPECT_EQ(l.nombre.decimales, c.decimales) << c.texte;
  }
  // An amount takes two decimals; zeros beyond them are no decimals.
  const ChampNombre montant{0, 1e7, false, false, 2};
  EXPECT_TRUE(nombre_accepte(NombreEcrit{12.5, 1}, montant));
  EXPECT_FALSE(nombre_accepte(NombreEcrit{1, 19}, montant));
  EXPECT_FALSE(nombre_accepte(NombreEcrit{12, 1}, ChampNombre{0, 100, true}));
}

// A workbook's text cell has no exponent and no comma without digits on both sides; what it
// reads, a typed text reads the same.
TEST(NombresTapes, GraphieDesCellules) {
  const ChampNombre champ{0, 1e12};
  for (const char* t : {"1e3", ",5", "5,", "1,5e1"}) {
    EXPECT_EQ(lire_nombre_champ(t, champ, Graphie::Cellule).genre, LectureNombre::PasUnNombre) << t;
    EXPECT_EQ(lire_nombre_champ(t, champ, Graphie::Saisie).genre, LectureNombre::Nombre) << t;
  }
  for (const char* t : {"5.", ".5", "1,5", "1.234,5", "1 000", "+7"}) {
    const LectureNombre cellule = lire_nombre_champ(t, champ, Graphie::Cellule);
    ASSERT_EQ(cellule.genre, LectureNombre::Nombre) << t;
    EXPECT_EQ(cellule.nombre.valeur, lire_nombre_champ(t, champ).nombre.valeur) << t;
  }
}

}  // namespace test_nombres_tapes
