// The screens a structure opens every morning, on the large benchmark dossier (10,000 persons)
// and on one ten times larger: the to-do rules and the key figures, the beneficiaries list's
// rows, and a headless frame of the to-do screen and of the list. Everything here is
// recomputed every frame by the program.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/ecrans/beneficiaires.hpp"
#include "app/ecrans/suivi.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/trame_sans_fenetre.hpp"
#include "noyau/suivi/a_faire.hpp"
#include "noyau/suivi/beneficiaires.hpp"

namespace {

// The number of persons is each benchmark's first argument.
const Dossier& dossier(const benchmark::State& etat) { return dossier_genere(static_cast<std::size_t>(etat.range(0))); }

constexpr int64_t GRAND = 10000;
constexpr int64_t TRES_GRAND = 100000;

// A day after the generated activity, when every rule has work.
Date aujourdhui() { return *Date::depuis_amj(2025, 11, 17); }

void BM_ActionsAFaire(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  std::size_t n = 0;
  for (auto _ : etat) {
    auto actions = calculer_actions_a_faire(d, aujourdhui(), ModulesActifs{});
    n = actions.size();
    benchmark::DoNotOptimize(actions.data());
  }
  etat.counters["actions"] = static_cast<double>(n);
}
BENCHMARK(BM_ActionsAFaire)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Unit(benchmark::kMillisecond);

// What the screen computes every frame: the items before their texts.
void BM_ActionsBrutes(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  std::vector<ActionBrute> actions;
  for (auto _ : etat) {
    calculer_actions_brutes(d, aujourdhui(), ModulesActifs{}, actions);
    benchmark::DoNotOptimize(actions.data());
  }
}
BENCHMARK(BM_ActionsBrutes)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Unit(benchmark::kMillisecond);

void BM_ChiffresSuivi(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  for (auto _ : etat) benchmark::DoNotOptimize(calculer_chiffres_suivi(d, aujourdhui()));
}
BENCHMARK(BM_ChiffresSuivi)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Unit(benchmark::kMillisecond);

void BM_ListeBeneficiaires(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  const char* recherche = etat.range(1) ? "dup" : "";
  for (auto _ : etat) {
    auto lignes = choisir_beneficiaires(d, FiltreBeneficiaires::Tous, aujourdhui(), recherche);
    benchmark::DoNotOptimize(lignes.data());
  }
}
BENCHMARK(BM_ListeBeneficiaires)
    ->ArgNames({"personnes", "recherche"})
    ->ArgsProduct({{GRAND, TRES_GRAND}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The cells of one screenful of rows, index included.
void BM_ColonnesBeneficiaires(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  for (auto _ : etat) {
    const IndexBeneficiaires index(d);
    for (std::size_t i = 0; i < 40; ++i) benchmark::DoNotOptimize(index.colonnes(d.personnes[i * 97], aujourdhui()));
  }
}
BENCHMARK(BM_ColonnesBeneficiaires)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Unit(benchmark::kMillisecond);

Droits droits() { return Droits{aujourdhui(), 3}; }

// Argument 1: every section shown in full (thousands of rows in the longest).
void BM_TrameAFaire(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  ContexteSansFenetre contexte;
  EtatAFaire etat_a_faire;
  if (etat.range(1)) etat_a_faire.sections_depliees.insert(SECTIONS_A_FAIRE.begin(), SECTIONS_A_FAIRE.end());
  for (auto _ : etat) contexte.trame([&] { benchmark::DoNotOptimize(ecran_suivi(d, droits(), etat_a_faire)); });
}
BENCHMARK(BM_TrameAFaire)
    ->ArgNames({"personnes", "deplie"})
    ->ArgsProduct({{GRAND, TRES_GRAND}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_TrameBeneficiaires(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  ContexteSansFenetre contexte;
  std::string recherche = etat.range(1) ? "dup" : "";
  FiltreBeneficiaires filtre = FiltreBeneficiaires::Tous;
  for (auto _ : etat) {
    contexte.trame([&] { benchmark::DoNotOptimize(liste_beneficiaires(d, droits(), recherche, filtre)); });
  }
}
BENCHMARK(BM_TrameBeneficiaires)
    ->ArgNames({"personnes", "recherche"})
    ->ArgsProduct({{GRAND, TRES_GRAND}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
