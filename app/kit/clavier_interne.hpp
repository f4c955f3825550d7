#pragma once
// What the keyboard (clavier.cpp) and its moves in tables (tableaux.cpp) share: the controls of a
// frame, and the keyboard's state in tables. Never included outside app/kit/.
#include <imgui.h>
#include <imgui_internal.h>

#include <unordered_map>
#include <vector>

#include "app/kit/tableaux.hpp"

namespace kit_interne {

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
  // One of a row's own controls (its link, its buttons) in the table's group, not a cell.
  bool joint = false;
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

// A row of data of a table that had the focus a moment ago: a reader may still hold it.
struct LigneRetenue {
  ImGuiID tableau = 0;
  int donnee = 0;       // its item among the rows of data
  double depuis = 0.0;  // when the focus left it (the toolkit's clock)
};

// A place in a table: the focus is on its way there (a row out of view, scrolled in first), or
// was last there.
struct PlaceTableau {
  ImGuiID tableau = 0;
  int ligne = -1;
  int colonne = -1;
  int trames = 0;  // frames left to wait for it
  bool defilee = false;  // its control, drawn out of view, was scrolled into view
  ImGuiID atteint = 0;   // its control, which took the focus as it was drawn in view
};

// The keyboard's state in tables, one per toolkit context (kept with the keyboard's).
struct ClavierTableaux {
  // The tables of this frame whose cells take the focus (each one stop of Tab).
  std::vector<ImGuiID> de_la_trame;
  // A move in a table to a place whose control is not drawn yet, and the place each table's
  // group was last left from.
  PlaceTableau vers_tableau;
  std::unordered_map<ImGuiID, PlaceTableau> places_tableaux;
  // The rows of tables the focus left a moment ago, while a reader listens.
  std::vector<LigneRetenue> lignes_retenues;
};

// The keyboard's state of the current toolkit context (clavier.cpp): its tables, the controls of
// the frame being drawn, the screen's area.
ClavierTableaux& tableaux_du_clavier();
std::vector<Controle>& controles_du_clavier();
ImGuiWindow* zone_du_clavier();

// ---- Moves in tables (tableaux.cpp) -----------------------------------------------------------

// A control drawn in a cell of a table, about to join `controles` (this frame's): its table and
// cell. A table whose cells take the focus is one stop of Tab with every control drawn in it.
void placer_dans_tableau(ClavierTableaux& t, std::vector<Controle>& controles, Controle& c);
// The control `c`, just drawn, is where a table key takes the focus, in view: it has it for
// readers from this frame on.
void atteindre_en_dessinant(ClavierTableaux& t, const Controle& c, const ImGuiWindow* zone);
// Home, End, PageUp or PageDown (`touche` 0 to 3) on `ici`, a control of a table drawn in the
// frame before (`avant`): false when the focus has nowhere to go.
bool touche_de_tableau(ClavierTableaux& t, const std::vector<Controle>& avant, const Controle& ici,
                       const GeometrieTableau& geo, int touche, const ImGuiWindow* zone);
// The focused control of a table lies out of its window's view.
bool hors_de_la_vue(const Controle& c, const ImGuiWindow* zone);
// An arrow (`fleche`: Left, Right, Up, Down) on a row scrolled out of view.
void fleche_hors_de_la_vue(ClavierTableaux& t, const std::vector<Controle>& avant, const Controle& ici,
                           const GeometrieTableau& geo, int fleche);
// At the frame's end: the control a table key was taking the focus to, once drawn in view.
const Controle* place_atteinte(ClavierTableaux& t, const std::vector<Controle>& controles, const ImGuiWindow* zone);
// An arrow took the focus out of a table: back to where it was (or nullptr).
const Controle* fleche_hors_du_tableau(const std::vector<Controle>& precedents, const std::vector<Controle>& controles,
                                       ImGuiID avant);
// Tab into a table's group lands where the group was left (nullptr: at the next frame's end).
const Controle* entree_de_tableau(ClavierTableaux& t, const std::vector<Controle>& controles, const Controle& cible,
                                  ImGuiID depuis);
// The focused control `c`, in its table's group, is the place Tab comes back to.
void noter_place(ClavierTableaux& t, const Controle& c);
// The focus left a row of a table (`avant`, the control that had it) for `focus`.
void retenir_ligne_quittee(ClavierTableaux& t, ImGuiID avant, ImGuiID focus, const std::vector<Controle>& controles,
                           const std::vector<Controle>& precedents);

}  // namespace kit_interne
