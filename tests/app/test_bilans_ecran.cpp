#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>

#include "app/coquille/confirmation.hpp"
#include "app/ecrans/bilans.hpp"
#include "app/kit/theme.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_bilans_ecran {

Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

Personne personne(uint32_t id, std::string prenom, std::string nom, Date accueil) {
  Personne p;
  p.id = id;
  p.code = "B-000" + std::to_string(id);
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.date_accueil = accueil;
  return p;
}

// ---- State changes made from elsewhere --------------------------------------------------

TEST(EtatBilans, NavigationEtRetraits) {
  Dossier d;
  d.personnes = {personne(1, "Léa", "Martin", jour(2026, 1, 5)), personne(2, "Jean", "Dupont", jour(2026, 1, 5))};
  Bilan b;
  b.id = 4;
  b.personne = 1;
  b.type_bilan = TypeBilan::Initial;
  b.date = jour(2026, 1, 10);
  b.intervenant = "AB";
  d.bilans = {b};
  const Date aujourdhui = jour(2026, 3, 10);

  EtatBilans e;
  preparer_nouveau_bilan(e, d, 1, aujourdhui);
  ASSERT_TRUE(e.formulaire);
  EXPECT_EQ(e.personne, 1u);
  EXPECT_EQ(e.formulaire->type_bilan, TypeBilan::Final);
  EXPECT_EQ(e.formulaire->intervenant, "AB");

  // No person, or the same one, keeps the open form; another person closes it.
  montrer_bilans_personne(e, std::nullopt);
  montrer_bilans_personne(e, 1);
  EXPECT_TRUE(e.formulaire);
  montrer_bilans_personne(e, 2);
  EXPECT_FALSE(e.formulaire);
  EXPECT_EQ(e.personne, 2u);

  // Removing the assessment being edited closes its form, another one does not.
  e = EtatBilans{formulaire_modification(d.bilans[0]), 1};
  oublier_bilan(e, 5);
  EXPECT_TRUE(e.formulaire);
  oublier_bilan(e, 4);
  EXPECT_FALSE(e.formulaire);

  // Removing the chosen person clears both; removing another person changes nothing.
  preparer_nouveau_bilan(e, d, 1, aujourdhui);
  oublier_personne_bilans(e, 2);
  EXPECT_TRUE(e.formulaire && e.personne);
  oublier_personne_bilans(e, 1);
  EXPECT_FALSE(e.formulaire || e.personne);

  // A person removed behind the screen's back is forgotten at the next frame.
  preparer_nouveau_bilan(e, d, 2, aujourdhui);
  d.personnes.pop_back();
  verifier_personne_bilans(e, d);
  EXPECT_FALSE(e.formulaire || e.personne);
}

// ---- Through headless frames ------------------------------------------------------------

constexpr const char* FENETRE = "##bilans";

struct EcranBilans : ::testing::Test {
  Banc banc;
  Dossier dossier;
  EtatBilans etat;
  Droits droits{jour(2026, 3, 10), 3};
  ActionBilans action;

  void trame() {
    banc.trame([&] { dessiner_dans_fenetre(FENETRE, [&] { action = ecran_bilans(dossier, droits, etat); }); });
  }
  // Tables size their columns from what the frame before drew: the first frame of a new
  // layout is followed by a second one before reading the screen.
  void trames() {
    trame();
    trame();
  }
  void cliquer(std::initializer_list<std::string_view> chemin) {
    banc.activer(Banc::id(chemin));
    trame();
    trame();
  }
  // A measure field of the form, in its grid (positions 0-4 left, 5-9 right).
  void saisir_mesure(std::size_t position, std::string_view texte) {
    const std::string grille = position < 5 ? "mesures0" : "mesures5";
    const std::string champ = "##mesure-" + std::to_string(position);
    banc.activer(Banc::id({FENETRE, "colonnes-mesures", grille, champ}));
    trame();
    banc.taper(texte);
    trame();
  }
  void choisir_personne(uint32_t id) {
    cliquer({FENETRE, "##personne-bilans"});
    cliquer({"##Combo_00", "##saisi-" + std::to_string(id)});
  }
};

