#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <limits>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/mesures.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/fichier/sauvegarde.hpp"

namespace test_format {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// Writes U+202F as "_" and U+2212 as "~" so that a failing case reads plainly; the bytes
// themselves are checked in Caracteres.
std::string lisible(std::string s) {
  for (const auto& [de, vers] : {std::pair<std::string, std::string>{"\u202F", "_"}, {"\u2212", "~"}}) {
    for (std::size_t i = s.find(de); i != std::string::npos; i = s.find(de, i)) s.replace(i, de.size(), vers);
  }
  return s;
}

TEST(Format, Caracteres) {
  EXPECT_EQ(format_nombre(1234.5, 2, 0), "1\xE2\x80\xAF" "234,5");
  EXPECT_EQ(format_variation(-3, 0), "\xE2\x88\x92" "3");
  EXPECT_EQ(format_mesure(-1.5), "\xE2\x88\x92" "1,5");
  EXPECT_EQ(format_nombre(NAN, 2, 0), "\xE2\x80\x94");
  EXPECT_EQ(format_pourcentage(1, 3), "33 %");  // an ordinary space before the sign
}

TEST(Format, ArrondirDecimales) {
  struct Cas {
    const char *i, *f;
    uint32_t n;
    const char *ri, *rf;
  };
  const Cas cas[] = {
      {"9", "96", 1, "10", "0"},  {"0", "5", 0, "1", ""},  {"2", "449", 1, "2", "4"},
      {"99", "95", 1, "100", "0"}, {"1", "2", 3, "1", "2"}, {"0", "", 0, "0", ""},
      {"0", "0049999", 2, "0", "00"},
  };
  for (const Cas& c : cas) {
    const ChiffresDecimaux r = arrondir_decimales(c.i, c.f, c.n);
    EXPECT_EQ(r.entiers, c.ri) << c.i << "." << c.f;
    EXPECT_EQ(r.decimales, c.rf) << c.i << "." << c.f;
  }
  EXPECT_DEATH((void)arrondir_decimales("1", "2x", 0), "chiffres ASCII");
}

// Half up on the shortest decimal text of the double.
TEST(Format, Nombre) {
  struct Cas {
    double x;
    uint32_t max, min;
    const char* texte;
  };
  const Cas cas[] = {
      {1234.5, 2, 0, "1_234,5"},
      {1234567.891, 2, 0, "1_234_567,89"},
      {0.125, 2, 0, "0,13"},
      {1.999, 2, 0, "2"},
      {12, 1, 1, "12,0"},
      {9.96, 1, 1, "10,0"},
      {999.5, 0, 0, "1_000"},
      {-1234.5, 0, 0, "-1_235"},
      {-0.004, 0, 0, "-0"},
      {-0.0, 0, 0, "0"},
      {1e-7, 2, 0, "0"},
      {0.5, 0, 0, "1"},
      {1.5, 0, 0, "2"},
      {2.5, 0, 0, "3"},
      {2.675, 2, 0, "2,68"},
      {0.35, 1, 0, "0,4"},
      {0.15, 1, 0, "0,2"},
      {999.96, 1, 1, "1_000,0"},
      {1e16, 0, 0, "10_000_000_000_000_000"},
      {1e21, 0, 0, "1_000_000_000_000_000_000_000"},
      // From 2^53 on, the shortest digits padded with zeros, not the exact binary value.
      {1e23, 0, 0, "100_000_000_000_000_000_000_000"},
      {1152921504606846976.0, 0, 0, "1_152_921_504_606_847_000"},  // 2^60
      {0.1, 20, 0, "0,1"},
      {0.1 + 0.2, 20, 0, "0,30000000000000004"},
      {100, 2, 0, "100"},
      {1500, 2, 0, "1_500"},
      {std::numeric_limits<double>::infinity(), 0, 0, "\u2014"},
  };
  for (const Cas& c : cas) EXPECT_EQ(lisible(format_nombre(c.x, c.max, c.min)), c.texte) << c.x;
  EXPECT_EQ(format_nombre(5e-324, 20, 0), "0");
  EXPECT_EQ(format_nombre(-std::numeric_limits<double>::max(), 0, 0).size(), 1 + 309 + 102 * 3);
}

// Large magnitudes: the integer digits read back as the same double, and no shorter run of
// significant digits would.
TEST(Format, NombresGrandsAuHasard) {
  std::mt19937_64 hasard(20260306);
  std::uniform_real_distribution<double> exposant(53, 300);
  std::uniform_real_distribution<double> mantisse(1, 2);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::ldexp(mantisse(hasard), static_cast<int>(exposant(hasard)));
    std::string texte = format_nombre(x, 0, 0);
    for (std::size_t p = texte.find("\u202F"); p != std::string::npos; p = texte.find("\u202F"))
      texte.erase(p, 3);
    ASSERT_EQ(std::strtod(texte.c_str(), nullptr), x) << texte;
    // One significant digit fewer, cut down or rounded up, reads back as another double.
    const std::size_t k = texte.find_last_not_of('0') + 1;
    if (k < 2) continue;
    const std::string zeros = "e" + std::to_string(texte.size() - (k - 1));
    const std::string bas = texte.substr(0, k - 1);  // at most 16 digits
    const std::string haut = std::to_string(std::stoull(bas) + 1);
    EXPECT_NE(std::strtod((bas + zeros).c_str(), nullptr), x) << texte;
    EXPECT_NE(std::strtod((haut + zeros).c_str(), nullptr), x) << texte;
  }
}

