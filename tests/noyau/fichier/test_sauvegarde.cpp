/*
 * Checks backup file names in both directions: a table of names is parsed and compared with the
 * expected stem and moment, then names are built from their parts, compared as text and parsed
 * again. Two forms are accepted, a copy for a day and a copy made before a restoration, which also
 * carries an hour and a minute. Any other name must give an empty result rather than a partial
 * entry.
 */
#include "noyau/fichier/sauvegarde.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace test_sauvegarde {

// The optional is dereferenced unchecked, so the arguments must form a real calendar date.
Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

TEST(NomSauvegarde, LecturesDuTableau) {
  struct Cas {
    std::string nom;
    std::optional<EntreeSauvegarde> attendu;
  };
  const auto jr = [](std::string n, Date d) {
    return std::optional<EntreeSauvegarde>(EntreeSauvegarde{std::move(n), MomentSauvegarde::jour(d)});
  };
  const auto av = [](std::string n, Date d, uint8_t h, uint8_t m) {
    return std::optional<EntreeSauvegarde>(
        EntreeSauvegarde{std::move(n), MomentSauvegarde::avant_restauration(d, h, m)});
  };
  const Date d = jour(2026, 3, 5);
  // The stem ends at the single space before the date: "Dozar (2)" keeps its number, and with two
  // spaces the first stays in the stem. A trailing number is read only after "avant restauration",
  // must be all digits, and leaves the expected entry unchanged.
  const Cas cas[] = {
      {"Dozar 2026-03-05.kvld", jr("Dozar", d)},
      {"Dozar 2026-03-05 14h07 avant restauration.kvld", av("Dozar", d, 14, 7)},
      {"Dozar 2026-03-05 14h07 avant restauration (2).kvld", av("Dozar", d, 14, 7)},
      {"Dozar 2026-03-05 14h07 avant restauration (007).kvld", av("Dozar", d, 14, 7)},
      {"Dozar 2026-03-05 (2).kvld", std::nullopt},
      {"Dozar 2026-03-05.KVLD", std::nullopt},
      {" 2026-03-05.kvld", std::nullopt},
      {" 2026-03-05 14h07 avant restauration.kvld", std::nullopt},
      {"Dozar 2026-02-30.kvld", std::nullopt},
      {"Dozar 2026-03-05 14h07 avant restauration ().kvld", std::nullopt},
      {"Dozar 2026-03-05 14h07 avant restauration (2a).kvld", std::nullopt},
      {"Dozar 2026-03-05 14h7 avant restauration.kvld", std::nullopt},
      {"Dozar 2026-03-05 24h00 avant restauration.kvld", std::nullopt},
      {"Dozar 2026-03-05 23h60 avant restauration.kvld", std::nullopt},
      {"Dozar 2026-03-05 avant restauration.kvld", std::nullopt},
      {".kvld", std::nullopt},
      {"Dozar.kvld", std::nullopt},
      {"Dozar 2026-03-05.kvld.provisoire", std::nullopt},
      {"Dozar (2) 2026-03-05.kvld", jr("Dozar (2)", d)},
      {"Dozar (2) 2026-03-05 14h07 avant restauration (3).kvld", av("Dozar (2)", d, 14, 7)},
      {"Dozar  2026-03-05.kvld", jr("Dozar ", d)},
      {"Dozar 2026-03-05 00h00 avant restauration.kvld", av("Dozar", d, 0, 0)},
      {"Caf\x65\xCC\x81 2026-03-05.kvld", jr("Caf\xC3\xA9", d)},  // decomposed accent, NFC stem
      {"x\xFF 2026-03-05.kvld", jr("x\xEF\xBF\xBD", d)},          // invalid byte: U+FFFD
  };
  // Comparing optionals covers both outcomes, since an empty one equals only another empty one.
  for (const Cas& c : cas) EXPECT_EQ(lire_nom_sauvegarde(c.nom), c.attendu) << c.nom;
}

TEST(NomSauvegarde, NomsEcritsSeRelisent) {
  const Date d = jour(2026, 3, 6);
  EXPECT_EQ(nom_sauvegarde_du_jour("Dozar", d), "Dozar 2026-03-06.kvld");
  EXPECT_EQ(nom_avant_restauration("Dozar", d, 10, 5, 1),
            "Dozar 2026-03-06 10h05 avant restauration.kvld");
  EXPECT_EQ(nom_avant_restauration("Dozar", d, 10, 5, 2),
            "Dozar 2026-03-06 10h05 avant restauration (2).kvld");
  // Number 1 adds no suffix while 2 and 13 do, yet all three must read back as 9:59 on the same
  // day.
  for (unsigned n : {1u, 2u, 13u}) {
    auto e = lire_nom_sauvegarde(nom_avant_restauration("Dozar", d, 9, 59, n));
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->moment, MomentSauvegarde::avant_restauration(d, 9, 59));
  }
}

}  // namespace test_sauvegarde
