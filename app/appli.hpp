#pragma once
// The application state: one per process, owned by the shell and handed to every hook and
// screen. A plain record with no toolkit in it, so that every operation on it runs in tests
// without a window. Fields keep the order in which the shell lays them out.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ecrans/etat_bilans.hpp"
#include "app/ecrans/etat_ecran.hpp"
#include "app/kit/actions_saisie.hpp"
#include "app/ecrans/etat_financeurs.hpp"
#include "app/ecrans/etat_prescripteurs.hpp"
#include "app/ecrans/etat_rapport.hpp"
#include "app/ecrans/etat_reprise.hpp"
#include "app/ecrans/etat_seances.hpp"
#include "app/ecrans/etats_suivi.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/fin_session.hpp"
#include "app/plateforme/horloge.hpp"
#include "app/travail_export.hpp"
#include "noyau/suivi/beneficiaires.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/texte/dates.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/fichier/sauvegarde.hpp"
#include "noyau/base/secret.hpp"

// What an information says of the dossier that an opposite action makes untrue: a programme
// archived (then reactivated, or deleted), a person enrolled in a programme (then withdrawn).
struct ConstatAvis {
  enum Genre : uint8_t { ProgrammeArchive = 0, PersonneInscrite = 1 };
  Genre genre = ProgrammeArchive;
  uint32_t programme = 0;
  uint32_t personne = 0;  // for `PersonneInscrite`
  friend bool operator==(const ConstatAvis&, const ConstatAvis&) = default;
};

// A number no message made before has: each message made is news, its text the same as the one
// before it or not (a second save's "Enregistré : …").
uint32_t numero_avis_suivant();

// The status message of the message bar: at most one; setting one replaces the previous one.
// One that says a `constat` leaves the bar as soon as the dossier no longer bears it out.
struct Avis {
  enum Genre : uint8_t { Info = 0, Erreur = 1 };
  Genre genre = Info;
  std::string texte;
  std::optional<ConstatAvis> constat = std::nullopt;
  // The refusal of the new person's form, its first fault (`refus_nouvelle_personne`): it lasts
  // while that form is shown and the fault stands.
  bool refus_nouvelle_personne = false;
  // The refusal of a typed text (an action refused for a text that does not read, a date the screen
  // does not take): it lasts while that field's typing (its toolkit item's) goes on.
  uint32_t champ_refuse = 0;
  std::string texte_refuse = {};  // … and while that field shows this text
  // Which message this is: a copy keeps it, a message made anew (the same text set again) has
  // its own, so that readers are told it again. Two messages that say the same are equal all the
  // same.
  uint32_t numero = numero_avis_suivant();
  friend bool operator==(const Avis& a, const Avis& b) {
    return a.genre == b.genre && a.texte == b.texte && a.constat == b.constat &&
           a.refus_nouvelle_personne == b.refus_nouvelle_personne && a.champ_refuse == b.champ_refuse;
  }
};
// Whether what the message says still holds in the dossier (always, for one without a `constat`).
bool avis_tient(const Avis& avis, const Dossier& dossier);

// The per-user preferences (the shell stores and reads their text form).
struct Prefs {
  std::optional<std::string> dernier_fichier;      // the last dossier file used, as text
  std::optional<std::string> dossier_sauvegardes;  // the chosen backups folder; absent: default
  friend bool operator==(const Prefs&, const Prefs&) = default;
};

// A backup chosen for a restore on the opening screen.
struct SauvegardeChoisie {
  std::filesystem::path chemin;
  bool ailleurs = false;  // picked with a file dialog: the restore asks where to put the dossier
};

// A request of the opening screen that carries a code, while it is carried out: its card shows
// the work under way under its button.
enum class TravailOuverture : uint8_t { Ouvrir, Restaurer, Creer };

// The opening screen's state. The code fields are wiped by the operations that use them.
struct EtatOuverture {
  TexteSecret code_ouverture;
  std::string nom_structure;
  TexteSecret nouveau_code;
  TexteSecret confirmation_code;
  std::optional<std::string> erreur_ouverture;
  std::optional<std::string> erreur_creation;
  std::optional<RepriseWeb> reprise_web;  // a web edition backup loaded for a takeover
  std::optional<std::string> erreur_reprise_web;
  std::optional<SauvegardeChoisie> sauvegarde_choisie;
  TexteSecret code_sauvegarde;
  std::optional<std::string> erreur_restauration;
  std::optional<RepriseExcel> reprise_excel;  // a workbook loaded for a takeover
  std::optional<std::string> erreur_reprise_excel;
  std::optional<TravailOuverture> travail;
};

