#pragma once
// Windows: the accessible records of the window (app/plateforme/arbre_accessible.hpp) served to
// readers through UI Automation. The window answers WM_GETOBJECT with a provider: the window's
// record is the fragment root, every other record a fragment, with the invoke, toggle, value
// and expand/collapse patterns where its record accepts those requests (the rules in
// `accessibilite_uia.hpp`).
//
// Threads: UI Automation calls providers from threads of its own. The frame loop, after each
// frame, copies the tree into a snapshot held under a mutex; the providers read only that
// snapshot, and a reader's request is checked against it and queued for the next frame, as on
// Linux (a locked tree accepts requests only on the lock screen's field and button). Events
// (focus, values, toggle and expand/collapse states, structure) are raised from the frame's
// differences, only while some client listens.
//
// Nothing is made until a client asks the window for its provider: the widget kit starts its
// records then, and the frame loop draws a frame.
#ifdef _WIN32
#include <functional>
#include <memory>

struct GLFWwindow;
struct IRawElementProviderSimple;

class AccessibiliteWindows {
 public:
  // `fenetre` may be null (tests): then nothing is subclassed and the root has no host.
  // `repeindre` asks the frame loop for a frame (the records start).
  AccessibiliteWindows(GLFWwindow* fenetre, std::function<void()> repeindre);
  ~AccessibiliteWindows();
  AccessibiliteWindows(const AccessibiliteWindows&) = delete;
  AccessibiliteWindows& operator=(const AccessibiliteWindows&) = delete;

  // What the first request for the window's provider does: the records start, each frame's
  // tree becomes the snapshot, a frame is asked for.
  void activer();
  bool active() const;
  // The fragment root (a new reference).
  IRawElementProviderSimple* racine();
  // The pixels per point of the records' rectangles (the window's scale), from the frame loop.
  void definir_echelle(float pixels_par_point);

  struct Interne;

 private:
  std::shared_ptr<Interne> interne_;
};

#endif
