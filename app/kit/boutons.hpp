#pragma once
// Buttons and links: the filled and soft buttons, frameless buttons and links, the red
// "Retirer" of a row, and the link showing a typed text.
#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "app/kit/base.hpp"

// The filled accent button (bold text, at least 34 high).
Interaction bouton_principal(std::string_view texte);
// The soft button (link-coloured text on the accent tint, at least 32 high).
Interaction bouton_secondaire(std::string_view texte);
// A frameless button showing a fixed text of the program in a font and a colour, identified by
// its label as a toolkit button is (what follows "##" is not shown). Its text is never clipped
// by its own rectangle, wherever the rectangle starts.
Interaction bouton_sans_cadre(std::string_view texte, ImFont* police, ImU32 couleur);
// A frameless button whose text is 13 points in the link colour.
Interaction bouton_lien(std::string_view texte);
// The frameless red "Retirer" of a row; true on the frame it is clicked.
bool bouton_retirer_ligne();

// A frameless link showing a typed text, identified by `id` (see "Typed texts in widgets" in
// textes.hpp). With `largeur_max` > 0 a longer text is cut with "…" and shown whole on hover
// (above `infobulle`, when one is given).
Interaction lien_saisi(uint32_t id, std::string_view texte, ImFont* police, ImU32 couleur,
                       const char* infobulle = nullptr, float largeur_max = 0.f);
