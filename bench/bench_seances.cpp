// The sessions screen on the large benchmark dossier: the figures of every programme card, and
// headless frames of the list of programmes, of the page of the programme with the most
// enrolments and of its attendance view, each of which computes everything again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_map>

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

// The programme with the most enrolments.
uint32_t plus_grand_programme(const Dossier& d) {
  std::unordered_map<uint32_t, std::size_t> nombre;
  for (const Inscription& i : d.inscriptions) ++nombre[i.programme];
  return std::max_element(nombre.begin(), nombre.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// Argument 0: the programme's page; 1: its attendance view of today, everyone ticked.
void BM_TrameProgramme(benchmark::State& etat) {
  Dossier d = dossier();
  const uint32_t programme = plus_grand_programme(d);
  ContexteSansFenetre contexte;
  EtatSeances etat_seances = EtatSeances::initial(aujourdhui());
  if (etat.range(0) == 0) {
    ouvrir_page_programme(etat_seances, programme, aujourdhui());
  } else {
    montrer_seance(etat_seances, programme, aujourdhui());
  }
  const Droits droits{aujourdhui(), 3};
  contexte.trame([&] { ecran_seances(d, droits, etat_seances); });
  if (etat.range(0) == 1) {
    for (const Inscrit& i : inscrits_le(d, programme, aujourdhui())) etat_seances.coches.insert(i.second->id);
  }
  for (auto _ : etat) contexte.trame([&] { benchmark::DoNotOptimize(ecran_seances(d, droits, etat_seances)); });
  std::size_t inscriptions = 0;
  for (const Inscription& i : d.inscriptions) inscriptions += i.programme == programme ? 1 : 0;
  etat.counters["inscriptions"] = static_cast<double>(inscriptions);
  etat.counters["inscrits"] = static_cast<double>(inscrits_le(d, programme, aujourdhui()).size());
}
BENCHMARK(BM_TrameProgramme)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
