#include "app/kit/clavier.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A control of the frame, in the order it was drawn.
struct Controle {
  ImGuiID id = 0;
  ImGuiWindow* fenetre = nullptr;
  ImRect rect;
  bool champ = false;  // a text field: it takes the keyboard when focused
};

struct EtatClavier {
  int trame = -1;  // the frame `controles` belong to
  std::vector<Controle> controles;
  std::vector<Controle> precedents;  // those of the frame before
  // Tab and Shift+Tab taken from the toolkit: how long held, and the move asked this frame.
  float duree_tab = -1.f;
  int sens_tab = 0;
  // The screen of the central area.
  std::string ecran;
  ImGuiWindow* zone = nullptr;
  bool ecran_nouveau = false;
  bool premier_champ = false;
  bool premier_demande = false;
  ImGuiID controle_demande = 0;
  // The modal window of this frame and of the frame before, and the focus before the first.
  ImGuiWindow* modale = nullptr;
  int trame_modale = -1;
  ImGuiID modale_avant = 0;
  ImGuiID focus_avant_modale = 0;
  // The focus as the last frame left it.
  ImGuiID focus = 0;
  int trame_finie = -1;
};

// One state per toolkit context (the program has one; tests make and drop many), dropped with
// its context.
std::unordered_map<const ImGuiContext*, EtatClavier>& etats() {
  static std::unordered_map<const ImGuiContext*, EtatClavier> e;
  return e;
}

EtatClavier& etat() { return etats()[ImGui::GetCurrentContext()]; }

// The controls of this frame (the list is emptied at the first control of a frame).
std::vector<Controle>& controles_de_la_trame(EtatClavier& e) {
  const int trame = GImGui->FrameCount;
  if (e.trame != trame) {
    std::swap(e.precedents, e.controles);
    e.controles.clear();
    e.trame = trame;
  }
  return e.controles;
}

bool touche_pressee(ImGuiKey touche) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(touche), false); }

bool entree_pressee() { return touche_pressee(ImGuiKey_Enter) || touche_pressee(ImGuiKey_KeyPadEnter); }

// The control with the keyboard: the field being edited, else the toolkit's focus.
ImGuiID focus_actuel() {
  const ImGuiContext& g = *GImGui;
  if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) return g.ActiveId;
  return g.NavId;
}

bool dans(const Controle& c, const ImGuiWindow* racine) {
  return racine == nullptr || ImGui::IsWindowChildOf(c.fenetre, const_cast<ImGuiWindow*>(racine), true);
}

// The window the focus is kept in this frame: the modal window, else an open drop-down list.
ImGuiWindow* portee(const EtatClavier& e) {
  const ImGuiContext& g = *GImGui;
  if (e.trame_modale == g.FrameCount) return e.modale;
  for (int i = g.OpenPopupStack.Size - 1; i >= 0; --i) {
    ImGuiWindow* w = g.OpenPopupStack[i].Window;
    if (w != nullptr && w->Active) return w;
  }
  return nullptr;
}

const Controle* trouver(const std::vector<Controle>& controles, ImGuiID id) {
  for (const Controle& c : controles) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// The first control inside `racine` (every control when null); the first field when asked.
const Controle* premier(const std::vector<Controle>& controles, const ImGuiWindow* racine, bool champ) {
  const Controle* autre = nullptr;
  for (const Controle& c : controles) {
    if (!dans(c, racine)) continue;
    if (!champ || c.champ) return &c;
    if (autre == nullptr) autre = &c;
  }
  return autre;
}

// Tab from the focused control to the next one inside the scope, around at the ends.
const Controle* suivant(const std::vector<Controle>& controles, const ImGuiWindow* racine, ImGuiID depuis, int sens) {
  std::vector<const Controle*> candidats;
  for (const Controle& c : controles) {
    if (dans(c, racine)) candidats.push_back(&c);
  }
  if (candidats.empty()) return nullptr;
  const auto ici = std::find_if(candidats.begin(), candidats.end(), [depuis](const Controle* c) { return c->id == depuis; });
  const auto n = static_cast<std::ptrdiff_t>(candidats.size());
  if (ici == candidats.end()) return sens > 0 ? candidats.front() : candidats.back();
  const std::ptrdiff_t i = ici - candidats.begin();
  return candidats[static_cast<std::size_t>(((i + sens) % n + n) % n)];
}

// Puts the keyboard focus on a control: a field takes the keyboard (its text selected as a
// field reached by Tab has it), anything else is the toolkit's focused item, which Space and
// Enter activate. `montrer` shows the focus ring (the keyboard is in use); `defiler` brings the
// control into view.
void focaliser(const Controle& c, bool montrer, bool defiler) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* w = c.fenetre;
  if (g.NavWindow != w) ImGui::FocusWindow(w);
  ImGui::SetFocusID(c.id, w);
  w->NavRectRel[g.NavLayer] = ImGui::WindowRectAbsToRel(w, c.rect);
  if (g.ActiveId != 0 && g.ActiveId != c.id) ImGui::ClearActiveID();
  if (c.champ && g.ActiveId != c.id) {
    g.NavNextActivateId = c.id;
    g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput | ImGuiActivateFlags_TryToPreserveState;
  }
  if (montrer) {
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
    g.NavInputSource = ImGuiInputSource_Keyboard;
  } else {
    g.NavDisableHighlight = true;
  }
  if (defiler) ImGui::ScrollToRectEx(w, c.rect, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
}

}  // namespace

