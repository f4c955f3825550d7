// The prescribers screen through the application's frames: the directory and its search, the
// creation of a prescriber, a prescriber's page with its name guard, patients and deletion, the
// presentation letter for all, and the navigation towards the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/ecrans/prescripteurs.hpp"
#include "app/coquille/navigation.hpp"
#include "app/plateforme/navigateur.hpp"
#include "tests/app/banc_fiche.hpp"

namespace test_prescripteurs {

// Drives the prescriber directory and pages through real frames and checks both the text drawn and
// the state left in the application. The fixture fills a dossier with three prescribers, swaps the
// browser for a recorder and opens the directory, so each test starts there. Tests then act
// through clicks and typing, or write the screen state directly, and run frames before reading
// what is displayed. Saved letters are read back from disk, and the save requests and opened
// targets are counted. The deletion refusal is tested by a direct call, since the page offers no
// button for it.
class EcranPrescripteurs : public BancFiche {
 protected:
  void SetUp() override {
    BancFiche::SetUp();
    // Records the target and reports success, so a letter can be "opened" without starting a
    // browser.
    definir_navigateur([this](const std::string& cible) -> Resultat<void> {
      ouverts.push_back(cible);
      return {};
    });
    aller(Aller{Aller::Prescripteur{std::nullopt}});
  }
  void TearDown() override {
    // The recorder captures this fixture, so it is removed before the fixture goes away.
    definir_navigateur({});
    BancFiche::TearDown();
  }

  // The prescribers are stored as Roux, Petit, Martin, unlike the directory's order, so a test can
  // tell sorting from storage order. Tests also rely on these positions: index 0 is Roux and index
  // 2 is Martin. Martin and Petit each have a prescription; Roux has none and no longer practises,
  // which makes him the one that can be deleted.
  void preparer(Dossier& d) override {
    d.structure.redacteur = "  Anne Roux  ";
    Prescripteur martin;
    martin.id = 1;
    martin.prenom = "Jean";
    martin.nom = "Martin";
    Prescripteur petit;
    petit.id = 2;
    petit.prenom = "Aline";
    petit.nom = "Petit";
    petit.civilite = Civilite::Madame;
    petit.profession = Profession::Kinesitherapeute;
    petit.commune = "Lyon";
    Prescripteur roux;
    roux.id = 3;
    roux.prenom = "Paul";
    roux.nom = "Roux";
    roux.inactif = true;
    d.prescripteurs = {roux, petit, martin};
    d.prescriptions = {{1, ID, 1, jour(2026, 1, 5), jour(2026, 3, 20)}, {2, 6, 2, jour(2025, 2, 1), jour(2026, 8, 1)}};
  }

  void aller(const Aller& a) {
    appliquer_navigation(appli, a);
    trame(2);
  }

  // A reference to the live state: what a test writes here is what the next frame draws.
  EtatPrescripteurs& etat() { return appli.etat_prescripteurs; }

  // Types over the whole text of a field.
  void remplacer(ImGuiID champ, std::string_view texte) {
    // The field must have the focus before the select-all and the erase, which each get their
    // frames to take effect. With an empty text the field is left blank and still active, so a
    // test can go on typing in it.
    banc.activer(champ);
    trame(2);
    banc.appuyer(GLFW_KEY_A, true);
    trame();
    banc.appuyer(GLFW_KEY_BACKSPACE);
    trame(2);
    if (!texte.empty()) {
      banc.taper(texte);
      trame(2);
    }
  }

