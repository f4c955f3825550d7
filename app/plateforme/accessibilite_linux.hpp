#pragma once
// Linux: the accessible records of the window (app/plateforme/arbre_accessible.hpp) published
// on the accessibility bus (AT-SPI) through ATK and its bridge, as a toolkit without GTK does:
// ATK objects of our own over the records, and an AtkUtil of our own that gives the root (the
// application, whose one child is the window) and the toolkit's name.
//
// Nothing is served while no assistive technology is enabled on the session: the desktop's
// accessibility status (org.a11y.Status on the session bus: IsEnabled, set by the desktop's
// accessibility switch, or ScreenReaderEnabled, set when a screen reader runs) is watched, and
// only once it is on does the bridge connect to the accessibility bus and the widget kit make
// its records. Without a session bus nothing at all is done.
//
// Everything runs on the thread that draws: the GLib main context is iterated by the frame loop
// without blocking (`traiter`); while the loop waits for input, a watch on the context's file
// descriptors wakes it when a request arrives (`avant_attente`), so that a reader is answered
// even while the window stays idle. Requests of a reader (press, toggle, set text, focus) go to
// the queue of the records, for the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/plateforme/touches_registre.hpp"

class AccessibiliteLinux {
 public:
  // `reveil` wakes the frame loop (from another thread) so that it dispatches what arrived;
  // `repeindre` asks it for a frame (the records start or stop). `nom` names the application
  // on the bus.
  AccessibiliteLinux(std::function<void()> reveil, std::function<void()> repeindre, std::string nom);
  ~AccessibiliteLinux();
  AccessibiliteLinux(const AccessibiliteLinux&) = delete;
  AccessibiliteLinux& operator=(const AccessibiliteLinux&) = delete;

  // Dispatches what arrived (status changes, requests of readers), without blocking.
  void traiter();
  // Before the frame loop waits for input: the watch wakes it when something arrives on the
  // buses. Returns the delay in seconds after which GLib wants a turn anyway (timers), or a
  // negative value when it waits for nothing.
  double avant_attente();
  // Where the window's inner area is on the screen (pixels), the pixels per point of the
  // records' rectangles, and whether the window has the focus.
  void definir_fenetre(int x, int y, float pixels_par_point, bool active);
  // Whether the bridge is serving (an assistive technology is enabled).
  bool sert() const;
  // A key pressed or released in the window, put to the accessibility registry, which hands it
  // to the screen readers' key listeners, before the program sees it: its fate
  // (app/plateforme/touches_registre.hpp). Waits for the registry's answer (the GLib context
  // served meanwhile, so that the reader may read the window); `Programme` at once while the
  // bridge does not serve, or while the readers are passed by. Every key of the window comes
  // here, served or not, so that a reader's modifiers are followed from press to release.
  SortTouche transmettre_touche(const ToucheLecteur& touche);

  struct Interne;

 private:
  std::unique_ptr<Interne> interne_;
};
