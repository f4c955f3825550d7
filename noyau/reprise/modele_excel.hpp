#pragma once
// The empty Excel template a structure fills before taking its follow-up over: a "Guide" sheet,
// one sheet per import table with the template columns as headers (required ones dark, each
// with its help in a note), date formats on the date columns and drop-down lists fed by a
// hidden "Listes" sheet. A filled copy is read back by the takeover like any workbook.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"

// One column of a template sheet.
struct ColonneModele {
  std::optional<std::span<const std::string_view>> liste;  // the values of a list column
  std::string_view libelle;
  std::string_view aide;
  bool obligatoire = false;
  // A full-date column. A date-or-year column ("Date de naissance") is not one: a year alone
  // must stay typeable there.
  bool date = false;
};

// One template sheet: the columns of an import table that the template writes.
struct FeuilleModele {
  std::vector<ColonneModele> colonnes;
  std::string_view nom;
};

// One sheet per import table, in table order.
std::vector<FeuilleModele> formats_modele();

// Spreadsheet rows 2 to this one of a list column receive its drop-down list.
inline constexpr int DERNIERE_LIGNE_LISTE = 2001;

// Writes the template workbook of these sheets at `chemin` (the writer only writes to a file
// name), replacing any file there: "Guide", the sheets, then the hidden "Listes". Returns the
// writer's description of the first error; on a failure of the file itself, `erreur_c`, when
// given, receives the C library's error number.
Resultat<void> ecrire_modele_excel(const std::vector<FeuilleModele>& feuilles, const std::string& chemin,
                                   int* erreur_c = nullptr);
