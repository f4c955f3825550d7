#pragma once
// The window's keyboard and pointer given to the toolkit: the events queued by the window
// (app/plateforme/entrees.hpp) reach the toolkit's input state one frame's share at a time,
// through one function that the real window and the headless test harness both call.
#include <string>
#include <string_view>
#include <vector>

#include "app/plateforme/entrees.hpp"

struct ImGuiIO;

// What a key of the window system (a GLFW key code) does, for the order of the queue.
NatureTouche nature_touche(int code);

// Before the toolkit's frame begins: takes the next frame's share of `file`, by the rules of the
// focus as the kit tells it (app/kit/clavier.hpp), and writes it into `io`: the keys that
// changed, the modifiers, the buttons, the pointer's last position (when one is known) and the
// characters in their order. While a focus move is in flight, or work that nothing may interrupt
// is pending (`retenir_entrees`), the frame gets nothing new; what waits for a screen that went
// with such work is dropped (`ecarter_entrees`); before
// what is typed for a focused field at rest, the field takes the keyboard. Returns whether the
// next frame must be drawn at once: events are left, the focus has not arrived yet, or this frame
// took input (its effect shows a frame later).
bool appliquer_entrees_trame(FileEntrees& file, ImGuiIO& io);

// The name the user knows a key by, with the modifiers held with it ("Entrée", "Entrée du pavé
// numérique", "Flèche bas", "Ctrl+S", "Maj+Tab").
std::string nom_touche(const ToucheEcartee& touche);
// The key presses the frames dropped since the last call because a screen reader may have acted
// on them (their fate uncertain, app/plateforme/touches_registre.hpp) and they would have acted
// here too, by their names in their order; the frame loop tells the user in the message bar.
std::vector<std::string> prendre_touches_ecartees();
// What the message bar says for the keys dropped in one stall (one late answer of the
// accessibility registry; a new stall has a message of its own), naming them so that the user
// knows what to press again: "Touche ignorée (Entrée) : le lecteur d'écran a tardé à répondre et
// a pu s'en servir lui-même. Appuyez de nouveau si besoin.", "2 touches ignorées (Entrée,
// Espace) : …". Empty without a key.
std::string message_touches_ecartees(const std::vector<std::string>& noms);
// What it says, once until the keys go to the reader again, when they go straight to the
// program because the reader was too slow (after the message of a key dropped, when there is
// one): the reader's own commands still go to it alone.
inline constexpr const char* MESSAGE_LECTEUR_LENT =
    "Lecteur d'écran trop lent : les touches vont pour l'instant directement au programme ; les commandes du "
    "lecteur lui restent.";
// What it says once the keys go to the reader first again.
inline constexpr const char* MESSAGE_LECTEUR_REVENU =
    "Lecteur d'écran de nouveau à l'écoute : les touches lui sont d'abord transmises.";
// Whether a message is one of these notices of the readers (keys dropped, readers passed by or
// heard again), which the next of them may replace (app/coquille/boucle.hpp).
bool avis_des_lecteurs(std::string_view texte);

// The toolkit's names of the keys it reads given the window system's codes, as the window's
// backend gives them: for a toolkit context without a window (tests, benchmarks).
void associer_touches_glfw(ImGuiIO& io);
