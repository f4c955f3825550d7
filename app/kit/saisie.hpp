#pragma once
// The typings: what each field that reads its text as a value (a date, a birth, a whole number, an
// amount: app/kit/champs.hpp) keeps between its drawings, here alone, one record per field drawn:
// the text it shows, the value that text was made for, the value the typing started from, whether
// the field held the keyboard, whether its text was refused, and what holds it while the keyboard
// is elsewhere. The fields read and write their record; the shell sees the records whose text is
// not what the dossier holds (a typing under way), and ends them, by name:
//   - the unsaved mark shows them as soon as one differs from the dossier, and a close asks;
//   - an action that reads or lets go of the dossier asks their fields to end them as Tab ends
//     them (`terminer_saisies`; before a reader's press, the screen's own as a click elsewhere
//     ends them), and goes on once every field asked has answered, by the one rule of that action
//     (app/coquille/actions.hpp);
//   - a typing whose field is no longer drawn (its screen left meanwhile) is over: the field
//     shows the stored value again when it is drawn next, and the user is told the text was not
//     taken (`balayer_saisies`), as when a field is left on a text that does not read. Nothing
//     needs putting back then: a field never leaves in what it edits a value its text does not
//     read as (a text that stops reading puts back at once the value its typing started from).
// The texts a field did not take (a text left that did not read) are noted here too, for the
// message bar.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class EtatSaisie : uint8_t {
  EnCours,  // a text typed, not taken yet (or taken as typed)
  Refusee,  // its end was asked (or its screen refused it) and the text was not taken: it stays
            // in its field, marked with its error
};

// How a field is asked to end its typing (`terminer_saisies`), at its next drawing.
enum class FinDemandee : uint8_t {
  Aucune,
  Garder,   // as Tab ends it, the keyboard staying: a text that does not read stays, refused
  Quitter,  // as a click elsewhere ends it: a text that does not read goes back, told as not taken
};

// Which typings an action ends first.
enum class SaisiesAFinir : uint8_t {
  DuDossier,  // the dossier's alone (an action of the dossier: a save, a close, a lock)
  // Every one: the dossier's as Tab would, the screen's as a click elsewhere would (a reader's
  // press, whose control may depend on what the screen's fields hold, and which they never stop).
  Toutes,
};

// Why a field's typing goes on while the field does not hold the keyboard.
enum class TenueSaisie : uint8_t {
  Libre,     // nothing holds it: the field has the keyboard, or the user left it
  Question,  // a question or the lock screen took the keyboard: the typing waits as it was
  Action,    // the pointer pressed a control that asks an action of the table: the typing waits
             // for that action to end it, by the action's rule
};

struct SaisieEnCours {
  ImGuiID id = 0;      // the field's toolkit item
  std::string champ;   // its caption ("Date de sortie"), for the messages
  std::string texte;   // what the field shows
  std::string forme;   // the form it is expected in
  std::string raison;  // why it does not read when the form alone would not tell ("cette date n'existe pas")
  EtatSaisie etat = EtatSaisie::EnCours;
  // The text stands for what the dossier holds (a date that moves a view, a page's option, a
  // filter do not: nothing unsaved, nothing any action of the dossier waits for).
  bool donnee = true;
  bool lisible = false;       // the text reads: an end of the typing takes it
  FinDemandee fin_demandee = FinDemandee::Aucune;  // asked, and its field has not drawn since
  // The text is not what the value shows nor what it reads as: a typing under way. A record
  // without it is only the field's memory (the text as typed, the keyboard it held).
  bool en_cours = false;
  // What the field keeps between its drawings, for its kind alone to read (app/kit/champs.cpp):
  // the value the text was made for (a value the caller changed replaces the text), and the
  // value the typing started from (put back when the typing ends on a text that does not read).
  std::string pour;
  std::string depart;
  std::string erreur;          // the screen's refusal of the value the field took ("Une séance …")
  bool focalise = false;       // the field had the keyboard's focus at its last drawing
  bool actif = false;          // … and was being edited
  TenueSaisie tenue = TenueSaisie::Libre;
  uint32_t fins = 0;           // the ends of typings the field has seen (`terminer_saisies`)
  uint32_t ordre = 0;          // when it was first under way: the order the shell sees them in
  int trame = -1;              // the frame its field drew it in
};

// ---- For the fields -------------------------------------------------------------------------

