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
//   - Escape closes an open drop-down list, or answers a modal window as its cancel button, or
//     does nothing: the toolkit's field would put back the text it had when its edit began, and
//     its navigation would take the focus away; a field keeps its text and the keyboard.
//   - While a modal window is drawn (a confirmation, the change of code, the lock screen), the
//     focus stays inside it; it takes the focus on its first control when it appears, and when it
//     goes the focus returns to the control that was focused before it.
//   - A new screen in the central area puts the focus on its first control (or first field).
//     When a click opened it (or a form), the focus is there without its ring, and the first Tab
//     shows it there rather than going past it.
//   - A group of controls is one stop of Tab where its first member is drawn (a table whose
//     cells take the focus, with every control drawn in it: a row's link, buttons, boxes and
//     lists, in view or not; the entries of the navigation, a group of radio buttons), entered on
//     its focused member, else its chosen one, else its first; the arrows move inside it, never
//     out of a table (in a table they are the kit's: Up and Down keep the column and the control
//     of the cell; in a group of radio buttons they choose).
//   - After a click on no control (a table's header, the text of a cell), Tab goes on from the
//     point clicked.
//   - After an action the focus lands in what it opened, and back on the control that opened it
//     when that closes (below, "Where the focus goes after an action").
//   - PageUp and PageDown scroll the screen's area a page wherever the focus is in it.
//   - Home and End (with Ctrl or not) outside a table and a field go to the first and the last
//     control of the page (the area that scrolls around the focus), the page at that edge: a page
//     that draws only what is in view is scrolled on until its end is drawn, and the focus lands
//     on a control whole in view (or, none there, on the page's first or last control where it
//     lies, the page kept at its edge). Ctrl+Home on a table's first row and Ctrl+End on its last
//     do the same.
// The focused control shows its focus ring while the keyboard is in use: the toolkit's ring, two
// points thick in its colour (`ImGuiCol_NavHighlight`), on every kind of control (the kit draws
// it where the toolkit draws a thinner one: a line to choose, a table's cell, a section header).
// A field that takes what is typed shows it whatever was used last (the kit draws it when the
// toolkit does not): its caret says where typing goes, the ring that it has the focus.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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
// Once the frame is drawn, before its focus moves: when the screen is new and the control that
// had the focus went with the screen before (an action in it opened this one), the id of the
// screen's region for readers (`ImHashStr` of its identity), else 0. Readers are given that
// region as the focus for a moment (`DUREE_ANNONCE_ECRAN`, the frames drawn meanwhile), so that
// they say which screen the user is on before the control that took the keyboard's focus:
// through the navigation they say it anyway, the navigation's entry staying there, but a control
// gone with its screen leaves them nothing to say it from. What is typed meanwhile goes to that
// control all the same. The moment outlasts a busy reader's delay: a reader takes events from
// its queue some time after they are sent, and one that finds a newer focus already waiting
// skips the older (Orca does, and then never says the screen); at 0.3 s that happened under load.
// A key that moves the focus ends the moment at once.
ImGuiID ecran_a_annoncer();
inline constexpr double DUREE_ANNONCE_ECRAN = 1.0;
// The seconds left before readers are given the control with the focus after a screen's region
// (a frame must be drawn then), or a negative number.
double attente_annonce_ecran();

// A move of Tab waits for a frame: the window it goes through was scrolled to draw what comes
// next, or put back where it stood once that showed nothing new (or a screen closed gives the
// focus back to a row of a long list, scrolled to it, or Home and End wait for the page at its
// edge). The frame loop draws that frame at once.
bool tab_en_attente();

// The current window is a modal window for this frame (called just after its Begin, before its
// contents): Tab stays inside it, and it takes the focus when it appears. The focus before it is
// kept, and given back the first frame without it. `fond`: the window under it that dims the page,
// when it has one; what the page draws at the frame's end stays under it (infobulles.hpp).
void fenetre_modale_clavier(ImGuiWindow* fond = nullptr);
// A modal window (a question, the lock screen) was drawn in this frame or the last: a field that
// lost the keyboard now lost it to that window, not to the user, and keeps its typing as it was
// (app/kit/saisie.hpp) for when the window goes.
bool modale_tient_le_clavier();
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

// ---- Where the focus goes after an action ------------------------------------------------
//
// An action that opens something puts the focus in what it opened, in view (the page scrolled
// to it), with its ring while the keyboard is in use; one that closes it gives the focus back to
// the control that opened it. A screen says so with plain requests:
//
//   if (bouton_principal("Nouveau bilan").clique) { etat.formulaire = …; focaliser_zone("bilan"); }
//   …
//   { ZoneClavier zone("bilan"); carte("Nouveau bilan", …); }   // drawn from the next frame on
//
// Besides, the kit keeps the focus where an action leaves it: a pressed control that is drawn
// again keeps it (also in another window, such as a tab whose page keeps a scroll position of
// its own); one that went with what it did (a button replaced by another, a row removed) leaves
// it to the control drawn in its place, and one of another panel than the screen (the message
// bar's "Fermer") gives it back to the control it came into that panel from, the page where it
// is. A screen an action opened (a person's card from a row of
// the list, a prescriber's page, a programme's page from its card's button; `zone_ecran` tells
// the screens apart) gives it back, when the screen closes however, to the control that opened
// it: a table's row found again by its own control (its link, drawn under its record's identity)
// wherever the row is drawn now, a long list scrolled to where the row was when it is not drawn,
// the row drawn in its place when it is gone.

