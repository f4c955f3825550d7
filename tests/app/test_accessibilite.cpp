// What screen readers get of the window: the records the widget kit makes while it draws, the
// differences told between two frames, and the requests of a reader coming back as clicks and
// typed text in the next frame; the locked dossier answers only on its lock screen, and no
// record ever holds a character of a code.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "app/kit/clavier.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/coquille/verrou.hpp"
#include "app/kit/accessible.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/signaux_atk.hpp"
#include "tests/app/banc_fiche.hpp"

namespace test_accessibilite {

// ---- The tree and its differences -----------------------------------------------------------

NoeudAccessible modele(RoleAccessible role, uint32_t id, uint32_t etats = 0) {
  NoeudAccessible n;
  n.role = role;
  n.id = id;
  n.etats = etats;
  return n;
}

// A window (1) holding a card (2) with a button (3), a field (4) and a check box (5), and a
// text (6) beside the card; `variante` changes what the tests need.
void construire(ArbreAccessible& a, int variante) {
  a.vider();
  const uint32_t f = a.ajouter(modele(RoleAccessible::Fenetre, 1), AUCUN_NOEUD, "Dozar Kavel");
  const uint32_t c = a.ajouter(modele(RoleAccessible::Groupe, 2), f, "Carte");
  a.ajouter(modele(RoleAccessible::Bouton, 3), c, variante == 1 ? "Valider" : "Enregistrer");
  a.ajouter(modele(RoleAccessible::ChampTexte, 4), c, "Nom", {}, variante == 2 ? "Zoé" : "Zo");
  a.ajouter(modele(RoleAccessible::CaseACocher, 5, variante == 3 ? etat_accessible::Coche : 0u), c, "Diabète");
  if (variante != 4) a.ajouter(modele(RoleAccessible::Texte, 6), f, "Note");
  if (variante == 5) {
    // A new card with a button inside: only the card is told.
    const uint32_t n = a.ajouter(modele(RoleAccessible::Groupe, 7), f, "Nouvelle");
    a.ajouter(modele(RoleAccessible::Bouton, 8), n, "Ajouter");
  }
  if (variante == 6) a.definir_focus(4);
  a.terminer();
}

TEST(ArbreAccessible, EnfantsRangsEtIdsRepetes) {
  ArbreAccessible a;
  construire(a, 0);
  const NoeudAccessible* carte = a.par_id(2);
  ASSERT_NE(carte, nullptr);
  ASSERT_EQ(carte->nombre_enfants, 3u);
  EXPECT_EQ(a.nom(a[a.enfant(*carte, 1)]), "Nom");
  EXPECT_EQ(a.par_id(5)->rang, 2u);
  EXPECT_EQ(a.racine()->nombre_enfants, 2u);
  EXPECT_EQ(a.par_id(99), nullptr);

  // Two widgets under one id (the same label drawn twice): the second gets an id of its own,
  // the same at every frame.
  std::vector<uint32_t> ids[2];
  for (auto& v : ids) {
    a.vider();
    const uint32_t f = a.ajouter(modele(RoleAccessible::Fenetre, 1), AUCUN_NOEUD, "f");
    for (int i = 0; i < 3; ++i) v.push_back(a[a.ajouter(modele(RoleAccessible::Bouton, 42), f, "Retirer")].id);
    a.terminer();
  }
  EXPECT_EQ(ids[0], ids[1]);
  std::vector<uint32_t> uniques = ids[0];
  std::sort(uniques.begin(), uniques.end());
  EXPECT_EQ(std::unique(uniques.begin(), uniques.end()), uniques.end());
  for (uint32_t id : ids[0]) EXPECT_NE(a.par_id(id), nullptr);
}

TEST(Differencier, CeQuiChangeEntreDeuxTrames) {
  struct Cas {
    int variante;
    std::vector<EvenementAccessible> attendus;
  };
  using G = GenreEvenement;
  const Cas cas[] = {
      {0, {}},
      {1, {{G::NomChange, 3}}},
      // A field's text: its value, and the characters inserted.
      {2, {{G::ValeurChangee, 4}, {G::TexteInsere, 4, 0, 0, 0, false, 2, 1}}},
      {3, {{G::EtatChange, 5, 0, 0, etat_accessible::Coche, true}}},
      {4, {{G::EnfantRetire, 6, 1, 1}}},
      {5, {{G::EnfantAjoute, 7, 1, 2}}},
      {6, {{G::Focus, 4, 0, 0, 0, true}}},
  };
  ArbreAccessible avant, apres;
  std::vector<EvenementAccessible> ev;
  for (const Cas& c : cas) {
    construire(avant, 0);
    construire(apres, c.variante);
    differencier(avant, apres, ev);
    ASSERT_EQ(ev.size(), c.attendus.size()) << "variante " << c.variante;
    for (std::size_t i = 0; i < ev.size(); ++i) {
      const EvenementAccessible& a = c.attendus[i];
      EXPECT_EQ(ev[i].genre, a.genre) << "variante " << c.variante;
      EXPECT_EQ(ev[i].id, a.id) << "variante " << c.variante;
      EXPECT_EQ(ev[i].parent, a.parent) << "variante " << c.variante;
      EXPECT_EQ(ev[i].rang, a.rang) << "variante " << c.variante;
      EXPECT_EQ(ev[i].etat, a.etat) << "variante " << c.variante;
      EXPECT_EQ(ev[i].active, a.active) << "variante " << c.variante;
      EXPECT_EQ(ev[i].debut, a.debut) << "variante " << c.variante;
      EXPECT_EQ(ev[i].nombre, a.nombre) << "variante " << c.variante;
    }
  }
  // A record whose role changed is another widget: removed, then added.
  construire(avant, 0);
  apres.vider();
  const uint32_t f = apres.ajouter(modele(RoleAccessible::Fenetre, 1), AUCUN_NOEUD, "Dozar Kavel");
  apres.ajouter(modele(RoleAccessible::Lien, 2), f, "Carte");
  apres.ajouter(modele(RoleAccessible::Texte, 6), f, "Note");
  apres.terminer();
  differencier(avant, apres, ev);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].genre, G::EnfantRetire);
  EXPECT_EQ(ev[1].genre, G::EnfantAjoute);
  EXPECT_EQ(ev[1].id, 2u);
}

// ---- One consistent set of events for any change of the tree ---------------------------------

// A tree written "F1[P2[T3 B4] T5]": a role's letter, an id, the children in brackets.
void ecrire_arbre(ArbreAccessible& a, std::string_view texte) {
  a.vider();
  std::vector<uint32_t> pile{AUCUN_NOEUD};
  uint32_t dernier = AUCUN_NOEUD;
  for (std::size_t i = 0; i < texte.size();) {
    const char c = texte[i];
    if (c == ' ') {
      ++i;
    } else if (c == '[') {
      pile.push_back(dernier);
      ++i;
    } else if (c == ']') {
      pile.pop_back();
      ++i;
    } else {
      RoleAccessible r = RoleAccessible::Texte;
      switch (c) {
        case 'F': r = RoleAccessible::Fenetre; break;
        case 'P': r = RoleAccessible::Panneau; break;
        case 'G': r = RoleAccessible::Groupe; break;
        case 'B': r = RoleAccessible::Bouton; break;
        case 'C': r = RoleAccessible::ChampTexte; break;
        case 'A': r = RoleAccessible::Tableau; break;
        case 'L': r = RoleAccessible::Ligne; break;
        case 'K': r = RoleAccessible::Cellule; break;
        case 'N': r = RoleAccessible::ContenuCellule; break;
        case 'D': r = RoleAccessible::Dialogue; break;
        default: break;
      }
      std::size_t fin = i + 1;
      while (fin < texte.size() && texte[fin] >= '0' && texte[fin] <= '9') ++fin;
      const uint32_t id = static_cast<uint32_t>(std::stoul(std::string(texte.substr(i + 1, fin - i - 1))));
      dernier = a.ajouter(modele(r, id), pile.back(), "n" + std::to_string(id));
      i = fin;
    }
  }
  a.terminer();
}

// A reader that keeps each object's children as the bridge tells them, as a caching client does:
// it applies each event in the order sent, checks that each one is possible (a removed child is
// at the place given, an object told about is one it holds, an added one is new to it), and
// reads a new branch whole when it is added.
struct LecteurEnCache {
  std::map<uint32_t, std::vector<uint32_t>> enfants;  // every object held, with its children
  std::vector<std::string> fautes;

  void lire(const ArbreAccessible& a, uint32_t index) {
    const NoeudAccessible& n = a[index];
    if (enfants.count(n.id)) fautes.push_back("objet ajouté deux fois : " + std::to_string(n.id));
    std::vector<uint32_t>& e = enfants[n.id];
    e.clear();
    for (uint32_t k = 0; k < n.nombre_enfants; ++k) {
      e.push_back(a[a.enfant(n, k)].id);
      lire(a, a.enfant(n, k));
    }
  }
  void oublier(uint32_t id) {
    const auto it = enfants.find(id);
    if (it == enfants.end()) return;
    const std::vector<uint32_t> e = it->second;
    enfants.erase(it);
    for (uint32_t x : e) oublier(x);
  }
  void appliquer(const ArbreAccessible& apres, const EvenementAccessible& e) {
    const std::string quoi = std::to_string(e.id) + " sous " + std::to_string(e.parent) + " en " + std::to_string(e.rang);
    if (e.genre == GenreEvenement::EnfantRetire || e.genre == GenreEvenement::EnfantAjoute) {
      const auto p = enfants.find(e.parent);
      if (p == enfants.end()) {
        fautes.push_back("parent inconnu : " + quoi);
        return;
      }
      std::vector<uint32_t>& liste = p->second;
      if (e.genre == GenreEvenement::EnfantRetire) {
        if (e.rang >= liste.size() || liste[e.rang] != e.id) {
          fautes.push_back("retrait à une mauvaise place : " + quoi);
          return;
        }
        liste.erase(liste.begin() + e.rang);
        oublier(e.id);
      } else {
        if (e.rang > liste.size()) {
          fautes.push_back("ajout au-delà de la liste : " + quoi);
          return;
        }
        liste.insert(liste.begin() + e.rang, e.id);
        const uint32_t j = apres.trouver(e.id);
        if (j == AUCUN_NOEUD) {
          fautes.push_back("ajout d'un objet absent : " + quoi);
          return;
        }
        lire(apres, j);
      }
    } else if (e.id != 0 && !enfants.count(e.id)) {
      fautes.push_back("événement sur un objet que le lecteur n'a pas : " + std::to_string(e.id));
    }
  }
  // The lists kept are exactly those of the tree.
  void comparer(const ArbreAccessible& a) {
    if (enfants.size() != a.taille()) fautes.push_back("objets tenus : " + std::to_string(enfants.size()));
    for (uint32_t i = 0; i < a.taille(); ++i) {
      std::vector<uint32_t> attendu;
      for (uint32_t k = 0; k < a[i].nombre_enfants; ++k) attendu.push_back(a[a.enfant(a[i], k)].id);
      const auto it = enfants.find(a[i].id);
      if (it == enfants.end() || it->second != attendu) fautes.push_back("enfants de " + std::to_string(a[i].id));
    }
  }
};

