// The person card on the large benchmark dossier: what its blocks compute every frame (the
// person's assessments, enrolments with their attendance, offered programmes, orientations)
// and a headless frame of the whole card.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <unordered_map>

#include "app/ecrans/fiche.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/trame_sans_fenetre.hpp"
#include "noyau/suivi/fiche.hpp"
#include "noyau/suivi/inscriptions.hpp"
#include "noyau/suivi/presences.hpp"

namespace {

// Built on the first call and shared by both benchmarks, which ask for it before their loops so
// that generating it is not timed. Not const, since the card's frame takes a modifiable dossier.
Dossier& dossier() {
  static Dossier d = generer_dossier();
  return d;
}

// A fixed day keeps the work the same from one run to the next.
Date aujourdhui() { return *Date::depuis_amj(2025, 11, 17); }

// The person with the most enrolments: the heaviest card.
uint32_t personne_chargee() {
  static const uint32_t id = [] {
    std::unordered_map<uint32_t, int> n;
    for (const Inscription& i : dossier().inscriptions) ++n[i.personne];
    // Counts of 2 for person 7 and 5 for person 9 give 9. At least one enrolment is needed: on an
    // empty map this would dereference end().
    return std::max_element(n.begin(), n.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  }();
  return id;
}

void BM_CalculsBlocsFiche(benchmark::State& etat) {
  const Dossier& d = dossier();
  const uint32_t id = personne_chargee();
  for (auto _ : etat) {
    benchmark::DoNotOptimize(bilans_de(d, id).size());
    const std::vector<Inscription> inscriptions = inscriptions_de_personne(d.inscriptions, id);
    for (const Inscription& i : inscriptions) {
      // Called once per enrolment, so this part of the cost grows with the person's enrolments.
      benchmark::DoNotOptimize(seances_prevues_suivies(d.seances, i, aujourdhui()));
    }
    benchmark::DoNotOptimize(programmes_offerts(d, id, aujourdhui()).size());
    benchmark::DoNotOptimize(orientations_de_personne(d.orientations, id).size());
  }
  etat.counters["inscriptions"] = static_cast<double>(inscriptions_de_personne(d.inscriptions, id).size());
}
BENCHMARK(BM_CalculsBlocsFiche)->Unit(benchmark::kMicrosecond);

void BM_TrameFiche(benchmark::State& etat) {
  Dossier& d = dossier();
  const uint32_t id = personne_chargee();
  // Declared before the context and destroyed after it, as the context uses these fonts until the
  // end.
  ImFontAtlas atlas;
  cuire_atlas(atlas);
  ImGuiContext* contexte = creer_contexte_sans_fenetre(atlas, ImVec2(1320.f, 2400.f));
  ImGuiIO& io = ImGui::GetIO();
  const Droits droits{aujourdhui(), 3};
  EtatFiche etat_fiche = EtatFiche::au_depart(aujourdhui());
  // A copy, so the person handed to the screen is not the dossier's own element. The id comes from
  // an enrolment and must exist among the persons.
  Personne personne = *std::find_if(d.personnes.begin(), d.personnes.end(),
                                    [&](const Personne& p) { return p.id == id; });
  for (auto _ : etat) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##banc", nullptr, ImGuiWindowFlags_NoDecoration);
    {
      // The inner braces end this width limit before the window is closed.
      LimiteLargeur limite(1040.f);
      benchmark::DoNotOptimize(ecran_beneficiaires(d, personne, droits, etat_fiche, false));
    }
    ImGui::End();
    // Closes the frame and builds its draw lists, which are therefore part of the time; the next
    // NewFrame relies on it.
    ImGui::Render();
  }
  ImGui::DestroyContext(contexte);
}
BENCHMARK(BM_TrameFiche)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