void activer_navigation_clavier() {
  ImGuiContext* contexte = ImGui::GetCurrentContext();
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  if (etats().count(contexte) != 0) return;
  (void)etat();
  // The frame's start and end are the toolkit's own: every frame of the context goes through
  // them, whoever draws it (the window, a test, a benchmark).
  const auto crochet = [contexte](ImGuiContextHookType type, ImGuiContextHookCallback rappel) {
    ImGuiContextHook h;
    h.Type = type;
    h.Callback = rappel;
    ImGui::AddContextHook(contexte, &h);
  };
  crochet(ImGuiContextHookType_NewFramePre, [](ImGuiContext*, ImGuiContextHook*) { debut_trame_clavier(); });
  crochet(ImGuiContextHookType_EndFramePre, [](ImGuiContext*, ImGuiContextHook*) { fin_trame_clavier(); });
  crochet(ImGuiContextHookType_Shutdown, [](ImGuiContext* c, ImGuiContextHook*) { etats().erase(c); });
}

void debut_trame_clavier() {
  EtatClavier& e = etat();
  ImGuiIO& io = ImGui::GetIO();
  e.sens_tab = 0;
  const int touche = io.KeyMap[ImGuiKey_Tab];
  if (touche < 0 || touche >= IM_ARRAYSIZE(io.KeysDown)) return;
  if (!io.KeysDown[touche]) {
    e.duree_tab = -1.f;
    return;
  }
  // Held, Tab repeats as the toolkit repeats its keys.
  const float avant = e.duree_tab;
  e.duree_tab = avant < 0.f ? 0.f : avant + io.DeltaTime;
  const bool presse =
      avant < 0.f || ImGui::CalcTypematicRepeatAmount(avant, e.duree_tab, io.KeyRepeatDelay, io.KeyRepeatRate) > 0;
  // Ctrl+Tab and Alt+Tab belong to the system and to nobody here.
  if (presse && !io.KeyCtrl && !io.KeyAlt) e.sens_tab = io.KeyShift ? -1 : +1;
  io.KeysDown[touche] = false;
}

void zone_ecran(std::string_view identite, bool premier_champ) {
  EtatClavier& e = etat();
  e.zone = ImGui::GetCurrentWindow();
  if (identite == e.ecran) return;
  e.ecran.assign(identite);
  e.ecran_nouveau = true;
  e.premier_champ = premier_champ;
}

void fenetre_modale_clavier() {
  EtatClavier& e = etat();
  e.modale = ImGui::GetCurrentWindow();
  e.trame_modale = GImGui->FrameCount;
}

bool echap_modale() {
  const ImGuiContext& g = *GImGui;
  // Escape in an open drop-down list closes the list, not the window.
  for (const ImGuiPopupData& p : g.OpenPopupStack) {
    if (p.Window != nullptr && p.Window->Active) return false;
  }
  return touche_pressee(ImGuiKey_Escape);
}

bool entree_modale() {
  if (!entree_pressee()) return false;
  // Enter on a focused button or line is that control's: the default button answers when the
  // focus is on a field or on nothing.
  const ImGuiContext& g = *GImGui;
  ImGuiID pris = g.NavActivateInputId;
  if (pris == 0 && g.NavId != 0 && !g.NavDisableHighlight && g.ActiveId == 0) pris = g.NavId;  // the keypad's
  if (pris == 0) return true;
  EtatClavier& e = etat();
  const Controle* c = trouver(e.precedents, pris);
  if (c == nullptr) c = trouver(controles_de_la_trame(e), pris);
  return c != nullptr && c->champ;
}

