// Every group of exclusive choices, on every screen, behaves and is told as desktops have a group
// of radio buttons: each scene of the program (scenes.hpp) is drawn headless with a reader
// listening, and for every group of radio buttons a reader is given:
//   - each member is a radio button with its place in the group and the group's size ("2 of 3"),
//     one at most checked;
//   - the group is one stop of Tab: from the control before it Tab lands on the chosen member (the
//     first when none is), the next Tab leaves the group, Shift+Tab comes back on the chosen one;
//   - Down and Right move to the next member and choose it (checked, the one before not), Up and
//     Left to the previous one, around at the ends.
// Then two groups in detail: the persons' filters between the search field and the list, and the
// choice of letter on a card, whose letters that cannot be made are passed by.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/kit/clavier.hpp"
#include "app/plateforme/accessibilite_uia.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/signaux_atk.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_groupes_radio {

const Date JOUR = *Date::depuis_amj(2026, 9, 30);
// Tall enough for every screen to be drawn whole.
const ImVec2 TAILLE{1320.f, 3200.f};

bool focalisable(const NoeudAccessible& n) {
  return (n.etats & etat_accessible::Focalisable) != 0 && !(n.etats & etat_accessible::Desactive);
}

// A group of radio buttons as the tree holds it: its members (records' ids, in order), which of
// them can take the focus, and the controls a reader meets just before and just after it.
struct GroupeVu {
  std::string nom;
  int rang = 0;  // among the groups of that name
  std::vector<uint32_t> membres;
  std::vector<bool> actifs;
  std::vector<std::string> noms;
  uint32_t avant = 0;
};

std::vector<GroupeVu> groupes_radio(const ArbreAccessible& a) {
  std::vector<GroupeVu> r;
  const uint32_t portee = a.modal();
  for (uint32_t i = 0; i < a.taille(); ++i) {
    if (a[i].role != RoleAccessible::GroupeRadio || (portee != AUCUN_NOEUD && !a.dans(i, portee))) continue;
    GroupeVu g;
    g.nom = std::string(a.nom(a[i]));
    for (const GroupeVu& autre : r) g.rang += autre.nom == g.nom;
    for (uint32_t k = 0; k < a[i].nombre_enfants; ++k) {
      const NoeudAccessible& m = a[a.enfant(a[i], k)];
      if (m.role != RoleAccessible::BoutonRadio) continue;
      g.membres.push_back(m.id);
      g.actifs.push_back(focalisable(m));
      g.noms.emplace_back(a.nom(m));
    }
    for (uint32_t k = i; k-- > 0;) {
      if (focalisable(a[k]) && (portee == AUCUN_NOEUD || a.dans(k, portee)) && !a.dans(k, i)) {
        g.avant = a[k].id;
        break;
      }
    }
    r.push_back(std::move(g));
  }
  return r;
}

// The group of that name and rank in the tree, as it stands now.
const GroupeVu* retrouver(const std::vector<GroupeVu>& groupes, const GroupeVu& g) {
  for (const GroupeVu& x : groupes) {
    if (x.nom == g.nom && x.rang == g.rang) return &x;
  }
  return nullptr;
}

bool coche(const ArbreAccessible& a, uint32_t id) {
  const NoeudAccessible* n = a.par_id(id);
  return n != nullptr && (n->etats & etat_accessible::Coche) != 0;
}

// What a reader is told of each member: its role in its group, its place and the group's size.
void verifier_places(const ArbreAccessible& a, const GroupeVu& g, std::vector<std::string>& fautes) {
  int coches = 0;
  for (std::size_t k = 0; k < g.membres.size(); ++k) {
    const NoeudAccessible& n = *a.par_id(g.membres[k]);
    coches += coche(a, n.id);
    const std::optional<PlaceDansGroupe> p = place_dans_groupe_uia(a, n);
    if (!p || p->position != static_cast<int>(k) + 1 || p->taille != static_cast<int>(g.membres.size())) {
      fautes.push_back("« " + g.noms[k] + " » sans sa place " + std::to_string(k + 1) + " sur " +
                       std::to_string(g.membres.size()));
    }
    const std::vector<RelationAccessible> r = relations_accessibles(a, n);
    const bool membres = std::any_of(r.begin(), r.end(), [&](const RelationAccessible& x) {
      return x.genre == GenreRelation::MembreDe && x.cibles.size() == g.membres.size();
    });
    if (!membres) fautes.push_back("« " + g.noms[k] + " » sans les membres de son groupe");
  }
  if (coches > 1) fautes.push_back(std::to_string(coches) + " choix cochés à la fois");
}

