#pragma once
// Putting a backup back in service: choosing a backup kept elsewhere, and the restore, which
// sets the current dossier file aside among the backups, writes the backup in its place and
// opens it.
#include <filesystem>

#include "noyau/base/secret.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

// "Sauvegarde à restaurer": records the file picked for a restore.
void dialogue_choisir_sauvegarde(Appli& appli);

// Puts a backup back in service (see the opening screen); the code is wiped whatever happens.
void restaurer_sauvegarde(Appli& appli, std::filesystem::path sauvegarde, bool choisir_emplacement,
                          TexteSecret code);
