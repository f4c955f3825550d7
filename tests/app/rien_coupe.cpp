/*
 * Turns a rendered ImGui frame into a list of faults, by comparing the glyphs and vertices of its
 * draw data with clip rectangles, the windows' state and the font atlas. The two checkers read the
 * current context, so they must run after a frame is rendered and before the next one begins.
 * `dessiner_scene` builds a fresh application, draws its first frames and hands it to a callback;
 * `verifier_scene` uses that callback to check, scroll, draw and check again, merging repeats. The
 * last two functions serve tests that type into a scene: one lists its text fields from the
 * published accessible tree, the other draws the frames that follow an input.
 */
#include "tests/app/rien_coupe.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "app/appli.hpp"
#include "app/coquille/ecrans.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/infobulles.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/horloge.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/scenes.hpp"

namespace {

// Ink: a texel of a glyph at least this opaque (of 255) is seen. Fainter ones are the edges of
// the antialiasing, which no one misses.
constexpr unsigned char ENCRE = 64;

// Sides of a rectangle, as bits.
enum Cote : unsigned { Gauche = 1, Droite = 2, Haut = 4, Bas = 8 };

// The sides of `coupure` beyond which some ink of the glyph lies.
unsigned encre_dehors(const GlypheDessine& g, const ImRect& coupure, const unsigned char* pixels, int l, int h) {
  unsigned cotes = 0;
  // The glyph's texels in the atlas, rounded outwards so that a partly covered texel is still
  // looked at. With an atlas 512 wide, u from 0.25 to 0.265625 gives x from 128 up to, not
  // including, 136.
  const int x0 = static_cast<int>(std::floor(g.uv_entier.Min.x * static_cast<float>(l)));
  const int x1 = static_cast<int>(std::ceil(g.uv_entier.Max.x * static_cast<float>(l)));
  const int y0 = static_cast<int>(std::floor(g.uv_entier.Min.y * static_cast<float>(h)));
  const int y1 = static_cast<int>(std::ceil(g.uv_entier.Max.y * static_cast<float>(h)));
  const float du = g.uv_entier.GetWidth();
  const float dv = g.uv_entier.GetHeight();
  // An empty glyph has no ink, and its size divides below.
  if (du <= 0.f || dv <= 0.f) return 0;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
    // The centre of the texel is carried from the atlas to the screen in proportion. Texel 130 of
    // the range 128 to 136, on a glyph 8 pixels wide starting at x = 100, falls at 102.5: a
    // rectangle ending at 102 cuts it on the right.
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    const float sy = g.entier.Min.y + (v - g.uv_entier.Min.y) / dv * g.entier.GetHeight();
    for (int x = std::max(0, x0); x < std::min(l, x1); ++x) {
      // Four bytes a texel, the fourth being its opacity.
      if (pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(l) + static_cast<std::size_t>(x)) * 4 + 3] <
          ENCRE)
        continue;
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(l);
      const float sx = g.entier.Min.x + (u - g.uv_entier.Min.x) / du * g.entier.GetWidth();
      // The comparisons are strict: ink centred exactly on an edge counts as inside.
      if (sx < coupure.Min.x) cotes |= Gauche;
      if (sx > coupure.Max.x) cotes |= Droite;
      if (sy < coupure.Min.y) cotes |= Haut;
      if (sy > coupure.Max.y) cotes |= Bas;
    }
  }
  return cotes;
}

// The sides of `coupure` that are the edges of an area scrolling that way with its scrollbar
// shown (the window drawing or one holding it): what lies beyond is a scroll away.
unsigned cotes_defilants(const ImGuiWindow* fenetre, const ImRect& coupure) {
  unsigned cotes = 0;
  // Edges match within one pixel, since clip rectangles may be rounded.
  const auto pres = [](float a, float b) { return std::fabs(a - b) <= 1.f; };
  // A child area's clipping is also limited by the areas around it, so the edge that cuts may
  // belong to a window further up. Without a window the loop does not run and no side is excused.
  for (const ImGuiWindow* w = fenetre; w != nullptr; w = w->ParentWindow) {
    const ImRect& r = w->InnerClipRect;
    if (w->ScrollbarY) {
      if (pres(coupure.Min.y, r.Min.y)) cotes |= Haut;
      if (pres(coupure.Max.y, r.Max.y)) cotes |= Bas;
    }
    if (w->ScrollbarX) {
      if (pres(coupure.Min.x, r.Min.x)) cotes |= Gauche;
      if (pres(coupure.Max.x, r.Max.x)) cotes |= Droite;
    }
  }
  return cotes;
}

