#pragma once
// Keys put to the accessibility registry before the program acts on them (screen readers on
// Linux): the rules that give each key its fate from the registry's answer, and the client that
// asks the registry.
//
// On the accessibility bus (AT-SPI) readers receive the keys through the registry: the window
// hands it each key, the registry puts it to each reader's key listener in turn and answers
// whether one of them consumed it. The registry bounds its own wait: it gives each reader
// `ATTENTE_REGISTRE` (at-spi2-core's wait, measured from when it sent the key and checked each
// time its connection wakes), then answers "not consumed" for the reader, although the reader
// has the key and acts on it once it runs again. It then takes the reader for hung: until it
// hears from it again (its late answer, or a ping), it sends it the keys without waiting and
// answers "not consumed" at once.
//
// So the program never decides for the registry while the registry waits for a reader: it
// waits for the registry's answer, and its own bound (`ATTENTE_MAXIMALE`) is only for a registry
// that does not answer at all (stopped, or gone while it waited). A "consumed" answer is always
// honoured, however late. A "not consumed" answer that comes before the registry's own wait is
// over is the registry's real answer (its wait began after the program sent the key, so it had
// not given up), and the program acts on the key, however slow the reader. A "not consumed"
// answer that comes at or past the registry's wait, or no answer at all, makes the key
// uncertain: what the key types into a field still goes in, but what it would otherwise do is
// not done (the input queue decides by the focus, app/plateforme/entrees.hpp, and the shell says
// why in the message bar, naming the key).
//
// The readers are then passed by: keys go straight to the program, none to the registry. A key
// no reader is given is the program's alone, and the window does not wait for it; the key the
// registry answered late is the only uncertain one of that wait (a stall, whose dropped key the
// message bar names). Keys go to the registry again at the first key that comes once the
// readers answer again (a ping of each reader's connection, which a stopped reader answers only
// once it runs: until then the registry would hand it the next key and answer for it at once)
// and the keyboard has rested (`repos_avant_retour`: 15 s after a first key late, twice as long
// each time the next key put to them is late again, up to 2 minutes; a key answered in time
// starts the count again). The rest is what a reader late on every key needs: its key handler
// is what is slow, and it answers a ping at once. So of keys pressed one after another (each
// within the rest of the one before) at most the first is dropped, the window waits for the
// registry once, not once a key, and the user is told once that the keys now go straight to
// the program (`SuiviLecteurs::prendre_alerte`). The first rest outlasts that notice and the
// dropped key's, as a reader says them, so that the key pressed again once they are heard is
// not put to the slow reader again. A reader that stopped a moment is heard again at the first
// key after a rest of 15 s once it runs.
//
// While the readers are passed by, a key a reader takes as its own command (`commande_lecteur`:
// the keypad's without Num Lock, its modifier, a key pressed with that modifier held) is still
// put to them, with the same bounded wait, and never goes straight to the program: a reader's
// where-am-I, say-all or flat review would otherwise act on the focused control. Its release
// follows it. Any other key goes straight on: the keypad's digits and its decimal key as Num Lock
// gives them too, which the reader leaves to the program, and with Num Lock on, its whole keypad.
// A reader that answers a command in time ends the row of keys late (it is heard again at the
// next key once it answers its pings); one late again leaves the key uncertain, as any late key.
// Its "not consumed" counts only once the readers answered a ping since they were passed by:
// until then the registry may still take a reader for hung and answer for it at once while
// handing it the key. The user is told once that the keys go straight to the program and that
// the reader's commands are kept for it, and once the keys go to the readers again, that they do.
//
// Measured, before the reader's commands were kept for it: a listener 3.4 s late on every key,
// three keypad Enters on a button: the first waited 3.1 to 3.6 s and was dropped, the other two
// pressed it at once (10 runs, 6 with a busy loop on each core); Orca stopped 4, 10 or 20 s:
// one wait each (3.0, 3.0, 5.0 s), none of the keys typed meanwhile reaching it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A key of the window as a toolkit hands it to the readers' key listeners (ATK's key event).
struct ToucheLecteur {
  bool appui = true;           // pressed, else released
  unsigned etat = 0;           // the modifiers before the event, as X masks (app/plateforme/touches_x11.hpp)
  unsigned keysym = 0;         // what the layout gives the key with those modifiers (an X keysym)
  std::string texte;           // the character it types, or the keysym's name
  uint16_t code_materiel = 0;  // the X keycode
  uint32_t horodatage = 0;     // milliseconds
};

