#pragma once
// The card "Reprendre les données de la version en ligne" of the opening screen: choose the
// backup the web edition saved, see what it holds and what its conversion left aside, then type
// the new dossier's name and code. The card changes only its own state and writes its request
// into the opening screen's slot.
#include <optional>
#include <string>

#include "app/ecrans/ouverture.hpp"
#include "app/ecrans/reprise_excel.hpp"

// The heading of the warnings' section: "{} valeur(s) laissée(s) de côté".
std::string titre_avertissements_web(std::size_t nombre);

// The bottom row: the web takeover is always usable, whatever the backup holds.
BoutonsReprise boutons_reprise_web();

// The whole card, in the opening screen's card style. May write `ChoisirSauvegardeWeb` or
// `ReprendreWeb` into `demande`; "Abandonner" drops the backup and wins over a creation asked
// in the same frame.
void panneau_reprise_web(EtatOuverture& etat, std::optional<ActionOuverture>& demande);
