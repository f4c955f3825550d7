// The pending confirmation: its texts, the effect of each answer (closing, quitting, the
// removals with everything attached), and the window driven through headless frames.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/coquille/boucle.hpp"
#include "app/coquille/confirmation.hpp"
#include "app/coquille/navigation.hpp"
#include "app/plateforme/fichiers.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_confirmation {

// The result is dereferenced without a check, so pass only real calendar dates: 2026, 3, 4 gives 4
// March 2026, shown as 04/03/2026 in the texts.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// The code is a fixed prefix followed by the id, so id 2 gives "B-0002". The padding does not
// adapt: id 10 would give "B-00010", one digit longer.
Personne personne(uint32_t id, std::string prenom, std::string nom) {
  Personne p;
  p.id = id;
  p.code = "B-000" + std::to_string(id);
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  return p;
}

// Two persons, the second with an assessment; a programme with an enrolment and a session.
Appli appli_exemple() {
  Appli a;
  // Person 2 is the one tied to everything below: the assessment, the enrolment and the session.
  // Person 1 only attends the session, which lets a test see what must survive when person 2 goes.
  a.dossier.personnes = {personne(1, "Jeanne", "Martin"), personne(2, "Paul", "Durand")};
  Bilan b;
  b.id = 5;
  b.personne = 2;
  a.dossier.bilans = {b};
  Programme pr;
  pr.id = 3;
  pr.nom = "Marche nordique";
  a.dossier.programmes = {pr};
  Inscription i;
  i.id = 1;
  i.personne = 2;
  i.programme = 3;
  a.dossier.inscriptions = {i};
  Seance s;
  s.id = 8;
  s.programme = 3;
  s.date = d(2026, 3, 4);
  // Both persons are present, so removing one must shorten this list rather than drop the session.
  s.presents = {1, 2};
  a.dossier.seances = {s};
  a.dossier_ouvert = true;
  return a;
}

// Each row sets a question and a target id, then compares the title, the text and the button
// labels word for word. Any change of wording in the application has to be repeated here.
TEST(TextesConfirmation, CibleTrouveeOuDisparue) {
  struct Cas {
    Confirmation confirmation;
    // 0 is used for the two questions that concern the whole folder and name no record.
    uint32_t cible;
    const char* titre;
    const char* texte;
    const char* bouton;
    // Null means that the question offers no second way to go ahead.
    const char* second;
  };
  // The rows with target 99 match no record. The sentence is still built, with nothing where the
  // name or date would stand, hence the leading space in " et toutes" and the two spaces in "du
  // et".
  const Cas cas[] = {
      {Confirmation::Quitter, 0, "Quitter sans enregistrer ?", "Le dossier a des modifications non enregistrées.",
       "Enregistrer", "Quitter sans enregistrer"},
      {Confirmation::FermerDossier, 0, "Fermer sans enregistrer ?", "Le dossier a des modifications non enregistrées.",
       "Enregistrer", "Fermer sans enregistrer"},
      {Confirmation::SupprimerPersonne, 1, "Supprimer cette personne ?",
       "Jeanne Martin et toutes ses données (bilans, inscriptions, présences, orientations et prescriptions) seront "
       "retirées du suivi. Le fichier n'est modifié qu'à l'enregistrement.",
       "Supprimer", nullptr},
      {Confirmation::SupprimerPersonne, 99, "Supprimer cette personne ?",
       " et toutes ses données (bilans, inscriptions, présences, orientations et prescriptions) seront retirées du "
       "suivi. Le fichier n'est modifié qu'à l'enregistrement.",
       "Supprimer", nullptr},
      {Confirmation::RetirerBilan, 5, "Retirer ce bilan ?", "Ses mesures seront retirées du suivi.", "Retirer le bilan",
       nullptr},
      {Confirmation::SupprimerProgramme, 3, "Supprimer ce programme ?",
       "« Marche nordique », ses inscriptions et ses séances émargées seront retirés du suivi : l'assiduité des "
       "personnes inscrites ne les comptera plus. Pour garder l'historique, archivez plutôt le programme.",
       "Supprimer", nullptr},
      {Confirmation::SupprimerSeance, 8, "Supprimer cette séance ?",
       "La séance du 04/03/2026 et ses présences seront retirées du suivi.", "Supprimer la séance", nullptr},
      {Confirmation::SupprimerSeance, 99, "Supprimer cette séance ?",
       "La séance du  et ses présences seront retirées du suivi.", "Supprimer la séance", nullptr},
  };
  for (const Cas& c : cas) {
    Appli copie = appli_exemple();
    // The target is written straight into the state, since textes_confirmation takes only the
    // question as an argument and finds the id there.
    copie.cible_confirmation = c.cible;
    const TextesConfirmation t = textes_confirmation(copie, c.confirmation);
    EXPECT_EQ(t.titre, c.titre);
    EXPECT_EQ(t.texte, c.texte);
    EXPECT_EQ(t.bouton, c.bouton);
    // A null pointer must not reach the std::string constructor, so it is turned into an empty
    // optional before the comparison.
    EXPECT_EQ(t.second, c.second ? std::optional<std::string>(c.second) : std::nullopt);
  }
}