TEST_F(EcranBilans, DossierVide) {
  trames();
  EXPECT_TRUE(banc.affiche("Bilans"));
  EXPECT_TRUE(banc.affiche("Choisir une personne"));
  EXPECT_TRUE(banc.affiche("Choisissez une personne pour saisir un bilan ou voir son évolution."));
  EXPECT_TRUE(banc.affiche("Derniers bilans saisis"));
  EXPECT_TRUE(banc.affiche("Aucun bilan pour le moment."));
  EXPECT_FALSE(banc.affiche("Bilan initial attendu"));
}

TEST_F(EcranBilans, SaisieInitialPuisFinalEtEvolution) {
  dossier.reglages.delai_bilan_initial_jours = 14;
  dossier.personnes = {personne(1, "Léa", "Martin", jour(2026, 3, 1)), personne(2, "Jean", "Dupont", jour(2026, 1, 5))};
  trames();
  EXPECT_TRUE(banc.affiche("Bilan initial attendu"));
  EXPECT_TRUE(banc.affiche("pour le 15/03/2026"));
  EXPECT_TRUE(banc.affiche("dû depuis le 19/01/2026"));

  // A name in the awaited list opens that person's initial assessment, dated today.
  banc.activer(Chemin(Banc::id({FENETRE, "bilan-initial-attendu"})) / 1 / "saisi-2");
  trames();
  ASSERT_EQ(etat.personne, 2u);
  ASSERT_TRUE(etat.formulaire);
  EXPECT_EQ(etat.formulaire->type_bilan, TypeBilan::Initial);
  EXPECT_EQ(etat.formulaire->date, droits.aujourdhui);
  EXPECT_TRUE(banc.affiche("Nouveau bilan"));

  // Choosing in the list closes that form.
  choisir_personne(1);
  EXPECT_FALSE(etat.formulaire);
  ASSERT_EQ(etat.personne, 1u);
  EXPECT_TRUE(banc.affiche("Bilans de Léa Martin"));
  EXPECT_TRUE(banc.affiche("L'évolution s'affichera après le bilan intermédiaire ou final."));

  // The initial assessment, dated a month ago, with one wrong text first.
  cliquer({FENETRE, "Nouveau bilan"});
  ASSERT_TRUE(etat.formulaire);
  EXPECT_EQ(etat.formulaire->type_bilan, TypeBilan::Initial);
  etat.formulaire->date = jour(2026, 2, 10);
  saisir_mesure(0, "82,5");
  saisir_mesure(1, "168");
  saisir_mesure(3, "4OO");
  saisir_mesure(2, "100");
  cliquer({FENETRE, "Enregistrer le bilan"});
  EXPECT_TRUE(banc.affiche("Nombre attendu"));
  EXPECT_TRUE(banc.affiche("Corrigez les mesures signalées."));
  ASSERT_TRUE(etat.formulaire);
  etat.formulaire->textes[3].clear();
  saisir_mesure(3, "400");
  cliquer({FENETRE, "Enregistrer le bilan"});
  ASSERT_FALSE(etat.formulaire);
  ASSERT_EQ(dossier.bilans.size(), 1u);
  EXPECT_EQ(dossier.bilans[0].valeurs.at(Mesure::Marche6), 400);
  EXPECT_TRUE(banc.affiche("82,5 kg"));
  EXPECT_TRUE(banc.affiche("29,2"));

  // The final assessment, today, without height: the index uses the recent one.
  cliquer({FENETRE, "Nouveau bilan"});
  ASSERT_TRUE(etat.formulaire);
  EXPECT_EQ(etat.formulaire->type_bilan, TypeBilan::Final);
  saisir_mesure(0, "80");
  saisir_mesure(3, "420");
  saisir_mesure(2, "135");
  cliquer({FENETRE, "Enregistrer le bilan"});
  ASSERT_FALSE(etat.formulaire);
  ASSERT_EQ(dossier.bilans.size(), 2u);
  EXPECT_EQ(dossier.bilans[1].id, 2u);

  EXPECT_TRUE(banc.affiche("Initial (10/02/2026)"));
  EXPECT_TRUE(banc.affiche("Final (10/03/2026)"));
  EXPECT_TRUE(banc.affiche("+20 m · progrès"));
  // A gap between the follow-up value, against the right edge of its column, and a change
  // written without badge.
  const auto ligne = banc.rectangle_du_texte("80 kg\t\u22122,5 kg");
  const auto ecart = banc.rectangle_du_texte("\u22122,5 kg");
  ASSERT_TRUE(ligne && ecart) << banc.texte();
  ImFont* corps = police(StyleTexte::Corps);
  const float fin_valeur = ligne->Min.x + corps->CalcTextSizeA(15.f, FLT_MAX, 0.f, "80 kg").x;
  EXPECT_GE(ecart->Min.x - fin_valeur, 16.f);
  EXPECT_TRUE(banc.affiche("+35 cm · recul"));
  EXPECT_TRUE(banc.affiche("écart inhabituel : à vérifier"));
  EXPECT_TRUE(banc.affiche("\u22122,5 kg"));
  EXPECT_TRUE(banc.affiche("28,3"));  // 80 kg with the recent 168 cm
  EXPECT_FALSE(banc.affiche("inf"));
}

