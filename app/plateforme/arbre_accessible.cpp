#include "app/plateforme/arbre_accessible.hpp"

#include <algorithm>
#include <iterator>
#include <bit>
#include <mutex>
#include <utility>

namespace {

// Characters of a UTF-8 text (its bytes that start one).
uint32_t caracteres(std::string_view t) {
  uint32_t n = 0;
  for (const char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Whether a record's value is a text a reader reads as text (a code field's never is).
bool porte_texte(RoleAccessible r) { return r == RoleAccessible::ChampTexte || r == RoleAccessible::ListeDeroulante; }

// The characters removed and inserted from `a` to `b`: what lies between their common start
// and their common end, cut on character boundaries.
void difference_texte(std::string_view a, std::string_view b, uint32_t id, std::vector<EvenementAccessible>& sortie) {
  std::size_t debut = 0;
  while (debut < a.size() && debut < b.size() && a[debut] == b[debut]) ++debut;
  while (debut > 0 && debut < a.size() && (static_cast<unsigned char>(a[debut]) & 0xC0) == 0x80) --debut;
  std::size_t fin = 0;  // bytes in common at the end, after `debut` in both
  while (fin < a.size() - debut && fin < b.size() - debut && a[a.size() - 1 - fin] == b[b.size() - 1 - fin]) ++fin;
  while (fin > 0 && (static_cast<unsigned char>(a[a.size() - fin]) & 0xC0) == 0x80) --fin;
  const uint32_t position = caracteres(a.substr(0, debut));
  const std::string_view retire = a.substr(debut, a.size() - fin - debut);
  const std::string_view insere = b.substr(debut, b.size() - fin - debut);
  EvenementAccessible e;
  e.id = id;
  e.debut = position;
  if (!retire.empty()) {
    e.genre = GenreEvenement::TexteRetire;
    e.nombre = caracteres(retire);
    sortie.push_back(e);
  }
  if (!insere.empty()) {
    e.genre = GenreEvenement::TexteInsere;
    e.nombre = caracteres(insere);
    sortie.push_back(e);
  }
}

uint32_t melanger(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

}  // namespace

// ---- The tree ---------------------------------------------------------------------------------

void ArbreAccessible::vider() {
  noeuds_.clear();
  enfants_.clear();
  textes_.clear();
  std::fill(table_.begin(), table_.end(), 0u);
  focus_ = 0;
  verrouille_ = false;
  modal_ = AUCUN_NOEUD;
  curseur_ = {};
  dispositions_.clear();
  glyphes_.clear();
}

PlageTexte ArbreAccessible::stocker(std::string_view t) {
  if (t.empty()) return {};
  PlageTexte p{static_cast<uint32_t>(textes_.size()), static_cast<uint32_t>(t.size())};
  textes_.append(t);
  return p;
}

uint32_t ArbreAccessible::index_libre(uint32_t id) const {
  // While building, the table indexes the ids added so far (see `ajouter`).
  const std::size_t masque = table_.size() - 1;
  for (std::size_t i = melanger(id) & masque;; i = (i + 1) & masque) {
    const uint32_t v = table_[i];
    if (v == 0 || noeuds_[v - 1].id == id) return static_cast<uint32_t>(i);
  }
}

uint32_t ArbreAccessible::ajouter(const NoeudAccessible& modele, uint32_t parent, std::string_view nom,
                                  std::string_view description, std::string_view valeur, std::string_view indice) {
  // The table stays at most half full: it grows (and is rebuilt) before that.
  if (table_.size() < 2 * (noeuds_.size() + 1)) {
    std::size_t taille = std::max<std::size_t>(256, std::bit_ceil(4 * (noeuds_.size() + 1)));
    table_.assign(taille, 0u);
    for (uint32_t i = 0; i < noeuds_.size(); ++i) table_[index_libre(noeuds_[i].id)] = i + 1;
  }
  NoeudAccessible n = modele;
  if (n.id == 0) n.id = 1;
  // A repeated id (two widgets drawn under one label) gets a derived one, the same every frame
  // as long as the order of the repeats does not change.
  uint32_t case_table = index_libre(n.id);
  for (uint32_t essai = 1; table_[case_table] != 0; ++essai) {
    n.id = melanger(n.id ^ (essai * 0x9e3779b9U));
    if (n.id == 0) n.id = 1;
    case_table = index_libre(n.id);
  }
  const uint32_t index = static_cast<uint32_t>(noeuds_.size());
  n.parent = parent;
  n.enfants = 0;
  n.nombre_enfants = 0;
  n.rang = 0;
  n.nom = stocker(nom);
  n.description = stocker(description);
  n.valeur = stocker(valeur);
  n.indice = stocker(indice);
  n.generation = 0;
  noeuds_.push_back(n);
  table_[case_table] = index + 1;
  return index;
}

void ArbreAccessible::changer_nom(uint32_t index, std::string_view nom) { noeuds_[index].nom = stocker(nom); }

void ArbreAccessible::changer_description(uint32_t index, std::string_view description) {
  noeuds_[index].description = stocker(description);
}

void ArbreAccessible::retirer_dernier() {
  if (!noeuds_.empty()) retirer_depuis(static_cast<uint32_t>(noeuds_.size() - 1));
}

void ArbreAccessible::retirer_depuis(uint32_t index) {
  if (index >= noeuds_.size()) return;
  // The table is open-addressed: emptying slots would cut the probe chains that pass them,
  // so the whole table is rebuilt (rare: a label taken as a field's name, a row of a list drawn
  // out of view).
  noeuds_.resize(index);
  std::fill(table_.begin(), table_.end(), 0u);
  for (uint32_t i = 0; i < noeuds_.size(); ++i) table_[index_libre(noeuds_[i].id)] = i + 1;
}

bool ArbreAccessible::greffer(const ArbreAccessible& source, uint32_t id) {
  const uint32_t f = source.trouver(id);
  if (f == AUCUN_NOEUD || trouver(id) != AUCUN_NOEUD) return false;
  // Up from it to the nearest ancestor this tree has (under the same role).
  uint32_t haut = f;  // the highest record missing here
  uint32_t ancetre = AUCUN_NOEUD;
  for (uint32_t p = source[f].parent; p != AUCUN_NOEUD; haut = p, p = source[p].parent) {
    const uint32_t ici = trouver(source[p].id);
    if (ici != AUCUN_NOEUD) {
      if (noeuds_[ici].role != source[p].role) return false;
      ancetre = ici;
      break;
    }
  }
  if (ancetre == AUCUN_NOEUD) return false;
  // What comes: the records from `haut` down to the one kept (not what they hold besides: a
  // reader holding a focus reads its name and what holds it, and a screen that had the focus
  // itself as it opened is not kept whole).
  std::vector<uint32_t> greffe;
  for (uint32_t p = f; p != haut; p = source[p].parent) greffe.push_back(p);
  greffe.push_back(haut);
  std::reverse(greffe.begin(), greffe.end());
  for (const uint32_t i : greffe) {
    if (trouver(source[i].id) != AUCUN_NOEUD) return false;
  }
  // Its place: before the first of its old next siblings that this tree has under the same
  // ancestor, else after the ancestor's last descendant. (Records are in tree order, each
  // branch in one run.)
  uint32_t place = AUCUN_NOEUD;
  const NoeudAccessible& parent_source = source[source[haut].parent];
  for (uint32_t k = source[haut].rang + 1; k < parent_source.nombre_enfants && place == AUCUN_NOEUD; ++k) {
    const uint32_t ici = trouver(source[source.enfant(parent_source, k)].id);
    if (ici != AUCUN_NOEUD && noeuds_[ici].parent == ancetre) place = ici;
  }
  if (place == AUCUN_NOEUD) {
    place = ancetre + 1;
    while (place < noeuds_.size() && dans(place, ancetre)) ++place;
  }
  // Room made, the parents after it moved on, then the records copied in.
  const uint32_t n = static_cast<uint32_t>(greffe.size());
  for (NoeudAccessible& x : noeuds_) {
    if (x.parent != AUCUN_NOEUD && x.parent >= place) x.parent += n;
  }
  std::vector<NoeudAccessible> copies;
  copies.reserve(n);
  for (uint32_t k = 0; k < n; ++k) {
    const NoeudAccessible& x = source[greffe[k]];
    NoeudAccessible c = x;
    c.nom = stocker(source.nom(x));
    c.description = stocker(source.description(x));
    c.valeur = stocker(source.valeur(x));
    c.indice = stocker(source.indice(x));
    // Said as what it is to every reader: gone, disabled, out of view. (A modal window kept is
    // none: it keeps readers from nothing.)
    c.etats &= ~(etat_accessible::Visible | etat_accessible::Focalise | etat_accessible::Modal);
    c.etats |= etat_accessible::Parti | etat_accessible::Desactive;
    c.actions = 0;
    c.generation = 0;
    if (k == 0) {
      c.parent = ancetre < place ? ancetre : ancetre + n;
    } else {
      const auto it = std::find(greffe.begin(), greffe.end(), x.parent);
      c.parent = place + static_cast<uint32_t>(it - greffe.begin());
    }
    copies.push_back(c);
  }
  noeuds_.insert(noeuds_.begin() + place, copies.begin(), copies.end());
  if (modal_ != AUCUN_NOEUD && modal_ >= place) modal_ += n;
  table_.assign(std::max<std::size_t>(256, std::bit_ceil(4 * (noeuds_.size() + 1))), 0u);
  for (uint32_t i = 0; i < noeuds_.size(); ++i) table_[index_libre(noeuds_[i].id)] = i + 1;
  return true;
}

void ArbreAccessible::disposer_texte(uint32_t id, float hauteur_ligne, std::span<const GlypheTexte> glyphes) {
  dispositions_.push_back({id, static_cast<uint32_t>(glyphes_.size()), static_cast<uint32_t>(glyphes.size()), hauteur_ligne});
  glyphes_.insert(glyphes_.end(), glyphes.begin(), glyphes.end());
}

void ArbreAccessible::terminer() {
  // Children in tree order: counted, then placed, each parent's run in `enfants_`.
  const uint32_t n = static_cast<uint32_t>(noeuds_.size());
  for (NoeudAccessible& x : noeuds_) x.nombre_enfants = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (noeuds_[i].parent != AUCUN_NOEUD) ++noeuds_[noeuds_[i].parent].nombre_enfants;
  }
  uint32_t debut = 0;
  for (NoeudAccessible& x : noeuds_) {
    x.enfants = debut;
    debut += x.nombre_enfants;
    x.nombre_enfants = 0;
  }
  enfants_.resize(debut);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t p = noeuds_[i].parent;
    if (p == AUCUN_NOEUD) continue;
    NoeudAccessible& parent = noeuds_[p];
    noeuds_[i].rang = parent.nombre_enfants;
    enfants_[parent.enfants + parent.nombre_enfants++] = i;
  }
  if (focus_ != 0 && trouver(focus_) == AUCUN_NOEUD) focus_ = 0;
  modal_ = AUCUN_NOEUD;
  for (uint32_t i = 0; i < n; ++i) {
    NoeudAccessible& x = noeuds_[i];
    if (x.id == focus_) x.etats |= etat_accessible::Focalise;
    // The last modal window drawn is the one in front.
    if (x.role == RoleAccessible::Dialogue && (x.etats & etat_accessible::Modal)) modal_ = i;
  }
  // A caret only in the focused text field, within its text.
  const NoeudAccessible* champ = curseur_.id != 0 && curseur_.id == focus_ ? par_id(curseur_.id) : nullptr;
  if (champ == nullptr || champ->role != RoleAccessible::ChampTexte) curseur_ = {};
}