  std::vector<std::string> ouverts;
};

TEST_F(EcranPrescripteurs, AnnuaireRechercheEtAjout) {
  EXPECT_TRUE(banc.affiche("( annuaire des prescripteurs )"));
  EXPECT_TRUE(banc.affiche("Dr Jean Martin"));
  EXPECT_TRUE(banc.affiche("Masseur-kinésithérapeute"));
  EXPECT_TRUE(banc.affiche("Adressées en 2026"));
  EXPECT_TRUE(banc.affiche("N'exercent plus (1)"));
  EXPECT_FALSE(banc.affiche("Dr Paul Roux"));  // folded
  // Taken from the structure's author, "  Anne Roux  ", without the blanks around it.
  EXPECT_EQ(etat().signataire, "Anne Roux");

  // Blanks at the ends and case don't count, and the town is searched too: "  LYON " finds Petit
  // through "Lyon". Roux doesn't match, so the folded group goes as well.
  saisir(centre() / "##recherche", "  LYON ");
  trame();
  EXPECT_TRUE(banc.affiche("Aline Petit"));
  EXPECT_FALSE(banc.affiche("Dr Jean Martin"));
  EXPECT_FALSE(banc.affiche("N'exercent plus"));
  // The only match is inactive and folded away; it still counts as a result, so the "no match"
  // message stays hidden.
  remplacer(centre() / "##recherche", "roux");
  EXPECT_TRUE(banc.affiche("N'exercent plus (1)"));
  EXPECT_FALSE(banc.affiche("Aucun prescripteur ne correspond à la recherche."));
  remplacer(centre() / "##recherche", "zz");
  EXPECT_TRUE(banc.affiche("Aucun prescripteur ne correspond à la recherche."));

  cliquer(centre() / "Ajouter un prescripteur");
  trame();
  ASSERT_TRUE(etat().nouveau);
  EXPECT_FALSE(banc.affiche("Ajouter un prescripteur"));
  // Without a name, "Ajouter" does nothing.
  cliquer(centre() / "Ajouter");
  EXPECT_EQ(appli.dossier.prescripteurs.size(), 3u);
  saisir(centre() / "nouveau-prescripteur" / "##nom", "  Durand ");
  saisir(centre() / "nouveau-prescripteur" / "##prenom", "Lise");
  cliquer(centre() / "Ajouter");
  ASSERT_EQ(appli.dossier.prescripteurs.size(), 4u);
  // One more than the highest number in use, 3.
  EXPECT_EQ(appli.dossier.prescripteurs.back().id, 4u);
  EXPECT_EQ(appli.dossier.prescripteurs.back().nom, "Durand");
  EXPECT_FALSE(etat().nouveau);
  EXPECT_EQ(etat().selection, 4u);
  trame();
  EXPECT_TRUE(banc.affiche("Tous les prescripteurs"));
  EXPECT_TRUE(banc.affiche("0 adressée(s), dont 0 en 2026 · 0 prescription(s) · 0 à renouveler"));
}

TEST_F(EcranPrescripteurs, AjoutRefuseEnHautDeLaPlage) {
  // The highest number sits on the first entry, not the last. One more than 4294967295 would wrap
  // to 0 in 32 bits, so the addition has to be refused.
  appli.dossier.prescripteurs[0].id = std::numeric_limits<uint32_t>::max();
  cliquer(centre() / "Ajouter un prescripteur");
  trame();
  saisir(centre() / "nouveau-prescripteur" / "##nom", "Durand");
  cliquer(centre() / "Ajouter");
  EXPECT_EQ(appli.dossier.prescripteurs.size(), 3u);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte, MESSAGE_NUMEROS_PRESCRIPTEUR_EPUISES);
  // The form stays open with what was typed, so a refusal loses nothing.
  ASSERT_TRUE(etat().nouveau);
  EXPECT_EQ(etat().nouveau->nom, "Durand");
}

TEST_F(EcranPrescripteurs, PageNomGardePatientsEtFiche) {
  aller(Aller{Aller::Prescripteur{1}});
  // The prescription dated 05/01/2026 counts for the current year, and its end on 20/03/2026 is
  // two weeks after the bench's date of 06/03/2026, hence one to renew.
  EXPECT_TRUE(banc.affiche("1 adressée(s), dont 1 en 2026 · 1 prescription(s) · 1 à renouveler"));
  EXPECT_TRUE(banc.affiche("Patients (1)"));
  EXPECT_TRUE(banc.affiche("Jeanne Martin"));
  EXPECT_TRUE(banc.affiche("du 05/01/2026, fin le 20/03/2026"));
  EXPECT_TRUE(banc.affiche("Ce prescripteur a des prescriptions : il ne peut pas être supprimé."));
  EXPECT_FALSE(banc.affiche("Supprimer le prescripteur"));

  // A blank name stays out of the dossier while the field shows it.
  const Chemin nom = centre() / "prescripteur-1" / "##nom";
  remplacer(nom, "");
  EXPECT_EQ(appli.dossier.prescripteurs[2].nom, "Martin");
  // An empty string here differs from no value: it means a rejected entry is being shown in place
  // of the stored name. Once a valid name is stored, the value is gone.
  EXPECT_EQ(etat().nom_saisi.texte, "");
  EXPECT_TRUE(banc.affiche("Indiquez le nom : « Martin » est gardé en attendant."));
  EXPECT_TRUE(banc.affiche("Dr Jean Martin"));
  // Goes into the same field, which kept the focus after being emptied.
  banc.taper("Martinez");
  trame(2);
  EXPECT_EQ(appli.dossier.prescripteurs[2].nom, "Martinez");
  EXPECT_FALSE(etat().nom_saisi.texte);
  EXPECT_FALSE(banc.affiche("est gardé en attendant"));

  cliquer_sur("Ouvrir la fiche");
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  EXPECT_EQ(appli.personne_choisie, ID);
}

