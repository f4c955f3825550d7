#pragma once
// Rules on the funders' records: when the record counts as empty, how a subsidy's funder is
// named, and when its report is due.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "noyau/modele/modele.hpp"

// True when every member holds its empty value; the writer then leaves the record out.
bool financeurs_vides(const Financeurs& f);

std::string_view libelle_type_financeur(Financeur f);

// The funder as named wherever a subsidy is: its `precision` trimmed when something remains,
// else the label of its kind.
std::string libelle_financeur(const Subvention& s);

// The due date of the subsidy's report: `compte_rendu_du`, else 30 June of the year after
// `exercice`; nothing when that day lies outside the calendar.
std::optional<Date> echeance_compte_rendu(const Subvention& s);

// The key of a subsidy in `Financeurs::suivi` and `Financeurs::preparation`: "subvention-{id}".
std::string cle_subvention(uint32_t id);

// The zones of a subsidy report, inner keys of `Financeurs::preparation`, in presentation order,
// with the hint its text area shows while empty.
struct ZoneCompteRendu {
  std::string_view cle;
  std::string_view titre;
  std::string_view indice;
};
inline constexpr std::array<ZoneCompteRendu, 5> ZONES_COMPTE_RENDU = {{
    {"actions", "Actions réalisées",
     "Actions prévues par la convention et ce qui a été fait : programmes, créneaux, lieux, partenaires."},
    {"resultats", "Résultats au regard des objectifs",
     "Objectifs de la convention et résultats obtenus ; les chiffres d'activité du document peuvent servir "
     "d'appui."},
    {"difficultes", "Difficultés rencontrées et ajustements", "Ce qui a freiné l'action et comment elle a été adaptée."},
    {"perspectives", "Perspectives", "Suite envisagée : reconduction, extension, nouveaux publics."},
    {"ecarts", "Écarts et explications", "Écarts entre le budget prévu et le budget réalisé, et leurs raisons."},
}};
