#pragma once
// The keyboard through the kit: every control reached with Tab and Shift+Tab in reading order,
// activated with Space or Enter, and the focus put where the user looks next.
//
// The toolkit's own keyboard navigation (arrows between controls, Space and Enter, Escape closing
// a drop-down list) is switched on; what it lacks is taken here, once for every control:
//   - Tab in the toolkit moves between the text fields of one window only. The kit takes Tab out
//     of the toolkit's view and moves the focus itself, at the end of the frame, through every
//     control drawn in the frame (buttons, links, entries of the navigation, tabs, check boxes,
//     radio buttons, drop-down lists, fields, selectable lines, section headers), across the
//     panels, in the order they were drawn. A text field reached so takes the keyboard, its text
//     selected as the toolkit selects it on Tab.
//   - Enter on a focused control activates it as Space does (the toolkit keeps Enter for fields).
//   - While a modal window is drawn (a confirmation, the change of code, the lock screen), the
//     focus stays inside it; it takes the focus on its first control when it appears, and when it
//     goes the focus returns to the control that was focused before it.
//   - A new screen in the central area puts the focus on its first control (or first field).
// The focused control shows the toolkit's focus ring while the keyboard is in use.
#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

// Switches the toolkit's keyboard navigation on in the current context, with what the kit adds
// at the start and the end of each of its frames (below).
void activer_navigation_clavier();

// At the start of the toolkit's new frame (the frame's input already given to the toolkit):
// takes Tab out of the toolkit's view and notes the move it asks for.
void debut_trame_clavier();
// After everything of the frame is drawn, as the toolkit ends the frame: applies the focus moves
// of the frame (a modal window that opened or closed, a new screen, Tab). Once per frame.
void fin_trame_clavier();

// Called in the central area, before the screen is drawn: `identite` names the screen (a new one
// gets the focus on its first control, or its first field when `premier_champ`).
void zone_ecran(std::string_view identite, bool premier_champ = false);

// A move of Tab waits for a frame: the window it goes through was scrolled to draw what comes
// next. The frame loop draws that frame at once.
bool tab_en_attente();

// The current window is a modal window for this frame (called just after its Begin, before its
// contents): Tab stays inside it, and it takes the focus when it appears. The focus before it is
// kept, and given back the first frame without it.
void fenetre_modale_clavier();
// Escape pressed in this frame in a modal window (no drop-down list open in it): the window
// closes as its cancel button does.
bool echap_modale();
// Enter pressed in this frame and taken by no other control of the modal window: its default
// button answers.
bool entree_modale();

// The focus to the first control of the screen at the end of this frame (after an action that
// removed the focused control, such as a form closed by its own button).
void focaliser_premier_controle();
// The focus to the control `id` at the end of this frame, when it is drawn in it: a control a
// screen reader pressed, toggled or typed into has the focus, as one clicked has, so that what
// changes in it is told.
void focaliser_controle(ImGuiID id);

// The control that has the keyboard focus after the last frame (0: none).
ImGuiID controle_focalise();

// ---- The window's queued input and the focus --------------------------------------------------

// How the focus stands between two frames, for the share of the window's queued input that the
// next frame takes (app/coquille/clavier.hpp).
struct FocusEntreeTrame {
  // A focus move asked at the end of a frame has not landed yet: a field the focus was given to
  // does not take the keyboard yet (the toolkit activates it a frame later and drops what is
  // typed in that frame), Tab goes on through a page scrolled for it, or a control was pressed
  // (what it opens, a screen, a form, a window, is drawn in the next frame and given the focus
  // at its end). The next frame then gets no input: every key acts once the focus has arrived.
  // Held a few frames at most, so that a move whose target went away never stops the keyboard.
  bool deplacement = false;
  // A text field takes what is typed.
  bool saisie = false;
  // The focused control is a text field that does not take what is typed (Return or Escape
  // ended its edit, the focus came back to it): what is typed next, or an editing key, makes it
  // take the keyboard.
  bool champ_en_repos = false;
};
// Between two frames, before the frame's input is given to the toolkit.
FocusEntreeTrame focus_entree_trame();
// Between two frames: the focused field at rest takes the keyboard in the next frame, its caret
// where it was, before what is typed for it (which the caller keeps for the frame after).
void reprendre_champ_focalise();

// ---- Inside the kit -----------------------------------------------------------------------

namespace kit_interne {

// Every control calls this right after its toolkit item (the toolkit's last item is the
// control): the control joins the Tab order. Returns true when Enter activated it this frame
// (never for a text field, where Enter is typing's end).
bool controle_clavier(bool champ_texte = false);
// The same for a control whose toolkit item is not the last one (a drop-down list whose open
// list was begun after it): its id, window and rectangle given.
// `groupe`: controls of one group (the cells of a table) are one stop of Tab, the one that has the
// focus or else the first; the arrows move between them.
void noter_controle_clavier(ImGuiID id, ImGuiWindow* fenetre, const ImRect& rect, bool champ_texte = false,
                            ImGuiID groupe = 0);
// Enter (or the keypad's) pressed in this frame on the focused control `id`, not a text field
// being edited; known from the frame's start.
bool entree_sur(ImGuiID id);

}  // namespace kit_interne
