#include "app/kit/accessible.hpp"
#include "app/kit/actions_saisie.hpp"
#include "app/kit/saisie.hpp"

#include "app/kit/clavier.hpp"
#include "app/kit/tableaux.hpp"
#include "noyau/base/memoire_travail.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

bool g_enregistrement_accessible = false;

namespace {

// A cell that takes the focus holds a record of its own that has it (`Contenu`), as a link in a
// cell would: readers say a row's number for a focus inside a cell, never for a focused cell.
enum class Niveau : uint8_t { Groupe, Liste, Tableau, Ligne, Cellule, Contenu };

bool dans_une_cellule(Niveau n) { return n == Niveau::Cellule || n == Niveau::Contenu; }

struct Ouvert {
  uint32_t noeud = AUCUN_NOEUD;
  Niveau niveau = Niveau::Groupe;
  ImRect rect{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};  // union of its records
  bool rect_donne = false;
  bool nom_par_titre = false;  // takes the name of the first page title drawn inside
  bool entete = false;         // a table's header row
  bool ecran = false;          // the screen's region (named by its page title)
};

struct Tableau {
  ImGuiTable* table = nullptr;
  std::size_t profondeur = 0;  // its place in the stack
  int ligne = -1;
  int colonne = -1;
  bool entete = false;
  ImGuiID cellule_focalisable = 0;  // the id of the cell made next, which takes the focus
  std::vector<std::string> entetes;  // the header row's text of each column
};

// A caret placed by a reader on a field that had not the focus: applied once it has.
struct CurseurEnAttente {
  ImGuiID id = 0;
  int debut = 0;
  int fin = 0;
};

// The last label drawn, which a control without a name after it on its line takes.
struct Libelle {
  uint32_t noeud = AUCUN_NOEUD;
  uint32_t conteneur = AUCUN_NOEUD;
  float haut = 0.f;
  float bas = 0.f;
  bool explicite = false;
};

// The last announcement made for readers alone (see `annoncer_accessible`).
struct Annonce {
  std::string texte;
  uint32_t numero = 0;    // its record's, one of its own each: told even when the text is the same
  double depuis = 0.;     // when it was made (the toolkit's clock)
  bool vivante = false;   // still in the tree
  bool publiee = false;   // in a tree already, whose lock state follows
  bool verrouille = false;
};

// How long an announcement stays in the tree: a reader under load reads it a few seconds after
// it is told.
constexpr double DUREE_ANNONCE = 15.;

// A focus left a moment ago: when it goes away with what it was drawn in (a message's "Fermer", a
// screen's control as the next screen opens, a row a jump left), it is kept in the tree a moment
// (`ArbreAccessible::greffer`), out of view, so that a reader that reads the next focus late
// still finds the one it holds.
struct Fantome {
  uint32_t id = 0;
  double depuis = 0.;
};
constexpr double DUREE_FANTOME = 5.;
constexpr std::size_t FANTOMES_MAX = 8;

// What is kept for readers a moment after it went: the focuses left and the announcement, which
// may name a person. Working memory of the dossier shown (noyau/base/memoire_travail.hpp): wiped
// when the dossier is closed, locked or another is put in its place, and nothing of a tree
// published before then is kept afterwards.
struct Gardes {
  std::vector<Fantome> fantomes;  // the oldest first
  Annonce annonce;
  // The frame being recorded made its first record after the last wipe: false at the end of a
  // frame that recorded something, then let the dossier go (`Enregistreur::temoin`).
  bool trame_en_cours = false;
  bool publie_apres = false;    // so did the one published last: its focus may be kept
};

Gardes& gardes() {
  thread_local Travail<Gardes> g;
  return *g;
}

// The last heading drawn, which names a table drawn after it in the same group.
struct TitreVu {
  uint32_t noeud = AUCUN_NOEUD;
  uint32_t conteneur = AUCUN_NOEUD;
};

struct Enregistreur {
  ArbreAccessible arbre;
  uint32_t annonces = 0;  // announcements made: each a record of its own
  // The toolkit context the focuses were kept in: their times are its clock's, and their records
  // its windows' (another context, a test's, starts its own clock and keeps none of them).
  const ImGuiContext* contexte_des_fantomes = nullptr;
  std::vector<Ouvert> pile;
  std::vector<Tableau> tableaux;
  Libelle libelle;
  CurseurEnAttente curseur;
  TitreVu titre;
  // The control recorded last, to which a text drawn after it may belong (`rattacher_texte_suivant`).
  uint32_t dernier_controle = AUCUN_NOEUD;
  std::optional<SuiteDuControle> suite;
  std::string description_suivante;  // for the next control recorded
  std::string objet;                 // what the controls drawn now act on (`ActionsPortantSur`)
  bool resume = false;               // the texts drawn now are their group's summary (`ResumeDuGroupe`)
  std::string nom;  // scratch
  std::string description;  // scratch
  std::vector<GlypheTexte> glyphes;  // scratch
  bool temoin = false;   // the frame made a record beside the window (`Gardes::trame_en_cours` set then)
  bool ecartee = false;  // the records of the last frame ended were set aside (`arbre_de_la_trame_ecarte`)
};

Enregistreur& enr() {
  static Enregistreur e;
  return e;
}

void etendre(ImRect& r, const ImRect& x) {
  r.Min.x = std::min(r.Min.x, x.Min.x);
  r.Min.y = std::min(r.Min.y, x.Min.y);
  r.Max.x = std::max(r.Max.x, x.Max.x);
  r.Max.y = std::max(r.Max.y, x.Max.y);
}

void placer(NoeudAccessible& n, const ImRect& r) {
  if (r.Min.x > r.Max.x) return;  // nothing inside
  n.x = r.Min.x;
  n.y = r.Min.y;
  n.largeur = r.GetWidth();
  n.hauteur = r.GetHeight();
}

// A reader asked for this record to be brought into view: its window scrolls to it (and the
// windows holding that one, as far as needed).
void defiler_si_demande(uint32_t id, const ImRect& rect) {
  if (!actions_dans_la_trame() || rect.Min.x > rect.Max.x) return;
  if (prendre_defilement(id)) ImGui::ScrollToRect(ImGui::GetCurrentWindow(), rect);
}

// A cell or a header without a name of its own is named by the texts and controls inside it.
void nommer_par_le_contenu(uint32_t cellule) {
  Enregistreur& e = enr();
  ArbreAccessible& a = e.arbre;
  if (a[cellule].nom.taille != 0) return;
  e.nom.clear();
  for (uint32_t i = cellule + 1; i < a.taille(); ++i) {
    const NoeudAccessible& x = a[i];
    if (x.parent != cellule || x.nom.taille == 0 || x.role == RoleAccessible::ChampCode) continue;
    if (!e.nom.empty()) e.nom += ' ';
    e.nom += a.nom(x);
  }
  if (!e.nom.empty()) a.changer_nom(cellule, e.nom);
}

// Forgets the records from `index` on (a branch just closed, the last one made).
void oublier_depuis(uint32_t index) {
  Enregistreur& e = enr();
  e.arbre.retirer_depuis(index);
  if (e.libelle.noeud != AUCUN_NOEUD && e.libelle.noeud >= index) e.libelle = {};
  if (e.titre.noeud != AUCUN_NOEUD && e.titre.noeud >= index) e.titre = {};
  if (e.dernier_controle != AUCUN_NOEUD && e.dernier_controle >= index) {
    e.dernier_controle = AUCUN_NOEUD;
    e.suite.reset();
  }
}

void depiler() {
  Enregistreur& e = enr();
  Ouvert o = e.pile.back();
  e.pile.pop_back();
  NoeudAccessible& n = e.arbre.noeud(o.noeud);
  if (!o.rect_donne) placer(n, o.rect);
  // A row or a cell drawn out of view (a row a list clipper draws all the same) is not showing.
  if ((o.niveau == Niveau::Ligne || dans_une_cellule(o.niveau)) && o.rect.Min.x <= o.rect.Max.x &&
      !o.rect.Overlaps(ImGui::GetCurrentWindowRead()->InnerClipRect))
    n.etats &= ~etat_accessible::Visible;
  // (The content first, then its cell, named by it.)
  if (dans_une_cellule(o.niveau)) nommer_par_le_contenu(o.noeud);
  defiler_si_demande(e.arbre[o.noeud].id, o.rect);
  if (!e.pile.empty() && o.rect.Min.x <= o.rect.Max.x) etendre(e.pile.back().rect, o.rect);
  // What a row holds shows with its row, as far as it is in view sideways: a row coming into
  // view shows whole at once, not cell after cell as it passes the edge.
  if (o.niveau == Niveau::Ligne && o.rect.Min.x <= o.rect.Max.x) {
    const bool ligne_visible = (e.arbre[o.noeud].etats & etat_accessible::Visible) != 0;
    const ImRect& vue = ImGui::GetCurrentWindowRead()->InnerClipRect;
    for (uint32_t i = o.noeud + 1; i < e.arbre.taille(); ++i) {
      NoeudAccessible& x = e.arbre.noeud(i);
      const bool dedans = ligne_visible && x.x < vue.Max.x && x.x + x.largeur > vue.Min.x;
      x.etats = dedans ? (x.etats | etat_accessible::Visible) : (x.etats & ~etat_accessible::Visible);
    }
  }
  // A row of data drawn out of view that readers were never told of (the row beyond the view
  // that the toolkit draws ahead of an arrow, the first row a list clipper measures): readers
  // learn of a row as it comes into view, whole and showing, in one change. A row they were told
  // of stays while it is drawn (the row the focus just left, which a slow reader still holds).
  if (o.niveau == Niveau::Ligne && !o.entete && !(e.arbre[o.noeud].etats & etat_accessible::Visible) &&
      arbre_publie().trouver(e.arbre[o.noeud].id) == AUCUN_NOEUD)
    oublier_depuis(o.noeud);
}

// The frame's first record beside the window: from now on, a wipe of what was kept of the
// dossier (it is closed, locked or replaced) means that the frame recorded it before.
void temoin(Enregistreur& e) {
  if (e.temoin) return;
  e.temoin = true;
  gardes().trame_en_cours = true;
}

uint32_t empiler(const NoeudAccessible& n, uint32_t parent, std::string_view nom, Niveau niveau) {
  Enregistreur& e = enr();
  temoin(e);
  const uint32_t i = e.arbre.ajouter(n, parent, nom);
  e.pile.push_back({i, niveau});
  return i;
}

uint32_t melanger(uint32_t a, uint32_t b) { return ImHashData(&b, sizeof b, a); }

// The innermost group open now that readers name as the focus enters it (a card, a panel, a
// group of radio buttons, a dialog), or AUCUN_NOEUD.
uint32_t groupe_nomme_ouvert() {
  const Enregistreur& e = enr();
  for (auto o = e.pile.rbegin(); o != e.pile.rend(); ++o) {
    if (o->niveau != Niveau::Groupe) continue;
    const NoeudAccessible& n = e.arbre[o->noeud];
    const bool nomme = n.role == RoleAccessible::Groupe || n.role == RoleAccessible::Panneau ||
                       n.role == RoleAccessible::GroupeRadio || n.role == RoleAccessible::Dialogue;
    if (nomme && n.nom.taille != 0) return o->noeud;
  }
  return AUCUN_NOEUD;
}

// The header row of the open table gets a header cell for each column up to `fin` (excluded)
// that drew nothing in it (a column without a caption): a reader counts the header cells to
// find each column's header, and finds one for every column.
void entetes_sans_legende(Tableau& t, int fin) {
  Enregistreur& e = enr();
  const uint32_t ligne = e.pile[t.profondeur].noeud;
  for (int c = t.colonne + 1; c < fin; ++c) {
    while (e.pile.size() > t.profondeur + 1) depiler();
    const ImGuiTableColumn& colonne = t.table->Columns[c];
    NoeudAccessible n;
    n.role = RoleAccessible::EnTeteColonne;
    n.id = melanger(e.arbre[ligne].id, static_cast<uint32_t>(c) + 1);
    n.ligne = e.arbre[ligne].ligne;
    n.colonne = static_cast<uint32_t>(c);
    n.etats = etat_accessible::Visible;
    empiler(n, ligne, {}, Niveau::Cellule);
    const ImRect& r = e.pile[t.profondeur].rect;
    if (r.Min.y <= r.Max.y) {
      e.pile.back().rect = ImRect(colonne.MinX, r.Min.y, colonne.MaxX, r.Max.y);
      e.pile.back().rect_donne = true;
      placer(e.arbre.noeud(e.pile.back().noeud), e.pile.back().rect);
    }
    t.colonne = c;
  }
}

// The parent of a record made now: the top of the stack, where the cell of the open table's
// current row and column is made first when the toolkit moved to another cell. A row is
// identified by the table and by its index among the table's rows (`ligne_du_tableau`), never by
// its place among the rows drawn: scrolled by a row, a list keeps the objects of every row that
// stays in view, the focused one's first, and a reader is told only of the row that leaves and
// the row that comes.
uint32_t parent_courant() {
  Enregistreur& e = enr();
  if (!e.tableaux.empty()) {
    Tableau& t = e.tableaux.back();
    const Niveau haut = e.pile.back().niveau;
    const bool dans_le_tableau = e.pile.size() >= t.profondeur &&
                                 (haut == Niveau::Tableau || haut == Niveau::Ligne || dans_une_cellule(haut));
    if (dans_le_tableau && t.table->CurrentRow >= 0) {
      if (t.table->CurrentRow != t.ligne) {
        if (t.entete && e.pile.size() > t.profondeur) entetes_sans_legende(t, t.table->ColumnsCount);
        while (e.pile.size() > t.profondeur) depiler();
        t.ligne = t.table->CurrentRow;
        t.colonne = -1;
        const int indice = kit_interne::ligne_du_tableau(t.table);
        NoeudAccessible n;
        n.role = RoleAccessible::Ligne;
        n.id = melanger(e.arbre[e.pile.back().noeud].id, static_cast<uint32_t>(indice) + 1);
        n.ligne = static_cast<uint32_t>(std::max(indice, 0));
        n.etats = etat_accessible::Visible;
        empiler(n, e.pile.back().noeud, {}, Niveau::Ligne);
        t.entete = false;
      }
      if (t.table->CurrentColumn >= 0 && t.table->CurrentColumn != t.colonne) {
        if (t.entete) entetes_sans_legende(t, t.table->CurrentColumn);
        while (dans_une_cellule(e.pile.back().niveau)) depiler();
        t.colonne = t.table->CurrentColumn;
        NoeudAccessible n;
        n.role = t.entete ? RoleAccessible::EnTeteColonne : RoleAccessible::Cellule;
        n.id = melanger(e.arbre[e.pile.back().noeud].id, static_cast<uint32_t>(t.colonne) + 1);
        n.ligne = e.arbre[e.pile.back().noeud].ligne;
        n.colonne = static_cast<uint32_t>(t.colonne);
        n.etats = etat_accessible::Visible;
        // A cell that takes the focus holds what is drawn in it under the id of the keyboard's
        // control over the cell, so that the focus is on it, in its cell, in its row; a reader
        // focusing the cell (found by its row and column) puts the focus there.
        const bool focalisable = t.cellule_focalisable != 0 && !t.entete;
        if (focalisable) n.actions = bit_action(GenreAction::Focaliser);
        const uint32_t cellule = empiler(n, e.pile.back().noeud, {}, Niveau::Cellule);
        if (focalisable) {
          NoeudAccessible c = n;
          c.role = RoleAccessible::ContenuCellule;
          c.id = t.cellule_focalisable;
          c.etats |= etat_accessible::Focalisable;
          c.actions = bit_action(GenreAction::Focaliser);
          empiler(c, cellule, {}, Niveau::Contenu);
        }
        t.cellule_focalisable = 0;
      }
    }
  }
  return e.pile.back().noeud;
}

// Where a label and a control must both be to go together: the same row of a table, else the
// same parent.
uint32_t conteneur(uint32_t parent) {
  const ArbreAccessible& a = enr().arbre;
  while (a[parent].role == RoleAccessible::ContenuCellule) parent = a[parent].parent;
  const NoeudAccessible& p = a[parent];
  if (p.role == RoleAccessible::Cellule || p.role == RoleAccessible::EnTeteColonne) return p.parent;
  return parent;
}

bool est_controle(RoleAccessible r) {
  switch (r) {
    case RoleAccessible::Bouton:
    case RoleAccessible::Lien:
    case RoleAccessible::CaseACocher:
    case RoleAccessible::BoutonRadio:
    case RoleAccessible::ChampTexte:
    case RoleAccessible::ChampCode:
    case RoleAccessible::ListeDeroulante:
    case RoleAccessible::ElementListe:
      return true;
    default:
      return false;
  }
}

// Where a text field just drawn puts each character of `texte` (the toolkit lays a field's
// text from its frame's padding, in the current font, shifted by its scrolling while it is
// edited; lines at each line break), and, when it is the field being edited, its caret and
// selection: the toolkit counts them in characters as readers do.
void disposer_champ(uint32_t id, std::string_view texte, const ImRect& rect, bool multiligne) {
  Enregistreur& e = enr();
  const ImGuiContext& g = *GImGui;
  const bool edite = g.ActiveId != 0 && g.ActiveId == id && g.InputTextState.ID == id;
  ImFont* f = ImGui::GetFont();
  const float taille = ImGui::GetFontSize();
  const float echelle = taille / f->FontSize;
  const ImVec2 marge = g.Style.FramePadding;
  float x0 = rect.Min.x + marge.x;
  float y = rect.Min.y + marge.y;
  if (edite) x0 -= g.InputTextState.ScrollX;
  if (multiligne) {
    // A multi-line field scrolls in a window of its own, the last one its window just made.
    const ImGuiWindow* fenetre = ImGui::GetCurrentWindowRead();
    if (!fenetre->DC.ChildWindows.empty()) y -= fenetre->DC.ChildWindows.back()->Scroll.y;
  }
  e.glyphes.clear();
  float x = x0;
  for (const char* p = texte.data(); p < texte.data() + texte.size();) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, p, texte.data() + texte.size());
    if (n <= 0) break;
    p += n;
    const float avance = c == '\n' ? 0.f : f->GetCharAdvance(static_cast<ImWchar>(c)) * echelle;
    e.glyphes.push_back({x, y, avance});
    x += avance;
    if (c == '\n' && multiligne) {
      x = x0;
      y += taille;
    }
  }
  e.arbre.disposer_texte(id, taille, e.glyphes);
  if (!edite) return;
  // A caret a reader placed while the field was taking the focus.
  ImGuiInputTextState& etat = GImGui->InputTextState;
  if (e.curseur.id == id) {
    etat.Stb.cursor = e.curseur.fin;
    etat.Stb.select_start = e.curseur.debut;
    etat.Stb.select_end = e.curseur.fin;
    etat.CursorClamp();
    e.curseur = {};
  }
  const int total = static_cast<int>(e.glyphes.size());
  CurseurTexte c;
  c.id = id;
  c.curseur = std::clamp(etat.Stb.cursor, 0, total);
  // Without a selection the toolkit leaves its ends anywhere: they are the caret then.
  c.debut = c.fin = c.curseur;
  if (etat.HasSelection()) {
    c.debut = std::clamp(std::min(etat.Stb.select_start, etat.Stb.select_end), 0, total);
    c.fin = std::clamp(std::max(etat.Stb.select_start, etat.Stb.select_end), 0, total);
  }
  e.arbre.definir_curseur(c);
}

