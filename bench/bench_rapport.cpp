// The report screen on the large benchmark dossier (10,000 persons) and on one ten times larger:
// the data-quality pass as a whole and stage by stage, the figures of one year on its rows, the
// content of each tab built from them, and headless frames of each tab, which run all of it
// again. The drawing of a tab is its frame less the pass, the figures and the content.
//
// The pass and the figures share their work between the computation threads (as many as the
// processors the process may use, up to four, the caller's included): the real time (first
// column) is what counts, and the processor time of the whole process beside it (every thread's)
// tells what the sharing costs. `BM_ControlerUnFil` runs the same pass on one thread, as on a
// one-core machine or while the threads serve another computation. The counter `fils` is the
// number of threads that took part at the end (fewer than the processors when the machine was
// too busy for them to help). Run under `taskset -c 0`, `-c 0,1`, `-c 0-3` and on every core,
// with and without a load on the same cores: `bench/outils/mesurer-sous-charge`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/ecrans/rapport.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/principal.hpp"
#include "noyau/base/ouvriers.hpp"
#include "bench/commun/trame_sans_fenetre.hpp"
#include "noyau/rapport/controles.hpp"
#include "noyau/rapport/controles_etapes.hpp"
#include "noyau/rapport/indicateurs.hpp"
#include "noyau/rapport/preparation.hpp"
#include "noyau/rapport/rapport_activite.hpp"
#include "noyau/rapport/synthese.hpp"

