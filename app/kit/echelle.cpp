#include "app/kit/echelle.hpp"

#include <cmath>

namespace {

// The texture coordinates of glyphs: anything of the font texture but its white texel (the
// fills) and its baked lines (the outlines).
struct ZonesNonGlyphes {
  ImVec2 blanc;
  ImVec2 lignes_min{1.f, 1.f};
  ImVec2 lignes_max{0.f, 0.f};

  explicit ZonesNonGlyphes(const ImFontAtlas& atlas) : blanc(atlas.TexUvWhitePixel) {
    if (atlas.PackIdLines >= 0) {
      const ImFontAtlasCustomRect* r = &atlas.CustomRects[atlas.PackIdLines];
      atlas.CalcCustomRectUV(r, &lignes_min, &lignes_max);
    }
  }
  bool glyphe(ImVec2 uv) const {
    if (uv.x == blanc.x && uv.y == blanc.y) return false;
    return !(uv.x >= lignes_min.x && uv.x <= lignes_max.x && uv.y >= lignes_min.y && uv.y <= lignes_max.y);
  }
};

}  // namespace

void aligner_textes_sur_pixels(ImDrawData& donnees, const ImFontAtlas& atlas, float echelle) {
  if (echelle <= 0.f || std::fabs(echelle - std::round(echelle)) < 1e-4f) return;
  const ZonesNonGlyphes zones(atlas);
  for (int l = 0; l < donnees.CmdListsCount; ++l) {
    ImDrawList* liste = donnees.CmdLists[l];
    for (const ImDrawCmd& cmd : liste->CmdBuffer) {
      if (cmd.UserCallback != nullptr || cmd.TextureId != atlas.TexID) continue;
      const ImDrawIdx* idx = liste->IdxBuffer.Data + cmd.IdxOffset;
      ImDrawVert* v = liste->VtxBuffer.Data + cmd.VtxOffset;
      // A glyph is one quad: two triangles a, a+1, a+2 and a, a+2, a+3, its top-left corner
      // first. Every other shape is made of triangles of the white texel or the lines.
      for (unsigned int i = 0; i + 3 <= cmd.ElemCount;) {
        const unsigned int a = idx[i];
        if (i + 6 <= cmd.ElemCount && idx[i + 1] == a + 1 && idx[i + 2] == a + 2 && idx[i + 3] == a &&
            idx[i + 4] == a + 2 && idx[i + 5] == a + 3 && zones.glyphe(v[a].uv)) {
          const float haut = v[a].pos.y * echelle;
          const float decalage = (std::round(haut) - haut) / echelle;
          for (unsigned int k = 0; k < 4; ++k) v[a + k].pos.y += decalage;
          i += 6;
        } else {
          i += 3;
        }
      }
    }
  }
}
