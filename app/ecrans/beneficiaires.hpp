#pragma once
// The list of the persons received: one row each with the identifier, age, intake date,
// latest assessment, attendance and status; a search field and a filter on the pathway status
// narrow it, a click on a name opens the person card.
#include <optional>
#include <string>
#include <string_view>

#include "app/ecrans/commun.hpp"
#include "noyau/suivi/beneficiaires.hpp"
#include "noyau/modele/modele.hpp"

// The count beside the filters: "3 personne(s)".
std::string texte_nombre_personnes(std::size_t nombre);
// The text of a list without rows, depending on whether the dossier has persons at all.
std::string_view texte_liste_vide(const Dossier& dossier);

// The screen: edits only the search text and the filter (kept in `Appli`); returns
// `Aller::NouvellePersonne` or `Aller::Fiche`, the later click of the frame winning.
std::optional<Aller> liste_beneficiaires(const Dossier& dossier, const Droits& droits, std::string& recherche,
                                         FiltreBeneficiaires& filtre);
