/*
 * Reads the last drawn item's state, narrows the window's right edge for a scope, and adds
 * vertical space.
 */
#include "app/kit/base.hpp"

#include <imgui_internal.h>

#include <algorithm>

Interaction interaction_element(bool clique) {
  Interaction r;
  r.clique = clique;
  r.survole = ImGui::IsItemHovered();
  r.modifie = ImGui::IsItemEdited();
  r.actif = ImGui::IsItemActive();
  r.desactive = ImGui::IsItemDeactivated();
  r.entree = r.desactive && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
  return r;
}

LimiteLargeur::LimiteLargeur(float largeur) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  travail_ = w->WorkRect.Max.x;
  contenu_ = w->ContentRegionRect.Max.x;
  const float bord = ImGui::GetCursorScreenPos().x + std::max(0.f, largeur);
  // Taking the minimum means a nested limit can only narrow the one around it. The destructor
  // writes to the current window, so the object must end in the window it began in.
  w->WorkRect.Max.x = std::min(travail_, bord);
  w->ContentRegionRect.Max.x = std::min(contenu_, bord);
}

LimiteLargeur::~LimiteLargeur() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->WorkRect.Max.x = travail_;
  w->ContentRegionRect.Max.x = contenu_;
}

void espace(float points) {
  const float ecart = ImGui::GetStyle().ItemSpacing.y;
  // Both branches move the cursor down by `points`: with a spacing of 8, 20 gives a dummy 12 high
  // plus 8, while 5 would need a negative height.
  if (points >= ecart) {
    ImGui::Dummy(ImVec2(0.f, points - ecart));
  } else {
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points);
  }
}