// A region of a screen that an action opens (a form, a card, a line of fields): the controls
// drawn while the object lives belong to it. `nom` names it on its screen.
class ZoneClavier {
 public:
  explicit ZoneClavier(std::string_view nom);
  ~ZoneClavier();
  ZoneClavier(const ZoneClavier&) = delete;
  ZoneClavier& operator=(const ZoneClavier&) = delete;

 private:
  ImGuiID nom_;
  std::size_t debut_;
};
// The focus to the first control of the zone `nom` at the end of the first frame that draws it,
// this one or one of the next few; then, when the zone closes with the focus in it, back to the
// control that had the focus at this request (the control that opened it).
void focaliser_zone(std::string_view nom);
// The first control the zone `nom` drew in the last frame (0: it drew none).
ImGuiID premier_controle_zone(std::string_view nom);
// The same as `focaliser_controle`, the control brought into view: the focus stays where the
// user works after an action (the chooser of an enrolment, to enrol the next one).
void focaliser_controle_en_vue(ImGuiID id);

// A save refused for a field: the focus to the first field drawn refused (in page order: the
// order drawn), in view, at the end of the first frame after this one that draws one, within a
// few. A form names its fields at fault by drawing them refused (`refuser_champ_suivant`; a date
// or a number that does not read is refused by its field), and asks for this as it refuses:
// readers then hear the field with its error, as when they reach it.
void focaliser_champ_refuse();
// The toolkit's last item is drawn refused in this frame: a control that says its error itself
// (a drop-down list whose refusal shows beside it) named so by its form. The fields refused with
// `refuser_champ_suivant` (text, date and code fields) and the dates and numbers that do not read
// are noted by themselves.
void noter_champ_refuse();
// A refusal's message shown now (under its form, in the message bar) that readers are to hear
// from its field: the focus is on its way from another control to a field drawn refused in this
// frame with that error (`focaliser_champ_refuse`, or a zone asked for whose first control it
// is). Told as a notification too, the error would be said twice: the message is then shown as
// plain text. Once so, a message stays so while it is shown frame after frame.
bool refus_dit_par_son_champ(std::string_view message);
// The field `champ` has the focus and is drawn in this frame refused with `message` itself as its
// error: readers hear it from the field (its new description), and a notification of the same
// words would say it twice.
bool refus_dit_par_le_champ_focalise(ImGuiID champ, std::string_view message);

// The item just drawn, when it has the keyboard's focus, shows its ring even when the pointer was
// used last: a field the keyboard is expected in (the lock screen's code).
void montrer_anneau();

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
  // The focused control is a text field that does not take what is typed (Return ended its
  // edit, the focus came back to it): what is typed next, or an editing key, makes it
  // take the keyboard.
  bool champ_en_repos = false;
  // Work that nothing may interrupt is pending (`retenir_entrees`): the next frame gets no input
  // and no reader's request.
  bool retenue = false;
  // What waits in the window's queue was meant for a screen that went with the work done in the
  // last frame (`ecarter_entrees`): its presses and characters are dropped.
  bool ecartee = false;
};
// Between two frames, before the frame's input is given to the toolkit.
FocusEntreeTrame focus_entree_trame();
// Between two frames: the focused field at rest takes the keyboard in the next frame, its caret
// where it was, before what is typed for it (which the caller keeps for the frame after).
void reprendre_champ_focalise();
// Called in a frame after which work that nothing may interrupt is pending (a code checked at
// the start of a coming frame, which holds the window meanwhile; the screen shows it under way,
// its controls disabled): the next frame takes no input. What is typed meanwhile waits in the
// window's queue, whole and in its order, and acts once the work is done, on the screen as the
// work left it: after a refused code, in the code field that still has the focus. Given to the
// frames of a disabled screen, it would go nowhere (a disabled field takes nothing).
void retenir_entrees();
// Called in the frame of such work when it took away the screen that waited on it (a code
// accepted: the dossier opened, unlocked): what was typed meanwhile was meant for its code field,
// gone with the code; the presses and characters waiting in the window's queue are dropped before
// the next frame (a code typed again must not land in a field of the dossier, in clear).
void ecarter_entrees();

// ---- Inside the kit -----------------------------------------------------------------------

