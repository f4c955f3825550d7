#include "noyau/texte/unicode.hpp"

#include <utf8proc.h>

#include "noyau/texte/unicode_tables.hpp"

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
      pos = i;
      return 0xFFFD;
    }
    c = (c << 6) | (octet(i) & 0x3F);
  }
  pos = i;
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  return c;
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
  // An ASCII byte is a character of its own even after a broken sequence: a text ending with
  // one that is not blank has nothing to remove (most texts).
  if (!t.empty() && static_cast<unsigned char>(t.back()) < 0x80 && !est_espace_blanc(static_cast<unsigned char>(t.back())))
    return t;
  // Walk forward, remembering where the last non-blank character ended.
  std::size_t pos = 0, fin = 0;
  while (pos < t.size()) {
    const char32_t c = decoder_utf8(t, pos);
    if (!est_espace_blanc(c)) fin = pos;
  }
  return t.substr(0, fin);
}

std::string_view sans_espaces_autour(std::string_view t) { return sans_espaces_fin(sans_espaces_debut(t)); }

namespace {

bool dans_plages(const PlageUnicode* plages, std::size_t n, char32_t c) {
  std::size_t bas = 0, haut = n;
  while (bas < haut) {
    const std::size_t milieu = bas + (haut - bas) / 2;
    if (plages[milieu].fin < c) {
      bas = milieu + 1;
    } else if (plages[milieu].debut > c) {
      haut = milieu;
    } else {
      return true;
    }
  }
  return false;
}

const CasSpecial* cas_special(const CasSpecial* table, std::size_t n, char32_t c) {
  std::size_t bas = 0, haut = n;
  while (bas < haut) {
    const std::size_t milieu = bas + (haut - bas) / 2;
    if (table[milieu].code < c) {
      bas = milieu + 1;
    } else if (table[milieu].code > c) {
      haut = milieu;
    } else {
      return &table[milieu];
    }
  }
  return nullptr;
}

void emettre(std::string& s, char32_t c, char32_t (*apres)(char32_t)) {
  if (apres != nullptr) c = apres(c);
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else {
    encoder_utf8(s, c);
  }
}

// Whether a cased letter follows, possibly after case-ignorable characters: then a capital
// sigma is inside a word, not at its end.
bool suivi_de_casse(std::string_view t, std::size_t pos) {
  while (pos < t.size()) {
    const char32_t c = decoder_utf8(t, pos);
    if (est_casse(c)) return true;
    if (!est_ignore_casse(c)) return false;
  }
  return false;
}

}  // namespace

bool est_espace_blanc(char32_t c) {
  // Trimming runs on every text drawn: plain ASCII letters never reach the table.
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return dans_plages(PLAGES_ESPACES_BLANCS, PLAGES_ESPACES_BLANCS_TAILLE, c);
}

bool est_casse(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return dans_plages(PLAGES_CASSEES, PLAGES_CASSEES_TAILLE, c);
}

bool est_ignore_casse(char32_t c) {
  if (c < 0x80) return c == '\'' || c == '.' || c == ':' || c == '^' || c == '`';
  return dans_plages(PLAGES_IGNOREES_CASSE, PLAGES_IGNOREES_CASSE_TAILLE, c);
}

void ajouter_minuscules(std::string& s, std::string_view t, char32_t (*apres)(char32_t)) {
  s.reserve(s.size() + t.size());
  // Whether a capital sigma ends a word depends on what comes before it: the text is walked
  // for that only when a capital sigma is met, from where the last one left the walk (most
  // texts hold none). `casse_avant` tells whether the text so far ends with a cased letter
  // followed only by case-ignorable ones.
  std::size_t vu = 0;
  bool casse_avant = false;
  std::size_t pos = 0;
  while (pos < t.size()) {
    // A run of ASCII bytes (most names, towns and codes): copied whole, its capitals lowered
    // in place, without decoding.
    if (static_cast<unsigned char>(t[pos]) < 0x80) {
      std::size_t fin = pos + 1;
      while (fin < t.size() && static_cast<unsigned char>(t[fin]) < 0x80) ++fin;
      const std::size_t debut = s.size();
      s.append(t.substr(pos, fin - pos));
      for (std::size_t i = debut; i < s.size(); ++i) {
        if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] + 0x20);
      }
      pos = fin;
      continue;
    }
    const std::size_t debut = pos;
    const char32_t c = decoder_utf8(t, pos);
    if (c == 0x03A3) {
      while (vu < debut) {
        const char32_t avant = decoder_utf8(t, vu);
        casse_avant = est_casse(avant) || (casse_avant && est_ignore_casse(avant));
      }
      emettre(s, casse_avant && !suivi_de_casse(t, pos) ? 0x03C2 : 0x03C3, apres);
    } else if (const CasSpecial* sp = cas_special(MINUSCULES_SPECIALES, MINUSCULES_SPECIALES_TAILLE, c)) {
      for (uint8_t i = 0; i < sp->longueur; ++i) emettre(s, sp->suite[i], apres);
    } else {
      emettre(s, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))), apres);
    }
  }
}

void ajouter_majuscules(std::string& s, std::string_view t) {
  s.reserve(s.size() + t.size());
  std::size_t pos = 0;
  while (pos < t.size()) {
    // Plain ASCII, most codes and names, read byte by byte without decoding.
    if (const char o = t[pos]; static_cast<unsigned char>(o) < 0x80) {
      s.push_back((o >= 'a' && o <= 'z') ? static_cast<char>(o - 0x20) : o);
      ++pos;
      continue;
    }
    const char32_t c = decoder_utf8(t, pos);
    if (c < 0x80) {
      s.push_back(static_cast<char>((c >= 'a' && c <= 'z') ? c - 0x20 : c));
    } else if (const CasSpecial* sp = cas_special(MAJUSCULES_SPECIALES, MAJUSCULES_SPECIALES_TAILLE, c)) {
      for (uint8_t i = 0; i < sp->longueur; ++i) encoder_utf8(s, sp->suite[i]);
    } else {
      encoder_utf8(s, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))));
    }
  }
}

std::string minuscules(std::string_view t) {
  std::string s;
  ajouter_minuscules(s, t);
  return s;
}

std::string minuscule_initiale(std::string_view t) {
  std::size_t fin = 0;
  if (!t.empty()) decoder_utf8(t, fin);
  std::string s;
  ajouter_minuscules(s, t.substr(0, fin));
  s.append(t.substr(fin));
  return s;
}

std::string majuscules(std::string_view t) {
  std::string s;
  ajouter_majuscules(s, t);
  return s;
}
