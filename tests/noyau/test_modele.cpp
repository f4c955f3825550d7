/*
 * Pins the enum name lookups at compile time and the values a new, empty dossier and its records
 * start with. Changing a default in the model must be matched here.
 */
#include <gtest/gtest.h>

#include "noyau/modele.hpp"

namespace {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

static_assert(nom_variante(Mesure::TourTaille) == "tourTaille");
static_assert(variante_nommee<Financeur>("Region") == Financeur::Region);
// A name that matches no variant gives an empty result.
static_assert(!variante_nommee<Sexe>("homme"));
// Adding or removing a variant breaks the build here until the count is updated.
static_assert(toutes_variantes<Pathologie>().size() == 12);

TEST(Modele, DossierVideEtDefauts) {
  const Dossier v{};
  EXPECT_EQ(v.format, 1u);
  EXPECT_EQ(v.reglages.modele, ModeleParcours::Standard);
  EXPECT_FALSE(v.reglages.relances.m3);
  EXPECT_TRUE(v.reglages.relances.m6);
  EXPECT_TRUE(v.reglages.relances.m12);
  EXPECT_EQ(v.reglages.delai_bilan_initial_jours, 14u);
  EXPECT_EQ(v.reglages.duree_parcours_semaines, 12u);
  EXPECT_FALSE(v.reglages.seances_parcours);
  EXPECT_EQ(v.parametres.verrouillage_minutes, 10u);
  EXPECT_EQ(date_par_defaut(), d(2027, 1, 1));
  // A new person's intake date equals date_par_defaut().
  EXPECT_EQ(Personne{}.date_accueil, d(2027, 1, 1));
  EXPECT_TRUE(Programme{}.actif);
  EXPECT_EQ(Orientation{}.type_orientation, TypeOrientation::Club);
  EXPECT_EQ(Subvention{}.exercice, 2027);
  EXPECT_EQ(Prescripteur{}.profession, Profession::MedecinGeneraliste);
  EXPECT_TRUE(financeurs_vides(v.financeurs));
}

}  // namespace