class Clavier {
 public:
  Clavier(Banc& banc, Appli& appli, HoteBanc& hote) : banc_(banc), appli_(appli), hote_(hote) {}

  // A key and the frames the real window draws after it.
  uint32_t touche(int t, bool maj = false) {
    banc_.appuyer(t, false, maj);
    trames();
    return arbre_publie().focus();
  }
  void trames() {
    trame();
    trame();
    for (int i = 2; i < 60 && (banc_.a_redessiner() || (hote_.repeinte && *hote_.repeinte <= 0.0)); ++i) trame();
  }
  void trame() { banc_.trame_appli(appli_, hote_); }

 private:
  Banc& banc_;
  Appli& appli_;
  HoteBanc& hote_;
};

// A scene drawn headless with a reader listening; `ensuite` gets its application once drawn.
void avec_lecteur(const Scene& scene, const std::function<void(Appli&, Clavier&)>& ensuite) {
  activer_accessibilite(true);
  {
    Banc banc(false, TAILLE);
    dessiner_scene(banc, scene, JOUR, [&](Appli& appli, HoteBanc& hote) {
      Clavier clavier(banc, appli, hote);
      clavier.trames();
      ensuite(appli, clavier);
    });
  }
  activer_accessibilite(false);
}

std::string nom_de(uint32_t id) {
  const NoeudAccessible* n = id != 0 ? arbre_publie().par_id(id) : nullptr;
  return n != nullptr ? "« " + std::string(arbre_publie().nom(*n)) + " »" : "rien";
}

