// Navigation: the entries of the panel, the navigation requests, the new-person checks, the
// dispatcher's fall-backs and module-off card, and the top and message bars.
#include <gtest/gtest.h>

#include <limits>

#include "app/coquille/navigation.hpp"
#include "app/plateforme/fichiers.hpp"
#include "noyau/affichage/format.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_navigation {

// The result of `depuis_amj` is dereferenced without a check, so pass only real calendar dates.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// Everyone built here arrives on 1 March 2026, the day the exit dates in
// `AjouterUnePersonneNouvelle` are set around. An id of 0 stands for a person not yet added to the
// dossier.
Personne personne(uint32_t id, std::string code = "B-0001") {
  Personne p;
  p.id = id;
  p.code = std::move(code);
  p.date_accueil = d(2026, 3, 1);
  return p;
}

TEST(Navigation, PersonnesEnParcours) {
  Dossier dossier;
  Personne sans_sortie = personne(1);
  Personne sortie_aujourdhui = personne(2);
  sortie_aujourdhui.date_sortie = d(2026, 3, 10);
  Personne sortie_demain = personne(3);
  sortie_demain.date_sortie = d(2026, 3, 11);
  dossier.personnes = {sans_sortie, sortie_aujourdhui, sortie_demain};
  // On 10 March, the person without an exit date and the one leaving on the 11th count. The one
  // leaving on the 10th does not: the exit day itself is already outside, hence 2.
  EXPECT_EQ(personnes_en_parcours(dossier, d(2026, 3, 10)), 2u);
}

TEST(Navigation, EntreesEtEntreeCourante) {
  Appli a;
  std::vector<Ecran> ecrans;
  // The vectors are compared element by element, so this checks the order of the entries as well
  // as their presence.
  for (const auto& e : entrees_navigation(a)) ecrans.push_back(e.ecran);
  EXPECT_EQ(ecrans, (std::vector<Ecran>{Ecran::Ouverture, Ecran::Parametres}));
  EXPECT_EQ(entrees_navigation(a)[0].texte, "Ouvrir le suivi");

  a.dossier_ouvert = true;
  EXPECT_EQ(entrees_navigation(a).back().ecran, Ecran::Parametres);
  // The card has no entry of its own in the panel; while it is shown, the entry of the list of
  // persons is the current one.
  a.ecran = Ecran::Fiche;
  EXPECT_TRUE(entree_courante(a, Ecran::Beneficiaires));
  EXPECT_FALSE(entree_courante(a, Ecran::Parametres));

  a.personne_nouvelle = personne(0);
  choisir_entree(a, Ecran::Parametres);
  EXPECT_TRUE(a.personne_nouvelle);  // the other entries keep what their screen holds
  // Going back to the list through its entry drops the person being created, even though nothing
  // was saved.
  choisir_entree(a, Ecran::Beneficiaires);
  EXPECT_EQ(a.ecran, Ecran::Beneficiaires);
  EXPECT_FALSE(a.personne_nouvelle);
}

TEST(Navigation, DroitsEtCleDeDefilement) {
  Appli a;
  a.aujourdhui = d(2026, 3, 10);
  Droits droits = calculer_droits(a);
  EXPECT_EQ(droits.aujourdhui, a.aujourdhui);
  EXPECT_TRUE(droits.module_actif(Module::Prescripteurs));
  EXPECT_TRUE(droits.module_actif(Module::Financeurs));
  activer_module(a.dossier.parametres, Module::Financeurs, false);
  // The rights are a snapshot: they are computed again after the module is switched off, since
  // `droits` still holds the earlier result.
  droits = calculer_droits(a);
  // The modules are a bit mask; with Financeurs off, only the lowest bit remains.
  EXPECT_EQ(droits.modules, 0b01);

  // Each screen, and each person on the card, has its own scrolling area.
  a.ecran = Ecran::Beneficiaires;
  const std::string liste = cle_defilement(a);
  a.ecran = Ecran::Fiche;
  // The dossier of this test holds nobody, so the key must come from the chosen id alone, without
  // the person being found.
  a.personne_choisie = 4;
  const std::string fiche_4 = cle_defilement(a);
  a.personne_choisie = 5;
  EXPECT_NE(liste, fiche_4);
  EXPECT_NE(fiche_4, cle_defilement(a));
  // And each prescriber's page, apart from the directory.
  a.ecran = Ecran::Prescripteurs;
  const std::string annuaire = cle_defilement(a);
  a.etat_prescripteurs.montrer(7);
  EXPECT_NE(cle_defilement(a), annuaire);
}

