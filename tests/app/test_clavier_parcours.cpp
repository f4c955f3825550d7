// One walk over every screen by the keyboard alone, at a size where pages and tables scroll, while
// a screen reader listens: every scene of the program (scenes.hpp), every table and page, every
// navigation key. After each key:
//   - the focus is whole in view with its ring (PageUp and PageDown outside a table scroll the
//     page away from it, as they should), and a reader is told the control that has it: inside a
//     table, in a cell whose row is the row drawn under the focus;
//   - the focus a reader held before is still there, named, when the new one is told, and after
//     a key in a table still there once the key's frames are drawn (a reader reads it late);
//   - in a table, Up and Down keep the column and the control in the cell (the second of two
//     buttons stays the second), move one row or stay at the table's edge, Left and Right stay
//     on the row, Ctrl+Home and Ctrl+End reach the first and the last row;
//   - Tab and Shift+Tab round the page reach each table once, in page order, in view or not;
//   - a click on a table's header, then Tab, enters that table; a click on one of its cells, then
//     Tab, lands on the cell clicked (on its row, for a cell that takes no focus);
//   - Ctrl+End and Ctrl+Home (twice from inside a table) reach the page's very end and top, and
//     so do End and Home outside a table.
// The faults are gathered per scene and told with the key that showed them. And every page that
// scrolls, left at its end and opened again as a person does, shows its focus
// (`ClavierPagesRouvertes`).
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/coquille/ecrans.hpp"
#include "app/ecrans/rapport.hpp"
#include "app/kit/clavier.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/beneficiaires.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_clavier_parcours {

// Tables and pages scroll at this size (a little above the smallest window).
const ImVec2 TAILLE{1100.f, 620.f};
// Tall enough for every screen to be drawn whole: the tables of a page, in page order.
const ImVec2 TAILLE_ENTIERE{1100.f, 6000.f};

// Where the focus is as the last frame told a reader: its record, and in a table its table's
// record, its cell's row and column, and its rank among the records of its cell that take the
// focus (of how many).
struct Place {
  uint32_t id = 0;
  std::string nom;
  uint32_t tableau = 0;
  int ligne = -1;
  int colonne = -1;
  int rang = -1;
  int dans_la_cellule = 0;
};

// The cell holding record `i`, or AUCUN_NOEUD.
uint32_t cellule_de(const ArbreAccessible& a, uint32_t i) {
  for (uint32_t p = a[i].parent; p != AUCUN_NOEUD; p = a[p].parent) {
    if (a[p].role == RoleAccessible::Cellule) return p;
    if (a[p].role == RoleAccessible::Tableau) break;
  }
  return AUCUN_NOEUD;
}

bool focalisable(const NoeudAccessible& n) { return (n.etats & etat_accessible::Focalisable) != 0; }

Place place_de(const ArbreAccessible& a, uint32_t id) {
  Place p;
  p.id = id;
  const uint32_t i = id != 0 ? a.trouver(id) : AUCUN_NOEUD;
  if (i == AUCUN_NOEUD) return p;
  p.nom = std::string(a.nom(a[i]));
  const uint32_t t = a.tableau_de(a[i]);
  const uint32_t c = cellule_de(a, i);
  if (t == AUCUN_NOEUD || c == AUCUN_NOEUD) return p;
  p.tableau = a[t].id;
  p.ligne = static_cast<int>(a[c].ligne);
  p.colonne = static_cast<int>(a[c].colonne);
  for (uint32_t k = c + 1; k < a.taille() && a.dans(k, c); ++k) {
    if (!focalisable(a[k])) continue;
    if (k == i) p.rang = p.dans_la_cellule;
    ++p.dans_la_cellule;
  }
  return p;
}

// The records that take the focus in the row of the record `id`, along the row.
std::vector<uint32_t> controles_de_la_ligne(const ArbreAccessible& a, uint32_t id) {
  std::vector<uint32_t> r;
  uint32_t ligne = a.trouver(id);
  while (ligne != AUCUN_NOEUD && a[ligne].role != RoleAccessible::Ligne) ligne = a[ligne].parent;
  if (ligne == AUCUN_NOEUD) return r;
  for (uint32_t k = ligne + 1; k < a.taille() && a.dans(k, ligne); ++k) {
    if (focalisable(a[k])) r.push_back(a[k].id);
  }
  return r;
}

// A table of records whose cells or controls take the focus, as the tree holds it.
struct TableauVu {
  uint32_t id = 0;
  std::string nom;
  int premiere = 0;  // its first row of data (after its header rows)
  int derniere = 0;  // its last
  bool entete_dessine = false;  // a header cell drawn (a table may name its columns to readers only)
};

std::vector<TableauVu> tableaux_focalisables(const ArbreAccessible& a) {
  std::vector<TableauVu> r;
  const uint32_t portee = a.modal();
  for (uint32_t i = 0; i < a.taille(); ++i) {
    if (a[i].role != RoleAccessible::Tableau || (portee != AUCUN_NOEUD && !a.dans(i, portee))) continue;
    bool focus = false, dessine = false;
    int entete = 0;
    for (uint32_t k = i + 1; k < a.taille() && a.dans(k, i); ++k) {
      focus = focus || focalisable(a[k]);
      if (a[k].role != RoleAccessible::EnTeteColonne) continue;
      entete = std::max(entete, static_cast<int>(a[k].ligne) + 1);
      dessine = dessine || (a[k].largeur > 0.f && a[k].hauteur > 0.f);
    }
    if (focus) r.push_back({a[i].id, std::string(a.nom(a[i])), entete, static_cast<int>(a[i].ligne) - 1, dessine});
  }
  return r;
}

const char* nom_touche(int t) {
  switch (t) {
    case GLFW_KEY_TAB: return "Tab";
    case GLFW_KEY_UP: return "Haut";
    case GLFW_KEY_DOWN: return "Bas";
    case GLFW_KEY_LEFT: return "Gauche";
    case GLFW_KEY_RIGHT: return "Droite";
    case GLFW_KEY_HOME: return "Début";
    case GLFW_KEY_END: return "Fin";
    case GLFW_KEY_PAGE_UP: return "PagePréc";
    case GLFW_KEY_PAGE_DOWN: return "PageSuiv";
    default: return "?";
  }
}

std::string decrire_focus();

class Parcours {
 public:
  Parcours(Banc& banc, Appli& appli, HoteBanc& hote) : banc_(banc), appli_(appli), hote_(hote) {}

