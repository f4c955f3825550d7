#pragma once
// Reading a workbook chosen for a takeover: every sheet with its name, whether it is visible,
// and its cells as rows of cell values, read whole into memory once.
//
// Five formats are read: the compound-file workbook of older spreadsheet versions (xls, xla),
// the Office Open XML workbook (xlsx, xlsm, xlam), its binary form (xlsb) and the OpenDocument
// spreadsheet (ods). The parsers work on bytes held in memory; only `lire_classeur` touches
// the disk, once.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/reprise/valeurs.hpp"

struct FeuilleClasseur {
  std::string nom;  // exactly as the workbook gives it
  // The rows from the first to the last holding a value. Each row starts at the leftmost
  // column holding a value in the sheet and ends with its own last value: a cell past the end
  // of its row is empty, as are the cells the file does not hold; a row without any value has
  // no cell. No rows for a sheet without cells.
  std::vector<std::vector<ValeurCellule>> lignes;
  uint32_t premiere_ligne = 1;    // sheet row number of lignes[0], counting from 1
  uint32_t premiere_colonne = 0;  // sheet column index of every row's first cell, A = 0
  bool visible = true;            // false for a hidden or very hidden sheet
};

struct Classeur {
  std::vector<FeuilleClasseur> feuilles;         // the readable sheets in workbook order; never empty
  std::vector<std::string> feuilles_illisibles;  // names of the sheets refused, in workbook order
  // One of them or more was refused for holding more than `LimitesLecture` allows.
  bool trop_volumineux = false;
};

enum class FormatClasseur : uint8_t { Xls, Xlsx, Xlsb, Ods };

// Bounds that keep a hostile or absurd file from exhausting memory. No real workbook of a
// takeover comes near them; tests lower them to show what happens at the edge.
struct LimitesLecture {
  // The file itself: a larger file is not read at all.
  uint64_t octets_fichier = 128ull << 20;
  // The bytes inflated from one entry of a zip archive (a sheet, the shared strings...), or
  // one stream of a compound file, counted while they come: the sizes an archive declares
  // may lie.
  uint64_t octets_entree = 256ull << 20;
  // The cells one sheet holds (`CollecteurFeuille`): its values, the empty cells between them
  // in their rows, and one for each row, so that a value in A1 and another in XFD1048576 ask
  // for a row of 16,384 cells and a million rows. A sheet of 1,048,575 rows of three values
  // fits.
  uint64_t cellules_feuille = 5'000'000;
  // The cells every sheet holds, together.
  uint64_t cellules_classeur = 8'000'000;
  // The bytes of every text kept, all sheets together: one long text that a file repeats
  // over many cells (a shared string, a repeated column) is counted once per cell.
  uint64_t octets_textes = 256ull << 20;
};

// "Ce fichier n'a pas pu être lu comme un classeur Excel ({nom}). …": the message of every
// failure of the reading but the two below.
std::string message_classeur_illisible(std::string_view nom_fichier);
// A file larger than `limites.octets_fichier`: not read at all.
std::string message_fichier_trop_volumineux(std::string_view nom_fichier, const LimitesLecture& limites);
// A workbook whose every sheet was refused, one of them at least for holding more than the
// bounds allow.
std::string message_classeur_trop_volumineux(std::string_view nom_fichier, const LimitesLecture& limites);

// The reader chosen by the extension of the file name, compared exactly (case included);
// nothing for any other extension or none.
std::optional<FormatClasseur> format_par_extension(std::string_view nom_fichier);
// The format recognised from the content: the compound-file signature, a zip archive whose
// package relationships point to an XML or a binary workbook part, an OpenDocument
// spreadsheet's "mimetype" entry.
std::optional<FormatClasseur> format_par_contenu(std::span<const uint8_t> octets);

// One format's reader on the bytes: fails when the bytes are not a workbook of that format
// (or a damaged or protected one); a sheet whose cells cannot be read goes to
// `feuilles_illisibles`, and `feuilles` may then be empty.
Resultat<Classeur> lire_format(FormatClasseur format, std::span<const uint8_t> octets,
                               const LimitesLecture& limites = {});

// The whole reading of a file already held in memory: the reader named by the extension of
// `nom_fichier` (or, for any other extension, the four readers in the order xls, xlsx, xlsb,
// ods), then, when that fails, the format recognised from the content. Fails with
// `message_classeur_illisible` when no sheet could be read, with one of the two messages on
// sizes when that is why.
Resultat<Classeur> lire_classeur_octets(std::string_view nom_fichier, std::span<const uint8_t> octets,
                                        const LimitesLecture& limites = {});

// Reads the file at `chemin` once (refused beyond `limites.octets_fichier`, and when the path
// is not a regular file, which keeps a named pipe from blocking the program), then
// `lire_classeur_octets` with its file name.
Resultat<Classeur> lire_classeur(const std::filesystem::path& chemin, const LimitesLecture& limites = {});