// A run of letters and digits (any byte of a character beyond ASCII counts as a letter).
bool de_mot(char c) { return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)); }

std::vector<std::string_view> mots(std::string_view t) {
  std::vector<std::string_view> r;
  for (std::size_t i = 0; i < t.size();) {
    if (!de_mot(t[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < t.size() && de_mot(t[j])) ++j;
    r.push_back(t.substr(i, j - i));
    i = j;
  }
  return r;
}

// Whether a name already says a text: each run of letters and digits of the text begins a word
// of the name ("kg" in "Poids (kg)", "min/sem." in "Activité physique (min/semaine)").
bool nom_dit_deja(std::string_view nom, std::string_view texte) {
  const std::vector<std::string_view> du_nom = mots(nom);
  for (const std::string_view m : mots(texte)) {
    if (std::none_of(du_nom.begin(), du_nom.end(), [&](std::string_view w) { return w.substr(0, m.size()) == m; }))
      return false;
  }
  return true;
}

// Two texts said one after the other, with a pause between them that readers do not spell out.
std::string joindre(std::string_view a, std::string_view b, std::string_view entre) {
  if (a.empty()) return std::string(b);
  if (b.empty() || a == b) return std::string(a);
  std::string r(a);
  r += entre;
  r += b;
  return r;
}

// A text drawn after the control recorded last belongs to it (`rattacher_texte_suivant`).
void rattacher(Enregistreur& e, std::string_view texte, SuiteDuControle suite) {
  // The blanks that set a text off for the eye are nothing to readers.
  while (!texte.empty() && texte.front() == ' ') texte.remove_prefix(1);
  while (!texte.empty() && texte.back() == ' ') texte.remove_suffix(1);
  if (texte.empty()) return;
  ArbreAccessible& a = e.arbre;
  const uint32_t c = e.dernier_controle;
  if (suite == SuiteDuControle::Nom) {
    if (!nom_dit_deja(a.nom(a[c]), texte)) {
      e.nom = joindre(a.nom(a[c]), texte, " \u2026 ");
      a.changer_nom(c, e.nom);
    }
  } else if (a.description(a[c]).find(texte) == std::string_view::npos) {
    e.description = joindre(a.description(a[c]), texte, " \u2014 ");
    a.changer_description(c, e.description);
  }
}

bool champ_de_saisie(RoleAccessible r) {
  return r == RoleAccessible::ChampTexte || r == RoleAccessible::ChampCode || r == RoleAccessible::ListeDeroulante;
}

uint32_t noter(const ElementAccessible& x, const ImRect& rect, bool visible, bool libelle) {
  Enregistreur& e = enr();
  temoin(e);
  // A text that belongs to the control drawn before it: its name or its description, not a
  // record of its own.
  if (x.role == RoleAccessible::Texte && e.suite && e.dernier_controle != AUCUN_NOEUD) {
    rattacher(e, x.nom, *e.suite);
    e.suite.reset();
    etendre(e.pile.back().rect, rect);
    return e.dernier_controle;
  }
  e.suite.reset();  // only the very next record may belong to the control before it
  const uint32_t parent = parent_courant();
  NoeudAccessible n;
  n.role = x.role;
  n.id = x.id != 0 ? x.id : ImHashData(x.nom.data(), x.nom.size(), e.arbre[parent].id ^ static_cast<uint32_t>(x.role));
  n.etats = x.etats | (visible ? etat_accessible::Visible : 0u);
  // A line to choose drawn in a group of radio buttons (filters shown as a row of choices) is one
  // of its answers: a radio button, checked while chosen.
  if (x.role == RoleAccessible::ElementListe && e.arbre[parent].role == RoleAccessible::GroupeRadio) {
    n.role = RoleAccessible::BoutonRadio;
    n.etats &= ~(etat_accessible::Selectionnable | etat_accessible::Selectionne);
    if (x.etats & etat_accessible::Selectionne) n.etats |= etat_accessible::Coche;
  }
  // Drawn disabled (the toolkit's disabled block, or a disabled line).
  if (est_controle(x.role) && (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled)) n.etats |= etat_accessible::Desactive;
  n.actions = x.actions;
  n.niveau = x.niveau;
  std::string_view nom = x.nom;
  std::string_view description = x.description;
  std::string_view indice = x.indice;
  // Copied: adding records may move the parent's.
  const RoleAccessible role_parent = e.arbre[parent].role;
  const uint32_t colonne = e.arbre[parent].colonne;
  Tableau* tableau = e.tableaux.empty() ? nullptr : &e.tableaux.back();
  // A control without a name: in a table, its column's header; else the label before it on its
  // line; else its hint.
  if (nom.empty() && est_controle(x.role)) {
    const Libelle& l = e.libelle;
    if (tableau && (role_parent == RoleAccessible::Cellule || role_parent == RoleAccessible::ContenuCellule) &&
        colonne < tableau->entetes.size() &&
        !tableau->entetes[colonne].empty()) {
      e.nom.assign(tableau->entetes[colonne]);
      nom = e.nom;
    } else if (l.noeud != AUCUN_NOEUD && l.conteneur == conteneur(parent) && rect.Min.y < l.bas && l.haut < rect.Max.y) {
      e.nom.assign(e.arbre.nom(e.arbre[l.noeud]));
      nom = e.nom;
      // A form's label names its field and is not read twice.
      if (l.explicite && l.noeud + 1 == e.arbre.taille()) e.arbre.retirer_dernier();
    } else if (!indice.empty()) {
      nom = indice;
      indice = {};
    } else if (!description.empty()) {
      nom = description;
      description = {};
    }
  } else if (champ_de_saisie(x.role)) {
    // A field named by itself ("Date d'accueil", "Début de l'inscription") with its form's
    // label just before it on its line, or over it under the same name: the label is the
    // field's, not a text of its own.
    const Libelle& l = e.libelle;
    if (l.explicite && l.noeud != AUCUN_NOEUD && l.noeud + 1 == e.arbre.taille() && l.conteneur == conteneur(parent) &&
        ((rect.Min.y < l.bas && l.haut < rect.Max.y) || e.arbre.nom(e.arbre[l.noeud]) == nom))
      e.arbre.retirer_dernier();
  }
  if (est_controle(x.role)) {
    // What it acts on and what was drawn before it to explain it, then its own description (a
    // hover text).
    if (!e.objet.empty() && e.objet != nom) {
      e.description = joindre(e.objet, description, " \u2014 ");
      if (!e.description_suivante.empty()) e.description = joindre(e.description_suivante, e.description, " \u2014 ");
      description = e.description;
    } else if (!e.description_suivante.empty()) {
      e.description = joindre(e.description_suivante, description, " \u2014 ");
      description = e.description;
    }
  }
  placer(n, rect);
  const uint32_t i = e.arbre.ajouter(n, parent, nom, description, x.valeur, indice);
  if (e.resume && x.role == RoleAccessible::Texte && !nom.empty()) {
    // (Not its own name again.)
    if (const uint32_t g = groupe_nomme_ouvert(); g != AUCUN_NOEUD && e.arbre.nom(e.arbre[g]) != nom) {
      e.description = joindre(e.arbre.description(e.arbre[g]), nom, SEPARATEUR_RESUME);
      e.arbre.changer_description(g, e.description);
    }
  }
  if (est_controle(x.role)) {
    e.dernier_controle = i;
    e.description_suivante.clear();
  }
  if (x.role == RoleAccessible::Titre) e.titre = {i, conteneur(parent)};
  if (x.role == RoleAccessible::Titre && x.niveau == 1) {
    for (auto o = e.pile.rbegin(); o != e.pile.rend(); ++o) {
      if (!o->nom_par_titre) continue;
      e.arbre.changer_nom(o->noeud, x.nom);
      o->nom_par_titre = false;
      break;
    }
  }
  if (x.role == RoleAccessible::ChampTexte) disposer_champ(e.arbre[i].id, x.valeur, rect, (x.etats & etat_accessible::MultiLigne) != 0);
  defiler_si_demande(e.arbre[i].id, rect);
  etendre(e.pile.back().rect, rect);
  if (tableau && role_parent == RoleAccessible::EnTeteColonne && x.role == RoleAccessible::Texte) {
    if (tableau->entetes.size() <= colonne) tableau->entetes.resize(colonne + 1u);
    tableau->entetes[colonne].assign(x.nom);
  }
  if (x.role == RoleAccessible::Texte) {
    e.libelle = {i, conteneur(parent), rect.Min.y, rect.Max.y, libelle};
  } else if (est_controle(x.role)) {
    e.libelle = {};
  }
  return i;
}

// The announcement, while it lives, as a notification out of view at the end of the window's
// records, named by its text and holding it (readers say its name; they read the lines of a
// notification only while they show). Dropped for good once its time is over or the dossier was
// locked or unlocked since it was first there.
void ajouter_annonce() {
  Enregistreur& e = enr();
  Annonce& a = gardes().annonce;
  if (!a.vivante) return;
  if (!a.publiee) {
    a.publiee = true;
    a.verrouille = e.arbre.verrouille();
  }
  if (a.verrouille != e.arbre.verrouille() || ImGui::GetTime() - a.depuis > DUREE_ANNONCE) {
    a.vivante = false;
    a.texte.clear();
    return;
  }
  NoeudAccessible n;
  n.role = RoleAccessible::BarreMessage;
  n.id = ImHashData(&a.numero, sizeof a.numero, ImHashStr("##annonce-accessible"));
  const uint32_t i = e.arbre.ajouter(n, 0, a.texte);
  NoeudAccessible t;
  t.role = RoleAccessible::Texte;
  t.id = ImHashStr("texte", 0, e.arbre[i].id);
  e.arbre.ajouter(t, i, a.texte);
}

// The focuses that went away with what held them stay in the tree a moment (`Fantome`); never in
// the tree of a locked dossier, nor in one made after the lock changed, nor after the dossier
// shown was let go (`Gardes`): the focus of a tree published before is not kept then, nor that of
// the tree of the frame the dossier was let go in, drawn partly before.
void garder_les_focus_partis(uint32_t focus) {
  Enregistreur& e = enr();
  Gardes& g = gardes();
  const ArbreAccessible& publie = arbre_publie();
  const double maintenant = ImGui::GetTime();
  const bool verrouille = e.arbre.verrouille();
  const bool publie_apres = g.publie_apres;
  g.publie_apres = g.trame_en_cours;
  g.trame_en_cours = false;
  if (verrouille != publie.verrouille()) g.fantomes.clear();
  if (ImGuiContext* c = ImGui::GetCurrentContext(); e.contexte_des_fantomes != c) {
    // (Forgotten as their context ends: another made later may have its address.)
    g.fantomes.clear();
    e.contexte_des_fantomes = c;
    ImGuiContextHook h;
    h.Type = ImGuiContextHookType_Shutdown;
    h.Callback = [](ImGuiContext* fini, ImGuiContextHook*) {
      Enregistreur& x = enr();
      if (x.contexte_des_fantomes != fini) return;
      gardes().fantomes.clear();
      x.contexte_des_fantomes = nullptr;
    };
    ImGui::AddContextHook(c, &h);
  }
  std::erase_if(g.fantomes, [&](const Fantome& f) { return maintenant - f.depuis > DUREE_FANTOME || f.id == focus; });
  // The focus left now, or a moment ago: what held it may go now or at one of the next frames
  // (a jump draws the row it leaves once more).
  const uint32_t parti = publie.focus();
  if (publie_apres && parti != 0 && parti != focus) {
    std::erase_if(g.fantomes, [&](const Fantome& f) { return f.id == parti; });
    g.fantomes.push_back({parti, maintenant});
    if (g.fantomes.size() > FANTOMES_MAX) g.fantomes.erase(g.fantomes.begin());
  }
  if (verrouille) return;
  for (const Fantome& f : g.fantomes) {
    if (e.arbre.trouver(f.id) == AUCUN_NOEUD) (void)e.arbre.greffer(publie, f.id);
  }
}

bool fenetre_ignoree() {
  const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
  return w == nullptr || w->SkipItems;
}

}  // namespace

// ---- The frame ------------------------------------------------------------------------------

namespace {

// The records on which a reader's press never waits for the typings: a field typed in, a control
// that asks an action of its own or answers a question.
std::vector<uint32_t> controles_sans_attente(const std::vector<const SaisieEnCours*>& saisies) {
  std::vector<uint32_t> sauf;
  for (const SaisieEnCours* s : saisies) sauf.push_back(s->id);
  controles_hors_saisies(sauf);
  return sauf;
}

}  // namespace

std::vector<DemandeAccessible> retenir_appuis() {
  if (!actions_dans_la_trame()) return {};
  const std::vector<const SaisieEnCours*> saisies = saisies_en_cours();
  if (saisies.empty() || !appui_dans_la_trame(controles_sans_attente(saisies))) return {};
  return retirer_actions_de_la_trame();
}

void rendre_appuis(std::vector<DemandeAccessible> appuis) { reposter_actions(std::move(appuis)); }

void ecarter_appuis(std::vector<DemandeAccessible>& appuis) {
  const std::vector<uint32_t> sauf = controles_sans_attente(saisies_en_cours());
  // (A text given with a press, if any, is wiped as it goes.)
  std::erase_if(appuis, [&](const DemandeAccessible& d) { return appui_a_retenir(d, sauf); });
}

std::size_t debut_trame_accessible() {
  // A reader's next request applies once the focus moved by the keyboard or by its last request
  // has landed, and once work that nothing may interrupt is done: as a key would, it acts where
  // the focus then is.
  const FocusEntreeTrame focus = focus_entree_trame();
  const std::size_t prises = prendre_actions_de_la_trame(focus.deplacement || focus.retenue);
  g_enregistrement_accessible = accessibilite_active();
  if (!g_enregistrement_accessible) return prises;
  Enregistreur& e = enr();
  e.temoin = false;
  e.arbre.vider();
  e.pile.clear();
  e.tableaux.clear();
  e.libelle = {};
  e.titre = {};
  e.dernier_controle = AUCUN_NOEUD;
  e.suite.reset();
  e.description_suivante.clear();
  NoeudAccessible racine;
  racine.role = RoleAccessible::Fenetre;
  racine.id = ImHashStr("##fenetre-accessible");
  racine.etats = etat_accessible::Visible;
  const ImVec2 taille = ImGui::GetIO().DisplaySize;
  racine.largeur = taille.x;
  racine.hauteur = taille.y;
  const uint32_t i = e.arbre.ajouter(racine, AUCUN_NOEUD, {});
  e.pile.push_back({i, Niveau::Groupe, ImRect(0, 0, taille.x, taille.y), true});
  return prises;
}

void nommer_fenetre_accessible(std::string_view titre) {
  if (!g_enregistrement_accessible) return;
  enr().arbre.changer_nom(0, titre);
}

void verrouiller_arbre_accessible() {
  if (!g_enregistrement_accessible) return;
  enr().arbre.definir_verrouille(true);
}

void fin_trame_accessible() {
  Enregistreur& e = enr();
  e.ecartee = false;
  if (!g_enregistrement_accessible) return;
  g_enregistrement_accessible = false;
  while (e.pile.size() > 1) depiler();
  e.pile.clear();
  e.tableaux.clear();
  // The dossier was let go after the frame began to record it (a panel drawn before the button
  // that closed or locked it, a dialog drawn after the screen): nothing recorded is published, not
  // even for one frame, but the window alone under the name it has now; the next frame, drawn at
  // once, publishes what stands then.
  if (e.temoin && !gardes().trame_en_cours) {
    e.ecartee = true;
    e.nom.assign(e.arbre.nom(e.arbre[0]));
    const NoeudAccessible racine = e.arbre[0];
    const bool verrouille = e.arbre.verrouille();
    e.arbre.vider();
    (void)e.arbre.ajouter(racine, AUCUN_NOEUD, e.nom);
    e.arbre.definir_verrouille(verrouille);
  }
  // The focus: the field being edited, else the item that last took the navigation focus
  // (a click, or a reader's request).
  const ImGuiContext& g = *GImGui;
  uint32_t focus = 0;
  if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) {
    focus = g.ActiveId;
  } else if (g.NavId != 0) {
    focus = g.NavId;
  }
  if (const ImGuiID atteint = kit_interne::focus_atteint_dans_la_trame()) focus = atteint;
  if (const ImGuiID ecran = ecran_a_annoncer()) focus = ecran;
  if (e.ecartee) focus = 0;
  // (The toolkit keeps the id of a widget no longer drawn as its focus for a while: nothing has
  // the focus then, not a focus kept after what held it went.)
  if (e.arbre.trouver(focus) == AUCUN_NOEUD) focus = 0;
  e.arbre.definir_focus(focus);
  ajouter_annonce();
  garder_les_focus_partis(focus);
  e.arbre.terminer();
  publier_arbre(e.arbre);
}

