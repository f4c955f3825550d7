// The focus ring: every control that takes the focus shows it as visibly as the others, read back
// from the draw data around the focused control (the lines the toolkit draws, with their
// thickness). Each scene of the program (scenes.hpp) is drawn headless with a reader listening
// and walked round by Tab: after each key, the focused control is framed on its four sides by a
// ring of the standard thickness in the ring's colour, which leaves room between itself and every
// letter it frames (read back from the glyphs drawn). A scene that opens with a field taking
// what is typed (the opening screen's code) shows that field's ring at once, whatever was used
// last. Then the lines to choose: the line chosen keeps its fill with the focus on it, a line
// that only has the focus does not take the look of the choice. And however a screen opens from
// the keyboard (a dossier opened, created, restored, taken over from a workbook or a web backup,
// unlocked, another dossier opened, a screen of the navigation or of a link), the control it
// gives the focus to shows the ring and takes the first Return or Space: also when the code that
// opens it was typed in a field the keyboard came to without the toolkit's ring (focused at start,
// or clicked).
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "app/coquille/verrou.hpp"
#include "app/kit/accessible.hpp"
#include "app/kit/champ_code.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "sources_essai.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/dossier_exemple.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_anneaux {

// Pages scroll at this size (a little above the smallest window).
const ImVec2 TAILLE{1100.f, 620.f};
const Date JOUR = *Date::depuis_amj(2026, 9, 30);
// The thickness of the toolkit's ring around a button or a field, in points.
constexpr int EPAISSEUR_STANDARD = 2;

bool meme_teinte(ImU32 a, ImU32 b) { return (a & ~IM_COL32_A_MASK) == (b & ~IM_COL32_A_MASK); }

// A point of a line drawn in the ring's colour in the last frame, with the line's thickness in
// points (the toolkit draws lines of whole points from a texture with one row per thickness).
struct Trait {
  ImVec2 p;
  int epaisseur = 0;
};

std::vector<Trait> traits_couleur_anneau() {
  std::vector<Trait> r;
  const ImDrawData* d = ImGui::GetDrawData();
  const ImVec4* lignes = GImGui->DrawListSharedData.TexUvLines;
  if (d == nullptr || lignes == nullptr) return r;
  std::map<float, int> rangs;
  for (int k = 1; k <= IM_DRAWLIST_TEX_LINES_WIDTH_MAX; ++k) rangs.emplace(lignes[k].y, k);
  const ImU32 couleur = ImGui::GetColorU32(ImGuiCol_NavHighlight);
  for (int l = 0; l < d->CmdListsCount; ++l) {
    for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer) {
      if (!meme_teinte(v.col, couleur) || (v.col & IM_COL32_A_MASK) == 0) continue;
      const auto k = rangs.find(v.uv.y);
      if (k != rangs.end()) r.push_back({v.pos, k->second});
    }
  }
  return r;
}

// The thickness of the ring around `r`: the thinnest of its four sides (0: a side without one).
// Around the control, a few points away at most.
int epaisseur_autour(const std::vector<Trait>& traits, const ImRect& r) {
  constexpr float ECART = 10.f;
  int cotes[4] = {0, 0, 0, 0};
  for (const Trait& t : traits) {
    const bool en_x = t.p.x >= r.Min.x - ECART && t.p.x <= r.Max.x + ECART;
    const bool en_y = t.p.y >= r.Min.y - ECART && t.p.y <= r.Max.y + ECART;
    if (en_y && std::fabs(t.p.x - r.Min.x) <= ECART) cotes[0] = std::max(cotes[0], t.epaisseur);
    if (en_y && std::fabs(t.p.x - r.Max.x) <= ECART) cotes[1] = std::max(cotes[1], t.epaisseur);
    if (en_x && std::fabs(t.p.y - r.Min.y) <= ECART) cotes[2] = std::max(cotes[2], t.epaisseur);
    if (en_x && std::fabs(t.p.y - r.Max.y) <= ECART) cotes[3] = std::max(cotes[3], t.epaisseur);
  }
  return *std::min_element(std::begin(cotes), std::end(cotes));
}