TEST(Format, PourcentageEtTaux) {
  EXPECT_EQ(format_pourcentage(1, 3), "33 %");
  EXPECT_EQ(format_pourcentage(2, 3), "67 %");
  EXPECT_EQ(format_pourcentage(1, 8), "13 %");
  EXPECT_EQ(format_pourcentage(0, 5), "0 %");
  EXPECT_EQ(format_pourcentage(0, 0), "\u2014");
  EXPECT_EQ(format_pourcentage(123456, 100), "123\u202F456 %");
  EXPECT_EQ(format_taux(0.125), "13 %");
  EXPECT_EQ(format_taux(std::nullopt), "\u2014");
}

// Half up on the exact value of the double: unlike format_nombre, 0.15 rounds down.
TEST(Format, Variation) {
  struct Cas {
    double x;
    uint32_t n;
    const char* texte;
  };
  const Cas cas[] = {
      {2.25, 1, "+2,3"},    {-1.25, 1, "~1,3"},  {0.04, 1, "0,0"},    {-3, 0, "~3"},
      {2.5, 0, "+3"},       {12, 0, "+12"},      {1234.5, 1, "+1_234,5"}, {-0.04, 1, "0,0"},
      {-0.0, 0, "0"},       {0.15, 1, "+0,1"},   {0.35, 1, "+0,3"},   {0.05, 1, "+0,1"},
      {0.0, 1, "0,0"},      {NAN, 0, "0"},       {-INFINITY, 1, "0,0"}, {9.96, 1, "+10,0"},
      {1e22, 0, "+10_000_000_000_000_000_000_000"},
  };
  for (const Cas& c : cas) EXPECT_EQ(lisible(format_variation(c.x, c.n)), c.texte) << c.x;
}

// One decimal, ties to even on the exact value, no grouping.
TEST(Format, Mesure) {
  struct Cas {
    double v;
    const char* texte;
  };
  const Cas cas[] = {
      {82.5, "82,5"},   {82.0, "82"},     {82.25, "82,2"}, {82.75, "82,8"}, {1234.56, "1234,6"},
      {-1.5, "~1,5"},   {0.25, "0,2"},    {0.35, "0,3"},   {-0.04, "~0"},   {-0.0, "~0"},
      {420.0, "420"},   {0.05, "0,1"},
  };
  for (const Cas& c : cas) EXPECT_EQ(lisible(format_mesure(c.v)), c.texte) << c.v;
}

// A unit after a value: the words agree as French counts do, the singular below 2; symbols stay.
TEST(Format, UniteAccordee) {
  struct Cas {
    double valeur;
    const char* unite;
    const char* attendu;
  };
  const Cas cas[] = {
      {0, "levers", "lever"},   {1, "levers", "lever"},  {1.5, "points", "point"}, {1.99, "levers", "lever"},
      {2, "levers", "levers"},  {12, "points", "points"}, {-1, "points", "point"},  {-2, "levers", "levers"},
      {1, "m", "m"},            {1, "s", "s"},           {0.5, "kg", "kg"},        {1, "min/sem.", "min/sem."},
      {NAN, "levers", "levers"},
  };
  for (const Cas& c : cas) EXPECT_EQ(unite_accordee(c.valeur, c.unite), c.attendu) << c.valeur << " " << c.unite;
  // Every unit of the measure table is a symbol (no more than two letters, or abbreviated) or a
  // word that agrees: a new word unit cannot be written "1 …s".
  for (const Mesure m : TOUTES_MESURES) {
    const std::string_view u = description_mesure(m).unite;
    const bool symbole = u.size() <= 2 || u.find_first_of("/.") != std::string_view::npos;
    EXPECT_TRUE(symbole || unite_accordee(1, u) != u) << u;
    EXPECT_EQ(unite_accordee(2, u), u) << u;
  }
}

