#pragma once
// The actions that read or let go of the dossier (a save, a copy, an export, a close, the end of
// the session, a lock), served in one place by the one rule of each (app/kit/actions_saisie.hpp):
// wherever one is asked (a shortcut, a button, a reader, the window, the inactivity delay), it
// waits in `Appli::actions_en_attente` until the fields of the typings under way have ended them,
// then is served here, in the order asked.
#include "app/kit/actions_saisie.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

class Hote;

// Asks for `action` and serves what can be served now (`servir_actions_en_attente`).
void demander_action_dossier(Appli& appli, Hote& hote, ActionDossier action);

// The actions waiting, served: when a field asked to end its typing has not drawn since, or a
// typing of the dossier is still under way (its end is asked now), they wait for the next frame,
// drawn at once; else each is served by its rule, in the order asked.
void servir_actions_en_attente(Appli& appli, Hote& hote);

// For an action whose rule refuses a text that does not read: when a typing of the dossier did
// not read as it ended, the action is refused, told in the message bar (a message that holds
// while that field shows that text), and the focus goes to its field. True when refused.
bool refuser_pour_saisie(Appli& appli, ActionDossier action);
