// A save refused for a field puts the keyboard's focus on the first field refused (in page
// order), in view, where readers hear it with its error; on every form that refuses a save. Each
// form is drawn as a scene of the program, its fault typed in, and its button pressed from the
// keyboard (the focus on it, then Enter), in a window short enough that the field at fault lies
// out of view while the button is in view. A code refused is the same: its field takes the
// focus, invalid, with the error as its description.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/kit/clavier.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/signaux_atk.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/suivi/bilans.hpp"
#include "noyau/suivi/fiche.hpp"
#include "noyau/suivi/prescriptions.hpp"
#include "noyau/suivi/programmes.hpp"
#include "app/coquille/verrou.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_formulaires_refuses {

const Date JOUR = *Date::depuis_amj(2026, 9, 30);

const NoeudAccessible* trouver(const ArbreAccessible& a, RoleAccessible r, std::string_view nom) {
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.role == r && a.nom(n) == nom) return &n;
  }
  return nullptr;
}

const NoeudAccessible* focalise(const ArbreAccessible& a) {
  for (const NoeudAccessible& n : a.noeuds()) {
    if (a.focus() != 0 && n.id == a.focus()) return &n;
  }
  return nullptr;
}

struct CasRefus {
  const char* nom;
  const char* scene;
  std::function<void(Appli&)> fautes;  // the form opened with what is refused typed in
  const char* bouton;
  // The field the focus must land on: its role, its name for readers (the start of it), and its
  // error as its description.
  RoleAccessible role;
  std::string champ;
  std::string erreur;
  // The message bar says that same error (for a form whose refusal goes there).
  bool dans_la_barre = false;
};

void bilan_tape(Appli& appli, const std::function<void(FormulaireBilan&)>& remplir) {
  FormulaireBilan f = nouveau_formulaire_bilan(appli.dossier, 1, appli.aujourdhui);
  remplir(f);
  appli.etat_bilans.formulaire = f;
}

