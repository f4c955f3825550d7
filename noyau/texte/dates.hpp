#pragma once
// Calendar dates without time of day, as the whole model uses them.
//
// A `Date` counts days from 1970-01-01. The calendar spans the years -262143 to 262142
// (proleptic Gregorian); every operation that could leave it answers "no date" instead of
// wrapping, so a hostile or absurd stored value never stops the program.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "noyau/base/resultat.hpp"

struct Amj {
  int32_t annee;
  uint32_t mois;  // 1 to 12
  uint32_t jour;  // 1 to 31
};

class Date {
 public:
  static constexpr int32_t ANNEE_MIN = -262143;
  static constexpr int32_t ANNEE_MAX = 262142;

  // 1970-01-01. Prefer the named constructors.
  constexpr Date() = default;

  // The day, or nothing when it does not exist or lies outside the calendar.
  static std::optional<Date> depuis_amj(int32_t annee, uint32_t mois, uint32_t jour);
  // The day a number of days after 1970-01-01, or nothing outside the calendar.
  static std::optional<Date> depuis_jours(int64_t jours);
  static Date min();
  static Date max();

  int64_t jours_depuis_epoque() const { return jours_; }
  Amj amj() const;
  int32_t annee() const { return amj().annee; }
  uint32_t mois() const { return amj().mois; }
  uint32_t jour() const { return amj().jour; }
  // 0 for Monday up to 6 for Sunday.
  uint32_t jour_semaine() const;
  // Day of the year, from 1.
  uint32_t ordinal() const;

  // Checked arithmetic: nothing when the result leaves the calendar.
  std::optional<Date> plus_jours(int64_t n) const;
  // Same day of the month `n` months later (or earlier), clamped to the month's last day.
  std::optional<Date> plus_mois(int64_t n) const;
  // Signed number of days from `autre` to this date.
  int64_t jours_depuis(Date autre) const { return int64_t{jours_} - autre.jours_; }

  friend constexpr auto operator<=>(Date, Date) = default;
  friend constexpr bool operator==(Date, Date) = default;

 private:
  explicit constexpr Date(int32_t jours) : jours_(jours) {}
  int32_t jours_ = 0;
};

// A time of day to the minute.
struct HeureMinute {
  uint32_t heure;   // 0 to 23
  uint32_t minute;  // 0 to 59
  friend constexpr auto operator<=>(HeureMinute, HeureMinute) = default;
  friend constexpr bool operator==(HeureMinute, HeureMinute) = default;
};

bool est_bissextile(int32_t annee);
uint32_t jours_dans_mois(int32_t annee, uint32_t mois);

// Why a text is not a date, in the calendar library's own words.
enum class ErreurAnalyseDate {
  HorsLimites,  // "input is out of range"
  Impossible,   // "no possible date and time matching input"
  Insuffisant,  // "input is not enough for unique date and time"
  Invalide,     // "input contains invalid characters"
  TropCourt,    // "premature end of input"
  TropLong,     // "trailing input"
};
const char* message_erreur_date(ErreurAnalyseDate e);

// The exchange form "%Y-%m-%d": four-digit year for 0 to 9999, otherwise the sign and at
// least four digits (+10000-01-01, -0001-12-31).
void ecrire_date_iso(std::string& sortie, Date d);
std::string date_iso(Date d);

// Reads the exchange form as stored in a dossier: optional white space before each number
// and after the last, a signed year of any length or an unsigned one of at most four digits,
// month and day of one or two digits. The whole text must be used.
Resultat<Date, ErreurAnalyseDate> lire_date_iso(std::string_view texte);
// The display form "%d/%m/%Y", read by the same rules (day and month of one or two digits).
Resultat<Date, ErreurAnalyseDate> lire_date_jma(std::string_view texte);
// A text of either of these forms written whole (a year of four digits), read by the same rules
// but whatever its day and month, whose day or month does not exist in its year: "31/02/2026",
// "29/02/2025", "31/04/2026", "00/01/2026", "12/13/2026", "2026-02-30". False for a day that
// exists and for any other text (one still being typed: "29/02/202").
bool date_inexistante(std::string_view texte);