// The removal must also clear the state held by the screens, not just the records. Ids are reused,
// so anything still pointing at person 2 would pass to the next person created.
TEST(RepondreConfirmation, SupprimerUnePersonneEtEnCreerUneAutre) {
  Appli a = appli_exemple();
  a.personne_choisie = 2;
  a.ecran = Ecran::Fiche;
  // The assessments screen holds the person with a new assessment being typed.
  appliquer_navigation(a, Aller{Aller::NouveauBilan{2}});
  ASSERT_TRUE(a.etat_bilans.formulaire);
  a.etat_bilans.formulaire->intervenant = "Claire";
  demander_confirmation(a, Confirmation::SupprimerPersonne, 2);
  // False means that the application goes on running; only an answer that confirms quitting
  // returns true.
  EXPECT_FALSE(repondre_confirmation(a, ReponseConfirmation::Confirmee));
  EXPECT_FALSE(a.confirmation);
  EXPECT_EQ(a.dossier.personnes.size(), 1u);
  EXPECT_TRUE(a.dossier.bilans.empty());
  EXPECT_TRUE(a.dossier.inscriptions.empty());
  // The list goes from {1, 2} to {1}, and the session itself stays in the folder.
  EXPECT_EQ(a.dossier.seances[0].presents, (std::vector<uint32_t>{1}));
  EXPECT_FALSE(a.personne_choisie);
  // The record screen has no person left to show, so the application goes back to the list.
  EXPECT_EQ(a.ecran, Ecran::Beneficiaires);
  EXPECT_EQ(a.avis, (Avis{Avis::Info, "Paul Durand a été retiré(e) du suivi avec toutes ses données."}));

  // The next person takes the freed id and starts afresh.
  appliquer_navigation(a, Aller{Aller::NouvellePersonne{}});
  ASSERT_TRUE(a.personne_nouvelle);
  // The draft is copied before the reset below, which destroys the original.
  Personne nouvelle = *a.personne_nouvelle;
  nouvelle.prenom = "Lise";
  a.personne_nouvelle.reset();
  ASSERT_TRUE(ajouter_personne_nouvelle(a, nouvelle));
  // Only id 1 remains after the removal, so the newcomer receives 2 again. This is what gives the
  // checks that follow their value.
  EXPECT_EQ(a.dossier.personnes.back().id, 2u);
  EXPECT_TRUE(bilans_de(a.dossier, 2).empty());
  // Nothing of the removed person is waiting for the newcomer on the assessments screen.
  EXPECT_FALSE(a.etat_bilans.personne);
  EXPECT_FALSE(a.etat_bilans.formulaire);
  appliquer_navigation(a, Aller{Aller::BilansPersonne{std::nullopt}});
  EXPECT_FALSE(a.etat_bilans.formulaire);
}