bool ArbreAccessible::dans(uint32_t index, uint32_t ancetre) const {
  for (uint32_t p = index; p != AUCUN_NOEUD; p = noeuds_[p].parent) {
    if (p == ancetre) return true;
  }
  return false;
}

CurseurTexte ArbreAccessible::curseur(const NoeudAccessible& n) const {
  if (n.role == RoleAccessible::ChampTexte && curseur_.id == n.id) return curseur_;
  CurseurTexte c;
  c.id = n.id;
  return c;
}

const DispositionTexte* ArbreAccessible::disposition(const NoeudAccessible& n) const {
  if (n.role == RoleAccessible::ChampCode) return nullptr;
  for (const DispositionTexte& d : dispositions_) {
    if (d.id == n.id) return &d;
  }
  return nullptr;
}

std::string ArbreAccessible::texte_annonce(const NoeudAccessible& n) const {
  // The records inside it follow it in the tree, up to the first one outside.
  std::string t;
  const uint32_t debut = static_cast<uint32_t>(&n - noeuds_.data());
  for (uint32_t i = debut + 1; i < noeuds_.size() && dans(i, debut); ++i) {
    const NoeudAccessible& x = noeuds_[i];
    if (x.role != RoleAccessible::Texte && x.role != RoleAccessible::Titre) continue;
    if (x.nom.taille == 0) continue;
    if (!t.empty()) t += ' ';
    t += nom(x);
  }
  return t;
}

