// A programme's page and its attendance view through the application's frames: taking and
// correcting attendance, removing a session, the dates refused, the grid's rows, enrolling
// and ending enrolments; and the figures that follow on the cards.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "noyau/affichage/format.hpp"
#include "noyau/suivi/emargement.hpp"
#include "noyau/suivi/inscriptions.hpp"
#include "tests/app/banc_seances.hpp"

namespace test_emargement {

class PageProgramme : public EcranSeances {
 protected:
  static Inscription inscription(uint32_t id, uint32_t personne, uint32_t programme, Date debut,
                                 std::optional<Date> fin = std::nullopt) {
    return Inscription{id, personne, programme, debut, fin, std::nullopt};
  }

  Chemin ligne_inscription(uint32_t programme, uint32_t inscription) const {
    return zone(centre() / "inscriptions" / std::to_string(programme), "zone") / "grille" /
           pid("inscription-", inscription);
  }
  Chemin ligne_seance(uint32_t programme, uint32_t seance) const {
    return zone(centre() / "seances" / std::to_string(programme), "zone") / "grille" / pid("seance-", seance);
  }
  Chemin case_personne(uint32_t programme, Date date, uint32_t personne) const {
    return zone(centre() / "cases" / pid("programme-", programme) / format_date(date), "zone") / "grille" /
           pid("personne-", personne) / "##coche";
  }
  Chemin champ_date_nomme(std::string_view nom) const { return centre() / nom / "champ-date" / "##date"; }

  // Opens the enrolment form's list of persons and picks one.
  void choisir_personne(uint32_t programme, uint32_t personne, std::string_view nom) {
    cliquer(centre() / "inscrire" / pid("programme-", programme) / "##personne");
    trame();
    EXPECT_TRUE(banc.affiche(nom)) << banc.texte();  // the list shows the name whole
    cliquer(fenetre("##Combo_00") / ("##saisi-" + std::to_string(personne)));
    trame();
  }

  VueSeances seance(uint32_t programme, Date date) const { return VueSeances{VueSeances::Seance{programme, date}}; }
  VueSeances page(uint32_t programme) const { return VueSeances{VueSeances::Programme{programme}}; }
};

TEST_F(PageProgramme, EmargerPuisLesTauxSuivent) {
  appli.dossier.inscriptions = {inscription(1, ID, 10, jour(2026, 1, 5)), inscription(2, 6, 10, jour(2026, 2, 1))};
  aller(Aller{Aller::Programme{10}});
  EXPECT_TRUE(banc.affiche("Aucune séance émargée pour le moment."));

  // Today's attendance, one person ticked.
  cliquer(centre() / "Faire l'émargement");
  EXPECT_EQ(appli.etat_seances.vue, seance(10, appli.aujourdhui));
  trame();
  EXPECT_TRUE(banc.affiche("Cochez les personnes présentes, puis enregistrez."));
  EXPECT_TRUE(banc.affiche("0 présent sur 2"));
  cliquer(case_personne(10, appli.aujourdhui, ID));
  trame();
  EXPECT_TRUE(banc.affiche("1 présent sur 2"));
  cliquer(centre() / "Enregistrer la séance");
  ASSERT_EQ(appli.dossier.seances.size(), 1u);
  EXPECT_EQ(appli.dossier.seances[0].id, 1u);
  EXPECT_EQ(appli.dossier.seances[0].date, appli.aujourdhui);
  EXPECT_EQ(appli.dossier.seances[0].presents, std::vector<uint32_t>{ID});
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte, "Séance du 06/03/2026 enregistrée : 1 présent sur 2.");
  EXPECT_EQ(appli.etat_seances.vue, page(10));
  trame();
  EXPECT_TRUE(banc.affiche("06/03/2026\t1 présent sur 2 inscrits\tCorriger")) << banc.texte();

