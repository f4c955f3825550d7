#pragma once
// Modal windows and Escape, for the keyboard (clavier.cpp): a modal window holds the focus while it
// is drawn, takes it on its first control when it appears and gives it back when it goes; Escape
// closes what the focus is in (an open drop-down list, a modal window) or does nothing. Never
// included outside app/kit/.
#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

#include "app/kit/clavier_interne.hpp"

namespace kit_interne {

struct EtatModales {
  // The modal window of this frame (drawn in `trame`), the one of the frame before (its id), and
  // the focus before the first of them.
  ImGuiWindow* modale = nullptr;
  ImGuiWindow* fond = nullptr;  // the window under it that dims the page, when it has one
  int trame = -1;
  ImGuiID avant = 0;
  ImGuiID focus_avant = 0;
  // Escape, kept from the toolkit while a field is being edited or a control has the focus, unless
  // it closes an open drop-down list: the toolkit's field would put back the text it had when its
  // edit began, and its navigation would take the focus from the control that has it (a field
  // left with Return included).
  ToucheTenue echap[1];
  bool echap_cache = false;  // pressed in this frame, kept from the toolkit
};

// A modal window is drawn in this frame.
bool modale_dans_la_trame(const EtatModales& m);
// The current window is this frame's modal window, over `fond` when it dims the page.
void noter_modale(EtatModales& m, ImGuiWindow* fond);
// The window the focus is kept in this frame: the modal window, else an open drop-down list.
ImGuiWindow* portee(const EtatModales& m);

// The lowest window holding over `panneau` in this frame (clavier.hpp, `question_devant`).
ImGuiWindow* question_devant(const EtatModales& m, const ImGuiWindow* panneau);

// At the frame's start: Escape taken from the toolkit (or left to it, closing a list).
void prendre_echap(EtatModales& m);
void rendre_echap(EtatModales& m);
// Escape pressed in this frame in the modal window (no drop-down list open in it).
bool echap_dans_la_modale(const EtatModales& m);
// Enter pressed in this frame and taken by no other control of the modal window (`controles`:
// the frame before's, then this frame's so far).
bool entree_dans_la_modale(const std::vector<Controle>& precedents, const std::vector<Controle>& controles);

// ---- Rules (clavier.cpp keeps their order) -------------------------------------------------

// A modal window appears: the focus goes to its first control; what had it is kept for its
// return (one modal window replacing another keeps the first one's).
bool modale_ouverte(EtatModales& m, const TrameClavier& t, Decision& d);
// The modal window went: the focus returns to the control that had it (a screen the confirmation
// closed: back where it was opened from; else the screen's first control).
bool modale_fermee(EtatModales& m, const TrameClavier& t, Decision& d);
// At the frame's end, once the focus is decided.
void fin_modales(EtatModales& m);

}  // namespace kit_interne