uint32_t ArbreAccessible::cellule(const NoeudAccessible& tableau, uint32_t ligne, uint32_t colonne) const {
  for (uint32_t i = 0; i < tableau.nombre_enfants; ++i) {
    const NoeudAccessible& r = noeuds_[enfants_[tableau.enfants + i]];
    if (r.role != RoleAccessible::Ligne || r.ligne != ligne) continue;
    for (uint32_t j = 0; j < r.nombre_enfants; ++j) {
      const uint32_t c = enfants_[r.enfants + j];
      if (noeuds_[c].colonne == colonne) return c;
    }
    return AUCUN_NOEUD;
  }
  return AUCUN_NOEUD;
}

uint32_t ArbreAccessible::tableau_de(const NoeudAccessible& n) const {
  for (uint32_t p = n.parent; p != AUCUN_NOEUD; p = noeuds_[p].parent) {
    if (noeuds_[p].role == RoleAccessible::Tableau) return p;
  }
  return AUCUN_NOEUD;
}

std::vector<RelationAccessible> relations_accessibles(const ArbreAccessible& a, const NoeudAccessible& n) {
  std::vector<RelationAccessible> r;
  if (n.parent == AUCUN_NOEUD) return r;
  const NoeudAccessible& parent = a[n.parent];
  // The question labelling a group of radio buttons: the text just before it, of its name.
  const auto question_de = [&](const NoeudAccessible& groupe) -> uint32_t {
    if (groupe.rang == 0) return AUCUN_NOEUD;
    const uint32_t avant = a.enfant(parent, groupe.rang - 1);
    return a[avant].role == RoleAccessible::Texte && a.nom(a[avant]) == a.nom(groupe) ? avant : AUCUN_NOEUD;
  };
  if (n.role == RoleAccessible::BoutonRadio && parent.role == RoleAccessible::GroupeRadio) {
    // The last member first, as GTK gives them: readers count the place in the group from the
    // end of the list ("1 of 3" for the first button).
    RelationAccessible membres{GenreRelation::MembreDe, {}};
    for (uint32_t i = parent.nombre_enfants; i-- > 0;) {
      const uint32_t f = a.enfant(parent, i);
      if (a[f].role == RoleAccessible::BoutonRadio) membres.cibles.push_back(f);
    }
    if (!membres.cibles.empty()) r.push_back(std::move(membres));
  } else if (n.role == RoleAccessible::GroupeRadio) {
    if (const uint32_t q = question_de(n); q != AUCUN_NOEUD) r.push_back({GenreRelation::EtiqueteePar, {q}});
  } else if (n.role == RoleAccessible::Texte) {
    if (n.rang + 1 < parent.nombre_enfants) {
      const uint32_t apres = a.enfant(parent, n.rang + 1);
      if (a[apres].role == RoleAccessible::GroupeRadio && question_de(a[apres]) == static_cast<uint32_t>(&n - a.noeuds().data())) {
        r.push_back({GenreRelation::EtiquettePour, {apres}});
        return r;
      }
    }
    // Part of the nearest named card or panel around it (not of a table, a dialog or the message
    // bar, whose texts are read as their own).
    for (uint32_t p = n.parent; p != AUCUN_NOEUD; p = a[p].parent) {
      const RoleAccessible role = a[p].role;
      if (role != RoleAccessible::Groupe && role != RoleAccessible::Panneau) break;
      if (!a.nom(a[p]).empty()) {
        r.push_back({GenreRelation::DescriptionPour, {p}});
        break;
      }
    }
  }
  return r;
}

