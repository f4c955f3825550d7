#pragma once
// The bars around the central area: the navigation panel on the left (the product, the open
// dossier, one entry per screen), the top bar (the dossier's title, its modified marker and the
// dossier menu) and the message bar at the bottom (the one status message).
#include <cstddef>
#include <string_view>
#include <vector>

#include "app/coquille/ecrans.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

// An entry of the navigation panel.
struct EntreeNavigation {
  Ecran ecran;
  std::string_view texte;
};

// The entries offered, in order: without a dossier the opening screen and the settings; with
// one the screens built so far, the two modules only while switched on, and the settings.
std::vector<EntreeNavigation> entrees_navigation(const Appli& appli);

// Whether an entry is the highlighted one ("Bénéficiaires" also for the person card).
bool entree_courante(const Appli& appli, Ecran entree);

// A click on an entry.
void choisir_entree(Appli& appli, Ecran entree);

// The persons whose pathway is still running on that day (no exit date, or a later one).
std::size_t personnes_en_parcours(const Dossier& dossier, Date jour);

// The bars' contents, each drawn in its own panel. `modifie` is the unsaved-changes test of the
// frame, made by the frame loop before the panels (the comparison reads the whole dossier).
void panneau_navigation(Appli& appli);
void barre_haute(Appli& appli, bool modifie);
void menu_dossier(Appli& appli);
// The width the dossier menu takes with that side margin in its buttons, the spaces between
// them included.
float largeur_menu_dossier(float marge_x);
// Whether the top bar, `largeur` wide inside its margins, puts the menu on a second row: when
// the menu, the modified marker and a useful part of the file name do not fit on one.
bool barre_haute_sur_deux_rangees(const Appli& appli, float largeur, bool modifie);
void barre_message(Appli& appli);

// The four panels of an unlocked frame, in order: navigation, top bar, message bar (while a
// message exists), and the central panel with the current screen; `modifie` as for the top bar.
void dessiner_panneaux(Appli& appli, bool modifie);
