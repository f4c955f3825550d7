// The keyboard alone: Tab and Shift+Tab through every control in reading order, Space and Enter
// on a focused control, the arrows in an open drop-down list, a confirmation answered with
// Escape and Enter, the focus given to a new screen and back after a modal window; and a layout
// that settles a frame later asks for that frame.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/coquille/confirmation.hpp"
#include "app/coquille/navigation.hpp"
#include "app/coquille/verrou.hpp"
#include "app/ecrans/bilans.hpp"
#include "app/ecrans/subventions.hpp"
#include "app/kit/champ_code.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/disposition.hpp"
#include "app/kit/infobulles.hpp"
#include "app/kit/outils.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/suivi/inscriptions.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/dossier_exemple.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_clavier {

// ---- Widgets ------------------------------------------------------------------------------

class ClavierWidgets : public ::testing::Test {
 protected:
  Banc banc;
  bool case_cochee = false;
  int clics = 0;
  int choix = 0;
  std::string texte;

  void dessiner() {
    dessiner_dans_fenetre("##w", [&] {
      champ_saisie("##champ", texte);
      if (bouton("Valider")) ++clics;
      case_a_cocher("Diabète", &case_cochee);
      static constexpr int VALEURS[] = {0, 1, 2};
      ImGui::SetNextItemWidth(200.f);
      if (debut_liste("##liste", std::to_string(choix).c_str())) {
        // A label made by the call (a string gone at the statement's end) is read in time.
        liste_choix(std::span<const int>(VALEURS), choix, [](int v) { return std::to_string(v); });
        fin_liste();
      }
    });
  }
  void trame(int n = 1) {
    for (int i = 0; i < n; ++i) banc.trame([&] { dessiner(); });
  }
  // A key, and the frames the real window draws after it.
  void touche(int t, bool maj = false) {
    banc.appuyer(t, false, maj);
    trame(2);
    for (int i = 2; i < 10 && banc.a_redessiner(); ++i) trame();
  }
  static ImGuiID id(const char* nom) { return Banc::id({"##w", nom}); }
  // Tab until the focus is on `voulu` (the window that appears gives the focus to its first
  // control by itself).
  void aller_a(ImGuiID voulu) {
    for (int i = 0; i < 8 && controle_focalise() != voulu; ++i) touche(GLFW_KEY_TAB);
    ASSERT_EQ(controle_focalise(), voulu);
  }
};

TEST_F(ClavierWidgets, TabParcourtChaqueControleEtMajTabRevientEnArriere) {
  trame();
  aller_a(id("##liste"));
  const std::vector<ImGuiID> ordre = {id("##champ"), id("Valider"), id("Diabète"), id("##liste")};
  std::vector<ImGuiID> vus;
  for (std::size_t i = 0; i < ordre.size() + 1; ++i) {
    touche(GLFW_KEY_TAB);
    vus.push_back(controle_focalise());
  }
  // Around at the end.
  EXPECT_EQ(vus, (std::vector<ImGuiID>{ordre[0], ordre[1], ordre[2], ordre[3], ordre[0]}));
  // The field reached with Tab takes the keyboard: what is typed goes into it.
  EXPECT_EQ(banc.id_actif(), id("##champ"));
  banc.taper("abc");
  trame();
  EXPECT_EQ(texte, "abc");
  // Backwards, around at the start.
  touche(GLFW_KEY_TAB, true);
  EXPECT_EQ(controle_focalise(), id("##liste"));
  touche(GLFW_KEY_TAB, true);
  EXPECT_EQ(controle_focalise(), id("Diabète"));
  // Nothing typed while the focus was elsewhere reached the field, and Tab typed nothing.
  EXPECT_EQ(texte, "abc");
}

TEST_F(ClavierWidgets, EspaceEtEntreeActiventLeControleFocalise) {
  trame();
  aller_a(id("Valider"));
  touche(GLFW_KEY_SPACE);
  touche(GLFW_KEY_ENTER);
  touche(GLFW_KEY_KP_ENTER);
  EXPECT_EQ(clics, 3);

  touche(GLFW_KEY_TAB);
  ASSERT_EQ(controle_focalise(), id("Diabète"));
  touche(GLFW_KEY_SPACE);
  EXPECT_TRUE(case_cochee);
  touche(GLFW_KEY_ENTER);
  EXPECT_FALSE(case_cochee);
  EXPECT_EQ(clics, 3);
}

TEST_F(ClavierWidgets, UneListeDeroulanteSOuvreSeParcourtEtSeChoisitAuClavier) {
  trame();
  aller_a(id("##liste"));
  touche(GLFW_KEY_ENTER);
  ASSERT_TRUE(ImGui::IsPopupOpen(ImHashStr("##ComboPopup", 0, id("##liste")), ImGuiPopupFlags_None));
  // The arrows move from the current line; Enter chooses and closes the list.
  touche(GLFW_KEY_DOWN);
  touche(GLFW_KEY_DOWN);
  touche(GLFW_KEY_ENTER);
  EXPECT_EQ(choix, 2);
  EXPECT_FALSE(ImGui::IsPopupOpen(ImHashStr("##ComboPopup", 0, id("##liste")), ImGuiPopupFlags_None));
  // Escape closes an open list without choosing; the focus is back on the list.
  touche(GLFW_KEY_SPACE);
  touche(GLFW_KEY_UP);
  touche(GLFW_KEY_ESCAPE);
  EXPECT_EQ(choix, 2);
  EXPECT_FALSE(ImGui::IsPopupOpen(ImHashStr("##ComboPopup", 0, id("##liste")), ImGuiPopupFlags_None));
  EXPECT_EQ(controle_focalise(), id("##liste"));
}

// A grid laid out as wide as its labels gets its new width one frame later: the frame that
// changed its contents says so, the next one no longer does.
TEST(Disposition, UneGrilleQuiChangeDeLargeurDemandeUneTrameDePlus) {
  Banc banc;
  std::string libelle_long = "Court";
  const auto dessiner = [&] {
    dessiner_dans_fenetre("##w", [&] {
      if (debut_grille("grille")) {
        ligne_grille(libelle_long);
        texte_simple("valeur");
        ImGui::EndTable();
      }
    });
  };
  for (int i = 0; i < 4; ++i) banc.trame(dessiner);
  bool en_ajustement = true;
  banc.trame([&] {
    dessiner();
    en_ajustement = disposition_en_ajustement();
  });
  EXPECT_FALSE(en_ajustement);
  libelle_long = "Un libellé bien plus long que le premier";
  banc.trame([&] {
    dessiner();
    en_ajustement = disposition_en_ajustement();
  });
  EXPECT_TRUE(en_ajustement);
  banc.trame([&] {
    dessiner();
    en_ajustement = disposition_en_ajustement();
  });
  EXPECT_FALSE(en_ajustement);
}

// A long list draws only the rows in view (`lignes_en_vue`): Tab goes on through the rows beyond,
// scrolling them in (from a field being edited as from any control), and Shift+Tab back up.
TEST(ClavierListeLongue, TabVaAuDelaDesLignesDessinees) {
  Banc banc;
  std::string texte;
  constexpr int LIGNES = 200;
  const auto dessin = [&] {
    dessiner_dans_fenetre("##w", [&] {
      ImGui::BeginChild("##liste", ImVec2(300.f, 120.f));
      champ_saisie("##champ", texte);
      ImGui::Dummy(ImVec2(10.f, 150.f));  // nothing to focus between the field and the rows
      lignes_en_vue(LIGNES, [](std::size_t i) { bouton(("Ligne " + std::to_string(i)).c_str()); });
      ImGui::EndChild();
      bouton("Après");
    });
  };
  const ImGuiID liste = Banc::id_enfant("##w", "##liste");
  const auto rang = [&]() -> int {
    for (int i = 0; i < LIGNES; ++i) {
      char nom[32];
      std::snprintf(nom, sizeof nom, "Ligne %d", i);
      if (controle_focalise() == ImHashStr(nom, 0, liste)) return i;
    }
    return -1;
  };
  const auto tab = [&](bool maj = false) {
    banc.appuyer(GLFW_KEY_TAB, false, maj);
    for (int i = 0; i < 4; ++i) banc.trame(dessin);
  };
  for (int i = 0; i < 3; ++i) banc.trame(dessin);
  const ImGuiID champ = ImHashStr("##champ", 0, liste);
  for (int i = 0; i < 4 && banc.id_actif() != champ; ++i) tab();
  ASSERT_EQ(banc.id_actif(), champ);
  tab();
  ASSERT_EQ(rang(), 0);
  EXPECT_NE(banc.id_actif(), champ);
  for (int i = 1; i <= 12; ++i) {
    tab();
    ASSERT_EQ(rang(), i);
  }
  tab(true);
  EXPECT_EQ(rang(), 11);
}

// A table of records whose cells take the focus, in a window that scrolls: Home and End go to the
// first and the last cell of the row, Ctrl+Home and Ctrl+End to the first and the last row in
// the column (and on the first row, Ctrl+Home to the page's top), PageUp and PageDown a view of
// rows up and down; the row reached is in view and has
// the focus, the focus never leaves the table, a key queued behind one of them acts from where
// it landed, and Tab comes back into the table where it was left. The same for a long list drawn
// only in view (a list clipper) and for a table whose rows are all drawn.
TEST(ClavierTableau, DebutFinEtPagesDeplacentLeFocusEtLaVue) {
  constexpr int COLONNES = 3;
  struct Cellule {
    int ligne, colonne;
    ImRect rect;
  };
  for (const bool long_ : {true, false}) {
    SCOPED_TRACE(long_ ? "liste de 500 lignes dessinée dans la vue" : "tableau de 60 lignes toutes dessinées");
    const int lignes = long_ ? 500 : 60;
    Banc banc;
    std::map<ImGuiID, Cellule> cellules;  // the cells the last frame drew, by their ids
    ImRect vue;
    const ColonneGrille colonnes[COLONNES] = {{"A", 1.f, 60.f}, {"B", 1.f, 60.f}, {"C", 1.f, 60.f}};
    const auto cellule = [&](int i, int c) {
      ImGui::TableNextColumn();
      cellule_focalisable();
      cellules[GImGui->LastItemData.ID] = {i, c, GImGui->LastItemData.Rect};
      texte_simple(std::to_string(i) + "-" + std::to_string(c));
    };
    const auto dessin = [&] {
      dessiner_dans_fenetre("##w", [&] {
        cellules.clear();
        ImGui::BeginChild("##liste", ImVec2(500.f, 300.f));
        vue = ImGui::GetCurrentWindow()->InnerRect;
        bouton("Avant");
        if (long_) {
          GrilleDefilante grille("zone", "grille", colonnes, lignes, ImGui::GetFrameHeight());
          if (grille) {
            grille.entete();
            ImGuiListClipper clipper;
            clipper.Begin(lignes);
            while (clipper.Step()) {
              for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                grille.ligne();
                for (int c = 0; c < COLONNES; ++c) cellule(i, c);
              }
            }
          }
        } else if (debut_tableau("tableau", COLONNES)) {
          ligne_entete_tableau();
          for (int c = 0; c < COLONNES; ++c) {
            ImGui::TableNextColumn();
            texte_simple(colonnes[c].titre);
          }
          for (int i = 0; i < lignes; ++i) {
            ImGui::TableNextRow();
            for (int c = 0; c < COLONNES; ++c) cellule(i, c);
          }
          fin_tableau();
        }
        ImGui::EndChild();
        bouton("Après");
      });
    };
    const auto trames = [&] {
      banc.trame(dessin);
      banc.trame(dessin);
      for (int i = 2; i < 10 && banc.a_redessiner(); ++i) banc.trame(dessin);
    };
    const auto touche = [&](int t, bool ctrl = false, bool maj = false) {
      banc.appuyer(t, ctrl, maj);
      trames();
    };
    // The row and the column of the focused cell, which must be in view.
    const auto place = [&]() -> std::pair<int, int> {
      const auto it = cellules.find(controle_focalise());
      if (it == cellules.end()) return {-1, -1};
      const ImRect& r = it->second.rect;
      EXPECT_TRUE(r.Min.y >= vue.Min.y - 1.f && r.Max.y <= vue.Max.y + 1.f) << it->second.ligne;
      return {it->second.ligne, it->second.colonne};
    };
    using P = std::pair<int, int>;
    trames();
    const ImGuiID avant = ImHashStr("Avant", 0, Banc::id_enfant("##w", "##liste"));
    for (int i = 0; i < 4 && controle_focalise() != avant; ++i) touche(GLFW_KEY_TAB);
    touche(GLFW_KEY_TAB);
    ASSERT_EQ(place(), P(0, 0));
    touche(GLFW_KEY_END, true);
    EXPECT_EQ(place(), P(lignes - 1, 0));
    touche(GLFW_KEY_UP);
    EXPECT_EQ(place(), P(lignes - 2, 0));
    touche(GLFW_KEY_HOME, true);
    EXPECT_EQ(place(), P(0, 0));
    touche(GLFW_KEY_PAGE_DOWN);
    const int page = place().first;
    EXPECT_GE(page, 5);  // a view of rows less one: 300 points of rows of 20 to 35
    EXPECT_LE(page, 15);
    touche(GLFW_KEY_PAGE_DOWN);
    EXPECT_EQ(place().first, 2 * page);
    touche(GLFW_KEY_PAGE_UP);
    EXPECT_EQ(place(), P(page, 0));
    touche(GLFW_KEY_END);
    EXPECT_EQ(place(), P(page, COLONNES - 1));
    touche(GLFW_KEY_HOME);
    EXPECT_EQ(place(), P(page, 0));
    touche(GLFW_KEY_PAGE_UP);
    touche(GLFW_KEY_PAGE_UP);
    EXPECT_EQ(place(), P(0, 0));  // never above the first row
    // Ctrl+Home again on the first row: on to the top of the page around the table, its first
    // control; Tab back into the table where it was left.
    touche(GLFW_KEY_HOME, true);
    EXPECT_EQ(controle_focalise(), avant);
    touche(GLFW_KEY_TAB);
    ASSERT_EQ(place(), P(0, 0));
    // Ctrl+End held past the repeat delay, Ctrl released first: the row's last cell is not taken
    // for a second End.
    banc.touche(GLFW_KEY_LEFT_CONTROL, true);
    banc.touche(GLFW_KEY_END, true);
    for (int i = 0; i < 40; ++i) banc.trame(dessin);
    banc.touche(GLFW_KEY_LEFT_CONTROL, false);
    for (int i = 0; i < 10; ++i) banc.trame(dessin);
    banc.touche(GLFW_KEY_END, false);
    trames();
    EXPECT_EQ(place(), P(lignes - 1, 0));
    // Ctrl+End and Up given to one frame: Up acts from the last row.
    touche(GLFW_KEY_HOME, true);
    banc.appuyer(GLFW_KEY_END, true);
    banc.appuyer(GLFW_KEY_UP);
    for (int i = 0; i < 12; ++i) banc.trame(dessin);
    EXPECT_EQ(place(), P(lignes - 2, 0));
    // Out of the table and back: on the cell it was left from, scrolled back into view.
    touche(GLFW_KEY_TAB, false, true);
    ASSERT_EQ(controle_focalise(), avant);
    ImGui::SetCurrentContext(banc.contexte());
    ImGuiWindow* liste = ImGui::FindWindowByName(Banc::nom_enfant("##w", "##liste").c_str());
    ASSERT_NE(liste, nullptr);
    ImGui::SetScrollY(liste, 0.f);
    trames();
    touche(GLFW_KEY_TAB);
    EXPECT_EQ(place(), P(lignes - 2, 0));
  }
}