TEST_F(EcranBilans, ModifierPuisRetirer) {
  dossier.personnes = {personne(1, "Léa", "Martin", jour(2026, 1, 5))};
  Bilan b;
  b.id = 7;
  b.personne = 1;
  b.date = jour(2026, 1, 10);
  b.valeurs = {{Mesure::Poids, 70}, {Mesure::Equilibre, 18}};
  dossier.bilans = {b};
  etat.personne = 1;
  trame();
  EXPECT_TRUE(banc.affiche("18 s"));

  // Row actions sit in the table's own scrolling child, under the row's id.
  const ImGuiID table = Banc::id({FENETRE, "bilans-personne"});
  const int id_ligne = 7;
  const ImGuiID ligne = ImHashData(&id_ligne, sizeof id_ligne, table);
  banc.activer(ImHashStr("Modifier", 0, ligne));
  trame();
  trame();
  ASSERT_TRUE(etat.formulaire);
  EXPECT_EQ(etat.formulaire->bilan_modifie, 7u);
  EXPECT_TRUE(banc.affiche("Modifier le bilan"));
  EXPECT_FALSE(banc.affiche("Nouveau bilan"));
  saisir_mesure(5, "");
  cliquer({FENETRE, "Annuler"});
  EXPECT_FALSE(etat.formulaire);

  banc.activer(ImHashStr("Retirer", 0, ligne));
  trame();
  const auto* retrait = std::get_if<ActionBilans::RetirerBilan>(&action.demande);
  ASSERT_NE(retrait, nullptr);
  EXPECT_EQ(retrait->bilan, 7u);
  EXPECT_EQ(dossier.bilans.size(), 1u);  // only the confirmation removes it
  trame();
  EXPECT_TRUE(std::holds_alternative<ActionBilans::Rien>(action.demande));

  banc.activer(Banc::id({FENETRE, "Ouvrir la fiche"}));
  trame();
  const auto* aller = std::get_if<Aller>(&action.demande);
  ASSERT_NE(aller, nullptr);
  ASSERT_TRUE(std::holds_alternative<Aller::Fiche>(aller->cible));
  EXPECT_EQ(std::get<Aller::Fiche>(aller->cible).personne, 1u);
}

// ---- In the application: the dispatcher and the removal cascades --------------------------

