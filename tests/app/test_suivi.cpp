/*
 * Checks the follow-up screen at three levels: the pure functions that compute its tiles, summary,
 * sections and deadlines, the screen drawn alone in a headless bench window, and the same screen
 * inside the whole application with clicks. The pure tests build their input by hand and compare
 * exact texts. The drawn ones run a frame, then look for text in what the bench recorded, so a
 * change of state shows up after another frame. Which sections are unfolded lives outside the
 * screen, in an EtatAFaire passed to each call, and the application tests reach it through
 * appli.etat_a_faire.
 */
#include <gtest/gtest.h>

#include "app/ecrans/suivi.hpp"
#include "app/coquille/navigation.hpp"
#include "app/kit/outils.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/dossier_exemple.hpp"

namespace test_suivi {

// Dereferences the optional unchecked, so the arguments must form a real calendar date.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

TEST(EcranSuivi, Tuiles) {
  struct Cas {
    ChiffresSuivi chiffres;
    std::array<const char*, 4> valeurs;
    std::array<const char*, 4> details;
  };
  // The figures are initialised by position, so reordering the fields of ChiffresSuivi would
  // silently shift them. The rate is rounded to the nearest whole: 1 of 8 is 12.5 and gives 13, 2
  // of 3 gives 67. With no attendance expected there is nothing to divide by, and the tile shows a
  // dash instead of 0 %.
  const Cas cas[] = {
      {{}, {"0", "0", "0", "\u2014"}, {"0 au total", "", "0 programme actif", "Aucune séance émargée"}},
      {{3, 12, 2, 5, 1, 1, 8}, {"3", "2", "5", "13\u00A0%"}, {"12 au total", "", "1 programme actif", "1 présences sur 8"}},
      {{1, 1, 0, 0, 2, 2, 3}, {"1", "0", "0", "67\u00A0%"}, {"1 au total", "", "2 programmes actifs", "2 présences sur 3"}},
  };
  const char* libelles[] = {"Personnes en parcours", "Accueillies ce mois-ci", "Séances ces 7 derniers jours",
                            "Assiduité sur 30 jours"};
  for (const Cas& c : cas) {
    const auto t = tuiles_chiffres_suivi(c.chiffres);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(t[i].valeur, c.valeurs[i]) << i;
      EXPECT_EQ(t[i].libelle, libelles[i]) << i;
      EXPECT_EQ(t[i].detail, c.details[i]) << i;
    }
  }
}

TEST(EcranSuivi, Resume) {
  ChiffresSuivi c;
  // French takes the singular for zero as well as for one, hence "0 personne"; the plural starts
  // at 2. The second argument is the count of points to deal with, and zero replaces that sentence
  // with another.
  EXPECT_EQ(texte_resume_a_faire(c, 0), "0 personne en parcours. Rien d'urgent aujourd'hui.");
  c.en_parcours = 1;
  EXPECT_EQ(texte_resume_a_faire(c, 1), "1 personne en parcours. 1 point à traiter.");
  c.en_parcours = 2;
  EXPECT_EQ(texte_resume_a_faire(c, 2), "2 personnes en parcours. 2 points à traiter.");
  EXPECT_EQ(introduction_a_faire(true),
            "Bilans à réaliser, absences répétées, relances après la sortie et prescriptions à renouveler.");
  EXPECT_EQ(introduction_a_faire(false), "Bilans à réaliser, absences répétées et relances après la sortie.");
}

