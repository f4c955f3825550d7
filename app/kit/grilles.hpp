#pragma once
// Grids and lists: the two-column grid of a form, the grid of records in an area that scrolls
// sideways, capped lists, and the bodies and boxes of drop-down lists.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/kit/base.hpp"

// ---- Tables of records ------------------------------------------------------------------

// The toolkit's table (same arguments) holding records, one a row: screen readers get a table
// of rows and cells. Tables that only lay a form out use the toolkit's own (readers see their
// contents without rows). End it with `fin_tableau` when it returns true.
bool debut_tableau(const char* id, int colonnes, ImGuiTableFlags options = 0, ImVec2 taille = ImVec2(0.f, 0.f),
                   float largeur_interieure = 0.f);
void fin_tableau();
// Starts the header row of such a table (the toolkit's next row, whose cells readers get as
// column headers).
void ligne_entete_tableau();
// The current cell of a table that only shows figures (a report's) can have the keyboard's focus:
// the table is one stop of Tab and the arrows move from cell to cell, so that a reader reads each
// cell with its row and column header. Called before the cell's contents are drawn; true when
// Enter was pressed on it (a list whose rows open a record opens the row's).
bool cellule_focalisable();
// The control just drawn in a cell of such a table (the link that opens its row) is one stop of
// Tab with the cells: the arrows go between them, and Tab leaves the whole table.
void controle_du_tableau();
// The rows of data of the current table of records drawn only in view by `clipper`, begun here
// on `lignes` items: the rows a reader may still hold are drawn too, out of view (the row the
// focus has just left, which the reader compares with the new one to say only what changed:
// "row 27", not the window, the panel and the table again).
//   ImGuiListClipper clipper;
//   decouper_lignes(clipper, lignes.size());
//   while (clipper.Step()) { for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) … }
void decouper_lignes(ImGuiListClipper& clipper, std::size_t lignes);

// ---- Two-column grid --------------------------------------------------------------------

// A two-column grid: labels in a first column as wide as its widest label, fields in the
// second, which takes the rest of the width (so its texts wrap). End it with ImGui::EndTable.
bool debut_grille(const char* id);
// Starts a row: the label in the first column, the cursor left in the second.
void ligne_grille(std::string_view texte);

// ---- Grid of label and field pairs ------------------------------------------------------
//
// A form of label and field pairs, two pairs a row (label, field, label, field) when the space
// holds them side by side, else one pair a row, so that no field runs out of its card in a
// narrow window. The pairs are given left, right, left, right…; the grid's identity is `id`
// whatever the number of columns, so a field keeps its focus when the window is resized.
//
//   const std::string_view gauche[] = {"Prénom", "Identifiant"}, droite[] = {"Nom", "Naissance"};
//   if (GrillePaires grille("grille", gauche, 220.f, droite, 249.f); grille) {
//     grille.paire("Prénom"); champ…;  grille.paire("Nom"); champ…;  …
//   }
class GrillePaires {
 public:
  // The labels of the left and of the right pairs, and the width of the widest field of each.
  GrillePaires(const char* id, std::span<const std::string_view> libelles_gauche, float champ_gauche,
               std::span<const std::string_view> libelles_droite, float champ_droite);
  ~GrillePaires();
  GrillePaires(const GrillePaires&) = delete;
  GrillePaires& operator=(const GrillePaires&) = delete;

  explicit operator bool() const { return ouverte_; }
  bool deux_par_rangee() const { return deux_par_rangee_; }
  // The next pair: its label, the cursor left in the cell of its field.
  void paire(std::string_view libelle);

 private:
  bool ouverte_ = false;
  bool deux_par_rangee_ = true;
  int paires_ = 0;
};

// ---- Grid in an area that scrolls sideways ----------------------------------------------
//
// A grid of records (the beneficiaries list, a card's enrolments) inside an area that scrolls
// horizontally: the columns share the width by their weights and never get narrower than their
// minimum; when the window is too narrow for the minimums, the area scrolls sideways instead of
// squeezing the columns. Rows have one fixed height, so the area is exactly as high as the
// header and the rows and the page keeps the vertical scrolling (the toolkit's list clipper
// works inside it). Cells cut their long texts with `texte_une_ligne` or `lien_saisi`.
//
//   const ColonneGrille colonnes[] = {{"Personne", 2.f, 160.f}, {"Accueil", 1.f, largeur_date}};
//   GrilleDefilante grille("zone-personnes", "grille-personnes", colonnes, n, ImGui::GetFrameHeight());
//   if (grille) {
//     grille.entete();
//     for (...) { grille.ligne(); ImGui::TableNextColumn(); ... }
//   }
struct ColonneGrille {
  const char* titre;  // the caption of the header row ("" for none)
  float poids;        // share of the width
  float minimum;      // the narrowest the column may get, in points (contents only)
};

class GrilleDefilante {
 public:
  // `hauteur_contenu`: the height of the tallest cell of a row (a button, a field).
  // `entete_propre`: the caller draws a header row of its own before the rows (captions of the
  // small size, in a row of `hauteur_entete()`) instead of `entete()`; the area leaves room for it.
  GrilleDefilante(const char* zone, const char* grille, std::span<const ColonneGrille> colonnes, std::size_t lignes,
                  float hauteur_contenu, ImGuiTableFlags options = ImGuiTableFlags_RowBg, bool entete_propre = false);
  ~GrilleDefilante();
  GrilleDefilante(const GrilleDefilante&) = delete;
  GrilleDefilante& operator=(const GrilleDefilante&) = delete;

