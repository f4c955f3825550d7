#pragma once
// Buttons and links: the filled and soft buttons, frameless buttons and links, the red
// "Retirer" of a row, and the link showing a typed text.
#include <imgui.h>

#include <cstdint>
#include <string_view>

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
// The toolkit's radio button, shown chosen when `choisi`; true when clicked.
bool bouton_radio(const char* etiquette, bool choisi);
// A tab drawn as a button (a screen's tabs, the entries of the navigation): the caller keeps
// which one is shown, `courant` tells readers which is selected; true when clicked.
bool bouton_onglet(const char* etiquette, bool courant, ImVec2 taille = ImVec2(0.f, 0.f));

// A frameless link showing a typed text, identified by `id` (see "Typed texts in widgets" in
// textes.hpp). With `largeur_max` > 0 a longer text is cut with "…" and shown whole on hover
// (above `infobulle`, when one is given).
Interaction lien_saisi(uint32_t id, std::string_view texte, ImFont* police, ImU32 couleur,
                       const char* infobulle = nullptr, float largeur_max = 0.f);