TEST(EcranSuivi, SectionsRepliablesUneParUne) {
  // The initial assessment is pushed last yet its section is expected first: the order of sections
  // comes from their kind and month, not from the order of the actions. Seven reminders at 3
  // months go one past the cap of six rows.
  std::vector<ActionAFaire> actions;
  for (uint32_t i = 0; i < 7; ++i) {
    ActionAFaire a;
    a.genre = GenreAFaire::Relance;
    a.mois = 3;
    // Numbering the persons lets the check on the sixth row prove that the first six are kept, in
    // their order.
    a.personne = i;
    actions.push_back(a);
  }
  ActionAFaire six;
  six.genre = GenreAFaire::Relance;
  six.mois = 6;
  actions.push_back(six);
  ActionAFaire initial;
  initial.genre = GenreAFaire::BilanInitial;
  actions.push_back(initial);

  EtatAFaire etat;
  auto s = sections_a_afficher(actions, etat);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].titre, "Bilans initiaux à réaliser (1)");
  EXPECT_EQ(s[1].titre, "Relances à 3 mois (7)");
  ASSERT_EQ(s[1].lignes.size(), 6u);
  EXPECT_EQ(s[1].lignes[5]->personne, 5u);
  EXPECT_EQ(s[1].lien, "\u2026 et 1 autre(s)");
  EXPECT_EQ(s[2].titre, "Relances à 6 mois (1)");
  EXPECT_FALSE(s[2].lien);

  // A section is identified by kind and month together, so unfolding the reminders at 3 months
  // must leave those at 6 months folded.
  basculer_section(etat, s[1].section);
  s = sections_a_afficher(actions, etat);
  EXPECT_EQ(s[1].lignes.size(), 7u);
  EXPECT_EQ(s[1].lien, "Réduire");
  EXPECT_EQ(etat.sections_depliees.count(SectionAFaire{GenreAFaire::Relance, 6}), 0u);

  // Expanded but down to six items: every row, no link; the choice is kept for later.
  actions.erase(actions.begin());
  s = sections_a_afficher(actions, etat);
  EXPECT_EQ(s[1].lignes.size(), 6u);
  EXPECT_FALSE(s[1].lien);

  // The entry stayed in the set while the section was too short for a link, so this second toggle
  // removes it rather than adding it. A key built by hand must match the one the section carried.
  basculer_section(etat, SectionAFaire{GenreAFaire::Relance, 3});
  EXPECT_TRUE(etat.sections_depliees.empty());
  EXPECT_TRUE(sections_a_afficher(std::vector<ActionAFaire>{}, etat).empty());
}

TEST(EcranSuivi, EcheancesEnRetardOuProches) {
  const Date auj = d(2026, 12, 10);
  Dossier dossier;
  // The renewal of an accreditation ending early next year is computed for both years: once.
  dossier.financeurs.fin_habilitation = d(2027, 1, 5);
  auto echeance = [](uint32_t id, std::string libelle, Date date) {
    Echeance e;
    e.id = id;
    e.libelle = std::move(libelle);
    e.date = date;
    e.pour = "CA";
    return e;
  };
  // The window is thirty days, bounds included: from 10 December, day 30 is 9 January and is
  // listed, day 31 is 10 January and is not. Late deadlines stay listed until marked done.
  dossier.financeurs.echeances.push_back(echeance(1, "Dans 31 jours", *auj.plus_jours(31)));
  dossier.financeurs.echeances.push_back(echeance(2, "Dans 30 jours", *auj.plus_jours(30)));
  dossier.financeurs.echeances.push_back(echeance(3, "Hier", *auj.plus_jours(-1)));
  // The follow-up of a deadline is found by a text key, "echeance-" and its id, so this marks
  // number 3 alone as done.
  dossier.financeurs.suivi["echeance-3"].faite_le = auj;  // done: no longer late
  dossier.financeurs.echeances.push_back(echeance(4, "Avant-hier", *auj.plus_jours(-2)));

  const auto e = echeances_a_signaler(dossier, auj);
  std::vector<std::string> libelles;
  for (const auto& x : e) libelles.push_back(x.libelle);
  // Number 4 was pushed last but comes first: its date, 8 December, precedes the 9 January of
  // number 2.
  EXPECT_EQ(libelles, (std::vector<std::string>{"Avant-hier", "Renouvellement de l'habilitation Maison Sport-Santé",
                                                "Dans 30 jours"}));
  EXPECT_TRUE(echeances_a_signaler(Dossier{}, auj).empty());
}

}  // namespace test_suivi

// ---- Drawn ------------------------------------------------------------------------------


