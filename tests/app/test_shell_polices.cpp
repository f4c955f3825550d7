// Fonts, palettes and the secret code field, through headless frames.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <string_view>

#include "app/kit/champ_code.hpp"
#include "app/coquille/confirmation.hpp"
#include "app/kit/theme.hpp"
#include "app/coquille/verrou.hpp"
#include "noyau/rapport/preparation.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/dossier_exemple.hpp"

namespace test_shell_polices {

// Every character beyond ASCII that the program's texts use, as they are written in them.
constexpr std::string_view TEXTES =
    "àâäçéèêëîïôöùûüÿœæÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸŒÆ«»—–’‘“”•…·×÷°²€−\u202F\u00A0‹›→≤≥≠⌘"
    "ŁłŞşȘșȚțĞğİıŽžČčŠšŘřŇňŐőŰű";

// Draws one headless frame and looks up each character of TEXTES in seven combinations of family,
// size and tightening. The checks run inside the frame callback, where the fonts are requested
// just as a screen would request them. A character added to the program's texts has to be added to
// TEXTES as well, or this test won't look for it.
TEST(Polices, ChaqueCaractereDesTextesAUnGlypheDansChaqueFamille) {
  Banc banc;
  banc.trame([] {
    const struct {
      Famille famille;
      float taille;
      float resserrement;
    } polices[] = {{Famille::Proportionnelle, 15.f, 0.f}, {Famille::Proportionnelle, 12.5f, 0.f},
                   {Famille::Gras, 18.f, 0.2f},           {Famille::Gras, 20.f, 0.f},
                   {Famille::Affiche, 26.f, 0.6f},        {Famille::Affiche, 34.f, 0.8f},
                   {Famille::Mono, 14.f, 0.f}};
    for (const auto& p : polices) {
      ImFont* f = police(p.famille, p.taille, p.resserrement);
      // A failed ASSERT leaves only the lambda, which is enough to keep the null pointer from
      // being dereferenced below. The EXPECT checks carry on, so one run lists all the missing
      // glyphs.
      ASSERT_NE(f, nullptr);
      EXPECT_FLOAT_EQ(f->FontSize, p.taille);
      const char* s = TEXTES.data();
      const char* fin = s + TEXTES.size();
      while (s < fin) {
        unsigned int c = 0;
        // The decoder returns the number of bytes it consumed, and the cursor moves on by that:
        // two for "é", three for "€". Adding one byte at a time would land in the middle of a
        // character.
        s += ImTextCharFromUtf8(&c, s, fin);
        // FindGlyph would hand back the fallback glyph for a missing character and hide the gap;
        // the NoFallback form returns null. The cast to ImWchar loses nothing here, since all the
        // characters of TEXTES fit in 16 bits.
        EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
            << "U+" << std::hex << c << " manque à " << p.taille << " points";
      }
    }
  });
}

TEST(Polices, LesStylesDeTextePrennentLaGraisseEtLaTailleVoulues) {
  Banc banc;
  banc.trame([] {
    EXPECT_FLOAT_EQ(police(StyleTexte::Titre)->FontSize, 26.f);
    EXPECT_FLOAT_EQ(police(StyleTexte::Corps)->FontSize, 15.f);
    EXPECT_FLOAT_EQ(police(StyleTexte::Petit)->FontSize, 12.5f);
    // Inside a frame the current font has to be the body one already, so that text drawn without
    // pushing a font gets the Corps style.
    EXPECT_EQ(ImGui::GetFont(), police(StyleTexte::Corps));
    // The heading draws with the 600-weight face, the body with the 400-weight one: the same
    // text is wider in bold.
    const float gras = police(Famille::Gras, 15.f)->CalcTextSizeA(15.f, 1e9f, 0.f, "Dozar Kavel").x;
    // Both widths are measured at 15 points with the same words, so only the weight differs. The
    // 1e9 limit and the zero wrap width keep the text on a single line.
    const float normal = police(Famille::Proportionnelle, 15.f)->CalcTextSizeA(15.f, 1e9f, 0.f, "Dozar Kavel").x;
    EXPECT_GT(gras, normal);
    // A tightened heading is narrower than the plain one.
    const float serre = police(Famille::Affiche, 26.f, 0.6f)->CalcTextSizeA(26.f, 1e9f, 0.f, "Dozar Kavel").x;
    const float large = police(Famille::Affiche, 26.f)->CalcTextSizeA(26.f, 1e9f, 0.f, "Dozar Kavel").x;
    // "Dozar Kavel" has 11 characters and each loses 0.6 point, so about 6.6 points are expected.
    // The half point of tolerance leaves room for rounding of the advances.
    EXPECT_NEAR(large - serre, 0.6f * 11, 0.5f);
  });
}

// Starts in dark, then switches to light with no frame in between: palette() and the ImGui style
// must both show the new colours on the very next read. Code that keeps a copy of the palette
// across a switch would hold the old colours.
TEST(Theme, LaPaletteSuitLeThemeEnVigueurAChaqueLecture) {
  Banc banc(true);
  EXPECT_TRUE(visuels_sombres());
  EXPECT_EQ(palette().fond, rgb(0x0E151C));
  // Only the red component is compared, which here means 0x17 on both sides.
  EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, ImGui::ColorConvertU32ToFloat4(rgb(0x17202A)).x);
  appliquer_theme(false);
  EXPECT_EQ(palette().fond, rgb(0xFFFFFF));
  EXPECT_EQ(palette().lien, rgb(0x0A55A3));
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]), rgb(0x142230));
  // Spacing is the same in both sets; interactive widgets are 30 points high with body text.
  for (bool sombre : {false, true}) {
    const ImGuiStyle s = visuels(sombre);
    EXPECT_EQ(s.ItemSpacing.x, 10.f);
    EXPECT_EQ(s.ItemSpacing.y, 8.f);
    EXPECT_EQ(s.WindowPadding.x, 20.f);
    // The height of a framed widget is the text size plus the vertical padding twice: 15 + 2 × 7.5
    // = 30. Changing the body size therefore means changing FramePadding.y too.
    EXPECT_FLOAT_EQ(15.f + 2 * s.FramePadding.y, HAUTEUR_WIDGET);
  }
  EXPECT_EQ(PALETTE_CLAIRE.fond_surface, PALETTE_CLAIRE.fond);
  EXPECT_EQ(PALETTE_SOMBRE.fond_surface, PALETTE_SOMBRE.fond);
}

