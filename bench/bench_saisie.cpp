// Typing on a slow screen: 30 letters typed at 80 ms apart into the Rapport's "Rédigé par" field
// on a very large dossier, through the window's input queue and the whole frame loop, frames
// drawn back to back as the real window draws them while input waits. Every frame of the
// Rapport recomputes the year's figures, so a frame lasts far longer than 80 ms at 100,000
// persons: the keys come several per frame.
//
// Measured (one round; real time, on the wall clock): `apres_ms`, how long after the last key
// every letter is in the field, at the end of the frame that shows them all; `trames_apres`,
// the frames begun after the last key up to that one (at most two: the one that takes the
// keys, one more if the last key came as a frame was about to start); `trames` over the whole
// typing and `trame_ms`, their mean length. Run on one, two and every processor, with and
// without a load on them: `bench/outils/mesurer-sous-charge build/bench/bench_saisie BM_`.
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/appli.hpp"
#include "app/coquille/boucle.hpp"
#include "app/coquille/clavier.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/coquille/ecrans.hpp"
#include "app/kit/clavier.hpp"
#include "app/plateforme/entrees.hpp"
#include "app/plateforme/horloge.hpp"
#include "bench/commun/appli_mesure.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/principal.hpp"
#include "noyau/modele/copie.hpp"

namespace {

using Horloge = std::chrono::steady_clock;

// The large dossier open, on the Rapport, in a toolkit context with the kit's keyboard.
struct Poste {
  Appli appli;
  HoteMesure hote{true};
  FileEntrees entrees;
  ImGuiContext* contexte = nullptr;

  explicit Poste(std::size_t personnes) {
    appli.dossier = cloner_dossier(dossier_genere(personnes));
    appli.dossier_enregistre = cloner_dossier(appli.dossier);
    appli.dossier_ouvert = true;
    const Appli& modele = appli_ouverte();  // its key, path and day
    appli.cle_dossier = modele.cle_dossier;
    appli.chemin_dossier = modele.chemin_dossier;
    appli.aujourdhui = modele.aujourdhui;
    appli.derniere_activite = temps_systeme_100ns();
    contexte = contexte_sans_fenetre();
    associer_touches_glfw(ImGui::GetIO());
    activer_navigation_clavier();
    appliquer_navigation(appli, Aller{Aller::Rapport{std::nullopt}});
  }
  ~Poste() { ImGui::DestroyContext(contexte); }

  // One frame as the real window draws it; true when it asks for the next one at once.
  bool trame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.f / 60.f;
    const bool encore = appliquer_entrees_trame(entrees, io);
    hote.repeinte.reset();
    ImGui::NewFrame();
    avant_affichage(appli, hote);
    mise_a_jour(appli, hote);
    ImGui::Render();
    return encore || (hote.repeinte && *hote.repeinte <= 0.0);
  }

  // Tab until the "Rédigé par" field takes the keyboard (known by its text), as a user reaches
  // it: it lies below the first page of the screen.
  bool entrer_dans_redacteur() {
    const std::string marque = "Rédaction d'essai";
    appli.dossier.structure.redacteur = marque;
    for (int i = 0; i < 3; ++i) trame();
    const ImGuiContext& g = *GImGui;
    for (int tabs = 0; tabs < 120; ++tabs) {
      if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID && g.InputTextState.InitialTextA.Data != nullptr &&
          marque == g.InputTextState.InitialTextA.Data)
        return true;
      entrees.touche(GLFW_KEY_TAB, NatureTouche::Commande, true);
      entrees.touche(GLFW_KEY_TAB, NatureTouche::Commande, false);
      for (int i = 0; i < 12 && trame(); ++i) {
      }
    }
    return false;
  }
};

void BM_TrenteLettresDansLeRapport(benchmark::State& etat) {
  const std::string mot = "abcdefghijklmnopqrstuvwxyzabcd";
  const auto ecart = std::chrono::milliseconds(80);
  Poste poste(static_cast<std::size_t>(etat.range(0)));
  if (!poste.entrer_dans_redacteur()) {
    etat.SkipWithError("le champ « Rédigé par » ne prend pas le clavier");
    return;
  }
  double apres = 0.0, trame_moyenne = 0.0;
  int trames = 0, trames_apres = 0;
  for (auto _ : etat) {
    const Horloge::time_point debut = Horloge::now();
    std::size_t tapees = 0;
    bool encore = false;
    trames = trames_apres = 0;
    Horloge::duration dans_les_trames{};
    for (;;) {
      // The keys pressed since the last frame, as the window queues them.
      const Horloge::time_point maintenant = Horloge::now();
      for (; tapees < mot.size() && debut + ecart * static_cast<int>(tapees) <= maintenant; ++tapees) {
        const int code = mot[tapees] - 'a' + GLFW_KEY_A;
        poste.entrees.touche(code, NatureTouche::Caractere, true);
        poste.entrees.caractere(static_cast<char32_t>(mot[tapees]));
        poste.entrees.touche(code, NatureTouche::Caractere, false);
      }
      // Idle until the next key when nothing asks for a frame.
      if (!encore && poste.entrees.vide() && tapees < mot.size()) {
        std::this_thread::sleep_until(debut + ecart * static_cast<int>(tapees));
        continue;
      }
      const bool apres_la_derniere = tapees == mot.size();
      const Horloge::time_point avant = Horloge::now();
      encore = poste.trame();
      const Horloge::time_point fin = Horloge::now();
      dans_les_trames += fin - avant;
      ++trames;
      if (apres_la_derniere) ++trames_apres;
      if (apres_la_derniere && poste.appli.dossier.structure.redacteur == mot) {
        apres = std::chrono::duration<double>(fin - (debut + ecart * static_cast<int>(mot.size() - 1))).count();
        break;
      }
      if (trames_apres > 50) {
        etat.SkipWithError("les lettres ne sont pas toutes arrivées");
        return;
      }
    }
    trame_moyenne = std::chrono::duration<double>(dans_les_trames).count() / trames;
    etat.SetIterationTime(apres);
  }
  etat.counters["apres_ms"] = apres * 1e3;
  etat.counters["trames_apres"] = trames_apres;
  etat.counters["trames"] = trames;
  etat.counters["trame_ms"] = trame_moyenne * 1e3;
}
BENCHMARK(BM_TrenteLettresDansLeRapport)
    ->ArgName("personnes")
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return principal_des_benchmarks(argc, argv); }
