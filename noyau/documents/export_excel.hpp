#pragma once
// The Excel export of the whole dossier, as values: an ordered list of sheets, each with its
// name, its column headers and its rows of typed cells. Writing them into a workbook is the
// job of `noyau/classeur.hpp`; building them changes nothing in the dossier.
//
// The sheet names and the headers are a file contract: the data takeover recognises a
// workbook produced here by its sheet names, so they never change, accents included.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "noyau/texte/dates.hpp"

struct Dossier;

struct CelluleExportVide {
  friend bool operator==(const CelluleExportVide&, const CelluleExportVide&) = default;
};
// Never empty: an empty text of the dossier becomes `CelluleExportVide`.
struct CelluleTexte {
  std::string texte;
  friend bool operator==(const CelluleTexte&, const CelluleTexte&) = default;
};
struct CelluleNombre {
  double valeur;
  friend bool operator==(const CelluleNombre&, const CelluleNombre&) = default;
};
struct CelluleDate {
  Date date;
  friend bool operator==(const CelluleDate&, const CelluleDate&) = default;
};
using CelluleExport = std::variant<CelluleExportVide, CelluleTexte, CelluleNombre, CelluleDate>;

struct FeuilleExport {
  std::string_view nom;  // one of the fixed sheet names (static text)
  std::vector<std::string> colonnes;
  // Each row holds exactly one cell per header, in column order.
  std::vector<std::vector<CelluleExport>> lignes;
};

// The text as stored, or `CelluleExportVide` when it is empty.
CelluleExport cellule_texte(std::string_view texte);

FeuilleExport creer_feuille_export(std::string_view nom, std::vector<std::string> colonnes);

// Every table of the dossier, 8 to 12 sheets in their fixed order. `aujourdhui` dates the
// export and gives the ages. Reads the dossier only; never fails.
std::vector<FeuilleExport> construire_feuilles_export(const Dossier& dossier, Date aujourdhui);
