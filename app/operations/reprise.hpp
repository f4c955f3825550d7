#pragma once
// The data takeover's operations, carried out by the dispatcher after the opening screen is
// drawn: choosing a workbook (read, recognised and taken over in memory), creating the
// taken-over dossier as a new encrypted file, and the support mail.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/ecrans/etat_reprise.hpp"
#include "noyau/base/resultat.hpp"
#include "noyau/base/secret.hpp"
#include "noyau/reprise/web_conversion.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

// The workbook read whole, its plan recognised and the takeover read once; or the reader's
// message, or `TEXTE_MEMOIRE_REPRISE_EXCEL` when the memory runs out on the way.
Resultat<RepriseExcel> lire_classeur_a_reprendre(const std::filesystem::path& chemin, Date aujourdhui);

// "Fichier Excel à reprendre": a chosen file drops the takeover under way; the workbook is read
// by `lire_classeur_a_reprendre` into `reprise_excel`, or its message goes to
// `erreur_reprise_excel`. Cancelled: nothing changes.
void choisir_classeur_a_reprendre(Appli& appli);

// Creates the dossier of the workbook's takeover, named `nom` and sealed with `code` (wiped on
// every path), through the same creation as an empty dossier. A takeover that is not usable,
// a cancelled dialog or a failed creation keep the workbook, its plan and its result; success
// opens the new dossier and resets the opening screen.
void creer_dossier_repris_excel(Appli& appli, std::string nom, TexteSecret code);

// No web backup is read beyond this size: the largest structure's backup is far smaller.
inline constexpr uint64_t TAILLE_MAX_SAUVEGARDE_WEB = uint64_t{256} << 20;
// Why a larger one is not read.
inline constexpr std::string_view TEXTE_SAUVEGARDE_TROP_GRANDE =
    "le fichier dépasse 256 Mo, la taille la plus grande d'une sauvegarde à reprendre";

// The backup at `chemin` read whole, decoded as UTF-8 and converted (`lire_sauvegarde_web`);
// or the message shown: "Impossible de lire {chemin} : {raison}" when the file cannot be read,
// is larger than TAILLE_MAX_SAUVEGARDE_WEB, is not UTF-8 or runs the memory out, the reader's
// own message otherwise.
Resultat<ConversionWeb> lire_fichier_sauvegarde_web(const std::filesystem::path& chemin);

// "Sauvegarde de la version en ligne de Dozar Kavel": a chosen file drops the backup loaded and
// the last message; the file is read by `lire_fichier_sauvegarde_web` into `reprise_web`, or
// the reason goes to `erreur_reprise_web`. Cancelled: nothing changes. The workbook takeover is
// not touched.
void choisir_sauvegarde_web(Appli& appli);

// Creates the dossier of the loaded backup, named `nom` and sealed with `code` (wiped on every
// path): the backup's own dossier is written. A cancelled dialog keeps the backup; a failed
// creation drops it (to be chosen again) and leaves its message under the creation card.
void creer_dossier_repris_web(Appli& appli, std::string nom, TexteSecret code);

// Percent-encoding of the UTF-8 bytes: letters, digits and "-._~" are kept, every other byte
// becomes "%" and two upper-case hexadecimal digits.
std::string encoder_url(std::string_view texte);

// The support mail as a mailto link: the subject and the prefilled body, percent-encoded.
std::string lien_support_reprise();
// Hands the link to the system; nothing tells whether a mail program opened.
void ecrire_support_reprise(Appli& appli);
