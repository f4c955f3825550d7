#pragma once
// Reading a date from one cell of a workbook: real date cells, serial numbers, texts typed by
// hand day first or year first, with a time behind them, with French month names, a month and
// a year, or a year alone. The result says what was found, or why the cell is not a date.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "noyau/reprise/valeurs.hpp"
#include "noyau/texte/dates.hpp"

// Why a cell is not a date; each has its fixed French text (`raison_date`).
enum class RaisonDate : uint8_t {
  Booleen,            // a true/false cell
  NombreIllisible,    // a number that is not finite
  NombreHorsDates,    // a number below 1 or from 2958466 on, unless read as a year alone
  Impossible,         // a year-first text, a month/year in digits or a month name: no such day
  ImpossibleJourMois,  // a day-first text: no such day or month
  AnneeSeule,         // four digits where a year alone is not admitted, or out of 1900 to 2100
  FormatInconnu,      // any other text
};
std::string_view raison_date(RaisonDate raison);

// What a cell holds as a date, in this order: nothing (the cell counts as empty), a full date,
// a month and a year (its first day), a year alone (1900 to 2100), or not a date.
struct DateVide {
  friend bool operator==(DateVide, DateVide) = default;
};
struct MoisAnnee {
  Date premier_jour;
  friend bool operator==(MoisAnnee, MoisAnnee) = default;
};
struct AnneeSeule {
  int32_t annee;
  friend bool operator==(AnneeSeule, AnneeSeule) = default;
};
struct ErreurDate {
  RaisonDate raison;
  friend bool operator==(ErreurDate, ErreurDate) = default;
};
using LectureDate = std::variant<DateVide, Date, MoisAnnee, AnneeSeule, ErreurDate>;

// Month names and short forms in comparison form, with their month number, in lookup order.
struct NomMois {
  std::string_view nom;
  uint32_t mois;
};
inline constexpr std::array<NomMois, 24> MOIS = {{
    {"janvier", 1}, {"janv", 1},  {"jan", 1},        {"fevrier", 2}, {"fevr", 2},    {"fev", 2},
    {"mars", 3},    {"mar", 3},   {"avril", 4},      {"avr", 4},     {"mai", 5},     {"juin", 6},
    {"juillet", 7}, {"juil", 7},  {"aout", 8},       {"septembre", 9}, {"sept", 9},  {"sep", 9},
    {"octobre", 10}, {"oct", 10}, {"novembre", 11},  {"nov", 11},    {"decembre", 12}, {"dec", 12},
}};

// The month of the first entry of `MOIS` equal to a word in comparison form.
std::optional<uint32_t> chercher_mois(std::string_view mot);

// Whether the text after a date is a time of day: white space, 1 or 2 digits, "h" or ":", at
// least 2 digits, then anything (" 10:30", "  9h05", " 10:30:00 UTC"; not " 10h").
bool ressemble_a_une_heure(std::string_view texte);

// Reads a cell as a date. `annee_seule_admise` accepts a year alone (a number or four digits
// from 1900 to 2100) and places a two-digit year in the 1900s when the 2000s would pass
// `annee_courante`; otherwise a year alone is refused and two-digit years are in the 2000s.
// Serial numbers count days from 30 December 1899 (45366 is 15 March 2024).
LectureDate lire_date_cellule(const ValeurCellule& cellule, bool annee_seule_admise, int32_t annee_courante);
