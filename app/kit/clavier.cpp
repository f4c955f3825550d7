#include "app/kit/clavier.hpp"

#include <imgui_internal.h>

#include "app/kit/clavier_actions.hpp"
#include "app/kit/clavier_interne.hpp"
#include "app/kit/clavier_modales.hpp"
#include "app/kit/clavier_pages.hpp"
#include "app/kit/clavier_tab.hpp"
#include "app/kit/infobulles.hpp"
#include "app/kit/interne.hpp"
#include "app/kit/tableaux.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The keyboard's state in a toolkit context, the controls of each frame, and the order of the
// rules that decide where the focus goes at a frame's end. Each rule belongs to the file of what
// it is about (modal windows, tables, pages, actions and screens, Tab); this file keeps only
// their order (`decider`).

namespace {

using namespace kit_interne;

// A focus move of the kit until it lands (`focus_entree_trame`).
struct SuiviDeplacement {
  ImGuiID champ = 0;    // a field given the focus, until it takes the keyboard
  bool action = false;  // a control was pressed in the frame (what it opens comes next frame)
  int trames = 0;       // frames in a row that ended with a move in flight
};
// Frames a move may hold the queued input, at most: one is enough for a field, two or three for
// a Tab through a page scrolled for it.
constexpr int TRAMES_DEPLACEMENT_MAX = 6;

constexpr ImGuiKey FLECHES[4] = {ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_UpArrow, ImGuiKey_DownArrow};

struct EtatClavier {
  int trame = -1;  // the frame `controles` belong to
  std::vector<Controle> controles;
  std::vector<Controle> precedents;  // those of the frame before
  // The focus as the last frame left it.
  ImGuiID focus = 0;
  int trame_finie = -1;
  // The arrows, when the kit takes them (in a group of radio buttons, in a table).
  ToucheTenue fleches[4];
  EtatModales modales;
  EtatPages pages;
  EtatActions actions;
  EtatTab tab;
  // The parts of windows left undrawn in the frame `trame_non_dessines` (`noter_non_dessine`).
  std::vector<PartieNonDessinee> non_dessines;
  int trame_non_dessines = -1;
  SuiviDeplacement deplacement;
  // `retenir_entrees` asked in the frame, and what the frame's end made of it for the next.
  bool retenue_demandee = false;
  bool entrees_retenues = false;
  // The same for `ecarter_entrees`.
  bool ecart_demande = false;
  bool entrees_ecartees = false;
  // The field a new screen gave the focus at rest (`Decision::au_repos`) until it takes the
  // keyboard, and whether a key typed for it made it take it (`reprendre_champ_focalise`), the
  // key's character to come in the frame after.
  ImGuiID champ_a_ouvrir = 0;
  bool champ_repris = false;
  // The error the field being drawn took (`prendre_refus_suivant`), for its note as refused.
  std::string erreur_du_champ;
  // The refusals' messages shown as plain text, said by their fields, and the frame each was last
  // shown in (`refus_dit_par_son_champ`).
  std::vector<std::pair<std::string, int>> refus_dits;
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

// How many times a key held `duree` seconds has repeated, at the toolkit's delay and rate.
int repetitions(float duree) {
  const ImGuiIO& io = GImGui->IO;
  if (duree < io.KeyRepeatDelay) return 0;
  return io.KeyRepeatRate > 0.f ? 1 + static_cast<int>((duree - io.KeyRepeatDelay) / io.KeyRepeatRate) : 1;
}

// Puts the keyboard focus on a control: a field takes the keyboard (its text selected as a
// field reached by Tab has it), unless given `au_repos`; anything else is the toolkit's focused
// item, which Space and Enter activate. `montrer` shows the focus ring (the keyboard is in use);
// `defiler` brings the control into view.
void focaliser(const Controle& c, bool montrer, bool defiler, bool au_repos) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* w = c.fenetre;
  if (g.NavWindow != w) ImGui::FocusWindow(w);
  ImGui::SetFocusID(c.id, w);
  w->NavRectRel[g.NavLayer] = ImGui::WindowRectAbsToRel(w, c.rect);
  if (g.ActiveId != 0 && g.ActiveId != c.id) ImGui::ClearActiveID();
  if (c.champ && g.ActiveId != c.id && !au_repos) {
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
  if (defiler) {
    ImGui::ScrollToRectEx(w, rectangle_a_montrer(c), ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
  }
}

// At the end of a frame: the move asked in it (`cible`, a field given `au_repos` landed at once),
// else whether the one in flight landed (or went: the focus is elsewhere).
void suivre_deplacement(EtatClavier& e, const Controle* cible, bool au_repos) {
  const ImGuiContext& g = *GImGui;
  SuiviDeplacement& d = e.deplacement;
  if (cible != nullptr) {
    d.champ = cible->champ && !edite(cible->id) && !au_repos ? cible->id : 0;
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
  d.trames = d.champ != 0 || d.action || e.tab.attente != 0 || e.actions.zone_demandee != 0 || tableau_en_cours() ||
                     e.actions.trames_retour > 0 || bord_en_cours(e.pages)
                 ? d.trames + 1
                 : 0;
}

// At the frame's start: the keys the kit reads itself, from the focus the frame before left
// (the arrows in a group of radio buttons and in a table, the table keys, Home and End, PageUp
// and PageDown, Enter and Space held from a press that moved the focus, Escape).
void prendre_touches_du_kit(EtatClavier& e) {
  ImGuiContext& g = *GImGui;
  prendre_touches_retenues(e.actions);
  prendre_echap(e.modales);

  // The controls of the frame before (the frame's own are not drawn yet).
  const std::vector<Controle>& avant = e.trame == g.FrameCount ? e.controles : e.precedents;
  const Controle* ici = e.focus != 0 && g.NavId == e.focus ? trouver(avant, e.focus) : nullptr;
  const bool radio = ici != nullptr && ici->fleches && ici->groupe != 0 && g.OpenPopupStack.Size == 0;
  const bool modale = modale_dans_la_trame(e.modales);
  const TouchesDeTableau tableau =
      touches_de_tableau(avant, ici, g.OpenPopupStack.Size == 0 && !modale, e.actions.zone);
  const int fleche = prendre(e.fleches, FLECHES, radio || tableau.fleches);
  if (tableau.fleches && fleche >= 0) fleche_de_tableau(avant, *ici, fleche, e.actions.zone);
  if (tableau.bord >= 0) aller_au_bord(e.pages, *ici, tableau.bord);
  if (radio && fleche >= 0) {
    if (const ImGuiID choisi = fleche_de_groupe(e.tab, avant, *ici, fleche)) e.actions.controle_vise = choisi;
  }

  // What is typed for a field being edited brings it into view (scrolled away with PageDown or
  // the wheel, a field of several lines draws nothing and would take nothing).
  if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID && g.IO.InputQueueCharacters.Size > 0) {
    if (const Controle* c = trouver(avant, g.ActiveId); c != nullptr && c->champ) {
      ImGui::ScrollToRectEx(c->fenetre, c->rect, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
    }
  }
  touches_de_page(e.pages, ici, tableau.tableau, tableau.page, e.actions.zone, modale);
}

// At the frame's start, before the toolkit reads the keys: Return, the keypad's Enter or Space
// pressed on the focus readers are told while it shows no ring (given after a click or a reader's
// press: a new screen's first control, what an action opened, the control clicked). The toolkit
// takes them only on a focus with its ring: the ring shows now, and the key acts on it at once,
// as on a focus the keyboard brought. A field of one line being typed in (the kit's ring on it)
// keeps the toolkit's once Return has left it; Space is a character there.
void montrer_focus_presse(const EtatClavier& e) {
  ImGuiContext& g = *GImGui;
  const ImGuiIO& io = g.IO;
  if (!g.NavDisableHighlight || g.NavId == 0 || g.NavId != e.focus || io.KeyCtrl || io.KeyAlt || io.KeySuper) return;
  const std::vector<Controle>& avant = e.trame == g.FrameCount ? e.controles : e.precedents;
  const Controle* c = trouver(avant, g.NavId);
  if (c == nullptr) return;
  const bool ligne_tapee = edite(g.NavId) && (g.InputTextState.Flags & ImGuiInputTextFlags_Multiline) == 0;
  if (g.ActiveId != 0 && !ligne_tapee) return;
  // (Down now and not in the frame before: the durations are still the frame before's.)
  const auto presse = [&io](ImGuiKey k) {
    const int i = index_touche(k);
    return i >= 0 && io.KeysDown[i] && io.KeysDownDuration[i] < 0.f;
  };
  if (!presse(ImGuiKey_Enter) && !presse(ImGuiKey_KeyPadEnter) && (c->champ || !presse(ImGuiKey_Space))) return;
  g.NavDisableHighlight = false;
  g.NavDisableMouseHover = true;
  g.NavInputSource = ImGuiInputSource_Keyboard;
}

// At the frame's start: the first key typed on a field a new screen gave the focus at rest, which
// made it take the keyboard in the frame before. Space opens it as Return does, typing nothing: the
// key meant to act on the screen's focus never replaces what the field holds (its text selected,
// as a field reached by Tab has it). Any other character goes into it.
void espace_ouvre_le_champ(EtatClavier& e) {
  if (e.champ_a_ouvrir == 0 || !e.champ_repris || !edite(e.champ_a_ouvrir)) return;
  ImVector<ImWchar>& caracteres = GImGui->IO.InputQueueCharacters;
  if (caracteres.empty()) return;
  if (caracteres[0] == ' ') caracteres.erase(caracteres.begin());
  e.champ_a_ouvrir = 0;
  e.champ_repris = false;
}

// At the frame's end: a field given the focus at rest waits to be opened until it takes the
// keyboard otherwise (Return, a click) or the focus leaves it.
void suivre_champ_a_ouvrir(EtatClavier& e, const Decision& d) {
  if (d.cible != nullptr) {
    e.champ_a_ouvrir = d.au_repos ? d.cible->id : 0;
    e.champ_repris = false;
  } else if (e.champ_a_ouvrir != 0 && (e.focus != e.champ_a_ouvrir || (edite(e.champ_a_ouvrir) && !e.champ_repris))) {
    e.champ_a_ouvrir = 0;
    e.champ_repris = false;
  }
}

void rendre_touches_du_kit(EtatClavier& e) {
  rendre(e.fleches, FLECHES);
  rendre_touches_de_tableau();
  rendre_touches_de_page(e.pages);
  rendre_touches_retenues(e.actions);
  rendre_echap(e.modales);
}

// A field already takes what is typed (a click, a reader's request): it keeps the keyboard.
bool saisie_gardee(const TrameClavier& t, Decision&) { return t.saisie; }

// The rules that decide where the focus goes at a frame's end, in this order: the first that
// decides wins (its target may be "where it is": it still stops the rules after it). Tab then
// moves on from what they decided.
bool decider(EtatClavier& e, const TrameClavier& t, Decision& d) {
  return modale_ouverte(e.modales, t, d)          // a modal window appears: its first control
         || modale_fermee(e.modales, t, d)        // it went: back to what had the focus before it
         || place_de_tableau(t, d)                // an arrow's or a table key's place, drawn now
         || bord_de_page(t, d)                    // Home or End: the page's first or last control
         || saisie_gardee(t, d)                   // a field being edited keeps the keyboard
         || cible_demandee(e.actions, t, d)       // what an action opened, or asked for
         || retour_a_l_ouvreur(e.actions, t, d)   // a screen closed: back to its opener
         || nouvel_ecran(e.actions, t, d)         // a new screen: its first control
         || premier_controle_demande(e.actions, t, d)
         || controle_demande(e.actions, t, d)     // a control a reader acted on
         || tab_en_attente_de_page(e.tab, t, d)   // Tab waiting for a page scrolled for it
         || controle_deplace(t, d)                // the focused control drawn in another window
         || controle_disparu(e.actions, t, d);    // it went with what it did: what takes its place
}

}  // namespace

// ---- What the keyboard's files share ------------------------------------------------------------

namespace kit_interne {

bool dans(const Controle& c, const ImGuiWindow* racine) {
  return racine == nullptr || ImGui::IsWindowChildOf(c.fenetre, const_cast<ImGuiWindow*>(racine), true);
}

const Controle* premier(const std::vector<Controle>& controles, const ImGuiWindow* racine, bool champ) {
  const Controle* autre = nullptr;
  for (const Controle& c : controles) {
    if (!dans(c, racine)) continue;
    if (!champ || c.champ) return &c;
    if (autre == nullptr) autre = &c;
  }
  return autre;
}

const Controle* premier_en_vue(const std::vector<Controle>& controles, const ImGuiWindow* zone, bool sans_choix) {
  if (zone == nullptr) return premier(controles, zone, false);
  const ImRect vue = zone->InnerClipRect;
  const auto parmi = [&](bool choix_exclus) -> const Controle* {
    const Controle* proche = nullptr;
    float ecart = 0.f;
    for (const Controle& c : controles) {
      // (A table out of view stands there by a mark of its own; never a focus to keep.)
      if (!dans(c, zone) || c.hors_vue || (choix_exclus && c.choix)) continue;
      if (en_vue(c)) return &c;
      const float dessus = vue.Min.y - c.rect.Max.y;
      const float e = std::max({0.f, dessus, c.rect.Min.y - vue.Max.y});
      if (proche == nullptr || e < ecart || (e == ecart && e > 0.f && dessus > 0.f)) {
        proche = &c;
        ecart = e;
      }
    }
    return proche;
  };
  const Controle* c = sans_choix ? parmi(true) : nullptr;
  return c != nullptr ? c : parmi(false);
}

const Controle* a_la_place_de(const std::vector<Controle>& controles, const std::vector<Controle>& precedents,
                              ImGuiID parti, const ImGuiWindow* zone) {
  std::size_t i = 0;
  while (i < precedents.size() && precedents[i].id != parti) ++i;
  if (i == precedents.size()) return nullptr;
  const Controle& p = precedents[i];
  if (a_sa_place(p)) {
    // The rows below moved up into its place (the page itself did not move meanwhile).
    const Controle* plus_pres = nullptr;
    float ecart = 0.f;
    for (const Controle& c : controles) {
      if (c.groupe != p.groupe || c.hors_vue || !a_sa_place(c) || c.joint != p.joint) continue;
      const float e = std::fabs(c.rect.Min.y - p.rect.Min.y) + (c.colonne == p.colonne ? 0.f : 1e6f) +
                      (c.rang == p.rang ? 0.f : 1e5f);
      if (plus_pres == nullptr || e < ecart) {
        plus_pres = &c;
        ecart = e;
      }
    }
    if (plus_pres != nullptr) return plus_pres;
  }
  for (std::size_t j = i; j-- > 0;) {
    const Controle* avant = trouver(controles, precedents[j].id);
    if (avant == nullptr) continue;
    if (!dans(*avant, zone)) return nullptr;
    const Controle* suivant = avant + 1;
    return suivant < controles.data() + controles.size() && dans(*suivant, zone) ? suivant : avant;
  }
  return nullptr;
}

void premier_montre(const TrameClavier& t, Decision& d) {
  d.cible = premier_en_vue(t.controles, t.zone);
  d.defiler = d.cible != nullptr && !en_vue(*d.cible);
}

bool hors_de_vue(const Controle& c) {
  for (const ImGuiWindow* w = c.fenetre; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    if (!w->InnerClipRect.Overlaps(c.rect)) return true;
  }
  return false;
}

bool en_vue(const Controle& c) {
  ImRect r = c.rect;
  // (A cell of a table's first or last column reaches into the table's outer spacing.)
  r.Expand(c.tableau != 0 ? ImVec2(-8.f, -1.f) : ImVec2(-1.f, -1.f));
  for (const ImGuiWindow* w = c.fenetre; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    if (!w->InnerClipRect.Contains(r)) return false;
  }
  return true;
}

ImGuiWindow* defilable_autour(const Controle& c, int sens, const ImGuiWindow* zone) {
  for (ImGuiWindow* w = c.fenetre; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    const bool plus = sens > 0 ? w->Scroll.y < w->ScrollMax.y - 0.5f : w->Scroll.y > 0.5f;
    if (w->ScrollMax.y > 0.f && plus) return w;
    if (w == zone) break;
  }
  return nullptr;
}

ImGuiWindow* fenetre_defilante(const Controle& c, const ImGuiWindow* zone) {
  for (ImGuiWindow* w = c.fenetre; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    if (w->ScrollMax.y > 0.f) return w;
    if (w == zone) break;
  }
  return nullptr;
}

ImGuiID focus_actuel() {
  const ImGuiContext& g = *GImGui;
  if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) return g.ActiveId;
  return g.NavId;
}

bool edite(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  return id != 0 && g.ActiveId == id && g.InputTextState.ID == id;
}

bool touche_pressee(ImGuiKey touche) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(touche), false); }

int index_touche(ImGuiKey touche) {
  const int i = GImGui->IO.KeyMap[touche];
  return i >= 0 && i < IM_ARRAYSIZE(GImGui->IO.KeysDown) ? i : -1;
}

bool tenir(ToucheTenue& t, bool bas) {
  if (!bas) {
    t = {};
    return false;
  }
  if (!t.tenue) {
    t.tenue = true;
    t.duree = 0.f;
    return true;
  }
  const float avant = t.duree;
  t.duree += GImGui->IO.DeltaTime;
  return repetitions(t.duree) > repetitions(avant);
}

void cacher(ToucheTenue& t, int index) {
  GImGui->IO.KeysDown[index] = false;
  t.cachee = true;
}

}  // namespace kit_interne

