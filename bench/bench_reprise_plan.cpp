// The takeover of a filled template the size of a big centre (10,000 persons, 40,000
// assessments, 30,000 enrolments, 10,000 orientations): the reading of the workbook, the
// automatic plan and the takeover apart, then the whole choice of a workbook. The takeover runs
// again within the frame of every change of the mapping. Run by hand; the figures are
// reported, never asserted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "bench/commun/classeur_modele.hpp"
#include "noyau/reprise/dossier_repris.hpp"
#include "noyau/reprise/reconnaissance.hpp"

namespace {

namespace fs = std::filesystem;

// Made once and kept between runs in the temporary folder.
const fs::path& fichier() {
  static const fs::path f = [] {
    const fs::path p = fs::temp_directory_path() / "dk-bench-reprise" / "modele-rempli.xlsx";
    fs::create_directories(p.parent_path());
    if (!fs::exists(p)) {
      const std::string e = ecrire_classeur_modele_du_dossier(p.string());
      if (!e.empty()) std::fprintf(stderr, "classeur modèle : %s\n", e.c_str());
    }
    return p;
  }();
  return f;
}

const Classeur& classeur() {
  static const Classeur c = [] {
    auto r = lire_classeur(fichier());
    if (!r) std::fprintf(stderr, "%s\n", r.erreur().c_str());
    return r ? std::move(r).valeur() : Classeur{};
  }();
  return c;
}

const Date AUJOURDHUI = *Date::depuis_amj(ANNEE_REPRISE_MODELE, 12, 13);

void Lecture(benchmark::State& etat) {
  for (auto _ : etat) benchmark::DoNotOptimize(lire_classeur(fichier()));
}

void PlanAutomatique(benchmark::State& etat) {
  const Classeur& c = classeur();
  for (auto _ : etat) benchmark::DoNotOptimize(plan_automatique(c.feuilles));
}

void Reprise(benchmark::State& etat) {
  const Classeur& c = classeur();
  const PlanReprise plan = plan_automatique(c.feuilles);
  std::size_t ecarts = 0;
  for (auto _ : etat) {
    const ResultatReprise r = reprendre_classeur(c, plan, AUJOURDHUI);
    ecarts = r.ecarts.size();
    etat.counters["personnes"] = static_cast<double>(r.dossier.personnes.size());
    etat.counters["bilans"] = static_cast<double>(r.dossier.bilans.size());
    etat.counters["inscriptions"] = static_cast<double>(r.dossier.inscriptions.size());
    etat.counters["orientations"] = static_cast<double>(r.dossier.orientations.size());
  }
  etat.counters["ecarts"] = static_cast<double>(ecarts);
}

// What choosing the workbook costs: reading, plan and takeover.
void ChoixComplet(benchmark::State& etat) {
  for (auto _ : etat) {
    auto c = lire_classeur(fichier());
    const PlanReprise plan = plan_automatique(c->feuilles);
    benchmark::DoNotOptimize(reprendre_classeur(*c, plan, AUJOURDHUI));
  }
}

BENCHMARK(Lecture)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanAutomatique)->Unit(benchmark::kMillisecond);
BENCHMARK(Reprise)->Unit(benchmark::kMillisecond);
BENCHMARK(ChoixComplet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
