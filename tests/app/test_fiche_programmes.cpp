// The card's block "Programmes et assiduité", driven through the application's frames.
#include "tests/app/banc_fiche.hpp"

namespace test_fiche_programmes {

Inscription inscription(uint32_t id, uint32_t personne, uint32_t programme, Date debut,
                        std::optional<Date> fin = std::nullopt) {
  Inscription i;
  i.id = id;
  i.personne = personne;
  i.programme = programme;
  i.debut = debut;
  i.fin = fin;
  return i;
}

class FicheProgrammes : public BancFiche {
 protected:
  Chemin ligne(uint32_t inscription) const {
    return zone(centre() / "programmes-fiche" / pid("personne-", ID), "zone") / "grille" /
           pid("inscription-", inscription);
  }
  Chemin liste_programme() const { return centre() / "inscrire-a" / pid("personne-", ID) / "##programme"; }
  Chemin champ_debut() const { return centre() / "inscrire-debut" / static_cast<int>(ID) / "champ-date" / "##date"; }
};

TEST_F(FicheProgrammes, InscrirePuisRefuserUnDoublon) {
  EXPECT_TRUE(banc.affiche("Aucune inscription."));
  EXPECT_TRUE(banc.affiche("Inscrire à\tGym douce"));  // the first offered programme
  cliquer(centre() / "Inscrire");
  ASSERT_EQ(appli.dossier.inscriptions.size(), 1u);
  const Inscription& i = appli.dossier.inscriptions[0];
  EXPECT_EQ(i.id, 1u);
  EXPECT_EQ(i.personne, ID);
  EXPECT_EQ(i.programme, 10u);
  EXPECT_EQ(i.debut, appli.aujourdhui);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte, "Inscription à « Gym douce » à partir du 06/03/2026.");
  trame();
  EXPECT_TRUE(banc.affiche("Gym douce\tdepuis le 06/03/2026\t0 sur 0"));
  EXPECT_TRUE(banc.affiche("Inscrire à\tMarche nordique"));  // the choice moved on

  // An enrolment in Marche nordique that ended yesterday: the programme is offered again, but
  // a start before that end is refused.
  appli.dossier.inscriptions.push_back(inscription(7, ID, 20, jour(2026, 1, 5), jour(2026, 3, 5)));
  trame();
  retaper(champ_debut(), "01/03/2026");
  EXPECT_EQ(appli.etat_fiche.inscription_debut, jour(2026, 3, 1));
  cliquer(centre() / "Inscrire");
  EXPECT_EQ(appli.dossier.inscriptions.size(), 2u);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  EXPECT_EQ(appli.avis->texte, "Déjà inscrit(e) à « Marche nordique » à cette date.");

  retaper(champ_debut(), "06/03/2026");
  cliquer(centre() / "Inscrire");
  ASSERT_EQ(appli.dossier.inscriptions.size(), 3u);
  EXPECT_EQ(appli.dossier.inscriptions.back().id, 8u);
  trame();
  EXPECT_TRUE(banc.affiche("Inscriptions en cours à tous les programmes actifs."));
}

TEST_F(FicheProgrammes, ChoixDuProgrammeDansLaListe) {
  // The entries are identified by their programme's id.
  cliquer(liste_programme());
  trame();
  cliquer(fenetre("##Combo_00") / "##saisi-20");
  trame();
  EXPECT_EQ(appli.etat_fiche.inscription_programme, 20u);
  cliquer(centre() / "Inscrire");
  ASSERT_EQ(appli.dossier.inscriptions.size(), 1u);
  EXPECT_EQ(appli.dossier.inscriptions[0].programme, 20u);
}

TEST_F(FicheProgrammes, TableauTerminerEtRetirer) {
  const Date semaine_prochaine = jour(2026, 3, 13);
  appli.dossier.inscriptions = {
      inscription(1, ID, 10, jour(2026, 1, 5), jour(2026, 2, 27)),
      inscription(2, ID, 20, semaine_prochaine),
      inscription(3, 6, 10, jour(2026, 1, 5)),
      inscription(4, ID, 30, jour(2025, 6, 1)),
  };
  for (int k = 0; k < 4; ++k) {
    Seance s;
    s.id = static_cast<uint32_t>(k + 1);
    s.programme = 10;
    s.date = *jour(2026, 1, 12).plus_jours(7 * k);
    if (k != 2) s.presents = {ID};
    appli.dossier.seances.push_back(s);
  }
  trame();
  // Open enrolments first, latest start first; the rate after the counts.
  EXPECT_TRUE(banc.affiche("Marche nordique\tdepuis le 13/03/2026\t0 sur 0\tTerminer\tRetirer"));
  EXPECT_TRUE(banc.affiche("Natation\tdepuis le 01/06/2025"));
  EXPECT_TRUE(banc.affiche("Gym douce\tdu 05/01/2026 au 27/02/2026\t3 sur 4 (75 %)\tRetirer"));
  EXPECT_LT(banc.texte().find("Marche nordique\tdepuis"), banc.texte().find("Natation\tdepuis"));
  EXPECT_LT(banc.texte().find("Natation\tdepuis"), banc.texte().find("Gym douce\tdu"));

  // Ending an enrolment that starts next week: it ends on its start.
  cliquer(ligne(2) / "Terminer");
  EXPECT_EQ(appli.dossier.inscriptions[1].fin, semaine_prochaine);
  cliquer(ligne(4) / "Terminer");
  EXPECT_EQ(appli.dossier.inscriptions[3].fin, appli.aujourdhui);
  trame();
  // Ended today: Natation is archived anyway; Marche nordique ends next week, so not offered.
  EXPECT_TRUE(banc.affiche("Inscrire à\tGym douce"));

  cliquer(ligne(1) / "Retirer");
  ASSERT_EQ(appli.dossier.inscriptions.size(), 3u);
  EXPECT_EQ(appli.dossier.seances[0].presents, std::vector<uint32_t>{ID});  // presences untouched

  trame();
  EXPECT_TRUE(banc.affiche("Marche nordique\tdu 13/03/2026 au 13/03/2026"));
  // The name leads to the programme's page.
  cliquer(ligne(2) / "saisi-20");
  EXPECT_EQ(appli.ecran, Ecran::Seances);
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Programme{20}});
}

TEST_F(FicheProgrammes, SansProgrammeActif) {
  appli.dossier.inscriptions = {inscription(1, ID, 30, jour(2025, 6, 1))};
  for (Programme& p : appli.dossier.programmes) p.actif = false;
  trame();
  EXPECT_TRUE(banc.affiche("Natation\tdepuis le 01/06/2025"));
  EXPECT_TRUE(banc.affiche("Aucun programme créé."));
  EXPECT_FALSE(banc.affiche("Inscrire à"));
  // The link leads to the list of programmes, where one is created.
  EXPECT_TRUE(banc.affiche("Aucun programme créé.\tCréer un programme")) << banc.texte();
  appli.etat_seances.vue = VueSeances{VueSeances::Programme{30}};
  cliquer(centre() / "Créer un programme");
  EXPECT_EQ(appli.ecran, Ecran::Seances);
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Liste{}});
}

}  // namespace test_fiche_programmes
