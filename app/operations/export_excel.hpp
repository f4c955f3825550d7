#pragma once
// The command "Exporter vers Excel…" of the dossier menu: every table of the open dossier in
// one workbook at a place the user chooses. The workbook holds health data in clear, so it is
// written atomically (a complete new file or the old one, never half of one) and the message
// says how to keep it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/appli.hpp"
#include "noyau/texte/dates.hpp"
#include "noyau/documents/export_excel.hpp"
#include "noyau/base/resultat.hpp"

inline constexpr const char* LIBELLE_EXPORT_EXCEL = "Exporter vers Excel…";
inline constexpr const char* AIDE_EXPORT_EXCEL = "Toutes les données du dossier, une feuille par table";

// "Dozar Kavel - {structure} - export du {%Y-%m-%d}.xlsx", the structure's name with the
// characters file names cannot hold replaced by "-" and trimmed.
std::string nom_fichier_export(std::string_view nom_structure, Date aujourdhui);

// Writes the sheets into a workbook at `cible` through a provisional file beside it that is
// renamed over the target once complete. Returns the number of sheets, or the writer's or the
// system's error text; on failure the target is as it was and no provisional file remains.
Resultat<std::size_t> enregistrer_export_excel(const std::vector<FeuilleExport>& feuilles,
                                               const std::filesystem::path& cible);

// Builds the sheets, asks where to save, writes and reports in the message bar. A cancelled
// dialog ends the command silently. Changes neither the dossier nor its file.
void exporter_vers_excel(Appli& appli);