// The keyboard in the group `g` (the scene drawn afresh): Tab from the control before it, out of
// it, back by Shift+Tab, then the arrows.
void verifier_clavier(const GroupeVu& vu, Clavier& clavier, std::vector<std::string>& fautes) {
  const std::vector<GroupeVu> groupes = groupes_radio(arbre_publie());
  const GroupeVu* g = retrouver(groupes, vu);
  if (g == nullptr) {
    fautes.push_back("groupe introuvable");
    return;
  }
  const std::vector<uint32_t> membres = g->membres;
  const std::vector<bool> actifs = g->actifs;
  const auto rang = [&](uint32_t id) {
    const auto p = std::find(membres.begin(), membres.end(), id);
    return p == membres.end() ? -1 : static_cast<int>(p - membres.begin());
  };
  const auto voisin = [&](int depuis, int sens) {
    const int n = static_cast<int>(membres.size());
    for (int k = 1; k <= n; ++k) {
      const int j = ((depuis + sens * k) % n + n) % n;
      if (actifs[static_cast<std::size_t>(j)]) return j;
    }
    return depuis;
  };
  int choisi = -1;
  for (std::size_t k = 0; k < membres.size(); ++k) {
    if (coche(arbre_publie(), membres[k])) choisi = static_cast<int>(k);
  }
  const int entree = choisi >= 0 ? choisi : voisin(-1, +1);
  if (g->avant == 0 || entree < 0) return;

  // (A screen just opened may give its first focus meanwhile: the request is made again then.)
  for (int essai = 0; essai < 3 && arbre_publie().focus() != g->avant; ++essai) {
    if (!demander_action(g->avant, GenreAction::Focaliser)) {
      fautes.push_back("le contrôle avant le groupe ne prend pas le focus");
      return;
    }
    clavier.trames();
  }
  if (arbre_publie().focus() != g->avant) {
    fautes.push_back("le focus n'est pas allé sur " + nom_de(g->avant) + " mais sur " + nom_de(arbre_publie().focus()));
    return;
  }
  const std::string attendu = "« " + vu.noms[static_cast<std::size_t>(entree)] + " »";
  if (const uint32_t f = clavier.touche(GLFW_KEY_TAB); rang(f) != entree) {
    fautes.push_back("Tab depuis " + nom_de(g->avant) + " va sur " + nom_de(f) + ", pas sur " + attendu);
    return;
  }
  if (const uint32_t f = clavier.touche(GLFW_KEY_TAB); rang(f) >= 0) {
    fautes.push_back("un deuxième Tab reste dans le groupe, sur " + nom_de(f));
    return;
  }
  if (const uint32_t f = clavier.touche(GLFW_KEY_TAB, true); rang(f) != entree) {
    fautes.push_back("Maj+Tab revient sur " + nom_de(f) + ", pas sur " + attendu);
    return;
  }
  int ici = entree;
  const struct {
    int touche;
    int sens;
    const char* nom;
  } fleches[] = {{GLFW_KEY_DOWN, +1, "Bas"}, {GLFW_KEY_RIGHT, +1, "Droite"}, {GLFW_KEY_UP, -1, "Haut"}, {GLFW_KEY_LEFT, -1, "Gauche"}};
  for (const auto& f : fleches) {
    const int vise = voisin(ici, f.sens);
    if (vise == ici) break;  // a single member that can be chosen
    const uint32_t focus = clavier.touche(f.touche);
    const std::string cible = "« " + vu.noms[static_cast<std::size_t>(vise)] + " »";
    if (rang(focus) != vise) {
      fautes.push_back(std::string(f.nom) + " depuis « " + vu.noms[static_cast<std::size_t>(ici)] + " » va sur " +
                       nom_de(focus) + ", pas sur " + cible);
      return;
    }
    for (std::size_t k = 0; k < membres.size(); ++k) {
      if (coche(arbre_publie(), membres[k]) != (static_cast<int>(k) == vise)) {
        fautes.push_back(std::string(f.nom) + " vers " + cible + " : « " + vu.noms[k] + " » " +
                         (static_cast<int>(k) == vise ? "pas coché" : "encore coché"));
        return;
      }
    }
    ici = vise;
  }
}

// Every group of radio buttons of the scene, checked.
void verifier_scene_radio(const Scene& scene, const std::string& nom, std::set<std::string>& vus) {
  std::vector<GroupeVu> groupes;
  avec_lecteur(scene, [&](Appli&, Clavier&) {
    groupes = groupes_radio(arbre_publie());
    for (const GroupeVu& g : groupes) {
      vus.insert(g.nom);
      std::vector<std::string> fautes;
      if (g.membres.size() < 2) fautes.push_back(std::to_string(g.membres.size()) + " bouton(s) radio");
      verifier_places(arbre_publie(), g, fautes);
      for (const std::string& f : fautes) ADD_FAILURE() << "scène « " << nom << " », groupe « " << g.nom << " » : " << f;
    }
  });
  for (const GroupeVu& g : groupes) {
    avec_lecteur(scene, [&](Appli&, Clavier& clavier) {
      std::vector<std::string> fautes;
      verifier_clavier(g, clavier, fautes);
      for (const std::string& f : fautes) ADD_FAILURE() << "scène « " << nom << " », groupe « " << g.nom << " » : " << f;
    });
  }
}

TEST(GroupesRadio, ChaqueGroupeEstUnArretDeTabOuLesFlechesChoisissent) {
  std::set<std::string> vus;
  for (const Scene& s : scenes()) verifier_scene_radio(s, s.nom, vus);
  // The check went through the groups of choices the screens draw.
  for (const char* g : {"Afficher", "Affection de longue durée (ALD)", "Document à préparer", "Prise en charge confirmée",
                        "Modèle de parcours", "Dates de la feuille"}) {
    EXPECT_TRUE(vus.contains(g)) << "groupe « " << g << " » jamais vu";
  }
}