std::vector<CasRefus> cas() {
  const auto mesure = [](std::size_t i) { return std::string(description_mesure(TOUTES_MESURES[i]).libelle); };
  return {
      // Two measures that do not read: the first in page order (the left grid's) takes the focus.
      {"mesures", "bilans",
       [](Appli& appli) {
         bilan_tape(appli, [](FormulaireBilan& f) {
           f.textes[0] = "80";
           f.textes[7] = "douze";
           f.textes[3] = "4OO";
         });
       },
       "Enregistrer le bilan", RoleAccessible::ChampTexte, mesure(3), "Nombre attendu"},
      {"date du bilan", "bilans",
       [](Appli& appli) {
         bilan_tape(appli, [&](FormulaireBilan& f) {
           f.textes[0] = "80";
           f.date = *appli.aujourdhui.plus_jours(3);
         });
       },
       "Enregistrer le bilan", RoleAccessible::ChampTexte, "Date du bilan", std::string(MESSAGE_DATE_FUTURE)},
      {"aucune mesure", "bilans", [](Appli& appli) { bilan_tape(appli, [](FormulaireBilan&) {}); },
       "Enregistrer le bilan", RoleAccessible::ChampTexte, mesure(0), std::string(MESSAGE_AUCUNE_MESURE)},
      {"fin de prescription", "fiche-prescriptions",
       [](Appli& appli) { appli.etat_fiche.prescription->fin = appli.etat_fiche.prescription->date; },
       "Enregistrer la prescription", RoleAccessible::ChampTexte, "Fin de validité",
       std::string(MESSAGE_FIN_AVANT_DATE)},
      {"nom du nouveau prescripteur", "fiche-prescriptions",
       [](Appli& appli) { appli.etat_fiche.prescription->nouveau->nom.clear(); }, "Enregistrer la prescription",
       RoleAccessible::ChampTexte, "Nom", std::string(MESSAGE_NOM_NOUVEAU_PRESCRIPTEUR)},
      {"nom du programme", "seances", [](Appli& appli) { appli.etat_seances.formulaire = FormulaireProgramme{}; },
       "Créer le programme", RoleAccessible::ChampTexte, "Nom du programme", std::string(MESSAGE_NOM_PROGRAMME)},
      {"identifiant d'une nouvelle personne", "fiche",
       [](Appli& appli) {
         Personne p;
         p.prenom = "Inès";
         p.nom = "Morel";
         p.date_accueil = appli.aujourdhui;
         appli.personne_nouvelle = p;
       },
       "Ajouter au suivi", RoleAccessible::ChampTexte, "Identifiant", std::string(MESSAGE_IDENTIFIANT_VIDE), true},
      // Two faults: the first in page order, the identifier before the exit, in the bar and on
      // the field.
      {"identifiant et sortie d'une nouvelle personne", "fiche",
       [](Appli& appli) {
         Personne p;
         p.prenom = "Inès";
         p.nom = "Morel";
         p.date_accueil = appli.aujourdhui;
         p.date_sortie = appli.aujourdhui.plus_jours(-3);
         appli.personne_nouvelle = p;
       },
       "Ajouter au suivi", RoleAccessible::ChampTexte, "Identifiant", std::string(MESSAGE_IDENTIFIANT_VIDE), true},
      {"sortie d'une nouvelle personne", "fiche",
       [](Appli& appli) {
         Personne p;
         p.code = "B-0100";
         p.date_accueil = appli.aujourdhui;
         p.date_sortie = appli.aujourdhui.plus_jours(-3);
         appli.personne_nouvelle = p;
       },
       "Ajouter au suivi", RoleAccessible::ChampTexte, "Date de sortie", std::string(MESSAGE_SORTIE_AVANT_ACCUEIL),
       true},
      {"nom de la structure", "ouverture", [](Appli&) {}, "Créer le dossier…", RoleAccessible::ChampTexte,
       "Nom de la structure", "Indiquez le nom de la structure."},
      {"code trop court", "ouverture",
       [](Appli& appli) {
         appli.ouverture.nom_structure = "Maison du Lac";
         appli.ouverture.nouveau_code = TexteSecret("court");
         appli.ouverture.confirmation_code = TexteSecret("court");
       },
       "Créer le dossier…", RoleAccessible::ChampCode, "Code de la structure",
       "Le code doit compter au moins 8 caractères."},
      {"code confirmé", "ouverture",
       [](Appli& appli) {
         appli.ouverture.nom_structure = "Maison du Lac";
         appli.ouverture.nouveau_code = TexteSecret("un code assez long");
         appli.ouverture.confirmation_code = TexteSecret("un code assez lent");
       },
       "Créer le dossier…", RoleAccessible::ChampCode, "Code, une seconde fois", std::string(MESSAGE_CODES_DIFFERENTS)},
  };
}

TEST(FormulairesRefuses, LeFocusVaAuPremierChampRefuse) {
  activer_accessibilite(true);
  for (const CasRefus& c : cas()) {
    SCOPED_TRACE(c.nom);
    const Scene* base = scene_nommee(c.scene);
    ASSERT_NE(base, nullptr);
    Scene s = *base;
    s.preparer = [&](Appli& appli) {
      base->preparer(appli);
      c.fautes(appli);
    };
    // Short: the button and the field at fault are not in view together.
    Banc banc(false, ImVec2(1100.f, 420.f));
    dessiner_scene(banc, s, JOUR, [&](Appli& appli, HoteBanc& hote) {
      const auto trames = [&](int n) {
        for (int i = 0; i < n; ++i) banc.trame_appli(appli, hote);
      };
      const NoeudAccessible* bouton = trouver(arbre_publie(), RoleAccessible::Bouton, c.bouton);
      ASSERT_NE(bouton, nullptr) << c.bouton;
      // The page scrolled down to the button, as Tab brings it in.
      ASSERT_TRUE(demander_action(bouton->id, GenreAction::Defiler));
      trames(3);
      const ImGuiID id_bouton = bouton->id;
      banc.activer(id_bouton);
      trames(1);
      // Pressed: the field at fault was out of view, above.
      trames(4);
      const ArbreAccessible& a = arbre_publie();
      const NoeudAccessible* n = focalise(a);
      ASSERT_NE(n, nullptr) << "aucun focus";
      EXPECT_EQ(n->role, c.role) << a.nom(*n);
      EXPECT_EQ(std::string(a.nom(*n)).rfind(c.champ, 0), 0u) << a.nom(*n);
      EXPECT_TRUE(n->etats & etat_accessible::Invalide) << a.nom(*n);
      EXPECT_EQ(std::string(a.description(*n)).rfind(c.erreur, 0), 0u) << a.description(*n);
      if (c.dans_la_barre) {
        ASSERT_TRUE(appli.avis);
        EXPECT_EQ(appli.avis->texte, c.erreur);
      }
      // In view: the field whole inside the window.
      EXPECT_GE(n->y, 0.f);
      EXPECT_LE(n->y + n->hauteur, 420.f);
      EXPECT_EQ(controle_focalise(), n->id);
    });
  }
  activer_accessibilite(false);
}