// ---- The application ------------------------------------------------------------------------

// The control with the focus is the toolkit's focused item, its ring shows, and it lies whole
// inside the visible part of its window and of every window around it.
::testing::AssertionResult focus_en_vue_avec_anneau(const Banc& banc) {
  ImGui::SetCurrentContext(banc.contexte());
  const ImGuiContext& g = *banc.contexte();
  if (g.NavId == 0 || g.NavId != controle_focalise()) return ::testing::AssertionFailure() << "pas de focus";
  if (g.NavDisableHighlight) return ::testing::AssertionFailure() << "pas d'anneau";
  ImGuiWindow* w = g.NavWindow;
  ImRect r = ImGui::WindowRectRelToAbs(w, w->NavRectRel[g.NavLayer]);
  // (A cell of a first or last column reaches into the table's outer spacing.)
  r.Expand(ImVec2(-8.f, -1.f));
  for (ImGuiWindow* f = w; f != nullptr; f = (f->Flags & ImGuiWindowFlags_ChildWindow) ? f->ParentWindow : nullptr) {
    if (!f->InnerClipRect.Contains(r)) {
      return ::testing::AssertionFailure() << "hors de vue dans « " << f->Name << " » : " << r.Min.y << "–"
                                           << r.Max.y << " pour " << f->InnerClipRect.Min.y << "–"
                                           << f->InnerClipRect.Max.y;
    }
  }
  return ::testing::AssertionSuccess();
}

class Clavier : public BancEcrans {
 protected:
  void touche(int t, bool maj = false) {
    banc.appuyer(t, false, maj);
    trames_d_une_entree();
  }
  // Tab until the focus is on `id` (at most `n` presses); false when it never comes.
  bool tabuler_jusqu_a(ImGuiID id, int n = 40) {
    for (int i = 0; i < n; ++i) {
      if (controle_focalise() == id) return true;
      touche(GLFW_KEY_TAB);
    }
    return controle_focalise() == id;
  }
};

TEST_F(Clavier, UnDossierSeCreeAuClavierSeulEtLeFocusSuitLesEcrans) {
  trames_d_une_entree();
  // At start the first field of the opening screen has the keyboard.
  const Chemin grille = centre() / "creation";
  EXPECT_EQ(banc.id_actif(), grille / "##nom-structure");
  banc.taper("Maison du Lac");
  trame();
  touche(GLFW_KEY_TAB);
  EXPECT_EQ(banc.id_actif(), grille / "##nouveau-code");
  banc.taper("lac-2026-secret");
  trame();
  touche(GLFW_KEY_TAB);
  banc.taper("lac-2026-secret");
  trame();
  touche(GLFW_KEY_TAB);
  EXPECT_EQ(controle_focalise(), centre() / "Créer le dossier…");
  repondre(racine / "Maison du Lac");
  touche(GLFW_KEY_ENTER);
  finir_travail_code();
  trames_d_une_entree();
  ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_creation.value_or("");
  EXPECT_EQ(appli.dossier.structure.nom, "Maison du Lac");
  // The new screen has the focus on one of its own controls, never on the message bar's button.
  EXPECT_NE(controle_focalise(), fenetre("##message") / "Fermer##message");
  EXPECT_NE(controle_focalise(), 0u);
  // A new person's form opens with its first field ready to type in.
  ASSERT_TRUE(tabuler_jusqu_a(centre() / "Ajouter une personne"));
  touche(GLFW_KEY_ENTER);
  ASSERT_TRUE(appli.personne_nouvelle);
  trames_d_une_entree();
  EXPECT_NE(banc.id_actif(), 0u);
  EXPECT_EQ(banc.id_actif(), controle_focalise());
  banc.taper("Albane");
  trame();
  EXPECT_EQ(appli.personne_nouvelle->prenom, "Albane");

  // Every kind of control is reached with Tab: the navigation's entries, the top bar's buttons,
  // the screen's, and the message bar's last.
  const ImGuiID entree = fenetre("##navigation") / "Bénéficiaires";
  ASSERT_TRUE(tabuler_jusqu_a(entree));
  touche(GLFW_KEY_ENTER);
  EXPECT_EQ(appli.ecran, Ecran::Beneficiaires);
  ASSERT_TRUE(tabuler_jusqu_a(fenetre("##haut") / "Fermer le dossier"));
  ASSERT_TRUE(tabuler_jusqu_a(fenetre("##message") / "Fermer##message"));
  touche(GLFW_KEY_SPACE);
  EXPECT_FALSE(appli.avis);
  // The focused button gone with the bar, the focus is back in the screen.
  EXPECT_NE(controle_focalise(), 0u);
  EXPECT_NE(controle_focalise(), fenetre("##message") / "Fermer##message");
}

TEST_F(Clavier, UneConfirmationSeFermeAvecEchapEtSeValideAvecEntree) {
  const fs::path p = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
  ouvrir_par_l_ecran(p, "code-du-lac-2026");
  ASSERT_TRUE(appli.dossier_ouvert);
  appli.dossier.structure.commune = "Annecy";  // unsaved
  trames_d_une_entree();
  const ImGuiID fermer = fenetre("##haut") / "Fermer le dossier";
  ASSERT_TRUE(tabuler_jusqu_a(fermer));
  touche(GLFW_KEY_ENTER);
  ASSERT_EQ(appli.confirmation, Confirmation::FermerDossier);
  // The window holds the focus: on its first button, and Tab stays inside it.
  const Chemin boite = fenetre("##confirmation");
  EXPECT_EQ(controle_focalise(), boite / "Enregistrer");
  for (int i = 0; i < 3; ++i) touche(GLFW_KEY_TAB);
  EXPECT_EQ(controle_focalise(), boite / "Enregistrer");
  // Escape answers as "Annuler": nothing closed, and the focus back on the button that asked.
  touche(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(appli.confirmation);
  EXPECT_TRUE(appli.dossier_ouvert);
  EXPECT_EQ(controle_focalise(), fermer);
  // Enter on the focused second button presses that one.
  touche(GLFW_KEY_ENTER);
  ASSERT_EQ(appli.confirmation, Confirmation::FermerDossier);
  touche(GLFW_KEY_TAB);
  EXPECT_EQ(controle_focalise(), boite / "Fermer sans enregistrer");
  touche(GLFW_KEY_ENTER);
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(appli.avis->texte, "Dossier fermé sans enregistrer les dernières modifications.");
}

// Escape in a field of a modal window answers as the window's cancel button: the change of code
// is dropped with what was typed in it, and the focus goes back to the button that opened it.
TEST_F(Clavier, EchapDansUnChampDUneFenetreModaleLAnnule) {
  const fs::path p = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
  ouvrir_par_l_ecran(p, "code-du-lac-2026");
  ASSERT_TRUE(appli.dossier_ouvert);
  appli.ecran = Ecran::Parametres;
  trames_d_une_entree();
  const ImGuiID ouvreur = centre() / "Changer le code…";
  ASSERT_TRUE(tabuler_jusqu_a(ouvreur, 80));
  touche(GLFW_KEY_ENTER);
  ASSERT_TRUE(appli.changement_code);
  const Chemin codes = fenetre("##changement-code") / "champs-codes";
  ASSERT_EQ(banc.id_actif(), codes / "##code-actuel");
  banc.frapper("abc");
  trame();
  ASSERT_EQ(appli.changement_code->code_actuel.view(), "abc");
  banc.frapper("d");
  banc.appuyer(GLFW_KEY_ESCAPE);
  trames_d_une_entree();
  EXPECT_FALSE(appli.changement_code);
  EXPECT_EQ(controle_focalise(), ouvreur);
}

TEST_F(Clavier, EntreeDansUneConfirmationPresseSonPremierBouton) {
  const fs::path p = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
  ouvrir_par_l_ecran(p, "code-du-lac-2026");
  appli.dossier.structure.commune = "Annecy";
  trames_d_une_entree();
  appli.confirmation = Confirmation::FermerDossier;
  trames_d_une_entree();
  // The focus on nothing of the window's (a click beside it, a reader): Enter still saves.
  ImGui::SetCurrentContext(banc.contexte());
  ImGui::ClearActiveID();
  banc.contexte()->NavId = 0;
  touche(GLFW_KEY_ENTER);
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(appli.avis->texte, "Dossier enregistré et fermé.");
}

}  // namespace test_clavier

namespace test_clavier {
// Shift+Tab out of a field being edited goes to the control before it, and stays there.
TEST_F(Clavier, MajTabQuitteUnChampPourLeControlePrecedent) {
  const fs::path p = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
  ouvrir_par_l_ecran(p, "code-du-lac-2026");
  ASSERT_TRUE(appli.dossier_ouvert);
  appli.dossier = dossier_exemple(appli.aujourdhui);
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appli.personne_choisie = 4;
  appli.ecran = Ecran::Fiche;
  trames_d_une_entree();
  ImGuiID champ = 0;
  for (int i = 0; i < 20 && champ == 0; ++i) {
    touche(GLFW_KEY_TAB);
    if (banc.id_actif() != 0 && banc.id_actif() == controle_focalise()) champ = banc.id_actif();
  }
  ASSERT_NE(champ, 0u);
  touche(GLFW_KEY_TAB, true);
  const ImGuiID avant = controle_focalise();
  EXPECT_NE(avant, champ);
  trames_d_une_entree();
  trames_d_une_entree();
  EXPECT_EQ(controle_focalise(), avant);
}
}  // namespace test_clavier

// ---- Slow frames: everything typed between two frames, in its order ---------------------------

namespace test_clavier {

// A large dossier draws slowly: a person's keys come several between two frames. Each key acts
// on the control that has the focus once every earlier key has acted, and a field with the
// focus takes what is typed, whatever came before.
class ClavierTramesLentes : public Clavier {
 protected:
  void SetUp() override {
    Clavier::SetUp();
    const fs::path p = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
    ouvrir_par_l_ecran(p, "code-du-lac-2026");
    ASSERT_TRUE(appli.dossier_ouvert);
    appli.dossier = dossier_exemple(appli.aujourdhui);
    appli.dossier.structure.redacteur = "La coordinatrice";
    appli.dossier_enregistre = cloner_dossier(appli.dossier);
  }
  // The frames the real window draws once the keys are queued: one, then at once as long as
  // the frame asks for the next (input left, a focus on its way); a bound against a loop.
  int tout_passer() {
    int n = 0;
    do {
      trame();
      ++n;
    } while (n < 60 && hote.repeinte && *hote.repeinte <= 0.0);
    return n;
  }
  void tab(int n = 1) {
    for (int i = 0; i < n; ++i) banc.appuyer(GLFW_KEY_TAB);
  }
};

TEST_F(ClavierTramesLentes, RienDeTapeNEstPerduNiNeVaAUnAutreControle) {
  const auto recherche = [this] { return centre() / "##recherche-beneficiaires"; };
  const auto redacteur = [this] { return centre() / "##redacteur"; };
  struct Cas {
    const char* nom;
    Ecran ecran;
    std::function<ImGuiID()> champ;
    int avant;  // the focus starts this many controls before the field (0: on it, at rest)
    std::function<void()> taper;
    std::function<std::string()> lu;
    std::string attendu;
  };
  const auto lu_recherche = [this] { return appli.recherche_beneficiaires; };
  const auto lu_redacteur = [this] { return appli.dossier.structure.redacteur; };
  const std::vector<Cas> cas = {
      {"Tab puis trois lettres dans la recherche", Ecran::Beneficiaires, recherche, 1,
       [&] { tab(); banc.frapper("dup"); }, lu_recherche, "dup"},
      {"Tab puis trois lettres dans « Rédigé par »", Ecran::Rapport, redacteur, 1,
       [&] { tab(); banc.frapper("xyz"); }, lu_redacteur, "xyz"},
      // End for the field reached, not for the page; the letter after it at the text's end.
      {"six Tab, Fin, une lettre", Ecran::Rapport, redacteur, 6,
       [&] { tab(6); banc.appuyer(GLFW_KEY_END); banc.frapper("q"); }, lu_redacteur, "La coordinatriceq"},
      // Return ends the edit; the field keeps the focus and takes what is typed next.
      {"Tab, Entrée, 99", Ecran::Beneficiaires, recherche, 1,
       [&] { tab(); banc.appuyer(GLFW_KEY_ENTER); banc.frapper("99"); }, lu_recherche, "99"},
      {"Tab, Fin, Entrée, 99", Ecran::Rapport, redacteur, 1,
       [&] { tab(); banc.appuyer(GLFW_KEY_END); banc.appuyer(GLFW_KEY_ENTER); banc.frapper("99"); }, lu_redacteur,
       "La coordinatrice99"},
      // An editing key after Return acts in the field too.
      {"Tab, Fin, Entrée, Retour arrière, 9", Ecran::Rapport, redacteur, 1,
       [&] {
         tab();
         banc.appuyer(GLFW_KEY_END);
         banc.appuyer(GLFW_KEY_ENTER);
         banc.appuyer(GLFW_KEY_BACKSPACE);
         banc.frapper("9");
       },
       lu_redacteur, "La coordinatric9"},
      // Escape takes back nothing typed; the field keeps the focus, and typing goes on in it.
      {"Échap puis une lettre", Ecran::Rapport, redacteur, 1,
       [&] { tab(); banc.appuyer(GLFW_KEY_END); banc.frapper("xy"); banc.appuyer(GLFW_KEY_ESCAPE); banc.frapper("z"); },
       lu_redacteur, "La coordinatricexyz"},
      {"klm, Échap", Ecran::Beneficiaires, recherche, 1,
       [&] { tab(); banc.frapper("klm"); banc.appuyer(GLFW_KEY_ESCAPE); }, lu_recherche, "klm"},
      {"mno, Entrée, pqr, Échap, stu", Ecran::Beneficiaires, recherche, 1,
       [&] {
         tab();
         banc.frapper("mno");
         banc.appuyer(GLFW_KEY_ENTER);
         banc.frapper("pqr");
         banc.appuyer(GLFW_KEY_ESCAPE);
         banc.frapper("stu");
       },
       lu_recherche, "mnopqrstu"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The field of the case before lets its text go before the values are set again, and the
    // toolkit forgets where its caret was.
    ImGui::SetCurrentContext(banc.contexte());
    ImGui::ClearActiveID();
    banc.contexte()->InputTextState.ID = 0;
    appli.dossier.structure.redacteur = "La coordinatrice";
    appli.recherche_beneficiaires.clear();
    if (c.ecran == Ecran::Rapport) {
      appliquer_navigation(appli, Aller{Aller::Rapport{std::nullopt}});
    } else {
      appliquer_navigation(appli, Aller{Aller::Beneficiaires{}});
    }
    trames_d_une_entree();
    ASSERT_TRUE(tabuler_jusqu_a(c.champ()));
    for (int i = 0; i < c.avant; ++i) touche(GLFW_KEY_TAB, true);
    ASSERT_NE(controle_focalise(), c.champ());
    c.taper();
    tout_passer();
    EXPECT_EQ(c.lu(), c.attendu);
    EXPECT_EQ(controle_focalise(), c.champ());
    EXPECT_TRUE(banc.entrees().vide());
  }
}

// A new person's form opens with its first field ready: a name typed with the Enter that opened
// it, before the form was drawn, is all in the field.
TEST_F(ClavierTramesLentes, UneNouvellePersonneRecoitSonPrenomTapeDAvance) {
  appliquer_navigation(appli, Aller{Aller::Beneficiaires{}});
  trames_d_une_entree();
  touche(GLFW_KEY_TAB);
  ASSERT_TRUE(tabuler_jusqu_a(centre() / "Ajouter une personne"));
  banc.appuyer(GLFW_KEY_ENTER);
  banc.frapper("Albane");
  tout_passer();
  ASSERT_TRUE(appli.personne_nouvelle);
  EXPECT_EQ(appli.personne_nouvelle->prenom, "Albane");
}

}  // namespace test_clavier

// ---- Groups, what an action opens, PageDown, tooltips (the kit alone) ---------------------

namespace test_clavier {

class ClavierKit : public ::testing::Test {
 protected:
  Banc banc;
  std::function<void()> contenu;

