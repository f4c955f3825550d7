#pragma once
// Workbooks written atomically although their library writes only to a file name: it fills a
// provisional file beside the target, whose bytes then go through the atomic write. The Excel
// export and the takeover template both save this way.
#include <filesystem>
#include <functional>
#include <string>

#include "noyau/base/resultat.hpp"

// `ecrire` receives the name of the provisional file ("{cible}.provisoire", created owner-only
// beforehand, in the form the library takes) and fills it. Returns its error, or the system's
// error text of a later step; on failure the target is as it was and no provisional file
// remains.
Resultat<void> ecrire_classeur_atomique(const std::filesystem::path& cible,
                                        const std::function<Resultat<void>(const std::string& nom)>& ecrire);