bool arbre_de_la_trame_ecarte() { return enr().ecartee; }

// ---- Records --------------------------------------------------------------------------------

void noter_accessible(const ElementAccessible& x) {
  if (!g_enregistrement_accessible || fenetre_ignoree()) return;
  (void)noter(x, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), ImGui::IsItemVisible(), false);
}

void noter_accessible(const ElementAccessible& x, const ImRect& rect) {
  if (!g_enregistrement_accessible || fenetre_ignoree()) return;
  const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
  (void)noter(x, rect, rect.Overlaps(w->ClipRect), false);
}

void noter_texte_accessible(std::string_view texte, RoleAccessible role, uint8_t niveau) {
  if (!g_enregistrement_accessible || fenetre_ignoree()) return;
  ElementAccessible x;
  x.role = role;
  x.nom = texte;
  x.niveau = niveau;
  (void)noter(x, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), ImGui::IsItemVisible(), false);
}

void noter_libelle(std::string_view texte) {
  if (!g_enregistrement_accessible || fenetre_ignoree()) return;
  ElementAccessible x;
  x.nom = texte;
  (void)noter(x, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), ImGui::IsItemVisible(), true);
}

GroupeAccessible::GroupeAccessible(RoleAccessible role, std::string_view nom, ImGuiID id, uint32_t etats) {
  if (!g_enregistrement_accessible) return;
  Enregistreur& e = enr();
  const uint32_t parent = parent_courant();
  // Named as the group around it: the outer one says it.
  if (const uint32_t g = groupe_nomme_ouvert(); !nom.empty() && g != AUCUN_NOEUD && e.arbre.nom(e.arbre[g]) == nom) return;
  NoeudAccessible n;
  n.role = role;
  n.id = id != 0 ? id : ImHashData(nom.data(), nom.size(), e.arbre[parent].id ^ static_cast<uint32_t>(role));
  n.etats = etats | etat_accessible::Visible;
  empiler(n, parent, nom, Niveau::Groupe);
  e.libelle = {};
  e.suite.reset();
  ouvert_ = true;
}

