#include "app/coquille/clavier.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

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
    default: break;
  }
  // The printable keys and the keypad's digits and signs.
  if ((code >= GLFW_KEY_SPACE && code <= GLFW_KEY_WORLD_2) || (code >= GLFW_KEY_KP_0 && code <= GLFW_KEY_KP_EQUAL))
    return NatureTouche::Caractere;
  return NatureTouche::Commande;
}

bool appliquer_entrees_trame(FileEntrees& file, ImGuiIO& io) {
  const FocusEntreeTrame focus = focus_entree_trame();
  TrameEntrees trame;
  if (!focus.deplacement) {
    trame = file.prendre_trame(ReglesTrame{focus.saisie, focus.champ_en_repos});
    if (trame.attend_champ) reprendre_champ_focalise();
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
  return !file.vide() || focus.deplacement;
}
