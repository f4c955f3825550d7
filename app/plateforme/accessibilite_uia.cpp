/*
 * Turns accessible records, and the differences between two trees of them, into the numbers, texts
 * and events of UI Automation, with no COM call. The first functions read a record's role, states
 * and actions. `motifs_uia` decides which patterns it offers, and `evenements_uia` asks it again
 * so that a value, toggle or expand change is raised just for a record offering that pattern. The
 * text functions work on code points: `limites_unite_uia` lists the sorted boundaries of a unit,
 * and expanding or moving a range is a search in that list. Nothing is kept from one call to the
 * next.
 */
#include "app/plateforme/accessibilite_uia.hpp"

#include <algorithm>
#include <limits>

// The switch has no default label, so a compiler that warns about unhandled enumerators points
// here when a role is added. The return after it answers for a value outside the enumeration.
int type_controle_uia(const NoeudAccessible& n) {
  switch (n.role) {
    case RoleAccessible::Fenetre: return uia::Fenetre;
    case RoleAccessible::Panneau: return uia::Panneau;
    case RoleAccessible::Groupe: return uia::Groupe;
    case RoleAccessible::GroupeRadio: return uia::Groupe;
    case RoleAccessible::Liste: return uia::Liste;
    // A modal window drawn inside ours: readers announce a window and read it first.
    case RoleAccessible::Dialogue: return uia::Fenetre;
    case RoleAccessible::BarreMessage: return uia::BarreEtat;
    case RoleAccessible::Titre: return uia::Texte;  // with its heading level
    case RoleAccessible::Texte: return uia::Texte;
    case RoleAccessible::Bouton: return uia::Bouton;
    case RoleAccessible::Lien: return uia::Lien;
    case RoleAccessible::CaseACocher: return uia::CaseACocher;
    case RoleAccessible::BoutonRadio: return uia::BoutonRadio;
    case RoleAccessible::ChampTexte: return uia::Champ;
    case RoleAccessible::ChampCode: return uia::Champ;  // with IsPassword
    case RoleAccessible::ListeDeroulante: return uia::ListeDeroulante;
    case RoleAccessible::ElementListe: return uia::ElementListe;
    case RoleAccessible::Onglet: return uia::Onglet;
    case RoleAccessible::EnTeteRepliable: return uia::Bouton;  // with expand/collapse
    case RoleAccessible::Tableau: return uia::Tableau;
    case RoleAccessible::Ligne: return uia::ElementDonnees;
    case RoleAccessible::Cellule: return uia::Personnalise;
    case RoleAccessible::EnTeteColonne: return uia::EnTete;
    // What a cell that takes the focus holds, which has the focus: UI Automation's readers take a
    // cell's row and column from the focused element, which is a grid item as its cell is.
    case RoleAccessible::ContenuCellule: return uia::Personnalise;
  }
  return uia::Personnalise;
}

std::string_view type_controle_local_uia(const NoeudAccessible& n) {
  return n.role == RoleAccessible::Cellule || n.role == RoleAccessible::ContenuCellule ? std::string_view("cellule")
                                                                                       : std::string_view();
}

// Ten patterns fit the 16 bits. A check box below the window that offers Basculer but not Appuyer
// gets bits 1 and 8, so 2 + 256 = 258.
uint16_t motifs_uia(const NoeudAccessible& n) {
  uint16_t m = 0;
  const bool appuyer = (n.actions & bit_action(GenreAction::Appuyer)) != 0;
  // A drop-down list counts as expandable by its role alone, a section header just while it
  // carries the Depliable state. Without that state, a header that accepts a press offers Invoquer
  // instead.
  const bool depliable = n.role == RoleAccessible::ListeDeroulante ||
                         (n.role == RoleAccessible::EnTeteRepliable && (n.etats & etat_accessible::Depliable) != 0);
  // A drop-down list or a section header opens and closes: that is its pattern, not a press.
  if (depliable) m |= bit_motif(MotifUia::Deplier);
  else if (appuyer) m |= bit_motif(MotifUia::Invoquer);
  if (n.actions & bit_action(GenreAction::Basculer)) m |= bit_motif(MotifUia::Basculer);
  // A code field offers the value pattern too, so that a reader can fill it in, but `valeur_uia`
  // keeps its content back and the text pattern below leaves it out.
  if (n.role == RoleAccessible::ChampTexte || n.role == RoleAccessible::ChampCode ||
      n.role == RoleAccessible::ListeDeroulante)
    m |= bit_motif(MotifUia::Valeur);
  if (n.role == RoleAccessible::Tableau) m |= bit_motif(MotifUia::Grille) | bit_motif(MotifUia::Table);
  if (n.role == RoleAccessible::Cellule || n.role == RoleAccessible::EnTeteColonne || n.role == RoleAccessible::ContenuCellule)
    m |= bit_motif(MotifUia::ElementGrille) | bit_motif(MotifUia::ElementTable);
  if (n.parent != AUCUN_NOEUD) m |= bit_motif(MotifUia::DefilerElement);
  if (n.role == RoleAccessible::ChampTexte) m |= bit_motif(MotifUia::Texte);
  return m;
}

