#pragma once
// The central area: which screen is drawn each frame, the rights it receives and how the
// requests screens return (app/ecrans/commun.hpp) are carried out after drawing.
//
// Adding a screen (each later screen plugs in with a small, additive edit):
//  1. its state record becomes a field of `Appli`, reset where `installer_dossier` and
//     `reinitialiser` reset the others;
//  2. `afficher_ecran` (ecrans.cpp) gains its `case Ecran::…`: call the screen with the
//     dossier, `Droits` and its state, then hand its request to `appliquer_navigation`, to the
//     pending confirmation (`demander_confirmation`), or to the document it asks for;
//  3. `ecran_disponible` (app/ecrans/commun.hpp) answers true for it: from then on the navigation panel lists
//     it and the requests that lead to it are carried out;
//  4. the `Aller` variants that lead to it update its state in `appliquer_navigation` where a
//     comment marks the place;
//  5. anything it keeps about one person is forgotten in `oublier_personne` (confirmation.cpp),
//     so a person created later with the same id inherits nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ecrans/commun.hpp"
#include "noyau/texte/dates.hpp"
#include "noyau/modele/modele.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

// The rights of the frame, computed once per frame.
Droits calculer_droits(const Appli& appli);

// Applies a request after drawing. A request for a screen this version does not have yet is
// ignored: the user stays where they are rather than on an empty page.
void appliquer_navigation(Appli& appli, const Aller& aller);

// The screen a request leads to.
Ecran ecran_vise(const Aller& aller);

// The text of a screen in the navigation panel (also the key of its scrolling area).
std::string_view texte_ecran(Ecran ecran);

// ---- New records ------------------------------------------------------------------------

// The refusal when a new person's internal number would pass the top of its range.
inline constexpr std::string_view MESSAGE_IDENTIFIANTS_EPUISES =
    "Ajout impossible : le plus grand numéro interne est déjà attribué dans ce dossier.";

// "Ajouter au suivi" on the card of a person being created: the checks, then the addition
// (the card of the new person opens and the message bar confirms). A refused person goes back
// into `personne_nouvelle` as it was, with the reason in the message bar.
bool ajouter_personne_nouvelle(Appli& appli, Personne personne);

// ---- The opening screen's requests ------------------------------------------------------

struct ActionOuverture;
// Carries out the opening screen's request after the frame (opening, creating, restoring, the
// takeovers); a request that carries a code first wipes the toolkit's copy of the typed text.
void appliquer_action_ouverture(Appli& appli, ActionOuverture action);
// The same from the screen: a request that carries a code derives the key, so it waits for a
// frame that shows it under way (`TravailCode`, app/appli.hpp); the others are carried out now.
// Nothing is asked for while a code is checked.
void demander_action_ouverture(Appli& appli, ActionOuverture action);

// ---- Drawing ----------------------------------------------------------------------------

// The current screen in the central area, and its request carried out.
void afficher_ecran(Appli& appli);
// The body of the central panel: one scrolling area per screen (and per person, view…),
// named after `cle_defilement`.
void zone_defilement_ecran(Appli& appli);
std::string cle_defilement(const Appli& appli);
// What makes a screen another one (for the keyboard's focus and for readers): the scrolling area's
// key without the report's tab, whose screen stays the same.
std::string identite_ecran(const Appli& appli);
// Limits the width of the content and draws the screen.
void zone_centrale(Appli& appli);
// The buttons of the card shown in place of a switched-off module.
void carte_module_desactive(Appli& appli, Module module);
