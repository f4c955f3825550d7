#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "noyau/reprise/normalisation.hpp"

namespace test_normalisation {

TEST(Normalisation, Normaliser) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"Date d'accueil", "date d accueil"},
      {"  Prénom (facultatif) ", "prenom facultatif"},
      {"Œdème", "oedeme"},
      {"Ex æquo", "ex aequo"},
      {"N°", "n"},
      {"SÉANCES_suivies", "seances suivies"},
      {"---", ""},
      {"", ""},
      {"ß", ""},               // no canonical decomposition: a separator
      {"Straße", "stra e"},
      {"Søren", "s ren"},
      {"\u0130stanbul", "istanbul"},  // "i" and a combining dot, which goes
      {"e\u0301te\u0301", "ete"},      // marks already decomposed
      {"x²", "x"},                     // compatibility forms are not decomposed
      {"\uFB01n", "n"},
      {"Ça\u00a0\u202fva", "ca va"},
      {"12,5 kg", "12 5 kg"},
      {"a\xFF" "b", "a b"},  // an ill-formed byte separates
  };
  for (const Cas& c : cas) EXPECT_EQ(normaliser(c.texte), c.attendu) << c.texte;
}

}  // namespace test_normalisation

namespace test_normalisation {

using Mots = std::vector<std::string>;

TEST(Normalisation, MotsSignificatifs) {
  struct Cas {
    const char* texte;
    Mots attendu;
  };
  const Cas cas[] = {
      {"Date de naissance", {"date", "naissance"}},
      {"Séances suivies", {"seance", "suivie"}},
      {"Pratique à 3 mois", {"pratique", "3", "moi"}},
      {"Nom d'usage", {"nom", "usage"}},
      {"Le la les", {}},
      {"THE End of AUX Unes", {"end", "une"}},  // "unes" is no filler word; its singular is kept
      {"date  date", {"date", "date"}},        // repeats stay
      {" -- ", {}},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(mots_significatifs(c.texte), c.attendu) << c.texte;
    // Walking the normalised text word by word gives the same words.
    const std::string normalise = normaliser(c.texte);
    Mots pas_a_pas;
    std::size_t position = 0;
    while (const auto mot = mot_suivant(normalise, position)) pas_a_pas.emplace_back(*mot);
    EXPECT_EQ(pas_a_pas, c.attendu) << c.texte;
  }
}

TEST(Normalisation, Singulier) {
  struct Cas {
    const char* mot;
    const char* attendu;
  };
  const Cas cas[] = {{"pts", "pts"},   {"ss", "ss"},       {"poids", "poid"}, {"mois", "moi"},
                     {"les", "les"},   {"ssss", "sss"},    {"date", "date"},  {"", ""}};
  for (const Cas& c : cas) EXPECT_EQ(singulier(c.mot), c.attendu) << c.mot;
}

TEST(Normalisation, Ressemblance) {
  struct Cas {
    Mots trouves;
    Mots connus;
    uint32_t attendu;
  };
  const Mots sept = {"a", "b", "c", "d", "e", "f", "g"};
  Mots vingt_trois = {"a"};
  for (int i = 1; i <= 22; ++i) vingt_trois.push_back("b" + std::to_string(i));
  const Cas cas[] = {
      {{"date", "naissance"}, {"date", "naissance"}, 100},
      {{"naissance", "date"}, {"date", "naissance"}, 90},  // same words, another order
      {{"date", "naissance", "enfant"}, {"date", "naissance"}, 82},
      {{"date", "naissance", "enfant", "de", "mon", "voisin"}, {"date", "naissance"}, 60},
      {{"date", "naissance", "1", "2", "3", "4", "5", "6"}, {"date", "naissance"}, 60},  // 42 raised to 60
      {{"naissance"}, {"date", "naissance"}, 70},
      {{"date"}, {"date", "premier", "contact"}, 60},
      {{"date"}, {"date", "premier", "contact", "avec", "kavel"}, 50},  // 40 raised to 50
      {{"date", "entree"}, {"date", "naissance"}, 20},
      {{"poid"}, {"taille"}, 0},
      {{}, {"date"}, 0},
      {{"date"}, {}, 0},
      {sept, {"a", "h"}, 8},          // 7.5 goes away from zero
      {vingt_trois, {"a", "h"}, 3},   // 2.5 too, not to the even 2
      {{"a", "x"}, {"a", "a", "b"}, 40},  // both known "a" count: 60 × 2 / 3
      {{"date"}, {"date", "date"}, 90},
  };
  for (const Cas& c : cas) EXPECT_EQ(ressemblance(c.trouves, c.connus), c.attendu) << c.attendu;
  // The found words come first: the score is not symmetric.
  EXPECT_EQ(ressemblance(Mots{"date", "naissance"}, Mots{"naissance"}), 82u);
  EXPECT_EQ(ressemblance(Mots{"naissance"}, Mots{"date", "naissance"}), 70u);
}

}  // namespace test_normalisation
