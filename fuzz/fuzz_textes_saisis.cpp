// The helpers that read or fold what the user types: never a crash, and each result is stable.
// A date read from any text writes back to texts that read as the same date; the name key and
// the upper-casing of codes give the same text when applied a second time; a final number
// and a social-security number are found in any text without reading past its end. Numbers: an
// ambiguous text offers at most two different readings, each one the field takes; a workbook's
// cell reads as the same text typed; a whole number taken has no decimal but zeros as written; a
// whole number, an amount or a measure taken lies within its bounds, never a negative zero; every
// refusal has its message.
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

  // Numbers, read for a field by the one rule of the forms and the takeover.
  if (const auto n = lire_nombre(texte); n && *n == 0 && std::signbit(*n)) std::abort();
  if (const auto e = lire_entier(texte, 0, 500); e && (*e < 0 || *e > 500)) std::abort();
  if (const auto e = lire_entier(texte, 0, 500); !e && e.erreur().empty()) std::abort();
  if (const auto m = lire_montant(texte); m && !(*m >= 0 && *m <= MONTANT_MAX)) std::abort();
  const ChampNombre seances{0, 500, true, false};
  const ChampNombre montant{0, MONTANT_MAX, false, false, 2};
  const auto verifier = [&](const ChampNombre& champ) {
    const LectureNombre saisie = lire_nombre_champ(texte, champ, Graphie::Saisie);
    // Ambiguous: at most two readings, different, each one the field takes.
    if (saisie.acceptees > 2 || (saisie.genre != LectureNombre::Ambigu && saisie.acceptees != 0)) std::abort();
    for (std::size_t i = 0; i < saisie.acceptees; ++i) {
      if (!nombre_accepte(saisie.lectures[i], champ)) std::abort();
    }
    if (saisie.acceptees == 2 && saisie.lectures[0].valeur == saisie.lectures[1].valeur &&
        saisie.lectures[0].decimales == saisie.lectures[1].decimales) {
      std::abort();
    }
    // A workbook's cell is read as the form reads the same text: what it reads, the form reads
    // the same way (the form also takes an exponent and a comma at the edge of the digits).
    const LectureNombre cellule = lire_nombre_champ(texte, champ, Graphie::Cellule);
    if (cellule.genre == LectureNombre::Nombre &&
        (saisie.genre != LectureNombre::Nombre || saisie.nombre.valeur != cellule.nombre.valeur ||
         saisie.nombre.decimales != cellule.nombre.decimales)) {
      std::abort();
    }
    if (cellule.genre == LectureNombre::Ambigu &&
        (saisie.genre != LectureNombre::Ambigu || saisie.acceptees != cellule.acceptees)) {
      std::abort();
    }
    return saisie;
  };
  // A whole number taken has no decimal but zeros, as written.
  if (const auto e = lire_entier(texte, 0, 500)) {
    const LectureNombre l = verifier(seances);
    if (l.genre != LectureNombre::Nombre || l.nombre.decimales != 0 || l.nombre.valeur != static_cast<double>(*e)) {
      std::abort();
    }
  } else {
    (void)verifier(seances);
  }
  if (verifier(montant).genre == LectureNombre::Ambigu && lire_montant(texte)) std::abort();
  for (const Mesure mesure : TOUTES_MESURES) {
    const ChampNombre champ = champ_mesure(mesure);
    const LectureNombre p = verifier(champ);
    const auto lu = lire_valeur_mesure(texte, mesure);
    if (lu && *lu && (p.genre != LectureNombre::Nombre || p.nombre.valeur != **lu || !nombre_accepte(p.nombre, champ))) {
      std::abort();
    }
    if (!lu && lu.erreur().empty()) std::abort();
    if (p.genre == LectureNombre::Ambigu && lu) std::abort();
  }
  return 0;
}