// ---- The space between a ring and its control's text ----------------------------------------

// The least space between the focused control's ring and its text, in points: between the ring's
// lines (with their one point of smoothing on either side) and the glyphs' boxes (their bitmaps,
// smoothing included), so that the ring's ink stands two points or more from the letters'.
constexpr float ECART_TEXTE_MIN = 1.f;
// How far the toolkit may draw a line's edges from where they belong: it turns a line's direction
// into its width with the processor's estimate of a reciprocal square root (within 1.5 × 2⁻¹² of
// the true value, higher or lower after the maker of the processor and the line's length), which
// the joins at corners enlarge a few times over. A ring two points wide comes out a few
// thousandths of a point wider or narrower, so that a ring laid exactly at the least space (a
// table cell's, along its row's edge, its text three points inside) would be found too close on
// one machine and not on another. A sixty-fourth of a point is well above that and far below
// anything that shows (a ring a quarter of a point closer is still found).
constexpr float BRUIT_DES_TRAITS = 1.f / 64.f;

struct Triangle {
  ImVec2 p[3];
  ImRect clip;  // what its command lets show
};

float produit_scalaire(ImVec2 a, ImVec2 b) { return a.x * b.x + a.y * b.y; }

// The space between a triangle and a rectangle along the axis that separates them best (a
// rectangle's sides, the triangle's edges); negative when they overlap.
float separation(const Triangle& t, const ImRect& r) {
  std::vector<ImVec2> axes = {ImVec2(1.f, 0.f), ImVec2(0.f, 1.f)};
  for (int i = 0; i < 3; ++i) {
    const ImVec2 a = t.p[i], b = t.p[(i + 1) % 3];
    const float l = std::hypot(b.x - a.x, b.y - a.y);
    if (l > 1e-4f) axes.push_back(ImVec2(-(b.y - a.y) / l, (b.x - a.x) / l));
  }
  const ImVec2 coins[4] = {r.Min, ImVec2(r.Max.x, r.Min.y), r.Max, ImVec2(r.Min.x, r.Max.y)};
  float meilleure = -FLT_MAX;
  for (const ImVec2 axe : axes) {
    float t0 = FLT_MAX, t1 = -FLT_MAX, r0 = FLT_MAX, r1 = -FLT_MAX;
    for (const ImVec2 p : t.p) {
      t0 = std::min(t0, produit_scalaire(p, axe));
      t1 = std::max(t1, produit_scalaire(p, axe));
    }
    for (const ImVec2 p : coins) {
      r0 = std::min(r0, produit_scalaire(p, axe));
      r1 = std::max(r1, produit_scalaire(p, axe));
    }
    meilleure = std::max(meilleure, std::max(r0 - t1, t0 - r1));
  }
  return meilleure;
}

ImRect boite(const Triangle& t) {
  ImRect b(t.p[0], t.p[0]);
  b.Add(t.p[1]);
  b.Add(t.p[2]);
  return b;
}

