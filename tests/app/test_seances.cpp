// The sessions screen: its state and the moves between its views, the list of programmes
// with their cards, creating, editing, archiving and deleting a programme, and the frame of
// the attendance view; through the rules and through the application's frames.
#include <gtest/gtest.h>

#include "app/ecrans/programmes.hpp"
#include "app/ecrans/seances.hpp"
#include "app/coquille/navigation.hpp"
#include "app/kit/outils.hpp"
#include "noyau/affichage/format.hpp"
#include "tests/app/banc_seances.hpp"

namespace test_seances {

// ---- State ------------------------------------------------------------------------------

TEST(EtatSeances, OuvrirLaPageDUnProgramme) {
  const Date auj = jour(2026, 3, 6);
  // Three distinct dates are in play: 1 January builds the state, 1 February stands for what the
  // user typed, 6 March is today. A field that ends on the wrong one shows which step was missed.
  const Date tape = jour(2026, 2, 1);
  struct Cas {
    const char* nom;
    VueSeances avant;
    bool remis_a_zero;
  };
  // The fields are reset only when the earlier view did not concern programme 10. Its page and its
  // attendance both count as being there already, so coming back from the attendance must not lose
  // what was typed.
  const Cas cas[] = {
      {"depuis la liste", {VueSeances::Liste{}}, true},
      {"depuis sa page", {VueSeances::Programme{10}}, false},
      {"depuis son émargement", {VueSeances::Seance{10, tape}}, false},
      {"depuis un autre programme", {VueSeances::Programme{20}}, true},
      {"depuis l'émargement d'un autre", {VueSeances::Seance{20, tape}}, true},
  };
  for (const Cas& c : cas) {
    EtatSeances e = EtatSeances::initial(jour(2026, 1, 1));
    e.vue = c.avant;
    e.inscription_personne = 5;
    // One chained assignment gives the three dates the typed value. The checks below then expect
    // the same date for all three, 6 March after a reset and 1 February otherwise.
    e.inscription_debut = e.date_autre = e.feuille_premiere = tape;
    e.feuille_seances = 12;
    e.feuille_lignes_vides = 0;
    e.feuille_dates = false;
    e.coches = {5};
    e.coches_programme = 10;
    e.coches_date = tape;
    ouvrir_page_programme(e, 10, auj);
    EXPECT_EQ(e.vue, VueSeances{VueSeances::Programme{10}}) << c.nom;
    // The date of the ticks is cleared in all five cases, even when the other fields are kept.
    // Without it, the next loading would take the old ticks as still current.
    EXPECT_FALSE(e.coches_date) << c.nom;
    const Date attendue = c.remis_a_zero ? auj : tape;
    // The person chosen for enrolment follows the same rule as the dates: person 5 is dropped on a
    // change of programme and kept otherwise.
    EXPECT_EQ(e.inscription_personne.has_value(), !c.remis_a_zero) << c.nom;
    EXPECT_EQ(e.inscription_debut, attendue) << c.nom;
    EXPECT_EQ(e.date_autre, attendue) << c.nom;
    EXPECT_EQ(e.feuille_premiere, attendue) << c.nom;
    // The sheet's counts and its choice of dated columns are never reset by navigation.
    EXPECT_EQ(e.feuille_seances, 12u) << c.nom;
    EXPECT_EQ(e.feuille_lignes_vides, 0u) << c.nom;
    EXPECT_FALSE(e.feuille_dates) << c.nom;
  }
}

TEST(EtatSeances, CochesChargeesParProgrammeEtDate) {
  Dossier d;
  // Sessions 1 and 2 share programme 10 and 2 March on purpose, with different people present.
  // Getting {6} shows that the first one in the list is used and that the two are not merged.
  d.seances = {Seance{1, 10, jour(2026, 3, 2), {6}}, Seance{2, 10, jour(2026, 3, 2), {5, 6}},
               Seance{3, 20, jour(2026, 3, 2), {5}}};
  EtatSeances e = EtatSeances::initial(jour(2026, 3, 6));
  charger_coches(e, d, 10, jour(2026, 3, 2));
  EXPECT_EQ(e.coches, (std::set<uint32_t>{6}));  // the first session of that programme and date
  // Ticks made since stay while the view shows the same programme and date...
  e.coches.insert(5);
  // The second call finds the programme and date it last loaded and leaves the set alone. A fresh
  // read would give {6} and lose the tick for person 5, which matters because drawing repeats from
  // frame to frame.
  charger_coches(e, d, 10, jour(2026, 3, 2));
  EXPECT_EQ(e.coches, (std::set<uint32_t>{5, 6}));
  // ...and are read again for another programme, another date, or after any navigation.
  charger_coches(e, d, 20, jour(2026, 3, 2));
  EXPECT_EQ(e.coches, (std::set<uint32_t>{5}));
  // No session is recorded on 3 March, so loading must empty the set instead of leaving person 5
  // ticked from the day before.
  charger_coches(e, d, 20, jour(2026, 3, 3));
  EXPECT_TRUE(e.coches.empty());
  e.coches.insert(6);
  // The programme and date are the ones already shown, yet navigating to them again still forces a
  // new read: the unsaved tick for person 6 disappears because no session backs it.
  montrer_seance(e, 20, jour(2026, 3, 3));
  charger_coches(e, d, 20, jour(2026, 3, 3));
  EXPECT_TRUE(e.coches.empty());
}

TEST(EtatSeances, DemandesDeNavigationEtCleDeDefilement) {
  Appli a;
  a.aujourdhui = jour(2026, 3, 6);
  a.dossier_ouvert = true;
  a.etat_seances = EtatSeances::initial(a.aujourdhui);
  const Date avant = jour(2026, 2, 1);
  struct Cas {
    Aller aller;
    VueSeances vue;
    bool dates_a_aujourdhui;
  };
  // The order of the rows matters, since they run on one application and each starts from the view
  // the previous one left. Row three goes from the attendance of 10 to its own page and keeps the
  // date; row four goes from page 10 to page 20 and moves it to today.
  const Cas cas[] = {
      {{Aller::Seances{}}, {VueSeances::Liste{}}, false},
      {{Aller::Seance{10, avant}}, {VueSeances::Seance{10, avant}}, false},
      {{Aller::Programme{10}}, {VueSeances::Programme{10}}, false},  // from its own attendance
      {{Aller::Programme{20}}, {VueSeances::Programme{20}}, true},
  };
  for (const Cas& c : cas) {
    // Starting each pass from another screen makes the check on the screen meaningful, as the
    // navigation has to change it.
    a.ecran = Ecran::Bilans;
    a.etat_seances.coches_date = avant;
    a.etat_seances.inscription_debut = avant;
    appliquer_navigation(a, c.aller);
    EXPECT_EQ(a.ecran, Ecran::Seances) << c.aller.cible.index();
    EXPECT_EQ(a.etat_seances.vue, c.vue) << c.aller.cible.index();
    EXPECT_FALSE(a.etat_seances.coches_date) << c.aller.cible.index();
    EXPECT_EQ(a.etat_seances.inscription_debut, c.dates_a_aujourdhui ? a.aujourdhui : avant) << c.aller.cible.index();
  }

  // The navigation panel's entry: the list, unsaved ticks dropped.
  a.ecran = Ecran::AFaire;
  // The previous loop ended with this date cleared, so it is set again; otherwise the check after
  // the menu choice would pass without the entry doing anything.
  a.etat_seances.coches_date = avant;
  choisir_entree(a, Ecran::Seances);
  EXPECT_EQ(a.ecran, Ecran::Seances);
  EXPECT_EQ(a.etat_seances.vue, VueSeances{VueSeances::Liste{}});
  EXPECT_FALSE(a.etat_seances.coches_date);

  // Each view of each programme and date scrolls on its own.
  std::set<std::string> cles;
  // The two programme pages differ only by id and the two attendances only by date. A key that
  // ignored either would produce a duplicate, which the set would absorb, leaving fewer than five
  // entries.
  for (const VueSeances& v : {VueSeances{VueSeances::Liste{}}, VueSeances{VueSeances::Programme{10}},
                              VueSeances{VueSeances::Programme{20}}, VueSeances{VueSeances::Seance{10, avant}},
                              VueSeances{VueSeances::Seance{10, a.aujourdhui}}}) {
    a.etat_seances.vue = v;
    cles.insert(cle_defilement(a));
  }
  EXPECT_EQ(cles.size(), 5u);
}

// ---- Texts of the cards -----------------------------------------------------------------

TEST(CartesProgrammes, TextesDesChiffres) {
  struct Cas {
    ChiffresProgramme chiffres;
    std::array<const char*, 3> valeurs;
    std::array<const char*, 3> legendes;
    const char* derniere;
  };
  // The rate divides the fourth figure by the third: 2 of 3 gives 67, 1 of 8 is 12.5 and rounds up
  // to 13, 7 of 10 gives 70. With nothing to divide by, a dash replaces the percentage. The nouns
  // follow French usage, where 0 and 1 are singular and the plural starts at 2.
  const Cas cas[] = {
      {{}, {"0", "0", "—"}, {"inscrit", "séance émargée", "d'assiduité"}, "Aucune séance émargée."},
      {{1, 1, 3, 2, jour(2026, 2, 3), 1},
       {"1", "1", "67\u00A0%"},
       {"inscrit", "séance émargée", "d'assiduité"},
       "Dernière séance le 03/02/2026 : 1 présent."},
      {{2, 12, 8, 1, jour(2026, 3, 5), 2},
       {"2", "12", "13\u00A0%"},
       {"inscrits", "séances émargées", "d'assiduité"},
       "Dernière séance le 05/03/2026 : 2 présents."},
      {{0, 3, 10, 7, jour(2026, 3, 5), 0}, {"0", "3", "70\u00A0%"}, {"inscrit", "séances émargées", "d'assiduité"},
       "Dernière séance le 05/03/2026 : 0 présent."},
  };
  for (const Cas& c : cas) {
    const auto tuiles = chiffres_carte(c.chiffres);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(tuiles[i].valeur, c.valeurs[i]) << c.derniere;
      EXPECT_EQ(tuiles[i].legende, c.legendes[i]) << c.derniere;
    }
    EXPECT_EQ(texte_derniere_seance(c.chiffres), c.derniere);
  }
}

