// The shell's own work in every frame, with the large dossier open: the lock test, the
// unsaved-changes test (run by the title, the close request and the end-of-session flag), the
// window title, the user activity; then the shell's own work of one frame put together (what
// `avant_affichage` does, the title and the activity, without any panel); and whole frames of
// both hooks in a toolkit context with no window, which also draw the panels and the current
// screen (the to-do list), so they measure more than the shell. The shell's own work must stay
// well under 2 ms.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <memory>
#include <string>

#include "app/coquille/boucle.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/kit/theme.hpp"
#include "app/coquille/verrou.hpp"
#include "bench/commun/appli_mesure.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"

namespace {

void BM_AModificationsSansChangement(benchmark::State& state) {
  Appli& appli = appli_ouverte();
  for (auto _ : state) benchmark::DoNotOptimize(a_des_modifications(appli));
}
BENCHMARK(BM_AModificationsSansChangement)->Unit(benchmark::kMicrosecond);

// A change in the last list compared: almost the whole dossier is read before the answer.
void BM_AModificationsChangementAuBout(benchmark::State& state) {
  Appli& appli = appli_ouverte();
  appli.dossier.prescriptions.back().fin = *appli.dossier.prescriptions.back().fin.plus_jours(1);
  for (auto _ : state) benchmark::DoNotOptimize(a_des_modifications(appli));
  appli.dossier.prescriptions.back().fin = *appli.dossier.prescriptions.back().fin.plus_jours(-1);
}
BENCHMARK(BM_AModificationsChangementAuBout)->Unit(benchmark::kMicrosecond);

void BM_TitreFenetre(benchmark::State& state) {
  Appli& appli = appli_ouverte();
  for (auto _ : state) benchmark::DoNotOptimize(titre_fenetre(appli));
}
BENCHMARK(BM_TitreFenetre)->Unit(benchmark::kMicrosecond);

void BM_TestDeVerrouillage(benchmark::State& state) {
  Appli& appli = appli_ouverte();
  for (auto _ : state) benchmark::DoNotOptimize(tester_verrouillage(appli));
}
BENCHMARK(BM_TestDeVerrouillage);

// Both hooks of one frame, as the frame loop calls them, user activity included; `etape`
// limits the measure to one hook (1: avant_affichage, 2: mise_a_jour, 3: both); with
// `structure_changee` the dossier differs from its copy from the first field compared, so the
// frame is the shell's work without the full comparison.
void trames(benchmark::State& state, int etape, bool structure_changee = false) {
  Appli& appli = appli_ouverte();
  const std::string nom = appli.dossier.structure.nom;
  if (structure_changee) appli.dossier.structure.nom += " (modifié)";
  ImGuiContext* contexte = contexte_sans_fenetre();
  HoteMesure hote(true);
  for (auto _ : state) {
    state.PauseTiming();
    ImGui::NewFrame();
    state.ResumeTiming();
    if (etape & 1) avant_affichage(appli, hote);
    if (etape & 2) mise_a_jour(appli, hote);
    state.PauseTiming();
    ImGui::Render();
    state.ResumeTiming();
  }
  ImGui::DestroyContext(contexte);
  appli.dossier.structure.nom = nom;
}
// The shell's own work of one frame: the hook before the frame (lock test, close request,
// unsaved-changes test, end-of-session flag), then the title sent with the frame's test and
// the activity recorded, as `mise_a_jour` does around the panels.
void BM_TravailDuShellParTrame(benchmark::State& state) {
  Appli& appli = appli_ouverte();
  ImGuiContext* contexte = contexte_sans_fenetre();
  HoteMesure hote(true);
  for (auto _ : state) {
    state.PauseTiming();
    ImGui::NewFrame();
    state.ResumeTiming();
    avant_affichage(appli, hote);
    (void)tester_verrouillage(appli);
    envoyer_titre_fenetre(appli, hote, titre_fenetre(appli, modifications_de_la_trame(appli)));
    if (hote.activite_utilisateur()) appli.derniere_activite = temps_systeme_100ns();
    state.PauseTiming();
    ImGui::EndFrame();
    state.ResumeTiming();
  }
  ImGui::DestroyContext(contexte);
}
BENCHMARK(BM_TravailDuShellParTrame)->Unit(benchmark::kMicrosecond);

void BM_AvantAffichage(benchmark::State& state) { trames(state, 1); }
void BM_MiseAJourSeule(benchmark::State& state) { trames(state, 2); }
void BM_TrameDuShell(benchmark::State& state) { trames(state, 3); }
BENCHMARK(BM_AvantAffichage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MiseAJourSeule)->Unit(benchmark::kMicrosecond);
void BM_TrameSansComparaisonComplete(benchmark::State& state) { trames(state, 3, true); }
BENCHMARK(BM_TrameDuShell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrameSansComparaisonComplete)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
