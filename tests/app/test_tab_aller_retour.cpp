// Tab and Shift+Tab reach the same controls, in opposite orders, on every page: each scene of the
// program (scenes.hpp) with its dossier replaced by the benchmarks' generated one of 10,000 persons
// (its lists long, capped or drawn only in view, below the fold), drawn headless at a size where
// pages scroll, with a reader listening (its tree names the controls and their tables). From the
// first stop of Tab, a round of Tab back to it, then a round of Shift+Tab: the second goes through
// the stops of the first backwards. A table is one stop (entered where it was left, whichever cell
// that is), and so is a group of radio buttons or the navigation's entries. The round reaches every
// control the page showed on its way, the rows of a long list drawn only in view among them, as
// Tab scrolled them in: a fault that skips the same rows both ways is caught there.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/plateforme/arbre_accessible.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/modele/copie.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_tab_aller_retour {

// Pages scroll at this size (a little above the smallest window).
const ImVec2 TAILLE{1100.f, 620.f};
const Date JOUR = *Date::depuis_amj(2026, 9, 30);
#if defined(__SANITIZE_ADDRESS__)
// Every frame recomputes the screen from the whole dossier, some fifteen times slower under the
// sanitizers: a smaller one there, whose lists still run past the window (capped lists with rows
// below the fold, the report's points to verify).
constexpr std::size_t PERSONNES = 300;
#else
constexpr std::size_t PERSONNES = 10000;
#endif
// The report's points to verify, each a stop of Tab (some 650 at 10,000 persons, each key drawing
// the report anew): a smaller dossier gives them past the window all the same, at a tenth of the
// keys.
constexpr std::size_t PERSONNES_QUALITE = PERSONNES < 1000 ? PERSONNES : 1000;
// More keys than any page has stops (the report's points to verify: some 650 at 10,000 persons):
// a round that has not come back by then never will.
constexpr int ARRETS_MAX = 1500;

// A stop of Tab: the control with the focus, or the group it is one stop of: its table (whatever
// its cell), its group of radio buttons or the navigation's entries (whichever member).
struct Arret {
  uint32_t cle = 0;
  std::string nom;
  bool operator==(const Arret& a) const { return cle == a.cle; }
};

Arret arret_de(const ArbreAccessible& a, uint32_t i) {
  if (const uint32_t t = a.tableau_de(a[i]); t != AUCUN_NOEUD) return {a[t].id, "le tableau « " + std::string(a.nom(a[t])) + " »"};
  for (uint32_t p = a[i].parent; p != AUCUN_NOEUD; p = a[p].parent) {
    if (a[p].role == RoleAccessible::GroupeRadio || a[p].role == RoleAccessible::Liste)
      return {a[p].id, "le groupe « " + std::string(a.nom(a[p])) + " »"};
  }
  return {a[i].id, "« " + std::string(a.nom(a[i])) + " »"};
}

Arret arret() {
  const ArbreAccessible& a = arbre_publie();
  const uint32_t i = a.focus() != 0 ? a.trouver(a.focus()) : AUCUN_NOEUD;
  if (i == AUCUN_NOEUD) return {0, "rien"};
  return arret_de(a, i);
}

// The stops the page shows: every control that takes the focus in the tree of the frame (a long
// list's rows as they are drawn, scrolled in), by the stop it is part of; inside a modal window,
// its own.
void noter_montres(std::vector<Arret>& montres, std::set<uint32_t>& vus) {
  const ArbreAccessible& a = arbre_publie();
  const uint32_t portee = a.modal();
  for (uint32_t i = 0; i < a.taille(); ++i) {
    const uint32_t etats = a[i].etats;
    if (!(etats & etat_accessible::Focalisable) || (etats & (etat_accessible::Desactive | etat_accessible::Parti)) ||
        (portee != AUCUN_NOEUD && !a.dans(i, portee)))
      continue;
    Arret x = arret_de(a, i);
    if (vus.insert(x.cle).second) montres.push_back(std::move(x));
  }
}

class Tour {
 public:
  Tour(Banc& banc, Appli& appli, HoteBanc& hote) : banc_(banc), appli_(appli), hote_(hote) {}

  // The frames the real window draws after one input: two, then one more each time a frame asks
  // to be drawn again at once (its input or the focus on its way, a repaint asked).
  void trames() {
    banc_.trame_appli(appli_, hote_);
    banc_.trame_appli(appli_, hote_);
    for (int i = 2; i < 60 && (banc_.a_redessiner() || (hote_.repeinte && *hote_.repeinte <= 0.0)); ++i)
      banc_.trame_appli(appli_, hote_);
  }

  void touche(bool maj) {
    banc_.appuyer(GLFW_KEY_TAB, false, maj);
    trames();
    noter_montres(montres, vus_);
  }