TEST(CartesProgrammes, UneOuDeuxColonnesSelonLaLargeur) {
  Dossier d;
  // Three programmes are the fewest that show both a full row of two cards and a row with a single
  // card left over.
  for (uint32_t id : {1u, 2u, 3u}) {
    Programme p;
    p.id = id;
    p.nom = "Programme " + std::to_string(id);
    d.programmes.push_back(p);
  }
  const Date auj = jour(2026, 3, 6);
  // The two widths sit on either side of the threshold: 759 must still give one column and 760
  // already gives two.
  for (const float largeur : {759.f, 760.f}) {
    Banc banc(false, ImVec2(1320.f, 2000.f));
    EtatSeances etat = EtatSeances::initial(auj);
    std::optional<ActionSeances> requete;
    banc.trame([&] {
      dessiner_dans_fenetre("##t", [&] {
        // The limit is set before the list is drawn, in the same scope, so the layout is chosen
        // from this width and not from the 1320 of the window.
        LimiteLargeur limite(largeur);
        liste_programmes(d, auj, etat, requete);
      });
    });
    const bool deux = largeur >= 760.f;
    // Side by side, the first two cards share their lines; the third stands alone in its row.
    const std::string& t = banc.texte();
    // The comparison works both ways: the two names must share a line at 760 and must not at 759.
    EXPECT_EQ(ligne_avec(t, "Programme 1").find("Programme 2") != std::string::npos, deux) << t;
    EXPECT_EQ(ligne_avec(t, "Programme 3"), "Programme 3") << t;
    // Drawing without a click must leave the request empty, otherwise merely showing the list
    // would trigger an action.
    EXPECT_FALSE(requete);
  }
}

