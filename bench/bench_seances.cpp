// The sessions screen on the large benchmark dossier: the figures of every programme card, and
// a headless frame of the list of programmes, which computes them again at every frame.
#include <benchmark/benchmark.h>

#include "app/ecrans/seances.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/trame_sans_fenetre.hpp"
#include "noyau/suivi/programmes.hpp"
#include "noyau/suivi/presences.hpp"

namespace {

const Dossier& dossier() {
  static const Dossier d = generer_dossier();
  return d;
}

// A day after the generated activity.
Date aujourdhui() { return *Date::depuis_amj(2025, 11, 17); }

void BM_ChiffresProgrammes(benchmark::State& etat) {
  const Dossier& d = dossier();
  for (auto _ : etat) {
    auto chiffres = chiffres_programmes(d, aujourdhui());
    benchmark::DoNotOptimize(chiffres.data());
  }
  etat.counters["programmes"] = static_cast<double>(d.programmes.size());
}
BENCHMARK(BM_ChiffresProgrammes)->Unit(benchmark::kMillisecond);

// The attendance counts of every enrolment, the bulk of the figures.
void BM_PrevuesSuiviesParInscription(benchmark::State& etat) {
  const Dossier& d = dossier();
  std::vector<PrevuesSuivies> comptes;
  for (auto _ : etat) {
    prevues_suivies_par_inscription(d.seances, d.inscriptions, aujourdhui(), comptes);
    benchmark::DoNotOptimize(comptes.data());
  }
}
BENCHMARK(BM_PrevuesSuiviesParInscription)->Unit(benchmark::kMillisecond);

void BM_TrameListeProgrammes(benchmark::State& etat) {
  Dossier d = dossier();
  ContexteSansFenetre contexte;
  EtatSeances etat_seances = EtatSeances::initial(aujourdhui());
  const Droits droits{aujourdhui(), 3};
  for (auto _ : etat) contexte.trame([&] { benchmark::DoNotOptimize(ecran_seances(d, droits, etat_seances)); });
}
BENCHMARK(BM_TrameListeProgrammes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