TEST(Differencier, UnEnsembleCoherentPourChaqueChangement) {
  struct Cas {
    const char* quoi;
    const char* avant;
    const char* apres;
    std::vector<uint32_t> nouveaux;  // the ids whose records are new in `apres` (added or inside one)
  };
  const Cas cas[] = {
      {"rien", "F1[P2[T3 B4] T5]", "F1[P2[T3 B4] T5]", {}},
      {"insertions", "F1[T2 T3]", "F1[T9 T2 T8 T3 T7]", {9, 8, 7}},
      {"retraits", "F1[T2 T3 T4 T5]", "F1[T3 T5]", {}},
      {"retraits et insertions mêlés", "F1[T2 T3 T4 T5 T6]", "F1[T7 T3 T8 T5 T9 T10]", {7, 8, 9, 10}},
      {"un déplacé devant", "F1[T2 T3 T4 T5]", "F1[T5 T2 T3 T4]", {5}},
      {"deux échangés", "F1[T2 T3]", "F1[T3 T2]", {2}},
      {"lignes retriées", "F1[A2[L3[K4] L5[K6] L7[K8]]]", "F1[A2[L7[K8] L5[K6] L3[K4]]]", {5, 6, 3, 4}},
      // The button that becomes its form: the card drawn under the button's own id, the card
      // that stood after it gone.
      {"bouton remplacé à sa place", "F1[P2[T3 T4 B5 G6[T7 T8]]]", "F1[P2[T3 T4 G5[T9 C10 C11 B12]]]", {5, 9, 10, 11, 12}},
      // The frame between: the card drawn beside the button (another id), then in its place.
      {"carte à côté du bouton", "F1[P2[T3 B5 G6[T7]]]", "F1[P2[T3 B5 G15[T9 C10]]]", {15, 9, 10}},
      {"puis la carte à sa place", "F1[P2[T3 B5 G15[T9 C10]]]", "F1[P2[T3 G5[T9 C10]]]", {5, 9, 10}},
      {"enfant passé d'un groupe à l'autre", "F1[G2[B3] G4[T5]]", "F1[G2 G4[T5 B3]]", {3}},
      {"parent remplacé, enfants gardés", "F1[G2[B3 B4] T5]", "F1[P2[B3 B4] T5]", {2, 3, 4}},
      {"branche retirée et branche ajoutée", "F1[G2[G3[B4 B5]] T6]", "F1[T6 G7[G8[B4]]]", {7, 8, 4}},
  };
  for (const Cas& c : cas) {
    ArbreAccessible avant, apres;
    ecrire_arbre(avant, c.avant);
    ecrire_arbre(apres, c.apres);
    std::vector<EvenementAccessible> ev;
    std::vector<uint32_t> origine;
    differencier(avant, apres, ev, &origine);
    LecteurEnCache lecteur;
    lecteur.lire(avant, 0);
    for (const EvenementAccessible& e : ev) lecteur.appliquer(apres, e);
    lecteur.comparer(apres);
    EXPECT_TRUE(lecteur.fautes.empty()) << c.quoi << " : " << ::testing::PrintToString(lecteur.fautes);
    std::vector<uint32_t> nouveaux;
    for (uint32_t j = 0; j < apres.taille(); ++j) {
      if (origine[j] == AUCUN_NOEUD) nouveaux.push_back(apres[j].id);
    }
    std::vector<uint32_t> attendus = c.nouveaux;
    std::sort(nouveaux.begin(), nouveaux.end());
    std::sort(attendus.begin(), attendus.end());
    EXPECT_EQ(nouveaux, attendus) << c.quoi;
  }

  // Published one after the other, a record keeps its generation while it continues; the
  // record that comes back under the same id as another widget has a new one.
  std::vector<std::pair<uint32_t, uint32_t>> generations;  // (id 5's, id 3's)
  definir_recepteur_accessible([&](const ArbreAccessible&, const ArbreAccessible& a, std::span<const EvenementAccessible>) {
    generations.push_back({a.par_id(5)->generation, a.par_id(3)->generation});
  });
  activer_accessibilite(true);
  for (const char* t : {"F1[P2[T3 B5 G6[T7]]]", "F1[P2[T3 B5 G6[T7]]]", "F1[P2[T3 G5[T9 C10]]]"}) {
    ArbreAccessible a;
    ecrire_arbre(a, t);
    publier_arbre(a);
  }
  activer_accessibilite(false);
  definir_recepteur_accessible({});
  ASSERT_EQ(generations.size(), 3u);
  EXPECT_EQ(generations[0], generations[1]);
  EXPECT_NE(generations[2].first, generations[1].first);
  EXPECT_EQ(generations[2].second, generations[1].second);
}

// A tree as `ecrire_arbre` writes it.
std::string texte_arbre(const ArbreAccessible& a, uint32_t i = 0) {
  static const std::map<RoleAccessible, char> lettres = {
      {RoleAccessible::Fenetre, 'F'}, {RoleAccessible::Panneau, 'P'}, {RoleAccessible::Groupe, 'G'},
      {RoleAccessible::Bouton, 'B'},  {RoleAccessible::ChampTexte, 'C'}, {RoleAccessible::Tableau, 'A'},
      {RoleAccessible::Ligne, 'L'},   {RoleAccessible::Cellule, 'K'}, {RoleAccessible::Texte, 'T'},
      {RoleAccessible::Dialogue, 'D'}};
  std::string t = lettres.at(a[i].role) + std::to_string(a[i].id);
  if (a[i].nombre_enfants == 0) return t;
  t += '[';
  for (uint32_t k = 0; k < a[i].nombre_enfants; ++k) t += (k ? " " : "") + texte_arbre(a, a.enfant(a[i], k));
  return t + ']';
}

// A focus gone with what held it, kept from the tree before at its old place, out of view and
// acting on nothing: a reader holding it is told nothing of it (no removal, no addition).
TEST(ArbreAccessible, FocusPartiGardeASaPlace) {
  const struct Cas {
    const char* quoi;
    const char* avant;
    const char* apres;
    uint32_t garde;
    const char* attendu;  // nullptr: not kept
  } cas[] = {
      {"le bouton d'un message fermé", "F1[P2[B3] P4[B5 T6]]", "F1[P2[B3]]", 5, "F1[P2[B3] P4[B5]]"},
      {"à sa place, devant ce qui le suivait", "F1[P2[B3] P6[B7] P4]", "F1[P2[B3] P4]", 7, "F1[P2[B3] P6[B7] P4]"},
      {"la ligne qu'un saut a quittée", "F1[A2[L3[K4[T5] K6] L7[K8]]]", "F1[A2[L7[K8] L9[K10]]]", 4,
       "F1[A2[L3[K4] L7[K8] L9[K10]]]"},
      {"rien de ses ancêtres", "F1[B2]", "F9[T3]", 2, nullptr},
      // A modal window closed: kept, it keeps readers from nothing.
      {"le bouton d'une fenêtre modale fermée", "F1[P2[B3] D4[B5]]", "F1[P2[B3]]", 5, "F1[P2[B3] D4[B5]]"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    ArbreAccessible avant, apres;
    ecrire_arbre(avant, c.avant);
    for (uint32_t i = 0; i < avant.taille(); ++i) {
      avant.noeud(i).etats = etat_accessible::Visible |
                             (avant[i].role == RoleAccessible::Dialogue ? etat_accessible::Modal : 0u);
      avant.noeud(i).actions = bit_action(GenreAction::Appuyer);
    }
    avant.terminer();
    ecrire_arbre(apres, c.apres);
    const std::string sans = texte_arbre(apres);
    std::set<uint32_t> deja;
    for (const NoeudAccessible& x : apres.noeuds()) deja.insert(x.id);
    const bool garde = apres.greffer(avant, c.garde);
    apres.terminer();
    ASSERT_EQ(garde, c.attendu != nullptr);
    EXPECT_EQ(texte_arbre(apres), c.attendu ? c.attendu : sans);
    if (!garde) continue;
    // Said as what it is, with what came with it: gone, disabled, out of view, acting on nothing.
    namespace e = etat_accessible;
    for (const NoeudAccessible& x : apres.noeuds()) {
      const uint32_t attendus = deja.contains(x.id) ? 0u : e::Parti | e::Desactive;
      EXPECT_EQ(x.etats & (e::Parti | e::Desactive | e::Visible), attendus) << x.id;
    }
    const NoeudAccessible* n = apres.par_id(c.garde);
    EXPECT_EQ(apres.modal(), AUCUN_NOEUD);
    EXPECT_EQ(n->actions, 0u);
    EXPECT_EQ(apres.nom(*n), avant.nom(*avant.par_id(c.garde)));
    // Told as it was kept: the reader holds it and all around it still.
    std::vector<EvenementAccessible> ev;
    differencier(avant, apres, ev);
    LecteurEnCache lecteur;
    lecteur.lire(avant, 0);
    for (const EvenementAccessible& e : ev) {
      lecteur.appliquer(apres, e);
      if (e.genre == GenreEvenement::EnfantRetire) {
        EXPECT_FALSE(avant.dans(avant.trouver(c.garde), avant.trouver(e.id)));
      }
    }
    EXPECT_TRUE(lecteur.enfants.contains(c.garde));
    lecteur.comparer(apres);
    EXPECT_TRUE(lecteur.fautes.empty()) << ::testing::PrintToString(lecteur.fautes);
  }
}

// The focus of what a cell holds is the cell's for ATK, which gives it as its one selected child:
// readers take the focus to that child and say the row's number for it, and their where-am-I,
// which reads what has the focus state itself, goes up to the cell (through a row that is more
// than layout: selectable) and says its column's header, its row and column. A move from cell to
// cell is told on the cells.
TEST(SignauxAtk, LeFocusDeCeQuUneCelluleTientEstSurLaCellule) {
  ArbreAccessible avant, apres;
  ecrire_arbre(avant, "F1[A2[L3[K4[N5] K6[N7]] L8[K9[T10]]]]");
  avant.definir_focus(5);
  avant.terminer();
  ecrire_arbre(apres, "F1[A2[L3[K4[N5] K6[N7]] L8[K9[T10]]]]");
  apres.definir_focus(7);
  apres.terminer();
  namespace e = etat_accessible;
  EXPECT_EQ(focus_atk(apres, 7), 6u);
  EXPECT_EQ(focus_atk(apres, 10), 10u);
  EXPECT_EQ(contenu_choisi(apres, *apres.par_id(6)), apres.trouver(7));
  EXPECT_EQ(contenu_choisi(apres, *apres.par_id(9)), AUCUN_NOEUD);
  EXPECT_TRUE(etats_atk(apres, *apres.par_id(6)) & e::Focalise);
  EXPECT_FALSE(etats_atk(apres, *apres.par_id(7)) & e::Focalise);
  EXPECT_TRUE(etats_atk(apres, *apres.par_id(7)) & e::Selectionne);
  EXPECT_TRUE(etats_atk(apres, *apres.par_id(3)) & e::Selectionnable);
  EXPECT_FALSE(etats_atk(apres, *apres.par_id(8)) & e::Selectionnable);
  std::vector<EvenementAccessible> ev;
  differencier(avant, apres, ev);
  MemoireSignaux memoire;
  std::vector<SignalAtk> signaux;
  signaux_atk(avant, apres, ev, [](uint32_t) { return true; }, memoire, signaux);
  std::vector<std::pair<uint32_t, bool>> focus;  // (the object, gained)
  for (const SignalAtk& s : signaux) {
    if (s.genre == GenreSignal::Focus) focus.push_back({s.id, true});
    if (s.genre == GenreSignal::Etat && s.etat == e::Focalise) focus.push_back({s.id, s.actif});
  }
  EXPECT_EQ(focus, (std::vector<std::pair<uint32_t, bool>>{{4, false}, {6, true}}));
}

// A field's text changed: the characters removed and inserted between the common start and
// end, counted in characters (not bytes); a code field tells nothing.
TEST(Differencier, TexteRetireEtInsere) {
  struct Cas {
    RoleAccessible role;
    std::string_view avant, apres;
    std::vector<std::pair<GenreEvenement, std::pair<uint32_t, uint32_t>>> attendus;  // genre, (début, nombre)
  };
  using G = GenreEvenement;
  const Cas cas[] = {
      // Everything selected and a key pressed: the whole text replaced by the character typed.
      {RoleAccessible::ChampTexte, "MSS Essai", " ", {{G::TexteRetire, {0, 9}}, {G::TexteInsere, {0, 1}}}},
      {RoleAccessible::ChampTexte, "Zoé", "Zoé!", {{G::TexteInsere, {3, 1}}}},
      {RoleAccessible::ChampTexte, "Élodie", "Éodie", {{G::TexteRetire, {1, 1}}}},
      {RoleAccessible::ChampTexte, "été", "éte", {{G::TexteRetire, {2, 1}}, {G::TexteInsere, {2, 1}}}},
      {RoleAccessible::ChampTexte, "", "70", {{G::TexteInsere, {0, 2}}}},
      {RoleAccessible::ChampCode, "", "", {}},
  };
  for (const Cas& c : cas) {
    ArbreAccessible a, b;
    for (auto [arbre, valeur] : {std::pair{&a, c.avant}, std::pair{&b, c.apres}}) {
      arbre->vider();
      const uint32_t f = arbre->ajouter(modele(RoleAccessible::Fenetre, 1), AUCUN_NOEUD, "f");
      arbre->ajouter(modele(c.role, 4), f, "Nom", {}, valeur);
      arbre->terminer();
    }
    std::vector<EvenementAccessible> ev;
    differencier(a, b, ev);
    std::vector<std::pair<GenreEvenement, std::pair<uint32_t, uint32_t>>> vus;
    for (const EvenementAccessible& e : ev) {
      if (e.genre == G::TexteRetire || e.genre == G::TexteInsere) vus.push_back({e.genre, {e.debut, e.nombre}});
    }
    EXPECT_EQ(vus, c.attendus) << c.avant << " → " << c.apres;
  }
}

// The caret and selection of the focused field, the announcement of a new message, and a modal
// window that keeps requests from what lies behind it.
TEST(ArbreAccessible, CurseurAnnonceEtFenetreModale) {
  // Window (1): a field (4), a code field (5), the message bar (8) holding its text, and, in
  // variant `modale`, a modal window (20) with its button (21).
  const auto construire_arbre = [](ArbreAccessible& a, std::string_view message, bool modale, CurseurTexte c) {
    a.vider();
    const uint32_t f = a.ajouter(modele(RoleAccessible::Fenetre, 1), AUCUN_NOEUD, "f");
    NoeudAccessible champ = modele(RoleAccessible::ChampTexte, 4);
    champ.actions = bit_action(GenreAction::Focaliser) | bit_action(GenreAction::SaisirTexte);
    a.ajouter(champ, f, "Nom", {}, "MSS Essai");
    NoeudAccessible code = modele(RoleAccessible::ChampCode, 5);
    code.actions = champ.actions;
    a.ajouter(code, f, "Code");
    NoeudAccessible bouton = modele(RoleAccessible::Bouton, 6);
    bouton.actions = bit_action(GenreAction::Appuyer);
    a.ajouter(bouton, f, "À faire");
    if (!message.empty()) {
      const uint32_t barre = a.ajouter(modele(RoleAccessible::BarreMessage, 8), f, "Message");
      a.ajouter(bouton, barre, "Fermer");
      a.ajouter(modele(RoleAccessible::Texte, 9), barre, message);
    }
    if (modale) {
      const uint32_t d = a.ajouter(modele(RoleAccessible::Dialogue, 20, etat_accessible::Modal), f, "Fermer sans enregistrer ?");
      NoeudAccessible oui = bouton;
      oui.id = 21;
      a.ajouter(oui, d, "Fermer sans enregistrer");
    }
    a.definir_focus(c.id);
    a.definir_curseur(c);
    a.terminer();
  };
  ArbreAccessible a, b;
  std::vector<EvenementAccessible> ev;
  const auto genres = [&] {
    std::vector<GenreEvenement> g;
    for (const EvenementAccessible& e : ev) g.push_back(e.genre);
    return g;
  };
  using G = GenreEvenement;

  // Tab into the filled field: the caret and the whole text selected are told.
  construire_arbre(a, {}, false, {});
  construire_arbre(b, {}, false, {4, 9, 0, 9});
  differencier(a, b, ev);
  EXPECT_EQ(genres(), (std::vector<G>{G::Focus, G::CurseurDeplace, G::SelectionChangee}));
  EXPECT_EQ(ev[1].debut, 9u);
  const CurseurTexte c = b.curseur(*b.par_id(4));
  EXPECT_EQ(std::tie(c.curseur, c.debut, c.fin), std::make_tuple(9, 0, 9));
  // A field without the focus: caret at its start, nothing selected.
  construire_arbre(a, {}, false, {});
  EXPECT_EQ(a.curseur(*a.par_id(4)).curseur, 0);

  // The code field never has a caret nor a selection, even said focused with one.
  construire_arbre(b, {}, false, {5, 3, 0, 3});
  const CurseurTexte k = b.curseur(*b.par_id(5));
  EXPECT_EQ(std::tie(k.curseur, k.debut, k.fin), std::make_tuple(0, 0, 0));
  EXPECT_EQ(b.curseur_focus().id, 0u);
  construire_arbre(a, {}, false, {});
  differencier(a, b, ev);
  EXPECT_EQ(genres(), (std::vector<G>{G::Focus}));
  EXPECT_FALSE(demander_curseur(b, 5, 0, 0));

  // A message: told when the bar appears, and at each new text; not when it stays the same.
  construire_arbre(a, {}, false, {});
  construire_arbre(b, "Enregistré.", false, {});
  differencier(a, b, ev);
  EXPECT_EQ(ev.back().genre, G::Annonce);
  EXPECT_EQ(ev.back().id, 8u);
  EXPECT_EQ(b.texte_annonce(*b.par_id(8)), "Enregistré.");
  construire_arbre(a, "Enregistré.", false, {});
  differencier(a, b, ev);
  EXPECT_TRUE(ev.empty());
  construire_arbre(b, "Séance du 06/03/2026 enregistrée.", false, {});
  differencier(a, b, ev);
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.back().genre, G::Annonce);

  // A modal window open: what lies behind it refuses every request, its own controls take them.
  construire_arbre(a, "Enregistré.", true, {});
  EXPECT_EQ(a.modal(), a.trouver(20));
  EXPECT_FALSE(demander_action(a, 6, GenreAction::Appuyer));
  EXPECT_FALSE(demander_action(a, 4, GenreAction::SaisirTexte, "x"));
  EXPECT_FALSE(demander_action(a, 6, GenreAction::Defiler));
  EXPECT_FALSE(demander_curseur(a, 4, 0, 0));
  EXPECT_TRUE(demander_action(a, 21, GenreAction::Appuyer));
  construire_arbre(a, "Enregistré.", false, {});
  EXPECT_TRUE(demander_action(a, 6, GenreAction::Appuyer));
  EXPECT_TRUE(demander_curseur(a, 4, 0, 9));
  EXPECT_FALSE(demander_curseur(a, 4, 0, 10));  // beyond its text
  while (actions_en_attente()) (void)prendre_actions_de_la_trame();
  (void)prendre_actions_de_la_trame();  // the requests queued here dropped
}

