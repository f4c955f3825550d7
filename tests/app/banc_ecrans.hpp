#pragma once
// Fixture of the screen tests: the dossier-file fixture (temporary folder, fixed clock,
// scripted dialogs) with headless frames of the whole application, and the identifiers of the
// widgets of the panels and of the central area.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string_view>

#include "app/coquille/ecrans.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "noyau/modele/copie.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/banc_coffre.hpp"

// A toolkit identifier built segment by segment, as the ID stack builds it: labels and
// PushID(int) alike.
class Chemin {
 public:
  explicit Chemin(ImGuiID graine) : id_(graine) {}
  Chemin operator/(std::string_view s) const { return Chemin(ImHashStr(s.data(), s.size(), id_)); }
  Chemin operator/(int n) const { return Chemin(ImHashData(&n, sizeof n, id_)); }
  operator ImGuiID() const { return id_; }

 private:
  ImGuiID id_;
};

class BancEcrans : public BancCoffre {
 protected:
  // Tall enough for a whole screen to be drawn without scrolling (the toolkit skips what lies
  // out of sight, and the tests read and click what is drawn).
  Banc banc{false, ImVec2(1320.f, 3200.f)};
  HoteBanc hote;

  void SetUp() override {
    BancCoffre::SetUp();
    appli.derniere_activite = systeme;
  }

  void trame(int n = 1) {
    for (int i = 0; i < n; ++i) banc.trame_appli(appli, hote);
  }

  // The frames the real window draws after one input: two, then one more each time a frame
  // asks to be drawn again at once, and two more whenever a reader's request still waits (at
  // most ten in all). What the user sees is the last one.
  void trames_d_une_entree() {
    trame(2);
    int encore = 0;
    for (int i = 2; i < 10; ++i) {
      if (actions_en_attente())
        encore = 2;
      else if (hote.repeinte && *hote.repeinte <= 0.0)
        encore = std::max(encore, 1);
      if (encore == 0) break;
      --encore;
      trame();
    }
  }

  // A pointer click at the middle of a text of the last frame (its `rang`-th occurrence), as
  // the real window gets it: the pointer comes over the text (a move also gives the pointer
  // back its hover after keyboard use), is pressed, then released at the next frame.
  void cliquer_sur(std::string_view texte, int rang = 0) {
    const std::optional<ImRect> r = banc.rectangle_du_texte(texte, rang);
    ASSERT_TRUE(r) << "« " << texte << " » n'est pas à l'écran :\n" << banc.texte();
    banc.deplacer_souris(ImVec2(r->GetCenter().x + 1.f, r->GetCenter().y));
    trame();
    banc.cliquer_en(r->GetCenter());
    trame(2);
  }

  // The items of the panels' windows and of the central scrolling area of the current screen.
  static Chemin fenetre(std::string_view nom) { return Chemin(ImHashStr(nom.data(), nom.size(), 0)); }
  Chemin centre() const { return Chemin(Banc::id_enfant("##centre", cle_defilement(appli))); }
  // The items of an area that scrolls on its own (a child window, such as the sideways area
  // of a grid), begun under `ou` in the central area.
  Chemin zone(const Chemin& ou, std::string_view nom) const {
    const std::string centre_nom = Banc::nom_enfant("##centre", cle_defilement(appli));
    const std::string nom_zone = Banc::nom_enfant(centre_nom, nom, ou / nom);
    return Chemin(ImHashStr(nom_zone.c_str(), 0, 0));
  }

  // Clicks a button, a checkbox or a selectable in one frame; a click that asks for work on a
  // code (opening, creating, restoring) also gets the frames that show it under way and carry
  // it out, which the real window draws at once.
  void cliquer(ImGuiID id) {
    banc.activer(id);
    trame();
    finir_travail_code();
  }

  void finir_travail_code() {
    for (int i = 0; i < 3 && appli.travail_code; ++i) trame();
  }

  // Puts the focus in a field and types into it.
  void saisir(ImGuiID id, std::string_view texte) {
    banc.activer(id);
    trame(2);
    banc.taper(texte);
    trame();
  }

  // A dossier file sealed under a cheap key, with an empty dossier named after the structure.
  fs::path poser(std::string_view nom_fichier, std::string nom_structure, std::string_view code) {
    const fs::path p = racine / nom_fichier;
    poser_dossier(p, dossier_nomme(std::move(nom_structure)), cle_essai(code));
    return p;
  }

  // Opens a file through the opening screen as a user would: the code, then "Ouvrir".
  void ouvrir_par_l_ecran(const fs::path& p, std::string_view code) {
    appli.dernier_chemin = p;
    trame();
    saisir(centre() / "##code-structure", code);
    cliquer(centre() / "Ouvrir");
  }
};