// The focused control's ring (the lines in the ring's colour around `r`, as `epaisseur_autour`
// finds them) and every glyph that shows inside it, in the last frame: the glyphs too close to
// the ring, each said with the space it leaves (empty when none is).
std::vector<std::string> textes_serres(const ImRect& r) {
  std::vector<std::string> fautes;
  const ImDrawData* d = ImGui::GetDrawData();
  const ImDrawListSharedData& partage = GImGui->DrawListSharedData;
  if (d == nullptr || partage.TexUvLines == nullptr) return fautes;
  std::vector<float> rangs_lignes;
  for (int k = 1; k <= IM_DRAWLIST_TEX_LINES_WIDTH_MAX; ++k) rangs_lignes.push_back(partage.TexUvLines[k].y);
  const ImVec2 blanc = partage.TexUvWhitePixel;
  const ImU32 couleur = ImGui::GetColorU32(ImGuiCol_NavHighlight);
  constexpr float ECART = 10.f;
  ImRect pres = r;
  pres.Expand(ECART);
  std::vector<Triangle> anneau;
  std::vector<ImRect> glyphes;
  for (int l = 0; l < d->CmdListsCount; ++l) {
    const ImDrawList& liste = *d->CmdLists[l];
    for (const ImDrawCmd& c : liste.CmdBuffer) {
      if (c.UserCallback != nullptr) continue;
      const ImRect clip(c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w);
      for (unsigned i = c.IdxOffset; i + 2 < c.IdxOffset + c.ElemCount; i += 3) {
        const ImDrawVert* v[3];
        for (int k = 0; k < 3; ++k) v[k] = &liste.VtxBuffer[static_cast<int>(c.VtxOffset + liste.IdxBuffer[static_cast<int>(i) + k])];
        const Triangle t{{v[0]->pos, v[1]->pos, v[2]->pos}, clip};
        ImRect montre = boite(t);
        montre.ClipWithFull(clip);
        if (montre.GetWidth() <= 0.f || montre.GetHeight() <= 0.f || (v[0]->col & IM_COL32_A_MASK) == 0) continue;
        const bool ligne = std::find(rangs_lignes.begin(), rangs_lignes.end(), v[0]->uv.y) != rangs_lignes.end();
        if (ligne) {
          if (meme_teinte(v[0]->col, couleur) && pres.Contains(boite(t))) anneau.push_back(t);
        } else if ((v[0]->uv.x != blanc.x || v[0]->uv.y != blanc.y) &&
                   (glyphes.empty() || std::memcmp(&glyphes.back(), &montre, sizeof montre) != 0)) {
          // A glyph's quad, of two triangles that both span it.
          glyphes.push_back(montre);
        }
      }
    }
  }
  if (anneau.empty()) return fautes;
  ImRect tour = boite(anneau.front());
  for (const Triangle& t : anneau) tour.Add(boite(t));
  for (const ImRect& g : glyphes) {
    if (!tour.Contains(g.GetCenter())) continue;
    // (What the ring's command clips away of it is no ring.)
    float ecart = FLT_MAX;
    for (const Triangle& t : anneau) {
      ImRect autour = g;
      autour.Expand(ECART_TEXTE_MIN);
      autour.ClipWithFull(t.clip);
      if (autour.GetWidth() > 0.f && autour.GetHeight() > 0.f && separation(t, autour) < 0.f) {
        ecart = std::min(ecart, separation(t, g));
      }
    }
    if (ecart < ECART_TEXTE_MIN - BRUIT_DES_TRAITS) {
      char tampon[96];
      std::snprintf(tampon, sizeof tampon, "glyphe en (%.1f, %.1f) à %.2f point(s) de l'anneau", g.Min.x, g.Min.y,
                    std::max(ecart, 0.f));
      fautes.push_back(tampon);
    }
  }
  return fautes;
}

std::string nom_du_focus() {
  const ArbreAccessible& a = arbre_publie();
  const NoeudAccessible* n = a.par_id(a.focus());
  if (n == nullptr) return "le contrôle " + std::to_string(controle_focalise());
  return "« " + std::string(a.nom(*n)) + " » (rôle " + std::to_string(static_cast<int>(n->role)) + ")";
}

// The ring of the focused control in the last frame: a fault when it is missing or thinner than
// the standard one, or that runs through its text or touches it.
void verifier_anneau(const Banc& banc, const std::string& quand, std::vector<std::string>& fautes) {
  const std::optional<ImRect> r = banc.rectangle_focalise();
  if (!r) return;
  const int e = epaisseur_autour(traits_couleur_anneau(), *r);
  if (e < EPAISSEUR_STANDARD && fautes.size() < 20) {
    fautes.push_back(quand + " : " + nom_du_focus() +
                     (e == 0 ? " sans anneau" : " sous un anneau de " + std::to_string(e) + " point(s)"));
  }
  const std::vector<std::string> serres = textes_serres(*r);
  if (!serres.empty() && fautes.size() < 20) fautes.push_back(quand + " : " + nom_du_focus() + " : " + serres.front());
}

class Marche {
 public:
  Marche(Banc& banc, Appli& appli, HoteBanc& hote) : banc_(banc), appli_(appli), hote_(hote) {}