// ---- The records of the application's frames ------------------------------------------------

// Characters no text of the program holds: seen in a record, they would come from the code.
constexpr std::string_view CODE = "þð¤¶ßæ¥\u00a7";

bool contient_un_caractere_du_code(std::string_view t) {
  for (std::size_t i = 0; i < CODE.size();) {
    const std::size_t n = (static_cast<unsigned char>(CODE[i]) >= 0xC0) ? 2 : 1;
    if (t.find(CODE.substr(i, n)) != std::string_view::npos) return true;
    i += n;
  }
  return false;
}

// The records of the last frame, read as a reader reads them.
struct Lecture {
  const ArbreAccessible& a = arbre_publie();

  std::vector<const NoeudAccessible*> tous(RoleAccessible role) const {
    std::vector<const NoeudAccessible*> r;
    for (const NoeudAccessible& n : a.noeuds()) {
      if (n.role == role) r.push_back(&n);
    }
    return r;
  }
  const NoeudAccessible* trouver(RoleAccessible role, std::string_view nom) const {
    for (const NoeudAccessible& n : a.noeuds()) {
      if (n.role == role && a.nom(n) == nom) return &n;
    }
    return nullptr;
  }
  // The closest enclosing record of a role.
  const NoeudAccessible* dans(const NoeudAccessible& n, RoleAccessible role) const {
    for (uint32_t p = n.parent; p != AUCUN_NOEUD; p = a[p].parent) {
      if (a[p].role == role) return &a[p];
    }
    return nullptr;
  }
  bool fuite() const {
    for (const NoeudAccessible& n : a.noeuds()) {
      if (contient_un_caractere_du_code(a.nom(n)) || contient_un_caractere_du_code(a.description(n)) ||
          contient_un_caractere_du_code(a.valeur(n)))
        return true;
    }
    return false;
  }
};

// The application's frames with a reader listening.
class Accessibilite : public BancEcrans {
 protected:
  void SetUp() override {
    BancEcrans::SetUp();
    activer_accessibilite(true);
    definir_recepteur_accessible([this](const ArbreAccessible&, const ArbreAccessible&,
                                        std::span<const EvenementAccessible> e) {
      evenements.insert(evenements.end(), e.begin(), e.end());
    });
  }
  void TearDown() override {
    definir_recepteur_accessible({});
    activer_accessibilite(false);
    BancEcrans::TearDown();
  }

  std::vector<EvenementAccessible> evenements;

  // A reader's request on the record of that role and name, then the frames of an input.
  bool demander(RoleAccessible role, std::string_view nom, GenreAction g, std::string_view texte = {}) {
    const NoeudAccessible* n = Lecture{}.trouver(role, nom);
    if (n == nullptr) {
      ADD_FAILURE() << "« " << nom << " » introuvable";
      return false;
    }
    const bool pris = demander_action(n->id, g, texte);
    trames_d_une_entree();
    return pris;
  }
};

TEST_F(Accessibilite, EcranOuvertureLuParRolesEtNoms) {
  trame(2);
  const Lecture l;
  ASSERT_NE(l.a.racine(), nullptr);
  EXPECT_EQ(l.a.racine()->role, RoleAccessible::Fenetre);
  EXPECT_EQ(l.a.nom(*l.a.racine()), "Dozar Kavel — Aucun dossier ouvert");
  for (const char* panneau : {"Navigation", "Dossier", "Ouvrir le suivi"}) {
    const NoeudAccessible* p = l.trouver(RoleAccessible::Panneau, panneau);
    ASSERT_NE(p, nullptr) << panneau;
    EXPECT_EQ(l.a[p->parent].role, RoleAccessible::Fenetre) << panneau;
  }
  const NoeudAccessible* titre = l.trouver(RoleAccessible::Titre, "Ouvrir le suivi");
  ASSERT_NE(titre, nullptr);
  EXPECT_EQ(titre->niveau, 1);
  // The navigation's entries: one list, its lines the screens (a screen's own tabs stay tabs).
  const NoeudAccessible* parametres = l.trouver(RoleAccessible::ElementListe, "Paramètres");
  ASSERT_NE(parametres, nullptr);
  EXPECT_EQ(l.a[parametres->parent].role, RoleAccessible::Liste);
  EXPECT_EQ(l.trouver(RoleAccessible::Onglet, "Paramètres"), nullptr);

  // The new-dossier form: a card holding its fields, each named by the label beside it (the
  // label is not read a second time), and its button.
  const NoeudAccessible* nom = l.trouver(RoleAccessible::ChampTexte, "Nom de la structure");
  const NoeudAccessible* code = l.trouver(RoleAccessible::ChampCode, "Code de la structure");
  const NoeudAccessible* seconde = l.trouver(RoleAccessible::ChampCode, "Code, une seconde fois");
  const NoeudAccessible* creer = l.trouver(RoleAccessible::Bouton, "Créer le dossier…");
  for (const NoeudAccessible* n : {nom, code, seconde, creer}) {
    ASSERT_NE(n, nullptr);
    const NoeudAccessible* carte = l.dans(*n, RoleAccessible::Groupe);
    ASSERT_NE(carte, nullptr);
    EXPECT_EQ(l.a.nom(*carte), "Créer un dossier de suivi");
  }
  EXPECT_EQ(l.trouver(RoleAccessible::Texte, "Nom de la structure"), nullptr);
  // Its example is no description nor value: a hint of its own, said as an example.
  EXPECT_EQ(l.a.indice(*nom), "exemple : Maison Sport-Santé de …");
  EXPECT_EQ(l.a.description(*nom), "");
  EXPECT_EQ(l.a.valeur(*nom), "");
  EXPECT_TRUE(code->actions & bit_action(GenreAction::SaisirTexte));
  EXPECT_TRUE(creer->actions & bit_action(GenreAction::Appuyer));
  EXPECT_NE(l.trouver(RoleAccessible::Titre, "Protection des données"), nullptr);
  // Each record is where the widget is drawn: the button below the fields.
  EXPECT_GT(creer->y, nom->y);
  EXPECT_GT(nom->largeur, 0.f);
  EXPECT_TRUE(nom->etats & etat_accessible::Visible);
}

