// What screen readers cost, on the large dossier: whole frames of the application (both hooks,
// every panel) on each screen with the records made and published, and the same frames with
// no reader listening; the per-frame hooks alone when nobody listens (the records not made, no
// request waiting, the bus not served); and the differences between two trees of the heaviest
// screen where one field's value changed, with their hand-over to the platform; the persons'
// list scrolled a row and a view of rows at a time, with what readers are told of each step.
//   Budget: building the records of the heaviest screen ≤ 0.3 ms a frame (`cout_us` of the
//   screen with the most records); nothing listening ≤ 0.05 ms; the differences and their
//   events for one changed value ≤ 0.2 ms; the persons' list scrolled by a row: 2 children changes
//   a frame (the row that leaves, the row that comes), by a view of 20 rows: at most 42.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <thread>
#include <vector>

#include "app/coquille/boucle.hpp"
#include "app/coquille/ecrans.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/kit/accessible.hpp"
#include "app/kit/tableaux.hpp"
#include "app/kit/theme.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/horloge.hpp"
#include "bench/commun/appli_mesure.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/copie.hpp"

#ifndef _WIN32
#include "app/plateforme/accessibilite_linux.hpp"
#endif

namespace {

// The person with the most enrolments: the heaviest card.
uint32_t personne_chargee(const Dossier& d) {
  std::unordered_map<uint32_t, int> n;
  for (const Inscription& i : d.inscriptions) ++n[i.personne];
  return std::max_element(n.begin(), n.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

const Ecran ECRANS[] = {Ecran::AFaire,  Ecran::Beneficiaires, Ecran::Fiche,        Ecran::Seances,
                        Ecran::Bilans,  Ecran::Rapport,       Ecran::Prescripteurs, Ecran::Financeurs,
                        Ecran::Parametres};
// Their names in the results (a person's card and assessments are under « Bénéficiaires » in
// the navigation).
const char* const NOMS_ECRANS[] = {"À faire", "Bénéficiaires", "Fiche (la plus chargée)", "Séances", "Bilans d'une personne",
                                   "Rapport", "Prescripteurs", "Financeurs", "Paramètres"};

void montrer(Appli& appli, Ecran e) {
  if (e == Ecran::Fiche) {
    appliquer_navigation(appli, Aller{Aller::Fiche{personne_chargee(appli.dossier)}});
  } else if (e == Ecran::Bilans) {
    appliquer_navigation(appli, Aller{Aller::BilansPersonne{personne_chargee(appli.dossier)}});
  } else {
    appli.ecran = e;
  }
}

void trame(Appli& appli, HoteMesure& hote) {
  ImGui::NewFrame();
  avant_affichage(appli, hote);
  mise_a_jour(appli, hote);
  ImGui::Render();
}

// Whole frames of one screen, one with the records made and published and one without, in
// pairs whose order alternates: the time is the frame's with the records; the counters give
// the frame's records, the frame without them, and what making and publishing them added (the
// median of the pairs' differences: the load of the machine disturbs both frames of a pair
// alike, and a pair caught by a burst of it does not move the median). The published tree is
// kept from one frame with records to the next, as while a reader listens: each frame is
// diffed against the previous one, which has not changed.
void BM_TrameAvecEtSansLecteur(benchmark::State& state) {
  const Ecran ecran = ECRANS[state.range(0)];
  Appli& appli = appli_ouverte();
  ImGuiContext* contexte = contexte_sans_fenetre();
  HoteMesure hote;
  montrer(appli, ecran);
  activer_accessibilite(true);
  // A few frames first: grids fit their columns, the screen settles.
  for (int i = 0; i < 5; ++i) trame(appli, hote);
  using Horloge = std::chrono::steady_clock;
  std::vector<double> ecarts;
  std::vector<double> sans;
  std::size_t enregistrements = 0;
  bool avec_d_abord = true;
  for (auto _ : state) {
    double duree[2] = {0.0, 0.0};  // [0]: with the records, [1]: without
    for (int k = 0; k < 2; ++k) {
      const bool avec = (k == 0) == avec_d_abord;
      // Without: no record is made and the published tree stays as it is.
      g_accessibilite_active = avec;
      const auto t0 = Horloge::now();
      trame(appli, hote);
      const auto t1 = Horloge::now();
      duree[avec ? 0 : 1] = std::chrono::duration<double, std::micro>(t1 - t0).count();
    }
    avec_d_abord = !avec_d_abord;
    enregistrements = arbre_publie().taille();
    ecarts.push_back(duree[0] - duree[1]);
    sans.push_back(duree[1]);
    state.SetIterationTime(duree[0] / 1e6);
  }
  auto mediane = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["enregistrements"] = static_cast<double>(enregistrements);
  state.counters["sans_us"] = mediane(sans);
  state.counters["cout_us"] = mediane(ecarts);
  state.SetLabel(NOMS_ECRANS[state.range(0)]);
  activer_accessibilite(false);
  ImGui::DestroyContext(contexte);
}
BENCHMARK(BM_TrameAvecEtSansLecteur)
    ->DenseRange(0, std::size(ECRANS) - 1)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMicrosecond);

// The persons' list of the large dossier scrolled down by `range(0)` rows at each frame (one, a
// view of rows), a reader listening: the frame's time with its records, and the children added
// and removed that readers are told of at each step (counters: their median and their maximum
// over the frames). A list that scrolls keeps the objects of the rows that stay: a row that
// leaves and a row that comes are two changes, never the cells of every row in view (which made
// a hundred and seventy a step, and a reader read the whole window again).
void BM_ListeDefilee(benchmark::State& state) {
  const int lignes = static_cast<int>(state.range(0));
  Appli& appli = appli_ouverte();
  ImGuiContext* contexte = contexte_sans_fenetre();
  HoteMesure hote;
  montrer(appli, Ecran::Beneficiaires);
  activer_accessibilite(true);
  std::size_t changements = 0;
  definir_recepteur_accessible([&](const ArbreAccessible&, const ArbreAccessible&, std::span<const EvenementAccessible> e) {
    for (const EvenementAccessible& x : e)
      changements += x.genre == GenreEvenement::EnfantAjoute || x.genre == GenreEvenement::EnfantRetire;
  });
  for (int i = 0; i < 5; ++i) trame(appli, hote);
  // The window the list scrolls in (the screen's, around the list's own area) and its rows' height.
  ImGuiWindow* page = nullptr;
  float pas = 0.f;
  for (int n = 0; n < GImGui->Tables.GetMapSize(); ++n) {
    ImGuiTable* t = GImGui->Tables.TryGetMapData(n);
    if (t == nullptr || std::string_view(t->InnerWindow->Name).find("zone-personnes") == std::string_view::npos) continue;
    page = t->InnerWindow->ParentWindow;
    if (const kit_interne::GeometrieTableau* g = kit_interne::geometrie_tableau(t->ID)) pas = g->pas;
  }
  if (page == nullptr || pas <= 0.f) {
    state.SkipWithError("la liste des personnes n'est pas là");
    return;
  }
  using Horloge = std::chrono::steady_clock;
  std::vector<double> par_trame;
  for (auto _ : state) {
    const float y = page->Scroll.y + static_cast<float>(lignes) * pas;
    ImGui::SetScrollY(page, y <= page->ScrollMax.y ? y : 0.f);
    changements = 0;
    const auto t0 = Horloge::now();
    trame(appli, hote);
    state.SetIterationTime(std::chrono::duration<double>(Horloge::now() - t0).count());
    par_trame.push_back(static_cast<double>(changements));
  }
  std::sort(par_trame.begin(), par_trame.end());
  state.counters["changements"] = par_trame[par_trame.size() / 2];
  // (The last frames' maximum leaves out the jump back to the top.)
  state.counters["changements_max"] = par_trame[par_trame.size() - 2];
  state.counters["enregistrements"] = static_cast<double>(arbre_publie().taille());
  definir_recepteur_accessible({});
  activer_accessibilite(false);
  ImGui::DestroyContext(contexte);
}
BENCHMARK(BM_ListeDefilee)->Arg(1)->Arg(20)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// What a frame does for readers when none listens, outside the widgets (each widget adds one
// load and a branch): the frame's records started and ended (nothing made), the requests
// looked for, and the bus's turn of the frame loop. Without a session bus (as here under
// `make bench`) the connection is not even made; under `scripts/bench-lecteur-ecran` the
// session bus is there and watched, as on a desktop where no assistive technology is enabled,
// and the turn polls it. (The watch set up before the loop waits for input costs once a wait,
// not once a frame.)
void BM_CrochetsSansLecteur(benchmark::State& state) {
  activer_accessibilite(false);
  ImGuiContext* contexte = contexte_sans_fenetre();
  ImGui::NewFrame();
#ifndef _WIN32
  AccessibiliteLinux bus([] {}, [] {}, "Dozar Kavel");
#endif
  for (auto _ : state) {
    benchmark::DoNotOptimize(debut_trame_accessible());
    // Kept as a value, then only whether it holds a request handed over: the benchmark's
    // barrier may write what it is given, and an optional it wrote into could be destroyed as
    // if it held a request (a crash of this benchmark alone, seen before).
    const std::optional<DemandeAccessible> d = demande_accessible(0x1234u);
    benchmark::DoNotOptimize(d.has_value());
    nommer_fenetre_accessible("Dozar Kavel — Maison Sport-Santé 2024.kvld");
    fin_trame_accessible();
#ifndef _WIN32
    bus.traiter();
#endif
    benchmark::DoNotOptimize(actions_en_attente());
  }
  ImGui::EndFrame();
  ImGui::DestroyContext(contexte);
}
BENCHMARK(BM_CrochetsSansLecteur);

// The tree of the heaviest screen (the one whose frame makes the most records), and the same
// where one record's text changed: a field's value (the last field of the screen), else a
// text's name.
struct DeuxArbres {
  ArbreAccessible avant;
  ArbreAccessible change;
  uint32_t champ = AUCUN_NOEUD;
  std::string ecran;
};

// A copy of `a`, record by record, where the record `change` (if any) reads another text.
void copier(const ArbreAccessible& a, ArbreAccessible& cible, uint32_t change) {
  cible.vider();
  for (uint32_t i = 0; i < a.taille(); ++i) {
    const NoeudAccessible& n = a[i];
    const bool champ = i == change && n.role == RoleAccessible::ChampTexte;
    const bool texte = i == change && !champ;
    cible.ajouter(n, n.parent, texte ? "Autre texte" : a.nom(n), a.description(n), champ ? "Autre valeur" : a.valeur(n));
  }
  cible.definir_focus(a.focus());
  cible.terminer();
}

DeuxArbres& arbres_de_l_ecran_le_plus_lourd() {
  static DeuxArbres* d = [] {
    auto* r = new DeuxArbres;
    Appli& appli = appli_ouverte();
    ImGuiContext* contexte = contexte_sans_fenetre();
    HoteMesure hote;
    activer_accessibilite(true);
    std::size_t plus = 0;
    for (const Ecran& e : ECRANS) {
      montrer(appli, e);
      for (int i = 0; i < 5; ++i) trame(appli, hote);
      if (arbre_publie().taille() <= plus) continue;
      plus = arbre_publie().taille();
      copier(arbre_publie(), r->avant, AUCUN_NOEUD);
      r->ecran = NOMS_ECRANS[&e - ECRANS];
    }
    activer_accessibilite(false);
    ImGui::DestroyContext(contexte);
    for (uint32_t i = 0; i < r->avant.taille(); ++i) {
      const RoleAccessible role = r->avant[i].role;
      if (role == RoleAccessible::ChampTexte || (role == RoleAccessible::Texte && r->champ == AUCUN_NOEUD)) r->champ = i;
    }
    copier(r->avant, r->change, r->champ);
    return r;
  }();
  return *d;
}

// One record's value (or name) differs: the differences and their events.
void BM_DifferencesUneValeurChangee(benchmark::State& state) {
  DeuxArbres& d = arbres_de_l_ecran_le_plus_lourd();
  std::vector<EvenementAccessible> ev;
  for (auto _ : state) {
    differencier(d.avant, d.change, ev);
    benchmark::DoNotOptimize(ev.data());
  }
  state.counters["enregistrements"] = static_cast<double>(d.avant.taille());
  state.counters["evenements"] = static_cast<double>(ev.size());
  state.SetLabel(d.ecran);
}
BENCHMARK(BM_DifferencesUneValeurChangee)->Unit(benchmark::kMicrosecond);

// The same handed to the platform's receiver (here one that reads every event, as a bridge
// with no object made for them does), the published tree replaced each time: each publication
// hands back the tree it replaces, so publishing again alternates the two trees, and every
// publication has its one change.
void BM_PublicationUneValeurChangee(benchmark::State& state) {
  DeuxArbres& d = arbres_de_l_ecran_le_plus_lourd();
  std::size_t lus = 0;
  definir_recepteur_accessible([&](const ArbreAccessible&, const ArbreAccessible& apres,
                                   std::span<const EvenementAccessible> e) {
    for (const EvenementAccessible& x : e) lus += apres.trouver(x.id) != AUCUN_NOEUD;
  });
  activer_accessibilite(true);
  ArbreAccessible a = d.avant;
  ArbreAccessible b = d.change;
  publier_arbre(a);
  for (auto _ : state) publier_arbre(b);
  benchmark::DoNotOptimize(lus);
  definir_recepteur_accessible({});
  activer_accessibilite(false);
}
BENCHMARK(BM_PublicationUneValeurChangee)->Unit(benchmark::kMicrosecond);

#ifndef _WIN32
// The same over the real bridge, with a screen reader on the bus that walked the whole tree
// (so every record has its object) and listens to every event, as Orca does: the differences,
// the bridge's objects told, the signals sent on the accessibility bus, and the frame loop's
// turn of the bus. Only under `scripts/bench-lecteur-ecran`, which starts the bus and the
// reader and names the file the reader writes once it has walked the tree.
void BM_EvenementsSurLeBus(benchmark::State& state) {
  DeuxArbres& d = arbres_de_l_ecran_le_plus_lourd();
  const char* pret = std::getenv("DK_LECTEUR_PRET");
  AccessibiliteLinux bus([] {}, [] {}, "Mesure accessible");
  using Horloge = std::chrono::steady_clock;
  // The reader switched the desktop's accessibility on: the bridge starts.
  auto attendre = [&](auto condition, double secondes) {
    const auto fin = Horloge::now() + std::chrono::duration<double>(secondes);
    while (!condition() && Horloge::now() < fin) {
      bus.traiter();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  };
  if (!attendre([&] { return bus.sert(); }, 10.0)) {
    state.SkipWithError("aucune aide technique active sur le bus");
    return;
  }
  ArbreAccessible a = d.avant;
  ArbreAccessible b = d.change;
  publier_arbre(a);
  // The reader walks the tree (its requests are answered by the bus's turns).
  if (!attendre([&] { return std::filesystem::exists(pret); }, 60.0)) {
    state.SkipWithError("le lecteur n'a pas parcouru l'arbre");
    return;
  }
  for (auto _ : state) {
    publier_arbre(b);
    bus.traiter();
  }
  state.counters["enregistrements"] = static_cast<double>(d.avant.taille());
  state.SetLabel(d.ecran);
}

// A key pressed and released in the window, handed to the readers' key listeners before the
// program sees it: the bridge's listener asks the registry, which asks the reader's keystroke
// listener (registered as Orca registers its own: every key, synchronously, free to consume
// it) and waits for its answer. What each key costs the window's thread while a reader runs.
void BM_ToucheAuLecteur(benchmark::State& state) {
  const char* pret = std::getenv("DK_LECTEUR_PRET");
  AccessibiliteLinux bus([] {}, [] {}, "Mesure accessible");
  using Horloge = std::chrono::steady_clock;
  auto attendre = [&](auto condition, double secondes) {
    const auto fin = Horloge::now() + std::chrono::duration<double>(secondes);
    while (!condition() && Horloge::now() < fin) {
      bus.traiter();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  };
  if (!attendre([&] { return bus.sert(); }, 10.0)) {
    state.SkipWithError("aucune aide technique active sur le bus");
    return;
  }
  ArbreAccessible a = arbres_de_l_ecran_le_plus_lourd().avant;
  publier_arbre(a);
  if (!attendre([&] { return std::filesystem::exists(pret); }, 60.0)) {
    state.SkipWithError("le lecteur n'a pas parcouru l'arbre");
    return;
  }
  ToucheLecteur t;
  t.keysym = 0x61;  // a
  t.texte = "a";
  t.code_materiel = 38;
  int consommees = 0;
  for (auto _ : state) {
    t.appui = true;
    consommees += bus.transmettre_touche(t) == SortTouche::Lecteur ? 1 : 0;
    t.appui = false;
    consommees += bus.transmettre_touche(t) == SortTouche::Lecteur ? 1 : 0;
    bus.traiter();
  }
  state.counters["consommees"] = consommees;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
#ifndef _WIN32
  if (std::getenv("DK_LECTEUR_PRET") != nullptr) {
    benchmark::RegisterBenchmark("BM_EvenementsSurLeBus", BM_EvenementsSurLeBus)
        ->Iterations(2000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ToucheAuLecteur", BM_ToucheAuLecteur)
        ->Iterations(500)
        ->Unit(benchmark::kMicrosecond);
  }
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
