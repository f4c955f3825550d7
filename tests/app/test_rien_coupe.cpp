// Nothing drawn is cut: every scene of the smoke test, in both themes, in a large window and in
// the smallest one, down the whole page (rien_coupe.hpp).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace {

// A fixed day: what is drawn (long dates, counts of days) does not depend on the day the tests run.
const Date JOUR = *Date::depuis_amj(2026, 9, 30);

// Texts that are cut on purpose, with the reason.
struct CoupureVoulue {
  std::string_view scene;  // empty: every scene
  std::string_view texte;
  std::string_view raison;
};
constexpr CoupureVoulue COUPURES_VOULUES[] = {
    {"", "", ""},
};

bool voulue(const Defaut& d) {
  for (const CoupureVoulue& c : COUPURES_VOULUES) {
    if (c.texte.empty()) continue;
    if ((c.scene.empty() || c.scene == d.scene) && !d.barre_verticale && d.texte == c.texte) return true;
  }
  return false;
}

struct Taille {
  const char* nom;
  ImVec2 taille;
};
const Taille TAILLES[] = {{"1320 × 980", ImVec2(1320.f, 980.f)}, {"980 × 640", ImVec2(980.f, 640.f)}};

class RienCoupe : public testing::TestWithParam<const char*> {};

TEST_P(RienCoupe, DansLesDeuxThemesEtLesDeuxTailles) {
  const Scene* scene = scene_nommee(GetParam());
  ASSERT_NE(scene, nullptr);
  for (const bool sombre : {false, true}) {
    for (const Taille& t : TAILLES) {
      Banc banc(sombre, t.taille);
      for (const Defaut& d : verifier_scene(banc, *scene, JOUR)) {
        if (voulue(d)) continue;
        ADD_FAILURE() << (sombre ? "sombre" : "clair") << ", " << t.nom << " : " << decrire(d);
      }
    }
  }
}

std::vector<const char*> noms_des_scenes() {
  std::vector<const char*> noms;
  for (const Scene& s : scenes()) noms.push_back(s.nom);
  return noms;
}

INSTANTIATE_TEST_SUITE_P(Scenes, RienCoupe, testing::ValuesIn(noms_des_scenes()),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string nom = info.param;
                           for (char& c : nom)
                             if (c == '-') c = '_';
                           return nom;
                         });

}  // namespace
