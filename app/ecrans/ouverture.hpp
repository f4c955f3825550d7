#pragma once
// The opening screen, shown while no dossier is open: open the last dossier with the code,
// pick another file, restore a backup, create a new encrypted dossier, and how the data are
// protected. Drawing edits only `Appli::ouverture` and yields at most one request, which the
// dispatcher carries out after the frame.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <imgui.h>

#include "noyau/fichier/sauvegarde.hpp"
#include "noyau/base/secret.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;
struct EtatOuverture;
enum class TravailOuverture : uint8_t;

// The request of one frame. The codes travel as owned secret texts; the operation that
// receives one wipes it after use.
struct ActionOuverture {
  struct Ouvrir {
    std::filesystem::path chemin;
    TexteSecret code;
  };
  struct ChoisirFichier {};
  struct CreerDossier {
    std::string nom;
    TexteSecret code;
  };
  // The web edition's takeover: choose its backup, create the dossier.
  struct ChoisirSauvegardeWeb {};
  struct ReprendreWeb {
    std::string nom;
    TexteSecret code;
  };
  struct ChoisirSauvegardeAilleurs {};
  struct Restaurer {
    std::filesystem::path chemin;
    TexteSecret code;
    bool ailleurs = false;
  };
  // The workbook takeover: choose the workbook, save the empty template, write to the
  // support, create the dossier.
  struct ChoisirClasseur {};
  struct ModeleExcel {};
  struct EcrireSupport {};
  struct ReprendreExcel {
    std::string nom;
    TexteSecret code;
  };
  std::variant<Ouvrir, ChoisirFichier, CreerDossier, ChoisirSauvegardeWeb, ReprendreWeb, ChoisirSauvegardeAilleurs,
               Restaurer, ChoisirClasseur, ModeleExcel, EcrireSupport, ReprendreExcel>
      demande;
};

// Whether the request carries a code typed in a field.
bool porte_un_code(const ActionOuverture& action);
// The work a request carrying a code is (opening, restoring, creating); none for the others.
std::optional<TravailOuverture> travail_de(const ActionOuverture& action);

// What the card shows under its button while its request is carried out: "Vérification du
// code…", or "Création du dossier…" for a new dossier; nothing for another card's request.
inline constexpr std::string_view TEXTE_VERIFICATION = "Vérification du code\u2026";
inline constexpr std::string_view TEXTE_CREATION = "Création du dossier\u2026";
void travail_en_cours(const EtatOuverture& etat, TravailOuverture travail);

// The dossier whose backups the restore card lists: the last one chosen or opened here, else
// the last one of the preferences.
std::optional<std::filesystem::path> dossier_de_reference(const Appli& appli);

// What a file chosen with a dialog brings up (app/kit/clavier.hpp): the code line of the dossier
// to open or of the backup to restore, the takeover card of a web backup or of a workbook. The
// focus goes there, to go on from the keyboard.
inline constexpr std::string_view ZONE_CODE_OUVERTURE = "code-ouverture";
inline constexpr std::string_view ZONE_CODE_SAUVEGARDE = "code-sauvegarde";
inline constexpr std::string_view ZONE_REPRISE_WEB = "reprise-web";
inline constexpr std::string_view ZONE_REPRISE_EXCEL = "reprise-excel";

// The screen, with the backups of the reference dossier (newest first) as the dispatcher
// listed them before drawing; its request is carried out by the dispatcher after the frame
// (`appliquer_action_ouverture`, app/coquille/ecrans.hpp).
std::optional<ActionOuverture> ecran_ouverture(Appli& appli, const std::vector<SauvegardeTrouvee>& sauvegardes);

// ---- The new-dossier form, shared with the data takeovers -------------------------------

// The rows "Nom de la structure", "Code de la structure", "Code, une seconde fois" in a grid
// named `id`; true when Enter was pressed as the second code field lost the focus.
bool grille_creation(EtatOuverture& etat, const char* id);
// The callout stating the rule of the code.
void consigne_code();
// Checks the form. With a message (kept in `erreur_creation`) nothing is returned and the form
// keeps what was typed; otherwise the trimmed name and the code taken out of the form, whose
// second entry is wiped.
std::optional<std::pair<std::string, TexteSecret>> valider_creation(EtatOuverture& etat);
// The creation card: its title, subtitle, the form and "Créer le dossier…".
void creation_dossier(std::string_view titre, std::optional<std::string_view> sous_titre, EtatOuverture& etat,
                      std::optional<ActionOuverture>& demande);

// ---- Masked code lines ------------------------------------------------------------------

// A label, a masked field of 260 × 30 and a button on one line; `valide` is set (never
// cleared) when the button is clicked or Enter is pressed as the field loses the focus. The
// field is drawn refused while `erreur` (the card's message) says the code is incorrect.
void dialogue_code_structure(TexteSecret& code, bool& valide, const std::optional<std::string>& erreur);
void dialogue_code_sauvegarde(TexteSecret& code, bool& valide, const std::optional<std::string>& erreur);

// ---- Texts ------------------------------------------------------------------------------

// The moment of a backup in lists: its long date, and for a copy kept before a restore the
// time of day.
std::string texte_moment_sauvegarde(const MomentSauvegarde& moment);