TEST_F(Accessibilite, DemandesDuLecteurCommeSaisiesEtClics) {
  trame(2);
  // Typed text and a click, as a reader asks for them: the form gets them as if typed.
  const uint64_t avant = appli.derniere_activite;
  systeme += 10'000'000;
  EXPECT_TRUE(demander(RoleAccessible::ChampTexte, "Nom de la structure", GenreAction::SaisirTexte, "Maison du Lac"));
  EXPECT_GT(appli.derniere_activite, avant);  // a reader's request is use of the program
  EXPECT_EQ(appli.ouverture.nom_structure, "Maison du Lac");
  EXPECT_EQ(Lecture{}.a.valeur(*Lecture{}.trouver(RoleAccessible::ChampTexte, "Nom de la structure")), "Maison du Lac");
  EXPECT_TRUE(demander(RoleAccessible::ChampCode, "Code de la structure", GenreAction::SaisirTexte, CODE));
  EXPECT_TRUE(demander(RoleAccessible::ChampCode, "Code, une seconde fois", GenreAction::SaisirTexte, CODE));
  EXPECT_EQ(appli.ouverture.nouveau_code.view(), CODE);
  EXPECT_EQ(appli.ouverture.confirmation_code.view(), CODE);
  EXPECT_FALSE(Lecture{}.fuite());

  const fs::path p = racine / "Lac.kvld";
  repondre(p);
  EXPECT_TRUE(demander(RoleAccessible::Bouton, "Créer le dossier…", GenreAction::Appuyer));
  ASSERT_TRUE(appli.dossier_ouvert);
  EXPECT_EQ(nom_dans(p, CODE), "Maison du Lac");
  trame();
  const Lecture l;
  EXPECT_EQ(l.a.nom(*l.a.racine()), "Dozar Kavel — Lac.kvld");
  // A new dossier opens on its persons: their entry is the navigation list's selected line.
  const NoeudAccessible* personnes = l.trouver(RoleAccessible::ElementListe, "Bénéficiaires");
  const NoeudAccessible* a_faire = l.trouver(RoleAccessible::ElementListe, "À faire");
  ASSERT_NE(personnes, nullptr);
  ASSERT_NE(a_faire, nullptr);
  EXPECT_TRUE(personnes->etats & etat_accessible::Selectionne);
  EXPECT_FALSE(a_faire->etats & etat_accessible::Selectionne);
  EXPECT_FALSE(l.fuite());
  for (const EvenementAccessible& e : evenements) {
    if (const NoeudAccessible* n = l.a.par_id(e.id)) {
      EXPECT_FALSE(contient_un_caractere_du_code(l.a.nom(*n)));
    }
  }

  // A request for a record the frame no longer has is refused.
  EXPECT_FALSE(demander_action(0x1234567u, GenreAction::Appuyer));
}

// A reader's requests made between two frames apply in the order it made them: the focus ends
// where the last one put it, whichever control the frame draws first (a text set in a field, then
// the focus put on a button after it, or the reverse), and the key pressed next acts there.
TEST_F(Accessibilite, LesDemandesDUneTrameSAppliquentDansLOrdreDuLecteur) {
  trame(2);
  const auto id_de = [](RoleAccessible role, std::string_view nom) {
    const NoeudAccessible* n = Lecture{}.trouver(role, nom);
    return n ? n->id : 0u;
  };
  const uint32_t nom = id_de(RoleAccessible::ChampTexte, "Nom de la structure");
  const uint32_t creer = id_de(RoleAccessible::Bouton, "Créer le dossier…");
  ASSERT_NE(nom, 0u);
  ASSERT_NE(creer, 0u);
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Créer le dossier…", GenreAction::Focaliser));
  ASSERT_EQ(arbre_publie().focus(), creer);

  ASSERT_TRUE(demander_action(nom, GenreAction::SaisirTexte, ""));
  ASSERT_TRUE(demander_action(creer, GenreAction::Focaliser));
  trames_d_une_entree();
  EXPECT_EQ(arbre_publie().focus(), creer) << "le texte mis dans le champ, puis le focus sur le bouton";
  banc.appuyer(GLFW_KEY_KP_ENTER);
  trames_d_une_entree();
  EXPECT_NE(banc.texte().find("Indiquez le nom de la structure."), std::string::npos) << banc.texte();

  ASSERT_TRUE(demander_action(creer, GenreAction::Focaliser));
  ASSERT_TRUE(demander_action(nom, GenreAction::SaisirTexte, "Lac"));
  trames_d_une_entree();
  EXPECT_EQ(arbre_publie().focus(), nom) << "le focus sur le bouton, puis le texte mis dans le champ";
  ASSERT_NE(Lecture{}.a.par_id(nom), nullptr);
  EXPECT_EQ(Lecture{}.a.valeur(*Lecture{}.a.par_id(nom)), "Lac");
}

TEST_F(Accessibilite, FocusParLeLecteurPuisTab) {
  trame(2);
  EXPECT_TRUE(demander(RoleAccessible::ChampTexte, "Nom de la structure", GenreAction::Focaliser));
  trame();
  const NoeudAccessible* nom = Lecture{}.trouver(RoleAccessible::ChampTexte, "Nom de la structure");
  ASSERT_NE(nom, nullptr);
  EXPECT_EQ(arbre_publie().focus(), nom->id);
  EXPECT_TRUE(nom->etats & etat_accessible::Focalise);

  // Tab moves the focus to the next field; the move is told with the field's name.
  for (const char* suivant : {"Code de la structure", "Code, une seconde fois"}) {
    evenements.clear();
    banc.appuyer(GLFW_KEY_TAB);
    trames_d_une_entree();
    const NoeudAccessible* n = Lecture{}.trouver(RoleAccessible::ChampCode, suivant);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(arbre_publie().focus(), n->id) << suivant;
    const bool dit = std::any_of(evenements.begin(), evenements.end(), [&](const EvenementAccessible& e) {
      return e.genre == GenreEvenement::Focus && e.id == n->id;
    });
    EXPECT_TRUE(dit) << suivant;
  }
}

TEST_F(Accessibilite, VerrouilleSeulsLeChampEtLeBoutonDuVerrou) {
  ouvrir(poser("Centre.kvld", "Centre", CODE), CODE);
  trame(2);
  const NoeudAccessible* verrouiller = Lecture{}.trouver(RoleAccessible::Bouton, "Verrouiller");
  ASSERT_NE(verrouiller, nullptr);
  const uint32_t id_fermer = Lecture{}.trouver(RoleAccessible::Bouton, "Fermer le dossier")->id;
  EXPECT_TRUE(demander(RoleAccessible::Bouton, "Verrouiller", GenreAction::Appuyer));
  ASSERT_TRUE(appli.verrouille);

  // Only the field and the button of the lock screen act.
  std::vector<std::string> actifs;
  const Lecture l;
  for (const NoeudAccessible& n : l.a.noeuds()) {
    if (n.actions != 0) actifs.push_back(std::string(l.a.nom(n)));
  }
  EXPECT_EQ(actifs, (std::vector<std::string>{"Code de la structure", "Déverrouiller"}));
  EXPECT_TRUE(l.a.verrouille());
  EXPECT_FALSE(demander_action(id_fermer, GenreAction::Appuyer));
  EXPECT_FALSE(demander_action(l.trouver(RoleAccessible::Titre, "Dossier verrouillé")->id, GenreAction::Appuyer));
  trame(2);
  EXPECT_TRUE(appli.verrouille);
  EXPECT_TRUE(appli.dossier_ouvert);

  // A wrong code, then the right one, typed by the reader; the activity does not move while
  // locked, unlocking sets it.
  EXPECT_TRUE(demander(RoleAccessible::ChampCode, "Code de la structure", GenreAction::SaisirTexte, "mauvais-code"));
  EXPECT_TRUE(demander(RoleAccessible::Bouton, "Déverrouiller", GenreAction::Appuyer));
  EXPECT_TRUE(appli.verrouille);
  EXPECT_EQ(appli.erreur_deverrouillage, "Code incorrect.");
  EXPECT_TRUE(demander(RoleAccessible::ChampCode, "Code de la structure", GenreAction::SaisirTexte, CODE));
  EXPECT_FALSE(Lecture{}.fuite());
  EXPECT_TRUE(demander(RoleAccessible::Bouton, "Déverrouiller", GenreAction::Appuyer));
  EXPECT_FALSE(appli.verrouille);
  EXPECT_FALSE(Lecture{}.fuite());
}

// A multi-line area (drawn wrapped at rest by the kit): told as a multi-line field named by its
// label, its hint apart from its text, and a text set by a reader is taken as typed.
TEST_F(Accessibilite, ZoneMultiligneDecriteEtEcriteParLeLecteur) {
  ouvrir(poser("Centre.kvld", "Centre", CODE), CODE);
  appli.ecran = Ecran::Rapport;
  trame(2);
  const std::string_view indice = "Nouveau créneau, partenariat, événement… Pas de nom de personne.";
  const NoeudAccessible* zone = nullptr;
  for (const NoeudAccessible& n : Lecture{}.a.noeuds()) {
    if (n.role == RoleAccessible::ChampTexte && Lecture{}.a.indice(n) == indice) zone = &n;
  }
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(Lecture{}.a.nom(*zone).starts_with("Faits marquants de ")) << Lecture{}.a.nom(*zone);
  EXPECT_TRUE(zone->etats & etat_accessible::MultiLigne);
  const uint32_t id = zone->id;
  ASSERT_TRUE(demander_action(id, GenreAction::SaisirTexte, "Fête du sport au lac"));
  trames_d_une_entree();
  ASSERT_EQ(appli.dossier.faits_marquants.size(), 1u);
  EXPECT_EQ(appli.dossier.faits_marquants.begin()->second, "Fête du sport au lac");
  ASSERT_NE(Lecture{}.a.par_id(id), nullptr);
  EXPECT_EQ(Lecture{}.a.valeur(*Lecture{}.a.par_id(id)), "Fête du sport au lac");
}

// A field read as a reader reads it: its text as its value (the hint stays apart),
// its caret and selection while typed, where each character is drawn; a reader places the
// caret and selects. A code field shows none of it.
TEST_F(Accessibilite, ChampLuAvecCurseurSelectionEtCaracteres) {
  trame(2);
  EXPECT_TRUE(demander(RoleAccessible::ChampTexte, "Nom de la structure", GenreAction::Focaliser));
  banc.taper("Lac été");
  trames_d_une_entree();
  const NoeudAccessible* nom = Lecture{}.trouver(RoleAccessible::ChampTexte, "Nom de la structure");
  ASSERT_NE(nom, nullptr);
  const ArbreAccessible& a = arbre_publie();
  EXPECT_EQ(a.valeur(*nom), "Lac été");
  EXPECT_EQ(a.indice(*nom), "exemple : Maison Sport-Santé de …");
  CurseurTexte c = a.curseur(*nom);
  EXPECT_EQ(std::tie(c.curseur, c.debut, c.fin), std::make_tuple(7, 7, 7));
  const bool insere = std::any_of(evenements.begin(), evenements.end(), [&](const EvenementAccessible& e) {
    return e.genre == GenreEvenement::TexteInsere && e.id == nom->id;
  });
  EXPECT_TRUE(insere);
  // One place per character, left to right on one line, inside the field.
  const DispositionTexte* d = a.disposition(*nom);
  ASSERT_NE(d, nullptr);
  const auto g = a.glyphes(*d);
  ASSERT_EQ(g.size(), 7u);
  for (std::size_t i = 1; i < g.size(); ++i) EXPECT_GT(g[i].x, g[i - 1].x);
  EXPECT_GE(g[0].x, nom->x);
  EXPECT_LE(g[6].x + g[6].largeur, nom->x + nom->largeur);
  EXPECT_EQ(g[0].y, g[6].y);

  // The reader selects "été" (characters 4 to 7): the caret at its end.
  const uint32_t id = nom->id;
  evenements.clear();
  ASSERT_TRUE(demander_curseur(arbre_publie(), id, 4, 7));
  trames_d_une_entree();
  c = arbre_publie().curseur(*arbre_publie().par_id(id));
  EXPECT_EQ(std::tie(c.curseur, c.debut, c.fin), std::make_tuple(7, 4, 7));
  EXPECT_TRUE(std::any_of(evenements.begin(), evenements.end(),
                          [](const EvenementAccessible& e) { return e.genre == GenreEvenement::SelectionChangee; }));
  // Typed over the selection: the selected text replaced.
  banc.taper("x");
  trames_d_une_entree();
  EXPECT_EQ(appli.ouverture.nom_structure, "Lac x");

  // The code field, focused and typed into: no caret, no selection, no character, no event.
  evenements.clear();
  banc.appuyer(GLFW_KEY_TAB);
  trames_d_une_entree();
  banc.taper(CODE);
  trames_d_une_entree();
  const NoeudAccessible* code = Lecture{}.trouver(RoleAccessible::ChampCode, "Code de la structure");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(arbre_publie().focus(), code->id);
  EXPECT_EQ(appli.ouverture.nouveau_code.view(), CODE);
  EXPECT_EQ(arbre_publie().curseur_focus().id, 0u);
  c = arbre_publie().curseur(*code);
  EXPECT_EQ(std::tie(c.curseur, c.debut, c.fin), std::make_tuple(0, 0, 0));
  EXPECT_EQ(arbre_publie().disposition(*code), nullptr);
  for (const EvenementAccessible& e : evenements) {
    EXPECT_FALSE(e.id == code->id && e.genre != GenreEvenement::Focus && e.genre != GenreEvenement::EtatChange)
        << static_cast<int>(e.genre);
  }
  EXPECT_FALSE(demander_curseur(arbre_publie(), code->id, 0, 0));
  EXPECT_FALSE(Lecture{}.fuite());
}