const NoeudAccessible* trouver(const ArbreAccessible& a, RoleAccessible r, std::string_view nom) {
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.role == r && a.nom(n) == nom) return &n;
  }
  return nullptr;
}

// The persons' filters: from the search field Tab reaches the chosen filter, the next Tab the
// table; Down on the chosen filter moves to the next one and shows it, Up comes back.
TEST(GroupesRadio, FiltresDesPersonnes) {
  Scene scene = *scene_nommee("beneficiaires");
  const auto preparer = scene.preparer;
  scene.preparer = [&](Appli& appli) {
    preparer(appli);
    appli.filtre_beneficiaires = FiltreBeneficiaires::EnParcours;
  };
  avec_lecteur(scene, [](Appli& appli, Clavier& clavier) {
    const ArbreAccessible& a = arbre_publie();
    const NoeudAccessible* en_parcours = trouver(a, RoleAccessible::BoutonRadio, "En parcours");
    const NoeudAccessible* termine = trouver(a, RoleAccessible::BoutonRadio, "Parcours terminé");
    ASSERT_NE(en_parcours, nullptr);
    ASSERT_NE(termine, nullptr);
    const uint32_t id_en_parcours = en_parcours->id, id_termine = termine->id;
    uint32_t recherche = 0;
    for (const NoeudAccessible& n : a.noeuds()) {
      if (n.role == RoleAccessible::ChampTexte && recherche == 0) recherche = n.id;
    }
    ASSERT_TRUE(demander_action(recherche, GenreAction::Focaliser));
    clavier.trames();
    ASSERT_EQ(arbre_publie().focus(), recherche);
    EXPECT_EQ(clavier.touche(GLFW_KEY_TAB), id_en_parcours) << nom_de(arbre_publie().focus());
    const uint32_t apres = clavier.touche(GLFW_KEY_TAB);
    const NoeudAccessible* n = arbre_publie().par_id(apres);
    ASSERT_NE(n, nullptr);
    EXPECT_NE(arbre_publie().tableau_de(*n), AUCUN_NOEUD) << "le deuxième Tab va sur " << nom_de(apres);
    EXPECT_EQ(clavier.touche(GLFW_KEY_TAB, true), id_en_parcours) << nom_de(arbre_publie().focus());
    EXPECT_EQ(clavier.touche(GLFW_KEY_DOWN), id_termine) << nom_de(arbre_publie().focus());
    EXPECT_EQ(appli.filtre_beneficiaires, FiltreBeneficiaires::ParcoursTermine);
    EXPECT_TRUE(coche(arbre_publie(), id_termine));
    EXPECT_FALSE(coche(arbre_publie(), id_en_parcours));
    EXPECT_EQ(clavier.touche(GLFW_KEY_UP), id_en_parcours) << nom_de(arbre_publie().focus());
    EXPECT_EQ(appli.filtre_beneficiaires, FiltreBeneficiaires::EnParcours);
  });
}

// The choice of letter on a card: radio buttons of one group, the chosen one checked, each with
// its place among the four (not among the panel's children); Down chooses the next letter that
// can be made, past those that cannot.
TEST(GroupesRadio, ChoixDuCourrier) {
  avec_lecteur(*scene_nommee("fiche-prescriptions"), [](Appli& appli, Clavier& clavier) {
    const ArbreAccessible& a = arbre_publie();
    const struct {
      std::string_view nom;
      int position;
      bool coche;
    } attendus[] = {{"Compte rendu de bilan", 1, false},
                    {"Courrier d'accueil", 2, false},
                    {"Demande de renouvellement", 3, true},
                    {"Courrier de fin de parcours", 4, false}};
    for (const auto& x : attendus) {
      const NoeudAccessible* n = trouver(a, RoleAccessible::BoutonRadio, x.nom);
      ASSERT_NE(n, nullptr) << x.nom;
      EXPECT_EQ(coche(a, n->id), x.coche) << x.nom;
      const std::optional<PlaceDansGroupe> p = place_dans_groupe_uia(a, *n);
      ASSERT_TRUE(p) << x.nom;
      EXPECT_EQ(p->position, x.position) << x.nom;
      EXPECT_EQ(p->taille, 4) << x.nom;
    }
    const uint32_t renouvellement = trouver(a, RoleAccessible::BoutonRadio, "Demande de renouvellement")->id;
    ASSERT_TRUE(demander_action(renouvellement, GenreAction::Focaliser));
    clavier.trames();
    // (The person has not left the pathway: no end-of-pathway letter; around to the report.)
    EXPECT_EQ(nom_de(clavier.touche(GLFW_KEY_DOWN)), "« Compte rendu de bilan »");
    EXPECT_FALSE(appli.etat_fiche.courrier_type.has_value());
    EXPECT_EQ(nom_de(clavier.touche(GLFW_KEY_LEFT)), "« Demande de renouvellement »");
    EXPECT_EQ(appli.etat_fiche.courrier_type, TypeCourrier::CourrierRenouvellement);
  });
}

