#include "app/kit/clavier_tab.hpp"

#include <algorithm>

namespace kit_interne {

namespace {

// Tab from the focused control to the next one inside the scope, around at the ends (`autour`, when
// given, tells whether the move went round). A group of controls is one stop, where its first
// member is drawn (a field drawn between two buttons of a group of radio buttons comes after the
// group both ways): its focused control, else its chosen one, else the one that had the focus last
// in its window (the cell a table was left from), else its first. The stop is where the group
// begins, not where its entry is drawn: Shift+Tab from that field enters the group on a button
// drawn after the field, without going round.
const Controle* suivant(const std::vector<Controle>& controles, const ImGuiWindow* racine, ImGuiID depuis, int sens,
                        bool* autour = nullptr) {
  const auto rang = [depuis](const Controle& c) {
    return c.id == depuis ? 3 : c.choisi ? 2 : c.id == c.fenetre->NavLastIds[0] ? 1 : 0;
  };
  std::vector<const Controle*> candidats;
  std::vector<ImGuiID> groupes;
  std::vector<std::size_t> entrees;  // each group's place among the candidates
  for (const Controle& c : controles) {
    if (!dans(c, racine)) continue;
    if (c.groupe != 0) {
      if (const auto g = std::find(groupes.begin(), groupes.end(), c.groupe); g != groupes.end()) {
        const Controle*& entree = candidats[entrees[static_cast<std::size_t>(g - groupes.begin())]];
        if (rang(c) > rang(*entree)) entree = &c;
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
  if (pos == candidats.end()) {
    if (autour != nullptr) *autour = true;
    return sens > 0 ? candidats.front() : candidats.back();
  }
  const std::ptrdiff_t i = pos - candidats.begin();
  if (autour != nullptr) *autour = i + sens < 0 || i + sens >= n;
  return candidats[static_cast<std::size_t>(((i + sens) % n + n) % n)];
}

// Something of the window `w` beyond `ici` (below it for Tab, above it for Shift+Tab) is left
// undrawn in this frame, where controls may lie that Tab does not know of: rows of a long list
// out of view (`noter_non_dessine`), an area out of view whose contents the toolkit skips (a
// field of several lines, a grid's area), the lines of an open list (drawn only in view).
bool reste_a_dessiner(const TrameClavier& x, const ImRect& ici, ImGuiWindow* w, int sens) {
  const auto au_dela = [&](const ImRect& r) { return sens > 0 ? r.Max.y > ici.Max.y : r.Min.y < ici.Min.y; };
  if (x.non_dessines != nullptr) {
    for (const PartieNonDessinee& p : *x.non_dessines) {
      if (ImGui::IsWindowChildOf(p.fenetre, w, false) && au_dela(p.rect)) return true;
    }
  }
  for (ImGuiWindow* f : GImGui->Windows) {
    if (f != w && f->Active && f->SkipItems && ImGui::IsWindowChildOf(f, w, false) && au_dela(f->Rect())) return true;
  }
  for (const ImGuiWindow* f = w; f != nullptr; f = (f->Flags & ImGuiWindowFlags_ChildWindow) ? f->ParentWindow : nullptr) {
    if (f->Flags & ImGuiWindowFlags_Popup) return true;
  }
  return false;
}

// A part of the window `w` left undrawn in this frame comes between `ici` and the next stop
// `cible` in reading order (drawn after the one and before the other; a group's stop spans its
// members, the parts drawn among them its own): the rows of a list drawn only in view, out of
// view between the row left and what the page draws after the list (a capped list's link, the
// next list), which Tab would pass over.
bool non_dessine_entre(const TrameClavier& x, const Controle& ici, const Controle& cible, ImGuiWindow* w, int sens) {
  if (x.non_dessines == nullptr || x.non_dessines->empty()) return false;
  const std::vector<Controle>& controles = x.controles;
  const auto rang = [&](const Controle& c) { return static_cast<std::size_t>(&c - controles.data()); };
  const std::size_t depuis = rang(ici);
  std::size_t debut = rang(cible), fin = debut;
  if (cible.groupe != 0) {
    for (std::size_t i = 0; i < controles.size(); ++i) {
      if (controles[i].groupe != cible.groupe) continue;
      debut = std::min(debut, i);
      fin = std::max(fin, i);
    }
  }
  for (const PartieNonDessinee& p : *x.non_dessines) {
    if (!ImGui::IsWindowChildOf(p.fenetre, w, false)) continue;
    if (sens > 0 ? depuis < p.rang && p.rang <= debut : fin < p.rang && p.rang <= depuis) return true;
  }
  return false;
}

// The window `w` is about to be scrolled by a move of Tab looking for what it left undrawn:
// where it stood first (and, at the move's first scroll, which controls were whole in view).
void noter_avant_defilement(EtatTab& t, const TrameClavier& x, ImGuiWindow* w) {
  if (t.defilements_avant.empty()) {
    t.en_vue_avant.clear();
    for (const Controle& c : x.controles) {
      if (en_vue(c)) t.en_vue_avant.push_back(c.id);
    }
  }
  const auto deja = std::find_if(t.defilements_avant.begin(), t.defilements_avant.end(),
                                 [w](const std::pair<ImGuiWindow*, float>& p) { return p.first == w; });
  if (deja == t.defilements_avant.end()) t.defilements_avant.emplace_back(w, w->Scroll.y);
}

// The move that scrolled windows has landed (or was overtaken): on a control the user saw
// before it began, the windows go back where they stood, and the control is not scrolled to.
void fin_de_recherche(EtatTab& t, Decision& d) {
  if (t.defilements_avant.empty() || tab_en_cours(t)) return;
  if (d.cible != nullptr && std::find(t.en_vue_avant.begin(), t.en_vue_avant.end(), d.cible->id) != t.en_vue_avant.end()) {
    for (const auto& [w, y] : t.defilements_avant) {
      if (w->Active) ImGui::SetScrollY(w, y);
    }
    d.defiler = false;
    t.defilement_rendu = true;
  }
  t.defilements_avant.clear();
  t.en_vue_avant.clear();
}

// Tab out of a group drawn only in part (a long list draws the rows in view): the next stop is
// past the whole group. When the group goes on out of view, the page is scrolled past its end
// and the move goes on from there in the next frame (`suite_de_sortie`). False when `depuis` is
// in no group.
bool sortir_du_groupe(EtatTab& t, const TrameClavier& x, ImGuiID depuis, int sens, const Controle*& cible) {
  const std::vector<Controle>& controles = x.controles;
  const Controle* ici = trouver(controles, depuis);
  if (ici == nullptr || ici->groupe == 0 || x.modale) return false;
  ImGuiWindow* propre = ici->fenetre;
  bool seul = propre != x.zone && (propre->Flags & ImGuiWindowFlags_ChildWindow) != 0;
  ImRect etendue = ici->rect;
  for (const Controle& c : controles) {
    if (c.groupe != ici->groupe) continue;
    etendue.Add(c.rect);
    seul = seul && c.fenetre == propre;
  }
  // A grid in an area of its own holds every row, those out of view included.
  if (seul) etendue = propre->Rect();
  cible = suivant(controles, x.dedans, depuis, sens);
  ImGuiWindow* w = defilable_autour(*ici, sens, x.zone);
  if (w == nullptr) return true;
  const bool fini = sens > 0 ? etendue.Max.y <= w->InnerRect.Max.y + 0.5f : etendue.Min.y >= w->InnerRect.Min.y - 0.5f;
  // (Past a group whose rows out of view are its own, the next stop is known once nothing else
  // is left undrawn there.)
  if (fini || !reste_a_dessiner(x, etendue, w, sens)) return true;
  const float ecart = sens > 0 ? etendue.Max.y - w->InnerRect.Min.y : etendue.Min.y - w->InnerRect.Max.y;
  noter_avant_defilement(t, x, w);
  ImGui::SetScrollY(w, std::clamp(w->Scroll.y + ecart, 0.f, w->ScrollMax.y));
  t.sortie_groupe = ici->groupe;
  t.sortie_sens = sens;
  t.sortie_fenetre = w;
  cible = nullptr;
  return true;
}

// Tab (`sens` +1) or Shift+Tab (-1) from a point `p` clicked in the window `w`: the first control
// of the window at or after the point in reading order (on its line and to its right, or below
// it), or the last one before it; past the window's controls, the next stop after them. A group
// of radio buttons is entered on its chosen button; a table on the control clicked or the first
// after the point.
const Controle* depuis_le_point(const TrameClavier& x, const ImGuiWindow* w, ImVec2 p, int sens) {
  const std::vector<Controle>& controles = x.controles;
  const Controle* trouve = nullptr;
  const Controle* premier_de_w = nullptr;
  const Controle* dernier_de_w = nullptr;
  for (const Controle& c : controles) {
    if (!dans(c, w)) continue;
    if (premier_de_w == nullptr) premier_de_w = &c;
    dernier_de_w = &c;
    const bool sur_la_ligne = c.rect.Min.y <= p.y && p.y < c.rect.Max.y;
    if (sens > 0 && trouve == nullptr && (c.rect.Min.y > p.y || (sur_la_ligne && c.rect.Max.x > p.x))) trouve = &c;
    if (sens < 0 && (c.rect.Max.y <= p.y || (sur_la_ligne && c.rect.Max.x <= p.x))) trouve = &c;
  }
  if (trouve == nullptr) {
    const Controle* bout = sens > 0 ? dernier_de_w : premier_de_w;
    return bout != nullptr ? suivant(controles, x.dedans, bout->id, sens) : nullptr;
  }
  if (trouve->groupe != 0 && trouve->groupe != trouve->tableau) {
    for (const Controle& c : controles) {
      if (c.groupe == trouve->groupe && c.choisi) return &c;
    }
  }
  return trouve;
}

}  // namespace

void suivre_pointeur(EtatTab& t) {
  const ImGuiIO& io = ImGui::GetIO();
  t.sens = 0;
  t.defilement_rendu = false;
  t.choisi_par_fleche = 0;
  // (What the frame before held down: a duration below zero.)
  for (int i = 0; i < IM_ARRAYSIZE(io.MouseDown); ++i) {
    if (io.MouseDown[i] && io.MouseDownDuration[i] < 0.f) t.pointeur = true;
  }
  if (t.pointeur) t.clavier = false;
  for (int i = 0; i < IM_ARRAYSIZE(io.KeysDown); ++i) {
    if (!io.KeysDown[i] || io.KeysDownDuration[i] >= 0.f) continue;
    t.pointeur = false;
    t.clavier = true;
    // (Tab goes on from a click; any other key acts from the focus, and the click is forgotten.)
    if (i != io.KeyMap[ImGuiKey_Tab]) t.clic_fenetre = 0;
  }
  if (io.InputQueueCharacters.Size > 0) {
    t.pointeur = false;
    t.clavier = true;
    t.focus_sans_anneau = 0;
  }
}

void prendre_tab(EtatTab& t) {
  ImGuiIO& io = ImGui::GetIO();
  const int touche = io.KeyMap[ImGuiKey_Tab];
  if (touche < 0 || touche >= IM_ARRAYSIZE(io.KeysDown)) return;
  // One move a press: a held Tab moves again only when the window system repeats it (as a
  // release and a press), never from a frame's length, which says nothing of how long the key
  // was down with which modifiers.
  const bool presse = io.KeysDown[touche] && !t.tenu;
  t.tenu = io.KeysDown[touche];
  // Ctrl+Tab and Alt+Tab belong to the system and to nobody here.
  if (presse && !io.KeyCtrl && !io.KeyAlt) t.sens = io.KeyShift ? -1 : +1;
  io.KeysDown[touche] = false;
}

void rendre_tab(const EtatTab& t) {
  if (!t.tenu) return;
  ImGuiIO& io = GImGui->IO;
  const int touche = io.KeyMap[ImGuiKey_Tab];
  if (touche >= 0 && touche < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[touche] = true;
}

ImGuiID fleche_de_groupe(EtatTab& t, const std::vector<Controle>& avant, const Controle& ici, int fleche) {
  const int sens = fleche % 2 == 0 ? -1 : +1;
  std::vector<const Controle*> membres;
  for (const Controle& c : avant) {
    if (c.groupe == ici.groupe) membres.push_back(&c);
  }
  const auto pos = std::find(membres.begin(), membres.end(), &ici);
  const auto n = static_cast<std::ptrdiff_t>(membres.size());
  if (pos == membres.end()) return 0;
  const std::ptrdiff_t j = ((pos - membres.begin() + sens) % n + n) % n;
  t.choisi_par_fleche = membres[static_cast<std::size_t>(j)]->id;
  return t.choisi_par_fleche;
}

bool tab_en_attente_de_page(const EtatTab& t, const TrameClavier& x, Decision&) {
  return tab_en_cours(t) && x.sens_tab == 0;
}

bool suite_de_sortie(EtatTab& t, const TrameClavier& x, bool possible, Decision& d) {
  if (t.sortie_groupe == 0) return false;
  const ImGuiID groupe = t.sortie_groupe;
  const int sens = t.sortie_sens;
  ImGuiWindow* w = t.sortie_fenetre;
  t.sortie_groupe = 0;
  if (!possible || w == nullptr || !w->Active) return false;
  const std::vector<Controle>& controles = x.controles;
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
  if (trouve == nullptr) {
    const Controle* apres = suivant(autres, x.dedans, bord, sens);
    trouve = apres != nullptr ? trouver(controles, apres->id) : nullptr;
  }
  if (trouve == nullptr) return false;
  // A group of radio buttons reached so (the persons' filters above their list) is entered on
  // its chosen button, as Tab enters it.
  if (trouve->groupe != 0 && trouve->groupe != trouve->tableau) {
    for (const Controle& c : controles) {
      if (c.groupe == trouve->groupe && c.choisi) {
        trouve = &c;
        break;
      }
    }
  }
  d = {trouve, true, true};
  return true;
}

namespace {

void tabuler_depuis(EtatTab& t, const TrameClavier& x, Decision& d, ImGuiID& depuis) {
  const ImGuiContext& g = *GImGui;
  const std::vector<Controle>& controles = x.controles;
  int sens = x.sens_tab;
  depuis = 0;
  if (sens != 0 && t.clic_fenetre != 0) {
    const ImGuiWindow* w = ImGui::FindWindowByID(t.clic_fenetre);
    const Controle* c = d.cible == nullptr && w != nullptr && w->Active && !x.saisie
                            ? depuis_le_point(x, w, ImVec2(w->Pos.x - w->Scroll.x + t.clic.x, w->Pos.y - w->Scroll.y + t.clic.y), sens)
                            : nullptr;
    t.clic_fenetre = 0;
    if (c != nullptr) {
      d = {c, true, true};
      depuis = c->id;
      t.attente = 0;
      return;
    }
  }
  if (sens != 0) {
    depuis = d.cible != nullptr ? d.cible->id : focus_actuel();
    t.attente = 0;
  } else if (t.attente != 0 && d.cible == nullptr && !x.saisie) {
    // A move waiting for a window scrolled a page: on from the control it started at, or from
    // the window's edge if that one is out of view now.
    sens = t.attente;
    depuis = t.depuis;
    t.attente = 0;
    if (trouver(controles, depuis) == nullptr) {
      for (const Controle& c : controles) {
        if (c.fenetre == t.fenetre || ImGui::IsWindowChildOf(c.fenetre, t.fenetre, false)) {
          d.cible = &c;
          if (sens > 0) break;
        }
      }
      sens = 0;
      if (d.cible != nullptr) {
        d.montrer = true;
        d.defiler = true;
      }
    }
  } else {
    t.attente = 0;
  }
  // (A text field shows its ring whatever was used last: seen already, Tab goes on from it.)
  const Controle* discret = sens > 0 && d.cible == nullptr && depuis != 0 && depuis == t.focus_sans_anneau &&
                                    g.NavDisableHighlight
                                ? trouver(controles, depuis)
                                : nullptr;
  if (discret != nullptr && !discret->champ) {
    // The focus a click's screen or form was given, unseen: Tab shows it there.
    if ((d.cible = discret) != nullptr) {
      sens = 0;
      d.montrer = true;
      d.defiler = true;
    }
  }
  if (sens != 0 && sortir_du_groupe(t, x, depuis, sens, d.cible)) {
    d.montrer = true;
    d.defiler = true;
  } else if (sens != 0) {
    const Controle* ici = trouver(controles, depuis);
    bool autour = false;
    d.cible = suivant(controles, x.dedans, depuis, sens, &autour);
    d.montrer = true;
    d.defiler = true;
    // Past the last control drawn of a window that goes on (or around to the first), or over a
    // part of it left undrawn before the next stop: the rest of that window first, a page at a
    // time (a few pages at most for one press, in case nothing further takes the focus).
    ImGuiWindow* w = ici != nullptr && !x.modale ? defilable_autour(*ici, sens, x.zone) : nullptr;
    const bool sort = d.cible == nullptr || d.cible == ici || !dans(*d.cible, w) || autour;
    const bool cherche = w != nullptr && (sort ? reste_a_dessiner(x, ici->rect, w, sens)
                                               : non_dessine_entre(x, *ici, *d.cible, w, sens));
    if (cherche && (t.pages = t.fenetre == w && t.depuis == ici->id ? t.pages + 1 : 0) < 50) {
      noter_avant_defilement(t, x, w);
      ImGui::SetScrollY(w, std::clamp(w->Scroll.y + sens * w->InnerRect.GetHeight() * 0.8f, 0.f, w->ScrollMax.y));
      // The field left by Tab lets the keyboard go, as it would to the next control.
      if (x.saisie) ImGui::ClearActiveID();
      t.attente = sens;
      t.depuis = ici->id;
      t.fenetre = w;
      d.cible = nullptr;
    }
  }
}

}  // namespace

void tabuler(EtatTab& t, const TrameClavier& x, Decision& d, ImGuiID& depuis) {
  tabuler_depuis(t, x, d, depuis);
  fin_de_recherche(t, d);
}

void fin_tab(EtatTab& t, const TrameClavier& x, const Decision& d, ImGuiID focus) {
  const ImGuiContext& g = *GImGui;
  ImGuiID& discret = t.focus_sans_anneau;
  if (d.cible != nullptr && d.cible->id != x.avant && !d.montrer && t.pointeur) {
    discret = d.cible->id;
  } else if (focus != discret || !g.NavDisableHighlight) {
    discret = 0;
  }
  // (A control the click pressed is active until the button is released.)
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    const ImGuiWindow* w = g.HoveredWindow;
    t.clic_fenetre = g.ActiveId == 0 && w != nullptr ? w->ID : 0;
    if (w != nullptr) {
      const ImVec2 p = g.IO.MouseClickedPos[ImGuiMouseButton_Left];
      t.clic = ImVec2(p.x - w->Pos.x + w->Scroll.x, p.y - w->Pos.y + w->Scroll.y);
    }
  }
}

}  // namespace kit_interne
