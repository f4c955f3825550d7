// Writing and reading the JSON text of a large dossier, side by side with a general-purpose
// JSON library parsing and dumping the same text (when it is installed).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/commun/generateur.hpp"
#include "noyau/modele/json.hpp"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#define DK_AVEC_NLOHMANN 1
#endif

namespace {

const Dossier& grand_dossier() {
  static const Dossier d = generer_dossier();
  return d;
}

const std::string& grand_texte() {
  static const std::string t = [] {
    std::string s;
    ecrire_dossier_json(grand_dossier(), s);
    return s;
  }();
  return t;
}

void ecriture(benchmark::State& etat) {
  const Dossier& d = grand_dossier();
  for (auto _ : etat) {
    std::string s;
    ecrire_dossier_json(d, s);
    benchmark::DoNotOptimize(s.data());
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * grand_texte().size()));
  etat.counters["octets"] = static_cast<double>(grand_texte().size());
}
BENCHMARK(ecriture)->Unit(benchmark::kMillisecond);

void ecriture_secrete(benchmark::State& etat) {
  const Dossier& d = grand_dossier();
  for (auto _ : etat) {
    TexteSecret s;
    ecrire_dossier_json(d, s);
    benchmark::DoNotOptimize(s.data());
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * grand_texte().size()));
}
BENCHMARK(ecriture_secrete)->Unit(benchmark::kMillisecond);

void lecture(benchmark::State& etat) {
  const std::string& t = grand_texte();
  for (auto _ : etat) {
    std::size_t position = 0;
    auto r = lire_dossier_json(t, position);
    if (!r) etat.SkipWithError(r.erreur().c_str());
    benchmark::DoNotOptimize(r);
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * t.size()));
}
BENCHMARK(lecture)->Unit(benchmark::kMillisecond);

#ifdef DK_AVEC_NLOHMANN
void nlohmann_analyse(benchmark::State& etat) {
  const std::string& t = grand_texte();
  for (auto _ : etat) {
    auto j = nlohmann::json::parse(t);
    benchmark::DoNotOptimize(j);
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * t.size()));
}
BENCHMARK(nlohmann_analyse)->Unit(benchmark::kMillisecond);

void nlohmann_ecriture(benchmark::State& etat) {
  const auto j = nlohmann::json::parse(grand_texte());
  for (auto _ : etat) {
    std::string s = j.dump();
    benchmark::DoNotOptimize(s.data());
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * grand_texte().size()));
}
BENCHMARK(nlohmann_ecriture)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