  std::vector<std::string> fautes;

  const TableauVu* tableau(uint32_t id) const {
    for (const TableauVu& t : tableaux_) {
      if (t.id == id) return &t;
    }
    return nullptr;
  }
  const std::vector<TableauVu>& tableaux() const { return tableaux_; }

  // The tables of the whole screen, in page order, drawn in a window tall enough; then back to
  // the walk's size.
  void lire_les_tableaux() {
    banc_.redimensionner(TAILLE_ENTIERE);
    for (int i = 0; i < 4; ++i) trame();
    tableaux_ = tableaux_focalisables(arbre_publie());
    banc_.redimensionner(TAILLE);
    for (int i = 0; i < 4; ++i) trame();
  }

  Place ici() const { return place_de(arbre_publie(), arbre_publie().focus()); }

  // A key (with Ctrl or Shift), the frames the real window draws after it, and the checks every
  // key must pass. `en_vue`: the focus must be whole in view afterwards.
  Place touche(int t, bool ctrl = false, bool maj = false, bool en_vue = true) {
    cle_ = std::to_string(++n_) + " " + std::string(ctrl ? "Ctrl+" : "") + (maj ? "Maj+" : "") + nom_touche(t);
    const Place avant = ici();
    banc_.appuyer(t, ctrl, maj);
    trames();
    const Place apres = ici();
    verifier(en_vue);
    // A reader says the new focus some time after it is told, comparing it with the one it held:
    // in a table, that one is still there once the key's frames are drawn.
    if (avant.tableau != 0 && apres.id != avant.id) encore_la(avant, "une fois la touche jouée");
    return apres;
  }

  // The wheel turned once over the page around the focus, toward the record `id` (below or above
  // what the page shows); false when there is no such page or it cannot scroll that way.
  bool molette_vers(uint32_t id) {
    ImGuiWindow* page = page_du_focus();
    const NoeudAccessible* n = arbre_publie().par_id(id);
    if (page == nullptr || n == nullptr) return false;
    const bool bas = n->y + n->hauteur * 0.5f > page->InnerClipRect.GetCenter().y;
    if (bas ? page->Scroll.y >= page->ScrollMax.y - 0.5f : page->Scroll.y <= 0.5f) return false;
    cle_ = "molette";
    banc_.deplacer_souris(page->InnerClipRect.GetCenter());
    trame();
    banc_.molette(bas ? -1.f : 1.f);
    trames();
    return true;
  }

  // A key and the frames the real window draws after it, with none of the checks of `touche`
  // (a key that opens another screen leaves readers on its region a moment).
  void appui(int t, bool ctrl = false, bool maj = false) {
    cle_ = std::to_string(++n_) + " " + std::string(ctrl ? "Ctrl+" : "") + (maj ? "Maj+" : "") + nom_touche(t);
    banc_.appuyer(t, ctrl, maj);
    trames();
  }
  void taper(std::string_view texte) {
    banc_.taper(texte);
    trames();
  }
  // Frames drawn with no input (what a page does on its own once opened).
  void attendre(int n) {
    for (int i = 0; i < n; ++i) trame();
  }
  // The wheel turned once over `page` (negative: down).
  void molette(const ImGuiWindow* page, float crans) {
    banc_.deplacer_souris(page->InnerClipRect.GetCenter());
    trame();
    banc_.molette(crans);
    trames();
  }

  void clic(ImVec2 pos) {
    cle_ = "clic";
    banc_.deplacer_souris(pos);
    trame();
    banc_.cliquer_en(pos);
    trame();
    trame();
  }

  void faute(const std::string& f) {
    if (fautes.size() < 30) fautes.push_back(cle_ + " : " + f);
  }

  // The window that scrolls around the focus (the page of the screen, of a tab), or null.
  static ImGuiWindow* page_du_focus() {
    const ImGuiContext& g = *GImGui;
    for (ImGuiWindow* w = g.NavWindow; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
      if (w->ScrollMax.y > 0.f) return w;
    }
    return nullptr;
  }
  // The page shows its very end (its last line drawn in view), or its very top.
  static bool au_bout(const ImGuiWindow* w) {
    return w->Scroll.y >= w->ScrollMax.y - 1.f && w->DC.CursorMaxPos.y + w->WindowPadding.y <= w->InnerRect.Max.y + 1.f;
  }
  static bool en_haut(const ImGuiWindow* w) { return w->Scroll.y <= 0.5f; }

  // No record that takes the focus lies whole in view in the page `w`.
  static bool rien_a_focaliser_en_vue(const ImGuiWindow* w) {
    const ArbreAccessible& a = arbre_publie();
    for (const NoeudAccessible& n : a.noeuds()) {
      if (!focalisable(n) || n.largeur <= 0.f || n.hauteur <= 0.f) continue;
      const ImRect r(n.x + 1.f, n.y + 1.f, n.x + n.largeur - 1.f, n.y + n.hauteur - 1.f);
      if (w->InnerClipRect.Contains(r)) return false;
    }
    return true;
  }