  // Every stop the page showed meanwhile, in the order first shown.
  std::vector<Arret> montres;

  // The stops of a round from the focus back to it (the focus itself left out); false when it
  // never came back.
  bool faire(bool maj, std::vector<Arret>& arrets) {
    const Arret depart = arret();
    for (int i = 0; i < ARRETS_MAX; ++i) {
      touche(maj);
      const Arret a = arret();
      if (a == depart) return true;
      arrets.push_back(a);
    }
    return false;
  }

 private:
  Banc& banc_;
  Appli& appli_;
  HoteBanc& hote_;
  std::set<uint32_t> vus_;
};

// The scene with the generated dossier in place of the one it opened.
Scene au_grand_dossier(const Scene& s) {
  Scene g = s;
  const std::size_t personnes = std::string_view(s.nom) == "rapport-qualite" ? PERSONNES_QUALITE : PERSONNES;
  g.preparer = [preparer = s.preparer, personnes](Appli& appli) {
    preparer(appli);
    if (!appli.dossier_ouvert) return;
    const Dossier& grand = dossier_genere(personnes);
    appli.dossier = cloner_dossier(grand);
    appli.dossier_enregistre = cloner_dossier(grand);
  };
  return g;
}

// The names of the stops, the first 40.
std::string liste(const std::vector<Arret>& v) {
  std::string t;
  for (std::size_t i = 0; i < v.size() && i < 40; ++i) t += (t.empty() ? "" : ", ") + v[i].nom;
  return v.size() > 40 ? t + "…" : t;
}

// What one way reaches and the other does not.
std::vector<Arret> sans(const std::vector<Arret>& v, const std::vector<Arret>& autres) {
  std::set<uint32_t> cles;
  for (const Arret& a : autres) cles.insert(a.cle);
  std::vector<Arret> r;
  for (const Arret& a : v) {
    if (cles.count(a.cle) == 0) r.push_back(a);
  }
  return r;
}

class TabAllerRetour : public ::testing::TestWithParam<const char*> {};

TEST_P(TabAllerRetour, TabEtMajTabAtteignentLesMemesControlesEnOrdreInverse) {
  const Scene* s = scene_nommee(GetParam());
  ASSERT_NE(s, nullptr);
  Banc banc(false, TAILLE);
  activer_accessibilite(true);
  std::vector<Arret> tab, maj_tab, montres;
  bool tab_revenu = false, maj_tab_revenu = false;
  bool retenu = false;  // a code being checked: no key acts meanwhile
  Arret depart;
  dessiner_scene(banc, au_grand_dossier(*s), JOUR, [&](Appli& appli, HoteBanc& hote) {
    Tour t(banc, appli, hote);
    // (From the first stop of Tab: a screen opened from another may leave readers a moment on
    // what had the focus there.)
    t.touche(false);
    depart = arret();
    tab_revenu = t.faire(false, tab);
    if (tab_revenu) maj_tab_revenu = t.faire(true, maj_tab);
    montres = t.montres;
    retenu = appli.travail_code.has_value();
  });
  activer_accessibilite(false);
  ASSERT_TRUE(tab_revenu) << "Tab ne revient pas à " << depart.nom << " : " << liste(tab);
  ASSERT_TRUE(maj_tab_revenu) << "Maj+Tab ne revient pas à " << depart.nom;
  std::vector<Arret> inverse(maj_tab.rbegin(), maj_tab.rend());
  EXPECT_TRUE(sans(tab, maj_tab).empty()) << "atteints par Tab seul : " << liste(sans(tab, maj_tab));
  EXPECT_TRUE(sans(maj_tab, tab).empty()) << "atteints par Maj+Tab seul : " << liste(sans(maj_tab, tab));
  // A fault that skips the same controls both ways: what the page shows that Tab never reaches.
  std::vector<Arret> atteints = tab;
  atteints.push_back(depart);
  if (!retenu) {
    EXPECT_TRUE(sans(montres, atteints).empty())
        << "montrés, jamais atteints par Tab : " << liste(sans(montres, atteints));
  }
  if (inverse != tab) {
    std::size_t i = 0;
    while (i < std::min(tab.size(), inverse.size()) && tab[i] == inverse[i]) ++i;
    ADD_FAILURE() << tab.size() << " arrêts par Tab, " << maj_tab.size() << " par Maj+Tab depuis " << depart.nom
                  << " ; le " << i + 1 << "e arrêt de Tab est "
                  << (i < tab.size() ? tab[i].nom : "le départ") << ", celui de Maj+Tab à rebours "
                  << (i < inverse.size() ? inverse[i].nom : "le départ");
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, TabAllerRetour, ::testing::ValuesIn(noms_des_scenes()),
                         [](const auto& i) { return nom_de_test(i.param); });

}  // namespace test_tab_aller_retour