  // Monday's, from the chooser, everyone present.
  retaper(champ_date_nomme("autre-date"), "02/03/2026");
  EXPECT_EQ(appli.etat_seances.date_autre, jour(2026, 3, 2));
  cliquer(centre() / "Émarger cette séance");
  EXPECT_EQ(appli.etat_seances.vue, seance(10, jour(2026, 3, 2)));
  trame();
  cliquer(centre() / "Tous présents");
  cliquer(centre() / "Enregistrer la séance");
  ASSERT_EQ(appli.dossier.seances.size(), 2u);
  EXPECT_EQ(appli.dossier.seances[1].id, 2u);
  EXPECT_EQ(appli.dossier.seances[1].presents, (std::vector<uint32_t>{ID, 6}));
  trame();
  // Newest first.
  EXPECT_LT(banc.texte().find("06/03/2026\t1 présent"), banc.texte().find("02/03/2026\t2 présents"));
  EXPECT_TRUE(banc.affiche("depuis le 05/01/2026\t2 sur 2")) << banc.texte();

  // The card's rate (3 attended of 4 planned) and the person cards' counts follow.
  aller(Aller{Aller::Seances{}});
  EXPECT_TRUE(banc.affiche("2\t2\t75 %")) << banc.texte();
  EXPECT_TRUE(banc.affiche("Dernière séance le 06/03/2026 : 1 présent."));
  aller(Aller{Aller::Fiche{6}});
  EXPECT_TRUE(banc.affiche("Gym douce\tdepuis le 01/02/2026\t1 sur 2 (50 %)")) << banc.texte();
}

TEST_F(PageProgramme, CorrigerEtSupprimerUneSeance) {
  appli.dossier.inscriptions = {inscription(1, ID, 10, jour(2026, 1, 5)), inscription(2, 6, 10, jour(2026, 2, 1))};
  appli.dossier.seances = {Seance{3, 10, jour(2026, 3, 2), {ID}}, Seance{7, 10, jour(2026, 3, 6), {ID}},
                           Seance{8, 10, jour(2026, 3, 13), {}}};
  aller(Aller{Aller::Programme{10}});

  cliquer(ligne_seance(10, 7) / "Corriger");
  EXPECT_EQ(appli.etat_seances.vue, seance(10, jour(2026, 3, 6)));
  trame();
  EXPECT_TRUE(banc.affiche("Cette séance a déjà été émargée : vous pouvez corriger les présences."));
  EXPECT_TRUE(banc.affiche("1 présent sur 2"));  // the recorded presents, loaded
  cliquer(case_personne(10, jour(2026, 3, 6), 6));
  cliquer(centre() / "Enregistrer les corrections");
  ASSERT_EQ(appli.dossier.seances.size(), 3u);
  EXPECT_EQ(appli.dossier.seances[1].id, 7u);
  EXPECT_EQ(appli.dossier.seances[1].presents, (std::vector<uint32_t>{ID, 6}));
  EXPECT_EQ(appli.avis->texte, "Séance du 06/03/2026 enregistrée : 2 présents sur 2.");

  // A session recorded after today opens for correction all the same.
  trame();
  cliquer(ligne_seance(10, 8) / "Corriger");
  EXPECT_EQ(appli.etat_seances.vue, seance(10, jour(2026, 3, 13)));
  trame();
  cliquer(centre() / "Annuler");
  EXPECT_EQ(appli.etat_seances.vue, page(10));
  EXPECT_EQ(appli.dossier.seances.size(), 3u);

  // Removing goes through the confirmation and leaves the page where it is.
  trame();
  cliquer(ligne_seance(10, 3) / "Supprimer");
  EXPECT_EQ(appli.confirmation, Confirmation::SupprimerSeance);
  EXPECT_EQ(appli.cible_confirmation, 3u);
  trame();
  EXPECT_TRUE(banc.affiche("La séance du 02/03/2026 et ses présences seront retirées du suivi."));
  cliquer(fenetre("##confirmation") / "Supprimer la séance");
  ASSERT_EQ(appli.dossier.seances.size(), 2u);
  EXPECT_EQ(appli.dossier.seances[0].id, 7u);
  EXPECT_EQ(appli.etat_seances.vue, page(10));
}

