#pragma once
// What each action that reads or lets go of the dossier does with the typings under way
// (app/kit/saisie.hpp), one rule per action, here alone. The shell serves its actions by this
// table (app/coquille/actions.hpp) and the kit a reader's press on another control
// (app/kit/accessible.cpp); nothing else decides it.
//
// Every action first asks the fields of its typings to end them as Tab would, the keyboard staying
// where it is: a text that reads is taken into the dossier, one that does not read stays in its
// field, marked with its error. Then the action goes on, or not, by its rule for what did not read:
//
// | action                                   | a text that does not read                            |
// |------------------------------------------|------------------------------------------------------|
// | save (Ctrl+S, "Enregistrer" anywhere)    | refused and told, on its field, the focus there      |
// | a copy, an export                        | refused and told, on its field, the focus there      |
// | close (the window, "Fermer le dossier")  | asks, as for any change; cancelling leaves it typed  |
// | end of the session                       | what reads is saved, the program ends                |
// | lock (button, reader, inactivity)        | locks; the unlock says what was not kept             |
// | a reader's press on another control      | the press is dropped and told                        |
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
  AppuiLecteur,      // a screen reader's press on a control other than the field typed in
};

// What a text that does not read does to the action.
enum class SiIllisible : uint8_t {
  Refuser,    // the action is not done; the user is told why, on the field
  Demander,   // the action goes on to its question (the text counts as a change)
  Abandonner, // the action goes on; the text is not kept, and the user told so when one can be
};

struct RegleAction {
  ActionDossier action;
  SiIllisible si_illisible;
  // Only the typings of the dossier's data end first (a date that moves a view is not ended by a
  // save); a press ends every typing, since what it presses may depend on the view. A text that
  // does not read stops an action only when it is the dossier's.
  bool donnees_seules;
  // The beginning of the refusal's message ("Enregistrement impossible : "), for a refusal.
  const char* refus;
  // What the message asks after the reason (". Corrigez ou effacez ce texte, puis enregistrez.").
  const char* conseil;
};

inline constexpr RegleAction REGLES_ACTIONS[] = {
    {ActionDossier::Enregistrer, SiIllisible::Refuser, true, "Enregistrement impossible : ",
     ". Corrigez ou effacez ce texte, puis enregistrez."},
    {ActionDossier::EnregistrerCopie, SiIllisible::Refuser, true, "Enregistrement impossible : ",
     ". Corrigez ou effacez ce texte, puis enregistrez."},
    {ActionDossier::Exporter, SiIllisible::Refuser, true, "Export impossible : ",
     ". Corrigez ou effacez ce texte, puis exportez."},
    {ActionDossier::FermerFenetre, SiIllisible::Demander, true, "", ""},
    {ActionDossier::FermerDossier, SiIllisible::Demander, true, "", ""},
    {ActionDossier::FinSession, SiIllisible::Abandonner, true, "", ""},
    {ActionDossier::Verrouiller, SiIllisible::Abandonner, true, "", ""},
    {ActionDossier::AppuiLecteur, SiIllisible::Refuser, false, "", ". Corrigez ou effacez ce texte d'abord."},
};

constexpr const RegleAction& regle_action(ActionDossier action) {
  for (const RegleAction& r : REGLES_ACTIONS) {
    if (r.action == action) return r;
  }
  return REGLES_ACTIONS[0];
}

// ---- The controls that ask an action -------------------------------------------------------
//
// A press on such a control, by any means, is that action's request, served by its rule: the
// pointer's press leaves the field typed in only as far as the toolkit goes (its editing stops),
// the typing waiting for the action to end it (app/kit/champs.cpp); a reader's press on it is not
// held for the typings nor dropped (app/kit/accessible.cpp).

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
