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
  ImGuiID groupe = 0;  // the cells of one table: one stop of Tab
};

// A focus move of the kit until it lands (`focus_entree_trame`).
struct SuiviDeplacement {
  ImGuiID champ = 0;    // a field given the focus, until it takes the keyboard
  bool action = false;  // a control was pressed in the frame (what it opens comes next frame)
  int trames = 0;       // frames in a row that ended with a move in flight
};
// Frames a move may hold the queued input, at most: one is enough for a field, two or three for
// a Tab through a page scrolled for it.
constexpr int TRAMES_DEPLACEMENT_MAX = 6;

struct EtatClavier {
  int trame = -1;  // the frame `controles` belong to
  std::vector<Controle> controles;
  std::vector<Controle> precedents;  // those of the frame before
  // Tab and Shift+Tab taken from the toolkit: how long held, and the move asked this frame.
  // Tab is held: hidden from the toolkit during the frame (the kit moves the focus itself) and
  // given back at its end, since the window system says nothing more while the key stays down.
  bool tab_tenu = false;
  // Tab went past the last control drawn of a window that scrolls further (a long list or
  // document draws only what is in view): the window is scrolled a page, and the move goes on
  // from `tab_depuis` in the frames that follow.
  int tab_attente = 0;
  ImGuiID tab_depuis = 0;
  ImGuiWindow* tab_fenetre = nullptr;
  int tab_pages = 0;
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
  SuiviDeplacement deplacement;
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

// Tab from the focused control to the next one inside the scope, around at the ends. A group of
// controls is one stop: its focused control, else its first.
const Controle* suivant(const std::vector<Controle>& controles, const ImGuiWindow* racine, ImGuiID depuis, int sens) {
  const Controle* ici = trouver(controles, depuis);
  const ImGuiID groupe_ici = ici != nullptr ? ici->groupe : 0;
  std::vector<const Controle*> candidats;
  std::vector<ImGuiID> groupes;
  for (const Controle& c : controles) {
    if (!dans(c, racine)) continue;
    if (c.groupe != 0) {
      if (c.groupe == groupe_ici ? c.id != depuis : std::find(groupes.begin(), groupes.end(), c.groupe) != groupes.end())
        continue;
      groupes.push_back(c.groupe);
    }
    candidats.push_back(&c);
  }
  if (candidats.empty()) return nullptr;
  const auto pos = std::find_if(candidats.begin(), candidats.end(), [depuis](const Controle* c) { return c->id == depuis; });
  const auto n = static_cast<std::ptrdiff_t>(candidats.size());
  if (pos == candidats.end()) return sens > 0 ? candidats.front() : candidats.back();
  const std::ptrdiff_t i = pos - candidats.begin();
  return candidats[static_cast<std::size_t>(((i + sens) % n + n) % n)];
}

// The innermost window around `c` (up to the screen's area) that can still scroll in direction
// `sens`, or null.
ImGuiWindow* defilable_autour(const Controle& c, int sens, const ImGuiWindow* zone) {
  for (ImGuiWindow* w = c.fenetre; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    const bool plus = sens > 0 ? w->Scroll.y < w->ScrollMax.y - 0.5f : w->Scroll.y > 0.5f;
    if (w->ScrollMax.y > 0.f && plus) return w;
    if (w == zone) break;
  }
  return nullptr;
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

// A text field takes what is typed.
bool edite(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  return id != 0 && g.ActiveId == id && g.InputTextState.ID == id;
}

// At the end of a frame: the move asked in it (`cible`), else whether the one in flight landed
// (or went: the focus is elsewhere).
void suivre_deplacement(EtatClavier& e, const Controle* cible) {
  const ImGuiContext& g = *GImGui;
  SuiviDeplacement& d = e.deplacement;
  if (cible != nullptr) {
    d.champ = cible->champ && !edite(cible->id) ? cible->id : 0;
  } else if (d.champ != 0 && (edite(d.champ) || g.NavId != d.champ)) {
    d.champ = 0;
  }
  // A control pressed in this frame (Space, Enter, the keypad's Enter, a click released on it;
  // not a field, which takes the keyboard): a screen, a form or a window it opens is drawn in
  // the next frame, and the focus put in it at that frame's end.
  const auto presse = [](ImGuiID id) { return id != 0 && !edite(id); };
  const bool clic = ImGui::IsMouseReleased(ImGuiMouseButton_Left) && g.ActiveIdPreviousFrame != 0 &&
                    g.ActiveId != g.ActiveIdPreviousFrame && !edite(g.ActiveId);
  d.action = presse(g.NavActivateId) || presse(g.NavActivateInputId) || clic ||
             (g.NavId != 0 && !g.NavDisableHighlight && g.ActiveId == 0 && touche_pressee(ImGuiKey_KeyPadEnter));
  d.trames = d.champ != 0 || d.action || e.tab_attente != 0 ? d.trames + 1 : 0;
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
  // One move a press: a held Tab moves again only when the window system repeats it (as a
  // release and a press), never from a frame's length, which says nothing of how long the key
  // was down with which modifiers.
  const bool presse = io.KeysDown[touche] && !e.tab_tenu;
  e.tab_tenu = io.KeysDown[touche];
  // Ctrl+Tab and Alt+Tab belong to the system and to nobody here.
  if (presse && !io.KeyCtrl && !io.KeyAlt) e.sens_tab = io.KeyShift ? -1 : +1;
  io.KeysDown[touche] = false;
}

bool tab_en_attente() { return etat().tab_attente != 0; }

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
  if (e.tab_tenu) {
    const int touche = g.IO.KeyMap[ImGuiKey_Tab];
    if (touche >= 0 && touche < IM_ARRAYSIZE(g.IO.KeysDown)) g.IO.KeysDown[touche] = true;
  }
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
  } else if (e.tab_attente != 0 && e.sens_tab == 0) {
    // A move of Tab waiting for the page scrolled for it: below.
  } else if (avant != 0 && trouver(controles, avant) == nullptr && trouver(e.precedents, avant) != nullptr &&
             (g.NavId == avant || g.NavId == 0) && !modale) {
    // The focused control is gone with what it did (a form closed by its own button, the
    // message bar's "Fermer"): the focus goes to the screen's first control rather than
    // nowhere. Not scrolled: a list scrolled by the wheel leaves its rows, and the page stays.
    cible = premier(controles, e.zone, false);
  }
  int sens = e.sens_tab;
  ImGuiID depuis = 0;
  if (sens != 0) {
    depuis = cible != nullptr ? cible->id : focus_actuel();
    e.tab_attente = 0;
  } else if (e.tab_attente != 0 && cible == nullptr && !saisie_en_cours) {
    // A move waiting for a window scrolled a page: on from the control it started at, or from
    // the window's edge if that one is out of view now.
    sens = e.tab_attente;
    depuis = e.tab_depuis;
    e.tab_attente = 0;
    if (trouver(controles, depuis) == nullptr) {
      for (const Controle& c : controles) {
        if (c.fenetre == e.tab_fenetre || ImGui::IsWindowChildOf(c.fenetre, e.tab_fenetre, false)) {
          cible = &c;
          if (sens > 0) break;
        }
      }
      sens = 0;
      if (cible != nullptr) {
        montrer = true;
        defiler = true;
      }
    }
  } else {
    e.tab_attente = 0;
  }
  if (sens != 0) {
    const Controle* ici = trouver(controles, depuis);
    cible = suivant(controles, dedans, depuis, sens);
    montrer = true;
    defiler = true;
    // Past the last control drawn of a window that goes on (or around to the first): the rest
    // of that window first, a page at a time (a few pages at most for one press, in case
    // nothing further takes the focus).
    ImGuiWindow* w = ici != nullptr && !modale ? defilable_autour(*ici, sens, e.zone) : nullptr;
    const bool sort = cible == nullptr || cible == ici || !dans(*cible, w) ||
                      (sens > 0 ? cible < ici : cible > ici);
    if (w != nullptr && sort && (e.tab_pages = e.tab_fenetre == w && e.tab_depuis == ici->id ? e.tab_pages + 1 : 0) < 50) {
      ImGui::SetScrollY(w, std::clamp(w->Scroll.y + sens * w->InnerRect.GetHeight() * 0.8f, 0.f, w->ScrollMax.y));
      // The field left by Tab lets the keyboard go, as it would to the next control.
      if (saisie_en_cours) ImGui::ClearActiveID();
      e.tab_attente = sens;
      e.tab_depuis = ici->id;
      e.tab_fenetre = w;
      cible = nullptr;
    }
  }
  e.ecran_nouveau = false;
  e.premier_demande = false;
  e.controle_demande = 0;
  e.modale_avant = id_modale;
  if (cible != nullptr) focaliser(*cible, montrer, defiler);
  e.focus = cible != nullptr ? cible->id : focus_actuel();
  suivre_deplacement(e, cible);
}

