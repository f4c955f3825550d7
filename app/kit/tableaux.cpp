#include "app/kit/tableaux.hpp"

#include "app/kit/clavier_interne.hpp"
#include "app/plateforme/arbre_accessible.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

using kit_interne::Controle;
using kit_interne::ToucheTenue;

// ---- Counting the rows --------------------------------------------------------------------

// A table of records being drawn, reader or not: how its rows are numbered (header rows first,
// then its rows of data by their item, drawn or not) and where they are.
struct TableauEnCours {
  ImGuiTable* table = nullptr;
  int clippers = 0;       // the toolkit's list clippers already open around it
  int lignes_entete = 0;  // header rows so far
  int entetes_lecteurs = 0;  // of which header rows for readers alone, before the toolkit's rows
  int total = -1;         // rows of data its caller gave, or -1
  float pas = 0.f;        // the height of a row of data its caller gave
  float entete = 0.f;     // the height of its header its caller gave
  int total_clipper = -1;  // rows of data a list clipper drawing its rows counts, or -1
  float pas_clipper = 0.f;
  float y0_clipper = 0.f;  // where that clipper puts its first item, below the table's top
};

// A row of data of a table that had the focus a moment ago: a reader may still hold it.
struct LigneRetenue {
  ImGuiID tableau = 0;
  int donnee = 0;       // its item among the rows of data
  double depuis = 0.0;  // when the focus left it (the toolkit's clock)
};

// A place in a table: the focus is on its way there (a row out of view, scrolled in first), or
// was last there.
struct PlaceTableau {
  ImGuiID tableau = 0;
  int ligne = -1;
  int colonne = -1;
  int trames = 0;  // frames left to wait for it
  bool defilee = false;  // its control, drawn out of view, was scrolled into view
  ImGuiID atteint = 0;   // its control, which took the focus as it was drawn in view
};

// The tables of one toolkit context: those being drawn, the last drawing of each, and the
// keyboard in them.
struct EtatTableaux {
  std::vector<TableauEnCours> en_cours;
  std::unordered_map<ImGuiID, kit_interne::GeometrieTableau> geometries;
  // The tables of the frame `trame` whose cells take the focus (each one stop of Tab).
  int trame = -1;
  std::vector<ImGuiID> de_la_trame;
  // A move in a table to a place whose control is not drawn yet, and the place each table's
  // group was last left from.
  PlaceTableau vers_tableau;
  std::unordered_map<ImGuiID, PlaceTableau> places;
  // The rows of tables the focus left a moment ago, while a reader listens.
  std::vector<LigneRetenue> lignes_retenues;
  // Home, End, PageUp and PageDown (with Ctrl or not) taken from the toolkit in a table.
  ToucheTenue touches[4];
};

// One state per toolkit context (the program has one; tests make and drop many), dropped with
// its context.
std::unordered_map<const ImGuiContext*, EtatTableaux>& etats_tableaux() {
  static std::unordered_map<const ImGuiContext*, EtatTableaux> e;
  return e;
}

EtatTableaux& etat() {
  ImGuiContext* contexte = ImGui::GetCurrentContext();
  const auto [it, nouveau] = etats_tableaux().try_emplace(contexte);
  if (nouveau) {
    ImGuiContextHook h;
    h.Type = ImGuiContextHookType_Shutdown;
    h.Callback = [](ImGuiContext* c, ImGuiContextHook*) { etats_tableaux().erase(c); };
    ImGui::AddContextHook(contexte, &h);
  }
  return it->second;
}

TableauEnCours* en_cours(const ImGuiTable* t) {
  std::vector<TableauEnCours>& v = etat().en_cours;
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    if (it->table == t) return &*it;
  }
  return nullptr;
}

// The list clipper drawing the rows of a table now (the last one opened, inside the table, in
// the window of its rows), or nullptr.
ImGuiListClipperData* clipper_de(const TableauEnCours& x) {
  ImGuiContext& g = *GImGui;
  if (g.ClipperTempDataStacked <= x.clippers || g.CurrentWindow != x.table->InnerWindow) return nullptr;
  ImGuiListClipperData& d = g.ClipperTempData[g.ClipperTempDataStacked - 1];
  return d.ListClipper != nullptr && d.ListClipper->ItemsCount >= 0 ? &d : nullptr;
}

}  // namespace

