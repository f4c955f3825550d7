// The helpers that read or fold what the user types: never a crash, and each result is stable.
// A date read from any text writes back to texts that read as the same date; the name key and
// the upper-casing of codes give the same text when applied a second time; a final number
// and a social-security number are found in any text without reading past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view texte(reinterpret_cast<const char*>(data), size);

  if (const auto d = lire_date(texte)) {
    if (lire_date(format_date(*d)) != d || lire_date(date_iso(*d)) != d) std::abort();
    (void)date_longue(*d);
    (void)ajouter_jours(*d, UINT32_MAX);
  }
  if (const auto n = lire_naissance(texte, 2026)) {
    if (n->genre == GenreNaissance::Annee && (n->annee < 1900 || n->annee > 2026)) std::abort();
  }

  const std::string cle = minuscules_sans_accents(texte);
  if (minuscules_sans_accents(cle) != cle) std::abort();
  const std::string haut = majuscules(texte);
  if (majuscules(haut) != haut) std::abort();

  (void)numero_final(texte);
  (void)contient_numero_secu(texte);
  const std::string_view net = sans_espaces_autour(texte);
  if (sans_espaces_autour(net) != net) std::abort();
  return 0;
}