// What becomes of a key once the readers had their turn.
enum class SortTouche : uint8_t {
  Lecteur,     // a reader consumed it: the program ignores it (and what it types)
  Programme,   // no reader took it: the program acts on it
  // A reader may have it and act on it later: what it types into a field goes in, what it would
  // do otherwise is not done.
  Incertaine,
  // Uncertain, and a key that acts wherever the focus is (a shortcut with Ctrl, Alt or Super, the
  // reader's own modifier, a key pressed while that modifier is held): not done, nor typed.
  Ecartee,
};

// The registry's wait for each reader (at-spi2-core: 3000 ms between its sending the key and
// its giving up, on the wall clock, checked whenever its connection wakes). An answer the program
// receives sooner than this after its own sending is the registry's real answer; from this on,
// the registry may have answered for a reader it stopped waiting for.
inline constexpr std::chrono::milliseconds ATTENTE_REGISTRE{3000};
// The program's own bound, for a registry that does not answer at all: above the registry's
// wait with a margin, since the registry checks its 3 s only when its connection wakes: a message
// that reaches it during the wait (any call or signal on its connection) makes it block for up to
// another 3 s before it looks at the clock again, and a loaded machine delays its answer. A
// reader that stopped costs the window this wait once (then the readers are passed by): 3 s
// most often, up to this bound when the registry was woken meanwhile or stopped itself.
inline constexpr std::chrono::milliseconds ATTENTE_MAXIMALE{5000};

// The registry's answer to a key, as the program received it.
struct ReponseRegistre {
  enum class Genre : uint8_t {
    Consommee,     // a reader consumed the key
    NonConsommee,  // none did, or the registry stopped waiting for one
    Erreur,        // an error instead of an answer (the registry gone from the bus, or failing)
    Aucune,        // nothing within `ATTENTE_MAXIMALE`
  };
  Genre genre = Genre::Aucune;
  std::chrono::milliseconds delai{0};  // from the key's sending to the answer
};

// A key's fate by the registry's answer alone; whether the registry may have given up on a
// reader (the readers are then passed by), and whether the readers answered in time (the count
// of keys late in a row starts again).
struct VerdictRegistre {
  SortTouche sort = SortTouche::Programme;
  bool registre_lasse = false;
  bool a_temps = false;
};
VerdictRegistre juger_reponse(const ReponseRegistre& reponse);

// How long the keyboard must rest, after `retards` keys in a row that the registry answered late
// (each after the readers were heard again), before the readers are given the keys again.
inline constexpr std::chrono::milliseconds REPOS_PREMIER_RETARD{15000};
inline constexpr std::chrono::milliseconds REPOS_MAXIMAL{120000};
std::chrono::milliseconds repos_avant_retour(unsigned retards);

// A reader's own modifier: Orca's Insert (the keypad's too) in its desktop layout, Caps Lock in
// its laptop layout.
bool modificateur_lecteur(unsigned keysym);
// A key that only modifies others (Shift, Ctrl, Alt, Super, the third level…).
bool keysym_modificateur(unsigned keysym);
// A key a screen reader takes as its own command wherever the focus is, by its keysym, the
// modifiers it comes with (X masks, of which only Num Lock counts here) and whether the reader's
// modifier is held: the reader's modifier itself, any key pressed with it held, and the keypad's
// keys that Orca 43's desktop layout binds. That layout binds the keypad by the key (its
// keycode), and Orca finds no command for a keypad key that comes with AT-SPI's Num Lock flag,
// which the program sets from X's (Mod2) in every key it tells (`modificateurs_atspi`). So
// with Num Lock off, the keypad's Enter, its signs (+ − × ÷), what its digits 1 to 9 give (the
// arrows, Home, End, the pages, Begin) and its decimal key (Delete) are commands; with Num Lock
// on, none is: its digits, its decimal point or separator, its signs and its Enter type or act in
// the program, the reader only echoing them. Its digits and decimal point (what Num Lock gives)
// are never commands. Its 0 is the reader's modifier as Insert (Num Lock off, or Shift held with
// it) and a digit otherwise; its Equal, Space, Tab and F1 to F4 are bound to nothing.
bool commande_lecteur(unsigned keysym, unsigned etat, bool modificateur_tenu);

