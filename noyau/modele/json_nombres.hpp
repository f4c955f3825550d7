#pragma once
// The stored form of numbers in JSON texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

// Room enough for any text `formater_f64_json` writes.
inline constexpr std::size_t TAILLE_F64_JSON = 32;

// The shortest decimal text that reads back as the same double. Magnitudes from 0.00001 up to
// but not including 1e16 are written in plain notation, a whole value with ".0" (168.0); the
// others as one digit, the further digits after a point if any, "e", the exponent's sign and
// its digits (1e+16, 2.5e-7). Zero is "0.0" and negative zero "-0.0".
//
// A dossier never holds a non-finite number, yet one could reach memory through a fault
// elsewhere; JSON has no form for it and the text must stay readable, so NaN and both
// infinities are written as 0.0.
//
// Writes into `tampon` (at least TAILLE_F64_JSON bytes) and returns the length.
std::size_t formater_f64_json(double v, char* tampon);

// Same result by the general path only (shortest digits, then laid out): the reference the
// fast paths of `formater_f64_json` are checked against.
std::size_t formater_f64_json_general(double v, char* tampon);

// Decimal digits of an unsigned or signed integer; returns the length (at most 20).
std::size_t formater_u64(uint64_t v, char* tampon);
std::size_t formater_i64(int64_t v, char* tampon);

// The nearest double to a JSON number text (already checked against the JSON grammar).
// False when its magnitude is too large for a double; a magnitude too small gives zero.
bool convertir_f64_json(std::string_view nombre, double& v);