  void touche(int t, bool maj = false) {
    banc_.appuyer(t, false, maj);
    trames();
  }
  void trames() {
    trame();
    trame();
    for (int i = 2; i < 60 && (banc_.a_redessiner() || (hote_.repeinte && *hote_.repeinte <= 0.0)); ++i) trame();
  }

 private:
  void trame() { banc_.trame_appli(appli_, hote_); }

  Banc& banc_;
  Appli& appli_;
  HoteBanc& hote_;
};

class AnneauxFocus : public ::testing::TestWithParam<const char*> {};

TEST_P(AnneauxFocus, LeControleFocaliseMontreUnAnneauPlein) {
  const Scene* s = scene_nommee(GetParam());
  ASSERT_NE(s, nullptr);
  Banc banc(false, TAILLE);
  activer_accessibilite(true);
  std::vector<std::string> fautes;
  dessiner_scene(banc, *s, JOUR, [&](Appli& appli, HoteBanc& hote) {
    Marche m(banc, appli, hote);
    m.trames();
    // A field that takes what is typed as the screen opens.
    if (banc.id_actif() != 0 && banc.id_actif() == controle_focalise()) verifier_anneau(banc, "à l'ouverture", fautes);
    m.touche(GLFW_KEY_TAB);
    const ImGuiID depart = controle_focalise();
    for (int i = 0; i < 400; ++i) {
      verifier_anneau(banc, "Tab " + std::to_string(i + 1), fautes);
      m.touche(GLFW_KEY_TAB);
      if (controle_focalise() == depart) break;
    }
  });
  activer_accessibilite(false);
  for (const std::string& f : fautes) ADD_FAILURE() << f;
}

// ---- Every kind of control, and the lines to choose (the kit alone) --------------------------

class AnneauxKit : public ::testing::Test {
 protected:
  Banc banc;
  std::function<void()> contenu;

  void trame(int n = 1) {
    for (int i = 0; i < n; ++i) banc.trame([&] { dessiner_dans_fenetre("##w", contenu); });
  }
  void touche(int t, bool maj = false) {
    banc.appuyer(t, false, maj);
    trame(3);
  }
  int epaisseur() const {
    const std::optional<ImRect> r = banc.rectangle_focalise();
    return r ? epaisseur_autour(traits_couleur_anneau(), *r) : -1;
  }
};

