#pragma once
// The backups of a dossier: the folders where they lie, their listing (newest first, with a
// short-lived cache), the daily backup and its rotation, restoring a backup, and the change of
// code with the re-encryption of every backup.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/appli.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/fichier/sauvegarde.hpp"
#include "noyau/base/secret.hpp"

inline constexpr const char* NOM_DOSSIER_SAUVEGARDES = "Sauvegardes";
inline constexpr std::size_t SAUVEGARDES_GARDEES = 14;
inline constexpr std::chrono::seconds DUREE_CACHE_SAUVEGARDES{5};

// The stem of a dossier path as text: its file name without the last extension (the whole
// name for "..", a name without a dot or whose only dot comes first); empty without a name.
std::string radical_dossier(const std::filesystem::path& chemin);

// The folder of the dossier file joined with "Sauvegardes".
std::filesystem::path dossier_sauvegardes_par_defaut(const std::filesystem::path& dossier);

// The current backups folder first, then the default one when it differs.
std::vector<std::filesystem::path> dossiers_de_sauvegarde(const Appli& appli,
                                                          const std::filesystem::path& dossier);

// The dossier's backups in one folder, newest first; empty when it cannot be listed.
std::vector<SauvegardeTrouvee> lister_sauvegardes_dans(const std::filesystem::path& dossier,
                                                       const std::filesystem::path& dossier_sauvegardes);

// The dossier's backups over all its folders, newest first, answered from the cache for up to
// five seconds while the dossier path and the chosen folder stay the same.
std::vector<SauvegardeTrouvee> lister_sauvegardes(Appli& appli, const std::filesystem::path& dossier);

// Newest first (a daily backup counts as 00:00 of its day); stable.
void trier_sauvegardes_recentes(std::vector<SauvegardeTrouvee>& liste);

// Ascending date, then file name byte by byte; stable.
void trier_sauvegardes_par_date(std::vector<std::pair<Date, std::string>>& liste);

// "Sauvegarde à restaurer": records the file picked for a restore.
void dialogue_choisir_sauvegarde(Appli& appli);

// Copies the dossier file as just written into the backups folder under the day's name and
// keeps the 14 newest daily backups. The message of a failure, or nothing.
std::optional<std::string> sauvegarde_du_jour(Appli& appli);

// Puts a backup back in service (see the opening screen); the code is wiped whatever happens.
void restaurer_sauvegarde(Appli& appli, std::filesystem::path sauvegarde, bool choisir_emplacement,
                          TexteSecret code);

struct BilanRechiffrement {
  uint32_t rechiffrees = 0;
  uint32_t echecs = 0;
  friend bool operator==(const BilanRechiffrement&, const BilanRechiffrement&) = default;
};

// Seals every backup of the dossier in the folders again under the new key.
BilanRechiffrement rechiffrer_sauvegardes(const std::filesystem::path& dossier,
                                          const std::vector<std::filesystem::path>& dossiers,
                                          const CleDossier& ancienne_cle, std::string_view ancien_code,
                                          const CleDossier& nouvelle_cle);

std::string formuler_message_rechiffrement(uint32_t rechiffrees, uint32_t echecs);

// Carries out the change of code typed in the change-of-code window: on success the window
// closes and the status bar reports the re-encryption; on a refusal the window shows why.
void changer_code(Appli& appli);