// The system's numbers do not follow the order of `MotifUia`, so neither can be computed from the
// other: a new pattern needs its case here as well as its bit in `motifs_uia`.
std::optional<MotifUia> motif_de_numero(int numero) {
  switch (numero) {
    case uia::MotifInvoquer: return MotifUia::Invoquer;
    case uia::MotifBasculer: return MotifUia::Basculer;
    case uia::MotifValeur: return MotifUia::Valeur;
    case uia::MotifDeplier: return MotifUia::Deplier;
    case uia::MotifGrille: return MotifUia::Grille;
    case uia::MotifElementGrille: return MotifUia::ElementGrille;
    case uia::MotifTable: return MotifUia::Table;
    case uia::MotifElementTable: return MotifUia::ElementTable;
    case uia::MotifDefilerElement: return MotifUia::DefilerElement;
    case uia::MotifTexte: return MotifUia::Texte;
    default: return std::nullopt;
  }
}

int etat_bascule_uia(const NoeudAccessible& n) {
  return (n.etats & etat_accessible::Coche) ? uia::BasculeOui : uia::BasculeNon;
}

// A drop-down list is expandable even without the Depliable state, as in `motifs_uia`; the two
// tests must agree, or a record would offer the pattern and then call itself a leaf. For another
// record without Depliable, the Deplie bit is ignored.
int etat_deplie_uia(const NoeudAccessible& n) {
  if (n.role != RoleAccessible::ListeDeroulante && !(n.etats & etat_accessible::Depliable)) return uia::SansEnfants;
  return (n.etats & etat_accessible::Deplie) ? uia::Deplie : uia::Replie;
}

std::string_view valeur_uia(const ArbreAccessible& a, const NoeudAccessible& n) {
  // The role is tested before the tree is asked, so a code field's text does not leave through
  // this function, whoever calls it.
  if (n.role == RoleAccessible::ChampCode) return {};
  return a.valeur(n);
}

bool valeur_lecture_seule_uia(const ArbreAccessible& a, const NoeudAccessible& n) {
  return !a.accepte(n, GenreAction::SaisirTexte);
}

// A description hides the hint: a field whose error is set gives the error, and its hint comes
// back once the description is empty.
std::string_view aide_uia(const ArbreAccessible& a, const NoeudAccessible& n) {
  return n.description.taille != 0 ? a.description(n) : a.indice(n);
}

int region_directe_uia(const NoeudAccessible& n) { return ArbreAccessible::region_directe(n) ? uia::RegionPolie : 0; }

// Walks the parent's children and counts the radio buttons alone. With the children text, A, B, C,
// where the last three are radio buttons, B gets position 2 and size 3.
std::optional<PlaceDansGroupe> place_dans_groupe_uia(const ArbreAccessible& a, const NoeudAccessible& n) {
  if (n.role != RoleAccessible::BoutonRadio || n.parent == AUCUN_NOEUD) return std::nullopt;
  const NoeudAccessible& parent = a[n.parent];
  if (parent.role != RoleAccessible::GroupeRadio) return std::nullopt;
  PlaceDansGroupe p;
  for (uint32_t i = 0; i < parent.nombre_enfants; ++i) {
    const NoeudAccessible& f = a[a.enfant(parent, i)];
    if (f.role != RoleAccessible::BoutonRadio) continue;
    ++p.taille;
    // The record is recognised by its address, so `n` must be a reference into the tree `a`. A
    // copy would match no child and leave the position at 0.
    if (&f == &n) p.position = p.taille;
  }
  return p;
}

uint32_t element_grille_uia(const ArbreAccessible& a, const NoeudAccessible& tableau, int ligne, int colonne) {
  // Negative numbers are refused before the cast below, which would turn -1 into row 4294967295.
  if (tableau.role != RoleAccessible::Tableau || ligne < 0 || colonne < 0) return AUCUN_NOEUD;
  return a.cellule(tableau, static_cast<uint32_t>(ligne), static_cast<uint32_t>(colonne));
}