// The colour of the topmost fill drawn under the point (a plain shape, not a glyph or a line).
ImU32 fond_sous(ImVec2 p) {
  const ImDrawData* d = ImGui::GetDrawData();
  const ImVec2 blanc = GImGui->DrawListSharedData.TexUvWhitePixel;
  ImU32 r = 0;
  const auto cote = [](ImVec2 a, ImVec2 b, ImVec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  for (int l = 0; l < d->CmdListsCount; ++l) {
    const ImDrawList& liste = *d->CmdLists[l];
    for (int i = 0; i + 2 < liste.IdxBuffer.Size; i += 3) {
      const ImDrawVert& a = liste.VtxBuffer[liste.IdxBuffer[i]];
      const ImDrawVert& b = liste.VtxBuffer[liste.IdxBuffer[i + 1]];
      const ImDrawVert& c = liste.VtxBuffer[liste.IdxBuffer[i + 2]];
      if (a.uv.x != blanc.x || a.uv.y != blanc.y || (a.col & IM_COL32_A_MASK) == 0 || a.col != b.col || a.col != c.col) continue;
      const float u = cote(a.pos, b.pos, p), v = cote(b.pos, c.pos, p), w = cote(c.pos, a.pos, p);
      if ((u >= 0 && v >= 0 && w >= 0) || (u <= 0 && v <= 0 && w <= 0)) r = a.col;
    }
  }
  return r;
}

// Tab through one control of each kind the kit draws: each shows the ring of the standard
// thickness, clear of its text (a table without borders or outer spacing too, in its first and
// last columns, whose texts reach the table's edges); a field left by the pointer (clicked) that
// takes what is typed shows it too.
TEST_F(AnneauxKit, ChaqueGenreDeControleMontreLAnneau) {
  std::string texte, lignes;
  TexteSecret code;
  bool coche = false;
  int radio = 0, choix = 1, liste = 0;
  contenu = [&] {
    bouton("Bouton");
    bouton_lien("Lien");
    petit_bouton("Petit");
    bouton_onglet("Onglet", true);
    entree_navigation("Entrée", true);
    case_a_cocher("Case", &coche);
    {
      GroupeRadio groupe("Radio");
      if (bouton_radio("Un", radio == 0)) radio = 0;
      if (bouton_radio("Deux", radio == 1)) radio = 1;
    }
    {
      GroupeRadio groupe("Lignes");
      for (int i = 0; i < 3; ++i) {
        if (ligne_choix(("Ligne " + std::to_string(i)).c_str(), choix == i, 0, ImVec2(80.f, 0.f))) choix = i;
      }
    }
    ImGui::SetNextItemWidth(200.f);
    if (debut_liste("##liste", std::to_string(liste).c_str())) {
      static constexpr int VALEURS[] = {0, 1};
      liste_choix(std::span<const int>(VALEURS), liste, [](int v) { return std::to_string(v); });
      fin_liste();
    }
    champ_saisie("##champ", texte);
    champ_code("##code", code, 200.f);
    texte_multiligne("##lignes", lignes, ImVec2(300.f, 60.f));
    if (section_repliable("##section", "Section", false)) texte_simple("Dedans");
    if (debut_tableau("##tableau", 2, ImGuiTableFlags_Borders)) {
      for (int r = 0; r < 2; ++r) {
        ImGui::TableNextRow();
        for (int c = 0; c < 2; ++c) {
          ImGui::TableNextColumn();
          (void)cellule_focalisable();
          texte_simple("Cellule");
        }
      }
      fin_tableau();
    }
    // Accents and descenders, a text against the table's right edge.
    if (debut_tableau("##nu", 3, ImGuiTableFlags_RowBg)) {
      for (int r = 0; r < 3; ++r) {
        ImGui::TableNextRow();
        for (const char* t : {"À 3 mois", "Équipage", "09/03/2021"}) {
          ImGui::TableNextColumn();
          (void)cellule_focalisable();
          ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(t).x);
          texte_simple(t);
        }
      }
      fin_tableau();
    }
    bouton("Fin");
  };
  const auto serre = [&](const std::string& quand) {
    const std::optional<ImRect> r = banc.rectangle_focalise();
    ASSERT_TRUE(r) << quand;
    for (const std::string& f : textes_serres(*r)) ADD_FAILURE() << quand << " : " << f;
  };
  trame(3);
  std::vector<std::string> vus;
  const ImGuiID nu = Banc::id({"##w", "##nu"});
  bool derniere_colonne = false;
  for (int i = 0; i < 30; ++i) {
    touche(GLFW_KEY_TAB);
    const ImGuiID f = controle_focalise();
    const std::string quand = "Tab " + std::to_string(i + 1) + " (contrôle " + std::to_string(f) + ")";
    EXPECT_GE(epaisseur(), EPAISSEUR_STANDARD) << quand;
    serre(quand);
    if (f == id_cellule_focalisable(nu, 0, 0)) {
      // Down a row, then along it to the last column.
      for (const int t : {GLFW_KEY_DOWN, GLFW_KEY_RIGHT, GLFW_KEY_RIGHT}) {
        touche(t);
        serre(quand + " puis une flèche");
      }
      derniere_colonne = controle_focalise() == id_cellule_focalisable(nu, 1, 2);
    }
    if (f == Banc::id({"##w", "Fin"})) break;
  }
  EXPECT_TRUE(derniere_colonne);
  EXPECT_EQ(controle_focalise(), Banc::id({"##w", "Fin"}));
  // The pointer used last: a field clicked takes what is typed, its ring shows.
  trame();
  for (const char* champ : {"##champ", "##code", "##lignes"}) {
    const ImGuiID id = Banc::id({"##w", champ});
    banc.activer(id);
    trame(3);
    banc.contexte()->NavDisableHighlight = true;
    trame(2);
    ASSERT_EQ(banc.id_actif(), id) << champ;
    EXPECT_GE(epaisseur(), EPAISSEUR_STANDARD) << champ;
  }
}

