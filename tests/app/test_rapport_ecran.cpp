// The report screen: the rules behind its tabs, then the screen through the application's
// frames (year chooser, tabs, requests and their savers, points to verify, completeness,
// report settings, coded synthesis).
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/ecrans/rapport.hpp"
#include "app/plateforme/navigateur.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_rapport_ecran {

// ---- Rules ------------------------------------------------------------------------------

Anomalie anomalie(Gravite g, NatureLigne n = NatureLigne::Personne, uint32_t personne = 7) {
  Anomalie a;
  a.gravite = g;
  a.nature = n;
  a.personne = personne;
  return a;
}

TEST(RapportRegles, LibellesDesOnglets) {
  struct Cas {
    OngletRapport onglet;
    std::size_t anomalies;
    const char* attendu;
  };
  const Cas cas[] = {
      {OngletRapport::Rapport, 3, "Rapport"},
      {OngletRapport::QualiteDonnees, 0, "Qualité des données"},
      {OngletRapport::QualiteDonnees, 3, "Qualité des données (3)"},
      {OngletRapport::SyntheseCodee, 3, "Synthèse codée"},
  };
  for (const Cas& c : cas) EXPECT_EQ(libelle_onglet(c.onglet, c.anomalies), c.attendu) << c.anomalies;
}

TEST(RapportRegles, LigneDuCompteDesAnomalies) {
  using G = Gravite;
  struct Cas {
    std::vector<Gravite> gravites;
    const char* attendu;
  };
  const Cas cas[] = {
      {{G::Erreur, G::Alerte}, "1 erreur, 1 alerte."},
      {{G::Erreur, G::Erreur}, "2 erreurs, 0 alerte."},
      {{G::Alerte, G::Erreur, G::Alerte, G::Alerte}, "1 erreur, 3 alertes."},
  };
  for (const Cas& c : cas) {
    std::vector<Anomalie> liste;
    for (const Gravite g : c.gravites) liste.push_back(anomalie(g));
    EXPECT_EQ(ligne_compte_anomalies(liste), c.attendu);
  }
}

TEST(RapportRegles, UneAnomalieMeneALaPersonne) {
  // An assessment opens the person's assessments; every other kind opens the person's card.
  for (const NatureLigne n : {NatureLigne::Personne, NatureLigne::Bilan, NatureLigne::Inscription,
                              NatureLigne::Orientation}) {
    const Aller aller = navigation_anomalie(anomalie(Gravite::Alerte, n, 42));
    if (n == NatureLigne::Bilan) {
      const auto* b = std::get_if<Aller::BilansPersonne>(&aller.cible);
      ASSERT_TRUE(b);
      EXPECT_EQ(b->personne, 42u);
    } else {
      const auto* f = std::get_if<Aller::Fiche>(&aller.cible);
      ASSERT_TRUE(f) << static_cast<int>(n);
      EXPECT_EQ(f->personne, 42u);
    }
  }
}

TEST(RapportRegles, PastilleDeCompletude) {
  struct Cas {
    uint64_t base;
    std::optional<double> taux;
    const char* texte;
    bool alerte;
  };
  const Cas cas[] = {
      {0, std::nullopt, "sans objet", false},
      {100, 0.79, "79 %", true},
      {100, 0.8, "80 %", false},
      {100, 1.0, "100 %", false},
      {100, 0.0, "0 %", true},
      {100, std::nullopt, "\u2014", false},
  };
  for (const Cas& c : cas) {
    LigneCompletude l;
    l.base = c.base;
    l.taux = c.taux;
    const BadgeCompletude b = badge_completude(l);
    EXPECT_EQ(b.texte, c.texte) << c.texte;
    EXPECT_EQ(b.alerte, c.alerte) << c.texte;
  }
}

TEST(RapportRegles, PlierEtDeplier) {
  EtatRapport e;
  deplier_ligne(e, "SEXE");
  deplier_ligne(e, "AGE");
  deplier_ligne(e, "ORIGINE");
  EXPECT_TRUE(ligne_depliee(e, "AGE"));
  replier_ligne(e, "SEXE");
  EXPECT_EQ(e.deplies, (std::vector<std::string>{"AGE", "ORIGINE"}));
  // Every copy goes, whatever put it there twice.
  e.deplies = {"AGE", "SEXE", "AGE"};
  replier_ligne(e, "AGE");
  EXPECT_EQ(e.deplies, (std::vector<std::string>{"SEXE"}));
  EXPECT_FALSE(ligne_depliee(e, "AGE"));
}

