#pragma once
// The coded synthesis: the figures of a year as a flat list of rows, each with a stable code,
// so that a funder or a network can gather the figures of several structures in one table.
#include <optional>
#include <string>
#include <string_view>

// One row. `rubrique` is one of the section names, a literal of the program.
struct LigneSynthese {
  std::optional<double> valeur;  // absent: the indicator has no value this year
  std::string code;              // upper-case ASCII letters, digits and "_"
  std::string indicateur;
  std::string unite;             // "jours", "%", "ans", a measure's unit, or empty for counts
  std::string_view rubrique;
};

// The text as a CSV field: between double quotes, each inner double quote doubled, when it
// holds a double quote, a semicolon, a line feed or a carriage return (a reader would take a
// lone carriage return for the end of the row); unchanged otherwise.
std::string champ_csv(std::string_view texte);