// ---- The frame ------------------------------------------------------------------------------------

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
  crochet(ImGuiContextHookType_EndFramePre, [](ImGuiContext*, ImGuiContextHook*) {
    fin_trame_clavier();
    kit_interne::dessiner_lignes_sous_champs();
    kit_interne::dessiner_infobulle_clavier();
    kit_interne::cacher_infobulles_sous_question();
  });
  crochet(ImGuiContextHookType_Shutdown, [](ImGuiContext* c, ImGuiContextHook*) { etats().erase(c); });
}

void debut_trame_clavier() {
  EtatClavier& e = etat();
  suivre_pointeur(e.tab);
  prendre_touches_du_kit(e);
  espace_ouvre_le_champ(e);
  montrer_focus_presse(e);
  prendre_tab(e.tab);
}

bool tab_en_attente() {
  const EtatClavier& e = etat();
  return tab_en_cours(e.tab) || e.tab.defilement_rendu || e.actions.trames_retour > 0 || e.actions.retour_pose || bord_en_cours(e.pages);
}

void fin_trame_clavier() {
  EtatClavier& e = etat();
  ImGuiContext& g = *GImGui;
  if (e.trame_finie == g.FrameCount) return;
  e.trame_finie = g.FrameCount;
  e.entrees_retenues = std::exchange(e.retenue_demandee, false);
  e.entrees_ecartees = std::exchange(e.ecart_demande, false);
  rendre_tab(e.tab);
  rendre_touches_du_kit(e);
  const std::vector<Controle>& controles = controles_de_la_trame(e);

  // A click ends the editing of a field scrolled wholly out of view: a field of several lines
  // out of view draws nothing and never sees the click that would end it, and the toolkit gives
  // no window the focus while a field is being edited (the click on a table's cell, then Tab,
  // went back into the table where it was left).
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && edite(g.ActiveId)) {
    if (const Controle* c = trouver(controles, g.ActiveId); c != nullptr && hors_de_vue(*c)) ImGui::ClearActiveID();
  }

  TrameClavier t{controles, e.precedents};
  t.zone = e.actions.zone;
  t.dedans = portee(e.modales);
  t.modale = modale_dans_la_trame(e.modales);
  t.avant = e.focus;
  // A field being edited that this frame did not draw (gone with its screen, its form, its
  // window) keeps nothing: the toolkit lets its editing go as the next frame begins, and the
  // focus goes where the rules put it (the new screen's control, what took the field's place)
  // instead of nowhere.
  t.saisie = edite(g.ActiveId) && g.ActiveIdIsAlive == g.ActiveId;
  t.sens_tab = e.tab.sens;
  // The moves under way go on, whichever rule decides.
  changement_d_ecran(e.actions, t);
  if (!t.modale) t.retour = suite_du_retour(e.actions, controles, t.attente_retour);
  t.place_de_tableau = avancer_vers_la_place(controles, t.zone);
  t.bord = avancer_vers_le_bord(e.pages, controles, t.attente_bord, t.bord_hors_vue);
  if (e.trame_non_dessines != g.FrameCount) e.non_dessines.clear();
  t.non_dessines = &e.non_dessines;

  Decision d;
  // The focus a rule gives shows its ring when the keyboard is in use: the toolkit's ring shows,
  // or the keyboard was used last. (A field being typed in shows the kit's ring, not the
  // toolkit's, which the toolkit keeps hidden until a move of its own: a focus given without it
  // would take neither Return nor Space, as the first control of the screen that Return in a
  // code field opens.)
  d.montrer = !g.NavDisableHighlight || e.tab.clavier;
  decider(e, t, d);
  // Tab (which goes on from what the rules decided), then into a table where it was left.
  (void)suite_de_sortie(e.tab, t, d.cible == nullptr && !t.saisie && t.sens_tab == 0, d);
  ImGuiID depuis = 0;
  tabuler(e.tab, t, d, depuis);
  if (d.cible != nullptr && t.sens_tab != 0 && a_sa_place(*d.cible)) d.cible = entree_de_tableau(controles, *d.cible, depuis);

  e.actions.ecran_nouveau = false;
  e.actions.premier_demande = false;
  e.actions.controle_demande = 0;
  fin_modales(e.modales);
  if (d.cible != nullptr) focaliser(*d.cible, d.montrer, d.defiler, d.au_repos);
  e.focus = d.cible != nullptr ? d.cible->id : focus_actuel();
  suivre_champ_a_ouvrir(e, d);
  fin_tab(e.tab, t, d, e.focus);
  if (const Controle* c = trouver(controles, e.focus); c != nullptr && a_sa_place(*c)) noter_place(controles, *c);
  retenir_ligne_quittee(t.avant, e.focus, controles, e.precedents);
  fin_des_actions(e.actions, t, e.focus);
  suivre_deplacement(e, d.cible, d.au_repos);
}

