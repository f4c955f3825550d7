#pragma once
// The look of the application: the seventeen colours the screens draw with, the light and dark
// visual sets of the widget toolkit, the fonts with their families and text styles, and the
// spacing. Everything that draws asks `palette()` and `police()` at the moment it draws, so a
// change of the desktop's theme shows on the next frame.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

constexpr ImU32 rgb(uint32_t hex, uint32_t alpha = 255) {
  return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

struct Palette {
  ImU32 fond;          // top bar, message bar, central panel, lock screen
  ImU32 fond_doux;     // navigation panel, cards and column panels
  ImU32 encre;         // ordinary and title text, information messages
  ImU32 encre_douce;   // muted text, captions
  ImU32 bordure;       // borders and separators
  ImU32 erreur;        // error text and messages
  ImU32 fond_surface;  // a second background, equal to `fond`
  ImU32 accent;        // fill of primary buttons, active outlines
  ImU32 sur_accent;    // text drawn on `accent`
  ImU32 fond_succes;   // fill of positive badges
  ImU32 texte_succes;  // text on `fond_succes`
  ImU32 fond_alerte;   // fill of warning badges and callouts
  ImU32 texte_alerte;  // text on `fond_alerte`
  ImU32 succes;        // a done or up-to-date state
  ImU32 alerte;        // warning colour
  ImU32 fond_accent;   // selection and secondary-button fill
  ImU32 lien;          // links, page kickers, secondary-button text
};

inline constexpr Palette PALETTE_CLAIRE{
    rgb(0xFFFFFF), rgb(0xF5F7FA), rgb(0x142230), rgb(0x566373), rgb(0xDEE4EA), rgb(0xC3261E),
    rgb(0xFFFFFF), rgb(0x0B65C2), rgb(0xFFFFFF), rgb(0xE3F3EE), rgb(0x0F3D35), rgb(0xFDF0DA),
    rgb(0x6B4300), rgb(0x23784A), rgb(0x8A5600), rgb(0xEAF1FB), rgb(0x0A55A3)};

inline constexpr Palette PALETTE_SOMBRE{
    rgb(0x0E151C), rgb(0x17202A), rgb(0xEBF0F5), rgb(0xA3AFBC), rgb(0x2A3644), rgb(0xFF7A70),
    rgb(0x0E151C), rgb(0x4C9EF0), rgb(0x0E151C), rgb(0x173A33), rgb(0xD4EFE7), rgb(0x3A2E14),
    rgb(0xF5D9A0), rgb(0x6CC08E), rgb(0xF2B04A), rgb(0x18283A), rgb(0x9CC8F7)};

// Whether the visuals in force are the dark ones.
bool visuels_sombres();
// The palette of the visuals in force, chosen anew at every call (never keep it across frames).
const Palette& palette();

// The toolkit's visual set of each theme (colours, outlines, corner radii), with the text
// styles' spacing already applied.
ImGuiStyle visuels(bool sombre);
// Puts a theme in force: the toolkit's style and the palette that `palette()` answers.
void appliquer_theme(bool sombre);

// Spacing shared by both visual sets: item spacing, button padding, height of interactive
// widgets, window margins.
void style_application(ImGuiStyle& style);
inline constexpr float LARGEUR_LISTE_DEROULANTE = 180.f;  // width of combo boxes
inline constexpr float HAUTEUR_WIDGET = 30.f;             // height of interactive widgets

// Font families. `Gras` and `Affiche` both draw with the 600-weight instance and fall back to
// the 400-weight one; the proportional family draws with the 400-weight instance.
enum class Famille { Proportionnelle, Gras, Affiche, Mono };

// Text styles with their size and family.
enum class StyleTexte { Titre, Corps, Bouton, Petit, Mono };
struct DefinitionStyle {
  Famille famille;
  float taille;
};
DefinitionStyle definition_style(StyleTexte s);

// Registers every baked size of every family in the atlas and builds it, then makes the body
// font the default one when the atlas is the current context's. Sizes are in points: the
// glyphs are rasterised at `echelle` pixels per point (the display's scale) and their
// metrics are given back in points, so text is as sharp as the screen allows while every
// size, advance and line height the toolkit and the screens compute stays in points. Called
// again between two frames with another scale, it rebakes the atlas in place (the toolkit's
// texture is then uploaded anew by the renderer); never during a frame.
void charger_polices(ImFontAtlas& atlas, float echelle = 1.f);
// The scale an atlas was baked at by `charger_polices` (pixels per point), 1 for any other.
float echelle_polices(const ImFontAtlas& atlas);
// The bytes of the atlas's texture as the frame loop uploads it (one per texel).
std::size_t octets_atlas(const ImFontAtlas& atlas);
// The font baked for a family and a size in points. `resserrement` selects the variant whose
// letter spacing is tightened by that many points (the product title, page and section
// headings); 0 for ordinary text. Every size a screen asks for must be in the baked list of
// theme.cpp: a size that is not there stops a debug build at once, and elsewhere draws at the
// nearest baked size and is recorded for `polices_non_cuites` (a test draws every screen and
// expects none).
ImFont* police(Famille famille, float taille, float resserrement = 0.f);
ImFont* police(StyleTexte style);

struct PoliceDemandee {
  Famille famille;
  float taille;
  float resserrement;
  bool operator==(const PoliceDemandee&) const = default;
};
// The requests for a size that was not baked, since the start or the last call to
// `oublier_polices_non_cuites`.
std::vector<PoliceDemandee> polices_non_cuites();
void oublier_polices_non_cuites();

// Every character the program's texts use, beyond ASCII; each must have a glyph in every
// family (a missing glyph would draw as "?").
extern const ImWchar PLAGES_GLYPHES[];

// The desktop's preference, read once with a short timeout: the environment override
// DOZAR_KAVEL_THEME (sombre|clair) first, then the desktop settings portal, then the desktop's
// settings; light when nothing can be read.
bool lire_theme_bureau();
// The override alone, if set to a known value.
std::optional<bool> theme_impose();

// Watches the desktop settings portal for a change of colour scheme while the program runs.
// `reveil` is called from the watching thread after each change (it should wake the frame
// loop); `sombre_demande()` gives the latest preference, read by the GUI thread each frame.
class SuiviThemeBureau {
 public:
  explicit SuiviThemeBureau(bool sombre_initial, void (*reveil)());
  ~SuiviThemeBureau();
  SuiviThemeBureau(const SuiviThemeBureau&) = delete;
  SuiviThemeBureau& operator=(const SuiviThemeBureau&) = delete;
  bool sombre_demande() const;

 private:
  struct Etat;
  Etat* etat_;
};