// Each block starts from a fresh example, so that one removal cannot hide the effect of another.
TEST(RepondreConfirmation, EffetsDesAutresReponses) {
  {
    Appli a = appli_exemple();
    demander_confirmation(a, Confirmation::SupprimerProgramme, 3);
    repondre_confirmation(a, ReponseConfirmation::Confirmee);
    EXPECT_TRUE(a.dossier.programmes.empty());
    EXPECT_TRUE(a.dossier.inscriptions.empty());
    // Session 8 belongs to programme 3 and goes with it, as does the enrolment.
    EXPECT_TRUE(a.dossier.seances.empty());
    EXPECT_EQ(a.avis->texte, "Programme « Marche nordique » supprimé avec ses inscriptions et ses séances.");
  }
  {
    Appli a = appli_exemple();
    demander_confirmation(a, Confirmation::RetirerBilan, 5);
    repondre_confirmation(a, ReponseConfirmation::Confirmee);
    EXPECT_TRUE(a.dossier.bilans.empty());
    // Removing an assessment leaves no notice, unlike removing a person or a programme.
    EXPECT_FALSE(a.avis);
    demander_confirmation(a, Confirmation::SupprimerSeance, 8);
    repondre_confirmation(a, ReponseConfirmation::Confirmee);
    EXPECT_TRUE(a.dossier.seances.empty());
    // The enrolment hangs on the programme, not on the session, so it outlives the session.
    EXPECT_EQ(a.dossier.inscriptions.size(), 1u);
  }
  {
    // "Annuler" changes nothing; a vanished target removes nothing but still answers.
    Appli a = appli_exemple();
    demander_confirmation(a, Confirmation::SupprimerPersonne, 1);
    repondre_confirmation(a, ReponseConfirmation::Annulee);
    EXPECT_FALSE(a.confirmation);
    EXPECT_EQ(a.dossier.personnes.size(), 2u);
    demander_confirmation(a, Confirmation::SupprimerPersonne, 99);
    repondre_confirmation(a, ReponseConfirmation::Confirmee);
    EXPECT_EQ(a.dossier.personnes.size(), 2u);
    // The name is empty because no person has id 99; the notice therefore begins with a space.
    EXPECT_EQ(a.avis->texte, " a été retiré(e) du suivi avec toutes ses données.");
  }
  {
    Appli a = appli_exemple();
    demander_confirmation(a, Confirmation::Quitter);
    EXPECT_TRUE(repondre_confirmation(a, ReponseConfirmation::NonEnregistree));
    EXPECT_TRUE(a.quitter_confirme);
  }
  {
    Appli a = appli_exemple();
    a.chemin_dossier = "/tmp/Centre.kvld";
    demander_confirmation(a, Confirmation::FermerDossier);
    EXPECT_FALSE(repondre_confirmation(a, ReponseConfirmation::NonEnregistree));
    EXPECT_FALSE(a.dossier_ouvert);
    EXPECT_EQ(a.ecran, Ecran::Ouverture);
    // Closing keeps the path in dernier_chemin, even when the changes are dropped.
    EXPECT_EQ(a.dernier_chemin, std::filesystem::path("/tmp/Centre.kvld"));
    EXPECT_EQ(a.avis->texte, "Dossier fermé sans enregistrer les dernières modifications.");
  }
}

// ---- The window, through headless frames ------------------------------------------------

class FenetreConfirmation : public BancEcrans {
 protected:
  // Kept so that the tests can read the file back from disk and compare it with what is in memory.
  fs::path fichier;

  void SetUp() override {
    // An override replaces the base version, so the bench has to be set up by this explicit call
    // before its helpers are used.
    BancEcrans::SetUp();
    fichier = poser("Centre.kvld", "Centre", "code-du-centre");
    ouvrir(fichier, "code-du-centre");
    // The file on disk still has an empty commune. Reading it back therefore tells whether a save
    // took place: "Annecy" if so, empty if not.
    appli.dossier.structure.commune = "Annecy";  // unsaved
    trame();
  }

  // The window of a pending confirmation is drawn, then sized.
  void demander_fermeture_fenetre() {
    hote.fermeture_a_la_prochaine = true;
    trame(3);
  }
};

TEST_F(FenetreConfirmation, QuitterEnEnregistrant) {
  demander_fermeture_fenetre();
  EXPECT_EQ(appli.confirmation, Confirmation::Quitter);
  EXPECT_TRUE(banc.affiche("Quitter sans enregistrer ?"));
  EXPECT_FALSE(hote.fermee);
  cliquer(fenetre("##confirmation") / "Enregistrer");
  EXPECT_FALSE(appli.confirmation);
  // The answer only records the decision; the host closes on the frame that follows.
  EXPECT_TRUE(appli.quitter_confirme);
  EXPECT_FALSE(a_des_modifications(appli));
  trame();
  EXPECT_TRUE(hote.fermee);
  auto o = lire_fichier(fichier);
  ASSERT_TRUE(o);
  auto lu = dechiffrer_dossier(*o, "code-du-centre");
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->dossier.structure.commune, "Annecy");
}

