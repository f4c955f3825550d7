#pragma once
// The value of one cell read from a workbook for a takeover. Every workbook reader produces
// these, and every takeover rule reads them; the operations on them (their text, whether they
// count as empty) live beside this type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// ---------------------------------------------------------------------------------------------
// The text of a cell. Every trimming and splitting below uses Unicode white space
// (`est_espace_blanc`), no-break spaces included.

// What a number that is not finite (a binary workbook can hold one) is written as, by
// `nombre_en_texte` and `texte_brut_cellule` alike: the spreadsheets' own French mark of an
// invalid number, which no reader takes for a value.
inline constexpr std::string_view TEXTE_NOMBRE_NON_FINI = "#NOMBRE!";

// The text by which a cell is shown in previews and compared with labels: a text trimmed
// (nothing when only white space), a number by `nombre_en_texte`, a date "%d/%m/%Y", a boolean
// "VRAI" or "FAUX"; nothing for an empty cell.
std::optional<std::string> texte_cellule(const ValeurCellule& cellule);

// A number rounded to 3 decimals (halves away from zero), decimal comma, no thousands
// separator, never an exponent and never "-0".
std::string nombre_en_texte(double x);

// The text of a cell used as an identifier or a name: numbers rounded to 6 decimals with a
// decimal point, everything else as `texte_cellule`, the empty text for none.
std::string texte_brut_cellule(const ValeurCellule& cellule);

// Whether a cell counts as empty: nothing, white space, punctuation alone (- . / ? – —), no
// letter or digit, or one of the usual "not filled" entries (NR, N/A, S.O., Non renseigné…).
bool cellule_vide(const ValeurCellule& cellule);
// The same rule for a text cell holding `texte`.
bool texte_vide(std::string_view texte);

// The words of a text (runs of non-white space) joined by single blanks.
std::string espaces_simples(std::string_view texte);

// The letters a spreadsheet shows for a column index counted from 0: A, Z, AA, XFD…
std::string lettre_colonne(uint32_t index);