namespace {

// The number of persons is each benchmark's first argument.
const Dossier& dossier(const benchmark::State& etat) { return dossier_genere(static_cast<std::size_t>(etat.range(0))); }

constexpr int64_t GRAND = 10000;
constexpr int64_t TRES_GRAND = 100000;

Date aujourdhui() { return *Date::depuis_amj(2025, 11, 17); }

// The real time decides the rounds; the processor time is the whole process's.
void temps_et_processeur(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

void compter_fils(benchmark::State& etat) { etat.counters["fils"] = static_cast<double>(nombre_fils_de_calcul()); }

void BM_Controler(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  std::size_t anomalies = 0;
  for (auto _ : etat) {
    DonneesControlees c = controler(d, aujourdhui());
    anomalies = c.anomalies.size();
    benchmark::DoNotOptimize(c.anomalies.data());
  }
  etat.counters["anomalies"] = static_cast<double>(anomalies);
  compter_fils(etat);
}
BENCHMARK(BM_Controler)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Apply(temps_et_processeur);

// The same pass written each time into one result, as the report preparation does every
// frame: the rows' memory is allocated once.
void BM_ControlerMemeSortie(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  DonneesControlees c;
  for (auto _ : etat) {
    controler(d, aujourdhui(), c);
    benchmark::DoNotOptimize(c.anomalies.data());
  }
  compter_fils(etat);
}
BENCHMARK(BM_ControlerMemeSortie)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Apply(temps_et_processeur);

void BM_ControlerUnFil(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  DonneesControlees c;
  for (auto _ : etat) {
    // From inside a task the threads are busy: the pass runs all of its parts on this one.
    en_parallele([&] { controler(d, aujourdhui(), c); }, [] {});
    benchmark::DoNotOptimize(c.anomalies.data());
  }
}
BENCHMARK(BM_ControlerUnFil)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Apply(temps_et_processeur);

// The rows made into a fresh result each time (the pass itself reuses the memory of one).
void BM_CopierLignes(benchmark::State& etat) {
  const Dossier& d = dossier(etat);
  PersonnesDesLignes qui;
  CollecteBilans collecte;
  for (auto _ : etat) {
    DonneesControlees c = copier_lignes(d, aujourdhui(), qui, collecte);
    benchmark::DoNotOptimize(c.personnes.data());
  }
}
BENCHMARK(BM_CopierLignes)->ArgName("personnes")->Arg(GRAND)->Arg(TRES_GRAND)->Unit(benchmark::kMillisecond);

// One stage of the checks on fresh rows (copied outside the timing), the stages before it
// already run so that it sees the rows as in the pass.
enum Etape { Personnes, Bilans, Inscriptions, Orientations, OrdreEtAnnees };

void BM_Etape(benchmark::State& etat) {
  const auto etape = static_cast<Etape>(etat.range(1));
  PersonnesDesLignes qui;
  CollecteBilans collecte;
  const DonneesControlees modele = copier_lignes(dossier(etat), aujourdhui(), qui, collecte);
  // Kept across iterations so that releasing the previous copy stays outside the timing.
  DonneesControlees d;
  std::vector<Anomalie> anomalies;
  for (auto _ : etat) {
    etat.PauseTiming();
    d = modele;
    collecte.commencer(d.bilans.size());  // gathered while the rows are made, in the pass
    for (std::size_t r = 0; r < d.bilans.size(); ++r) collecte.ajouter(static_cast<uint32_t>(r), d.bilans[r]);
    anomalies.clear();
    RepertoirePersonnes repertoire(d.personnes, qui.ids);
    Signalement signaler(repertoire, anomalies);
    if (etape != Personnes) controler_personnes(d.personnes, d.aujourdhui, signaler);
    repertoire.photographier();
    if (etape > Bilans) controler_bilans(d.bilans, qui, collecte, repertoire, signaler);
    if (etape > Inscriptions) controler_inscriptions(d.inscriptions, qui, signaler);
    if (etape > Orientations) controler_orientations(d.orientations, qui, repertoire, signaler);
    etat.ResumeTiming();
    switch (etape) {
      case Personnes: controler_personnes(d.personnes, d.aujourdhui, signaler); break;
      case Bilans: controler_bilans(d.bilans, qui, collecte, repertoire, signaler); break;
      case Inscriptions: controler_inscriptions(d.inscriptions, qui, signaler); break;
      case Orientations: controler_orientations(d.orientations, qui, repertoire, signaler); break;
      case OrdreEtAnnees:
        d.nombre_lignes = d.personnes.size() + d.bilans.size() + d.inscriptions.size() + d.orientations.size();
        ordonner_anomalies(anomalies, d);
        trouver_annees(d);
        break;
    }
    benchmark::DoNotOptimize(anomalies.data());
  }
}
BENCHMARK(BM_Etape)
    ->ArgNames({"personnes", "etape"})
    ->ArgsProduct({{GRAND, TRES_GRAND}, {Personnes, Bilans, Inscriptions, Orientations, OrdreEtAnnees}})
    ->Unit(benchmark::kMillisecond);

// The figures of one year on the checked rows (the pass itself outside the timing).
void BM_Indicateurs(benchmark::State& etat) {
  const DonneesControlees c = controler(dossier(etat), aujourdhui());
  const auto annee = static_cast<int32_t>(etat.range(1));
  for (auto _ : etat) {
    Indicateurs r = calculer_indicateurs(c, annee);
    benchmark::DoNotOptimize(r.completude.data());
  }
  compter_fils(etat);
}
BENCHMARK(BM_Indicateurs)
    ->ArgNames({"personnes", "annee"})
    ->ArgsProduct({{GRAND, TRES_GRAND}, {2024, 2025}})
    ->Apply(temps_et_processeur);

// The content of a tab on the figures of the default year: the report document (with its
// header) or the coded-synthesis rows.
void BM_ContenuOnglet(benchmark::State& etat) {
  const RapportCalcule r = preparer_rapport(dossier(etat), std::nullopt, aujourdhui());
  for (auto _ : etat) {
    if (etat.range(1) == 0) {
      DocumentRapport doc = construire_rapport_activite(
          r.indicateurs, r, entete_rapport(dossier(etat), r.indicateurs.annee, aujourdhui()));
      benchmark::DoNotOptimize(doc.blocs.data());
    } else {
      std::vector<LigneSynthese> lignes = synthese_codee(r.indicateurs);
      benchmark::DoNotOptimize(lignes.data());
    }
  }
}
BENCHMARK(BM_ContenuOnglet)
    ->ArgNames({"personnes", "synthese"})
    ->ArgsProduct({{GRAND, TRES_GRAND}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A whole frame of the screen on each tab (0 report, 1 data quality, 2 coded synthesis; 3 the
// data quality with every completeness row unfolded), the default year, at the top of the page.
void BM_TrameRapport(benchmark::State& etat) {
  Dossier d = dossier(etat);
  ContexteSansFenetre contexte;
  EtatRapport etat_rapport;
  etat_rapport.onglet = static_cast<OngletRapport>(std::min<int64_t>(etat.range(1), 2));
  if (etat.range(1) == 3) {
    etat_rapport.onglet = OngletRapport::QualiteDonnees;
    for (const LigneCompletude& l : preparer_rapport(d, std::nullopt, aujourdhui()).indicateurs.completude)
      etat_rapport.deplies.push_back(l.code);
  }
  const Droits droits{aujourdhui(), 3};
  for (auto _ : etat) contexte.trame([&] { benchmark::DoNotOptimize(ecran_rapport(d, droits, etat_rapport)); });
  compter_fils(etat);
}
BENCHMARK(BM_TrameRapport)
    ->ArgNames({"personnes", "onglet"})
    ->ArgsProduct({{GRAND, TRES_GRAND}, {0, 1, 2, 3}})
    ->Apply(temps_et_processeur);

}  // namespace

int main(int argc, char** argv) { return principal_des_benchmarks(argc, argv); }