FocusEntreeTrame focus_entree_trame() {
  EtatClavier& e = etat();
  const ImGuiContext& g = *GImGui;
  const SuiviDeplacement& d = e.deplacement;
  FocusEntreeTrame f;
  const bool abandonne = d.trames > TRAMES_DEPLACEMENT_MAX;
  // (A zone an action opened and not drawn yet counts too: its first control takes the focus at
  // the end of the frame that draws it.)
  f.deplacement = (d.champ != 0 || d.action || e.tab.attente != 0 || e.actions.zone_demandee != 0 ||
                   tableau_en_cours() || e.actions.trames_retour > 0 || bord_en_cours(e.pages)) &&
                  !abandonne;
  f.saisie = g.ActiveId != 0 && edite(g.ActiveId);
  f.retenue = e.entrees_retenues;
  f.ecartee = e.entrees_ecartees;
  if (!f.saisie) {
    // A field that never took the keyboard when asked no longer holds what is typed.
    const ImGuiID id = controle_focalise();
    const Controle* c = e.trame == g.FrameCount ? trouver(e.controles, id) : nullptr;
    f.champ_en_repos = c != nullptr && c->champ && !(abandonne && d.champ == id);
  }
  return f;
}

void retenir_entrees() {
  if (GImGui != nullptr) etat().retenue_demandee = true;
}