// A message of the message bar is announced; a modal window keeps the reader from the screen
// behind it as it keeps the mouse.
TEST_F(Accessibilite, MessageAnnonceEtFenetreModaleBloquante) {
  ouvrir(poser("Centre.kvld", "Centre", CODE), CODE);
  trame(2);
  evenements.clear();
  appli.avis = Avis{Avis::Info, "Séance du 06/03/2026 enregistrée."};
  trame(2);
  const NoeudAccessible* barre = nullptr;
  for (const EvenementAccessible& e : evenements) {
    if (e.genre == GenreEvenement::Annonce) barre = arbre_publie().par_id(e.id);
  }
  ASSERT_NE(barre, nullptr);
  EXPECT_EQ(barre->role, RoleAccessible::BarreMessage);
  EXPECT_EQ(arbre_publie().texte_annonce(*barre), "Séance du 06/03/2026 enregistrée.");

  // A change not saved, then "Fermer le dossier": the confirmation opens.
  appli.dossier.structure.nom = "Centre modifié";
  trame(2);
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Fermer le dossier", GenreAction::Appuyer));
  trame(2);
  ASSERT_TRUE(appli.confirmation.has_value());
  const Lecture l;
  ASSERT_NE(l.a.modal(), AUCUN_NOEUD);
  const NoeudAccessible* a_faire = l.trouver(RoleAccessible::ElementListe, "Bilans");
  ASSERT_NE(a_faire, nullptr);
  const Ecran avant = appli.ecran;
  EXPECT_FALSE(demander_action(a_faire->id, GenreAction::Appuyer));
  trame(2);
  EXPECT_EQ(appli.ecran, avant);
  EXPECT_TRUE(appli.confirmation.has_value());
  // Inside the window, its buttons act.
  std::vector<std::string> actifs;
  for (uint32_t i = 0; i < l.a.taille(); ++i) {
    if (l.a[i].actions != 0 && l.a.dans(i, l.a.modal())) actifs.push_back(std::string(l.a.nom(l.a[i])));
  }
  EXPECT_FALSE(actifs.empty());
}

// The message's "Fermer" pressed: the message bar goes, the focus goes back to the screen. The
// button a reader still holds is not removed under it: it stays in the tree, out of view and
// acting on nothing, a few seconds (then it goes), and never into the tree of a locked dossier.
TEST_F(Accessibilite, UnFocusPartiAvecCeQuiLeTenaitResteUnMoment) {
  ouvrir(poser("Centre.kvld", "Centre", CODE), CODE);
  trame(2);
  appli.avis = Avis{Avis::Info, "Dossier enregistré."};
  trames_d_une_entree();
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Fermer", GenreAction::Focaliser));
  const uint32_t fermer = arbre_publie().focus();
  ASSERT_EQ(Lecture{}.trouver(RoleAccessible::Bouton, "Fermer")->id, fermer);
  std::set<uint32_t> chaine;  // the button and what holds it, up to the window
  for (uint32_t i = arbre_publie().trouver(fermer); i != AUCUN_NOEUD; i = arbre_publie()[i].parent)
    chaine.insert(arbre_publie()[i].id);
  evenements.clear();
  banc.appuyer(GLFW_KEY_ENTER);
  trames_d_une_entree();
  trame(4);
  ASSERT_FALSE(appli.avis);
  ASSERT_NE(arbre_publie().focus(), fermer);
  for (const EvenementAccessible& e : evenements)
    EXPECT_FALSE(e.genre == GenreEvenement::EnfantRetire && chaine.contains(e.id)) << "retiré : " << e.id;
  const NoeudAccessible* garde = arbre_publie().par_id(fermer);
  ASSERT_NE(garde, nullptr);
  EXPECT_EQ(garde->etats & etat_accessible::Visible, 0u);
  EXPECT_FALSE(demander_action(fermer, GenreAction::Appuyer));
  // Gone after a few seconds (frames of 1/60 s).
  trame(330);
  EXPECT_EQ(arbre_publie().par_id(fermer), nullptr);
  // The same when the message is taken away while its "Fermer" has the focus.
  appli.avis = Avis{Avis::Info, "Dossier enregistré."};
  trames_d_une_entree();
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Fermer", GenreAction::Focaliser));
  appli.avis.reset();
  trame(4);
  ASSERT_NE(arbre_publie().par_id(fermer), nullptr);
  EXPECT_NE(arbre_publie().focus(), fermer);
  trame(330);
  EXPECT_EQ(arbre_publie().par_id(fermer), nullptr);
  // Locked meanwhile: gone at once.
  appli.avis = Avis{Avis::Info, "Dossier enregistré."};
  trames_d_une_entree();
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Fermer", GenreAction::Focaliser));
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Verrouiller", GenreAction::Appuyer));
  trame(4);
  ASSERT_TRUE(arbre_publie().verrouille());
  EXPECT_EQ(arbre_publie().par_id(fermer), nullptr);
}

// A focused button no longer drawn, the toolkit keeping its id as its focus: nothing has the focus
// for readers, and the button is kept a few seconds only, out of view.
TEST(FocusParti, GardeUnMomentMemeSiLaBoiteAOutilsLeTientEncore) {
  activer_accessibilite(true);
  {
    Banc banc;
    bool montre = true;
    ImGuiID id = 0;
    const auto trame = [&] {
      banc.trame([&] {
        debut_trame_accessible();
        // (The toolkit's own button, recorded by hand: the kit's keyboard would move the focus.)
        dessiner_dans_fenetre("##essai", [&] {
          if (!montre) return;
          id = ImGui::GetID("Fermer");
          if (ImGui::GetFrameCount() < 3) ImGui::SetKeyboardFocusHere();
          ImGui::Button("Fermer");
          ElementAccessible e;
          e.role = RoleAccessible::Bouton;
          e.id = id;
          e.nom = "Fermer";
          e.etats = etat_accessible::Focalisable;
          noter_accessible(e);
        });
        fin_trame_accessible();
      });
    };
    for (int i = 0; i < 4; ++i) trame();
    ASSERT_EQ(arbre_publie().focus(), id);
    montre = false;
    trame();
    ASSERT_EQ(GImGui->NavId, id);  // (what the toolkit still holds)
    EXPECT_EQ(arbre_publie().focus(), 0u);
    ASSERT_NE(arbre_publie().par_id(id), nullptr);
    for (int i = 0; i < 330; ++i) trame();
    EXPECT_EQ(arbre_publie().par_id(id), nullptr);
  }
  activer_accessibilite(false);
}

// A button that changes what the screen shows says the change: "Année suivante" on Financeurs is
// described by the year shown, and stays the same object (with the focus) while the year changes,
// its description told changed.
TEST_F(Accessibilite, LAnneeMontreeDiteQuandElleChange) {
  ouvrir(poser("Centre.kvld", "Centre", CODE), CODE);
  appli.ecran = Ecran::Financeurs;
  trames_d_une_entree();
  const NoeudAccessible* bouton = Lecture{}.trouver(RoleAccessible::Bouton, "Année suivante");
  ASSERT_NE(bouton, nullptr);
  const std::string annee = std::to_string(appli.etat_financeurs.annee);
  EXPECT_EQ(arbre_publie().description(*bouton), "Échéances " + annee);
  const uint32_t id = bouton->id;
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Année suivante", GenreAction::Focaliser));
  const uint32_t generation = arbre_publie().par_id(id)->generation;
  evenements.clear();
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Année suivante", GenreAction::Appuyer));
  trame(2);
  const NoeudAccessible* apres = arbre_publie().par_id(id);
  ASSERT_NE(apres, nullptr);
  EXPECT_EQ(arbre_publie().description(*apres), "Échéances " + std::to_string(appli.etat_financeurs.annee));
  EXPECT_NE(std::to_string(appli.etat_financeurs.annee), annee);
  EXPECT_EQ(apres->generation, generation) << "le bouton remplacé par un autre";
  EXPECT_TRUE(std::any_of(evenements.begin(), evenements.end(), [&](const EvenementAccessible& e) {
    return e.genre == GenreEvenement::DescriptionChangee && e.id == id;
  }));
}

TEST_F(Accessibilite, SansLecteurRienNEstFaitEtLaFenetreEstLaMeme) {
  trame(2);
  const std::string avec = banc.texte();
  ASSERT_GT(arbre_publie().taille(), 10u);
  const uint32_t bouton = Lecture{}.trouver(RoleAccessible::Bouton, "Créer le dossier…")->id;
  activer_accessibilite(false);
  trame(2);
  EXPECT_EQ(arbre_publie().taille(), 0u);
  EXPECT_FALSE(demander_action(bouton, GenreAction::Appuyer));
  EXPECT_EQ(banc.texte(), avec);
}

// The person card: its check boxes, its tables, a reader's toggle that changes the dossier.
class AccessibiliteFiche : public BancFiche {
 protected:
  void SetUp() override {
    activer_accessibilite(true);
    BancFiche::SetUp();
    trame(2);
  }
  void TearDown() override {
    // (A test's receiver holds its own locals: never called once the test is over, even when an
    // assertion ended it early.)
    definir_recepteur_accessible({});
    activer_accessibilite(false);
    BancFiche::TearDown();
  }
  void preparer(Dossier& d) override {
    Orientation o;
    o.id = 1;
    o.personne = ID;
    o.date = jour(2026, 2, 2);
    o.partenaire = "Club de marche";
    d.orientations.push_back(o);
  }
};

