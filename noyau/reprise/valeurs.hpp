#pragma once
// The value of one cell read from a workbook for a takeover. Every workbook reader produces
// these, and every takeover rule reads them; the operations on them (their text, whether they
// count as empty) live beside this type.
#include <string>
#include <variant>

#include "noyau/texte/dates.hpp"

// The cell holds nothing (or an error value of the workbook).
struct CelluleVide {
  friend bool operator==(CelluleVide, CelluleVide) = default;
};

// Variants in this order: empty, text exactly as the workbook gives it (not trimmed), number
// (integers included), calendar date without time of day, true or false.
using ValeurCellule = std::variant<CelluleVide, std::string, double, Date, bool>;

namespace cellule {
inline constexpr std::size_t Vide = 0;
inline constexpr std::size_t Texte = 1;
inline constexpr std::size_t Nombre = 2;
inline constexpr std::size_t DateCellule = 3;
inline constexpr std::size_t Booleen = 4;
}  // namespace cellule
