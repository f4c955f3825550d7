// The rules the assessments screen runs at every frame on a large dossier: the overview
// without a chosen person, the chooser's order while its list is open, and one person's
// table and evolution; and the save of a new assessment.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/commun/generateur.hpp"
#include "noyau/suivi/bilans.hpp"

namespace {

const Dossier& grand_dossier() {
  static const Dossier d = generer_dossier();
  return d;
}

Date aujourdhui() { return *Date::depuis_amj(2026, 3, 10); }

// The overview: the twelve latest assessments and the persons awaiting their initial one.
void apercu_sans_personne(benchmark::State& etat) {
  const Dossier& d = grand_dossier();
  for (auto _ : etat) {
    auto derniers = derniers_bilans_saisis(d);
    auto attendus = bilans_initiaux_attendus(d, aujourdhui());
    benchmark::DoNotOptimize(derniers.data());
    benchmark::DoNotOptimize(attendus.data());
  }
  etat.counters["attendus"] = static_cast<double>(bilans_initiaux_attendus(d, aujourdhui()).size());
}
BENCHMARK(apercu_sans_personne)->Unit(benchmark::kMicrosecond);

// The chooser's list, sorted every frame while it is open.
void liste_du_selecteur(benchmark::State& etat) {
  const Dossier& d = grand_dossier();
  for (auto _ : etat) {
    auto tries = personnes_par_nom_prenom(d.personnes);
    benchmark::DoNotOptimize(tries.data());
  }
}
BENCHMARK(liste_du_selecteur)->Unit(benchmark::kMicrosecond);

// One person's view: the lookup, the table rows and the evolution rows.
void vue_d_une_personne(benchmark::State& etat) {
  const Dossier& d = grand_dossier();
  const uint32_t id = d.bilans[d.bilans.size() / 2].personne;
  for (auto _ : etat) {
    benchmark::DoNotOptimize(trouver_personne(d, id));
    const std::vector<const Bilan*> bilans = bilans_de(d, id);
    const std::optional<double> taille = taille_recente(bilans);
    for (const Bilan* b : bilans) {
      LigneTableauBilans l = ligne_bilan(*b, taille);
      benchmark::DoNotOptimize(l.imc.data());
    }
    const auto [initial, suivi] = bilan_initial_et_suivi(bilans);
    if (initial && suivi) {
      for (const EvolutionMesure& e : evolutions_mesures(*initial, *suivi)) {
        LigneEvolution l = ligne_evolution(e);
        benchmark::DoNotOptimize(l.ecart.data());
      }
    }
  }
}
BENCHMARK(vue_d_une_personne)->Unit(benchmark::kMicrosecond);

// "Enregistrer le bilan" for a new assessment (the copy of the list is left out of the timing).
void enregistrement(benchmark::State& etat) {
  Dossier d = grand_dossier();
  const uint32_t id = d.personnes.front().id;
  FormulaireBilan f = nouveau_formulaire_bilan(d, id, aujourdhui());
  f.textes[0] = "82,5";
  f.textes[3] = "1 000";
  for (auto _ : etat) {
    FormulaireBilan essai = f;
    benchmark::DoNotOptimize(enregistrer_bilan(essai, aujourdhui(), d));
    etat.PauseTiming();
    d.bilans.pop_back();
    etat.ResumeTiming();
  }
}
BENCHMARK(enregistrement)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
