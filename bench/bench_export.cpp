// The Excel export at 10,000 and 100,000 persons (every list scaled): building the sheets
// (meant to grow like the dossier: at most about twelve times the time for ten times the
// data), writing the workbook in memory, the whole work of the export's thread once the file is
// chosen (the copy of the dossier, the sheets, the workbook, the atomic write), and the copy of
// the dossier alone. Run by hand.
//
// `ExportsSuccessifs` runs the export's work twice in a row on a new thread each time, as the
// program does for two exports in one session, and gives each part of each round as counters:
// the processor time of the export's thread in milliseconds (page faults included, waiting for
// a processor on a loaded machine not), then `tout1`/`tout2` in wall time. A second export must
// cost what the first did, at both sizes. `defauts_feuilles1`/`2` count the page faults taken
// while the sheets were built (memory made present), which a loaded machine does not blur.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/operations/export_excel.hpp"
#include "app/plateforme/fichiers.hpp"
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

// The copy of the dossier the export's thread takes before anything else.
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
  std::size_t octets = 0;
  for (auto _ : etat) {
    OctetsSecrets classeur;
    auto r = ecrire_classeur(feuilles, classeur);
    if (!r) etat.SkipWithError(r.erreur().c_str());
    octets = classeur.size();
  }
  etat.counters["octets"] = static_cast<double>(octets);
}
BENCHMARK(EcrireClasseur)->Apply(tailles)->Iterations(3);

using Horloge = std::chrono::steady_clock;

// Processor time of the calling thread, in milliseconds.
double ms_fil() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Page faults the calling thread took so far (Linux): memory made present.
long defauts_fil() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt + u.ru_majflt;
}

double ms_depuis(double& t) {
  const double maintenant = ms_fil();
  const double ms = maintenant - t;
  t = maintenant;
  return ms;
}

// A field of /proc/self/status, in MiB (Linux).
double mio_statut(const char* champ) {
  std::ifstream f("/proc/self/status");
  std::string ligne;
  while (std::getline(f, ligne))
    if (ligne.rfind(champ, 0) == 0) return std::stod(ligne.substr(std::strlen(champ))) / 1024.0;
  return 0.0;
}

// The process's peak resident memory starts again from the current one.
void remettre_pic() { std::ofstream("/proc/self/clear_refs") << "5"; }

// What a click on "Exporter vers Excel…" costs the export's thread once the file is chosen,
// twice in one session: each round on a thread of its own, as the program runs it. `pic1` and
// `pic2` are the memory the round added at its peak, in MiB.
void ExportsSuccessifs(benchmark::State& etat) {
  const Dossier& d = dossier_de(static_cast<std::size_t>(etat.range(0)));
  const fs::path chemin = fichier("export.xlsx");
  for (auto _ : etat) {
    for (int tour = 1; tour <= 2; ++tour) {
      const double avant = mio_statut("VmRSS:");
      remettre_pic();
      std::thread([&] {
        const auto debut = Horloge::now();
        double t = ms_fil();
        auto copie = std::make_unique<Dossier>(cloner_dossier(d));
        const double copie_ms = ms_depuis(t);
        const long defauts = defauts_fil();
        auto feuilles = construire_feuilles_export(*copie, aujourdhui());
        const double feuilles_ms = ms_depuis(t);
        const long defauts_feuilles = defauts_fil() - defauts;
        OctetsSecrets classeur;
        if (auto r = ecrire_classeur(feuilles, classeur); !r) etat.SkipWithError(r.erreur().c_str());
        const double classeur_ms = ms_depuis(t);
        if (auto r = ecrire_atomique(chemin, classeur); !r) etat.SkipWithError(r.erreur().c_str());
        const double fichier_ms = ms_depuis(t);
        feuilles.clear();
        copie.reset();
        classeur = OctetsSecrets{};
        const double liberation_ms = ms_depuis(t);
        const std::string n = std::to_string(tour);
        etat.counters["copie" + n] = copie_ms;
        etat.counters["feuilles" + n] = feuilles_ms;
        etat.counters["defauts_feuilles" + n] = static_cast<double>(defauts_feuilles);
        etat.counters["classeur" + n] = classeur_ms;
        etat.counters["fichier" + n] = fichier_ms;
        etat.counters["liberation" + n] = liberation_ms;
        etat.counters["tout" + n] = std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
      }).join();
      etat.counters["pic" + std::to_string(tour)] = mio_statut("VmHWM:") - avant;
    }
  }
  fs::remove(chemin);
}
BENCHMARK(ExportsSuccessifs)->Apply(tailles)->Iterations(1);

// The compressor's level against the workbook's size and the whole export's time (the copy, the
// sheets, the workbook, the atomic write): `mo` is the workbook's size in megabytes (10^6
// bytes); `export` and `classeur` the processor time of the whole export and of the writing of
// the workbook alone, in milliseconds (a loaded machine stretches the wall time, which is given
// as the benchmark's time, far more than these). The level is chosen from these figures.
void ExportParNiveau(benchmark::State& etat) {
  const Dossier& d = dossier_de(static_cast<std::size_t>(etat.range(0)));
  const int niveau = static_cast<int>(etat.range(1));
  const fs::path chemin = fichier("niveau.xlsx");
  double octets = 0, export_ms = 0, classeur_ms = 0;
  // One export first, untimed: the first in the process makes its memory present.
  {
    auto copie = std::make_unique<Dossier>(cloner_dossier(d));
    auto feuilles = construire_feuilles_export(*copie, aujourdhui());
    OctetsSecrets classeur;
    (void)ecrire_classeur(feuilles, classeur, nullptr, niveau);
  }
  for (auto _ : etat) {
    double t = ms_fil();
    const double debut = t;
    auto copie = std::make_unique<Dossier>(cloner_dossier(d));
    auto feuilles = construire_feuilles_export(*copie, aujourdhui());
    OctetsSecrets classeur;
    (void)ms_depuis(t);
    if (auto r = ecrire_classeur(feuilles, classeur, nullptr, niveau); !r) etat.SkipWithError(r.erreur().c_str());
    classeur_ms += ms_depuis(t);
    if (auto r = ecrire_atomique(chemin, classeur); !r) etat.SkipWithError(r.erreur().c_str());
    export_ms += ms_fil() - debut;
    octets = static_cast<double>(classeur.size());
  }
  const double n = static_cast<double>(etat.iterations());
  etat.counters["mo"] = octets / 1e6;
  etat.counters["export"] = export_ms / n;
  etat.counters["classeur"] = classeur_ms / n;
  fs::remove(chemin);
}
BENCHMARK(ExportParNiveau)
    ->ArgsProduct({{10000, 100000}, {1, 2, 3, 4, 5, 6}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
