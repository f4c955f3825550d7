#pragma once
// The one application window: its options, its icon, and what the frame hooks may ask of the
// window that runs them (`Hote`). The real window implements `Hote` with GLFW; the headless
// test harness implements it with plain fields, so the hooks run the same in both.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct GLFWwindow;

// Sizes in points: on a screen of another scale the window has as many more pixels.
struct OptionsFenetre {
  std::string titre = "Dozar Kavel";  // also the application's name
  std::string identifiant;           // reverse-domain identifier (names the storage folder)
  int largeur = 1320;
  int hauteur = 860;
  int largeur_min = 980;
  int hauteur_min = 640;
};
OptionsFenetre options_fenetre();

struct Icone {
  int largeur = 0;
  int hauteur = 0;
  std::vector<unsigned char> rgba;  // 8 bits per channel, rows from the top
};
// Decodes a PNG image, or nothing when it is not one.
std::optional<Icone> decoder_icone(std::span<const unsigned char> png);
// The embedded icon; the program stops with "icône PNG valide" when it cannot be decoded (the
// image is part of the program: a programming error).
Icone icone_embarquee();

// Opens the window (OpenGL 3.3 core, the given sizes in points at the scale of the screen it
// opens on, the icon); nothing when no window can be made. GLFW must be initialised.
GLFWwindow* creer_fenetre(const OptionsFenetre& options, const Icone& icone);

// The window's scale: how many pixels of the screen make one point (1 at 100 %, 1.5 at 150 %),
// as the system gives it (X11: the Xft.dpi resource over 96; Windows: the scale of the
// window's monitor), kept between 1 and 3.
float echelle_fenetre(GLFWwindow* fenetre);
// The window's minimum size, in points at that scale.
void limiter_taille_fenetre(GLFWwindow* fenetre, const OptionsFenetre& options, float echelle);
// Follows the changes of the window's scale (moved to a monitor of another scale, or the scale
// changed in the system's settings): the minimum size is set for the new scale at once, then
// `changement` is called (may be null). The fonts follow at the next frame.
void suivre_echelle_fenetre(GLFWwindow* fenetre, const OptionsFenetre& options, void (*changement)(GLFWwindow*));

// Writes a PNG image of what was just drawn in the window's back buffer (call before the
// buffers are swapped); false when it cannot be written.
bool capturer_fenetre(GLFWwindow* fenetre, const char* chemin);

// What the frame hooks read of the window and ask of it.
class Hote {
 public:
  virtual ~Hote() = default;

  // The window was asked to close in this frame (its close button, the system's close
  // command, or a close asked by the program in an earlier frame).
  virtual bool fermeture_demandee() const = 0;
  // At least one input event of this frame counts as use of the program: text, keys, pointer
  // movement, buttons, wheel. Leaving the window, focus changes and the like do not.
  virtual bool activite_utilisateur() const = 0;

  // Keeps the window open despite this frame's close request.
  virtual void annuler_fermeture() = 0;
  // Asks the window to close; the request arrives at the next frame, where it can still be
  // cancelled.
  virtual void demander_fermeture() = 0;
  // Restores the window if minimised and gives it the focus.
  virtual void restaurer_et_focaliser() = 0;
  virtual void envoyer_titre(const std::string& titre) = 0;
  // Another frame at the latest after this many seconds, even without input.
  virtual void demander_repeinte_dans(double secondes) = 0;
};
