// A table scrolled in by the keyboard shows its header row with its first row: entered from below
// with Shift+Tab, or its first row reached with Ctrl+Home, the page scrolled down beforehand (a
// programme's enrolments, in a window too short for the page).
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <GLFW/glfw3.h>

#include <functional>
#include <string>

#include "app/kit/clavier.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_tableaux_entetes {

const Date JOUR = *Date::depuis_amj(2026, 9, 30);

// The row of the enrolments' table the focus is in (the record with the focus or one around
// it), or -1.
int ligne_focalisee(const ArbreAccessible& a) {
  for (const NoeudAccessible& n : a.noeuds()) {
    if (a.focus() == 0 || n.id != a.focus()) continue;
    int ligne = -1;
    for (uint32_t i = static_cast<uint32_t>(&n - a.noeuds().data()); i != AUCUN_NOEUD; i = a[i].parent) {
      if (ligne < 0 && (a[i].role == RoleAccessible::Ligne || a[i].role == RoleAccessible::Cellule))
        ligne = static_cast<int>(a[i].ligne);
      if (a[i].role == RoleAccessible::Groupe) return a.nom(a[i]) == "Inscriptions" ? ligne : -1;
    }
  }
  return -1;
}

// The top of what the area scrolling around the focused control shows.
float haut_visible() {
  const ImGuiContext& g = *GImGui;
  ImGuiWindow* w = g.NavWindow;
  while (w != nullptr && w->ScrollMax.y <= 0.f && (w->Flags & ImGuiWindowFlags_ChildWindow)) w = w->ParentWindow;
  return w != nullptr ? w->InnerClipRect.Min.y : 0.f;
}

TEST(TableauxEntetes, UnTableauAmeneEnVueMontreSaLigneDEntete) {
  struct Cas {
    const char* nom;
    std::function<void(Banc&, const std::function<void()>&)> entrer;
  };
  const auto touche = [](Banc& banc, const std::function<void()>& trames, int k, bool ctrl, bool maj) {
    banc.appuyer(k, ctrl, maj);
    trames();
  };
  const Cas cas[] = {
      {"Maj+Tab depuis le bas",
       [&](Banc& banc, const std::function<void()>& trames) {
         for (int i = 0; i < 40 && ligne_focalisee(arbre_publie()) < 0; ++i) touche(banc, trames, GLFW_KEY_TAB, false, true);
       }},
      {"Ctrl+Début dans le tableau",
       [&](Banc& banc, const std::function<void()>& trames) {
         for (int i = 0; i < 40 && ligne_focalisee(arbre_publie()) < 0; ++i) touche(banc, trames, GLFW_KEY_TAB, false, true);
         // Its last row, the page scrolled past the table's top, then back to its first row.
         touche(banc, trames, GLFW_KEY_END, true, false);
         ImGuiWindow* w = GImGui->NavWindow;
         while (w != nullptr && w->ScrollMax.y <= 0.f && (w->Flags & ImGuiWindowFlags_ChildWindow)) w = w->ParentWindow;
         if (w != nullptr) ImGui::SetScrollY(w, w->ScrollMax.y);
         trames();
         touche(banc, trames, GLFW_KEY_HOME, true, false);
       }},
  };
  activer_accessibilite(true);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Banc banc(false, ImVec2(1320.f, 520.f));
    dessiner_scene(banc, *scene_nommee("programme"), JOUR, [&](Appli& appli, HoteBanc& hote) {
      const std::function<void()> trames = [&] {
        for (int i = 0; i < 3; ++i) banc.trame_appli(appli, hote);
      };
      // The page's end: the enrolments lie above, out of view.
      banc.appuyer(GLFW_KEY_END, true, false);
      trames();
      trames();
      c.entrer(banc, trames);
      ASSERT_EQ(ligne_focalisee(arbre_publie()), 1) << "pas sur la première ligne du tableau";
      const std::optional<ImRect> entete = banc.rectangle_du_texte("Période");
      ASSERT_TRUE(entete);
      EXPECT_GE(entete->Min.y, haut_visible() - 0.5f);
    });
  }
  activer_accessibilite(false);
}

}  // namespace test_tableaux_entetes
