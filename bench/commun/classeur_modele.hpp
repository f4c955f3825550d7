#pragma once
// The large benchmark dossier written as a filled takeover template: the sheets "Bénéficiaires",
// "Bilans", "Séances" and "Orientations" with the template's headers (10,000 persons, 40,000
// assessments, 30,000 enrolments and 10,000 orientations).
#include <string>

// The reference date of a takeover of this workbook: every date of the dossier lies before it.
inline constexpr int ANNEE_REPRISE_MODELE = 2026;

// Writes the workbook at `chemin`; the writer's message on failure, else the empty text.
std::string ecrire_classeur_modele_du_dossier(const std::string& chemin);