FocusEntreeTrame focus_entree_trame() {
  EtatClavier& e = etat();
  const ImGuiContext& g = *GImGui;
  const SuiviDeplacement& d = e.deplacement;
  FocusEntreeTrame f;
  const bool abandonne = d.trames > TRAMES_DEPLACEMENT_MAX;
  f.deplacement = (d.champ != 0 || d.action || e.tab_attente != 0) && !abandonne;
  f.saisie = g.ActiveId != 0 && edite(g.ActiveId);
  if (!f.saisie) {
    // A field that never took the keyboard when asked no longer holds what is typed.
    const ImGuiID id = controle_focalise();
    const Controle* c = e.trame == g.FrameCount ? trouver(e.controles, id) : nullptr;
    f.champ_en_repos = c != nullptr && c->champ && !(abandonne && d.champ == id);
  }
  return f;
}

void reprendre_champ_focalise() {
  EtatClavier& e = etat();
  ImGuiContext& g = *GImGui;
  const ImGuiID id = controle_focalise();
  if (id == 0 || edite(id)) return;
  // Processed as the next frame begins: the field takes the keyboard when it is drawn in it.
  g.NavNextActivateId = id;
  g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput | ImGuiActivateFlags_TryToPreserveState;
  e.deplacement.champ = id;
}

namespace kit_interne {

void noter_controle_clavier(ImGuiID id, ImGuiWindow* fenetre, const ImRect& rect, bool champ_texte, ImGuiID groupe) {
  if (id == 0 || fenetre == nullptr || (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled)) return;
  std::vector<Controle>& controles = controles_de_la_trame(etat());
  if (controles.empty() || controles.back().id != id) controles.push_back({id, fenetre, rect, champ_texte, groupe});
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