// ---- Through the application's frames ---------------------------------------------------

TEST_F(EcranSeances, ListeDesProgrammes) {
  ASSERT_EQ(appli.ecran, Ecran::Seances);
  for (const char* attendu : {"( suivi )", "Séances", "Programmes d'activité physique, inscriptions et émargement des séances.",
                              "Gym douce", "Marche nordique", "Créneau, lieu et intervenant à préciser",
                              "Aucune séance émargée.", "Programmes archivés", "Natation", "0 séance"}) {
    EXPECT_TRUE(banc.affiche(attendu)) << attendu << "\n" << banc.texte();
  }
  // Two cards in one row, each with its figures.
  EXPECT_NE(ligne_avec(banc.texte(), "Gym douce").find("Marche nordique"), std::string::npos) << banc.texte();
  // A tab separates texts drawn on the same line, so this string also proves that the three
  // captions stand side by side.
  EXPECT_TRUE(banc.affiche("inscrit\tséance émargée\td'assiduité")) << banc.texte();

  // "Inscriptions et séances" and "Ouvrir" open a page with its fields afresh.
  appli.etat_seances.inscription_debut = jour(2026, 1, 1);
  cliquer(carte_active(0, 20) / "Inscriptions et séances");
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Programme{20}});
  // The date was put at 1 January just before; arriving from the list counts as a change of
  // programme, which brings it back to today.
  EXPECT_EQ(appli.etat_seances.inscription_debut, appli.aujourdhui);
  cliquer(centre() / "\u2039 Tous les programmes");
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Liste{}});
  trame();
  cliquer(centre() / "programme-30" / "Ouvrir");
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Programme{30}});

  // "Faire l'émargement": today's attendance of that programme.
  cliquer(centre() / "\u2039 Tous les programmes");
  trame();
  cliquer(carte_active(0, 10) / "Faire l'émargement");
  EXPECT_EQ(appli.etat_seances.vue, (VueSeances{VueSeances::Seance{10, appli.aujourdhui}}));
}