TEST_F(EcranPrescripteurs, LettrePourTousDansLOrdreDeLAnnuaireMalgreLaRecherche) {
  // This filter leaves Petit alone on screen, yet the letter must also include Martin.
  etat().recherche = "lyon";
  trame();
  remplacer(centre() / "##signataire", "  Claire Dubois ");
  const fs::path chemin = racine / "lettres.html";
  // The answer to the save request is set up before the click that triggers it.
  repondre(chemin);
  cliquer(centre() / "Préparer la lettre de présentation pour tous");
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(demandes[0].nom_propose, "presentation-kavel-2026-03-06.html");
  std::ifstream f(chemin, std::ios::binary);
  const std::string page{std::istreambuf_iterator<char>(f), {}};
  const std::size_t martin = page.find("Docteur Jean Martin");
  const std::size_t petit = page.find("Madame Aline Petit");
  ASSERT_NE(martin, std::string::npos);
  ASSERT_NE(petit, std::string::npos);
  // Martin comes before Petit although Petit is stored first. Roux is left out because he is
  // inactive.
  EXPECT_LT(martin, petit);
  EXPECT_EQ(page.find("Paul Roux"), std::string::npos);
  // Trimmed in the letter only; the state keeps the blanks, so the field isn't rewritten under the
  // user.
  EXPECT_NE(page.find("<p class=\"signature\">Claire Dubois<br>"), std::string::npos);
  EXPECT_EQ(ouverts.size(), 1u);
  ASSERT_TRUE(appli.avis);
  EXPECT_TRUE(appli.avis->texte.starts_with("La lettre de présentation est ouverte dans le navigateur"));
  // The signatory stays for the next letters, as typed.
  EXPECT_EQ(etat().signataire, "  Claire Dubois ");

  // A prescriber who no longer practises still gets its own letter from its page.
  aller(Aller{Aller::Prescripteur{3}});
  repondre(racine / "roux.html");
  cliquer(centre() / "Préparer la lettre de présentation");
  ASSERT_EQ(demandes.size(), 2u);
  EXPECT_EQ(demandes[1].nom_propose, "presentation-paul-roux-2026-03-06.html");
}

TEST_F(EcranPrescripteurs, SuppressionEnDeuxTempsVerifieeALaConfirmation) {
  aller(Aller{Aller::Prescripteur{3}});
  cliquer(centre() / "Supprimer le prescripteur");
  trame();
  // The first click only arms the deletion and swaps the button for the confirmation.
  EXPECT_TRUE(etat().confirmer_suppression);
  EXPECT_FALSE(banc.affiche("Supprimer le prescripteur"));
  cliquer(centre() / "Confirmer la suppression");
  EXPECT_EQ(appli.dossier.prescripteurs.size(), 2u);
  EXPECT_FALSE(etat().selection);
  trame();
  EXPECT_TRUE(banc.affiche("Annuaire"));
  // Roux was the only inactive prescriber, so the group disappears with him.
  EXPECT_FALSE(banc.affiche("N'exercent plus"));

  // The confirmation checks again: a prescription naming the prescriber keeps it, with the
  // refusal, and disarms.
  EtatPrescripteurs e;
  e.montrer(1);
  e.confirmer_suppression = true;
  // Martin still has a prescription. The armed state is set by hand to reach the check made at
  // confirmation, using a separate state that leaves the screen's own untouched.
  EXPECT_FALSE(supprimer_prescripteur(appli.dossier, e, 1));
  EXPECT_EQ(appli.dossier.prescripteurs.size(), 2u);
  EXPECT_EQ(e.message_suppression, std::string(MESSAGE_PRESCRIPTEUR_AVEC_PRESCRIPTIONS));
  EXPECT_FALSE(e.confirmer_suppression);
  EXPECT_EQ(e.selection, 1u);
}

TEST_F(EcranPrescripteurs, PrescripteurDisparuEtNavigation) {
  // No prescriber has this number, as when the selected one has been removed elsewhere.
  etat().selection = 99;
  etat().confirmer_suppression = true;
  trame();
  // The directory in the same frame.
  EXPECT_FALSE(etat().selection);
  // An armed deletion must not carry over to the next prescriber opened.
  EXPECT_FALSE(etat().confirmer_suppression);
  EXPECT_TRUE(banc.affiche("Annuaire"));

  etat().recherche = "lyon";
  etat().nouveau = Prescripteur{};
  etat().signataire = "Claire";
  etat().message_suppression = "refus";
  etat().nom_saisi = NomSaisi{1, ""};
  etat().confirmer_suppression = true;
  appli.ecran = Ecran::Bilans;
  // Called without running a frame, so the checks below see what navigation alone does: it clears
  // what belongs to the previous page (confirmation, refusal, rejected name) and keeps the search,
  // the draft and the signatory.
  appliquer_navigation(appli, Aller{Aller::Prescripteur{2}});
  EXPECT_EQ(appli.ecran, Ecran::Prescripteurs);
  EXPECT_EQ(etat().selection, 2u);
  EXPECT_FALSE(etat().confirmer_suppression);
  EXPECT_FALSE(etat().message_suppression);
  EXPECT_FALSE(etat().nom_saisi.texte);
  EXPECT_EQ(etat().recherche, "lyon");
  EXPECT_TRUE(etat().nouveau);
  EXPECT_EQ(etat().signataire, "Claire");

  // The navigation panel lists the screen again; the module switched off shows its card.
  std::vector<Ecran> ecrans;
  for (const auto& e : entrees_navigation(appli)) ecrans.push_back(e.ecran);
  EXPECT_NE(std::find(ecrans.begin(), ecrans.end(), Ecran::Prescripteurs), ecrans.end());
  // The current screen doesn't change; the card is drawn in place of the directory.
  activer_module(appli.dossier.parametres, Module::Prescripteurs, false);
  trame();
  EXPECT_TRUE(banc.affiche("( module désactivé )"));
  EXPECT_FALSE(banc.affiche("Annuaire"));
}

}  // namespace test_prescripteurs
