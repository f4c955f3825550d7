#pragma once
// Small UTF-8 and Unicode helpers shared by the model, the dates and the import.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decodes the character starting at `pos`. Returns U+FFFD for an ill-formed sequence and
// advances by the bytes consumed (at least one), so a loop over any byte string ends.
char32_t decoder_utf8(std::string_view texte, std::size_t& pos);

// Appends the UTF-8 form of a scalar value (U+FFFD for a surrogate or a value past U+10FFFF).
void encoder_utf8(std::string& sortie, char32_t c);

// The White_Space property of the Unicode Character Database (25 code points).
bool est_espace_blanc(char32_t c);

// The text without the leading and trailing Unicode white space.
std::string_view sans_espaces_autour(std::string_view texte);
std::string_view sans_espaces_debut(std::string_view texte);
std::string_view sans_espaces_fin(std::string_view texte);