struct Appli;

// Work on a typed code: opening, creating or restoring a dossier, unlocking it. Each derives the
// key from the code (Argon2id, 64 MiB), which holds the window a fifth of a second here and
// several seconds on a slow office computer. So the work waits for a frame that shows it under
// way (the button disabled, "Vérification du code…") to be drawn, and runs at the start of the
// frame after; meanwhile nothing else can be asked for. The GUI thread stays the only one. What
// is typed from the request to the end of the work (the frames that show it disabled, and the
// work itself) waits in the window's queue and acts once the work is done, in its order, where
// the focus is then: after a refused code, in its field (`retenir_entrees`, app/kit/clavier.hpp);
// after an accepted one, whose screen is gone, it is dropped, as meant for the code field wiped
// with the code (`ecarter_entrees`).
struct TravailCode {
  std::function<void(Appli&)> faire;
  int trames = 0;  // frames ended since it was asked for
};

// The change-of-code window, present while it is open.
struct ChangementCode {
  TexteSecret code_actuel;
  TexteSecret nouveau_code;
  TexteSecret confirmation_code;
  std::optional<std::string> erreur;
};

// The one pending confirmation; its target, when it has one, is `Appli::cible_confirmation`.
enum class Confirmation : uint8_t {
  Quitter = 0,             // quit with unsaved changes
  FermerDossier = 1,       // close the dossier with unsaved changes
  SupprimerPersonne = 2,   // target: a person's id
  RetirerBilan = 3,        // target: an assessment's id
  SupprimerProgramme = 4,  // target: a programme's id
  SupprimerSeance = 5,     // target: a session's id
};

// The last listing of a dossier's backups, answered again for a few seconds because the
// opening and settings screens ask for it at every frame.
// An action asked and not served yet (app/coquille/actions.hpp).
struct ActionEnAttente {
  ActionDossier action;
  // A reader's presses held for the typings (`ActionDossier::AppuiLecteur`), with what the reader
  // asked with them in their frame, in the order made.
  std::vector<DemandeAccessible> appuis = {};
};

struct CacheSauvegardes {
  std::filesystem::path chemin;                    // the dossier path listed
  std::optional<std::string> dossier_choisi;       // the chosen backups folder at that time
  Instant instant;                                 // taken just before listing
  std::vector<SauvegardeTrouvee> liste;            // newest first
};

struct Appli {
  Dossier dossier;
  Dossier dossier_enregistre;
  EtatOuverture ouverture;
  TexteSecret code_deverrouillage;
  std::string recherche_beneficiaires;
  FiltreBeneficiaires filtre_beneficiaires = FiltreBeneficiaires::EnParcours;
  EtatFiche etat_fiche;
  std::string titre_fenetre;
  std::optional<std::filesystem::path> chemin_dossier;
  std::optional<std::filesystem::path> dernier_chemin;
  std::optional<std::string> erreur_deverrouillage;
  std::optional<ChangementCode> changement_code;
  std::optional<Personne> personne_nouvelle;
  Prefs prefs;
  std::optional<Avis> avis;
  std::optional<CleDossier> cle_dossier;
  std::optional<uint32_t> personne_choisie;
  EtatBilans etat_bilans;
  EtatSeances etat_seances;
  EtatPrescripteurs etat_prescripteurs;
  // Survives a closed dossier (the next one installed resets it), not the program.
  EtatRapport etat_rapport;
  std::optional<TravailCode> travail_code;
  std::optional<Confirmation> confirmation;
  // The actions asked for and not served yet, in the order asked: they wait for the typings under
  // way to end first (app/coquille/actions.hpp).
  std::vector<ActionEnAttente> actions_en_attente;
  // The save waiting was asked by the close's question ("Enregistrer"): saved, it answers it.
  bool question_enregistre = false;
  uint32_t cible_confirmation = 0;
  EtatAFaire etat_a_faire;
  EtatFinanceurs etat_financeurs;
  // The flags shared with the system side of the end-of-session guard.
  std::shared_ptr<PartageFenetre> partage = std::make_shared<PartageFenetre>();
  std::optional<CacheSauvegardes> sauvegardes_listees;
  // The open dossier's file, locked while it is open in this window; its identity tells a save
  // whether something else changed the file since it was opened or last saved.
  VerrouFichier verrou_dossier;
  // The open dossier's file on its way to the disk: every save writes and seals its text in it,
  // so that a large dossier's pages are mapped once, not at every save. Between saves it holds
  // no plaintext (the text is encrypted where it lies); it is released when the dossier closes.
  ZoneSecrete zone_dossier;
  // The Excel export while its thread writes the workbook (see app/travail_export.hpp).
  TravailExport export_excel;
  // Frames drawn in a row only for a layout to settle (a grid fitting its columns), counted so that
  // they stop: the application's own, which no other made before it inherits.
  int trames_ajustement = 0;
  uint64_t derniere_activite = 0;
  Date aujourdhui;
  bool dossier_ouvert = false;
  bool verrouille = false;
  bool quitter_confirme = false;
  Ecran ecran = Ecran::Ouverture;
};

