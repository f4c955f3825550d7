// The keyboard alone: Tab and Shift+Tab through every control in reading order, Space and Enter
// on a focused control, the arrows in an open drop-down list, a confirmation answered with
// Escape and Enter, the focus given to a new screen and back after a modal window; and a layout
// that settles a frame later asks for that frame.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/coquille/confirmation.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/dossier_exemple.hpp"

namespace {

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

// A long list draws only the rows in view: Tab goes on through the rows beyond, scrolling them
// in (from a field being edited as from any control), and Shift+Tab back up.
TEST(ClavierListeLongue, TabVaAuDelaDesLignesDessinees) {
  Banc banc;
  std::string texte;
  constexpr int LIGNES = 200;
  const auto dessin = [&] {
    dessiner_dans_fenetre("##w", [&] {
      ImGui::BeginChild("##liste", ImVec2(300.f, 120.f));
      champ_saisie("##champ", texte);
      ImGui::Dummy(ImVec2(10.f, 150.f));  // nothing to focus between the field and the rows
      ImGuiListClipper clipper;
      clipper.Begin(LIGNES, ImGui::GetFrameHeightWithSpacing());
      while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) bouton(("Ligne " + std::to_string(i)).c_str());
      }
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

// ---- The application ------------------------------------------------------------------------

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

}  // namespace

namespace {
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
}  // namespace

// ---- Slow frames: everything typed between two frames, in its order ---------------------------

namespace {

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
      // Escape gives the text back as it was, and the field the focus: typing goes on in it.
      {"Escape puis une lettre", Ecran::Rapport, redacteur, 1,
       [&] { tab(); banc.appuyer(GLFW_KEY_END); banc.frapper("xy"); banc.appuyer(GLFW_KEY_ESCAPE); banc.frapper("z"); },
       lu_redacteur, "La coordinatricez"},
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

}  // namespace