namespace kit_interne {

// Every control calls this right after its toolkit item (the toolkit's last item is the
// control): the control joins the Tab order. Returns true when Enter activated it this frame
// (never for a text field, where Enter is typing's end). A text field that takes what is typed
// gets its ring here when the toolkit drew none (the pointer or nothing used last).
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
// The thickness of every focus ring, in points: the toolkit's own.
inline constexpr float EPAISSEUR_ANNEAU = 2.f;
// The space every focus ring leaves between itself and its control's text, in points (a text's
// last letter may reach a little past its advance, the letters being drawn closer than the
// font's spacing).
inline constexpr float ECART_ANNEAU_TEXTE = 4.f;
// The outer edge of the ring around a control whose frame, as it shows, is `cadre`: two points
// of space around it as the toolkit's own ring leaves, and `ECART_ANNEAU_TEXTE` around the text
// it shows (`texte`: a frame that hugs its text, as a link's or a check box's with its label).
ImRect bord_anneau(const ImRect& cadre, const std::optional<ImRect>& texte);
// The outer edge of a table cell's ring, from the row's top and bottom and the left and right
// of the cell's text: the middle of its line on the row's edges (a ring leaves as much room to
// the text of the rows beside it as to its own), `ECART_ANNEAU_TEXTE` to the left and right of
// the text, in the spacing between the columns.
ImRect bord_anneau_cellule(float haut, float bas, float texte_gauche, float texte_droite);
// The focus ring of the control `id` just drawn in the current window, whose frame is `cadre`
// (corners rounded by `arrondi`), showing `texte` (see `bord_anneau`), when it has the focus and
// the keyboard is in use, or it is a field that takes what is typed. It may reach past what the
// window shows, as the toolkit's.
void dessiner_anneau(ImGuiID id, const ImRect& cadre, float arrondi, const std::optional<ImRect>& texte = {});
// The same for the cell `id` of the table `t` being drawn, whose row spans `rangee`: along the
// row's edges and around the cell's text (`bord_anneau_cellule`), never past the table's
// columns in view by more than its own room.
void dessiner_anneau_cellule(ImGuiID id, const ImGuiTable& t, const ImRect& rangee);
// Colours pushed for the toolkit's widget drawn in its scope, so that it draws no ring of its own
// (a thinner one than the kit's): the kit draws it after (`dessiner_anneau`).
class SansAnneauDuToolkit {
 public:
  SansAnneauDuToolkit() { ImGui::PushStyleColor(ImGuiCol_NavHighlight, IM_COL32(0, 0, 0, 0)); }
  ~SansAnneauDuToolkit() { ImGui::PopStyleColor(); }
  SansAnneauDuToolkit(const SansAnneauDuToolkit&) = delete;
  SansAnneauDuToolkit& operator=(const SansAnneauDuToolkit&) = delete;
};

// A control of a group whose entry is its chosen member (`choisi`): Tab enters the group on the
// control that has the focus, else on the chosen one, else on the first (the current entry of
// the navigation, the selected button of a group of radio buttons). With `fleches`, the arrows
// are the kit's in the group (radio buttons: Left and Up choose the previous button, Right and
// Down the next, around at the ends): true when the arrows or Enter chose this control in this
// frame. The toolkit's last item is the control.
bool controle_de_groupe(ImGuiID groupe, bool choisi, bool fleches);
// The toolkit's last item (a control already in the Tab order: a check box, a radio button) is a
// choice, which Return or Space changes: a screen just opened gives its focus past it.
void noter_choix_clavier();
// The toolkit's last item (a control already in the Tab order) joins the group `groupe`: the
// link that opens a row of a table whose cells take the focus is one with them.
// A control of the group of a table, drawn in it, has its place there (its row among all the
// table's rows, its column): Home, End, PageUp and PageDown (with Ctrl or not) move the focus
// by places, scrolling in a row out of view, and Tab comes back into the table where it left it
// (tableaux.hpp).
void rejoindre_groupe(ImGuiID groupe);
// The table of records `tableau`, whose cells took the focus when it was last drawn (or never
// drawn yet), is not drawn in this frame (out of view, its area skipped): it is one stop of Tab all
// the same, where it lies, and Tab there brings its row `ligne` (`rect`, in the current window:
// its first row of data) into view and lands where the table was left, or on that row.
void tableau_hors_vue(ImGuiID tableau, int ligne, const ImRect& rect);
// The part `rect` of the current window is left undrawn in this frame (rows of a long list out of
// view, stood for by blank space): controls may lie there that the keyboard does not know of, so
// Tab past the last control drawn on that side, or toward a control drawn beyond the part (a
// capped list's link under its rows out of view, the next list), scrolls the window to draw them.
// Where nothing is left undrawn on that side (nor an area the toolkit skips out of view), Tab goes
// on at once, the page staying where it is.
void noter_non_dessine(const ImRect& rect);
// The rectangles of the controls drawn in this frame, each cut to what its window shows, with the
// panel (root window) it is in: a hover text shown on the keyboard's focus covers none of them.
std::vector<std::pair<ImRect, ImGuiWindow*>> rectangles_des_controles();
// What holds over the panel `panneau` (a root window) in this frame: the lowest, in front of it, of
// the windows that take the keyboard over what lies under them (a modal window's backdrop, the
// modal window, an open drop-down list, one opened from `panneau` included), `panneau` itself
// excepted; none when nothing does. What the frame's end draws for a control of `panneau` (its
// red line, its hover text) goes under it.
ImGuiWindow* question_devant(const ImGuiWindow* panneau);

}  // namespace kit_interne