// Each row gives an ImGui colour slot with its light and dark values. The hovered and active slots
// share one tint per theme, 0xEAF1FB or 0x18283A, as do the header and the text selection. The
// rounding and border checks sit inside the theme loop, so both sets must agree on them.
TEST(Theme, LesDeuxJeuxVisuelsPrennentLesCouleursEtLesRayonsDuTheme) {
  struct Cas {
    ImGuiCol element;
    uint32_t clair;
    uint32_t sombre;
  } cas[] = {
      {ImGuiCol_Text, 0x142230, 0xEBF0F5},           {ImGuiCol_TextDisabled, 0x566373, 0xA3AFBC},
      {ImGuiCol_FrameBg, 0xFFFFFF, 0x0E151C},        {ImGuiCol_FrameBgHovered, 0xEAF1FB, 0x18283A},
      {ImGuiCol_FrameBgActive, 0xEAF1FB, 0x18283A},  {ImGuiCol_Button, 0xFFFFFF, 0x0E151C},
      {ImGuiCol_ButtonHovered, 0xEAF1FB, 0x18283A},  {ImGuiCol_ButtonActive, 0xEAF1FB, 0x18283A},
      {ImGuiCol_WindowBg, 0xF5F7FA, 0x17202A},       {ImGuiCol_Border, 0xDEE4EA, 0x2A3644},
      {ImGuiCol_Header, 0xEAF1FB, 0x18283A},         {ImGuiCol_TextSelectedBg, 0xEAF1FB, 0x18283A},
  };
  for (const bool sombre : {false, true}) {
    const ImGuiStyle s = visuels(sombre);
    // The style stores floats, so each colour is turned back into its packed 8-bit form and
    // compared exactly. The slot name and the theme in the message tell which row failed.
    for (const Cas& c : cas)
      EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[c.element]), rgb(sombre ? c.sombre : c.clair))
          << ImGui::GetStyleColorName(c.element) << (sombre ? " sombre" : " clair");
    EXPECT_EQ(s.FrameRounding, 10.f);
    EXPECT_EQ(s.PopupRounding, 10.f);
    EXPECT_EQ(s.WindowRounding, 16.f);
    EXPECT_EQ(s.WindowBorderSize, 1.f);
  }
}