uint32_t ArbreAccessible::trouver(uint32_t id) const {
  if (table_.empty() || noeuds_.empty()) return AUCUN_NOEUD;
  const uint32_t v = table_[index_libre(id)];
  return v == 0 ? AUCUN_NOEUD : v - 1;
}

bool ArbreAccessible::accepte(const NoeudAccessible& n, GenreAction g) const {
  if (g == GenreAction::Defiler) {
    if (n.parent == AUCUN_NOEUD) return false;  // the window itself
  } else if (g == GenreAction::PlacerCurseur) {
    // A field one may focus; never a code field, whose caret says how long the code is.
    if (n.role != RoleAccessible::ChampTexte || (n.actions & bit_action(GenreAction::Focaliser)) == 0) return false;
  } else if ((n.actions & bit_action(g)) == 0 || (n.etats & etat_accessible::Desactive) != 0) {
    return false;
  }
  // A modal window keeps readers from what lies behind it, as it keeps the mouse.
  if (modal_ != AUCUN_NOEUD && !dans(static_cast<uint32_t>(&n - noeuds_.data()), modal_)) return false;
  if (!verrouille_) return true;
  // Locked: the lock screen shows one code field and one button; nothing else acts.
  return n.role == RoleAccessible::ChampCode || n.role == RoleAccessible::Bouton;
}

