#pragma once
// For the benchmarks of whole frames of the program: the large dossier open in the app's state,
// a host that answers the frame loop without a window, and a toolkit context without a window.
// Header only: the benchmarks link the program's library, the common benchmark library does not.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <optional>
#include <string>
#include <utility>

#include "app/appli.hpp"
#include "app/coquille/boucle.hpp"
#include "app/plateforme/horloge.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/trame_sans_fenetre.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"

// The large dossier as opened from its file (read back from its own text), with the copy made
// at opening, a key of the smallest costs, a path and a fixed today; the user last active now.
inline Appli& appli_ouverte() {
  static Appli* appli = [] {
    auto* a = new Appli;
    std::string texte;
    ecrire_dossier_json(generer_dossier(), texte);
    std::size_t position = 0;
    a->dossier = std::move(lire_dossier_json(texte, position)).valeur();
    a->dossier_enregistre = cloner_dossier(a->dossier);
    a->dossier_ouvert = true;
    Sel sel{};
    auto octets = deriver_octets("code-de-mesure", sel, 8, 1, 1);
    a->cle_dossier = cle_depuis_octets(*octets, sel, ParametresDerivation{8, 1, 1});
    a->chemin_dossier = "/tmp/Maison Sport-Santé 2024.kvld";
    a->aujourdhui = *Date::depuis_amj(2025, 11, 17);
    return a;
  }();
  appli->derniere_activite = temps_systeme_100ns();
  return *appli;
}

// The frame loop's host without a window: nothing closes, the title is only kept from being
// optimised away, the shortest repaint delay asked is kept (`repeinte`, emptied by the caller);
// `activite` is what it says of the user at every frame.
class HoteMesure final : public Hote {
 public:
  explicit HoteMesure(bool activite = false) : activite_(activite) {}
  bool fermeture_demandee() const override { return false; }
  bool activite_utilisateur() const override { return activite_; }
  void annuler_fermeture() override {}
  void demander_fermeture() override {}
  void restaurer_et_focaliser() override {}
  void envoyer_titre(const std::string& t) override { benchmark::DoNotOptimize(t.data()); }
  void demander_repeinte_dans(double s) override {
    if (!repeinte || s < *repeinte) repeinte = s;
  }
  std::optional<double> repeinte;

 private:
  bool activite_;
};

// A toolkit context with no window, at the program's size and light theme, the program's fonts
// built once for all the contexts.
inline ImGuiContext* contexte_sans_fenetre() {
  static ImFontAtlas* atlas = [] {
    auto* a = new ImFontAtlas;
    cuire_atlas(*a);
    return a;
  }();
  return creer_contexte_sans_fenetre(*atlas);
}
