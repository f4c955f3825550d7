/*
 * Checks the health measures: their description table and plausible ranges, the sequence of
 * measures shown as results, the changes between two assessments, and the body mass index. Height
 * runs through these tests as the exception: it is left out of the results and the changes, yet it
 * keeps its own threshold and feeds the index. The helpers avec and evolutions build an assessment
 * from its values and gather the changes into a vector.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ranges>
#include <vector>

#include "noyau/modele/modele.hpp"

namespace test_modele_mesures {

// Both sequences work with the standard range algorithms, not only with range-for.
static_assert(std::ranges::input_range<MesuresResultats>);
static_assert(std::ranges::input_range<EvolutionsMesures>);

// Only the values are set; the other fields keep their defaults, since the comparisons here depend
// on the values alone.
Bilan avec(std::initializer_list<Valeurs::value_type> valeurs) {
  Bilan b;
  b.valeurs = valeurs;
  return b;
}

// Copying into a vector gives the tests a size and an index, and lets them pass temporary
// assessments.
std::vector<EvolutionMesure> evolutions(const Bilan& a, const Bilan& b) {
  std::vector<EvolutionMesure> v;
  for (const EvolutionMesure& e : evolutions_mesures(a, b)) v.push_back(e);
  return v;
}

TEST(Mesures, TableEtPlausibilite) {
  EXPECT_EQ(description_mesure(Mesure::Equilibre).libelle, "Équilibre unipodal (s)");
  EXPECT_EQ(description_mesure(Mesure::Taille).aide, "Taille en centimètres (sert au calcul de l'IMC).");
  EXPECT_EQ(description_mesure(Mesure::Activite).unite, "min/sem.");
  EXPECT_EQ(description_mesure(Mesure::Poids).valeur_indicative, "82,5");
  EXPECT_TRUE(description_mesure(Mesure::Taille).hors_resultats);
  // The threshold is in the measure's own unit, here centimetres, not a percentage.
  EXPECT_EQ(description_mesure(Mesure::Taille).seuil_absolu, 5.0);

  struct Cas {
    Mesure mesure;
    double valeur;
    bool plausible;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Limits are inclusive: a weight of 25 or 300 passes and 24.999 does not. NaN and infinity are
  // rejected whatever the measure's range.
  const Cas cas[] = {
      {Mesure::AssisDebout, 60, true},      {Mesure::AssisDebout, 60.5, false},
      {Mesure::AssisDebout, 61, false},     {Mesure::AssisDebout, 0, true},
      {Mesure::RicciGagnon, 12.5, false},   {Mesure::Poids, 25, true},
      {Mesure::Poids, 24.999, false},       {Mesure::Poids, 300, true},
      {Mesure::TempsAssis, 23.5, true},     {Mesure::Marche6, -0.1, false},
      {Mesure::Poids, nan, false},          {Mesure::Activite, std::numeric_limits<double>::infinity(), false},
  };
  for (const Cas& c : cas) EXPECT_EQ(valeur_plausible(c.mesure, c.valeur), c.plausible) << c.valeur;
}

TEST(Mesures, ResultatsSansLaTaille) {
  std::vector<std::string> noms;
  std::vector<std::string_view> codes;
  for (const MesureIndicateur& m : mesures_resultats()) {
    noms.push_back(m.nom);
    codes.push_back(m.code);
  }
  // Names come without the unit that the label carries: "Équilibre unipodal (s)" appears here as
  // "Équilibre unipodal".
  const std::vector<std::string> attendus = {"Poids", "Tour de taille", "Test de marche 6 min",
                                             "Assis-debout 30 s", "Équilibre unipodal", "Force de préhension",
                                             "Score Ricci-Gagnon", "Activité physique", "Temps assis"};
  EXPECT_EQ(noms, attendus);
  EXPECT_EQ(codes.front(), "poids");
  EXPECT_EQ(codes.back(), "tempsAssis");

  // A list of the caller's own, in its own order; the accessor reads the first map only.
  const Mesure liste[] = {Mesure::Taille, Mesure::TempsAssis, Mesure::Taille, Mesure::Poids};
  std::vector<MesureIndicateur> entrees;
  for (MesureIndicateur m : mesures_resultats(liste)) entrees.push_back(std::move(m));
  ASSERT_EQ(entrees.size(), 2u);
  EXPECT_EQ(entrees[0].code, "tempsAssis");
  EXPECT_EQ(entrees[0].sens, SensProgres::Baisse);
  EXPECT_EQ(entrees[0].unite, "h/j");
  const Valeurs a = {{Mesure::Poids, 80.0}};
  const Valeurs b = {{Mesure::TempsAssis, 7.0}};
  EXPECT_EQ(entrees[1].valeur(a, b), 80.0);
  // The value exists only in the second map, so the result is empty; the next check swaps the maps
  // and finds 7.
  EXPECT_FALSE(entrees[0].valeur(a, b));
  EXPECT_EQ(valeur_de_mesure(Mesure::TempsAssis)(b, a), 7.0);

  // When every entry is skipped, begin must already have moved on to the end.
  const Mesure rien[] = {Mesure::Taille};
  EXPECT_TRUE(mesures_resultats(rien).begin() == mesures_resultats(rien).end());
}

// The direction depends on the measure: a smaller waist or less sitting is progress, a longer walk
// is progress, and weight is neutral either way. Tiny differences count as no change.
TEST(Mesures, Evolutions) {
  struct Cas {
    const char* nom;
    Mesure mesure;
    double avant, apres;
    SensEvolution sens;
    bool inhabituelle;
  };
  using S = SensEvolution;
  // Weight from 80 to 101 is 21/80 = 26.25 % and unusual, while 80 to 100 is exactly 25 % and is
  // not: the limit itself is still accepted. Starting from 0 no percentage exists, so nothing is
  // flagged, but the direction is still given.
  const Cas cas[] = {
      {"poids +26,25 %", Mesure::Poids, 80, 101, S::Neutre, true},
      {"poids +25 % juste", Mesure::Poids, 80, 100, S::Neutre, false},
      {"tour -31 %", Mesure::TourTaille, 100, 69, S::Progres, true},
      {"tour +31 %", Mesure::TourTaille, 100, 131, S::Recul, true},
      {"tour stable", Mesure::TourTaille, 100, 100, S::Neutre, false},
      {"tour depuis 0", Mesure::TourTaille, 0, 90, S::Recul, false},
      {"temps assis", Mesure::TempsAssis, 2, 12, S::Recul, false},
      {"marche quasi égale", Mesure::Marche6, 300, 300.0000000001, S::Neutre, false},
      {"marche depuis 0", Mesure::Marche6, 0, 400, S::Progres, false},
      {"équilibre en baisse", Mesure::Equilibre, 20, 10, S::Recul, false},
  };
  for (const Cas& c : cas) {
    const auto v = evolutions(avec({{c.mesure, c.avant}}), avec({{c.mesure, c.apres}}));
    // The loop reads v[0] next, so a wrong size has to stop the test here.
    ASSERT_EQ(v.size(), 1u) << c.nom;
    EXPECT_EQ(v[0].mesure, c.mesure) << c.nom;
    EXPECT_EQ(v[0].sens, c.sens) << c.nom;
    EXPECT_EQ(v[0].inhabituelle, c.inhabituelle) << c.nom;
    EXPECT_DOUBLE_EQ(v[0].ecart, c.apres - c.avant) << c.nom;
  }
  // The height is never in the sequence; measures missing on one side give nothing.
  const auto v = evolutions(avec({{Mesure::Poids, 80}, {Mesure::Taille, 170}, {Mesure::Marche6, 300}}),
                            avec({{Mesure::Poids, 101}, {Mesure::Taille, 150}, {Mesure::Activite, 60}}));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].mesure, Mesure::Poids);
  EXPECT_EQ(v[0].ecart, 21);
  EXPECT_TRUE(evolutions(avec({{Mesure::Poids, 80}}), avec({{Mesure::Marche6, 80}})).empty());
  // The height's own absolute threshold still serves the checks.
  EXPECT_TRUE(variation_inhabituelle(Mesure::Taille, 170, 164));
  // A change of exactly 5 cm stays within the limit; 170 to 164 is 6 cm and exceeds it.
  EXPECT_FALSE(variation_inhabituelle(Mesure::Taille, 170, 165));
}

// The index is the weight divided by the squared height in metres: 81 / (1.80 × 1.80) = 25. The
// assessment's own height is used when it is positive, otherwise the caller's.
TEST(Mesures, IndiceMasseCorporelle) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Cas {
    const char* nom;
    Valeurs valeurs;
    std::optional<double> taille_appelant;
    std::optional<double> attendu;
  };
  // Squaring would hide a negative sign, and -180 would also give 25, so heights must be tested
  // before the division. With 1e-300 the square underflows to zero and the quotient would be
  // infinite, so there is no index.
  const Cas cas[] = {
      {"poids et taille", {{Mesure::Poids, 81}, {Mesure::Taille, 180}}, std::nullopt, 25.0},
      {"taille de l'appelant", {{Mesure::Poids, 81}}, 180.0, 25.0},
      {"la taille propre prime", {{Mesure::Poids, 81}, {Mesure::Taille, 180}}, 90.0, 25.0},
      {"sans poids", {{Mesure::Taille, 180}}, 180.0, std::nullopt},
      {"sans taille", {{Mesure::Poids, 81}}, std::nullopt, std::nullopt},
      {"taille propre nulle: celle de l'appelant", {{Mesure::Poids, 81}, {Mesure::Taille, 0}}, 180.0, 25.0},
      {"tailles nulles", {{Mesure::Poids, 81}, {Mesure::Taille, 0}}, 0.0, std::nullopt},
      {"tailles négatives", {{Mesure::Poids, 81}, {Mesure::Taille, -180}}, -180.0, std::nullopt},
      {"taille NaN", {{Mesure::Poids, 81}}, nan, std::nullopt},
      {"taille infime", {{Mesure::Poids, 81}, {Mesure::Taille, 1e-300}}, std::nullopt, std::nullopt},
  };
  for (const Cas& c : cas) {
    const auto imc = indice_masse_corporelle(c.valeurs, c.taille_appelant);
    // Once both sides agree on having a value, the expected one can be dereferenced below.
    ASSERT_EQ(imc.has_value(), c.attendu.has_value()) << c.nom;
    if (imc) {
      // 1.8 has no exact binary form, hence a small tolerance instead of strict equality.
      EXPECT_NEAR(*imc, *c.attendu, 1e-12) << c.nom;
    }
  }
}

}  // namespace test_modele_mesures
