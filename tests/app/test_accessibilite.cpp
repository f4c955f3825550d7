// What screen readers get of the window: the records the widget kit makes while it draws, the
// differences told between two frames, and the requests of a reader coming back as clicks and
// typed text in the next frame; the locked dossier answers only on its lock screen, and no
// record ever holds a character of a code.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/coquille/verrou.hpp"
#include "app/kit/accessible.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "tests/app/banc_fiche.hpp"

namespace {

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
      {2, {{G::ValeurChangee, 4}}},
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

// ---- The records of the application's frames ------------------------------------------------

// Characters no text of the program holds: seen in a record, they would come from the code.
constexpr std::string_view CODE = "þð¤¶ßæ¥§";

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
  EXPECT_NE(l.trouver(RoleAccessible::Onglet, "Paramètres"), nullptr);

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
  EXPECT_EQ(l.a.description(*nom), "Maison Sport-Santé de …");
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
  EXPECT_NE(l.trouver(RoleAccessible::Onglet, "À faire"), nullptr);
  EXPECT_FALSE(l.fuite());
  for (const EvenementAccessible& e : evenements) {
    if (const NoeudAccessible* n = l.a.par_id(e.id)) {
      EXPECT_FALSE(contient_un_caractere_du_code(l.a.nom(*n)));
    }
  }

  // A request for a record the frame no longer has is refused.
  EXPECT_FALSE(demander_action(0x1234567u, GenreAction::Appuyer));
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

// A multi-line area (drawn wrapped at rest by the kit): told as a multi-line field of its hint,
// and a text set by a reader is taken as typed.
TEST_F(Accessibilite, ZoneMultiligneDecriteEtEcriteParLeLecteur) {
  ouvrir(poser("Centre.kvld", "Centre", CODE), CODE);
  appli.ecran = Ecran::Rapport;
  trame(2);
  const std::string_view indice = "Nouveau créneau, partenariat, événement… Pas de nom de personne.";
  // Without a label on its line, the hint names it.
  const NoeudAccessible* zone = Lecture{}.trouver(RoleAccessible::ChampTexte, indice);
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->etats & etat_accessible::MultiLigne);
  const uint32_t id = zone->id;
  ASSERT_TRUE(demander_action(id, GenreAction::SaisirTexte, "Fête du sport au lac"));
  trames_d_une_entree();
  ASSERT_EQ(appli.dossier.faits_marquants.size(), 1u);
  EXPECT_EQ(appli.dossier.faits_marquants.begin()->second, "Fête du sport au lac");
  ASSERT_NE(Lecture{}.a.par_id(id), nullptr);
  EXPECT_EQ(Lecture{}.a.valeur(*Lecture{}.a.par_id(id)), "Fête du sport au lac");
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
  EXPECT_NE(l.trouver(RoleAccessible::EnTeteColonne, {}), nullptr);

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

  // A check box cannot be pressed as a button, and a text has no request at all.
  EXPECT_FALSE(demander_action(id, GenreAction::Appuyer));
  EXPECT_FALSE(demander_action(Lecture{}.trouver(RoleAccessible::Titre, "Jeanne Martin")->id, GenreAction::Appuyer));
}

}  // namespace
