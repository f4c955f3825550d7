// The application shell through its frame hooks: title and modified marker, the unsaved-changes
// test, closing, the save shortcut, the inactivity lock and the lock screen, closing while
// locked, quitting, and the end of the session.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "app/coquille/boucle.hpp"
#include "app/plateforme/fin_session.hpp"
#include "app/plateforme/horloge.hpp"
#include "app/coquille/verrou.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/copie.hpp"
#include "tests/app/banc.hpp"

namespace test_shell {

constexpr const char* CODE = "code-de-la-structure";
constexpr uint64_t SECONDE = UNITES_PAR_SECONDE;

// A key made with the smallest costs, so that checks of the code stay cheap in tests.
CleDossier cle_de_test(std::string_view code) {
  Sel sel{};
  sel.fill(7);
  auto octets = deriver_octets(code, sel, 8, 1, 1);
  return cle_depuis_octets(*octets, sel, ParametresDerivation{8, 1, 1});
}

Personne personne(uint32_t id, std::string nom) {
  Personne p;
  p.id = id;
  p.code = "B-" + std::to_string(id);
  p.nom = std::move(nom);
  return p;
}

// An application with a dossier open on a file of a temporary folder, its key in memory, and a
// clock the test moves by hand.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = std::filesystem::temp_directory_path() /
               ("dk-shell-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dossier_);
    std::filesystem::create_directories(dossier_);
    Horloge h;
    h.temps_systeme_100ns = [this] { return maintenant_; };
    definir_horloge(std::move(h));
  }
  void TearDown() override {
    definir_horloge(Horloge{});
    std::filesystem::remove_all(dossier_);
  }

  void ouvrir(Appli& appli, std::filesystem::path chemin = {}) {
    if (chemin.empty()) chemin = fichier();
    appli.dossier.structure.nom = "Maison Sport-Santé du Lac";
    appli.dossier.personnes = {personne(1, "Durand"), personne(2, "Martin")};
    appli.dossier_enregistre = cloner_dossier(appli.dossier);
    appli.dossier_ouvert = true;
    appli.cle_dossier = cle_de_test(CODE);
    appli.chemin_dossier = std::move(chemin);
    appli.ecran = Ecran::AFaire;
    appli.derniere_activite = maintenant_;
  }
  std::filesystem::path fichier() const { return dossier_ / "Centre 2024.kvld"; }
  void avancer(double secondes) { maintenant_ += static_cast<uint64_t>(secondes * SECONDE + 0.5); }

  // The frames a screen just shown asks for at once while its grids fit their columns, at the
  // same instant; then the repaint asked is the lock's.
  void poser(Appli& appli) {
    banc_.trame_appli(appli, hote_);
    for (int i = 0; i < 10 && hote_.repeinte && *hote_.repeinte <= 0.0; ++i) banc_.trame_appli(appli, hote_);
  }

  std::filesystem::path dossier_;
  uint64_t maintenant_ = 133'000'000'000'000'000ull;  // some day in 2022, in 100 ns since 1601
  Banc banc_;
  HoteBanc hote_;
};

// ---- Title and unsaved changes -----------------------------------------------------------

TEST_F(Shell, LeTitreDonneLeFichierEtLaMarqueDeModification) {
  Appli appli;
  EXPECT_EQ(titre_fenetre(appli), "Dozar Kavel \u2014 Aucun dossier ouvert");
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(hote_.titre, "Dozar Kavel \u2014 Aucun dossier ouvert");

  ouvrir(appli, "/home/ana/Dozar/Centre 2024.kvld");
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(hote_.titre, "Dozar Kavel \u2014 Centre 2024.kvld");
  appli.dossier.personnes[0].nom = "Dupont";
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(hote_.titre, "Dozar Kavel \u2014 Centre 2024.kvld \u2022");
  // Unchanged titles are not sent again.
  const int envoyes = hote_.titres_envoyes;
  banc_.trame_appli(appli, hote_);
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(hote_.titres_envoyes, envoyes);
  // Locked: never the marker.
  verrouiller(appli);
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(hote_.titre, "Dozar Kavel \u2014 Centre 2024.kvld");

  appli.chemin_dossier = "/home/ana/Dozar/";
  EXPECT_EQ(titre_dossier(appli), "");
}

