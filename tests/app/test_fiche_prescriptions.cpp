// The card's block "Prescription et courriers", driven through the application's frames: a
// prescription with a prescriber typed on the spot, its renewal, its removal, the letter kinds
// and the recipient, the welcome letter, and the block hidden with the module off.
#include <fstream>
#include <iterator>

#include "app/coquille/navigation.hpp"
#include "app/plateforme/navigateur.hpp"
#include "tests/app/banc_fiche.hpp"

namespace test_fiche_prescriptions {

// Each test acts on the card, then checks three places: the draft and letter choices in the card's
// state, the records in the dossier, and the text drawn. A prescription stays a draft until it is
// saved, and saving may also create its prescriber, set the person's origin and move the letter's
// recipient. Several of these effects show only after one more frame, hence the calls to trame()
// between an action and its checks. The path helpers follow the nesting of the widgets and must
// change with it.
class FichePrescriptions : public BancFiche {
 protected:
  // The browser opener is replaced by one that reports success and opens nothing, so preparing a
  // letter launches no real browser.
  void SetUp() override {
    BancFiche::SetUp();
    definir_navigateur([](const std::string&) -> Resultat<void> { return {}; });
  }
  void TearDown() override {
    // The opener is set through a free function and would outlive the fixture, so the stub is
    // taken out before the base is torn down.
    definir_navigateur({});
    BancFiche::TearDown();
  }

  // The ids are 2 and 3, so a prescriber typed in a test gets 4. Only Petit has a town and an
  // MSSanté address, which tells the two apart in the lists and under the recipient. The spaces
  // around the writer's name must not reach the signatory field.
  void preparer(Dossier& d) override {
    d.structure.redacteur = " Anne Roux ";
    Prescripteur petit;
    petit.id = 2;
    petit.prenom = "Aline";
    petit.nom = "Petit";
    petit.profession = Profession::Kinesitherapeute;
    petit.commune = "Lyon";
    petit.mssante = " aline.petit@mssante.fr ";
    Prescripteur roux;
    roux.id = 3;
    roux.prenom = "Paul";
    roux.nom = "Roux";
    d.prescripteurs = {petit, roux};
  }

  Chemin bloc() const { return centre() / "prescriptions" / pid("personne-", ID); }
  Chemin grille() const { return bloc() / "saisie-prescription" / pid("personne-", ID) / "grille"; }
  Chemin boutons() const { return bloc() / "boutons-prescription"; }
  // The path holds the person, the prescription being modified or -1, then 1 or 0. For a new
  // prescription it goes through -1 and 0, for prescription 1 through 1 and 1, so the two forms
  // never share a date field.
  Chemin champ_date(const char* nom, std::optional<uint32_t> modifiee) const {
    return grille() / nom / static_cast<int>(ID) / (modifiee ? static_cast<int>(*modifiee) : -1) /
           (modifiee ? 1 : 0) / "champ-date" / "##date";
  }
  Chemin liste_prescripteurs() const {
    return grille() / "prescription-prescripteur" / pid("personne-", ID) / "##prescripteur";
  }
  Chemin liste_destinataires() const {
    return centre() / "courrier" / pid("personne-", ID) / "grille" / "courrier-destinataire" /
           pid("personne-", ID) / "##destinataire";
  }
  Chemin types() const { return centre() / "types-courrier"; }