// ---- Differences ------------------------------------------------------------------------------

namespace {

// Kept between calls: a frame diffs without allocating.
struct Correspondance {
  std::vector<uint32_t> suite;    // old index → new index it continues into, or AUCUN_NOEUD
  std::vector<uint32_t> origine;  // new index → old index it continues, or AUCUN_NOEUD
  std::vector<uint32_t> candidats;  // scratch: old indexes of one parent's children that may continue
  std::vector<uint32_t> rangs;      // scratch: their places in the new tree
  std::vector<uint32_t> queues, precedents;  // scratch: the longest increasing run
};

// Among `rangs` (the new places of children in their old order), those kept: the longest run
// in increasing order (the others moved); `garde[k]` tells for each.
void plus_longue_suite(Correspondance& c, std::vector<char>& garde) {
  const std::vector<uint32_t>& r = c.rangs;
  const std::size_t n = r.size();
  garde.assign(n, 1);
  bool croissant = true;
  for (std::size_t k = 1; k < n && croissant; ++k) croissant = r[k - 1] < r[k];
  if (croissant) return;  // nearly every frame: nothing moved
  // Patience sorting: `queues[l]` is the index of the smallest end of a run of length l + 1.
  c.queues.clear();
  c.precedents.assign(n, AUCUN_NOEUD);
  for (std::size_t k = 0; k < n; ++k) {
    const auto it = std::lower_bound(c.queues.begin(), c.queues.end(), r[k],
                                     [&](uint32_t q, uint32_t v) { return r[q] < v; });
    if (it != c.queues.begin()) c.precedents[k] = *(it - 1);
    if (it == c.queues.end()) {
      c.queues.push_back(static_cast<uint32_t>(k));
    } else {
      *it = static_cast<uint32_t>(k);
    }
  }
  garde.assign(n, 0);
  for (uint32_t k = c.queues.empty() ? AUCUN_NOEUD : c.queues.back(); k != AUCUN_NOEUD; k = c.precedents[k]) garde[k] = 1;
}

// A radio button chosen while it keeps the focus (the arrows in a group of one answer, none chosen
// yet): readers tell a radio button chosen by the arrows only as the focus arrives on it, as it
// does on the next button of a group. It is another incarnation, which they are given as a new
// focus, said chosen.
bool choisi_sous_le_focus(const ArbreAccessible& avant, const NoeudAccessible& a, const ArbreAccessible& apres,
                          const NoeudAccessible& b) {
  return a.role == RoleAccessible::BoutonRadio && a.id != 0 && a.id == avant.focus() && b.id == apres.focus() &&
         !(a.etats & etat_accessible::Coche) && (b.etats & etat_accessible::Coche);
}

// Which records of `apres` continue which of `avant` (see `differencier`).
void correspondre(const ArbreAccessible& avant, const ArbreAccessible& apres, Correspondance& c) {
  const auto anciens = avant.noeuds();
  const auto nouveaux = apres.noeuds();
  c.suite.assign(anciens.size(), AUCUN_NOEUD);
  c.origine.assign(nouveaux.size(), AUCUN_NOEUD);
  if (anciens.empty() || nouveaux.empty()) return;
  if (anciens[0].id != nouveaux[0].id || anciens[0].role != nouveaux[0].role) return;  // another window
  c.suite[0] = 0;
  c.origine[0] = 0;
  static thread_local std::vector<char> garde;
  // Parents come before their children: each record's children are decided once its own
  // continuation is known.
  for (uint32_t p = 0; p < anciens.size(); ++p) {
    const uint32_t q = c.suite[p];
    if (q == AUCUN_NOEUD || anciens[p].nombre_enfants == 0) continue;
    c.candidats.clear();
    c.rangs.clear();
    for (uint32_t k = 0; k < anciens[p].nombre_enfants; ++k) {
      const uint32_t i = avant.enfant(anciens[p], k);
      const NoeudAccessible& a = anciens[i];
      // Most frames draw the same widgets in the same order: the same index first.
      const uint32_t j = i < nouveaux.size() && nouveaux[i].id == a.id ? i : apres.trouver(a.id);
      if (j == AUCUN_NOEUD || nouveaux[j].role != a.role || nouveaux[j].parent != q) continue;
      if (choisi_sous_le_focus(avant, a, apres, nouveaux[j])) continue;
      c.candidats.push_back(i);
      c.rangs.push_back(j);
    }
    plus_longue_suite(c, garde);
    for (std::size_t k = 0; k < c.candidats.size(); ++k) {
      if (!garde[k]) continue;
      c.suite[c.candidats[k]] = c.rangs[k];
      c.origine[c.rangs[k]] = c.candidats[k];
    }
  }
}

Correspondance& correspondance() {
  static thread_local Correspondance c;
  return c;
}

}  // namespace

