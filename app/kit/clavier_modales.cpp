#include "app/kit/clavier_modales.hpp"

namespace kit_interne {

namespace {

constexpr ImGuiKey ECHAP[1] = {ImGuiKey_Escape};

bool entree_pressee() { return touche_pressee(ImGuiKey_Enter) || touche_pressee(ImGuiKey_KeyPadEnter); }

}  // namespace

bool modale_dans_la_trame(const EtatModales& m) { return m.trame == GImGui->FrameCount; }

void noter_modale(EtatModales& m, ImGuiWindow* fond) {
  m.modale = ImGui::GetCurrentWindow();
  m.fond = fond;
  m.trame = GImGui->FrameCount;
}

ImGuiWindow* portee(const EtatModales& m) {
  const ImGuiContext& g = *GImGui;
  if (modale_dans_la_trame(m)) return m.modale;
  for (int i = g.OpenPopupStack.Size - 1; i >= 0; --i) {
    ImGuiWindow* w = g.OpenPopupStack[i].Window;
    if (w != nullptr && w->Active) return w;
  }
  return nullptr;
}

ImGuiWindow* question_devant(const EtatModales& m, const ImGuiWindow* panneau) {
  const ImGuiContext& g = *GImGui;
  // By their root windows (a drop-down list is one of its own), as the toolkit orders them.
  std::vector<ImGuiWindow*> questions;
  if (modale_dans_la_trame(m)) {
    if (m.fond != nullptr && m.fond->Active) questions.push_back(m.fond->RootWindow);
    questions.push_back(m.modale->RootWindow);
  }
  for (const ImGuiPopupData& p : g.OpenPopupStack) {
    if (p.Window != nullptr && p.Window->Active) questions.push_back(p.Window->RootWindow);
  }
  const int rang = panneau != nullptr ? ImGui::FindWindowDisplayIndex(panneau->RootWindow) : -1;
  ImGuiWindow* devant = nullptr;
  int rang_devant = 0;
  // Those behind `panneau`, or `panneau` itself, hold nothing over it: a modal window's own
  // backdrop, the modal window whose control it is.
  for (ImGuiWindow* q : questions) {
    const int r = ImGui::FindWindowDisplayIndex(q);
    if (r > rang && (devant == nullptr || r < rang_devant)) {
      devant = q;
      rang_devant = r;
    }
  }
  return devant;
}

void prendre_echap(EtatModales& m) {
  const ImGuiContext& g = *GImGui;
  const bool echap_du_toolkit = !edite(g.ActiveId) && (g.OpenPopupStack.Size > 0 || g.NavId == 0);
  m.echap_cache = prendre(m.echap, ECHAP, !echap_du_toolkit) == 0 && m.echap[0].duree == 0.f;
}

void rendre_echap(EtatModales& m) { rendre(m.echap, ECHAP); }

bool echap_dans_la_modale(const EtatModales& m) {
  const ImGuiContext& g = *GImGui;
  // Escape in an open drop-down list closes the list, not the window.
  for (const ImGuiPopupData& p : g.OpenPopupStack) {
    if (p.Window != nullptr && p.Window->Active) return false;
  }
  return touche_pressee(ImGuiKey_Escape) || m.echap_cache;
}

bool entree_dans_la_modale(const std::vector<Controle>& precedents, const std::vector<Controle>& controles) {
  if (!entree_pressee()) return false;
  // Enter on a focused button or line is that control's: the default button answers when the
  // focus is on a field or on nothing.
  const ImGuiContext& g = *GImGui;
  ImGuiID pris = g.NavActivateInputId;
  if (pris == 0 && g.NavId != 0 && !g.NavDisableHighlight && g.ActiveId == 0) pris = g.NavId;  // the keypad's
  if (pris == 0) return true;
  const Controle* c = trouver(precedents, pris);
  if (c == nullptr) c = trouver(controles, pris);
  return c != nullptr && c->champ;
}

bool modale_ouverte(EtatModales& m, const TrameClavier& t, Decision& d) {
  if (!t.modale || m.modale->ID == m.avant) return false;
  if (m.avant == 0) m.focus_avant = t.avant;
  d.cible = premier(t.controles, m.modale, false);
  return true;
}

bool modale_fermee(EtatModales& m, const TrameClavier& t, Decision& d) {
  if (t.modale || m.avant == 0) return false;
  d.cible = trouver(t.controles, m.focus_avant);
  if (d.cible == nullptr && t.retour != nullptr) {
    d.cible = t.retour;
    d.defiler = true;
  }
  if (d.cible == nullptr && !t.attente_retour) {
    // What it confirmed took away the control that opened it (a row removed): the control drawn
    // in its place, else one in view.
    d.cible = a_la_place_de(t.controles, t.precedents, m.focus_avant, t.zone);
    if (d.cible != nullptr) {
      d.defiler = true;
    } else {
      premier_montre(t, d);
    }
  }
  m.focus_avant = 0;
  return true;
}

void fin_modales(EtatModales& m) { m.avant = modale_dans_la_trame(m) ? m.modale->ID : 0; }

}  // namespace kit_interne
