// The Excel export at 10,000 and 100,000 persons (every list scaled): building the sheets
// (meant to grow like the dossier: at most about twelve times the time for ten times the
// data), writing the workbook, and the whole work of the export's thread once the file is
// chosen (provisional file, read back, atomic replacement). Run by hand.
//
// Between rounds the C library keeps the blocks under 32 MiB it was given back and reuses them,
// but maps every larger block afresh: from the second round on, the sheets of 10,000 persons are
// built in memory already touched, those of 100,000 persons (whose arrays of cells pass 32 MiB)
// in new pages that fault in one by one. Comparing the two sizes as they come compares warm
// memory with cold. The program's export builds its sheets once, in new memory at any size: to
// measure that at both sizes, run with GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "app/operations/export_excel.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/documents/export_excel.hpp"
#include "noyau/modele/copie.hpp"

namespace {

namespace fs = std::filesystem;

const Dossier& dossier_de(std::size_t personnes) {
  static std::map<std::size_t, std::unique_ptr<Dossier>> dossiers;
  auto& d = dossiers[personnes];
  if (!d) d = std::make_unique<Dossier>(generer_dossier(taille_pour(personnes)));
  return *d;
}

Date aujourdhui() { return *Date::depuis_amj(2026, 12, 13); }

fs::path fichier(const char* nom) {
  return fs::temp_directory_path() / ("dk-bench-export-" + std::to_string(::getpid()) + "-" + nom);
}

void tailles(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond); }

void ConstruireFeuilles(benchmark::State& etat) {
  const Dossier& d = dossier_de(static_cast<std::size_t>(etat.range(0)));
  std::size_t cellules = 0;
  for (auto _ : etat) {
    auto f = construire_feuilles_export(d, aujourdhui());
    cellules = 0;
    for (const auto& x : f) cellules += x.lignes.size() * x.colonnes.size();
    benchmark::DoNotOptimize(f);
  }
  etat.counters["cellules"] = static_cast<double>(cellules);
}
BENCHMARK(ConstruireFeuilles)->Apply(tailles);

// The copy of the dossier the export takes on the window's thread before its own starts.
void CopierDossier(benchmark::State& etat) {
  const Dossier& d = dossier_de(static_cast<std::size_t>(etat.range(0)));
  for (auto _ : etat) {
    auto c = cloner_dossier(d);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(CopierDossier)->Apply(tailles);

void EcrireClasseur(benchmark::State& etat) {
  const auto feuilles = construire_feuilles_export(dossier_de(static_cast<std::size_t>(etat.range(0))), aujourdhui());
  const fs::path chemin = fichier("classeur.xlsx");
  for (auto _ : etat) {
    auto r = ecrire_classeur(feuilles, chemin.string());
    if (!r) etat.SkipWithError(r.erreur().c_str());
  }
  etat.counters["octets"] = static_cast<double>(fs::file_size(chemin));
  fs::remove(chemin);
}
BENCHMARK(EcrireClasseur)->Apply(tailles)->Iterations(1);

// What a click on "Exporter vers Excel…" costs its thread once the file is chosen.
void ExportComplet(benchmark::State& etat) {
  const Dossier& d = dossier_de(static_cast<std::size_t>(etat.range(0)));
  const fs::path chemin = fichier("export.xlsx");
  for (auto _ : etat) {
    const auto feuilles = construire_feuilles_export(d, aujourdhui());
    auto r = enregistrer_export_excel(feuilles, chemin);
    if (!r) etat.SkipWithError(r.erreur().c_str());
  }
  fs::remove(chemin);
}
BENCHMARK(ExportComplet)->Apply(tailles)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
