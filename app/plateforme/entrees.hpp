#pragma once
// The keyboard and the pointer as the window system sends them, handed to the toolkit one frame
// at a time without losing anything.
//
// The toolkit reads keys and buttons as a state per frame: a key pressed and released between
// two frames would read as never pressed, and it has one modifier state and one pointer
// position per frame. So the window's events are queued here in their order, and each frame
// takes a share of them (`prendre_trame`) that the toolkit can read as it happened:
//   - at most one change of each key and of each button (the second waits for the next frame);
//     but while a text field takes what is typed, a key that types a character (without Ctrl
//     or Super) and Shift may go down and up as often as they did: the field reads the
//     characters, not the keys, so a word typed during a slow frame reaches it in one frame;
//   - a modifier (Ctrl, Shift, Alt, Super) changes only before anything it would change the
//     meaning of: a key press, a typed character or a button of this frame (Shift, while a
//     field takes what is typed, may change after the characters: they are typed already);
//   - a character never comes after a key press that acts in a field (Backspace, the arrows,
//     Enter, Tab, a Ctrl shortcut…): the toolkit reads a frame's characters before its keys,
//     so "a", Backspace, "b" gives "b" over two frames rather than "a" in one;
//   - nothing that a button change would redirect follows it: characters, keys, another pointer
//     position (a press is read where it happened);
//   - a button never changes after characters of the same frame (the click could take the focus
//     from the field they are meant for);
//   - while the focused control is a text field that does not take what is typed (left with
//     Return), the share stops before the first character and before the press of a
//     key meant for the field (one that types a character, an editing key, a Ctrl shortcut):
//     the caller gives the field the keyboard first;
//   - a key that a screen reader may have taken too (its fate uncertain,
//     app/plateforme/touches_registre.hpp) is pressed only when it types or edits in a field that
//     takes what is typed, as the focus stands when it comes (the share stops before it when a
//     key before it may have moved the focus, and a field at rest takes the keyboard first);
//     anywhere else it would act (Enter, Escape, Tab, the arrows, Space on a button or a box, a
//     shortcut), and it is dropped, listed in the frame's share when it would have acted. What
//     it types still goes in, in its order; a modifier is pressed all the same (it does nothing
//     by itself), and a release always is, for a key that is down.
// What is left waits for the next frame, which the window draws at once. The caller says how
// the focus stands when the frame begins (`ReglesTrame`); the queue knows nothing else of it.
//
// Key codes are the window system's (GLFW's) codes, below `NOMBRE_TOUCHES`; the printable keys
// are numbered by their ASCII character (GLFW_KEY_A is 'A'), which `TraducteurTouches` relies on.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/plateforme/touches_registre.hpp"

inline constexpr int NOMBRE_TOUCHES = 512;
inline constexpr int NOMBRE_BOUTONS = 5;

// What a key does, for the order rules above.
enum class NatureTouche : uint8_t {
  Caractere,  // may type a character (letters, digits, punctuation, space, the keypad's digits)
  Commande,   // acts by itself (Enter, Tab, Escape, the up and down arrows, F1…)
  Edition,    // acts by itself, in a text field first (Backspace, Delete, left, right, Home, End)
  Ctrl,
  Maj,
  Alt,
  Super,
};

// The state the toolkit is given, after the events taken so far.
struct EtatEntrees {
  std::array<bool, NOMBRE_TOUCHES> touches{};
  std::array<bool, NOMBRE_BOUTONS> boutons{};
  std::optional<std::pair<float, float>> position;
  // How many keys of each modifier are down (left and right).
  std::array<uint8_t, 4> modificateurs{};

  bool ctrl() const { return modificateurs[0] > 0; }
  bool maj() const { return modificateurs[1] > 0; }
  bool alt() const { return modificateurs[2] > 0; }
  bool super() const { return modificateurs[3] > 0; }
};

// How the focus stands when a frame begins, for the order rules above.
struct ReglesTrame {
  // A text field takes what is typed.
  bool saisie = false;
  // The focused control is a text field that does not take what is typed.
  bool champ_en_repos = false;
};

