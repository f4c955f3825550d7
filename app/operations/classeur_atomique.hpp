#pragma once
// Workbooks written atomically although their library writes only to a file name: it fills a
// provisional file beside the target, whose bytes then go through the atomic write. The Excel
// export and the takeover template both save this way.
#include <filesystem>
#include <functional>
#include <string>

#include "noyau/base/resultat.hpp"

// Fills the file named (in the form the library takes) with the workbook: the writer's error,
// and, when the writer failed on the file itself (creating or writing it), the C library's
// error number it met through the second argument (left 0 otherwise).
using EcrivainClasseur = std::function<Resultat<void>(const std::string& nom, int* erreur_c)>;

// `ecrire` receives the name of the provisional file, created owner-only beforehand beside the
// file the target names (symbolic links followed), and fills it. Returns its error (in the
// system's words when the file itself failed), or the system's error text of a later step; on
// failure the target is as it was and no provisional file remains.
Resultat<void> ecrire_classeur_atomique(const std::filesystem::path& cible, const EcrivainClasseur& ecrire);