// Every refusal of a code typed (opening, a backup's, the lock screen, the change of code): the
// code typed as a reader sets it, the button pressed from the keyboard, the code checked, the focus then on the field of the code
// refused, invalid, with the error shown under it as its description.
class CodesRefuses : public BancEcrans {
 protected:
  void SetUp() override {
    activer_accessibilite(true);
    BancEcrans::SetUp();
  }
  void TearDown() override {
    BancEcrans::TearDown();
    activer_accessibilite(false);
  }
  // The record of that role and name in the published tree (the first in page order).
  const NoeudAccessible* noeud(RoleAccessible role, std::string_view nom) const {
    return trouver(arbre_publie(), role, nom);
  }
  // A code typed as a reader sets a field's text.
  void taper_code(std::string_view champ, std::string_view code) {
    const NoeudAccessible* n = noeud(RoleAccessible::ChampCode, champ);
    ASSERT_NE(n, nullptr) << champ;
    ASSERT_TRUE(demander_action(n->id, GenreAction::SaisirTexte, code)) << champ;
    trames_d_une_entree();
  }
  // A button pressed from the keyboard: the focus on it, then Enter.
  void appuyer(std::string_view bouton) {
    const NoeudAccessible* n = noeud(RoleAccessible::Bouton, bouton);
    ASSERT_NE(n, nullptr) << bouton;
    const uint32_t id = n->id;
    ASSERT_TRUE(demander_action(id, GenreAction::Focaliser)) << bouton;
    trames_d_une_entree();
    ASSERT_EQ(controle_focalise(), id) << bouton;
    banc.appuyer(GLFW_KEY_ENTER);
    trames_d_une_entree();
    finir_travail_code();
    trames_d_une_entree();
  }
};