TEST_F(Shell, UneListeSeulementReordonneeCompteCommeModifiee) {
  Appli appli;
  appli.dossier.structure.nom = "Pas encore ouvert";
  EXPECT_FALSE(a_des_modifications(appli));
  ouvrir(appli);
  EXPECT_FALSE(a_des_modifications(appli));

  appli.dossier.personnes.push_back(personne(3, "Petit"));
  EXPECT_TRUE(a_des_modifications(appli));
  appli.dossier.personnes.pop_back();
  EXPECT_FALSE(a_des_modifications(appli));

  std::swap(appli.dossier.personnes[0], appli.dossier.personnes[1]);
  EXPECT_TRUE(a_des_modifications(appli));
  std::swap(appli.dossier.personnes[0], appli.dossier.personnes[1]);
  appli.dossier.structure.nom += " ";
  EXPECT_TRUE(a_des_modifications(appli));
}

TEST_F(Shell, FermerUnDossierSansModificationEffaceLaCleEtGardeLeChemin) {
  Appli appli;
  ouvrir(appli);
  appli.dossier.personnes.clear();
  fermer_dossier(appli);
  EXPECT_EQ(appli.confirmation, Confirmation::FermerDossier);
  EXPECT_TRUE(appli.dossier_ouvert);

  appli.confirmation.reset();
  appli.dossier = cloner_dossier(appli.dossier_enregistre);
  appli.code_deverrouillage.append("abc");
  fermer_dossier(appli);
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_FALSE(appli.cle_dossier.has_value());
  EXPECT_FALSE(appli.chemin_dossier.has_value());
  EXPECT_EQ(appli.dernier_chemin, fichier());
  EXPECT_EQ(appli.ecran, Ecran::Ouverture);
  EXPECT_TRUE(appli.code_deverrouillage.empty());
  EXPECT_TRUE(egalite_dossier(appli.dossier, Dossier{}));
  ASSERT_TRUE(appli.avis.has_value());
  EXPECT_EQ(appli.avis->texte, "Dossier fermé : la clé a été effacée de la mémoire.");
}

// ---- Save shortcut ------------------------------------------------------------------------

TEST_F(Shell, CtrlSSansDossierOuverteNeFaitRien) {
  Appli appli;
  banc_.appuyer(GLFW_KEY_S, true);
  banc_.trame_appli(appli, hote_);
  EXPECT_FALSE(appli.avis.has_value());
  EXPECT_TRUE(std::filesystem::is_empty(dossier_));

  // Nor while the lock screen is shown.
  ouvrir(appli);
  appli.dossier.personnes.pop_back();
  verrouiller(appli);
  banc_.appuyer(GLFW_KEY_S, true);
  banc_.trame_appli(appli, hote_);
  EXPECT_FALSE(appli.avis.has_value());
  EXPECT_FALSE(std::filesystem::exists(fichier()));
}

TEST_F(Shell, CtrlSEnregistreEtLeTitrePerdSaMarqueDansLaMemeTrame) {
  Appli appli;
  ouvrir(appli);
  appli.dossier.personnes.pop_back();
  banc_.appuyer(GLFW_KEY_S, true);
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(std::filesystem::exists(fichier()));
  EXPECT_FALSE(a_des_modifications(appli));
  EXPECT_EQ(hote_.titre, "Dozar Kavel \u2014 Centre 2024.kvld");
}

// ---- Inactivity lock ----------------------------------------------------------------------

TEST_F(Shell, LeVerrouTombeAuDelaiExactEtPasUnDixiemeAvant) {
  struct Cas {
    uint32_t minutes;
    double delai;
  } cas[] = {{10, 600}, {7, 600}, {5, 300}, {15, 900}, {30, 1800}, {0, 600}};
  for (const Cas& c : cas) {
    EXPECT_EQ(delai_verrouillage_secondes(c.minutes), c.delai) << c.minutes;
    Appli appli;
    ouvrir(appli);
    appli.dossier.parametres.verrouillage_minutes = c.minutes;
    appli.dossier_enregistre = cloner_dossier(appli.dossier);
    const uint64_t debut = maintenant_;
    poser(appli);
    avancer(c.delai - 0.1);
    banc_.trame_appli(appli, hote_);
    EXPECT_FALSE(appli.verrouille) << c.minutes;
    ASSERT_TRUE(hote_.repeinte.has_value());
    EXPECT_NEAR(*hote_.repeinte, 0.1, 1e-6);  // woken when the lock is due
    maintenant_ = debut + static_cast<uint64_t>(c.delai) * SECONDE;
    banc_.trame_appli(appli, hote_);
    EXPECT_TRUE(appli.verrouille) << c.minutes;
    EXPECT_TRUE(banc_.affiche("Dossier verrouillé"));
    EXPECT_TRUE(banc_.affiche("Maison Sport-Santé du Lac"));
    EXPECT_FALSE(banc_.affiche("Durand"));
  }
}