  // Where the toolkit draws the focus, on screen (none when nothing has it).
  static std::optional<ImRect> rect_focus() {
    const ImGuiContext& g = *GImGui;
    if (g.NavId == 0 || g.NavWindow == nullptr) return std::nullopt;
    return ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[g.NavLayer]);
  }

  // The focus lies whole inside what its window and every window around it show, with its ring
  // (unless `anneau` is false: a click gives what it opens the focus unseen).
  static std::string hors_vue(bool anneau = true) {
    const ImGuiContext& g = *GImGui;
    const std::optional<ImRect> r0 = rect_focus();
    if (!r0) return "pas de focus";
    if (anneau && g.NavDisableHighlight) return "pas d'anneau";
    // (A cell of a first or last column reaches into the table's outer spacing.)
    ImRect r = *r0;
    r.Expand(ImVec2(-8.f, -1.f));
    for (ImGuiWindow* f = g.NavWindow; f != nullptr; f = (f->Flags & ImGuiWindowFlags_ChildWindow) ? f->ParentWindow : nullptr) {
      if (!f->InnerClipRect.Contains(r)) {
        return decrire_focus() + " hors de vue dans « " + std::string(f->Name) + " » (" + std::to_string(static_cast<int>(r.Min.y)) + "–" +
               std::to_string(static_cast<int>(r.Max.y)) + " pour " + std::to_string(static_cast<int>(f->InnerClipRect.Min.y)) +
               "–" + std::to_string(static_cast<int>(f->InnerClipRect.Max.y)) + ")";
      }
    }
    return {};
  }

 private:
  void trame() {
    banc_.trame_appli(appli_, hote_);
    const ArbreAccessible& a = arbre_publie();
    if (a.focus() == dit_.id) return;
    // The focus a reader held is still there, named, when the new one is told.
    if (dit_.id != 0) encore_la(dit_, "quand le nouveau focus est dit");
    dit_ = place_de(a, a.focus());
  }
  // The frames the real window draws after one input: two, then one more each time a frame
  // asks to be drawn again at once (its input or the focus on its way, a repaint asked).
  void trames() {
    trame();
    trame();
    for (int i = 2; i < 60 && (banc_.a_redessiner() || (hote_.repeinte && *hote_.repeinte <= 0.0)); ++i) trame();
  }

  void encore_la(const Place& p, const char* quand) {
    const ArbreAccessible& a = arbre_publie();
    const NoeudAccessible* n = a.par_id(p.id);
    const std::string qui = "le focus d'avant « " + p.nom + " »" +
                            (p.tableau != 0 ? " (ligne " + std::to_string(p.ligne) + ")" : std::string());
    if (n == nullptr) {
      faute(qui + " a disparu " + quand);
    } else if (a.nom(*n) != p.nom) {
      faute(qui + " s'appelle « " + std::string(a.nom(*n)) + " » " + quand);
    }
  }

  void verifier(bool en_vue) {
    const ImGuiContext& g = *GImGui;
    if (en_vue) {
      if (const std::string h = hors_vue(); !h.empty()) faute(h);
    }
    const ArbreAccessible& a = arbre_publie();
    if (a.focus() != controle_focalise()) {
      faute("le lecteur tient un autre focus que le clavier");
      return;
    }
    const uint32_t i = a.trouver(a.focus());
    const std::optional<ImRect> r = rect_focus();
    if (i == AUCUN_NOEUD || !r || a.tableau_de(a[i]) == AUCUN_NOEUD) return;
    // In a table: inside a cell, whose row is the one drawn under the focus.
    const uint32_t c = cellule_de(a, i);
    if (c == AUCUN_NOEUD) {
      faute("« " + std::string(a.nom(a[i])) + " » dans un tableau hors de toute cellule");
      return;
    }
    // (A cell's record spans what it holds: the focus drawn over the cell covers it.)
    const NoeudAccessible& cell = a[c];
    const float milieu = cell.y + cell.hauteur * 0.5f;
    if (milieu < r->Min.y - 2.f || milieu > r->Max.y + 2.f || r->Max.x < cell.x - 2.f || r->Min.x > cell.x + cell.largeur + 2.f) {
      faute("« " + std::string(a.nom(a[i])) + " » dite en ligne " + std::to_string(cell.ligne) + " colonne " +
            std::to_string(cell.colonne) + ", dessinée ailleurs");
    }
    if (cell.parent == AUCUN_NOEUD || a[cell.parent].ligne != cell.ligne) faute("cellule hors de sa ligne");
    (void)g;
  }

  Banc& banc_;
  Appli& appli_;
  HoteBanc& hote_;
  std::vector<TableauVu> tableaux_;
  Place dit_;
  std::string cle_;
  int n_ = 0;
};

std::string decrire(const Place& p) {
  if (p.tableau == 0) return "« " + p.nom + " »";
  return "« " + p.nom + " » (ligne " + std::to_string(p.ligne) + ", colonne " + std::to_string(p.colonne) + ", " +
         std::to_string(p.rang + 1) + "/" + std::to_string(p.dans_la_cellule) + ")";
}

std::string decrire_focus() { return decrire(place_de(arbre_publie(), arbre_publie().focus())); }

// The keys of a table, from a place in it: each must keep the focus in the table and go where it
// says.
void parcourir_le_tableau(Parcours& x, const TableauVu& t) {
  Place p = x.ici();
  const auto dans_t = [&](const Place& q) {
    if (q.tableau != t.id) x.faute("sorti du tableau « " + t.nom + " » vers " + decrire(q));
    return q.tableau == t.id;
  };
  const auto verticale = [&](int touche, int sens) {
    const Place q = x.touche(touche);
    if (!dans_t(q)) return false;
    const bool bord = sens < 0 ? p.ligne <= t.premiere : p.ligne >= t.derniere;
    if (bord ? q.ligne != p.ligne : q.ligne != p.ligne + sens) {
      x.faute("de " + decrire(p) + " à " + decrire(q) + (bord ? " au bord du tableau" : " : pas à la ligne voisine"));
    } else if (q.colonne != p.colonne || (q.dans_la_cellule == p.dans_la_cellule && q.rang != p.rang)) {
      x.faute("de " + decrire(p) + " à " + decrire(q) + " : la colonne ou le contrôle de la cellule change");
    }
    p = q;
    return true;
  };
  const auto horizontale = [&](int touche, int sens) {
    // The control before or after along the row, as readers hold the row (the same at its ends).
    const std::vector<uint32_t> ligne = controles_de_la_ligne(arbre_publie(), p.id);
    const auto ici = std::find(ligne.begin(), ligne.end(), p.id);
    uint32_t attendu = p.id;
    if (ici != ligne.end() && (sens > 0 ? std::next(ici) != ligne.end() : ici != ligne.begin())) attendu = *(ici + sens);
    const Place q = x.touche(touche);
    if (!dans_t(q)) return false;
    if (q.id != attendu) x.faute("de " + decrire(p) + " à " + decrire(q) + " le long de la ligne");
    p = q;
    return true;
  };
  if (!verticale(GLFW_KEY_DOWN, +1) || !verticale(GLFW_KEY_DOWN, +1)) return;
  for (int i = 0; i < 4; ++i) {
    if (!horizontale(GLFW_KEY_RIGHT, +1)) return;
  }
  if (!verticale(GLFW_KEY_DOWN, +1) || !verticale(GLFW_KEY_UP, -1) || !horizontale(GLFW_KEY_LEFT, -1)) return;
  if (!verticale(GLFW_KEY_UP, -1) || !verticale(GLFW_KEY_UP, -1) || !verticale(GLFW_KEY_UP, -1)) return;
  for (const int touche : {GLFW_KEY_END, GLFW_KEY_HOME}) {
    const Place q = x.touche(touche);
    if (!dans_t(q)) return;
    if (q.ligne != p.ligne) x.faute("de " + decrire(p) + " à " + decrire(q) + " : une autre ligne");
    p = q;
  }
  // From the row's last control (often the second of two in a cell: "Retirer" after "Terminer",
  // "Supprimer" after "Corriger"), Down and Up keep that control.
  if (const Place q = x.touche(GLFW_KEY_END); !dans_t(q)) return;
  p = x.ici();
  if (!verticale(GLFW_KEY_DOWN, +1) || !verticale(GLFW_KEY_UP, -1)) return;
  for (const int touche : {GLFW_KEY_PAGE_DOWN, GLFW_KEY_PAGE_UP}) {
    const Place q = x.touche(touche);
    if (!dans_t(q)) return;
    if (q.colonne != p.colonne) x.faute("de " + decrire(p) + " à " + decrire(q) + " : une autre colonne");
    p = q;
  }
  for (const auto& [ctrl_fin, ligne] : {std::pair(true, t.derniere), std::pair(false, t.premiere)}) {
    if (p.ligne == ligne) continue;  // (there, it goes on to the page's edge)
    const Place q = x.touche(ctrl_fin ? GLFW_KEY_END : GLFW_KEY_HOME, true);
    if (!dans_t(q)) return;
    if (q.ligne != ligne || q.colonne != p.colonne) x.faute("de " + decrire(p) + " à " + decrire(q));
    p = q;
  }
}