namespace {
int entier_uia(uint32_t v) {
  // A plain cast of 3000000000 would come out negative on the usual platforms; here it gives
  // 2147483647.
  return v > static_cast<uint32_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : static_cast<int>(v);
}
}  // namespace

int ligne_uia(const NoeudAccessible& n) { return entier_uia(n.ligne); }

int colonne_uia(const NoeudAccessible& n) { return entier_uia(n.colonne); }

// A table gets the headers of all its columns, a cell or its content those of its own column.
// Another role, or a cell without a table, gets an empty list.
std::vector<uint32_t> entetes_colonnes_uia(const ArbreAccessible& a, const NoeudAccessible& n) {
  std::vector<uint32_t> r;
  const bool cellule = n.role == RoleAccessible::Cellule || n.role == RoleAccessible::ContenuCellule;
  // The table's index is its distance from the first record, so `n` must lie in the array of `a`
  // itself, not be a copy.
  const uint32_t t = n.role == RoleAccessible::Tableau ? static_cast<uint32_t>(&n - a.noeuds().data())
                     : cellule                        ? a.tableau_de(n)
                                                      : AUCUN_NOEUD;
  if (t == AUCUN_NOEUD) return r;
  const NoeudAccessible& tableau = a[t];
  // Headers are looked for two levels down, among the children of each child of the table, without
  // taking the first row for the header row. The list follows the order of the tree.
  for (uint32_t i = 0; i < tableau.nombre_enfants; ++i) {
    const NoeudAccessible& ligne = a[a.enfant(tableau, i)];
    for (uint32_t j = 0; j < ligne.nombre_enfants; ++j) {
      const uint32_t c = a.enfant(ligne, j);
      if (a[c].role == RoleAccessible::EnTeteColonne && (!cellule || a[c].colonne == n.colonne)) r.push_back(c);
    }
  }
  return r;
}

// Expects UTF-8. The first byte gives the length of the sequence and its high bits, and each
// following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, which is U+00E9.
std::u32string caracteres_uia(std::string_view t) {
  std::u32string r;
  for (std::size_t i = 0; i < t.size();) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t x = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    // The test against the size keeps a sequence cut off at the end of the text from being read
    // past it; the character is then made of the bytes present.
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < t.size(); ++k) x = (x << 6) | (static_cast<unsigned char>(t[i + static_cast<std::size_t>(k)]) & 0x3F);
    r.push_back(x);
    i += static_cast<std::size_t>(n);
  }
  return r;
}

