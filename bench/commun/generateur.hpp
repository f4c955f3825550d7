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

  // Every list scaled from these counts to `personnes` persons (at least one programme and one
  // prescriber): 1,000 gives a tenth of the dossier, 100,000 ten times it.
  static TailleDossier a_l_echelle(std::size_t personnes);
};

Dossier generer_dossier(const TailleDossier& taille = {}, uint64_t graine = 1);

// The dossier of `TailleDossier::a_l_echelle(personnes)` and the first seed, generated at the
// first call for that size and kept until the program ends: benchmarks at several sizes.
const Dossier& dossier_genere(std::size_t personnes);
