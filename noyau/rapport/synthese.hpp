#pragma once
// The coded synthesis: the figures of a year as a flat list of rows, each with a stable code,
// so that a funder or a network can gather the figures of several structures in one table.
// A code is a fixed text or is derived from a category label by a fixed rule, so the same
// figure keeps the same code from one year and one structure to the next.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "noyau/rapport/indicateurs.hpp"

// One row. `rubrique` is one of the section names, a literal of the program.
struct LigneSynthese {
  std::optional<double> valeur;  // absent: the indicator has no value this year
  std::string code;              // upper-case ASCII letters, digits and "_"
  std::string indicateur;
  std::string unite;             // "jours", "%", "ans", a measure's unit, or empty for counts
  std::string_view rubrique;
};

// Every figure of the year, in the fixed order of the table; a figure without value still
// gives its row.
std::vector<LigneSynthese> synthese_codee(const Indicateurs& indicateurs);

// One row per category ("{prefixe}_{code of its label}", "{titre} : {label}"), then, when
// `base_renseignes` is given, the row of the unfilled ones ("{prefixe}_NON_RENSEIGNE",
// base − filled, also when 0).
void lignes_categories(std::vector<LigneSynthese>& lignes, std::string_view prefixe, std::string_view rubrique,
                       std::string_view titre, std::span<const Categorie> categories,
                       std::optional<std::pair<uint64_t, uint64_t>> base_renseignes);

// The six rows of one reminder horizon: `horizon` is "3M", "6M" or "12M", `mois` 3, 6 or 12.
void lignes_maintien(std::vector<LigneSynthese>& lignes, std::string_view horizon, int mois,
                     const MaintienRelance& maintien);

// The code segment of a label: normalised (lower case, accents removed, runs of other
// characters as one blank, trimmed), blanks as "_", upper-cased: "18 à 29 ans" → "18_A_29_ANS".
std::string code_depuis_libelle(std::string_view libelle);

// The rounding of the synthesis, on the value itself, a half going up towards +∞: whole days,
// one decimal, and a fraction as a percentage with one decimal (0.8235 → 82.4).
double arrondi_jours(double jours);
double arrondi_dixieme(double x);
double pourcentage_dixieme(double fraction);

// The text as a CSV field: between double quotes, each inner double quote doubled, when it
// holds a double quote, a semicolon, a line feed or a carriage return (a reader would take a
// lone carriage return for the end of the row); unchanged otherwise.
std::string champ_csv(std::string_view texte);
