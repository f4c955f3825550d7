/*
 * Decodes and encodes UTF-8 one character at a time and trims Unicode white space. The trimming
 * functions step through the text with the decoder and test each character for blankness. They
 * return views into the caller's bytes, which must outlive the result.
 */
#include "noyau/unicode.hpp"

// `pos` must be below `t.size()`: the first byte is read unchecked.
char32_t decoder_utf8(std::string_view t, std::size_t& pos) {
  const auto octet = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
  const unsigned char c0 = octet(pos);
  if (c0 < 0x80) {
    ++pos;
    return c0;
  }
  std::size_t n;
  char32_t c;
  char32_t min;
  // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes: both fall to
  // the last branch.
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    n = 1, c = c0 & 0x1F, min = 0x80;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    n = 2, c = c0 & 0x0F, min = 0x800;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    n = 3, c = c0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  std::size_t i = pos + 1;
  for (std::size_t k = 0; k < n; ++k, ++i) {
    if (i >= t.size() || (octet(i) & 0xC0) != 0x80) {
      // The offending byte is left for the next call: C3 41 gives U+FFFD, then 'A'.
      pos = i;
      return 0xFFFD;
    }
    // E2 82 AC: 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (octet(i) & 0x3F);
  }
  pos = i;
  // Well-shaped but invalid sequences are consumed whole: E0 80 80 yields 0, below 0x800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  return c;
}

void encoder_utf8(std::string& s, char32_t c) {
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

bool est_espace_blanc(char32_t c) {
  // PropList.txt, White_Space.
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view sans_espaces_debut(std::string_view t) {
  std::size_t pos = 0;
  while (pos < t.size()) {
    std::size_t suivant = pos;
    if (!est_espace_blanc(decoder_utf8(t, suivant))) break;
    pos = suivant;
  }
  return t.substr(pos);
}

std::string_view sans_espaces_fin(std::string_view t) {
  // Walk forward, remembering where the last non-blank character ended.
  std::size_t pos = 0, fin = 0;
  // Inner blanks survive because a later non-blank moves `fin` past them; an all-blank text leaves
  // it at 0.
  while (pos < t.size()) {
    const char32_t c = decoder_utf8(t, pos);
    if (!est_espace_blanc(c)) fin = pos;
  }
  return t.substr(0, fin);
}

std::string_view sans_espaces_autour(std::string_view t) { return sans_espaces_fin(sans_espaces_debut(t)); }