TEST(Navigation, DemandesDeNavigation) {
  Appli a;
  a.aujourdhui = d(2026, 3, 10);
  a.dossier.personnes = {personne(1, "B-0041"), personne(2, "B-0042")};

  appliquer_navigation(a, Aller{Aller::NouvellePersonne{}});
  ASSERT_TRUE(a.personne_nouvelle);
  EXPECT_EQ(a.ecran, Ecran::Fiche);
  EXPECT_EQ(a.personne_nouvelle->id, 0u);
  // The proposed code follows the existing ones: after B-0041 and B-0042 comes B-0043. The id
  // stays 0 until the person is really added.
  EXPECT_EQ(a.personne_nouvelle->code, "B-0043");
  EXPECT_EQ(a.personne_nouvelle->date_accueil, a.aujourdhui);

  // Creating a person and showing an existing one share the same screen; `personne_nouvelle` tells
  // them apart, so it must be emptied here.
  appliquer_navigation(a, Aller{Aller::Fiche{2}});
  EXPECT_EQ(a.personne_choisie, 2u);
  EXPECT_FALSE(a.personne_nouvelle);
  EXPECT_EQ(a.ecran, Ecran::Fiche);

  // Set again because the previous request emptied it; otherwise the last check would pass without
  // proving anything.
  a.personne_nouvelle = personne(0);
  appliquer_navigation(a, Aller{Aller::Beneficiaires{}});
  EXPECT_EQ(a.ecran, Ecran::Beneficiaires);
  EXPECT_FALSE(a.personne_nouvelle);

}

TEST(Navigation, EntreesDuPanneau) {
  // Every screen of this version has its entry, in the panel's order; the modules switched off
  // take theirs away.
  Appli a;
  a.aujourdhui = d(2026, 3, 10);
  a.dossier_ouvert = true;
  std::vector<Ecran> ecrans;
  for (const auto& e : entrees_navigation(a)) ecrans.push_back(e.ecran);
  EXPECT_EQ(ecrans, (std::vector<Ecran>{Ecran::AFaire, Ecran::Beneficiaires, Ecran::Seances, Ecran::Bilans,
                                         Ecran::Rapport, Ecran::Prescripteurs, Ecran::Financeurs,
                                         Ecran::Parametres}));
  // Ouverture and Fiche are available although the panel of an open dossier has no entry for them,
  // so this list is longer than the one above.
  for (const Ecran e : {Ecran::Ouverture, Ecran::AFaire, Ecran::Beneficiaires, Ecran::Fiche, Ecran::Seances,
                        Ecran::Bilans, Ecran::Rapport, Ecran::Prescripteurs, Ecran::Financeurs, Ecran::Parametres})
    EXPECT_TRUE(ecran_disponible(e)) << static_cast<int>(e);
}

