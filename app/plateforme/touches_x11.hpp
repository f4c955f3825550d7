#pragma once
// Linux (X11): a key of the window as screen readers are told of it (app/plateforme/
// touches_registre.hpp): the keysym its layout gives it with the modifiers of the moment, the
// character it types or the keysym's name, as a toolkit reports a key event.
#include <cstdint>
#include <optional>
#include <string>

#include "app/plateforme/touches_registre.hpp"

// Modifier masks of the X protocol (and of ATK's key events).
namespace masque_x {
inline constexpr unsigned Maj = 1u << 0;
inline constexpr unsigned Verrou = 1u << 1;  // Caps Lock
inline constexpr unsigned Ctrl = 1u << 2;
inline constexpr unsigned Alt = 1u << 3;      // Mod1
inline constexpr unsigned VerrNum = 1u << 4;  // Mod2: Num Lock
inline constexpr unsigned Super = 1u << 6;    // Mod4
inline constexpr unsigned AltGr = 1u << 7;    // Mod5: the third level
}  // namespace masque_x

// A key of the GLFW window on X11: `scancode` is the X keycode, `mods` GLFW's modifiers before
// the event. The layout's group and what GLFW does not report (the locks, the third level) are
// read from the server. Nothing when the window system is not X11.
std::optional<ToucheLecteur> touche_lecteur_glfw(int scancode, int mods, bool appui);

// The text a reader is given for a keysym: its character when it types a visible one (or any
// key with Ctrl held), else its name ("Tab", "BackSpace", "space").
std::string texte_touche_lecteur(unsigned keysym, unsigned etat);
