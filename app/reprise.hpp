#pragma once
// The data takeover's operations, carried out by the opening screen after drawing: choosing a
// workbook (read, recognised and taken over in memory), creating the taken-over dossier as a new
// encrypted file, and the support mail.
#include <string>
#include <string_view>

#include "app/appli.hpp"
#include "noyau/base/secret.hpp"

// The support's address: in the support mail and in the help line of the takeover card.
inline constexpr std::string_view ADRESSE_SUPPORT = "reprise@velbrune.fr";

// "Fichier Excel à reprendre": a chosen file drops the takeover under way; the workbook is read
// whole, its plan recognised and the takeover read once into `reprise_excel`, or the reader's
// message goes to `erreur_reprise_excel`. Cancelled: nothing changes.
void choisir_classeur_a_reprendre(Appli& appli);

// Creates the dossier of the workbook's takeover, named `nom` and sealed with `code` (wiped on
// every path), through the same creation as an empty dossier. A takeover that is not usable,
// a cancelled dialog or a failed creation keep the workbook, its plan and its result; success
// opens the new dossier and resets the opening screen.
void creer_dossier_repris_excel(Appli& appli, std::string nom, TexteSecret code);

// The support mail as a mailto link: the subject and the prefilled body, percent-encoded.
std::string lien_support_reprise();
// Hands the link to the system; nothing tells whether a mail program opened.
void ecrire_support_reprise(Appli& appli);