TEST(Navigation, VersLeRapport) {
  // The year and the first tab are set; the unfolded rows stay, whatever the year asked.
  Appli a;
  a.dossier_ouvert = true;
  // Starting on another tab makes the return to the first one visible; the same is done again
  // before the second request.
  a.etat_rapport.onglet = OngletRapport::SyntheseCodee;
  a.etat_rapport.deplies = {"SEXE", "AGE"};
  a.etat_rapport.annee = 2024;
  appliquer_navigation(a, Aller{Aller::Rapport{1999}});
  EXPECT_EQ(a.ecran, Ecran::Rapport);
  EXPECT_EQ(a.etat_rapport.annee, 1999);
  EXPECT_EQ(a.etat_rapport.onglet, OngletRapport::Rapport);
  EXPECT_EQ(a.etat_rapport.deplies, (std::vector<std::string>{"SEXE", "AGE"}));
  a.etat_rapport.onglet = OngletRapport::QualiteDonnees;
  // A request without a year clears the one held, 1999, rather than keeping it.
  appliquer_navigation(a, Aller{Aller::Rapport{std::nullopt}});
  EXPECT_FALSE(a.etat_rapport.annee);
  EXPECT_EQ(a.etat_rapport.onglet, OngletRapport::Rapport);

  // Each tab keeps its own scrolling position.
  const std::string cle_rapport = cle_defilement(a);
  a.etat_rapport.onglet = OngletRapport::SyntheseCodee;
  EXPECT_NE(cle_defilement(a), cle_rapport);
}

TEST(Navigation, AjouterUnePersonneNouvelle) {
  struct Cas {
    const char* nom;
    std::vector<uint32_t> ids_existants;
    std::string code;
    std::optional<Date> sortie;
    const char* erreur;  // nullptr: added
    // Read only when the person is added; the cases expecting an error leave it at 0.
    uint32_t id_attendu;
  };
  // One more than this value would wrap round to 0, the id of a person not yet added. The addition
  // is therefore refused, although 2 is free between 1 and the maximum: gaps are not filled, just
  // as {3, 9, 4} gives 10 and not 5.
  const uint32_t MAX = std::numeric_limits<uint32_t>::max();
  const std::vector<Cas> cas = {
      {"première personne", {}, "B-0001", std::nullopt, nullptr, 1},
      {"plus grand + 1", {3, 9, 4}, "B-0010", std::nullopt, nullptr, 10},
      {"sortie le jour de l'accueil", {1}, "B-0002", d(2026, 3, 1), nullptr, 2},
      {"code entouré de blancs gardé tel quel", {1}, "  B-0002 ", std::nullopt, nullptr, 2},
      {"sortie avant l'accueil", {1}, "B-0002", d(2026, 2, 28), "La date de sortie est antérieure à la date d'accueil.",
       0},
      {"code de blancs", {1}, " \t ", std::nullopt, "L'identifiant est vide.", 0},
      {"plus de numéro libre au-delà du plus grand", {1, MAX}, "B-0003", std::nullopt,
       MESSAGE_IDENTIFIANTS_EPUISES.data(), 0},
  };
  for (const Cas& c : cas) {
    Appli a;
    // Existing persons all carry the default code B-0001, which no case with existing persons
    // tries to add, so a duplicate code plays no part in the results.
    for (uint32_t id : c.ids_existants) a.dossier.personnes.push_back(personne(id));
    Personne p = personne(0, c.code);
    p.prenom = "Lise";
    p.nom = "Bernard";
    p.date_sortie = c.sortie;
    // `personne_nouvelle` is not set beforehand: on a refusal, the function itself must put the
    // typed person there.
    const bool ajoutee = ajouter_personne_nouvelle(a, p);
    // Success and refusal both leave a notice, which is dereferenced below. A failed ASSERT leaves
    // the whole test, so the cases after it are not run.
    ASSERT_TRUE(a.avis) << c.nom;
    if (c.erreur) {
      EXPECT_FALSE(ajoutee) << c.nom;
      EXPECT_EQ(a.avis->genre, Avis::Erreur) << c.nom;
      EXPECT_EQ(a.avis->texte, c.erreur) << c.nom;
      EXPECT_EQ(a.dossier.personnes.size(), c.ids_existants.size()) << c.nom;
      // The person being created stays on screen with what was typed.
      ASSERT_TRUE(a.personne_nouvelle) << c.nom;
      EXPECT_EQ(a.personne_nouvelle->code, c.code) << c.nom;
    } else {
      EXPECT_TRUE(ajoutee) << c.nom;
      EXPECT_EQ(a.avis->texte, "Lise Bernard est ajouté(e) au suivi.") << c.nom;
      EXPECT_EQ(a.dossier.personnes.back().id, c.id_attendu) << c.nom;
      EXPECT_EQ(a.dossier.personnes.back().code, c.code) << c.nom;
      EXPECT_EQ(a.personne_choisie, c.id_attendu) << c.nom;
      EXPECT_EQ(a.ecran, Ecran::Fiche) << c.nom;
      EXPECT_FALSE(a.personne_nouvelle) << c.nom;
    }
  }
}

