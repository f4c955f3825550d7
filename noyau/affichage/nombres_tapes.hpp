#pragma once
// Numbers as people type them in the forms: the French way ("1 500,50", "1.500,50"), the English
// way ("1500.50"), with blanks of any kind between the digits. Pure functions.
#include <cstdint>
#include <optional>
#include <string_view>

// A typed decimal number: every Unicode white-space character removed wherever it stands
// (no-break and narrow no-break spaces included); digits grouped by thousands points, the French
// way, read without them: a first group of one to three digits not beginning with 0, then groups
// of exactly three digits each after a point, then optionally a comma and the decimals ("1.500"
// is 1500, "1.234.567" 1234567, "1.234,5" 1234.5, as the workbooks' reader takes them). Any other
// text: "," read as ".", then an optional sign, digits with at most one point and at least one
// digit, and an optional exponent ("1e3", "0.500", "1234.567", "1,5"). Nothing for any other
// text, a blank one included: two marks that are no grouping ("1,000.5", "1.50.3"), letters,
// words such as "nan" or "inf", a hexadecimal form, a sign alone. A number too large for a
// double reads as infinite, one too small as 0; a negative zero reads as 0.
//
// The one point before exactly three digits ("3.000") groups thousands here, as a French reader
// means it: an amount has two decimals at most and a whole number none, so a third decimal is
// no reading there. A measure may have either: its reader refuses such a text (`deux_lectures`).
std::optional<double> lire_nombre(std::string_view texte);

// The two readings of a text whose only mark is one point before exactly three digits, as
// `lire_nombre` groups it ("1.500": 1500, or 1.5 with the point as a decimal point); nothing for
// any other text ("1.5", "1.234,5", "1.234.567", "0.500", "1234.567").
struct DeuxLectures {
  double milliers;
  double decimale;
};
std::optional<DeuxLectures> deux_lectures(std::string_view texte);

// A typed whole number, read as `lire_nombre` ("1 000", "12,0") and brought within
// [min, max]. Nothing for a text that is no number, for an infinite value, and for a value
// with a fractional part.
std::optional<int64_t> lire_entier(std::string_view texte, int64_t min, int64_t max);
