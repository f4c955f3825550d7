#pragma once
// The file operations the program needs, behind plain functions: whole-file reading, the
// atomic write (temporary file, flush, rename over the target, flush of the folder), the plain
// write of the documents, folder creation and listing, deletion. Failures come back as the system's text followed by
// " (os error N)", ready to be embedded in a French message.
//
// Tests make any step fail through `definir_pannes`, to show that a failure at any point
// leaves the files whole and the messages truthful.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"

// The steps a test can make fail.
enum class EtapeFichier : uint8_t {
  Lecture,          // reading a whole file
  Creation,         // creating the file written (for an atomic write, its temporary file)
  Ecriture,         // writing its bytes
  Vidage,           // flushing them to the disk
  Renommage,        // renaming it over the target
  CreationDossier,  // creating a folder and its parents
  Listage,          // listing a folder
  Suppression,      // deleting a file
};

// A test hook: given a step and the path it works on, the system error number to simulate,
// or nothing to let the step run. Absent in the program.
using Pannes = std::function<std::optional<int>(EtapeFichier, const std::filesystem::path&)>;
void definir_pannes(Pannes pannes);
// The error number the test hook gives for this step, or nothing (always nothing in the
// program). For the few steps done outside these functions.
std::optional<int> panne(EtapeFichier etape, const std::filesystem::path& chemin);

// "No such file or directory (os error 2)".
std::string texte_erreur_systeme(int code);

// A path as text: its characters, each invalid sequence replaced by U+FFFD.
std::string texte_chemin(const std::filesystem::path& chemin);
// The last component (file name) as text; empty when the path has none.
std::string texte_nom_fichier(const std::filesystem::path& chemin);
// A path from a UTF-8 text.
std::filesystem::path chemin_depuis_texte(const std::string& texte);

// The suffix appended to the target of an atomic write.
inline constexpr const char* SUFFIXE_PROVISOIRE = ".provisoire";

Resultat<std::vector<uint8_t>> lire_fichier(const std::filesystem::path& chemin);

// Writes the bytes so that the target holds either its old content or the whole new one:
// "{target}.provisoire" is created (owner-only permissions), written, flushed and renamed over
// the target, then the folder is flushed. On any failure the temporary file is removed and the
// target is untouched.
Resultat<void> ecrire_atomique(const std::filesystem::path& chemin, std::span<const uint8_t> octets);

// Writes the bytes straight into the file, creating it (owner-only permissions) or emptying
// it first: the documents (pages, CSV) written where the user chose. On failure the file is
// left as the failed write left it.
Resultat<void> ecrire_fichier(const std::filesystem::path& chemin, std::span<const uint8_t> octets);
Resultat<void> ecrire_fichier(const std::filesystem::path& chemin, std::string_view texte);

// Creates the folder and every missing parent. An existing folder is a success.
Resultat<void> creer_dossiers(const std::filesystem::path& chemin);

// The names of a folder's entries (file names, not paths), whatever their type; an entry that
// cannot be read is skipped. Fails when the folder itself cannot be listed.
Resultat<std::vector<std::filesystem::path>> lister_noms(const std::filesystem::path& dossier);

// Deletes a file, also when it is marked read-only.
Resultat<void> supprimer_fichier(const std::filesystem::path& chemin);

// Something exists at the path (its metadata can be read).
bool existe(const std::filesystem::path& chemin);
// The path names an existing folder.
bool est_dossier(const std::filesystem::path& chemin);

// Two paths equal component by component (the separator kind and a trailing separator do not
// matter; names are compared exactly, case included).
bool memes_chemins(const std::filesystem::path& a, const std::filesystem::path& b);