namespace test_suivi {

TEST(EcranSuiviDessin, DossierVide) {
  Banc banc(false, ImVec2(1320.f, 2000.f));
  Dossier dossier;
  EtatAFaire etat;
  // The screen takes its current day from the rights passed in, which keeps the written date the
  // same whenever the test runs.
  const Droits droits{d(2026, 3, 6), 3};
  std::optional<Aller> requete;
  banc.trame([&] { dessiner_dans_fenetre("##t", [&] { requete = ecran_suivi(dossier, droits, etat); }); });
  for (const char* attendu : {"vendredi 6 mars 2026", "0 personne en parcours. Rien d'urgent aujourd'hui.", "À jour",
                              "Tout est à jour.", "Aucun programme pour l'instant.", "Aucune séance émargée",
                              "0 programme actif"}) {
    EXPECT_TRUE(banc.affiche(attendu)) << attendu << "\n" << banc.texte();
  }
  // The link to the sessions screen only once that screen exists.
  EXPECT_EQ(banc.affiche("Créer un programme"), ecran_disponible(Ecran::Seances));
  EXPECT_FALSE(banc.affiche("Échéances des financeurs"));  // nothing late or close
  // A frame without any click must not ask to go to another screen.
  EXPECT_FALSE(requete);
}

TEST(EcranSuiviDessin, LargeursDeMiseEnPage) {
  Banc banc(false, ImVec2(1320.f, 3000.f));
  const Date auj = d(2026, 3, 6);
  const Dossier dossier = dossier_exemple(auj);
  EtatAFaire etat;
  const Droits droits{auj, 3};
  struct Cas {
    float largeur;
    bool cote_a_cote;  // the two columns
    bool quatre;       // the tiles on one row
  };
  // Each threshold is tried at its exact value and one pixel below: two columns from 860, four
  // tiles on a row from 820.
  for (const Cas c : {Cas{860.f, true, true}, Cas{859.f, false, true}, Cas{820.f, false, true}, Cas{819.f, false, false}}) {
    banc.trame([&] {
      dessiner_dans_fenetre("##t", [&] {
        // Must stay a named local: the limit holds until the end of the block, and so covers the
        // screen drawn next.
        LimiteLargeur limite(c.largeur);
        ecran_suivi(dossier, droits, etat);
      });
    });
    const std::string& t = banc.texte();
    // Two titles found on the same line of the recorded text stand side by side; once the columns
    // are stacked they fall on different lines.
    EXPECT_EQ(ligne_avec(t, "Émarger une séance").find("À faire") != std::string::npos, c.cote_a_cote) << c.largeur;
    EXPECT_EQ(ligne_avec(t, "Personnes en parcours").find("Assiduité sur 30 jours") != std::string::npos, c.quatre)
        << c.largeur;
  }
}

TEST(EcranSuiviDessin, SectionDeplieeLongueDessineeLaOuElleSeVoit) {
  // Four hundred initial assessments shown in full: the rows out of view are not drawn, and
  // scrolling to the end brings the last ones and the link in.
  Banc banc(false, ImVec2(1320.f, 860.f));
  const Date auj = d(2026, 3, 6);
  Dossier dossier;
  for (uint32_t i = 0; i < 400; ++i) {
    Personne p;
    p.id = i + 1;
    p.code = "B-" + std::to_string(i);
    // Padding to three digits makes text order and number order agree, so P000 is first and P399
    // last whichever the list follows.
    p.prenom = "P" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    p.nom = "Test";
    p.date_accueil = *auj.plus_jours(-20);
    dossier.personnes.push_back(p);
  }
  EtatAFaire etat;
  etat.sections_depliees.insert(SectionAFaire{GenreAFaire::BilanInitial, 0});
  const Droits droits{auj, 3};
  bool en_bas = false;
  const auto dessin = [&] {
    dessiner_dans_fenetre("##t", [&] {
      // ImGui applies a requested scroll when the window next begins, so the first frame with
      // en_bas set still shows the top and the second one the end. Hence two frames below.
      if (en_bas) ImGui::SetScrollY(ImGui::GetScrollMaxY());
      ecran_suivi(dossier, droits, etat);
    });
  };
  banc.trame(dessin);
  EXPECT_TRUE(banc.affiche("Bilans initiaux à réaliser (400)"));
  EXPECT_TRUE(banc.affiche("P000 Test"));
  EXPECT_FALSE(banc.affiche("P399 Test"));
  EXPECT_FALSE(banc.affiche("Réduire"));
  en_bas = true;
  banc.trame(dessin);
  banc.trame(dessin);
  EXPECT_TRUE(banc.affiche("P398 Test")) << banc.texte();
  EXPECT_TRUE(banc.affiche("P399 Test"));
  EXPECT_TRUE(banc.affiche("Réduire"));
  EXPECT_FALSE(banc.affiche("P000 Test"));
}

class EcranSuiviAppli : public BancEcrans {
 protected:
  // The base class must be set up first, since the path and the date used here come from its
  // members. The code given on opening has to be the one the key was made from.
  void SetUp() override {
    BancEcrans::SetUp();
    const fs::path p = racine / "Centre.kvld";
    poser_dossier(p, dossier_exemple(appli.aujourdhui), cle_essai("code-du-centre"));
    ouvrir(p, "code-du-centre");
    trame();
  }
  // Rebuilds the widget path of a section, whose number is the kind times 100 plus the month: a
  // kind of value 2 at 6 months would give section-206. It must follow the identifiers the screen
  // uses, or clicks find no target.
  Chemin section(GenreAFaire genre, uint32_t mois = 0) const {
    return centre() / "colonnes-a-faire" / ("section-" + std::to_string(static_cast<int>(genre) * 100 + mois));
  }
};

TEST_F(EcranSuiviAppli, DUnPointATraiterALaFicheOuAuBilan) {
  ASSERT_EQ(appli.ecran, Ecran::AFaire);
  // Recomputes the list from the same dossier and day as the screen, so the first initial
  // assessment found here is the one on row 0 of its section.
  const auto actions = calculer_actions_a_faire(appli.dossier, appli.aujourdhui, ModulesActifs{});
  const auto premiere = std::find_if(actions.begin(), actions.end(),
                                     [](const ActionAFaire& a) { return a.genre == GenreAFaire::BilanInitial; });
  ASSERT_NE(premiere, actions.end());
  EXPECT_TRUE(banc.affiche(premiere->texte));
  EXPECT_TRUE(banc.affiche(std::to_string(actions.size()) + " points à traiter."));

  cliquer(section(GenreAFaire::BilanInitial) / "ligne-0" / ("saisi-" + std::to_string(premiere->personne)));
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  EXPECT_EQ(appli.personne_choisie, premiere->personne);
  trame();
  EXPECT_TRUE(banc.affiche("Identité"));

  // Going back is done by setting the screen directly; a frame must then draw its rows before one
  // can be clicked.
  appli.ecran = Ecran::AFaire;
  trame();
  cliquer(section(GenreAFaire::BilanInitial) / "ligne-0" / "Ajouter le bilan");
  EXPECT_EQ(appli.ecran, Ecran::Bilans);
}

TEST_F(EcranSuiviAppli, PasDeRaccourciVersUnEcranAbsent) {
  // The programmes and the deadlines are listed; the buttons beside them lead to the sessions
  // and funders screens, and are shown only once those screens exist.
  for (const char* attendu : {"Émarger une séance", "Marche nordique", "Mardi 10 h · parc du Lac",
                              "Échéances des financeurs", "Comité de pilotage", "Bilan de la convention avec la commune",
                              "Ajouter une personne"}) {
    EXPECT_TRUE(banc.affiche(attendu)) << attendu << "\n" << banc.texte();
  }
  EXPECT_FALSE(banc.affiche("Gym douce"));  // archived
  const bool seances = ecran_disponible(Ecran::Seances);
  EXPECT_EQ(banc.affiche("Faire l'émargement"), seances);
  // "Émarger" as a button on a programme row, beside the panel's title "Émarger une séance".
  std::size_t emarger = 0;
  // The search is case-sensitive, so "Faire l'émargement" does not count; the panel's title
  // accounts for one match, and anything above that is a button.
  for (std::size_t i = banc.texte().find("Émarger"); i != std::string::npos; i = banc.texte().find("Émarger", i + 1)) {
    ++emarger;
  }
  EXPECT_EQ(emarger > 1, seances) << banc.texte();
  EXPECT_EQ(banc.affiche("Ouvrir le dossier des financeurs"), ecran_disponible(Ecran::Financeurs));

  // Seven active programmes: six rows, and the link to all of them only with the screen.
  for (uint32_t i = 0; i < 3; ++i) {
    Programme g;
    g.id = 10 + i;
    g.nom = "Programme " + std::to_string(i);
    g.actif = true;
    appli.dossier.programmes.push_back(g);
  }
  trame();
  EXPECT_TRUE(banc.affiche("Programme 1"));
  EXPECT_FALSE(banc.affiche("Programme 2"));
  // The link to all of them, there only with the screen, leads to the list of programmes.
  cliquer(centre() / "colonnes-a-faire" / "Tous les programmes");
  EXPECT_EQ(appli.ecran == Ecran::Seances, seances);
}

TEST_F(EcranSuiviAppli, SectionDeplieePuisReduite) {
  // Seven persons more, received long enough ago: seven more initial assessments to carry out.
  for (uint32_t i = 0; i < 7; ++i) {
    Personne p;
    p.id = 100 + i;
    p.code = "B-01" + std::to_string(i);
    p.nom = "Nouveau";
    p.prenom = "N" + std::to_string(i);
    p.date_accueil = *appli.aujourdhui.plus_jours(-20);
    appli.dossier.personnes.push_back(p);
  }
  trame();
  const Chemin s = section(GenreAFaire::BilanInitial);
  // Thirteen is the example dossier's six plus the seven added; with six rows shown, the link
  // announces the other seven.
  ASSERT_TRUE(banc.affiche("Bilans initiaux à réaliser (13)"));
  EXPECT_TRUE(banc.affiche("\u2026 et 7 autre(s)"));
  // The link's label is part of its path, so once the section is unfolded the same link has to be
  // reached as "Réduire".
  cliquer(s / "\u2026 et 7 autre(s)");
  trame();
  EXPECT_TRUE(banc.affiche("Réduire"));
  EXPECT_EQ(appli.etat_a_faire.sections_depliees.size(), 1u);
  cliquer(s / "Réduire");
  EXPECT_TRUE(appli.etat_a_faire.sections_depliees.empty());
}

}  // namespace test_suivi