TEST_F(PageProgramme, DatesApresAujourdhuiRefusees) {
  appli.dossier.inscriptions = {inscription(1, ID, 10, jour(2026, 1, 5))};
  aller(Aller{Aller::Seance{10, appli.aujourdhui}});
  retaper(champ_date_nomme("date-emargement"), "07/03/2026");
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  EXPECT_EQ(appli.avis->texte, MESSAGE_SEANCE_A_L_AVANCE);
  EXPECT_EQ(appli.etat_seances.vue, seance(10, appli.aujourdhui));
  // An earlier date drops the unsaved ticks and loads that date.
  cliquer(case_personne(10, appli.aujourdhui, ID));
  EXPECT_EQ(appli.etat_seances.coches.size(), 1u);
  retaper(champ_date_nomme("date-emargement"), "02/03/2026");
  EXPECT_EQ(appli.etat_seances.vue, seance(10, jour(2026, 3, 2)));
  EXPECT_TRUE(appli.etat_seances.coches.empty());

  cliquer(centre() / "saisi-10");
  retaper(champ_date_nomme("autre-date"), "09/03/2026");
  appli.avis.reset();
  cliquer(centre() / "Émarger cette séance");
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte, MESSAGE_SEANCE_A_L_AVANCE);
  EXPECT_EQ(appli.etat_seances.vue, page(10));
  retaper(champ_date_nomme("autre-date"), "06/03/2026");
  cliquer(centre() / "Émarger cette séance");
  EXPECT_EQ(appli.etat_seances.vue, seance(10, appli.aujourdhui));  // today itself is accepted
  EXPECT_TRUE(appli.dossier.seances.empty());
}

TEST_F(PageProgramme, PersonnePlusInscriteSurLaGrille) {
  // Karim was ticked on 2 March; his enrolment has since been shortened to 1 March.
  appli.dossier.inscriptions = {inscription(1, ID, 10, jour(2026, 1, 5)),
                                inscription(2, 6, 10, jour(2026, 2, 1), jour(2026, 3, 1))};
  appli.dossier.seances = {Seance{1, 10, jour(2026, 3, 2), {ID, 6}}};
  aller(Aller{Aller::Seance{10, jour(2026, 3, 2)}});
  EXPECT_TRUE(banc.affiche("Karim Benali\tB-0006 · plus inscrit à cette date")) << banc.texte();
  EXPECT_TRUE(banc.affiche("2 présents sur 2"));
  cliquer(case_personne(10, jour(2026, 3, 2), 6));
  trame();
  EXPECT_FALSE(banc.affiche("Karim Benali"));  // only there while ticked
  EXPECT_TRUE(banc.affiche("1 présent sur 1"));
  cliquer(centre() / "Tout décocher");
  cliquer(centre() / "Enregistrer les corrections");
  EXPECT_TRUE(appli.dossier.seances[0].presents.empty());  // nobody present is still a session
  trame();
  EXPECT_TRUE(banc.affiche("02/03/2026\t0 présent sur 1 inscrit"));

  // A date nobody is enrolled on: nothing to tick, nothing to save.
  aller(Aller{Aller::Seance{20, appli.aujourdhui}});
  EXPECT_TRUE(banc.affiche("Personne n'est inscrit à ce programme à cette date."));
  EXPECT_FALSE(banc.affiche("Enregistrer la séance"));
  cliquer(centre() / "Inscriptions et séances");
  EXPECT_EQ(appli.etat_seances.vue, page(20));
  EXPECT_EQ(appli.dossier.seances.size(), 1u);
}

