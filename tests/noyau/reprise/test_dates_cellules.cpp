/*
 * Runs tables of cells through lire_date_cellule twice, once refusing a year alone and once
 * admitting it, with 2025 as the third argument both times. Each row of a table holds a cell and
 * its two expected readings, built as alternatives of LectureDate: a date, a month, a year, an
 * empty cell or an error with its reason. Actual and expected readings are both turned into text
 * before they are compared. Two smaller tests call the time-of-day and month-name helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "noyau/reprise/dates_cellules.hpp"

namespace test_dates_cellules {

// The date must exist in the calendar: the result is dereferenced without a check.
Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }
// A month is held as its first day, so March 2024 is stored as 1 March 2024.
LectureDate mois(int32_t a, uint32_t m) { return MoisAnnee{jour(a, m, 1)}; }
LectureDate erreur(RaisonDate r) { return ErreurDate{r}; }

// Gives a reading as text, so that a failed comparison prints something legible. The prefix "mois
// " keeps a month apart from the plain date of its first day, which would otherwise read the same.
// The last line relies on ErreurDate being the one alternative left; std::get would throw on
// another.
std::string decrire(const LectureDate& l) {
  if (std::holds_alternative<DateVide>(l)) return "vide";
  if (const Date* d = std::get_if<Date>(&l)) return date_iso(*d);
  if (const MoisAnnee* m = std::get_if<MoisAnnee>(&l)) return "mois " + date_iso(m->premier_jour);
  if (const AnneeSeule* a = std::get_if<AnneeSeule>(&l)) return "année " + std::to_string(a->annee);
  return std::string(raison_date(std::get<ErreurDate>(l).raison));
}

struct Cas {
  ValeurCellule cellule;
  LectureDate sans_annee;  // a year alone not admitted
  LectureDate avec_annee;  // a year alone admitted
};

// The label of a failure is the text itself for a text cell; other cells show only the index of
// their variant alternative, so all the numbers of a table share one label.
void verifier(const Cas& c) {
  const std::string vu = std::holds_alternative<std::string>(c.cellule) ? std::get<std::string>(c.cellule)
                                                                        : std::to_string(c.cellule.index());
  EXPECT_EQ(decrire(lire_date_cellule(c.cellule, false, 2025)), decrire(c.sans_annee)) << vu;
  EXPECT_EQ(decrire(lire_date_cellule(c.cellule, true, 2025)), decrire(c.avec_annee)) << vu;
}

// Numbers are day serials counted from 30 December 1899: 1 gives the 31st, 61 gives 1 March 1900,
// and 2958465 is the last one accepted. A whole number such as 2024 is ambiguous: it is a year
// when years are admitted, and otherwise the serial of 16 July 1905. A fraction (2024.5) or a
// number like 1899 stays a serial in both modes.
TEST(DatesCellules, CellulesNonTexte) {
  const Date d = jour(2024, 3, 15);
  const Cas cas[] = {
      {45366.0, d, d},
      {45366.75, d, d},  // the time of day is dropped
      {1.0, jour(1899, 12, 31), jour(1899, 12, 31)},
      {61.0, jour(1900, 3, 1), jour(1900, 3, 1)},  // no shift for the spreadsheets' 29 February 1900
      {2958465.0, jour(9999, 12, 31), jour(9999, 12, 31)},
      {2958466.0, erreur(RaisonDate::NombreHorsDates), erreur(RaisonDate::NombreHorsDates)},
      {0.5, erreur(RaisonDate::NombreHorsDates), erreur(RaisonDate::NombreHorsDates)},
      {-3.0, erreur(RaisonDate::NombreHorsDates), erreur(RaisonDate::NombreHorsDates)},
      {2024.0, jour(1905, 7, 16), AnneeSeule{2024}},
      {2024.5, jour(1905, 7, 16), jour(1905, 7, 16)},
      {1899.0, jour(1905, 3, 13), jour(1905, 3, 13)},
      {std::nan(""), erreur(RaisonDate::NombreIllisible), erreur(RaisonDate::NombreIllisible)},
      {HUGE_VAL, erreur(RaisonDate::NombreIllisible), erreur(RaisonDate::NombreIllisible)},
      {d, d, d},
      {true, erreur(RaisonDate::Booleen), erreur(RaisonDate::Booleen)},
      {CelluleVide{}, DateVide{}, DateVide{}},
  };
  for (const Cas& c : cas) verifier(c);
}

// Two rules are easy to miss. A two-digit year goes to the 2000s, but when years alone are
// admitted a result past 2025 drops back a century: 26 gives 2026 or 1926, while 25 gives 2025 in
// both modes. A serial written as text must lie strictly between 18264 and 73051, and the fraction
// counts in that test: 18264 is refused although 18264,5 gives 1 January 1950.
TEST(DatesCellules, Textes) {
  const Date d = jour(2024, 3, 15);
  const LectureDate inconnu = erreur(RaisonDate::FormatInconnu);
  const LectureDate impossible = erreur(RaisonDate::Impossible);
  // Day-first dates in digits have their own reason: 31/02/2024 gives this one, whereas 2024-02-31
  // and 30 février 2024 give the plain Impossible.
  const LectureDate hors_limites = erreur(RaisonDate::ImpossibleJourMois);
  // Four digits get this reason rather than FormatInconnu even where a year is refused. Admitting
  // years does not lift it for 1850 or 4536.
  const LectureDate annee_seule = erreur(RaisonDate::AnneeSeule);
  const Cas cas[] = {
      // Day first.
      {std::string("15/03/2024"), d, d},
      {std::string(" 15.03.2024\u00a0"), d, d},
      {std::string("15-3-2024"), d, d},
      {std::string("5/3/2024"), jour(2024, 3, 5), jour(2024, 3, 5)},
      {std::string("15/03-2024"), d, d},  // two different separators
      {std::string("15/03/2024 10:30"), d, d},
      {std::string("15/03/2024 9h05"), d, d},
      {std::string("15/03/2024  10:30:00"), d, d},
      {std::string("15/03/2024 10h"), inconnu, inconnu},
      {std::string("15/03/2024T10:30"), inconnu, inconnu},
      {std::string("31/02/2024"), hors_limites, hors_limites},
      {std::string("29/02/2023"), hors_limites, hors_limites},
      {std::string("15/13/2024"), hors_limites, hors_limites},
      {std::string("15/03/202"), inconnu, inconnu},
      // Two-digit years.
      {std::string("15/03/24"), d, d},
      {std::string("01/02/85"), jour(2085, 2, 1), jour(1985, 2, 1)},
      {std::string("01/02/25"), jour(2025, 2, 1), jour(2025, 2, 1)},
      {std::string("01/02/26"), jour(2026, 2, 1), jour(1926, 2, 1)},
      // Year first.
      {std::string("2024-03-15"), d, d},
      {std::string("2024-03-15T10:30:00"), d, d},
      {std::string("2024-03-15 10:30"), d, d},
      {std::string("2024/3/5"), jour(2024, 3, 5), jour(2024, 3, 5)},
      {std::string("2024-03-15x"), inconnu, inconnu},
      {std::string("2024-02-31"), impossible, impossible},
      // Month and year in digits.
      {std::string("03/2024"), mois(2024, 3), mois(2024, 3)},
      {std::string("3-2024"), mois(2024, 3), mois(2024, 3)},
      {std::string("13/2024"), impossible, impossible},
      {std::string("0/2024"), impossible, impossible},
      {std::string("2024/03"), inconnu, inconnu},
      // Four digits.
      {std::string("2024"), annee_seule, AnneeSeule{2024}},
      {std::string("1850"), annee_seule, annee_seule},
      {std::string("2100"), annee_seule, AnneeSeule{2100}},
      {std::string("4536"), annee_seule, annee_seule},  // not a serial
      // Month names.
      {std::string("mars 2024"), mois(2024, 3), mois(2024, 3)},
      {std::string("Mars-2024"), mois(2024, 3), mois(2024, 3)},
      {std::string("MARS 2024"), mois(2024, 3), mois(2024, 3)},
      {std::string("Août 2024"), mois(2024, 8), mois(2024, 8)},
      {std::string("15 mars 2024"), d, d},
      {std::string("15 Sept. 2024"), jour(2024, 9, 15), jour(2024, 9, 15)},
      {std::string("1er mars 2024"), jour(2024, 3, 1), jour(2024, 3, 1)},
      {std::string("1 er mars 2024"), jour(2024, 3, 1), jour(2024, 3, 1)},
      {std::string("30 février 2024"), impossible, impossible},
      {std::string("15 mars 24"), inconnu, inconnu},
      {std::string("Le 15 mars 2024"), inconnu, inconnu},
      {std::string("15 march 2024"), inconnu, inconnu},
      {std::string("er mars 2024"), inconnu, inconnu},
      // Serials written as text.
      {std::string("45366"), d, d},
      {std::string("45366,5"), d, d},
      {std::string("45366.5"), d, d},
      {std::string("18264"), inconnu, inconnu},
      {std::string("18264,0"), inconnu, inconnu},
      {std::string("18264,5"), jour(1950, 1, 1), jour(1950, 1, 1)},
      {std::string("73050,99"), jour(2099, 12, 31), jour(2099, 12, 31)},
      {std::string("73051"), inconnu, inconnu},
      {std::string("45366,"), inconnu, inconnu},
      // Empty cells.
      {std::string("N/R"), DateVide{}, DateVide{}},
      {std::string("\u2014"), DateVide{}, DateVide{}},
      {std::string(" \u202f "), DateVide{}, DateVide{}},
      // Anything else, including digit runs far too long for any number.
      {std::string("bientôt"), inconnu, inconnu},
      {std::string(400, '9') + "/03/2024", inconnu, inconnu},
      {std::string("15/03/") + std::string(400, '2'), inconnu, inconnu},
  };
  for (const Cas& c : cas) verifier(c);
}

// The time must start with a blank, then one or two hour digits, a colon or a lower-case h, and
// two minute digits. What follows the minutes is free, as " 10:30:00 UTC" shows.
TEST(DatesCellules, Heure) {
  struct CasHeure {
    const char* texte;
    bool attendu;
  };
  const CasHeure cas[] = {
      {" 10:30", true},      {"  9h05", true},   {" 10:30:00 UTC", true}, {"\u00a010:30", true},
      {"10:30", false},      {" 10h", false},    {" à 10h30", false},     {" 100:30", false},
      {" 10:3", false},      {" ", false},       {"", false},             {" 10H30", false},
  };
  for (const CasHeure& c : cas) EXPECT_EQ(ressemble_a_une_heure(c.texte), c.attendu) << c.texte;
}

// The word must arrive in lower case and without accents: "aout" and "decembre" are found.
// Abbreviations such as "janv" and "sep" count as words of their own, which the beginning "ma"
// does not.
TEST(DatesCellules, Mois) {
  EXPECT_EQ(chercher_mois("janv"), 1u);
  EXPECT_EQ(chercher_mois("aout"), 8u);
  EXPECT_EQ(chercher_mois("sep"), 9u);
  EXPECT_EQ(chercher_mois("decembre"), 12u);
  EXPECT_EQ(chercher_mois("Mars"), std::nullopt);  // comparison form only
  EXPECT_EQ(chercher_mois("ma"), std::nullopt);    // whole words only
  EXPECT_EQ(chercher_mois(""), std::nullopt);
}

}  // namespace test_dates_cellules
