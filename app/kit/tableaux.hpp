#pragma once
// Tables of records inside the kit, reader or not: how their rows are counted and numbered (header
// rows first, then every row of data by its item, those a list clipper does not draw included),
// where each table lay when it was last drawn, and what the keyboard keeps of its places in them
// (the row a table key takes the focus to, the rows a reader may still hold). The accessible
// records (`accessible`) and the keyboard (`clavier`) both go by this count.
#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

namespace kit_interne {

// ---- Counting the rows --------------------------------------------------------------------

// A table of records is being drawn, from just after the toolkit opened it (`t`) to just before
// it is closed. `lignes`: its rows of data, all `hauteur_ligne` high and drawn only in view (a list
// clipper), counted by its caller, with the height of its header row; -1: its rows are all drawn,
// or a list clipper drawing them counts them.
void ouvrir_compte_tableau(ImGuiTable* t, int lignes, float hauteur_ligne, float hauteur_entete);
// The current row of the table `t` is one of its header rows (they come first).
void compter_ligne_entete(ImGuiTable* t);
// Before its first row, the table `t` that has no header row drawn gives readers one of their
// own (row 0, drawn for nobody): its rows of data are numbered from 1. False when it cannot (not
// a table of records, or a row already made).
bool compter_entete_pour_lecteurs(ImGuiTable* t);

// A table of records as its last drawing left it (the keyboard moves in it from there).
struct GeometrieTableau {
  int lignes = 0;          // every row, header rows and rows out of view included
  int lignes_entete = 0;   // the first rows
  int colonnes = 0;
  float pas = 0.f;         // rows of data of one height, drawn only in view: that height; else 0
  float y0 = 0.f;          // where the first row of data starts, below the table's top
  float haut = 0.f;        // the table's top, in the screen's coordinates of that drawing
  ImGuiID fenetre = 0;     // the window its rows are drawn in
  int trame = -1;          // the toolkit's frame of that drawing
};
// The table being drawn last opened is closed: its drawing is kept (`geometrie_tableau`) and
// returned; nullptr when none was open.
const GeometrieTableau* fermer_compte_tableau();
// The last drawing of the table `id`, or nullptr.
const GeometrieTableau* geometrie_tableau(ImGuiID id);

// The index of the toolkit's current row of a table opened by `ouvrir_compte_tableau` among
// all its rows, header rows first, those out of view included: a row drawn by a list clipper is
// numbered by its item, not by its place among the rows drawn. Any other table: its toolkit row.
int ligne_du_tableau(const ImGuiTable* t);

// ---- The keyboard's places in tables ------------------------------------------------------

// The control a table key takes the focus to, drawn in view in this frame (0: none): readers are
// told it has the focus from this frame's records on, while the row the focus leaves is still
// drawn; the toolkit's focus moves to it at the frame's end.
ImGuiID focus_atteint_dans_la_trame();
// The rows of data of the table `tableau` (their items, from 0) that had the focus a moment ago
// while a reader listens: drawn out of view all the same, so that the object a reader still holds
// as its focus is there when it reads the next one (at most a few seconds, the latest rows).
std::vector<int> lignes_retenues(ImGuiID tableau);
// The control `id`, just noted, is at that place of its table (drawn outside the table: a table
// out of view stands for its first cell).
void place_dans_le_tableau(ImGuiID id, int ligne, int colonne);

}  // namespace kit_interne