GroupeAccessible::~GroupeAccessible() { fermer(); }

void GroupeAccessible::nommer_par_titre() {
  if (!ouvert_ || !g_enregistrement_accessible) return;
  Enregistreur& e = enr();
  if (e.pile.size() > 1) {
    e.pile.back().nom_par_titre = true;
    e.pile.back().ecran = true;
  }
}

void nommer_ecran_accessible(std::string_view nom) {
  if (!g_enregistrement_accessible || nom.empty()) return;
  Enregistreur& e = enr();
  for (auto o = e.pile.rbegin(); o != e.pile.rend(); ++o) {
    if (!o->ecran) continue;
    e.arbre.changer_nom(o->noeud, nom);
    o->nom_par_titre = false;
    return;
  }
}

ResumeDuGroupe::ResumeDuGroupe() : avant_(enr().resume) { enr().resume = true; }

ResumeDuGroupe::~ResumeDuGroupe() { enr().resume = avant_; }

void GroupeAccessible::fermer(const ImRect* rect) {
  if (!ouvert_) return;
  ouvert_ = false;
  if (!g_enregistrement_accessible) return;  // the frame ended first
  Enregistreur& e = enr();
  // Whatever was left open inside (a table not closed) ends with the group.
  while (e.pile.size() > 1 && e.pile.back().niveau != Niveau::Groupe) depiler();
  if (e.pile.size() <= 1) return;
  if (rect) {
    e.pile.back().rect = *rect;
    e.pile.back().rect_donne = true;
    placer(e.arbre.noeud(e.pile.back().noeud), *rect);
  }
  depiler();
  e.libelle = {};
}

