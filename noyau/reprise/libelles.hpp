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

std::optional<Sexe> lire_sexe(std::string_view texte);
std::optional<Origine> lire_origine(std::string_view texte);
std::optional<MotifSortie> lire_motif_sortie(std::string_view texte);
std::optional<TypeBilan> lire_type_bilan(std::string_view texte);
std::optional<TypeOrientation> lire_type_orientation(std::string_view texte);
std::optional<Reponse> lire_reponse(std::string_view texte);

// Whether a text reads as a label by the rule above (for the callers that keep a label list of
// their own, such as the pathologies).
bool est_libelle(std::string_view texte, std::string_view libelle);

// One follow-up answer of a web person. An absent field or a blank text gives none silently;
// a text that is no answer label gives none and appends to `avertissements` the line
// "{personne} : {champ} « {trimmed text} » inconnu(e), laissé(e) vide.".
std::optional<Reponse> lire_relance_web(std::optional<std::string_view> valeur, std::string_view libelle_champ,
                                        std::string_view libelle_personne,
                                        std::vector<std::string>& avertissements);
