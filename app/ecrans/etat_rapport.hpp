#pragma once
// What the report screen keeps between frames: the chosen year, the tab shown and the unfolded
// rows of the completeness table. Everything else on the screen is computed again each frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class OngletRapport : uint8_t { Rapport = 0, QualiteDonnees = 1, SyntheseCodee = 2 };

struct EtatRapport {
  // `code` of each unfolded completeness row, in the order they were unfolded; may name rows
  // that no longer exist (another year, another dossier version).
  std::vector<std::string> deplies;
  // The year chosen, kept even while it has no data (the default year is shown meanwhile).
  std::optional<int32_t> annee;
  OngletRapport onglet = OngletRapport::Rapport;
};