// Searches a raw buffer over the given length, zero bytes included. Callers pass the capacity
// rather than the text length, so that characters left behind the end of a shortened text are
// found too.
bool contient(const char* donnees, int taille, std::string_view motif) {
  return std::string_view(donnees, static_cast<std::size_t>(taille)).find(motif) != std::string_view::npos;
}

// Follows one code through a whole edit: activation, typing, Enter, then a second edit. Input is
// queued between frames and the next trame(dessin) handles it, which is why each action is
// followed by a frame before its result is read. That frame also overwrites r, so the flags
// describe the last frame only.
TEST(ChampCode, LeCodeTapeArriveDansLeTexteSecretEtLaCopieDeLaBoiteAOutilsEstEffacee) {
  Banc banc;
  TexteSecret code;
  ReponseChampCode r;
  auto dessin = [&] { dessiner_dans_fenetre("##t", [&] { r = champ_code("##c", code, 280.f, 30.f, "Code"); }); };
  banc.trame(dessin);
  banc.activer(Banc::id({"##t", "##c"}));
  banc.trame(dessin);
  EXPECT_TRUE(r.actif);
  // The accented letter takes two bytes in UTF-8 but one wide character in ImGui's edit buffer, so
  // the conversion between the two is exercised as well.
  banc.taper("très-secret-123");
  banc.trame(dessin);
  EXPECT_TRUE(r.modifie);
  EXPECT_EQ(code.view(), "très-secret-123");
  // The field is masked: the code is never written as text on screen.
  EXPECT_FALSE(banc.affiche("secret"));

  banc.appuyer(GLFW_KEY_ENTER);
  banc.trame(dessin);
  EXPECT_TRUE(r.entree);
  EXPECT_TRUE(r.quitte);
  EXPECT_EQ(code.view(), "très-secret-123");
  // ImGui keeps its own copies of an edited text: TextW in wide characters, TextA in UTF-8, and
  // InitialTextA, the value to go back to on cancel. All three must be wiped once the field is
  // left, while the TexteSecret keeps the code.
  const ImGuiInputTextState& etat = banc.contexte()->InputTextState;
  EXPECT_FALSE(contient(etat.TextA.Data, etat.TextA.Capacity, "secret"));
  EXPECT_FALSE(contient(etat.InitialTextA.Data, etat.InitialTextA.Capacity, "secret"));
  // A char pattern can't be searched for in wide characters, so the whole capacity must be zero
  // instead.
  for (int i = 0; i < etat.TextW.Capacity; ++i) EXPECT_EQ(etat.TextW.Data[i], 0);

  // Coming back by the keyboard selects the whole text, which the typing replaces; a long code
  // moves to a larger buffer and nothing of it is lost.
  const std::string long_code(300, 'x');
  banc.activer(Banc::id({"##t", "##c"}));
  banc.trame(dessin);
  banc.taper(long_code);
  banc.trame(dessin);
  // Had the typing been appended, the 16 bytes of the first code would still stand in front of the
  // 300 new ones.
  EXPECT_EQ(code.view(), long_code);
}

