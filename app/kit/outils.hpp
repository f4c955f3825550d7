#pragma once
// The shared inputs and widgets every screen is drawn with, and the rules behind them. The
// rules come first, apart from the drawing, so that tests call them without a window: what a
// date field shows and accepts, the lines of a capped list, the free-text warnings, and the
// text of a deadline badge.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/texte/dates.hpp"
#include "noyau/suivi/echeances.hpp"

// ---- Date field -------------------------------------------------------------------------

// What a date field keeps between frames, per field identity: the text as the user left it
// and the date that text was made for (or last read as).
struct SaisieDate {
  std::string texte;
  std::optional<Date> date;
};

// The text to show this frame: the remembered text while the date is still the one it was
// made for, else the date written "%d/%m/%Y" (empty without a date). A date changed by the
// caller therefore replaces whatever was being typed.
std::string texte_champ_date(const SaisieDate* memoire, const std::optional<Date>& date);

// A text that is neither empty (once trimmed) nor readable as a date.
bool texte_date_invalide(std::string_view texte);

// The user changed the text: an empty text clears the date, a readable one replaces it.
// Returns true when the date changed. A text still being typed leaves the date alone.
bool lire_texte_date(std::string_view texte, std::optional<Date>& date);

// Leaving a field whose text did not read: the text goes back to the current date.
void restaurer_texte_date(std::string& texte, const std::optional<Date>& date);

// What a date field does once the toolkit has edited `texte` this frame: reads a changed
// text, and restores the text of the date when the field is left while its text (as shown
// before the edit) did not read. Returns true when the date changed.
bool apres_edition_champ_date(std::string& texte, bool invalide_avant, bool texte_modifie, bool focus_perdu,
                              std::optional<Date>& date);

// ---- Capped list ------------------------------------------------------------------------

inline constexpr std::size_t LIGNES_LISTE_LIMITEE = 50;

// The lines a capped list draws: "•  {}" for each of the first 50 texts, then, when more
// remain, "… et {} autre(s).".
std::vector<std::string> lignes_liste_limitee(const std::vector<std::string>& textes);
// The same over `nombre` texts made on demand by `texte(i)`: only the 50 shown are made.
std::vector<std::string> lignes_liste_limitee(std::size_t nombre, const std::function<std::string(std::size_t)>& texte);

// ---- Free-text warning ------------------------------------------------------------------

inline constexpr std::string_view AVERTISSEMENT_NUMERO_SECU =
    "Ce texte contient un numéro de sécurité sociale : Dozar Kavel n'en a pas besoin, retirez-le.";
inline constexpr std::string_view AVERTISSEMENT_DIAGNOSTIC =
    "Ce texte semble contenir un diagnostic : les pathologies se choisissent dans la liste de la "
    "fiche, jamais en texte libre.";

// The warning lines to show under a free-text field, in order: the social-security line,
// then the diagnosis line. The text itself is never changed.
std::vector<std::string_view> avertissements_texte_libre(std::string_view texte);

// ---- Deadline badge ---------------------------------------------------------------------

// The text of a deadline occurrence's badge: "Fait le {}", "Sans objet", "En retard",
// "Aujourd'hui" or "Dans {} jour{}", "À venir", "Date à fixer". The day count uses `aujourdhui`;
// the state itself was fixed when the occurrences were computed.
std::string texte_pastille_relance(const EcheanceAnnee& echeance, Date aujourdhui);

// =========================================================================================
// Widgets. Each is a free function drawn in the current window of the toolkit, with the
// colours of the theme in force; none keeps state between frames except the date field's
// text. Identifiers: widgets that need one derive it from their label or from the id given,
// under the caller's ID stack (push an id around repeated rows).
// =========================================================================================

// What the toolkit tells of a widget this frame.
struct Interaction {
  bool clique = false;      // activated (clicked, or Enter on a focused button)
  bool survole = false;     // under the pointer
  bool modifie = false;     // its value changed
  bool actif = false;       // being edited or held
  bool desactive = false;   // stopped being edited or held this frame
  bool entree = false;      // a single-line field left with the Enter key
};

// The response of the last drawn item; `clique` is what the widget itself reported.
Interaction interaction_element(bool clique);

// Limits the width of what is drawn from the current cursor on (wrapping, full-width frames
// and fields) until the object goes out of scope.
class LimiteLargeur {
 public:
  explicit LimiteLargeur(float largeur);
  ~LimiteLargeur();
  LimiteLargeur(const LimiteLargeur&) = delete;
  LimiteLargeur& operator=(const LimiteLargeur&) = delete;

 private:
  float travail_;
  float contenu_;
};

// A vertical space of `points` between the previous widget and the next.
void espace(float points);

// A wrapped label in a colour, a size and a family (the body style when no font is given).
Interaction texte_colore(std::string_view texte, ImU32 couleur, ImFont* police = nullptr);

