// The report screen's computations on the large benchmark dossier: the data-quality pass as a
// whole and stage by stage, and the figures of one year on its rows. The screen runs both
// every frame it is shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/commun/generateur.hpp"
#include "noyau/rapport/controles.hpp"
#include "noyau/rapport/controles_etapes.hpp"
#include "noyau/rapport/indicateurs.hpp"

namespace {

const Dossier& dossier() {
  static const Dossier d = generer_dossier();
  return d;
}

Date aujourdhui() { return *Date::depuis_amj(2025, 11, 17); }

// The same dossier with each person's assessments put in a plausible order (the first one
// initial, the last one final), a height that does not change and weights and waists that move
// little: the generator draws every assessment at random, which makes nearly two anomalies per
// assessment, where a kept dossier has few. Timing both tells the cost of writing anomalies
// from the cost of the checks themselves.
const Dossier& dossier_coherent() {
  static const Dossier d = [] {
    Dossier c = generer_dossier();
    std::vector<std::vector<std::size_t>> par_personne(c.personnes.size() + 1);
    for (std::size_t i = 0; i < c.bilans.size(); ++i) par_personne[c.bilans[i].personne].push_back(i);
    for (auto& bilans : par_personne) {
      std::stable_sort(bilans.begin(), bilans.end(),
                       [&](std::size_t a, std::size_t b) { return c.bilans[a].date < c.bilans[b].date; });
      for (std::size_t k = 0; k < bilans.size(); ++k) {
        Bilan& b = c.bilans[bilans[k]];
        b.type_bilan = k == 0 ? TypeBilan::Initial : k + 1 == bilans.size() ? TypeBilan::Final : TypeBilan::Intermediaire;
        if (k == 0) continue;
        const Bilan& premier = c.bilans[bilans[0]];
        for (const Mesure m : {Mesure::Poids, Mesure::Taille, Mesure::TourTaille}) {
          if (!premier.valeurs.contains(m)) {
            b.valeurs.erase(m);
          } else if (b.valeurs.contains(m)) {
            b.valeurs[m] = premier.valeurs.at(m) * (m == Mesure::Taille ? 1.0 : 1.0 - 0.01 * static_cast<double>(k));
          }
        }
      }
    }
    return c;
  }();
  return d;
}

void BM_Controler(benchmark::State& etat) {
  const Dossier& d = etat.range(0) ? dossier_coherent() : dossier();
  std::size_t anomalies = 0;
  for (auto _ : etat) {
    DonneesControlees c = controler(d, aujourdhui());
    anomalies = c.anomalies.size();
    benchmark::DoNotOptimize(c.anomalies.data());
  }
  etat.counters["anomalies"] = static_cast<double>(anomalies);
}
BENCHMARK(BM_Controler)->ArgName("coherent")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CopierLignes(benchmark::State& etat) {
  const Dossier& d = dossier();
  for (auto _ : etat) {
    DonneesControlees c = copier_lignes(d, aujourdhui());
    benchmark::DoNotOptimize(c.personnes.data());
  }
}
BENCHMARK(BM_CopierLignes)->Unit(benchmark::kMillisecond);

// One stage of the checks on fresh rows (copied outside the timing), the stages before it
// already run so that it sees the rows as in the pass.
enum Etape { Personnes, Bilans, Inscriptions, Orientations, OrdreEtAnnees };

void BM_Etape(benchmark::State& etat) {
  const auto etape = static_cast<Etape>(etat.range(0));
  const DonneesControlees modele = copier_lignes(dossier(), aujourdhui());
  // Kept across iterations so that releasing the previous copy stays outside the timing.
  DonneesControlees d;
  std::vector<Anomalie> anomalies;
  for (auto _ : etat) {
    etat.PauseTiming();
    d = modele;
    anomalies.clear();
    RepertoirePersonnes repertoire(d.personnes);
    Signalement signaler(repertoire, anomalies);
    if (etape != Personnes) controler_personnes(d.personnes, d.aujourdhui, signaler);
    repertoire.photographier();
    if (etape > Bilans) controler_bilans(d.bilans, repertoire, signaler);
    if (etape > Inscriptions) controler_inscriptions(d.inscriptions, signaler);
    if (etape > Orientations) controler_orientations(d.orientations, repertoire, signaler);
    etat.ResumeTiming();
    switch (etape) {
      case Personnes: controler_personnes(d.personnes, d.aujourdhui, signaler); break;
      case Bilans: controler_bilans(d.bilans, repertoire, signaler); break;
      case Inscriptions: controler_inscriptions(d.inscriptions, signaler); break;
      case Orientations: controler_orientations(d.orientations, repertoire, signaler); break;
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
    ->ArgName("etape")
    ->Arg(Personnes)
    ->Arg(Bilans)
    ->Arg(Inscriptions)
    ->Arg(Orientations)
    ->Arg(OrdreEtAnnees)
    ->Unit(benchmark::kMillisecond);

// The figures of one year on the checked rows (the pass itself outside the timing).
void BM_Indicateurs(benchmark::State& etat) {
  const DonneesControlees c = controler(dossier(), aujourdhui());
  const auto annee = static_cast<int32_t>(etat.range(0));
  for (auto _ : etat) {
    Indicateurs r = calculer_indicateurs(c, annee);
    benchmark::DoNotOptimize(r.completude.data());
  }
}
BENCHMARK(BM_Indicateurs)->ArgName("annee")->Arg(2024)->Arg(2025)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