// Here the field is never left with Enter: the wipe arrives while it still has the focus and
// ImGui's buffers are in use.
TEST(ChampCode, FermerLeDossierEffaceUnChampEnCoursDeSaisie) {
  Banc banc;
  TexteSecret code;
  auto dessin = [&] { dessiner_dans_fenetre("##t", [&] { champ_code("##c", code, 280.f); }); };
  banc.trame(dessin);
  banc.activer(Banc::id({"##t", "##c"}));
  banc.trame(dessin);
  banc.taper("abcdefgh");
  banc.trame(dessin);
  // Without an active field the checks after the wipe could pass for nothing, so the test stops
  // here if the focus was not taken.
  ASSERT_NE(banc.id_actif(), 0u);
  effacer_saisie_boite_a_outils();
  // No frame is drawn after the wipe: the focus has to be dropped by the call itself, along with
  // the buffers.
  EXPECT_EQ(banc.id_actif(), 0u);
  const ImGuiInputTextState& etat = banc.contexte()->InputTextState;
  EXPECT_FALSE(contient(etat.TextA.Data, etat.TextA.Capacity, "abcdefgh"));
  for (int i = 0; i < etat.TextW.Capacity; ++i) EXPECT_EQ(etat.TextW.Data[i], 0);
}

// Every screen, with a dossier that fills them, asks only for sizes that were baked: a size
// that is not would be drawn at another one without a word.
class ToutesLesPolices : public BancEcrans {};

// The list of unbaked sizes is emptied first, fills up as screens are drawn, and is read once at
// the end. A new screen, tab or dialog is covered only if it is drawn between those two points.
TEST_F(ToutesLesPolices, ChaqueEcranDessineAvecDesTaillesCuites) {
  oublier_polices_non_cuites();
  trame(2);  // the opening screen
  Dossier dossier = dossier_exemple(appli.aujourdhui);
  const uint32_t personne = dossier.personnes.front().id;
  const fs::path p = racine / "Centre.kvld";
  poser_dossier(p, dossier, cle_essai("code-du-centre"));
  ouvrir(p, "code-du-centre");
  for (const Ecran e : {Ecran::AFaire, Ecran::Beneficiaires, Ecran::Fiche, Ecran::Seances, Ecran::Bilans,
                        Ecran::Rapport, Ecran::Prescripteurs, Ecran::Financeurs, Ecran::Parametres}) {
    appli.ecran = e;
    // The person's id is set both for the app and for the assessments' own state, so that screens
    // which depend on a chosen person have one to show.
    appli.personne_choisie = personne;
    appli.etat_bilans.personne = personne;
    trame(2);
  }
  // Every tab of the report, with the completeness rows unfolded.
  appli.ecran = Ecran::Rapport;
  for (const OngletRapport o : {OngletRapport::QualiteDonnees, OngletRapport::SyntheseCodee}) {
    appli.etat_rapport.onglet = o;
    trame(2);
  }
  appli.etat_rapport.onglet = OngletRapport::QualiteDonnees;
  // The report is prepared here only to learn the codes of its completeness rows; each code goes
  // into deplies so that the next frames draw the rows open.
  for (const LigneCompletude& l : preparer_rapport(appli.dossier, std::nullopt, appli.aujourdhui).indicateurs.completude) {
    appli.etat_rapport.deplies.push_back(l.code);
  }
  trame(2);
  appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
  trame(2);
  // The funders screen was drawn above with its module in the state the sample gives; this draws
  // it again with the module switched off.
  activer_module(appli.dossier.parametres, Module::Financeurs, false);
  appli.ecran = Ecran::Financeurs;
  trame(2);
  demander_confirmation(appli, Confirmation::SupprimerPersonne, personne);
  trame(2);
  // The pending confirmation is removed before locking, so the last frames are drawn without it.
  appli.confirmation.reset();
  verrouiller(appli);
  trame(2);
  // Each unbaked size gets its own failure with family, size and tightening, so a single run shows
  // all the sizes to add.
  for (const PoliceDemandee& d : polices_non_cuites()) {
    ADD_FAILURE() << "taille non cuite : famille " << static_cast<int>(d.famille) << ", " << d.taille
                  << " points, resserrement " << d.resserrement;
  }
}

}  // namespace test_shell_polices