void ouvrir_liste_accessible(const ElementAccessible& x, const ImRect& rect) {
  if (!g_enregistrement_accessible || fenetre_ignoree()) return;
  Enregistreur& e = enr();
  const uint32_t i = noter(x, rect, rect.Overlaps(ImGui::GetCurrentWindowRead()->ClipRect), false);
  e.pile.push_back({i, Niveau::Liste, rect, true});
}

void fermer_liste_accessible() {
  if (!g_enregistrement_accessible) return;
  Enregistreur& e = enr();
  if (e.pile.size() > 1 && e.pile.back().niveau == Niveau::Liste) depiler();
}

void ouvrir_tableau_accessible(std::string_view nom, int lignes, float hauteur_ligne, float hauteur_entete) {
  ImGuiTable* t = ImGui::GetCurrentTable();
  if (t == nullptr) return;
  kit_interne::ouvrir_compte_tableau(t, lignes, hauteur_ligne, hauteur_entete);
  // A reader asked for a row out of view (not drawn, so not in the tree): the window scrolls
  // to where the row is drawn, its rows of data being all as high (as a list clipper draws
  // them, or as its caller says).
  if (actions_dans_la_trame()) {
    if (const auto d = prendre_defilement(t->ID); d && d->indice >= 0) {
      const kit_interne::GeometrieTableau* g = kit_interne::geometrie_tableau(t->ID);
      const float pas = g != nullptr && g->pas > 0.f ? g->pas : (lignes >= 0 ? hauteur_ligne : 0.f);
      const float y0 = g != nullptr && g->pas > 0.f ? g->y0 : hauteur_entete;
      const int entete = g != nullptr ? g->lignes_entete : (hauteur_entete > 0.f ? 1 : 0);
      if (pas > 0.f) {
        const float y = t->OuterRect.Min.y + y0 + static_cast<float>(std::max(0, d->indice - entete)) * pas;
        ImGui::ScrollToRect(ImGui::GetCurrentWindow(), ImRect(t->OuterRect.Min.x, y, t->OuterRect.Max.x, y + pas));
      }
    }
  }
  if (!g_enregistrement_accessible) return;
  Enregistreur& e = enr();
  const uint32_t parent = parent_courant();
  // A table without a name of its own is named by the heading drawn before it in the same
  // group (a card's title, a report's heading): readers say it as they enter the table.
  if (nom.empty() && e.titre.noeud != AUCUN_NOEUD &&
      std::any_of(e.pile.begin(), e.pile.end(), [&](const Ouvert& o) { return o.noeud == e.titre.conteneur; })) {
    e.nom.assign(e.arbre.nom(e.arbre[e.titre.noeud]));
    nom = e.nom;
  }
  // Named as the card or panel around it (its title over it): the card says it.
  if (const uint32_t g = groupe_nomme_ouvert(); !nom.empty() && g != AUCUN_NOEUD && e.arbre.nom(e.arbre[g]) == nom) nom = {};
  NoeudAccessible n;
  n.role = RoleAccessible::Tableau;
  n.id = t->ID;
  n.etats = etat_accessible::Visible;
  empiler(n, parent, nom, Niveau::Tableau);
  Tableau tableau;
  tableau.table = t;
  tableau.profondeur = e.pile.size();
  e.tableaux.push_back(std::move(tableau));
  e.libelle = {};
}