  // Moves the mouse to the middle of the drawn text, then runs the frames needed for the tooltip
  // to show. A failed ASSERT here leaves only this helper: the calling test goes on.
  void survoler(std::string_view texte) {
    const std::optional<ImRect> r = banc.rectangle_du_texte(texte);
    ASSERT_TRUE(r) << texte;
    banc.deplacer_souris(r->GetCenter());
    trames_d_une_entree();
  }
};

TEST_F(FichePrescriptions, NouveauPrescripteurPuisRenouvellement) {
  EXPECT_TRUE(banc.affiche("Prescription et courriers"));
  EXPECT_TRUE(banc.affiche("Aucune prescription enregistrée."));
  cliquer(bloc() / "Ajouter une prescription");
  trame();
  ASSERT_TRUE(appli.etat_fiche.prescription);
  EXPECT_TRUE(banc.affiche("Nouvelle prescription"));
  EXPECT_TRUE(banc.affiche("Choisir\u2026"));

  // End equal to the date: refused first, even with no prescriber.
  retaper(champ_date("prescription-fin", std::nullopt), "06/03/2026");
  cliquer(boutons() / "Enregistrer la prescription");
  EXPECT_EQ(appli.etat_fiche.prescription_erreur, std::string(MESSAGE_FIN_AVANT_DATE));
  // With a valid end, the same button now reaches the next check, the missing prescriber.
  retaper(champ_date("prescription-fin", std::nullopt), "06/09/2026");
  cliquer(boutons() / "Enregistrer la prescription");
  EXPECT_EQ(appli.etat_fiche.prescription_erreur, std::string(MESSAGE_CHOISIR_PRESCRIPTEUR));
  trame();
  EXPECT_TRUE(banc.affiche("Choisissez le prescripteur."));

  // "Nouveau prescripteur…" comes after the prescribers in practice.
  cliquer(liste_prescripteurs());
  trame();
  EXPECT_TRUE(banc.affiche("Aline Petit \u00B7 Lyon"));
  cliquer(fenetre("##Combo_00") / "Nouveau prescripteur\u2026");
  trame();
  ASSERT_TRUE(appli.etat_fiche.prescription->nouveau);
  saisir(grille() / "##prenom", "Jean");
  saisir(grille() / "##nom", "Martin");
  saisir(grille() / "##commune", "Lyon");
  cliquer(boutons() / "Enregistrer la prescription");
  EXPECT_FALSE(appli.etat_fiche.prescription);
  EXPECT_FALSE(appli.etat_fiche.prescription_erreur);
  ASSERT_EQ(appli.dossier.prescripteurs.size(), 3u);
  const Prescripteur& martin = appli.dossier.prescripteurs.back();
  // The largest id in the directory, 3, plus one.
  EXPECT_EQ(martin.id, 4u);
  EXPECT_EQ(martin.commune, "Lyon");
  EXPECT_TRUE(martin.adresse.empty());
  ASSERT_EQ(appli.dossier.prescriptions.size(), 1u);
  EXPECT_EQ(appli.dossier.prescriptions[0].prescripteur, 4u);
  EXPECT_EQ(appli.dossier.prescriptions[0].fin, jour(2026, 9, 6));
  // The origin reaches the stored person, through the card's working copy.
  trame();
  EXPECT_EQ(personne().origine, Origine::Prescription);
  EXPECT_TRUE(banc.affiche("Prescription en cours"));
  EXPECT_TRUE(banc.affiche("Dr Jean Martin \u00B7 du 06/03/2026"));
  EXPECT_TRUE(banc.affiche("fin le 06/09/2026"));
  // The recipient follows the save.
  EXPECT_EQ(appli.etat_fiche.courrier_destinataire, 4u);

  // Renewal: the last prescriber preset, today, six months.
  cliquer(bloc() / "Ajouter le renouvellement");
  trame();
  ASSERT_TRUE(appli.etat_fiche.prescription);
  EXPECT_EQ(appli.etat_fiche.prescription->prescripteur, 4u);
  // Six months after 31/08/2026 would be 31/02/2027, which does not exist, so the end stops at the
  // last day of the month, 28/02/2027. The end follows the date here because nobody typed it in
  // this form.
  retaper(champ_date("prescription-date", std::nullopt), "31/08/2026");
  EXPECT_EQ(appli.etat_fiche.prescription->fin, jour(2027, 2, 28));
  cliquer(boutons() / "Enregistrer la prescription");
  ASSERT_EQ(appli.dossier.prescriptions.size(), 2u);
  EXPECT_EQ(appli.dossier.prescriptions[1].id, 2u);
  trame();
  EXPECT_TRUE(banc.affiche("1 prescription précédente"));

  // The directory lists the typed prescriber.
  appliquer_navigation(appli, Aller{Aller::Prescripteur{std::nullopt}});
  trame(2);
  EXPECT_TRUE(banc.affiche("Dr Jean Martin"));
}

TEST_F(FichePrescriptions, ModifierSupprimerEtPrecedentes) {
  // Prescription 1 ends exactly six months after its date. Prescription 2 names prescriber 9, who
  // is not in the directory and shows as "Prescripteur retiré". Prescription 3 ends on today's
  // date, hence "Fin aujourd'hui".
  appli.dossier.prescriptions = {{1, ID, 2, jour(2025, 1, 10), jour(2025, 7, 10)},
                                 {2, ID, 9, jour(2025, 7, 1), jour(2026, 1, 1)},
                                 {3, ID, 3, jour(2026, 1, 5), jour(2026, 3, 6)}};
  personne().date_sortie = jour(2026, 6, 30);
  trame(2);
  EXPECT_TRUE(banc.affiche("Dernière prescription"));
  EXPECT_TRUE(banc.affiche("Fin aujourd'hui"));
  EXPECT_TRUE(banc.affiche("2 prescriptions précédentes"));
  EXPECT_FALSE(banc.affiche("Prescripteur retiré"));  // folded
  cliquer_sur("2 prescriptions précédentes");
  trame();
  EXPECT_TRUE(banc.affiche("du 01/07/2025 \u00B7 Prescripteur retiré \u00B7 fin le 01/01/2026\trenouvellement"));
  EXPECT_TRUE(banc.affiche("du 10/01/2025 \u00B7 Aline Petit \u00B7 fin le 10/07/2025\tModifier"));

  // Modify the oldest: its end is the default one, so it follows the date.
  cliquer(bloc() / pid("prescription-", 1) / "Modifier");
  trame();
  ASSERT_TRUE(appli.etat_fiche.prescription);
  EXPECT_TRUE(banc.affiche("Modifier la prescription"));
  EXPECT_FALSE(appli.etat_fiche.prescription->fin_modifiee);
  // Six months from 15/01/2025 gives 15/07/2025.
  retaper(champ_date("prescription-date", 1u), "15/01/2025");
  EXPECT_EQ(appli.etat_fiche.prescription->fin, jour(2025, 7, 15));

  // Removing the prescription being modified closes the form too.
  cliquer(bloc() / pid("prescription-", 1) / "Supprimer");
  trame();
  // The question quotes the stored date, 10/01/2025, and not the 15/01/2025 typed in the open
  // form, which has not been saved.
  EXPECT_TRUE(banc.affiche("Supprimer la prescription du 10/01/2025 ?"));
  cliquer(bloc() / "suppression-prescription" / "Annuler");
  EXPECT_FALSE(appli.etat_fiche.prescription_a_supprimer);
  EXPECT_EQ(appli.dossier.prescriptions.size(), 3u);
  cliquer(bloc() / pid("prescription-", 1) / "Supprimer");
  trame();
  cliquer(bloc() / "suppression-prescription" / "Confirmer la suppression");
  EXPECT_EQ(appli.dossier.prescriptions.size(), 2u);
  EXPECT_FALSE(appli.etat_fiche.prescription);
  EXPECT_FALSE(appli.etat_fiche.prescription_a_supprimer);
  trame();
  // Two are left: the latest has its own place at the top, and only the other counts as previous.
  EXPECT_TRUE(banc.affiche("1 prescription précédente"));
}

TEST_F(FichePrescriptions, TypesDeCourrierDestinataireEtLettreDAccueil) {
  // Without prescription the letters wait for one; the end-of-pathway letter for the exit.
  EXPECT_TRUE(banc.affiche("Aucun (facultatif)"));
  // With no letter kind chosen, the document is the report alone and the button says so; it reads
  // "Préparer le courrier" once a kind is chosen.
  EXPECT_TRUE(banc.affiche("Préparer le compte rendu"));
  EXPECT_EQ(appli.etat_fiche.courrier_signataire, "Anne Roux");
  cliquer(types() / "Courrier d'accueil");
  // The click on a letter that is not available yet changes nothing; hovering it gives the reason.
  EXPECT_FALSE(appli.etat_fiche.courrier_type);
  survoler("Courrier d'accueil");
  EXPECT_TRUE(banc.affiche("Ajoutez d'abord la prescription."));
  survoler("Courrier de fin de parcours");
  EXPECT_TRUE(banc.affiche("La personne n'est pas sortie du parcours."));

  // Two prescribers, to tell the rules apart: the welcome letter goes to the first prescription's,
  // 2, and the renewal request to the latest one's, 3.
  appli.dossier.prescriptions = {{1, ID, 2, jour(2025, 9, 1), jour(2026, 3, 1)},
                                 {2, ID, 3, jour(2026, 3, 1), jour(2026, 9, 1)}};
  trame();
  cliquer(types() / "Courrier d'accueil");
  trame();
  EXPECT_EQ(appli.etat_fiche.courrier_type, TypeCourrier::CourrierAccueil);
  EXPECT_EQ(appli.etat_fiche.courrier_destinataire, 2u);
  EXPECT_TRUE(banc.affiche("MSSanté du destinataire :"));
  cliquer(types() / "Demande de renouvellement");
  trame();
  EXPECT_EQ(appli.etat_fiche.courrier_destinataire, 3u);
  // Roux has no MSSanté address, so the line disappears with the change of recipient.
  EXPECT_FALSE(banc.affiche("MSSanté du destinataire :"));
  cliquer(centre() / "Joindre le compte rendu de bilan");
  EXPECT_TRUE(appli.etat_fiche.joindre_compte_rendu);

  // A chosen recipient stays until the kind changes; the welcome letter unticks the report.
  cliquer(liste_destinataires());
  trame();
  // Prescriber 2 is not the one a renewal request picks by itself (3), so finding 2 afterwards
  // shows that the choice was kept.
  cliquer(fenetre("##Combo_00") / "##saisi-2");
  EXPECT_EQ(appli.etat_fiche.courrier_destinataire, 2u);
  cliquer(types() / "Courrier d'accueil");
  EXPECT_FALSE(appli.etat_fiche.joindre_compte_rendu);
  trame();

  // Without a recipient the letter cannot be asked for.
  appli.etat_fiche.courrier_destinataire.reset();
  // The frame must not pick a recipient again: it is worked out on a change such as a new letter
  // kind, not at each frame.
  trame();
  EXPECT_TRUE(banc.affiche("Choisir\u2026"));
  cliquer(centre() / "Préparer le courrier");
  EXPECT_TRUE(demandes.empty());

  appli.etat_fiche.courrier_destinataire = 2;
  saisir(centre() / "courrier-texte" / pid("personne-", ID) / "##texte-libre", "Merci pour votre confiance.");
  const fs::path chemin = racine / "accueil.html";
  // The answer must be ready before the click, because the letter is written during it: the file
  // is read right after.
  repondre(chemin);
  cliquer(centre() / "Préparer le courrier");
  ASSERT_EQ(demandes.size(), 1u);
  std::ifstream f(chemin, std::ios::binary);
  const std::string page{std::istreambuf_iterator<char>(f), {}};
  EXPECT_NE(page.find("Merci pour votre confiance."), std::string::npos);
  EXPECT_NE(page.find("Anne Roux"), std::string::npos);
  EXPECT_NE(page.find("Aline Petit"), std::string::npos);
  // The block keeps its state for another document.
  EXPECT_EQ(appli.etat_fiche.courrier_texte, "Merci pour votre confiance.");

  // Once the prescriptions are gone, the chosen letter falls back to the report alone.
  appli.dossier.prescriptions.clear();
  trame();
  EXPECT_FALSE(appli.etat_fiche.courrier_type);
  EXPECT_FALSE(appli.etat_fiche.courrier_destinataire);
}

TEST_F(FichePrescriptions, SignataireGardeJusquALaRemiseAZeroDeLaFiche) {
  Bilan bilan;
  bilan.id = 1;
  bilan.personne = ID;
  bilan.date = jour(2026, 1, 12);
  bilan.intervenant = " Marc Blanc ";
  appli.dossier.bilans = {bilan};
  // The signatory is filled in when the card's state starts afresh. The assessment was added after
  // the card was first shown, so the test goes to another person and back to have it read. Its
  // author, without the spaces, then comes before the structure's writer.
  montrer(6);
  montrer(ID);
  EXPECT_EQ(appli.etat_fiche.courrier_signataire, "Marc Blanc");
  const Chemin signataire = centre() / "courrier" / pid("personne-", ID) / "grille" / "##signataire";
  retaper(signataire, "Claire Dubois, coordinatrice");
  // Another screen does not change the person, so the card's state and the typed signatory
  // survive. Showing person 6 below resets that state, and the typed name is lost.
  appliquer_navigation(appli, Aller{Aller::Seances{}});
  trame(2);
  montrer(ID);
  EXPECT_EQ(appli.etat_fiche.courrier_signataire, "Claire Dubois, coordinatrice");
  montrer(6);
  montrer(ID);
  EXPECT_EQ(appli.etat_fiche.courrier_signataire, "Marc Blanc");
}

TEST_F(FichePrescriptions, ModuleDesactiveSansBloc) {
  activer_module(appli.dossier.parametres, Module::Prescripteurs, false);
  trame();
  EXPECT_FALSE(banc.affiche("Prescription et courriers"));
  EXPECT_FALSE(banc.affiche("Courriers"));
  // Shows that the card itself is still drawn; on an empty window the two checks above would pass
  // as well.
  EXPECT_TRUE(banc.affiche("Orientations"));
}

}  // namespace test_fiche_prescriptions
