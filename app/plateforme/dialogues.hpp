#pragma once
// Native file dialogs: open a file, save a file, pick a folder. On Linux they run `zenity`, or
// `kdialog` when zenity is absent, as a child process given an argument vector (never through
// a shell), whose error output is kept from the terminal (the desktop's warnings) and read
// only to tell why a dialog failed. When neither can be run the dialog counts as cancelled
// and carries a French message for the status bar. On Windows they are the system's common
// dialogs (the file dialogs, and the common item dialog for a folder), owned by the active
// window; one that cannot be shown also carries a message.
//
// Every request is completed before it is shown: a dialog with no start folder (or one that
// is not a folder) starts in the user's documents folder, and the proposed file name, built
// from typed text, has the characters a file name cannot hold replaced (`nom_fichier_propre`).
// The chosen files are kept out of the desktop's recent documents: on Windows by the dialog's
// own option, on Linux by giving zenity or kdialog a data folder of their own, where they keep
// that list, removed once the dialog is closed.
//
// Tests replace the whole layer with a script (`definir_dialogues`) that sees every request
// and answers it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class GenreDialogue : uint8_t { Ouvrir, Enregistrer, ChoisirDossier };

struct DemandeDialogue {
  GenreDialogue genre = GenreDialogue::Ouvrir;
  std::string titre;
  std::string nom_filtre;                               // empty: no filter
  // The filter's extensions, without their dots: `extension` first (the one a typed name
  // without extension receives on Windows), then the others.
  std::string extension;
  std::vector<std::string> autres_extensions;
  std::string nom_propose;                              // save dialog only
  std::optional<std::filesystem::path> dossier_depart;  // used only when it is a folder
};

struct ReponseDialogue {
  std::optional<std::filesystem::path> chemin;  // nothing: cancelled
  std::optional<std::string> erreur;            // the dialog could not be shown
};

using ScenarioDialogues = std::function<ReponseDialogue(const DemandeDialogue&)>;

// A name proposed for a file: each character that a file name cannot hold on Linux or on
// Windows (the nine "/\\:*?\"<>|" and the control characters) becomes "-".
std::string nom_fichier_propre(std::string_view nom);

// The user's documents folder: XDG_DOCUMENTS_DIR (from the environment, else from the user's
// folder settings), else the home folder; nothing when none of them is a folder. On Windows,
// the Documents known folder.
std::optional<std::filesystem::path> dossier_documents();

// Installs a script answering every dialog; an empty function gives the native dialogs back.
void definir_dialogues(ScenarioDialogues scenario);

// Completes the request (start folder, proposed name) and shows it, or hands it to the script.
ReponseDialogue montrer_dialogue(DemandeDialogue demande);

// The message of a dialog that no program could show.
inline constexpr const char* MESSAGE_SANS_DIALOGUE =
    "La fenêtre de choix de fichier n'a pas pu s'ouvrir : installez zenity (ou kdialog) pour "
    "choisir un fichier.";
// The message of a dialog program that started and failed, before its last error line.
inline constexpr const char* MESSAGE_ECHEC_DIALOGUE = "La fenêtre de choix de fichier n'a pas pu s'ouvrir : ";
