// The funders screen on the large benchmark dossier: the deadlines of a year, and a headless
// frame of the whole screen, with and without a subsidy's card open. Everything here is
// recomputed every frame by the program.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/ecrans/financeurs.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/trame_sans_fenetre.hpp"
#include "noyau/suivi/echeances.hpp"

namespace {

const Dossier& dossier() {
  static const Dossier d = generer_dossier();
  return d;
}

Date aujourdhui() { return *Date::depuis_amj(2025, 11, 17); }

void BM_EcheancesAnnee(benchmark::State& etat) {
  const Dossier& d = dossier();
  for (auto _ : etat) benchmark::DoNotOptimize(calculer_echeances(d, 2025, aujourdhui()));
}
BENCHMARK(BM_EcheancesAnnee)->Unit(benchmark::kMicrosecond);

// Argument 1: the card of a subsidy open, with its report texts.
void BM_TrameFinanceurs(benchmark::State& etat) {
  // The screen edits the dossier in place (follow-up entries made for its rows, then dropped):
  // it works on a copy.
  Dossier d = dossier();
  ContexteSansFenetre contexte;
  EtatFinanceurs etat_financeurs = EtatFinanceurs::initial(aujourdhui());
  if (etat.range(0)) etat_financeurs.subvention_ouverte = d.financeurs.subventions.front().id;
  const Droits droits{aujourdhui(), 3};
  for (auto _ : etat) {
    contexte.trame([&] { benchmark::DoNotOptimize(ecran_financeurs(d, droits, etat_financeurs)); });
  }
}
BENCHMARK(BM_TrameFinanceurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