void focaliser_premier_controle() { etat().premier_demande = true; }

void focaliser_controle(ImGuiID id) { etat().controle_demande = id; }

ImGuiID controle_focalise() {
  EtatClavier& e = etat();
  return e.trame_finie == GImGui->FrameCount ? e.focus : focus_actuel();
}

void fin_trame_clavier() {
  EtatClavier& e = etat();
  ImGuiContext& g = *GImGui;
  if (e.trame_finie == g.FrameCount) return;
  e.trame_finie = g.FrameCount;
  const std::vector<Controle>& controles = controles_de_la_trame(e);

  const bool modale = e.trame_modale == g.FrameCount;
  const ImGuiID id_modale = modale ? e.modale->ID : 0;
  ImGuiWindow* dedans = portee(e);
  const ImGuiID avant = e.focus;
  const Controle* cible = nullptr;
  bool montrer = !g.NavDisableHighlight;
  bool defiler = false;
  const bool saisie_en_cours = g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;

  if (modale && id_modale != e.modale_avant) {
    // A modal window appears: the focus goes inside, and what had it is kept for its return
    // (one modal window replacing another keeps the first one's).
    if (e.modale_avant == 0) e.focus_avant_modale = avant;
    cible = premier(controles, e.modale, false);
  } else if (!modale && e.modale_avant != 0) {
    // The modal window went: the focus returns to the control that had it.
    cible = trouver(controles, e.focus_avant_modale);
    if (cible == nullptr) cible = premier(controles, e.zone, false);
    e.focus_avant_modale = 0;
  } else if (saisie_en_cours) {
    // A field already takes what is typed (a click, a reader's request): it keeps the keyboard.
  } else if (e.ecran_nouveau && !modale) {
    // A new screen: its first control (the first field of a form that asks for it). Kept where
    // the page is scrolled: a screen comes back where it was left.
    cible = premier(controles, e.zone, e.premier_champ);
  } else if (e.premier_demande && !modale) {
    cible = premier(controles, e.zone, false);
  } else if (const Controle* c = e.controle_demande != 0 ? trouver(controles, e.controle_demande) : nullptr;
             c != nullptr && dans(*c, dedans)) {
    // (Not when what it did opened a list over it: the list has the focus.)
    cible = c;
    montrer = true;
  } else if (avant != 0 && trouver(controles, avant) == nullptr && trouver(e.precedents, avant) != nullptr &&
             (g.NavId == avant || g.NavId == 0) && !modale) {
    // The focused control is gone with what it did (a form closed by its own button, the
    // message bar's "Fermer"): the focus goes to the screen's first control rather than
    // nowhere. Not scrolled: a list scrolled by the wheel leaves its rows, and the page stays.
    cible = premier(controles, e.zone, false);
  }
  if (e.sens_tab != 0) {
    const ImGuiID depuis = cible != nullptr ? cible->id : focus_actuel();
    cible = suivant(controles, dedans, depuis, e.sens_tab);
    montrer = true;
    defiler = true;
  }
  e.ecran_nouveau = false;
  e.premier_demande = false;
  e.controle_demande = 0;
  e.modale_avant = id_modale;
  if (cible != nullptr) focaliser(*cible, montrer, defiler);
  e.focus = cible != nullptr ? cible->id : focus_actuel();
}

namespace kit_interne {

void noter_controle_clavier(ImGuiID id, ImGuiWindow* fenetre, const ImRect& rect, bool champ_texte) {
  if (id == 0 || fenetre == nullptr || (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled)) return;
  std::vector<Controle>& controles = controles_de_la_trame(etat());
  if (controles.empty() || controles.back().id != id) controles.push_back({id, fenetre, rect, champ_texte});
}

bool controle_clavier(bool champ_texte) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* w = g.CurrentWindow;
  const ImGuiID id = g.LastItemData.ID;
  // A hidden window draws no item: the toolkit's last item is another control's.
  if (w == nullptr || w->SkipItems || id == 0) return false;
  if (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) return false;
  noter_controle_clavier(id, w, g.LastItemData.NavRect, champ_texte);
  return !champ_texte && entree_sur(id);
}

bool entree_sur(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  if (id == 0) return false;
  if (g.NavActivateInputId == id) return true;
  // The keypad's Enter, which the toolkit's navigation does not read, does the same.
  return g.NavId == id && !g.NavDisableHighlight && g.ActiveId == 0 && touche_pressee(ImGuiKey_KeyPadEnter);
}

}  // namespace kit_interne
