#pragma once
// The actions that read or let go of the dossier, and the controls that ask them. What each action
// does with the typings under way (app/kit/saisie.hpp) is its rule, served by the shell in one
// place (app/coquille/actions.hpp); the kit only knows which control asks which action, so that a
// press on it, by any means, is that action's request: the pointer's press holds a typing for it
// (app/kit/champs.cpp), and a reader's press on it is not held for the typings
// (app/kit/accessible.hpp).
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <vector>

enum class ActionDossier : uint8_t {
  Enregistrer,       // Ctrl+S, "Enregistrer" of the top bar or of the close's question
  EnregistrerCopie,  // "Enregistrer une copie…"
  Exporter,          // "Exporter vers Excel…"
  FermerFenetre,     // the window's close request
  FermerDossier,     // "Fermer le dossier"
  FinSession,        // the end of the session
  Verrouiller,       // "Verrouiller", by any means, or the inactivity delay
  AppuiLecteur,      // a screen reader's presses on other controls, held for the typings
};

// ---- The controls that ask an action -------------------------------------------------------
//
// The pointer's press on such a control leaves the field typed in only as far as the toolkit goes
// (its editing stops), the typing waiting for the action to end it.

// The item just drawn asks `action` when pressed.
void controle_d_action(ActionDossier action);
// The item just drawn answers a question whatever the question left typed (its buttons): a
// reader's press on it is not held for the typings.
void reponse_de_question();
// The action of the control drawn at `position` (screen coordinates) in this frame or the last.
std::optional<ActionDossier> controle_d_action_en(ImVec2 position);
// The controls of the last two frames that ask an action or answer a question, for a reader's
// press: added to `ids`.
void controles_hors_saisies(std::vector<uint32_t>& ids);
