#pragma once
// Reading the web edition's backup file: the checks that decide whether a text is a backup
// this program takes over, with the French message of the first that fails.
//
// Two forms are accepted: the wrapper the web edition writes when saving (format
// "rapport-kavel/sauvegarde", version 1, the base under "base") and the bare base (format
// "rapport-kavel/suivi", whose own version is not looked at).
#include <string_view>

#include "noyau/base/resultat.hpp"
#include "noyau/reprise/web_base.hpp"
#include "noyau/reprise/web_conversion.hpp"

// The new dossier a backup stands for, with the conversion's warnings; or the message of the
// first check that fails. `texte` is the whole file; the dossier's structure is named
// `nom_structure`. No file and no state is touched.
Resultat<ConversionWeb> lire_sauvegarde_web(std::string_view texte, std::string_view nom_structure);

// The checks alone: the base of a backup, decoded but not interpreted.
Resultat<BaseWeb> decoder_sauvegarde_web(std::string_view texte);
