#pragma once
// The single-line field in which a code is typed (characters hidden). The typed text lives in
// a `TexteSecret` that the toolkit edits in place, so every buffer that ever held it is wiped
// before it is released. The toolkit also keeps its own copy of the text of the active field
// (with its undo memory): that copy is wiped when the field is left, and by
// `effacer_saisie_boite_a_outils` when a dossier is closed.
#include <imgui.h>

#include "noyau/base/secret.hpp"

struct ReponseChampCode {
  bool modifie = false;  // the text changed this frame
  bool entree = false;   // the field was left this frame because Enter was pressed
  bool quitte = false;   // the field was left this frame (Enter, click elsewhere, Tab…)
  bool actif = false;    // the field has the keyboard focus
};

// `id` is the toolkit's label (use "##name" for a field without a visible label); `largeur`
// and `hauteur` in points (0 keeps the toolkit's default); `indice` is shown while empty. A
// screen reader may set the code (it replaces the text, as typing would); it is told what the
// field is for, never what it holds.
// A code refused is given as the next field's refusal (`refuser_champ_suivant`): readers hear the
// field invalid with the error as its description, and a save refused finds it
// (`focaliser_champ_refuse`).
// `garder_saisie`: for the field of a screen where it is the one thing to type in (the lock
// screen, which gives it the focus): the characters typed while it does not have the focus yet
// (in the frame it appears, the frames the focus takes to reach it, after a submission) go into
// the text in order, and the field takes the focus with its cursor after them.
ReponseChampCode champ_code(const char* id, TexteSecret& code, float largeur, float hauteur = 0.f,
                            const char* indice = nullptr, bool garder_saisie = false);

// Wipes the toolkit's copy of the text of the current or last active field, with its undo
// memory; a field still active loses the focus first. Does nothing without a toolkit context.
void effacer_saisie_boite_a_outils();