std::string utf8(unsigned int c) {
  char tampon[8] = {};
  return ImTextCharToUtf8(tampon, c);
}

// The name an area is begun with: "parent/zone-personnes_1A2B3C4D" gives "zone-personnes".
std::string nom_zone(const char* nom) {
  // Only the last '/' and the last '_' count, so an underscore inside the area's own name survives
  // when an identifier follows it. A name with neither is returned whole.
  std::string n(nom);
  if (const std::size_t barre = n.rfind('/'); barre != std::string::npos) n.erase(0, barre + 1);
  if (const std::size_t trait = n.rfind('_'); trait != std::string::npos) n.erase(trait);
  return n;
}

std::string nombre(float x) {
  char t[32];
  std::snprintf(t, sizeof t, "%.0f", static_cast<double>(x));
  return t;
}

std::string rectangle(const ImRect& r) {
  return "(" + nombre(r.Min.x) + ", " + nombre(r.Min.y) + " – " + nombre(r.Max.x) + ", " + nombre(r.Max.y) + ")";
}

}  // namespace

// The flags choose the sentence and the first one set wins; with none set, the fault is a plain
// cut.
std::string decrire(const Defaut& d) {
  if (d.sur_question) {
    return "scène « " + d.scene + " » : " + d.texte + " " + rectangle(d.rectangle) +
           " dessiné par-dessus la question " + rectangle(d.coupure) + " et son voile";
  }
  if (d.infobulle) {
    return "scène « " + d.scene + " » : « " + d.texte + " » " + rectangle(d.rectangle) + " couvert par une infobulle " +
           rectangle(d.coupure);
  }
  if (d.barre_verticale) {
    return "scène « " + d.scene + " » : la zone « " + d.texte + " » " + rectangle(d.rectangle) +
           " ne défile que de côté mais montre une barre de défilement verticale : ses dernières lignes sont cachées";
  }
  return "scène « " + d.scene + " » : « " + d.texte + " » " + rectangle(d.rectangle) + " coupé par " +
         rectangle(d.coupure);
}

