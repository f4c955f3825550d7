#include <gtest/gtest.h>

#include "noyau/noms.hpp"

namespace {

TEST(Noms, MinusculesSansAccents) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"ÀÁÂÄ àáâä Çç", "aaaa aaaa cc"},
      {"ÈÉÊË ÍÎÏ ÓÔÖ ÙÚÛÜ Ÿÿ", "eeee iii ooo uuuu yy"},
      {"ÃÅÆÌÐÑÒÕØÝÞ ãåæìðñòõøýþ Œœ", "ãåæìðñòõøýþ ãåæìðñòõøýþ œœ"},
      {"İ", "i\u0307"},
      {"ΟΔΟΣ", "οδος"},
      {"Ĉ ē", "ĉ ē"},  // outside the folded range
  };
  for (const Cas& c : cas) EXPECT_EQ(minuscules_sans_accents(c.texte), c.attendu) << c.texte;
}

TEST(Noms, NumeroFinal) {
  struct Cas {
    const char* code;
    std::optional<uint32_t> attendu;
  };
  const Cas cas[] = {
      {"B-0042", 42u},
      {"B-0042 \u00A0\t", 42u},
      {"B-0042x", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"0000", 0u},
      {"X4294967295", 4294967295u},
      {"X4294967296", std::nullopt},
      {"12345678901", std::nullopt},
      {"A000000000000000000007", 7u},
      {"B-12 3", 3u},
  };
  for (const Cas& c : cas) EXPECT_EQ(numero_final(c.code), c.attendu) << c.code;
}

TEST(Noms, NumeroSecu) {
  struct Cas {
    const char* texte;
    bool attendu;
  };
  const Cas cas[] = {
      {"185057800608491", true},
      {"Patient 1 85 05 78 006 084 91, suivi cardio.", true},
      {"1.85.05.78.006.084.91", true},
      {"1-85-05-78-006-084-91", true},
      {"n°2 69 09 75 123 456 95.", true},
      {"185057800608492", false},   // wrong key
      {"185057800608591", false},   // one digit changed
      {"0185057800608491", false},  // a digit before
      {"1850578006084910", false},  // a digit after
      {"18505780060849", false},    // cut short
      {"385057800608491", false},   // neither 1 nor 2 first
      {"x185057800608491y", true},
      {"é185057800608491é", true},
      {"1 85 05 2A 012 345 79", true},   // Corsica, key after the subtraction
      {"1 85 05 2a 012 345 79", true},
      {"1 85 05 2A 012 345 52", false},  // key computed without it
      {"1 85 05 2B 012 345 09", true},
      {"18505A7800608491", false},  // the letter only as the seventh character
      {"", false},
      {" 185057800608491", true},
      {"1 85 05 78 006 084 9\u00A01", false},  // a no-break space is no separator
  };
  for (const Cas& c : cas) EXPECT_EQ(contient_numero_secu(c.texte), c.attendu) << c.texte;
}

}  // namespace
