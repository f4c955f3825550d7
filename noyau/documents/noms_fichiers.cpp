#include "noyau/documents/noms_fichiers.hpp"

#include "noyau/modele/noms.hpp"

namespace {

constexpr std::size_t LONGUEUR_MAX = 60;

std::string segment(std::string_view texte, bool sans_tiret_final) {
  const std::string plie = minuscules_sans_accents(texte);
  std::string s;
  s.reserve(plie.size());
  // Byte by byte: every byte of a multi-byte character is "another character", and a run of
  // them gives one "-" as the character would.
  for (const char c : plie) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      s.push_back(c);
    } else if (s.empty() || s.back() != '-') {
      s.push_back('-');
    }
  }
  const std::size_t debut = s.find_first_not_of('-');
  if (debut == std::string::npos) return "kavel";
  const std::size_t fin = s.find_last_not_of('-');
  s = s.substr(debut, fin + 1 - debut);
  if (s.size() > LONGUEUR_MAX) s.resize(LONGUEUR_MAX);
  if (sans_tiret_final)
    while (!s.empty() && s.back() == '-') s.pop_back();
  return s;
}

}  // namespace

std::string nom_fichier(std::string_view texte) { return segment(texte, false); }

std::string slug_fichier(std::string_view texte) { return segment(texte, true); }
