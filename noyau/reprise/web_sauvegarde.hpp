#pragma once
// Reading the web edition's backup file: the checks that decide whether a text is a backup
// this program takes over, with the French message of the first that fails.
//
// Two forms are accepted: the wrapper the web edition writes when saving (format
// "rapport-kavel/sauvegarde", version 1, the base under "base") and the bare base (format
// "rapport-kavel/suivi", whose own version is not looked at).
#include <cstdint>
#include <string>
#include <string_view>

#include "noyau/base/resultat.hpp"
#include "noyau/reprise/web_base.hpp"
#include "noyau/reprise/web_conversion.hpp"

// The new dossier a backup stands for, with the conversion's warnings; or the message of the
// first check that fails. `texte` is the whole file; the dossier's structure is named
// `nom_structure`. No file and no state is touched.
//
// Beside the text, the reading takes at most `memoire_lecture_sauvegarde_web` bytes: no tree of
// the whole text is built, the records are read one at a time, and a backup whose dossier and
// warnings would take more (which the web edition's own backups never come near) is refused
// with `message_sauvegarde_trop_volumineuse`.
Resultat<ConversionWeb> lire_sauvegarde_web(std::string_view texte, std::string_view nom_structure);

// The memory the reading of a backup of `taille` bytes may take beyond its text: three times
// its size, and 64 MB.
uint64_t memoire_lecture_sauvegarde_web(uint64_t taille);
// "Sauvegarde trop volumineuse pour être reprise : …", naming the file's size and that memory.
std::string message_sauvegarde_trop_volumineuse(uint64_t taille);

// The checks alone: the base of a backup, decoded but not interpreted.
Resultat<BaseWeb> decoder_sauvegarde_web(std::string_view texte);