// ---- The panels and the dispatcher, through headless frames -----------------------------

class Panneaux : public BancEcrans {
 protected:
  // The base's set-up must come first. Each test then starts with a saved dossier open, one frame
  // drawn, and the notice of its opening still showing.
  void SetUp() override {
    BancEcrans::SetUp();
    ouvrir(poser("Centre.kvld", "Centre", "code-du-centre"), "code-du-centre");
    trame();
  }
};

TEST_F(Panneaux, RepliDuRepartiteur) {
  appli.ecran = Ecran::Ouverture;
  // The dispatcher corrects the screen while drawing, so the fall-back can be seen only after a
  // frame.
  trame();
  EXPECT_EQ(appli.ecran, Ecran::AFaire);
  appli.ecran = Ecran::Fiche;
  appli.personne_choisie = 42;  // no such person
  trame();
  EXPECT_EQ(appli.ecran, Ecran::Beneficiaires);
}

TEST_F(Panneaux, CarteDuModuleDesactive) {
  activer_module(appli.dossier.parametres, Module::Financeurs, false);
  // The screen is set directly because the panel offers no entry for a module that is off.
  appli.ecran = Ecran::Financeurs;
  trame();
  EXPECT_TRUE(banc.affiche("( module désactivé )"));
  EXPECT_TRUE(banc.affiche("Ce module est désactivé dans les paramètres de ce dossier"));
  // 12 points between the notice's frame and the buttons: from the last line of the notice to
  // the button's text, the frame's 10, the 12, and the button's own margin of 9.5.
  const auto avis = banc.rectangle_du_texte("conservées.");
  const auto bouton = banc.rectangle_du_texte("Réactiver le module");
  ASSERT_TRUE(avis && bouton) << banc.texte();
  EXPECT_NEAR(bouton->Min.y - avis->Max.y, 10.f + 12.f + 9.5f, 1.5f);
  cliquer(centre() / "Réactiver le module");
  // The dossier lists the modules that are off, so an empty list means that all are active.
  EXPECT_TRUE(appli.dossier.parametres.modules_desactives.empty());
  trame();
  EXPECT_FALSE(banc.affiche("( module désactivé )"));

  activer_module(appli.dossier.parametres, Module::Prescripteurs, false);
  appli.ecran = Ecran::Prescripteurs;
  trame();
  cliquer(centre() / "Paramètres");
  EXPECT_EQ(appli.ecran, Ecran::Parametres);
}

TEST_F(Panneaux, BarresHauteEtMessage) {
  EXPECT_TRUE(banc.affiche("Centre.kvld"));
  EXPECT_FALSE(banc.affiche("• modifié"));
  EXPECT_TRUE(banc.affiche("Dossier ouvert"));
  // ImGui does not display what follows "##", but it counts in the control's identity, so the
  // whole label is needed to find the button.
  cliquer(fenetre("##message") / "Fermer##message");
  EXPECT_FALSE(appli.avis);
  trame();
  EXPECT_FALSE(banc.affiche("Dossier ouvert"));

  // The field is changed directly and nothing marks the dossier as modified; the bar must notice
  // the difference by itself.
  appli.dossier.structure.nom = "Centre du Lac";
  trame();
  EXPECT_TRUE(banc.affiche("• modifié"));
  EXPECT_TRUE(banc.affiche("Centre du Lac"));  // the navigation panel
  cliquer(fenetre("##haut") / "Enregistrer##menu");
  EXPECT_FALSE(a_des_modifications(appli));
  // Read back from the file, to prove that the button wrote to disk and did not merely clear the
  // modified state.
  EXPECT_EQ(nom_dans(racine / "Centre.kvld", "code-du-centre"), "Centre du Lac");
}

