#include <gtest/gtest.h>

#include <string>

#include "noyau/documents/noms_fichiers.hpp"

namespace test_noms_fichiers {

TEST(NomsFichiers, SegmentsDeNomDeFichier) {
  const std::string lettres59(59, 'a');
  struct Cas {
    std::string texte;
    std::string nom;
    std::string slug;
  };
  const Cas cas[] = {
      {"Séance n°3 : Équilibre", "seance-n-3-equilibre", "seance-n-3-equilibre"},
      {"  --  - ", "kavel", "kavel"},
      {"", "kavel", "kavel"},
      // The fold keeps œ, ñ, ø…: they count as other characters.
      {"Œuvre", "uvre", "uvre"},
      {"Niño & Søren", "ni-o-s-ren", "ni-o-s-ren"},
      {"MARCHE ACTIVE 2026", "marche-active-2026", "marche-active-2026"},
      {"Ça, c'est l'été !", "ca-c-est-l-ete", "ca-c-est-l-ete"},
      // A cut on the separator: only the slug drops it.
      {lettres59 + " suite", lettres59 + "-", lettres59},
      {std::string(70, 'b'), std::string(60, 'b'), std::string(60, 'b')},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(nom_fichier(c.texte), c.nom) << c.texte;
    EXPECT_EQ(slug_fichier(c.texte), c.slug) << c.texte;
  }
}

}  // namespace test_noms_fichiers
