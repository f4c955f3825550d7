#pragma once
// The savers of the documents sent to prescribers, called by the dispatcher between two frames:
// a letter about a person or the person's assessment report (asked from the person card), and
// the presentation letter (asked from the prescribers screen). Each builds its page from the
// open dossier and today's date, then goes through the shared saving flow; refusals and the
// outcome are shown in the message bar. Neither changes the dossier.
#include <cstdint>
#include <string>
#include <vector>

#include "noyau/documents/courriers.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

// A refusal shows its reason as an error and writes nothing; the report of a person no longer
// in the dossier ends silently. Both kinds of page end their message with the health-data
// warning.
void enregistrer_courrier_prescripteur(Appli& appli, DemandeCourrier demande);

// One letter per id naming a prescriber, signed with `signataire`; nothing at all when no id
// names one. The page names no person followed: no health-data warning.
void enregistrer_lettre_presentation(Appli& appli, std::vector<uint32_t> prescripteurs, std::string signataire);
