#pragma once
// Headless frames for tests of drawing code: a toolkit context with no window, the program's
// fonts and visual sets, and input driven by the test.
//
// How a test drives a widget:
//   - Items are found by their toolkit identifier, computed from the window's name and the
//     labels on the way to the item, exactly as the toolkit hashes them:
//       Banc::id({"##verrou", "Déverrouiller"}) is the button "Déverrouiller" drawn directly in
//       the window "##verrou"; add one segment per PushID/child level
//       (Banc::id({"Fenêtre", "ligne-3", "Modifier"})). A child window's items start from the
//       child's own name: Banc::id_enfant("Parent", "child_id") gives its seed.
//   - `activer(id)` clicks a button, checkbox or selectable, or puts the focus in a text field,
//     at the next frame, without pointer (the toolkit's remote activation). For pointer
//     behaviour (hover, modal backdrop) use `cliquer_en(position)`; a draw callback can note an
//     item's position with ImGui::GetItemRectMin/Max right after drawing it.
//   - `taper("texte")` types into the focused field at the next frame; `appuyer(touche)`
//     presses a key (GLFW key codes, as the real window uses) for one frame.
//   - Input goes through the queue the real window uses (app/plateforme/entrees.hpp), and reaches
//     the toolkit through the same function: what is queued before a frame is what the window
//     would have received while the previous frame was drawn. `touche(code, appuyee)` queues a
//     bare press or release, so that a test can give a press and its release (or several keys)
//     to one frame; `entrees()` tells what still waits.
//   - `texte()` is the text the last frame shows, read back from its draw data (every glyph
//     drawn, whatever widget drew it), one line per row, a blank between words and a tab
//     between items side by side; fields show their text (masked fields their '*'), hints
//     included. `affiche("Code incorrect.")` tells whether a message is on screen; no-break
//     spaces in the wanted text match a blank.
//
// Example:
//   Banc banc;
//   TexteSecret code;
//   banc.trame([&] { dessiner_dans_fenetre("##t", [&] { champ_code("##c", code, 280.f); }); });
//   banc.activer(Banc::id({"##t", "##c"}));
//   banc.trame(...);          // the field takes the focus
//   banc.taper("secret-123");
//   banc.trame(...);          // the characters reach the field
//   EXPECT_EQ(code.view(), "secret-123");
//
// The application's own frames run through `trame_appli`, with `HoteBanc` standing for the
// window: it records the title, close requests and cancellations and repaint requests.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/appli.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/plateforme/entrees.hpp"

// The window as the application's hooks see it, for tests.
class HoteBanc final : public Hote {
 public:
  // Set by the test: the window receives a close request in the next frame.
  bool fermeture_a_la_prochaine = false;

  // What the hooks did during the last frame.
  bool fermeture_annulee = false;
  bool focalisee = false;
  std::optional<double> repeinte;  // the shortest delay asked
  // Over the whole run.
  std::string titre;
  int titres_envoyes = 0;
  bool fermee = false;  // a close request went through: the real window would be gone

  void debut_trame(bool activite);
  void fin_trame();

  bool fermeture_demandee() const override { return fermeture_ && !fermeture_annulee; }
  bool activite_utilisateur() const override { return activite_; }
  void annuler_fermeture() override { fermeture_annulee = true; }
  void demander_fermeture() override { fermeture_a_la_prochaine = true; }
  void restaurer_et_focaliser() override { focalisee = true; }
  void envoyer_titre(const std::string& t) override {
    titre = t;
    ++titres_envoyes;
  }
  void demander_repeinte_dans(double secondes) override {
    if (!repeinte || secondes < *repeinte) repeinte = secondes;
  }

 private:
  bool fermeture_ = false;
  bool activite_ = false;
};

class Banc {
 public:
  // `taille` in points; `echelle` the display's pixels per point, at which the fonts are baked
  // (every size the frames compute stays in points).
  explicit Banc(bool sombre = false, ImVec2 taille = ImVec2(1320.f, 860.f), float echelle = 1.f);
  ~Banc();
  Banc(const Banc&) = delete;
  Banc& operator=(const Banc&) = delete;

  // One frame: the queued input, `dessin` between the start and the end of the frame.
  void trame(const std::function<void()>& dessin);
  // One frame of the application: `avant_affichage` then `mise_a_jour`, with the input queued
  // for it counted as user activity.
  void trame_appli(Appli& appli, HoteBanc& hote);