TEST_F(AccessibiliteFiche, CaseCocheeParLeLecteurEtTableaux) {
  const Lecture l;
  EXPECT_NE(l.trouver(RoleAccessible::Titre, "Jeanne Martin"), nullptr);
  EXPECT_EQ(l.a.valeur(*l.trouver(RoleAccessible::ChampTexte, "Prénom")), "Jeanne");
  const NoeudAccessible* diabete = l.trouver(RoleAccessible::CaseACocher, "Diabète");
  ASSERT_NE(diabete, nullptr);
  EXPECT_FALSE(diabete->etats & etat_accessible::Coche);
  // The orientations' table: rows and cells, its control named by its column's header.
  const NoeudAccessible* retour = l.trouver(RoleAccessible::ListeDeroulante, "Prise en charge confirmée");
  ASSERT_NE(retour, nullptr);
  EXPECT_EQ(l.a[retour->parent].role, RoleAccessible::Cellule);
  EXPECT_NE(l.dans(*retour, RoleAccessible::Tableau), nullptr);
  // Its header row, the column of the row's "Retirer" said too.
  EXPECT_NE(l.trouver(RoleAccessible::EnTeteColonne, "Action"), nullptr);

  const uint32_t id = diabete->id;
  ASSERT_TRUE(demander_action(id, GenreAction::Basculer));
  trames_d_une_entree();
  EXPECT_TRUE(std::find(personne().pathologies.begin(), personne().pathologies.end(), Pathologie::Diabete) !=
              personne().pathologies.end());
  EXPECT_TRUE(Lecture{}.a.par_id(id)->etats & etat_accessible::Coche);
  EXPECT_TRUE(a_des_modifications(appli));
  // A drop-down list opened by a reader: its lines are its children; one pressed is chosen and
  // closes the list.
  const NoeudAccessible* sexe = Lecture{}.trouver(RoleAccessible::ListeDeroulante, "Sexe");
  ASSERT_NE(sexe, nullptr);
  EXPECT_EQ(Lecture{}.a.valeur(*sexe), "—");
  EXPECT_EQ(sexe->nombre_enfants, 0u);
  const uint32_t id_sexe = sexe->id;
  ASSERT_TRUE(demander_action(id_sexe, GenreAction::Appuyer));
  trames_d_une_entree();
  sexe = Lecture{}.a.par_id(id_sexe);
  ASSERT_NE(sexe, nullptr);
  EXPECT_TRUE(sexe->etats & etat_accessible::Deplie);
  ASSERT_GE(sexe->nombre_enfants, 3u);
  const NoeudAccessible& femme = Lecture{}.a[Lecture{}.a.enfant(*sexe, 1)];
  EXPECT_EQ(femme.role, RoleAccessible::ElementListe);
  EXPECT_EQ(Lecture{}.a.nom(femme), "Femme");
  ASSERT_TRUE(demander_action(femme.id, GenreAction::Appuyer));
  trames_d_une_entree();
  EXPECT_EQ(personne().sexe, Sexe::Femme);
  sexe = Lecture{}.a.par_id(id_sexe);
  ASSERT_NE(sexe, nullptr);
  EXPECT_FALSE(sexe->etats & etat_accessible::Deplie);
  EXPECT_EQ(Lecture{}.a.valeur(*sexe), "Femme");

  // A selection asked for on a field without the focus: the field takes it, then the selection.
  const uint32_t id_prenom = Lecture{}.trouver(RoleAccessible::ChampTexte, "Prénom")->id;
  ASSERT_TRUE(demander_curseur(arbre_publie(), id_prenom, 1, 3));
  trames_d_une_entree();
  trame();
  EXPECT_EQ(arbre_publie().focus(), id_prenom);
  const CurseurTexte c = arbre_publie().curseur(*arbre_publie().par_id(id_prenom));
  EXPECT_EQ(std::tie(c.curseur, c.debut, c.fin), std::make_tuple(3, 1, 3));

  // A check box cannot be pressed as a button, and a text has no request at all.
  EXPECT_FALSE(demander_action(id, GenreAction::Appuyer));
  EXPECT_FALSE(demander_action(Lecture{}.trouver(RoleAccessible::Titre, "Jeanne Martin")->id, GenreAction::Appuyer));
}

// Every form that takes the place of its button, and what its buttons do then: a reader that
// keeps the tree it read and follows the events of each frame ends with the tree the window
// shows, every object in its place.
class AccessibiliteFormulaires : public AccessibiliteFiche {
 protected:
  void SetUp() override {
    AccessibiliteFiche::SetUp();
    lecteur.lire(arbre_publie(), 0);
    definir_recepteur_accessible([this](const ArbreAccessible& avant, const ArbreAccessible& apres,
                                        std::span<const EvenementAccessible> ev) {
      if (avant.racine() == nullptr || apres.racine() == nullptr || avant.racine()->id != apres.racine()->id) {
        lecteur = {};  // another window: read anew
        if (apres.racine() != nullptr) lecteur.lire(apres, 0);
        return;
      }
      for (const EvenementAccessible& e : ev) lecteur.appliquer(apres, e);
      if (a_chaque_publication) a_chaque_publication(apres);
    });
  }
  void TearDown() override {
    definir_recepteur_accessible({});
    AccessibiliteFiche::TearDown();
  }
  void aller(Aller a) {
    appliquer_navigation(appli, a);
    trame(2);
  }
  std::size_t champs() const {
    std::size_t n = 0;
    for (const NoeudAccessible& x : arbre_publie().noeuds()) n += x.role == RoleAccessible::ChampTexte;
    return n;
  }
  // The button pressed as a reader presses it: the form shows (more fields), and the reader's
  // copy is the window's tree.
  void ouvrir_formulaire(std::string_view bouton) {
    const std::size_t avant = champs();
    const NoeudAccessible* b = Lecture{}.trouver(RoleAccessible::Bouton, bouton);
    ASSERT_NE(b, nullptr) << bouton;
    ASSERT_TRUE(demander_action(b->id, GenreAction::Appuyer)) << bouton;
    trames_d_une_entree();
    trame(2);
    EXPECT_GT(champs(), avant) << bouton;
    verifier(bouton);
  }
  bool demander(RoleAccessible role, std::string_view nom, GenreAction g, std::string_view texte = {}) {
    const NoeudAccessible* n = Lecture{}.trouver(role, nom);
    if (n == nullptr || !demander_action(n->id, g, texte)) return false;
    trames_d_une_entree();
    return true;
  }
  void verifier(std::string_view quoi) {
    lecteur.comparer(arbre_publie());
    EXPECT_TRUE(lecteur.fautes.empty()) << quoi << " : " << ::testing::PrintToString(lecteur.fautes);
    lecteur.fautes.clear();
  }
  LecteurEnCache lecteur;
  // Called with every tree published, in the frame that publishes it.
  std::function<void(const ArbreAccessible&)> a_chaque_publication;
};

TEST_F(AccessibiliteFormulaires, ChaqueFormulaireALaPlaceDeSonBouton) {
  aller(Aller{Aller::Seances{}});
  ouvrir_formulaire("Nouveau programme");
  EXPECT_NE(Lecture{}.trouver(RoleAccessible::ChampTexte, "Nom du programme"), nullptr);
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Annuler", GenreAction::Appuyer));
  trame(2);
  verifier("Annuler le nouveau programme");

  aller(Aller{Aller::BilansPersonne{ID}});
  ouvrir_formulaire("Nouveau bilan");
  EXPECT_NE(Lecture{}.trouver(RoleAccessible::ChampTexte, "Poids (kg)"), nullptr);

  aller(Aller{Aller::Prescripteur{}});
  ouvrir_formulaire("Ajouter un prescripteur");

  aller(Aller{Aller::Fiche{ID}});
  ouvrir_formulaire("Ajouter une orientation");
  ouvrir_formulaire("Ajouter une prescription");

  aller(Aller{Aller::Financeurs{}});
  ouvrir_formulaire("Ajouter une subvention");
  // A new deadline: its row added to the year's deadlines.
  aller(Aller{Aller::Financeurs{}});
  ASSERT_TRUE(demander(RoleAccessible::ChampTexte, "Échéance", GenreAction::SaisirTexte, "Assemblée du club"));
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Ajouter", GenreAction::Appuyer));
  trame(2);
  EXPECT_EQ(appli.dossier.financeurs.echeances.size(), 1u);
  verifier("nouvelle échéance");
}

// A refused assessment and a saved one, as readers get them: the refused field invalid with its
// error, its example apart; the refusal announced, again when it is made again; the save, which
// shows nothing to read, announced; not said again once the dossier was locked.
TEST_F(AccessibiliteFormulaires, BilanRefuseEtEnregistreAnnonces) {
  std::vector<std::string> annonces;
  definir_recepteur_accessible([&](const ArbreAccessible&, const ArbreAccessible& apres,
                                   std::span<const EvenementAccessible> ev) {
    for (const EvenementAccessible& e : ev) {
      if (e.genre == GenreEvenement::Annonce) annonces.push_back(apres.texte_annonce(*apres.par_id(e.id)));
    }
  });
  aller(Aller{Aller::BilansPersonne{ID}});
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Nouveau bilan", GenreAction::Appuyer));
  const auto poids = [] { return Lecture{}.trouver(RoleAccessible::ChampTexte, "Poids (kg)"); };
  ASSERT_NE(poids(), nullptr);
  EXPECT_EQ(arbre_publie().indice(*poids()), "exemple : 82,5");
  // The measure's help (its label's hover text) describes it; refused, its error comes first.
  EXPECT_EQ(arbre_publie().description(*poids()), "Poids en kilogrammes.");
  EXPECT_FALSE(poids()->etats & etat_accessible::Invalide);
  // A date that does not read: invalid while it is there, with why (a day that does not exist).
  ASSERT_TRUE(demander(RoleAccessible::ChampTexte, "Date du bilan", GenreAction::SaisirTexte, "31/02/2026"));
  const NoeudAccessible* date = Lecture{}.trouver(RoleAccessible::ChampTexte, "Date du bilan");
  ASSERT_NE(date, nullptr);
  EXPECT_TRUE(date->etats & etat_accessible::Invalide);
  EXPECT_EQ(arbre_publie().description(*date), "Cette date n'existe pas");
  ASSERT_TRUE(demander(RoleAccessible::ChampTexte, "Date du bilan", GenreAction::SaisirTexte, "06/03/2026"));
  EXPECT_FALSE(Lecture{}.trouver(RoleAccessible::ChampTexte, "Date du bilan")->etats & etat_accessible::Invalide);

  ASSERT_TRUE(demander(RoleAccessible::ChampTexte, "Poids (kg)", GenreAction::SaisirTexte, "abc"));
  for (int fois = 0; fois < 2; ++fois) {
    annonces.clear();
    ASSERT_TRUE(demander(RoleAccessible::Bouton, "Enregistrer le bilan", GenreAction::Appuyer));
    trame(2);
    EXPECT_EQ(annonces, std::vector<std::string>{"Corrigez les mesures signalées."}) << "tentative " << fois;
    ASSERT_NE(poids(), nullptr);
    EXPECT_TRUE(poids()->etats & etat_accessible::Invalide);
    EXPECT_EQ(arbre_publie().description(*poids()), "Nombre attendu \u2014 Poids en kilogrammes.");
  }
  ASSERT_TRUE(demander(RoleAccessible::ChampTexte, "Poids (kg)", GenreAction::SaisirTexte, "82"));
  annonces.clear();
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Enregistrer le bilan", GenreAction::Appuyer));
  trame(2);
  EXPECT_EQ(annonces, std::vector<std::string>{"Bilan initial du 06/03/2026 enregistré."});
  EXPECT_EQ(poids(), nullptr);
  ASSERT_EQ(appli.dossier.bilans.size(), 1u);
  // What had the focus in the form closed is kept a moment only, out of view, then goes.
  trame(400);
  EXPECT_EQ(Lecture{}.trouver(RoleAccessible::ChampTexte, "Poids (kg)"), nullptr);
  EXPECT_EQ(Lecture{}.trouver(RoleAccessible::Bouton, "Enregistrer le bilan"), nullptr);

  // Locked, then unlocked at once: the announcement is not told again.
  annonces.clear();
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Verrouiller", GenreAction::Appuyer));
  ASSERT_TRUE(demander(RoleAccessible::ChampCode, "Code de la structure", GenreAction::SaisirTexte, "code-du-centre"));
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Déverrouiller", GenreAction::Appuyer));
  for (int i = 0; i < 50 && appli.verrouille; ++i) trame();
  ASSERT_FALSE(appli.verrouille);
  trame(2);
  EXPECT_FALSE(std::any_of(annonces.begin(), annonces.end(), [](const std::string& a) { return a.starts_with("Bilan"); }))
      << ::testing::PrintToString(annonces);
}

