// The program at the display scales of today's screens (100 %, 125 %, 150 %, 200 %): fonts
// baked at the scale and measured in points, every size of the screens kept in points, glyphs
// on the pixel grid, and a change of scale between two frames that loses nothing typed.
#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <GLFW/glfw3.h>
#ifdef _WIN32
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>
#endif
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/coquille/confirmation.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/coquille/verrou.hpp"
#include "app/kit/champ_code.hpp"
#include "app/kit/echelle.hpp"
#include "app/kit/theme.hpp"
#include "app/plateforme/fin_session.hpp"
#include "noyau/rapport/preparation.hpp"
#ifdef _WIN32
#include "app/plateforme/windows.hpp"
#endif
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/dossier_exemple.hpp"

namespace test_echelle {

constexpr float ECHELLES[] = {1.f, 1.25f, 1.5f, 2.f};

// The glyph quads of the last frame: the first vertex (top-left corner) of each.
std::vector<const ImDrawVert*> coins_de_glyphes(const ImDrawData& donnees, const ImFontAtlas& atlas) {
  std::set<std::pair<float, float>> coins;
  for (const ImFont* f : atlas.Fonts)
    for (const ImFontGlyph& g : f->Glyphs)
      if (g.Visible) coins.emplace(g.U0, g.V0);
  std::vector<const ImDrawVert*> r;
  for (int l = 0; l < donnees.CmdListsCount; ++l)
    for (const ImDrawVert& v : donnees.CmdLists[l]->VtxBuffer)
      if (coins.count({v.uv.x, v.uv.y}) != 0) r.push_back(&v);
  return r;
}

TEST(Echelle, LesPolicesSontCuitesALEchelleEtMesureesEnPoints) {
  float largeur_a_100 = 0.f;
  for (const float echelle : ECHELLES) {
    SCOPED_TRACE(echelle);
    Banc banc(false, ImVec2(1320.f, 860.f), echelle);
    banc.trame([&] {
      const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
      EXPECT_FLOAT_EQ(echelle_polices(atlas), echelle);
      for (const auto& [famille, taille, resserrement] :
           {std::tuple{Famille::Proportionnelle, 15.f, 0.f}, std::tuple{Famille::Gras, 18.f, 0.2f},
            std::tuple{Famille::Affiche, 34.f, 0.8f}, std::tuple{Famille::Mono, 14.f, 0.f}}) {
        const ImFont* f = police(famille, taille, resserrement);
        EXPECT_FLOAT_EQ(f->FontSize, taille);
        // The glyph has as many texels as the screen has pixels for it.
        const ImFontGlyph* h = f->FindGlyph('H');
        ASSERT_NE(h, nullptr);
        EXPECT_NEAR((h->V1 - h->V0) * static_cast<float>(atlas.TexHeight), (h->Y1 - h->Y0) * echelle, 0.01f) << taille;
      }
      // Text keeps its width in points (rasterised at another size, it is not re-spaced).
      const float largeur = ImGui::CalcTextSize("Maison Sport-Santé du Lac – séance de 14 h 30").x;
      if (echelle == 1.f) largeur_a_100 = largeur;
      EXPECT_NEAR(largeur, largeur_a_100, 0.01f);
      // The texture the frame loop uploads, one byte a texel, stays well within the memory of
      // any machine at 200 %.
      EXPECT_LT(octets_atlas(atlas), 16u * 1024u * 1024u);
    });
  }
}

// At 125 % and 150 % the toolkit starts texts on whole points, between two rows of pixels;
// once aligned every glyph's top is on a row, and nothing but glyphs moved.
TEST(Echelle, LesGlyphesSontPosesSurLaGrilleDesPixels) {
  for (const float echelle : {1.25f, 1.5f}) {
    SCOPED_TRACE(echelle);
    Banc banc(false, ImVec2(1320.f, 860.f), echelle);
    banc.trame([] {
      dessiner_dans_fenetre("##t", [] {
        for (int i = 0; i < 6; ++i) {
          ImGui::TextUnformatted("Saisissez le code de la structure");
          ImGui::Button("Déverrouiller");
        }
      });
    });
    ImDrawData& donnees = *ImGui::GetDrawData();
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const auto sur_la_grille = [echelle](float y) {
      const float px = y * echelle;
      return std::fabs(px - std::round(px)) < 1e-3f;
    };
    std::vector<ImDrawVert> avant;
    for (int l = 0; l < donnees.CmdListsCount; ++l)
      for (const ImDrawVert& v : donnees.CmdLists[l]->VtxBuffer) avant.push_back(v);
    const auto coins = coins_de_glyphes(donnees, atlas);
    ASSERT_GT(coins.size(), 100u);
    int hors_grille = 0;
    for (const ImDrawVert* v : coins) hors_grille += sur_la_grille(v->pos.y) ? 0 : 1;
    EXPECT_GT(hors_grille, 0);  // what the alignment is for

    aligner_textes_sur_pixels(donnees, atlas, echelle);
    for (const ImDrawVert* v : coins) EXPECT_TRUE(sur_la_grille(v->pos.y)) << v->pos.y;
    std::size_t i = 0;
    for (int l = 0; l < donnees.CmdListsCount; ++l) {
      for (const ImDrawVert& v : donnees.CmdLists[l]->VtxBuffer) {
        const ImDrawVert& a = avant[i++];
        EXPECT_EQ(v.pos.x, a.pos.x);
        EXPECT_LT(std::fabs(v.pos.y - a.pos.y), 0.5f / echelle + 1e-4f);
        if (v.uv.x == atlas.TexUvWhitePixel.x && v.uv.y == atlas.TexUvWhitePixel.y) {
          EXPECT_EQ(v.pos.y, a.pos.y);
        }
      }
    }
  }
}

// The window moves to a screen of another scale while a code is being typed: the fonts are
// baked anew between two frames, the field keeps its text and the focus, typing goes on.
TEST(Echelle, UnChangementDEchelleGardeCeQuiEtaitTape) {
  Banc banc;
  TexteSecret code;
  char nom[64] = "Maison du ";
  auto dessin = [&] {
    dessiner_dans_fenetre("##t", [&] {
      ImGui::InputText("##nom", nom, sizeof nom);
      champ_code("##c", code, 280.f, 30.f, "Code de la structure");
    });
  };
  banc.trame(dessin);
  banc.activer(Banc::id({"##t", "##c"}));
  banc.trame(dessin);
  banc.taper("Lac-");
  banc.trame(dessin);
  ASSERT_EQ(code.view(), "Lac-");
  const ImGuiID champ = banc.id_actif();
  ASSERT_NE(champ, 0u);

  for (const float echelle : {1.5f, 2.f, 1.25f}) {
    SCOPED_TRACE(echelle);
    banc.changer_echelle(echelle);
    banc.trame(dessin);
    EXPECT_EQ(banc.id_actif(), champ);
    EXPECT_FLOAT_EQ(echelle_polices(*ImGui::GetIO().Fonts), echelle);
    EXPECT_TRUE(banc.affiche("Maison du")) << banc.texte();
    const auto r = banc.rectangle_focalise();
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->GetWidth(), 280.f);
    banc.taper("x");
    banc.trame(dessin);
  }
  EXPECT_EQ(code.view(), "Lac-xxx");
}