void fermer_tableau_accessible() {
  const kit_interne::GeometrieTableau* geo = kit_interne::fermer_compte_tableau();
  if (geo == nullptr) return;
  const kit_interne::GeometrieTableau& g = *geo;
  if (!g_enregistrement_accessible) return;
  Enregistreur& e = enr();
  if (e.tableaux.empty()) return;
  Tableau& t = e.tableaux.back();
  // A table whose rows end with its header row: its header cells all the same.
  if (t.entete && e.pile.size() > t.profondeur && t.table->CurrentRow == t.ligne)
    entetes_sans_legende(t, t.table->ColumnsCount);
  const std::size_t profondeur = t.profondeur;
  // Its size: every row, those out of view included, and its columns.
  NoeudAccessible& n = e.arbre.noeud(e.pile[profondeur - 1].noeud);
  n.ligne = static_cast<uint32_t>(std::max(g.lignes, 0));
  n.colonne = static_cast<uint32_t>(std::max(t.table->ColumnsCount, 0));
  e.tableaux.pop_back();
  while (e.pile.size() >= profondeur && e.pile.size() > 1) depiler();
  e.libelle = {};
}

ImGuiID id_cellule_focalisable(ImGuiID table, int ligne, int colonne) {
  // Seeded apart from the table's own id: the hash runs on from its seed, so that hashing the
  // row and then the column from the table gives the id the records of the table's rows and
  // cells are made with.
  const int cellule[2] = {ligne, colonne};
  return ImHashData(cellule, sizeof cellule, ImHashStr("cellule", 0, table));
}

