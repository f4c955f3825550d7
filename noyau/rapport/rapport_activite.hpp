#pragma once
// The activity report of a year as a document: a cover, eight numbered sections of aggregated
// figures, charts and definitions, and nothing about any single person. Shown on the report
// screen and saved as a printable page; the key figures and the synthesis sentences also
// serve the subsidy report.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/rapport/document.hpp"
#include "noyau/rapport/preparation.hpp"

DocumentRapport construire_rapport_activite(const Indicateurs& indicateurs, const RapportCalcule& rapport,
                                            const EnteteRapport& entete);

// The six key-figure tiles.
std::vector<Chiffre> construire_chiffres_cles(const Indicateurs& indicateurs);

// The opening paragraph: the sentences that apply, joined by one blank. `designation` names
// the structure inside the first sentence ("la Maison Sport-Santé" when it has no name).
std::string construire_phrases_synthese(const Indicateurs& indicateurs, std::string_view designation);

// A table of categories with their count and their share of `base`.
BlocTableau construire_tableau_parts(std::string_view titre, std::span<const Categorie> categories, uint64_t base,
                                     std::string_view titre_effectif);

// One row of the maintenance table: the label, five counts and the rate.
std::vector<std::string> construire_ligne_maintien(std::string_view libelle, const MaintienRelance& maintien);

// The next row of the completeness table from `position` on (label and rate, or "sans objet"
// for an empty base), skipping the per-measure rows; `position` ends after the row given.
// Nothing when no row is left.
std::optional<std::vector<std::string>> extraire_ligne_completude(std::span<const LigneCompletude> completude,
                                                                  std::size_t& position);
