#pragma once
// What the keyboard (clavier.cpp) shares with the files of its rules (clavier_modales,
// clavier_pages, clavier_actions, clavier_tab, tableaux): the controls of a frame, the keys the
// kit takes from the toolkit, and what a rule decides at a frame's end. Never included outside
// app/kit/.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace kit_interne {

// ---- The controls of a frame ------------------------------------------------------------------

// A control of the frame, in the order it was drawn.
struct Controle {
  ImGuiID id = 0;
  ImGuiWindow* fenetre = nullptr;
  ImRect rect;
  bool champ = false;  // a text field: it takes the keyboard when focused
  ImGuiID groupe = 0;  // the cells of one table: one stop of Tab
  bool choisi = false;   // the member of its group Tab enters on
  bool fleches = false;  // its group's arrows are the kit's (radio buttons)
  // Drawn in a table: the table, and the cell it is drawn in: its row among all the table's rows
  // (`ligne_du_tableau`: in a long list drawn only in view, the record's rank, not its place among
  // the rows drawn) and its column; -1 elsewhere.
  ImGuiID tableau = 0;
  int ligne = -1;
  int colonne = -1;
  int rang = 0;  // its rank among the controls drawn in its cell ("Retirer" after "Terminer": 1)
  // One of a row's own controls (its link, its buttons) in the table's group, not a cell.
  bool joint = false;
  // Stands for a table not drawn in this frame (out of view): Tab there brings it into view.
  bool hors_vue = false;
  // A check box or a radio button: Return or Space on it changes what it holds (or, a radio button
  // already chosen, does nothing).
  bool choix = false;
};

// A control with its place in a table's group, which the table keys and Tab back into the table
// go by (a control drawn in a table that is not one stop of Tab has none).
inline bool a_sa_place(const Controle& c) { return c.groupe != 0 && c.ligne >= 0; }

