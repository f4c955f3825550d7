// The opening screen: the new-dossier form's checks, and the roads a user takes from it
// (create, close and open again, a wrong code, restore a backup), driven through headless
// frames of the whole application.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "app/ecrans/ouverture.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/texte/unicode.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_ouverture {

TEST(ValiderCreation, MessagesEtResultat) {
  struct Cas {
    const char* nom;
    const char* code;
    const char* confirmation;
    const char* message;  // nullptr: valid
  };
  const char* const TROP_COURT = "Le code doit compter au moins 8 caractères.";
  const char* const DIFFERENTS = "Les deux saisies du code ne sont pas identiques.";
  const Cas cas[] = {
      {"   ", "court", "autre", "Indiquez le nom de la structure."},
      {"", "code-assez-long", "code-assez-long", "Indiquez le nom de la structure."},
      {"Centre", "1234567", "1234567", TROP_COURT},
      // Seven characters of two bytes each: counted as characters, not bytes.
      {"Centre", "ééééééé", "ééééééé", TROP_COURT},
      {"Centre", "éééééééé", "éééééééé", nullptr},
      {"Centre", "12345678", "12345679", DIFFERENTS},
      {"  Maison du Lac ", "12345678", "12345678", nullptr},
  };
  for (const Cas& c : cas) {
    EtatOuverture etat;
    etat.nom_structure = c.nom;
    etat.nouveau_code = TexteSecret(c.code);
    etat.confirmation_code = TexteSecret(c.confirmation);
    etat.erreur_creation = "message précédent";
    auto r = valider_creation(etat);
    if (c.message) {
      EXPECT_FALSE(r) << c.nom << "/" << c.code;
      EXPECT_EQ(etat.erreur_creation, c.message) << c.nom << "/" << c.code;
      // The form keeps what was typed.
      EXPECT_EQ(etat.nouveau_code.view(), c.code);
      EXPECT_EQ(etat.confirmation_code.view(), c.confirmation);
    } else {
      ASSERT_TRUE(r) << c.nom << "/" << c.code;
      EXPECT_EQ(r->first, std::string(sans_espaces_autour(c.nom)));
      EXPECT_EQ(r->second.view(), c.code);
      EXPECT_FALSE(etat.erreur_creation);
      EXPECT_TRUE(etat.nouveau_code.empty());
      EXPECT_TRUE(etat.confirmation_code.empty());
      EXPECT_EQ(etat.nom_structure, c.nom);
    }
  }
}

TEST(TexteMomentSauvegarde, JourEtCopieAvantRestauration) {
  const Date d = *Date::depuis_amj(2026, 3, 3);
  EXPECT_EQ(texte_moment_sauvegarde(MomentSauvegarde::jour(d)), "mardi 3 mars 2026");
  EXPECT_EQ(texte_moment_sauvegarde(MomentSauvegarde::avant_restauration(d, 9, 5)),
            "mardi 3 mars 2026, 9h05, avant restauration");
}

using EcranOuverture = BancEcrans;

