#pragma once
// Where the focus goes after an action, for the keyboard (clavier.cpp): into what the action
// opened (a zone, a screen, a control a screen asks for), back to the control that opened it when
// that closes (a screen closed however, a zone, the message bar's panel), to the control drawn in
// the place of one that went with what it did; and the screens of the central area (a new one
// gives the focus to its first control, and is told to readers for a moment). Never included
// outside app/kit/.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/kit/clavier_interne.hpp"

namespace kit_interne {

// A screen an action opened from another (a person's card from the list, a prescriber's page
// from the directory, a programme's page from its card), with the control that opened it: when
// the screen goes back to the one it was opened from, however it closes, the focus goes back to
// that control, in view.
struct EcranOuvert {
  std::string origine, ouvert;  // the screens' identities
  ImGuiID ouvreur = 0;
  // The opener in a table's group: its table and column, whether it was a cell (Enter on a cell
  // opens its row), and the row's own control (its link), drawn under the record's identity,
  // which finds the row again wherever it is drawn now.
  ImGuiID groupe = 0;
  int colonne = -1;
  bool cellule = false;
  ImGuiID cle_ligne = 0;
  // The window that scrolled it, and where it lay in its contents: a long list draws only the
  // rows in view, so an opener scrolled out of view is looked for there.
  ImGuiID fenetre = 0;
  float y = 0.f;
};

// A zone of a screen drawn in the frame: its controls in the frame's list.
struct ZoneDessinee {
  ImGuiID nom = 0;
  std::size_t debut = 0, fin = 0;
};

struct EtatActions {
  // The screen of the central area, and the one before it with its area.
  std::string ecran;
  ImGuiWindow* zone = nullptr;
  std::string ecran_quitte;
  ImGuiWindow* zone_quittee = nullptr;
  bool ecran_nouveau = false;
  bool premier_champ = false;
  // The first control of the screen asked for, a control asked for (drawn in this frame).
  bool premier_demande = false;
  ImGuiID controle_demande = 0;
  std::vector<ZoneDessinee> zones, zones_precedentes;
  // A zone asked for: the frames left to wait for it, and the control that had the focus.
  ImGuiID zone_demandee = 0;
  int attente_zone = 0;
  ImGuiID ouvreur_demande = 0;
  // The zone opened last and the control that opened it (for the focus's return).
  ImGuiID zone_ouverte = 0;
  ImGuiID ouvreur = 0;
  // A control a screen asks to take the focus, brought into view.
  ImGuiID controle_vise = 0;
  // The fields drawn refused in the frame `trame_refus`, in the order drawn; a form's save
  // refused asks for the first of them, from the frame after the request (`refus_demande`, the
  // frame it was made in) and for the frames `attente_refus` still.
  std::vector<ImGuiID> refuses;
  std::vector<std::string> erreurs;  // the error each of them was given (`refuser_champ_suivant`)
  int trame_refus = -1;
  int refus_demande = -1;
  int attente_refus = 0;
  // A new screen's region given to readers as the focus, since when, and the control that has the
  // keyboard's focus meanwhile.
  ImGuiID annonce = 0;
  double annonce_debut = 0.0;
  ImGuiID annonce_focus = 0;
  // The control an action gave the focus to, kept in view in the next frames (what the action
  // changed above it, a row added, moves it then).
  ImGuiID garder_en_vue = 0;
  int trames_en_vue = 0;
  // The control activated (clicked, Space, Enter, a reader's press) in the frame before.
  ImGuiID actionne = 0;
  // The control the focus last came from into another panel (the message bar from the
  // navigation or the screen), and that panel (its root window): when the control that has the
  // focus there goes with what it did ("Fermer"), the focus goes back where it came from.
  ImGuiID venu_de = 0;
  ImGuiID panneau_entre = 0;
  // Screens opened by an action, and the return to the opener of the one that closed: the frames
  // it may still wait for its window scrolled to the opener.
  std::vector<EcranOuvert> ecrans_ouverts;
  EcranOuvert retour;
  int trames_retour = 0;
  bool retour_pose = false;  // it landed in the frame just drawn, its page scrolled to it
  // Enter and Space held while the focus moved (the key that pressed the button that opened a
  // form): kept from the control that has the focus now until they are released, so that their
  // repeat does not act there (Enter would end the field just given the focus).
  ToucheTenue retenues[3];
  ImGuiID focus_vu = 0;
};

// A move of the focus an action asked for is under way (a zone not drawn yet, a return looking
// for its opener).
inline bool action_en_cours(const EtatActions& a) { return a.zone_demandee != 0 || a.trames_retour > 0; }

// The screen of the central area drawn in this frame, in the current window.
void noter_ecran(EtatActions& a, std::string_view identite, bool premier_champ);
// At the frame's start: Enter and Space held while the focus moved, kept from the toolkit.
void prendre_touches_retenues(EtatActions& a);
void rendre_touches_retenues(EtatActions& a);

// The zone `nom` asked for (`focaliser_zone`), from the focus `focus`.
void demander_zone(EtatActions& a, std::string_view nom, ImGuiID focus);
// A field drawn refused in this frame (`refuser_champ_suivant`, a date or number that does not
// read), and a save refused that asks for the first of them (`focaliser_champ_refuse`).
void noter_refus(EtatActions& a, ImGuiID id, std::string erreur = {});
void demander_champ_refuse(EtatActions& a);
// The field refused that the focus is on its way to, drawn in this frame so far with its error:
// the first field refused of a save refused, or the first control of a zone asked for when it is
// a field refused (a code refused by the work on it): its index in `refuses`, or -1.
int refus_vise(const EtatActions& a, const std::vector<Controle>& controles);
// The first control the zone `nom` drew in `controles`, the last frame's (0: none).
ImGuiID premier_de_la_zone(const EtatActions& a, std::string_view nom, const std::vector<Controle>& controles);

// The screen's region readers are given as the focus for a moment of `duree` seconds (see
// `ecran_a_annoncer`), until the time is up, while the screen and the focus are those it was made
// for; else 0.
ImGuiID annonce_en_cours(EtatActions& a, ImGuiID focus, bool modale, double duree);
// That moment begins now for the current screen: its region.
ImGuiID commencer_annonce(EtatActions& a);
// The seconds left of that moment, or a negative number.
double attente_annonce(const EtatActions& a, double duree);

// At the frame's end, before the rules: back on the screen another was opened from, the return
// to its opener begins; and a screen just opened by a control that went with it is noted.
void changement_d_ecran(EtatActions& a, const TrameClavier& t);
// Each frame of a return under way: the opener, once drawn (else null, `attente` while a long
// list is scrolled to it).
const Controle* suite_du_retour(EtatActions& a, const std::vector<Controle>& controles, bool& attente);

// ---- Rules (clavier.cpp keeps their order) -------------------------------------------------

// What an action opened (a zone, once drawn), the control a screen asked for, or the first field
// refused by a save, in view.
bool cible_demandee(EtatActions& a, const TrameClavier& t, Decision& d);
// Back on the screen another was opened from: the control that opened it, in view (a frame or
// two later when a long list is scrolled to it first).
bool retour_a_l_ouvreur(EtatActions& a, const TrameClavier& t, Decision& d);
// A new screen: a screen comes back where it was left, the focus on its first control whole in
// view there (its first control at the page's top; the nearest to the view, brought in, when none
// is whole in view); a form filled from nothing that asks for its first field gets it, the page
// brought to it.
bool nouvel_ecran(const EtatActions& a, const TrameClavier& t, Decision& d);
// The screen's first control, asked for after an action that removed the focused one.
bool premier_controle_demande(const EtatActions& a, const TrameClavier& t, Decision& d);
// A control asked for (a reader pressed it, typed in it), drawn where the focus is kept.
bool controle_demande(const EtatActions& a, const TrameClavier& t, Decision& d);
// The focused control drawn now in another window than in the frame before (a tab whose page
// has a scroll area of its own): the focus follows it there, brought into view.
bool controle_deplace(const TrameClavier& t, Decision& d);
// The focused control is gone with what it did (a form closed by its own button, the message
// bar's "Fermer"): the control that takes its place rather than nowhere. A list scrolled by the
// wheel leaves its rows: then the page stays.
bool controle_disparu(EtatActions& a, const TrameClavier& t, Decision& d);

// At the frame's end, once the focus moved from `avant` to `focus`: where it came into another
// panel from, the zones of this frame become those of the frame before, and what this frame
// activated is kept for the next.
void fin_des_actions(EtatActions& a, const TrameClavier& t, ImGuiID focus);

}  // namespace kit_interne
