/*
 * Keeps, per thread, a list of the controls drawn lately that ask an action or answer a question.
 * Drawing code adds the toolkit's last item, so the call must come straight after the control is
 * drawn. Lookups by position or for ids go through the same accessor, which first drops stale
 * entries.
 */
#include "app/kit/actions_saisie.hpp"

#include <imgui_internal.h>

#include <vector>

namespace {

struct ControleDAction {
  ImGuiID id = 0;
  ImRect cadre;  // screen coordinates
  std::optional<ActionDossier> action;  // none: a question's answer
  int trame = 0;
};

// For the toolkit context in use (tests create and drop contexts).
std::vector<ControleDAction>& controles() {
  thread_local std::vector<ControleDAction> liste;
  thread_local ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    liste.clear();
    contexte = ImGui::GetCurrentContext();
  }
  const int trame = ImGui::GetFrameCount();
  // Frame 10 keeps the entries of frames 9 and 10 and drops those of 8, so a control not yet
  // redrawn is still found.
  std::erase_if(liste, [trame](const ControleDAction& c) { return c.trame + 1 < trame; });
  return liste;
}

void noter(std::optional<ActionDossier> action) {
  const ImGuiContext& g = *GImGui;
  const ImGuiID id = g.LastItemData.ID;
  if (id == 0) return;
  auto& liste = controles();
  // A control redrawn replaces its previous entry, so its rectangle is the latest one.
  std::erase_if(liste, [id](const ControleDAction& c) { return c.id == id; });
  liste.push_back({id, g.LastItemData.Rect, action, g.FrameCount});
}

}  // namespace

void controle_d_action(ActionDossier action) { noter(action); }

void reponse_de_question() { noter(std::nullopt); }

std::optional<ActionDossier> controle_d_action_en(ImVec2 position) {
  for (const ControleDAction& c : controles()) {
    if (c.action && c.cadre.Contains(position)) return c.action;
  }
  return std::nullopt;
}

void controles_hors_saisies(std::vector<uint32_t>& ids) {
  for (const ControleDAction& c : controles()) ids.push_back(c.id);
}
