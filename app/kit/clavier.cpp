#include "app/kit/clavier.hpp"

#include <imgui_internal.h>

#include "app/kit/accessible.hpp"
#include "app/kit/clavier_interne.hpp"
#include "app/kit/infobulles.hpp"
#include "app/kit/tableaux.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using kit_interne::a_sa_place;
using kit_interne::ClavierTableaux;
using kit_interne::Controle;
using kit_interne::trouver;

// A screen an action opened from another (a person's card from the list, a prescriber's page
// from the directory, a programme's page from its card), with the control that opened it: when
// the screen goes back to the one it was opened from, however it closes, the focus goes back to
// that control, in view.
struct EcranOuvert {
  std::string origine, ouvert;  // the screens' identities
  ImGuiID ouvreur = 0;
  // The opener in a table's group: its table and column, whether it was a cell (Enter on a cell
  // opens its row), and the row's own control (its link), drawn under the record's identity,
  // which finds the row again wherever it is drawn now.
  ImGuiID groupe = 0;
  int colonne = -1;
  bool cellule = false;
  ImGuiID cle_ligne = 0;
  // The window that scrolled it, and where it lay in its contents: a long list draws only the
  // rows in view, so an opener scrolled out of view is looked for there.
  ImGuiID fenetre = 0;
  float y = 0.f;
};
// Screens opened by an action, the last on top (a few: older ones are forgotten).
constexpr std::size_t ECRANS_OUVERTS_MAX = 8;
// Frames the return may wait for the opener's window to be scrolled to it.
constexpr int TRAMES_RETOUR_MAX = 3;

// Home or End outside a table: the focus on its way to the first or the last control of a window
// that scrolls, once its page is at that edge.
struct VersBord {
  ImGuiID fenetre = 0;
  int sens = 0;    // -1 Home, +1 End
  int trames = 0;  // frames left to wait for the edge
};
// Frames Home or End may wait for a page whose rows drawn only in view make it longer once they
// are drawn.
constexpr int TRAMES_BORD_MAX = 8;

