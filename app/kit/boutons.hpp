#pragma once
// Buttons and links: the filled and soft buttons, frameless buttons and links, the red
// "Retirer" of a row, and the link showing a typed text.
#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "app/kit/accessible.hpp"
#include "app/kit/base.hpp"

// The filled accent button (bold text, at least 34 high).
// `nom`, when given, names the button for readers in place of its text (a text of signs, "‹").
Interaction bouton_principal(std::string_view texte, std::string_view nom = {});
// The soft button (link-coloured text on the accent tint, at least 32 high).
Interaction bouton_secondaire(std::string_view texte, std::string_view nom = {});
// A frameless button showing a fixed text of the program in a font and a colour, identified by
// its label as a toolkit button is (what follows "##" is not shown). Its text is never clipped
// by its own rectangle, wherever the rectangle starts. `aide` is its hover text, told to screen
// readers (the caller shows it).
Interaction bouton_sans_cadre(std::string_view texte, ImFont* police, ImU32 couleur, std::string_view aide = {});
// A frameless button whose text is 13 points in the link colour.
Interaction bouton_lien(std::string_view texte);
// The frameless red "Retirer" of a row; true on the frame it is clicked.
bool bouton_retirer_ligne();

// The toolkit's ordinary button (its label, its size as the toolkit takes it), with its hover
// text when `aide` is given; true on the frame it is clicked.
bool bouton(const char* etiquette, ImVec2 taille = ImVec2(0.f, 0.f), const char* aide = nullptr);
// The toolkit's small button (no vertical padding).
bool petit_bouton(const char* etiquette);
// The toolkit's check box over `coche`; true when it changed it.
// `nom`, when given, names it for readers (a box whose text is drawn beside it, such as a
// person's name on an attendance sheet).
bool case_a_cocher(const char* etiquette, bool* coche, std::string_view nom = {});
// The toolkit's radio button, shown chosen when `choisi`; true when clicked (or chosen with the
// keyboard: Space, Enter, or the arrows in its group).
bool bouton_radio(const char* etiquette, bool choisi);
// The radio buttons drawn while it lives answer one question, and so do the lines to choose drawn
// in it (`ligne_choix`: a row of filters, told as radio buttons): readers get them as a group named
// by it, and the keyboard as desktops have it: the group is one stop of Tab, entered on the
// chosen button (the first when none is), and the arrows choose the previous or the next one
// (Left and Up, Right and Down, around at the ends).
class GroupeRadio {
 public:
  explicit GroupeRadio(std::string_view question);
  ~GroupeRadio();
  GroupeRadio(const GroupeRadio&) = delete;
  GroupeRadio& operator=(const GroupeRadio&) = delete;

 private:
  GroupeAccessible accessible_;
  ImGuiID avant_;
};
// A tab drawn as a button (a screen's tabs): the caller keeps which one is shown, `courant` tells
// readers which is selected; true when clicked.
bool bouton_onglet(const char* etiquette, bool courant, ImVec2 taille = ImVec2(0.f, 0.f));
// An entry of the navigation, drawn as a tab is: for readers a line of the navigation's list,
// selected when it is the current screen (a screen's own tabs stay tabs: "Rapport" is both an
// entry and one of its tabs). The entries of a window are one stop of Tab, entered on the
// current one; the arrows go from one to the next.
bool entree_navigation(const char* etiquette, bool courant, ImVec2 taille = ImVec2(0.f, 0.f));

// The hover text of the control just drawn, while the pointer rests on it or the keyboard's
// focus is on it (then under the control, clear of what lies beside it).
void infobulle(std::string_view texte);

// A frameless link showing a typed text, identified by `id` (see "Typed texts in widgets" in
// textes.hpp). With `largeur_max` > 0 a longer text is cut with "…" and shown whole on hover
// (above `infobulle`, when one is given).
Interaction lien_saisi(uint32_t id, std::string_view texte, ImFont* police, ImU32 couleur,
                       const char* infobulle = nullptr, float largeur_max = 0.f);