// Every screen laid out at 125 %, 150 % and 200 % as at 100 %: the same texts on the same rows
// (a size left in pixels would move or cut them), the lock screen's code field 280 points
// wide, the top bar on one row at 1,320 points and on two at 980.
class EcransALEchelle : public BancEcrans {
 protected:
  void trames(Banc& b, int n = 3) {
    for (int i = 0; i < n; ++i) b.trame_appli(appli, hote);
  }
};

TEST_F(EcransALEchelle, ChaqueEcranGardeSaMiseEnPageEnPoints) {
  std::vector<std::unique_ptr<Banc>> bancs;
  for (const float echelle : ECHELLES)
    if (echelle != 1.f) bancs.push_back(std::make_unique<Banc>(false, ImVec2(1320.f, 3200.f), echelle));
  // Every character of the frame at 100 % is drawn at the other scales too, at the same place
  // in points (within what the fonts' rounding to whole pixels moves), and no other.
  const auto comparer = [&](const std::string& ecran) {
    trames(banc);
    const std::vector<Banc::Caractere> a_100 = banc.caracteres();
    ASSERT_FALSE(a_100.empty()) << ecran;
    for (auto& b : bancs) {
      trames(*b);
      std::vector<Banc::Caractere> restants = b->caracteres();
      EXPECT_EQ(restants.size(), a_100.size()) << ecran << " à " << b->echelle();
      int ecarts = 0;
      for (const Banc::Caractere& c : a_100) {
        const auto meme = std::find_if(restants.begin(), restants.end(), [&](const Banc::Caractere& d) {
          return d.texte == c.texte && std::fabs(d.position.x - c.position.x) <= 1.f &&
                 std::fabs(d.position.y - c.position.y) <= 1.f;
        });
        if (meme != restants.end()) {
          restants.erase(meme);
        } else if (++ecarts <= 5) {
          ADD_FAILURE() << ecran << " à " << b->echelle() << " : « " << c.texte << " » de (" << c.position.x << ", "
                        << c.position.y << ") n'est plus à sa place\n"
                        << b->texte();
        }
      }
      EXPECT_EQ(ecarts, 0) << ecran << " à " << b->echelle();
    }
  };
  oublier_polices_non_cuites();
  comparer("ouverture");
  Dossier dossier = dossier_exemple(appli.aujourdhui);
  const uint32_t personne = dossier.personnes.front().id;
  const fs::path p = racine / "Maison Sport-Santé du Lac - suivi des bénéficiaires 2024-2026.kvld";
  poser_dossier(p, dossier, cle_essai("code-du-centre"));
  ouvrir(p, "code-du-centre");
  for (const Ecran e : {Ecran::AFaire, Ecran::Beneficiaires, Ecran::Fiche, Ecran::Seances, Ecran::Bilans,
                        Ecran::Rapport, Ecran::Prescripteurs, Ecran::Financeurs, Ecran::Parametres}) {
    appli.ecran = e;
    appli.personne_choisie = personne;
    appli.etat_bilans.personne = personne;
    comparer(std::string(texte_ecran(e)));
  }
  appli.ecran = Ecran::Rapport;
  for (const OngletRapport o : {OngletRapport::QualiteDonnees, OngletRapport::SyntheseCodee}) {
    appli.etat_rapport.onglet = o;
    comparer("rapport, onglet " + std::to_string(static_cast<int>(o)));
  }
  appli.ecran = Ecran::AFaire;
  demander_confirmation(appli, Confirmation::SupprimerPersonne, personne);
  comparer("confirmation");
  appli.confirmation.reset();

  // The top bar with a long file name and unsaved changes: one row at 1,320 points, the menu
  // on a second row at 980, at every scale.
  appli.dossier.structure.commune = "Annecy";  // "• modifié"
  for (const float largeur : {1320.f, 980.f}) {
    banc.redimensionner(ImVec2(largeur, 3200.f));
    for (auto& b : bancs) b->redimensionner(ImVec2(largeur, 3200.f));
    comparer("barre haute à " + std::to_string(static_cast<int>(largeur)));
    for (Banc* b : {&banc, bancs[0].get(), bancs[1].get(), bancs[2].get()}) {
      // The marker stands right after the file name, on the title's row.
      const auto titre = b->rectangle_du_texte("• modifié");
      const auto menu = b->rectangle_du_texte("Fermer le dossier");
      ASSERT_TRUE(titre && menu) << b->texte();
      if (largeur == 1320.f) {
        EXPECT_NEAR(menu->GetCenter().y, titre->GetCenter().y, 2.f) << "à " << b->echelle();
      } else {
        EXPECT_GT(menu->Min.y, titre->Max.y) << "à " << b->echelle();
      }
    }
  }

  // The lock screen: its code field, which has the focus, is 280 × 30 points.
  verrouiller(appli);
  comparer("verrou");
  for (Banc* b : {&banc, bancs[0].get(), bancs[1].get(), bancs[2].get()}) {
    const auto champ = b->rectangle_focalise();
    ASSERT_TRUE(champ) << "à " << b->echelle();
    EXPECT_FLOAT_EQ(champ->GetWidth(), 280.f) << "à " << b->echelle();
    EXPECT_FLOAT_EQ(champ->GetHeight(), 30.f) << "à " << b->echelle();
  }
  EXPECT_TRUE(polices_non_cuites().empty());
}

