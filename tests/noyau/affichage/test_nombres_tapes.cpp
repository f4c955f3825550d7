// Whole numbers as typed in the forms' number fields: read as any typed number, brought within
// their bounds, refused when fractional or no number. (The decimal grammar itself is tried
// through the reading of an assessment's measures.)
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

}  // namespace
