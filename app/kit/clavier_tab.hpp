#pragma once
// Tab and groups, for the keyboard (clavier.cpp): Tab and Shift+Tab go through every control drawn
// in the frame in reading order, a group of controls one stop (a table whose cells take the
// focus, the navigation's entries, a group of radio buttons), a window that scrolls further drawn
// a page at a time; the arrows choose in a group of radio buttons; the first Tab after a click
// that gave the focus unseen shows it there. Never included outside app/kit/.
#include <imgui.h>
#include <imgui_internal.h>

#include <utility>
#include <vector>

#include "app/kit/clavier_interne.hpp"

namespace kit_interne {

struct EtatTab {
  // Tab held: hidden from the toolkit during the frame (the kit moves the focus itself) and given
  // back at its end, since the window system says nothing more while the key stays down.
  bool tenu = false;
  int sens = 0;  // the move asked in this frame: +1 Tab, -1 Shift+Tab
  // Tab went past the last control drawn of a window that scrolls further (a long list or
  // document draws only what is in view): the window is scrolled a page, and the move goes on
  // from `depuis` in the frames that follow.
  int attente = 0;
  ImGuiID depuis = 0;
  ImGuiWindow* fenetre = nullptr;
  int pages = 0;
  // Tab leaving a group drawn only in part (a long list): the page scrolled past the group,
  // the move goes on from its end in the next frame.
  ImGuiID sortie_groupe = 0;
  int sortie_sens = 0;
  ImGuiWindow* sortie_fenetre = nullptr;
  // While a move scrolls windows to draw what they left undrawn (the two above): where each
  // window it scrolled stood before it, and the controls whole in view then. A move that finds
  // nothing new and lands on one of those (round to the navigation, the top bar, the page's
  // first control) puts the windows back: the page does not move under a control the user
  // already saw.
  std::vector<std::pair<ImGuiWindow*, float>> defilements_avant;
  std::vector<ImGuiID> en_vue_avant;
  // The windows were put back at this frame's end: the next frame shows them so.
  bool defilement_rendu = false;
  // The pointer was used last (a button pressed), not the keyboard.
  bool pointeur = false;
  // The keyboard was used last (a key pressed, a character typed), not the pointer; neither at
  // first.
  bool clavier = false;
  // The control the kit gave the focus to without its ring after a click (the first of a screen
  // or a form the click opened): nobody sees it there, so the first Tab lands on it rather than
  // past it. Forgotten once the focus moves, shows its ring or something is typed.
  ImGuiID focus_sans_anneau = 0;
  // The radio button the arrows chose in this frame.
  ImGuiID choisi_par_fleche = 0;
  // A click that gave the focus to no control (on a table's header, the text of a cell, a page's
  // background): the window under it, and where it was in that window's contents (the window may
  // scroll meanwhile); the next Tab goes on from there, unless another key was pressed since.
  ImVec2 clic;
  ImGuiID clic_fenetre = 0;
};

// A move of Tab waits for a page scrolled for it.
inline bool tab_en_cours(const EtatTab& t) { return t.attente != 0 || t.sortie_groupe != 0; }

// At the frame's start, before the kit takes any key: the pointer or the keyboard used last.
void suivre_pointeur(EtatTab& t);
// At the frame's start: Tab taken from the toolkit, and the move it asks for.
void prendre_tab(EtatTab& t);
// At the frame's end, before the rules: Tab given back to the toolkit as it is held.
void rendre_tab(const EtatTab& t);
// At the frame's start, the focus on `ici`, a radio button of a group whose arrows are the kit's:
// the arrow pressed (`fleche`: Left, Right, Up, Down) chooses the previous or the next button, around at the ends
// (`avant`: the frame before's controls). Returns the control chosen, or 0.
ImGuiID fleche_de_groupe(EtatTab& t, const std::vector<Controle>& avant, const Controle& ici, int fleche);

// ---- Rules (clavier.cpp keeps their order) -------------------------------------------------

// A move of Tab waiting for the page scrolled for it: nothing decides before it lands.
bool tab_en_attente_de_page(const EtatTab& t, const TrameClavier& x, Decision& d);
// The frame after Tab scrolled past a group drawn only in part (a long list): the first control
// beyond it in the window, else the next stop after the window. `possible`: nothing decided yet.
bool suite_de_sortie(EtatTab& t, const TrameClavier& x, bool possible, Decision& d);
// Tab and Shift+Tab pressed in this frame (or a move waiting for a page scrolled a page): from the
// control the rules chose, else from the last click on no control (the control at or after the
// point clicked, a table entered on the cell clicked), else from the focus, the next control in
// reading order, a group one stop; past the last control drawn of a window that goes on and left
// part of itself undrawn there, or toward a control drawn beyond such a part (a capped list's link
// under rows out of view), the rest of that window first, and the window back where it stood
// when that held nothing new and the move lands on a control that was in view. A move toward a
// control in view scrolls nothing. `depuis` is set to the control the move went from.
void tabuler(EtatTab& t, const TrameClavier& x, Decision& d, ImGuiID& depuis);
// At the frame's end, once the focus moved to `focus` (`d` the decision applied).
void fin_tab(EtatTab& t, const TrameClavier& x, const Decision& d, ImGuiID focus);

}  // namespace kit_interne
