// The screens a structure opens every morning, on the large benchmark dossier: the to-do
// rules and the key figures, the beneficiaries list's rows, and a headless frame of the to-do
// screen and of the list. Everything here is recomputed every frame by the program.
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

const Dossier& dossier() {
  static const Dossier d = generer_dossier();
  return d;
}

// A day after the generated activity, when every rule has work.
Date aujourdhui() { return *Date::depuis_amj(2025, 11, 17); }

void BM_ActionsAFaire(benchmark::State& etat) {
  const Dossier& d = dossier();
  std::size_t n = 0;
  for (auto _ : etat) {
    auto actions = calculer_actions_a_faire(d, aujourdhui(), ModulesActifs{});
    n = actions.size();
    benchmark::DoNotOptimize(actions.data());
  }
  etat.counters["actions"] = static_cast<double>(n);
}
BENCHMARK(BM_ActionsAFaire)->Unit(benchmark::kMillisecond);

// What the screen computes every frame: the items before their texts.
void BM_ActionsBrutes(benchmark::State& etat) {
  const Dossier& d = dossier();
  std::vector<ActionBrute> actions;
  for (auto _ : etat) {
    calculer_actions_brutes(d, aujourdhui(), ModulesActifs{}, actions);
    benchmark::DoNotOptimize(actions.data());
  }
}
BENCHMARK(BM_ActionsBrutes)->Unit(benchmark::kMillisecond);

void BM_ChiffresSuivi(benchmark::State& etat) {
  const Dossier& d = dossier();
  for (auto _ : etat) benchmark::DoNotOptimize(calculer_chiffres_suivi(d, aujourdhui()));
}
BENCHMARK(BM_ChiffresSuivi)->Unit(benchmark::kMillisecond);

void BM_ListeBeneficiaires(benchmark::State& etat) {
  const Dossier& d = dossier();
  const char* recherche = etat.range(0) ? "dup" : "";
  for (auto _ : etat) {
    auto lignes = choisir_beneficiaires(d, FiltreBeneficiaires::Tous, aujourdhui(), recherche);
    benchmark::DoNotOptimize(lignes.data());
  }
}
BENCHMARK(BM_ListeBeneficiaires)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The cells of one screenful of rows, index included.
void BM_ColonnesBeneficiaires(benchmark::State& etat) {
  const Dossier& d = dossier();
  for (auto _ : etat) {
    const IndexBeneficiaires index(d);
    for (std::size_t i = 0; i < 40; ++i) benchmark::DoNotOptimize(index.colonnes(d.personnes[i * 97], aujourdhui()));
  }
}
BENCHMARK(BM_ColonnesBeneficiaires)->Unit(benchmark::kMillisecond);

Droits droits() { return Droits{aujourdhui(), 3}; }

// Argument 1: every section shown in full (thousands of rows in the longest).
void BM_TrameAFaire(benchmark::State& etat) {
  const Dossier& d = dossier();
  ContexteSansFenetre contexte;
  EtatAFaire etat_a_faire;
  if (etat.range(0)) etat_a_faire.sections_depliees.insert(SECTIONS_A_FAIRE.begin(), SECTIONS_A_FAIRE.end());
  for (auto _ : etat) contexte.trame([&] { benchmark::DoNotOptimize(ecran_suivi(d, droits(), etat_a_faire)); });
}
BENCHMARK(BM_TrameAFaire)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TrameBeneficiaires(benchmark::State& etat) {
  const Dossier& d = dossier();
  ContexteSansFenetre contexte;
  std::string recherche = etat.range(0) ? "dup" : "";
  FiltreBeneficiaires filtre = FiltreBeneficiaires::Tous;
  for (auto _ : etat) {
    contexte.trame([&] { benchmark::DoNotOptimize(liste_beneficiaires(d, droits(), recherche, filtre)); });
  }
}
BENCHMARK(BM_TrameBeneficiaires)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
