// The display's scale: baking the fonts at each scale (its time, and the size of the texture
// the renderer uploads), and whole frames of the application with the large dossier open, one
// per screen, at 100 %, 150 % and 200 %: the layout is the same in points, the glyphs have more
// texels, and at 150 % the text is moved onto the pixel grid after each frame (at whole scales
// it is there already).
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <string>

#include "app/coquille/boucle.hpp"
#include "app/coquille/ecrans.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/kit/echelle.hpp"
#include "app/kit/theme.hpp"
#include "bench/commun/appli_mesure.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"

namespace {

// The scale of a benchmark's argument, in hundredths.
float echelle_de(const benchmark::State& state) { return static_cast<float>(state.range(0)) / 100.f; }

void BM_CuirePolices(benchmark::State& state) {
  const float echelle = echelle_de(state);
  ImFontAtlas atlas;
  for (auto _ : state) {
    charger_polices(atlas, echelle);
    benchmark::DoNotOptimize(atlas.TexPixelsAlpha8);
  }
  state.counters["octets_texture"] = static_cast<double>(octets_atlas(atlas));
  state.counters["largeur"] = atlas.TexWidth;
  state.counters["hauteur"] = atlas.TexHeight;
}
BENCHMARK(BM_CuirePolices)->Arg(100)->Arg(125)->Arg(150)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

// A whole frame of one screen: both hooks, the frame's end, and the text put on the pixel
// grid, as the real window draws it.
void trames(benchmark::State& state, Ecran ecran) {
  const float echelle = echelle_de(state);
  ImFontAtlas atlas;
  charger_polices(atlas, echelle);
  unsigned char* pixels = nullptr;
  int l = 0, h = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &l, &h);
  ImGuiContext* contexte = ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1320.f, 860.f);
  io.DisplayFramebufferScale = ImVec2(echelle, echelle);
  io.DeltaTime = 1.f / 60.f;
  io.FontDefault = police(StyleTexte::Corps);
  appliquer_theme(false);

  Appli& appli = appli_ouverte();
  const uint32_t personne = appli.dossier.personnes.front().id;
  appli.ecran = ecran;
  appli.personne_choisie = personne;
  appli.etat_bilans.personne = personne;
  HoteMesure hote;
  for (auto _ : state) {
    ImGui::NewFrame();
    avant_affichage(appli, hote);
    mise_a_jour(appli, hote);
    ImGui::Render();
    aligner_textes_sur_pixels(*ImGui::GetDrawData(), atlas, echelle);
  }
  ImGui::DestroyContext(contexte);
}

void BM_TrameAFaire(benchmark::State& s) { trames(s, Ecran::AFaire); }
void BM_TrameBeneficiaires(benchmark::State& s) { trames(s, Ecran::Beneficiaires); }
void BM_TrameFiche(benchmark::State& s) { trames(s, Ecran::Fiche); }
void BM_TrameSeances(benchmark::State& s) { trames(s, Ecran::Seances); }
void BM_TrameBilans(benchmark::State& s) { trames(s, Ecran::Bilans); }
void BM_TramePrescripteurs(benchmark::State& s) { trames(s, Ecran::Prescripteurs); }
void BM_TrameFinanceurs(benchmark::State& s) { trames(s, Ecran::Financeurs); }
void BM_TrameParametres(benchmark::State& s) { trames(s, Ecran::Parametres); }
void BM_TrameRapport(benchmark::State& s) { trames(s, Ecran::Rapport); }
BENCHMARK(BM_TrameAFaire)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrameBeneficiaires)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrameFiche)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrameSeances)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrameBilans)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TramePrescripteurs)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrameFinanceurs)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrameParametres)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrameRapport)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
