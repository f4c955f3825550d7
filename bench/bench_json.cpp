// Writing and reading the JSON text of a dossier at 10,000 and 100,000 persons (every list
// scaled), side by side with a general-purpose JSON library parsing and dumping the same text
// (when it is installed; at 10,000 persons only, its tree of a larger text being gigabytes).
//
// The writer's three outputs: a plain string, a wiping text made afresh, and the zone a save
// keeps from one save to the next (what a save pays: the text written, then wiped at the next
// use).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/commun/generateur.hpp"
#include "noyau/modele/json.hpp"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#define DK_AVEC_NLOHMANN 1
#endif

namespace {

const Dossier& dossier_de(std::size_t personnes) {
  static std::map<std::size_t, std::unique_ptr<Dossier>> dossiers;
  auto& d = dossiers[personnes];
  if (!d) d = std::make_unique<Dossier>(generer_dossier(taille_pour(personnes)));
  return *d;
}

const std::string& texte_de(std::size_t personnes) {
  static std::map<std::size_t, std::string> textes;
  auto& t = textes[personnes];
  if (t.empty()) ecrire_dossier_json(dossier_de(personnes), t);
  return t;
}

void tailles(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond); }

void ecriture(benchmark::State& etat) {
  const auto n = static_cast<std::size_t>(etat.range(0));
  const Dossier& d = dossier_de(n);
  for (auto _ : etat) {
    std::string s;
    ecrire_dossier_json(d, s);
    benchmark::DoNotOptimize(s.data());
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * texte_de(n).size()));
  etat.counters["octets"] = static_cast<double>(texte_de(n).size());
}
BENCHMARK(ecriture)->Apply(tailles);

void ecriture_secrete(benchmark::State& etat) {
  const auto n = static_cast<std::size_t>(etat.range(0));
  const Dossier& d = dossier_de(n);
  for (auto _ : etat) {
    TexteSecret s;
    ecrire_dossier_json(d, s);
    benchmark::DoNotOptimize(s.data());
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * texte_de(n).size()));
}
BENCHMARK(ecriture_secrete)->Apply(tailles);

// As a save: the zone kept, wiped of the previous text, the new text written straight into it.
void ecriture_zone(benchmark::State& etat) {
  const auto n = static_cast<std::size_t>(etat.range(0));
  const Dossier& d = dossier_de(n);
  ZoneSecrete zone;
  ecrire_dossier_json(d, zone);
  for (auto _ : etat) {
    zone.effacer();
    ecrire_dossier_json(d, zone);
    benchmark::DoNotOptimize(zone.data());
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * texte_de(n).size()));
}
BENCHMARK(ecriture_zone)->Apply(tailles);

void lecture(benchmark::State& etat) {
  const std::string& t = texte_de(static_cast<std::size_t>(etat.range(0)));
  for (auto _ : etat) {
    std::size_t position = 0;
    auto r = lire_dossier_json(t, position);
    if (!r) etat.SkipWithError(r.erreur().c_str());
    benchmark::DoNotOptimize(r);
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * t.size()));
}
BENCHMARK(lecture)->Apply(tailles);

#ifdef DK_AVEC_NLOHMANN
void nlohmann_analyse(benchmark::State& etat) {
  const std::string& t = texte_de(10000);
  for (auto _ : etat) {
    auto j = nlohmann::json::parse(t);
    benchmark::DoNotOptimize(j);
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * t.size()));
}
BENCHMARK(nlohmann_analyse)->Arg(10000)->Unit(benchmark::kMillisecond);

void nlohmann_ecriture(benchmark::State& etat) {
  const auto j = nlohmann::json::parse(texte_de(10000));
  for (auto _ : etat) {
    std::string s = j.dump();
    benchmark::DoNotOptimize(s.data());
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * texte_de(10000).size()));
}
BENCHMARK(nlohmann_ecriture)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