TEST_F(Shell, UnIdleSeReveilleAuPlusToutesLesCinqSecondesEtLaSourisGardeLeDossierOuvert) {
  Appli appli;
  ouvrir(appli);
  poser(appli);
  ASSERT_TRUE(hote_.repeinte.has_value());
  EXPECT_EQ(*hote_.repeinte, REVEIL_MAXIMAL_SECONDES);
  // An hour of mouse movements, one every five minutes.
  for (int i = 0; i < 12; ++i) {
    avancer(300);
    banc_.deplacer_souris(ImVec2(100.f + i, 200.f));
    banc_.trame_appli(appli, hote_);
    EXPECT_FALSE(appli.verrouille) << i;
  }
  EXPECT_EQ(appli.derniere_activite, maintenant_);
  // A window merely left alone locks.
  avancer(600);
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(appli.verrouille);
  // While locked, input does not count.
  const uint64_t derniere = appli.derniere_activite;
  avancer(10);
  banc_.deplacer_souris(ImVec2(5.f, 5.f));
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(appli.derniere_activite, derniere);
}

TEST_F(Shell, UneHorlogeQuiReculeVerrouilleAussitot) {
  Appli appli;
  ouvrir(appli);
  maintenant_ -= SECONDE;
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(appli.verrouille);
}

// ---- Lock screen --------------------------------------------------------------------------

class EcranVerrou : public Shell {
 protected:
  // Frames until the code field has the focus (it asks for it on its own).
  void attendre_focus(Appli& appli) {
    for (int i = 0; i < 4 && banc_.id_actif() != Banc::id({"##verrou", "##code-deverrouillage"}); ++i)
      banc_.trame_appli(appli, hote_);
    ASSERT_EQ(banc_.id_actif(), Banc::id({"##verrou", "##code-deverrouillage"}));
  }
  // The frames after a submission: the one that shows the code under check, then the one that
  // checks it.
  void finir_verification(Appli& appli) {
    for (int i = 0; i < 3 && appli.travail_code; ++i) banc_.trame_appli(appli, hote_);
    EXPECT_FALSE(appli.travail_code);
  }
};

TEST_F(EcranVerrou, UnMauvaisCodePuisLeBonDeverrouillentSansRienPerdre) {
  Appli appli;
  ouvrir(appli);
  appli.dossier.personnes.pop_back();  // an edit made before the lock
  verrouiller(appli);
  banc_.trame_appli(appli, hote_);
  attendre_focus(appli);

  // An empty field submits nothing and shows nothing.
  banc_.activer(Banc::id({"##verrou", "Déverrouiller"}));
  banc_.trame_appli(appli, hote_);
  EXPECT_FALSE(appli.erreur_deverrouillage.has_value());
  EXPECT_TRUE(appli.verrouille);

  attendre_focus(appli);
  banc_.taper("pas-le-bon-code");
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(appli.code_deverrouillage.view(), "pas-le-bon-code");
  banc_.appuyer(GLFW_KEY_ENTER);
  banc_.trame_appli(appli, hote_);
  finir_verification(appli);
  EXPECT_TRUE(appli.verrouille);
  EXPECT_EQ(appli.erreur_deverrouillage, "Code incorrect.");
  EXPECT_TRUE(appli.code_deverrouillage.empty());
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(banc_.affiche("Code incorrect."));

  attendre_focus(appli);
  banc_.taper(CODE);
  banc_.trame_appli(appli, hote_);
  avancer(42);
  banc_.activer(Banc::id({"##verrou", "Déverrouiller"}));
  banc_.trame_appli(appli, hote_);
  finir_verification(appli);
  EXPECT_FALSE(appli.verrouille);
  EXPECT_FALSE(appli.erreur_deverrouillage.has_value());
  EXPECT_TRUE(appli.code_deverrouillage.empty());
  EXPECT_EQ(appli.derniere_activite, maintenant_);
  EXPECT_TRUE(a_des_modifications(appli));
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(hote_.titre, "Dozar Kavel \u2014 Centre 2024.kvld \u2022");
}