void cellule_focalisable_accessible(ImGuiID id) {
  if (actions_dans_la_trame() && id != 0) {
    if (const std::optional<DemandeAccessible> d = prendre_action(id); d && d->genre == GenreAction::Focaliser)
      focaliser_controle(id);
  }
  if (!g_enregistrement_accessible || fenetre_ignoree() || ImGui::GetCurrentTable() == nullptr) return;
  Enregistreur& e = enr();
  if (e.tableaux.empty() || e.tableaux.back().table != ImGui::GetCurrentTable()) return;
  // The cell is made now, its content under the id of the keyboard's control over it.
  Tableau& t = e.tableaux.back();
  t.cellule_focalisable = id;
  const uint32_t contenu = parent_courant();
  t.cellule_focalisable = 0;
  if (actions_dans_la_trame() && e.arbre[contenu].id == id) {
    const uint32_t cellule = e.arbre[contenu].parent;
    if (const std::optional<DemandeAccessible> d = prendre_action(e.arbre[cellule].id); d && d->genre == GenreAction::Focaliser)
      focaliser_controle(id);
  }
}

void ligne_entete_accessible() {
  if (ImGuiTable* tt = ImGui::GetCurrentTable()) kit_interne::compter_ligne_entete(tt);
  if (!g_enregistrement_accessible) return;
  Enregistreur& e = enr();
  if (e.tableaux.empty()) return;
  (void)parent_courant();
  e.tableaux.back().entete = true;
  if (e.pile.back().niveau == Niveau::Ligne) e.pile.back().entete = true;
}

