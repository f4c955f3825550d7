#pragma once
// Deep copies and member-by-member equality of the dossier's contents. The application keeps
// a copy of the dossier as last saved and compares it with the dossier being edited on every
// frame, so the equalities allocate nothing, compare lengths before contents and stop at the
// first difference.
//
// Rules: texts equal byte for byte (no folding, no trimming); doubles compared as numbers
// (0.0 equals -0.0, a NaN equals nothing); optional values equal when both absent or both
// present and equal; lists element by element in order; maps entry by entry in key order.
//
// Every record is compared through the full list of its members, taken by a structured
// binding: adding a member to a record without adding it there stops the build, so no member
// can be forgotten silently.
#include <map>
#include <string>
#include <vector>

#include "noyau/modele/modele.hpp"

Dossier cloner_dossier(const Dossier& dossier);
Personne cloner_personne(const Personne& personne);

bool egalite_dossier(const Dossier& a, const Dossier& b);
bool egalite_personne(const Personne& a, const Personne& b);
bool egalite_bilans(const std::vector<Bilan>& a, const std::vector<Bilan>& b);
bool egalite_programmes(const std::vector<Programme>& a, const std::vector<Programme>& b);
bool egalite_inscriptions(const std::vector<Inscription>& a, const std::vector<Inscription>& b);
bool egalite_seances(const std::vector<Seance>& a, const std::vector<Seance>& b);
bool egalite_orientations(const std::vector<Orientation>& a, const std::vector<Orientation>& b);
bool egalite_reglages(const Reglages& a, const Reglages& b);
bool egalite_parametres(const Parametres& a, const Parametres& b);
bool egalite_faits_marquants(const std::map<int32_t, std::string>& a, const std::map<int32_t, std::string>& b);
bool egalite_financeurs(const Financeurs& a, const Financeurs& b);
bool egalite_subventions(const std::vector<Subvention>& a, const std::vector<Subvention>& b);
bool egalite_echeances(const std::vector<Echeance>& a, const std::vector<Echeance>& b);
bool egalite_suivi_echeances(const std::map<std::string, SuiviEcheance>& a,
                             const std::map<std::string, SuiviEcheance>& b);
bool egalite_preparation(const std::map<std::string, std::map<std::string, std::string>>& a,
                         const std::map<std::string, std::map<std::string, std::string>>& b);
bool egalite_prescripteurs(const std::vector<Prescripteur>& a, const std::vector<Prescripteur>& b);
bool egalite_prescriptions(const std::vector<Prescription>& a, const std::vector<Prescription>& b);
