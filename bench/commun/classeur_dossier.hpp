#pragma once
// The workbook of the large benchmark dossier's persons and assessments (10,000 and 40,000
// rows), written by the program's own Excel export: the takeover's benchmark reads it. Kept
// apart from the takeover's headers, whose cell types share names with the export's.
#include <string>

// Writes the "Personnes" and "Bilans" sheets of the benchmark dossier; the writer's message on
// failure.
std::string ecrire_classeur_du_dossier(const std::string& chemin);