TEST_F(EcranSeances, SansProgrammeActifPuisSansProgramme) {
  for (Programme& p : appli.dossier.programmes) p.actif = false;
  // The flags were changed directly in the dossier, and the text that is checked comes from the
  // last frame drawn, so a new frame is needed first.
  trame();
  EXPECT_TRUE(banc.affiche("Aucun programme actif : réactivez un programme archivé ou créez-en un."));
  // This checks the order on screen, the message above the archived heading. If the message were
  // missing, find would return npos, the largest value, and the comparison would fail.
  EXPECT_LT(banc.texte().find("Aucun programme actif"), banc.texte().find("Programmes archivés"));

  // Having no programme at all is a separate case from having only archived ones, with its own
  // message.
  appli.dossier.programmes.clear();
  trame();
  EXPECT_TRUE(banc.affiche("Aucun programme")) << banc.texte();
  EXPECT_TRUE(banc.affiche("Créez un premier programme (par exemple « Marche active », le mardi à 10 h)"));
  // The creation card takes the empty card's place, and its button goes while it is open.
  cliquer(centre() / "Nouveau programme");
  trame();
  EXPECT_TRUE(banc.affiche("Le nom suffit ; le reste s'imprime sur la feuille d'émargement."));
  EXPECT_FALSE(banc.affiche("Créez un premier programme"));
  // The string joins the end of the subtitle to the button's label, so it targets the button
  // beside the subtitle and ignores the same words elsewhere on the screen.
  EXPECT_FALSE(banc.affiche("séances.\tNouveau programme")) << banc.texte();
  cliquer(centre() / "Annuler");
  trame();
  EXPECT_FALSE(appli.etat_seances.formulaire);
  EXPECT_TRUE(banc.affiche("Créez un premier programme"));
  EXPECT_TRUE(appli.dossier.programmes.empty());
}

TEST_F(EcranSeances, CreerUnProgramme) {
  cliquer(centre() / "Nouveau programme");
  trame();
  // A name of blanks is refused; the form stays open with what was typed.
  saisir(champ("nouveau", "nom"), "   ");
  saisir(champ("nouveau", "lieu"), "  Parc du Lac ");
  cliquer(centre() / "Créer le programme");
  // The notice is optional, so its presence is asserted before it is dereferenced; a plain
  // expectation would go on and read an empty value.
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  EXPECT_EQ(appli.avis->texte, "Indiquez le nom du programme (ex. « Marche active »).");
  EXPECT_EQ(appli.dossier.programmes.size(), 3u);
  ASSERT_TRUE(appli.etat_seances.formulaire);
  // The blanks around the place are still there: the form holds the raw text, and trimming happens
  // only when the programme is created, as the value read from the new programme shows further
  // down.
  EXPECT_EQ(appli.etat_seances.formulaire->lieu, "  Parc du Lac ");

  // The form survives a visit to another screen.
  aller(Aller{Aller::Fiche{ID}});
  aller(Aller{Aller::Seances{}});
  // The draft belongs to the state of this screen and is not cleared by navigation, unlike the
  // attendance ticks. The place is not typed again below, so the created programme also proves
  // that the draft came back whole.
  ASSERT_TRUE(appli.etat_seances.formulaire);
  saisir(champ("nouveau", "nom"), "Marche active  ");
  cliquer(centre() / "Créer le programme");
  ASSERT_EQ(appli.dossier.programmes.size(), 4u);
  // The new programme is expected at the end of the list. The reference stays valid only while
  // nothing is added to or removed from that list.
  const Programme& cree = appli.dossier.programmes.back();
  // The expected id is one above 30, the id of the archived programme; the view checked below
  // refers to the new page by it.
  EXPECT_EQ(cree.id, 31u);
  EXPECT_EQ(cree.nom, "Marche active");
  EXPECT_EQ(cree.lieu, "Parc du Lac");
  EXPECT_TRUE(cree.actif);
  EXPECT_EQ(appli.avis->genre, Avis::Info);
  EXPECT_EQ(appli.avis->texte, "Programme « Marche active » créé : inscrivez-y les personnes.");
  EXPECT_FALSE(appli.etat_seances.formulaire);
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Programme{31}});
  trame();
  EXPECT_TRUE(banc.affiche("( programme )"));
  EXPECT_TRUE(banc.affiche("Parc du Lac\tFaire l'émargement")) << banc.texte();
  cliquer(centre() / "\u2039 Tous les programmes");
  trame();
  EXPECT_TRUE(banc.affiche("séances.\tNouveau programme"));
}