// Typing the code without touching the mouse: every character reaches the field, those typed in
// the very frame the lock appears and those typed right after a refusal.
TEST_F(EcranVerrou, LaPremiereToucheArriveDansLeChamp) {
  Appli appli;
  ouvrir(appli);
  banc_.trame_appli(appli, hote_);
  // The automatic lock, with the characters of the same frame.
  avancer(601);
  banc_.taper("K");
  banc_.trame_appli(appli, hote_);
  ASSERT_TRUE(appli.verrouille);
  banc_.taper("av");
  banc_.trame_appli(appli, hote_);
  banc_.taper("el2026!");
  banc_.trame_appli(appli, hote_);
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(appli.code_deverrouillage.view(), "Kavel2026!");
  // The focus came after them, its cursor at their end.
  banc_.taper("x");
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(appli.code_deverrouillage.view(), "Kavel2026!x");

  banc_.appuyer(GLFW_KEY_ENTER);
  banc_.trame_appli(appli, hote_);
  finir_verification(appli);
  ASSERT_EQ(appli.erreur_deverrouillage, "Code incorrect.");
  // Right after the refusal, the right code typed at once.
  banc_.taper(CODE);
  banc_.trame_appli(appli, hote_);
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(appli.code_deverrouillage.view(), CODE);
  banc_.appuyer(GLFW_KEY_ENTER);
  banc_.trame_appli(appli, hote_);
  finir_verification(appli);
  EXPECT_FALSE(appli.verrouille);
}

// Enter pressed as the lock screen appears, in the very frame the code is typed or in the next
// ones, before the field has taken the keyboard: the dossier unlocks at the first Enter.
TEST_F(EcranVerrou, EntreeSoumetDesLesPremieresTrames) {
  for (int trames_avant_entree : {0, 1, 2}) {
    Appli appli;
    ouvrir(appli);
    banc_.trame_appli(appli, hote_);
    verrouiller(appli);
    banc_.taper(CODE);
    for (int i = 0; i <= trames_avant_entree; ++i) {
      if (i == trames_avant_entree) banc_.appuyer(GLFW_KEY_ENTER);
      banc_.trame_appli(appli, hote_);
    }
    // The frames the window draws at once while keys wait (for the focus to reach the field).
    for (int i = 0; i < 6 && !banc_.entrees().vide(); ++i) banc_.trame_appli(appli, hote_);
    finir_verification(appli);
    EXPECT_FALSE(appli.verrouille) << trames_avant_entree << " trame(s) avant Entrée";
    EXPECT_TRUE(appli.code_deverrouillage.empty());
  }
}

// While the code is checked: a frame shows it before the check runs, with the button disabled;
// a second click asks for nothing.
TEST_F(EcranVerrou, LaVerificationSeVoitAvantDeSeFaire) {
  Appli appli;
  ouvrir(appli);
  verrouiller(appli);
  banc_.trame_appli(appli, hote_);
  attendre_focus(appli);
  banc_.taper("pas-le-bon-code");
  banc_.trame_appli(appli, hote_);
  banc_.activer(Banc::id({"##verrou", "Déverrouiller"}));
  banc_.trame_appli(appli, hote_);
  // Asked for, not yet done: the code left the field, the next frame comes at once.
  ASSERT_TRUE(appli.travail_code);
  EXPECT_TRUE(appli.code_deverrouillage.empty());
  EXPECT_FALSE(appli.erreur_deverrouillage);
  EXPECT_EQ(hote_.repeinte, 0.0);

  // The frame that shows it: the progress, the button disabled; a click on it does nothing.
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(banc_.affiche("Vérification du code…")) << banc_.texte();
  EXPECT_TRUE(appli.travail_code);
  EXPECT_EQ(hote_.repeinte, 0.0);
  const auto bouton = banc_.rectangle_du_texte("Déverrouiller");
  ASSERT_TRUE(bouton);
  banc_.cliquer_en(bouton->GetCenter());
  banc_.appuyer(GLFW_KEY_ENTER);
  // The next frame checks it.
  banc_.trame_appli(appli, hote_);
  EXPECT_FALSE(appli.travail_code);
  EXPECT_EQ(appli.erreur_deverrouillage, "Code incorrect.");
  EXPECT_TRUE(banc_.affiche("Code incorrect."));
  EXPECT_FALSE(banc_.affiche("Vérification du code…"));
  // The click and Enter of the checking frame asked for nothing more.
  banc_.trame_appli(appli, hote_);
  banc_.trame_appli(appli, hote_);
  EXPECT_FALSE(appli.travail_code);
  EXPECT_TRUE(appli.verrouille);
}