TEST(Format, DatesEnLettres) {
  EXPECT_EQ(format_date(d(2026, 3, 3)), "03/03/2026");
  EXPECT_EQ(format_date(d(5, 1, 2)), "02/01/0005");
  EXPECT_EQ(format_date(d(-1, 12, 31)), "31/12/-0001");
  EXPECT_EQ(date_longue(d(2026, 1, 1)), "jeudi 1er janvier 2026");
  EXPECT_EQ(date_longue(d(2026, 3, 3)), "mardi 3 mars 2026");
  EXPECT_EQ(date_longue(d(2025, 12, 31)), "mercredi 31 décembre 2025");
  EXPECT_EQ(date_longue(d(2026, 2, 1)), "dimanche 1er février 2026");
  EXPECT_EQ(date_en_lettres(d(2026, 1, 1)), "1er janvier 2026");
  EXPECT_EQ(date_en_lettres(d(2026, 2, 12)), "12 février 2026");
  EXPECT_EQ(date_en_lettres(d(2026, 8, 11)), "11 août 2026");
  EXPECT_EQ(date_longue_heure(d(2026, 3, 3), std::nullopt), "mardi 3 mars 2026");
  EXPECT_EQ(date_longue_heure(d(2026, 3, 3), HeureMinute{9, 5}), "mardi 3 mars 2026, 9h05, avant restauration");
  EXPECT_EQ(date_longue_heure(d(2026, 3, 3), HeureMinute{0, 0}), "mardi 3 mars 2026, 0h00, avant restauration");
  EXPECT_EQ(date_longue_heure(d(2026, 3, 3), HeureMinute{23, 59}), "mardi 3 mars 2026, 23h59, avant restauration");
}

TEST(Format, LireDate) {
  struct Cas {
    const char* texte;
    std::optional<Date> attendu;
  };
  const Cas cas[] = {
      {"03/03/2026", d(2026, 3, 3)},
      {" 3/3/2026\u00A0", d(2026, 3, 3)},
      {"2026-03-03", d(2026, 3, 3)},
      {"29/02/2024", d(2024, 2, 29)},
      {"29/02/2025", std::nullopt},
      {"31/04/2026", std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
      {"03/2026", std::nullopt},
      {"03/03/2026 x", std::nullopt},
      {"003/03/2026", std::nullopt},
      {"2026/03/03", std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(lire_date(c.texte), c.attendu) << c.texte;
}

TEST(Format, LireNaissance) {
  struct Cas {
    const char* texte;
    std::optional<Naissance> attendu;
  };
  const Cas cas[] = {
      {"1957", Naissance::annee_seule(1957)},
      {" 1957\u00A0", Naissance::annee_seule(1957)},
      {"1900", Naissance::annee_seule(1900)},
      {"2026", Naissance::annee_seule(2026)},
      {"1899", std::nullopt},
      {"2027", std::nullopt},
      {"+957", std::nullopt},
      {"+1957", std::nullopt},  // five characters
      {"12/03/1957", Naissance::complete(d(1957, 3, 12))},
      {"1957-03-12", Naissance::complete(d(1957, 3, 12))},
      {"12/03/1857", Naissance::complete(d(1857, 3, 12))},  // a full date has no range
      {"03/1957", std::nullopt},
      {"", std::nullopt},
      {"19a7", std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(lire_naissance(c.texte, 2026), c.attendu) << c.texte;

  // A year alone, before any range: the sign only in front, digits after it.
  const std::pair<const char*, std::optional<int32_t>> annees[] = {
      {"1971", 1971}, {"0000", 0}, {"+197", 197}, {"-001", -1}, {"--12", std::nullopt},
      {"+-12", std::nullopt}, {"1-12", std::nullopt}, {"197", std::nullopt}, {"19710", std::nullopt},
      {" 197", std::nullopt}, {"19a7", std::nullopt}, {"-", std::nullopt},
  };
  for (const auto& [texte, attendu] : annees) EXPECT_EQ(lire_annee_quatre_caracteres(texte), attendu) << texte;
  EXPECT_EQ(date_longue_heure(MomentSauvegarde::avant_restauration(d(2026, 3, 3), 9, 5)),
            "mardi 3 mars 2026, 9h05, avant restauration");
  EXPECT_EQ(date_longue_heure(MomentSauvegarde::jour(d(2026, 3, 3))), "mardi 3 mars 2026");
}

// Far outside the calendar there is no date rather than an overflow.
TEST(Format, AjouterJours) {
  EXPECT_EQ(ajouter_jours(d(2026, 2, 20), 14), d(2026, 3, 6));
  EXPECT_EQ(ajouter_jours(d(2026, 2, 20), 0), d(2026, 2, 20));
  EXPECT_FALSE(ajouter_jours(Date::max(), 1));
  EXPECT_FALSE(ajouter_jours(d(2026, 1, 1), std::numeric_limits<uint32_t>::max()));
  EXPECT_TRUE(ajouter_jours(Date::min(), 100000000));
}

}  // namespace test_format

// Half up on the exact value, towards +∞ for negatives too.
TEST(Format, ArrondiDemiHaut) {
  struct Cas {
    double x, attendu;
  };
  const Cas cas[] = {{2.5, 3}, {2.4999, 2}, {-2.5, -2}, {-2.51, -3}, {0.49999999999999994, 0}, {7, 7}};
  for (const Cas& c : cas) EXPECT_EQ(arrondi_demi_haut(c.x), c.attendu) << c.x;
}
