#pragma once
// The subsidies on the funders screen: the card "Subventions" (their table and the addition of
// one) and the card of one subsidy (its form, the five texts of its report, the request that
// has the report produced, and its deletion in two clicks).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/ecrans/etat_financeurs.hpp"
#include "app/ecrans/financeurs.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/financeurs.hpp"

// ---- Rules ------------------------------------------------------------------------------

inline constexpr int32_t EXERCICE_MIN = 2015;
inline constexpr int32_t EXERCICE_MAX = 2100;

// A fiscal year brought into the form's range.
int32_t exercice_borne(int32_t exercice);

// "par défaut le {}" with the report's default due date (30 June of the year after the fiscal
// year) while the subsidy has no due date of its own; nothing once it has one.
std::optional<std::string> texte_echeance_par_defaut(const Subvention& subvention);

// "Subvention : {financeur} {exercice}".
std::string titre_carte_subvention(const Subvention& subvention);

// ---- Drawing ----------------------------------------------------------------------------

// The card "Subventions".
void carte_subventions(Financeurs& financeurs, EtatFinanceurs& etat, ActionFinanceurs& action);
// The table of the subsidies; "Ouvrir" opens a subsidy's card.
void tableau_subventions(const Financeurs& financeurs, EtatFinanceurs& etat);
// The zone of a subsidy's card (app/kit/clavier.hpp): what opening a subsidy opens.
inline constexpr std::string_view ZONE_SUBVENTION = "subvention";
// The card of the subsidy at `index` of the list; scrolls it into view once when asked.
void carte_subvention(Financeurs& financeurs, std::size_t index, EtatFinanceurs& etat, ActionFinanceurs& action);
// The subsidy's form.
void formulaire_subvention(Subvention& subvention);
// The due date of the report, with the default date while there is none.
void champ_compte_rendu_du(Subvention& subvention);
// The card's buttons: prepare the report, close, delete in two clicks.
void boutons_carte_subvention(Financeurs& financeurs, uint32_t id, EtatFinanceurs& etat, ActionFinanceurs& action);