// Tab (or Shift+Tab) round the page from a control out of any table, back to it: the tables it
// stops in, in order (one entry a stop). `dans_chaque`: run the table keys in each table the
// first time Tab enters it.
std::vector<uint32_t> tour(Parcours& x, bool maj, bool dans_chaque) {
  std::vector<uint32_t> arrets;
  std::set<uint32_t> parcourus;
  const Place depart = x.ici();
  for (int i = 0; i < 400; ++i) {
    const Place p = x.touche(GLFW_KEY_TAB, false, maj);
    if (p.id == depart.id) return arrets;
    if (p.tableau == 0) continue;
    arrets.push_back(p.tableau);
    if (const TableauVu* t = x.tableau(p.tableau); dans_chaque && t != nullptr && parcourus.insert(p.tableau).second) {
      parcourir_le_tableau(x, *t);
    }
  }
  x.faute("Tab ne revient jamais à " + decrire(depart));
  return arrets;
}

// Each table once, in page order (reversed for Shift+Tab), from wherever the round began.
void verifier_le_tour(Parcours& x, const std::vector<uint32_t>& arrets, bool maj) {
  std::vector<uint32_t> attendus;
  for (const TableauVu& t : x.tableaux()) attendus.push_back(t.id);
  if (maj) std::reverse(attendus.begin(), attendus.end());
  const auto noms = [&](const std::vector<uint32_t>& v) {
    std::string s;
    for (const uint32_t id : v) {
      const TableauVu* t = x.tableau(id);
      s += (s.empty() ? "" : ", ") + (t != nullptr ? "« " + t->nom + " »" : std::to_string(id));
    }
    return "[" + s + "]";
  };
  // (The round begins wherever the focus was: any rotation of the page's order.)
  const std::size_t n = attendus.size();
  bool juste = arrets.size() == n && n == 0;
  for (std::size_t d = 0; arrets.size() == n && d < n && !juste; ++d) {
    juste = true;
    for (std::size_t i = 0; i < n && juste; ++i) juste = arrets[i] == attendus[(i + d) % n];
  }
  if (!juste) x.faute(std::string(maj ? "Maj+Tab" : "Tab") + " s'arrête dans " + noms(arrets) + " pour " + noms(attendus));
}

// Ctrl+End (or Ctrl+Home) pressed up to three times: the page's very end (top), the focus in view
// unless nothing that takes it is in view there.
void aller_au_bout(Parcours& x, bool fin, bool ctrl, int fois) {
  ImGuiWindow* page = Parcours::page_du_focus();
  for (int i = 0; i < fois; ++i) x.touche(fin ? GLFW_KEY_END : GLFW_KEY_HOME, ctrl, false, false);
  if (page == nullptr) return;
  if (fin ? !Parcours::au_bout(page) : !Parcours::en_haut(page))
    x.faute("la page « " + std::string(page->Name) + " » n'est pas " + (fin ? "à sa fin" : "en haut") + " (défilée de " +
            std::to_string(static_cast<int>(page->Scroll.y)) + " sur " + std::to_string(static_cast<int>(page->ScrollMax.y)) +
            ", dessinée jusqu'à " + std::to_string(static_cast<int>(page->DC.CursorMaxPos.y + page->WindowPadding.y)) +
            " pour " + std::to_string(static_cast<int>(page->InnerRect.Max.y)) + ")");
  if (const std::string h = x.hors_vue(); !h.empty() && !Parcours::rien_a_focaliser_en_vue(page)) x.faute(h);
}

// Where to click in the table `tableau`, in view in the page around the focus: a header cell, or
// the text of a cell, with the record clicked. A cell of another row than `focus` if the table has
// another, else another cell of its row, else its own: so that Tab, which enters a table where it
// was left, shows whether it went on from the click.
struct PointAClicker {
  ImVec2 point;
  uint32_t id = 0;  // the record clicked
  int ligne = -1;
};
std::optional<PointAClicker> point_a_cliquer(uint32_t tableau, bool entete, const Place& focus) {
  const ArbreAccessible& a = arbre_publie();
  const uint32_t ti = a.trouver(tableau);
  const ImGuiWindow* page = Parcours::page_du_focus();
  std::optional<PointAClicker> meme_ligne, meme_cellule;
  for (uint32_t k = ti + 1; ti != AUCUN_NOEUD && k < a.taille() && a.dans(k, ti); ++k) {
    const NoeudAccessible& n = a[k];
    const ImRect r(n.x + 2.f, n.y + 2.f, n.x + n.largeur - 2.f, n.y + n.hauteur - 2.f);
    if (n.hauteur <= 4.f || n.largeur <= 4.f || (page != nullptr && !page->InnerClipRect.Contains(r))) continue;
    if (entete ? n.role != RoleAccessible::EnTeteColonne : n.role != RoleAccessible::ContenuCellule) continue;
    const PointAClicker p{r.GetCenter(), n.id, static_cast<int>(n.ligne)};
    if (entete || p.ligne != focus.ligne) return p;
    if (n.id != focus.id && !meme_ligne) meme_ligne = p;
    if (!meme_cellule) meme_cellule = p;
  }
  return meme_ligne ? meme_ligne : meme_cellule;
}