  void trame(int n = 1) {
    for (int i = 0; i < n; ++i) banc.trame([&] { dessiner_dans_fenetre("##w", contenu); });
  }
  void touche(int t, bool maj = false) {
    banc.appuyer(t, false, maj);
    trame(2);
  }
  static ImGuiID id(const char* nom) { return Banc::id({"##w", nom}); }
  void aller_a(ImGuiID voulu, bool maj = false) {
    for (int i = 0; i < 12 && controle_focalise() != voulu; ++i) touche(GLFW_KEY_TAB, maj);
    ASSERT_EQ(controle_focalise(), voulu);
  }
  // The ring of the focused control shows (the keyboard is in use).
  bool anneau() const { return !banc.contexte()->NavDisableHighlight && banc.contexte()->NavId == controle_focalise(); }
};

TEST_F(ClavierKit, UnGroupeDeBoutonsRadioEstUnArretDeTabEtLesFlechesChoisissent) {
  int choix = 1;
  int avant = 0;
  static constexpr const char* REPONSES[] = {"Oui", "Non", "Non renseigné"};
  contenu = [&] {
    if (bouton("Avant")) ++avant;
    {
      GroupeRadio groupe("Affection de longue durée");
      for (int i = 0; i < 3; ++i) {
        ImGui::SameLine();
        if (bouton_radio(REPONSES[i], choix == i)) choix = i;
      }
    }
    bouton("Après");
  };
  trame(2);
  aller_a(id("Avant"));
  // Tab enters the group on the chosen button.
  touche(GLFW_KEY_TAB);
  EXPECT_EQ(controle_focalise(), id("Non"));
  // The arrows choose the next or the previous button, around at the ends, the focus with them.
  const struct {
    int touche;
    int choix;
  } fleches[] = {{GLFW_KEY_RIGHT, 2}, {GLFW_KEY_DOWN, 0}, {GLFW_KEY_LEFT, 2}, {GLFW_KEY_UP, 1}, {GLFW_KEY_UP, 0}};
  for (const auto& f : fleches) {
    touche(f.touche);
    EXPECT_EQ(choix, f.choix) << f.touche;
    EXPECT_EQ(controle_focalise(), id(REPONSES[f.choix])) << f.touche;
    EXPECT_TRUE(anneau());
  }
  // The group is one stop: Tab leaves it, Shift+Tab comes back on the chosen button.
  touche(GLFW_KEY_TAB);
  EXPECT_EQ(controle_focalise(), id("Après"));
  touche(GLFW_KEY_TAB, true);
  EXPECT_EQ(controle_focalise(), id("Oui"));
  touche(GLFW_KEY_TAB, true);
  EXPECT_EQ(controle_focalise(), id("Avant"));
  EXPECT_EQ(avant, 0);
  // None chosen: the first one.
  choix = -1;
  trame();
  touche(GLFW_KEY_TAB);
  EXPECT_EQ(controle_focalise(), id("Oui"));
  touche(GLFW_KEY_SPACE);
  EXPECT_EQ(choix, 0);
}

// Tab and Shift+Tab toward a control already whole in view leave the page where it is, on a page
// that leaves rows undrawn above and below (a long list drawn only in view), where a move past
// the last control drawn scrolls to look for more: Shift+Tab from a field drawn inside a group of
// radio buttons enters the group on its chosen button drawn after the field, which is no move
// round the page; Tab from the page's last control goes round to the first control, in view, and
// the page scrolled down to look for more comes back where it stood. No frame shows it moved.
TEST_F(ClavierKit, TabVersUnControleEnVueNeFaitPasDefilerLaPage) {
  int choix = 1;
  std::string premiere;
  ImGuiWindow* page = nullptr;
  const auto lignes = [] { lignes_en_vue(60, [](std::size_t i) { texte_simple("Ligne " + std::to_string(i)); }); };
  contenu = [&] {
    bouton("Avant");
    ImGui::BeginChild("##page", ImVec2(0.f, 240.f));
    page = ImGui::GetCurrentWindow();
    lignes();
    {
      GroupeRadio groupe("Dates");
      if (bouton_radio("Chaque semaine", choix == 0)) choix = 0;
      ImGui::SameLine();
      champ_saisie("##premiere", premiere);
      if (bouton_radio("À la main", choix == 1)) choix = 1;
    }
    bouton("Après");
    lignes();
    ImGui::EndChild();
  };
  const std::string nom_page = Banc::nom_enfant("##w", "##page");
  const auto dans_page = [&](const char* nom) { return Banc::id({nom_page, nom}); };
  // A key and its frames; the page's scroll in every frame, the first that differs from before.
  const auto tab = [&](bool maj) -> std::optional<float> {
    const float avant = page->Scroll.y;
    std::optional<float> bouge;
    banc.appuyer(GLFW_KEY_TAB, false, maj);
    for (int i = 0; i < 60 && (i < 2 || banc.a_redessiner() || tab_en_attente()); ++i) {
      trame();
      if (!bouge && std::fabs(page->Scroll.y - avant) > 0.5f) bouge = page->Scroll.y - avant;
    }
    return bouge;
  };
  trame(3);
  aller_a(id("Avant"));
  // Into the group, scrolled down to it, then into the field.
  (void)tab(false);
  ASSERT_EQ(controle_focalise(), dans_page("À la main"));
  (void)tab(false);
  ASSERT_EQ(banc.id_actif(), dans_page("##premiere"));
  ASSERT_GT(page->Scroll.y, 100.f);
  EXPECT_EQ(tab(true), std::nullopt);
  EXPECT_EQ(controle_focalise(), dans_page("À la main"));
  (void)tab(false);
  (void)tab(false);
  ASSERT_EQ(controle_focalise(), dans_page("Après"));
  const float avant = page->Scroll.y;
  (void)tab(false);
  EXPECT_EQ(controle_focalise(), id("Avant"));
  EXPECT_FLOAT_EQ(page->Scroll.y, avant);
}

TEST_F(ClavierKit, LeFocusVaDansCeQuUneActionOuvreEtRevientQuandElleSeFerme) {
  bool ouvert = false;
  std::string texte;
  contenu = [&] {
    bouton("Avant");
    // The form shows above the button that opens it, which it replaces.
    if (ouvert) {
      ZoneClavier zone("formulaire");
      champ_saisie("##champ", texte);
      if (bouton("Annuler")) ouvert = false;
    } else if (bouton("Ouvrir")) {
      ouvert = true;
      focaliser_zone("formulaire");
    }
    bouton("Après");
  };
  trame(2);
  aller_a(id("Ouvrir"));
  touche(GLFW_KEY_ENTER);
  ASSERT_TRUE(ouvert);
  EXPECT_EQ(controle_focalise(), id("##champ"));
  EXPECT_TRUE(anneau());
  // The field takes what is typed.
  trame();
  banc.taper("Marche");
  trame();
  EXPECT_EQ(texte, "Marche");
  touche(GLFW_KEY_TAB);
  ASSERT_EQ(controle_focalise(), id("Annuler"));
  touche(GLFW_KEY_ENTER);
  EXPECT_FALSE(ouvert);
  EXPECT_EQ(controle_focalise(), id("Ouvrir"));
  EXPECT_TRUE(anneau());
}

// Two requests in one frame, where the focus goes depends on which comes first: an action that
// closes a zone and opens another puts the focus in the one it opened, not back on the first
// one's opener; a field being edited keeps the keyboard when an action asks for another control
// in the same frame (what is typed next would go there); a new screen that opens on its first
// field gives it that field, though the first control is asked for in the same frame.
TEST_F(ClavierKit, DeuxDemandesDansUneTrameSuiventLOrdreDesRegles) {
  int zone = 0;  // none, the first, the second
  bool viser_apres = false, premier = false;
  std::string ecran = "un", texte;
  contenu = [&] {
    zone_ecran(ecran, true);
    bouton("Avant");
    if (bouton("Ouvrir")) {
      zone = 1;
      focaliser_zone("premiere");
    }
    if (zone == 1) {
      ZoneClavier z("premiere");
      if (bouton("Suivante")) {
        zone = 2;
        focaliser_zone("seconde");
      }
    } else if (zone == 2) {
      ZoneClavier z("seconde");
      champ_saisie("##champ", texte);
    }
    bouton("Après");
    if (std::exchange(viser_apres, false)) focaliser_controle_en_vue(id("Après"));
    if (std::exchange(premier, false)) focaliser_premier_controle();
  };
  trame(2);
  aller_a(id("Ouvrir"));
  touche(GLFW_KEY_ENTER);
  ASSERT_EQ(controle_focalise(), id("Suivante"));
  touche(GLFW_KEY_ENTER);
  trame(2);  // (the zone opened is drawn from the next frame on)
  EXPECT_EQ(controle_focalise(), id("##champ")) << "la zone fermée rend le focus à son ouvreur, pas à celle qu'elle ouvre";
  trame();
  banc.taper("Ma");
  trame();
  viser_apres = true;
  trame(2);
  banc.taper("rche");
  trame(2);
  EXPECT_EQ(controle_focalise(), id("##champ")) << "le champ en saisie perd le clavier pour ce qu'une action vise";
  EXPECT_EQ(texte, "Marche");
  // (Out of the field; then another screen, whose first field is the text field.)
  touche(GLFW_KEY_TAB);
  ASSERT_EQ(controle_focalise(), id("Après"));
  ecran = "deux";
  premier = true;
  trame(2);
  EXPECT_EQ(controle_focalise(), id("##champ")) << "le nouvel écran ne donne pas le focus à son premier champ";
}

// Enter held on the button that opens a form (a slow hand, a slow machine) does not act in the
// field the form gives the focus to: its repeat would end the field before anything is typed.
TEST_F(ClavierKit, EntreeTenueSurLeBoutonNeFermePasLeChampOuvert) {
  bool ouvert = false;
  std::string texte;
  contenu = [&] {
    if (ouvert) {
      ZoneClavier zone("formulaire");
      champ_saisie("##champ", texte);
    } else if (bouton("Ouvrir")) {
      ouvert = true;
      focaliser_zone("formulaire");
    }
  };
  trame(2);
  touche(GLFW_KEY_TAB);
  aller_a(id("Ouvrir"));
  banc.touche(GLFW_KEY_ENTER, true);
  // Held well past the toolkit's repeat delay.
  trame(40);
  banc.touche(GLFW_KEY_ENTER, false);
  trame(2);
  ASSERT_TRUE(ouvert);
  EXPECT_EQ(banc.id_actif(), id("##champ"));
  banc.taper("Albane");
  trame();
  EXPECT_EQ(texte, "Albane");
}

TEST_F(ClavierKit, UnBoutonRemplaceParUnAutreLuiLaisseLeFocus) {
  bool fait = false;
  contenu = [&] {
    bouton("Avant");
    if (!fait) {
      if (bouton("C'est fait")) fait = true;
    } else if (bouton("Rouvrir")) {
      fait = false;
    }
    bouton("Après");
  };
  trame(2);
  aller_a(id("C'est fait"));
  touche(GLFW_KEY_ENTER);
  EXPECT_EQ(controle_focalise(), id("Rouvrir"));
  touche(GLFW_KEY_SPACE);
  EXPECT_EQ(controle_focalise(), id("C'est fait"));
  EXPECT_TRUE(anneau());
  EXPECT_FALSE(fait);
}

// PageDown and PageUp scroll the screen's area a page wherever the focus is in it; a field of
// several lines being edited keeps them while its text is longer than it shows.
TEST_F(ClavierKit, PageSuivanteFaitDefilerLaZoneDeLEcran) {
  std::string notes;
  ImGuiWindow* zone = nullptr;
  contenu = [&] {
    ImGui::BeginChild("##zone", ImVec2(0.f, 400.f));
    zone = ImGui::GetCurrentWindow();
    zone_ecran("essai");
    bouton("Haut");
    texte_multiligne("##notes", notes, ImVec2(300.f, 84.f));
    ImGui::Dummy(ImVec2(10.f, 3000.f));
    bouton("Bas");
    ImGui::EndChild();
  };
  trame(3);
  ASSERT_EQ(controle_focalise(), Banc::id({Banc::nom_enfant("##w", "##zone"), "Haut"}));
  touche(GLFW_KEY_PAGE_DOWN);
  const float page = zone->Scroll.y;
  EXPECT_GT(page, 300.f);
  EXPECT_LT(page, 400.f);
  touche(GLFW_KEY_PAGE_DOWN);
  EXPECT_FLOAT_EQ(zone->Scroll.y, 2.f * page);
  touche(GLFW_KEY_PAGE_UP);
  EXPECT_FLOAT_EQ(zone->Scroll.y, page);
  // The focus stayed where it was.
  EXPECT_EQ(controle_focalise(), Banc::id({Banc::nom_enfant("##w", "##zone"), "Haut"}));
  // In the field of several lines, short: the page still scrolls.
  touche(GLFW_KEY_TAB);
  ASSERT_NE(banc.id_actif(), 0u);
  const float avant = zone->Scroll.y;
  touche(GLFW_KEY_PAGE_DOWN);
  EXPECT_GT(zone->Scroll.y, avant);
  // Longer than it shows: PageDown is the field's.
  const ImGuiID champ = banc.id_actif();
  touche(GLFW_KEY_TAB);
  for (int i = 0; i < 30; ++i) notes += "ligne\n";
  touche(GLFW_KEY_TAB, true);
  ASSERT_EQ(banc.id_actif(), champ);
  const float apres = zone->Scroll.y;
  touche(GLFW_KEY_PAGE_DOWN);
  EXPECT_FLOAT_EQ(zone->Scroll.y, apres);
}

// A click ends the edit of a field of several lines scrolled wholly out of view (which draws
// nothing, so never sees the click): Tab then goes on from what was clicked, a cell of a table
// or a text that takes no focus, never from the field's place.
TEST_F(ClavierKit, UnClicTermineLaSaisieDUnChampHorsDeVueEtTabRepartDuClic) {
  std::string notes = "une note";
  ImGuiWindow* zone = nullptr;
  float bas_du_champ = 0.f;
  std::map<ImGuiID, ImRect> cellules;  // the cells the last frame drew
  ImGuiID cellule_cliquee = 0;
  contenu = [&] {
    cellules.clear();
    ImGui::BeginChild("##zone", ImVec2(0.f, 300.f));
    zone = ImGui::GetCurrentWindow();
    bouton("Haut");
    texte_multiligne("##notes", notes, ImVec2(300.f, 84.f));
    bas_du_champ = ImGui::GetCursorScreenPos().y;
    bouton("Sous les notes");
    ImGui::Dummy(ImVec2(10.f, 900.f));
    texte_simple("Un texte sans focus");
    bouton("Sous le texte");
    if (debut_tableau("tableau", 2)) {
      ligne_entete_tableau();
      for (const char* titre : {"A", "B"}) {
        ImGui::TableNextColumn();
        texte_simple(titre);
      }
      for (int i = 0; i < 3; ++i) {
        ImGui::TableNextRow();
        for (int c = 0; c < 2; ++c) {
          ImGui::TableNextColumn();
          cellule_focalisable();
          cellules[GImGui->LastItemData.ID] = GImGui->LastItemData.Rect;
          if (i == 1 && c == 1) cellule_cliquee = GImGui->LastItemData.ID;
          texte_simple(std::to_string(i) + "-" + std::to_string(c));
        }
      }
      fin_tableau();
    }
    bouton("Bas");
    ImGui::EndChild();
  };
  const std::string nom_zone = Banc::nom_enfant("##w", "##zone");
  const ImGuiID champ = Banc::id({nom_zone, "##notes"});
  const struct {
    const char* clic;
    std::function<std::optional<ImVec2>()> point;
    ImGuiID attendu;  // where Tab goes from the click
  } cas[] = {
      {"une cellule d'un tableau",
       [&]() -> std::optional<ImVec2> {
         const auto it = cellules.find(cellule_cliquee);
         return it != cellules.end() ? std::optional(it->second.GetCenter()) : std::nullopt;
       },
       0},
      {"un texte sans focus",
       [&]() -> std::optional<ImVec2> {
         const std::optional<ImRect> r = banc.rectangle_du_texte("Un texte sans focus");
         return r ? std::optional(r->GetCenter()) : std::nullopt;
       },
       Banc::id({nom_zone, "Sous le texte"})},
  };
  trame(3);
  for (const auto& c : cas) {
    SCOPED_TRACE(c.clic);
    zone->Scroll.y = 0.f;
    trame(2);
    aller_a(Banc::id({nom_zone, "Haut"}));
    touche(GLFW_KEY_TAB);
    ASSERT_EQ(banc.id_actif(), champ);
    // The page scrolled with the wheel down to what is clicked, the field still being edited.
    banc.deplacer_souris(zone->InnerClipRect.GetCenter());
    trame();
    std::optional<ImVec2> point = c.point();
    for (int i = 0; i < 100 && !(point && zone->InnerClipRect.Contains(*point)); ++i) {
      banc.molette(-1.f);
      trame();
      point = c.point();
    }
    ASSERT_TRUE(point && zone->InnerClipRect.Contains(*point));
    ASSERT_LT(bas_du_champ, zone->InnerClipRect.Min.y);
    ASSERT_EQ(banc.id_actif(), champ);
    banc.deplacer_souris(*point);
    trame();
    banc.cliquer_en(*point);
    trame(2);
    EXPECT_NE(banc.id_actif(), champ) << "le champ hors de vue est encore en saisie";
    touche(GLFW_KEY_TAB);
    EXPECT_EQ(controle_focalise(), c.attendu != 0 ? c.attendu : cellule_cliquee);
  }
}

// A hover text shown because the keyboard's focus is on a control covers neither the control
// nor what is beside it: under a button, on the right of a field.
TEST_F(ClavierKit, UneInfobulleAuClavierNeCouvrePasSesVoisins) {
  std::string code;
  std::vector<ImRect> rects(4);
  contenu = [&] {
    bouton("Verrouiller", ImVec2(0.f, 0.f), "Masque le dossier ; le code sera redemandé");
    rects[0] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::SameLine();
    bouton("Fermer le dossier");
    rects[1] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    champ_saisie("##code", code);
    rects[2] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    infobulle("Au moins 8 caractères");
    champ_saisie("##confirmation", code);
    rects[3] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  };
  const auto infobulle_montree = [&]() -> std::optional<ImRect> {
    for (ImGuiWindow* w : banc.contexte()->Windows) {
      if (std::string_view(w->Name) == kit_interne::NOM_INFOBULLE_CLAVIER && w->Active) return w->Rect();
    }
    return std::nullopt;
  };
  trame(2);
  // The keyboard in use: the control reached by Tab.
  touche(GLFW_KEY_TAB);
  aller_a(id("Verrouiller"));
  std::optional<ImRect> r = infobulle_montree();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Overlaps(rects[0]));
  EXPECT_FALSE(r->Overlaps(rects[1]));
  aller_a(id("##code"));
  r = infobulle_montree();
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Overlaps(rects[2]));
  EXPECT_FALSE(r->Overlaps(rects[3]));
}

