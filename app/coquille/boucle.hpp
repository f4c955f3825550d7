#pragma once
// The frame loop and the hooks it calls on `Appli`, in this order:
//   - `avant_affichage` at the start of every frame: the inactivity delay, a close request and the
//     end of the session asked as actions, the actions waiting served (see below), and the flag the
//     end-of-session guard reads;
//   - `mise_a_jour` right after: draws the whole window (see its steps below);
//   - `sauver_preferences` (app/coquille/prefs.hpp) every 30 seconds and when the program ends;
//   - `en_sortie` once, after the window has closed: saves unsaved changes unless quitting
//     was confirmed.
// The loop waits for input with a deadline, so an idle window costs no processor time: it
// wakes for input, for the repaint requests of the hooks (the inactivity lock asks for one at
// most every 5 seconds while a dossier is open) and for the system side of the guard.
//
// The actions that read or let go of the dossier (a save, a copy, an export, a close, the end of
// the session, a lock) and a reader's presses held for the typings under way wait in
// `Appli::actions_en_attente`, whoever asked them (a shortcut, a button pressed by the pointer,
// the keyboard or a reader, the close's question, the window, the session, the delay). They are
// served at four points of a frame (`servir_actions_en_attente`, app/coquille/actions.hpp): in
// `avant_affichage`, before the screens are drawn, right after the panels and right after the
// confirmation window (its "Enregistrer"); each time, the
// fields of the typings under way are first asked to end them (they answer as they are drawn, and
// the actions wait a frame, drawn at once), then each action is served by its rule.
//
// Once a frame, before the screens are drawn, the typings whose field was not drawn in the last
// frame (their screen gone) are swept (`balayer_saisies`, app/kit/saisie.hpp): forgotten, the
// texts of the dossier's data that did not end told as not taken with the texts the fields did
// not take, in the message bar (`annoncer_saisies_rejetees`).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/appli.hpp"

class FileEntrees;
class Hote;
class Stockage;
struct GLFWwindow;

void avant_affichage(Appli& appli, Hote& hote);

// In this order: a reader's presses held for the typings asked as an action; the lock test; the
// actions waiting served; the sweep of the typings left unseen; the work on a code; the locked
// frame alone while locked; Ctrl+S (an action); the window title; the panels (navigation, top bar,
// central panel with the current screen, message bar while a message exists); the actions the
// panels asked, served; the typed texts not taken told; the confirmation window (its
// "Enregistrer" a save asked as any); the change-of-code window; the user activity of the frame;
// the repaint request for the lock; an immediate repaint while a grid is still fitting its
// columns.
void mise_a_jour(Appli& appli, Hote& hote);

// The whole frame while locked: the close request, the title without the modified marker, one
// central panel with the lock screen (app/coquille/verrou.hpp), the unlock attempt. Nothing
// else is drawn.
void trame_verrouillee(Appli& appli, Hote& hote);

void en_sortie(Appli& appli);

// What the user is told of the screen readers in the message bar, or on the lock screen in its line
// of errors, as the message bar is hidden (app/coquille/clavier.hpp): the keys dropped in one
// stall, an error of their own, shown (with the readers passed by, when they are from then on);
// the readers passed by alone, or heard again, a notice of their state that takes the place of
// these notices or of a message that is no error, never of another error (a save refused, a code
// incorrect), which stays until it is answered: readers are told the notice alone then. A text
// shown again unchanged is not told again by the bar: readers are told it anew.
void signaler_touches_ecartees(Appli& appli, const std::vector<std::string>& ecartees, bool lecteur_lent);
void signaler_lecteurs_revenus(Appli& appli);

// The typed texts that the fields of this frame did not take (app/kit/outils.hpp), in the message
// bar: joined to the message the frame has just shown (`avant` being the message before the
// frame), else as an error message of their own. That notice, while still shown, is kept after
// the next message that replaces it (a person added, by the click that left the field,
// without the birth typed).
void annoncer_saisies_rejetees(Appli& appli, const std::optional<Avis>& avant);

// The unsaved-changes test of the current frame as the frame loop made it before the panels:
// the comparison reads the whole dossier, so the title and the top bar's marker share one.
// Valid only until something in the frame edits or saves the dossier: the frame loop hands it
// to the panels before their buttons, never after a screen has been drawn.
bool modifications_de_la_trame(const Appli& appli);

// Sends the title to the window only when it differs from the last one sent.
void envoyer_titre_fenetre(Appli& appli, Hote& hote, const std::string& titre);

// Ctrl+S (Command+S on macOS) pressed in this frame; the key is consumed so no widget sees it.
// S is the letter, wherever the layout puts it: the window gives letter keys by their letter.
bool raccourci_enregistrer();

// What the application is created from: the per-user storage (absent when none can be
// named) and the native window (absent in tests).
struct ContexteCreation {
  Stockage* stockage = nullptr;
  GLFWwindow* fenetre = nullptr;
  float echelle = 1.f;  // the window's pixels per point, at which the fonts are baked
};

// Builds the application before the first frame: fonts, visual sets and text styles in the
// current toolkit context, today's date, the preferences, `Appli` in the no-dossier state on
// the opening screen, the last dossier when its file still exists, and on Windows the window
// procedure of the end-of-session guard.
std::unique_ptr<Appli> creer_appli(const ContexteCreation& contexte);

// One frame of the real window: the toolkit's new frame, both hooks, then the drawing on the
// window's background colour (not yet shown: the caller swaps the buffers). The toolkit works
// in points: its display is the framebuffer divided by the window's scale, the pointer's
// position likewise. When the scale differs from the one the fonts were baked at (the window
// changed monitor), they are baked anew and uploaded before the frame begins, so that no frame
// draws with a half-built atlas. The input of the frame is the next share of `entrees`, the
// window's queue (app/coquille/clavier.hpp); without one, what the toolkit's backend read.
void dessiner_trame(GLFWwindow* fenetre, Appli& appli, Hote& hote, FileEntrees* entrees = nullptr);
// The fonts' texture made by `dessiner_trame`, released before the renderer shuts down.
void liberer_texture_polices();

// The whole program: window, toolkit, application, frame loop, exit. Returns the exit status.
// With DOZAR_KAVEL_CAPTURE=<file.png> it draws DOZAR_KAVEL_TRAMES frames (5 by default),
// writes a PNG image of the window and ends (used by the smoke test under a virtual display).
int executer_programme();