TEST_F(CodesRefuses, LeChampDuCodeRefuseALeFocusEtSonErreur) {
  struct Cas {
    const char* nom;
    std::function<void()> preparer;                     // the screen shown
    std::vector<std::pair<const char*, const char*>> codes;  // each field's code typed
    const char* bouton;
    const char* champ;  // the field refused
    std::string erreur;
  };
  const fs::path fichier = poser("Centre.kvld", "Centre", "code-du-centre");
  fs::create_directories(racine / "Sauvegardes");
  poser_dossier(racine / "Sauvegardes" / "Centre 2026-03-04.kvld", dossier_nomme("Ancien"), cle_essai("code-du-centre"));
  const auto ouvert = [&] {
    reinitialiser(appli);
    ouvrir(fichier, "code-du-centre");
    appli.ecran = Ecran::Parametres;
  };
  const auto changement = [&] {
    ouvert();
    appli.changement_code = ChangementCode{};
  };
  const Cas cas[] = {
      {"ouverture", [&] { reinitialiser(appli); appli.dernier_chemin = fichier; },
       {{"Code de la structure", "pas-le-bon-code"}}, "Ouvrir", "Code de la structure", std::string(MESSAGE_CODE_INCORRECT)},
      {"sauvegarde", [&] {
         reinitialiser(appli);
         appli.dernier_chemin = fichier;
         trame();
         cliquer(centre() / 0 / "mercredi 4 mars 2026");
       },
       {{"Code de cette sauvegarde", "pas-le-bon-code"}}, "Restaurer", "Code de cette sauvegarde",
       std::string(MESSAGE_CODE_INCORRECT)},
      {"verrouillage", [&] {
         ouvert();
         verrouiller(appli);
       },
       {{"Code de la structure", "pas-le-bon-code"}}, "Déverrouiller", "Code de la structure",
       std::string(MESSAGE_CODE_INCORRECT)},
      {"ancien code", changement,
       {{"Code actuel", "pas-le-bon-code"}, {"Nouveau code", "nouveau-code-1"}, {"Nouveau code, une seconde fois", "nouveau-code-1"}},
       "Changer le code", "Code actuel", std::string(MESSAGE_ANCIEN_CODE_INCORRECT)},
      {"nouveau code trop court", changement,
       {{"Code actuel", "code-du-centre"}, {"Nouveau code", "court"}, {"Nouveau code, une seconde fois", "court"}},
       "Changer le code", "Nouveau code", "Le code doit compter au moins 8 caractères."},
      {"nouveau code identique", changement,
       {{"Code actuel", "code-du-centre"}, {"Nouveau code", "code-du-centre"}, {"Nouveau code, une seconde fois", "code-du-centre"}},
       "Changer le code", "Nouveau code", std::string(MESSAGE_NOUVEAU_CODE_IDENTIQUE)},
      {"nouveau code confirmé", changement,
       {{"Code actuel", "code-du-centre"}, {"Nouveau code", "nouveau-code-1"}, {"Nouveau code, une seconde fois", "nouveau-code-2"}},
       "Changer le code", "Nouveau code, une seconde fois", std::string(MESSAGE_CODES_DIFFERENTS)},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // (The refusal of the case before, kept until its card is used again, is not this one's.)
    appli.ouverture.erreur_ouverture.reset();
    appli.ouverture.erreur_restauration.reset();
    c.preparer();
    trames_d_une_entree();
    for (const auto& [champ, code] : c.codes) taper_code(champ, code);
    appuyer(c.bouton);
    const ArbreAccessible& a = arbre_publie();
    const NoeudAccessible* n = focalise(a);
    ASSERT_NE(n, nullptr) << "aucun focus";
    EXPECT_EQ(n->role, RoleAccessible::ChampCode) << a.nom(*n);
    EXPECT_EQ(a.nom(*n), c.champ);
    EXPECT_TRUE(n->etats & etat_accessible::Invalide) << a.nom(*n);
    EXPECT_EQ(a.description(*n), c.erreur);
    // The other fields of the code are not refused.
    for (const NoeudAccessible& x : a.noeuds()) {
      if (x.role == RoleAccessible::ChampCode && x.id != n->id) {
        EXPECT_FALSE(x.etats & etat_accessible::Invalide) << a.nom(x);
      }
    }
  }
}