TEST_F(PageProgramme, InscrireTerminerRetirer) {
  aller(Aller{Aller::Programme{10}});
  EXPECT_TRUE(banc.affiche("Personne n'est inscrit à ce programme."));
  EXPECT_TRUE(banc.affiche("Inscrire\tChoisir une personne")) << banc.texte();
  cliquer(centre() / "Inscrire");
  EXPECT_EQ(appli.avis->texte, "Choisissez la personne à inscrire.");
  EXPECT_TRUE(appli.dossier.inscriptions.empty());

  // The list offers the persons by name; the start is typed.
  choisir_personne(10, 6, "Karim Benali");
  EXPECT_EQ(appli.etat_seances.inscription_personne, 6u);
  retaper(centre() / "debut" / 10 / "champ-date" / "##date", "01/03/2026");
  cliquer(centre() / "Inscrire");
  ASSERT_EQ(appli.dossier.inscriptions.size(), 1u);
  EXPECT_EQ(appli.dossier.inscriptions[0].personne, 6u);
  EXPECT_EQ(appli.dossier.inscriptions[0].debut, jour(2026, 3, 1));
  EXPECT_EQ(appli.avis->texte, "Karim Benali est inscrit(e) à « Gym douce ».");
  EXPECT_FALSE(appli.etat_seances.inscription_personne);
  EXPECT_EQ(appli.etat_seances.inscription_debut, jour(2026, 3, 1));
  trame();
  EXPECT_TRUE(banc.affiche("depuis le 01/03/2026\t0 sur 0\tTerminer")) << banc.texte();

  // Jeanne, enrolled from next month only, is still offered, then refused by the duplicate rule.
  appli.dossier.inscriptions.push_back(inscription(2, ID, 10, jour(2026, 4, 1)));
  trame();
  choisir_personne(10, ID, "Jeanne Martin");
  cliquer(centre() / "Inscrire");
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  EXPECT_EQ(appli.avis->texte, "Jeanne Martin est déjà inscrit(e) à ce programme à cette date.");
  EXPECT_EQ(appli.dossier.inscriptions.size(), 2u);

  // Everyone in a pathway enrolled today: no form, and the choice is forgotten.
  appli.dossier.inscriptions[1].debut = jour(2026, 3, 2);
  trame();
  EXPECT_TRUE(banc.affiche("Toutes les personnes en parcours sont inscrites à ce programme."));
  EXPECT_FALSE(appli.etat_seances.inscription_personne);

  // Ending and removing from the table; the name leads to the person's card.
  cliquer(ligne_inscription(10, 1) / "Terminer");
  EXPECT_EQ(appli.dossier.inscriptions[0].fin, appli.aujourdhui);
  cliquer(ligne_inscription(10, 2) / "Retirer");
  ASSERT_EQ(appli.dossier.inscriptions.size(), 1u);
  trame();
  cliquer(ligne_inscription(10, 1) / "saisi-6");
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  EXPECT_EQ(appli.personne_choisie, 6u);
}

