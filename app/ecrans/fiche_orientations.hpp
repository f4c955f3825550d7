#pragma once
// The person card's block "Orientations": the person's orientations towards partners with the
// partner's answer written through to the dossier, removal without confirmation, and the form
// of a new orientation kept in the card's state while it is open.
#include <cstdint>
#include <optional>
#include <span>

#include "app/ecrans/fiche.hpp"
#include "noyau/modele/modele.hpp"

// The whole block, for an existing person. Changes the dossier's orientations in place; it
// writes a request only when an orientation cannot be numbered.
void bloc_orientations(Dossier& dossier, const Personne& personne, const Droits& droits, EtatFiche& etat,
                       std::optional<ActionFiche>& requete);

// The table: header, then one row per orientation (copies, in the block's order). An answer
// chosen in a row is written at once into the dossier; a click on "Retirer" sets `a_retirer`.
void liste_orientations(std::span<const Orientation> orientations, Dossier& dossier,
                        std::optional<uint32_t>& a_retirer);
// The answer of one row; the value chosen this frame, if another than the row's.
std::optional<std::optional<bool>> choix_retour_orientation(const Orientation& orientation);
// "Pas encore", "Oui", "Non" as the entries of an open drop-down list. True when changed.
bool choix_pas_encore_oui_non(std::optional<bool>& valeur);
// The same three values side by side. True when changed.
bool choix_prise_en_charge(std::optional<bool>& valeur);
// The fields of the new-orientation form.
void formulaire_orientation(uint32_t personne, Orientation& formulaire);
// "Ajouter l'orientation" and "Annuler"; `garder` turns false when the form must close.
void boutons_orientation(Dossier& dossier, const Orientation& formulaire, bool& garder,
                         std::optional<ActionFiche>& requete);