TEST_F(EcranSeances, ModifierArchiverReactiverSupprimer) {
  aller(Aller{Aller::Programme{10}});
  EXPECT_TRUE(banc.affiche("( programme )"));
  EXPECT_TRUE(banc.affiche("Modifier le programme"));
  // An emptied name shows the error line at once and stays in the dossier.
  retaper(champ("10", "nom"), "");
  // Editing differs from creating: the field writes straight into the dossier, with no button to
  // confirm, so an empty name is stored and only reported, where the creation form refuses it.
  EXPECT_EQ(programme(10)->nom, "");
  EXPECT_TRUE(banc.affiche("Indiquez le nom du programme (ex. « Marche active »)."));
  retaper(champ("10", "nom"), "Gym du matin");
  EXPECT_EQ(programme(10)->nom, "Gym du matin");
  EXPECT_FALSE(banc.affiche("Indiquez le nom du programme"));

  cliquer(centre() / "Archiver le programme");
  EXPECT_FALSE(programme(10)->actif);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte, "« Gym du matin » est archivé ; ses séances restent dans le suivi.");
  trame();
  EXPECT_TRUE(banc.affiche("( programme archivé )"));
  EXPECT_FALSE(banc.affiche("Faire l'émargement"));
  // The notice left by archiving is removed first, so that finding none after the next click
  // proves that reactivating posts nothing.
  appli.avis.reset();
  cliquer(centre() / "Réactiver le programme");
  EXPECT_TRUE(programme(10)->actif);
  EXPECT_FALSE(appli.avis);  // silently

  // Deleting goes through the confirmation, and takes the enrolments and sessions with it.
  appli.dossier.inscriptions = {Inscription{1, ID, 10, jour(2026, 1, 5), {}, {}},
                                Inscription{2, ID, 20, jour(2026, 1, 5), {}, {}}};
  appli.dossier.seances = {Seance{1, 10, jour(2026, 3, 2), {ID}}, Seance{2, 20, jour(2026, 3, 2), {ID}}};
  trame();
  cliquer(centre() / "Supprimer le programme");
  // The button only records what is to be confirmed and the id it applies to. The programme must
  // still exist until the confirmation window is answered.
  EXPECT_EQ(appli.confirmation, Confirmation::SupprimerProgramme);
  EXPECT_EQ(appli.cible_confirmation, 10u);
  EXPECT_TRUE(programme(10));
  trame();
  EXPECT_TRUE(banc.affiche("« Gym du matin », ses inscriptions et ses séances émargées")) << banc.texte();
  cliquer(fenetre("##confirmation") / "Supprimer");
  EXPECT_FALSE(programme(10));
  // The same person has an enrolment and a session in both programmes, so the one left in each
  // list shows that the deletion selects by programme and not by person.
  ASSERT_EQ(appli.dossier.inscriptions.size(), 1u);
  EXPECT_EQ(appli.dossier.inscriptions[0].programme, 20u);
  ASSERT_EQ(appli.dossier.seances.size(), 1u);
  EXPECT_EQ(appli.dossier.seances[0].programme, 20u);
  // The message names a programme that is no longer in the list, so the name has to be taken
  // before the programme is erased.
  EXPECT_EQ(appli.avis->texte, "Programme « Gym du matin » supprimé avec ses inscriptions et ses séances.");
  // The view must leave the page in the same step, since it would otherwise point to an id that no
  // longer exists.
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Liste{}});
  EXPECT_FALSE(appli.etat_seances.coches_date);
}