  // The window's inner size from the next frame on.
  void redimensionner(ImVec2 taille);
  // The window moved to a screen of another scale: between two frames, as the real window
  // does, the fonts are baked anew for it (in an atlas of this bench's own).
  void changer_echelle(float echelle);
  float echelle() const;

  // Input for the next frame.
  void deplacer_souris(ImVec2 position);
  void cliquer_en(ImVec2 position);  // pressed at the next frame, released at the one after
  // The button pressed at `position` at the next frame and held until `relacher_souris`:
  // `deplacer_souris` in between drags the pointer.
  void presser_souris(ImVec2 position);
  void relacher_souris();
  void taper(std::string_view texte);
  // Typed on the keyboard as the window sends it: for each character its key's press, the
  // character, the key's release (a capital with Shift around; a character without a key of
  // its own on a US keyboard by a key that types it). For what a person types during one frame.
  void frapper(std::string_view texte);
  // Pressed (with the left Ctrl or Shift around it) and released: down for one frame, up at the
  // next.
  void appuyer(int touche, bool ctrl = false, bool maj = false);
  // A key's press or release as the window sends it (GLFW key code, already by its letter), with
  // its fate once a screen reader had its turn (app/plateforme/touches_registre.hpp).
  void touche(int code, bool appuyee, SortTouche sort = SortTouche::Programme);
  const FileEntrees& entrees() const { return entrees_; }
  // The last frame's input asked for the next frame at once, as the real window draws it:
  // events were left in the queue, or a focus move was on its way.
  bool a_redessiner() const { return a_redessiner_; }
  void molette(float crans);                    // the wheel turned (negative: down the page)
  void activer(ImGuiID id);

  static ImGuiID id(std::initializer_list<std::string_view> chemin);
  static ImGuiID id_enfant(std::string_view parent, std::string_view enfant);
  // The name of a child window; `id_dans_parent` when the child was begun under pushed ids.
  static std::string nom_enfant(std::string_view parent, std::string_view enfant,
                                std::optional<ImGuiID> id_dans_parent = std::nullopt);

  const std::string& texte() const { return texte_; }
  bool affiche(std::string_view extrait) const;
  // Where the last frame drew a text (its `rang`-th occurrence from 0, in the reading order of
  // `texte()`): the rectangle around its glyphs, for a pointer click on it.
  std::optional<ImRect> rectangle_du_texte(std::string_view extrait, int rang = 0) const;
  // Every character the last frame drew, with the top-left corner of its line box (its pen
  // position and the top of its line), in reading order.
  struct Caractere {
    std::string texte;  // its UTF-8 bytes
    ImVec2 position;
  };
  std::vector<Caractere> caracteres() const;
  // The item that has the keyboard focus or the pointer capture after the last frame.
  ImGuiID id_actif() const;
  // The rectangle of the item with the keyboard focus in the last frame, in window coordinates.
  std::optional<ImRect> rectangle_focalise() const;

  ImGuiContext* contexte() const { return contexte_; }

  struct Polices;

 private:
  void preparer_entrees();

  Polices* polices_ = nullptr;
  std::unique_ptr<Polices> propres_;
  ImGuiContext* contexte_ = nullptr;
  std::string texte_;
  std::vector<ImRect> rectangles_;  // per byte of `texte_`
  // Queued input.
  FileEntrees entrees_;
  ImGuiID activer_ = 0;
  bool a_redessiner_ = false;
  float molette_ = 0.f;
};

// One glyph of a frame's draw data, recognised by its texture coordinates in the font atlas.
struct GlypheDessine {
  unsigned int caractere;
  const ImFont* police;
  int commande;      // its draw command in its draw list (whose clip rectangle applies to it)
  ImRect quad;       // the quad drawn, on screen
  ImRect entier;     // where the whole glyph lies on screen: the quad before any cut made as it was drawn
  ImRect uv;         // the quad's texture coordinates
  ImRect uv_entier;  // the whole glyph's in the atlas
  float ligne;       // its baseline
  float plume;       // the pen position it was drawn from
  bool quad_entier;  // the quad is the whole glyph (not cut while drawing)
};
// The glyphs of one draw list, in the order they were drawn.
std::vector<GlypheDessine> glyphes_dessines(const ImDrawList& liste);
// The font atlas the current test context draws with (one per scale); its pixels stay in memory.
ImFontAtlas& atlas_des_bancs();

// The line of a frame's text (`Banc::texte`) that holds `a`; empty when none does.
std::string ligne_avec(const std::string& texte, std::string_view a);

// Draws `contenu` inside a plain full-size window named `nom` (for widget tests).
void dessiner_dans_fenetre(const char* nom, const std::function<void()>& contenu);
