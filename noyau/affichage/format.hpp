#pragma once
// Numbers and dates as every screen and document shows them, in French, and the reading of
// typed dates. Pure functions: no clock, no settings.
//
// Characters used: "," decimal separator, U+202F between groups of thousands, "—" (U+2014)
// for a missing value, "−" (U+2212) for negative changes and measures, "-" for other negative
// numbers, "+" for positive changes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "noyau/texte/dates.hpp"

inline constexpr std::string_view TIRET_CADRATIN = "\u2014";
inline constexpr std::string_view SIGNE_MOINS = "\u2212";
inline constexpr std::string_view ESPACE_FINE = "\u202F";

struct ChiffresDecimaux {
  std::string entiers;    // at least one ASCII digit
  std::string decimales;  // ASCII digits, possibly none
};

// Cuts a decimal number to at most `n` decimals, half up on the digits as written; a short
// fraction is not padded. Only ASCII digits are expected: anything else is a programming
// error that stops the program.
ChiffresDecimaux arrondir_decimales(std::string_view entiers, std::string_view decimales, uint32_t n);

// The shortest decimal text of the value rounded half up to at most `max` decimals, trailing
// zeros dropped down to `min` decimals, thousands grouped. "—" for a NaN or an infinity.
std::string format_nombre(double x, uint32_t max, uint32_t min);
// x rounded to a whole number on its exact value, a half going up towards +∞ (x − floor(x)
// ≥ 0.5 goes up): 2.5 → 3, −2.5 → −2. Not the rule of `format_nombre`, which rounds the
// shortest decimal text.
double arrondi_demi_haut(double x);
// part / whole as a whole percentage followed by " %"; "—" when the whole is 0.
std::string format_pourcentage(uint64_t partie, uint64_t total);
// A ratio as a whole percentage followed by " %"; "—" when there is none.
std::string format_taux(std::optional<double> taux);
// A signed change with `n` decimals, rounded on the exact value of the double: "+2,3",
// "−1,3"; a change that rounds to zero has no sign.
std::string format_variation(double x, uint32_t n);
// A measure value with one decimal (ties to even on the exact value), ",0" dropped, "−".
std::string format_mesure(double v);

// A counted word: the singular for 0 and 1, the plural from 2 ("1 présent", "2 présents").
constexpr std::string_view accord(uint64_t n, std::string_view singulier, std::string_view pluriel) {
  return n <= 1 ? singulier : pluriel;
}

// A unit written after a value: a word agrees with it as a counted word does, the singular below
// 2 ("0 lever", "1 lever", "1,5 point", "2 levers", "−1 point"); a symbol never changes ("1 m",
// "2 kg", "3 min/sem."). The word units are those of the measure table, written in the plural.
std::string_view unite_accordee(double valeur, std::string_view unite);

// "%d/%m/%Y".
std::string format_date(Date d);
// A typed date, "%d/%m/%Y" or else "%Y-%m-%d", white space around ignored.
std::optional<Date> lire_date(std::string_view texte);
// "mardi 3 mars 2026", "jeudi 1er janvier 2026".
std::string date_longue(Date d);
// "3 mars 2026", "1er janvier 2026".
std::string date_en_lettres(Date d);
// The moment of a backup: the long date, and for a copy kept before a restore its time,
// as in "mardi 3 mars 2026, 9h05, avant restauration".
std::string date_longue_heure(Date d, std::optional<HeureMinute> heure);
struct MomentSauvegarde;
std::string date_longue_heure(const MomentSauvegarde& moment);
// A birth typed as a full date (as `lire_date` reads it, any year) or as a year alone: exactly
// four characters read as a signed number from 1900 to `derniere_annee`. Nothing otherwise.
struct Naissance;
std::optional<Naissance> lire_naissance(std::string_view texte, int32_t derniere_annee);
// A year written on exactly four characters: an optional sign, then digits ("1971", "-001").
std::optional<int32_t> lire_annee_quatre_caracteres(std::string_view texte);
// The date `jours` days later; nothing when that leaves the calendar.
std::optional<Date> ajouter_jours(Date d, uint32_t jours);