// The reverse of `caracteres_uia`: the size of the code point chooses one to four bytes. U+20AC is
// below 0x10000 and gives E2 82 AC.
std::string utf8_uia(std::u32string_view texte) {
  std::string r;
  for (const char32_t c : texte) {
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else if (c < 0x800) {
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      r += static_cast<char>(0xE0 | (c >> 12));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      r += static_cast<char>(0xF0 | (c >> 18));
      r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return r;
}

// The list is strictly increasing, starts at 0 and ends at the text's length, which the binary
// searches of the callers rely on. An empty text gives just {0}, since its start is also its end.
// "un mot" by words gives {0, 3, 6}.
std::vector<int32_t> limites_unite_uia(std::u32string_view t, int unite) {
  const int32_t n = static_cast<int32_t>(t.size());
  std::vector<int32_t> l{0};
  // The no-break spaces U+00A0 and U+202F are blanks too, so a number and the sign after such a
  // space are two words.
  const auto blanc = [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\u00A0' || c == U'\u202F'; };
  for (int32_t i = 1; i < n; ++i) {
    bool limite = false;
    switch (unite) {
      case uia::UniteCaractere: limite = true; break;
      // A word starts where a blank is followed by something else, so a run of blanks makes a
      // single boundary. Blanks that open the text form a unit of their own.
      case uia::UniteMot: limite = blanc(t[static_cast<std::size_t>(i - 1)]) && !blanc(t[static_cast<std::size_t>(i)]); break;
      case uia::UniteLigne:
      // "a\nb" gives {0, 2, 3}. A line break at the very end adds no empty last line, since the
      // loop stops before the text's length.
      case uia::UniteParagraphe: limite = t[static_cast<std::size_t>(i - 1)] == U'\n'; break;
      default: break;  // the whole text
    }
    if (limite) l.push_back(i);
  }
  if (n > 0) l.push_back(n);
  return l;
}

// The range's end plays no part. With the boundaries {0, 3, 6}, a start at 4 gives {3, 6}, and so
// does a start at 6, which is searched as 5.
PlageTexteUia etendre_a_l_unite_uia(std::u32string_view t, PlageTexteUia p, int unite) {
  const std::vector<int32_t> l = limites_unite_uia(t, unite);
  const int32_t n = static_cast<int32_t>(t.size());
  const int32_t debut = std::clamp(p.debut, 0, n);
  // The last boundary at or before the start (before it when the start is the text's end).
  auto it = std::upper_bound(l.begin(), l.end(), debut == n && n > 0 ? debut - 1 : debut);
  // There is an element before `it`: the list starts at 0 and the value searched is never
  // negative, so `upper_bound` cannot return the beginning. In an empty text `it` is the end and
  // the result is {0, 0}.
  const int32_t a = *(it - 1);
  const int32_t b = it == l.end() ? n : *it;
  return {a, b};
}

// At most one of the two loops runs, by the sign of `nombre`, and `fait` carries that sign. A
// position inside a unit goes to the unit's edge for its first step: with {0, 3, 6}, from 4, one
// step leads to 6 forwards and to 3 backwards. `deplace` may be null.
int32_t deplacer_limite_uia(std::u32string_view t, int32_t position, int unite, int nombre, int* deplace) {
  const std::vector<int32_t> l = limites_unite_uia(t, unite);
  int32_t p = std::clamp(position, 0, static_cast<int32_t>(t.size()));
  int fait = 0;
  for (; fait < nombre; ++fait) {
    const auto it = std::upper_bound(l.begin(), l.end(), p);
    if (it == l.end()) break;
    p = *it;
  }
  for (; fait > nombre; --fait) {
    const auto it = std::lower_bound(l.begin(), l.end(), p);
    if (it == l.begin()) break;
    p = *(it - 1);
  }
  if (deplace) *deplace = fait;
  return p;
}

// With "un mot ici", whose words start at 0, 3 and 7, the range {4, 5} moved by one word starts
// from 3 and becomes {7, 10}.
PlageTexteUia deplacer_plage_uia(std::u32string_view t, PlageTexteUia p, int unite, int nombre, int* deplace) {
  const bool vide = p.debut == p.fin;
  // From the start of the unit that holds the range.
  int32_t debut = vide ? p.debut : etendre_a_l_unite_uia(t, p, unite).debut;
  int fait = 0;
  debut = deplacer_limite_uia(t, debut, unite, nombre, &fait);
  // A whole unit has no start at the text's end: the last one is where it stops.
  const int32_t n = static_cast<int32_t>(t.size());
  // Moved by five words, the range {4, 5} of "un mot ici" reaches 10 after two steps; it goes back
  // to 7 and reports one. In a text of a single word it comes back to 0 and reports 0, so a reader
  // looping on the count stops.
  if (!vide && debut == n && n > 0 && fait > 0) {
    debut = deplacer_limite_uia(t, n, unite, -1, nullptr);
    --fait;
  }
  if (deplace) *deplace = fait;
  if (vide) return {debut, debut};
  return etendre_a_l_unite_uia(t, {debut, debut}, unite);
}

// Opening and closing are the same press, so the current state has to be compared first: the
// action itself does not say which of the two is wanted.
std::optional<GenreAction> demande_deplier(const NoeudAccessible& n, bool deplier) {
  const bool deplie = (n.etats & etat_accessible::Deplie) != 0;
  if (deplie == deplier) return std::nullopt;
  return GenreAction::Appuyer;
}

// `sortie` is emptied first, then filled in the order of `evenements`. Old texts are read from
// `avant` and new ones from `apres`, so a name, value or help text change needs the record in both
// trees.
void evenements_uia(const ArbreAccessible& avant, const ArbreAccessible& apres,
                    std::span<const EvenementAccessible> evenements, std::vector<EvenementUia>& sortie) {
  sortie.clear();
  const auto nombre = [&](uint32_t id, int propriete, int ancien, int nouveau) {
    EvenementUia e;
    e.genre = uia::EvenementPropriete;
    e.id = id;
    e.propriete = propriete;
    e.ancien = ancien;
    e.nouveau = nouveau;
    sortie.push_back(std::move(e));
  };
  const auto texte = [&](uint32_t id, int propriete, std::string_view ancien, std::string_view nouveau) {
    EvenementUia e;
    e.genre = uia::EvenementPropriete;
    e.id = id;
    e.propriete = propriete;
    e.texte = true;
    // The views are copied into the event's own strings, so the event does not depend on the trees
    // afterwards.
    e.ancien_texte = ancien;
    e.nouveau_texte = nouveau;
    sortie.push_back(std::move(e));
  };
  for (const EvenementAccessible& e : evenements) {
    switch (e.genre) {
      case GenreEvenement::EnfantAjoute:
      case GenreEvenement::EnfantRetire: {
        // One change for each parent: its children are read again.
        const bool deja = std::any_of(sortie.begin(), sortie.end(), [&](const EvenementUia& x) {
          return x.genre == uia::EvenementStructure && x.id == e.parent;
        });
        if (!deja && apres.par_id(e.parent) != nullptr) {
          EvenementUia s;
          s.genre = uia::EvenementStructure;
          s.id = e.parent;
          sortie.push_back(std::move(s));
        }
        break;
      }
      case GenreEvenement::NomChange: {
        const NoeudAccessible* a = avant.par_id(e.id);
        const NoeudAccessible* b = apres.par_id(e.id);
        if (a && b) texte(e.id, uia::ProprieteNom, avant.nom(*a), apres.nom(*b));
        break;
      }
      case GenreEvenement::ValeurChangee: {
        const NoeudAccessible* a = avant.par_id(e.id);
        const NoeudAccessible* b = apres.par_id(e.id);
        // The role test is needed beside the pattern test, because `motifs_uia` gives a code field
        // the value pattern.
        if (a && b && b->role != RoleAccessible::ChampCode && (motifs_uia(*b) & bit_motif(MotifUia::Valeur)))
          texte(e.id, uia::ProprieteValeur, valeur_uia(avant, *a), valeur_uia(apres, *b));
        break;
      }
      case GenreEvenement::EtatChange: {
        const NoeudAccessible* b = apres.par_id(e.id);
        if (b == nullptr) break;
        if (e.etat == etat_accessible::Coche && (motifs_uia(*b) & bit_motif(MotifUia::Basculer))) {
          // A state has just two values, so the old one is the opposite of the new one and the
          // previous tree is not consulted.
          nombre(e.id, uia::ProprieteEtatBascule, e.active ? uia::BasculeNon : uia::BasculeOui,
                 e.active ? uia::BasculeOui : uia::BasculeNon);
        } else if (e.etat == etat_accessible::Deplie && (motifs_uia(*b) & bit_motif(MotifUia::Deplier))) {
          nombre(e.id, uia::ProprieteEtatDeplie, e.active ? uia::Replie : uia::Deplie,
                 e.active ? uia::Deplie : uia::Replie);
        } else if (e.etat == etat_accessible::Desactive) {
          // The property says enabled where the state says disabled, so the values are reversed: a
          // record that becomes disabled goes from 1 to 0. The invalid state below is reversed in
          // the same way.
          nombre(e.id, uia::ProprieteActive, e.active ? 1 : 0, e.active ? 0 : 1);
        } else if (e.etat == etat_accessible::Invalide) {
          nombre(e.id, uia::ProprieteDonneesValides, e.active ? 1 : 0, e.active ? 0 : 1);
        }
        break;
      }
      case GenreEvenement::DescriptionChangee: {
        const NoeudAccessible* a = avant.par_id(e.id);
        const NoeudAccessible* b = apres.par_id(e.id);
        // Both sides go through `aide_uia`, so when a description disappears the new text is the
        // field's hint, if it has one.
        if (a && b) texte(e.id, uia::ProprieteAide, aide_uia(avant, *a), aide_uia(apres, *b));
        break;
      }
      case GenreEvenement::Focus:
        // An id of 0 names no record to give the focus to, so nothing is raised.
        if (e.id != 0) {
          EvenementUia f;
          f.genre = uia::EvenementFocus;
          f.id = e.id;
          sortie.push_back(std::move(f));
        }
        break;
      case GenreEvenement::Annonce: {
        EvenementUia r;
        r.genre = uia::EvenementRegionDirecte;
        r.id = e.id;
        sortie.push_back(std::move(r));
        break;
      }
      // Named without an action so that the switch covers these kinds with no default label; they
      // add nothing to `sortie`.
      case GenreEvenement::TexteRetire:
      case GenreEvenement::TexteInsere:
      case GenreEvenement::CurseurDeplace:
      case GenreEvenement::SelectionChangee:
        break;
    }
  }
}
