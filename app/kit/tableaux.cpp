#include "app/kit/tableaux.hpp"

#include "app/kit/clavier_interne.hpp"
#include "app/plateforme/arbre_accessible.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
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
// was last there. A cell may hold several controls: the place is the one of rank `rang` among
// the `nombre` its cell held, drawn at `x` (the nearest to it in a cell that holds another number).
struct PlaceTableau {
  ImGuiID tableau = 0;
  int ligne = -1;
  int colonne = -1;
  int rang = 0;
  int nombre = 1;
  float x = 0.f;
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
  // The tables of records whose cells took no focus when they were last drawn.
  std::unordered_set<ImGuiID> sans_focus;
  // The rows of tables the focus left a moment ago, while a reader listens, and the table the
  // focus is in (0: none).
  std::vector<LigneRetenue> lignes_retenues;
  ImGuiID tableau_du_focus = 0;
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
  EtatTableaux& e = etat();
  GeometrieTableau& garde = e.geometries[tt->ID];
  garde = g;
  // (Whether its cells took the focus: `placer_dans_tableau` made it one of the frame's groups.)
  if (e.trame == GImGui->FrameCount && std::find(e.de_la_trame.begin(), e.de_la_trame.end(), tt->ID) != e.de_la_trame.end()) {
    e.sans_focus.erase(tt->ID);
  } else {
    e.sans_focus.insert(tt->ID);
  }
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

ImRect rectangle_a_montrer(const Controle& c) {
  ImRect r = c.rect;
  if (!a_sa_place(c)) return r;
  const GeometrieTableau* geo = geometrie_tableau(c.groupe);
  if (geo == nullptr || geo->lignes_entete == 0 || c.ligne != geo->lignes_entete) return r;
  // The table's top as drawn in this frame (the control's own), else as far above the row as
  // the header rows reach.
  r.Min.y = std::min(r.Min.y, geo->trame == GImGui->FrameCount ? geo->haut : r.Min.y - geo->y0);
  return r;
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

// How many controls the cell of `c` holds among `controles`.
int dans_la_cellule(const std::vector<Controle>& controles, const Controle& c) {
  int n = 0;
  for (const Controle& x : controles) n += x.groupe == c.groupe && x.ligne == c.ligne && x.colonne == c.colonne;
  return n;
}

// The place of the control `c` of a table's group (among `controles`, the frame's it was drawn in).
PlaceTableau place_de(const std::vector<Controle>& controles, const Controle& c) {
  return {c.groupe, c.ligne, c.colonne, c.rang, dans_la_cellule(controles, c), c.rect.GetCenter().x};
}

// The control of a table's group at a place among `controles`: in that cell, the control of that
// rank when the cell holds as many as the place's did, else the nearest to where that one was
// drawn; else the nearest column drawn in that row; nullptr when the row is not drawn.
const Controle* controle_a(const std::vector<Controle>& controles, const PlaceTableau& p) {
  const Controle* proche = nullptr;
  std::vector<const Controle*> cellule;
  for (const Controle& c : controles) {
    if (c.groupe != p.tableau || c.ligne != p.ligne) continue;
    if (c.colonne == p.colonne) cellule.push_back(&c);
    if (proche == nullptr || std::abs(c.colonne - p.colonne) < std::abs(proche->colonne - p.colonne)) proche = &c;
  }
  if (cellule.empty()) return proche;
  if (static_cast<int>(cellule.size()) == p.nombre && p.rang < p.nombre) return cellule[static_cast<std::size_t>(p.rang)];
  return *std::min_element(cellule.begin(), cellule.end(), [&](const Controle* a, const Controle* b) {
    return std::fabs(a->rect.GetCenter().x - p.x) < std::fabs(b->rect.GetCenter().x - p.x);
  });
}

// The window that scrolls what is drawn in `w`: the innermost one around it that scrolls, up to
// the screen's area.
ImGuiWindow* fenetre_qui_defile(ImGuiWindow* w, const ImGuiWindow* zone) {
  for (; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    if (w->ScrollMax.y > 0.f || w == zone) return w;
  }
  return nullptr;
}

// The controls of the row of `ici` in its table's group, along the row: by column, then as drawn.
std::vector<const Controle*> la_ligne(const std::vector<Controle>& controles, const Controle& ici) {
  std::vector<const Controle*> r;
  for (const Controle& c : controles) {
    if (c.groupe == ici.groupe && c.ligne == ici.ligne) r.push_back(&c);
  }
  std::stable_sort(r.begin(), r.end(), [](const Controle* a, const Controle* b) { return a->colonne < b->colonne; });
  return r;
}

// Where a table key takes the focus from `ici`: Home and End the first and the last control of
// its row, with Ctrl the first and the last row of data in its column; PageUp and PageDown a view
// of rows less one up or down, in its column (never past the first or the last row). In another
// row, the same control of the cell (the second of two buttons stays the second).
PlaceTableau place_visee(const std::vector<Controle>& controles, const Controle& ici, const GeometrieTableau& geo,
                         int touche, bool ctrl, const ImGuiWindow* zone) {
  PlaceTableau p = place_de(controles, ici);
  const int premiere = geo.lignes_entete;
  const int derniere = std::max(premiere, geo.lignes - 1);
  if (touche <= 1 && ctrl) {
    p.ligne = touche == 0 ? premiere : derniere;
  } else if (touche <= 1) {
    const std::vector<const Controle*> ligne = la_ligne(controles, ici);
    if (!ligne.empty()) p = place_de(controles, touche == 0 ? *ligne.front() : *ligne.back());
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

// Where an arrow takes the focus from `ici` (`fleche`: Left, Right, Up, Down): Left and Right the
// control before or after it along its row; Up and Down the same column and the same control of
// the cell in the row above or below (in a table whose rows are all drawn, the nearest one that
// holds a control). `ici`'s own place at the table's edge.
PlaceTableau place_de_la_fleche(const std::vector<Controle>& controles, const Controle& ici, const GeometrieTableau& geo,
                                int fleche) {
  const PlaceTableau p = place_de(controles, ici);
  if (fleche <= 1) {
    const std::vector<const Controle*> ligne = la_ligne(controles, ici);
    const auto it = std::find(ligne.begin(), ligne.end(), &ici);
    if (it == ligne.end()) return p;
    if (fleche == 0) return it == ligne.begin() ? p : place_de(controles, **std::prev(it));
    return std::next(it) == ligne.end() ? p : place_de(controles, **std::next(it));
  }
  const int sens = fleche == 2 ? -1 : +1;
  const int premiere = geo.lignes_entete;
  const int derniere = std::max(premiere, geo.lignes - 1);
  PlaceTableau q = p;
  q.ligne = std::clamp(p.ligne + sens, premiere, derniere);
  if (geo.pas > 0.f || q.ligne == p.ligne) return q;
  // (A row of another height, a caption between rows, holds no control of the group.)
  int plus_proche = -1;
  for (const Controle& c : controles) {
    if (c.groupe != ici.groupe || (sens > 0 ? c.ligne <= p.ligne : c.ligne >= p.ligne)) continue;
    if (plus_proche < 0 || std::abs(c.ligne - p.ligne) < std::abs(plus_proche - p.ligne)) plus_proche = c.ligne;
  }
  if (plus_proche < 0) return p;
  q.ligne = plus_proche;
  return q;
}

// A key pressed on a control of a table (at the frame's start, from the frame before): the focus
// goes to the place it asks for at this frame's end; a row out of view (a long list draws only
// what is in view) is scrolled in first, so that this frame draws it.
void aller_a_la_place(EtatTableaux& e, const std::vector<Controle>& avant, const Controle& ici,
                      const GeometrieTableau& geo, PlaceTableau p) {
  p.trames = 4;
  e.vers_tableau = p;
  if (controle_a(avant, p) != nullptr || geo.pas <= 0.f) return;
  // (Never the first row of data: a table of records draws every row but those a list clipper
  // leaves out, and a list clipper always draws its first item, to measure it. The focus that
  // lands on that row shows the header rows above it: `rectangle_a_montrer`.)
  if (ImGuiWindow* w = ImGui::FindWindowByID(geo.fenetre)) {
    const float y = geo.haut + geo.y0 + static_cast<float>(p.ligne - geo.lignes_entete) * geo.pas;
    ImGui::ScrollToRectEx(w, ImRect(ici.rect.Min.x, y, ici.rect.Max.x, y + geo.pas), ImGuiScrollFlags_KeepVisibleEdgeY);
  }
}

// The table `ici` is in, as drawn in the frame before (null when it is not in a table's group, or
// its table was not drawn then).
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
  // (The controls of a cell are drawn one after the other.)
  for (auto it = controles.rbegin(); it != controles.rend() && it->tableau == t->ID && it->ligne == c.ligne; ++it) {
    if (it->colonne != c.colonne) break;
    ++c.rang;
  }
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
  if (p.tableau == 0 || p.atteint != 0 || c.groupe != p.tableau || c.ligne != p.ligne || c.colonne != p.colonne ||
      c.rang != p.rang)
    return;
  const ImGuiWindow* w = fenetre_qui_defile(c.fenetre, zone);
  if (w != nullptr && (c.rect.Min.y < w->InnerRect.Min.y - 0.5f || c.rect.Max.y > w->InnerRect.Max.y + 0.5f)) return;
  p.atteint = c.id;
}

TouchesDeTableau touches_de_tableau(const std::vector<Controle>& avant, const Controle* ici, bool libre,
                                    const ImGuiWindow* zone) {
  EtatTableaux& e = etat();
  TouchesDeTableau r;
  // (A field being edited keeps its own keys.)
  const GeometrieTableau* geo = libre && ici != nullptr && !edite(ici->id) ? table_de(ici) : nullptr;
  r.tableau = geo != nullptr;
  // Home and End act once a press: held, they would act again once Ctrl is released first.
  // PageUp and PageDown on the first or the last row of a table scroll the screen as elsewhere.
  if (const int touche = prendre(e.touches, TOUCHES_TABLEAU, r.tableau);
      touche >= 2 || (touche >= 0 && e.touches[touche].duree == 0.f)) {
    const bool ctrl = GImGui->IO.KeyCtrl;
    const PlaceTableau p = place_visee(avant, *ici, *geo, touche, ctrl, zone);
    if (p.ligne != ici->ligne || p.colonne != ici->colonne || p.rang != ici->rang) {
      aller_a_la_place(e, avant, *ici, *geo, p);
    } else if (touche >= 2) {
      r.page = touche - 2;
    } else if (ctrl) {
      // Already on the first (last) row: on to the page's top (end), so that the page's edges are
      // a key or two away from any table.
      r.bord = touche;
    }
  }
  // The arrows are the kit's in every table: the toolkit's go to the nearest control whatever its
  // column, and out of the table at its edges.
  r.fleches = r.tableau && !ici->fleches;
  return r;
}

void fleche_de_tableau(const std::vector<Controle>& avant, const Controle& ici, int fleche, const ImGuiWindow*) {
  const GeometrieTableau* geo = table_de(&ici);
  if (geo == nullptr) return;
  const PlaceTableau p = place_de_la_fleche(avant, ici, *geo, fleche);
  if (p.ligne != ici.ligne || p.colonne != ici.colonne || p.rang != ici.rang) aller_a_la_place(etat(), avant, ici, *geo, p);
}

void rendre_touches_de_tableau() { rendre(etat().touches, TOUCHES_TABLEAU); }

bool tableau_en_cours() { return etat().vers_tableau.tableau != 0; }

// A row drawn out of view is scrolled in first, and takes the focus at the next frame's end (a key
// that follows acts from the row in view). Given up after a few frames.
const Controle* avancer_vers_la_place(const std::vector<Controle>& controles, const ImGuiWindow* zone) {
  PlaceTableau& p = etat().vers_tableau;
  if (p.tableau == 0) return nullptr;
  if (p.atteint != 0) {
    const Controle* c = trouver(controles, p.atteint);
    p = {};
    return c;
  }
  const Controle* c = controle_a(controles, p);
  if (c != nullptr && !p.defilee) {
    const ImGuiWindow* w = fenetre_qui_defile(c->fenetre, zone);
    if (w != nullptr && (c->rect.Min.y < w->InnerRect.Min.y - 0.5f || c->rect.Max.y > w->InnerRect.Max.y + 0.5f)) {
      ImGui::ScrollToRectEx(c->fenetre, rectangle_a_montrer(*c), ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
      p.defilee = true;
      return nullptr;
    }
  }
  if (c != nullptr || --p.trames <= 0) p = {};
  return c;
}

// The row brought back into view when it was scrolled away (nullptr then: the focus lands there
// at the next frame's end).
bool tableau_focalisable(ImGuiID tableau) { return etat().sans_focus.count(tableau) == 0; }

const Controle* entree_de_tableau(const std::vector<Controle>& controles, const Controle& cible, ImGuiID depuis) {
  EtatTableaux& e = etat();
  const Controle* ici = trouver(controles, depuis);
  if (ici != nullptr && ici->groupe == cible.groupe && !cible.hors_vue) return &cible;
  const auto it = e.places.find(cible.groupe);
  if (cible.hors_vue) {
    // (Drawn once scrolled into view: its place then, or its first row of data.)
    e.vers_tableau = it != e.places.end() ? it->second : PlaceTableau{cible.groupe, cible.ligne, 0, 0, 1, cible.rect.Min.x};
    e.vers_tableau.trames = 4;
    ImGui::ScrollToRectEx(cible.fenetre, rectangle_a_montrer(cible), ImGuiScrollFlags_KeepVisibleEdgeY);
    return nullptr;
  }
  if (it == e.places.end()) return &cible;
  const PlaceTableau& p = it->second;
  if (const Controle* c = controle_a(controles, p)) return c;
  const GeometrieTableau* geo = geometrie_tableau(cible.groupe);
  ImGuiWindow* w = geo != nullptr && geo->pas > 0.f ? ImGui::FindWindowByID(geo->fenetre) : nullptr;
  if (w == nullptr || p.ligne >= geo->lignes) return &cible;
  // (Never its first row of data, which is always drawn: see `aller_a_la_place`.)
  const float y = geo->haut + geo->y0 + static_cast<float>(p.ligne - geo->lignes_entete) * geo->pas;
  ImGui::ScrollToRectEx(w, ImRect(cible.rect.Min.x, y, cible.rect.Max.x, y + geo->pas), ImGuiScrollFlags_KeepVisibleEdgeY);
  e.vers_tableau = p;
  e.vers_tableau.trames = 4;
  return nullptr;
}

void noter_place(const std::vector<Controle>& controles, const Controle& c) { etat().places[c.groupe] = place_de(controles, c); }

// While a reader listens, the row stays drawn a moment (see `lignes_retenues`).
void retenir_ligne_quittee(ImGuiID avant, ImGuiID focus, const std::vector<Controle>& controles,
                           const std::vector<Controle>& precedents) {
  EtatTableaux& e = etat();
  const Controle* ici = trouver(controles, focus);
  e.tableau_du_focus = ici != nullptr && a_sa_place(*ici) ? ici->groupe : 0;
  std::vector<LigneRetenue>& v = e.lignes_retenues;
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

bool tableau_tenu(ImGuiID tableau) {
  const EtatTableaux& e = etat();
  return (e.tableau_du_focus == tableau && accessibilite_active()) ||
         std::any_of(e.lignes_retenues.begin(), e.lignes_retenues.end(),
                     [&](const LigneRetenue& l) { return l.tableau == tableau; });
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

}  // namespace kit_interne