TEST(RapportRegles, PersonnesManquantesUneFoisChacune) {
  EXPECT_EQ(personnes_distinctes(std::vector<uint32_t>{9, 3, 9, 1, 3}), (std::vector<uint32_t>{9, 3, 1}));
  EXPECT_TRUE(personnes_distinctes({}).empty());
}

TEST(RapportRegles, ValeurDeLaSyntheseCodee) {
  struct Cas {
    std::optional<double> valeur;
    const char* unite;
    const char* attendu;
  };
  const Cas cas[] = {
      {12.345, "%", "12,3 %"},
      {1234.5, "jours", "1\u202f234,5 jours"},
      {std::nullopt, "%", "\u2014"},
      {7.0, "", "7"},
      {0.04, "kg", "0 kg"},
  };
  for (const Cas& c : cas) {
    LigneSynthese l;
    l.valeur = c.valeur;
    l.unite = c.unite;
    EXPECT_EQ(texte_valeur_synthese(l), c.attendu) << c.attendu;
  }
}

TEST(RapportRegles, FaitsMarquantsParAnnee) {
  Dossier d;
  d.faits_marquants[2024] = "Ouverture d'un créneau.";
  enregistrer_faits_marquants(d, 2025, "x");
  EXPECT_EQ(d.faits_marquants.at(2025), "x");
  // Kept exactly as typed, blanks and line breaks included.
  enregistrer_faits_marquants(d, 2025, "  Partenariat\n\n");
  EXPECT_EQ(d.faits_marquants.at(2025), "  Partenariat\n\n");
  // Only white space (a no-break space included): the year's key goes.
  enregistrer_faits_marquants(d, 2025, " \n\t\u00a0\n");
  EXPECT_FALSE(d.faits_marquants.contains(2025));
  enregistrer_faits_marquants(d, 2026, "");
  EXPECT_FALSE(d.faits_marquants.contains(2026));
  EXPECT_EQ(d.faits_marquants.size(), 1u);
  EXPECT_EQ(d.faits_marquants.at(2024), "Ouverture d'un créneau.");
}

TEST(RapportRegles, TuilesEtBarres) {
  EXPECT_EQ(colonnes_tuiles(800.f), 3);
  EXPECT_EQ(colonnes_tuiles(720.5f), 3);
  EXPECT_EQ(colonnes_tuiles(720.f), 2);
  EXPECT_EQ(colonnes_tuiles(300.f), 2);

  struct CasValeur {
    double valeur;
    std::optional<uint64_t> base;
    const char* attendu;
  };
  const CasValeur valeurs[] = {
      {2.5, std::nullopt, "3"},
      {2.49, std::nullopt, "2"},
      {1234.0, std::nullopt, "1\u202f234"},
      {10.0, 40, "10 (25 %)"},
      {9.6, 40, "10 (23 %)"},  // the share counts the value truncated
      {3.0, 0, "3 (\u2014)"},
      {-2.0, 10, "-2 (0 %)"},
  };
  for (const CasValeur& c : valeurs) EXPECT_EQ(texte_valeur_barre(c.valeur, c.base), c.attendu) << c.valeur;

  EXPECT_FLOAT_EQ(largeur_barre(0.3, 50.0, 300.f), 2.f);
  EXPECT_FLOAT_EQ(largeur_barre(25.0, 50.0, 300.f), 150.f);
  EXPECT_FLOAT_EQ(largeur_barre(0.0, 50.0, 300.f), 0.f);
  EXPECT_FLOAT_EQ(largeur_barre(std::nan(""), 50.0, 300.f), 0.f);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(maximum_barres(std::vector<Barre>{{"a", 0.0}, {"b", 0.4}}), 1.0);
  EXPECT_EQ(maximum_barres(std::vector<Barre>{{"a", nan}, {"b", 7.0}, {"c", 3.0}}), 7.0);
}

// ---- The screen, through the application's frames ---------------------------------------

Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

