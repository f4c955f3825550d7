#pragma once
// The settings screen: optional modules, the pathway model and its délais, the structure's
// identity, the lock delay, the backups folder, the change of code, closing the dossier, and
// the help cards. It edits the dossier and the preferences in place; nothing reaches the disk
// before the next save (dossier) or the next write of the preferences.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/fichier/sauvegarde.hpp"

struct Appli;

// ---- Pathway rules ----------------------------------------------------------------------

// The values a model stands for: Standard and ZorAvad fix all five settings, Personnalise none.
struct ValeursModele {
  uint32_t delai_bilan_initial_jours;
  uint32_t duree_parcours_semaines;
  std::optional<uint32_t> seances_parcours;
  Relances relances;
};
std::optional<ValeursModele> valeurs_modele(ModeleParcours modele);

// A click on a model button: Standard and ZorAvad write their values (also when already
// chosen), Personnalise only changes the model.
void choisir_modele_parcours(Reglages& reglages, ModeleParcours modele);

// The bounds of the number fields (0–180 days, 0–104 weeks, 0–500 sessions): a stored value
// beyond them is brought back as soon as the card is drawn.
void borner_champs_parcours(Reglages& reglages);

// After the grid: when one of the five settings differs from the values noted before it,
// the values are brought into the card's bounds (at least 1 week, 1 to 500 sessions, at most
// 180 days) and a preset model that no longer matches becomes Personnalise.
void apres_grille_parcours(Reglages& reglages, const Reglages& notes);

// ---- Lock delay ------------------------------------------------------------------------

inline constexpr uint32_t DELAIS_VERROUILLAGE[] = {5, 10, 15, 30};

// The delay the list shows for a stored value: 5, 15 or 30 as stored, 10 for anything else.
uint32_t delai_verrouillage_affiche(uint32_t stocke);
std::string_view libelle_delai_verrouillage(uint32_t minutes);
// The delay picked in the list is stored only when it differs from the one shown, so a
// stored value the list does not offer survives until another delay than 10 is chosen.
void choisir_delai_verrouillage(Parametres& parametres, uint32_t choisi);

// ---- Backups ----------------------------------------------------------------------------

// The count line of the backups: "1 sauvegarde" or "{} sauvegardes" with the newest one's
// moment; without any backup, the "first one comes with the next save" line, or nothing when
// the chosen folder is already reported unreachable.
std::optional<std::string> ligne_compte_sauvegardes(const std::vector<SauvegardeTrouvee>& sauvegardes,
                                                    bool dossier_inaccessible);

// ---- Structure --------------------------------------------------------------------------

// The hint of the signature place: the commune as stored, "commune" when it is empty.
std::string_view indice_lieu_signature(const Structure& structure);

// ---- Screen -----------------------------------------------------------------------------

// What the dossier card shows of the backups, read from the disk by the dispatcher before the
// screen is drawn, while a dossier file is open.
struct SauvegardesDossier {
  std::filesystem::path dossier_par_defaut;  // "Sauvegardes" beside the dossier file
  std::vector<SauvegardeTrouvee> liste;      // the dossier's backups, newest first
};

void ecran_parametres(Appli& appli, const std::optional<SauvegardesDossier>& sauvegardes);

// The cards of the pathway and of the structure, shown while a dossier is open.
void section_parcours(Reglages& reglages);
void section_structure(Structure& structure, std::string& lieu_signature);
