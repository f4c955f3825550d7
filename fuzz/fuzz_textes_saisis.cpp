// The helpers that read or fold what the user types: never a crash, and each result is stable.
// A date read from any text writes back to texts that read as the same date; the name key and
// the upper-casing of codes give the same text when applied a second time; a final number
// and a social-security number are found in any text without reading past its end. Numbers: a
// lone point before three digits is ambiguous only in a field that may have three decimals, and
// offers only readings the field takes; a whole number or a measure taken lies within its
// bounds, never a negative zero; the form's message for an ambiguous text is never empty.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "noyau/affichage/format.hpp"
#include "noyau/affichage/nombres_tapes.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/bilans.hpp"
#include "noyau/suivi/financeurs.hpp"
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

  // Numbers. An amount or a whole number has no third decimal: never ambiguous there.
  if (lire_points(texte, ChampNombre{0, 400, true, false}).genre == LecturePoints::Ambigu) std::abort();
  if (const auto n = lire_nombre(texte); n && *n == 0 && std::signbit(*n)) std::abort();
  if (const auto e = lire_entier(texte, 0, 500); e && (*e < 0 || *e > 500)) std::abort();
  if (const auto m = lire_montant(texte); m && !(*m >= 0 && *m <= MONTANT_MAX)) std::abort();
  for (const Mesure mesure : TOUTES_MESURES) {
    const ChampNombre champ = champ_mesure(mesure);
    const LecturePoints p = lire_points(texte, champ);
    if (p.acceptees > 2 || (p.genre != LecturePoints::Ambigu && p.acceptees != 0)) std::abort();
    for (std::size_t i = 0; i < p.acceptees; ++i) {
      if (!nombre_accepte(p.lectures[i], champ)) std::abort();
    }
    const auto lu = lire_valeur_mesure(texte, mesure);
    if (lu && *lu && !nombre_accepte(**lu, champ)) std::abort();
    if (!lu && lu.erreur().empty()) std::abort();
    if (p.genre == LecturePoints::Ambigu && lu) std::abort();
  }
  return 0;
}
