#include <gtest/gtest.h>

#include <string>

#include "noyau/reprise/normalisation.hpp"

namespace {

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

}  // namespace