Personne personne(uint32_t id, std::string code, std::string prenom, std::string nom, Date accueil) {
  Personne p;
  p.id = id;
  p.code = std::move(code);
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.date_accueil = accueil;
  return p;
}

// Today 06/03/2026. Data in 2025 and 2026, so 2025 is shown by default. Four points to
// verify: Jeanne's reason of exit without exit (alert), Karim's exit before his intake
// (error), Karim's final assessment without initial one (alert), Jeanne's orientation before
// her intake (alert).
class EcranRapport : public BancEcrans {
 protected:
  std::vector<std::string> ouverts;

  void SetUp() override {
    BancEcrans::SetUp();
    ASSERT_EQ(appli.aujourdhui, jour(2026, 3, 6));
    definir_navigateur([this](const std::string& cible) -> Resultat<void> {
      ouverts.push_back(cible);
      return {};
    });
    Dossier d;
    d.structure.nom = "Maison Sport-Santé du Lac";
    d.structure.redacteur = "La coordinatrice";
    Personne jeanne = personne(1, "B-0001", "Jeanne", "Martin", jour(2026, 1, 5));
    jeanne.motif_sortie = MotifSortie{};
    Personne karim = personne(2, "B-0002", "Karim", "Benali", jour(2025, 3, 1));
    karim.date_sortie = jour(2025, 2, 1);
    Personne lea = personne(3, "B-0003", "Léa", "Roux", jour(2025, 6, 1));
    d.personnes = {jeanne, karim, lea};
    Bilan b;
    b.id = 1;
    b.personne = 2;
    b.type_bilan = TypeBilan::Final;
    b.date = jour(2025, 9, 1);
    d.bilans = {b};
    Orientation o;
    o.id = 1;
    o.personne = 1;
    o.date = jour(2025, 12, 1);
    d.orientations = {o};
    d.faits_marquants[2026] = "Nouveau créneau de marche.";
    preparer(d);
    const fs::path p = racine / "Centre.kvld";
    poser_dossier(p, d, cle_essai("code-du-centre"));
    ouvrir(p, "code-du-centre");
    appliquer_navigation(appli, Aller{Aller::Rapport{std::nullopt}});
    trame(2);
  }

  void TearDown() override {
    definir_navigateur({});
    BancEcrans::TearDown();
  }

  virtual void preparer(Dossier&) {}

  void onglet(OngletRapport o, std::string_view texte) {
    // The tabs are named apart from the page's scroll area, which each tab has of its own.
    cliquer(Chemin(ImHashStr("onglets-rapport")) / ("###onglet-" + std::to_string(static_cast<int>(o))));
    trame();
    EXPECT_EQ(appli.etat_rapport.onglet, o) << texte;
  }

  void choisir_annee(std::string_view annee) {
    cliquer(centre() / "##annee");
    trame();
    cliquer(fenetre("##Combo_00") / annee);
    trame();
  }

