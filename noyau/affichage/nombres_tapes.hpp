#pragma once
// Numbers as people type them in the forms: the French way ("1 500,50"), the English way
// ("1500.50"), with blanks of any kind between the digits. Pure functions.
#include <cstdint>
#include <optional>
#include <string_view>

// A typed decimal number: every Unicode white-space character removed wherever it stands
// (no-break and narrow no-break spaces included), "," read as ".", then an optional sign,
// digits with at most one point and at least one digit, and an optional exponent ("1e3").
// Nothing for any other text, a blank one included: two points ("1,000.5"), letters, words
// such as "nan" or "inf", a hexadecimal form, a sign alone. A number too large for a double
// reads as infinite, one too small as 0; a negative zero reads as 0.
std::optional<double> lire_nombre(std::string_view texte);

// A typed whole number, read as `lire_nombre` ("1 000", "12,0") and brought within
// [min, max]. Nothing for a text that is no number, for an infinite value, and for a value
// with a fractional part.
std::optional<int64_t> lire_entier(std::string_view texte, int64_t min, int64_t max);
