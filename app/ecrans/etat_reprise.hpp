#pragma once
// What the opening screen keeps of a data takeover under way, from one frame to the next, and
// what its cards share with the takeover's operations (app/operations/reprise.hpp). Plain
// records with no toolkit in them, so that the application state stays free of drawing code.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "noyau/reprise/classeur.hpp"
#include "noyau/reprise/correspondance.hpp"
#include "noyau/reprise/dossier_repris.hpp"
#include "noyau/modele/modele.hpp"

// A workbook loaded for a takeover: read once when chosen, never again from the disk. The
// result always belongs to the current plan: every change of the plan recomputes it at once.
struct RepriseExcel {
  std::string fichier;  // the chosen file's name, shown as the card's subtitle
  Classeur classeur;
  PlanReprise plan;
  ResultatReprise resultat;
  // The previews of the mapped columns by sheet, header row, column and kind of field, each made
  // once: the cells never change, and the preview of a column holding fewer than three values
  // walks every row of its sheet (a million for a stray cell at the bottom).
  mutable std::map<std::tuple<std::size_t, std::size_t, std::size_t, int>, std::string> apercus = {};
};

// A web edition backup loaded for a takeover: read and converted once when chosen. Its dossier
// is the one written when the takeover is carried out (no copy).
struct RepriseWeb {
  std::string fichier;  // the chosen file's name, shown as the card's subtitle
  Dossier dossier;
  std::vector<std::string> avertissements;  // the conversion's warnings, in order
};

// The plan has no blocking problem and the result holds at least one person.
bool correspondance_utilisable(const RepriseExcel& reprise);

// The support's address: in the support mail and in the help line of the takeover card.
inline constexpr std::string_view ADRESSE_SUPPORT = "reprise@velbrune.fr";

// Why a workbook, or the takeover read again after a change of its mapping, was given up: the
// memory ran out.
inline constexpr std::string_view TEXTE_MEMOIRE_REPRISE_EXCEL =
    "Mémoire insuffisante pour reprendre ce fichier : fermez d'autres programmes, ou enregistrez-en une copie "
    "qui ne garde que les feuilles à reprendre, puis réessayez.";