  static std::string contenu(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(EcranRapport, AnneeMontreeEtAnneeChoisie) {
  EXPECT_EQ(appli.ecran, Ecran::Rapport);
  EXPECT_TRUE(banc.affiche("Rapport 2025"));
  choisir_annee("2026");
  EXPECT_EQ(appli.etat_rapport.annee, 2026);
  EXPECT_TRUE(banc.affiche("Rapport 2026"));
  EXPECT_TRUE(banc.affiche("Faits marquants de 2026 (un par ligne)"));

  // A year without data: the default year is shown, the chosen one is kept.
  appliquer_navigation(appli, Aller{Aller::Rapport{2019}});
  trame(2);
  EXPECT_EQ(appli.etat_rapport.annee, 2019);
  EXPECT_TRUE(banc.affiche("Rapport 2025"));
  EXPECT_FALSE(banc.affiche("2019"));
  // It takes effect as soon as it has data.
  appli.dossier.personnes.push_back(personne(4, "B-0004", "Paul", "Nguyen", jour(2019, 5, 2)));
  trame(2);
  EXPECT_TRUE(banc.affiche("Rapport 2019"));
}

TEST_F(EcranRapport, OngletsEtDemandesDeLAnneeMontree) {
  EXPECT_TRUE(banc.affiche("Qualité des données (4)"));
  onglet(OngletRapport::SyntheseCodee, "synthèse");
  EXPECT_TRUE(banc.affiche("ACT_NOUVEAUX"));
  EXPECT_FALSE(banc.affiche("Pour ce rapport"));

  // Both requests carry the year shown: 2019 is chosen but has no data.
  appli.etat_rapport.annee = 2019;
  trame();
  repondre(racine / "synthese");
  cliquer(centre() / "Exporter la synthèse (tableur)");
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(demandes[0].nom_propose, "synthese-2025.csv");
  EXPECT_TRUE(contenu(racine / "synthese.csv").find(";2025;Maison Sport-Santé du Lac") != std::string::npos);
  EXPECT_TRUE(ouverts.empty());

  appli.dossier.faits_marquants[2025] = "Un partenariat.";
  repondre(racine / "rapport");
  cliquer(centre() / "Préparer le rapport à imprimer");
  ASSERT_EQ(demandes.size(), 2u);
  EXPECT_EQ(demandes[1].nom_propose, "rapport-activite-2025.html");
  const std::string page = contenu(racine / "rapport.html");
  EXPECT_NE(page.find("Un partenariat."), std::string::npos);
  EXPECT_NE(page.find("La coordinatrice"), std::string::npos);
  EXPECT_EQ(ouverts, (std::vector<std::string>{(racine / "rapport.html").string()}));
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->genre, Avis::Info);
}

TEST_F(EcranRapport, PointsAVerifierMenentALaPersonne) {
  onglet(OngletRapport::QualiteDonnees, "qualité");
  EXPECT_TRUE(banc.affiche("1 erreur, 3 alertes."));
  // The groups in the order of the lists, the ones without points left out.
  const std::string& t = banc.texte();
  const auto rang = [&](std::string_view s) { return t.find(s); };
  ASSERT_NE(rang("Bénéficiaires"), std::string::npos);
  EXPECT_LT(rang("Bénéficiaires"), rang("Bilans"));
  EXPECT_LT(rang("Bilans"), rang("Orientations"));
  EXPECT_FALSE(banc.affiche("Inscriptions aux programmes"));
  EXPECT_EQ(ligne_avec(banc.texte(), "Karim Benali"), "Erreur\tB-0002 · Karim Benali");

  // An assessment opens the person's assessments.
  cliquer_sur("B-0002 · Karim Benali", 1);
  EXPECT_EQ(appli.ecran, Ecran::Bilans);
  EXPECT_EQ(appli.etat_bilans.personne, 2u);

  // Any other point opens the card; the tab was kept.
  appli.ecran = Ecran::Rapport;
  trame(2);
  EXPECT_EQ(appli.etat_rapport.onglet, OngletRapport::QualiteDonnees);
  cliquer_sur("B-0001 · Jeanne Martin", 1);  // the orientation
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  EXPECT_EQ(appli.personne_choisie, 1u);
}

TEST_F(EcranRapport, CompletudeDeplieeEtRepliee) {
  onglet(OngletRapport::QualiteDonnees, "qualité");
  EXPECT_TRUE(banc.affiche("Complétude des informations en 2025"));
  // The rows of 2025 whose information is missing for someone.
  const RapportCalcule r = preparer_rapport(appli.dossier, std::nullopt, appli.aujourdhui);
  std::vector<const LigneCompletude*> a_completer;
  for (const LigneCompletude& l : r.indicateurs.completude) {
    if (!l.manquants.empty()) a_completer.push_back(&l);
  }
  ASSERT_GE(a_completer.size(), 2u);
  const LigneCompletude& premiere = *a_completer[0];
  const LigneCompletude& seconde = *a_completer[1];
  const auto lien = [&](const LigneCompletude& l) {
    return centre() / l.code / (std::to_string(l.manquants.size()) + " à compléter");
  };
  cliquer(lien(premiere));
  cliquer(lien(seconde));
  trame();
  EXPECT_EQ(appli.etat_rapport.deplies, (std::vector<std::string>{premiere.code, seconde.code}));
  cliquer(centre() / premiere.code / "Masquer");
  trame();
  EXPECT_EQ(appli.etat_rapport.deplies, (std::vector<std::string>{seconde.code}));

  // One link per person missing it; the unfolded rows survive a change of year.
  choisir_annee("2026");
  EXPECT_EQ(appli.etat_rapport.deplies, (std::vector<std::string>{seconde.code}));
  choisir_annee("2025");
  const std::vector<uint32_t> ids = personnes_distinctes(seconde.manquants);
  ASSERT_FALSE(ids.empty());
  const std::string texte = ids[0] == 3 ? "B-0003 Léa Roux" : ids[0] == 2 ? "B-0002 Karim Benali" : "B-0001 Jeanne Martin";
  cliquer_sur(texte);
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  EXPECT_EQ(appli.personne_choisie, ids[0]);
}

TEST_F(EcranRapport, ReglagesDuRapport) {
  // Typing in the year shown creates its entry only; the document shows it in the same frame.
  EXPECT_FALSE(appli.dossier.faits_marquants.contains(2025));
  const Chemin editeur = centre() / "##faits-marquants-2025";
  banc.activer(editeur);
  trame(2);
  banc.taper("  Créneau au lac");
  trame(2);
  EXPECT_EQ(appli.dossier.faits_marquants.at(2025), "  Créneau au lac");
  EXPECT_EQ(appli.dossier.faits_marquants.at(2026), "Nouveau créneau de marche.");
  // Once in the editor, once in the document below it.
  const std::string& t = banc.texte();
  EXPECT_NE(t.find("Créneau au lac"), t.rfind("Créneau au lac")) << t;

  // A social-security number shows the warning, and is stored all the same.
  banc.taper(" 1 85 05 78 006 084 91");
  trame(2);
  EXPECT_TRUE(banc.affiche("Ce texte contient un numéro de sécurité sociale"));
  EXPECT_NE(appli.dossier.faits_marquants.at(2025).find("006 084 91"), std::string::npos);

  // Erased: the key goes, the other year stays.
  banc.appuyer(GLFW_KEY_A, true);
  trame();
  banc.appuyer(GLFW_KEY_BACKSPACE);
  trame(2);
  EXPECT_FALSE(appli.dossier.faits_marquants.contains(2025));
  EXPECT_TRUE(appli.dossier.faits_marquants.contains(2026));

  // The author is the structure's, stored as typed.
  banc.appuyer(GLFW_KEY_ESCAPE);
  trame(2);
  banc.activer(centre() / "##redacteur");
  trame(2);
  banc.taper("Le coordinateur ");
  trame(2);
  EXPECT_EQ(appli.dossier.structure.redacteur, "Le coordinateur ");
}

TEST_F(EcranRapport, RemisADepartParUnDossierInstalle) {
  appli.etat_rapport = EtatRapport{{"SEXE"}, 2026, OngletRapport::SyntheseCodee};
  // Closing keeps it (nothing is shown without a dossier); the next dossier resets it.
  reinitialiser(appli);
  EXPECT_EQ(appli.etat_rapport.annee, 2026);
  ouvrir(racine / "Centre.kvld", "code-du-centre");
  EXPECT_FALSE(appli.etat_rapport.annee);
  EXPECT_TRUE(appli.etat_rapport.deplies.empty());
  EXPECT_EQ(appli.etat_rapport.onglet, OngletRapport::Rapport);
}

// A dossier without data: this year only, nothing to verify.
class EcranRapportVide : public EcranRapport {
  void preparer(Dossier& d) override {
    d.personnes.clear();
    d.bilans.clear();
    d.orientations.clear();
  }
};

TEST_F(EcranRapportVide, SansDonnees) {
  EXPECT_TRUE(banc.affiche("Rapport 2026"));
  EXPECT_TRUE(banc.affiche("Qualité des données\t"));
  EXPECT_FALSE(banc.affiche("Qualité des données ("));
  onglet(OngletRapport::QualiteDonnees, "qualité");
  EXPECT_TRUE(banc.affiche("Aucune anomalie : les données sont cohérentes."));
  EXPECT_TRUE(banc.affiche("sans objet"));
  cliquer(centre() / "##annee");
  trame();
  EXPECT_TRUE(banc.affiche("2026"));
  EXPECT_FALSE(banc.affiche("2025"));
}

}  // namespace test_rapport_ecran
