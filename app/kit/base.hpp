#pragma once
// What every widget of the kit shares: what the toolkit tells of a widget this frame, the
// width limit of what follows, and vertical spaces. Each widget is a free function drawn in
// the current window of the toolkit, with the colours of the theme in force; none keeps state
// between frames except the texts typed in the date and number fields. Identifiers: widgets
// that need one derive it from their label or from the id given, under the caller's ID stack
// (push an id around repeated rows).
#include <imgui.h>

// What the toolkit tells of a widget this frame.
struct Interaction {
  bool clique = false;      // activated (clicked, or Enter on a focused button)
  bool survole = false;     // under the pointer
  bool modifie = false;     // its value changed
  bool actif = false;       // being edited or held
  bool desactive = false;   // stopped being edited or held this frame
  bool entree = false;      // a single-line field left with the Enter key
};

// The response of the last drawn item; `clique` is what the widget itself reported.
Interaction interaction_element(bool clique);

// Limits the width of what is drawn from the current cursor on (wrapping, full-width frames
// and fields) until the object goes out of scope.
class LimiteLargeur {
 public:
  explicit LimiteLargeur(float largeur);
  ~LimiteLargeur();
  LimiteLargeur(const LimiteLargeur&) = delete;
  LimiteLargeur& operator=(const LimiteLargeur&) = delete;

 private:
  float travail_;
  float contenu_;
};

// A vertical space of `points` between the previous widget and the next.
void espace(float points);