// A group of one choice, none chosen ("Sauvegarde à restaurer" with a single backup): Tab lands on
// it, Down chooses it while the focus stays there, and a reader is told so as it is told a choice
// made by the arrows in any group: the focus arriving on the chosen button (a reader says a radio
// button chosen by the arrows only as its focus arrives).
class GroupeRadioSeul : public BancEcrans {};

TEST_F(GroupeRadioSeul, LaFlecheQuiChoisitLeSeulChoixLeDit) {
  activer_accessibilite(true);
  std::vector<SignalAtk> signaux, tous;
  MemoireSignaux memoire;
  definir_recepteur_accessible([&](const ArbreAccessible& avant, const ArbreAccessible& apres,
                                   std::span<const EvenementAccessible> ev) {
    signaux_atk(avant, apres, ev, [](uint32_t) { return true; }, memoire, signaux);
    tous.insert(tous.end(), signaux.begin(), signaux.end());
  });
  const fs::path fichier = poser("Centre.kvld", "Centre", "code-du-centre");
  fs::create_directories(racine / "Sauvegardes");
  poser_dossier(racine / "Sauvegardes" / "Centre 2026-03-04.kvld", dossier_nomme("Ancien"), cle_essai("code-du-centre"));
  appli.dernier_chemin = fichier;
  trames_d_une_entree();
  const std::vector<GroupeVu> groupes = groupes_radio(arbre_publie());
  const auto g = std::find_if(groupes.begin(), groupes.end(), [](const GroupeVu& x) { return x.nom == "Sauvegarde à restaurer"; });
  ASSERT_NE(g, groupes.end());
  ASSERT_EQ(g->membres.size(), 1u);
  const uint32_t seul = g->membres[0];
  EXPECT_FALSE(coche(arbre_publie(), seul));
  ASSERT_TRUE(demander_action(g->avant, GenreAction::Focaliser));
  trames_d_une_entree();
  banc.appuyer(GLFW_KEY_TAB);
  trames_d_une_entree();
  ASSERT_EQ(arbre_publie().focus(), seul) << nom_de(arbre_publie().focus());
  tous.clear();
  banc.appuyer(GLFW_KEY_DOWN);
  trames_d_une_entree();
  EXPECT_TRUE(appli.ouverture.sauvegarde_choisie);
  EXPECT_EQ(arbre_publie().focus(), seul);
  EXPECT_TRUE(coche(arbre_publie(), seul));
  const auto focus = std::find_if(tous.begin(), tous.end(), [&](const SignalAtk& s) {
    return s.genre == GenreSignal::Focus && s.id == seul;
  });
  EXPECT_NE(focus, tous.end()) << "le choix n'est pas dit : aucun focus sur le bouton choisi";
  // Down again: chosen already, nothing more to tell.
  tous.clear();
  banc.appuyer(GLFW_KEY_DOWN);
  trames_d_une_entree();
  EXPECT_TRUE(std::none_of(tous.begin(), tous.end(), [](const SignalAtk& s) { return s.genre == GenreSignal::Focus; }));
  definir_recepteur_accessible({});
  activer_accessibilite(false);
}

}  // namespace test_groupes_radio