void ecarter_entrees() {
  if (GImGui != nullptr) etat().ecart_demande = true;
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
  if (id == e.champ_a_ouvrir) e.champ_repris = true;
}

// ---- Screens, modal windows and requests ---------------------------------------------------------

void zone_ecran(std::string_view identite, bool premier_champ) { noter_ecran(etat().actions, identite, premier_champ); }

ImGuiID ecran_a_annoncer() {
  EtatClavier& e = etat();
  const bool modale = modale_dans_la_trame(e.modales);
  if (const ImGuiID annonce = annonce_en_cours(e.actions, e.focus, modale, DUREE_ANNONCE_ECRAN)) return annonce;
  // (A control that went with its screen leaves readers nothing to say the new one from.)
  if (!e.actions.ecran_nouveau || modale || e.focus == 0 || trouver(controles_de_la_trame(e), e.focus) != nullptr)
    return 0;
  return commencer_annonce(e.actions);
}

double attente_annonce_ecran() { return attente_annonce(etat().actions, DUREE_ANNONCE_ECRAN); }

void fenetre_modale_clavier(ImGuiWindow* fond) { noter_modale(etat().modales, fond); }

bool modale_tient_le_clavier() {
  if (GImGui == nullptr) return false;
  const int trame = etat().modales.trame;
  return trame >= 0 && trame + 1 >= GImGui->FrameCount;
}

