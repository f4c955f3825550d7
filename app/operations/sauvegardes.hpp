#pragma once
// The backups of a dossier: the folders where they lie, their listing (newest first, with a
// short-lived cache), the daily backup and its rotation, and the re-encryption of every backup
// after a change of code. Restoring a backup is in restauration.hpp, the change of code itself
// in dossier_fichier.hpp: both rewrite the dossier file, which this file never does.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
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

// Writes the dossier's bytes as just sealed and written to its file (`octets`, kept in memory:
// the file is not read back, since another program may have replaced it meanwhile) into the
// backups folder under the day's name, and keeps the 14 newest daily backups. The message of a
// failure, or nothing.
//
// A file counts as a backup of the open dossier only when its name says so and its header
// was sealed under the dossier's key (or under `cle_precedente`, the key a change of code
// has just replaced): another dossier of the same name sharing the folder keeps its backups,
// and a backup under an earlier code is never deleted on a guess. A file of today's name that
// is not the dossier's is left untouched and reported. Temporary files of the dossier's
// backups left by an interrupted write are removed, on the word of the dossier held here where
// no lock tells whether another program still writes them (unless sealed under another key).
std::optional<std::string> sauvegarde_du_jour(Appli& appli, std::span<const uint8_t> octets,
                                              const CleDossier* cle_precedente = nullptr);

// A backups folder that is there but could not be read.
struct DossierIllisible {
  std::filesystem::path chemin;
  std::string erreur;  // the system's text
  friend bool operator==(const DossierIllisible&, const DossierIllisible&) = default;
};

struct BilanRechiffrement {
  uint32_t rechiffrees = 0;
  uint32_t echecs = 0;  // backups found that could not be read, opened or written
  std::vector<DossierIllisible> illisibles;
  friend bool operator==(const BilanRechiffrement&, const BilanRechiffrement&) = default;
};

// Seals every backup of the dossier in the folders again under the new key: those sealed under
// one of the replaced keys, told by their header. A file of a backup's name under any other key
// (another dossier of the same name, an older code) is left as it is and counted nowhere.
// `echecs` counts exactly the backups that still open with a replaced key: plain files sealed
// under one, whose content it opens, that could not be written again (a folder or a named pipe of
// a backup's name, or a damaged copy, is none). Temporary files of the dossier's backups left by
// an interrupted write are removed first; with `dossier_tenu` (the dossier's lock, held here),
// also where no lock tells whether another program still writes them.
BilanRechiffrement rechiffrer_sauvegardes(const std::filesystem::path& dossier,
                                          const std::vector<std::filesystem::path>& dossiers,
                                          std::span<const CleDossier> anciennes, const CleDossier& nouvelle_cle,
                                          VerrouFichier* dossier_tenu = nullptr);
inline BilanRechiffrement rechiffrer_sauvegardes(const std::filesystem::path& dossier,
                                                 const std::vector<std::filesystem::path>& dossiers,
                                                 const CleDossier& ancienne_cle, const CleDossier& nouvelle_cle) {
  return rechiffrer_sauvegardes(dossier, dossiers, std::span<const CleDossier>(&ancienne_cle, 1), nouvelle_cle);
}

// The record of the keys a change of code replaced, kept beside the dossier from before its
// rewrite until its backups are sealed again: the dossier's file name followed by
// ".rechiffrement".
inline constexpr const char* SUFFIXE_RECHIFFREMENT = ".rechiffrement";
std::filesystem::path chemin_rechiffrement(const std::filesystem::path& dossier);

// Carries on a change of code that was stopped before every backup was sealed again (the
// program killed, the machine stopped): with the open dossier's key, the record beside it gives
// the replaced keys, and the dossier's backups still sealed under them are sealed under the
// current key. The record is then removed and the status to show returned, once; nothing when
// there was nothing to do. A record that the current key does not open is left, or removed when
// the dossier itself is still under a key it names (the change never reached the dossier).
std::optional<Avis> reprendre_rechiffrement(Appli& appli);

// The status of such a resumption: nothing when no backup was left under the old code.
std::optional<Avis> formuler_message_reprise(const BilanRechiffrement& bilan);

// The closing text of a change of code; each folder that could not be read is named.
std::string formuler_message_rechiffrement(uint32_t rechiffrees, uint32_t echecs,
                                           const std::vector<DossierIllisible>& illisibles = {});