TEST_F(EcranVerrou, UneConfirmationEnAttenteResteEnAttentePendantLeVerrou) {
  Appli appli;
  ouvrir(appli);
  appli.confirmation = Confirmation::SupprimerPersonne;
  appli.cible_confirmation = 2;
  verrouiller(appli);
  banc_.trame_appli(appli, hote_);
  EXPECT_EQ(appli.confirmation, Confirmation::SupprimerPersonne);
  appli.code_deverrouillage.append(CODE);
  tenter_deverrouillage(appli);
  EXPECT_FALSE(appli.verrouille);
  EXPECT_EQ(appli.confirmation, Confirmation::SupprimerPersonne);
}

// ---- Closing the window -------------------------------------------------------------------

TEST_F(Shell, FermerVerrouilleSansModificationFermeAussitot) {
  Appli appli;
  ouvrir(appli);
  verrouiller(appli);
  hote_.fermeture_a_la_prochaine = true;
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(hote_.fermee);
  EXPECT_FALSE(std::filesystem::exists(fichier()));
}

TEST_F(Shell, FermerVerrouilleAvecModificationsEnregistreSansQuestion) {
  Appli appli;
  ouvrir(appli);
  appli.dossier.personnes.pop_back();
  verrouiller(appli);
  hote_.fermeture_a_la_prochaine = true;
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(hote_.fermee);
  EXPECT_TRUE(appli.quitter_confirme);
  EXPECT_TRUE(std::filesystem::exists(fichier()));
  EXPECT_FALSE(appli.confirmation.has_value());
  en_sortie(appli);  // nothing more to save
}

TEST_F(Shell, UnEnregistrementRateEnFermantVerrouilleMontreSonErreurSurLEcranDeVerrou) {
  Appli appli;
  ouvrir(appli, dossier_ / "disparu" / "Centre 2024.kvld");  // its folder does not exist
  appli.dossier.personnes.pop_back();
  verrouiller(appli);
  hote_.fermeture_a_la_prochaine = true;
  banc_.trame_appli(appli, hote_);
  EXPECT_FALSE(hote_.fermee);
  EXPECT_TRUE(hote_.fermeture_annulee);
  EXPECT_TRUE(appli.verrouille);
  EXPECT_FALSE(appli.quitter_confirme);
  EXPECT_TRUE(a_des_modifications(appli));
  ASSERT_TRUE(appli.avis.has_value());
  ASSERT_TRUE(appli.erreur_deverrouillage.has_value());
  EXPECT_EQ(*appli.erreur_deverrouillage, appli.avis->texte);
  EXPECT_NE(appli.erreur_deverrouillage->find("Enregistrement impossible"), std::string::npos);
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(banc_.affiche(*appli.erreur_deverrouillage));
  EXPECT_FALSE(banc_.affiche("Durand"));
}

TEST_F(Shell, QuitterAvecDesModificationsDemandeConfirmation) {
  Appli appli;
  ouvrir(appli);
  appli.dossier.personnes.pop_back();
  hote_.fermeture_a_la_prochaine = true;
  banc_.trame_appli(appli, hote_);
  EXPECT_FALSE(hote_.fermee);
  EXPECT_TRUE(hote_.fermeture_annulee);
  EXPECT_TRUE(hote_.focalisee);
  EXPECT_EQ(appli.confirmation, Confirmation::Quitter);

  // Once quitting is confirmed the close goes through, and the exit saves nothing.
  appli.quitter_confirme = true;
  hote_.fermeture_a_la_prochaine = true;
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(hote_.fermee);
  en_sortie(appli);
  EXPECT_FALSE(std::filesystem::exists(fichier()));
}