// Works in three passes over the same frame: cut glyphs, grouped into the text they belong to;
// hover texts over the focused panel; vertical scrollbars in areas that scroll sideways.
std::vector<Defaut> verifier_rien_coupe(const ImDrawData& donnees, std::string_view scene) {
  std::vector<Defaut> defauts;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  std::unordered_map<const ImDrawList*, const ImGuiWindow*> fenetres;
  // Draw lists do not name their window, so this finds it from the list's address. A list that
  // belongs to no window is still checked for cuts, but no scrolling excuses it.
  for (const ImGuiWindow* w : g.Windows) fenetres[w->DrawList] = w;
  unsigned char* pixels = nullptr;
  int l = 0;
  int h = 0;
  // The pixels belong to the font atlas and must not be freed here.
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &l, &h);
  const ImRect ecran(donnees.DisplayPos,
                     ImVec2(donnees.DisplayPos.x + donnees.DisplaySize.x, donnees.DisplayPos.y + donnees.DisplaySize.y));

  for (int n = 0; n < donnees.CmdListsCount; ++n) {
    const ImDrawList& liste = *donnees.CmdLists[n];
    const auto trouvee = fenetres.find(&liste);
    const ImGuiWindow* fenetre = trouvee == fenetres.end() ? nullptr : trouvee->second;
    const std::vector<GlypheDessine> glyphes = glyphes_dessines(liste);

    // Each glyph whose ink crosses a side of its rectangle that no scrolling explains.
    std::vector<ImRect> coupures(glyphes.size());
    std::vector<bool> coupe(glyphes.size(), false);
    bool une_coupure = false;
    for (std::size_t i = 0; i < glyphes.size(); ++i) {
      const GlypheDessine& gl = glyphes[i];
      // Without a draw command there is no clip rectangle to look up.
      if (gl.commande < 0) continue;
      const ImVec4& c = liste.CmdBuffer[gl.commande].ClipRect;
      ImRect rect(c.x, c.y, c.z, c.w);
      // `ClipWithFull` keeps the rectangle valid even when it lies wholly off screen: it shrinks
      // to nothing on the nearest edge instead of turning inside out.
      rect.ClipWithFull(ecran);
      // A quad cut as it was drawn was cut to its frame (a button's, a field's): that frame is
      // the rectangle the glyph had to fit.
      if (!gl.quad_entier) rect.ClipWithFull(gl.quad);
      // A glyph wholly inside cannot have ink outside, which spares reading its texels.
      if (rect.Contains(gl.entier)) continue;
      // Only the sides that scroll are excused. Ink beyond the right and the bottom (2 | 8 = 10)
      // in an area scrolling vertically (4 | 8 = 12) leaves 10 & ~12 = 2: still cut on the right.
      const unsigned dehors = encre_dehors(gl, rect, pixels, l, h) & ~cotes_defilants(fenetre, rect);
      if (dehors == 0) continue;
      coupe[i] = true;
      coupures[i] = rect;
      une_coupure = true;
    }
    if (!une_coupure) continue;

    // Named by the text they belong to: the glyphs of the same draw command on the same line,
    // no further apart than a wide gap (two items side by side).
    std::vector<std::size_t> ordre(glyphes.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    // Puts the glyphs of one text next to each other whatever order they were drawn in, as the
    // grouping below compares each glyph with the one before it alone. Being stable, the sort
    // keeps the drawing order of equals.
    std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
      const GlypheDessine& x = glyphes[a];
      const GlypheDessine& y = glyphes[b];
      if (x.commande != y.commande) return x.commande < y.commande;
      if (std::fabs(x.ligne - y.ligne) > 2.f) return x.ligne < y.ligne;
      return x.plume < y.plume;
    });
    std::size_t debut = 0;
    while (debut < ordre.size()) {
      // A run holds at least one glyph, so `debut` always moves forward.
      std::size_t fin = debut + 1;
      while (fin < ordre.size()) {
        const GlypheDessine& p = glyphes[ordre[fin - 1]];
        const GlypheDessine& q = glyphes[ordre[fin]];
        const float espace = p.police->FindGlyph(' ')->AdvanceX;
        const float avance = p.police->FindGlyph(static_cast<ImWchar>(p.caractere))->AdvanceX;
        // The gap is measured from where the previous glyph's advance ends. With a pen at 100, an
        // advance of 7 and a space of 4, a next pen at 117 continues the text and one at 118
        // starts another.
        if (q.commande != p.commande || std::fabs(q.ligne - p.ligne) > 2.f || q.plume - (p.plume + avance) > 2.5f * espace)
          break;
        ++fin;
      }
      std::optional<std::size_t> premier_coupe;
      for (std::size_t k = debut; k < fin && !premier_coupe; ++k)
        if (coupe[ordre[k]]) premier_coupe = ordre[k];
      // One fault for the whole run, however many of its glyphs are cut; `coupure` is the
      // rectangle of the first one cut.
      if (premier_coupe) {
        Defaut d;
        d.scene = std::string(scene);
        d.coupure = coupures[*premier_coupe];
        d.rectangle = glyphes[ordre[debut]].entier;
        for (std::size_t k = debut; k < fin; ++k) {
          const GlypheDessine& gl = glyphes[ordre[k]];
          if (k > debut) {
            const GlypheDessine& p = glyphes[ordre[k - 1]];
            const float avance = p.police->FindGlyph(static_cast<ImWchar>(p.caractere))->AdvanceX;
            // Spaces are rebuilt from the gaps: with a space of 4, a gap above 1.2 pixels gives
            // one.
            if (gl.plume - (p.plume + avance) > 0.3f * p.police->FindGlyph(' ')->AdvanceX) d.texte += ' ';
          }
          d.texte += utf8(gl.caractere);
          d.rectangle.Add(gl.entier);
        }
        defauts.push_back(std::move(d));
      }
      debut = fin;
    }
  }

  // What a hover text covers of the panel with the keyboard's focus: the ink of its texts (named
  // by the glyphs covered, in the order drawn) and its controls.
  for (const ImGuiWindow* bulle : g.Windows) {
    const bool infobulle = (bulle->Flags & ImGuiWindowFlags_Tooltip) != 0 ||
                           std::string_view(bulle->Name) == kit_interne::NOM_INFOBULLE_CLAVIER;
    // The context keeps windows that are no longer shown, with their last rectangle; they cover
    // nothing.
    if (!bulle->Active || bulle->Hidden || !infobulle) continue;
    const ImRect zone = bulle->Rect();
    // Without a focused window this is null, which matches the root of no list below.
    const ImGuiWindow* panneau = g.NavWindow != nullptr ? g.NavWindow->RootWindow : nullptr;
    for (int n = 0; n < donnees.CmdListsCount; ++n) {
      const ImDrawList& liste = *donnees.CmdLists[n];
      if (&liste == bulle->DrawList) continue;
      const auto trouvee = fenetres.find(&liste);
      Defaut d;
      d.scene = std::string(scene);
      d.coupure = zone;
      d.infobulle = true;
      if (trouvee == fenetres.end() || trouvee->second->RootWindow != panneau) continue;
      for (const GlypheDessine& gl : glyphes_dessines(liste)) {
        if (gl.commande < 0) continue;
        const ImVec4& c = liste.CmdBuffer[gl.commande].ClipRect;
        // Here the visible part of the glyph's quad decides, without reading its texels. Merely
        // touching the hover text's edge is not an overlap.
        ImRect vu = gl.quad;
        vu.ClipWithFull(ImRect(c.x, c.y, c.z, c.w));
        if (vu.GetWidth() <= 0.f || vu.GetHeight() <= 0.f || !vu.Overlaps(zone)) continue;
        // A new `Defaut` has its rectangle at the origin: adding to it directly would stretch it
        // to the screen's corner.
        if (d.texte.empty()) d.rectangle = vu;
        d.texte += utf8(gl.caractere);
        d.rectangle.Add(vu);
      }
      if (!d.texte.empty()) defauts.push_back(std::move(d));
    }
    // Each covered control gives its own fault, but all under the same text, so `verifier_scene`
    // keeps just one of them for a scene.
    for (const auto& [r, racine] : kit_interne::rectangles_des_controles()) {
      if (!r.Overlaps(zone) || racine != panneau) continue;
      Defaut d;
      d.scene = std::string(scene);
      d.texte = "(un contrôle)";
      d.rectangle = r;
      d.coupure = zone;
      d.infobulle = true;
      defauts.push_back(std::move(d));
    }
  }

  for (const ImGuiWindow* w : g.Windows) {
    // A child area with the horizontal scrollbar flag is taken to scroll sideways only: one meant
    // to scroll both ways would be reported too.
    if (!w->Active || (w->Flags & ImGuiWindowFlags_ChildWindow) == 0 ||
        (w->Flags & ImGuiWindowFlags_HorizontalScrollbar) == 0 || !w->ScrollbarY)
      continue;
    Defaut d;
    d.scene = std::string(scene);
    d.texte = nom_zone(w->Name);
    d.rectangle = w->Rect();
    d.coupure = w->InnerClipRect;
    d.barre_verticale = true;
    defauts.push_back(std::move(d));
  }
  return defauts;
}

