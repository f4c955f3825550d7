#pragma once
// The typing under way: a field whose text, as typed, is not (yet) what the dossier holds. A date
// taken once its typing ends, a whole number taken when the field is left, a date, a birth or an
// amount whose text does not read yet: until the typing ends, what the field shows lives in the
// kit alone. There is at most one (the field with the keyboard), noted by the field at each
// drawing, so that the shell can see it, and end it, by name:
//   - the unsaved mark shows it as soon as it differs from the dossier, and a close asks about it;
//   - before a save, a close or a lock that the keyboard's focus did not bring about (a shortcut,
//     the window's close request, the end of the session, the inactivity delay), and before a
//     reader's press on another control, the shell (or the kit, for a press) asks the field to end
//     the typing as Tab ends it, and acts a frame later on what became of it: taken, the action
//     goes on; refused, the text stays in the field, marked with its error, and the action is
//     refused and told (a close asks; a lock, the end of the session go on).
#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>

// What became of the typing noted last.
enum class EtatSaisie : uint8_t {
  Aucune,   // nothing typed that the dossier does not hold
  EnCours,  // a text typed, not yet taken
  Refusee,  // its end was asked and the text did not read: it stays, marked on its field
};

struct SaisieEnCours {
  ImGuiID id = 0;     // the field's toolkit item
  std::string champ;  // its caption ("Date de sortie"), for the messages
  std::string texte;  // what is typed
  std::string forme;  // the form it was expected in, when refused
  std::string raison;  // why it does not read when the form alone would not tell ("cette date n'existe pas")
  EtatSaisie etat = EtatSaisie::Aucune;
  // The text stands for what the dossier holds (a date that moves a view is not: nothing unsaved).
  bool donnee = true;
  int trame = -1;  // the frame it was noted in
};

// ---- For the fields -------------------------------------------------------------------------

// Noted by a field at each drawing while its text is not what its value shows (`etat` EnCours
// or Refusee); a field noted so that draws a text matching its value again forgets it
// (`oublier_saisie`).
void noter_saisie(ImGuiID id, std::string_view champ, std::string_view texte, EtatSaisie etat, bool donnee = true,
                  std::string_view forme = {}, std::string_view raison = {});
void oublier_saisie(ImGuiID id);
// Whether the field `id` must end its typing now, as Tab would, keeping the keyboard: taken once.
bool fin_de_saisie_demandee(ImGuiID id);

// ---- For the shell ----------------------------------------------------------------------------

// The typing under way as the last frame drawn left it (or this one, once its field was drawn);
// null when none.
const SaisieEnCours* saisie_en_cours();
// A typing ended in this frame (its field drawn already).
bool saisie_finie_dans_la_trame();
// A typing under way that the dossier does not hold yet: the unsaved mark shows it.
bool saisie_a_enregistrer();
// Asks the field holding the typing to end it at its next drawing (nothing when none).
void terminer_saisie_en_cours();
// The typing's end was asked and has not been answered yet.
bool fin_de_saisie_en_attente();
// Forgets the typing under way, its text wiped (the dossier locked, closed or replaced).
void effacer_saisie_en_cours();
// What the message bar says of a typing refused: "« 31/13/2026 » ne se lit pas dans « Date de
// sortie » (forme attendue : jj/mm/aaaa)".
std::string texte_saisie_refusee(const SaisieEnCours& saisie);
