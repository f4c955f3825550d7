// Whole numbers as typed in the forms' number fields: read as any typed number, brought within
// their bounds, refused when fractional or no number; and the thousands points of any typed
// number. (The decimal grammar itself is tried through the reading of an assessment's measures.)
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "noyau/affichage/nombres_tapes.hpp"

namespace {

TEST(NombresTapes, EntierBorne) {
  struct Cas {
    const char* texte;
    std::optional<int64_t> valeur;
  };
  const Cas cas[] = {
      {"14", 14},         {" 1 0\u202F4 ", 104}, {"12,0", 12},          {"+7", 7},
      {"-3", 0},          {"500", 104},           {"1e30", 104},         {"-1e30", 0},
      {"12,5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"1e400", std::nullopt},
      {"nan", std::nullopt},  {"1,2,3", std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(lire_entier(c.texte, 0, 104), c.valeur) << c.texte;
  // The fiscal years of a subsidy.
  EXPECT_EQ(lire_entier("2027", 2015, 2100), 2027);
  EXPECT_EQ(lire_entier("27", 2015, 2100), 2015);
  // Bounds at the ends of the 64-bit range.
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(lire_entier("1e19", MIN, MAX), MAX);
  EXPECT_EQ(lire_entier("-1e19", MIN, MAX), MIN);
  EXPECT_EQ(lire_entier("-42", MIN, MAX), -42);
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
  for (const Cas& c : cas) {
    EXPECT_EQ(lire_nombre(c.texte), c.valeur) << c.texte;
    const std::optional<DeuxLectures> deux = deux_lectures(c.texte);
    ASSERT_EQ(deux.has_value(), c.decimale.has_value()) << c.texte;
    if (deux) {
      EXPECT_EQ(deux->milliers, *c.valeur) << c.texte;
      EXPECT_EQ(deux->decimale, *c.decimale) << c.texte;
    }
  }
  // A whole number is typed without decimals: its point groups thousands.
  EXPECT_EQ(lire_entier("1.000", 0, 10000), 1000);
  EXPECT_EQ(lire_entier("2.025", 2015, 2100), 2025);
  EXPECT_EQ(lire_entier("1.234,0", 0, 10000), 1234);
  EXPECT_EQ(lire_entier("1.234,5", 0, 10000), std::nullopt);
  EXPECT_EQ(lire_entier("0.500", 0, 10000), std::nullopt);
  EXPECT_EQ(lire_entier("1.000.000", 0, 500), 500);
}

}  // namespace