namespace {

// `w` is the question's: its window or one inside it, a drop-down list opened from it.
bool de_la_question(const ImGuiWindow* w, const ImGuiWindow* question) {
  // A drop-down list is a popup and so its own root: only its chain of parents leads back to the
  // question. A null window gives false.
  for (; w != nullptr; w = w->ParentWindow) {
    if (w->RootWindow == question) return true;
  }
  return false;
}

// The list fills the whole screen `ecran` with the colour `voile`.
bool voile_l_ecran(const ImDrawList& liste, const ImRect& ecran, ImU32 voile) {
  // Starts inside out so that the first vertex sets it; with no vertex of that colour it contains
  // nothing. What is tested is the box around those vertices, not the surface they fill.
  ImRect couvert(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const ImDrawVert& v : liste.VtxBuffer) {
    if (v.col == voile) couvert.Add(v.pos);
  }
  return couvert.Contains(ecran);
}

}  // namespace

// `question` must not be null: each fault takes its rectangle. Lists are drawn in order, so
// position after the dimming is what tells "over" from "under".
std::vector<Defaut> verifier_rien_sur_la_question(const ImDrawData& donnees, std::string_view scene,
                                                  const ImGuiWindow* question) {
  std::vector<Defaut> defauts;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  std::unordered_map<const ImDrawList*, const ImGuiWindow*> fenetres;
  for (const ImGuiWindow* w : g.Windows) fenetres[w->DrawList] = w;
  const ImRect ecran(donnees.DisplayPos,
                     ImVec2(donnees.DisplayPos.x + donnees.DisplaySize.x, donnees.DisplayPos.y + donnees.DisplaySize.y));
  // Compared exactly, opacity included: a dimming still fading in does not match, so the frame
  // checked must come after it has reached its full colour.
  const ImU32 voile = ImGui::GetColorU32(ImGuiCol_ModalWindowDimBg);
  const auto defaut = [&](std::string texte, const ImRect& r) {
    Defaut d;
    d.scene = std::string(scene);
    d.texte = std::move(texte);
    d.rectangle = r;
    d.coupure = question->Rect();
    d.sur_question = true;
    defauts.push_back(std::move(d));
  };
  int n = 0;
  while (n < donnees.CmdListsCount && !voile_l_ecran(*donnees.CmdLists[n], ecran, voile)) ++n;
  // With no dimming there is no "after" to examine, so this is the one fault given.
  if (n == donnees.CmdListsCount) {
    defaut("rien n'assombrit la page sous la question", ecran);
    return defauts;
  }
  for (++n; n < donnees.CmdListsCount; ++n) {
    const ImDrawList& liste = *donnees.CmdLists[n];
    if (liste.VtxBuffer.empty()) continue;
    const auto trouvee = fenetres.find(&liste);
    const ImGuiWindow* w = trouvee == fenetres.end() ? nullptr : trouvee->second;
    if (w != nullptr) {
      if (de_la_question(w, question)) continue;
      // A window that `panneau_servi` ties to the question's panel is accepted as the question's
      // own.
      if (de_la_question(kit_interne::panneau_servi(w), question)) continue;
      // A hover text is excused by where the pointer rests: the same one over a control of the
      // page is a fault.
      const bool survol = g.HoveredWindow != nullptr && de_la_question(g.HoveredWindow, question);
      if ((w->Flags & ImGuiWindowFlags_Tooltip) != 0 && survol) continue;
    }
    // What it draws: its text, else its window's name.
    std::string texte;
    ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    const GlypheDessine* avant = nullptr;
    const std::vector<GlypheDessine> glyphes = glyphes_dessines(liste);
    for (const GlypheDessine& gl : glyphes) {
      // The glyphs are read in drawing order, unsorted; a change of line or a visible gap becomes
      // a space.
      if (avant != nullptr) {
        const float fin = avant->plume + avant->police->FindGlyph(static_cast<ImWchar>(avant->caractere))->AdvanceX;
        if (gl.ligne != avant->ligne || gl.plume - fin > 0.3f * avant->police->FindGlyph(' ')->AdvanceX) texte += ' ';
      }
      texte += utf8(gl.caractere);
      r.Add(gl.quad);
      avant = &gl;
    }
    // A list without text, such as a bare outline, is placed by its vertices.
    if (texte.empty()) {
      for (const ImDrawVert& v : liste.VtxBuffer) r.Add(v.pos);
    }
    defaut((w != nullptr ? "« " + std::string(w->Name) + " »" : std::string("une liste sans fenêtre")) +
               (texte.empty() ? std::string() : " : « " + texte + " »"),
           r);
  }
  return defauts;
}