// What the kit adds to where the focus goes after an action (below, "Actions").
struct ZoneDessinee {
  ImGuiID nom = 0;
  std::size_t debut = 0, fin = 0;  // its controls in the frame's list
};
// A key the kit takes from the toolkit while it acts on it, with its own repeat.
struct ToucheTenue {
  bool tenue = false;
  float duree = 0.f;
  bool cachee = false;  // hidden from the toolkit for this frame, given back at its end
};
struct EtatActions {
  std::vector<ZoneDessinee> zones, zones_precedentes;
  // A zone asked for: the frames left to wait for it, and the control that had the focus.
  ImGuiID zone_demandee = 0;
  int attente_zone = 0;
  ImGuiID ouvreur_demande = 0;
  // The zone opened last and the control that opened it (for the focus's return).
  ImGuiID zone_ouverte = 0;
  ImGuiID ouvreur = 0;
  // A control a screen asks to take the focus, brought into view.
  ImGuiID controle_vise = 0;
  // A new screen's region given to readers as the focus, since when, and the control that has the
  // keyboard's focus meanwhile.
  ImGuiID annonce = 0;
  double annonce_debut = 0.0;
  ImGuiID annonce_focus = 0;
  // The control an action gave the focus to, kept in view in the next frames (what the action
  // changed above it, a row added, moves it then).
  ImGuiID garder_en_vue = 0;
  int trames_en_vue = 0;
  // The control activated (clicked, Space, Enter, a reader's press) in the frame before.
  ImGuiID actionne = 0;
  // The control the focus last came from into another panel (the message bar from the
  // navigation or the screen), and that panel (its root window): when the control that has the
  // focus there goes with what it did ("Fermer"), the focus goes back where it came from.
  ImGuiID venu_de = 0;
  ImGuiID panneau_entre = 0;
  // The pointer was used last (a button pressed), not the keyboard.
  bool pointeur = false;
  // The control the kit gave the focus to without its ring after a click (the first of a screen
  // or a form the click opened): nobody sees it there, so the first Tab lands on it rather than
  // past it. Forgotten once the focus moves, shows its ring or something is typed.
  ImGuiID focus_sans_anneau = 0;
  // Screens opened by an action, and the return to the opener of the one that closed: the frames
  // it may still wait for its window scrolled to the opener.
  std::vector<EcranOuvert> ecrans_ouverts;
  EcranOuvert retour;
  int trames_retour = 0;
  bool retour_pose = false;  // it landed in the frame just drawn, its page scrolled to it
  // The arrows in a group of radio buttons, PageUp and PageDown in the screen's area; in a table,
  // Home, End, PageUp and PageDown (with Ctrl or not).
  ToucheTenue fleches[4];
  ToucheTenue pages[2];
  ToucheTenue tableau[4];
  // Home and End outside a table, and the move they asked for.
  ToucheTenue bords[2];
  VersBord vers_bord;
  // Enter and Space held while the focus moved (the key that pressed the button that opened a
  // form): kept from the control that has the focus now until they are released, so that their
  // repeat does not act there (Enter would end the field just given the focus).
  ToucheTenue retenues[3];
  // Escape, kept from the toolkit while a field is being edited or a control has the focus, unless
  // it closes an open drop-down list: the toolkit's field would put back the text it had when its
  // edit began, and its navigation would take the focus from the control that has it (a field
  // left with Return included). Escape closes what the focus is in, a list or a modal window
  // (`echap_modale`), or does nothing.
  ToucheTenue echap[1];
  bool echap_cache = false;  // pressed in this frame, kept from the toolkit
  ImGuiID focus_vu = 0;
  ImGuiID choisi_par_fleche = 0;
  // Tab leaving a group drawn only in part (a long list): the page scrolled past the group,
  // the move goes on from its end in the next frame.
  ImGuiID sortie_groupe = 0;
  int sortie_sens = 0;
  ImGuiWindow* sortie_fenetre = nullptr;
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
  // Its tables: the frame's, the places the focus goes to and was left at, the rows retained.
  ClavierTableaux tableaux;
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
  // The screen of the central area, and the one before it with its area.
  std::string ecran;
  ImGuiWindow* zone = nullptr;
  std::string ecran_quitte;
  ImGuiWindow* zone_quittee = nullptr;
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
  EtatActions actions;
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
    e.tableaux.de_la_trame.clear();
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
// controls is one stop: its focused control, else its chosen one, else the one that had the focus
// last in its window (the cell a table was left from), else its first.
const Controle* suivant(const std::vector<Controle>& controles, const ImGuiWindow* racine, ImGuiID depuis, int sens) {
  const auto rang = [](const Controle& c) { return c.choisi ? 2 : c.id == c.fenetre->NavLastIds[0] ? 1 : 0; };
  const Controle* ici = trouver(controles, depuis);
  const ImGuiID groupe_ici = ici != nullptr ? ici->groupe : 0;
  std::vector<const Controle*> candidats;
  std::vector<ImGuiID> groupes;
  std::vector<std::size_t> entrees;  // each group's place among the candidates
  for (const Controle& c : controles) {
    if (!dans(c, racine)) continue;
    if (c.groupe != 0) {
      if (c.groupe == groupe_ici && c.id != depuis) continue;
      if (const auto g = std::find(groupes.begin(), groupes.end(), c.groupe); g != groupes.end()) {
        const Controle*& entree = candidats[entrees[static_cast<std::size_t>(g - groupes.begin())]];
        if (rang(c) > rang(*entree) && entree->id != depuis) entree = &c;
        continue;
      }
      groupes.push_back(c.groupe);
      entrees.push_back(candidats.size());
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
  d.trames = d.champ != 0 || d.action || e.tab_attente != 0 || e.actions.zone_demandee != 0 ||
                     e.tableaux.vers_tableau.tableau != 0 || e.actions.trames_retour > 0 ||
                     e.actions.vers_bord.fenetre != 0
                 ? d.trames + 1
                 : 0;
}

}  // namespace

// ---- Actions: where the focus goes after one --------------------------------------------

namespace {

// How many times a key held `duree` seconds has repeated, at the toolkit's delay and rate.
int repetitions(float duree) {
  const ImGuiIO& io = GImGui->IO;
  if (duree < io.KeyRepeatDelay) return 0;
  return io.KeyRepeatRate > 0.f ? 1 + static_cast<int>((duree - io.KeyRepeatDelay) / io.KeyRepeatRate) : 1;
}

// A key the kit reads itself: true on its press and on each of its repeats.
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

// The key of the toolkit's `touche` in the window's keys, or -1.
int index_touche(ImGuiKey touche) {
  const int i = GImGui->IO.KeyMap[touche];
  return i >= 0 && i < IM_ARRAYSIZE(GImGui->IO.KeysDown) ? i : -1;
}

// The key hidden from the toolkit for this frame (the kit acts on it), given back at its end.
void cacher(ToucheTenue& t, int index) {
  GImGui->IO.KeysDown[index] = false;
  t.cachee = true;
}

// The keys of `touches` read by the kit, hidden from the toolkit while `prises`: the index of the
// one pressed (or repeated) in this frame, or -1.
template <std::size_t N>
int prendre(ToucheTenue (&tenues)[N], const ImGuiKey (&touches)[N], bool prises) {
  int presse = -1;
  for (std::size_t k = 0; k < N; ++k) {
    const int i = index_touche(touches[k]);
    if (i < 0) continue;
    const bool p = tenir(tenues[k], GImGui->IO.KeysDown[i]);
    if (!prises || !tenues[k].tenue) continue;
    cacher(tenues[k], i);
    if (p) presse = static_cast<int>(k);
  }
  return presse;
}

constexpr ImGuiKey FLECHES[4] = {ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_UpArrow, ImGuiKey_DownArrow};
constexpr ImGuiKey PAGES[2] = {ImGuiKey_PageUp, ImGuiKey_PageDown};
constexpr ImGuiKey TOUCHES_TABLEAU[4] = {ImGuiKey_Home, ImGuiKey_End, ImGuiKey_PageUp, ImGuiKey_PageDown};
constexpr ImGuiKey BORDS[2] = {ImGuiKey_Home, ImGuiKey_End};
constexpr ImGuiKey RETENUES[3] = {ImGuiKey_Enter, ImGuiKey_KeyPadEnter, ImGuiKey_Space};
constexpr ImGuiKey ECHAP[1] = {ImGuiKey_Escape};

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

// ---- Home and End outside a table -------------------------------------------------------------

// The control lies whole inside what its window and every window around it show.
bool en_vue(const Controle& c) {
  ImRect r = c.rect;
  r.Expand(-1.f);
  for (const ImGuiWindow* w = c.fenetre; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    if (!w->InnerClipRect.Contains(r)) return false;
  }
  return true;
}

// A page far longer than any: scrolled to it, a window stops at its own bottom.
constexpr float TOUT_EN_BAS = 1e9f;

// The window Home and End go to the edge of from `c`: the innermost one around it that scrolls up
// and down (the page of the screen, of one of its tabs), else its panel.
ImGuiWindow* page_autour(const Controle& c) {
  ImGuiWindow* w = c.fenetre;
  while (w->ScrollMax.y <= 0.f && (w->Flags & ImGuiWindowFlags_ChildWindow) && w->ParentWindow != nullptr)
    w = w->ParentWindow;
  return w;
}

// Home (`bord` 0) or End (1) pressed on `ici`: the page goes to that edge in this frame, and the
// focus to its first or last control at the frame's end (`bord_atteint`).
void aller_au_bord(EtatClavier& e, const Controle& ici, int bord) {
  ImGuiWindow* w = page_autour(ici);
  e.actions.vers_bord = {w->ID, bord == 0 ? -1 : +1, TRAMES_BORD_MAX};
  ImGui::SetScrollY(w, bord == 0 ? 0.f : TOUT_EN_BAS);
}

// An arrow held on a control of a table goes past the table's edge: Up on its first row of data,
// Down on its last, Left with no control of the row before it, Right with none after it.
bool fleche_au_bord(const std::vector<Controle>& controles, const Controle& ici, const kit_interne::GeometrieTableau& geo) {
  const ImGuiIO& io = GImGui->IO;
  const auto tenue = [&](int k) {
    const int i = index_touche(FLECHES[k]);
    return i >= 0 && io.KeysDown[i];
  };
  const auto dans_la_ligne = [&](bool avant) {
    return std::any_of(controles.begin(), controles.end(), [&](const Controle& c) {
      return c.groupe == ici.groupe && c.ligne == ici.ligne && c.id != ici.id &&
             (avant ? c.rect.Max.x <= ici.rect.Min.x + 0.5f : c.rect.Min.x >= ici.rect.Max.x - 0.5f);
    });
  };
  return (tenue(2) && ici.ligne <= geo.lignes_entete) || (tenue(3) && ici.ligne >= geo.lignes - 1) ||
         (tenue(0) && !dans_la_ligne(true)) || (tenue(1) && !dans_la_ligne(false));
}

// At the frame's end: the control Home or End was taking the focus to, once the page is at its
// edge as this frame drew it. A page that draws only what is in view guesses the height of what
// it does not draw: scrolled to its end, it may draw longer than it said, and is scrolled on in
// the next frame until the end is in view. Null while waiting (`attente`) or when nothing is
// asked.
const Controle* bord_atteint(EtatClavier& e, const std::vector<Controle>& controles, bool& attente) {
  attente = false;
  VersBord& v = e.actions.vers_bord;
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
  return vu != nullptr ? vu : c;
}

// At the frame's start: the arrows on a radio button choose in its group; PageUp and PageDown
// scroll the screen's area a page wherever the focus is in it (unless a field of several lines
// being edited has more text than it shows, whose keys they are then, or a drop-down list is
// open).
void prendre_touches_du_kit(EtatClavier& e) {
  ImGuiContext& g = *GImGui;
  EtatActions& a = e.actions;
  a.choisi_par_fleche = 0;
  for (int k = 0; k < 3; ++k) {
    const int i = index_touche(RETENUES[k]);
    if (i < 0 || !a.retenues[k].tenue) continue;
    if (g.IO.KeysDown[i]) {
      cacher(a.retenues[k], i);
    } else {
      a.retenues[k] = {};
    }
  }
  const bool echap_du_toolkit = !edite(g.ActiveId) && (g.OpenPopupStack.Size > 0 || g.NavId == 0);
  a.echap_cache = prendre(a.echap, ECHAP, !echap_du_toolkit) == 0 && a.echap[0].duree == 0.f;

  // The controls of the frame before (the frame's own are not drawn yet).
  const std::vector<Controle>& avant = e.trame == g.FrameCount ? e.controles : e.precedents;
  const Controle* ici = e.focus != 0 && g.NavId == e.focus ? trouver(avant, e.focus) : nullptr;
  const bool radio = ici != nullptr && ici->fleches && ici->groupe != 0 && g.OpenPopupStack.Size == 0;
  // In a table, Home, End, PageUp and PageDown move the focus and the view together.
  const kit_interne::GeometrieTableau* geo =
      ici != nullptr && a_sa_place(*ici) ? kit_interne::geometrie_tableau(ici->groupe) : nullptr;
  const bool tableau = geo != nullptr && geo->trame == g.FrameCount && g.OpenPopupStack.Size == 0 &&
                       e.trame_modale != g.FrameCount;
  // Home and End act once a press: held, they would act again once Ctrl is released first.
  // PageUp and PageDown on the first or the last row of a table scroll the screen as elsewhere.
  int page_hors_tableau = -1;
  if (const int touche = prendre(a.tableau, TOUCHES_TABLEAU, tableau); touche >= 2 || (touche >= 0 && a.tableau[touche].duree == 0.f)) {
    if (!kit_interne::touche_de_tableau(e.tableaux, avant, *ici, *geo, touche, e.zone) && touche >= 2)
      page_hors_tableau = touche - 2;
  }
  // An arrow on a row scrolled out of view: the toolkit sees no row beside it; the row above or
  // below it (the same row for Left and Right) is scrolled in and takes the focus.
  const bool hors_vue = tableau && !radio && geo->pas > 0.f && kit_interne::hors_de_la_vue(*ici, e.zone);
  // An arrow at the table's edge (Up on its first row of data, Down on its last, Left and Right
  // past the ends of the row) is the kit's and does nothing: the toolkit's would take the focus
  // out of the table for a frame before it is brought back, which a reader says.
  const bool au_bord = tableau && !radio && !hors_vue && fleche_au_bord(avant, *ici, *geo);
  const int fleche = prendre(a.fleches, FLECHES, radio || hors_vue || au_bord);
  if (hors_vue && fleche >= 0) kit_interne::fleche_hors_de_la_vue(e.tableaux, avant, *ici, *geo, fleche);
  // Outside a table (and a field, whose keys they are), Home and End go to the first and the last
  // control of the page, with Ctrl or not (a press each).
  const bool bords = ici != nullptr && !tableau && !ici->champ && !edite(g.ActiveId) && g.OpenPopupStack.Size == 0;
  if (const int bord = prendre(a.bords, BORDS, bords); bord >= 0 && a.bords[bord].duree == 0.f) aller_au_bord(e, *ici, bord);
  const int sens = fleche < 0 || !radio ? 0 : fleche % 2 == 0 ? -1 : +1;
  if (sens != 0) {
    std::vector<const Controle*> membres;
    for (const Controle& c : avant) {
      if (c.groupe == ici->groupe) membres.push_back(&c);
    }
    const auto pos = std::find(membres.begin(), membres.end(), ici);
    const auto n = static_cast<std::ptrdiff_t>(membres.size());
    if (pos != membres.end()) {
      const std::ptrdiff_t j = ((pos - membres.begin() + sens) % n + n) % n;
      a.choisi_par_fleche = membres[static_cast<std::size_t>(j)]->id;
      a.controle_vise = a.choisi_par_fleche;
    }
  }

  // What is typed for a field being edited brings it into view (scrolled away with PageDown or
  // the wheel, a field of several lines draws nothing and would take nothing).
  if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID && g.IO.InputQueueCharacters.Size > 0) {
    if (const Controle* c = trouver(avant, g.ActiveId); c != nullptr && c->champ) {
      ImGui::ScrollToRectEx(c->fenetre, c->rect, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
    }
  }

  ImGuiWindow* zone = e.zone;
  const bool modale = e.trame_modale == g.FrameCount;
  const bool dans_zone = zone != nullptr && zone->Active &&
                         (g.NavWindow == nullptr || ImGui::IsWindowChildOf(g.NavWindow, zone, false));
  const bool pages = dans_zone && !modale && g.OpenPopupStack.Size == 0 && !champ_a_pages();
  int touche = prendre(a.pages, PAGES, pages && !tableau);
  if (pages && page_hors_tableau >= 0) touche = page_hors_tableau;
  if (touche >= 0) {
    // A page, less a little that stays in view to read on from.
    const float page = std::max(1.f, zone->InnerRect.GetHeight() * 0.9f);
    const float cible = zone->ScrollTarget.y != FLT_MAX ? zone->ScrollTarget.y : zone->Scroll.y;
    ImGui::SetScrollY(zone, std::clamp(cible + (touche == 0 ? -page : page), 0.f, zone->ScrollMax.y));
  }
}

// At the frame's end: the keys hidden from the toolkit are given back as they are.
template <std::size_t N>
void rendre(ToucheTenue (&tenues)[N], const ImGuiKey (&touches)[N]) {
  for (std::size_t k = 0; k < N; ++k) {
    if (!tenues[k].cachee) continue;
    tenues[k].cachee = false;
    if (const int i = index_touche(touches[k]); i >= 0) GImGui->IO.KeysDown[i] = tenues[k].tenue;
  }
}

void rendre_touches_du_kit(EtatActions& a) {
  rendre(a.fleches, FLECHES);
  rendre(a.tableau, TOUCHES_TABLEAU);
  rendre(a.bords, BORDS);
  rendre(a.pages, PAGES);
  rendre(a.retenues, RETENUES);
  rendre(a.echap, ECHAP);
}

// The control activated in this frame: Enter or Space on it, a click released on it, a reader's
// press.
ImGuiID actionne_dans_la_trame(const EtatClavier& e) {
  const ImGuiContext& g = *GImGui;
  if (g.NavActivateInputId != 0) return g.NavActivateInputId;
  if (g.NavActivateId != 0) return g.NavActivateId;
  if (g.ActiveIdPreviousFrame != 0 && g.ActiveId != g.ActiveIdPreviousFrame) return g.ActiveIdPreviousFrame;
  if (g.NavId != 0 && !g.NavDisableHighlight && touche_pressee(ImGuiKey_KeyPadEnter)) return g.NavId;
  return e.controle_demande;
}

const ZoneDessinee* zone_de(const std::vector<ZoneDessinee>& zones, ImGuiID nom) {
  for (const ZoneDessinee& z : zones) {
    if (z.nom == nom) return &z;
  }
  return nullptr;
}

// A control asked for by the screen: the one it names (drawn in this frame), or the first of a
// zone it opened, once the zone is drawn.
const Controle* cible_demandee(EtatClavier& e, const std::vector<Controle>& controles) {
  EtatActions& a = e.actions;
  if (a.controle_vise != 0) {
    if (const Controle* c = trouver(controles, a.controle_vise)) {
      a.garder_en_vue = c->id;
      a.trames_en_vue = 3;
      return c;
    }
  }
  if (a.zone_demandee == 0) return nullptr;
  const ZoneDessinee* z = zone_de(a.zones, a.zone_demandee);
  if (z == nullptr || z->fin <= z->debut || z->fin > controles.size()) return nullptr;
  a.zone_ouverte = a.zone_demandee;
  a.ouvreur = a.ouvreur_demande;
  a.zone_demandee = 0;
  a.garder_en_vue = controles[z->debut].id;
  a.trames_en_vue = 3;
  return &controles[z->debut];
}

// The focused control drawn now in another window than in the frame before (a tab whose page
// has a scroll area of its own, drawn under an identity that does not depend on it): the focus
// follows it there.
const Controle* deplace(const EtatClavier& e, const std::vector<Controle>& controles, ImGuiID avant) {
  if (avant == 0 || (GImGui->NavId != avant && GImGui->NavId != 0)) return nullptr;
  const Controle* c = trouver(controles, avant);
  const Controle* p = trouver(e.precedents, avant);
  return c != nullptr && p != nullptr && c->fenetre != p->fenetre ? c : nullptr;
}

// The focused control went with what it did. Back to the control that opened its zone when the
// zone closed; else, when it was activated or given the focus by an action just before (the
// chooser of an enrolment, gone once everybody is enrolled), the control drawn in its place
// (after the nearest control before it that is still there), brought into view; else the
// screen's first control, where the page is.
const Controle* remplacant(EtatClavier& e, const std::vector<Controle>& controles, ImGuiID avant, bool& defiler) {
  EtatActions& a = e.actions;
  const auto position = [](const std::vector<Controle>& cs, ImGuiID id) -> std::size_t {
    for (std::size_t i = 0; i < cs.size(); ++i) {
      if (cs[i].id == id) return i;
    }
    return cs.size();
  };
  const std::size_t i = position(e.precedents, avant);
  // A panel's control (the message bar's "Fermer"): back to where the focus came into the panel
  // from, the page where it is (it was in view, or is brought back into view).
  if (i < e.precedents.size() && a.venu_de != 0 && !dans(e.precedents[i], e.zone) &&
      e.precedents[i].fenetre->RootWindow->ID == a.panneau_entre) {
    if (const Controle* c = trouver(controles, a.venu_de)) {
      defiler = true;
      return c;
    }
  }
  if (a.zone_ouverte != 0 && zone_de(a.zones, a.zone_ouverte) == nullptr) {
    const ZoneDessinee* z = zone_de(a.zones_precedentes, a.zone_ouverte);
    const Controle* ouvreur = trouver(controles, a.ouvreur);
    if (z != nullptr && i >= z->debut && i < z->fin && ouvreur != nullptr && dans(*ouvreur, e.zone)) {
      defiler = true;
      a.garder_en_vue = ouvreur->id;
      a.trames_en_vue = 3;
      return ouvreur;
    }
  }
  if ((avant == a.actionne || avant == a.garder_en_vue) && i < e.precedents.size()) {
    for (std::size_t j = i; j-- > 0;) {
      const std::size_t k = position(controles, e.precedents[j].id);
      if (k == controles.size()) continue;
      if (!dans(controles[k], e.zone)) break;
      defiler = true;
      const Controle* c = k + 1 < controles.size() && dans(controles[k + 1], e.zone) ? &controles[k + 1] : &controles[k];
      a.garder_en_vue = c->id;
      a.trames_en_vue = 3;
      return c;
    }
  }
  return premier(controles, e.zone, false);
}

// Tab out of a group drawn only in part (a long list draws the rows in view): the next stop is
// past the whole group. When the group goes on out of view, the page is scrolled past its end
// and the move goes on from there in the next frame (`suite_de_sortie`). False when `depuis` is
// in no group.
bool sortir_du_groupe(EtatClavier& e, const std::vector<Controle>& controles, const ImGuiWindow* dedans,
                      ImGuiID depuis, int sens, const Controle*& cible) {
  const Controle* ici = trouver(controles, depuis);
  if (ici == nullptr || ici->groupe == 0 || e.trame_modale == GImGui->FrameCount) return false;
  ImGuiWindow* propre = ici->fenetre;
  bool seul = propre != e.zone && (propre->Flags & ImGuiWindowFlags_ChildWindow) != 0;
  ImRect etendue = ici->rect;
  for (const Controle& c : controles) {
    if (c.groupe != ici->groupe) continue;
    etendue.Add(c.rect);
    seul = seul && c.fenetre == propre;
  }
  // A grid in an area of its own holds every row, those out of view included.
  if (seul) etendue = propre->Rect();
  cible = suivant(controles, dedans, depuis, sens);
  ImGuiWindow* w = defilable_autour(*ici, sens, e.zone);
  if (w == nullptr) return true;
  const bool fini = sens > 0 ? etendue.Max.y <= w->InnerRect.Max.y + 0.5f : etendue.Min.y >= w->InnerRect.Min.y - 0.5f;
  if (fini) return true;
  const float ecart = sens > 0 ? etendue.Max.y - w->InnerRect.Min.y : etendue.Min.y - w->InnerRect.Max.y;
  ImGui::SetScrollY(w, std::clamp(w->Scroll.y + ecart, 0.f, w->ScrollMax.y));
  EtatActions& a = e.actions;
  a.sortie_groupe = ici->groupe;
  a.sortie_sens = sens;
  a.sortie_fenetre = w;
  cible = nullptr;
  return true;
}

// The frame after `sortir_du_groupe` scrolled past a group: the first control beyond it in the
// window, else the next stop after the window.
const Controle* suite_de_sortie(EtatClavier& e, const std::vector<Controle>& controles, const ImGuiWindow* dedans,
                                bool possible) {
  EtatActions& a = e.actions;
  if (a.sortie_groupe == 0) return nullptr;
  const ImGuiID groupe = a.sortie_groupe;
  const int sens = a.sortie_sens;
  ImGuiWindow* w = a.sortie_fenetre;
  a.sortie_groupe = 0;
  if (!possible || w == nullptr || !w->Active) return nullptr;
  std::vector<Controle> autres;
  autres.reserve(controles.size());
  const Controle* trouve = nullptr;
  ImGuiID bord = 0;
  // (What the group's members drawn still tell: a control drawn before the group is not beyond
  // it, though the page could not scroll it out of view.)
  std::size_t premier_membre = controles.size(), dernier_membre = controles.size();
  for (std::size_t i = 0; i < controles.size(); ++i) {
    if (controles[i].groupe != groupe) continue;
    if (premier_membre == controles.size()) premier_membre = i;
    dernier_membre = i;
  }
  for (std::size_t i = 0; i < controles.size(); ++i) {
    const Controle& c = controles[i];
    if (c.groupe == groupe) continue;
    autres.push_back(c);
    if (!dans(c, w)) continue;
    if (sens > 0 || bord == 0) bord = c.id;
    const bool en_deca = premier_membre < controles.size() && (sens > 0 ? i < dernier_membre : i > premier_membre);
    const bool au_dela = sens > 0 ? c.rect.Min.y >= w->InnerRect.Min.y - 0.5f : c.rect.Max.y <= w->InnerRect.Max.y + 0.5f;
    if (au_dela && !en_deca && (sens < 0 || trouve == nullptr)) trouve = &c;
  }
  if (trouve != nullptr) return trouve;
  const Controle* apres = suivant(autres, dedans, bord, sens);
  return apres != nullptr ? trouver(controles, apres->id) : nullptr;
}

// ---- Back where a screen was opened from ------------------------------------------------

// The innermost window around `c`, up to `zone`, that scrolls up and down (or null).
ImGuiWindow* fenetre_defilante(const Controle& c, const ImGuiWindow* zone) {
  for (ImGuiWindow* w = c.fenetre; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    if (w->ScrollMax.y > 0.f) return w;
    if (w == zone) break;
  }
  return nullptr;
}

// At the first frame of a new screen: back on the screen another was opened from (the card
// closed by "‹ Tous les bénéficiaires", by the navigation, by a removal), the return to the
// control that opened it begins. And when the control that had the focus in the screen before
// was activated and went with it, the new screen was opened by it, and is noted, also after a
// return: the list left for a card by its link back is "opened" by that link, and a row of the
// list that opens the card again must be noted all the same (the return it makes, to the card's
// link back, lands where a new screen's focus would).
void changement_d_ecran(EtatClavier& e, const std::vector<Controle>& controles, ImGuiID avant) {
  EtatActions& a = e.actions;
  std::vector<EcranOuvert>& ouverts = a.ecrans_ouverts;
  for (std::size_t i = ouverts.size(); i-- > 0;) {
    if (ouverts[i].ouvert == e.ecran_quitte && ouverts[i].origine == e.ecran) {
      a.retour = std::move(ouverts[i]);
      a.trames_retour = TRAMES_RETOUR_MAX;
      ouverts.erase(ouverts.begin() + static_cast<std::ptrdiff_t>(i), ouverts.end());
      break;
    }
  }
  if (avant == 0 || avant != a.actionne || e.ecran_quitte.empty() || trouver(controles, avant) != nullptr) return;
  const Controle* p = trouver(e.precedents, avant);
  if (p == nullptr || e.zone_quittee == nullptr || !dans(*p, e.zone_quittee)) return;
  EcranOuvert o;
  o.origine = e.ecran_quitte;
  o.ouvert = e.ecran;
  o.ouvreur = p->id;
  if (p->groupe != 0 && p->groupe == p->tableau) {
    o.groupe = p->groupe;
    o.colonne = p->colonne;
    o.cellule = !p->joint;
    for (const Controle& c : e.precedents) {
      if (c.groupe == p->groupe && c.ligne == p->ligne && c.joint) {
        o.cle_ligne = c.id;
        break;
      }
    }
  }
  if (const ImGuiWindow* w = fenetre_defilante(*p, e.zone_quittee)) {
    o.fenetre = w->ID;
    o.y = p->rect.Min.y - w->Pos.y + w->Scroll.y;
  }
  if (ouverts.size() >= ECRANS_OUVERTS_MAX) ouverts.erase(ouverts.begin());
  ouverts.push_back(std::move(o));
}

// The opener drawn in this frame: in a table, its row found by the row's own control (drawn
// under the record's identity, wherever the row is now: a name changed on the card moves it),
// and in it the cell it was, or that control; else the control itself.
const Controle* ouvreur_retrouve(const std::vector<Controle>& controles, const EcranOuvert& r) {
  if (r.cle_ligne == 0) return trouver(controles, r.ouvreur);
  const Controle* cle = trouver(controles, r.cle_ligne);
  if (cle == nullptr) return nullptr;
  if (!r.cellule) {
    const Controle* c = trouver(controles, r.ouvreur);
    return c != nullptr ? c : cle;
  }
  for (const Controle& c : controles) {
    if (c.groupe == r.groupe && c.ligne == cle->ligne && c.colonne == r.colonne && !c.joint) return &c;
  }
  return cle;
}

// The opener's row gone (the record removed, or out of the list now): the control of its table
// drawn where it was in its window, in its column when there is one.
const Controle* a_la_place(const std::vector<Controle>& controles, const EcranOuvert& r, const ImGuiWindow* w) {
  if (r.groupe == 0 || w == nullptr) return nullptr;
  const Controle* plus_pres = nullptr;
  float ecart = 0.f;
  for (const Controle& c : controles) {
    if (c.groupe != r.groupe) continue;
    const float d = std::fabs(c.rect.Min.y - w->Pos.y + w->Scroll.y - r.y) + (c.colonne == r.colonne ? 0.f : 1.f);
    if (plus_pres == nullptr || d < ecart) {
      plus_pres = &c;
      ecart = d;
    }
  }
  return plus_pres;
}

// Each frame of a return under way: the opener, once drawn. A long list draws only the rows in
// view: not drawn, its window is scrolled to where it lay, and it is looked for in the next
// frames (`attente`); then, still not there, the control drawn in its place (else null).
const Controle* suite_du_retour(EtatClavier& e, const std::vector<Controle>& controles, bool& attente) {
  EtatActions& a = e.actions;
  attente = false;
  a.retour_pose = false;
  if (a.trames_retour <= 0) return nullptr;
  if (a.retour.origine != e.ecran) {
    a.trames_retour = 0;
    return nullptr;
  }
  if (const Controle* c = ouvreur_retrouve(controles, a.retour)) {
    a.trames_retour = 0;
    a.retour_pose = true;
    return c;
  }
  ImGuiWindow* w = a.retour.fenetre != 0 ? ImGui::FindWindowByID(a.retour.fenetre) : nullptr;
  if (--a.trames_retour > 0 && w != nullptr && w->Active) {
    if (a.trames_retour == TRAMES_RETOUR_MAX - 1) ImGui::SetScrollFromPosY(w, a.retour.y - w->Scroll.y, 0.5f);
    attente = true;
    return nullptr;
  }
  a.trames_retour = 0;
  a.retour_pose = true;
  return a_la_place(controles, a.retour, w != nullptr && w->Active ? w : nullptr);
}

// At the frame's end, once the focus has moved: the zones of this frame become those of the
// frame before, and what this frame activated is kept for the next.
void fin_des_actions(EtatClavier& e, const std::vector<Controle>& controles) {
  EtatActions& a = e.actions;
  // (The focus the moment is for: not the one left while a return looks for its control.)
  if (a.annonce != 0 && a.annonce_focus == 0 && a.trames_retour <= 0) a.annonce_focus = e.focus;
  if (e.focus != a.focus_vu) {
    for (int k = 0; k < 3; ++k) {
      const int i = index_touche(RETENUES[k]);
      if (i >= 0 && GImGui->IO.KeysDown[i]) a.retenues[k].tenue = true;
    }
    a.focus_vu = e.focus;
  }
  if (a.garder_en_vue != 0) {
    const Controle* c = e.focus == a.garder_en_vue ? trouver(controles, a.garder_en_vue) : nullptr;
    if (c != nullptr) {
      ImGui::ScrollToRectEx(c->fenetre, c->rect, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
    }
    if (c == nullptr || --a.trames_en_vue <= 0) a.garder_en_vue = 0;
  }
  if (a.zone_ouverte != 0 && zone_de(a.zones, a.zone_ouverte) == nullptr) {
    a.zone_ouverte = 0;
    a.ouvreur = 0;
  }
  if (a.zone_demandee != 0 && --a.attente_zone <= 0) a.zone_demandee = 0;
  std::swap(a.zones_precedentes, a.zones);
  a.zones.clear();
  a.actionne = actionne_dans_la_trame(e);
  a.controle_vise = 0;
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
  crochet(ImGuiContextHookType_EndFramePre, [](ImGuiContext*, ImGuiContextHook*) {
    fin_trame_clavier();
    kit_interne::dessiner_infobulle_clavier();
  });
  crochet(ImGuiContextHookType_Shutdown, [](ImGuiContext* c, ImGuiContextHook*) { etats().erase(c); });
}

void debut_trame_clavier() {
  EtatClavier& e = etat();
  ImGuiIO& io = ImGui::GetIO();
  e.sens_tab = 0;
  // (What the frame before held down: a duration below zero.)
  for (int i = 0; i < IM_ARRAYSIZE(io.MouseDown); ++i) {
    if (io.MouseDown[i] && io.MouseDownDuration[i] < 0.f) e.actions.pointeur = true;
  }
  for (int i = 0; i < IM_ARRAYSIZE(io.KeysDown); ++i) {
    if (io.KeysDown[i] && io.KeysDownDuration[i] < 0.f) e.actions.pointeur = false;
  }
  if (io.InputQueueCharacters.Size > 0) {
    e.actions.pointeur = false;
    e.actions.focus_sans_anneau = 0;
  }
  prendre_touches_du_kit(e);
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

bool tab_en_attente() {
  const EtatClavier& e = etat();
  return e.tab_attente != 0 || e.actions.sortie_groupe != 0 || e.actions.trames_retour > 0 || e.actions.retour_pose ||
         e.actions.vers_bord.fenetre != 0;
}

void zone_ecran(std::string_view identite, bool premier_champ) {
  EtatClavier& e = etat();
  ImGuiWindow* avant = e.zone;
  e.zone = ImGui::GetCurrentWindow();
  if (identite == e.ecran) return;
  e.ecran_quitte = std::move(e.ecran);
  e.zone_quittee = avant;
  e.ecran.assign(identite);
  e.ecran_nouveau = true;
  e.premier_champ = premier_champ;
}

ImGuiID ecran_a_annoncer() {
  EtatClavier& e = etat();
  EtatActions& a = e.actions;
  const ImGuiContext& g = *GImGui;
  const ImGuiID ecran = ImHashStr(e.ecran.data(), e.ecran.size(), 0);
  if (a.annonce != 0) {
    // Until the time is up, while the screen and the focus are those it was made for.
    if (a.annonce == ecran && g.Time - a.annonce_debut < DUREE_ANNONCE_ECRAN && e.trame_modale != g.FrameCount &&
        (a.annonce_focus == 0 || e.focus == a.annonce_focus)) {
      return a.annonce;
    }
    a.annonce = 0;
  }
  if (!e.ecran_nouveau || e.trame_modale == g.FrameCount || e.focus == 0) return 0;
  if (trouver(controles_de_la_trame(e), e.focus) != nullptr) return 0;
  a.annonce = ecran;
  a.annonce_debut = g.Time;
  a.annonce_focus = 0;
  return ecran;
}

double attente_annonce_ecran() {
  const EtatActions& a = etat().actions;
  return a.annonce != 0 ? std::max(0.0, DUREE_ANNONCE_ECRAN - (GImGui->Time - a.annonce_debut)) : -1.0;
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
  return touche_pressee(ImGuiKey_Escape) || etat().actions.echap_cache;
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
  rendre_touches_du_kit(e.actions);
  const std::vector<Controle>& controles = controles_de_la_trame(e);

  const bool modale = e.trame_modale == g.FrameCount;
  const ImGuiID id_modale = modale ? e.modale->ID : 0;
  ImGuiWindow* dedans = portee(e);
  const ImGuiID avant = e.focus;
  const Controle* cible = nullptr;
  bool montrer = !g.NavDisableHighlight;
  bool defiler = false;
  const bool saisie_en_cours = g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
  if (e.ecran_nouveau && !modale) changement_d_ecran(e, controles, avant);
  bool attente_retour = false;
  const Controle* retour = modale ? nullptr : suite_du_retour(e, controles, attente_retour);
  const Controle* dans_tableau = kit_interne::place_atteinte(e.tableaux, controles, e.zone);
  bool attente_bord = false;
  const Controle* bord = bord_atteint(e, controles, attente_bord);

  if (modale && id_modale != e.modale_avant) {
    // A modal window appears: the focus goes inside, and what had it is kept for its return
    // (one modal window replacing another keeps the first one's).
    if (e.modale_avant == 0) e.focus_avant_modale = avant;
    cible = premier(controles, e.modale, false);
  } else if (!modale && e.modale_avant != 0) {
    // The modal window went: the focus returns to the control that had it.
    cible = trouver(controles, e.focus_avant_modale);
    // (A screen the confirmation closed, a person removed: back where it was opened from.)
    if (cible == nullptr && retour != nullptr) {
      cible = retour;
      defiler = true;
    }
    if (cible == nullptr && !attente_retour) cible = premier(controles, e.zone, false);
    e.focus_avant_modale = 0;
  } else if (dans_tableau != nullptr && !modale) {
    // A table key's place, its row drawn now.
    cible = dans_tableau;
    montrer = true;
    defiler = true;
  } else if (bord != nullptr || attente_bord) {
    // Home or End outside a table: the first or the last control, its page at that edge.
    cible = bord;
    montrer = true;
    defiler = true;
  } else if (saisie_en_cours) {
    // A field already takes what is typed (a click, a reader's request): it keeps the keyboard.
  } else if (const Controle* demande = modale ? nullptr : cible_demandee(e, controles)) {
    // What an action opened, or the control it asked for, in view.
    cible = demande;
    defiler = true;
  } else if (retour != nullptr || attente_retour) {
    // Back on the screen another was opened from: the control that opened it, in view (a frame
    // or two later when a long list is scrolled to it first).
    cible = retour;
    defiler = true;
    if (retour != nullptr) {
      e.actions.garder_en_vue = retour->id;
      e.actions.trames_en_vue = 3;
    }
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
  } else if ((e.tab_attente != 0 || e.actions.sortie_groupe != 0) && e.sens_tab == 0) {
    // A move of Tab waiting for the page scrolled for it: below.
  } else if (const Controle* reste = modale ? nullptr : kit_interne::fleche_hors_du_tableau(e.precedents, controles, avant)) {
    cible = reste;
    defiler = true;
  } else if (const Controle* ailleurs = modale ? nullptr : deplace(e, controles, avant)) {
    cible = ailleurs;
  } else if (avant != 0 && trouver(controles, avant) == nullptr && trouver(e.precedents, avant) != nullptr &&
             (g.NavId == avant || g.NavId == 0) && !modale) {
    // The focused control is gone with what it did (a form closed by its own button, the
    // message bar's "Fermer"): the focus goes to the control that takes its place rather than
    // nowhere. A list scrolled by the wheel leaves its rows: then the page stays.
    cible = remplacant(e, controles, avant, defiler);
  }
  if (const Controle* c = suite_de_sortie(e, controles, dedans, cible == nullptr && !saisie_en_cours && e.sens_tab == 0)) {
    cible = c;
    montrer = true;
    defiler = true;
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
  if (sens > 0 && cible == nullptr && depuis != 0 && depuis == e.actions.focus_sans_anneau && g.NavDisableHighlight) {
    // The focus a click's screen or form was given, unseen: Tab shows it there.
    if ((cible = trouver(controles, depuis)) != nullptr) {
      sens = 0;
      montrer = true;
      defiler = true;
    }
  }
  if (sens != 0 && sortir_du_groupe(e, controles, dedans, depuis, sens, cible)) {
    montrer = true;
    defiler = true;
  } else if (sens != 0) {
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
  // Tab into a table: where it was left.
  if (cible != nullptr && e.sens_tab != 0 && a_sa_place(*cible)) cible = kit_interne::entree_de_tableau(e.tableaux, controles, *cible, depuis);
  e.ecran_nouveau = false;
  e.premier_demande = false;
  e.controle_demande = 0;
  e.modale_avant = id_modale;
  if (cible != nullptr) focaliser(*cible, montrer, defiler);
  e.focus = cible != nullptr ? cible->id : focus_actuel();
  if (e.focus != avant && avant != 0) {
    const Controle* depart = trouver(controles, avant);
    if (depart == nullptr) depart = trouver(e.precedents, avant);
    const Controle* arrivee = trouver(controles, e.focus);
    if (depart != nullptr && arrivee != nullptr && depart->fenetre->RootWindow != arrivee->fenetre->RootWindow) {
      e.actions.venu_de = avant;
      e.actions.panneau_entre = arrivee->fenetre->RootWindow->ID;
    }
  }
  if (ImGuiID& discret = e.actions.focus_sans_anneau;
      cible != nullptr && cible->id != avant && !montrer && e.actions.pointeur) {
    discret = cible->id;
  } else if (e.focus != discret || !g.NavDisableHighlight) {
    discret = 0;
  }
  if (const Controle* c = trouver(controles, e.focus); c != nullptr && a_sa_place(*c)) kit_interne::noter_place(e.tableaux, *c);
  kit_interne::retenir_ligne_quittee(e.tableaux, avant, e.focus, controles, e.precedents);
  fin_des_actions(e, controles);
  suivre_deplacement(e, cible);
}

FocusEntreeTrame focus_entree_trame() {
  EtatClavier& e = etat();
  const ImGuiContext& g = *GImGui;
  const SuiviDeplacement& d = e.deplacement;
  FocusEntreeTrame f;
  const bool abandonne = d.trames > TRAMES_DEPLACEMENT_MAX;
  // (A zone an action opened and not drawn yet counts too: its first control takes the focus at
  // the end of the frame that draws it.)
  f.deplacement = (d.champ != 0 || d.action || e.tab_attente != 0 || e.actions.zone_demandee != 0 ||
                   e.tableaux.vers_tableau.tableau != 0 || e.actions.trames_retour > 0 ||
                   e.actions.vers_bord.fenetre != 0) &&
                  !abandonne;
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
  EtatClavier& e = etat();
  std::vector<Controle>& controles = controles_de_la_trame(e);
  if (!controles.empty() && controles.back().id == id) return;
  Controle c{id, fenetre, rect, champ_texte, groupe};
  placer_dans_tableau(e.tableaux, controles, c);
  controles.push_back(c);
  if (controles.back().groupe != 0) atteindre_en_dessinant(e.tableaux, controles.back(), e.zone);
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

// ---- Actions ------------------------------------------------------------------------------

ZoneClavier::ZoneClavier(std::string_view nom)
    : nom_(ImHashStr(nom.data(), nom.size(), 0)), debut_(controles_de_la_trame(etat()).size()) {}

ZoneClavier::~ZoneClavier() {
  EtatClavier& e = etat();
  e.actions.zones.push_back({nom_, debut_, controles_de_la_trame(e).size()});
}

void focaliser_zone(std::string_view nom) {
  if (GImGui == nullptr) return;  // a rule applied without a window
  EtatActions& a = etat().actions;
  a.zone_demandee = ImHashStr(nom.data(), nom.size(), 0);
  // This frame (a zone drawn after the button that opens it) or one of the next two.
  a.attente_zone = 3;
  a.ouvreur_demande = focus_actuel();
}

ImGuiID premier_controle_zone(std::string_view nom) {
  EtatClavier& e = etat();
  // Once a frame is finished its zones are those "of the frame before", its controls the list
  // in force until the next frame draws its first.
  if (e.trame_finie != GImGui->FrameCount || e.trame != GImGui->FrameCount) return 0;
  const ZoneDessinee* z = zone_de(e.actions.zones_precedentes, ImHashStr(nom.data(), nom.size(), 0));
  return z != nullptr && z->debut < z->fin && z->fin <= e.controles.size() ? e.controles[z->debut].id : 0;
}

void focaliser_controle_en_vue(ImGuiID id) {
  if (GImGui != nullptr) etat().actions.controle_vise = id;
}

void montrer_anneau() {
  ImGuiContext& g = *GImGui;
  if (g.LastItemData.ID != 0 && g.NavId == g.LastItemData.ID) g.NavDisableHighlight = false;
}

namespace kit_interne {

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
  return entree_sur(id) || (fleches && e.actions.choisi_par_fleche == id);
}

void rejoindre_groupe(ImGuiID groupe) {
  const ImGuiID id = GImGui->LastItemData.ID;
  std::vector<Controle>& controles = controles_de_la_trame(etat());
  if (id != 0 && !controles.empty() && controles.back().id == id) {
    controles.back().groupe = groupe;
    controles.back().joint = true;
    atteindre_en_dessinant(etat().tableaux, controles.back(), etat().zone);
  }
}

ClavierTableaux& tableaux_du_clavier() { return etat().tableaux; }

std::vector<Controle>& controles_du_clavier() { return controles_de_la_trame(etat()); }

ImGuiWindow* zone_du_clavier() { return etat().zone; }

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