TEST_F(EcranOuverture, CreerFermerRouvrirAvecUnMauvaisPuisLeBonCode) {
  trame();
  EXPECT_TRUE(banc.affiche("Aucun dossier ouvert récemment sur ce poste."));
  EXPECT_TRUE(banc.affiche("Aucune sauvegarde trouvée pour ce dossier."));

  // An invalid form: its message, nothing asked.
  cliquer(centre() / "Créer le dossier…");
  EXPECT_EQ(appli.ouverture.erreur_creation, "Indiquez le nom de la structure.");
  EXPECT_TRUE(demandes.empty());

  const Chemin grille = centre() / "creation";
  saisir(grille / "##nom-structure", "Maison du Lac");
  saisir(grille / "##nouveau-code", "lac-2026-secret");
  saisir(grille / "##confirmation-code", "lac-2026-secret");
  // A cancelled save dialog: the codes already left the form and are gone.
  cliquer(centre() / "Créer le dossier…");
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(demandes.back().titre, "Où enregistrer le dossier de suivi ?");
  EXPECT_TRUE(appli.ouverture.nouveau_code.empty());
  EXPECT_TRUE(appli.ouverture.confirmation_code.empty());
  EXPECT_EQ(appli.ouverture.nom_structure, "Maison du Lac");

  saisir(grille / "##nouveau-code", "lac-2026-secret");
  saisir(grille / "##confirmation-code", "lac-2026-secret");
  repondre(racine / "Maison du Lac");
  cliquer(centre() / "Créer le dossier…");
  const fs::path fichier = racine / "Maison du Lac.kvld";
  ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_creation.value_or("");
  EXPECT_EQ(appli.chemin_dossier, fichier);
  EXPECT_EQ(appli.dossier.structure.nom, "Maison du Lac");
  EXPECT_TRUE(appli.ouverture.nouveau_code.empty());
  EXPECT_TRUE(appli.ouverture.confirmation_code.empty());
  EXPECT_EQ(nom_dans(fichier, "lac-2026-secret"), "Maison du Lac");
  trame();
  EXPECT_TRUE(banc.affiche("Maison du Lac.kvld"));
  EXPECT_TRUE(banc.affiche("Dossier créé, chiffré"));

  // Close: nothing unsaved, so no question.
  cliquer(fenetre("##haut") / "Fermer le dossier");
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_FALSE(appli.cle_dossier);
  EXPECT_EQ(appli.dernier_chemin, fichier);
  EXPECT_EQ(appli.avis->texte, "Dossier fermé : la clé a été effacée de la mémoire.");

  // The file is offered again; a wrong code shows the refusal under the field.
  trame();
  EXPECT_TRUE(banc.affiche("Maison du Lac.kvld"));
  cliquer(centre() / "Ouvrir");  // an empty code does nothing
  EXPECT_FALSE(appli.ouverture.erreur_ouverture);
  saisir(centre() / "##code-structure", "pas-le-bon-code");
  cliquer(centre() / "Ouvrir");
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(appli.ouverture.erreur_ouverture, "Code incorrect.");
  EXPECT_TRUE(appli.ouverture.code_ouverture.empty());
  trame();
  EXPECT_TRUE(banc.affiche("Code incorrect."));
  const ImGuiInputTextState& etat = banc.contexte()->InputTextState;
  EXPECT_EQ(std::string_view(etat.TextA.Data ? etat.TextA.Data : "").find("pas-le-bon"), std::string_view::npos);

  saisir(centre() / "##code-structure", "lac-2026-secret");
  cliquer(centre() / "Ouvrir");
  ASSERT_TRUE(appli.dossier_ouvert);
  EXPECT_FALSE(appli.ouverture.erreur_ouverture);
  EXPECT_TRUE(appli.ouverture.code_ouverture.empty());
  EXPECT_EQ(appli.avis->texte, "Dossier ouvert : " + fichier.string());
}

// Opening and creating derive the key: a frame shows the work under way (its button disabled,
// the progress under it) before it runs, and a second click meanwhile asks for nothing.
TEST_F(EcranOuverture, LeTravailSurLeCodeSeVoitAvantDeSeFaire) {
  appli.dernier_chemin = poser("Centre.kvld", "Centre du Lac", "code-du-centre");
  trame();
  saisir(centre() / "##code-structure", "code-du-centre");
  banc.activer(centre() / "Ouvrir");
  trame();
  ASSERT_TRUE(appli.travail_code);
  EXPECT_EQ(appli.ouverture.travail, TravailOuverture::Ouvrir);
  EXPECT_TRUE(appli.ouverture.code_ouverture.empty());
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(hote.repeinte, 0.0);
  // The frame that shows it, with a second click on the button.
  banc.activer(centre() / "Ouvrir");
  trame();
  EXPECT_TRUE(banc.affiche("Vérification du code…")) << banc.texte();
  EXPECT_FALSE(appli.dossier_ouvert);
  // The next one opens the dossier; nothing else was asked for.
  trame();
  EXPECT_TRUE(appli.dossier_ouvert);
  EXPECT_FALSE(appli.travail_code);
  EXPECT_FALSE(appli.ouverture.travail);
  trame();
  EXPECT_FALSE(appli.travail_code);

  // Creating: the save dialog once, however many clicks.
  fermer_dossier(appli);
  trame();
  const Chemin grille = centre() / "creation";
  saisir(grille / "##nom-structure", "Maison du Lac");
  saisir(grille / "##nouveau-code", "lac-2026-secret");
  saisir(grille / "##confirmation-code", "lac-2026-secret");
  repondre(racine / "Maison du Lac");
  const std::size_t dialogues = demandes.size();
  banc.activer(centre() / "Créer le dossier…");
  trame();
  banc.activer(centre() / "Créer le dossier…");
  trame();
  EXPECT_TRUE(banc.affiche("Création du dossier…")) << banc.texte();
  EXPECT_EQ(demandes.size(), dialogues);
  trame();
  EXPECT_TRUE(appli.dossier_ouvert);
  trame(3);
  EXPECT_EQ(demandes.size(), dialogues + 1);
  EXPECT_FALSE(appli.travail_code);
}

