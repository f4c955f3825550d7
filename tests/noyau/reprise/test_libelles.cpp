#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "noyau/reprise/libelles.hpp"
#include "noyau/texte/unicode.hpp"

namespace test_libelles {

TEST(Libelles, CasseEtEspacesSeulement) {
  EXPECT_EQ(lire_sexe(" femme \t"), Sexe::Femme);
  EXPECT_EQ(lire_sexe("NON PRÉCISÉ"), Sexe::NonPrecise);
  EXPECT_EQ(lire_sexe("Non precise"), std::nullopt);  // no accent forgiven
  EXPECT_EQ(lire_type_bilan("intermédiaire"), TypeBilan::Intermediaire);
  EXPECT_EQ(lire_type_bilan("INTERMÉDIAIRE"), TypeBilan::Intermediaire);
  EXPECT_EQ(lire_type_bilan("Intermediaire"), std::nullopt);
  EXPECT_EQ(lire_reponse("\u00a0Oui\u202f"), Reponse::Oui);  // no-break spaces trimmed
  EXPECT_EQ(lire_reponse("non joignable"), Reponse::NonJoignable);
  EXPECT_EQ(lire_reponse("Non  joignable"), std::nullopt);  // inner blanks are not collapsed
  EXPECT_EQ(lire_reponse("No n"), std::nullopt);
  EXPECT_EQ(lire_type_orientation("programme de la kavel"), TypeOrientation::Programme);
  EXPECT_EQ(lire_motif_sortie("DÉMÉNAGEMENT"), MotifSortie::Demenagement);
  EXPECT_EQ(lire_sexe(""), std::nullopt);
  EXPECT_EQ(lire_sexe(" \u3000 "), std::nullopt);
  EXPECT_EQ(lire_sexe("F"), std::nullopt);  // synonyms are the callers' business
}

// "Autre" is a value of two enumerations; "Autre structure" of a third only.
TEST(Libelles, AutreParEnumeration) {
  EXPECT_EQ(lire_origine("Autre"), Origine::Autre);
  EXPECT_EQ(lire_motif_sortie("autre"), MotifSortie::Autre);
  EXPECT_EQ(lire_type_orientation("Autre"), std::nullopt);
  EXPECT_EQ(lire_type_orientation("AUTRE STRUCTURE"), TypeOrientation::AutreStructure);
  EXPECT_EQ(lire_origine("Autre structure"), std::nullopt);
  EXPECT_EQ(lire_motif_sortie("Autre structure"), std::nullopt);
}

// Every label of every enumeration reads back as its own value, in capitals too.
TEST(Libelles, ChaqueLibelleRelu) {
  for (const Sexe v : toutes_variantes<Sexe>()) EXPECT_EQ(lire_sexe(majuscules(libelle_sexe(v))), v);
  for (const Origine v : toutes_variantes<Origine>()) EXPECT_EQ(lire_origine(majuscules(libelle_origine(v))), v);
  for (const MotifSortie v : toutes_variantes<MotifSortie>())
    EXPECT_EQ(lire_motif_sortie(majuscules(libelle_motif_sortie(v))), v);
  for (const TypeBilan v : toutes_variantes<TypeBilan>())
    EXPECT_EQ(lire_type_bilan(majuscules(libelle_type_bilan(v))), v);
  for (const TypeOrientation v : toutes_variantes<TypeOrientation>())
    EXPECT_EQ(lire_type_orientation(majuscules(libelle_type_orientation(v))), v);
  for (const Reponse v : toutes_variantes<Reponse>()) EXPECT_EQ(lire_reponse(majuscules(libelle_reponse(v))), v);
}

// Full lower-casing on both sides, not folding: a capital sigma ending the text becomes the
// final sigma, which a medial sigma does not equal.
TEST(Libelles, SigmaFinal) {
  EXPECT_TRUE(est_libelle("ΟΔΟΣ\u00a0", "Οδος"));
  EXPECT_FALSE(est_libelle("ΟΔΟΣ", "οδοσ"));
  EXPECT_FALSE(est_libelle("  ", ""));
}

TEST(Libelles, RelanceWeb) {
  std::vector<std::string> avertissements;
  EXPECT_EQ(lire_relance_web(std::nullopt, "relance à 3 mois", "B-0001", avertissements), std::nullopt);
  EXPECT_EQ(lire_relance_web(" \u00a0", "relance à 3 mois", "B-0001", avertissements), std::nullopt);
  EXPECT_TRUE(avertissements.empty());
  EXPECT_EQ(lire_relance_web("oui", "relance à 3 mois", "B-0001", avertissements), Reponse::Oui);
  EXPECT_TRUE(avertissements.empty());
  EXPECT_EQ(lire_relance_web("\u00a0Peut-être ", "relance à 6 mois", "B-0012", avertissements), std::nullopt);
  ASSERT_EQ(avertissements.size(), 1u);
  EXPECT_EQ(avertissements[0], "B-0012 : relance à 6 mois « Peut-être » inconnu(e), laissé(e) vide.");
  // A social-security number typed in the field is never shown: the field is named alone.
  EXPECT_EQ(lire_relance_web(" 1 85 05 78 006 084 91", "relance à 12 mois", "B-0012", avertissements), std::nullopt);
  ASSERT_EQ(avertissements.size(), 2u);
  EXPECT_EQ(avertissements[1], "B-0012 : relance à 12 mois inconnu(e), laissé(e) vide.");
}

}  // namespace test_libelles