// The record of the field `id` as its last drawing left it, to be drawn again: made afresh when
// the field was not drawn in the last frame (a typing kept then is over: the sweep told it).
// `suivie` tells whether it was drawn in the last frame.
SaisieEnCours& saisie_a_dessiner(ImGuiID id, bool& suivie);
// At the end of the field's drawing: its record written for this frame, `en_cours` when its text is
// not what its value shows nor reads as (a typing under way, which the shell sees).
void noter_saisie(SaisieEnCours& saisie, bool en_cours);
// The field `id`'s screen refused the value it took in this frame (a session after today): the
// text stays shown, marked with `erreur`, over the value the screen kept (`pour`, its bytes), a
// typing refused from now on, until typed again or left.
void garder_saisie_refusee(ImGuiID id, std::string pour, std::string_view erreur);
// How the field `id` must end its typing now, if it must: taken once.
FinDemandee fin_de_saisie_demandee(ImGuiID id);
// Ends of typings asked so far (a field that moves its typing's starting point to what an
// action took compares it with what it saw).
uint32_t fins_de_saisies();
// The typing the field `id` drew last (this frame or the last); null when none is under way.
const SaisieEnCours* saisie_du_champ(ImGuiID id);
// The text the field `id` showed at its last drawing (this frame or the last), typing or not.
std::optional<std::string> texte_du_champ(ImGuiID id);

// ---- For the shell ----------------------------------------------------------------------------

// The typings under way, as the fields drew them last (this frame or the last), in the order they
// were first under way.
std::vector<const SaisieEnCours*> saisies_en_cours();
// A typing of the dossier's data under way: the unsaved mark shows it and a close asks about it.
bool saisie_a_enregistrer();
// A typing of the dossier's data whose text reads: what an end of the session saves.
bool saisie_lisible_a_enregistrer();
// A typing under way, or one ended in this frame (its field drawn already): a button pressed now
// by the pointer ended it.
bool saisie_sous_la_main();
// Asks the fields of the typings under way (`quelles`) to end them at their next drawing; true when
// one was asked. A field answers in that drawing: its text taken, or refused (the dossier's), or
// put back (a screen's left): never a typing still to end.
bool terminer_saisies(SaisiesAFinir quelles);
// An end asked that a field has not answered yet.
bool fin_de_saisie_en_attente();
// The typings of the dossier's data whose text did not read at their end, in the order they were
// first under way (a screen's typing never stops an action).
std::vector<const SaisieEnCours*> saisies_refusees();
// The typings whose field was not drawn in the last frame are over: forgotten, and those of the
// dossier's data noted as texts not taken, for the message bar. Once a frame, before the screens
// are drawn.
void balayer_saisies();
// Forgets every typing, its text wiped (the dossier locked, closed or replaced).
void effacer_saisies();
// What the message bar says of a typing refused: "« 31/13/2026 » ne se lit pas dans « Date de
// sortie » (forme attendue : jj/mm/aaaa)".
std::string texte_saisie_refusee(const SaisieEnCours& saisie);

// An action refused for a typing that did not read (app/coquille/actions.hpp): the message, and
// the field and the text it speaks of. The message holds while the field shows that text (being
// put right, it goes with the first key: it no longer names what the field shows).
struct RefusDeSaisie {
  std::string message;
  ImGuiID champ = 0;
  std::string texte;
};
RefusDeSaisie refus_de_saisie(const SaisieEnCours& saisie, std::string_view debut, std::string_view conseil);
bool refus_de_saisie_tient(ImGuiID champ, std::string_view texte);

// ---- Typed texts not taken ------------------------------------------------------------------
//
// A text left in a field that cannot be read is not taken: the field turns red, says under it the
// form it expects, and goes back to the stored value when it is left. That moment is noted here
// with the field's name, and the frame loop puts the notes into the message bar after the screen
// is drawn, so that the user learns that the text was dropped (joined to the message of the same
// frame, such as a person just added without it).
struct SaisieRejetee {
  std::string champ;  // the field's caption; empty when the caller gave none
  std::string texte;  // what was typed
  std::string forme;  // the expected form
  // Why it was not taken when the form alone would not tell (an ambiguous writing: "écriture
  // ambiguë : tapez 3"), said instead of the form.
  std::string raison;
  ImGuiID id = 0;  // the field's own item, by which its answer is followed (0: not followed)
  std::string valeur = {};  // the value it went back to, as its kind writes it
};
void noter_saisie_rejetee(std::string_view champ, std::string_view texte, std::string_view forme,
                          std::string_view raison = {}, ImGuiID id = 0, std::string_view valeur = {});
// The notes since the last call, in order, for the toolkit context in use.
std::vector<SaisieRejetee> prendre_saisies_rejetees();
// A field followed by a note taken (`SaisieRejetee::id`) drew `valeur` (its value, as its kind
// writes it): called by each field at each drawing.
void champ_montre(ImGuiID id, std::string_view valeur);
// The message (`message_saisies_rejetees`) of the last notes taken, once answered: each of their
// fields took another value since, or was drawn after the refusal and is no longer (its form was
// left; a refusal made by the click that leaves the form stays, the news of a typing dropped). It
// is taken out of `avis`, the message shown (what it was joined to stays); true when it was.
// Notes of fields not followed are never answered so.
bool retirer_saisies_repondues(std::string& avis);
// "Naissance : « 2027 » n'a pas été pris en compte (forme attendue : jj/mm/aaaa, ou l'année
// seule)." for each note, joined by a blank; "(écriture ambiguë : tapez 3)" for a note with a
// reason.
std::string message_saisies_rejetees(const std::vector<SaisieRejetee>& saisies);