inline const Controle* trouver(const std::vector<Controle>& controles, ImGuiID id) {
  for (const Controle& c : controles) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// `c` lies inside the window `racine` or one of its children (anywhere when null).
bool dans(const Controle& c, const ImGuiWindow* racine);
// The first control inside `racine` (every control when null); the first field when asked.
const Controle* premier(const std::vector<Controle>& controles, const ImGuiWindow* racine, bool champ);
// The first control of the screen's area `zone` whole in view where the page is (its first
// control when the page is at its top); when none is whole in view (a page that ends with text),
// the one nearest to the view, to be brought into it (of those above it, the last: the nearest in
// reading order). `sans_choix`: of the controls that are no choice (`Controle::choix`) when the
// screen has one.
const Controle* premier_en_vue(const std::vector<Controle>& controles, const ImGuiWindow* zone, bool sans_choix = false);
// The control drawn in place of `parti`, a control of the frame before that is gone (its row
// removed): in its table, the control of its column and rank in the cell nearest to where it lay;
// elsewhere, the control after the nearest one before it that is still drawn in `zone`. Null when
// none is.
const Controle* a_la_place_de(const std::vector<Controle>& controles, const std::vector<Controle>& precedents,
                              ImGuiID parti, const ImGuiWindow* zone);
// The control lies whole inside what its window and every window around it show.
bool en_vue(const Controle& c);
// Nothing of the control lies inside what its window and every window around it show.
bool hors_de_vue(const Controle& c);
// The innermost window around `c` (up to the screen's area) that can still scroll in direction
// `sens`, or null.
ImGuiWindow* defilable_autour(const Controle& c, int sens, const ImGuiWindow* zone);
// The innermost window around `c`, up to `zone`, that scrolls up and down (or null).
ImGuiWindow* fenetre_defilante(const Controle& c, const ImGuiWindow* zone);

// The control with the keyboard: the field being edited, else the toolkit's focus.
ImGuiID focus_actuel();
// A text field takes what is typed.
bool edite(ImGuiID id);
// The toolkit's key pressed in this frame (not a repeat).
bool touche_pressee(ImGuiKey touche);

// ---- Keys the kit takes from the toolkit ------------------------------------------------------

// A key the kit takes from the toolkit while it acts on it, with its own repeat.
struct ToucheTenue {
  bool tenue = false;
  float duree = 0.f;
  bool cachee = false;  // hidden from the toolkit for this frame, given back at its end
};
// The key of the toolkit's `touche` in the window's keys, or -1.
int index_touche(ImGuiKey touche);
// A key the kit reads itself: true on its press and on each of its repeats.
bool tenir(ToucheTenue& t, bool bas);
// The key hidden from the toolkit for this frame (the kit acts on it), given back at its end.
void cacher(ToucheTenue& t, int index);

// The keys of `touches` read by the kit, hidden from the toolkit while `prises`: the index of the
// one pressed (or repeated) in this frame, or -1.
template <std::size_t N>
int prendre(ToucheTenue (&tenues)[N], const ImGuiKey (&touches)[N], bool prises) {
  int presse = -1;
  for (std::size_t k = 0; k < N; ++k) {
    const int i = index_touche(touches[k]);
    if (i < 0) continue;
    const bool p = tenir(tenues[k], GImGui->IO.KeysDown[i]);
    if (!prises || !tenues[k].tenue) continue;
    cacher(tenues[k], i);
    if (p) presse = static_cast<int>(k);
  }
  return presse;
}

// At the frame's end: the keys hidden from the toolkit are given back as they are.
template <std::size_t N>
void rendre(ToucheTenue (&tenues)[N], const ImGuiKey (&touches)[N]) {
  for (std::size_t k = 0; k < N; ++k) {
    if (!tenues[k].cachee) continue;
    tenues[k].cachee = false;
    if (const int i = index_touche(touches[k]); i >= 0) GImGui->IO.KeysDown[i] = tenues[k].tenue;
  }
}

// A part of a window left undrawn in a frame (`noter_non_dessine`): where it lies, and where it
// comes in reading order (`rang`: the number of controls drawn in the frame before it).
struct PartieNonDessinee {
  ImGuiWindow* fenetre = nullptr;
  ImRect rect;
  std::size_t rang = 0;
};

// ---- Where the focus goes at a frame's end ----------------------------------------------------

// The frame as the rules see it once everything of it is drawn.
struct TrameClavier {
  const std::vector<Controle>& controles;   // drawn in this frame, in order
  const std::vector<Controle>& precedents;  // drawn in the frame before
  ImGuiWindow* zone = nullptr;    // the screen's area
  ImGuiWindow* dedans = nullptr;  // the window the focus is kept in (a modal window, an open list)
  bool modale = false;            // a modal window is drawn in this frame
  ImGuiID avant = 0;              // the focus the frame before left
  bool saisie = false;            // a field drawn in this frame takes what is typed
  int sens_tab = 0;               // Tab (+1) or Shift+Tab (-1) pressed in this frame, else 0
  // What the moves under way came to in this frame (each goes on whichever rule decides): the
  // control a closed screen's opener is, found again (or still looked for); a table key's place
  // drawn now; the first or last control of a page at its edge (or the edge still waited for).
  const Controle* retour = nullptr;
  bool attente_retour = false;
  const Controle* place_de_tableau = nullptr;
  const Controle* bord = nullptr;
  bool attente_bord = false;
  bool bord_hors_vue = false;  // no control lies whole in view at that edge: the page stays there
  // The parts of windows left undrawn in this frame (`noter_non_dessine`).
  const std::vector<PartieNonDessinee>* non_dessines = nullptr;
};

// Where a rule puts the focus: on `cible` (null: it stays where it is), with its ring
// (`montrer`), brought into view (`defiler`); a field `au_repos` is focused without taking the
// keyboard yet: Return or Space opens it, typing nothing (`espace_ouvre_le_champ` in clavier.cpp).
struct Decision {
  const Controle* cible = nullptr;
  bool montrer = false;
  bool defiler = false;
  bool au_repos = false;
};

// Where a rule that has nothing closer to go by puts the focus: the screen's first control whole
// in view where the page is (`premier_en_vue`), brought in when none is, never a control far out
// of view.
void premier_montre(const TrameClavier& t, Decision& d);

}  // namespace kit_interne