// Escape never takes back what was typed, in any field of the kit: the field keeps its text and
// the keyboard, and what is typed next goes on in it; after Return too (the field's edit ended,
// the letters typed next take it up again). The keys come one a frame, or all between two
// frames (a slow frame), where the letters before Escape reach the field in Escape's frame.
TEST_F(ClavierKit, EchapLaisseLeTexteTapeDansChaqueChamp) {
  std::string texte, recherche, notes;
  double montant = 0.;
  int32_t entier = 0;
  std::optional<Date> date;
  TexteSecret code;
  contenu = [&] {
    champ_saisie("##texte", texte);
    champ_texte_indice("recherche", recherche, 200.f, "Rechercher");
    champ_montant("montant", montant);
    champ_entier("entier", entier, 0, 1000000, 120.f);
    champ_date("date", date);
    (void)champ_code("##code", code, 200.f);
    texte_multiligne("##notes", notes, ImVec2(300.f, 80.f));
  };
  constexpr int ECHAP = GLFW_KEY_ESCAPE;
  constexpr int ENTREE = GLFW_KEY_ENTER;
  using Frappe = std::variant<std::string, int>;  // letters, or a key
  struct Cas {
    const char* nom;
    ImGuiID champ;
    std::vector<Frappe> frappes;
    std::function<std::string()> lu;
    std::string attendu;
  };
  const auto nombre = [](double v) { return std::to_string(static_cast<int64_t>(v)); };
  const auto date_lue = [&] { return date ? format_date(*date) : std::string("(aucune)"); };
  const std::vector<Cas> cas = {
      {"texte : klm Échap", id("##texte"), {"klm", ECHAP}, [&] { return texte; }, "klm"},
      {"texte : mno Entrée pqr Échap stu", id("##texte"), {"mno", ENTREE, "pqr", ECHAP, "stu"}, [&] { return texte; },
       "mnopqrstu"},
      // Escape on a field at rest (its edit ended by Return) leaves it the focus too.
      {"texte : mno Entrée Échap pqr", id("##texte"), {"mno", ENTREE, ECHAP, "pqr"}, [&] { return texte; }, "mnopqr"},
      {"recherche : mno Entrée pqr Échap stu", id("##recherche"), {"mno", ENTREE, "pqr", ECHAP, "stu"},
       [&] { return recherche; }, "mnopqrstu"},
      {"montant : 12 Échap 3", id("##montant"), {"12", ECHAP, "3"}, [&] { return nombre(montant); }, "123"},
      // A whole number is taken when its typing ends: Return at the end.
      {"entier : 12 Échap 3 Entrée", id("##entier"), {"12", ECHAP, "3", ENTREE}, [&] { return std::to_string(entier); },
       "123"},
      // A date half typed when Escape comes is not put back to the date it had.
      {"date : 5/3 Échap /2024", Banc::id({"##w", "date", "champ-date", "##date"}), {"5/3", ECHAP, "/2024"}, date_lue,
       "05/03/2024"},
      {"code : klm Échap no", id("##code"), {"klm", ECHAP, "no"}, [&] { return std::string(code.view()); }, "klmno"},
      {"plusieurs lignes : mno Entrée pqr Échap stu", Banc::id({"##w", "##notes"}), {"mno", ENTREE, "pqr", ECHAP, "stu"},
       [&] { return notes; }, "mno\npqrstu"},
  };
  trame(2);
  for (const bool rafale : {false, true}) {
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string(c.nom) + (rafale ? ", en rafale" : ", une touche par trame"));
      // The field reached by Tab from the control before it, every field empty.
      aller_a(c.champ);
      touche(GLFW_KEY_TAB, true);
      texte.clear();
      recherche.clear();
      notes.clear();
      montant = 0.;
      entier = 0;
      date.reset();
      code.effacer();
      touche(GLFW_KEY_TAB);
      for (int i = 0; i < 20 && banc.a_redessiner(); ++i) trame();
      ASSERT_EQ(banc.id_actif(), c.champ);
      for (const Frappe& f : c.frappes) {
        if (const auto* lettres = std::get_if<std::string>(&f)) {
          banc.frapper(*lettres);
        } else {
          banc.appuyer(std::get<int>(f));
        }
        if (!rafale) trame(2);
      }
      for (int i = 0; i < 20 && (i < 2 || banc.a_redessiner()); ++i) trame();
      EXPECT_TRUE(banc.entrees().vide());
      EXPECT_EQ(c.lu(), c.attendu);
      EXPECT_EQ(controle_focalise(), c.champ);
    }
  }
}

}  // namespace test_clavier

// ---- The focus after an action, in the application ------------------------------------------

namespace test_clavier {

// The sample dossier open, in a window of the program's size (pages scroll: "in view" means
// something).
class ClavierActions : public Clavier {
 protected:
  void SetUp() override {
    Clavier::SetUp();
    const fs::path p = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
    ouvrir_par_l_ecran(p, "code-du-lac-2026");
    ASSERT_TRUE(appli.dossier_ouvert);
    reprendre();
    banc.redimensionner(ImVec2(1320.f, 860.f));
  }
  // The sample dossier, every screen at its start.
  void reprendre() {
    appli.dossier = dossier_exemple(appli.aujourdhui);
    appli.dossier_enregistre = cloner_dossier(appli.dossier);
    appli.etat_bilans = {};
    appli.etat_seances = {};
    appli.etat_prescripteurs = {};
    appli.etat_financeurs = {};
    appli.etat_rapport = {};
    appli.etat_fiche = {};
    appli.personne_nouvelle.reset();
    appli.avis.reset();
  }
  ::testing::AssertionResult en_vue_avec_anneau() const { return focus_en_vue_avec_anneau(banc); }
  ImGuiWindow* fenetre_centrale() const {
    return ImGui::FindWindowByName(Banc::nom_enfant("##centre", cle_defilement(appli)).c_str());
  }
  // A reader listening: the ids of the events of `genre` the next frames send.
  std::vector<uint32_t>& ecouter(GenreEvenement genre) {
    activer_accessibilite(true);
    definir_recepteur_accessible(
        [this, genre](const ArbreAccessible&, const ArbreAccessible&, std::span<const EvenementAccessible> evenements) {
          for (const EvenementAccessible& ev : evenements) {
            if (ev.genre == genre && ev.id != 0) entendus_.push_back(ev.id);
          }
        });
    return entendus_;
  }
  void TearDown() override {
    definir_recepteur_accessible({});
    activer_accessibilite(false);
    Clavier::TearDown();
  }