// An ordinary label in the text colour, on one line (for the first column of a grid).
void libelle(std::string_view texte);

// A two-column grid: labels in a first column as wide as its widest label, fields in the
// second, which takes the rest of the width (so its texts wrap). End it with ImGui::EndTable.
bool debut_grille(const char* id);
// Starts a row: the label in the first column, the cursor left in the second.
void ligne_grille(std::string_view texte);

// ---- Typed texts in widgets -------------------------------------------------------------
//
// A text typed by a user (a person's or a programme's name, a partner, a file name…) is never
// handed to the toolkit as a widget label: a label hides whatever follows "##" ("Zoé##1" would
// show "Zoé") and is the widget's identity, so two persons of the same name would share one
// widget (hover and clicks landing on the wrong one). The widgets below take the identifier of
// the record shown (its `id`) as their identity, under the caller's ID stack, and draw the
// text whole; where the text has to fit a width it ends with "…" and shows whole on hover.
// Use them for every typed text drawn as a link, a line of a list or the closed text of a
// drop-down list; fixed texts of the program keep the ordinary widgets.

// The text cut to fit `largeur` points in that font at that size, ending with "…" (U+2026);
// the text itself when it fits. Cuts between characters, never inside one, and drops the
// blanks before the "…".
std::string texte_coupe(std::string_view texte, ImFont* police, float taille, float largeur);

// A frameless link showing a typed text, identified by `id`. With `largeur_max` > 0 a longer
// text is cut with "…" and shown whole on hover (above `infobulle`, when one is given).
Interaction lien_saisi(uint32_t id, std::string_view texte, ImFont* police, ImU32 couleur,
                       const char* infobulle = nullptr, float largeur_max = 0.f);

// A selectable line (a drop-down list's entry, a chooser's row) showing a typed text whole,
// identified by `id`, in the current font; true when clicked.
bool ligne_choix_saisie(uint32_t id, std::string_view texte, bool choisi);

// Opens a drop-down list whose closed text is typed text: `id` is the list's fixed identifier
// ("##programme"), the width is set before it as for any drop-down. The text is cut with "…" to
// the box and shown whole on hover. Close it with ImGui::EndCombo when it returns true.
bool debut_liste_saisie(const char* id, std::string_view apercu);

// A text on one line in a font (the body one when none is given) and a colour, cut with "…"
// to `largeur` (the width left on the line when 0) and shown whole on hover. For the cells of
// a grid, where a long text must not run into the next column.
Interaction texte_une_ligne(std::string_view texte, ImU32 couleur, ImFont* police = nullptr, float largeur = 0.f);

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
  GrilleDefilante(const char* zone, const char* grille, std::span<const ColonneGrille> colonnes, std::size_t lignes,
                  float hauteur_contenu, ImGuiTableFlags options = ImGuiTableFlags_RowBg);
  ~GrilleDefilante();
  GrilleDefilante(const GrilleDefilante&) = delete;
  GrilleDefilante& operator=(const GrilleDefilante&) = delete;

  explicit operator bool() const { return ouverte_; }
  // The header row: each column's caption (`legende`). A grid whose columns all have an empty
  // caption has no header row: the area leaves no room for it and this draws nothing.
  void entete();
  // Starts a row of the fixed height.
  void ligne();

  // The width the columns need at least, spacing included.
  static float largeur_minimale(std::span<const ColonneGrille> colonnes);

 private:
  std::span<const ColonneGrille> colonnes_;
  float hauteur_ligne_ = 0.f;
  bool zone_ = false;
  bool ouverte_ = false;
};

// Whether a grid drawn in this frame is still fitting its columns to their contents: the
// toolkit measures a new grid's cells in its first frames and lays it out from what it
// measured, so a grid that has just appeared is squeezed until the next frame is drawn. The
// frame loop asks for more frames while this holds (a few frames, not a busy loop).
bool grilles_en_ajustement();

// ---- Typed texts not taken --------------------------------------------------------------
//
// A date or a birth typed in a form that cannot be read is not taken: the field turns red,
// says under it the form it expects, and goes back to the stored value when it is left. That
// moment is noted here with the field's name, and the frame loop puts the notes into the
// message bar after the screen is drawn, so that the user learns that the text was dropped
// (joined to the message of the same frame, such as a person just added without it).
struct SaisieRejetee {
  std::string champ;  // the field's caption; empty when the caller gave none
  std::string texte;  // what was typed
  std::string forme;  // the expected form
};
void noter_saisie_rejetee(std::string_view champ, std::string_view texte, std::string_view forme);
// The notes since the last call, in order, for the toolkit context in use.
std::vector<SaisieRejetee> prendre_saisies_rejetees();
// "Naissance : « 2027 » n'a pas été pris en compte (forme attendue : jj/mm/aaaa, ou l'année
// seule)." for each note, joined by a blank.
std::string message_saisies_rejetees(const std::vector<SaisieRejetee>& saisies);