// Each save is told, though its message says what the bar shows already ("Enregistré : …"): twice
// in a row, after a date typed and not left, after an unlock; a frame drawn again without a new
// message tells nothing, and the message shown as the dossier was locked is not told again at the
// unlock.
TEST_F(AccessibiliteFormulaires, ChaqueEnregistrementEstAnnonce) {
  std::vector<std::string> annonces;
  definir_recepteur_accessible([&](const ArbreAccessible&, const ArbreAccessible& apres,
                                   std::span<const EvenementAccessible> ev) {
    for (const EvenementAccessible& e : ev) {
      if (e.genre == GenreEvenement::Annonce) annonces.push_back(apres.texte_annonce(*apres.par_id(e.id)));
    }
  });
  const std::vector<std::string> enregistre{"Enregistré : " + fichier.string()};
  const auto enregistrer = [&](const char* quand) {
    SCOPED_TRACE(quand);
    annonces.clear();
    banc.appuyer(GLFW_KEY_S, true);
    trames_d_une_entree();
    trame(3);
    EXPECT_EQ(annonces, enregistre);
    annonces.clear();
    trame(30);
    EXPECT_TRUE(annonces.empty()) << ::testing::PrintToString(annonces);
  };
  appli.dossier.structure.nom = "Maison du Port";
  enregistrer("un changement");
  enregistrer("rien de changé");
  // A date typed, not left: the save takes it first.
  ASSERT_TRUE(demander(RoleAccessible::ChampTexte, "Date d'accueil", GenreAction::Focaliser));
  banc.appuyer(GLFW_KEY_A, true);
  trames_d_une_entree();
  banc.taper("02/01/2026");
  trames_d_une_entree();
  enregistrer("une date tapée");
  EXPECT_EQ(personne().date_accueil, jour(2026, 1, 2));
  EXPECT_FALSE(a_des_modifications(appli));

  annonces.clear();
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Verrouiller", GenreAction::Appuyer));
  ASSERT_TRUE(demander(RoleAccessible::ChampCode, "Code de la structure", GenreAction::SaisirTexte, "code-du-centre"));
  ASSERT_TRUE(demander(RoleAccessible::Bouton, "Déverrouiller", GenreAction::Appuyer));
  for (int i = 0; i < 50 && appli.verrouille; ++i) trame();
  ASSERT_FALSE(appli.verrouille);
  trame(3);
  // The lock itself is told; the message shown before it is not told again at the unlock.
  EXPECT_EQ(annonces, std::vector<std::string>{"Dossier verrouillé"}) << ::testing::PrintToString(annonces);
  enregistrer("après le déverrouillage");
}

// Nothing of a dossier stays in what readers are given once it is closed, locked or another is
// put in its place, however that comes: not in the tree published in the very frame it happens
// (a panel drawn before the button that closes it), not the focus a reader held a moment before
// (kept a few seconds for a reader that reads the next focus late), whichever screen held it,
// nor an announcement about it.
TEST_F(AccessibiliteFormulaires, RienDuDossierNeResteQuandIlEstQuitte) {
  const fs::path autre = poser("Autre.kvld", "Autre structure", "code-du-centre");
  // Every text of the fixture's dossier that a screen shows.
  const std::vector<std::string_view> textes_du_dossier = {
      "Jeanne", "Martin", "Karim", "Benali", "B-0005", "B-0006", "Gym douce", "Marche nordique", "Club de marche",
      "Bilan initial", "2 personne(s) en parcours"};
  const auto restes = [&](const ArbreAccessible& a) {
    std::vector<std::string> r;
    for (const NoeudAccessible& n : a.noeuds()) {
      for (const std::string_view t : {a.nom(n), a.description(n), a.valeur(n), a.indice(n)}) {
        if (std::any_of(textes_du_dossier.begin(), textes_du_dossier.end(),
                        [&](std::string_view x) { return t.find(x) != std::string_view::npos; }))
          r.push_back(std::string(t));
      }
    }
    return r;
  };
  // The fixture's dossier is still the one shown.
  const auto montre = [&] { return appli.dossier_ouvert && !appli.verrouille && appli.chemin_dossier == fichier; };
  struct Lieu {
    const char* quoi;
    Aller aller;
    RoleAccessible role;
    std::string_view nom;
  };
  const Lieu lieux[] = {
      {"le lien d'une personne dans la liste", Aller{Aller::Beneficiaires{}}, RoleAccessible::Lien, "Jeanne Martin"},
      {"un champ de sa fiche", Aller{Aller::Fiche{ID}}, RoleAccessible::ChampTexte, "Prénom"},
  };
  // A button pressed as a reader presses it, inside the panel (or the dialog) named so.
  const auto appuyer = [&](std::string_view dans, std::string_view bouton) {
    const ArbreAccessible& a = arbre_publie();
    for (const NoeudAccessible& n : a.noeuds()) {
      if (n.role != RoleAccessible::Bouton || a.nom(n) != bouton) continue;
      for (uint32_t p = n.parent; p != AUCUN_NOEUD; p = a[p].parent) {
        const RoleAccessible r = a[p].role;
        if ((r == RoleAccessible::Panneau || r == RoleAccessible::Dialogue) && a.nom(a[p]).starts_with(dans)) {
          EXPECT_TRUE(demander_action(n.id, GenreAction::Appuyer)) << bouton;
          trames_d_une_entree();
          return;
        }
      }
    }
    ADD_FAILURE() << "« " << bouton << " » introuvable dans « " << dans << " »";
  };
  // The dossier changed since it was saved: closing it asks first.
  const auto modifier = [&] { appli.dossier.programmes.push_back(programme(40, "Aquagym")); };
  struct Depart {
    const char* quoi;
    std::function<void()> faire;
  };
  const Depart departs[] = {
      {"« Fermer le dossier »", [&] { appuyer("Dossier", "Fermer le dossier"); }},
      {"« Verrouiller »", [&] { appuyer("Dossier", "Verrouiller"); }},
      {"« Fermer le dossier » des paramètres", [&] {
         appli.ecran = Ecran::Parametres;
         trame(2);
         appuyer("Paramètres", "Fermer le dossier");
       }},
      {"« Fermer sans enregistrer »", [&] {
         modifier();
         appuyer("Dossier", "Fermer le dossier");
         appuyer("Fermer sans enregistrer", "Fermer sans enregistrer");
       }},
      {"« Enregistrer » puis fermé", [&] {
         modifier();
         appuyer("Dossier", "Fermer le dossier");
         appuyer("Fermer sans enregistrer", "Enregistrer");
       }},
      {"le délai sans activité", [&] {
         appli.derniere_activite = 0;
         trames_d_une_entree();
       }},
      // Another dossier put in its place however it comes (no screen does it without closing the
      // first today: any path that does is covered).
      {"un autre dossier ouvert", [&] {
         ouvrir(autre, "code-du-centre");
         trames_d_une_entree();
       }},
  };
  for (const Lieu& lieu : lieux) {
    for (const Depart& depart : departs) {
      SCOPED_TRACE(std::string(lieu.quoi) + ", puis " + depart.quoi);
      reinitialiser(appli);
      trame(2);
      ouvrir(fichier, "code-du-centre");
      aller(lieu.aller);
      // A saved assessment's announcement is still there (a reader under load reads it late).
      annoncer_accessible("Bilan initial du 06/03/2026 enregistré.");
      const NoeudAccessible* n = Lecture{}.trouver(lieu.role, lieu.nom);
      ASSERT_NE(n, nullptr);
      const uint32_t tenu = n->id;
      ASSERT_TRUE(demander_action(tenu, GenreAction::Focaliser));
      trames_d_une_entree();
      // (The new screen is told first, as the focus, a moment.)
      for (int i = 0; i < 1000 && arbre_publie().focus() != tenu; ++i) trame();
      ASSERT_EQ(arbre_publie().focus(), tenu);
      ASSERT_FALSE(restes(arbre_publie()).empty());
      // Every tree published once the dossier is no longer the one shown, from the frame it goes.
      int publies_apres = 0;
      a_chaque_publication = [&](const ArbreAccessible& a) {
        if (montre()) return;
        ++publies_apres;
        EXPECT_EQ(restes(a), std::vector<std::string>{}) << "arbre n° " << publies_apres << " après le départ";
        EXPECT_EQ(a.par_id(tenu), nullptr) << "arbre n° " << publies_apres << " après le départ";
        // The window named as it is now (no longer after the file closed).
        ASSERT_NE(a.racine(), nullptr);
        EXPECT_EQ(a.nom(*a.racine()), titre_fenetre(appli)) << "arbre n° " << publies_apres << " après le départ";
      };
      depart.faire();
      a_chaque_publication = {};
      EXPECT_FALSE(montre());
      EXPECT_GT(publies_apres, 0);
      EXPECT_EQ(arbre_publie().par_id(tenu), nullptr);
      EXPECT_EQ(restes(arbre_publie()), std::vector<std::string>{});
      verifier(depart.quoi);
    }
  }
}

// A long list of persons: a table with every row counted, its header cells named, each cell
// named by its text with its column's header; a row out of view brought into view on request.
class AccessibiliteListe : public AccessibiliteFiche {
 protected:
  static constexpr uint32_t NOMBRE = 300;
  void preparer(Dossier& d) override { ajouter_personnes(d, NOMBRE); }
  void SetUp() override {
    AccessibiliteFiche::SetUp();
    appli.ecran = Ecran::Beneficiaires;
    trame(3);
  }
  // The table whose first column's header is "Personne".
  const NoeudAccessible* tableau() const {
    const ArbreAccessible& a = arbre_publie();
    for (const NoeudAccessible& n : a.noeuds()) {
      if (n.role != RoleAccessible::Tableau) continue;
      const uint32_t e = a.cellule(n, 0, 0);
      if (e != AUCUN_NOEUD && a.nom(a[e]) == "Personne") return &n;
    }
    return nullptr;
  }
};

TEST_F(AccessibiliteListe, TableauEntierEtLigneHorsDeVue) {
  const ArbreAccessible& a = arbre_publie();
  const NoeudAccessible* t = tableau();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ligne, 1u + 2u + NOMBRE);  // the header, and every person
  EXPECT_EQ(t->colonne, 7u);
  EXPECT_EQ(a[a.cellule(*t, 0, 0)].role, RoleAccessible::EnTeteColonne);
  EXPECT_EQ(a.nom(a[a.cellule(*t, 0, 3)]), "Accueil");
  // Rows of data from 1 on, in order, each cell named by its text; a person's link in its cell.
  const uint32_t premiere = a.cellule(*t, 1, 0);
  ASSERT_NE(premiere, AUCUN_NOEUD);
  const NoeudAccessible& cellule = a[premiere];
  EXPECT_EQ(cellule.role, RoleAccessible::Cellule);
  ASSERT_EQ(cellule.nombre_enfants, 1u);
  const NoeudAccessible& lien = a[a.enfant(cellule, 0)];
  EXPECT_EQ(lien.role, RoleAccessible::Lien);
  EXPECT_EQ(a.nom(cellule), a.nom(lien));
  EXPECT_EQ(a.tableau_de(lien), a.trouver(t->id));
  const NoeudAccessible& accueil = a[a.cellule(*t, 1, 3)];
  ASSERT_EQ(accueil.nombre_enfants, 1u);
  EXPECT_EQ(a.nom(accueil).size(), 10u);  // a date
  EXPECT_EQ(a.nom(accueil), a.nom(a[a.enfant(accueil, 0)]));
  // Far down the list the rows are not drawn, so not in the tree.
  EXPECT_EQ(a.cellule(*t, 250, 0), AUCUN_NOEUD);

  // Brought into view by a reader: the rows around it are drawn, numbered by their place.
  const uint32_t id = t->id;
  ASSERT_TRUE(demander_defilement(arbre_publie(), id, 250));
  trames_d_une_entree();
  trame(2);
  const ArbreAccessible& b = arbre_publie();
  t = b.par_id(id);
  ASSERT_NE(t, nullptr);
  const uint32_t c = b.cellule(*t, 250, 0);
  ASSERT_NE(c, AUCUN_NOEUD);
  EXPECT_TRUE(b[c].etats & etat_accessible::Visible);
  // Numbered by their place: consecutive rows one row's height apart.
  const uint32_t suivante = b.cellule(*t, 251, 0);
  const uint32_t precedente = b.cellule(*t, 249, 0);
  ASSERT_NE(suivante, AUCUN_NOEUD);
  ASSERT_NE(precedente, AUCUN_NOEUD);
  EXPECT_NEAR(b[suivante].y - b[c].y, b[c].y - b[precedente].y, 1.f);
  EXPECT_GT(b[suivante].y, b[c].y);
  EXPECT_FALSE(demander_defilement(arbre_publie(), id, 1u + 2u + NOMBRE));  // beyond the last row
}

