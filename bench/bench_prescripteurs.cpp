// The prescribers screen on the large benchmark dossier (2,000 prescribers, 15,000
// prescriptions) and on one ten times larger: the counts of every prescriber, and headless
// frames of the directory and of the page of the prescriber with the most patients, each of
// which computes everything again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/ecrans/prescripteurs.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/trame_sans_fenetre.hpp"
#include "noyau/suivi/prescripteurs.hpp"

namespace {

// The number of persons is each benchmark's argument.
const Dossier& dossier(const benchmark::State& etat) { return dossier_genere(static_cast<std::size_t>(etat.range(0))); }

constexpr int64_t GRAND = 10000;
constexpr int64_t TRES_GRAND = 100000;

// A day after the generated activity.
Date aujourdhui() { return *Date::depuis_amj(2025, 11, 17); }

void BM_StatistiquesPrescripteurs(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  for (auto _ : etat) benchmark::DoNotOptimize(statistiques_prescripteurs(d, aujourdhui()));
  etat.counters["prescriptions"] = static_cast<double>(d.prescriptions.size());
}
BENCHMARK(BM_StatistiquesPrescripteurs)
    ->ArgName("personnes")
    ->Arg(GRAND)
    ->Arg(TRES_GRAND)
    ->Unit(benchmark::kMillisecond);

void BM_TrameAnnuaire(benchmark::State& etat) {
  Dossier d = dossier(etat);
  ContexteSansFenetre contexte;
  EtatPrescripteurs etat_prescripteurs;
  const Droits droits{aujourdhui(), 3};
  for (auto _ : etat) {
    contexte.trame([&] { benchmark::DoNotOptimize(ecran_prescripteurs(d, etat_prescripteurs, droits)); });
  }
  etat.counters["prescripteurs"] = static_cast<double>(d.prescripteurs.size());
}
BENCHMARK(BM_TrameAnnuaire)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Unit(benchmark::kMillisecond);

// The directory while a search keeps few prescribers: every name folded, every frame.
void BM_TrameAnnuaireRecherche(benchmark::State& etat) {
  Dossier d = dossier(etat);
  ContexteSansFenetre contexte;
  EtatPrescripteurs etat_prescripteurs;
  etat_prescripteurs.recherche = "mar";
  const Droits droits{aujourdhui(), 3};
  for (auto _ : etat) {
    contexte.trame([&] { benchmark::DoNotOptimize(ecran_prescripteurs(d, etat_prescripteurs, droits)); });
  }
}
BENCHMARK(BM_TrameAnnuaireRecherche)
    ->ArgName("personnes")
    ->Arg(GRAND)
    ->Arg(TRES_GRAND)
    ->Unit(benchmark::kMillisecond);

// The prescriber whose prescriptions reach the most persons.
uint32_t prescripteur_le_plus_charge(const Dossier& d) {
  std::unordered_map<uint32_t, std::unordered_set<uint32_t>> personnes;
  for (const Prescription& p : d.prescriptions) personnes[p.prescripteur].insert(p.personne);
  return std::max_element(personnes.begin(), personnes.end(),
                          [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); })
      ->first;
}

void BM_TramePagePrescripteur(benchmark::State& etat) {
  Dossier d = dossier(etat);
  ContexteSansFenetre contexte;
  EtatPrescripteurs etat_prescripteurs;
  etat_prescripteurs.selection = prescripteur_le_plus_charge(d);
  const Droits droits{aujourdhui(), 3};
  for (auto _ : etat) {
    contexte.trame([&] { benchmark::DoNotOptimize(ecran_prescripteurs(d, etat_prescripteurs, droits)); });
  }
  etat.counters["patients"] =
      static_cast<double>(patients_prescripteur(d, *etat_prescripteurs.selection).size());
}
BENCHMARK(BM_TramePagePrescripteur)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