TEST_F(Shell, SansModificationLaFenetreSeFermeEtLaSortieNEnregistreRien) {
  Appli appli;
  ouvrir(appli);
  hote_.fermeture_a_la_prochaine = true;
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(hote_.fermee);
  en_sortie(appli);
  EXPECT_FALSE(std::filesystem::exists(fichier()));

  // With unsaved changes and no confirmation, the exit hook saves.
  appli.dossier.personnes.pop_back();
  en_sortie(appli);
  EXPECT_TRUE(std::filesystem::exists(fichier()));
  EXPECT_FALSE(a_des_modifications(appli));
}

// ---- End of the session --------------------------------------------------------------------

TEST(FinDeSession, LaDemandeEstRefuseeSeulementAvecDesModificationsEtLaRaisonSeRetire) {
  PartageFenetre p;
  EXPECT_FALSE(refuser_fin_de_session(p));
  EXPECT_FALSE(p.fin_de_session_demandee.load());
  EXPECT_FALSE(p.raison_enregistree.load());

  publier_blocage(p, true);
  EXPECT_TRUE(refuser_fin_de_session(p));
  EXPECT_TRUE(p.fin_de_session_demandee.load());
  EXPECT_TRUE(p.raison_enregistree.load());
  publier_blocage(p, true);
  EXPECT_TRUE(p.raison_enregistree.load());
  // The block goes back to false (the save succeeded): the reason is withdrawn.
  publier_blocage(p, false);
  EXPECT_FALSE(p.raison_enregistree.load());
  EXPECT_FALSE(refuser_fin_de_session(p));
}

TEST_F(Shell, LaFinDeSessionEnregistrePuisFermeEtUnEchecRameneLaQuestion) {
  Appli appli;
  ouvrir(appli);
  appli.dossier.personnes.pop_back();
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(appli.partage->bloquer_fin_de_session.load());
  ASSERT_TRUE(refuser_fin_de_session(*appli.partage));
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(std::filesystem::exists(fichier()));
  EXPECT_TRUE(appli.quitter_confirme);
  EXPECT_FALSE(appli.partage->bloquer_fin_de_session.load());
  EXPECT_FALSE(appli.partage->raison_enregistree.load());
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(hote_.fermee);

  // The dossier's folder is gone: the end of the session stays refused and the question comes.
  Appli autre;
  ouvrir(autre, dossier_ / "disparu" / "Centre 2024.kvld");
  autre.dossier.personnes.pop_back();
  HoteBanc hote;
  banc_.trame_appli(autre, hote);
  ASSERT_TRUE(refuser_fin_de_session(*autre.partage));
  banc_.trame_appli(autre, hote);
  EXPECT_FALSE(autre.quitter_confirme);
  EXPECT_TRUE(autre.partage->bloquer_fin_de_session.load());
  EXPECT_TRUE(autre.partage->raison_enregistree.load());
  banc_.trame_appli(autre, hote);
  EXPECT_FALSE(hote.fermee);
  EXPECT_EQ(autre.confirmation, Confirmation::Quitter);
}

#ifndef _WIN32
TEST_F(Shell, SigtermAvecDesModificationsEnregistrePuisQuitte) {
  Appli appli;
  ouvrir(appli);
  appli.dossier.personnes.pop_back();
  banc_.trame_appli(appli, hote_);
  {
    GardeSignaux garde(*appli.partage);
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    // The signal thread raises the request; wait for it (bounded, not timed).
    for (int i = 0; i < 1000 && !appli.partage->fin_de_session_demandee.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(appli.partage->fin_de_session_demandee.load());
  }
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(std::filesystem::exists(fichier()));
  EXPECT_FALSE(a_des_modifications(appli));
  EXPECT_TRUE(appli.quitter_confirme);
  banc_.trame_appli(appli, hote_);
  EXPECT_TRUE(hote_.fermee);
}
#endif

}  // namespace test_shell
