// A whole pathway recorded on the person card, saved with Ctrl+S and found again in the
// dossier reopened from its file.
#include "tests/app/banc_fiche.hpp"

namespace test_fiche_parcours {

// Fills the card block by block for one person, saves, empties the application and reads
// everything back from the file. The first half acts only through clicks and typing, so each value
// checked afterwards has crossed the form, the dossier and the file. The last checks draw the card
// again, to show that the reloaded data also displays as expected.
class FicheParcours : public BancFiche {};

TEST_F(FicheParcours, RempliEnregistrePuisRouvert) {
  const std::string p5 = pid("personne-", ID);
  cliquer(centre() / "pathologies" / "grille" / "Surpoids / obésité");
  cliquer(centre() / "pathologies" / "grille" / "Diabète");
  cliquer(centre() / "ald" / "Oui");

  retaper(centre() / "inscrire-debut" / static_cast<int>(ID) / "champ-date" / "##date", "05/01/2026");
  cliquer(centre() / "Inscrire");

  cliquer(centre() / "Ajouter une orientation");
  trame();
  const Chemin formulaire = centre() / "nouvelle-orientation" / p5 / "grille";
  saisir(formulaire / "##partenaire", "Aviron du Lac");
  cliquer(formulaire / "prise-en-charge" / "Oui");
  retaper(formulaire / "orientation-date" / static_cast<int>(ID) / "champ-date" / "##date", "20/02/2026");
  cliquer(centre() / "boutons-orientation" / "Ajouter l'orientation");

  cliquer(centre() / "La personne a quitté le parcours");
  trame();
  const Chemin sortie = centre() / pid("sortie-", ID) / "grille";
  retaper(sortie / "sortie" / static_cast<int>(ID) / "champ-date" / "##date", "27/02/2026");
  choisir(sortie / "motif" / p5 / "##motif", 0, "Parcours terminé");
  // The three-month follow-up is due on 27/05/2026, counted from the exit on 27/02/2026. "Non
  // joignable" is an answer too, so the card shows it as "Faite".
  choisir(centre() / "relances" / p5 / "grille" / "mois-3" / "##reponse", 2, "Non joignable");

  // The enrolment ends with the pathway.
  cliquer(zone(centre() / "programmes-fiche" / p5, "zone") / "grille" / "inscription-1" / "Terminer");

  // Without this check, a card that recorded nothing would also pass the "no changes left" check
  // after Ctrl+S.
  ASSERT_TRUE(a_des_modifications(appli));
  banc.appuyer(GLFW_KEY_S, true);
  trame(2);
  ASSERT_FALSE(a_des_modifications(appli)) << (appli.avis ? appli.avis->texte : "");

  // Drops the dossier in memory, so the values below can only come from the file.
  reinitialiser(appli);
  ASSERT_FALSE(appli.dossier_ouvert);
  ouvrir(fichier, "code-du-centre");
  const Dossier& d = appli.dossier;
  const Personne& p = personne();
  EXPECT_EQ(p.pathologies, (std::vector<Pathologie>{Pathologie::Surpoids, Pathologie::Diabete}));
  EXPECT_EQ(p.ald, true);
  EXPECT_EQ(p.date_sortie, jour(2026, 2, 27));
  EXPECT_EQ(p.motif_sortie, MotifSortie::Termine);
  EXPECT_EQ(p.relance_3, Reponse::NonJoignable);
  ASSERT_EQ(d.inscriptions.size(), 1u);
  EXPECT_EQ(d.inscriptions[0].programme, 10u);
  EXPECT_EQ(d.inscriptions[0].debut, jour(2026, 1, 5));
  // "Terminer" puts today's date, 06/03/2026, and not the exit date typed above, 27/02/2026.
  EXPECT_EQ(d.inscriptions[0].fin, appli.aujourdhui);
  ASSERT_EQ(d.orientations.size(), 1u);
  EXPECT_EQ(d.orientations[0].partenaire, "Aviron du Lac");
  EXPECT_EQ(d.orientations[0].date, jour(2026, 2, 20));
  EXPECT_EQ(d.orientations[0].retour, true);

  montrer(ID);
  for (const char* attendu : {"sortie le 27/02/2026 (Parcours terminé)", "échéance le 27/05/2026\tFaite",
                              "Gym douce\tdu 05/01/2026 au 06/03/2026",
                              "20/02/2026\tClub ou association partenaire : Aviron du Lac\tOui"}) {
    EXPECT_TRUE(banc.affiche(attendu)) << attendu;
  }
}

}  // namespace test_fiche_parcours
