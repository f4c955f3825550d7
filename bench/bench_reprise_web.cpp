// Reading a web edition backup the size of the large benchmark dossier: the JSON text parsed
// alone, then the whole reading (checks, records, conversion into a dossier). The backup is
// written here from the generated dossier with a general-purpose JSON library, as the web
// edition lays it out.
#include <benchmark/benchmark.h>

#if __has_include(<nlohmann/json.hpp>)
#include <string>

#include "bench/commun/generateur.hpp"
#include "bench/commun/sauvegarde_web.hpp"
#include "noyau/reprise/web_json.hpp"
#include "noyau/reprise/web_sauvegarde.hpp"

namespace {

const std::string& texte() {
  static const std::string t = sauvegarde_web(generer_dossier());
  return t;
}

void analyse_seule(benchmark::State& etat) {
  const std::string& t = texte();
  for (auto _ : etat) {
    auto v = lire_valeur_json(t);
    if (!v) etat.SkipWithError(v.erreur().c_str());
    benchmark::DoNotOptimize(v);
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * t.size()));
  etat.counters["octets"] = static_cast<double>(t.size());
}
BENCHMARK(analyse_seule)->Unit(benchmark::kMillisecond);

void decodage(benchmark::State& etat) {
  const std::string& t = texte();
  for (auto _ : etat) {
    auto b = decoder_sauvegarde_web(t);
    if (!b) etat.SkipWithError(b.erreur().c_str());
    benchmark::DoNotOptimize(b);
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * t.size()));
}
BENCHMARK(decodage)->Unit(benchmark::kMillisecond);

void lecture_complete(benchmark::State& etat) {
  const std::string& t = texte();
  for (auto _ : etat) {
    auto r = lire_sauvegarde_web(t, "");
    if (!r) etat.SkipWithError(r.erreur().c_str());
    benchmark::DoNotOptimize(r);
    if (r) {
      etat.counters["personnes"] = static_cast<double>(r->dossier.personnes.size());
      etat.counters["bilans"] = static_cast<double>(r->dossier.bilans.size());
      etat.counters["avertissements"] = static_cast<double>(r->avertissements.size());
    }
  }
  etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations() * t.size()));
}
BENCHMARK(lecture_complete)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

BENCHMARK_MAIN();