void differencier(const ArbreAccessible& avant, const ArbreAccessible& apres,
                  std::vector<EvenementAccessible>& evenements, std::vector<uint32_t>* sortie_origine) {
  evenements.clear();
  const auto anciens = avant.noeuds();
  const auto nouveaux = apres.noeuds();
  Correspondance& c = correspondance();
  correspondre(avant, apres, c);
  const std::vector<uint32_t>& suite = c.suite;
  const std::vector<uint32_t>& origine = c.origine;
  // Removed: the highest record of each removed branch, each parent's from its last child to
  // its first, so that each place is right when that child is taken out.
  for (uint32_t p = 0; p < anciens.size(); ++p) {
    if (suite[p] == AUCUN_NOEUD) continue;
    for (uint32_t k = anciens[p].nombre_enfants; k-- > 0;) {
      const uint32_t i = avant.enfant(anciens[p], k);
      if (suite[i] == AUCUN_NOEUD) {
        evenements.push_back({GenreEvenement::EnfantRetire, anciens[i].id, anciens[p].id, anciens[i].rang, 0, false});
      }
    }
  }
  // Added: the highest record of each new branch, each parent's from its first child to its
  // last, at its place in the new tree.
  for (uint32_t q = 0; q < nouveaux.size(); ++q) {
    if (origine[q] == AUCUN_NOEUD) continue;
    for (uint32_t k = 0; k < nouveaux[q].nombre_enfants; ++k) {
      const uint32_t j = apres.enfant(nouveaux[q], k);
      if (origine[j] == AUCUN_NOEUD) {
        evenements.push_back({GenreEvenement::EnfantAjoute, nouveaux[j].id, nouveaux[q].id, nouveaux[j].rang, 0, false});
      }
    }
  }
  for (uint32_t j = 0; j < nouveaux.size(); ++j) {
    if (origine[j] == AUCUN_NOEUD) continue;
    const NoeudAccessible& a = anciens[origine[j]];
    const NoeudAccessible& b = nouveaux[j];
    if (avant.nom(a) != apres.nom(b)) evenements.push_back({GenreEvenement::NomChange, b.id, 0, 0, 0, false});
    if (avant.description(a) != apres.description(b))
      evenements.push_back({GenreEvenement::DescriptionChangee, b.id, 0, 0, 0, false});
    if (avant.valeur(a) != apres.valeur(b)) {
      evenements.push_back({GenreEvenement::ValeurChangee, b.id, 0, 0, 0, false});
      if (porte_texte(b.role)) difference_texte(avant.valeur(a), apres.valeur(b), b.id, evenements);
    }
    // The focus is told once, below, with its own event.
    uint32_t change = (a.etats ^ b.etats) & ~etat_accessible::Focalise;
    while (change != 0) {
      const uint32_t bit = change & (~change + 1);
      change &= change - 1;
      evenements.push_back({GenreEvenement::EtatChange, b.id, 0, 0, bit, (b.etats & bit) != 0});
    }
  }
  // Whether the record of an id in `apres` continues the one of the same id in `avant`.
  const auto continue_de = [&](uint32_t id) {
    const uint32_t j = id == 0 ? AUCUN_NOEUD : apres.trouver(id);
    return j != AUCUN_NOEUD && origine[j] != AUCUN_NOEUD;
  };
  // The focus moved, or stayed on an id whose record is a new one (a reader holds the old).
  if (avant.focus() != apres.focus() || (apres.focus() != 0 && !continue_de(apres.focus()))) {
    if (avant.focus() != 0 && avant.focus() != apres.focus() && continue_de(avant.focus())) {
      evenements.push_back({GenreEvenement::EtatChange, avant.focus(), 0, 0, etat_accessible::Focalise, false});
    }
    evenements.push_back({GenreEvenement::Focus, apres.focus(), 0, 0, 0, apres.focus() != 0});
  }
  // The caret and the selection of the focused field (a code field has none).
  const CurseurTexte& c0 = avant.curseur_focus();
  const CurseurTexte& c1 = apres.curseur_focus();
  if (c1.id != 0) {
    const bool meme_champ = c0.id == c1.id && continue_de(c1.id);
    EvenementAccessible e;
    e.id = c1.id;
    if (!meme_champ || c0.curseur != c1.curseur) {
      e.genre = GenreEvenement::CurseurDeplace;
      e.debut = static_cast<uint32_t>(c1.curseur);
      evenements.push_back(e);
    }
    const bool avait = meme_champ && c0.debut != c0.fin;
    const bool a = c1.debut != c1.fin;
    if ((avait || a) && (!meme_champ || c0.debut != c1.debut || c0.fin != c1.fin)) {
      e.genre = GenreEvenement::SelectionChangee;
      e.debut = static_cast<uint32_t>(c1.debut);
      e.nombre = static_cast<uint32_t>(c1.fin - c1.debut);
      evenements.push_back(e);
    }
  }
  // Live regions: a new one with a text, or a new text in one.
  for (uint32_t j = 0; j < nouveaux.size(); ++j) {
    const NoeudAccessible& b = nouveaux[j];
    if (!ArbreAccessible::region_directe(b)) continue;
    const std::string texte = apres.texte_annonce(b);
    if (texte.empty()) continue;
    const bool nouvelle = origine[j] == AUCUN_NOEUD;
    if (nouvelle || avant.texte_annonce(anciens[origine[j]]) != texte) {
      evenements.push_back({GenreEvenement::Annonce, b.id, 0, 0, 0, false});
    }
  }
  if (sortie_origine != nullptr) *sortie_origine = origine;
}

