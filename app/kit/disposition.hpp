#pragma once
// Small layout pieces shared by the follow-up screens, on top of the shared widgets: items
// placed against the right edge, rows that wrap, and texts that act as links.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// The size of a text in a font at a size, on one line.
ImVec2 taille_texte(ImFont* police, float taille, std::string_view texte);
// The width a framed button of the shared widgets takes for its label, in that font.
float largeur_bouton(ImFont* police, std::string_view texte);
// Puts the next item, `largeur` wide, against the right edge of the space, on the current line.
void aligner_a_droite(float largeur);
// Continues the current line, `ecart` points after the previous item (the usual spacing when
// negative), when an item of `largeur` still fits there; else starts a new one.
void meme_ligne_si_place(float largeur, float ecart = -1.f);
// A text drawn as a frameless button in a font and a colour, with its hover text (if any);
// true on the frame it is clicked.
bool lien_texte(std::string_view texte, ImFont* police, ImU32 couleur, const char* infobulle);
// A text on one line, without wrapping, in a font and a colour.
void texte_sur_une_ligne(std::string_view texte, ImFont* police, ImU32 couleur);
// A horizontal rule across the space available (not beyond it, unlike the toolkit's separator).
void filet(ImU32 couleur);
// Pushes the identifier made of a prefix and a number ("ligne-3"): rows and records get
// identifiers that read the same in the tests that look them up.
void pousser_id(const char* prefixe, uint64_t numero);
// Draws rows 0 to n − 1 one under the other, but only those in view: the others stand as blank
// space of the height of the first row, as the toolkit's list clipper does (which cannot be
// used inside a grid or a frame drawn behind its content). For long lists of rows of one height.
// The keyboard is told what is left undrawn: Tab from the last row drawn scrolls the next rows in,
// whatever the page draws after the list.
void lignes_en_vue(std::size_t n, const std::function<void(std::size_t)>& dessiner);