// `appli` and `hote` live only for this call: `ensuite` must keep no reference to them.
void dessiner_scene(Banc& banc, const Scene& scene, Date aujourdhui,
                    const std::function<void(Appli&, HoteBanc&)>& ensuite) {
  // Comes first because ImGui calls act on the current context, which may be another banc's.
  ImGui::SetCurrentContext(banc.contexte());
  // The application as the program creates it, without touching the fonts the banc shares.
  Appli appli;
  // Set before `preparer`, since scenes build their dossier around this day; some then replace it
  // with their own.
  appli.aujourdhui = aujourdhui;
  appli.derniere_activite = temps_systeme_100ns();
  reinitialiser(appli);
  scene.preparer(appli);
  HoteBanc hote;
  const auto trame = [&] { banc.trame_appli(appli, hote); };
  // The frames the smoke test draws before its picture.
  if (scene.apres_premiere_trame) {
    // The hook needs a frame drawn before it, because scenes use it to reach windows and controls
    // that exist only once drawn.
    trame();
    scene.apres_premiere_trame(appli);
    trame();
    // Two frames are already drawn; more follow, up to ten in all, while the host is asked to
    // repaint at once.
    for (int n = 2; n < 10 && hote.repeinte && *hote.repeinte <= 0.0; ++n) trame();
  } else {
    for (int t = 0; t < 4; ++t) trame();
  }
  ensuite(appli, hote);
}

