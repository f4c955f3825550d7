// The Excel export of a large dossier: building the sheets, writing the workbook, and the
// whole command's write (provisional file, read back, atomic replacement). Run by hand.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/operations/export_excel.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/documents/export_excel.hpp"

namespace {

namespace fs = std::filesystem;

const Dossier& grand_dossier() {
  static const Dossier d = generer_dossier();
  return d;
}

Date aujourdhui() { return *Date::depuis_amj(2026, 12, 13); }

fs::path fichier(const char* nom) {
  return fs::temp_directory_path() / ("dk-bench-export-" + std::to_string(::getpid()) + "-" + nom);
}

void ConstruireFeuilles(benchmark::State& etat) {
  const Dossier& d = grand_dossier();
  std::size_t cellules = 0;
  for (auto _ : etat) {
    auto f = construire_feuilles_export(d, aujourdhui());
    cellules = 0;
    for (const auto& x : f) cellules += x.lignes.size() * x.colonnes.size();
    benchmark::DoNotOptimize(f);
  }
  etat.counters["cellules"] = static_cast<double>(cellules);
}
BENCHMARK(ConstruireFeuilles)->Unit(benchmark::kMillisecond);

void EcrireClasseur(benchmark::State& etat) {
  const auto feuilles = construire_feuilles_export(grand_dossier(), aujourdhui());
  const fs::path chemin = fichier("classeur.xlsx");
  for (auto _ : etat) {
    auto r = ecrire_classeur(feuilles, chemin.string());
    if (!r) etat.SkipWithError(r.erreur().c_str());
  }
  etat.counters["octets"] = static_cast<double>(fs::file_size(chemin));
  fs::remove(chemin);
}
BENCHMARK(EcrireClasseur)->Unit(benchmark::kMillisecond);

// What a click on "Exporter vers Excel…" costs once the file is chosen.
void ExportComplet(benchmark::State& etat) {
  const Dossier& d = grand_dossier();
  const fs::path chemin = fichier("export.xlsx");
  for (auto _ : etat) {
    const auto feuilles = construire_feuilles_export(d, aujourdhui());
    auto r = enregistrer_export_excel(feuilles, chemin);
    if (!r) etat.SkipWithError(r.erreur().c_str());
  }
  fs::remove(chemin);
}
BENCHMARK(ExportComplet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
