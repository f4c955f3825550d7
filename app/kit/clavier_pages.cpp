#include "app/kit/clavier_pages.hpp"

#include <algorithm>
#include <cfloat>

namespace kit_interne {

namespace {

constexpr ImGuiKey PAGES[2] = {ImGuiKey_PageUp, ImGuiKey_PageDown};
constexpr ImGuiKey BORDS[2] = {ImGuiKey_Home, ImGuiKey_End};

// Frames Home or End may wait for a page whose rows drawn only in view make it longer once they
// are drawn.
constexpr int TRAMES_BORD_MAX = 8;
// A page far longer than any: scrolled to it, a window stops at its own bottom.
constexpr float TOUT_EN_BAS = 1e9f;

// A field of several lines being edited whose text is longer than it shows: PageUp and PageDown
// are its own (they move its caret a page).
bool champ_a_pages() {
  const ImGuiContext& g = *GImGui;
  if (g.ActiveId == 0 || (g.ActiveIdUsingKeyInputMask & (ImU64{1} << ImGuiKey_PageDown)) == 0) return false;
  for (const ImGuiWindow* w : g.Windows) {
    if (w->ChildId != g.ActiveId || !(w->Flags & ImGuiWindowFlags_ChildWindow) || !w->Active) continue;
    // (What the last frame drew in it, before its scrolling range catches up with it.)
    return w->ScrollMax.y > 0.f || w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y > w->InnerRect.GetHeight();
  }
  return false;
}

// The window Home and End go to the edge of from `c`: the innermost one around it that scrolls up
// and down (the page of the screen, of one of its tabs), else its panel.
ImGuiWindow* page_autour(const Controle& c) {
  ImGuiWindow* w = c.fenetre;
  while (w->ScrollMax.y <= 0.f && (w->Flags & ImGuiWindowFlags_ChildWindow) && w->ParentWindow != nullptr)
    w = w->ParentWindow;
  return w;
}

}  // namespace

void touches_de_page(EtatPages& p, const Controle* ici, bool tableau, int page, ImGuiWindow* zone, bool modale) {
  const ImGuiContext& g = *GImGui;
  // Outside a table (and a field, whose keys they are), Home and End go to the first and the last
  // control of the page, with Ctrl or not (a press each).
  const bool bords = ici != nullptr && !tableau && !ici->champ && !edite(g.ActiveId) && g.OpenPopupStack.Size == 0;
  if (const int bord = prendre(p.bords, BORDS, bords); bord >= 0 && p.bords[bord].duree == 0.f) aller_au_bord(p, *ici, bord);

  const bool dans_zone = zone != nullptr && zone->Active &&
                         (g.NavWindow == nullptr || ImGui::IsWindowChildOf(g.NavWindow, zone, false));
  const bool pages = dans_zone && !modale && g.OpenPopupStack.Size == 0 && !champ_a_pages();
  int touche = prendre(p.pages, PAGES, pages && !tableau);
  if (pages && page >= 0) touche = page;
  if (touche >= 0) {
    // A page, less a little that stays in view to read on from.
    const float hauteur = std::max(1.f, zone->InnerRect.GetHeight() * 0.9f);
    const float cible = zone->ScrollTarget.y != FLT_MAX ? zone->ScrollTarget.y : zone->Scroll.y;
    ImGui::SetScrollY(zone, std::clamp(cible + (touche == 0 ? -hauteur : hauteur), 0.f, zone->ScrollMax.y));
  }
}

void rendre_touches_de_page(EtatPages& p) {
  rendre(p.bords, BORDS);
  rendre(p.pages, PAGES);
}

void aller_au_bord(EtatPages& p, const Controle& ici, int bord) {
  ImGuiWindow* w = page_autour(ici);
  p.vers_bord = {w->ID, bord == 0 ? -1 : +1, TRAMES_BORD_MAX};
  ImGui::SetScrollY(w, bord == 0 ? 0.f : TOUT_EN_BAS);
}

// A page that draws only what is in view guesses the height of what it does not draw: scrolled
// to its end, it may draw longer than it said, and is scrolled on in the next frame until the end
// is in view.
const Controle* avancer_vers_le_bord(EtatPages& p, const std::vector<Controle>& controles, bool& attente,
                                     bool& hors_vue) {
  attente = false;
  hors_vue = false;
  VersBord& v = p.vers_bord;
  if (v.fenetre == 0) return nullptr;
  ImGuiWindow* w = ImGui::FindWindowByID(v.fenetre);
  if (w == nullptr || !w->Active) {
    v = {};
    return nullptr;
  }
  const bool au_bord = v.sens < 0 ? w->Scroll.y <= 0.5f
                                  : w->DC.CursorMaxPos.y + w->WindowPadding.y <= w->InnerRect.Max.y + 1.f ||
                                        w->ScrollMax.y <= 0.f;
  if (!au_bord && --v.trames > 0) {
    ImGui::SetScrollY(w, v.sens < 0 ? 0.f : TOUT_EN_BAS);
    attente = true;
    return nullptr;
  }
  // The first or the last one whole in view (the rows a list draws beyond its view, a column
  // under a scrollbar, are not), else the first or the last drawn.
  const Controle* c = nullptr;
  const Controle* vu = nullptr;
  for (const Controle& x : controles) {
    if (!dans(x, w)) continue;
    if (c == nullptr || v.sens > 0) c = &x;
    if ((vu == nullptr || v.sens > 0) && en_vue(x)) vu = &x;
  }
  v = {};
  hors_vue = vu == nullptr;
  return vu != nullptr ? vu : c;
}

bool bord_de_page(const TrameClavier& t, Decision& d) {
  if (t.bord == nullptr && !t.attente_bord) return false;
  d = {t.bord, true, !t.bord_hors_vue};
  return true;
}

}  // namespace kit_interne