class ClavierParcours : public ::testing::TestWithParam<const char*> {};

TEST_P(ClavierParcours, ChaqueTableauEtChaquePageAuClavier) {
  const Scene* s = scene_nommee(GetParam());
  ASSERT_NE(s, nullptr);
  const Date jour = *Date::depuis_amj(2026, 9, 30);
  Banc banc(false, TAILLE);
  activer_accessibilite(true);
  std::vector<std::string> fautes;
  dessiner_scene(banc, *s, jour, [&](Appli& appli, HoteBanc& hote) {
    Parcours x(banc, appli, hote);
    x.lire_les_tableaux();
    // From a control out of any table.
    x.touche(GLFW_KEY_TAB);
    for (int i = 0; i < 60 && x.ici().tableau != 0; ++i) x.touche(GLFW_KEY_TAB);
    if (x.ici().id == 0) return;
    verifier_le_tour(x, tour(x, false, true), false);
    verifier_le_tour(x, tour(x, true, false), true);
    // Outside a table and a field (whose keys they are): End and Home, with Ctrl or not, reach
    // the page's end and top.
    const auto champ = [] {
      const NoeudAccessible* n = arbre_publie().par_id(arbre_publie().focus());
      return n != nullptr && (n->role == RoleAccessible::ChampTexte || n->role == RoleAccessible::ChampCode);
    };
    for (int i = 0; i < 60 && (champ() || x.ici().tableau != 0 || Parcours::page_du_focus() == nullptr); ++i)
      x.touche(GLFW_KEY_TAB);
    if (!champ() && x.ici().tableau == 0 && Parcours::page_du_focus() != nullptr) {
      aller_au_bout(x, true, true, 1);
      // (Landed in a table at the page's end: Ctrl+Home goes to its first row, then on to the
      // page's top.)
      aller_au_bout(x, false, true, x.ici().tableau != 0 ? 2 : 1);
      // (Without Ctrl, Home and End stay on a table's row, and move a field's caret.)
      if (x.ici().tableau == 0 && !champ()) aller_au_bout(x, true, false, 1);
      if (x.ici().tableau == 0 && !champ()) aller_au_bout(x, false, false, 1);
      // PageDown scrolls the page away from the focus.
      x.touche(GLFW_KEY_PAGE_DOWN, false, false, false);
      x.touche(GLFW_KEY_PAGE_UP, false, false, false);
    }
    // Each table: entered by Tab, then a click on its header or on one of its cells and Tab
    // enter it again; twice Ctrl+End reaches the page's end, twice Ctrl+Home its top.
    for (const TableauVu& t : x.tableaux()) {
      for (int i = 0; i < 400 && x.ici().tableau != t.id; ++i) x.touche(GLFW_KEY_TAB);
      if (x.ici().tableau != t.id) {
        x.faute("« " + t.nom + " » jamais atteint par Tab");
        continue;
      }
      // A click on its header, then on the text of a cell away from where the table was left,
      // each from out of the table (Shift+Tab: the click itself gives the table's window the
      // focus it had there last; the control left may be a field still being edited, scrolled
      // out of view by the wheel), then Tab: into the table, on the cell clicked.
      const Place dans_t = x.ici();
      for (const bool sur_l_entete : {true, false}) {
        if (sur_l_entete && !t.entete_dessine) continue;  // (no header drawn to click)
        x.touche(GLFW_KEY_TAB, false, true);
        std::optional<PointAClicker> cible = point_a_cliquer(t.id, sur_l_entete, dans_t);
        // (Out of view once Shift+Tab left it: the wheel brings it in, as a user scrolls to it.)
        for (int i = 0; i < 60 && !cible && x.molette_vers(t.id); ++i) cible = point_a_cliquer(t.id, sur_l_entete, dans_t);
        if (!cible) {
          x.faute(std::string("rien à cliquer ") + (sur_l_entete ? "sur l'en-tête" : "dans une cellule") + " de « " + t.nom +
                  " », même la page défilée");
          continue;
        }
        const NoeudAccessible* clique = arbre_publie().par_id(cible->id);
        const bool focalisable_clique = clique != nullptr && focalisable(*clique);
        const std::string quoi = clique != nullptr ? decrire(place_de(arbre_publie(), cible->id)) : "?";
        x.clic(cible->point);
        // On the cell clicked when it takes the focus, else on its row.
        const Place q = x.touche(GLFW_KEY_TAB);
        if (q.tableau != t.id || (!sur_l_entete && (focalisable_clique ? q.id != cible->id : q.ligne != cible->ligne))) {
          x.faute(std::string("un clic ") + (sur_l_entete ? "sur l'en-tête" : "sur " + quoi) + " de « " + t.nom +
                  " » puis Tab mène à " + decrire(q));
        }
      }
      if (x.ici().tableau != t.id) continue;
      aller_au_bout(x, true, true, 2);
      for (int i = 0; i < 400 && x.ici().tableau != t.id; ++i) x.touche(GLFW_KEY_TAB);
      if (x.ici().tableau == t.id) aller_au_bout(x, false, true, 2);
    }
    fautes = std::move(x.fautes);
  });
  activer_accessibilite(false);
  for (const std::string& f : fautes) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ClavierParcours, ::testing::ValuesIn(noms_des_scenes()),
                         [](const auto& i) { return nom_de_test(i.param); });

// ---- A page opened again -----------------------------------------------------------------------

// A step of the way back to a page, as a person takes it: a control reached by Tab and pressed
// with Enter (or typed into), or clicked (a row of a list, which Tab enters elsewhere).
struct Etape {
  std::string nom;          // the record's name (its beginning when `debut`)
  std::string description;  // a part of its description ("": any)
  bool clic = false;
  bool debut = false;
  std::string saisie;  // typed into it rather than pressed
};

Etape par_tab(std::string nom, std::string description = {}) {
  Etape e;
  e.nom = std::move(nom);
  e.description = std::move(description);
  return e;
}
Etape par_tab_au_debut(std::string debut) {
  Etape e = par_tab(std::move(debut));
  e.debut = true;
  return e;
}
Etape tape_dans(std::string nom, std::string texte) {
  Etape e = par_tab(std::move(nom));
  e.saisie = std::move(texte);
  return e;
}
Etape par_clic(std::string nom, std::string description = {}) {
  Etape e = par_tab(std::move(nom), std::move(description));
  e.clic = true;
  return e;
}