TEST_F(PageProgramme, NomsSaisisMontresEntiersEtLiensQuiMarchent) {
  // Typed names that a toolkit label would mangle ("##" hides what follows, "%d" is a format),
  // and two persons of the same name: every text whole, every link and choice its own.
  const std::string marche = "Marche ## nordique %d";
  const std::string nom = "Zoé ## %s Martin";
  appli.dossier.programmes[1].nom = marche;
  appli.dossier.programmes[2].nom = "Natation ##2 %n";
  for (uint32_t id : {ID, 6u}) {
    personne(id).prenom = "Zoé ##";
    personne(id).nom = "%s Martin";
  }
  trame();
  EXPECT_TRUE(banc.affiche(marche)) << banc.texte();  // the card's title
  EXPECT_TRUE(banc.affiche("Natation ##2 %n\t0 séance")) << banc.texte();

  aller(Aller{Aller::Programme{20}});
  EXPECT_TRUE(banc.affiche("( programme )\n" + marche)) << banc.texte();
  choisir_personne(20, 6, nom + "\n" + nom);  // both offered, whole
  EXPECT_EQ(appli.etat_seances.inscription_personne, 6u);
  EXPECT_TRUE(banc.affiche("Inscrire\t" + nom)) << banc.texte();  // the closed list
  cliquer(centre() / "Inscrire");
  choisir_personne(20, ID, nom);
  cliquer(centre() / "Inscrire");
  ASSERT_EQ(appli.dossier.inscriptions.size(), 2u);
  EXPECT_EQ(appli.dossier.inscriptions[0].personne, 6u);
  EXPECT_EQ(appli.dossier.inscriptions[1].personne, ID);
  EXPECT_EQ(appli.avis->texte, nom + " est inscrit(e) à « " + marche + " ».");
  trame();
  ASSERT_TRUE(banc.rectangle_du_texte(nom + "\tdepuis le 06/03/2026", 1)) << banc.texte();

  // The attendance view: the way back, the kicker and the grid's names, whole.
  cliquer(centre() / "Faire l'émargement");
  trame();
  for (const std::string& attendu : {"\u2039 " + marche, "( émargement · " + marche + " )",
                                    nom + "\tB-0006\n" + nom + "\tB-0005"}) {
    EXPECT_TRUE(banc.affiche(attendu)) << attendu << "\n" << banc.texte();
  }
  cliquer(centre() / "saisi-20");
  EXPECT_EQ(appli.etat_seances.vue, page(20));
  trame();
  // Each name leads to its own person.
  cliquer(ligne_inscription(20, 1) / "saisi-6");
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  EXPECT_EQ(appli.personne_choisie, 6u);
}

TEST_F(PageProgramme, GrillesAussiHautesQueLeursLignes) {
  // The enrolments and the recorded sessions sit in areas as high as their rows: a row action
  // taller than the row reserved would hide the last rows behind a scroll bar.
  appli.dossier.inscriptions = {inscription(1, ID, 10, jour(2026, 1, 5)),
                                inscription(2, 6, 10, jour(2026, 1, 5), jour(2026, 2, 1))};
  for (uint32_t i = 1; i <= 6; ++i) appli.dossier.seances.push_back(Seance{i, 10, jour(2026, 2, i), {ID}});
  aller(Aller{Aller::Programme{10}});
  int zones = 0;
  for (const ImGuiWindow* w : banc.contexte()->Windows) {
    if (std::string_view(w->Name).find("/zone_") == std::string_view::npos || !w->Active) continue;
    ++zones;
    EXPECT_FALSE(w->ScrollbarY) << w->Name;
    EXPECT_FALSE(w->ScrollbarX) << w->Name;
    EXPECT_EQ(w->ScrollMax.y, 0.f) << w->Name;
  }
  EXPECT_EQ(zones, 2);
  EXPECT_TRUE(banc.affiche("Karim Benali\tdu 05/01/2026 au 01/02/2026\t0 sur 1\tRetirer")) << banc.texte();
  EXPECT_TRUE(banc.affiche("01/02/2026\t1 présent sur 2 inscrits\tCorriger\tSupprimer")) << banc.texte();
}

TEST_F(PageProgramme, ProgrammeArchive) {
  appli.dossier.inscriptions = {inscription(1, ID, 30, jour(2026, 1, 5))};
  appli.dossier.seances = {Seance{1, 30, jour(2026, 3, 2), {ID}}};
  aller(Aller{Aller::Programme{30}});
  for (const char* attendu : {"( programme archivé )", "depuis le 05/01/2026\t1 sur 1",
                              "02/03/2026\t1 présent sur 1 inscrit", "Modifier le programme"}) {
    EXPECT_TRUE(banc.affiche(attendu)) << attendu << "\n" << banc.texte();
  }
  for (const char* absent : {"Faire l'émargement", "Choisir une personne", "Émarger la séance du"}) {
    EXPECT_FALSE(banc.affiche(absent)) << absent;
  }
  cliquer(ligne_seance(30, 1) / "Corriger");
  EXPECT_EQ(appli.etat_seances.vue, seance(30, jour(2026, 3, 2)));
}

}  // namespace test_emargement
