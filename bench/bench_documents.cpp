// The activity report of the large dossier: building the document from the figures of a year
// and rendering its page, the figures computed once outside the timing; and the coded
// synthesis with its CSV text. Run by hand.
#include <benchmark/benchmark.h>

#include "bench/commun/generateur.hpp"
#include "noyau/documents/html.hpp"
#include "noyau/documents/synthese_csv.hpp"
#include "noyau/rapport/preparation.hpp"
#include "noyau/rapport/rapport_activite.hpp"
#include "noyau/rapport/synthese.hpp"

namespace {

Date aujourdhui() { return *Date::depuis_amj(2026, 12, 13); }

const Dossier& grand_dossier() {
  static const Dossier d = generer_dossier();
  return d;
}

const RapportCalcule& figures() {
  static const RapportCalcule r = preparer_rapport(grand_dossier(), 2025, aujourdhui());
  return r;
}

void ConstruireEtRendreRapport(benchmark::State& etat) {
  const RapportCalcule& r = figures();
  const EnteteRapport entete = entete_rapport(grand_dossier(), r.indicateurs.annee, aujourdhui());
  std::size_t octets = 0;
  for (auto _ : etat) {
    const DocumentRapport d = construire_rapport_activite(r.indicateurs, r, entete);
    const std::string page = rendre_page_rapport(d);
    octets = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  etat.counters["octets"] = static_cast<double>(octets);
}
BENCHMARK(ConstruireEtRendreRapport)->Unit(benchmark::kMillisecond);

void SyntheseCsv(benchmark::State& etat) {
  const RapportCalcule& r = figures();
  for (auto _ : etat) {
    const std::string csv = texte_synthese_csv(synthese_codee(r.indicateurs), r.indicateurs.annee, grand_dossier().structure.nom);
    benchmark::DoNotOptimize(csv.data());
  }
}
BENCHMARK(SyntheseCsv)->Unit(benchmark::kMillisecond);

// For scale: the pass and the figures the savers compute once per save.
void PreparerRapport(benchmark::State& etat) {
  for (auto _ : etat) {
    RapportCalcule r = preparer_rapport(grand_dossier(), 2025, aujourdhui());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(PreparerRapport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
