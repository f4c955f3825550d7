/*
 * Checks calendar conversion, bounded date arithmetic, and the reading and writing of dates as
 * text. Results that would be impossible or out of range must come back empty, and rejected text
 * must carry a message telling the kind of failure. The last test covers a separate question,
 * whether a fully typed date names a day that does not exist.
 */
#include <gtest/gtest.h>

#include <utility>

#include "noyau/texte/dates.hpp"

namespace test_dates {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

TEST(Dates, CivilAllerRetourEtJourDeSemaine) {
  EXPECT_EQ(d(1970, 1, 1).jours_depuis_epoque(), 0);
  // Weekdays count from Monday as 0, so Thursday is 3.
  EXPECT_EQ(d(2026, 1, 1).jour_semaine(), 3u);  // jeudi
  EXPECT_EQ(d(2025, 12, 31).jour_semaine(), 2u);  // mercredi
  EXPECT_EQ(d(2024, 12, 31).ordinal(), 366u);
  // Samples the whole supported range in strides, from the first day on, and converts each day
  // number to year, month and day and back.
  for (int64_t j = Date::min().jours_depuis_epoque(); j <= Date::max().jours_depuis_epoque(); j += 9973) {
    const Date x = *Date::depuis_jours(j);
    const Amj a = x.amj();
    EXPECT_EQ(Date::depuis_amj(a.annee, a.mois, a.jour), x);
  }
  EXPECT_FALSE(Date::depuis_amj(2025, 2, 29));
  EXPECT_TRUE(Date::depuis_amj(2024, 2, 29));
  EXPECT_FALSE(Date::depuis_amj(Date::ANNEE_MAX + 1, 1, 1));
}

TEST(Dates, ArithmetiqueBornee) {
  // When the target month is too short the day falls back to its last one: 31 August plus six
  // months is 28 February.
  EXPECT_EQ(d(2026, 8, 31).plus_mois(6), d(2027, 2, 28));
  EXPECT_EQ(d(2024, 1, 31).plus_mois(1), d(2024, 2, 29));
  EXPECT_EQ(d(2026, 3, 15).plus_mois(-3), d(2025, 12, 15));
  EXPECT_FALSE(Date::max().plus_jours(1));
  EXPECT_FALSE(Date::min().plus_jours(-1));
  // Extreme offsets must give an empty result too, without the sum overflowing on the way.
  EXPECT_FALSE(d(2026, 1, 1).plus_jours(INT64_MAX));
  EXPECT_FALSE(d(2026, 1, 1).plus_mois(INT64_MIN));
}

// Years are written with at least four digits, a minus sign before year 0 and a plus sign beyond
// 9999.
TEST(Dates, FormeEchange) {
  EXPECT_EQ(date_iso(d(2026, 3, 3)), "2026-03-03");
  EXPECT_EQ(date_iso(d(5, 1, 2)), "0005-01-02");
  EXPECT_EQ(date_iso(d(-1, 12, 31)), "-0001-12-31");
  EXPECT_EQ(date_iso(d(10000, 1, 1)), "+10000-01-01");

  struct Cas {
    const char* texte;
    const char* attendu;  // the date written back, or the error message
  };
  // Spaces and one-digit months or days are accepted. An unsigned year stops at four digits, so
  // "20260-01-01" fails on the 0 found where a hyphen is due, while a signed year may be longer.
  // The day stops at two digits, which leaves the last 3 of "2026-03-033" as trailing input.
  const Cas cas[] = {
      {"2026-03-03", "2026-03-03"},
      {" 2026 - 3 - 3 ", "2026-03-03"},
      {"+10000-01-01", "+10000-01-01"},
      {"-0001-12-31", "-0001-12-31"},
      {"2025-02-29", "input is out of range"},
      {"2026-13-01", "input is out of range"},
      {"2026-00-01", "input is out of range"},
      {"2026-01-32", "input is out of range"},
      {"+300000-01-01", "input is out of range"},
      {"2026-03", "premature end of input"},
      {"", "premature end of input"},
      {"2026/03/03", "input contains invalid characters"},
      {"20260-01-01", "input contains invalid characters"},
      {"x", "input contains invalid characters"},
      {"2026-03-03x", "trailing input"},
      {"2026-03-033", "trailing input"},
  };
  for (const Cas& c : cas) {
    const auto r = lire_date_iso(c.texte);
    // Success and failure are reduced to one string, so a single column of the table can expect
    // either.
    const std::string obtenu = r ? date_iso(*r) : message_erreur_date(r.erreur());
    EXPECT_EQ(obtenu, c.attendu) << c.texte;
  }
}

// A text of a date's written form whose day or month does not exist, told apart from a date that
// exists and from a text of another form.
TEST(Dates, UneDateQuiNExistePas) {
  // True needs both a complete form, day/month/year or year-month-day with a four-digit unsigned
  // year, and an impossible day or month. False therefore does not mean the date is valid.
  const std::pair<const char*, bool> cas[] = {
      {"31/02/2026", true},
      {"30/02/2024", true},
      {"29/02/2025", true},   // not a leap year
      {"29/02/1900", true},   // a century not divisible by 400
      {"29/02/2024", false},  // a leap year
      {"29/02/2000", false},
      {"31/04/2026", true},
      {"30/04/2026", false},
      {"31/12/2026", false},
      {"32/01/2026", true},
      {"00/01/2026", true},
      {"01/00/2026", true},
      {"12/13/2026", true},
      {"99/99/2026", true},
      {"5/3/2024", false},
      {" 31 / 2 / 2026 ", true},
      {"2026-02-30", true},
      {"2026-13-01", true},
      {"2026-00-10", true},
      {"2026-04-31", true},
      {"2026-02-28", false},
      // Another form, or not finished: nothing said of its day.
      {"31/02", false},
      {"31/02/", false},
      {"31.02.2026", false},
      {"31/02/2026x", false},
      {"310/02/2026", false},
      {"31/002/2026", false},
      {"2026/02/31", false},
      {"février", false},
      {"", false},
      {"31/02/26", false},
      {"29/02/202", false},  // still being typed
      {"31/02/20260", false},
      {"31/02/+2026", false},
      {"+2026-02-31", false},
  };
  for (const auto& [texte, inexistante] : cas) EXPECT_EQ(date_inexistante(texte), inexistante) << texte;
}

}  // namespace test_dates