// ---- Inputs and choice lists ------------------------------------------------------------

// A date field, 124 × 28, editing an optional date in place. It keeps the text typed per
// field identity: typing "5/3/2024" or "2024-03-05" sets the date; erasing clears the date. An
// unreadable text turns red with the expected form under the field, and goes back to the date
// when the field is left; `nom` (the field's caption, "Date d'accueil") then names it in the
// message bar (see "Typed texts not taken" below).
struct ResultatChampDate {
  bool change = false;  // the date changed this frame
  Interaction reponse;
};
ResultatChampDate champ_date(std::string_view id, std::optional<Date>& date, std::string_view nom = {});
ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<Date>& date,
                             std::string_view nom = {});
ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second,
                             std::optional<Date>& date, std::string_view nom = {});

// The expected forms said under a field whose text does not read.
inline constexpr std::string_view FORME_DATE = "jj/mm/aaaa";
inline constexpr std::string_view FORME_NAISSANCE = "jj/mm/aaaa, ou l'année seule";
// The red line "Forme attendue : {}" under the field just drawn, floating over what lies
// below it (the page does not move when it comes and goes).
void forme_attendue(std::string_view forme);

// Muted secondary text at 13 points, wrapping.
Interaction texte_discret(std::string_view texte);

// "•  " and each of the first 50 texts, then "… et {} autre(s)." for the rest.
void liste_limitee(const std::vector<std::string>& textes);
void liste_limitee(std::size_t nombre, const std::function<std::string(std::size_t)>& texte);

// A collapsible section whose title may be typed text (drawn whole, never read as a label) and
// whose identity is `id` alone, whatever its title. It opens at its first display when
// `ouverte_au_depart`; afterwards it keeps the state the user gives it. True while open.
bool section_repliable(const char* id, std::string_view titre, bool ouverte_au_depart);

// Bodies of drop-down lists (the caller opens the combo box around them): one selectable line
// per value, the current one selected; choosing another value sets it and returns true.
template <class T, class Libelle>
bool liste_choix(std::span<const T> valeurs, T& courant, Libelle libelle) {
  bool change = false;
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const std::string_view texte = libelle(valeurs[i]);
    const std::string etiquette(texte);
    if (ImGui::Selectable(etiquette.c_str(), valeurs[i] == courant) && !(valeurs[i] == courant)) {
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
    if (ImGui::Selectable(etiquette.c_str(), choisi) && !choisi) {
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

// ---- Headings, buttons and frames -------------------------------------------------------

// A section heading: 18 points, the bold family.
void titre_section(std::string_view texte);
// A page header: the kicker "( {} )" in the link colour, then the title at 34 points.
void entete_page(std::string_view surtitre, std::string_view titre);
// A frameless button showing a fixed text of the program in a font and a colour, identified by
// its label as a toolkit button is (what follows "##" is not shown). Its text is never clipped
// by its own rectangle, wherever the rectangle starts.
Interaction bouton_sans_cadre(std::string_view texte, ImFont* police, ImU32 couleur);
// A frameless button whose text is 13 points in the link colour.
Interaction bouton_lien(std::string_view texte);
// A single-line field of the given width, 28 high (or `hauteur`), showing the hint while it is
// empty.
Interaction champ_texte_indice(std::string_view id, std::string& texte, float largeur, std::string_view indice,
                               float hauteur = 28.f);
// The frameless red "Retirer" of a row; true on the frame it is clicked.
bool bouton_retirer_ligne();
// The filled accent button (bold text, at least 34 high).
Interaction bouton_principal(std::string_view texte);
// The soft button (link-coloured text on the accent tint, at least 32 high).
Interaction bouton_secondaire(std::string_view texte);
// The free-text warnings of a field, under it, in red at 12.5 points.
void avertir_texte_libre(std::string_view texte);
// A caption at 12.5 points, muted.
Interaction legende(std::string_view texte);

// A card: a rounded frame as wide as the space, with its title, an optional caption, and the
// content drawn by `contenu`; 12 points of space follow it.
void carte(std::string_view titre, std::optional<std::string_view> sous_titre, const std::function<void()>& contenu);

// A panel: a frame filled with `fond`, with an inner margin of 20 on every side and corners
// rounded by 16, no outline, as wide as the space, holding what `contenu` draws.
void panneau(ImU32 fond, const std::function<void()>& contenu);

// A callout: the text in a rounded frame of the given colours, as wide as the space.
Interaction encadre(ImU32 fond, ImU32 encre, std::string_view texte);

// A pill-shaped badge; its rectangle only senses hovering.
Interaction pastille(std::string_view texte, ImU32 fond, ImU32 encre);

// The badge of a deadline occurrence's state, in that state's colours.
Interaction pastille_relance(const EcheanceAnnee& echeance, Date aujourdhui);

// A key figure: the value in bold at 17 points, its caption under it.
void chiffre_cle(std::string_view valeur, std::string_view legende_chiffre);