class BilansDansAppli : public BancEcrans {
 protected:
  void SetUp() override {
    BancEcrans::SetUp();
    Dossier d = dossier_nomme("Centre");
    d.personnes = {personne(1, "Léa", "Martin", jour(2026, 1, 5)), personne(2, "Jean", "Dupont", jour(2026, 1, 5))};
    for (uint32_t id : {7u, 8u}) {
      Bilan b;
      b.id = id;
      b.personne = 1;
      b.date = jour(2026, 1, id);
      b.valeurs = {{Mesure::Poids, 70}};
      d.bilans.push_back(b);
    }
    const fs::path p = racine / "centre.kvld";
    poser_dossier(p, d, cle_essai("code-essai-1"));
    ouvrir(p, "code-essai-1");
  }
};

TEST_F(BilansDansAppli, RetirerPasseParLaConfirmationEtFermeLeFormulaire) {
  appliquer_navigation(appli, Aller{Aller::BilansPersonne{1}});
  EXPECT_EQ(appli.ecran, Ecran::Bilans);
  trame(2);
  EXPECT_TRUE(banc.affiche("Bilans de Léa Martin"));

  // "Modifier" on id 7, then "Retirer" on id 8: the form stays, the removal waits.
  const Chemin table = centre() / "bilans-personne";
  cliquer(table / 7 / "Modifier");
  ASSERT_TRUE(appli.etat_bilans.formulaire);
  cliquer(table / 8 / "Retirer");
  ASSERT_EQ(appli.confirmation, Confirmation::RetirerBilan);
  EXPECT_EQ(appli.cible_confirmation, 8u);
  trame();
  EXPECT_TRUE(banc.affiche("Retirer ce bilan ?"));
  EXPECT_EQ(appli.dossier.bilans.size(), 2u);
  repondre_confirmation(appli, ReponseConfirmation::Confirmee);
  EXPECT_EQ(appli.dossier.bilans.size(), 1u);
  EXPECT_TRUE(appli.etat_bilans.formulaire);

  // Removing the assessment being edited closes its form.
  demander_confirmation(appli, Confirmation::RetirerBilan, 7);
  repondre_confirmation(appli, ReponseConfirmation::Confirmee);
  EXPECT_TRUE(appli.dossier.bilans.empty());
  EXPECT_FALSE(appli.etat_bilans.formulaire);
  EXPECT_EQ(appli.etat_bilans.personne, 1u);
}

TEST_F(BilansDansAppli, NavigationEtSuppressionDeLaPersonne) {
  // A new assessment from elsewhere: the kind that comes next (after the initial ones), dated
  // today.
  appliquer_navigation(appli, Aller{Aller::NouveauBilan{1}});
  ASSERT_TRUE(appli.etat_bilans.formulaire);
  EXPECT_EQ(appli.etat_bilans.formulaire->type_bilan, TypeBilan::Final);
  EXPECT_EQ(appli.etat_bilans.formulaire->date, appli.aujourdhui);
  appliquer_navigation(appli, Aller{Aller::BilansPersonne{std::nullopt}});
  EXPECT_TRUE(appli.etat_bilans.formulaire);
  trame(2);
  EXPECT_TRUE(banc.affiche("Nouveau bilan"));

  // Deleting the person clears the screen's person and form.
  demander_confirmation(appli, Confirmation::SupprimerPersonne, 1);
  repondre_confirmation(appli, ReponseConfirmation::Confirmee);
  EXPECT_FALSE(appli.etat_bilans.personne);
  EXPECT_FALSE(appli.etat_bilans.formulaire);

  // Closing the dossier forgets everything.
  appliquer_navigation(appli, Aller{Aller::NouveauBilan{2}});
  reinitialiser(appli);
  EXPECT_FALSE(appli.etat_bilans.personne || appli.etat_bilans.formulaire);
}

}  // namespace test_bilans_ecran
