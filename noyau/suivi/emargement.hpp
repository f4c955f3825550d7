#pragma once
// Attendance taking: the session recorded for a programme and a date, recording or correcting
// one, the rows of the attendance grid with the persons ticked present, the counts and
// messages of a session, and the sessions a programme's page lists with the number of persons
// enrolled at each.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/texte/dates.hpp"

inline constexpr std::string_view MESSAGE_SEANCE_A_L_AVANCE =
    "Une séance s'émarge le jour même ou après coup, pas à l'avance.";
inline constexpr std::string_view MESSAGE_NUMEROS_SEANCE_EPUISES =
    "Enregistrement impossible : le plus grand numéro interne de séance est déjà attribué dans ce dossier.";

// The session recorded for the programme at the date: the first in the dossier's order.
const Seance* seance_enregistree(const Dossier& dossier, uint32_t programme, Date date);

// Records the attendance of the programme at the date: the presents sorted and each kept
// once; a session already recorded there (the first) gets them in place, keeping its number
// and its place; otherwise a session is appended under one more than the largest number of
// all sessions (1 for the first). Gives the session's number. A new session past the top of
// the numbers is refused with its message and nothing is recorded.
Resultat<uint32_t> enregistrer_seance(Dossier& dossier, uint32_t programme, Date date, std::vector<uint32_t> presents);

// One row of the attendance grid.
struct LigneEmargement {
  std::string libelle;  // the person's display name
  uint32_t personne = 0;
  std::string detail;   // the code, or "{code} · plus inscrit à cette date"
  friend bool operator==(const LigneEmargement&, const LigneEmargement&) = default;
};

// The persons on the programme's attendance of the date, by name; then each ticked id, in
// ascending order, of an existing person without a row: ticked on a session recorded before
// their enrolment ended or moved, they stay on the grid while ticked.
std::vector<LigneEmargement> lignes_emargement(const Dossier& dossier, uint32_t programme, Date date,
                                               const std::set<uint32_t>& coches);

// "5 présents sur 8".
std::string texte_presents_sur(std::size_t presents, uint64_t lignes);
// "Séance du 03/02/2026 enregistrée : 1 présent sur 6."
std::string message_seance_enregistree(Date date, std::size_t presents, std::size_t lignes);

// A session of a programme's page with the number of persons on its attendance (as
// `inscrits_le` counts them at its date).
struct SeanceEmargee {
  const Seance* seance = nullptr;
  uint64_t inscrits = 0;
};
// The programme's sessions, the latest date first and, on one date, the later in the dossier
// first. The enrolled counts come from the programme's enrolments and one lookup of the
// persons, without listing or sorting anyone.
std::vector<SeanceEmargee> seances_emargees(const Dossier& dossier, uint32_t programme);
// "2 présents sur 5 inscrits".
std::string texte_seance_emargee(const SeanceEmargee& seance);