bool echap_modale() { return echap_dans_la_modale(etat().modales); }

bool entree_modale() {
  EtatClavier& e = etat();
  return entree_dans_la_modale(e.precedents, controles_de_la_trame(e));
}

void focaliser_premier_controle() { etat().actions.premier_demande = true; }

void focaliser_controle(ImGuiID id) { etat().actions.controle_demande = id; }

ImGuiID controle_focalise() {
  EtatClavier& e = etat();
  return e.trame_finie == GImGui->FrameCount ? e.focus : focus_actuel();
}

ZoneClavier::ZoneClavier(std::string_view nom)
    : nom_(ImHashStr(nom.data(), nom.size(), 0)), debut_(controles_de_la_trame(etat()).size()) {}

ZoneClavier::~ZoneClavier() {
  EtatClavier& e = etat();
  e.actions.zones.push_back({nom_, debut_, controles_de_la_trame(e).size()});
}

void focaliser_zone(std::string_view nom) {
  if (GImGui == nullptr) return;  // a rule applied without a window
  demander_zone(etat().actions, nom, focus_actuel());
}

ImGuiID premier_controle_zone(std::string_view nom) {
  EtatClavier& e = etat();
  // Once a frame is finished its zones are those "of the frame before", its controls the list
  // in force until the next frame draws its first.
  if (e.trame_finie != GImGui->FrameCount || e.trame != GImGui->FrameCount) return 0;
  return premier_de_la_zone(e.actions, nom, e.controles);
}

