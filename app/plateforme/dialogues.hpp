#pragma once
// Native file dialogs: open a file, save a file, pick a folder. On Linux they run `zenity`, or
// `kdialog` when zenity is absent, as a child process given an argument vector (never through
// a shell). When neither can be run the dialog counts as cancelled and carries a French
// message for the status bar.
//
// Tests replace the whole layer with a script (`definir_dialogues`) that sees every request
// and answers it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

enum class GenreDialogue : uint8_t { Ouvrir, Enregistrer, ChoisirDossier };

struct DemandeDialogue {
  GenreDialogue genre = GenreDialogue::Ouvrir;
  std::string titre;
  std::string nom_filtre;                               // empty: no filter
  std::string extension;                                // without its dot
  std::string nom_propose;                              // save dialog only
  std::optional<std::filesystem::path> dossier_depart;  // used only when it is a folder
};

struct ReponseDialogue {
  std::optional<std::filesystem::path> chemin;  // nothing: cancelled
  std::optional<std::string> erreur;            // the dialog could not be shown
};

using ScenarioDialogues = std::function<ReponseDialogue(const DemandeDialogue&)>;

// Installs a script answering every dialog; an empty function gives the native dialogs back.
void definir_dialogues(ScenarioDialogues scenario);

ReponseDialogue montrer_dialogue(const DemandeDialogue& demande);

// The message of a dialog that no program could show.
inline constexpr const char* MESSAGE_SANS_DIALOGUE =
    "La fenêtre de choix de fichier n'a pas pu s'ouvrir : installez zenity (ou kdialog) pour "
    "choisir un fichier.";