namespace kit_interne {

void ouvrir_compte_tableau(ImGuiTable* t, int lignes, float hauteur_ligne, float hauteur_entete) {
  TableauEnCours x;
  x.table = t;
  x.clippers = GImGui->ClipperTempDataStacked;
  x.total = lignes;
  x.pas = lignes >= 0 ? hauteur_ligne : 0.f;
  x.entete = hauteur_entete;
  etat().en_cours.push_back(x);
}

void compter_ligne_entete(ImGuiTable* tt) {
  if (TableauEnCours* x = en_cours(tt); x != nullptr && tt->CurrentRow + x->entetes_lecteurs >= x->lignes_entete)
    x->lignes_entete = tt->CurrentRow + x->entetes_lecteurs + 1;
}

bool compter_entete_pour_lecteurs(ImGuiTable* tt) {
  TableauEnCours* x = en_cours(tt);
  if (x == nullptr || x->lignes_entete != 0 || tt->CurrentRow >= 0) return false;
  x->lignes_entete = x->entetes_lecteurs = 1;
  return true;
}

const GeometrieTableau* fermer_compte_tableau() {
  std::vector<TableauEnCours>& en_cours = etat().en_cours;
  if (en_cours.empty()) return nullptr;
  // What the next frame numbers and finds its rows by: every row, those out of view included,
  // and where the rows of data lie.
  const TableauEnCours x = en_cours.back();
  en_cours.pop_back();
  const ImGuiTable* tt = x.table;
  GeometrieTableau g;
  g.lignes_entete = x.lignes_entete;
  const int donnees = x.total >= 0 ? x.total : x.total_clipper;
  g.lignes = donnees >= 0 ? x.lignes_entete + donnees
                          : std::max(tt->CurrentRow + x.entetes_lecteurs + 1, x.lignes_entete);
  g.colonnes = tt->ColumnsCount;
  g.pas = x.pas_clipper > 0.f ? x.pas_clipper : x.pas;
  g.y0 = x.pas_clipper > 0.f ? x.y0_clipper : x.entete;
  g.haut = tt->OuterRect.Min.y;
  g.fenetre = tt->InnerWindow->ID;
  g.trame = GImGui->FrameCount;
  GeometrieTableau& garde = etat().geometries[tt->ID];
  garde = g;
  return &garde;
}

int ligne_du_tableau(const ImGuiTable* t) {
  TableauEnCours* x = t != nullptr ? en_cours(t) : nullptr;
  if (x == nullptr) return t != nullptr ? t->CurrentRow : -1;
  if (t->CurrentRow + x->entetes_lecteurs < x->lignes_entete) return t->CurrentRow + x->entetes_lecteurs;
  // Rows of data drawn by a list clipper: each at its item's place, from the clipper's start.
  if (ImGuiListClipperData* d = clipper_de(*x)) {
    const ImGuiListClipper& c = *d->ListClipper;
    int k = c.DisplayStart;
    if (c.ItemsHeight > 0.f) {
      const double y0 = static_cast<double>(c.StartPosY) + d->LossynessOffset -
                        static_cast<double>(d->ItemsFrozen) * c.ItemsHeight;
      k = static_cast<int>(std::floor((static_cast<double>(t->RowPosY1) - y0) / c.ItemsHeight + 0.5));
      x->pas_clipper = c.ItemsHeight;
      x->y0_clipper = static_cast<float>(y0 - t->OuterRect.Min.y);
    }
    x->total_clipper = c.ItemsCount;
    return x->lignes_entete + std::clamp(k, 0, std::max(0, c.ItemsCount - 1));
  }
  return t->CurrentRow + x->entetes_lecteurs;
}

const GeometrieTableau* geometrie_tableau(ImGuiID id) {
  const EtatTableaux& e = etat();
  const auto it = e.geometries.find(id);
  return it == e.geometries.end() ? nullptr : &it->second;
}

}  // namespace kit_interne

// ---- The keyboard in tables: Home, End, PageUp, PageDown, the arrows --------------------------