void focaliser_controle_en_vue(ImGuiID id) {
  if (GImGui != nullptr) etat().actions.controle_vise = id;
}

void focaliser_champ_refuse() {
  if (GImGui != nullptr) demander_champ_refuse(etat().actions);
}

void noter_champ_refuse() {
  const ImGuiContext& g = *GImGui;
  EtatClavier& e = etat();
  std::string erreur = std::exchange(e.erreur_du_champ, {});
  if (g.CurrentWindow == nullptr || g.CurrentWindow->SkipItems) return;
  noter_refus(e.actions, g.LastItemData.ID, std::move(erreur));
}

void kit_interne::noter_erreur_du_champ(std::string_view erreur) {
  if (GImGui != nullptr) etat().erreur_du_champ.assign(erreur);
}

bool refus_dit_par_son_champ(std::string_view message) {
  if (GImGui == nullptr || message.empty()) return false;
  EtatClavier& e = etat();
  const int trame = GImGui->FrameCount;
  std::erase_if(e.refus_dits, [&](const auto& r) { return r.second < trame - 1; });
  for (auto& [texte, vu] : e.refus_dits) {
    if (texte != message) continue;
    vu = trame;
    return true;
  }
  const int i = refus_vise(e.actions, controles_de_la_trame(e));
  if (i < 0) return false;
  // Where the focus is already, nothing moves it there: the message is all it hears of the press.
  if (e.actions.refuses[static_cast<std::size_t>(i)] == focus_actuel()) return false;
  if (e.actions.erreurs[static_cast<std::size_t>(i)].find(message) == std::string::npos) return false;
  e.refus_dits.emplace_back(std::string(message), trame);
  return true;
}