// ---- Publication ------------------------------------------------------------------------------

bool g_accessibilite_active = false;

namespace {

struct Etat {
  ArbreAccessible publie;
  std::vector<EvenementAccessible> evenements;
  std::vector<uint32_t> origine;
  uint32_t generation = 0;  // the last one given
  RecepteurAccessible recepteur;
  std::function<void()> reveil;
  std::mutex verrou;  // the queue of requests (a provider may queue from another thread)
  std::vector<DemandeAccessible> file;
  std::vector<DemandeAccessible> trame;
  std::size_t restantes = 0;  // requests of `trame` not taken yet
  bool focus_deplace = false;  // a request that moves the focus was taken in the frame
};

Etat& etat() {
  static Etat e;
  return e;
}

}  // namespace

void activer_accessibilite(bool active) {
  g_accessibilite_active = active;
  if (!active) {
    Etat& e = etat();
    e.publie.vider();
    std::lock_guard verrou(e.verrou);
    e.file.clear();
  }
}

void definir_recepteur_accessible(RecepteurAccessible recepteur) { etat().recepteur = std::move(recepteur); }

void publier_arbre(ArbreAccessible& nouveau) {
  Etat& e = etat();
  differencier(e.publie, nouveau, e.evenements, &e.origine);
  for (uint32_t j = 0; j < nouveau.taille(); ++j) {
    const uint32_t i = e.origine[j];
    nouveau.noeud(j).generation = i != AUCUN_NOEUD ? e.publie[i].generation : ++e.generation;
  }
  std::swap(e.publie, nouveau);
  if (e.recepteur) e.recepteur(nouveau, e.publie, e.evenements);
}

const ArbreAccessible& arbre_publie() { return etat().publie; }

bool demander_action(uint32_t id, GenreAction genre, std::string_view texte) {
  return demander_action(etat().publie, id, genre, texte);
}

namespace {

bool mettre_en_file(const ArbreAccessible& arbre, uint32_t id, GenreAction genre, std::string_view texte,
                    int32_t indice, int32_t fin = -1) {
  Etat& e = etat();
  const NoeudAccessible* n = arbre.par_id(id);
  if (n == nullptr || !arbre.accepte(*n, genre)) return false;
  {
    std::lock_guard verrou(e.verrou);
    DemandeAccessible d;
    d.id = id;
    d.genre = genre;
    d.indice = indice;
    d.fin = fin;
    d.texte.append(texte);
    e.file.push_back(std::move(d));
  }
  if (e.reveil) e.reveil();
  return true;
}

}  // namespace

bool demander_action(const ArbreAccessible& arbre, uint32_t id, GenreAction genre, std::string_view texte) {
  return mettre_en_file(arbre, id, genre, texte, -1);
}