 private:
  std::vector<uint32_t> entendus_;
};

// Each action reached with Tab and pressed with Enter: where the focus is afterwards.
TEST_F(ClavierActions, LeFocusApresChaqueActionEstDansCeQuElleOuvreEnVueAvecSonAnneau) {
  const auto zone_premiere = [](std::string_view nom) { return [nom] { return premier_controle_zone(nom); }; };
  const struct Cas {
    const char* action;
    std::function<void()> preparer;
    std::function<ImGuiID()> declencheur;
    std::function<ImGuiID()> attendu;  // asked after the action
  } cas[] = {
      {"Nouveau bilan : le premier champ du formulaire",
       [&] {
         appli.ecran = Ecran::Bilans;
         appli.etat_bilans.personne = 1;
       },
       [&] { return centre() / "Nouveau bilan"; }, [&] { return centre() / "entete-bilan" / "##type-bilan"; }},
      {"Ajouter un prescripteur : « Civilité »", [&] { appli.ecran = Ecran::Prescripteurs; },
       [&] { return centre() / "Ajouter un prescripteur"; },
       [&] { return centre() / "nouveau-prescripteur" / "##civilite"; }},
      {"Ajouter le prescripteur : sa page, au premier contrôle",
       [&] {
         appli.ecran = Ecran::Prescripteurs;
         Prescripteur p;
         p.nom = "Durand";
         appli.etat_prescripteurs.nouveau = p;
       },
       [&] { return centre() / "Ajouter"; }, [&] { return centre() / "\u2039 Tous les prescripteurs"; }},
      {"Inscrire : le choix de la personne, pour inscrire la suivante",
       [&] {
         Programme yoga;
         yoga.id = 99;
         yoga.nom = "Yoga";
         yoga.actif = true;
         appli.dossier.programmes.push_back(yoga);
         appliquer_navigation(appli, Aller{Aller::Programme{99}});
         appli.etat_seances.inscription_personne = 2;
       },
       [&] { return centre() / "Inscrire"; },
       [&] { return centre() / "inscrire" / "programme-99" / "##personne"; }},
      {"Nouveau programme : son nom", [&] { appliquer_navigation(appli, Aller{Aller::Seances{}}); },
       [&] { return centre() / "Nouveau programme"; },
       [&] { return centre() / "programme" / "nouveau" / "champs" / "##nom"; }},
      {"Onglet du rapport : il garde le focus", [&] { appliquer_navigation(appli, Aller{Aller::Rapport{}}); },
       [&] { return Chemin(ImHashStr("onglets-rapport")) / "###onglet-2"; },
       [&] { return Chemin(ImHashStr("onglets-rapport")) / "###onglet-2"; }},
      {"Ajouter une échéance : son nom, pour la suivante",
       [&] {
         appli.ecran = Ecran::Financeurs;
         appli.etat_financeurs.nouvelle_echeance.libelle = "Comité de suivi";
       },
       [&] { return centre() / "formulaire-echeance" / "Ajouter"; },
       [&] { return centre() / "formulaire-echeance" / "##libelle"; }},
      {"Ajouter une subvention : sa carte", [&] { appli.ecran = Ecran::Financeurs; },
       [&] { return centre() / "subventions" / "Ajouter une subvention"; }, zone_premiere(ZONE_SUBVENTION)},
      {"Ajouter une orientation : son formulaire",
       [&] {
         appli.ecran = Ecran::Fiche;
         appli.personne_choisie = 2;
       },
       [&] { return centre() / "Ajouter une orientation"; }, zone_premiere("nouvelle-orientation")},
      {"Ajouter une prescription : son formulaire",
       [&] {
         appli.ecran = Ecran::Fiche;
         appli.personne_choisie = 2;
       },
       [&] { return centre() / "prescriptions" / "personne-2" / "Ajouter une prescription"; },
       zone_premiere("saisie-prescription")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.action);
    reprendre();
    c.preparer();
    trames_d_une_entree();
    trames_d_une_entree();
    const ImGuiID declencheur = c.declencheur();
    ASSERT_NE(declencheur, 0u);
    ASSERT_TRUE(tabuler_jusqu_a(declencheur, 120));
    touche(GLFW_KEY_ENTER);
    trames_d_une_entree();
    const ImGuiID attendu = c.attendu();
    EXPECT_NE(attendu, 0u);
    EXPECT_EQ(controle_focalise(), attendu);
    EXPECT_TRUE(en_vue_avec_anneau());
  }
}

}  // namespace test_clavier

namespace test_clavier {

// A form opened by its button gives the focus back to that button when it closes, by its own
// "Annuler" or by a save.
TEST_F(ClavierActions, UnFormulaireFermeRendLeFocusAuBoutonQuiLAOuvert) {
  appli.ecran = Ecran::Bilans;
  appli.etat_bilans.personne = 1;
  trames_d_une_entree();
  const ImGuiID nouveau = centre() / "Nouveau bilan";
  ASSERT_TRUE(tabuler_jusqu_a(nouveau));
  for (const char* fermer : {"Annuler", "Enregistrer le bilan"}) {
    SCOPED_TRACE(fermer);
    const std::size_t avant = appli.dossier.bilans.size();
    touche(GLFW_KEY_ENTER);
    trames_d_une_entree();
    ASSERT_TRUE(appli.etat_bilans.formulaire);
    // The first measure typed, then the button reached.
    ASSERT_TRUE(tabuler_jusqu_a(centre() / "colonnes-mesures" / "mesures0" / "##mesure-0", 12));
    banc.taper("82");
    trame();
    ASSERT_TRUE(tabuler_jusqu_a(centre() / fermer, 20));
    touche(GLFW_KEY_ENTER);
    EXPECT_FALSE(appli.etat_bilans.formulaire);
    EXPECT_EQ(appli.dossier.bilans.size(), avant + (std::string_view(fermer) == "Annuler" ? 0 : 1));
    EXPECT_EQ(controle_focalise(), nouveau);
    EXPECT_TRUE(en_vue_avec_anneau());
  }
}

// A dossier file chosen with "Ouvrir un autre fichier…": the code field, to type its code.
TEST_F(Clavier, UnFichierChoisiDonneLeFocusAuChampDuCode) {
  const fs::path p = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
  const fs::path autre = poser("Rive.kvld", "Maison de la Rive", "code-de-la-rive-26");
  appli.dernier_chemin = p;
  banc.redimensionner(ImVec2(1320.f, 860.f));
  trames_d_une_entree();
  ASSERT_TRUE(tabuler_jusqu_a(centre() / "Ouvrir un autre fichier\u2026"));
  repondre(autre);
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_EQ(appli.dernier_chemin, autre);
  EXPECT_EQ(controle_focalise(), centre() / "##code-structure");
  EXPECT_EQ(banc.id_actif(), centre() / "##code-structure");
  EXPECT_FALSE(banc.contexte()->NavDisableHighlight);
}

// What is typed while a code is checked. The check (the key's derivation) runs at the start of
// the second frame after the one that takes Return and holds the window meanwhile: what is typed
// during it reaches the program after it. Each case says in which frame after Return's each of
// "x", "y" and "z" is taken: 0 with Return (typed before its frame), 1 the frame that shows
// "Vérification du code…", 2 the frame of the check (typed while it ran), 3 the frame after.
struct FrappesPendantVerification {
  int x, y, z;
};
constexpr FrappesPendantVerification FRAPPES_PENDANT_VERIFICATION[] = {
    {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 1, 2}, {1, 2, 3}, {0, 2, 3}, {2, 3, 3},
};

std::string trace_frappes(const FrappesPendantVerification& f) {
  return "x, y, z dans les trames " + std::to_string(f.x) + ", " + std::to_string(f.y) + ", " + std::to_string(f.z);
}

std::size_t etoiles(std::string_view texte) { return static_cast<std::size_t>(std::count(texte.begin(), texte.end(), '*')); }

// "abc" typed into the code field that has the keyboard, Return, then "x", "y" and "z" in the
// frames `f` says; then the frames the window draws after them.
void abc_entree_xyz(Banc& banc, const std::function<void(int)>& trame, const FrappesPendantVerification& f) {
  banc.frapper("abc");
  trame(1);
  banc.appuyer(GLFW_KEY_ENTER);
  for (int k = 0; k <= 3; ++k) {
    if (f.x == k) banc.frapper("x");
    if (f.y == k) banc.frapper("y");
    if (f.z == k) banc.frapper("z");
    trame(1);
  }
}

// Once a dossier was opened here, the opening screen's first field is its code: a wrong code,
// then "xyz" typed at once, however the frames fall, leaves "xyz" in the field, which has the
// keyboard and shows three stars. The same in the code field of a backup chosen to restore.
TEST_F(Clavier, CeQuiEstTapePendantLaVerificationVaDansLeChampDuCode) {
  appli.dernier_chemin = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
  fs::create_directories(racine / "Sauvegardes");
  poser_dossier(racine / "Sauvegardes" / "Lac 2026-03-04.kvld", dossier_nomme("Ancien"), cle_essai("code-du-lac-2026"));
  trames_d_une_entree();
  struct EcranCode {
    const char* champ;
    const char* libelle;
    const TexteSecret& code;
    const std::optional<std::string>& erreur;
  };
  const EcranCode ecrans[] = {
      {"##code-structure", "Code de la structure", appli.ouverture.code_ouverture, appli.ouverture.erreur_ouverture},
      {"##code-sauvegarde", "Code de cette sauvegarde", appli.ouverture.code_sauvegarde,
       appli.ouverture.erreur_restauration},
  };
  for (const EcranCode& e : ecrans) {
    SCOPED_TRACE(e.libelle);
    const ImGuiID champ = centre() / e.champ;
    if (e.champ == std::string_view("##code-sauvegarde")) {
      cliquer(centre() / 0 / "mercredi 4 mars 2026");
      ASSERT_TRUE(appli.ouverture.sauvegarde_choisie);
      saisir(champ, "");
    }
    ASSERT_EQ(banc.id_actif(), champ);
    for (const FrappesPendantVerification& f : FRAPPES_PENDANT_VERIFICATION) {
      SCOPED_TRACE(trace_frappes(f));
      abc_entree_xyz(banc, [&](int n) { trame(n); }, f);
      trames_d_une_entree();
      EXPECT_FALSE(appli.dossier_ouvert);
      EXPECT_EQ(e.erreur, "Code incorrect.");
      EXPECT_EQ(e.code.view(), "xyz");
      EXPECT_EQ(banc.id_actif(), champ);
      EXPECT_EQ(controle_focalise(), champ);
      EXPECT_EQ(etoiles(ligne_avec(banc.texte(), e.libelle)), 3u) << ligne_avec(banc.texte(), e.libelle);
    }
  }
}

// The right code, and what is typed while it is checked: the dossier opens and none of it lands
// anywhere, as it was meant for the code field gone with the code. Tab then letters would move
// the focus of the opened screen into its search field and type there; nothing moves and
// nothing is typed. Releases and modifiers are kept: Return's release, which waited behind the
// check, leaves no key down, and Shift pressed during the check is still held.
TEST_F(Clavier, CeQuiEstTapePendantLaVerificationDuBonCodeNeVaNullePart) {
  appli.dernier_chemin = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
  trames_d_une_entree();
  ASSERT_EQ(banc.id_actif(), centre() / "##code-structure");
  banc.frapper("code-du-lac-2026");
  trame();
  banc.appuyer(GLFW_KEY_ENTER);
  // (Frames 1 and 2 after Return's: the one that shows the check under way, the one it runs at
  // the start of; 3: the frame after, whose input was typed while it ran.)
  banc.appuyer(GLFW_KEY_TAB);
  banc.frapper("w");
  trame();
  banc.frapper("q");
  trame();
  banc.frapper("k");
  banc.touche(GLFW_KEY_LEFT_SHIFT, true);
  trame();
  trames_d_une_entree();
  ASSERT_TRUE(appli.dossier_ouvert);
  ASSERT_EQ(appli.ecran, Ecran::Beneficiaires);
  // The focus where the opened screen put it: its first control.
  EXPECT_EQ(controle_focalise(), centre() / "Ajouter une personne");
  EXPECT_EQ(appli.recherche_beneficiaires, "");
  EXPECT_EQ(banc.id_actif(), 0u);
  EXPECT_TRUE(banc.entrees().vide());
  const ImGuiIO& io = banc.contexte()->IO;
  EXPECT_FALSE(io.KeysDown[GLFW_KEY_ENTER]) << "Entrée reste enfoncée";
  EXPECT_FALSE(io.KeysDown[GLFW_KEY_TAB]) << "Tab reste enfoncée";
  EXPECT_TRUE(io.KeyShift) << "Maj tenue perdue";
  // What is typed from now on acts: Shift released, Tab into the search, a name typed there.
  banc.touche(GLFW_KEY_LEFT_SHIFT, false);
  trames_d_une_entree();
  EXPECT_FALSE(io.KeyShift);
  touche(GLFW_KEY_TAB);
  banc.frapper("zed");
  trames_d_une_entree();
  EXPECT_EQ(appli.recherche_beneficiaires, "zed");
}

// The lock screen's code field shows its ring, whether the lock came from the keyboard or from
// a click.
TEST_F(ClavierActions, LeChampDuVerrouillageMontreSonAnneau) {
  appli.ecran = Ecran::AFaire;
  trames_d_une_entree();
  const ImGuiID verrouiller = fenetre("##haut") / "Verrouiller";
  const ImGuiID champ = fenetre("##verrou") / "##code-deverrouillage";
  // (Through every row of "À faire", those below the fold included.)
  ASSERT_TRUE(tabuler_jusqu_a(verrouiller, 80));
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_TRUE(appli.verrouille);
  EXPECT_EQ(banc.id_actif(), champ);
  EXPECT_TRUE(en_vue_avec_anneau());
  // Unlocked, then locked with a click.
  appli.verrouille = false;
  trames_d_une_entree();
  cliquer_sur("Verrouiller");
  trames_d_une_entree();
  ASSERT_TRUE(appli.verrouille);
  EXPECT_EQ(banc.id_actif(), champ);
  EXPECT_TRUE(en_vue_avec_anneau());
}

// The lock screen, whatever locked the dossier: its code field has the keyboard (the caret in it)
// with its ring, readers are told it focused inside the lock's panel, and the first Tab goes to
// "Déverrouiller" alone. The inactivity delay gets only the frames the real window draws once its
// timer wakes it: one, then one more each time a frame asks to be drawn again at once.
TEST_F(ClavierActions, LEcranDuVerrouillageDonneLeFocusASonChampQuoiQuiAitVerrouille) {
  std::vector<uint32_t>& focus_entendus = ecouter(GenreEvenement::Focus);
  const ImGuiID verrouiller = fenetre("##haut") / "Verrouiller";
  const ImGuiID champ = fenetre("##verrou") / "##code-deverrouillage";
  const ImGuiID bouton = fenetre("##verrou") / "Déverrouiller";
  const auto sans_entree = [&] {
    trame();
    for (int i = 0; i < 20 && hote.repeinte && *hote.repeinte <= 0.0; ++i) trame();
    EXPECT_FALSE(hote.repeinte && *hote.repeinte <= 0.0) << "la fenêtre ne se repose jamais";
  };
  const auto delai = [&] {
    appli.derniere_activite = 1;
    sans_entree();
  };
  // A text typed in a field and not left: the persons' search, being edited; a date on its way.
  const auto recherche_en_cours = [&] {
    saisir(centre() / "##recherche-beneficiaires", "Mor");
    ASSERT_EQ(banc.id_actif(), centre() / "##recherche-beneficiaires");
  };
  const auto date_en_cours = [&] {
    cliquer_sur("Ajouter une personne");
    trames_d_une_entree();
    const NoeudAccessible* n = nullptr;
    for (const NoeudAccessible& m : arbre_publie().noeuds()) {
      if (m.role == RoleAccessible::ChampTexte && arbre_publie().nom(m) == "Date d'accueil") n = &m;
    }
    ASSERT_NE(n, nullptr);
    const ImVec2 milieu(n->x + n->largeur / 2.f, n->y + n->hauteur / 2.f);
    banc.deplacer_souris(milieu);
    trames_d_une_entree();
    banc.cliquer_en(milieu);
    trames_d_une_entree();
    banc.frapper("13/08/20");
    trames_d_une_entree();
    ASSERT_FALSE(saisies_en_cours().empty());
  };
  const struct Cas {
    const char* quoi;
    std::function<void()> preparer;
    std::function<void()> verrouiller;
  } cas[] = {
      {"« Verrouiller » cliqué", [] {}, [&] {
         cliquer_sur("Verrouiller");
         trames_d_une_entree();
       }},
      {"« Verrouiller » pressé par un lecteur", [] {}, [&] {
         ASSERT_TRUE(demander_action(verrouiller, GenreAction::Appuyer));
         trames_d_une_entree();
       }},
      {"« Verrouiller » au clavier", [] {}, [&] {
         ASSERT_TRUE(tabuler_jusqu_a(verrouiller, 80));
         touche(GLFW_KEY_ENTER);
       }},
      {"le délai sans activité", [] {}, delai},
      {"le délai, une recherche tapée", recherche_en_cours, delai},
      {"le délai, une date en cours de saisie", date_en_cours, delai},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    reprendre();
    appli.ecran = Ecran::Beneficiaires;
    appli.verrouille = false;
    appli.derniere_activite = temps_systeme_100ns();
    trames_d_une_entree();
    c.preparer();
    if (HasFatalFailure()) return;
    focus_entendus.clear();
    c.verrouiller();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(appli.verrouille);
    EXPECT_EQ(controle_focalise(), champ);
    EXPECT_EQ(banc.id_actif(), champ) << "pas de curseur dans le champ";
    EXPECT_TRUE(en_vue_avec_anneau());
    // Readers: the field focused, in the lock's panel, and told so.
    const ArbreAccessible& a = arbre_publie();
    EXPECT_EQ(a.focus(), champ);
    const NoeudAccessible* n = a.par_id(champ);
    uint32_t p = n != nullptr ? n->parent : AUCUN_NOEUD;
    while (p != AUCUN_NOEUD && a[p].role != RoleAccessible::Panneau) p = a[p].parent;
    EXPECT_TRUE(p != AUCUN_NOEUD && a.nom(a[p]) == "Dossier verrouillé") << "le champ hors du panneau du verrou";
    EXPECT_TRUE(!focus_entendus.empty() && focus_entendus.back() == champ) << "le focus du champ n'est pas dit";
    bool verrou_dit = false;  // the lock itself, as a notification: the field alone says nothing of it
    for (const NoeudAccessible& m : a.noeuds()) verrou_dit = verrou_dit || (m.role == RoleAccessible::BarreMessage && a.nom(m) == "Dossier verrouillé");
    EXPECT_TRUE(verrou_dit) << "le verrou n'est pas dit";
    // The first Tab: "Déverrouiller", and readers told that alone.
    focus_entendus.clear();
    touche(GLFW_KEY_TAB);
    EXPECT_EQ(controle_focalise(), bouton);
    EXPECT_EQ(focus_entendus, std::vector<uint32_t>{bouton});
  }
}

// A way a navigation entry is pressed.
enum class Appui { Clic, Lecteur, Clavier };

std::string nom_appui(Appui a) {
  switch (a) {
    case Appui::Clic: return "un clic";
    case Appui::Lecteur: return "l'appui d'un lecteur";
    case Appui::Clavier: return "le clavier";
  }
  return {};
}

// What the window shows readers: the screen, the field being typed in, and each record's role,
// name, value and states (not those kept a moment after they went); what a key did changes it.
std::string vu_des_lecteurs(const Appli& appli, ImGuiID edite) {
  const ArbreAccessible& a = arbre_publie();
  std::string vu = std::to_string(static_cast<int>(appli.ecran)) + " " + cle_defilement(appli) + " " +
                   std::to_string(edite) + "\n";
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.etats & etat_accessible::Parti) continue;
    vu += std::to_string(static_cast<int>(n.role)) + " " + std::to_string(n.etats) + " " + std::string(a.nom(n)) + " = " +
          std::string(a.valeur(n)) + "\n";
  }
  return vu;
}

