#pragma once
// The report on a subsidy that a funder expects: what the subsidy was, the structure's activity
// in the funded year (aggregated figures only, nobody named), the execution texts prepared in
// the funders module, an empty financial table and the signature lines. Built as a report
// document; the program saves it as a printable page.
#include <cstdint>
#include <optional>
#include <string>

#include "noyau/modele/modele.hpp"
#include "noyau/rapport/document.hpp"

// The report of the first subsidy with that id, as of `aujourdhui`; nothing when no subsidy
// has that id.
std::optional<DocumentRapport> construire_compte_rendu_subvention(const Dossier& dossier, uint32_t subvention,
                                                                  Date aujourdhui);
