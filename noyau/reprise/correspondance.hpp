#pragma once
// The takeover plan: which sheet of the workbook holds each import table, which of its rows
// holds the headers and which sheet column feeds each field. Recognised automatically, then
// corrected by the user in the takeover card, and followed by the reading.
#include <cstddef>
#include <map>
#include <optional>

#include "noyau/reprise/formats.hpp"

// The mapping of one import table. Without a sheet, the header row is 0 and nothing is mapped.
struct Correspondance {
  std::optional<std::size_t> feuille;  // index into the workbook's sheets
  std::size_t ligne_entete = 0;        // index into the sheet's rows (0: the first row read)
  // Field → column index within the rows (0: the first column read). A field at most once,
  // a column at most once; walked in field order.
  std::map<ChampImport, std::size_t> colonnes;

  friend bool operator==(const Correspondance&, const Correspondance&) = default;
};

// One mapping per import table; the automatic plan holds all four.
using PlanReprise = std::map<TableImport, Correspondance>;