  explicit operator bool() const { return ouverte_; }
  // The header row: each column's caption (`legende`). A grid whose columns all have an empty
  // caption has no header row: the area leaves no room for it and this draws nothing.
  void entete();
  // Starts a row of the fixed height.
  void ligne();

  // The height of the header row.
  static float hauteur_entete();
  // The width the columns need at least, spacing included.
  static float largeur_minimale(std::span<const ColonneGrille> colonnes);

 private:
  std::span<const ColonneGrille> colonnes_;
  const char* grille_ = nullptr;
  float hauteur_ligne_ = 0.f;
  bool zone_ = false;
  bool ouverte_ = false;
};

// Whether a grid drawn in this frame is still fitting its columns to their contents: the
// toolkit measures a new grid's cells in its first frames and lays it out from what it
// measured, so a grid that has just appeared is squeezed until the next frame is drawn. The
// frame loop asks for more frames while this holds (a few frames, not a busy loop).
bool grilles_en_ajustement();
// The same for anything laid out from the frame before: a grid's columns, or a window whose
// contents changed size (its scrollbars, its automatic size). The frame loop draws again before
// it waits for input, so that nothing stays half laid out at rest.
bool disposition_en_ajustement();

// ---- Capped list ------------------------------------------------------------------------

inline constexpr std::size_t LIGNES_LISTE_LIMITEE = 50;

// The lines a capped list draws: "•  {}" for each of the first 50 texts, then, when more
// remain, "… et {} autre(s).".
std::vector<std::string> lignes_liste_limitee(const std::vector<std::string>& textes);
// The same over `nombre` texts made on demand by `texte(i)`: only the 50 shown are made.
std::vector<std::string> lignes_liste_limitee(std::size_t nombre, const std::function<std::string(std::size_t)>& texte);

// "•  " and each of the first 50 texts, then "… et {} autre(s)." for the rest.
void liste_limitee(const std::vector<std::string>& textes);
void liste_limitee(std::size_t nombre, const std::function<std::string(std::size_t)>& texte);

// ---- Drop-down lists --------------------------------------------------------------------

// A selectable line under a fixed label (the toolkit's Selectable, same arguments): an entry of
// a drop-down list, a filter, a line of a chooser; true when clicked. Clicked inside a
// drop-down list, it closes the list.
bool ligne_choix(const char* etiquette, bool choisi, ImGuiSelectableFlags options = 0,
                 ImVec2 taille = ImVec2(0.f, 0.f));

// The toolkit's drop-down list under a fixed label, showing `apercu` while closed (same
// arguments as the toolkit's); its lines are drawn when it returns true, then `fin_liste`.
bool debut_liste(const char* etiquette, const char* apercu, ImGuiComboFlags options = 0);
void fin_liste();

// A selectable line (a drop-down list's entry, a chooser's row) showing a typed text whole,
// identified by `id`, in the current font; true when clicked (see "Typed texts in widgets" in
// textes.hpp).
bool ligne_choix_saisie(uint32_t id, std::string_view texte, bool choisi);

// Opens a drop-down list whose closed text is typed text: `id` is the list's fixed identifier
// ("##programme"), the width is set before it as for any drop-down. The text is cut with "…" to
// the box and shown whole on hover. Close it with `fin_liste` when it returns true.
bool debut_liste_saisie(const char* id, std::string_view apercu);

// Bodies of drop-down lists (the caller opens the combo box around them): one selectable line
// per value, the current one selected; choosing another value sets it and returns true.
template <class T, class Libelle>
bool liste_choix(std::span<const T> valeurs, T& courant, Libelle libelle) {
  bool change = false;
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    // Copied at once: the label may be a string the call returns, gone after the statement.
    const std::string etiquette(libelle(valeurs[i]));
    if (ligne_choix(etiquette.c_str(), valeurs[i] == courant) && !(valeurs[i] == courant)) {
      courant = valeurs[i];
      change = true;
    }
    ImGui::PopID();
  }
  return change;
}
// The same over an optional current value (none selects no line).
template <class T, class Libelle>
bool liste_choix(std::span<const T> valeurs, std::optional<T>& courant, Libelle libelle) {
  bool change = false;
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const bool choisi = courant && *courant == valeurs[i];
    const std::string etiquette(libelle(valeurs[i]));
    if (ligne_choix(etiquette.c_str(), choisi) && !choisi) {
      courant = valeurs[i];
      change = true;
    }
    ImGui::PopID();
  }
  return change;
}
// Enumeration codes (prescriber and prescription forms).
template <class T, class Libelle>
bool liste_choix_code(std::span<const T> valeurs, T& courant, Libelle libelle) {
  return liste_choix(valeurs, courant, libelle);
}
template <class T, class Libelle>
bool liste_choix_code(std::span<const T> valeurs, std::optional<T>& courant, Libelle libelle) {
  return liste_choix(valeurs, courant, libelle);
}
// 32-bit numbers (the lock delay).
template <class Libelle>
bool liste_choix_valeur(std::span<const uint32_t> valeurs, uint32_t& courant, Libelle libelle) {
  return liste_choix(valeurs, courant, libelle);
}
