// Tab and Shift+Tab never scroll toward a control the user already sees: each scene of the program
// (scenes.hpp) is drawn headless at a size where pages scroll, with a reader listening (its tree
// tells where every control lay before the key), and walked round by Tab, then by Shift+Tab. A
// move whose target lay whole in view before the key must leave every window's scroll as it was,
// in every frame drawn after the key (a page scrolled away and back is seen too): into a group
// whose entry is drawn after the control left, round from a page's last control to the
// navigation, from its first to the top bar. (Moves toward a control out of view or not drawn
// yet scroll as they must, and are not judged.)
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/kit/clavier.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_tab_en_vue {

// Pages scroll at this size (a little above the smallest window).
const ImVec2 TAILLE{1100.f, 620.f};
const Date JOUR = *Date::depuis_amj(2026, 9, 30);

// Where each window stood: its scroll, by window.
std::map<const ImGuiWindow*, ImVec2> defilements() {
  std::map<const ImGuiWindow*, ImVec2> r;
  for (const ImGuiWindow* w : GImGui->Windows) {
    if (w->Active && !w->Hidden) r[w] = w->Scroll;
  }
  return r;
}

// The rectangle lies whole inside what the window `w` and every window around it show.
bool entier_en_vue(ImRect r, const ImGuiWindow* w) {
  // (A cell of a table's first or last column reaches into the table's outer spacing.)
  r.Expand(ImVec2(-8.f, -1.f));
  for (; w != nullptr; w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    if (!w->InnerClipRect.Contains(r)) return false;
  }
  return true;
}

std::string nom_de(const ArbreAccessible& a, uint32_t id) {
  const NoeudAccessible* n = id != 0 ? a.par_id(id) : nullptr;
  return n != nullptr ? "« " + std::string(a.nom(*n)) + " »" : "rien";
}

class Marche {
 public:
  Marche(Banc& banc, Appli& appli, HoteBanc& hote) : banc_(banc), appli_(appli), hote_(hote) {}

  std::vector<std::string> fautes;

  uint32_t focus() const { return arbre_publie().focus(); }

  // Tab (or Shift+Tab) and the frames the real window draws after it; a fault when the control
  // reached lay whole in view before the key and a window scrolled all the same.
  uint32_t touche(bool maj) {
    const ArbreAccessible& a = arbre_publie();
    const uint32_t depuis = a.focus();
    const std::string nom_depuis = nom_de(a, depuis);
    std::unordered_map<uint32_t, ImRect> places;
    for (const NoeudAccessible& n : a.noeuds()) {
      if ((n.etats & etat_accessible::Focalisable) && n.largeur > 0.f && n.hauteur > 0.f)
        places[n.id] = ImRect(n.x, n.y, n.x + n.largeur, n.y + n.hauteur);
    }
    avant_ = defilements();
    ecart_.clear();
    banc_.appuyer(GLFW_KEY_TAB, false, maj);
    trames();
    const uint32_t vers = focus();
    const auto place = places.find(vers);
    if (vers == depuis || place == places.end() || !entier_en_vue(place->second, GImGui->NavWindow)) return vers;
    if (!ecart_.empty() && fautes.size() < 20) {
      fautes.push_back(std::string(maj ? "Maj+Tab" : "Tab") + " de " + nom_depuis + " vers " + nom_de(arbre_publie(), vers) +
                       ", en vue, fait défiler " + ecart_);
    }
    return vers;
  }

  void trames() {
    trame();
    trame();
    for (int i = 2; i < 60 && (banc_.a_redessiner() || (hote_.repeinte && *hote_.repeinte <= 0.0)); ++i) trame();
  }

 private:
  // A frame, and the first window it shows scrolled from where it stood before the key (a page
  // scrolled away and back within the key's frames is seen too).
  void trame() {
    banc_.trame_appli(appli_, hote_);
    if (!ecart_.empty()) return;
    for (const auto& [w, defilement] : defilements()) {
      const auto p = avant_.find(w);
      if (p == avant_.end()) continue;
      const float dy = defilement.y - p->second.y, dx = defilement.x - p->second.x;
      if (std::fabs(dy) < 0.5f && std::fabs(dx) < 0.5f) continue;
      ecart_ = "« " + std::string(w->Name) + " » de " +
               std::to_string(static_cast<int>(std::lround(std::fabs(dy) >= 0.5f ? dy : dx))) + " px";
      return;
    }
  }

  std::map<const ImGuiWindow*, ImVec2> avant_;
  std::string ecart_;

  Banc& banc_;
  Appli& appli_;
  HoteBanc& hote_;
};

// Round the page from the focus and back to it (a few hundred keys at most).
void tour(Marche& m, bool maj) {
  const uint32_t depart = m.focus();
  for (int i = 0; i < 400; ++i) {
    if (m.touche(maj) == depart) return;
  }
}

class TabEnVue : public ::testing::TestWithParam<const char*> {};

TEST_P(TabEnVue, AucunDefilementVersUnControleDejaEnVue) {
  const Scene* s = scene_nommee(GetParam());
  ASSERT_NE(s, nullptr);
  Banc banc(false, TAILLE);
  activer_accessibilite(true);
  std::vector<std::string> fautes;
  dessiner_scene(banc, *s, JOUR, [&](Appli& appli, HoteBanc& hote) {
    Marche m(banc, appli, hote);
    m.trames();
    m.touche(false);
    tour(m, false);
    tour(m, true);
    fautes = std::move(m.fautes);
  });
  activer_accessibilite(false);
  for (const std::string& f : fautes) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Scenes, TabEnVue, ::testing::ValuesIn(noms_des_scenes()),
                         [](const auto& i) { return nom_de_test(i.param); });

}  // namespace test_tab_en_vue
