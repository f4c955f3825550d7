// The unsaved-changes test compares the whole dossier with its last-saved copy on every frame;
// the copy is made at each save. Both on the large dossier as opened from its file (read back
// from its own text), and the attendance figures of every enrolment in their one-pass form.
// The equality must allocate nothing: a counting operator new checks it and reports
// allocations per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/commun/generateur.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"
#include "noyau/suivi/presences.hpp"

namespace {
std::atomic<uint64_t> allocations{0};
}

// Every allocation of the program goes through these; only the count is added. Kept out of
// line so that the compiler does not pair a free() it can see with a new it cannot.
[[gnu::noinline]] void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const Dossier& grand() {
  static const Dossier d = [] {
    std::string texte;
    ecrire_dossier_json(generer_dossier(), texte);
    std::size_t position = 0;
    return std::move(lire_dossier_json(texte, position)).valeur();
  }();
  return d;
}

void rapporter_allocations(benchmark::State& etat, uint64_t avant) {
  etat.counters["allocations/iter"] = benchmark::Counter(
      static_cast<double>(allocations.load() - avant) / static_cast<double>(etat.iterations()));
}

void BM_EgaliteDossier(benchmark::State& etat) {
  const Dossier& a = grand();
  const Dossier b = cloner_dossier(a);
  const uint64_t avant = allocations.load();
  for (auto _ : etat) benchmark::DoNotOptimize(egalite_dossier(a, b));
  rapporter_allocations(etat, avant);
  if (!egalite_dossier(a, b)) etat.SkipWithError("la copie diffère");
}
// The fastest of several runs says most about the code on a machine shared with other work.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_EgaliteDossier)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", minimum);

void BM_ClonerDossier(benchmark::State& etat) {
  const Dossier& a = grand();
  for (auto _ : etat) {
    Dossier b = cloner_dossier(a);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_ClonerDossier)->Unit(benchmark::kMillisecond);

// The index is built from the sessions, then asked once per enrolment.
void BM_PresencesToutesInscriptions(benchmark::State& etat) {
  const Dossier& d = grand();
  const Date reference = *Date::depuis_amj(2026, 6, 30);
  for (auto _ : etat) {
    const IndexPresences index(d.seances);
    uint64_t suivies = 0;
    for (const Inscription& i : d.inscriptions) suivies += index.prevues_suivies(i, reference).suivies;
    benchmark::DoNotOptimize(suivies);
  }
  etat.counters["inscriptions"] = static_cast<double>(d.inscriptions.size());
}
BENCHMARK(BM_PresencesToutesInscriptions)->Unit(benchmark::kMillisecond);

void BM_DatesPresenceToutesInscriptions(benchmark::State& etat) {
  const Dossier& d = grand();
  const Date reference = *Date::depuis_amj(2026, 6, 30);
  for (auto _ : etat) {
    const IndexPresences index(d.seances);
    std::size_t n = 0;
    for (const Inscription& i : d.inscriptions) n += index.dates_presence(i, reference, i.personne).size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_DatesPresenceToutesInscriptions)->Unit(benchmark::kMillisecond);

// For comparison: the plain query walks every session for every enrolment.
void BM_PresencesSansIndex(benchmark::State& etat) {
  const Dossier& d = grand();
  const Date reference = *Date::depuis_amj(2026, 6, 30);
  for (auto _ : etat) {
    uint64_t suivies = 0;
    for (const Inscription& i : d.inscriptions) suivies += seances_prevues_suivies(d.seances, i, reference).suivies;
    benchmark::DoNotOptimize(suivies);
  }
}
BENCHMARK(BM_PresencesSansIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
