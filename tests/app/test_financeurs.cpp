// The funders screen: what a deadline row offers and its follow-up moves, the year shown, the
// subsidy form's bounds; then, through the application's frames, the deadlines of a year with
// their follow-up, the accreditation, the carrier, the own deadlines and the subsidies.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "app/ecrans/financeurs.hpp"
#include "app/ecrans/subventions.hpp"
#include "app/plateforme/navigateur.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/suivi/echeances.hpp"
#include "noyau/suivi/financeurs.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_financeurs {

using G = EtatEcheance::Genre;

Date jour_de(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// The text of the last frame from `a` up to the next `b`.
std::string entre(const std::string& texte, std::string_view a, std::string_view b) {
  const std::size_t i = texte.find(a);
  const std::size_t j = i == std::string::npos ? i : texte.find(b, i);
  return j == std::string::npos ? std::string() : texte.substr(i, j - i);
}

// ---- Rules ------------------------------------------------------------------------------

EcheanceAnnee occurrence(SourceEcheance source, G etat, bool date_propre, bool date) {
  EcheanceAnnee e;
  e.source = source;
  e.etat = EtatEcheance::de(etat);
  e.date_propre = date_propre;
  if (date) e.date = jour_de(2026, 6, 30);
  return e;
}

TEST(FinanceursRegles, ActionsDUneEcheance) {
  using A = ActionsEcheance;
  struct Cas {
    const char* nom;
    EcheanceAnnee e;
    A attendu;
  };
  const SourceEcheance rapport = SourceEcheance::standard(2025);
  const Cas cas[] = {
      {"rapport à fixer", occurrence(rapport, G::AFixer, false, false), {A::OuvrirRapport, true, true, true, false}},
      {"rapport à date retenue", occurrence(rapport, G::Proche, false, true), {A::OuvrirRapport, true, true, true, false}},
      {"rapport fait", occurrence(rapport, G::Faite, false, false), {A::OuvrirRapport, false, false, false, true}},
      {"subvention en retard", occurrence(SourceEcheance::de_subvention(4), G::EnRetard, true, true),
       {A::CompteRendu, false, true, true, false}},
      {"subvention sans objet", occurrence(SourceEcheance::de_subvention(4), G::SansObjet, true, true),
       {A::CompteRendu, false, false, false, true}},
      // The request to enter the end of the accreditation is settled by entering it.
      {"fin d'habilitation à indiquer", occurrence(SourceEcheance::habilitation(), G::AFixer, false, false),
       {A::FinHabilitation, false, false, true, false}},
      {"renouvellement", occurrence(SourceEcheance::habilitation(), G::AVenir, true, true),
       {A::Aucun, false, true, true, false}},
      {"assemblée générale", occurrence(SourceEcheance::structure(), G::AFixer, false, false),
       {A::Aucun, true, true, true, false}},
      {"échéance propre", occurrence(SourceEcheance::structure(), G::AVenir, true, true),
       {A::Aucun, false, true, true, false}},
      {"échéance propre faite", occurrence(SourceEcheance::structure(), G::Faite, true, true),
       {A::Aucun, false, false, false, true}},
  };
  for (const Cas& c : cas) EXPECT_EQ(actions_offertes(c.e), c.attendu) << c.nom;
}

TEST(FinanceursRegles, SuiviFaitSansObjetRouvert) {
  SuiviEcheance s;
  s.date = jour_de(2026, 5, 4);
  s.note = "Voir avec le trésorier";
  marquer_faite(s, jour_de(2026, 3, 6));
  marquer_sans_objet(s);
  rouvrir(s);
  EXPECT_FALSE(s.faite_le);
  EXPECT_FALSE(s.sans_objet);
  EXPECT_EQ(s.date, jour_de(2026, 5, 4));
  EXPECT_EQ(s.note, "Voir avec le trésorier");
}

TEST(FinanceursRegles, LigneDestinataireEtNote) {
  struct Cas {
    const char* pour;
    const char* note;
    const char* attendu;
  };
  const Cas cas[] = {{"ARS", "Cerfa", "ARS · Cerfa"}, {"ARS", "", "ARS"}, {"", "Cerfa", "Cerfa"}, {"", "", ""}};
  for (const Cas& c : cas) {
    EcheanceAnnee e;
    e.pour = c.pour;
    e.note = c.note;
    e.note_suivi = "jamais montrée";
    EXPECT_EQ(ligne_pour_note(e), c.attendu);
  }
}

TEST(FinanceursRegles, AnneeGardeeDansLeCalendrier) {
  EXPECT_EQ(annee_voisine(2026, -1), 2025);
  EXPECT_EQ(annee_voisine(2026, 1), 2027);
  EXPECT_EQ(annee_voisine(Date::ANNEE_MAX, 1), Date::ANNEE_MAX);
  EXPECT_EQ(annee_voisine(Date::ANNEE_MIN, -1), Date::ANNEE_MIN);
  // The deadlines of the years at the ends are computed like any other.
  EXPECT_EQ(calculer_echeances(Dossier{}, Date::ANNEE_MAX, jour_de(2026, 3, 6)).size(), 4u);
  EXPECT_EQ(calculer_echeances(Dossier{}, Date::ANNEE_MIN, jour_de(2026, 3, 6)).size(), 4u);
}

TEST(FinanceursRegles, BornesDuFormulaireDeSubvention) {
  EXPECT_EQ(exercice_borne(2010), 2015);
  EXPECT_EQ(exercice_borne(2026), 2026);
  EXPECT_EQ(exercice_borne(std::numeric_limits<int32_t>::max()), 2100);
  // A typed text that is no finite amount is not taken.
  EXPECT_FALSE(lire_montant("nan"));
  EXPECT_FALSE(lire_montant("1e999"));
  EXPECT_EQ(lire_montant("320,25").valeur(), 320.25);
}

TEST(FinanceursRegles, EcheanceParDefautDuCompteRendu) {
  Subvention s;
  s.exercice = 2025;
  EXPECT_EQ(texte_echeance_par_defaut(s), "par défaut le 30/06/2026");
  s.compte_rendu_du = jour_de(2026, 3, 31);
  EXPECT_FALSE(texte_echeance_par_defaut(s));
  s.precision = " \u00A0";
  EXPECT_EQ(titre_carte_subvention(s), "Subvention : ARS (fonds d'intervention régional) 2025");
}

// The request of the subsidy card's button carries the subsidy's id, for this frame only; the
// dispatcher hands it to the report's saver.
TEST(FinanceursDemande, PreparerLeCompteRenduDemandeCeluiDeLaSubvention) {
  Banc banc(false, ImVec2(1320.f, 3200.f));
  Dossier d;
  Subvention s;
  s.id = 7;
  s.exercice = 2025;
  d.financeurs.subventions = {s};
  EtatFinanceurs etat = EtatFinanceurs::initial(jour_de(2026, 3, 6));
  ouvrir_subvention(etat, 7);
  const Droits droits{jour_de(2026, 3, 6), 3};
  ActionFinanceurs action;
  const auto dessin = [&] { dessiner_dans_fenetre("##t", [&] { action = ecran_financeurs(d, droits, etat); }); };
  banc.trame(dessin);
  banc.trame(dessin);
  EXPECT_TRUE(std::holds_alternative<ActionFinanceurs::Rien>(action.requete));
  banc.activer(Banc::id({"##t", "subvention-7", "Préparer le compte rendu"}));
  banc.trame(dessin);
  const auto* demande = std::get_if<ActionFinanceurs::CompteRendu>(&action.requete);
  ASSERT_NE(demande, nullptr);
  EXPECT_EQ(demande->subvention, 7u);
  EXPECT_EQ(etat.subvention_ouverte, 7u);
  banc.trame(dessin);
  EXPECT_TRUE(std::holds_alternative<ActionFinanceurs::Rien>(action.requete));
}

// ---- Through the application's frames ---------------------------------------------------

class EcranFinanceurs : public BancEcrans {
 protected:
  fs::path fichier;

  std::vector<std::string> ouverts;  // what the browser was asked to open

  void SetUp() override {
    BancEcrans::SetUp();
    definir_navigateur([this](const std::string& cible) -> Resultat<void> {
      ouverts.push_back(cible);
      return {};
    });
    ASSERT_EQ(appli.aujourdhui, jour_de(2026, 3, 6));
    Dossier d = dossier_nomme("Maison Sport-Santé du Lac");
    preparer(d);
    fichier = racine / "Centre.kvld";
    poser_dossier(fichier, d, cle_essai("code-du-centre"));
    ouvrir(fichier, "code-du-centre");
    appliquer_navigation(appli, Aller{Aller::Financeurs{}});
    trame(2);
  }

  void TearDown() override {
    definir_navigateur({});
    BancEcrans::TearDown();
  }

  // Changes the fixture's dossier before it is written and opened.
  virtual void preparer(Dossier&) {}

  Financeurs& f() { return appli.dossier.financeurs; }
  Chemin echeance(std::string_view identifiant) const { return centre() / "echeances" / identifiant; }
  Chemin carte(uint32_t id) const { return centre() / ("subvention-" + std::to_string(id)); }
  static Chemin champ_date(const Chemin& ou, std::string_view id) { return ou / id / "champ-date" / "##date"; }

  // Replaces the whole text of a field (activating it selects it all), then leaves it.
  void retaper(ImGuiID champ, std::string_view texte) {
    banc.activer(champ);
    trame(2);
    if (texte.empty()) {
      banc.appuyer(GLFW_KEY_BACKSPACE);
    } else {
      banc.taper(texte);
    }
    trame();
    banc.appuyer(GLFW_KEY_ENTER);
    trame(2);
  }
};

TEST_F(EcranFinanceurs, DossierVideQuatreEcheancesEtRienDeStocke) {
  EXPECT_TRUE(banc.affiche("Échéances 2026"));
  const std::string& t = banc.texte();
  const char* lignes[] = {"Date à fixer\tAssemblée générale du porteur (comptes 2025)\tDate à fixer",
                          "Date à fixer\tEnquête nationale des Maisons Sport-Santé (activité 2025)\tDate à fixer",
                          "Date à fixer\tFin de l'habilitation Maison Sport-Santé\tDate à fixer",
                          "Date à fixer\tRapport d'activité 2025\tDate à fixer"};
  std::size_t avant = 0;
  for (const char* ligne : lignes) {
    const std::size_t p = t.find(ligne);
    ASSERT_NE(p, std::string::npos) << ligne << "\n" << t;
    EXPECT_GT(p, avant) << ligne;
    avant = p;
  }
  EXPECT_TRUE(banc.affiche("Porteur de la Kavel · Approbation des comptes 2025"));
  EXPECT_TRUE(banc.affiche("Fin de l'habilitation\tjj/mm/aaaa"));
  EXPECT_TRUE(banc.affiche("Aucune subvention enregistrée."));
  // Looking stores nothing: no follow-up entry, no unsaved change.
  EXPECT_TRUE(f().suivi.empty());
  EXPECT_FALSE(a_des_modifications(appli));
  // The report's deadline leads to the report of its own year.
  cliquer(echeance("rapport-2025") / "Ouvrir le rapport 2025");
  EXPECT_EQ(appli.ecran, Ecran::Rapport);
  EXPECT_EQ(appli.etat_rapport.annee, std::optional<int32_t>(2025));
}

TEST_F(EcranFinanceurs, FaitPuisRouvertSansObjetPardessusFait) {
  cliquer(echeance("ag-2026") / "C'est fait");
  ASSERT_EQ(f().suivi.count("ag-2026"), 1u);
  EXPECT_EQ(f().suivi["ag-2026"].faite_le, jour_de(2026, 3, 6));
  trame();
  EXPECT_TRUE(banc.affiche("Assemblée générale du porteur (comptes 2025)\tFait le 06/03/2026"));
  const std::string rangee = entre(banc.texte(), "Assemblée générale", "Enquête nationale");
  EXPECT_NE(rangee.find("Rouvrir"), std::string::npos) << rangee;
  for (const char* absent : {"C'est fait", "Sans objet", "Date retenue"}) {
    EXPECT_EQ(rangee.find(absent), std::string::npos) << absent << "\n" << rangee;
  }
  cliquer(echeance("ag-2026") / "Rouvrir");
  EXPECT_EQ(f().suivi.count("ag-2026"), 0u);
  EXPECT_FALSE(a_des_modifications(appli));

  // Set aside over done; reopening clears both and keeps the retained date and the note.
  SuiviEcheance& s = f().suivi["enquete-2026"];
  s.faite_le = jour_de(2026, 2, 1);
  s.sans_objet = true;
  s.date = jour_de(2026, 5, 4);
  s.note = "Note du suivi";
  trame();
  EXPECT_TRUE(banc.affiche("04/05/2026\tEnquête nationale des Maisons Sport-Santé (activité 2025)\tSans objet"));
  EXPECT_FALSE(banc.affiche("Note du suivi"));
  cliquer(echeance("enquete-2026") / "Rouvrir");
  ASSERT_EQ(f().suivi.count("enquete-2026"), 1u);
  EXPECT_FALSE(f().suivi["enquete-2026"].faite_le);
  EXPECT_FALSE(f().suivi["enquete-2026"].sans_objet);
  EXPECT_EQ(f().suivi["enquete-2026"].date, jour_de(2026, 5, 4));
  EXPECT_EQ(f().suivi["enquete-2026"].note, "Note du suivi");
  trame();
  EXPECT_TRUE(banc.affiche("04/05/2026\tEnquête nationale des Maisons Sport-Santé (activité 2025)\tÀ venir"));

  cliquer(echeance("rapport-2025") / "Sans objet");
  EXPECT_TRUE(f().suivi["rapport-2025"].sans_objet);
}

TEST_F(EcranFinanceurs, DateRetenue) {
  retaper(champ_date(echeance("ag-2026"), "echeance-date"), "20/03/2026");
  EXPECT_EQ(f().suivi["ag-2026"].date, jour_de(2026, 3, 20));
  EXPECT_TRUE(banc.affiche("20/03/2026\tAssemblée générale du porteur (comptes 2025)\tDans 14 jours"));
  // An unreadable text leaves the retained date as it was.
  retaper(champ_date(echeance("ag-2026"), "echeance-date"), "31/02/2026");
  EXPECT_EQ(f().suivi["ag-2026"].date, jour_de(2026, 3, 20));
  // Emptying the field clears it, and the entry goes with it.
  retaper(champ_date(echeance("ag-2026"), "echeance-date"), "");
  EXPECT_EQ(f().suivi.count("ag-2026"), 0u);
}

TEST_F(EcranFinanceurs, FinDHabilitationDeplaceLeRenouvellement) {
  retaper(champ_date(echeance("habilitation"), "echeance-fin-habilitation"), "02/07/2027");
  EXPECT_EQ(f().fin_habilitation, jour_de(2027, 7, 2));
  // 183 days before the end is 31/12/2026: the renewal shows in 2026 and 2027 only.
  EXPECT_TRUE(banc.affiche("02/07/2027\tRenouvellement de l'habilitation Maison Sport-Santé\tÀ venir"));
  EXPECT_FALSE(banc.affiche("Fin de l'habilitation Maison Sport-Santé"));
  cliquer(centre() / "echeances" / "navigation-annee" / "›");
  EXPECT_EQ(appli.etat_financeurs.annee, 2027);
  trame();
  EXPECT_TRUE(banc.affiche("Échéances 2027"));
  EXPECT_TRUE(banc.affiche("Renouvellement de l'habilitation Maison Sport-Santé"));
  cliquer(centre() / "echeances" / "navigation-annee" / "›");
  trame();
  EXPECT_TRUE(banc.affiche("Échéances 2028"));
  EXPECT_FALSE(banc.affiche("habilitation Maison Sport-Santé"));

  // One day later, the renewal leaves 2026.
  retaper(champ_date(centre() / "financeurs-porteur", "fin-habilitation"), "03/07/2027");
  EXPECT_EQ(f().fin_habilitation, jour_de(2027, 7, 3));
  appli.etat_financeurs.annee = 2026;
  trame();
  EXPECT_FALSE(banc.affiche("habilitation Maison Sport-Santé"));
}

}  // namespace test_financeurs