// The control readers are told has the focus as a screen of the navigation opens takes the first
// Return or Space, and shows its ring, however the screen was reached: a click on its entry, a
// reader's press on it with the pointer used last (both give that focus without a ring), or the
// keyboard (the arrows in the navigation, then Return). That key, meant for the screen's focus,
// changes nothing in the dossier (the settings' first control, a module's box, was unticked by
// it, the module gone from the navigation), also where the page was left on a field holding a
// text (the settings at the structure's name, which Space would have replaced).
TEST_F(ClavierActions, LeFocusDitALOuvertureDUnEcranPrendLaPremiereTouche) {
  activer_accessibilite(true);
  trames_d_une_entree();
  std::vector<std::pair<std::string, Ecran>> entrees;
  for (const EntreeNavigation& e : entrees_navigation(appli)) entrees.emplace_back(e.texte, e.ecran);
  EXPECT_GE(entrees.size(), 8u);
  // Each entry, its page where the cases before left it; then the settings left with the
  // structure's name at the top of their page.
  struct OuvertureParLaNavigation {
    std::string nom;
    Ecran ecran;
    std::string champ_en_haut;
  };
  std::vector<OuvertureParLaNavigation> ouvertures;
  for (const auto& [nom, ecran] : entrees) ouvertures.push_back({nom, ecran, {}});
  ouvertures.push_back({std::string(texte_ecran(Ecran::Parametres)), Ecran::Parametres, "Nom de la structure"});
  const auto champ_nomme = [](std::string_view nom) -> const NoeudAccessible* {
    for (const NoeudAccessible& n : arbre_publie().noeuds()) {
      if (n.role == RoleAccessible::ChampTexte && arbre_publie().nom(n) == nom) return &n;
    }
    return nullptr;
  };
  const auto entree = [&](std::string_view nom) -> const NoeudAccessible* {
    for (const NoeudAccessible& n : arbre_publie().noeuds()) {
      if (n.role == RoleAccessible::ElementListe && arbre_publie().nom(n) == nom) return &n;
    }
    return nullptr;
  };
  const auto cliquer_l_entree = [&](std::string_view nom) {
    const NoeudAccessible* n = entree(nom);
    ASSERT_NE(n, nullptr) << nom;
    const ImVec2 milieu(n->x + n->largeur / 2.f, n->y + n->hauteur / 2.f);
    banc.deplacer_souris(milieu);
    trames_d_une_entree();
    banc.cliquer_en(milieu);
    trames_d_une_entree();
  };
  for (const auto& [appui, premiere] : {std::pair{Appui::Clic, GLFW_KEY_ENTER}, {Appui::Clic, GLFW_KEY_SPACE},
                                         {Appui::Lecteur, GLFW_KEY_ENTER}, {Appui::Lecteur, GLFW_KEY_SPACE},
                                         {Appui::Clavier, GLFW_KEY_ENTER}, {Appui::Clavier, GLFW_KEY_SPACE}}) {
    const char* touche_nom = premiere == GLFW_KEY_ENTER ? "Entrée" : "Espace";
    for (const auto& [nom, ecran, champ_en_haut] : ouvertures) {
      SCOPED_TRACE(nom + " par " + nom_appui(appui) + ", puis " + touche_nom +
                   (champ_en_haut.empty() ? "" : ", la page laissée à « " + champ_en_haut + " »"));
      reprendre();
      if (!champ_en_haut.empty()) {
        appli.ecran = ecran;
        trames_d_une_entree();
        const NoeudAccessible* c = champ_nomme(champ_en_haut);
        ImGuiWindow* page = fenetre_centrale();
        ASSERT_TRUE(c != nullptr && page != nullptr);
        ImGui::SetScrollY(page, page->Scroll.y + c->y - page->InnerRect.Min.y - 8.f);
        trames_d_une_entree();
      }
      appli.ecran = ecran == Ecran::AFaire ? Ecran::Parametres : Ecran::AFaire;
      trames_d_une_entree();
      const std::string depart(texte_ecran(appli.ecran));
      switch (appui) {
        case Appui::Clic:
          cliquer_l_entree(nom);
          break;
        case Appui::Lecteur:
          cliquer_l_entree(depart);
          ASSERT_NE(entree(nom), nullptr);
          ASSERT_TRUE(demander_action(entree(nom)->id, GenreAction::Appuyer));
          trames_d_une_entree();
          break;
        case Appui::Clavier: {
          const Chemin navigation = fenetre("##navigation");
          ASSERT_TRUE(tabuler_jusqu_a(navigation / depart, 80));
          const int sens = ecran == Ecran::AFaire ? GLFW_KEY_UP : GLFW_KEY_DOWN;
          for (int i = 0; i < 12 && controle_focalise() != navigation / nom; ++i) touche(sens);
          ASSERT_EQ(controle_focalise(), navigation / nom);
          touche(GLFW_KEY_ENTER);
          break;
        }
      }
      if (HasFatalFailure()) return;
      ASSERT_EQ(appli.ecran, ecran);
      // (Readers are told the screen a moment, then its control.)
      for (int i = 0; i < 200 && arbre_publie().focus() != controle_focalise(); ++i) trame();
      const ImGuiID focus = controle_focalise();
      ASSERT_NE(focus, 0u);
      ASSERT_EQ(arbre_publie().focus(), focus);
      const NoeudAccessible* n = arbre_publie().par_id(focus);
      ASSERT_NE(n, nullptr);
      const std::string dit(arbre_publie().nom(*n));
      EXPECT_NE(entree(dit), n) << "le focus est resté dans la navigation";
      if (!champ_en_haut.empty()) {
        ASSERT_EQ(dit, champ_en_haut);
        ASSERT_FALSE(arbre_publie().valeur(*n).empty());
      }
      const std::string avant = vu_des_lecteurs(appli, banc.id_actif());
      ASSERT_FALSE(modifications_ou_saisie(appli));
      // (Space as the window gives it: its key and its character.)
      if (premiere == GLFW_KEY_SPACE) {
        banc.frapper(" ");
        trames_d_une_entree();
      } else {
        touche(premiere);
      }
      EXPECT_TRUE(vu_des_lecteurs(appli, banc.id_actif()) != avant) << touche_nom << " sur « " << dit << " » n'a rien fait";
      EXPECT_FALSE(modifications_ou_saisie(appli)) << touche_nom << " sur « " << dit << " » a modifié le dossier";
      EXPECT_EQ(entrees_navigation(appli).size(), entrees.size()) << touche_nom << " sur « " << dit << " » a retiré un module";
      // (A field being typed in shows the kit's ring, whatever was used last.)
      if (banc.id_actif() == 0 || banc.id_actif() != controle_focalise()) {
        EXPECT_TRUE(en_vue_avec_anneau()) << "après " << touche_nom << " sur « " << dit << " »";
      }
      // A list the key opened closes.
      if (banc.contexte()->OpenPopupStack.Size > 0) touche(GLFW_KEY_ESCAPE);
    }
  }
}

// A navigation entry pressed opens its screen with a focus of its own, told to readers, wherever
// the focus stood: in a text field being typed in (a new person's first field, empty; the name of
// a new programme, typed), on a button, a drop-down list or a radio button of the screen; pressed
// by a reader or clicked. (A field being typed in went with its screen: it kept the keyboard for
// nothing, and the new screen had no focus at all.)
TEST_F(ClavierActions, UnEcranDeLaNavigationAUnFocusDitQuelQueSoitLeFocusDeDepart) {
  std::vector<uint32_t>& focus_entendus = ecouter(GenreEvenement::Focus);
  trames_d_une_entree();
  const auto noeud = [](RoleAccessible role, std::string_view nom, bool coche = false) -> const NoeudAccessible* {
    for (const NoeudAccessible& n : arbre_publie().noeuds()) {
      if (n.role == role && arbre_publie().nom(n) == nom && (!coche || (n.etats & etat_accessible::Coche))) return &n;
    }
    return nullptr;
  };
  // The focus reached with Tab on a control of the screen.
  const auto tabuler_vers = [&](RoleAccessible role, std::string_view nom, bool coche = false) {
    const NoeudAccessible* n = noeud(role, nom, coche);
    ASSERT_NE(n, nullptr) << nom;
    ASSERT_TRUE(tabuler_jusqu_a(n->id, 80)) << nom;
  };
  const auto champ_tape = [&](std::string_view nom) {
    const NoeudAccessible* n = noeud(RoleAccessible::ChampTexte, nom);
    ASSERT_NE(n, nullptr) << nom;
    ASSERT_EQ(banc.id_actif(), n->id) << nom << " ne prend pas la frappe";
  };
  const struct Depart {
    const char* quoi;
    std::function<void()> preparer;
  } departs[] = {
      {"« Prénom » d'une nouvelle personne", [&] {
         appli.ecran = Ecran::Beneficiaires;
         trames_d_une_entree();
         cliquer_sur("Ajouter une personne");
         trames_d_une_entree();
         champ_tape("Prénom");
       }},
      {"« Nom du programme » tapé", [&] {
         appliquer_navigation(appli, Aller{Aller::Seances{}});
         trames_d_une_entree();
         cliquer_sur("Nouveau programme");
         trames_d_une_entree();
         banc.frapper("Marche");
         trames_d_une_entree();
         champ_tape("Nom du programme");
       }},
      {"le bouton « Ajouter une personne »", [&] {
         appli.ecran = Ecran::Beneficiaires;
         trames_d_une_entree();
         tabuler_vers(RoleAccessible::Bouton, "Ajouter une personne");
       }},
      {"la liste « Personne » des bilans", [&] {
         appli.ecran = Ecran::Bilans;
         trames_d_une_entree();
         tabuler_vers(RoleAccessible::ListeDeroulante, "Personne");
       }},
      {"le bouton radio du modèle de parcours", [&] {
         appli.ecran = Ecran::Parametres;
         trames_d_une_entree();
         tabuler_vers(RoleAccessible::BoutonRadio, "Standard", true);
       }},
  };
  std::vector<std::string> entrees;
  for (const EntreeNavigation& e : entrees_navigation(appli)) entrees.emplace_back(e.texte);
  ASSERT_GE(entrees.size(), 8u);
  for (const Appui appui : {Appui::Lecteur, Appui::Clic}) {
    for (const Depart& depart : departs) {
      for (const std::string& nom : entrees) {
        SCOPED_TRACE(nom + " par " + nom_appui(appui) + " depuis " + depart.quoi);
        reprendre();
        depart.preparer();
        if (HasFatalFailure()) return;
        const ImGuiID origine = controle_focalise();
        ASSERT_NE(origine, 0u);
        const std::string ecran_avant = cle_defilement(appli);
        const NoeudAccessible* entree = noeud(RoleAccessible::ElementListe, nom);
        ASSERT_NE(entree, nullptr);
        focus_entendus.clear();
        if (appui == Appui::Lecteur) {
          ASSERT_TRUE(demander_action(entree->id, GenreAction::Appuyer));
          trames_d_une_entree();
        } else {
          const ImVec2 milieu(entree->x + entree->largeur / 2.f, entree->y + entree->hauteur / 2.f);
          banc.deplacer_souris(milieu);
          trames_d_une_entree();
          banc.cliquer_en(milieu);
          trames_d_une_entree();
        }
        // (Readers are told the screen a moment, then its control.)
        for (int i = 0; i < 200 && arbre_publie().focus() != controle_focalise(); ++i) trame();
        const ImGuiID focus = controle_focalise();
        const NoeudAccessible* n = arbre_publie().par_id(focus);
        if (focus == 0 || n == nullptr) {
          ADD_FAILURE() << "aucun focus";
          continue;
        }
        EXPECT_EQ(arbre_publie().focus(), focus) << "le focus n'est pas publié";
        // (The entry of the screen it stands on opens none: the focus stays, or is on the entry.)
        if (cle_defilement(appli) == ecran_avant) continue;
        EXPECT_TRUE(!focus_entendus.empty() && focus_entendus.back() == focus) << "le focus n'est pas dit";
        EXPECT_NE(n->role, RoleAccessible::ElementListe) << "le focus est resté dans la navigation";
        EXPECT_NE(focus, origine);
      }
    }
  }
}