void entete_pour_lecteurs(std::span<const std::string_view> legendes) {
  ImGuiTable* tt = ImGui::GetCurrentTable();
  if (tt == nullptr || !kit_interne::compter_entete_pour_lecteurs(tt)) return;
  if (!g_enregistrement_accessible) return;
  Enregistreur& e = enr();
  if (e.tableaux.empty() || e.tableaux.back().table != tt || e.pile.size() != e.tableaux.back().profondeur) return;
  // Made as the first row would be (row 0 of the table), at the table's top, drawing nothing.
  const uint32_t tableau = e.pile.back().noeud;
  NoeudAccessible ligne;
  ligne.role = RoleAccessible::Ligne;
  ligne.id = melanger(e.arbre[tableau].id, 1u);
  ligne.ligne = 0;
  ligne.etats = etat_accessible::Visible;
  ligne.x = tt->OuterRect.Min.x;
  ligne.y = tt->OuterRect.Min.y;
  const uint32_t r = e.arbre.ajouter(ligne, tableau, {});
  for (int c = 0; c < tt->ColumnsCount; ++c) {
    NoeudAccessible n;
    n.role = RoleAccessible::EnTeteColonne;
    n.id = melanger(ligne.id, static_cast<uint32_t>(c) + 1);
    n.ligne = 0;
    n.colonne = static_cast<uint32_t>(c);
    n.etats = etat_accessible::Visible;
    n.y = ligne.y;
    const auto k = static_cast<std::size_t>(c);
    e.arbre.ajouter(n, r, k < legendes.size() ? legendes[k] : std::string_view{});
  }
}

// ---- What a control acts on, and the texts that belong to it ---------------------------------

void ActionsPortantSur::commencer(std::string_view objet) {
  if (!g_enregistrement_accessible) return;
  Enregistreur& e = enr();
  avant_ = std::move(e.objet);
  e.objet.assign(objet);
  actif_ = true;
}

ActionsPortantSur::~ActionsPortantSur() {
  if (actif_) enr().objet = std::move(avant_);
}

void rattacher_texte_suivant(SuiteDuControle suite) {
  if (!g_enregistrement_accessible) return;
  enr().suite = suite;
}

void decrire_controle_precedent(std::string_view description) {
  if (!g_enregistrement_accessible || description.empty()) return;
  Enregistreur& e = enr();
  if (e.dernier_controle != AUCUN_NOEUD) rattacher(e, description, SuiteDuControle::Description);
}

void decrire_controle_suivant(std::string_view description) {
  if (!g_enregistrement_accessible) return;
  Enregistreur& e = enr();
  e.description_suivante = joindre(e.description_suivante, description, " \u2014 ");
}

// ---- Announcements ---------------------------------------------------------------------------

void annoncer_accessible(std::string_view texte) {
  if (!accessibilite_active() || texte.empty()) return;
  Annonce& a = gardes().annonce;
  a.texte.assign(texte);
  a.numero = ++enr().annonces;
  a.depuis = ImGui::GetTime();
  a.vivante = true;
  a.publiee = false;
}

std::string indice_exemple(std::string_view exemple) {
  if (exemple.empty()) return {};
  return "exemple : " + std::string(exemple);
}

// ---- Requests -------------------------------------------------------------------------------

SansEnregistrement::SansEnregistrement() : avant_(g_enregistrement_accessible) { g_enregistrement_accessible = false; }
SansEnregistrement::~SansEnregistrement() { g_enregistrement_accessible = avant_; }

std::optional<DemandeAccessible> demande_accessible(ImGuiID id) {
  if (!actions_dans_la_trame() || id == 0) return std::nullopt;
  std::optional<DemandeAccessible> d = prendre_action(id);
  if (d && d->genre == GenreAction::PlacerCurseur) {
    // Placed now if the field is being edited, else once the focus has reached it.
    ImGuiContext& g = *GImGui;
    Enregistreur& e = enr();
    e.curseur = {id, d->indice, d->fin};
    if (g.ActiveId == id && g.InputTextState.ID == id) {
      ImGuiInputTextState& etat = g.InputTextState;
      etat.Stb.cursor = d->fin;
      etat.Stb.select_start = d->indice;
      etat.Stb.select_end = d->fin;
      etat.CursorClamp();
      e.curseur = {};
      return d;
    }
  }
  if (d && (d->genre == GenreAction::Focaliser || d->genre == GenreAction::PlacerCurseur)) {
    ImGui::FocusWindow(ImGui::GetCurrentWindow());
    ImGui::SetKeyboardFocusHere();
  } else if (d) {
    // Pressed, toggled or typed into by a reader: the control has the focus, as a click gives it.
    focaliser_controle(id);
  }
  return d;
}

bool remplacer_texte_accessible(const std::optional<DemandeAccessible>& d, ImGuiID id) {
  if (!demande(d, GenreAction::SaisirTexte)) return false;
  ImGuiContext& g = *GImGui;
  if (g.ActiveId == id) {
    ImGui::ClearActiveID();
    ImGui::SetKeyboardFocusHere();
  }
  return true;
}

std::string_view texte_visible(std::string_view etiquette) {
  const std::size_t fin = etiquette.find("##");
  return fin == std::string_view::npos ? etiquette : etiquette.substr(0, fin);
}