std::vector<Defaut> verifier_scene(Banc& banc, const Scene& scene, Date aujourdhui) {
  std::vector<Defaut> defauts;
  const auto verifier = [&] {
    for (Defaut& d : verifier_rien_coupe(*ImGui::GetDrawData(), scene.nom)) {
      // The rectangles are left out of the comparison: the same text moves from one screenful to
      // the next and would otherwise be reported again each time.
      const bool deja = std::any_of(defauts.begin(), defauts.end(), [&](const Defaut& e) {
        return e.texte == d.texte && e.barre_verticale == d.barre_verticale && e.infobulle == d.infobulle;
      });
      if (!deja) defauts.push_back(std::move(d));
    }
  };
  dessiner_scene(banc, scene, aujourdhui, [&](Appli& appli, HoteBanc& hote) {
    verifier();
    // Then down the page, a screenful at a time less a margin, so that a line cut by the
    // bottom edge of one screenful shows whole in the next.
    if (appli.verrouille) return;
    const std::string nom = Banc::nom_enfant("##centre", cle_defilement(appli));
    // The bound of 60 ends the walk even if the page keeps growing.
    for (int page = 0; page < 60; ++page) {
      ImGuiWindow* zone = ImGui::FindWindowByName(nom.c_str());
      if (zone == nullptr || zone->Scroll.y >= zone->ScrollMax.y) break;
      // An area 600 high moves by 480; with 1000 to scroll it stops at 480, 960 and 1000. The
      // minimum of 100 keeps a very low area moving.
      const float pas = std::max(100.f, zone->InnerRect.GetHeight() - 120.f);
      ImGui::SetScrollY(zone, std::min(zone->ScrollMax.y, zone->Scroll.y + pas));
      // The new scroll applies when the area is next begun, so the frame already drawn still shows
      // the old position.
      banc.trame_appli(appli, hote);
      banc.trame_appli(appli, hote);
      verifier();
    }
  });
  return defauts;
}

// ---- The single-line fields of a scene --------------------------------------------------

std::vector<std::pair<ChampDeScene, uint32_t>> champs_de_la_scene() {
  std::vector<std::pair<ChampDeScene, uint32_t>> r;
  const ArbreAccessible& a = arbre_publie();
  // (Behind a modal window, none takes the focus.)
  const uint32_t portee = a.modal();
  for (uint32_t i = 0; i < a.taille(); ++i) {
    const NoeudAccessible& n = a[i];
    // Fields that are multi-line, read-only, disabled or gone are passed over, as are those
    // outside the modal window when there is one.
    if (n.role != RoleAccessible::ChampTexte || (portee != AUCUN_NOEUD && !a.dans(i, portee)) ||
        (n.etats & (etat_accessible::MultiLigne | etat_accessible::LectureSeule | etat_accessible::Desactive |
                    etat_accessible::Parti)))
      continue;
    ChampDeScene c{std::string(a.nom(n)), 0, a.indice(n) == "jj/mm/aaaa"};
    // The rank counts the fields of the same name already listed: "Nom", "Date", "Nom" get 0, 0
    // and 1. It therefore depends on the tree's order and on the fields left out above.
    for (const auto& [autre, id] : r) c.rang += autre.nom == c.nom;
    r.emplace_back(std::move(c), n.id);
  }
  return r;
}

void trames_d_une_saisie_de_scene(Banc& banc, Appli& appli, HoteBanc& hote, const std::function<void()>& chaque) {
  // After the third frame, it goes on only while the banc has something to redraw or the host
  // wants an immediate repaint; the limit of twelve stops an animation that never rests.
  for (int n = 0; n < 3 || (n < 12 && (banc.a_redessiner() || (hote.repeinte && *hote.repeinte <= 0.0))); ++n) {
    banc.trame_appli(appli, hote);
    if (chaque) chaque();
  }
}