TEST_F(EcranSeances, RetourALaListeQuandLeProgrammeADisparu) {
  // No programme has id 99. Both views that carry an id are tried, and they are set directly so
  // that the drawing itself has to notice the absence.
  for (const VueSeances vue : {VueSeances{VueSeances::Programme{99}}, VueSeances{VueSeances::Seance{99, jour(2026, 3, 2)}}}) {
    appli.etat_seances.vue = vue;
    appli.etat_seances.coches_date = jour(2026, 3, 2);
    appli.avis.reset();
    trame();
    // Nothing drawn in that frame, no message; the list from the next frame.
    EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Liste{}});
    EXPECT_FALSE(appli.etat_seances.coches_date);
    EXPECT_FALSE(banc.affiche("( suivi )"));
    EXPECT_FALSE(appli.avis);
    trame();
    EXPECT_TRUE(banc.affiche("( suivi )"));
  }
}

TEST_F(EcranSeances, CadreDeLEmargement) {
  appli.dossier.seances = {Seance{1, 10, jour(2026, 3, 2), {ID}}};
  aller(Aller{Aller::Seance{10, jour(2026, 3, 2)}});
  EXPECT_TRUE(banc.affiche("( émargement · Gym douce )"));
  EXPECT_TRUE(banc.affiche("Séance du lundi 2 mars 2026"));
  // The ticks come from the recorded session, loaded as the view is drawn; person 6, added next,
  // exists only in the state and is never written to the dossier here.
  EXPECT_EQ(appli.etat_seances.coches, (std::set<uint32_t>{ID}));
  appli.etat_seances.coches.insert(6);
  trame();
  EXPECT_EQ(appli.etat_seances.coches.size(), 2u);  // kept from frame to frame
  cliquer(centre() / "saisi-10");
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Programme{10}});
  aller(Aller{Aller::Seance{10, jour(2026, 3, 2)}});
  EXPECT_EQ(appli.etat_seances.coches, (std::set<uint32_t>{ID}));  // unsaved ticks dropped
  // Only the first day of a month takes the ordinal form in French, hence "1er juin" here and a
  // plain "2 mars" above.
  EXPECT_EQ(titre_seance(jour(2026, 6, 1)), "Séance du lundi 1er juin 2026");
}

TEST_F(EcranSeances, PageAtteinteDepuisLaFicheEtAFaire) {
  // From the person card: a programme's name in the enrolments table.
  appli.dossier.inscriptions = {Inscription{1, ID, 20, jour(2026, 1, 5), {}, {}}};
  aller(Aller{Aller::Fiche{ID}});
  // The row is identified by the enrolment's id, 1, while the link carries the id of the programme
  // it opens, 20.
  cliquer(zone(centre() / "programmes-fiche" / pid("personne-", ID), "zone") / "grille" / "inscription-1" / "saisi-20");
  EXPECT_EQ(appli.ecran, Ecran::Seances);
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Programme{20}});
  trame();
  EXPECT_TRUE(banc.affiche("( programme )")) << banc.texte();

  // From "À faire": a programme's "Émarger" opens its attendance of today, whose link leads to
  // the page.
  appli.ecran = Ecran::AFaire;
  trame();
  // Here the number is not the programme's id: entry 0 opens programme 10, as the view checked
  // below shows.
  cliquer(centre() / "colonnes-a-faire" / "programme-0" / "Émarger");
  EXPECT_EQ(appli.ecran, Ecran::Seances);
  EXPECT_EQ(appli.etat_seances.vue, (VueSeances{VueSeances::Seance{10, appli.aujourdhui}}));
  trame();
  cliquer(centre() / "saisi-10");
  EXPECT_EQ(appli.etat_seances.vue, VueSeances{VueSeances::Programme{10}});
  trame();
  EXPECT_TRUE(banc.affiche("( programme )"));
  EXPECT_TRUE(banc.affiche("Gym douce"));
}

}  // namespace test_seances
