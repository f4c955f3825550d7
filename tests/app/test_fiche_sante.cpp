// The card's blocks "Santé déclarée", "Sortie du parcours", "Relances après la sortie" and
// "Bilans", driven through the application's frames.
#include "tests/app/banc_fiche.hpp"

namespace test_fiche_sante {

// Widgets are found by the identifiers the screen gives them: a label such as "Cancer" or "Oui" is
// itself a step of the path, and several paths also carry the person's ID. Rewording a label or
// regrouping a block on the card therefore breaks these tests even if its behaviour is unchanged.
class FicheSante : public BancFiche {
 protected:
  Chemin case_pathologie(std::string_view libelle) const { return centre() / "pathologies" / "grille" / libelle; }
  Chemin grille_sortie() const { return centre() / pid("sortie-", ID) / "grille"; }
  Chemin champ_sortie() const { return grille_sortie() / "sortie" / static_cast<int>(ID) / "champ-date" / "##date"; }
  Chemin liste_motif() const { return grille_sortie() / "motif" / pid("personne-", ID) / "##motif"; }
  Chemin liste_relance(int mois) const {
    return centre() / "relances" / pid("personne-", ID) / "grille" / pid("mois-", mois) / "##reponse";
  }
};

TEST_F(FicheSante, PathologiesEtAld) {
  // Clicked as Cancer then Diabète, stored as Diabete then Cancer: the list does not keep the
  // order of the clicks.
  for (const char* c : {"Cancer", "Diabète"}) cliquer(case_pathologie(c));
  EXPECT_EQ(personne().pathologies, (std::vector<Pathologie>{Pathologie::Diabete, Pathologie::Cancer}));
  // "Aucune" excludes the others both ways: ticking it drops the two conditions, and ticking
  // Cancer drops it. Unticking the last box leaves an empty list, which is not the same as a
  // declared "Aucune".
  cliquer(case_pathologie("Aucune"));
  EXPECT_EQ(personne().pathologies, std::vector<Pathologie>{Pathologie::Aucune});
  cliquer(case_pathologie("Cancer"));
  EXPECT_EQ(personne().pathologies, std::vector<Pathologie>{Pathologie::Cancer});
  cliquer(case_pathologie("Cancer"));
  EXPECT_TRUE(personne().pathologies.empty());

  // Three states: "Non" stores false, while "Non renseigné" empties the optional.
  cliquer(centre() / "ald" / "Oui");
  EXPECT_EQ(personne().ald, true);
  cliquer(centre() / "ald" / "Non");
  EXPECT_EQ(personne().ald, false);
  cliquer(centre() / "ald" / "Non renseigné");
  EXPECT_FALSE(personne().ald);
}

TEST_F(FicheSante, CaseDateEtMotifDeSortie) {
  const Chemin coche = centre() / "La personne a quitté le parcours";
  EXPECT_FALSE(banc.affiche("Date de sortie"));
  cliquer(coche);
  trame();
  EXPECT_EQ(personne().date_sortie, appli.aujourdhui);  // later than the intake
  EXPECT_TRUE(banc.affiche("Date de sortie"));
  EXPECT_TRUE(banc.affiche("sortie le 06/03/2026"));

  choisir(liste_motif(), 4, "Déménagement");
  EXPECT_EQ(personne().motif_sortie, MotifSortie::Demenagement);
  EXPECT_TRUE(banc.affiche("sortie le 06/03/2026 (Déménagement)"));

  // Erasing the date's text: back in the pathway, the reason kept.
  retaper(champ_sortie(), "");
  // A reason without a date is a valid state: only the date decides whether the person is out, so
  // the reason has to survive here for the next tick to bring it back.
  EXPECT_FALSE(personne().date_sortie);
  EXPECT_EQ(personne().motif_sortie, MotifSortie::Demenagement);
  EXPECT_FALSE(banc.affiche("Date de sortie"));
  EXPECT_TRUE(banc.affiche("en parcours"));

  cliquer(coche);
  trame();
  EXPECT_EQ(personne().date_sortie, appli.aujourdhui);
  EXPECT_EQ(personne().motif_sortie, MotifSortie::Demenagement);

  // A date before the intake is kept, with the message.
  retaper(champ_sortie(), "02/01/2026");
  EXPECT_EQ(personne().date_sortie, jour(2026, 1, 2));
  EXPECT_TRUE(banc.affiche("La date de sortie est antérieure à la date d'accueil."));

  choisir(liste_motif(), std::nullopt, "\u2014");
  EXPECT_FALSE(personne().motif_sortie);

  // Unticking clears the date and the reason.
  personne().motif_sortie = MotifSortie::Abandon;
  trame();
  cliquer(coche);
  EXPECT_FALSE(personne().date_sortie);
  EXPECT_FALSE(personne().motif_sortie);
}

TEST_F(FicheSante, RelancesApresLaSortie) {
  EXPECT_TRUE(banc.affiche("Les relances commencent quand la sortie est notée."));
  EXPECT_TRUE(banc.affiche("relances à 3, 6, 12 mois après la sortie (Standard)"));

  // Three months after 31 January would be 31 April, so the due date falls back to the month's
  // last day, 30/04/2026. That is later than today, 06/03/2026, hence "À venir".
  personne().date_sortie = jour(2026, 1, 31);
  appli.dossier.reglages.relances = Relances{true, false, false};
  trame(2);
  EXPECT_FALSE(banc.affiche("Les relances commencent"));
  EXPECT_TRUE(banc.affiche("À 3 mois"));
  EXPECT_TRUE(banc.affiche("échéance le 30/04/2026"));
  EXPECT_TRUE(banc.affiche("À venir"));
  EXPECT_TRUE(banc.affiche("Pas encore faite"));
  EXPECT_FALSE(banc.affiche("À 6 mois"));

  choisir(liste_relance(3), 0, "Oui");
  EXPECT_EQ(personne().relance_3, Reponse::Oui);
  EXPECT_TRUE(banc.affiche("Faite"));

  // Horizon switched off, answer recorded: the row stays. Without any exit the answers stay
  // stored, their rows hidden.
  appli.dossier.reglages.relances = Relances{false, false, false};
  trame();
  EXPECT_TRUE(banc.affiche("À 3 mois"));
  // Unlike the exit reason, which unticking erases, the follow-up answer outlives the exit date.
  cliquer(centre() / "La personne a quitté le parcours");
  trame();
  EXPECT_EQ(personne().relance_3, Reponse::Oui);
  EXPECT_TRUE(banc.affiche("Les relances commencent quand la sortie est notée."));

  // The empty entry clears the answer; with nothing switched on or answered, no row is left.
  personne().date_sortie = jour(2026, 1, 31);
  trame(2);
  choisir(liste_relance(3), std::nullopt, "Pas encore faite");
  EXPECT_FALSE(personne().relance_3);
  // The exit is still noted at this point: the message stands in for an empty list of rows, not
  // just for a missing exit.
  EXPECT_TRUE(banc.affiche("Les relances commencent quand la sortie est notée."));
}

TEST_F(FicheSante, Bilans) {
  EXPECT_TRUE(banc.affiche("Aucun bilan pour le moment."));
  EXPECT_TRUE(banc.affiche("Bilan initial attendu pour le 19/01/2026."));
  // The boundary is today: with an exit on 07/03/2026 the person still counts as in the pathway
  // and the assessment stays expected; with one on 06/03/2026 it no longer is, though the button
  // to enter it remains.
  personne().date_sortie = *appli.aujourdhui.plus_jours(1);
  trame();
  EXPECT_TRUE(banc.affiche("Bilan initial attendu pour le 19/01/2026."));
  personne().date_sortie = appli.aujourdhui;
  trame();
  EXPECT_FALSE(banc.affiche("Bilan initial attendu"));
  cliquer(centre() / "Saisir le bilan initial");
  EXPECT_EQ(appli.ecran, Ecran::Bilans);

  Bilan initial;
  initial.id = 1;
  initial.personne = ID;
  initial.date = jour(2026, 1, 10);
  Bilan final = initial;
  final.id = 2;
  final.type_bilan = TypeBilan::Final;
  final.date = jour(2026, 3, 2);
  // Stored final first, to show that the card's line does not follow the order of storage.
  appli.dossier.bilans = {final, initial};
  // The click above left for the assessments screen, so the card has to be shown again.
  montrer(ID);
  EXPECT_TRUE(banc.affiche("Initial · 10/01/2026\tFinal · 02/03/2026"));
  EXPECT_FALSE(banc.affiche("Aucun bilan"));
  cliquer(centre() / "Voir et saisir les bilans");
  EXPECT_EQ(appli.ecran, Ecran::Bilans);
}

TEST_F(FicheSante, PersonneEnCreation) {
  // A person being created lives in personne_nouvelle, apart from the dossier's people, so the
  // edits below are checked there and not through personne().
  appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
  trame(2);
  for (const char* bloc : {"Santé déclarée", "Sortie du parcours", "Relances après la sortie"}) {
    EXPECT_TRUE(banc.affiche(bloc)) << bloc;
  }
  EXPECT_FALSE(banc.affiche("Programmes et assiduité"));
  EXPECT_FALSE(banc.affiche("Orientations"));
  cliquer(centre() / "pathologies" / "grille" / "Diabète");
  cliquer(centre() / "La personne a quitté le parcours");
  // Stops the test here if there is no draft, since the next lines dereference it.
  ASSERT_TRUE(appli.personne_nouvelle);
  EXPECT_EQ(appli.personne_nouvelle->pathologies, std::vector<Pathologie>{Pathologie::Diabete});
  EXPECT_EQ(appli.personne_nouvelle->date_sortie, appli.aujourdhui);
}

}  // namespace test_fiche_sante
