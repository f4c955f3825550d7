/*
 * Small builders for export data, where empty text becomes `CelluleVide` instead of an empty
 * `CelluleTexte`.
 */
#include "noyau/export_excel.hpp"

#include <utility>

CelluleExport cellule_texte(std::string_view texte) {
  if (texte.empty()) return CelluleVide{};
  return CelluleTexte{std::string(texte)};
}

FeuilleExport creer_feuille_export(std::string_view nom, std::vector<std::string> colonnes) {
  return FeuilleExport{nom, std::move(colonnes), {}};
}
