#pragma once
// Documents leaving the dossier as ordinary files: the save dialog, the forced extension, the
// atomic write (a failed write, a full disk, leaves an earlier file of that name whole), the
// opening of HTML pages in the browser and the status message with its warning. Every document saver
// goes through these steps, between two frames, on the GUI thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/plateforme/dialogues.hpp"
#include "noyau/rapport/preparation.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

// The warning that ends the message of a page holding personal health data (leading blank
// included).
inline constexpr std::string_view AVERTISSEMENT_DONNEES_SANTE =
    " Ce fichier n'est pas chiffré et contient des données de santé : supprimez-le après "
    "l'impression ou l'envoi.";

inline constexpr const char* NOM_FILTRE_PAGE_WEB = "Page web";

// One HTML page to save through `enregistrer_page_html`.
struct PageAEnregistrer {
  std::string fichier;       // proposed file stem, without extension
  std::string message;       // first sentence of the success message (it says the page is open)
  std::string designation;   // what is saved, with its article: "Où enregistrer {} ?"
  bool donnees_sante = false;  // the message ends with AVERTISSEMENT_DONNEES_SANTE
};

// The save dialog of a document: `titre`, the one filter `nom_filtre` for `extension`, the
// proposed name, no start folder.
DemandeDialogue demande_document(std::string titre, std::string nom_filtre, std::string extension,
                                 std::string nom_propose);

// Asks where with `demande`; cancelled: nothing written, the message unchanged, nothing
// returned. Otherwise forces the demand's extension, writes the text `produire` gives and
// returns the path written; a failed write shows "{prefixe_erreur}{system text}" as an error
// and returns nothing.
std::optional<std::filesystem::path> choisir_et_ecrire(Appli& appli, const DemandeDialogue& demande,
                                                        std::string_view prefixe_erreur,
                                                        const std::function<std::string()>& produire);

// Opens the written document in the browser and shows `ouvert`. When the opener cannot be
// started, `ouvert` would be untrue: the failure is shown as an error followed by
// `enregistre`, the message that only says where the file is.
void ouvrir_document(Appli& appli, const std::filesystem::path& chemin, std::string ouvert, std::string enregistre);

// The shared flow of the HTML savers: dialog "Où enregistrer {designation} ?" on a web page,
// the page rendered and written, then opened, with "{message} Enregistré dans {path}." and
// the warning when the page holds health data. A failed write shows "Le fichier n'a pas pu
// être enregistré : {}" and opens nothing.
void enregistrer_page_html(Appli& appli, const PageAEnregistrer& page, const std::function<std::string()>& rendre);

// The activity report of the year (the year with data the report screen retains), built with
// the header captured when it was asked for, saved as a page and opened.
void enregistrer_rapport_activite(Appli& appli, const EnteteRapport& entete, int32_t annee);

// The coded synthesis of the year as a CSV file; not opened.
void enregistrer_synthese_csv(Appli& appli, int32_t annee);
