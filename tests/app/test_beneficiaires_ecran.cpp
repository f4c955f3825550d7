// The beneficiaries list drawn in the application: texts of an empty list, the filter and the
// search taking effect, the cells, and the two ways out of the list.
#include <gtest/gtest.h>

#include "app/ecrans/beneficiaires.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_beneficiaires_ecran {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

Personne personne(uint32_t id, std::string prenom, std::string nom) {
  Personne p;
  p.id = id;
  p.code = "B-000" + std::to_string(id);
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.date_accueil = d(2026, 1, 5);
  return p;
}

class ListeBeneficiaires : public BancEcrans {
 protected:
  void installer(Dossier dossier) {
    // The dossier opened before is closed first: its lock's handle would keep Windows from
    // replacing the file.
    fermer_dossier(appli);
    const fs::path p = racine / "Centre.kvld";
    poser_dossier(p, dossier, cle_essai("code-du-centre"));
    ouvrir(p, "code-du-centre");
    appli.ecran = Ecran::Beneficiaires;
    trame();
  }
};

TEST_F(ListeBeneficiaires, ListesVides) {
  installer(Dossier{});
  EXPECT_TRUE(banc.affiche("Aucune personne enregistrée pour le moment."));
  EXPECT_TRUE(banc.affiche("0 personne(s)"));

  Dossier tous_sortis;
  tous_sortis.personnes = {personne(1, "Jeanne", "Martin")};
  tous_sortis.personnes[0].date_sortie = d(2026, 2, 1);
  installer(tous_sortis);
  EXPECT_TRUE(banc.affiche("Aucune personne ne correspond."));
  EXPECT_FALSE(banc.affiche("Jeanne Martin"));
}

TEST_F(ListeBeneficiaires, FiltreRechercheEtCellules) {
  Dossier dossier;
  dossier.personnes = {personne(1, "Jeanne", "Martin"), personne(2, "Paul", "Durand"), personne(3, "Léa", "Dupont")};
  dossier.personnes[0].naissance = Naissance::annee_seule(1957);
  dossier.personnes[1].date_sortie = appli.aujourdhui;  // left today
  dossier.inscriptions.push_back(Inscription{1, 1, 7, d(2026, 1, 5), {}, {}});
  for (uint32_t i = 0; i < 3; ++i) {
    dossier.seances.push_back(Seance{i + 1, 7, d(2026, 2, 2 + i), i < 2 ? std::vector<uint32_t>{1} : std::vector<uint32_t>{}});
  }
  dossier.bilans.push_back(Bilan{4, 3, TypeBilan::Initial, d(2026, 1, 20), "", {}});
  installer(dossier);

  // In the pathway by default, in name order; the person who left today is not listed.
  EXPECT_TRUE(banc.affiche("2 personne(s)"));
  const std::string& t = banc.texte();
  EXPECT_LT(t.find("Léa Dupont"), t.find("Jeanne Martin")) << t;
  EXPECT_FALSE(banc.affiche("Paul Durand"));
  EXPECT_TRUE(banc.affiche("69"));                       // 2026 − 1957
  EXPECT_TRUE(banc.affiche("67\u00A0%"));                // 2 sessions attended of 3
  EXPECT_TRUE(banc.affiche("Initial · 20/01/2026"));
  EXPECT_TRUE(banc.affiche("aucun"));

  // The filter takes effect from the next frame.
  cliquer(centre() / "Parcours terminé");
  EXPECT_EQ(appli.filtre_beneficiaires, FiltreBeneficiaires::ParcoursTermine);
  trame();
  EXPECT_TRUE(banc.affiche("Paul Durand"));
  EXPECT_TRUE(banc.affiche("Sortie le 06/03/2026"));
  EXPECT_TRUE(banc.affiche("1 personne(s)"));

  cliquer(centre() / "Tous");
  saisir(centre() / "##recherche-beneficiaires", " DUP ");
  trame();
  EXPECT_EQ(appli.recherche_beneficiaires, " DUP ");
  EXPECT_TRUE(banc.affiche("1 personne(s)"));
  EXPECT_TRUE(banc.affiche("Léa Dupont"));
  EXPECT_FALSE(banc.affiche("Jeanne Martin"));
}

TEST_F(ListeBeneficiaires, VersLaFicheOuUneNouvellePersonne) {
  Dossier dossier;
  dossier.personnes = {personne(4, "Jeanne", "Martin"), personne(9, "Léa", "Dupont")};
  installer(dossier);
  cliquer(zone(centre(), "zone-personnes") / "grille-personnes" / "saisi-4");
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  EXPECT_EQ(appli.personne_choisie, 4u);

  appli.ecran = Ecran::Beneficiaires;
  trame();
  cliquer(centre() / "Ajouter une personne");
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  ASSERT_TRUE(appli.personne_nouvelle);
  EXPECT_EQ(appli.personne_nouvelle->code, "B-0010");
  EXPECT_EQ(appli.personne_nouvelle->date_accueil, appli.aujourdhui);
}

}  // namespace test_beneficiaires_ecran

namespace test_beneficiaires_ecran {

TEST_F(ListeBeneficiaires, NomsSaisisEntiersEtDistincts) {
  // Two persons with the same typed name, "##" included: both names are drawn whole, and a
  // click on the second row opens the second person (codes order them).
  Dossier dossier;
  dossier.personnes = {personne(8, "Zoé##1", "Martin"), personne(3, "Zoé##1", "Martin")};
  installer(dossier);
  trame();
  EXPECT_TRUE(banc.rectangle_du_texte("Zoé##1 Martin", 1)) << banc.texte();
  cliquer_sur("Zoé##1 Martin", 1);
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  EXPECT_EQ(appli.personne_choisie, 8u);
}

TEST_F(ListeBeneficiaires, ALaLargeurMinimaleRienNeDebordeSurLaColonneSuivante) {
  Dossier dossier;
  dossier.personnes = {personne(1, "Anne-Sophie", "de La Tour d'Auvergne-Lauraguais de Saint-Aubin")};
  dossier.bilans.push_back(Bilan{4, 1, TypeBilan::Intermediaire, d(2026, 2, 20), "", {}});
  banc.redimensionner(ImVec2(980.f, 3200.f));
  installer(dossier);
  trame();
  // The long name ends with "…" within its column and shows whole on hover.
  const std::string entier = "Anne-Sophie de La Tour d'Auvergne-Lauraguais de Saint-Aubin";
  EXPECT_FALSE(banc.affiche(entier));
  // Each text ends before the next column's begins (a gap, read back as a tab): the grid
  // scrolls sideways instead of squeezing them.
  EXPECT_TRUE(banc.affiche("…\tB-0001")) << banc.texte();
  EXPECT_TRUE(banc.affiche("05/01/2026\tIntermédiaire · 20/02/2026")) << banc.texte();
  const auto nom = banc.rectangle_du_texte("Anne-Sophie");
  ASSERT_TRUE(nom);
  banc.deplacer_souris(nom->GetCenter());
  trame(2);
  EXPECT_TRUE(banc.affiche(entier)) << banc.texte();
}

}  // namespace test_beneficiaires_ecran