// Lines to choose, one of them chosen: with the focus on it, the line chosen keeps the fill it
// has without the focus; a line that only has the focus (none chosen: Tab enters on the first)
// has another. The ring is the standard one.
TEST_F(AnneauxKit, LaLigneChoisieGardeSonFondSousLeFocus) {
  std::optional<int> choix = 1;
  contenu = [&] {
    bouton("Avant");
    GroupeRadio groupe("Lignes");
    for (int i = 0; i < 3; ++i) {
      if (ligne_choix(("Ligne " + std::to_string(i)).c_str(), choix == i)) choix = i;
    }
  };
  const auto centre = [&](int i) {
    const std::optional<ImRect> r = banc.rectangle_du_texte("Ligne " + std::to_string(i));
    return r ? r->GetCenter() : ImVec2(-1.f, -1.f);
  };
  trame(3);
  const ImU32 choisi = fond_sous(centre(1));
  const ImU32 autre = fond_sous(centre(0));
  ASSERT_NE(choisi, autre) << "la ligne choisie sans fond à elle";
  for (int i = 0; i < 4 && controle_focalise() != Banc::id({"##w", "Ligne 1"}); ++i) touche(GLFW_KEY_TAB);
  ASSERT_EQ(controle_focalise(), Banc::id({"##w", "Ligne 1"}));
  EXPECT_EQ(fond_sous(centre(1)), choisi) << "la ligne choisie perd son fond sous le focus";
  EXPECT_GE(epaisseur(), EPAISSEUR_STANDARD);
  choix.reset();
  touche(GLFW_KEY_TAB, true);
  touche(GLFW_KEY_TAB);
  ASSERT_EQ(controle_focalise(), Banc::id({"##w", "Ligne 0"}));
  EXPECT_NE(fond_sous(centre(0)), choisi) << "la ligne qui a seulement le focus a l'air choisie";
  EXPECT_GE(epaisseur(), EPAISSEUR_STANDARD);
}

INSTANTIATE_TEST_SUITE_P(Scenes, AnneauxFocus, ::testing::ValuesIn(noms_des_scenes()),
                         [](const auto& i) { return nom_de_test(i.param); });

// ---- The first control of a screen as it opens -------------------------------------------------

constexpr const char* CODE = "code-du-lac-2026";

// The application with its dossier files, driven as the window gives it input.
class PremierControle : public BancEcrans {
 public:
  using BancEcrans::appli;
  using BancEcrans::banc;
  using BancEcrans::centre;
  using BancEcrans::cliquer_sur;
  using BancEcrans::fenetre;
  using BancEcrans::racine;
  using BancEcrans::repondre;
  using BancEcrans::trames_d_une_entree;