// A way to open a screen again: its entry in the navigation, then the steps from there (none
// when the entry shows it again itself). A tab of the report pressed keeps the focus, its page
// brought to it; a form filled from nothing is brought to its first field; elsewhere the page
// keeps its place.
struct Reouverture {
  std::string entree;
  std::vector<Etape> etapes;
  bool premier_champ = false;
  bool onglet = false;
};

std::vector<Reouverture> reouvertures(const Appli& a) {
  Reouverture r;
  r.entree = std::string(texte_ecran(a.ecran));
  if (!a.dossier_ouvert) {
    r.premier_champ = a.ecran == Ecran::Ouverture;
    return {r};
  }
  if (a.ecran == Ecran::Fiche && a.personne_nouvelle) {
    r.etapes = {par_tab("Ajouter une personne")};
    r.premier_champ = true;
  } else if (a.ecran == Ecran::Fiche && a.personne_choisie) {
    for (const Personne& p : a.dossier.personnes) {
      if (p.id != *a.personne_choisie) continue;
      // (Sought among everybody by its code, as a person finds one among thousands.)
      r.etapes = {par_clic(std::string(libelle_filtre_beneficiaires(FiltreBeneficiaires::Tous))),
                  tape_dans("Rechercher un nom ou un identifiant", p.code), par_clic(nom_affiche(p))};
    }
  } else if (a.ecran == Ecran::Seances) {
    const VueSeances& v = a.etat_seances.vue;
    for (const Programme& p : a.dossier.programmes) {
      if (!v.programme() || p.id != *v.programme()) continue;
      r.etapes = {par_tab("Inscriptions et séances", p.nom)};
      if (const auto* s = std::get_if<VueSeances::Seance>(&v.vue))
        r.etapes.push_back(par_clic("Corriger", "Séance du " + format_date(s->date)));
    }
  } else if (a.ecran == Ecran::Prescripteurs && a.etat_prescripteurs.selection) {
    for (const Prescripteur& p : a.dossier.prescripteurs) {
      if (p.id == *a.etat_prescripteurs.selection) r.etapes = {par_clic(libelle_prescripteur(p))};
    }
  } else if (a.ecran == Ecran::Rapport && a.etat_rapport.onglet != OngletRapport::Rapport) {
    // The entry shows the report on the tab it was left on; a funder's deadline opens it on its
    // first tab, from which the tab is pressed (not a new screen: the tab keeps the focus).
    Reouverture par_l_onglet;
    par_l_onglet.entree = std::string(texte_ecran(Ecran::Financeurs));
    par_l_onglet.etapes = {par_tab_au_debut("Ouvrir le rapport "),
                           par_tab_au_debut(libelle_onglet(a.etat_rapport.onglet, 0))};
    par_l_onglet.onglet = true;
    return {r, par_l_onglet};
  }
  return {r};
}

const NoeudAccessible* noeud_focalise() { return arbre_publie().par_id(arbre_publie().focus()); }

bool correspond(const NoeudAccessible* n, const Etape& e) {
  if (n == nullptr) return false;
  const ArbreAccessible& a = arbre_publie();
  const std::string_view nom = a.nom(*n);
  if (e.debut ? !nom.starts_with(e.nom) : nom != e.nom) return false;
  return e.description.empty() || a.description(*n).find(e.description) != std::string_view::npos;
}

bool dans_la_navigation() {
  const ArbreAccessible& a = arbre_publie();
  for (uint32_t i = a.trouver(a.focus()); i != AUCUN_NOEUD; i = a[i].parent) {
    if (a[i].role == RoleAccessible::Panneau && a.nom(a[i]) == "Navigation") return true;
  }
  return false;
}

// The page of the screen shown (its scroll area), or null.
ImGuiWindow* page_de(const Appli& appli) {
  return ImGui::FindWindowByName(Banc::nom_enfant("##centre", cle_defilement(appli)).c_str());
}

// Into the navigation by Tab (Shift+Tab when `maj`), entered on the current screen's entry, the
// arrows to the entry `nom`, Enter.
bool par_la_navigation(Parcours& x, std::string_view nom, bool maj) {
  for (int i = 0; i < 400 && !dans_la_navigation(); ++i) x.appui(GLFW_KEY_TAB, false, maj);
  const auto sur = [&] { return noeud_focalise() != nullptr && arbre_publie().nom(*noeud_focalise()) == nom; };
  // (Down, then Up: the arrows stop at the list's ends.)
  for (const int fleche : {GLFW_KEY_DOWN, GLFW_KEY_UP}) {
    for (int i = 0; i < 12 && dans_la_navigation() && !sur(); ++i) x.appui(fleche);
  }
  if (!dans_la_navigation() || !sur()) return false;
  x.appui(GLFW_KEY_ENTER);
  return true;
}

bool faire(Parcours& x, const Appli& appli, const Etape& e) {
  if (!e.clic) {
    for (int i = 0; i < 400 && !correspond(noeud_focalise(), e); ++i) x.appui(GLFW_KEY_TAB);
    if (!correspond(noeud_focalise(), e)) return false;
    if (e.saisie.empty()) {
      x.appui(GLFW_KEY_ENTER);
    } else {
      x.taper(e.saisie);
    }
    return true;
  }
  // The record brought into view by the wheel, then clicked (sought down the page, then up: a
  // row of a list is drawn only in view).
  float sens = -1.f;
  for (int i = 0; i < 200; ++i) {
    const ArbreAccessible& a = arbre_publie();
    const NoeudAccessible* n = nullptr;
    for (const NoeudAccessible& k : a.noeuds()) {
      if (focalisable(k) && k.largeur > 0.f && correspond(&k, e)) {
        n = &k;
        break;
      }
    }
    const ImGuiWindow* page = page_de(appli);
    if (page == nullptr) return false;
    if (n == nullptr) {
      if (sens < 0.f && page->Scroll.y >= page->ScrollMax.y - 0.5f) sens = 1.f;
      if (sens > 0.f && page->Scroll.y <= 0.5f) return false;
      x.molette(page, sens);
      continue;
    }
    const ImRect r(n->x + 1.f, n->y + 1.f, n->x + n->largeur - 1.f, n->y + n->hauteur - 1.f);
    if (page->InnerClipRect.Contains(r)) {
      x.clic(r.GetCenter());
      x.attendre(2);
      return true;
    }
    x.molette(page, r.Min.y > page->InnerClipRect.GetCenter().y ? -1.f : 1.f);
  }
  return false;
}

