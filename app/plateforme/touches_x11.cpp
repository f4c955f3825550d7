/*
 * Builds the key record a screen reader receives from a GLFW key event on X11. The event's
 * modifiers are joined with the locks, third level and layout group held by the server, the
 * resulting state selects the keysym, and the keysym gives either its character or its name.
 * Nothing is kept between calls, so each event queries the server again.
 */
#include "app/plateforme/touches_x11.hpp"

#ifndef _WIN32

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cwctype>

namespace {

// The first character of a UTF-8 text, or 0.
char32_t premier_caractere(const char* t) {
  const auto o = [&](int i) { return static_cast<unsigned char>(t[i]); };
  if (o(0) < 0x80) return o(0);
  // For "é", bytes C3 A9, 0xC3 & 0x1F gives 3, shifted to 0xC0, and 0xA9 & 0x3F gives 0x29:
  // together 0xE9.
  if ((o(0) & 0xE0) == 0xC0) return (char32_t{o(0)} & 0x1F) << 6 | (o(1) & 0x3F);
  if ((o(0) & 0xF0) == 0xE0) return (char32_t{o(0)} & 0x0F) << 12 | (char32_t{o(1)} & 0x3F) << 6 | (o(2) & 0x3F);
  return (char32_t{o(0)} & 0x07) << 18 | (char32_t{o(1)} & 0x3F) << 12 | (char32_t{o(2)} & 0x3F) << 6 | (o(3) & 0x3F);
}

}  // namespace

std::string texte_touche_lecteur(unsigned keysym, unsigned etat) {
  char texte[16] = {};
  const int n = xkb_keysym_to_utf8(keysym, texte, sizeof texte);
  // The count includes the final NUL, so 1 means an empty text; zero or less means no character or
  // too small a buffer.
  if (n > 1) {
    const char32_t c = premier_caractere(texte);
    // Visible: neither a control character nor a blank.
    const bool visible = c > 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !std::iswspace(static_cast<wint_t>(c));
    if (visible || (etat & masque_x::Ctrl) != 0) return texte;
  }
  char nom[64] = {};
  if (xkb_keysym_get_name(keysym, nom, sizeof nom) > 0) return nom;
  return {};
}

std::optional<ToucheLecteur> touche_lecteur_glfw(int scancode, int mods, bool appui) {
  Display* d = glfwGetX11Display();
  // A KeyCode is one byte: without this bound, the cast below would turn 256 into 0.
  if (d == nullptr || scancode <= 0 || scancode > 255) return std::nullopt;
  unsigned etat = 0;
  if (mods & GLFW_MOD_SHIFT) etat |= masque_x::Maj;
  if (mods & GLFW_MOD_CONTROL) etat |= masque_x::Ctrl;
  if (mods & GLFW_MOD_ALT) etat |= masque_x::Alt;
  if (mods & GLFW_MOD_SUPER) etat |= masque_x::Super;
  XkbStateRec serveur{};
  unsigned groupe = 0;
  if (XkbGetState(d, XkbUseCoreKbd, &serveur) == Success) {
    groupe = serveur.group;
    // What the window system does not report with its keys: the locks and the third level.
    etat |= serveur.mods & (masque_x::Verrou | masque_x::VerrNum | masque_x::AltGr);
  }
  KeySym keysym = NoSymbol;
  unsigned utilises = 0;
  if (!XkbLookupKeySym(d, static_cast<KeyCode>(scancode), XkbBuildCoreState(etat, groupe), &utilises, &keysym))
    keysym = NoSymbol;
  ToucheLecteur t;
  t.appui = appui;
  t.etat = etat;
  t.keysym = static_cast<unsigned>(keysym);
  // A key without a keysym is still reported, with an empty text.
  t.texte = keysym == NoSymbol ? std::string() : texte_touche_lecteur(t.keysym, etat);
  t.code_materiel = static_cast<uint16_t>(scancode);
  // Milliseconds cut to 32 bits wrap to zero about every 49.7 days, so only differences between
  // close events mean anything.
  t.horodatage = static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  return t;
}

#endif  // _WIN32
