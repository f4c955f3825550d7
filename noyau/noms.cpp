#include "noyau/noms.hpp"

#include "noyau/unicode.hpp"

namespace {

char32_t sans_accent(char32_t c) {
  if (c < 0xE0 || c > 0xFF) return c;
  switch (c) {
    case U'à': case U'á': case U'â': case U'ä': return U'a';
    case U'ç': return U'c';
    case U'è': case U'é': case U'ê': case U'ë': return U'e';
    case U'í': case U'î': case U'ï': return U'i';
    case U'ó': case U'ô': case U'ö': return U'o';
    case U'ù': case U'ú': case U'û': case U'ü': return U'u';
    case U'ÿ': return U'y';
    default: return c;
  }
}

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

// Collects the number starting at `debut` (a "1" or a "2") and checks its key.
bool numero_secu_a(std::string_view t, std::size_t debut) {
  char chiffres[15];
  std::size_t n = 0;
  char lettre = 0;
  std::size_t pos = debut;
  while (n < 15) {
    if (pos >= t.size()) return false;
    const char c = t[pos];
    if (est_chiffre(c)) {
      chiffres[n++] = c;
    } else if (n == 6 && (c == 'A' || c == 'B' || c == 'a' || c == 'b')) {
      lettre = static_cast<char>(c & ~0x20);
      chiffres[n++] = '0';
    } else if (n > 0 && (c == ' ' || c == '-' || c == '.')) {
      // a separator between two collected characters
    } else {
      return false;
    }
    ++pos;
  }
  if (pos < t.size() && est_chiffre(t[pos])) return false;

  uint64_t corps = 0;
  for (std::size_t i = 0; i < 13; ++i) corps = corps * 10 + static_cast<uint64_t>(chiffres[i] - '0');
  // Corsica: 2A stands for 19 and 2B for 18 in the department digits.
  const uint64_t retrait = lettre == 'A' ? 1000000 : lettre == 'B' ? 2000000 : 0;
  corps = corps > retrait ? corps - retrait : 0;
  const uint64_t cle = static_cast<uint64_t>((chiffres[13] - '0') * 10 + (chiffres[14] - '0'));
  return 97 - corps % 97 == cle;
}

}  // namespace

void ajouter_minuscules_sans_accents(std::string& sortie, std::string_view texte) {
  ajouter_minuscules(sortie, texte, sans_accent);
}

std::string minuscules_sans_accents(std::string_view texte) {
  std::string s;
  ajouter_minuscules_sans_accents(s, texte);
  return s;
}

std::optional<uint32_t> numero_final(std::string_view code) {
  const std::string_view t = sans_espaces_fin(code);
  std::size_t debut = t.size();
  while (debut > 0 && est_chiffre(t[debut - 1])) --debut;
  if (debut == t.size()) return std::nullopt;
  uint64_t v = 0;
  for (std::size_t i = debut; i < t.size(); ++i) {
    v = v * 10 + static_cast<uint64_t>(t[i] - '0');
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

bool contient_numero_secu(std::string_view t) {
  // Every character that matters is ASCII, and the bytes of a multi-byte UTF-8 character are
  // never ASCII, so the text can be walked byte by byte.
  for (std::size_t s = 0; s < t.size(); ++s) {
    if (t[s] != '1' && t[s] != '2') continue;
    if (s > 0 && est_chiffre(t[s - 1])) continue;
    if (numero_secu_a(t, s)) return true;
  }
  return false;
}