#ifdef _WIN32
// Windows stretches the window of a program that does not declare itself aware of each
// monitor's scale, and blurs it; the program declares it in its manifest.
TEST(EchelleWindows, LeProgrammeSeDeclareAuFaitDeLEchelleDeChaqueEcran) {
  wchar_t valeur[128] = {};
  SIZE_T longueur = 0;
  ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                   L"dpiAwareness", valeur, 128, &longueur))
      << GetLastError();
  EXPECT_EQ(std::wstring(valeur), L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

// The window moves to a monitor of another scale: it takes the rectangle Windows suggests and
// its minimum size becomes 980 × 640 points at the new scale, also on the way back to a lower
// scale, where the old minimum in pixels would have stopped it short.
TEST(EchelleWindows, LaFenetreSuitLeRectangleProposeParWindows) {
  // Windows keeps a window within the screen's size: the window at 125 % needs 1,300 × 900
  // pixels (Wine, in the very first run of a new prefix, takes its screen for 1024 × 768).
  if (GetSystemMetrics(SM_CXMAXTRACK) < 1320 || GetSystemMetrics(SM_CYMAXTRACK) < 940)
    GTEST_SKIP() << "écran trop petit pour une fenêtre à 125 %";
  if (!glfwInit()) GTEST_SKIP() << "pas de fenêtre possible";
  const OptionsFenetre options = options_fenetre();
  GLFWwindow* fenetre = creer_fenetre(options, icone_embarquee());
  if (fenetre == nullptr) {
    glfwTerminate();
    GTEST_SKIP() << "pas de fenêtre OpenGL possible";
  }
  static PartageFenetre partage;
  ASSERT_TRUE(installer_garde_fenetre(fenetre, partage));
  static int changements = 0;
  suivre_echelle_fenetre(fenetre, options, [](GLFWwindow*) { ++changements; });
  HWND h = glfwGetWin32Window(fenetre);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  const DWORD etendu = static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE));
  // Windows suggests the window's rectangle for the same size in points.
  const auto changer_d_ecran = [&](UINT ppp, LONG largeur, LONG hauteur) {
    RECT r{40, 30, 40 + largeur, 30 + hauteur};
    AdjustWindowRectEx(&r, style, FALSE, etendu);
    SendMessageW(h, WM_DPICHANGED, MAKEWPARAM(ppp, ppp), reinterpret_cast<LPARAM>(&r));
  };
  const auto interieur = [&] {
    RECT c{};
    GetClientRect(h, &c);
    return std::pair<LONG, LONG>{c.right - c.left, c.bottom - c.top};
  };
  const auto reduire = [&] { SetWindowPos(h, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); };
  using Taille = std::pair<LONG, LONG>;

  changer_d_ecran(120, 1300, 900);  // 125 %
  EXPECT_EQ(interieur(), (Taille{1300, 900}));
  EXPECT_EQ(changements, 1);
  reduire();
  EXPECT_EQ(interieur(), (Taille{1225, 800}));

  changer_d_ecran(96, 1000, 700);  // back to 100 %
  EXPECT_EQ(interieur(), (Taille{1000, 700}));
  EXPECT_EQ(changements, 2);
  reduire();
  EXPECT_EQ(interieur(), (Taille{980, 640}));

  glfwDestroyWindow(fenetre);
  glfwTerminate();
}
#endif

}  // namespace test_echelle
