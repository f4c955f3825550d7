/*
 * Feeds the queued window events to the toolkit one frame's share at a time, and tells the user
 * which key presses were dropped on the way. `appliquer_entrees_trame` reads the kit's focus
 * state, takes from the queue what that focus allows, then writes keys, modifiers, buttons,
 * pointer and characters into `io`. The names of the dropped keys gather in one list of this unit
 * until `prendre_touches_ecartees` empties it, and `message_touches_ecartees` turns them into a
 * sentence that `avis_des_lecteurs` can recognise later. The toolkit finds its named keys only
 * once its key map holds GLFW codes.
 */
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
    // Decided before the ranges below: its code lies between `GLFW_KEY_KP_0` and
    // `GLFW_KEY_KP_EQUAL`, so it would otherwise pass for a character.
    case GLFW_KEY_KP_ENTER: return NatureTouche::Commande;
    // Keys that change a text or move the cursor along its line; the up and down arrows are not
    // among them and end as commands.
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
  // What is left acts as a command: Enter, Tab, Escape, the function keys, and also a key GLFW
  // does not know (-1).
  return NatureTouche::Commande;
}

// The modifiers come first in a fixed order, whatever order they were pressed in, so the same
// combination has one name.
std::string nom_touche(const ToucheEcartee& touche) {
  std::string nom;
  if (touche.ctrl) nom += "Ctrl+";
  if (touche.alt) nom += "Alt+";
  if (touche.maj) nom += "Maj+";
  if (touche.super) nom += "Super+";
  const int c = touche.code;
  // The keypad's keys are named as on the keypad, then where they are.
  static constexpr const char* PAVE[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "/", "*", "-", "+", "Entrée", "="};
  // GLFW numbers these 17 keys in a row, in the order of `PAVE`: the keypad's Enter is 335 - 320 =
  // 15, which gives "Entrée du pavé numérique".
  if (c >= GLFW_KEY_KP_0 && c <= GLFW_KEY_KP_EQUAL) return nom + PAVE[c - GLFW_KEY_KP_0] + " du pavé numérique";
  // F12 is 301 and F1 is 290: 301 - 290 + 1 gives "F12".
  if (c >= GLFW_KEY_F1 && c <= GLFW_KEY_F25) return nom + "F" + std::to_string(c - GLFW_KEY_F1 + 1);
  switch (c) {
    case GLFW_KEY_SPACE: return nom + "Espace";
    case GLFW_KEY_ENTER: return nom + "Entrée";
    case GLFW_KEY_ESCAPE: return nom + "Échap";
    case GLFW_KEY_TAB: return nom + "Tab";
    case GLFW_KEY_BACKSPACE: return nom + "Retour arrière";
    case GLFW_KEY_INSERT: return nom + "Inser";
    case GLFW_KEY_DELETE: return nom + "Suppr";
    case GLFW_KEY_UP: return nom + "Flèche haut";
    case GLFW_KEY_DOWN: return nom + "Flèche bas";
    case GLFW_KEY_LEFT: return nom + "Flèche gauche";
    case GLFW_KEY_RIGHT: return nom + "Flèche droite";
    case GLFW_KEY_PAGE_UP: return nom + "Page précédente";
    case GLFW_KEY_PAGE_DOWN: return nom + "Page suivante";
    case GLFW_KEY_HOME: return nom + "Origine";
    case GLFW_KEY_END: return nom + "Fin";
    case GLFW_KEY_CAPS_LOCK: return nom + "Verr. maj.";
    case GLFW_KEY_NUM_LOCK: return nom + "Verr. num.";
    case GLFW_KEY_SCROLL_LOCK: return nom + "Arrêt défil.";
    case GLFW_KEY_PRINT_SCREEN: return nom + "Impr. écran";
    case GLFW_KEY_PAUSE: return nom + "Pause";
    case GLFW_KEY_MENU: return nom + "Menu";
    default: break;
  }
  // The main block's keys are numbered by the character their layout gives them (a letter as
  // on its key).
  if (c > GLFW_KEY_SPACE && c < 127) return nom + static_cast<char>(c);
  // Codes outside the tables keep their modifiers, as in "Ctrl+autre touche".
  return nom + "autre touche";
}

namespace {

std::vector<std::string> g_touches_ecartees;

// Shared by the message and by the test that recognises it: the count and the names vary, only
// this ending is fixed.
constexpr std::string_view SUITE_TOUCHES_ECARTEES =
    ") : le lecteur d'écran a tardé à répondre et a pu s'en servir lui-même. Appuyez de nouveau si besoin.";

}  // namespace

// The exchange leaves an empty list behind, so each name is handed over once.
std::vector<std::string> prendre_touches_ecartees() { return std::exchange(g_touches_ecartees, {}); }

std::string message_touches_ecartees(const std::vector<std::string>& noms) {
  if (noms.empty()) return {};
  std::string texte = noms.size() == 1 ? "Touche ignorée (" : std::to_string(noms.size()) + " touches ignorées (";
  for (std::size_t i = 0; i < noms.size(); ++i) texte += (i > 0 ? ", " : "") + noms[i];
  return texte.append(SUITE_TOUCHES_ECARTEES);
}

// The slow-reader notice can follow the one on dropped keys in the same text, so its ending is
// what counts; the other notice must be the whole text.
bool avis_des_lecteurs(std::string_view texte) {
  return texte == MESSAGE_LECTEUR_REVENU || texte.ends_with(MESSAGE_LECTEUR_LENT) ||
         texte.ends_with(SUITE_TOUCHES_ECARTEES);
}

bool appliquer_entrees_trame(FileEntrees& file, ImGuiIO& io) {
  const FocusEntreeTrame focus = focus_entree_trame();
  TrameEntrees trame;
  if (focus.ecartee) file.ecarter_appuis();
  // Measured after the drop above, so that dropped presses do not count as input taken. With 3
  // events queued and all 3 taken, the queue is empty but 0 differs from 3, and one more frame is
  // asked.
  const std::size_t en_file = file.taille();
  // Otherwise `trame` stays empty: the events keep their place in the queue and the loops below
  // write nothing.
  if (!focus.deplacement && !focus.retenue) {
    trame = file.prendre_trame(ReglesTrame{focus.saisie, focus.champ_en_repos});
    if (trame.attend_champ) reprendre_champ_focalise();
    for (const ToucheEcartee& t : trame.ecartees) g_touches_ecartees.push_back(nom_touche(t));
  }
  const EtatEntrees& etat = file.etat();
  // Only the keys that changed: a key the program consumed in an earlier frame (Ctrl+S) stays
  // released for the toolkit until it is pressed again.
  for (const auto& [code, appuyee] : trame.touches) io.KeysDown[code] = appuyee;
  // Modifiers and buttons are written whole in every frame, even one that took no event, unlike
  // the keys, of which only changes are written.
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
  return !file.vide() || focus.deplacement || focus.retenue || file.taille() != en_file;
}

// The toolkit looks up its named keys in `KeysDown` through this map, and
// `appliquer_entrees_trame` fills `KeysDown` by GLFW code: both must use the same numbering, set
// before the first frame.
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
  // The letters the toolkit's text fields use in their shortcuts: select all, copy, paste, cut,
  // redo and undo.
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}
