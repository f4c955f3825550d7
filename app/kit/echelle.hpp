#pragma once
// Drawing in points on a screen of any scale. The toolkit lays everything out in points and
// the renderer draws a point on `echelle` pixels; the fonts are baked at that many pixels per
// point (theme.hpp). The toolkit puts the start of each text on a whole point, which at 1.25 or
// 1.5 pixels per point falls between two rows of pixels: the glyphs, rasterised for whole
// pixels, would then be sampled across two rows and look soft. Moving each glyph onto the
// pixel grid after the frame is laid out keeps them as sharp as at 100 %.
#include <imgui.h>

// Moves every glyph of a frame's draw data by less than half a pixel, vertically, so that its
// top falls on a row of pixels; nothing else moves. Horizontally glyphs keep the fractional
// positions their oversampled rasterisation is made for. Nothing to do at whole scales.
void aligner_textes_sur_pixels(ImDrawData& donnees, const ImFontAtlas& atlas, float echelle);
