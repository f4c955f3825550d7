#pragma once
// Removing a record together with everything that hangs on it. These run when the user has
// confirmed a removal; they change the dossier in memory only (the file changes at the next
// save) and keep the order of the remaining records, so an unchanged list compares equal.
#include <cstdint>

#include "noyau/modele/modele.hpp"

// The person with that id, and its assessments, enrolments, orientations and prescriptions,
// and its id from the attendance of every session. Returns true when the person existed.
bool supprimer_personne(Dossier& dossier, uint32_t personne);

// The assessment with that id. Returns true when it existed.
bool retirer_bilan(Dossier& dossier, uint32_t bilan);

// The programme with that id, its enrolments and its sessions (with their attendance).
// Returns true when the programme existed.
bool supprimer_programme(Dossier& dossier, uint32_t programme);

// The session with that id, and so its attendance. Returns true when it existed.
bool supprimer_seance(Dossier& dossier, uint32_t seance);
