#pragma once
// Putting a dossier file on the disk and taking it back: the dialogs that choose a dossier
// file, opening with the code, creating a new dossier, saving (to its file or to a copy),
// writing a dossier under a key, installing a dossier in the application state, and the change
// of code. Messages go to the status bar or to the opening screen's error lines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/operations/sauvegardes.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/base/resultat.hpp"
#include "noyau/base/secret.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

inline constexpr const char* NOM_FILTRE_DOSSIER = "Dossier Dozar Kavel";

// A dossier whose file another window or another computer holds open.
inline constexpr const char* MESSAGE_DEJA_OUVERT =
    "Ce dossier est déjà ouvert dans une autre fenêtre ou sur un autre ordinateur : fermez-le là-bas "
    "avant de l'ouvrir ici.";
// The same when the file is about to be replaced (embedded after "… : ").
inline constexpr const char* TEXTE_CIBLE_OUVERTE =
    "ce fichier est ouvert dans une autre fenêtre ou sur un autre ordinateur";
// The two above, naming the holder when its lock file tells who.
std::string message_deja_ouvert(const ErreurVerrou& refus);
std::string texte_cible_ouverte(const ErreurVerrou& refus);
// The sentence said after the opening of a dossier held without the file system's lock (a
// share whose server keeps none): how it is marked open instead; empty otherwise.
std::string texte_support_sans_verrous(const VerrouFichier& verrou);

// The path unchanged when its file name's extension already is `extension` (ASCII letters
// compared without case), else the path with "." and the extension added to its file name.
std::filesystem::path avec_extension(std::filesystem::path chemin, std::string_view extension);

// The native save dialog for a dossier file: the chosen path, always ending in ".kvld", or
// nothing when cancelled. When no dialog can be shown, the status bar says so.
std::optional<std::filesystem::path> dialogue_enregistrer_dossier(
    Appli& appli, const std::string& titre, const std::string& nom,
    const std::optional<std::filesystem::path>& dossier_depart);

// "Dossier de suivi à ouvrir": a backup kept by the program is selected for a restore, any
// other file becomes the dossier proposed for opening.
void dialogue_ouvrir_dossier(Appli& appli);

// Opens the file with the code; the code is wiped whatever the outcome.
void ouvrir_dossier(Appli& appli, std::filesystem::path chemin, TexteSecret code);

struct CoffreCree {
  CleDossier cle;
  Dossier dossier;
  VerrouFichier verrou;          // the new file, locked
  ZoneSecrete zone;              // the bytes written, for the first daily backup and the next save
};

// Makes a key from the code (new salt, current costs) and writes the sealed dossier to the
// path atomically; a file there that another window holds open is not replaced. No backup:
// the caller makes it once the dossier is installed.
Resultat<CoffreCree> creer_coffre(const std::filesystem::path& chemin, Dossier dossier,
                                  std::string_view code);

// The creation of a new dossier file, for an empty dossier as for a takeover: the save dialog
// `titre` proposing the structure name; the dossier `faire_dossier` gives, named `nom`, sealed
// there with the code, which is wiped on every path. Success: the opening screen's state back
// to its start, the dossier installed with its key and its file's lock, the path remembered,
// the first daily backup written and `message(path)` shown (as an error after the backup's
// failure). A failed creation leaves its message in `erreur_creation`; the dossier is made only
// once a place is chosen.
enum class IssueCreation : uint8_t { Annulee, Echouee, Reussie };
IssueCreation creer_dossier_fichier(Appli& appli, const std::string& titre, std::string nom, TexteSecret code,
                                    const std::function<Dossier()>& faire_dossier,
                                    const std::function<std::string(const std::filesystem::path&)>& message);

// Asks where to put a new dossier named after the structure, creates and installs it.
void creer_dossier(Appli& appli, std::string nom, TexteSecret code);

// Seals the dossier under the key with a fresh nonce and writes it atomically; with a lock, the
// lock moves to the new file (see `ecrire_atomique`). A lack of memory is an error. With a zone
// (the open dossier's, kept from one save to the next), the file is made in it and stays there
// until its next use: the daily backup is made of those bytes. Without, in a zone of its own
// released on return.
Resultat<void> enregistrer_coffre(const std::filesystem::path& chemin, const Dossier& dossier,
                                  const CleDossier& cle, VerrouFichier* verrou = nullptr,
                                  ZoneSecrete* zone = nullptr);

// Takes the lock of a file about to be replaced by a dossier (a copy's or a restore's target):
// the refusal when another window or computer holds it open, else nothing; the lock is left
// empty when the file does not exist or cannot be locked.
std::optional<ErreurVerrou> verrouiller_cible(const std::filesystem::path& cible, VerrouFichier& verrou);

// When the open dossier's file is no longer the one opened or last saved here (replaced or
// edited by another program, a synchronised folder), the text telling so; else nothing.
std::optional<std::string> fichier_change_ailleurs(const Appli& appli);

// Saves the open dossier to its file, or to a copy chosen in a dialog; true when written.
bool enregistrer_dossier(Appli& appli, bool copie);

// Makes the dossier the open one and puts every screen back to its start.
void installer_dossier(Appli& appli, Dossier dossier);

// Carries out the change of code typed in the change-of-code window: the file rewritten under a
// new key, today's backup, every backup re-encrypted (sauvegardes.hpp). On success the window
// closes and the status bar reports the re-encryption; on a refusal the window shows why.
void changer_code(Appli& appli);
// Its refusals of a code typed (beside those of the rule of a new code, noyau/fichier/coffre.hpp).
inline constexpr std::string_view MESSAGE_ANCIEN_CODE_INCORRECT = "Ancien code incorrect.";
inline constexpr std::string_view MESSAGE_NOUVEAU_CODE_IDENTIQUE = "Le nouveau code doit être différent de l'ancien.";