  void touche(int t) {
    banc.appuyer(t);
    trames_d_une_entree();
  }
  // Tab until the focus is on `id`.
  void tabuler_jusqu_a(ImGuiID id) {
    for (int i = 0; i < 60 && controle_focalise() != id; ++i) touche(GLFW_KEY_TAB);
    ASSERT_EQ(controle_focalise(), id);
  }
  // Tab until the focus is on a control readers are told is a link.
  void tabuler_jusqu_a_un_lien() {
    const auto lien = [] {
      const NoeudAccessible* n = arbre_publie().par_id(controle_focalise());
      return n != nullptr && n->role == RoleAccessible::Lien;
    };
    for (int i = 0; i < 60 && !lien(); ++i) touche(GLFW_KEY_TAB);
    ASSERT_TRUE(lien());
  }
  // Typed on the keys into the field `champ`, which has the focus as the screen gave it or, with
  // `clic`, once clicked: never by Tab, which would show the toolkit's ring before the typing.
  void frapper_dans(ImGuiID champ, std::string_view texte, bool clic = false) {
    if (clic) {
      const NoeudAccessible* n = arbre_publie().par_id(champ);
      ASSERT_NE(n, nullptr);
      const ImVec2 milieu(n->x + n->largeur / 2.f, n->y + n->hauteur / 2.f);
      banc.deplacer_souris(milieu);
      trames_d_une_entree();
      banc.cliquer_en(milieu);
      trames_d_une_entree();
    }
    ASSERT_EQ(controle_focalise(), champ);
    banc.frapper(texte);
    trames_d_une_entree();
    ASSERT_EQ(banc.id_actif(), champ);
  }
  // The sample dossier (persons, programmes: it opens on "À faire") in a file sealed under CODE.
  fs::path exemple(std::string_view nom) {
    const fs::path p = racine / nom;
    poser_dossier(p, dossier_exemple(appli.aujourdhui), cle_essai(CODE));
    return p;
  }
  // The new dossier's form (`grille`): its name in the field that has the keyboard, then its code
  // in the next two, each clicked; the save dialog answered.
  void formulaire_de_creation(const Chemin& grille) {
    frapper_dans(grille / "##nom-structure", "Maison du Lac", appli.ouverture.reprise_excel || appli.ouverture.reprise_web);
    frapper_dans(grille / "##nouveau-code", CODE, true);
    frapper_dans(grille / "##confirmation-code", CODE, true);
    repondre(racine / "Maison du Lac");
  }
  // A file chosen through a dialog the button `bouton` of the opening screen opens, clicked.
  void choisir_par(std::string_view bouton, const fs::path& fichier) {
    repondre(fichier);
    cliquer_sur(bouton);
    trames_d_une_entree();
  }
  // The sample dossier opened at start, by its code and Return.
  void ouvrir_au_clavier() {
    appli.dernier_chemin = exemple("Lac.kvld");
    trames_d_une_entree();
    frapper_dans(centre() / "##code-structure", CODE);
    touche(GLFW_KEY_ENTER);
    ASSERT_TRUE(appli.dossier_ouvert);
  }

 protected:
  void SetUp() override {
    BancEcrans::SetUp();
    activer_accessibilite(true);
  }
  void TearDown() override {
    activer_accessibilite(false);
    BancEcrans::TearDown();
  }
};

// A way a screen opens: what leads up to the Return that opens it (typed last, in a code field or
// on a control), the screen opened, and what its focused control does when pressed.
struct FaconDOuvrir {
  const char* nom;
  void (*amener)(PremierControle&);
  Ecran ecran;
  bool (*agi)(const PremierControle&);
};

void PrintTo(const FaconDOuvrir& f, std::ostream* os) { *os << f.nom; }

bool seances(const PremierControle& f) { return f.appli.ecran == Ecran::Seances; }
bool nouvelle_personne(const PremierControle& f) { return f.appli.personne_nouvelle.has_value(); }