// The list scrolled by the keyboard in a window of a laptop's height (down a row at a time past
// the bottom, a page at a time, to the last row and back to the first): a reader applying each
// frame's events ends with each frame's tree; the table and the row and ancestors of the focus of
// the frame before are never removed nor added again; each step tells only the rows that leave
// and come (not the cells of every row in view); every focus told is on a record with a name,
// in the table, on the row the keys asked for; the row left stays a moment, out of view.
TEST_F(AccessibiliteListe, DefilerLaListeGardeLeTableauEtLaLigneDuFocus) {
  banc.redimensionner(ImVec2(1320.f, 800.f));
  trame(3);
  const NoeudAccessible* t = tableau();
  ASSERT_NE(t, nullptr);
  const uint32_t id_tableau = t->id;
  const int lignes = t->ligne;
  // Into the list on the first person's row, then to its second cell.
  ASSERT_TRUE(demander_action(arbre_publie()[arbre_publie().cellule(*t, 1, 1)].id, GenreAction::Focaliser));
  trames_d_une_entree();

  LecteurEnCache lecteur;
  lecteur.lire(arbre_publie(), 0);
  std::vector<std::string> fautes;
  std::string etape;
  std::size_t changements_max = 0;  // children added and removed in one frame
  // What the Linux publisher tells a reader that knows every object, in one frame, at most.
  MemoireSignaux memoire;
  std::vector<SignalAtk> signaux;
  std::size_t signaux_max = 0;
  definir_recepteur_accessible([&](const ArbreAccessible& avant, const ArbreAccessible& apres,
                                   std::span<const EvenementAccessible> ev) {
    signaux_atk(avant, apres, ev, [](uint32_t) { return true; }, memoire, signaux);
    signaux_max = std::max(signaux_max, signaux.size());
    std::set<uint32_t> gardes;  // the focus of the frame before and everything around it
    for (uint32_t i = avant.trouver(avant.focus()); i != AUCUN_NOEUD; i = avant[i].parent) gardes.insert(avant[i].id);
    std::size_t changements = 0;
    for (const EvenementAccessible& e : ev) {
      lecteur.appliquer(apres, e);
      const bool structure = e.genre == GenreEvenement::EnfantRetire || e.genre == GenreEvenement::EnfantAjoute;
      changements += structure;
      if (structure && gardes.count(e.id))
        fautes.push_back(etape + " : le focus ou ce qui l'entoure retiré (" + std::string(avant.nom(*avant.par_id(e.id))) +
                         ", rôle " + std::to_string(static_cast<int>(avant.par_id(e.id)->role)) + ")");
      if (e.genre == GenreEvenement::Focus && e.id != 0) {
        const NoeudAccessible* n = apres.par_id(e.id);
        if (n == nullptr || apres.nom(*n).empty()) fautes.push_back("focus sur un objet sans nom");
        if (n == nullptr || apres.tableau_de(*n) != apres.trouver(id_tableau)) fautes.push_back("focus hors du tableau");
      }
    }
    changements_max = std::max(changements_max, changements);
    lecteur.comparer(apres);
  });
  // The row and the column of the focused cell.
  const auto place = [] {
    const ArbreAccessible& a = arbre_publie();
    const NoeudAccessible* n = a.par_id(a.focus());
    return n != nullptr ? std::make_pair(static_cast<int>(n->ligne), static_cast<int>(n->colonne)) : std::make_pair(-1, -1);
  };
  using P = std::pair<int, int>;
  const auto touche = [&](int code, bool ctrl = false) {
    etape = std::to_string(code) + (ctrl ? " avec Ctrl" : "") + " depuis la ligne " + std::to_string(place().first);
    banc.appuyer(code, ctrl);
    trames_d_une_entree();
  };
  ASSERT_EQ(place(), P(1, 1));
  for (int i = 2; i <= 40; ++i) {
    touche(GLFW_KEY_DOWN);
    ASSERT_EQ(place(), P(i, 1));
  }
  EXPECT_LE(changements_max, 6u) << "une flèche Bas";
  EXPECT_LE(signaux_max, 8u) << "une flèche Bas";
  touche(GLFW_KEY_PAGE_DOWN);
  const int page = place().first - 40;
  EXPECT_GT(page, 10);
  touche(GLFW_KEY_PAGE_DOWN);
  EXPECT_EQ(place(), P(40 + 2 * page, 1));
  EXPECT_LE(changements_max, static_cast<std::size_t>(2 * page + 6)) << "une page";
  // The rows a page leaves behind, still drawn a moment, told out of view by themselves alone
  // (not each cell and what it holds).
  EXPECT_LE(signaux_max, static_cast<std::size_t>(2 * page + 10)) << "une page";
  // The cell left far behind stays in the tree a moment, out of view: a reader that reads the
  // next focus late still holds it and says only the new row.
  const uint32_t quittee = arbre_publie().focus();
  touche(GLFW_KEY_END, true);
  EXPECT_EQ(place(), P(lignes - 1, 1));
  trame(3);
  ASSERT_NE(arbre_publie().par_id(quittee), nullptr);
  EXPECT_FALSE(arbre_publie().par_id(quittee)->etats & etat_accessible::Visible);
  touche(GLFW_KEY_UP);
  EXPECT_EQ(place(), P(lignes - 2, 1));
  touche(GLFW_KEY_HOME, true);
  EXPECT_EQ(place(), P(1, 1));
  touche(GLFW_KEY_END);
  EXPECT_EQ(place(), P(1, 6));
  EXPECT_TRUE(lecteur.fautes.empty()) << ::testing::PrintToString(lecteur.fautes);
  EXPECT_TRUE(fautes.empty()) << ::testing::PrintToString(fautes);
  EXPECT_NE(arbre_publie().par_id(id_tableau), nullptr);
}

// The report: its titles are headings below the document's title, a key-figure tile is one
// text of its caption and value.
TEST_F(Accessibilite, RapportTitresEtChiffresCles) {
  ouvrir(poser("Centre.kvld", "Centre", CODE), CODE);
  appli.ecran = Ecran::Rapport;
  trame(3);
  const Lecture l;
  const NoeudAccessible* synthese = l.trouver(RoleAccessible::Titre, "1. Synthèse");
  ASSERT_NE(synthese, nullptr);
  EXPECT_EQ(synthese->niveau, 3);
  const NoeudAccessible* activite = l.trouver(RoleAccessible::Titre, "2. Activité");
  ASSERT_NE(activite, nullptr);
  EXPECT_EQ(activite->niveau, 3);
  const NoeudAccessible* bilans = l.trouver(RoleAccessible::Titre, "Bilans réalisés");
  ASSERT_NE(bilans, nullptr);
  EXPECT_EQ(bilans->niveau, 4);
  // Each tile: one text "caption : value", with nothing else of it beside.
  std::size_t tuiles = 0;
  for (const NoeudAccessible& n : l.a.noeuds()) {
    const std::string_view nom = l.a.nom(n);
    if (n.role == RoleAccessible::Texte && nom.find(" : ") != std::string_view::npos && n.y > synthese->y &&
        n.y < activite->y)
      ++tuiles;
  }
  EXPECT_GE(tuiles, 3u);
  // "Rapport" is the screen's tab once, and the navigation's entry (a line of its list) once.
  std::size_t onglets = 0, entrees = 0;
  for (const NoeudAccessible& n : l.a.noeuds()) {
    if (l.a.nom(n) != "Rapport") continue;
    onglets += n.role == RoleAccessible::Onglet;
    entrees += n.role == RoleAccessible::ElementListe;
  }
  EXPECT_EQ(onglets, 1u);
  EXPECT_EQ(entrees, 1u);

  // The screen is a region named by its page title.
  const NoeudAccessible* premier_titre = nullptr;
  for (const NoeudAccessible& n : l.a.noeuds()) {
    if (n.role == RoleAccessible::Titre && n.niveau == 1) {
      premier_titre = &n;
      break;
    }
  }
  ASSERT_NE(premier_titre, nullptr);
  const NoeudAccessible* region = l.dans(*premier_titre, RoleAccessible::Panneau);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(l.a.nom(*region), l.a.nom(*premier_titre));

  // Tab goes through every table of the report, those out of view included (in a window of a
  // laptop's height): each one stop, on its first cell, brought into view.
  {
    const ImVec2 taille = ImGui::GetIO().DisplaySize;
    ImGui::GetIO().DisplaySize = ImVec2(1320.f, 800.f);
    trame(3);
    const Lecture l;
    std::set<uint32_t> dessines;
    for (const NoeudAccessible& n : l.a.noeuds()) {
      if (n.role == RoleAccessible::ContenuCellule && (n.etats & etat_accessible::Focalisable))
        dessines.insert(l.dans(n, RoleAccessible::Tableau)->id);
    }
    std::set<uint32_t> atteints;
    for (int i = 0; i < 120; ++i) {
      banc.appuyer(GLFW_KEY_TAB);
      trame(3);
      const Lecture ici;
      const NoeudAccessible* n = ici.a.par_id(controle_focalise());
      if (n != nullptr && n->role == RoleAccessible::ContenuCellule) {
        EXPECT_TRUE(n->etats & etat_accessible::Focalise);
        EXPECT_TRUE(n->etats & etat_accessible::Visible);
        atteints.insert(ici.dans(*n, RoleAccessible::Tableau)->id);
      }
    }
    EXPECT_GT(atteints.size(), dessines.size());
    ImGui::GetIO().DisplaySize = taille;
  }
  appli.ecran = Ecran::Rapport;
  trame(3);
  // A figure's cell takes the focus, and the table is one stop of Tab: the next one leaves it.
  const NoeudAccessible* cellule = nullptr;
  for (const NoeudAccessible& n : l.a.noeuds()) {
    if (n.role == RoleAccessible::ContenuCellule && (n.etats & etat_accessible::Focalisable) && n.y > activite->y) {
      cellule = &n;
      break;
    }
  }
  ASSERT_NE(cellule, nullptr);
  const uint32_t id_cellule = cellule->id;
  const uint32_t tableau = l.dans(*cellule, RoleAccessible::Tableau)->id;
  ASSERT_TRUE(demander_action(id_cellule, GenreAction::Focaliser));
  trame(2);
  {
    const Lecture apres;
    const NoeudAccessible* c = apres.a.par_id(id_cellule);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->etats & etat_accessible::Focalise);
  }
  // The arrows move from cell to cell.
  banc.appuyer(GLFW_KEY_RIGHT);
  trame(2);
  {
    const Lecture apres;
    const NoeudAccessible* c = apres.a.par_id(id_cellule);
    ASSERT_NE(c, nullptr);
    const NoeudAccessible* voisine = apres.a.par_id(controle_focalise());
    ASSERT_NE(voisine, nullptr);
    EXPECT_EQ(voisine->role, RoleAccessible::ContenuCellule);
    EXPECT_EQ(voisine->ligne, c->ligne);
    EXPECT_EQ(voisine->colonne, c->colonne + 1);
  }
  banc.appuyer(GLFW_KEY_LEFT);
  trame(2);
  ASSERT_EQ(controle_focalise(), id_cellule);
  banc.appuyer(GLFW_KEY_DOWN);
  trame(2);
  {
    const Lecture apres;
    const NoeudAccessible* c = apres.a.par_id(id_cellule);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->etats & etat_accessible::Focalise);
    const NoeudAccessible* dessous = nullptr;
    for (const NoeudAccessible& n : apres.a.noeuds()) {
      if (n.etats & etat_accessible::Focalise) dessous = &n;
    }
    ASSERT_NE(dessous, nullptr);
    EXPECT_EQ(dessous->role, RoleAccessible::ContenuCellule);
    EXPECT_EQ(dessous->colonne, c->colonne);
    EXPECT_EQ(dessous->ligne, c->ligne + 1);
  }
  banc.appuyer(GLFW_KEY_TAB);
  trame(2);
  const Lecture apres;
  const NoeudAccessible* focalise = nullptr;
  for (const NoeudAccessible& n : apres.a.noeuds()) {
    if (n.etats & etat_accessible::Focalise) focalise = &n;
  }
  ASSERT_NE(focalise, nullptr);
  EXPECT_NE(focalise->id, id_cellule);
  const NoeudAccessible* autour = apres.dans(*focalise, RoleAccessible::Tableau);
  EXPECT_TRUE(autour == nullptr || autour->id != tableau);
}

}  // namespace test_accessibilite
