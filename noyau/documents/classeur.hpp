#pragma once
// Writes the sheets of the Excel export into an XLSX workbook: a bold header row on a light
// blue-grey background, typed cells, dates shown day/month/year, the header row frozen, a
// filter over each table and column widths fitted to their content.
//
// The workbook is made in memory, its parts compressed as they are written: no temporary file
// ever holds a sheet (the texts are the dossier's names and health values, in clear), and
// every buffer that held them is wiped when released, the compressor's own included. The caller
// writes the bytes where they go (the export, atomically).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/base/secret.hpp"
#include "noyau/documents/export_excel.hpp"
#include "noyau/texte/dates.hpp"
#include "noyau/texte/texte_classeur.hpp"

// Widest column the fit may give, in pixels.
inline constexpr uint32_t LARGEUR_COLONNE_MAX = 360;

// The serial number of the day in the spreadsheet's 1900 date system (which counts a
// 29 February 1900 that never was). Days before 31 December 1899 or after the year 9999
// cannot be represented and give the error text shown to the user.
Resultat<double> numero_serie_excel(Date d);

// Width in pixels of a text in the default font of the workbook, bold or not.
uint32_t largeur_texte_pixels(std::string_view texte, bool gras);

// The width of each column of the sheet in pixels: its widest content, the header with its
// filter button included, at most LARGEUR_COLONNE_MAX.
std::vector<uint32_t> largeurs_colonnes(const FeuilleExport& feuille);

// Told, as the rows go, how many data rows of all the sheets were written so far (every few
// thousand rows and at the end of each sheet); answers false to stop the writing.
using SuiviEcritureClasseur = std::function<bool(std::size_t lignes_ecrites)>;

// The error text of a writing stopped by its follower.
inline constexpr const char* TEXTE_ECRITURE_ARRETEE = "écriture arrêtée";

// The compressor's level (zlib's 1 to 9) for the workbook's parts, measured at 10,000 and
// 100,000 persons in bench/bench_export.cpp (`ExportParNiveau`): level 2 costs what level 1 does
// and gives a workbook 4 % smaller; the levels that come within 5 % of the size of the earlier
// writer's workbooks (5 and 6) make the whole export a quarter to twice as long.
inline constexpr int NIVEAU_COMPRESSION_CLASSEUR = 2;

// Writes the sheets into a new workbook whose bytes replace those of `octets`. Returns the
// number of worksheets written, or the description of the first error (a date out of range, a
// text too long, too many rows), or the stop; on failure `octets` is left empty. `niveau` is
// for the benchmark that chose the level.
Resultat<std::size_t> ecrire_classeur(const std::vector<FeuilleExport>& feuilles, OctetsSecrets& octets,
                                      const SuiviEcritureClasseur& suivre = nullptr,
                                      int niveau = NIVEAU_COMPRESSION_CLASSEUR);

// The same, the bytes written to the file `chemin` (replaced) once complete: for the tools and
// the tests, which write no health data of a real dossier.
Resultat<std::size_t> ecrire_classeur(const std::vector<FeuilleExport>& feuilles, const std::string& chemin);
