#pragma once
// The command "Exporter vers Excel…" of the dossier menu: every table of the open dossier in
// one workbook at a place the user chooses. The workbook holds health data in clear, so it is
// written atomically (a complete new file or the old one, never half of one) and the message
// says how to keep it.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/travail_export.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;
#include "noyau/texte/dates.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/documents/export_excel.hpp"
#include "noyau/base/resultat.hpp"

inline constexpr const char* LIBELLE_EXPORT_EXCEL = "Exporter vers Excel…";
inline constexpr const char* AIDE_EXPORT_EXCEL = "Toutes les données du dossier, une feuille par table";

// "Dozar Kavel - {structure} - export du {%Y-%m-%d}.xlsx", the structure's name with the
// characters file names cannot hold replaced by "-" and trimmed.
std::string nom_fichier_export(std::string_view nom_structure, Date aujourdhui);

// Refusal of a second export while one runs.
inline constexpr const char* MESSAGE_EXPORT_EN_COURS =
    "Un export Excel est déjà en cours : attendez qu'il se termine avant d'en lancer un autre.";

// Writes the sheets into a workbook made in memory, then its bytes to `cible` by the atomic
// write. Returns the number of sheets, or the writer's or the system's error text; on failure
// the target is as it was and no provisional file remains. With a follower, it is told the rows
// written and may stop the writing.
Resultat<std::size_t> enregistrer_export_excel(const std::vector<FeuilleExport>& feuilles,
                                               const std::filesystem::path& cible,
                                               const SuiviEcritureClasseur& suivre = nullptr);

// Asks where to save, then starts the export on its own thread, which first copies the dossier
// as it is at the click (unsaved changes included; the window writes nothing of it until the
// copy is made), and says so in the message bar. A cancelled dialog ends the command silently;
// a second export while one runs is refused. Changes neither the dossier nor its file.
void exporter_vers_excel(Appli& appli);

// Each frame: the progress of a running export in the message bar (while its message is the
// one shown), and once the export is done its outcome, as the message of the command. True
// while the export runs.
bool suivre_export_excel(Appli& appli);

// Waits for the running export and shows its outcome (tests only: the program never waits).
void attendre_export_excel(Appli& appli);

// Tests only: called by the export's thread before it copies the dossier (`Copie`) and before it
// writes the workbook (`Lignes`), with the test of whether the export was asked to stop; it may
// hold the thread there. Empty: nothing is called.
void definir_pause_export(
    std::function<void(SuiviExport::Etape etape, const std::function<bool()>& arret_demande)> pause);