// AT-SPI's own Num Lock flag in a key's modifiers (`ATSPI_MODIFIER_NUMLOCK`), which Orca reads
// rather than X's Mod2.
inline constexpr unsigned VERR_NUM_ATSPI = 1u << 14;
// The modifiers a key is told to the registry with: its X masks, and AT-SPI's Num Lock flag
// when Num Lock is on (Mod2). at-spi2-core's registry adds that flag itself, but another
// registry may not; without it a reader would take the keypad's keys with Num Lock on for its
// commands while the program acts on them (`commande_lecteur`).
uint16_t modificateurs_atspi(unsigned etat);

// The readers as the program follows them, key after key. Time is the keys' own
// (`ToucheLecteur::horodatage`).
class SuiviLecteurs {
 public:
  // Keys go to the registry: the readers are not passed by.
  bool a_l_ecoute() const { return !muets_; }
  // Every key of the window, pressed or released, whether or not it is then put to the registry
  // (a reader's listener may have gone meanwhile): the reader's modifiers held are kept count of.
  // While the readers are passed by, they are heard again from this key on when they answered
  // (`repondent`) and no key came for the rest the keys late so far call for: returns true then.
  bool noter(const ToucheLecteur& touche);
  // The key noted last goes to the registry: every key while the readers are heard, and while
  // they are passed by, a reader's command and the release of one (its press went to them, or
  // it is a reader's modifier held).
  bool pour_les_lecteurs() const { return pour_lecteurs_; }
  // The registry answered `reponse` for `touche`: its fate. When the registry may have given up
  // on a reader, the readers are passed by from now on (`a_l_ecoute` false).
  SortTouche juger(const ToucheLecteur& touche, const ReponseRegistre& reponse);
  // The readers answer (a probe found them all answering since they were passed by).
  void repondent() { repondu_ = true; }
  bool ont_repondu() const { return repondu_; }
  // Counts the times the readers were passed by: a probe made before the last is stale.
  unsigned periode() const { return periode_; }
  // Keys late in a row (a key answered in time ends the row).
  unsigned retards() const { return retards_; }
  // The readers were passed by since the last call, the user not being told so yet (or told
  // since that they were heard again): told once that the keys go straight to the program, not
  // at each key late again.
  bool prendre_alerte() { return std::exchange(alerte_, false); }
  // The readers, which the user was told were passed by, are heard again (the user told once):
  // read after the keys are judged, so that a key that brings them back only to be late again
  // tells nothing.
  bool prendre_retour();
  // A reader's modifier is held down.
  bool modificateur_tenu() const { return !modificateurs_.empty(); }

 private:
  std::vector<uint16_t> modificateurs_;  // the key codes of the reader's modifiers held
  std::vector<uint16_t> commandes_;      // the reader's commands pressed while passed by, put to them
  bool muets_ = false;
  bool repondu_ = false;
  bool pour_lecteurs_ = true;
  bool entendus_ = true;  // the readers answered a probe before the last key noted (or were heard)
  bool alerte_ = false;
  bool averti_ = false;  // the user was told the readers are passed by, not yet that they are back
  unsigned periode_ = 0;
  unsigned retards_ = 0;
  std::optional<uint32_t> derniere_;  // when the last key came
};

#ifndef _WIN32
typedef struct _GMainContext GMainContext;
// Notes `touche` first (every key of the window, pressed or released: a reader's modifier
// released once its listener has gone is no longer held). Then, when `ecoute` (a reader's key
// listener is registered with the bridge), puts it to the registry on the bridge's connection to
// the accessibility bus, in the message the bridge itself would send, and waits for the answer
// (at most `ATTENTE_MAXIMALE`); meanwhile `contexte` is served (as the bridge's own wait serves
// its connections), so that a reader may read the window before it answers. Returns the key's
// fate (`Programme` when no reader listens). While the readers are passed by, returns
// `Programme` at once and asks them, without waiting, whether they answer again (a ping of each
// reader's connection, which a reader answers as soon as its loop runs), until they do. Says on
// the error output when the readers are passed by and when they are heard again.
SortTouche transmettre_au_registre(const ToucheLecteur& touche, bool ecoute, GMainContext* contexte);
// The readers were passed by since the last call, the user not told so yet
// (`SuiviLecteurs::prendre_alerte`): the frame loop tells the user once.
bool prendre_alerte_lecteurs_lents();
// The readers are heard again since the last call, after the user was told they were passed by
// (`SuiviLecteurs::prendre_retour`): the frame loop tells the user once.
bool prendre_retour_lecteurs();
#endif
