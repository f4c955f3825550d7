#pragma once
// Pages, for the keyboard (clavier.cpp): Home and End outside a table and a field go to the first
// and the last control of the page (the area that scrolls around the focus), the page at that
// edge; PageUp and PageDown scroll the screen's area a page wherever the focus is in it. Never
// included outside app/kit/.
#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

#include "app/kit/clavier_interne.hpp"

namespace kit_interne {

// Home or End: the focus on its way to the first or the last control of a window that scrolls,
// once its page is at that edge.
struct VersBord {
  ImGuiID fenetre = 0;
  int sens = 0;    // -1 Home, +1 End
  int trames = 0;  // frames left to wait for the edge
};

struct EtatPages {
  ToucheTenue pages[2];  // PageUp, PageDown
  ToucheTenue bords[2];  // Home, End
  VersBord vers_bord;
};

// A move to a page's edge is under way.
inline bool bord_en_cours(const EtatPages& p) { return p.vers_bord.fenetre != 0; }

// At the frame's start, on `ici` (the focused control of the frame before, or null): Home and End
// outside a table (`tableau`: the table's keys) and a field; PageUp and PageDown in the screen's
// area `zone` (unless a field of several lines being edited has more text than it shows, whose
// keys they are then, or a drop-down list or a modal window is open), or `page` (0 PageUp, 1
// PageDown) that a table did not take from its first or last row.
void touches_de_page(EtatPages& p, const Controle* ici, bool tableau, int page, ImGuiWindow* zone, bool modale);
void rendre_touches_de_page(EtatPages& p);
// The page around `ici` goes to its top (`bord` 0) or its end (1) in this frame, and the focus to
// its first or last control at the frame's end (`avancer_vers_le_bord`).
void aller_au_bord(EtatPages& p, const Controle& ici, int bord);

// At the frame's end: the control Home or End was taking the focus to, once the page is at its
// edge as this frame drew it (null while waiting, `attente`, or when nothing is asked): the first
// or the last one whole in view, else (`hors_vue`: a page that begins or ends with text, a picture)
// the first or the last of the page, which takes the focus where it lies, the page kept at its
// edge.
const Controle* avancer_vers_le_bord(EtatPages& p, const std::vector<Controle>& controles, bool& attente,
                                     bool& hors_vue);

// ---- Rule (clavier.cpp keeps the order) ------------------------------------------------------

// Home or End outside a table (Ctrl+Home or Ctrl+End again on a table's first or last row): the
// first or the last control of the page, the page at that edge.
bool bord_de_page(const TrameClavier& t, Decision& d);

}  // namespace kit_interne
