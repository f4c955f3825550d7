#pragma once
// The actions that read or let go of the dossier (a save, a copy, an export, a close, the end of
// the session, a lock) and a reader's presses on other controls, served in one place, each by one
// rule written once in the table of actions.cpp: wherever one is asked (a shortcut, a button
// pressed by the pointer, the keyboard or a reader, the close's question, the window, the end of
// the session, the inactivity delay, a reader's presses held for the typings), it waits in
// `Appli::actions_en_attente` until the fields of the typings under way have ended them (the
// dossier's as Tab would; before a reader's press, the screen's too, as a click elsewhere would),
// then is served here, in the order asked: a refusal, a question, or the action done without what
// did not read. A typing of the screen's own (a form not added yet, a page's option, a view's date)
// never stops, nor is named by, any action.
#include "app/kit/actions_saisie.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

class Hote;

// Asks for `action` and serves what can be served now (`servir_actions_en_attente`).
void demander_action_dossier(Appli& appli, Hote& hote, ActionDossier action);

// A reader's presses of this frame that wait for the typings under way, taken out of the frame and
// held as an action (`ActionDossier::AppuiLecteur`). Once a frame, before anything is drawn.
void retenir_appuis_du_lecteur(Appli& appli);

// The actions waiting, served: when a field asked to end its typing has not drawn since, or a
// typing is still under way that they end (its end is asked now), they wait for the next frame,
// drawn at once; else each is served by its rule, in the order asked.
void servir_actions_en_attente(Appli& appli, Hote& hote);
