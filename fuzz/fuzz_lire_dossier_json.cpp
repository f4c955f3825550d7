// Any text given to the dossier reader is either refused with a placed message, or read into
// a dossier whose written text reads back as an equal dossier and writes back identically.
// Read in small parts side by side, it gives the same dossier or the same refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"

namespace {

// "... at line L column C" with L >= 1 and C within the text.
bool message_place(const std::string& m, std::size_t taille) {
  const std::size_t l = m.rfind(" at line ");
  const std::size_t c = m.rfind(" column ");
  if (l == std::string::npos || c == std::string::npos || c < l) return false;
  const unsigned long ligne = std::strtoul(m.c_str() + l + 9, nullptr, 10);
  const unsigned long colonne = std::strtoul(m.c_str() + c + 8, nullptr, 10);
  return ligne >= 1 && colonne <= taille;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  std::size_t position = 0;
  auto lu = lire_dossier_json(texte, position);
  std::size_t position_parts = 0;
  const auto en_parties = lire_dossier_json_en_parties(texte, position_parts, 1 + taille % 13);
  if (en_parties.ok() != lu.ok() || position_parts != position) std::abort();
  if (lu ? !egalite_dossier(*lu, *en_parties) : lu.erreur() != en_parties.erreur()) std::abort();
  if (!lu) {
    if (position != 0 || !message_place(lu.erreur(), taille)) std::abort();
    return 0;
  }
  if (position == 0 || position > taille) std::abort();

  std::string ecrit;
  ecrire_dossier_json(*lu, ecrit);
  std::size_t fin = 0;
  auto relu = lire_dossier_json(ecrit, fin);
  if (!relu || fin != ecrit.size() || !egalite_dossier(*lu, *relu)) std::abort();
  std::string reecrit;
  ecrire_dossier_json(*relu, reecrit);
  if (reecrit != ecrit) std::abort();
  return 0;
}