void afficher_info(Appli& appli, std::string texte, std::optional<ConstatAvis> constat = std::nullopt);
void afficher_erreur(Appli& appli, std::string texte);
// Whether the message bar's refusal of a form still stands: its form shown, its fault not put
// right (always, for a message that is no form's refusal).
bool refus_tient(const Appli& appli);
// Without an extra message: information. With one: an error made of the extra message, one
// blank, then the text (an operation that succeeded but whose follow-up failed).
void afficher_resultat(Appli& appli, std::string texte, std::optional<std::string> extra);

// Puts the state back to "no dossier open", on the opening screen: both dossiers empty, the
// path kept as the last one, the key and the typed unlock code wiped, the lock cleared, the
// dossier's file let go; an Excel export still running is stopped first, and what became of it
// is returned (nothing when none ran), for the message of the closing. The
// status message, the pending confirmation, the preferences and the opening screen's state
// are left as they are.
std::optional<Avis> reinitialiser(Appli& appli);
// Stops an Excel export still running and waits for its thread (closing, locking): what became
// of it as a message (written whole, stopped, failed); nothing when none ran.
std::optional<Avis> arreter_export_excel(Appli& appli);
// The message of an export's outcome: the workbook written, the export stopped, or its error.
Avis avis_export(const std::filesystem::path& cible, const Resultat<std::size_t>& issue);
// The message of a closing, `texte`, followed by the outcome of the export the closing stopped,
// if any (an error when that export failed), so that neither hides the other.
void afficher_fermeture(Appli& appli, std::string texte, std::optional<Avis> issue_export);
// Sets the work on a code aside until a frame has shown it under way (see `TravailCode`).
void differer_travail_code(Appli& appli, std::function<void(Appli&)> faire);
// At the start of a frame: the work whose announcing frame has been drawn runs now. True when
// it ran.
bool faire_travail_code(Appli& appli);
// At the end of a frame with work pending: one more frame drawn; true when the next frame
// must come at once (to show it, or to run it).
bool compter_trame_travail_code(Appli& appli);

// Closes the dossier, or only asks for confirmation when it has unsaved changes (a typing under
// way included).
void fermer_dossier(Appli& appli);
// Asks for an action that waits for the typings under way to end (app/coquille/actions.hpp): it is
// served as soon as they have.
void demander_action(Appli& appli, ActionDossier action);
// A dossier is open and differs from its last saved copy (a reordered list counts as changed).
bool a_des_modifications(const Appli& appli);
// Unsaved changes, or a typing under way that the dossier does not hold yet (app/kit/saisie.hpp):
// what the unsaved mark shows and a close asks about.
bool modifications_ou_saisie(const Appli& appli);
// "Aucun dossier ouvert" without a path, else the dossier's file name, extension included.
std::string titre_dossier(const Appli& appli);
// The window title: "Dozar Kavel — {}" with the dossier's title, followed by " •" when the
// dossier has unsaved changes and is not locked.
std::string titre_fenetre(const Appli& appli);
// The same with the unsaved-changes test already made.
std::string titre_fenetre(const Appli& appli, bool modifie);
