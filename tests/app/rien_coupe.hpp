#pragma once
// The check that nothing drawn is cut: the harness reads a screen's text from its draw data,
// which holds a text whether the user can read it or not. This reads the same data for what
// the user cannot see:
//   - a glyph whose ink runs out of the rectangle it is clipped to (a text cut in the middle:
//     "Nomb" for "Nombre", a hint "(facultati"), unless the edge it crosses is the edge of an
//     area that scrolls that way and shows its scrollbar (the rest is a scroll away);
//   - an area that scrolls sideways only (a grid of records, a table of the report) showing a
//     vertical scrollbar: it is too short for its rows, so its last ones are hidden;
//   - a hover text shown over the ink of a text or over a control of the panel that has the
//     keyboard's focus (the keyboard's focus shows hover texts where they cover nothing; the top
//     bar's may lie over the page scrolled up under it);
//   - with a question up (a modal window over its dimming), anything of the page drawn after the
//     dimming: a window of the page, a red line of one of its fields, a hover text of one of its
//     controls (`verifier_rien_sur_la_question`).
// Texts shortened on purpose end with "…" and are drawn whole inside their rectangle: they pass.
//
//   Banc banc(sombre, ImVec2(980.f, 640.f));
//   for (const Defaut& d : verifier_scene(banc, *scene_nommee("rapport"), jour)) ADD_FAILURE() << decrire(d);
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "noyau/texte/dates.hpp"

class Banc;
class HoteBanc;
struct Appli;
struct Scene;

struct Defaut {
  std::string scene;
  std::string texte;  // the text cut, read back as the harness reads it; the area's name for a scrollbar
  ImRect rectangle;   // where the text (or the area) lies on screen
  ImRect coupure;     // the rectangle that cuts it
  bool barre_verticale = false;  // a vertical scrollbar in an area that scrolls sideways only
  bool infobulle = false;        // a hover text (`coupure`) covering the text or control (`rectangle`)
  bool sur_question = false;     // drawn over a question's dimming (`texte`: the window and its text)
};

// "scène « rapport » : « Nomb » (412, 880 – 451, 898) coupé par (300, 860 – 449, 1200)".
std::string decrire(const Defaut& d);

// The faults of the frame just rendered in the current toolkit context (its windows tell which
// areas scroll), named after `scene`.
std::vector<Defaut> verifier_rien_coupe(const ImDrawData& donnees, std::string_view scene);

// The faults of the frame just rendered with the question `question` up (a modal window): the
// draw data draws the page's dimming (the first list that fills the whole screen with the
// toolkit's dimming colour), then only what is the question's: its windows, a drop-down list
// opened from it, a red line or a hover text of one of its controls, a hover text of the pointer
// resting on it. Each other list drawn after the dimming is a fault (`rectangle`: what it draws,
// `coupure`: the question's window); a question that dims nothing is one too.
std::vector<Defaut> verifier_rien_sur_la_question(const ImDrawData& donnees, std::string_view scene,
                                                  const ImGuiWindow* question);

// Draws a scene headless in the banc as the smoke test draws it before its picture, with the
// application made as the program makes it (`aujourdhui` its today), then hands it to
// `ensuite` (its frames still to be drawn in the banc with the host given).
void dessiner_scene(Banc& banc, const Scene& scene, Date aujourdhui,
                    const std::function<void(Appli&, HoteBanc&)>& ensuite);

// Draws a scene headless in the banc, at the banc's size and theme (and whatever else the banc
// was given, such as a display scale), as the smoke test draws it, then down the whole page a
// screenful at a time, and checks every frame it looks at. Each fault is given once. The
// dossier's "today" is `aujourdhui`, so that what is drawn does not depend on the day.
std::vector<Defaut> verifier_scene(Banc& banc, const Scene& scene, Date aujourdhui);

// A single-line field of the scene, as readers get it: its name, which of the fields of that name
// it is, and whether it is a date field (its hint "jj/mm/aaaa").
struct ChampDeScene {
  std::string nom;
  int rang = 0;
  bool date = false;  // a date field, which always says what it expects
};
// The single-line fields the last published tree holds that take a typed text (behind a modal
// window, those of the window alone), with their records' ids.
std::vector<std::pair<ChampDeScene, uint32_t>> champs_de_la_scene();
// The frames an input gives in the window: three, and those asked at once after them (up to
// twelve); each one handed to `chaque` once drawn.
void trames_d_une_saisie_de_scene(Banc& banc, Appli& appli, HoteBanc& hote, const std::function<void()>& chaque = {});