TEST_F(Panneaux, UnMessageDeDeuxLignesGardeSaMargeEnBas) {
  // The width makes the message wrap, and the height of 640 is the bottom edge used in the last
  // check.
  banc.redimensionner(ImVec2(980.f, 640.f));
  afficher_erreur(appli,
                  "Enregistrement impossible : le fichier a été modifié ou remplacé depuis son ouverture ici (autre "
                  "fenêtre, autre ordinateur ou synchronisation) : il n'est pas écrasé.");
  trame(2);
  const auto debut = banc.rectangle_du_texte("Enregistrement impossible");
  const auto fin = banc.rectangle_du_texte("écrasé.");
  ASSERT_TRUE(debut && fin) << banc.texte();
  EXPECT_GT(fin->Min.y, debut->Max.y - 1.f);  // on a second line
  // The bar's margin of 8 under the last line, as above the first.
  EXPECT_GE(640.f - fin->Max.y, 8.f - 0.5f);
}

TEST_F(Panneaux, LeMenuResteEntierALaDroiteEtLeNomDuFichierCede) {
  const std::string nom =
      "Maison Sport-Santé du Lac - suivi des bénéficiaires et des programmes 2024-2026 (copie de travail du "
      "secrétariat).kvld";
  // Only the path in memory changes; no file of that name is written, as the bar needs just the
  // name.
  appli.chemin_dossier = racine / chemin_depuis_texte(nom);
  appli.dossier.structure.nom = "Centre du Lac";  // "• modifié"
  for (const float largeur : {1320.f, 980.f}) {
    banc.redimensionner(ImVec2(largeur, 3200.f));
    trame(2);
    EXPECT_TRUE(banc.affiche("• modifié")) << largeur;
    // The full name must be absent from the frame before hovering; this is what shows that it was
    // shortened.
    EXPECT_FALSE(banc.affiche(nom)) << largeur;
    for (const char* bouton :
         {"Enregistrer", "Enregistrer une copie…", "Exporter vers Excel…", "Verrouiller", "Fermer le dossier"}) {
      const auto r = banc.rectangle_du_texte(bouton);
      ASSERT_TRUE(r) << bouton << " à " << largeur << "\n" << banc.texte();
      // The right edge of each button must stop 24 points short of the window's: at 1296 for a
      // width of 1320, at 956 for 980.
      EXPECT_LE(r->Max.x, largeur - 24.f) << bouton << " à " << largeur;
    }
    // The file name, shortened with "…", shows whole on hover.
    const auto titre = banc.rectangle_du_texte("Maison Sport");
    ASSERT_TRUE(titre);
    banc.deplacer_souris(titre->GetCenter());
    trame(2);
    EXPECT_TRUE(banc.affiche(nom)) << largeur << "\n" << banc.texte();
    // The mouse leaves the window so that the hover text, which holds the full name, does not
    // remain for the next width and fail the check that this name is absent.
    banc.deplacer_souris(ImVec2(-100.f, -100.f));
  }
}

TEST_F(Panneaux, VerrouillerEffaceCeQuiAvaitEteTape) {
  // Both fields are filled before locking, so that finding them empty afterwards shows that
  // locking cleared them.
  appli.code_deverrouillage = TexteSecret("reste-d-une-saisie");
  appli.erreur_deverrouillage = "Code incorrect.";
  cliquer(fenetre("##haut") / "Verrouiller");
  EXPECT_TRUE(appli.verrouille);
  EXPECT_TRUE(appli.code_deverrouillage.empty());
  EXPECT_FALSE(appli.erreur_deverrouillage);
}

}  // namespace test_navigation