TEST_F(FenetreConfirmation, UnEnregistrementRateLaisseLaFenetreOuverte) {
  demander_fermeture_fenetre();
  // Only the write step fails, with EIO. Returning nullopt lets every other step go through
  // normally.
  definir_pannes([](EtapeFichier e, const fs::path&) -> std::optional<int> {  // the disk refuses the save
    if (e == EtapeFichier::Ecriture) return EIO;
    return std::nullopt;
  });
  cliquer(fenetre("##confirmation") / "Enregistrer");
  // The question stays pending after a failed save, so the unsaved changes are not lost and the
  // user can still choose another answer.
  EXPECT_EQ(appli.confirmation, Confirmation::Quitter);
  EXPECT_FALSE(appli.quitter_confirme);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  trame();
  EXPECT_FALSE(hote.fermee);
  EXPECT_TRUE(banc.affiche("Quitter sans enregistrer ?"));
}

TEST_F(FenetreConfirmation, QuitterSansEnregistrerOuAnnuler) {
  demander_fermeture_fenetre();
  cliquer(fenetre("##confirmation") / "Annuler");
  EXPECT_FALSE(appli.confirmation);
  trame();
  EXPECT_FALSE(hote.fermee);

  // Asking again after a cancel must bring the question back, which shows that "Annuler" left no
  // decision behind.
  demander_fermeture_fenetre();
  cliquer(fenetre("##confirmation") / "Quitter sans enregistrer");
  EXPECT_TRUE(appli.quitter_confirme);
  trame();
  EXPECT_TRUE(hote.fermee);
  en_sortie(appli);  // quitting was confirmed: the exit saves nothing
  EXPECT_EQ(nom_dans(fichier, "code-du-centre"), "Centre");
  auto lu = dechiffrer_dossier(*lire_fichier(fichier), "code-du-centre");
  EXPECT_EQ(lu->dossier.structure.commune, "");
}

TEST_F(FenetreConfirmation, RienDerriereLaFenetreNeRepond) {
  // The pointer over the navigation panel's "Paramètres" (its last entry, 44 points below the
  // one before), then a click.
  const float y = 160.f + 44.f * static_cast<float>(entrees_navigation(appli).size() - 1);
  // The click goes to raw coordinates because the test is about what lies under the pointer. With
  // 5 entries, y is 160 + 44 * 4 = 336. The pointer is moved one frame ahead so that hovering is
  // settled before the press.
  const auto cliquer_sur_parametres = [&] {
    banc.deplacer_souris(ImVec2(100.f, y));
    trame();
    banc.cliquer_en(ImVec2(100.f, y));
    trame(3);
  };
  demander_fermeture_fenetre();
  cliquer_sur_parametres();
  EXPECT_EQ(appli.confirmation, Confirmation::Quitter);
  EXPECT_NE(appli.ecran, Ecran::Parametres);
  // Escape answers as "Annuler" does: the window goes and nothing else happens. Once answered,
  // the same click reaches the entry.
  banc.appuyer(GLFW_KEY_ESCAPE);
  trame(2);
  EXPECT_FALSE(appli.confirmation);
  EXPECT_FALSE(appli.quitter_confirme);
  EXPECT_FALSE(hote.fermee);
  EXPECT_NE(appli.ecran, Ecran::Parametres);
  // This second click is the control: by reaching the entry it proves that the first one was aimed
  // correctly and was stopped by the window.
  cliquer_sur_parametres();
  EXPECT_EQ(appli.ecran, Ecran::Parametres);
}

TEST_F(FenetreConfirmation, FermerLeDossierEnEnregistrant) {
  cliquer(fenetre("##haut") / "Fermer le dossier");
  EXPECT_EQ(appli.confirmation, Confirmation::FermerDossier);
  // The question needs frames to be drawn and sized before its button can be clicked.
  trame(2);
  cliquer(fenetre("##confirmation") / "Enregistrer");
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(appli.avis->texte, "Dossier enregistré et fermé.");
  // The folder is closed by now, so the file on disk is the evidence that the change was saved
  // first.
  auto lu = dechiffrer_dossier(*lire_fichier(fichier), "code-du-centre");
  EXPECT_EQ(lu->dossier.structure.commune, "Annecy");
}

}  // namespace test_confirmation