namespace {

using kit_interne::a_sa_place;
using kit_interne::Decision;
using kit_interne::GeometrieTableau;
using kit_interne::TrameClavier;
using kit_interne::trouver;

// How long, and how many: a reader under load reads a focus a second or two after it is told.
constexpr double DUREE_LIGNE_RETENUE = 5.0;
constexpr std::size_t LIGNES_RETENUES_MAX = 64;

constexpr ImGuiKey TOUCHES_TABLEAU[4] = {ImGuiKey_Home, ImGuiKey_End, ImGuiKey_PageUp, ImGuiKey_PageDown};
constexpr ImGuiKey FLECHES[4] = {ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_UpArrow, ImGuiKey_DownArrow};

// The control of a table's group at a place among `controles`: in that column, else the nearest
// column drawn in that row; nullptr when the row is not drawn.
const Controle* controle_a(const std::vector<Controle>& controles, ImGuiID tableau, int ligne, int colonne) {
  const Controle* proche = nullptr;
  for (const Controle& c : controles) {
    if (c.groupe != tableau || c.ligne != ligne) continue;
    if (c.colonne == colonne) return &c;
    if (proche == nullptr || std::abs(c.colonne - colonne) < std::abs(proche->colonne - colonne)) proche = &c;
  }
  return proche;
}

// The window that scrolls what is drawn in `w`: the innermost one around it that scrolls, up to
// the screen's area.
ImGuiWindow* fenetre_qui_defile(ImGuiWindow* w, const ImGuiWindow* zone) {
  for (; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    if (w->ScrollMax.y > 0.f || w == zone) return w;
  }
  return nullptr;
}

// Where a table key takes the focus from `ici`: Home and End the first and the last control of
// its row, with Ctrl the first and the last row of data in its column; PageUp and PageDown a view
// of rows less one up or down, in its column (never past the first or the last row).
PlaceTableau place_visee(const std::vector<Controle>& controles, const Controle& ici, const GeometrieTableau& geo,
                         int touche, bool ctrl, const ImGuiWindow* zone) {
  PlaceTableau p{ici.groupe, ici.ligne, ici.colonne, 0};
  const int premiere = geo.lignes_entete;
  const int derniere = std::max(premiere, geo.lignes - 1);
  if (touche <= 1 && ctrl) {
    p.ligne = touche == 0 ? premiere : derniere;
  } else if (touche <= 1) {
    for (const Controle& c : controles) {
      if (c.groupe != ici.groupe || c.ligne != ici.ligne) continue;
      if (touche == 0 ? c.colonne < p.colonne : c.colonne > p.colonne) p.colonne = c.colonne;
    }
  } else {
    const int sens = touche == 2 ? -1 : +1;
    ImGuiWindow* w = fenetre_qui_defile(ici.fenetre, zone);
    const float vue = w != nullptr ? w->InnerRect.GetHeight() : ici.rect.GetHeight();
    if (geo.pas > 0.f) {
      p.ligne += sens * std::max(1, static_cast<int>(vue / geo.pas) - 1);
    } else {
      // Rows of any height, all drawn: the farthest one in the column that a view of rows holds.
      for (const Controle& c : controles) {
        if (c.groupe != ici.groupe || c.colonne != ici.colonne) continue;
        const bool dans_la_vue = sens > 0 ? c.rect.Max.y <= ici.rect.Max.y + vue - ici.rect.GetHeight()
                                          : c.rect.Min.y >= ici.rect.Min.y - vue + ici.rect.GetHeight();
        if (dans_la_vue && (sens > 0 ? c.ligne > p.ligne : c.ligne < p.ligne)) p.ligne = c.ligne;
      }
      if (p.ligne == ici.ligne) p.ligne += sens;
    }
    p.ligne = std::clamp(p.ligne, premiere, derniere);
  }
  return p;
}

// A table key pressed on a control of a table (at the frame's start, from the frame before): the
// focus goes to the place it asks for at this frame's end; a row out of view (a long list draws
// only what is in view) is scrolled in first, so that this frame draws it.
void aller_a_la_place(EtatTableaux& e, const std::vector<Controle>& avant, const Controle& ici,
                      const GeometrieTableau& geo, PlaceTableau p) {
  p.trames = 4;
  e.vers_tableau = p;
  if (controle_a(avant, p.tableau, p.ligne, p.colonne) != nullptr || geo.pas <= 0.f) return;
  if (ImGuiWindow* w = ImGui::FindWindowByID(geo.fenetre)) {
    const float y = geo.haut + geo.y0 + static_cast<float>(p.ligne - geo.lignes_entete) * geo.pas;
    ImGui::ScrollToRectEx(w, ImRect(ici.rect.Min.x, y, ici.rect.Max.x, y + geo.pas), ImGuiScrollFlags_KeepVisibleEdgeY);
  }
}

// The focused control of a table lies out of its window's view (the list scrolled by the wheel
// while a reader still holds its row, which stays drawn a moment).
bool hors_de_la_vue(const Controle& c, const ImGuiWindow* zone) {
  const ImGuiWindow* w = fenetre_qui_defile(c.fenetre, zone);
  return w != nullptr && (c.rect.Max.y <= w->InnerRect.Min.y || c.rect.Min.y >= w->InnerRect.Max.y);
}

// An arrow held on a control of a table goes past the table's edge: Up on its first row of data,
// Down on its last, Left with no control of the row before it, Right with none after it.
bool fleche_au_bord(const std::vector<Controle>& controles, const Controle& ici, const GeometrieTableau& geo) {
  const ImGuiIO& io = GImGui->IO;
  const auto tenue = [&](int k) {
    const int i = kit_interne::index_touche(FLECHES[k]);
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

// The table `ici` is in, as drawn in this frame's start's frame before (null when it is not in a
// table's group, or its table was not drawn then).
const GeometrieTableau* table_de(const Controle* ici) {
  if (ici == nullptr || !a_sa_place(*ici)) return nullptr;
  const GeometrieTableau* geo = kit_interne::geometrie_tableau(ici->groupe);
  return geo != nullptr && geo->trame == GImGui->FrameCount ? geo : nullptr;
}

}  // namespace

namespace kit_interne {

// A table whose cells take the focus (a table of records) is one stop of Tab with every control
// drawn in it (the link that opens a row, a row's buttons, boxes and lists), the arrows going
// from one to the next as from cell to cell: the controls drawn in it before its first cell join
// it then, those after at once.
void placer_dans_tableau(std::vector<Controle>& controles, Controle& c) {
  const ImGuiTable* t = GImGui->CurrentTable;
  // (Not the lines of a list opened from a cell: their window is another.)
  if (t == nullptr || t->InnerWindow != c.fenetre || t->CurrentColumn < 0) return;
  EtatTableaux& e = etat();
  if (e.trame != GImGui->FrameCount) {
    e.trame = GImGui->FrameCount;
    e.de_la_trame.clear();
  }
  c.tableau = t->ID;
  c.ligne = ligne_du_tableau(t);
  c.colonne = t->CurrentColumn;
  const bool groupe = std::find(e.de_la_trame.begin(), e.de_la_trame.end(), t->ID) != e.de_la_trame.end();
  if (c.groupe == t->ID && !groupe) {
    e.de_la_trame.push_back(t->ID);
    for (auto it = controles.rbegin(); it != controles.rend() && it->tableau == t->ID; ++it) {
      if (it->groupe == 0) {
        it->groupe = t->ID;
        it->joint = true;
      }
    }
  } else if (c.groupe == 0 && groupe) {
    c.groupe = t->ID;
    c.joint = true;
  }
}

// The control a table key takes the focus to, drawn in view: it has the focus for readers in
// this frame's records already, while the row it comes from is still drawn (the toolkit's focus
// moves at the frame's end, and the next frame may draw that row no more: a reader must never
// find the focus it holds removed).
void atteindre_en_dessinant(const Controle& c, const ImGuiWindow* zone) {
  PlaceTableau& p = etat().vers_tableau;
  if (p.tableau == 0 || p.atteint != 0 || c.groupe != p.tableau || c.ligne != p.ligne || c.colonne != p.colonne) return;
  const ImGuiWindow* w = fenetre_qui_defile(c.fenetre, zone);
  if (w != nullptr && (c.rect.Min.y < w->InnerRect.Min.y - 0.5f || c.rect.Max.y > w->InnerRect.Max.y + 0.5f)) return;
  p.atteint = c.id;
}

TouchesDeTableau touches_de_tableau(const std::vector<Controle>& avant, const Controle* ici, bool libre,
                                    const ImGuiWindow* zone) {
  EtatTableaux& e = etat();
  TouchesDeTableau r;
  const GeometrieTableau* geo = libre ? table_de(ici) : nullptr;
  r.tableau = geo != nullptr;
  // Home and End act once a press: held, they would act again once Ctrl is released first.
  // PageUp and PageDown on the first or the last row of a table scroll the screen as elsewhere.
  if (const int touche = prendre(e.touches, TOUCHES_TABLEAU, r.tableau);
      touche >= 2 || (touche >= 0 && e.touches[touche].duree == 0.f)) {
    const PlaceTableau p = place_visee(avant, *ici, *geo, touche, GImGui->IO.KeyCtrl, zone);
    if (p.ligne != ici->ligne || p.colonne != ici->colonne) {
      aller_a_la_place(e, avant, *ici, *geo, p);
    } else if (touche >= 2) {
      r.page = touche - 2;
    }
  }
  if (!r.tableau || ici->fleches) return r;
  // An arrow on a row scrolled out of view: the toolkit sees no row beside it. An arrow at the
  // table's edge (Up on its first row of data, Down on its last, Left and Right past the ends of
  // the row) is the kit's and does nothing: the toolkit's would take the focus out of the table
  // for a frame before it is brought back, which a reader says.
  r.fleches = (geo->pas > 0.f && hors_de_la_vue(*ici, zone)) || fleche_au_bord(avant, *ici, *geo);
  return r;
}

// An arrow on a row scrolled out of view: the row above or below it (the same row for Left and
// Right) is scrolled in and takes the focus. At the table's edge, nothing.
void fleche_de_tableau(const std::vector<Controle>& avant, const Controle& ici, int fleche, const ImGuiWindow* zone) {
  const GeometrieTableau* geo = table_de(&ici);
  if (geo == nullptr || geo->pas <= 0.f || !hors_de_la_vue(ici, zone)) return;
  PlaceTableau p{ici.groupe, ici.ligne, ici.colonne, 0};
  if (fleche >= 2)
    p.ligne = std::clamp(ici.ligne + (fleche == 2 ? -1 : +1), geo->lignes_entete, std::max(geo->lignes_entete, geo->lignes - 1));
  aller_a_la_place(etat(), avant, ici, *geo, p);
}

void rendre_touches_de_tableau() { rendre(etat().touches, TOUCHES_TABLEAU); }

bool tableau_en_cours() { return etat().vers_tableau.tableau != 0; }

// A row drawn out of view is scrolled in first, and takes the focus at the next frame's end (the
// toolkit's arrows move from where the focus is drawn, so that a key that follows acts from the
// row in view). Given up after a few frames.
const Controle* avancer_vers_la_place(const std::vector<Controle>& controles, const ImGuiWindow* zone) {
  PlaceTableau& p = etat().vers_tableau;
  if (p.tableau == 0) return nullptr;
  if (p.atteint != 0) {
    const Controle* c = trouver(controles, p.atteint);
    p = {};
    return c;
  }
  const Controle* c = controle_a(controles, p.tableau, p.ligne, p.colonne);
  if (c != nullptr && !p.defilee) {
    const ImGuiWindow* w = fenetre_qui_defile(c->fenetre, zone);
    if (w != nullptr && (c->rect.Min.y < w->InnerRect.Min.y - 0.5f || c->rect.Max.y > w->InnerRect.Max.y + 0.5f)) {
      ImGui::ScrollToRectEx(c->fenetre, c->rect, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
      p.defilee = true;
      return nullptr;
    }
  }
  if (c != nullptr || --p.trames <= 0) p = {};
  return c;
}

// The row brought back into view when it was scrolled away (nullptr then: the focus lands there
// at the next frame's end).
const Controle* entree_de_tableau(const std::vector<Controle>& controles, const Controle& cible, ImGuiID depuis) {
  EtatTableaux& e = etat();
  const Controle* ici = trouver(controles, depuis);
  if (ici != nullptr && ici->groupe == cible.groupe) return &cible;
  const auto it = e.places.find(cible.groupe);
  if (it == e.places.end()) return &cible;
  const PlaceTableau& p = it->second;
  if (const Controle* c = controle_a(controles, p.tableau, p.ligne, p.colonne)) return c;
  const GeometrieTableau* geo = geometrie_tableau(cible.groupe);
  ImGuiWindow* w = geo != nullptr && geo->pas > 0.f ? ImGui::FindWindowByID(geo->fenetre) : nullptr;
  if (w == nullptr || p.ligne >= geo->lignes) return &cible;
  const float y = geo->haut + geo->y0 + static_cast<float>(p.ligne - geo->lignes_entete) * geo->pas;
  ImGui::ScrollToRectEx(w, ImRect(cible.rect.Min.x, y, cible.rect.Max.x, y + geo->pas), ImGuiScrollFlags_KeepVisibleEdgeY);
  e.vers_tableau = p;
  e.vers_tableau.trames = 4;
  return nullptr;
}

void noter_place(const Controle& c) { etat().places[c.groupe] = {c.groupe, c.ligne, c.colonne, 0}; }

// While a reader listens, the row stays drawn a moment (see `lignes_retenues`).
void retenir_ligne_quittee(ImGuiID avant, ImGuiID focus, const std::vector<Controle>& controles,
                           const std::vector<Controle>& precedents) {
  std::vector<LigneRetenue>& v = etat().lignes_retenues;
  const double maintenant = GImGui->Time;
  std::erase_if(v, [&](const LigneRetenue& l) { return maintenant - l.depuis > DUREE_LIGNE_RETENUE; });
  if (avant == 0 || avant == focus || !accessibilite_active()) return;
  const Controle* c = trouver(controles, avant);
  if (c == nullptr) c = trouver(precedents, avant);
  const GeometrieTableau* geo = c != nullptr && a_sa_place(*c) ? geometrie_tableau(c->groupe) : nullptr;
  if (geo == nullptr || c->ligne < geo->lignes_entete) return;
  const int donnee = c->ligne - geo->lignes_entete;
  std::erase_if(v, [&](const LigneRetenue& l) { return l.tableau == c->groupe && l.donnee == donnee; });
  v.push_back({c->groupe, donnee, maintenant});
  if (v.size() > LIGNES_RETENUES_MAX) v.erase(v.begin());
}

std::vector<int> lignes_retenues(ImGuiID tableau) {
  std::vector<int> r;
  for (const LigneRetenue& l : etat().lignes_retenues) {
    if (l.tableau == tableau) r.push_back(l.donnee);
  }
  return r;
}

ImGuiID focus_atteint_dans_la_trame() {
  const PlaceTableau& p = etat().vers_tableau;
  return p.trames > 0 ? p.atteint : 0;
}

bool place_de_tableau(const TrameClavier& t, Decision& d) {
  if (t.place_de_tableau == nullptr || t.modale) return false;
  d = {t.place_de_tableau, true, true};
  return true;
}

// A table drawn in the screen's own area, where the toolkit's arrows go on to what lies around
// it: back to where the focus was. In a table the arrows go from cell to cell and row to row, Tab
// out of it.
bool fleche_hors_du_tableau(const TrameClavier& t, Decision& d) {
  const ImGuiContext& g = *GImGui;
  const ImGuiID avant = t.avant;
  if (t.modale || avant == 0 || g.NavJustMovedToId == 0 || g.NavJustMovedToId != g.NavId || g.NavId == avant) return false;
  const Controle* ici = trouver(t.precedents, avant);
  if (ici == nullptr || ici->groupe == 0 || ici->groupe != ici->tableau) return false;
  // (A row the move brought in may not be drawn yet in this frame: a long list draws the rows in
  // view. Only a control drawn out of the table is left.)
  const Controle* la = trouver(t.controles, g.NavId);
  if (la == nullptr || la->groupe == ici->groupe) return false;
  const Controle* c = trouver(t.controles, avant);
  if (c == nullptr) return false;
  d.cible = c;
  d.defiler = true;
  return true;
}

}  // namespace kit_interne
