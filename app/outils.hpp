#pragma once
// The shared inputs and widgets every screen is drawn with, and the rules behind them. The
// rules come first, apart from the drawing, so that tests call them without a window: what a
// date field shows and accepts, the lines of a capped list, the free-text warnings, the text
// of a deadline badge, and the percent-encoding of mailto links.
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

// ---- mailto links -----------------------------------------------------------------------

// Percent-encoding of the UTF-8 bytes: letters, digits and "-._~" are kept, every other byte
// becomes "%" and two upper-case hexadecimal digits.
std::string encoder_url(std::string_view texte);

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

// ---- Inputs and choice lists ------------------------------------------------------------

// A date field, 124 × 28, editing an optional date in place. It keeps the text typed per
// field identity: typing "5/3/2024" or "2024-03-05" sets the date; an unreadable text turns
// red and goes back to the date when the field is left; erasing clears the date.
struct ResultatChampDate {
  bool change = false;  // the date changed this frame
  Interaction reponse;
};
ResultatChampDate champ_date(std::string_view id, std::optional<Date>& date);
ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<Date>& date);
ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second,
                             std::optional<Date>& date);

// Muted secondary text at 13 points, wrapping.
Interaction texte_discret(std::string_view texte);

// "•  " and each of the first 50 texts, then "… et {} autre(s)." for the rest.
void liste_limitee(const std::vector<std::string>& textes);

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
// A frameless button whose text is 13 points in the link colour.
Interaction bouton_lien(std::string_view texte);
// A single-line field of the given width, 28 high, showing the hint while it is empty.
Interaction champ_texte_indice(std::string_view id, std::string& texte, float largeur, std::string_view indice);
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
