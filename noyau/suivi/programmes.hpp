#pragma once
// Programme rules: a new programme made from what was typed, the messages of a programme's
// life (created, archived, removed), and the figures of the programme cards of the sessions
// screen, computed for every programme at once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/texte/dates.hpp"

inline constexpr std::string_view MESSAGE_NOM_PROGRAMME = "Indiquez le nom du programme (ex. « Marche active »).";
inline constexpr std::string_view MESSAGE_NUMEROS_PROGRAMME_EPUISES =
    "Création impossible : le plus grand numéro interne de programme est déjà attribué dans ce dossier.";

// Appends an active programme made of the typed texts, each trimmed at both ends, under one
// more than the largest programme number (1 for the first), and gives that number. A name
// empty once trimmed, or no number left above the largest, is refused with its message and
// changes nothing.
Resultat<uint32_t> ajouter_programme(std::vector<Programme>& programmes, const Programme& saisie);

// "Programme « {} » créé : inscrivez-y les personnes."
std::string message_programme_cree(std::string_view nom);
// "« {} » est archivé ; ses séances restent dans le suivi."
std::string message_programme_archive(std::string_view nom);
// "Programme « {} » supprimé avec ses inscriptions et ses séances."
std::string message_programme_supprime(std::string_view nom);

// The figures of one programme's card.
struct ChiffresProgramme {
  uint64_t inscrits = 0;  // enrolments covering today whose person exists and has not left before
  uint64_t seances = 0;   // recorded sessions, whatever their date
  // Sessions planned and attended up to today over every enrolment, ongoing or ended, carried
  // counts included. Summed in 64 bits: many enrolments near the top of their own 32-bit
  // counts would wrap a 32-bit sum and show a rate above 100 %.
  uint64_t prevues = 0;
  uint64_t suivies = 0;
  std::optional<Date> derniere_seance;  // latest date; of equal dates, the last in the list
  uint64_t presents_derniere = 0;       // persons present at that session

  friend bool operator==(const ChiffresProgramme&, const ChiffresProgramme&) = default;
};

// The figures of every programme of the dossier, in the order of its list, on `aujourdhui`.
// One pass over each list (persons and programmes indexed by id, the attendance of every
// enrolment counted at once), so that drawing every card every frame stays cheap on a large
// dossier.
std::vector<ChiffresProgramme> chiffres_programmes(const Dossier& dossier, Date aujourdhui);
