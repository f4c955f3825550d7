// The card's block "Orientations", driven through the application's frames.
#include "tests/app/banc_fiche.hpp"

namespace test_fiche_orientations {

// Fills the dossier directly or through the card's form, runs frames, then compares what the
// window shows with what the dossier holds. The form's draft lives in the card's state and joins
// the dossier only when its add button is pressed, while an answer or a removal in the table acts
// on the stored record at once. Records built here keep the default type and no answer, which the
// table shows as "Pas encore".
Orientation orientation(uint32_t id, uint32_t personne, Date date, std::string partenaire = "") {
  Orientation o;
  o.id = id;
  o.personne = personne;
  o.date = date;
  o.partenaire = std::move(partenaire);
  return o;
}

// Table rows are keyed by orientation id and the form by person id. The form's two buttons sit
// outside its grid, so they need a path of their own.
class FicheOrientations : public BancFiche {
 protected:
  Chemin ligne(uint32_t id) const {
    return centre() / "orientations" / pid("personne-", ID) / "grille" / pid("ligne-", id);
  }
  Chemin formulaire() const { return centre() / "nouvelle-orientation" / pid("personne-", ID) / "grille"; }
  Chemin boutons() const { return centre() / "boutons-orientation"; }
};

TEST_F(FicheOrientations, NouvelleOrientation) {
  // All three belong to person 6, so the card shown has none. Id 7 sits in the middle: the next id
  // must be 8, the largest plus one, and not 3 (last plus one) or 4 (count plus one).
  appli.dossier.orientations = {orientation(1, 6, jour(2026, 1, 3)), orientation(7, 6, jour(2026, 1, 4)),
                                orientation(2, 6, jour(2026, 1, 5))};
  trame();
  EXPECT_TRUE(banc.affiche("Aucune orientation."));
  EXPECT_FALSE(banc.affiche("Prise en charge confirmée"));
  cliquer(centre() / "Ajouter une orientation");
  trame(2);
  ASSERT_TRUE(appli.etat_fiche.orientation);
  EXPECT_TRUE(banc.affiche("Date\t06/03/2026"));
  EXPECT_TRUE(banc.affiche("Orientation vers\tClub ou association partenaire"));
  EXPECT_TRUE(banc.affiche("Nom du club, de l'association\u2026"));
  EXPECT_FALSE(banc.affiche("dans le futur"));

  choisir(formulaire() / "orientation-type" / pid("personne-", ID) / "##type", 2, "Professionnel de santé");
  // The spaces at both ends, the no-break one included, are gone from the stored name. The
  // diagnosis warning does not block the save.
  saisir(formulaire() / "##partenaire", "  Dr Durand, né le 3 mai\u00A0 ");
  EXPECT_TRUE(banc.affiche("Ce texte semble contenir un diagnostic"));
  cliquer(formulaire() / "prise-en-charge" / "Oui");
  // One day after the 06/03/2026 the form opened with: enough for the warning, and still saved as
  // typed.
  retaper(formulaire() / "orientation-date" / static_cast<int>(ID) / "champ-date" / "##date", "07/03/2026");
  EXPECT_TRUE(banc.affiche("La date de l'orientation est dans le futur."));

  cliquer(boutons() / "Ajouter l'orientation");
  EXPECT_FALSE(appli.etat_fiche.orientation);
  ASSERT_EQ(appli.dossier.orientations.size(), 4u);
  const Orientation& o = appli.dossier.orientations.back();
  EXPECT_EQ(o.id, 8u);
  EXPECT_EQ(o.personne, ID);
  EXPECT_EQ(o.date, jour(2026, 3, 7));
  EXPECT_EQ(o.type_orientation, TypeOrientation::Professionnel);
  EXPECT_EQ(o.partenaire, "Dr Durand, né le 3 mai");
  EXPECT_EQ(o.retour, true);
  trame();
  EXPECT_TRUE(banc.affiche("07/03/2026\tProfessionnel de santé : Dr Durand, né le 3 mai\tOui\tRetirer"));
  EXPECT_TRUE(banc.affiche("Ajouter une orientation"));
}

TEST_F(FicheOrientations, AnnulerOuChangerDePersonneFermeLeFormulaire) {
  cliquer(centre() / "Ajouter une orientation");
  trame();
  saisir(formulaire() / "##partenaire", "Aviron");
  cliquer(boutons() / "Annuler");
  EXPECT_FALSE(appli.etat_fiche.orientation);
  EXPECT_TRUE(appli.dossier.orientations.empty());

  cliquer(centre() / "Ajouter une orientation");
  trame();
  saisir(formulaire() / "##partenaire", "Aviron");
  montrer(6);
  montrer(ID);
  EXPECT_FALSE(appli.etat_fiche.orientation);
  EXPECT_FALSE(banc.affiche("Aviron"));
}

TEST_F(FicheOrientations, TableauReponseEtRetrait) {
  // Stored out of order on purpose. The table sorts by date, then by id: 9 (10/01), then 3 and 5,
  // which share 01/02. Orientation 4 is another person's.
  appli.dossier.orientations = {orientation(5, ID, jour(2026, 2, 1), "Aviron"), orientation(3, ID, jour(2026, 2, 1)),
                                orientation(9, ID, jour(2026, 1, 10), "Gym"), orientation(4, 6, jour(2026, 1, 1))};
  trame();
  EXPECT_TRUE(banc.affiche("Date\tOrientation\tPrise en charge confirmée"));
  const std::string& t = banc.texte();
  const auto p9 = t.find("10/01/2026\tClub ou association partenaire : Gym\tPas encore");
  const auto p3 = t.find("01/02/2026\tClub ou association partenaire\tPas encore");
  const auto p5 = t.find("01/02/2026\tClub ou association partenaire : Aviron");
  // A text not found gives npos, the largest value, which would let a "less than" check pass.
  ASSERT_NE(p9, std::string::npos);
  ASSERT_NE(p3, std::string::npos);
  ASSERT_NE(p5, std::string::npos);
  EXPECT_LT(p9, p3);
  EXPECT_LT(p3, p5);

  const Chemin retour = ligne(3) / "retour" / "orientation-3" / "##retour";
  choisir(retour, std::nullopt, "Oui");
  // Index 1 is still id 3: sorting the table leaves the dossier's order alone.
  EXPECT_EQ(appli.dossier.orientations[1].retour, true);
  choisir(retour, std::nullopt, "Non");
  EXPECT_EQ(appli.dossier.orientations[1].retour, false);
  choisir(retour, std::nullopt, "Pas encore");
  // Tests that no answer is held; a stored "Non" would fail here.
  EXPECT_FALSE(appli.dossier.orientations[1].retour);

  cliquer(ligne(5) / "Retirer");
  ASSERT_EQ(appli.dossier.orientations.size(), 3u);
  EXPECT_EQ(appli.dossier.orientations[0].id, 3u);
  trame();
  EXPECT_FALSE(banc.affiche("Aviron"));
}

}  // namespace test_fiche_orientations
