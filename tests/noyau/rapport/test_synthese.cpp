#include <gtest/gtest.h>

#include <string>

#include "noyau/rapport/synthese.hpp"

namespace {

TEST(ChampCsv, GuillemetsQuandUnLecteurCouperaitLeChamp) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"Maison Sport-Santé", "Maison Sport-Santé"},
      {"", ""},
      {"A, B", "A, B"},
      {"A;B", "\"A;B\""},
      {"dit \"Kavel\"; Nord", "\"dit \"\"Kavel\"\"; Nord\""},
      {"ligne\nsuite", "\"ligne\nsuite\""},
      // A lone carriage return ends a row for common readers.
      {"ligne\rsuite", "\"ligne\rsuite\""},
  };
  for (const Cas& c : cas) EXPECT_EQ(champ_csv(c.texte), c.attendu) << c.texte;
}

}  // namespace