// A key press dropped because a screen reader may have acted on it (see above): its key and
// the modifiers held with it, so that the user is told which key to press again.
struct ToucheEcartee {
  int code = 0;
  bool ctrl = false;
  bool maj = false;
  bool alt = false;
  bool super = false;
  friend bool operator==(const ToucheEcartee&, const ToucheEcartee&) = default;
};

// One frame's share: the key changes and the characters in their order.
struct TrameEntrees {
  std::vector<std::pair<int, bool>> touches;  // code, pressed
  std::vector<char32_t> caracteres;
  // The share stopped before something typed for the focused field at rest: the field must take
  // the keyboard before it.
  bool attend_champ = false;
  // Uncertain key presses dropped that would have acted (see above): the user is told why.
  std::vector<ToucheEcartee> ecartees;
  bool vide() const { return touches.empty() && caracteres.empty(); }
};

class FileEntrees {
 public:
  // A key pressed or released, with its fate once the screen readers had their turn: an
  // uncertain one (`SortTouche::Incertaine`) is pressed only where it types or edits a field,
  // one set aside (`SortTouche::Ecartee`) never; the release of a key a reader kept
  // (`SortTouche::Lecteur`) is given as any release, the press never. A code out of range is
  // ignored.
  void touche(int code, NatureTouche nature, bool appuyee, SortTouche sort = SortTouche::Programme);
  void caractere(char32_t c);
  void bouton(int bouton, bool appuye);
  // The pointer, in the window's coordinates. Positions in a row keep only the last.
  void position(float x, float y);

  // Drops what waits that would act or type: key presses (a modifier's aside, which does nothing
  // by itself and may still be held), characters and button presses. Releases and pointer moves
  // stay, so that no key or button stays down.
  void ecarter_appuis();
  // Takes the next frame's share and brings `etat()` to what it gives.
  TrameEntrees prendre_trame(const ReglesTrame& regles = {});
  const EtatEntrees& etat() const { return etat_; }
  // Nothing waits for a frame.
  bool vide() const { return file_.empty(); }
  std::size_t taille() const { return file_.size(); }

 private:
  struct Evenement {
    enum class Genre : uint8_t { Touche, Caractere, Bouton, Position };
    Genre genre;
    bool appuye = false;
    NatureTouche nature = NatureTouche::Commande;
    SortTouche sort = SortTouche::Programme;
    int code = 0;  // key or button
    char32_t caractere = 0;
    float x = 0.f;
    float y = 0.f;
  };

  std::deque<Evenement> file_;
  EtatEntrees etat_;
};

// Shortcuts follow the letter printed on the key, not its place: the window system numbers keys
// by their place on a US keyboard (the key right of Tab is Q), and on an AZERTY keyboard that
// key is A. A key of the main block gets the code of the character its current layout gives
// (a letter, a digit or a punctuation sign the block has a key for: AZERTY's M, where the US
// semicolon is, gets M, and its "," where the US M is gets the comma); any other key keeps its
// code (AZERTY's "é" stays the 2). The code given at a key's press is given at its release too,
// whatever the layout became meanwhile, so that no key stays down.
class TraducteurTouches {
 public:
  // The character the current layout gives a key (its name), or nothing: GLFW's
  // glfwGetKeyName(code, scancode) in the window.
  using Nommer = std::function<const char*(int code, int scancode)>;
  explicit TraducteurTouches(Nommer nommer) : nommer_(std::move(nommer)) {}

  int appui(int code, int scancode);
  int relachement(int code, int scancode);
  // The key was given to the program pressed and not released yet.
  bool appuyee(int code, int scancode) const;

 private:
  Nommer nommer_;
  std::unordered_map<int, int> appuyees_;  // by scancode (or by code without one)
};

// The code of a key of place `code` whose layout names it `nom` (UTF-8, absent for keys without
// a character): the rule of `TraducteurTouches`.
int touche_par_lettre(int code, const char* nom);
