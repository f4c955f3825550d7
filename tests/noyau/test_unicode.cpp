#include <gtest/gtest.h>

#include "noyau/unicode.hpp"

namespace {

TEST(Unicode, Minuscules) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"ÉLODIE Dupont", "élodie dupont"},
      {"\u0130stanbul", "i\u0307stanbul"},  // full mapping, two characters
      {"ΟΔΟΣ", "οδος"},                     // final sigma at the end of a word
      {"ΟΔΟΣ ΣΑ", "οδος σα"},               // and only there
      {"Σ", "σ"},                           // nothing cased before it
      {"ΑΣ.", "ας."},                       // a case-ignorable character after it
      {"ΑΣ'Α", "ασ'α"},                     // a cased letter after the ignorable one
      {"Α'Σ", "α'ς"},                       // an ignorable one between the letter and it
      {"ǅ ẞ Ω", "ǆ ß ω"},
      {"ß", "ß"},
      {"a\xFF" "b", "a\uFFFDb"},  // an ill-formed byte
      {"", ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(minuscules(c.texte), c.attendu) << c.texte;
}

TEST(Unicode, Majuscules) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"b-0013", "B-0013"},
      {"straße", "STRASSE"},  // not the capital sharp s
      {"ﬁn", "FIN"},
      {"ŉ", "ʼN"},
      {"ǆ ǅ", "Ǆ Ǆ"},
      {"é ÿ œ", "É Ÿ Œ"},
      {"ΐ", "\u0399\u0308\u0301"},
  };
  for (const Cas& c : cas) EXPECT_EQ(majuscules(c.texte), c.attendu) << c.texte;
}

TEST(Unicode, Proprietes) {
  EXPECT_TRUE(est_casse(U'a'));
  EXPECT_TRUE(est_casse(U'Σ'));
  EXPECT_TRUE(est_casse(0x0345));  // cased and case-ignorable at once
  EXPECT_TRUE(est_ignore_casse(0x0345));
  EXPECT_FALSE(est_casse(U'1'));
  EXPECT_TRUE(est_ignore_casse(U'\''));
  EXPECT_TRUE(est_ignore_casse(0x0301));
  EXPECT_FALSE(est_ignore_casse(U' '));
}

}  // namespace