// A page of a large dossier, beside the scenes: thousands of persons in the list (drawn only in
// view), a programme with thousands of sessions, a card among them. Under the sanitizers, where
// each frame compares and draws some fifteen times slower, a fifth of it: its lists and its
// programme still run far past the window.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t PERSONNES_DU_GRAND = 1000;
#else
constexpr std::size_t PERSONNES_DU_GRAND = 5000;
#endif

std::vector<Scene> pages_d_un_grand_dossier() {
  const auto grand = [](Appli& appli) {
    static const Dossier modele = [] {
      TailleDossier t = taille_pour(PERSONNES_DU_GRAND);
      t.programmes = 2;
      t.seances = PERSONNES_DU_GRAND * 4 / 5;
      return generer_dossier(t);
    }();
    // (Opened as the scenes open theirs.)
    scene_nommee("a-faire")->preparer(appli);
    appli.dossier = cloner_dossier(modele);
    appli.dossier_enregistre = cloner_dossier(modele);
  };
  return {
      {"grand-beneficiaires",
       [grand](Appli& appli) {
         grand(appli);
         appli.filtre_beneficiaires = FiltreBeneficiaires::Tous;
         appli.ecran = Ecran::Beneficiaires;
       }},
      {"grand-programme",
       [grand](Appli& appli) {
         grand(appli);
         std::map<uint32_t, int> seances;
         uint32_t plus_long = 0;
         for (const Seance& s : appli.dossier.seances) {
           if (++seances[s.programme] > seances[plus_long]) plus_long = s.programme;
         }
         for (Programme& p : appli.dossier.programmes) p.actif = true;
         appliquer_navigation(appli, Aller{Aller::Programme{plus_long}});
       }},
      {"grand-fiche",
       [grand](Appli& appli) {
         grand(appli);
         const Personne& p = appli.dossier.personnes[appli.dossier.personnes.size() / 2];
         appliquer_navigation(appli, Aller{Aller::Fiche{p.id}});
       }},
  };
}

// Every page that keeps its place (a scene of every screen, a new person's form, pages of a large
// dossier), at a size where pages scroll: left at its end (Ctrl+End from a control of the page),
// left for another screen through the navigation (Tab forward into it, the arrows, Enter), opened
// again as a person does (its entry in the navigation, then the button, the link, the row or the
// tab that shows it): the focused control lies whole in view, with its ring when the last step
// was a key (after a click, the first Tab shows it there), and still once the page has drawn a
// few frames on its own; the page kept its place, unless it is a form filled from nothing
// (brought to its first field), a tab pressed (which keeps the focus, its page brought to it), or
// nothing that takes the focus lies whole in view at its end. Pages that do not scroll are
// counted apart, and the long ones must all be opened again.
TEST(ClavierPagesRouvertes, UnePageLaisseeASaFinMontreSonFocusQuandElleEstRouverte) {
  const Date jour = *Date::depuis_amj(2026, 9, 30);
  std::vector<Scene> cas(scenes().begin(), scenes().end());
  cas.push_back({"nouvelle-personne", [](Appli& appli) {
                   scene_nommee("beneficiaires")->preparer(appli);
                   appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
                 }});
  for (Scene& s : pages_d_un_grand_dossier()) cas.push_back(std::move(s));

  std::vector<std::string> fautes, rouvertes, sans_defilement;
  for (const Scene& s : cas) {
    Banc banc(false, TAILLE);
    activer_accessibilite(true);
    dessiner_scene(banc, s, jour, [&](Appli& appli, HoteBanc& hote) {
      ImGuiWindow* page = page_de(appli);
      if (appli.verrouille || arbre_publie().modal() != AUCUN_NOEUD || page == nullptr || page->ScrollMax.y <= 0.f) {
        sans_defilement.push_back(s.nom);
        return;
      }
      Parcours x(banc, appli, hote);
      const std::string cle = cle_defilement(appli);
      const std::vector<Reouverture> facons = reouvertures(appli);
      for (std::size_t f = 0; f < facons.size(); ++f) {
        const Reouverture& r = facons[f];
        const std::string nom = std::string(s.nom) + (f > 0 ? " (par l'onglet)" : "");
        const auto faute = [&](const std::string& t) { fautes.push_back(nom + " : " + t); };
        const std::string ailleurs = !appli.dossier_ouvert
                                         ? (r.entree == "Paramètres" ? "Ouvrir le suivi" : "Paramètres")
                                         : (r.entree == "À faire" ? "Bénéficiaires" : "À faire");
        // At the page's end: Ctrl+End from a control of the page outside a table and a field
        // (whose keys Home and End are), else (a page of fields) its scroll set there.
        const auto hors_tableau_et_champ = [&] {
          const NoeudAccessible* n = noeud_focalise();
          return n != nullptr && x.ici().tableau == 0 && n->role != RoleAccessible::ChampTexte &&
                 n->role != RoleAccessible::ChampCode && Parcours::page_du_focus() == page;
        };
        for (int i = 0; i < 80 && !hors_tableau_et_champ(); ++i) x.appui(GLFW_KEY_TAB);
        const bool ctrl_fin = hors_tableau_et_champ();
        if (ctrl_fin) x.appui(GLFW_KEY_END, true);
        for (int i = 0; i < 10 && !Parcours::au_bout(page); ++i) {
          ImGui::SetScrollY(page, page->ScrollMax.y + 1e6f);
          x.attendre(2);
        }
        // Nothing that takes the focus in view there (a page that ends with text): Ctrl+End left
        // it on the page's last control, which the page opened again gives it back, in view.
        const bool rien_en_vue = Parcours::rien_a_focaliser_en_vue(page);
        const ImGuiID dernier = rien_en_vue && ctrl_fin ? controle_focalise() : 0;
        // Left through the navigation, by Tab forward from the page's end.
        if (!par_la_navigation(x, ailleurs, false)) {
          faute("l'entrée « " + ailleurs + " » de la navigation jamais atteinte par Tab");
          return;
        }
        const float laissee = page->Scroll.y;
        if (laissee <= 0.f || cle_defilement(appli) == cle) {
          faute("la page n'a pas été quittée à sa fin");
          return;
        }
        // Opened again: its entry in the navigation (by Shift+Tab), then the way from there.
        if (!par_la_navigation(x, r.entree, true)) {
          faute("l'entrée « " + r.entree + " » de la navigation jamais atteinte par Maj+Tab");
          return;
        }
        bool clic = false;
        for (const Etape& e : r.etapes) {
          if (cle_defilement(appli) == cle) break;
          if (!faire(x, appli, e)) {
            faute("« " + e.nom + " » introuvable pour rouvrir la page");
            return;
          }
          clic = e.clic;
        }
        if (cle_defilement(appli) != cle) {
          faute("rouverte sur « " + cle_defilement(appli) + " » pour « " + cle + " »");
          return;
        }
        rouvertes.push_back(nom);
        const ImGuiID focus = controle_focalise();
        if (const std::string h = Parcours::hors_vue(!clic); !h.empty()) faute("rouverte : " + h);
        if (r.onglet && !correspond(noeud_focalise(), r.etapes.back()))
          faute("l'onglet a perdu le focus pour " + decrire_focus());
        if (dernier != 0 && !r.premier_champ && !r.onglet && focus != dernier)
          faute("rien en vue à la fin de la page : le focus n'est pas sur son dernier contrôle, où Ctrl+Fin le laisse");
        // The frames the page draws on its own (its length known anew, a scroll applied late).
        x.attendre(20);
        if (const std::string h = Parcours::hors_vue(!clic); !h.empty()) faute("rouverte, 20 trames plus tard : " + h);
        if (controle_focalise() != focus) faute("le focus a bougé tout seul");
        if (!r.premier_champ && !r.onglet && !rien_en_vue && page->Scroll.y < laissee - page->InnerRect.GetHeight()) {
          faute("la page n'a pas gardé sa place (défilée de " + std::to_string(static_cast<int>(page->Scroll.y)) +
                " pour " + std::to_string(static_cast<int>(laissee)) + ")");
        }
        if (clic) {
          // A field shows its ring whatever was used last: seen already, the first Tab goes on from
          // it; any other control is shown by it, where it is.
          const NoeudAccessible* n = arbre_publie().par_id(focus);
          const bool champ = n != nullptr && n->role == RoleAccessible::ChampTexte;
          x.appui(GLFW_KEY_TAB);
          if (!champ && controle_focalise() != focus) faute("le premier Tab après le clic quitte le focus donné à la page");
          if (champ && controle_focalise() == focus) faute("le premier Tab après le clic reste dans le champ focalisé");
          if (const std::string h = Parcours::hors_vue(); !h.empty()) faute("après le premier Tab : " + h);
        }
      }
    });
    activer_accessibilite(false);
  }
  for (const std::string& f : fautes) ADD_FAILURE() << f;
  const auto liste = [](const std::vector<std::string>& v) {
    std::string t;
    for (const std::string& n : v) t += (t.empty() ? "" : ", ") + n;
    return t;
  };
  const std::string bilan = "rouvertes : " + liste(rouvertes) + " ; sans défilement : " + liste(sans_defilement);
  // None left out in silence: the long pages (a programme's, a card, a prescriber's, the report's
  // tabs, a long list, forms) are all opened again.
  for (const char* longue :
       {"programme", "grand-programme", "emargement", "fiche", "fiche-complete", "grand-fiche", "prescripteur",
        "beneficiaires", "grand-beneficiaires", "rapport", "rapport-qualite", "rapport-qualite (par l'onglet)",
        "rapport-synthese (par l'onglet)", "financeurs", "parametres", "nouvelle-personne", "reprise-excel"}) {
    EXPECT_NE(std::find(rouvertes.begin(), rouvertes.end(), longue), rouvertes.end())
        << longue << " jamais rouverte ; " << bilan;
  }
  EXPECT_LE(sans_defilement.size(), 3u) << bilan;
}