// The opening screen's refusals go once a dossier is opened: back on that screen after the close,
// none of them is shown, and no field is marked refused.
TEST_F(CodesRefuses, UnDossierOuvertEmporteLesRefusDeLEcranDOuverture) {
  const fs::path fichier = poser("Centre.kvld", "Centre", "code-du-centre");
  fs::create_directories(racine / "Sauvegardes");
  poser_dossier(racine / "Sauvegardes" / "Centre 2026-03-04.kvld", dossier_nomme("Ancien"), cle_essai("code-du-centre"));
  reinitialiser(appli);
  appli.dernier_chemin = fichier;
  trame();
  cliquer(centre() / 0 / "mercredi 4 mars 2026");
  trames_d_une_entree();
  struct Cas {
    const char* nom;
    std::function<void()> refuser;
    std::string message;
  };
  const Cas cas[] = {
      {"création", [&] { appuyer("Créer le dossier…"); }, "Indiquez le nom de la structure."},
      {"sauvegarde",
       [&] {
         taper_code("Code de cette sauvegarde", "pas-le-bon-code");
         appuyer("Restaurer");
       },
       std::string(MESSAGE_CODE_INCORRECT)},
      {"ouverture",
       [&] {
         taper_code("Code de la structure", "pas-le-bon-code");
         appuyer("Ouvrir");
       },
       std::string(MESSAGE_CODE_INCORRECT)},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    c.refuser();
    EXPECT_TRUE(banc.affiche(c.message));
  }
  taper_code("Code de la structure", "code-du-centre");
  appuyer("Ouvrir");
  ASSERT_TRUE(appli.dossier_ouvert);
  fermer_dossier(appli);
  trames_d_une_entree();
  ASSERT_FALSE(appli.dossier_ouvert);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_FALSE(banc.affiche(c.message));
  }
  for (const NoeudAccessible& n : arbre_publie().noeuds()) {
    EXPECT_FALSE(n.etats & etat_accessible::Invalide) << arbre_publie().nom(n);
  }
}

