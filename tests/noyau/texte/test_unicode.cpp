#include <gtest/gtest.h>

#include <vector>

#include "noyau/texte/unicode.hpp"

namespace test_unicode {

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
      {"AB.Σ", "ab.ς"},                     // the same after a run of ASCII
      {"ΑΣ 1Σ ΒΣ", "ας 1σ βς"},             // each sigma judged by what precedes it
      {"ǅ ẞ Ω", "ǆ ß ω"},
      {"ß", "ß"},
      {"a\xFF" "b", "a\uFFFDb"},  // an ill-formed byte
      {"", ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(minuscules(c.texte), c.attendu) << c.texte;
}

TEST(Unicode, MinusculeInitiale) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"Parcours Terminé", "parcours Terminé"},  // the first character only
      {"Équilibre", "équilibre"},
      {"\u0130le", "i\u0307le"},  // a mapping of two characters
      {"ΣΑ", "σΑ"},
      {"déjà", "déjà"},
      {"", ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(minuscule_initiale(c.texte), c.attendu) << c.texte;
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

// Exactly the 25 code points of the White_Space property: the zero-width space, the byte-order
// mark and the Mongolian vowel separator are not white space, and trimming keeps them.
TEST(Unicode, EspacesBlancs) {
  std::vector<char32_t> espaces;
  for (char32_t c = 0; c <= 0x10FFFF; ++c)
    if (est_espace_blanc(c)) espaces.push_back(c);
  const std::vector<char32_t> attendus = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                          0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                          0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  EXPECT_EQ(espaces, attendus);
  EXPECT_EQ(sans_espaces_autour("\u3000\u00A0 Anne\u202F\u2029\t"), "Anne");
  EXPECT_EQ(sans_espaces_autour("\u200BAnne\uFEFF"), "\u200BAnne\uFEFF");
  EXPECT_EQ(sans_espaces_autour("\u180E"), "\u180E");
  EXPECT_EQ(sans_espaces_autour(" \t "), "");
}

}  // namespace test_unicode
