// The documents about the structure's activity on the large benchmark dossier: the attendance
// sheet of the programme with the most enrolments over sixteen weekly columns, and a subsidy
// report of the generated year (checks and figures of the whole dossier included), each built
// and rendered as its page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_map>

#include "bench/commun/generateur.hpp"
#include "noyau/documents/compte_rendu_subvention.hpp"
#include "noyau/documents/feuille_emargement.hpp"
#include "noyau/documents/html.hpp"

namespace {

const Dossier& dossier() {
  static const Dossier d = [] {
    Dossier g = generer_dossier();
    Subvention s;
    s.id = 1;
    s.exercice = 2025;
    s.montant_accorde = 25000;
    s.montant_verse = 12500;
    g.financeurs.subventions.push_back(s);
    return g;
  }();
  return d;
}

// A day after the generated activity.
Date aujourdhui() { return *Date::depuis_amj(2025, 11, 17); }

const Programme& plus_grand_programme(const Dossier& d) {
  std::unordered_map<uint32_t, std::size_t> nombre;
  for (const Inscription& i : d.inscriptions) ++nombre[i.programme];
  const uint32_t id =
      std::max_element(nombre.begin(), nombre.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  return *std::find_if(d.programmes.begin(), d.programmes.end(), [id](const Programme& p) { return p.id == id; });
}

void BM_FeuilleEmargement16Semaines(benchmark::State& etat) {
  const Dossier& d = dossier();
  const Programme& programme = plus_grand_programme(d);
  const DemandeEmargement demande{aujourdhui(), *Date::depuis_amj(2025, 7, 28), 16, 4};
  std::size_t lignes = 0;
  for (auto _ : etat) {
    const std::string page = page_feuille_emargement(d, programme, demande);
    benchmark::DoNotOptimize(page.data());
    lignes = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
  }
  etat.counters["lignes_de_noms"] = static_cast<double>(
      lignes_feuille_emargement(d, programme.id, colonnes_feuille_emargement(demande), demande.date).size());
  benchmark::DoNotOptimize(lignes);
}
BENCHMARK(BM_FeuilleEmargement16Semaines)->Unit(benchmark::kMillisecond);

void BM_CompteRenduSubvention(benchmark::State& etat) {
  const Dossier& d = dossier();
  for (auto _ : etat) {
    const std::optional<DocumentRapport> document = construire_compte_rendu_subvention(d, 1, aujourdhui());
    const std::string page = rendre_page_rapport(*document);
    benchmark::DoNotOptimize(page.data());
  }
}
BENCHMARK(BM_CompteRenduSubvention)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