TEST_F(EcranOuverture, RestaurerDepuisLaListeDesSauvegardes) {
  const fs::path fichier = poser("Centre.kvld", "Centre d'aujourd'hui", "code-du-centre");
  fs::create_directories(racine / "Sauvegardes");
  const CleDossier cle = cle_essai("code-du-centre");
  poser_dossier(racine / "Sauvegardes" / "Centre 2026-03-02.kvld", dossier_nomme("Centre du 2 mars"), cle);
  poser_dossier(racine / "Sauvegardes" / "Centre 2026-03-04.kvld", dossier_nomme("Centre du 4 mars"), cle);
  // The last dossier is only known from the preferences (its file had gone at start): no
  // recent dossier to open, but its backups are offered.
  appli.prefs.dernier_fichier = fichier.string();
  trame();
  EXPECT_TRUE(banc.affiche("Aucun dossier ouvert récemment sur ce poste."));
  EXPECT_TRUE(banc.affiche("mercredi 4 mars 2026"));
  EXPECT_TRUE(banc.affiche("lundi 2 mars 2026"));

  // The older one, second in the list (newest first).
  cliquer(centre() / 1 / "lundi 2 mars 2026");
  ASSERT_TRUE(appli.ouverture.sauvegarde_choisie);
  EXPECT_EQ(appli.ouverture.sauvegarde_choisie->chemin, racine / "Sauvegardes" / "Centre 2026-03-02.kvld");
  EXPECT_FALSE(appli.ouverture.sauvegarde_choisie->ailleurs);
  trame();
  EXPECT_TRUE(banc.affiche("Sauvegarde choisie : lundi 2 mars 2026"));
  EXPECT_TRUE(banc.affiche("Dossier remplacé : " + fichier.string()));

  saisir(centre() / "##code-sauvegarde", "code-du-centre");
  cliquer(centre() / "Restaurer");
  ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_restauration.value_or("");
  EXPECT_EQ(appli.dossier.structure.nom, "Centre du 2 mars");
  EXPECT_TRUE(appli.ouverture.code_sauvegarde.empty());
  EXPECT_FALSE(appli.ouverture.sauvegarde_choisie);
  EXPECT_EQ(nom_dans(fichier, "code-du-centre"), "Centre du 2 mars");
  ASSERT_TRUE(appli.avis);
  EXPECT_TRUE(appli.avis->texte.starts_with("Sauvegarde du lundi 2 mars 2026 restaurée.")) << appli.avis->texte;
}

// The backups offered are one group of exclusive choices: Down on the chosen one chooses the
// next (the older), Up the newer again, the focus going with the choice.
TEST_F(EcranOuverture, LesFlechesChoisissentLaSauvegarde) {
  const fs::path fichier = poser("Centre.kvld", "Centre d'aujourd'hui", "code-du-centre");
  fs::create_directories(racine / "Sauvegardes");
  const CleDossier cle = cle_essai("code-du-centre");
  poser_dossier(racine / "Sauvegardes" / "Centre 2026-03-02.kvld", dossier_nomme("Centre du 2 mars"), cle);
  poser_dossier(racine / "Sauvegardes" / "Centre 2026-03-04.kvld", dossier_nomme("Centre du 4 mars"), cle);
  appli.prefs.dernier_fichier = fichier.string();
  trame();
  const ImGuiID recente = centre() / 0 / "mercredi 4 mars 2026";
  const ImGuiID ancienne = centre() / 1 / "lundi 2 mars 2026";
  cliquer(recente);
  ASSERT_TRUE(appli.ouverture.sauvegarde_choisie);
  ASSERT_EQ(GImGui->NavId, recente);
  banc.appuyer(GLFW_KEY_DOWN);
  trames_d_une_entree();
  EXPECT_EQ(GImGui->NavId, ancienne);
  ASSERT_TRUE(appli.ouverture.sauvegarde_choisie);
  EXPECT_EQ(appli.ouverture.sauvegarde_choisie->chemin, racine / "Sauvegardes" / "Centre 2026-03-02.kvld");
  banc.appuyer(GLFW_KEY_UP);
  trames_d_une_entree();
  EXPECT_EQ(GImGui->NavId, recente);
  EXPECT_EQ(appli.ouverture.sauvegarde_choisie->chemin, racine / "Sauvegardes" / "Centre 2026-03-04.kvld");
}

TEST_F(EcranOuverture, UnMauvaisCodeDeSauvegardeLaisseToutEnPlace) {
  const fs::path fichier = poser("Centre.kvld", "Centre", "code-du-centre");
  fs::create_directories(racine / "Sauvegardes");
  poser_dossier(racine / "Sauvegardes" / "Centre 2026-03-04.kvld", dossier_nomme("Ancien"), cle_essai("code-du-centre"));
  appli.dernier_chemin = fichier;
  trame();
  cliquer(centre() / 0 / "mercredi 4 mars 2026");
  cliquer(centre() / "Restaurer");  // no code: nothing
  EXPECT_FALSE(appli.ouverture.erreur_restauration);
  saisir(centre() / "##code-sauvegarde", "mauvais-code");
  cliquer(centre() / "Restaurer");
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_TRUE(appli.ouverture.erreur_restauration);
  EXPECT_TRUE(appli.ouverture.code_sauvegarde.empty());
  EXPECT_EQ(nom_dans(fichier, "code-du-centre"), "Centre");
}

}  // namespace test_ouverture
