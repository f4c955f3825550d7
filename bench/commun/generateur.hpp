#pragma once
// A large, realistic dossier for the benchmarks: the size of a big centre after several years,
// with French names and accents, plausible dates and measures, and some funders' data. The same
// counts and seed always give the same dossier.
#include <cstddef>
#include <cstdint>

#include "noyau/modele/modele.hpp"

struct TailleDossier {
  std::size_t personnes = 10000;
  std::size_t bilans = 40000;
  std::size_t programmes = 60;
  std::size_t inscriptions = 30000;
  std::size_t seances = 3000;
  std::size_t presents_par_seance = 12;  // on average
  std::size_t orientations = 10000;
  std::size_t prescripteurs = 2000;
  std::size_t prescriptions = 15000;
};

// Every list scaled from the default sizes (10,000 persons) to the given number of persons,
// so that 100,000 persons is ten times the data.
TailleDossier taille_pour(std::size_t personnes);

Dossier generer_dossier(const TailleDossier& taille = {}, uint64_t graine = 1);