const FaconDOuvrir FACONS[] = {
    {"Ouvert",
     [](PremierControle& f) {
       f.appli.dernier_chemin = f.exemple("Lac.kvld");
       f.trames_d_une_entree();
       f.frapper_dans(f.centre() / "##code-structure", CODE);
     },
     Ecran::AFaire, seances},
    {"Cree",
     [](PremierControle& f) {
       f.trames_d_une_entree();
       f.formulaire_de_creation(f.centre() / "creation");
     },
     Ecran::Beneficiaires, nouvelle_personne},
    {"Restaure",
     [](PremierControle& f) {
       f.appli.dernier_chemin = f.exemple("Lac.kvld");
       fs::create_directories(f.racine / "Sauvegardes");
       (void)f.exemple("Sauvegardes/Lac 2026-03-04.kvld");
       f.trames_d_une_entree();
       f.cliquer_sur("mercredi 4 mars 2026");
       f.trames_d_une_entree();
       f.frapper_dans(f.centre() / "##code-sauvegarde", CODE, true);
     },
     Ecran::AFaire, seances},
    {"RepriseClasseur",
     [](PremierControle& f) {
       f.trames_d_une_entree();
       f.choisir_par("Choisir le fichier Excel\u2026",
                     fs::path(DK_SOURCE_DIR) / "tests" / "donnees" / "classeurs" / "reprise-modele.xlsx");
       f.formulaire_de_creation(f.centre() / "reprise-excel");
     },
     Ecran::AFaire, seances},
    {"RepriseWeb",
     [](PremierControle& f) {
       f.trames_d_une_entree();
       f.choisir_par("Choisir la sauvegarde\u2026",
                     fs::path(DK_SOURCE_DIR) / "tests" / "donnees" / "sauvegardes-web" / "sauvegarde-essai.json");
       f.formulaire_de_creation(f.centre() / "reprise");
     },
     Ecran::AFaire, seances},
    {"Deverrouille",
     [](PremierControle& f) {
       f.ouvrir_au_clavier();
       verrouiller(f.appli);
       f.trames_d_une_entree();
       f.frapper_dans(f.fenetre("##verrou") / "##code-deverrouillage", CODE);
     },
     Ecran::AFaire, seances},
    {"AutreDossier",
     [](PremierControle& f) {
       f.ouvrir_au_clavier();
       f.cliquer_sur("Fermer le dossier");
       f.trames_d_une_entree();
       ASSERT_FALSE(f.appli.dossier_ouvert);
       f.choisir_par("Ouvrir un autre fichier\u2026", f.exemple("Rive.kvld"));
       f.frapper_dans(f.centre() / "##code-structure", CODE);
     },
     Ecran::AFaire, seances},
    {"Navigation",
     [](PremierControle& f) {
       f.ouvrir_au_clavier();
       f.tabuler_jusqu_a(f.fenetre("##navigation") / "À faire");
       f.touche(GLFW_KEY_DOWN);
       ASSERT_EQ(controle_focalise(), f.fenetre("##navigation") / "Bénéficiaires");
     },
     Ecran::Beneficiaires, nouvelle_personne},
    {"Lien",
     [](PremierControle& f) {
       f.ouvrir_au_clavier();
       f.tabuler_jusqu_a_un_lien();
     },
     Ecran::Fiche, [](const PremierControle& f) { return f.appli.ecran != Ecran::Fiche; }},
};

class PremierControleALOuverture : public PremierControle,
                                   public ::testing::WithParamInterface<std::tuple<FaconDOuvrir, int>> {};

// The screen opened by Return, the focused control shows a ring of the standard thickness and the
// first key pressed (Return or Space) acts on it.
TEST_P(PremierControleALOuverture, MontreSonAnneauEtPrendLaPremiereTouche) {
  const auto& [facon, premiere] = GetParam();
  facon.amener(*this);
  if (HasFatalFailure()) return;
  touche(GLFW_KEY_ENTER);
  finir_travail_code();
  trames_d_une_entree();
  ASSERT_TRUE(appli.dossier_ouvert && !appli.verrouille)
      << appli.ouverture.erreur_ouverture.value_or(appli.ouverture.erreur_creation.value_or(""));
  ASSERT_EQ(appli.ecran, facon.ecran);
  const std::optional<ImRect> r = banc.rectangle_focalise();
  ASSERT_TRUE(r) << "aucun contrôle focalisé";
  const NoeudAccessible* n = arbre_publie().par_id(controle_focalise());
  const std::string focalise = n != nullptr ? "« " + std::string(arbre_publie().nom(*n)) + " »" : "le focus";
  EXPECT_GE(epaisseur_autour(traits_couleur_anneau(), *r), EPAISSEUR_STANDARD) << focalise << " sans anneau";
  touche(premiere);
  EXPECT_TRUE(facon.agi(*this)) << focalise << " n'a pas agi";
}

INSTANTIATE_TEST_SUITE_P(Facons, PremierControleALOuverture,
                         ::testing::Combine(::testing::ValuesIn(FACONS), ::testing::Values(GLFW_KEY_ENTER, GLFW_KEY_SPACE)),
                         [](const auto& i) {
                           return std::string(std::get<0>(i.param).nom) +
                                  (std::get<1>(i.param) == GLFW_KEY_ENTER ? "_Entree" : "_Espace");
                         });

}  // namespace test_anneaux
