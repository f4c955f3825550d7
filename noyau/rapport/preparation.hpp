#pragma once
// What the report screen and the report savers compute from the dossier: the data-quality
// pass and the figures of the retained year (`preparer_rapport`), and the header of the
// printable activity report (`entete_rapport`). Pure: they read the dossier, change nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/rapport/controles.hpp"
#include "noyau/rapport/indicateurs.hpp"
#include "noyau/texte/dates.hpp"

struct RapportCalcule {
  std::vector<Anomalie> anomalies;  // of the data-quality pass, in its order
  std::vector<int32_t> annees;      // the years with data, ascending, the current year included
  std::size_t nombre_lignes = 0;    // rows of the pass
  int32_t annee_par_defaut = 0;
  Indicateurs indicateurs;  // of the retained year, which is its `annee`
};

// The header of the printable activity report: copies of the structure's texts and of the
// highlights written for the year, and the date the report is made.
struct EnteteRapport {
  std::string nom;
  std::string commune;
  std::string redacteur;
  std::string faits_marquants;  // empty when the year has none
  Date date_generation;
};

// The pass on the dossier as of `aujourdhui`, then the figures of the chosen year when it has
// data, else of the pass's default year.
RapportCalcule preparer_rapport(const Dossier& dossier, std::optional<int32_t> annee, Date aujourdhui);

EnteteRapport entete_rapport(const Dossier& dossier, int32_t annee, Date aujourdhui);
