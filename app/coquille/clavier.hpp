#pragma once
// The window's keyboard and pointer given to the toolkit: the events queued by the window
// (app/plateforme/entrees.hpp) reach the toolkit's input state one frame's share at a time,
// through one function that the real window and the headless test harness both call.
#include <string>

#include "app/plateforme/entrees.hpp"

struct ImGuiIO;

// What a key of the window system (a GLFW key code) does, for the order of the queue.
NatureTouche nature_touche(int code);

// Before the toolkit's frame begins: takes the next frame's share of `file`, by the rules of the
// focus as the kit tells it (app/kit/clavier.hpp), and writes it into `io`: the keys that
// changed, the modifiers, the buttons, the pointer's last position (when one is known) and the
// characters in their order. While a focus move is in flight the frame gets nothing new; before
// what is typed for a focused field at rest, the field takes the keyboard. Returns whether the
// next frame must be drawn at once: events are left, the focus has not arrived yet, or this frame
// took input (its effect shows a frame later).
bool appliquer_entrees_trame(FileEntrees& file, ImGuiIO& io);

// The key presses the frames dropped since the last call because a screen reader may have acted
// on them (their fate uncertain, app/plateforme/touches_registre.hpp) and they would have acted
// here too; the frame loop tells the user in the message bar.
int prendre_touches_ecartees();
// What the message bar says then.
inline constexpr const char* MESSAGE_TOUCHE_ECARTEE =
    "Touche ignorée : le lecteur d'écran a tardé à répondre et a pu s'en servir lui-même. Appuyez de nouveau si "
    "besoin.";
// What it says for the `nombre` keys dropped while its message stays shown: the count changes
// the text, so that each key dropped shows and is told to readers anew ("2 touches ignorées : …").
std::string message_touches_ecartees(int nombre);

// The toolkit's names of the keys it reads given the window system's codes, as the window's
// backend gives them: for a toolkit context without a window (tests, benchmarks).
void associer_touches_glfw(ImGuiIO& io);
