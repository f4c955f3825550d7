#include "app/coquille/clavier.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <string>
#include <utility>

#include "app/kit/clavier.hpp"

NatureTouche nature_touche(int code) {
  switch (code) {
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL: return NatureTouche::Ctrl;
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT: return NatureTouche::Maj;
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT: return NatureTouche::Alt;
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: return NatureTouche::Super;
    case GLFW_KEY_KP_ENTER: return NatureTouche::Commande;
    case GLFW_KEY_BACKSPACE:
    case GLFW_KEY_DELETE:
    case GLFW_KEY_LEFT:
    case GLFW_KEY_RIGHT:
    case GLFW_KEY_HOME:
    case GLFW_KEY_END: return NatureTouche::Edition;
    default: break;
  }
  // The printable keys and the keypad's digits and signs.
  if ((code >= GLFW_KEY_SPACE && code <= GLFW_KEY_WORLD_2) || (code >= GLFW_KEY_KP_0 && code <= GLFW_KEY_KP_EQUAL))
    return NatureTouche::Caractere;
  return NatureTouche::Commande;
}

namespace {

int g_touches_ecartees = 0;

}  // namespace

int prendre_touches_ecartees() { return std::exchange(g_touches_ecartees, 0); }

std::string message_touches_ecartees(int nombre) {
  if (nombre <= 1) return MESSAGE_TOUCHE_ECARTEE;
  return std::to_string(nombre) +
         " touches ignorées : le lecteur d'écran a tardé à répondre et a pu s'en servir lui-même. Appuyez de nouveau "
         "si besoin.";
}

bool appliquer_entrees_trame(FileEntrees& file, ImGuiIO& io) {
  const FocusEntreeTrame focus = focus_entree_trame();
  TrameEntrees trame;
  const std::size_t en_file = file.taille();
  if (!focus.deplacement) {
    trame = file.prendre_trame(ReglesTrame{focus.saisie, focus.champ_en_repos});
    if (trame.attend_champ) reprendre_champ_focalise();
    g_touches_ecartees += trame.ecartees;
  }
  const EtatEntrees& etat = file.etat();
  // Only the keys that changed: a key the program consumed in an earlier frame (Ctrl+S) stays
  // released for the toolkit until it is pressed again.
  for (const auto& [code, appuyee] : trame.touches) io.KeysDown[code] = appuyee;
  io.KeyCtrl = etat.ctrl();
  io.KeyShift = etat.maj();
  io.KeyAlt = etat.alt();
#ifdef _WIN32
  io.KeySuper = false;  // the Windows key belongs to the system
#else
  io.KeySuper = etat.super();
#endif
  for (int b = 0; b < NOMBRE_BOUTONS; ++b) io.MouseDown[b] = etat.boutons[static_cast<std::size_t>(b)];
  if (etat.position) io.MousePos = ImVec2(etat.position->first, etat.position->second);
  for (const char32_t c : trame.caracteres) io.AddInputCharacter(static_cast<unsigned int>(c));
  // The toolkit shows an input's effect (a hover, a window that opens) a frame after it: a frame
  // that took input asks for the next, also when what it took waited for the focus.
  return !file.vide() || focus.deplacement || file.taille() != en_file;
}

void associer_touches_glfw(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
  io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
  io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
  io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
  io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
  io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}
