#pragma once
// Texts: wrapped and muted labels, headings and page headers, captions, key figures, and the
// typed texts cut to a width.
#include <imgui.h>

#include <string>
#include <string_view>

#include "app/kit/base.hpp"

// A wrapped label in a colour, a size and a family (the body style when no font is given).
Interaction texte_colore(std::string_view texte, ImU32 couleur, ImFont* police = nullptr);
// The same told to readers as a heading of that level (a document's own titles).
Interaction titre_colore(std::string_view texte, ImU32 couleur, ImFont* police, uint8_t niveau);

// An ordinary label in the text colour, on one line (for the first column of a grid). Screen
// readers take it as the name of the field drawn after it on its line.
void libelle(std::string_view texte);
// A text as it stands, in the current font and colour, unwrapped.
void texte_simple(std::string_view texte);
// The same as the label of the field drawn after it on its line (readers take it as the
// field's name).
void libelle_simple(std::string_view texte);

// Muted secondary text at 13 points, wrapping.
Interaction texte_discret(std::string_view texte);
// A caption at 12.5 points, muted.
Interaction legende(std::string_view texte);
// A column caption written "##Nom" is for readers alone: the page leaves that header empty to the
// eye (the column's buttons or links say what they do) and readers get "Nom" as the header's
// name, so that every column has a header they can say. For such a caption this records it in
// the current header cell, draws nothing and returns true; for any other it returns false and the
// caller draws the caption in its own style.
bool legende_pour_lecteurs(std::string_view titre);

// A section heading: 18 points, the bold family.
void titre_section(std::string_view texte);
// A page header: the kicker "( {} )" in the link colour, then the title at 34 points.
void entete_page(std::string_view surtitre, std::string_view titre);

// A key figure: the value in bold at 17 points, its caption under it.
void chiffre_cle(std::string_view valeur, std::string_view legende_chiffre);

// ---- Typed texts in widgets -------------------------------------------------------------
//
// A text typed by a user (a person's or a programme's name, a partner, a file name…) is never
// handed to the toolkit as a widget label: a label hides whatever follows "##" ("Zoé##1" would
// show "Zoé") and is the widget's identity, so two persons of the same name would share one
// widget (hover and clicks landing on the wrong one). The widgets below take the identifier of
// the record shown (its `id`) as their identity, under the caller's ID stack, and draw the
// text whole; where the text has to fit a width it ends with "…" and shows whole on hover.
// Use them for every typed text drawn as a link, a line of a list or the closed text of a
// drop-down list; fixed texts of the program keep the ordinary widgets. The link is in
// boutons.hpp, the line of a list and the drop-down list in grilles.hpp.

// The text cut to fit `largeur` points in that font at that size, ending with "…" (U+2026);
// the text itself when it fits. Cuts between characters, never inside one, and drops the
// blanks before the "…".
std::string texte_coupe(std::string_view texte, ImFont* police, float taille, float largeur);

// A text on one line in a font (the body one when none is given) and a colour, cut with "…"
// to `largeur` (the width left on the line when 0) and shown whole on hover. For the cells of
// a grid, where a long text must not run into the next column.
Interaction texte_une_ligne(std::string_view texte, ImU32 couleur, ImFont* police = nullptr, float largeur = 0.f);