// The same on the lock screen: what is typed while a wrong code is checked stays in its field.
// Once the right code is accepted, what was typed during its check goes with the code: never into
// the field the focus returns to (the persons' search, had before the lock).
TEST_F(ClavierActions, CeQuiEstTapePendantLaVerificationVaDansLeChampDuVerrouillage) {
  appli.ecran = Ecran::Beneficiaires;
  trames_d_une_entree();
  const ImGuiID recherche = centre() / "##recherche-beneficiaires";
  saisir(recherche, "");
  ASSERT_EQ(banc.id_actif(), recherche);
  appli.verrouille = true;
  trames_d_une_entree();
  const ImGuiID champ = fenetre("##verrou") / "##code-deverrouillage";
  ASSERT_EQ(banc.id_actif(), champ);
  for (const FrappesPendantVerification& f : FRAPPES_PENDANT_VERIFICATION) {
    SCOPED_TRACE(trace_frappes(f));
    abc_entree_xyz(banc, [&](int n) { trame(n); }, f);
    trames_d_une_entree();
    EXPECT_TRUE(appli.verrouille);
    EXPECT_EQ(appli.erreur_deverrouillage, "Code incorrect.");
    EXPECT_EQ(appli.code_deverrouillage.view(), "xyz");
    EXPECT_EQ(banc.id_actif(), champ);
    EXPECT_EQ(etoiles(banc.texte()), 3u) << banc.texte();
  }
  for (int i = 0; i < 3; ++i) touche(GLFW_KEY_BACKSPACE);
  ASSERT_TRUE(appli.code_deverrouillage.empty());
  banc.frapper("code-du-lac-2026");
  trame();
  banc.appuyer(GLFW_KEY_ENTER);
  for (const char* lettre : {"", "x", "y", "z"}) {
    banc.frapper(lettre);
    trame();
  }
  trames_d_une_entree();
  ASSERT_FALSE(appli.verrouille);
  ASSERT_EQ(controle_focalise(), recherche);
  EXPECT_EQ(appli.recherche_beneficiaires, "");
  EXPECT_TRUE(appli.code_deverrouillage.empty());
}

// PageDown and PageUp scroll the report, also while the focus is in "Faits marquants".
TEST_F(ClavierActions, PageSuivanteFaitDefilerLeRapportAussiDepuisLesFaitsMarquants) {
  appliquer_navigation(appli, Aller{Aller::Rapport{}});
  trames_d_une_entree();
  const auto multiligne = [&] {
    const ImGuiContext& g = *banc.contexte();
    // (A field of several lines reads PageUp and PageDown itself.)
    return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID &&
           (g.ActiveIdUsingKeyInputMask & (ImU64{1} << ImGuiKey_PageDown)) != 0;
  };
  for (int i = 0; i < 20 && !multiligne(); ++i) touche(GLFW_KEY_TAB);
  ASSERT_TRUE(multiligne());
  ImGuiWindow* centre_rapport = fenetre_centrale();
  ASSERT_NE(centre_rapport, nullptr);
  float avant = centre_rapport->Scroll.y;
  for (int i = 0; i < 3; ++i) {
    touche(GLFW_KEY_PAGE_DOWN);
    EXPECT_GT(centre_rapport->Scroll.y, avant + 300.f) << i;
    avant = centre_rapport->Scroll.y;
  }
  touche(GLFW_KEY_PAGE_UP);
  EXPECT_LT(centre_rapport->Scroll.y, avant - 300.f);
  // What is typed still goes to the field.
  banc.taper("Nouveau créneau");
  trame();
  ASSERT_EQ(appli.dossier.faits_marquants.size(), 1u);
  EXPECT_EQ(appli.dossier.faits_marquants.begin()->second, "Nouveau créneau");
  // In a table of the report, on its last row: the report scrolls a page, as elsewhere.
  const auto dans_un_tableau = [&] {
    const ImGuiWindow* w = banc.contexte()->NavWindow;
    return w != nullptr && std::string_view(w->Name).find("rapport-tableau-defilement") != std::string_view::npos;
  };
  for (int i = 0; i < 40 && !dans_un_tableau(); ++i) touche(GLFW_KEY_TAB);
  ASSERT_TRUE(dans_un_tableau());
  const ImGuiID premiere = controle_focalise();
  banc.appuyer(GLFW_KEY_END, true);
  trames_d_une_entree();
  const ImGuiID derniere = controle_focalise();
  EXPECT_NE(derniere, premiere);
  avant = centre_rapport->Scroll.y;
  touche(GLFW_KEY_PAGE_DOWN);
  EXPECT_GT(centre_rapport->Scroll.y, avant + 300.f);
  EXPECT_EQ(controle_focalise(), derniere);
}

// Ctrl+End and Ctrl+Home outside a table, on a page that draws only the lines in view (the
// report's points to verify, 300 of them, lines taller than the first one drawn): the page at its
// end with the focus on its last control in view, then at its top with the focus on its first.
TEST_F(ClavierActions, CtrlFinSurUnePageLongueVaJusquAuBoutEtGardeLeFocusEnVue) {
  const Personne modele = appli.dossier.personnes.front();
  for (uint32_t i = 0; i < 300; ++i) {
    Personne p = modele;  // the same person again: a probable duplicate each time
    p.id = 1000 + i;
    p.code = "D" + std::to_string(i);
    appli.dossier.personnes.push_back(p);
  }
  appliquer_navigation(appli, Aller{Aller::Rapport{}});
  appli.etat_rapport.onglet = OngletRapport::QualiteDonnees;
  trames_d_une_entree();
  ASSERT_TRUE(tabuler_jusqu_a(Chemin(ImHashStr("onglets-rapport")) / "###onglet-1"));
  touche(GLFW_KEY_TAB);
  const ImGuiWindow* page = banc.contexte()->NavWindow;
  ASSERT_NE(page, nullptr);
  ASSERT_GT(page->ScrollMax.y, 10000.f);
  banc.appuyer(GLFW_KEY_END, true);
  trames_d_une_entree();
  EXPECT_TRUE(en_vue_avec_anneau());
  EXPECT_EQ(banc.contexte()->NavWindow, page);
  EXPECT_GT(page->Scroll.y, 0.f);
  EXPECT_NEAR(page->Scroll.y, page->ScrollMax.y, 1.f);
  const ImGuiID fin = controle_focalise();
  // The last control: Tab leaves the page.
  touche(GLFW_KEY_TAB);
  EXPECT_NE(banc.contexte()->NavWindow, page);
  touche(GLFW_KEY_TAB, true);
  EXPECT_EQ(controle_focalise(), fin);
  banc.appuyer(GLFW_KEY_HOME, true);
  trames_d_une_entree();
  EXPECT_TRUE(en_vue_avec_anneau());
  EXPECT_EQ(page->Scroll.y, 0.f);
  EXPECT_NE(controle_focalise(), fin);
}

// A click that opens a screen or a form gives the focus to its first control, unseen: the first
// Tab shows it there rather than going past it. A click on a control that stays leaves Tab to go
// on from that control.
TEST_F(ClavierActions, LePremierTabApresUnClicVaAuPremierControleDeCeQuIlOuvre) {
  const auto dans_l_ecran = [&](ImGuiID id) {
    const ImGuiWindow* w = banc.contexte()->NavWindow;
    return id != 0 && w != nullptr && std::string_view(w->RootWindow->Name) == "##centre";
  };
  const struct Cas {
    const char* clic;
    std::function<void()> preparer;
    std::function<ImGuiID()> zone;  // the first control of the form opened; 0: a screen
  } cas[] = {
      {"Financeurs", [&] { appli.ecran = Ecran::Prescripteurs; }, {}},
      {"Bilans", [&] { appli.ecran = Ecran::Prescripteurs; }, {}},
      {"Ajouter une prescription",
       [&] {
         appli.ecran = Ecran::Fiche;
         appli.personne_choisie = 2;
         banc.redimensionner(ImVec2(1320.f, 3200.f));  // the card's button in view
       },
       [] { return premier_controle_zone("saisie-prescription"); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.clic);
    reprendre();
    banc.redimensionner(ImVec2(1320.f, 860.f));
    c.preparer();
    trames_d_une_entree();
    cliquer_sur(c.clic);
    trames_d_une_entree();
    if (!c.zone) {
      ASSERT_NE(appli.ecran, Ecran::Prescripteurs);  // the navigation's entry clicked
    }
    const ImGuiID attendu = c.zone ? c.zone() : controle_focalise();
    ASSERT_NE(attendu, 0u);
    touche(GLFW_KEY_TAB);
    EXPECT_EQ(controle_focalise(), attendu);
    EXPECT_TRUE(en_vue_avec_anneau());
    if (!c.zone) {
      // The screen's first control: Shift+Tab leaves the screen.
      EXPECT_TRUE(dans_l_ecran(controle_focalise()));
      touche(GLFW_KEY_TAB, true);
      EXPECT_FALSE(dans_l_ecran(controle_focalise()));
    }
  }
  // A tab of the report clicked stays: Tab goes on from it, as from the keyboard.
  reprendre();
  banc.redimensionner(ImVec2(1320.f, 860.f));
  appliquer_navigation(appli, Aller{Aller::Rapport{}});
  appli.etat_rapport.onglet = OngletRapport::QualiteDonnees;
  trames_d_une_entree();
  const ImGuiID onglet = Chemin(ImHashStr("onglets-rapport")) / "###onglet-1";
  ASSERT_TRUE(tabuler_jusqu_a(onglet));
  touche(GLFW_KEY_TAB);
  const ImGuiID apres = controle_focalise();
  ASSERT_NE(apres, onglet);
  cliquer_sur("Qualité des données");
  trames_d_une_entree();
  ASSERT_EQ(controle_focalise(), onglet);
  touche(GLFW_KEY_TAB);
  EXPECT_EQ(controle_focalise(), apres);
}

// The message bar's "Fermer" pressed from the keyboard gives the focus back to the control that
// had it before it went to "Fermer", the page where it was: from the navigation (Shift+Tab goes
// around to the bar, the window's last stop) and from the screen's last control (Tab).
TEST_F(ClavierActions, FermerLeMessageRendLeFocusLaOuIlEtait) {
  const ImGuiID fermer = fenetre("##message") / "Fermer##message";
  appli.ecran = Ecran::Financeurs;
  trames_d_une_entree();
  ImGuiWindow* page = fenetre_centrale();
  ASSERT_NE(page, nullptr);
  ASSERT_GT(page->ScrollMax.y, 0.f);
  for (const bool maj : {true, false}) {
    SCOPED_TRACE(maj ? "Maj+Tab depuis la navigation" : "Tab depuis le dernier contrôle de l'écran");
    appli.avis = Avis{Avis::Info, "Dossier enregistré."};
    trames_d_une_entree();
    // From the navigation, the page at its top: backwards around to the bar, or forwards through
    // the top bar and the screen.
    ASSERT_TRUE(tabuler_jusqu_a(fenetre("##navigation") / "Financeurs", 80));
    ImGui::SetScrollY(page, 0.f);
    trames_d_une_entree();
    ImGuiID avant = 0;
    for (int i = 0; i < 120 && controle_focalise() != fermer; ++i) {
      avant = controle_focalise();
      touche(GLFW_KEY_TAB, maj);
    }
    ASSERT_EQ(controle_focalise(), fermer);
    const float scroll = page->Scroll.y;
    touche(GLFW_KEY_ENTER);
    ASSERT_FALSE(appli.avis);
    EXPECT_EQ(controle_focalise(), avant);
    EXPECT_TRUE(en_vue_avec_anneau());
    // (The page grown by the bar's height scrolls less far.)
    EXPECT_EQ(page->Scroll.y, std::min(scroll, page->ScrollMax.y));
  }
}

// The persons' list is one stop of Tab: the arrows go from row to row and Enter opens the row's
// person; one Tab or Shift+Tab leaves it, from any row.
TEST_F(ClavierActions, LaListeDesPersonnesEstUnArretDeTab) {
  for (uint32_t i = 0; i < 300; ++i) {
    Personne p;
    p.id = 100 + i;
    p.code = "C-" + std::to_string(1000 + i);
    p.nom = "Zed";
    p.prenom = "Personne " + std::to_string(1000 + i);
    p.date_accueil = appli.aujourdhui;
    appli.dossier.personnes.push_back(p);
  }
  appli.ecran = Ecran::Beneficiaires;
  trames_d_une_entree();
  const Chemin grille = zone(centre(), "zone-personnes") / "grille-personnes";
  // (The filters are one stop, entered on the one chosen.)
  const ImGuiID filtre = centre() / "En parcours";
  ASSERT_TRUE(tabuler_jusqu_a(filtre));
  touche(GLFW_KEY_TAB);
  // The first row: "Benali Karim" sorts first.
  EXPECT_EQ(controle_focalise(), grille / "saisi-5");
  EXPECT_TRUE(en_vue_avec_anneau());
  // Down the rows, past the bottom of the window.
  for (int i = 0; i < 30; ++i) touche(GLFW_KEY_DOWN);
  const ImGuiID ligne_31 = controle_focalise();
  EXPECT_NE(ligne_31, grille / "saisi-5");
  EXPECT_TRUE(en_vue_avec_anneau());
  // Out of the list in one press, back and forth.
  touche(GLFW_KEY_TAB, true);
  EXPECT_EQ(controle_focalise(), filtre);
  EXPECT_TRUE(en_vue_avec_anneau());
  touche(GLFW_KEY_TAB);
  EXPECT_TRUE(en_vue_avec_anneau());
  touche(GLFW_KEY_DOWN);
  touche(GLFW_KEY_RIGHT);
  touche(GLFW_KEY_RIGHT);
  const ImGuiID cellule = controle_focalise();
  touche(GLFW_KEY_TAB);
  EXPECT_NE(controle_focalise(), cellule);
  EXPECT_FALSE(banc.contexte()->NavWindow != nullptr &&
               std::string_view(banc.contexte()->NavWindow->Name).find("zone-personnes") != std::string_view::npos);
  // Back in the list: on the cell it was left from.
  touche(GLFW_KEY_TAB, true);
  EXPECT_EQ(controle_focalise(), cellule);
  // Enter on a cell of the row opens its person.
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  ASSERT_TRUE(appli.personne_choisie);
}

// Shift+Tab into the navigation lands on the current screen's entry; the arrows go along the
// entries, Enter opens one.
TEST_F(ClavierActions, LaNavigationSEntreSurLEcranCourant) {
  appliquer_navigation(appli, Aller{Aller::Rapport{}});
  trames_d_une_entree();
  const Chemin nav = fenetre("##navigation");
  ASSERT_TRUE(tabuler_jusqu_a(fenetre("##haut") / "Enregistrer##menu"));
  touche(GLFW_KEY_TAB, true);
  EXPECT_EQ(controle_focalise(), nav / "Rapport");
  EXPECT_TRUE(en_vue_avec_anneau());
  touche(GLFW_KEY_UP);
  EXPECT_EQ(controle_focalise(), nav / "Bilans");
  touche(GLFW_KEY_ENTER);
  EXPECT_EQ(appli.ecran, Ecran::Bilans);
  // The navigation is one stop: from the screen, Shift+Tab to the top bar, then to "Bilans".
  ASSERT_TRUE(tabuler_jusqu_a(fenetre("##haut") / "Enregistrer##menu"));
  touche(GLFW_KEY_TAB, true);
  EXPECT_EQ(controle_focalise(), nav / "Bilans");
  touche(GLFW_KEY_TAB, true);
  EXPECT_NE(std::string_view(banc.contexte()->NavWindow->Name), "##navigation");
}

}  // namespace test_clavier

