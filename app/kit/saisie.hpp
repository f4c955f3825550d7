#pragma once
// The typings under way: fields whose text, as typed, is not (yet) what the dossier holds. A date
// taken once its typing ends, a whole number taken when the field is left, a date, a birth or an
// amount whose text does not read: until the typing ends, what the field shows lives in the kit
// alone. Each field notes its own typing at each drawing, with its own state, so that two are
// never one, and the shell sees them all, and ends them, by name:
//   - the unsaved mark shows them as soon as one differs from the dossier, and a close asks;
//   - an action that reads or lets go of the dossier asks their fields to end them as Tab ends
//     them (`terminer_saisies`), and goes on once every field asked has answered, by the one rule
//     of that action (app/kit/actions_saisie.hpp);
//   - a typing whose field is no longer drawn (its screen left meanwhile) is over: the field
//     shows the stored value again when it is drawn next, and the user is told the text was not
//     taken (`balayer_saisies`), as when a field is left on a text that does not read.
#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class EtatSaisie : uint8_t {
  EnCours,  // a text typed, not taken yet
  Refusee,  // its end was asked (or its screen refused it) and the text was not taken: it stays
            // in its field, marked with its error
};

struct SaisieEnCours {
  ImGuiID id = 0;      // the field's toolkit item
  std::string champ;   // its caption ("Date de sortie"), for the messages
  std::string texte;   // what is typed
  std::string forme;   // the form it is expected in
  std::string raison;  // why it does not read when the form alone would not tell ("cette date n'existe pas")
  EtatSaisie etat = EtatSaisie::EnCours;
  // The text stands for what the dossier holds (a date that moves a view does not: nothing unsaved).
  bool donnee = true;
  bool lisible = false;       // the text reads: an end of the typing takes it
  bool fin_demandee = false;  // its end was asked and its field has not drawn since
  int trame = -1;             // the frame it was noted in
};

// ---- For the fields -------------------------------------------------------------------------

// Noted by a field at each drawing while its text is not what its value shows; a field whose
// text matches its value again forgets it (`oublier_saisie`).
void noter_saisie(ImGuiID id, std::string_view champ, std::string_view texte, EtatSaisie etat, bool lisible,
                  bool donnee = true, std::string_view forme = {}, std::string_view raison = {});
void oublier_saisie(ImGuiID id);
// Whether the field `id` must end its typing now, as Tab would, keeping the keyboard: taken once.
bool fin_de_saisie_demandee(ImGuiID id);
// Whether an end of typings was asked since `vue` (a field that keeps what it took while typed:
// the amount, whose starting point an action's end moves); `vue` is brought up to date.
bool fin_de_saisies_depuis(uint32_t& vue);
// The typing the field `id` noted last (this frame or the last); null when none.
const SaisieEnCours* saisie_du_champ(ImGuiID id);

// ---- For the shell ----------------------------------------------------------------------------

// The typings under way, as the fields drew them last (this frame or the last), in the order their
// fields first noted them.
std::vector<const SaisieEnCours*> saisies_en_cours();
// A typing of the dossier's data under way: the unsaved mark shows it and a close asks about it.
bool saisie_a_enregistrer();
// A typing of the dossier's data whose text reads: what an end of the session saves.
bool saisie_lisible_a_enregistrer();
// A typing under way, or one ended in this frame (its field drawn already): a button pressed now
// by the pointer ended it.
bool saisie_sous_la_main();
// Asks the fields of the typings under way (of the dossier's data alone, or all) to end them at
// their next drawing; true when one was asked. Moves every field's starting point too
// (`fin_de_saisies_depuis`).
bool terminer_saisies(bool donnees_seules);
// An end asked that a field has not answered yet.
bool fin_de_saisie_en_attente();
// The first typing of the dossier's data that did not read at its end (or all of them, for a
// press, with `donnees_seules` false); null when none.
const SaisieEnCours* saisie_refusee(bool donnees_seules = true);
// The typings whose field was not drawn in the last frame are over: forgotten, and those of the
// dossier's data noted as texts not taken (app/kit/champs.hpp), for the message bar. Once a frame,
// before the screens are drawn.
void balayer_saisies();
// Forgets every typing, its text wiped (the dossier locked, closed or replaced).
void effacer_saisies();
// What the message bar says of a typing refused: "« 31/13/2026 » ne se lit pas dans « Date de
// sortie » (forme attendue : jj/mm/aaaa)".
std::string texte_saisie_refusee(const SaisieEnCours& saisie);

// An action refused for a typing that did not read (app/kit/actions_saisie.hpp): the message, and
// the field it speaks of. The message holds while the field's typing goes on (being put right);
// once it is over (a text taken, or the field left and shown as stored), it is answered.
struct RefusDeSaisie {
  std::string message;
  ImGuiID champ = 0;
};
RefusDeSaisie refus_de_saisie(const SaisieEnCours& saisie, std::string_view debut, std::string_view conseil);
bool refus_de_saisie_tient(ImGuiID champ);