bool refus_dit_par_le_champ_focalise(ImGuiID champ, std::string_view message) {
  if (GImGui == nullptr || champ == 0 || message.empty() || focus_actuel() != champ) return false;
  const EtatActions& a = etat().actions;
  if (a.trame_refus != GImGui->FrameCount) return false;
  for (std::size_t i = 0; i < a.refuses.size(); ++i) {
    if (a.refuses[i] == champ && a.erreurs[i] == message) return true;
  }
  return false;
}

void montrer_anneau() {
  ImGuiContext& g = *GImGui;
  if (g.LastItemData.ID != 0 && g.NavId == g.LastItemData.ID) g.NavDisableHighlight = false;
}

// ---- Controls ------------------------------------------------------------------------------------

namespace kit_interne {

void noter_controle_clavier(ImGuiID id, ImGuiWindow* fenetre, const ImRect& rect, bool champ_texte, ImGuiID groupe) {
  if (id == 0 || fenetre == nullptr || (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled)) return;
  EtatClavier& e = etat();
  std::vector<Controle>& controles = controles_de_la_trame(e);
  if (!controles.empty() && controles.back().id == id) return;
  Controle c{id, fenetre, rect, champ_texte, groupe};
  placer_dans_tableau(controles, c);
  controles.push_back(c);
  if (controles.back().groupe != 0) atteindre_en_dessinant(controles.back(), e.actions.zone);
}

bool controle_clavier(bool champ_texte) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* w = g.CurrentWindow;
  const ImGuiID id = g.LastItemData.ID;
  // A hidden window draws no item: the toolkit's last item is another control's.
  if (w == nullptr || w->SkipItems || id == 0) return false;
  if (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) return false;
  noter_controle_clavier(id, w, g.LastItemData.NavRect, champ_texte);
  if (champ_texte && g.NavDisableHighlight) dessiner_anneau(id, g.LastItemData.NavRect, g.Style.FrameRounding);
  return !champ_texte && entree_sur(id);
}

ImRect bord_anneau(const ImRect& cadre, const std::optional<ImRect>& texte) {
  // As the toolkit draws its own: two points of space around the frame, then the ring.
  ImRect r = cadre;
  r.Expand(2.f + EPAISSEUR_ANNEAU);
  if (texte) {
    ImRect t = *texte;
    t.Expand(ECART_ANNEAU_TEXTE + EPAISSEUR_ANNEAU);
    r.Add(t);
  }
  return r;
}

ImRect bord_anneau_cellule(float haut, float bas, float texte_gauche, float texte_droite) {
  // (The toolkit draws a rectangle's lines half a point inside the edges it is given.)
  const float dehors = EPAISSEUR_ANNEAU * 0.5f + 0.5f;
  return ImRect(texte_gauche - ECART_ANNEAU_TEXTE - EPAISSEUR_ANNEAU, haut - dehors,
                texte_droite + ECART_ANNEAU_TEXTE + EPAISSEUR_ANNEAU, bas + dehors);
}

namespace {

bool anneau_montre(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  const ImGuiWindow* w = g.CurrentWindow;
  if (id == 0 || id != g.NavId || w == nullptr || w->SkipItems || w->DC.NavHideHighlightOneFrame) return false;
  return !g.NavDisableHighlight || edite(id);
}

// The ring whose outer edge is `bord`, shown within `visible` (which may reach past what the
// window shows).
void tracer_anneau(const ImRect& bord, float arrondi, const ImRect& visible) {
  ImGuiWindow* w = GImGui->CurrentWindow;
  const ImU32 couleur = ImGui::GetColorU32(ImGuiCol_NavHighlight);
  const float demi = EPAISSEUR_ANNEAU * 0.5f;
  const bool entier = w->ClipRect.Contains(bord) && visible.Contains(bord);
  if (!entier) {
    ImRect clip = bord;
    clip.ClipWithFull(visible);
    w->DrawList->PushClipRect(clip.Min, clip.Max);
  }
  w->DrawList->AddRect(ImVec2(bord.Min.x + demi, bord.Min.y + demi), ImVec2(bord.Max.x - demi, bord.Max.y - demi), couleur,
                       arrondi, 0, EPAISSEUR_ANNEAU);
  if (!entier) w->DrawList->PopClipRect();
}

}  // namespace

void dessiner_anneau(ImGuiID id, const ImRect& cadre, float arrondi, const std::optional<ImRect>& texte) {
  if (!anneau_montre(id)) return;
  const ImRect& clip = GImGui->CurrentWindow->ClipRect;
  // Around what shows of the control.
  ImRect r = cadre;
  r.ClipWith(clip);
  std::optional<ImRect> t = texte;
  if (t) t->ClipWith(clip);
  const ImRect bord = bord_anneau(r, t);
  tracer_anneau(bord, arrondi, bord);
}