// Each refusal is heard once, with its field: what a reader says of the signals the frames give
// it (a notification shown; the focus reaching a control, said with its description; the focused
// field's new description), the error counted in them, whether the focus stays where the error
// was typed (a code checked on Enter, an exit date typed before the intake, an identifier erased)
// or goes to its field from the button pressed (a form refused, a code refused by its check).
TEST_F(CodesRefuses, ChaqueRefusEstDitUneFoisAvecSonChamp) {
  std::vector<std::string> dites;
  MemoireSignaux memoire;
  std::vector<SignalAtk> signaux;
  uint32_t tenu = 0;  // the focus the reader holds
  definir_recepteur_accessible([&](const ArbreAccessible& avant, const ArbreAccessible& apres,
                                   std::span<const EvenementAccessible> ev) {
    signaux_atk(avant, apres, ev, [](uint32_t) { return true; }, memoire, signaux);
    for (const SignalAtk& x : signaux) {
      const NoeudAccessible* n = apres.par_id(x.id);
      if (n == nullptr) continue;
      if (x.genre == GenreSignal::Montre) dites.push_back(apres.texte_annonce(*n));
      if (x.genre == GenreSignal::Focus && x.id != tenu) {
        tenu = x.id;
        dites.push_back(nom_atk(apres, *n) + " | " + std::string(description_atk(apres, *n)));
      }
      if (x.genre == GenreSignal::DescriptionChangee && x.id == apres.focus())
        dites.push_back(std::string(description_atk(apres, *n)));
    }
  });
  const fs::path fichier = poser("Centre.kvld", "Centre", "code-du-centre");
  fs::create_directories(racine / "Sauvegardes");
  poser_dossier(racine / "Sauvegardes" / "Centre 2026-03-04.kvld", dossier_nomme("Ancien"), cle_essai("code-du-centre"));
  // The focus put in a field as a reader puts it, and a text typed there.
  const auto dans_le_champ = [&](RoleAccessible role, std::string_view champ, std::string_view texte) {
    const NoeudAccessible* n = noeud(role, champ);
    ASSERT_NE(n, nullptr) << champ;
    const uint32_t id = n->id;
    ASSERT_TRUE(demander_action(id, GenreAction::Focaliser));
    trames_d_une_entree();
    ASSERT_TRUE(demander_action(id, GenreAction::SaisirTexte, texte));
    trames_d_une_entree();
    ASSERT_EQ(arbre_publie().focus(), id) << champ;
  };
  // A button given the focus, Enter not pressed yet.
  const auto sur_le_bouton = [&](std::string_view bouton) {
    const NoeudAccessible* n = noeud(RoleAccessible::Bouton, bouton);
    ASSERT_NE(n, nullptr) << bouton;
    const uint32_t id = n->id;
    ASSERT_TRUE(demander_action(id, GenreAction::Focaliser)) << bouton;
    trames_d_une_entree();
    ASSERT_EQ(controle_focalise(), id) << bouton;
  };
  const auto ouvert = [&] {
    reinitialiser(appli);
    appli.changement_code.reset();
    ouvrir(fichier, "code-du-centre");
  };
  const auto nouvelle_personne = [&] {
    ouvert();
    appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
    trames_d_une_entree();
  };
  const auto creation = [&](const char* nom, const char* code, const char* confirmation) {
    reinitialiser(appli);
    appli.ouverture = EtatOuverture{};
    appli.dernier_chemin.reset();  // the creation form alone: its code field is the only one so named
    trames_d_une_entree();
    dans_le_champ(RoleAccessible::ChampTexte, "Nom de la structure", nom);
    dans_le_champ(RoleAccessible::ChampCode, "Code de la structure", code);
    dans_le_champ(RoleAccessible::ChampCode, "Code, une seconde fois", confirmation);
  };
  const auto changement = [&](const char* actuel, const char* nouveau, const char* confirmation) {
    ouvert();
    appli.ecran = Ecran::Parametres;
    appli.changement_code = ChangementCode{};
    trames_d_une_entree();
    taper_code("Code actuel", actuel);
    taper_code("Nouveau code", nouveau);
    taper_code("Nouveau code, une seconde fois", confirmation);
    sur_le_bouton("Changer le code");
  };
  struct Cas {
    const char* nom;
    std::function<void()> faire;  // ends with the key that brings the refusal
    std::string champ;             // the field refused, with the focus at the end
    std::string erreur;
  };
  const std::string trop_court = afficher_erreur_coffre({ErreurCoffre::CodeTropCourt});
  const Cas cas[] = {
      {"un code incorrect à l'ouverture, Entrée dans son champ",
       [&] {
         reinitialiser(appli);
         appli.dernier_chemin = fichier;
         trames_d_une_entree();
         dans_le_champ(RoleAccessible::ChampCode, "Code de la structure", "pas-le-bon-code");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Code de la structure", std::string(MESSAGE_CODE_INCORRECT)},
      {"un code incorrect à l'ouverture, « Ouvrir » pressé",
       [&] {
         reinitialiser(appli);
         appli.dernier_chemin = fichier;
         trames_d_une_entree();
         taper_code("Code de la structure", "pas-le-bon-code");
         sur_le_bouton("Ouvrir");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Code de la structure", std::string(MESSAGE_CODE_INCORRECT)},
      {"le code incorrect d'une sauvegarde, « Restaurer » pressé",
       [&] {
         reinitialiser(appli);
         appli.dernier_chemin = fichier;
         trame();
         cliquer(centre() / 0 / "mercredi 4 mars 2026");
         trames_d_une_entree();
         taper_code("Code de cette sauvegarde", "pas-le-bon-code");
         sur_le_bouton("Restaurer");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Code de cette sauvegarde", std::string(MESSAGE_CODE_INCORRECT)},
      {"un code incorrect au verrouillage, Entrée dans son champ",
       [&] {
         ouvert();
         verrouiller(appli);
         trames_d_une_entree();
         dans_le_champ(RoleAccessible::ChampCode, "Code de la structure", "pas-le-bon-code");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Code de la structure", std::string(MESSAGE_CODE_INCORRECT)},
      {"un code incorrect au verrouillage, « Déverrouiller » pressé",
       [&] {
         ouvert();
         verrouiller(appli);
         trames_d_une_entree();
         taper_code("Code de la structure", "pas-le-bon-code");
         sur_le_bouton("Déverrouiller");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Code de la structure", std::string(MESSAGE_CODE_INCORRECT)},
      {"création : un code trop court, Entrée dans la seconde saisie",
       [&] {
         creation("Maison du Lac", "court", "court");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Code de la structure", trop_court},
      {"création : deux codes différents, Entrée dans la seconde saisie",
       [&] {
         creation("Maison du Lac", "un code assez long", "un code assez lent");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Code, une seconde fois", std::string(MESSAGE_CODES_DIFFERENTS)},
      {"création : deux codes différents, « Créer le dossier… » pressé",
       [&] {
         creation("Maison du Lac", "un code assez long", "un code assez lent");
         sur_le_bouton("Créer le dossier…");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Code, une seconde fois", std::string(MESSAGE_CODES_DIFFERENTS)},
      {"création : le nom vide, « Créer le dossier… » pressé",
       [&] {
         creation("", "un code assez long", "un code assez long");
         sur_le_bouton("Créer le dossier…");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Nom de la structure", "Indiquez le nom de la structure."},
      {"changement de code : l'ancien incorrect",
       [&] {
         changement("pas-le-bon-code", "nouveau-code-1", "nouveau-code-1");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Code actuel", std::string(MESSAGE_ANCIEN_CODE_INCORRECT)},
      {"changement de code : le nouveau trop court",
       [&] {
         changement("code-du-centre", "court", "court");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Nouveau code", trop_court},
      {"changement de code : deux codes différents",
       [&] {
         changement("code-du-centre", "nouveau-code-1", "nouveau-code-2");
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Nouveau code, une seconde fois", std::string(MESSAGE_CODES_DIFFERENTS)},
      {"une date de sortie avant l'accueil",
       [&] {
         nouvelle_personne();
         const NoeudAccessible* sortie = noeud(RoleAccessible::CaseACocher, "La personne a quitté le parcours");
         ASSERT_NE(sortie, nullptr);
         ASSERT_TRUE(demander_action(sortie->id, GenreAction::Basculer));
         trames_d_une_entree();
         dans_le_champ(RoleAccessible::ChampTexte, "Date de sortie", "01/01/2020");
       },
       "Date de sortie", std::string(MESSAGE_SORTIE_AVANT_ACCUEIL)},
      {"un identifiant effacé",
       [&] {
         nouvelle_personne();
         dans_le_champ(RoleAccessible::ChampTexte, "Identifiant", "");
       },
       "Identifiant", std::string(MESSAGE_IDENTIFIANT_VIDE)},
      // Said as it was erased; pressed, the bar's refusal is the field's, heard as the focus
      // reaches it.
      {"une nouvelle personne sans identifiant, sortie avant l'accueil, « Ajouter au suivi » pressé",
       [&] {
         nouvelle_personne();
         const NoeudAccessible* sortie = noeud(RoleAccessible::CaseACocher, "La personne a quitté le parcours");
         ASSERT_NE(sortie, nullptr);
         ASSERT_TRUE(demander_action(sortie->id, GenreAction::Basculer));
         trames_d_une_entree();
         dans_le_champ(RoleAccessible::ChampTexte, "Date de sortie", "01/01/2020");
         dans_le_champ(RoleAccessible::ChampTexte, "Identifiant", "");
         sur_le_bouton("Ajouter au suivi");
         dites.clear();
         banc.appuyer(GLFW_KEY_ENTER);
       },
       "Identifiant", std::string(MESSAGE_IDENTIFIANT_VIDE)},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    appli.ouverture.erreur_ouverture.reset();
    appli.ouverture.erreur_restauration.reset();
    dites.clear();
    c.faire();
    trames_d_une_entree();
    finir_travail_code();
    trames_d_une_entree();
    EXPECT_EQ(std::count_if(dites.begin(), dites.end(),
                            [&](const std::string& d) { return d.find(c.erreur) != std::string::npos; }),
              1)
        << ::testing::PrintToString(dites);
    // The focus on the field refused, with its error.
    const NoeudAccessible* n = focalise(arbre_publie());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(std::string(arbre_publie().nom(*n)).rfind(c.champ, 0), 0u) << arbre_publie().nom(*n);
    EXPECT_TRUE(n->etats & etat_accessible::Invalide) << arbre_publie().nom(*n);
    EXPECT_NE(std::string(arbre_publie().description(*n)).find(c.erreur), std::string::npos);
  }
  definir_recepteur_accessible({});
}

}  // namespace test_formulaires_refuses
