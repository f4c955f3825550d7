#pragma once
// Numbers as people type them in the forms: the French way ("1 500,50", "1.500,50"), the English
// way ("1500.50"), with blanks of any kind between the digits; and the one rule of thousands
// points that the forms and the takeover of a workbook's text cells share. Pure functions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "noyau/base/resultat.hpp"

// A typed decimal number: every Unicode white-space character removed wherever it stands
// (no-break and narrow no-break spaces included); thousands points as `lire_points` reads them
// for an amount or a whole number ("1.500" is 1500, "1.234.567" 1234567, "1.234,5" 1234.5). Any
// other text: "," read as ".", then an optional sign, digits with at most one point and at least
// one digit, and an optional exponent ("1e3", "0.500", "1234.567", "1,5"). Nothing for any other
// text, a blank one included: two marks that are no grouping ("1,000.5", "1.50.3"), letters,
// words such as "nan" or "inf", a hexadecimal form, a sign alone. A number too large for a
// double reads as infinite, one too small as 0; a negative zero reads as 0.
//
// A measure may have three decimals: its reader asks `lire_points` first, which refuses a lone
// point before exactly three digits there.
std::optional<double> lire_nombre(std::string_view texte);

// ---- Thousands points: one rule for typed texts and texts read from a workbook -------------

// What a number field takes: its bounds (both included), whole numbers only or not, and whether
// it may have three decimals (a measure), so that a point before exactly three digits may be a
// decimal point there; an amount has two decimals at most and a whole number none.
struct ChampNombre {
  double min = 0;
  double max = 0;
  bool entier = false;
  bool trois_decimales = false;
};

// A value the field takes: finite, within its bounds, whole where it asks.
bool nombre_accepte(double valeur, const ChampNombre& champ);

// What the points of a number mean for a field, whether the text was typed in a form or read
// from a text cell of a workbook (white space is removed first; a workbook's reader removes
// its unit before). The digits may follow a "+" or a "-".
//  - `Milliers`: digits grouped by thousands points, the French way: a first group of one to
//    three digits not beginning with 0, then groups of exactly three after each point, then
//    optionally a comma and the decimals ("1.234.567", "1.234,5"); also one point alone before
//    exactly three digits ("3.000") in a field without three decimals. `valeur` is the number
//    read without the points (infinite when too large for a double).
//  - `Ambigu`: one point alone before exactly three digits in a field that may have three
//    decimals ("3.000" is 3000, or 3): refused there whatever it means. `lectures` holds the
//    first `acceptees` readings that the field takes (`nombre_accepte`), the thousands first:
//    none, one or both.
//  - `Aucun`: no thousands points ("1.5", "0.500", "1234.567", "1,5", "abc"): the reader reads
//    the text by its own grammar.
struct LecturePoints {
  enum Genre : uint8_t { Aucun, Milliers, Ambigu };
  Genre genre = Aucun;
  double valeur = 0;
  std::array<double, 2> lectures{};
  std::size_t acceptees = 0;
};
LecturePoints lire_points(std::string_view texte, const ChampNombre& champ);

// ---- Whole numbers ----------------------------------------------------------------------

// What a whole-number field says under it while its text is no whole number, and the form named
// in the message bar when such a text is left: "Nombre entier attendu, de 0 à 180", "un nombre
// entier de 0 à 180"; and while its number lies beyond its bounds: "Entre 0 et 180".
std::string message_entier_attendu(int64_t min, int64_t max);
std::string forme_entier(int64_t min, int64_t max);
std::string message_entier_hors_bornes(int64_t min, int64_t max);

// A typed whole number, read as `lire_nombre` ("1 000", "1.000", "12,0"). The value when it lies
// from `min` to `max`; otherwise what the field says: `message_entier_hors_bornes` for a number
// beyond them ("3.000" or "-1.000" where 0 to 500 is asked), `message_entier_attendu` for a text
// that is no number, an infinite value or a fractional one.
Resultat<int64_t> lire_entier(std::string_view texte, int64_t min, int64_t max);