void dessiner_anneau_cellule(ImGuiID id, const ImGuiTable& t, const ImRect& rangee) {
  if (!anneau_montre(id) || t.CurrentColumn < 0) return;
  const ImGuiTableColumn& c = t.Columns[t.CurrentColumn];
  const ImGuiWindow* w = GImGui->CurrentWindow;
  // Around what shows of the text, up to the room around the columns in view (the table's
  // outer spacing, another window's part of the page, when its first or last column has none).
  const float gauche = std::max(c.WorkMinX, t.InnerClipRect.Min.x);
  const float droite = std::min(c.WorkMaxX, t.InnerClipRect.Max.x);
  if (droite <= gauche) return;
  const ImRect bord = bord_anneau_cellule(rangee.Min.y, rangee.Max.y, gauche, droite);
  const float marge = ECART_ANNEAU_TEXTE + EPAISSEUR_ANNEAU;
  const ImRect visible(t.InnerClipRect.Min.x - marge, w->ClipRect.Min.y, t.InnerClipRect.Max.x + marge, w->ClipRect.Max.y);
  tracer_anneau(bord, 0.f, visible);
}

bool entree_sur(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  if (id == 0) return false;
  if (g.NavActivateInputId == id) return true;
  // The keypad's Enter, which the toolkit's navigation does not read, does the same.
  return g.NavId == id && !g.NavDisableHighlight && g.ActiveId == 0 && touche_pressee(ImGuiKey_KeyPadEnter);
}

bool controle_de_groupe(ImGuiID groupe, bool choisi, bool fleches) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* w = g.CurrentWindow;
  const ImGuiID id = g.LastItemData.ID;
  if (w == nullptr || w->SkipItems || id == 0 || (g.LastItemData.InFlags & ImGuiItemFlags_Disabled)) return false;
  EtatClavier& e = etat();
  noter_controle_clavier(id, w, g.LastItemData.NavRect, false, groupe);
  std::vector<Controle>& controles = controles_de_la_trame(e);
  if (!controles.empty() && controles.back().id == id) {
    controles.back().choisi = choisi;
    controles.back().fleches = fleches;
  }
  return entree_sur(id) || (fleches && e.tab.choisi_par_fleche == id);
}

void noter_choix_clavier() {
  const ImGuiID id = GImGui->LastItemData.ID;
  std::vector<Controle>& controles = controles_de_la_trame(etat());
  if (id != 0 && !controles.empty() && controles.back().id == id) controles.back().choix = true;
}

void rejoindre_groupe(ImGuiID groupe) {
  EtatClavier& e = etat();
  const ImGuiID id = GImGui->LastItemData.ID;
  std::vector<Controle>& controles = controles_de_la_trame(e);
  if (id != 0 && !controles.empty() && controles.back().id == id) {
    controles.back().groupe = groupe;
    controles.back().joint = true;
    atteindre_en_dessinant(controles.back(), e.actions.zone);
  }
}

void tableau_hors_vue(ImGuiID tableau, int ligne, const ImRect& rect) {
  ImGuiWindow* w = GImGui->CurrentWindow;
  if (w == nullptr || !tableau_focalisable(tableau)) return;
  Controle c{ImHashStr("##hors-vue", 0, tableau), w, rect, false, tableau};
  c.tableau = tableau;
  c.ligne = ligne;
  c.colonne = 0;
  c.hors_vue = true;
  controles_de_la_trame(etat()).push_back(c);
}

void noter_non_dessine(const ImRect& rect) {
  ImGuiContext& g = *GImGui;
  if (g.CurrentWindow == nullptr || g.CurrentWindow->SkipItems) return;
  EtatClavier& e = etat();
  if (e.trame_non_dessines != g.FrameCount) {
    e.non_dessines.clear();
    e.trame_non_dessines = g.FrameCount;
  }
  e.non_dessines.push_back({g.CurrentWindow, rect, controles_de_la_trame(e).size()});
}

ImGuiWindow* question_devant(const ImGuiWindow* panneau) { return question_devant(etat().modales, panneau); }

std::vector<std::pair<ImRect, ImGuiWindow*>> rectangles_des_controles() {
  std::vector<std::pair<ImRect, ImGuiWindow*>> r;
  for (const Controle& c : controles_de_la_trame(etat())) {
    ImRect vu = c.rect;
    vu.ClipWithFull(c.fenetre->ClipRect);
    if (vu.GetWidth() > 0.f && vu.GetHeight() > 0.f) r.emplace_back(vu, c.fenetre->RootWindow);
  }
  return r;
}

}  // namespace kit_interne
