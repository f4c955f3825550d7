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
template <class Texte>
void encoder_utf8(Texte& s, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// ASCII digits, the only ones that numbers, dates and codes are read with.
constexpr bool est_chiffre_ascii(char c) { return c >= '0' && c <= '9'; }
// True for the empty text too.
constexpr bool que_des_chiffres(std::string_view s) {
  for (const char c : s) {
    if (!est_chiffre_ascii(c)) return false;
  }
  return true;
}

// The White_Space property of the Unicode Character Database (25 code points).
bool est_espace_blanc(char32_t c);

// The text without the leading and trailing Unicode white space.
std::string_view sans_espaces_autour(std::string_view texte);
std::string_view sans_espaces_debut(std::string_view texte);
std::string_view sans_espaces_fin(std::string_view texte);

// The Cased and Case_Ignorable properties, which decide where a capital sigma ends a word.
bool est_casse(char32_t c);
bool est_ignore_casse(char32_t c);

// Full case mappings of the Unicode standard, without the language-specific ones: "ß" becomes
// "SS", "İ" becomes "i" followed by U+0307, and a capital sigma at the end of a word becomes
// the final sigma "ς". An ill-formed byte sequence becomes U+FFFD. When `apres` is given,
// every character of the mapping outside ASCII goes through it before being appended (a
// folding of letters without a second pass; ASCII is appended lowered as it is). Plain ASCII
// is lowered by runs, without decoding: names are lowered by the thousand every frame.
void ajouter_minuscules(std::string& sortie, std::string_view texte, char32_t (*apres)(char32_t) = nullptr);
void ajouter_majuscules(std::string& sortie, std::string_view texte);
std::string minuscules(std::string_view texte);
// The text with its first character replaced by its full lower-case mapping (which may be
// several characters), the rest unchanged: a label put inside a sentence.
std::string minuscule_initiale(std::string_view texte);
std::string majuscules(std::string_view texte);
