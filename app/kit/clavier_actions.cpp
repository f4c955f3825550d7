#include "app/kit/clavier_actions.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/kit/tableaux.hpp"

namespace kit_interne {

namespace {

// Screens opened by an action, the last on top (a few: older ones are forgotten).
constexpr std::size_t ECRANS_OUVERTS_MAX = 8;
// Frames the return may wait for the opener's window to be scrolled to it.
constexpr int TRAMES_RETOUR_MAX = 3;
// The frames a save refused waits for its refused fields to be drawn.
constexpr int TRAMES_REFUS = 3;

constexpr ImGuiKey RETENUES[3] = {ImGuiKey_Enter, ImGuiKey_KeyPadEnter, ImGuiKey_Space};

// The control activated in this frame: Enter or Space on it, a click released on it, a reader's
// press.
ImGuiID actionne_dans_la_trame(const EtatActions& a) {
  const ImGuiContext& g = *GImGui;
  if (g.NavActivateInputId != 0) return g.NavActivateInputId;
  if (g.NavActivateId != 0) return g.NavActivateId;
  if (g.ActiveIdPreviousFrame != 0 && g.ActiveId != g.ActiveIdPreviousFrame) return g.ActiveIdPreviousFrame;
  if (g.NavId != 0 && !g.NavDisableHighlight && touche_pressee(ImGuiKey_KeyPadEnter)) return g.NavId;
  return a.controle_demande;
}

const ZoneDessinee* zone_de(const std::vector<ZoneDessinee>& zones, ImGuiID nom) {
  for (const ZoneDessinee& z : zones) {
    if (z.nom == nom) return &z;
  }
  return nullptr;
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

void garder_en_vue(EtatActions& a, ImGuiID id) {
  a.garder_en_vue = id;
  a.trames_en_vue = 3;
}

// A form's first field out of view: the page scrolled to it, at its top when the field lies in
// the page's first view (the form shows from its title, as it opens anew).
void amener_au_champ(const Controle& c, const ImGuiWindow* zone) {
  const ImRect r = rectangle_a_montrer(c);
  ImGuiWindow* w = fenetre_defilante(c, zone);
  if (w != nullptr && r.Max.y - w->InnerRect.Min.y + w->Scroll.y <= w->InnerRect.GetHeight()) {
    ImGui::SetScrollY(w, 0.f);
    return;
  }
  ImGui::ScrollToRectEx(c.fenetre, r, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
}

}  // namespace

void noter_ecran(EtatActions& a, std::string_view identite, bool premier_champ) {
  ImGuiWindow* avant = a.zone;
  a.zone = ImGui::GetCurrentWindow();
  if (identite == a.ecran) return;
  a.ecran_quitte = std::move(a.ecran);
  a.zone_quittee = avant;
  a.ecran.assign(identite);
  a.ecran_nouveau = true;
  a.premier_champ = premier_champ;
}

void prendre_touches_retenues(EtatActions& a) {
  const ImGuiContext& g = *GImGui;
  for (int k = 0; k < 3; ++k) {
    const int i = index_touche(RETENUES[k]);
    if (i < 0 || !a.retenues[k].tenue) continue;
    if (g.IO.KeysDown[i]) {
      cacher(a.retenues[k], i);
    } else {
      a.retenues[k] = {};
    }
  }
}

void rendre_touches_retenues(EtatActions& a) { rendre(a.retenues, RETENUES); }

void demander_zone(EtatActions& a, std::string_view nom, ImGuiID focus) {
  a.zone_demandee = ImHashStr(nom.data(), nom.size(), 0);
  // This frame (a zone drawn after the button that opens it) or one of the next two.
  a.attente_zone = 3;
  a.ouvreur_demande = focus;
}

ImGuiID premier_de_la_zone(const EtatActions& a, std::string_view nom, const std::vector<Controle>& controles) {
  const ZoneDessinee* z = zone_de(a.zones_precedentes, ImHashStr(nom.data(), nom.size(), 0));
  return z != nullptr && z->debut < z->fin && z->fin <= controles.size() ? controles[z->debut].id : 0;
}

ImGuiID annonce_en_cours(EtatActions& a, ImGuiID focus, bool modale, double duree) {
  if (a.annonce == 0) return 0;
  const ImGuiContext& g = *GImGui;
  if (a.annonce == ImHashStr(a.ecran.data(), a.ecran.size(), 0) && g.Time - a.annonce_debut < duree &&
      !modale && (a.annonce_focus == 0 || focus == a.annonce_focus)) {
    return a.annonce;
  }
  a.annonce = 0;
  return 0;
}

ImGuiID commencer_annonce(EtatActions& a) {
  a.annonce = ImHashStr(a.ecran.data(), a.ecran.size(), 0);
  a.annonce_debut = GImGui->Time;
  a.annonce_focus = 0;
  return a.annonce;
}

double attente_annonce(const EtatActions& a, double duree) {
  return a.annonce != 0 ? std::max(0.0, duree - (GImGui->Time - a.annonce_debut)) : -1.0;
}

// At the first frame of a new screen: back on the screen another was opened from (the card
// closed by "‹ Tous les bénéficiaires", by the navigation, by a removal), the return to the
// control that opened it begins. And when the control that had the focus in the screen before
// was activated and went with it, the new screen was opened by it, and is noted, also after a
// return: the list left for a card by its link back is "opened" by that link, and a row of the
// list that opens the card again must be noted all the same (the return it makes, to the card's
// link back, lands where a new screen's focus would).
void changement_d_ecran(EtatActions& a, const TrameClavier& t) {
  if (!a.ecran_nouveau || t.modale) return;
  std::vector<EcranOuvert>& ouverts = a.ecrans_ouverts;
  for (std::size_t i = ouverts.size(); i-- > 0;) {
    if (ouverts[i].ouvert == a.ecran_quitte && ouverts[i].origine == a.ecran) {
      a.retour = std::move(ouverts[i]);
      a.trames_retour = TRAMES_RETOUR_MAX;
      ouverts.erase(ouverts.begin() + static_cast<std::ptrdiff_t>(i), ouverts.end());
      break;
    }
  }
  const ImGuiID avant = t.avant;
  if (avant == 0 || avant != a.actionne || a.ecran_quitte.empty() || trouver(t.controles, avant) != nullptr) return;
  const Controle* p = trouver(t.precedents, avant);
  if (p == nullptr || a.zone_quittee == nullptr || !dans(*p, a.zone_quittee)) return;
  EcranOuvert o;
  o.origine = a.ecran_quitte;
  o.ouvert = a.ecran;
  o.ouvreur = p->id;
  if (p->groupe != 0 && p->groupe == p->tableau) {
    o.groupe = p->groupe;
    o.colonne = p->colonne;
    o.cellule = !p->joint;
    for (const Controle& c : t.precedents) {
      if (c.groupe == p->groupe && c.ligne == p->ligne && c.joint) {
        o.cle_ligne = c.id;
        break;
      }
    }
  }
  if (const ImGuiWindow* w = fenetre_defilante(*p, a.zone_quittee)) {
    o.fenetre = w->ID;
    o.y = p->rect.Min.y - w->Pos.y + w->Scroll.y;
  }
  if (ouverts.size() >= ECRANS_OUVERTS_MAX) ouverts.erase(ouverts.begin());
  ouverts.push_back(std::move(o));
}

// A long list draws only the rows in view: an opener not drawn has its window scrolled to where
// it lay, and is looked for in the next frames; then, still not there, the control drawn in its
// place (else null).
const Controle* suite_du_retour(EtatActions& a, const std::vector<Controle>& controles, bool& attente) {
  attente = false;
  a.retour_pose = false;
  if (a.trames_retour <= 0) return nullptr;
  if (a.retour.origine != a.ecran) {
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

void noter_refus(EtatActions& a, ImGuiID id, std::string erreur) {
  const int trame = GImGui->FrameCount;
  if (a.trame_refus != trame) {
    a.refuses.clear();
    a.erreurs.clear();
    a.trame_refus = trame;
  }
  if (id == 0) return;
  a.refuses.push_back(id);
  a.erreurs.push_back(std::move(erreur));
}

int refus_vise(const EtatActions& a, const std::vector<Controle>& controles) {
  if (a.trame_refus != GImGui->FrameCount || a.refuses.empty()) return -1;
  if (a.attente_refus > 0) return 0;
  if (a.zone_demandee == 0) return -1;
  const ZoneDessinee* z = zone_de(a.zones, a.zone_demandee);
  if (z == nullptr || z->fin <= z->debut || z->fin > controles.size()) return -1;
  const auto it = std::find(a.refuses.begin(), a.refuses.end(), controles[z->debut].id);
  return it == a.refuses.end() ? -1 : static_cast<int>(it - a.refuses.begin());
}

void demander_champ_refuse(EtatActions& a) {
  a.refus_demande = GImGui->FrameCount;
  a.attente_refus = TRAMES_REFUS;
}

// The first field of the frame refused, in the order drawn (the page's), where the focus is kept.
const Controle* premier_refuse(const EtatActions& a, const TrameClavier& t) {
  if (a.trame_refus != GImGui->FrameCount) return nullptr;
  for (const Controle& c : t.controles) {
    if (dans(c, t.dedans) && std::find(a.refuses.begin(), a.refuses.end(), c.id) != a.refuses.end()) return &c;
  }
  return nullptr;
}

bool cible_demandee(EtatActions& a, const TrameClavier& t, Decision& d) {
  if (t.modale && t.dedans == nullptr) return false;
  const std::vector<Controle>& controles = t.controles;
  // A save refused: its fields are drawn refused from the frame after it (the frame of the
  // request drew them as they stood before the save).
  if (a.attente_refus > 0 && GImGui->FrameCount > a.refus_demande) {
    if (const Controle* c = premier_refuse(a, t)) {
      a.attente_refus = 0;
      garder_en_vue(a, c->id);
      d.cible = c;
      d.defiler = true;
      return true;
    }
  }
  if (t.modale) return false;
  if (a.controle_vise != 0) {
    if (const Controle* c = trouver(controles, a.controle_vise)) {
      garder_en_vue(a, c->id);
      d.cible = c;
      d.defiler = true;
      return true;
    }
  }
  if (a.zone_demandee == 0) return false;
  const ZoneDessinee* z = zone_de(a.zones, a.zone_demandee);
  if (z == nullptr || z->fin <= z->debut || z->fin > controles.size()) return false;
  a.zone_ouverte = a.zone_demandee;
  a.ouvreur = a.ouvreur_demande;
  a.zone_demandee = 0;
  garder_en_vue(a, controles[z->debut].id);
  d.cible = &controles[z->debut];
  d.defiler = true;
  return true;
}

bool retour_a_l_ouvreur(EtatActions& a, const TrameClavier& t, Decision& d) {
  if (t.retour == nullptr && !t.attente_retour) return false;
  d.cible = t.retour;
  d.defiler = true;
  if (t.retour != nullptr) garder_en_vue(a, t.retour->id);
  return true;
}

bool nouvel_ecran(const EtatActions& a, const TrameClavier& t, Decision& d) {
  if (!a.ecran_nouveau || t.modale) return false;
  if (a.premier_champ) {
    // A form filled from nothing: its first field, the page brought to it.
    d.cible = premier(t.controles, t.zone, true);
    if (d.cible != nullptr && !en_vue(*d.cible)) amener_au_champ(*d.cible, t.zone);
    return true;
  }
  // The page stays where it was left; the focus goes where the eye is. (A page found shorter
  // than when it was left has its scroll cut down in the next frame: what it drew in view only
  // moves down into the room left empty under it, and stays in view.) It goes to a control the
  // first Return or Space cannot harm, however the screen was reached: past the check boxes and
  // radio buttons, which that key would change (a module's box, the settings' first control, was
  // unticked by the key meant to act on the screen's focus); and a field there is given the focus
  // at rest, which that key opens for typing, typing nothing in it, while what is typed goes in.
  d.cible = premier_en_vue(t.controles, t.zone, true);
  d.defiler = d.cible != nullptr && !en_vue(*d.cible);
  d.au_repos = d.cible != nullptr && d.cible->champ;
  return true;
}

bool premier_controle_demande(const EtatActions& a, const TrameClavier& t, Decision& d) {
  if (!a.premier_demande || t.modale) return false;
  premier_montre(t, d);
  return true;
}

bool controle_demande(const EtatActions& a, const TrameClavier& t, Decision& d) {
  const Controle* c = a.controle_demande != 0 ? trouver(t.controles, a.controle_demande) : nullptr;
  // (Not when what it did opened a list over it: the list has the focus.)
  if (c == nullptr || !dans(*c, t.dedans)) return false;
  d.cible = c;
  d.montrer = true;
  return true;
}

bool controle_deplace(const TrameClavier& t, Decision& d) {
  if (t.modale || t.avant == 0 || (GImGui->NavId != t.avant && GImGui->NavId != 0)) return false;
  const Controle* c = trouver(t.controles, t.avant);
  const Controle* p = trouver(t.precedents, t.avant);
  if (c == nullptr || p == nullptr || c->fenetre == p->fenetre) return false;
  d.cible = c;
  // (Its new window may be scrolled elsewhere: a tab's page kept where it was left.)
  d.defiler = true;
  return true;
}

// Back to the control that opened its zone when the zone closed; else, when it was activated or
// given the focus by an action just before (the chooser of an enrolment, gone once everybody is
// enrolled), the control drawn in its place (after the nearest control before it that is still
// there), brought into view; else the screen's first control, where the page is.
bool controle_disparu(EtatActions& a, const TrameClavier& t, Decision& d) {
  const ImGuiID avant = t.avant;
  const ImGuiContext& g = *GImGui;
  if (t.modale || avant == 0 || trouver(t.controles, avant) != nullptr || trouver(t.precedents, avant) == nullptr ||
      (g.NavId != avant && g.NavId != 0))
    return false;
  const std::vector<Controle>& controles = t.controles;
  const std::vector<Controle>& precedents = t.precedents;
  const auto position = [](const std::vector<Controle>& cs, ImGuiID id) -> std::size_t {
    for (std::size_t i = 0; i < cs.size(); ++i) {
      if (cs[i].id == id) return i;
    }
    return cs.size();
  };
  const std::size_t i = position(precedents, avant);
  // A panel's control (the message bar's "Fermer"): back to where the focus came into the panel
  // from, the page where it is (it was in view, or is brought back into view).
  if (i < precedents.size() && a.venu_de != 0 && !dans(precedents[i], t.zone) &&
      precedents[i].fenetre->RootWindow->ID == a.panneau_entre) {
    if (const Controle* c = trouver(controles, a.venu_de)) {
      d.cible = c;
      d.defiler = true;
      return true;
    }
  }
  if (a.zone_ouverte != 0 && zone_de(a.zones, a.zone_ouverte) == nullptr) {
    const ZoneDessinee* z = zone_de(a.zones_precedentes, a.zone_ouverte);
    const Controle* ouvreur = trouver(controles, a.ouvreur);
    if (z != nullptr && i >= z->debut && i < z->fin && ouvreur != nullptr && dans(*ouvreur, t.zone)) {
      garder_en_vue(a, ouvreur->id);
      d.cible = ouvreur;
      d.defiler = true;
      return true;
    }
  }
  if ((avant == a.actionne || avant == a.garder_en_vue) && i < precedents.size()) {
    for (std::size_t j = i; j-- > 0;) {
      const std::size_t k = position(controles, precedents[j].id);
      if (k == controles.size()) continue;
      if (!dans(controles[k], t.zone)) break;
      const Controle* c = k + 1 < controles.size() && dans(controles[k + 1], t.zone) ? &controles[k + 1] : &controles[k];
      garder_en_vue(a, c->id);
      d.cible = c;
      d.defiler = true;
      return true;
    }
  }
  premier_montre(t, d);
  return true;
}

void fin_des_actions(EtatActions& a, const TrameClavier& t, ImGuiID focus) {
  // The panel the focus came into, and from where.
  if (focus != t.avant && t.avant != 0) {
    const Controle* depart = trouver(t.controles, t.avant);
    if (depart == nullptr) depart = trouver(t.precedents, t.avant);
    const Controle* arrivee = trouver(t.controles, focus);
    if (depart != nullptr && arrivee != nullptr && depart->fenetre->RootWindow != arrivee->fenetre->RootWindow) {
      a.venu_de = t.avant;
      a.panneau_entre = arrivee->fenetre->RootWindow->ID;
    }
  }
  // (The focus the moment is for: not the one left while a return looks for its control.)
  if (a.annonce != 0 && a.annonce_focus == 0 && a.trames_retour <= 0) a.annonce_focus = focus;
  if (focus != a.focus_vu) {
    for (int k = 0; k < 3; ++k) {
      const int i = index_touche(RETENUES[k]);
      if (i >= 0 && GImGui->IO.KeysDown[i]) a.retenues[k].tenue = true;
    }
    a.focus_vu = focus;
  }
  if (a.garder_en_vue != 0) {
    const Controle* c = focus == a.garder_en_vue ? trouver(t.controles, a.garder_en_vue) : nullptr;
    if (c != nullptr) {
      ImGui::ScrollToRectEx(c->fenetre, rectangle_a_montrer(*c), ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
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
  a.actionne = actionne_dans_la_trame(a);
  a.controle_vise = 0;
  if (a.attente_refus > 0 && GImGui->FrameCount > a.refus_demande) --a.attente_refus;
}

}  // namespace kit_interne
