#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "noyau/rapport/preparation.hpp"
#include "tests/noyau/rapport/dossier_essai.hpp"

namespace test_preparation {

using namespace dossier_essai;

// Persons received in 2023 and 2025, one of them with a date of birth in the future (an
// error of the pass); today is in 2026.
Dossier dossier_trois_annees() {
  Dossier dos;
  dos.personnes = {personne(1, d(2023, 3, 1)), personne(2, d(2025, 4, 2)), personne(3, d(2025, 9, 9))};
  dos.personnes[2].naissance = Naissance::complete(d(2030, 1, 1));
  dos.bilans = {bilan(2, TypeBilan::Initial, d(2025, 4, 20))};
  return dos;
}

TEST(PreparerRapport, AnneeRetenueEtResultatsDeLaPasse) {
  const Dossier dos = dossier_trois_annees();
  const Date aujourdhui = d(2026, 5, 4);
  struct Cas {
    std::optional<int32_t> choisie;
    int32_t retenue;
    uint64_t nouveaux;
  };
  // A chosen year is kept only when it has data; otherwise the previous year, which has some.
  const Cas cas[] = {{std::nullopt, 2025, 2}, {2023, 2023, 1}, {2026, 2026, 0}, {2024, 2025, 2}, {1990, 2025, 2}};
  for (const Cas& c : cas) {
    const RapportCalcule r = preparer_rapport(dos, c.choisie, aujourdhui);
    EXPECT_EQ(r.indicateurs.annee, c.retenue) << c.choisie.value_or(0);
    EXPECT_EQ(r.indicateurs.nouveaux, c.nouveaux) << c.choisie.value_or(0);
    EXPECT_EQ(r.annees, (std::vector<int32_t>{2023, 2025, 2026}));
    EXPECT_EQ(r.annee_par_defaut, 2025);
    EXPECT_EQ(r.nombre_lignes, 4u);
    EXPECT_FALSE(r.anomalies.empty());
  }
}

TEST(PreparerRapport, DossierVideAnneeCourante) {
  const RapportCalcule r = preparer_rapport(Dossier{}, std::nullopt, d(2026, 5, 4));
  EXPECT_EQ(r.annees, (std::vector<int32_t>{2026}));
  EXPECT_EQ(r.indicateurs.annee, 2026);
  EXPECT_EQ(r.nombre_lignes, 0u);
  EXPECT_TRUE(r.anomalies.empty());
}

TEST(EnteteRapport, CopiesDeLaStructureEtDesFaitsMarquantsDeLAnnee) {
  Dossier dos;
  dos.structure = Structure{" Kavel Nord ", "Lyon", "Jo", "1 rue", "01", "a@b.fr"};
  dos.faits_marquants = {{2025, "Fête du sport"}, {2026, "Nouveau créneau"}};
  const EnteteRapport e = entete_rapport(dos, 2025, d(2026, 5, 4));
  // Copied as stored: the report trims what it prints.
  EXPECT_EQ(e.nom, " Kavel Nord ");
  EXPECT_EQ(e.commune, "Lyon");
  EXPECT_EQ(e.redacteur, "Jo");
  EXPECT_EQ(e.faits_marquants, "Fête du sport");
  EXPECT_EQ(e.date_generation, d(2026, 5, 4));
  EXPECT_EQ(entete_rapport(dos, 2024, d(2026, 5, 4)).faits_marquants, "");
}

}  // namespace test_preparation
