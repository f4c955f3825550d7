#pragma once
// Building, in memory, the new dossier a mapped workbook stands for: the persons of the
// Bénéficiaires sheet first (identifiers given twice refused, social-security numbers given as
// identifiers replaced by a code), then the assessments, the enrolments (creating the
// programmes they name) and the orientations, each row attached to its person through the
// identifier. Every row or value left aside is noted. Nothing is written anywhere: the takeover
// card shows the result, and runs it again from the start whenever the plan changes.
#include <string>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/reprise/classeur.hpp"
#include "noyau/reprise/correspondance.hpp"
#include "noyau/reprise/lecture.hpp"
#include "noyau/texte/dates.hpp"

struct ResultatReprise {
  Dossier dossier;  // the model's defaults, with persons, assessments, programmes, enrolments, orientations
  std::vector<Ecart> ecarts;
  std::vector<Interpretation> interpretations;
  std::vector<std::string> avertissements;  // about the file rather than a row
};

// The warning of a workbook written by the program's own export (its sheets "Structure",
// "Présences" and "Inscriptions").
inline constexpr std::string_view AVERTISSEMENT_EXPORT =
    "Ce fichier est un export de Dozar Kavel : les séances émargées et les réglages du parcours ne sont pas repris.";
// The programme of the enrolments whose row names none.
inline constexpr std::string_view PROGRAMME_SANS_NOM = "Programme repris du fichier Excel";

// Reads the workbook through the plan, `aujourdhui` being the reference date of every reader.
// A plan that `verifier_correspondance` refuses reads nothing: the default dossier and the
// warnings alone. Never fails; the same arguments always give the same result.
ResultatReprise reprendre_classeur(const Classeur& classeur, const PlanReprise& plan, Date aujourdhui);