bool demander_defilement(const ArbreAccessible& arbre, uint32_t id_tableau, uint32_t ligne) {
  const NoeudAccessible* t = arbre.par_id(id_tableau);
  if (t == nullptr || t->role != RoleAccessible::Tableau || ligne >= t->ligne) return false;
  return mettre_en_file(arbre, id_tableau, GenreAction::Defiler, {}, static_cast<int32_t>(ligne));
}

bool demander_curseur(const ArbreAccessible& arbre, uint32_t id, uint32_t curseur, uint32_t fin) {
  const NoeudAccessible* n = arbre.par_id(id);
  if (n == nullptr || n->role != RoleAccessible::ChampTexte) return false;
  const uint32_t total = caracteres(arbre.valeur(*n));
  if (curseur > total || fin > total) return false;
  return mettre_en_file(arbre, id, GenreAction::PlacerCurseur, {}, static_cast<int32_t>(curseur),
                        static_cast<int32_t>(fin));
}

void definir_reveil_actions(std::function<void()> reveil) { etat().reveil = std::move(reveil); }

bool actions_en_attente() {
  Etat& e = etat();
  std::lock_guard verrou(e.verrou);
  return !e.file.empty();
}

std::size_t prendre_actions_de_la_trame(bool focus_en_route) {
  Etat& e = etat();
  e.trame.clear();  // each request's text is wiped by its own destructor
  e.restantes = 0;
  // A request the last frame applied moved the focus, which lands during this frame.
  if (std::exchange(e.focus_deplace, false) || focus_en_route) return 0;
  {
    std::lock_guard verrou(e.verrou);
    // A frame applies its requests in the order its widgets are drawn, not in the order the
    // reader made them: of two requests that each move the focus (a text set in a field, then
    // the focus put on a button drawn after it), the frame would leave it where the reader put it
    // first. So a frame takes the requests up to the first that moves the focus (every one but a
    // scroll), and the rest wait until that move has landed.
    const auto fin = std::find_if(e.file.begin(), e.file.end(),
                                  [](const DemandeAccessible& d) { return d.genre != GenreAction::Defiler; });
    if (fin == e.file.end() || fin + 1 == e.file.end()) {
      std::swap(e.trame, e.file);
    } else {
      e.trame.assign(std::make_move_iterator(e.file.begin()), std::make_move_iterator(fin + 1));
      e.file.erase(e.file.begin(), fin + 1);
    }
  }
  e.restantes = e.trame.size();
  return e.trame.size();
}

bool actions_dans_la_trame() { return etat().restantes != 0; }

namespace {

std::optional<DemandeAccessible> prendre(uint32_t id, bool defilement) {
  Etat& e = etat();
  if (e.restantes == 0) return std::nullopt;
  for (DemandeAccessible& d : e.trame) {
    if (d.id != id || (d.genre == GenreAction::Defiler) != defilement) continue;
    DemandeAccessible prise = std::move(d);
    d.id = 0;
    --e.restantes;
    if (!defilement) e.focus_deplace = true;
    return prise;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DemandeAccessible> prendre_action(uint32_t id) { return prendre(id, false); }

std::optional<DemandeAccessible> prendre_defilement(uint32_t id) { return prendre(id, true); }

bool appui_a_retenir(const DemandeAccessible& d, std::span<const uint32_t> sauf) {
  return d.id != 0 && !d.apres_les_saisies && std::find(sauf.begin(), sauf.end(), d.id) == sauf.end() &&
         (d.genre == GenreAction::Appuyer || d.genre == GenreAction::Basculer);
}

bool appui_dans_la_trame(std::span<const uint32_t> sauf) {
  const Etat& e = etat();
  if (e.restantes == 0) return false;
  return std::any_of(e.trame.begin(), e.trame.end(),
                     [sauf](const DemandeAccessible& d) { return appui_a_retenir(d, sauf); });
}

std::vector<DemandeAccessible> retirer_actions_de_la_trame() {
  Etat& e = etat();
  std::vector<DemandeAccessible> retirees;
  for (DemandeAccessible& d : e.trame) {
    if (d.id != 0) retirees.push_back(std::move(d));
  }
  e.trame.clear();
  e.restantes = 0;
  return retirees;
}

void reposter_actions(std::vector<DemandeAccessible> demandes) {
  if (demandes.empty()) return;
  Etat& e = etat();
  for (DemandeAccessible& d : demandes) d.apres_les_saisies = true;
  {
    std::lock_guard verrou(e.verrou);
    e.file.insert(e.file.begin(), std::make_move_iterator(demandes.begin()), std::make_move_iterator(demandes.end()));
  }
  if (e.reveil) e.reveil();
}