namespace test_financeurs {

TEST_F(EcranFinanceurs, AutresEcheancesAjoutEtRetrait) {
  const Chemin formulaire = centre() / "formulaire-echeance";
  // "Ajouter" does nothing while the label is blank.
  saisir(formulaire / "##libelle", " \u00A0 ");
  cliquer(formulaire / "Ajouter");
  EXPECT_TRUE(f().echeances.empty());

  retaper(formulaire / "##libelle", "  Comité de pilotage ");
  retaper(champ_date(formulaire, "nouvelle-echeance"), "15/05/2026");
  saisir(formulaire / "##pour", " ARS ");
  cliquer(formulaire / "Chaque année");
  cliquer(formulaire / "Ajouter");
  ASSERT_EQ(f().echeances.size(), 1u);
  const Echeance& e = f().echeances[0];
  EXPECT_EQ(e.id, 1u);
  EXPECT_EQ(e.libelle, "Comité de pilotage");
  EXPECT_EQ(e.pour, "ARS");
  EXPECT_EQ(e.date, jour_de(2026, 5, 15));
  EXPECT_TRUE(e.annuelle);
  const Echeance& reste = appli.etat_financeurs.nouvelle_echeance;
  EXPECT_TRUE(reste.libelle.empty());
  EXPECT_TRUE(reste.pour.empty());
  EXPECT_FALSE(reste.annuelle);
  EXPECT_EQ(reste.date, jour_de(2026, 5, 15));
  trame();
  EXPECT_TRUE(banc.affiche("15/05/2026\tComité de pilotage\t· ARS\t· chaque année\tRetirer"));
  EXPECT_TRUE(banc.affiche("15/05/2026\tComité de pilotage\tÀ venir"));

  // An emptied date field keeps the date for the next deadline.
  retaper(champ_date(formulaire, "nouvelle-echeance"), "");
  EXPECT_EQ(appli.etat_financeurs.nouvelle_echeance.date, jour_de(2026, 5, 15));
  retaper(formulaire / "##libelle", "Bilan de la convention");
  cliquer(formulaire / "Ajouter");
  ASSERT_EQ(f().echeances.size(), 2u);
  EXPECT_EQ(f().echeances[1].id, 2u);
  EXPECT_EQ(f().echeances[1].date, jour_de(2026, 5, 15));
  EXPECT_FALSE(f().echeances[1].annuelle);

  cliquer(echeance("echeance-1-2026") / "C'est fait");
  ASSERT_EQ(f().suivi.count("echeance-1-2026"), 1u);
  cliquer(centre() / "autres-echeances" / "echeance-1" / "Retirer");
  ASSERT_EQ(f().echeances.size(), 1u);
  EXPECT_EQ(f().echeances[0].id, 2u);
  EXPECT_TRUE(f().suivi.empty());
}

TEST_F(EcranFinanceurs, PorteurGardeTelQueSaisi) {
  saisir(centre() / "financeurs-porteur" / "##porteur", "  Association X ");
  saisir(centre() / "financeurs-porteur" / "##representant", "Mme Garnier, présidente ");
  trame();
  EXPECT_EQ(f().porteur, "  Association X ");
  EXPECT_EQ(f().representant, "Mme Garnier, présidente ");
  // The general assembly is addressed to the carrier's trimmed name.
  EXPECT_TRUE(banc.affiche("Association X · Approbation des comptes 2025"));
}

TEST_F(EcranFinanceurs, SubventionAjouteeRedigeeSupprimee) {
  cliquer(centre() / "echeances" / "navigation-annee" / "‹");
  EXPECT_EQ(appli.etat_financeurs.annee, 2025);
  cliquer(centre() / "subventions" / "Ajouter une subvention");
  ASSERT_EQ(f().subventions.size(), 1u);
  EXPECT_EQ(f().subventions[0].id, 1u);
  EXPECT_EQ(f().subventions[0].exercice, 2025);
  EXPECT_EQ(f().subventions[0].financeur, Financeur::Ars);
  EXPECT_EQ(appli.etat_financeurs.subvention_ouverte, 1u);
  EXPECT_TRUE(appli.etat_financeurs.faire_defiler);
  trame();
  EXPECT_FALSE(appli.etat_financeurs.faire_defiler);  // brought into view once, at its drawing
  trame();  // the grids just drawn fit their columns
  EXPECT_TRUE(banc.affiche("Subvention : ARS (fonds d'intervention régional) 2025"));
  EXPECT_TRUE(banc.affiche("Compte rendu dû le\tjj/mm/aaaa\tpar défaut le 30/06/2026"));
  EXPECT_TRUE(banc.affiche("ARS (fonds d'intervention régional)\t2025\t0 €\t0 €\t30/06/2026\tOuvrir"));

  saisir(carte(1) / "actions" / "##texte", "Marche nordique le mardi");
  saisir(carte(1) / "ecarts" / "##texte", " \n ");
  saisir(carte(1) / "resultats" / "##texte", "Une personne atteinte de diabète a repris le club");
  trame();
  EXPECT_TRUE(banc.affiche("Ce texte semble contenir un diagnostic"));
  EXPECT_EQ(f().preparation["subvention-1"], (std::map<std::string, std::string>{
                                                  {"actions", "Marche nordique le mardi"},
                                                  {"resultats", "Une personne atteinte de diabète a repris le club"}}));

  // The report is built from the texts, saved where the user says and opened.
  const fs::path page = racine / "compte-rendu.html";
  repondre(page);
  cliquer(carte(1) / "Préparer le compte rendu");
  EXPECT_EQ(appli.etat_financeurs.subvention_ouverte, 1u);  // the card stays open
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(ouverts, std::vector<std::string>{page.string()});
  std::ifstream lu(page, std::ios::binary);
  const std::string html((std::istreambuf_iterator<char>(lu)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find("Marche nordique le mardi"), std::string::npos);
  ASSERT_TRUE(appli.avis);
  EXPECT_NE(appli.avis->texte.find("Le compte rendu de subvention est ouvert dans le navigateur"), std::string::npos);

  cliquer(carte(1) / "Supprimer la subvention");
  EXPECT_TRUE(appli.etat_financeurs.confirmer_suppression);
  f().suivi["subvention-1"].faite_le = jour_de(2026, 3, 1);
  trame();
  cliquer(carte(1) / "Confirmer la suppression");
  EXPECT_TRUE(f().subventions.empty());
  EXPECT_TRUE(f().preparation.empty());
  EXPECT_TRUE(f().suivi.empty());
  EXPECT_FALSE(appli.etat_financeurs.subvention_ouverte);
  EXPECT_FALSE(appli.etat_financeurs.confirmer_suppression);
  trame();
  EXPECT_TRUE(banc.affiche("Aucune subvention enregistrée."));
  EXPECT_FALSE(banc.affiche("Subvention :"));
}

class EcranFinanceursSubventions : public EcranFinanceurs {
 protected:
  void preparer(Dossier& d) override {
    const auto sub = [](uint32_t id, int32_t exercice, double accorde, double verse) {
      Subvention s;
      s.id = id;
      s.exercice = exercice;
      s.montant_accorde = accorde;
      s.montant_verse = verse;
      return s;
    };
    d.financeurs.subventions = {sub(2, 2025, 1500.5, 0), sub(5, 2025, 20000, 12345.67), sub(3, 2025, 0, 0),
                                sub(1, 2026, 800, 800)};
    d.financeurs.subventions[1].financeur = Financeur::Commune;
    d.financeurs.subventions[1].precision = " Métropole du Lac ";
    d.financeurs.subventions[2].compte_rendu_du = jour_de(2026, 4, 15);
    d.financeurs.subventions[2].objet = "Atelier équilibre";
  }
};

TEST_F(EcranFinanceursSubventions, TableauOrdreEtMontants) {
  const std::string& t = banc.texte();
  const char* lignes[] = {
      "Financeur\tExercice\tAccordé\tVersé\tCompte rendu dû le",
      "ARS (fonds d'intervention régional)\t2026\t800 €\t800 €\t30/06/2027\tOuvrir",
      "ARS (fonds d'intervention régional)\t2025\t1 500,5 €\t0 €\t30/06/2026\tOuvrir",
      "ARS (fonds d'intervention régional)\t2025\t0 €\t0 €\t15/04/2026\tOuvrir",
      "Métropole du Lac\t2025\t20 000 €\t12 345,67 €\t30/06/2026\tOuvrir",
  };
  std::size_t avant = 0;
  for (const char* ligne : lignes) {
    ASSERT_TRUE(banc.affiche(ligne)) << ligne << "\n" << t;
    const std::size_t p = t.find(ligne_avec(t, ligne));
    EXPECT_GE(p, avant) << ligne;
    avant = p;
  }
  // The reports of 2025 are due in 2026: the deadlines of 2026 list them.
  EXPECT_TRUE(banc.affiche("15/04/2026\tCompte rendu de subvention : ARS (fonds d'intervention régional) 2025"));
  EXPECT_TRUE(banc.affiche("ARS (fonds d'intervention régional) · Atelier équilibre. Compte rendu financier"));
}

TEST_F(EcranFinanceursSubventions, EcheanceOuvreLaCarteEtYDefile) {
  banc.redimensionner(ImVec2(1320.f, 860.f));
  trame(2);
  cliquer(echeance("subvention-5") / "Préparer le compte rendu");
  EXPECT_EQ(appli.etat_financeurs.subvention_ouverte, 5u);
  EXPECT_FALSE(appli.etat_financeurs.faire_defiler);
  trame();
  EXPECT_TRUE(banc.affiche("Subvention : Métropole du Lac 2025"));
  const ImGuiWindow* zone = ImGui::FindWindowByName(Banc::nom_enfant("##centre", cle_defilement(appli)).c_str());
  ASSERT_NE(zone, nullptr);
  EXPECT_GT(zone->Scroll.y, 0.f);
  // The link opens the card; no file is asked for.
  EXPECT_TRUE(demandes.empty());
  banc.redimensionner(ImVec2(1320.f, 3200.f));
  trame(2);

  // A deletion being confirmed is disarmed by closing or reopening the card.
  cliquer(carte(5) / "Supprimer la subvention");
  EXPECT_TRUE(appli.etat_financeurs.confirmer_suppression);
  cliquer(carte(5) / "Fermer");
  EXPECT_FALSE(appli.etat_financeurs.subvention_ouverte);
  EXPECT_FALSE(appli.etat_financeurs.confirmer_suppression);
  appli.etat_financeurs.confirmer_suppression = true;
  cliquer(centre() / "subventions" / "financeurs-subventions" / "subvention-5" / "Ouvrir");
  EXPECT_FALSE(appli.etat_financeurs.confirmer_suppression);
  trame();
  EXPECT_TRUE(banc.affiche("Supprimer la subvention"));
  EXPECT_EQ(f().subventions.size(), 4u);
}

TEST_F(EcranFinanceursSubventions, FormulaireBorneEtEcheanceFixee) {
  // A fiscal year out of the form's range is brought into it as soon as the card shows it.
  f().subventions[0].exercice = 2010;
  cliquer(centre() / "subventions" / "financeurs-subventions" / "subvention-2" / "Ouvrir");
  trame(2);
  EXPECT_EQ(f().subventions[0].exercice, 2015);
  EXPECT_TRUE(banc.affiche("Subvention : ARS (fonds d'intervention régional) 2015"));
  EXPECT_TRUE(banc.affiche("par défaut le 30/06/2016"));

  const Chemin grille = carte(2) / "financeurs-subvention";
  retaper(grille / "compte-rendu-du" / 2 / "champ-date" / "##date", "31/03/2016");
  EXPECT_EQ(f().subventions[0].compte_rendu_du, jour_de(2016, 3, 31));
  EXPECT_FALSE(banc.affiche("par défaut le"));
  EXPECT_TRUE(banc.affiche("ARS (fonds d'intervention régional)\t2015\t1 500,5 €\t0 €\t31/03/2016\tOuvrir"));

  // A blank precision names the kind everywhere.
  saisir(grille / "##precision", "   ");
  trame();
  EXPECT_TRUE(banc.affiche("Subvention : ARS (fonds d'intervention régional) 2015"));
  EXPECT_EQ(f().subventions[0].precision, "   ");
}

TEST_F(EcranFinanceursSubventions, MontantJamaisNonFini) {
  cliquer(centre() / "subventions" / "financeurs-subventions" / "subvention-3" / "Ouvrir");
  trame();
  // An operation on the amount, as the toolkit's own number field read it (0 × 1e999 gave NaN
  // there), is no amount; nor is a number too large for a double.
  const ImGuiID champ = carte(3) / "financeurs-subvention" / "##montant-accorde";
  retaper(champ, "*1e999");
  const Subvention& s = f().subventions[2];
  ASSERT_EQ(s.id, 3u);
  EXPECT_TRUE(std::isfinite(s.montant_accorde));
  EXPECT_EQ(s.montant_accorde, 0.0);
  retaper(champ, "1e999");
  EXPECT_EQ(f().subventions[2].montant_accorde, 0.0);
  // A stored amount above the range is shown as it was stored, red with the range under it
  // while the field has the focus, and stays so when the field is only gone through: nothing
  // noted in the message bar, no change to save.
  f().subventions[2].montant_accorde = 2e7;
  appli.avis.reset();
  const Dossier avant = cloner_dossier(appli.dossier);
  trame();
  EXPECT_EQ(f().subventions[2].montant_accorde, 2e7);
  EXPECT_TRUE(banc.affiche("Montant accordé\t20\u202F000\u202F000\u00A0€")) << banc.texte();
  banc.activer(champ);
  trame(2);
  EXPECT_TRUE(banc.affiche(MESSAGE_MONTANT_HORS_BORNES));
  banc.appuyer(GLFW_KEY_ENTER);
  trame(2);
  EXPECT_EQ(f().subventions[2].montant_accorde, 2e7);
  EXPECT_FALSE(appli.avis);
  EXPECT_TRUE(egalite_dossier(appli.dossier, avant));
}

// The amounts of the form are typed the French way: one click puts the whole amount under the
// cursor, what is typed replaces it and is stored as it reads, and the field shows the amount
// as the table does once it is left. A slip of the pointer while clicking changes nothing,
// neither on an amount nor on the fiscal year.
TEST_F(EcranFinanceursSubventions, MontantsTapesALaFrancaiseJamaisGlisses) {
  cliquer(centre() / "subventions" / "financeurs-subventions" / "subvention-5" / "Ouvrir");
  trame(2);
  ASSERT_TRUE(banc.affiche("Montant versé\t12 345,67 €")) << banc.texte();
  const Subvention& s = f().subventions[1];
  ASSERT_EQ(s.id, 5u);

  const auto glisser = [&](ImVec2 depart) {
    banc.deplacer_souris(depart);
    trame();
    banc.presser_souris(depart);
    trame();
    for (const float dx : {9.f, 40.f, 120.f}) {
      banc.deplacer_souris(ImVec2(depart.x + dx, depart.y));
      trame();
    }
    banc.relacher_souris();
    trame(2);
    banc.appuyer(GLFW_KEY_ENTER);
    trame(2);
  };
  const std::optional<ImRect> verse = banc.rectangle_du_texte("12 345,67 €");
  const std::optional<ImRect> exercice = banc.rectangle_du_texte("Exercice");
  ASSERT_TRUE(verse && exercice);
  glisser(verse->GetCenter());
  EXPECT_EQ(s.montant_verse, 12345.67);
  glisser(ImVec2(verse->Min.x + 10.f, exercice->GetCenter().y));
  EXPECT_EQ(s.exercice, 2025);
  EXPECT_TRUE(banc.affiche("Montant versé\t12 345,67 €"));

  // One click, then the typing.
  banc.deplacer_souris(verse->GetCenter());
  trame();
  banc.cliquer_en(verse->GetCenter());
  trame(2);
  banc.taper("3000,75");
  trame();
  EXPECT_EQ(s.montant_verse, 3000.75);  // taken as typed
  EXPECT_TRUE(banc.affiche("Montant versé\t3000,75"));
  banc.appuyer(GLFW_KEY_ENTER);
  trame(2);
  EXPECT_TRUE(banc.affiche("Montant versé\t3 000,75 €"));
  EXPECT_TRUE(banc.affiche("Métropole du Lac\t2025\t20 000 €\t3 000,75 €"));

  // The other ways of writing it, blanks of any kind and the euro sign included.
  const Chemin grille = carte(5) / "financeurs-subvention";
  for (const char* texte : {"1500.5", "1 500,50", "1\u00A0500,50\u00A0€", "1\u202F500,5 €"}) {
    retaper(grille / "##montant-accorde", texte);
    EXPECT_EQ(s.montant_accorde, 1500.5) << texte;
  }
  EXPECT_TRUE(banc.affiche("Montant accordé\t1 500,5 €"));

  // The fiscal year is typed too, and taken when the typing ends.
  retaper(grille / "##exercice", "2027");
  EXPECT_EQ(s.exercice, 2027);
}

// A typed text that is no amount keeps the amount it had before the typing: the field turns
// red and says why under it, then shows that amount again once left, and the message bar says
// what was not taken.
TEST_F(EcranFinanceursSubventions, MontantNonReconnuDitPourquoi) {
  cliquer(centre() / "subventions" / "financeurs-subventions" / "subvention-5" / "Ouvrir");
  trame();
  const ImGuiID champ = carte(5) / "financeurs-subvention" / "##montant-verse";
  struct Cas {
    const char* texte;
    std::string_view pourquoi;
  };
  const Cas cas[] = {
      {"3,000.75", MESSAGE_MONTANT_NON_RECONNU},
      {"-5", MESSAGE_MONTANT_HORS_BORNES},
      {"-1.000", MESSAGE_MONTANT_HORS_BORNES},
      {"20.000.000", MESSAGE_MONTANT_HORS_BORNES},
      {"12,505", MESSAGE_MONTANT_CENTIMES},
      {"0,9999999999999999999", MESSAGE_MONTANT_CENTIMES},
      {"1.000 000", "Écriture ambiguë : tapez 1\u202F000\u202F000 ou 1"},
  };
  for (const Cas& c : cas) {
    // Typed as a person types: what comes before the last character may read, and be taken.
    const std::string_view texte = c.texte;
    banc.activer(champ);
    trame(2);
    banc.taper(texte.substr(0, texte.size() - 1));
    trame();
    banc.taper(texte.substr(texte.size() - 1));
    trame(2);
    EXPECT_TRUE(banc.affiche(c.pourquoi)) << c.texte << "\n" << banc.texte();
    banc.appuyer(GLFW_KEY_ENTER);
    trame(2);
    EXPECT_EQ(f().subventions[1].montant_verse, 12345.67) << c.texte;
    EXPECT_FALSE(banc.affiche(c.pourquoi)) << c.texte;
    EXPECT_TRUE(banc.affiche("Montant versé\t12 345,67 €")) << c.texte;
    ASSERT_TRUE(appli.avis) << c.texte;
    // An ambiguous writing is told with its readings, any other refusal with the form expected.
    const std::string pourquoi(c.pourquoi);
    const std::string raison = pourquoi.starts_with("Écriture ambiguë")
                                   ? "écriture ambiguë" + pourquoi.substr(std::string_view("Écriture ambiguë").size())
                                   : "forme attendue : " + std::string(FORME_MONTANT);
    EXPECT_EQ(appli.avis->texte, "Montant versé : « " + std::string(c.texte) + " » n'a pas été pris en compte (" +
                                     raison + ").");
  }
}

TEST_F(EcranFinanceursSubventions, NumerosEpuisesRefusesDansLaBarre) {
  f().subventions[0].id = std::numeric_limits<uint32_t>::max();
  f().echeances.push_back(Echeance{std::numeric_limits<uint32_t>::max(), "Comité", jour_de(2026, 9, 1), "", false});
  trame();
  cliquer(centre() / "subventions" / "Ajouter une subvention");
  EXPECT_EQ(f().subventions.size(), 4u);
  EXPECT_FALSE(appli.etat_financeurs.subvention_ouverte);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  EXPECT_EQ(appli.avis->texte, MESSAGE_NUMEROS_SUBVENTION_EPUISES);

  saisir(centre() / "formulaire-echeance" / "##libelle", "Bilan");
  cliquer(centre() / "formulaire-echeance" / "Ajouter");
  EXPECT_EQ(f().echeances.size(), 1u);
  EXPECT_EQ(appli.avis->texte, MESSAGE_NUMEROS_ECHEANCE_EPUISES);
  EXPECT_EQ(appli.etat_financeurs.nouvelle_echeance.libelle, "Bilan");  // kept for another try
}

TEST_F(EcranFinanceurs, EtatGardeEntreLesVisitesRepartAChaqueDossier) {
  cliquer(centre() / "echeances" / "navigation-annee" / "‹");
  cliquer(centre() / "subventions" / "Ajouter une subvention");
  saisir(centre() / "formulaire-echeance" / "##libelle", "Comité");
  appliquer_navigation(appli, Aller{Aller::Beneficiaires{}});
  trame(2);
  appliquer_navigation(appli, Aller{Aller::Financeurs{}});
  trame(2);
  EXPECT_EQ(appli.ecran, Ecran::Financeurs);
  EXPECT_EQ(appli.etat_financeurs.annee, 2025);
  EXPECT_EQ(appli.etat_financeurs.subvention_ouverte, 1u);
  EXPECT_EQ(appli.etat_financeurs.nouvelle_echeance.libelle, "Comité");

  installer_dossier(appli, dossier_nomme("Maison Sport-Santé du Lac"));
  EXPECT_EQ(appli.etat_financeurs.annee, 2026);
  EXPECT_FALSE(appli.etat_financeurs.subvention_ouverte);
  EXPECT_TRUE(appli.etat_financeurs.nouvelle_echeance.libelle.empty());
  EXPECT_EQ(appli.etat_financeurs.nouvelle_echeance.date, jour_de(2026, 3, 6));
}

TEST_F(EcranFinanceurs, AccesDepuisAFaireEtModuleDesactive) {
  // A deadline close at hand shows on the to-do screen, whose link leads here.
  f().suivi["ag-2026"].date = jour_de(2026, 3, 20);
  appliquer_navigation(appli, Aller{Aller::Beneficiaires{}});
  appli.ecran = Ecran::AFaire;
  trame(2);
  cliquer_sur("Ouvrir le dossier des financeurs");
  EXPECT_EQ(appli.ecran, Ecran::Financeurs);
  trame();
  EXPECT_TRUE(banc.affiche("Échéances 2026"));

  activer_module(appli.dossier.parametres, Module::Financeurs, false);
  trame(2);
  EXPECT_TRUE(banc.affiche("Ce module est désactivé dans les paramètres de ce dossier"));
  EXPECT_TRUE(banc.affiche("Réactiver le module"));
  EXPECT_FALSE(banc.affiche("Échéances 2026"));
}

}  // namespace test_financeurs