namespace test_clavier {

// A screen opened by an action in the screen before (a button that is gone with it): readers are
// given the new screen's region as the focus first, then the control that has the keyboard's
// focus, which takes what is typed all along.
TEST_F(ClavierActions, UnEcranOuvertParEntreeEstAnnonceAvantSonPremierChamp) {
  std::vector<uint32_t>& focus = ecouter(GenreEvenement::Focus);
  appli.ecran = Ecran::Beneficiaires;
  trames_d_une_entree();
  // The keyboard in use (the screen's first control has the focus, shown once a key moves it).
  touche(GLFW_KEY_TAB);
  ASSERT_TRUE(tabuler_jusqu_a(centre() / "Ajouter une personne", 120));
  focus.clear();
  touche(GLFW_KEY_ENTER);
  ASSERT_TRUE(appli.personne_nouvelle);
  // The window is asked for the frame that ends the moment.
  ASSERT_TRUE(hote.repeinte);
  EXPECT_GT(*hote.repeinte, 0.0);
  EXPECT_LE(*hote.repeinte, DUREE_ANNONCE_ECRAN);
  // What is typed at once goes to the first field.
  banc.taper("Alb");
  trame();
  // The moment over, the frame the window draws then (frames of 1/60 s).
  for (int i = 0; i < static_cast<int>(DUREE_ANNONCE_ECRAN * 60.0) + 2; ++i) trame();
  banc.taper("ane");
  trame();
  EXPECT_EQ(appli.personne_nouvelle->prenom, "Albane");
  const ArbreAccessible& arbre = arbre_publie();
  ASSERT_GE(focus.size(), 2u);
  const NoeudAccessible* region = arbre.par_id(focus.front());
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->role, RoleAccessible::Panneau);
  EXPECT_EQ(arbre.nom(*region), "Nouvelle personne");
  const NoeudAccessible* champ = arbre.par_id(focus.back());
  ASSERT_NE(champ, nullptr);
  EXPECT_EQ(champ->role, RoleAccessible::ChampTexte);
  EXPECT_EQ(arbre.nom(*champ), "Prénom");
}

}  // namespace test_clavier

namespace test_clavier {

// After the unlock, the message shown before the lock is not announced a second time; a new one
// is.
TEST_F(ClavierActions, ApresLeDeverrouillageLAncienMessageNEstPasRedit) {
  const std::vector<uint32_t>& annonces = ecouter(GenreEvenement::Annonce);
  appli.ecran = Ecran::AFaire;
  afficher_info(appli, "Albane Dupont est ajouté(e) au suivi.");
  trames_d_une_entree();
  EXPECT_EQ(annonces.size(), 1u);
  verrouiller(appli);
  trames_d_une_entree();
  EXPECT_EQ(annonces.size(), 2u);  // the lock itself, told as its screen appears
  appli.verrouille = false;
  trames_d_une_entree();
  trames_d_une_entree();
  EXPECT_TRUE(banc.affiche("Albane Dupont est ajouté(e) au suivi."));
  EXPECT_EQ(annonces.size(), 2u);
  afficher_info(appli, "Dossier enregistré.");
  trames_d_une_entree();
  EXPECT_EQ(annonces.size(), 3u);
}

}  // namespace test_clavier

namespace test_clavier {

// "Ajouter le bilan" of the to-do list opens the assessments screen on a new form: its first
// control has the focus, as "Nouveau bilan" gives it.
TEST_F(ClavierActions, UnBilanAjouteDepuisLaListeAFaireOuvreSurLeFormulaire) {
  activer_accessibilite(true);
  appli.ecran = Ecran::AFaire;
  trames_d_une_entree();
  const NoeudAccessible* bouton = nullptr;
  for (const NoeudAccessible& n : arbre_publie().noeuds()) {
    if (n.role == RoleAccessible::Bouton && arbre_publie().nom(n) == "Ajouter le bilan") {
      bouton = &n;
      break;
    }
  }
  ASSERT_NE(bouton, nullptr);
  const ImGuiID id = bouton->id;
  touche(GLFW_KEY_TAB);
  ASSERT_TRUE(tabuler_jusqu_a(id, 120));
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_EQ(appli.ecran, Ecran::Bilans);
  ASSERT_TRUE(appli.etat_bilans.formulaire);
  EXPECT_EQ(controle_focalise(), centre() / "entete-bilan" / "##type-bilan");
  EXPECT_TRUE(en_vue_avec_anneau());
}

}  // namespace test_clavier

namespace test_clavier {

// "Inscrire" for the last person left to enrol: the choice goes with the form, and the focus
// stays where the form was (not back at the top of the page), in view.
TEST_F(ClavierActions, InscrireLaDernierePersonneGardeLeFocusALaPlaceDuFormulaire) {
  Programme yoga;
  yoga.id = 99;
  yoga.nom = "Yoga";
  yoga.actif = true;
  appli.dossier.programmes.push_back(yoga);
  for (const Personne& p : appli.dossier.personnes) {
    if (p.id == 2 || (p.date_sortie && *p.date_sortie <= appli.aujourdhui)) continue;
    ASSERT_TRUE(inscrire(appli.dossier.inscriptions, p.id, 99, appli.aujourdhui));
  }
  appliquer_navigation(appli, Aller{Aller::Programme{99}});
  appli.etat_seances.inscription_personne = 2;
  trames_d_une_entree();
  touche(GLFW_KEY_TAB);
  ASSERT_TRUE(tabuler_jusqu_a(centre() / "Inscrire", 120));
  const std::size_t avant = appli.dossier.inscriptions.size();
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_EQ(appli.dossier.inscriptions.size(), avant + 1);
  EXPECT_FALSE(banc.affiche("Choisir une personne"));
  EXPECT_NE(controle_focalise(), centre() / "\u2039 Tous les programmes");
  EXPECT_TRUE(en_vue_avec_anneau());
}

}  // namespace test_clavier

namespace test_clavier {

// ---- Home and End on every screen ------------------------------------------------------------

// The window that scrolls around the focus (the page of the screen, of a tab), or null.
ImGuiWindow* page_du_focus(const Banc& banc) {
  for (ImGuiWindow* w = banc.contexte()->NavWindow; w != nullptr;
       w = (w->Flags & ImGuiWindowFlags_ChildWindow) ? w->ParentWindow : nullptr) {
    if (w->ScrollMax.y > 0.f) return w;
  }
  return nullptr;
}

// Every scene at the program's size: Ctrl+End shows the page's very end, its last line drawn in
// view (a page that draws only what is in view may grow as it is drawn there), Ctrl+Home its top
// (twice from a table's last row where Ctrl+End may land), the focused control in view with its
// ring (in a table its last and first rows, elsewhere the last and first controls of the page),
// unless nothing that takes the focus is in view there (a page that ends with text).
TEST(ClavierScenes, CtrlFinEtCtrlDebutLaissentLeFocusEnVue) {
  const Date jour = *Date::depuis_amj(2026, 9, 30);
  // (What takes the focus and lies in view, as readers are told it.)
  activer_accessibilite(true);
  struct Fin {
    ~Fin() { activer_accessibilite(false); }
  } fin;
  for (const Scene& s : scenes()) {
    SCOPED_TRACE(s.nom);
    Banc banc(false, ImVec2(1320.f, 860.f));
    dessiner_scene(banc, s, jour, [&](Appli& appli, HoteBanc& hote) {
      const auto touche = [&](int t, bool ctrl) {
        banc.appuyer(t, ctrl);
        banc.trame_appli(appli, hote);
        banc.trame_appli(appli, hote);
        for (int i = 2; i < 40 && (banc.a_redessiner() || (hote.repeinte && *hote.repeinte <= 0.0)); ++i)
          banc.trame_appli(appli, hote);
      };
      const ImGuiContext& g = *banc.contexte();
      // From a control that is not a field, being edited or at rest (Home and End are the field's).
      const auto saisie = [&] {
        return (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) || focus_entree_trame().champ_en_repos;
      };
      for (int i = 0; i < 30 && (saisie() || controle_focalise() == 0); ++i) touche(GLFW_KEY_TAB, false);
      if (saisie()) return;  // a field alone (the lock screen's code)
      // The focus in view, or no control whole in view in the page at all.
      const auto en_vue = [&](ImGuiWindow* page) {
        const ::testing::AssertionResult r = focus_en_vue_avec_anneau(banc);
        if (r || page == nullptr) return r;
        for (const NoeudAccessible& n : arbre_publie().noeuds()) {
          const ImRect rect(n.x + 1.f, n.y + 1.f, n.x + n.largeur - 1.f, n.y + n.hauteur - 1.f);
          // (A focus left a moment ago, kept for a late reader, is not in view.)
          const uint32_t vu = etat_accessible::Focalisable | etat_accessible::Visible;
          if ((n.etats & vu) == vu && n.largeur > 2.f && page->InnerClipRect.Contains(rect)) return r;
        }
        return ::testing::AssertionSuccess();
      };
      touche(GLFW_KEY_END, true);
      ImGuiWindow* page = page_du_focus(banc);
      if (page != nullptr) {
        EXPECT_NEAR(page->Scroll.y, page->ScrollMax.y, 1.f) << "Ctrl+Fin : " << page->Name;
        EXPECT_LE(page->DC.CursorMaxPos.y + page->WindowPadding.y, page->InnerRect.Max.y + 1.f)
            << "Ctrl+Fin : la fin de « " << page->Name << " » n'est pas à l'écran";
      }
      EXPECT_TRUE(en_vue(page)) << "Ctrl+Fin";
      for (int i = 0; i < 2 && page != nullptr && page->Scroll.y > 0.5f; ++i) touche(GLFW_KEY_HOME, true);
      if (page != nullptr) {
        EXPECT_EQ(page->Scroll.y, 0.f) << "Ctrl+Début : " << page->Name;
      }
      EXPECT_TRUE(en_vue(page)) << "Ctrl+Début";
    });
  }
}

// Every scene of the program, each a screen as it opens: the first Return and the first Space on
// the focus it gives change nothing in the dossier, neither what it holds nor a typing to save (a
// module's box, the settings' first control, was unticked by it). A question asked in a modal
// window is left out: Return answers it, as the user asked it.
TEST(ClavierScenes, LaPremiereToucheSurUnEcranOuvertNeChangeRienAuDossier) {
  const Date jour = *Date::depuis_amj(2026, 9, 30);
  activer_accessibilite(true);
  struct Fin {
    ~Fin() { activer_accessibilite(false); }
  } fin;
  for (const int premiere : {GLFW_KEY_ENTER, GLFW_KEY_SPACE}) {
    for (const Scene& s : scenes()) {
      SCOPED_TRACE(std::string(s.nom) + (premiere == GLFW_KEY_ENTER ? ", Entrée" : ", Espace"));
      Banc banc(false, ImVec2(1320.f, 860.f));
      dessiner_scene(banc, s, jour, [&](Appli& appli, HoteBanc& hote) {
        // (Readers are told the screen a moment, then its control.)
        for (int i = 0; i < 200 && arbre_publie().focus() != controle_focalise(); ++i) banc.trame_appli(appli, hote);
        if (modale_tient_le_clavier()) return;
        const NoeudAccessible* n = arbre_publie().par_id(controle_focalise());
        const std::string dit = n != nullptr ? std::string(arbre_publie().nom(*n)) : std::string();
        const Dossier avant = cloner_dossier(appli.dossier);
        const bool saisie_avant = saisie_a_enregistrer();
        // (Space as the window gives it: its key and its character.)
        if (premiere == GLFW_KEY_SPACE) {
          banc.frapper(" ");
        } else {
          banc.appuyer(premiere);
        }
        banc.trame_appli(appli, hote);
        banc.trame_appli(appli, hote);
        for (int i = 2; i < 40 && (banc.a_redessiner() || (hote.repeinte && *hote.repeinte <= 0.0)); ++i)
          banc.trame_appli(appli, hote);
        EXPECT_TRUE(egalite_dossier(avant, appli.dossier)) << "la touche sur « " << dit << " » a changé le dossier";
        EXPECT_FALSE(saisie_a_enregistrer() && !saisie_avant) << "la touche sur « " << dit << " » a tapé dans le dossier";
      });
    }
  }
}

}  // namespace test_clavier

