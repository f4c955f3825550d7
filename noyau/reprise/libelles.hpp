#pragma once
// Reading the model's French labels back into values, as a takeover meets them in cells and in
// the web edition's backup. A text matches a label when, trimmed of Unicode white space and
// both lower-cased with the full mapping, they are equal: no accent, ligature or inner blank
// is forgiven ("Non precise" and "Non  joignable" read as nothing). Synonyms belong to the
// callers. No side effect; nothing allocated outlives the call.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/texte/unicode.hpp"

std::optional<Sexe> lire_sexe(std::string_view texte);
std::optional<Origine> lire_origine(std::string_view texte);
std::optional<MotifSortie> lire_motif_sortie(std::string_view texte);
std::optional<TypeBilan> lire_type_bilan(std::string_view texte);
std::optional<TypeOrientation> lire_type_orientation(std::string_view texte);
std::optional<Reponse> lire_reponse(std::string_view texte);

// Whether a text reads as a label by the rule above (for the callers that keep a label list of
// their own, such as the pathologies).
bool est_libelle(std::string_view texte, std::string_view libelle);

// A value quoted in a warning of the web takeover: " « {texte} »", or nothing when the text
// holds a social-security number (no warning ever shows one; the field is named alone).
std::string citation_web(std::string_view texte);

// A label of a web record, the field as found in the record. An absent field or a blank text
// gives none silently; a trimmed text that `lire` does not read gives none and appends to
// `avertissements` the line "{personne} : {champ} « {trimmed text} » inconnu(e), laissé(e) vide."
// (the quotation as `citation_web` gives it).
template <class E>
std::optional<E> lire_libelle_web(std::optional<std::string_view> valeur, std::optional<E> (*lire)(std::string_view),
                                  std::string_view libelle_champ, std::string_view libelle_personne,
                                  std::vector<std::string>& avertissements);

// One follow-up answer of a web person: `lire_libelle_web` with `lire_reponse`.
std::optional<Reponse> lire_relance_web(std::optional<std::string_view> valeur, std::string_view libelle_champ,
                                        std::string_view libelle_personne,
                                        std::vector<std::string>& avertissements);

// ---------------------------------------------------------------------------------------------

void noter_libelle_web_inconnu(std::string_view texte, std::string_view libelle_champ,
                               std::string_view libelle_personne, std::vector<std::string>& avertissements);

template <class E>
std::optional<E> lire_libelle_web(std::optional<std::string_view> valeur, std::optional<E> (*lire)(std::string_view),
                                  std::string_view libelle_champ, std::string_view libelle_personne,
                                  std::vector<std::string>& avertissements) {
  if (!valeur) return std::nullopt;
  const std::string_view t = sans_espaces_autour(*valeur);
  if (t.empty()) return std::nullopt;
  if (const auto e = lire(t)) return e;
  noter_libelle_web_inconnu(t, libelle_champ, libelle_personne, avertissements);
  return std::nullopt;
}
