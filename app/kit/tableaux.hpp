#pragma once
// Tables of records inside the kit, reader or not: how their rows are counted and numbered (header
// rows first, then every row of data by its item, those a list clipper does not draw included),
// where each table lay when it was last drawn, and the keyboard in them (its places, the rows a
// reader may still hold, the table keys), kept per toolkit context beside that drawing. The
// accessible records (`accessible`) and the keyboard (`clavier`) both go by this count.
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
// The last drawing of the table `id` in the current context, or nullptr.
const GeometrieTableau* geometrie_tableau(ImGuiID id);

// The index of the toolkit's current row of a table opened by `ouvrir_compte_tableau` among
// all its rows, header rows first, those out of view included: a row drawn by a list clipper is
// numbered by its item, not by its place among the rows drawn. Any other table: its toolkit row.
int ligne_du_tableau(const ImGuiTable* t);

// ---- What readers are told of the keyboard in tables -----------------------------------------

// The control a table key takes the focus to, drawn in view in this frame (0: none): readers are
// told it has the focus from this frame's records on, while the row the focus leaves is still
// drawn; the toolkit's focus moves to it at the frame's end.
ImGuiID focus_atteint_dans_la_trame();
// The rows of data of the table `tableau` (their items, from 0) that had the focus a moment ago
// while a reader listens: drawn out of view all the same, so that the object a reader still holds
// as its focus is there when it reads the next one (at most a few seconds, the latest rows).
std::vector<int> lignes_retenues(ImGuiID tableau);
// A reader may hold a row of the table `tableau`: the focus is in it (the frame before left it
// there), or left one of its rows a moment ago (`lignes_retenues`).
bool tableau_tenu(ImGuiID tableau);

// ---- The keyboard in tables (for clavier.cpp) -------------------------------------------------

struct Controle;
struct TrameClavier;
struct Decision;

// A control drawn in a cell of a table, about to join `controles` (this frame's): its table and
// cell. A table whose cells take the focus is one stop of Tab with every control drawn in it.
void placer_dans_tableau(std::vector<Controle>& controles, Controle& c);
// The control `c`, just drawn, is where a table key takes the focus, in view: it has it for
// readers from this frame on.
void atteindre_en_dessinant(const Controle& c, const ImGuiWindow* zone);

// What the table keys do at a frame's start, the focus on `ici` (a control of the frame before,
// `avant`, or null), no drop-down list nor modal window open (`libre`).
struct TouchesDeTableau {
  bool tableau = false;  // `ici` is in a table drawn in the frame before: its keys are the table's
  int page = -1;         // PageUp (0) or PageDown (1) on its first or last row: the screen scrolls
  int bord = -1;         // Ctrl+Home (0) on its first row, Ctrl+End (1) on its last: the page's edge
  bool fleches = false;  // the arrows are the kit's in this frame
};
TouchesDeTableau touches_de_tableau(const std::vector<Controle>& avant, const Controle* ici, bool libre,
                                    const ImGuiWindow* zone);
// An arrow (`fleche`: Left, Right, Up, Down) the kit took on `ici` (`touches_de_tableau`): Left and
// Right along the row, Up and Down to the same column and the same control of the cell in the row
// above or below, a row out of view scrolled in first; at the table's edge, nothing.
void fleche_de_tableau(const std::vector<Controle>& avant, const Controle& ici, int fleche, const ImGuiWindow* zone);
void rendre_touches_de_tableau();
// A table key's move is under way (its row not drawn yet).
bool tableau_en_cours();

// At the frame's end: the control a table key (or Tab back into a table) was taking the focus to,
// once drawn in view (null while its row is scrolled in).
const Controle* avancer_vers_la_place(const std::vector<Controle>& controles, const ImGuiWindow* zone);
// The table `tableau`'s cells took the focus when it was last drawn (one stop of Tab), or it was
// never drawn.
bool tableau_focalisable(ImGuiID tableau);
// Tab into a table's group lands where the group was left (nullptr: at the next frame's end); a
// table not drawn (`Controle::hors_vue`) is brought into view and entered on that place, else on
// its first row of data.
const Controle* entree_de_tableau(const std::vector<Controle>& controles, const Controle& cible, ImGuiID depuis);
// The focused control `c`, in its table's group (among `controles`, this frame's), is the place
// Tab comes back to.
void noter_place(const std::vector<Controle>& controles, const Controle& c);
// What to bring into view to show the control `c`: its rectangle, and for a control of a table's
// first row of data the header row above it too (a table scrolled in shows what its columns
// are, whichever way it came in: Shift+Tab from below, Ctrl+Home, an action's focus).
ImRect rectangle_a_montrer(const Controle& c);
// The focus left a row of a table (`avant`, the control that had it) for `focus`.
void retenir_ligne_quittee(ImGuiID avant, ImGuiID focus, const std::vector<Controle>& controles,
                           const std::vector<Controle>& precedents);

// ---- Rules (clavier.cpp keeps their order) -------------------------------------------------

// A table key's place (or an arrow's), its row drawn now: the focus there, in view.
bool place_de_tableau(const TrameClavier& t, Decision& d);

}  // namespace kit_interne