// A row removed once its removal is confirmed (a session of a programme's long page, far from the
// page's top): the modal window goes, the control that opened it went with its row, and the focus
// lands where the row was, in view: on the same control of the row drawn in its place, never on
// the page's first control far above the window.
TEST(ClavierRetraits, UneLigneSupprimeeApresConfirmationLaisseLeFocusASaPlaceEnVue) {
  const Date jour = *Date::depuis_amj(2026, 9, 30);
  std::optional<Scene> programme;
  for (Scene& s : pages_d_un_grand_dossier()) {
    if (std::string_view(s.nom) == "grand-programme") programme = std::move(s);
  }
  ASSERT_TRUE(programme);
  Banc banc(false, TAILLE);
  activer_accessibilite(true);
  dessiner_scene(banc, *programme, jour, [&](Appli& appli, HoteBanc& hote) {
    Parcours x(banc, appli, hote);
    const auto nom_focalise = [] {
      const NoeudAccessible* n = noeud_focalise();
      return n != nullptr ? std::string(arbre_publie().nom(*n)) : std::string();
    };
    // Into the sessions' table, on a row's "Supprimer", some views of rows down the page.
    const auto dans_les_seances = [&] {
      const Place p = x.ici();
      if (p.tableau == 0) return false;
      for (uint32_t id : controles_de_la_ligne(arbre_publie(), p.id)) {
        const NoeudAccessible* n = arbre_publie().par_id(id);
        if (n != nullptr && arbre_publie().nom(*n) == "Supprimer") return true;
      }
      return false;
    };
    for (int i = 0; i < 80 && !dans_les_seances(); ++i) x.appui(GLFW_KEY_TAB);
    ASSERT_TRUE(dans_les_seances()) << "le tableau des séances jamais atteint par Tab";
    for (int i = 0; i < 3; ++i) x.appui(GLFW_KEY_PAGE_DOWN);
    x.appui(GLFW_KEY_END);
    ASSERT_EQ(nom_focalise(), "Supprimer");
    const Place avant = x.ici();
    const std::size_t seances = appli.dossier.seances.size();
    x.appui(GLFW_KEY_ENTER);
    ASSERT_NE(arbre_publie().modal(), AUCUN_NOEUD) << "pas de confirmation";
    for (int i = 0; i < 6 && nom_focalise() != "Supprimer la séance"; ++i) x.appui(GLFW_KEY_TAB);
    ASSERT_EQ(nom_focalise(), "Supprimer la séance");
    x.appui(GLFW_KEY_ENTER);
    x.attendre(4);
    ASSERT_EQ(appli.dossier.seances.size(), seances - 1) << "la séance n'a pas été supprimée";
    EXPECT_EQ(Parcours::hors_vue(), "");
    const Place apres = x.ici();
    EXPECT_EQ(apres.tableau, avant.tableau) << decrire_focus();
    EXPECT_EQ(apres.colonne, avant.colonne) << decrire_focus();
    EXPECT_EQ(nom_focalise(), "Supprimer");
  });
}

}  // namespace test_clavier_parcours
