#include "noyau/rapport/synthese.hpp"

std::string champ_csv(std::string_view texte) {
  if (texte.find_first_of("\";\n\r") == std::string_view::npos) return std::string(texte);
  std::string s;
  s.reserve(texte.size() + 2);
  s.push_back('"');
  for (const char c : texte) {
    if (c == '"') s.push_back('"');
    s.push_back(c);
  }
  s.push_back('"');
  return s;
}
