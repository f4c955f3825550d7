#pragma once
// The inactivity lock and the lock screen. While a dossier is open its content and key stay in
// memory; after a delay without use, or on request, every panel disappears behind the lock
// screen until the structure's code is typed again. The key is kept, so the code is checked
// against it without reading the file. Locking never saves and never discards anything.
//
// Time is the wall clock (`temps_systeme_100ns`), not a monotonic one: a machine put to sleep
// with the dossier open must find it locked on waking.
#include <cstdint>
#include <optional>
#include <string>

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

class Hote;

inline constexpr uint64_t UNITES_PAR_SECONDE = 10'000'000;  // the clock counts 100 ns units
// The lock engages at most this late when no input arrives (the idle window's only wake-up).
inline constexpr double REVEIL_MAXIMAL_SECONDES = 5.0;

// The delay for the stored number of minutes: 5, 15 and 30 as given, anything else 10.
uint32_t delai_verrouillage_secondes(uint32_t verrouillage_minutes);

// Whether the delay has run out at `maintenant`: the whole seconds elapsed since the last use
// reach the delay, or the clock went back.
bool delai_ecoule(uint64_t maintenant, uint64_t derniere_activite, uint32_t verrouillage_minutes);
// Seconds left before the lock, to the sub-second, never below zero.
double secondes_avant_verrouillage(uint64_t maintenant, uint64_t derniere_activite, uint32_t verrouillage_minutes);

// Locks the open dossier: the lock screen shows, its error line and typed code are wiped, and
// the typings under way with what the fields kept. The key, the dossier and the screen states
// stay. `non_gardes`: what the user is told at the unlock of the texts the lock did not keep.
void verrouiller(Appli& appli, std::string non_gardes = {});
// Whether the message shown is still the one the window showed when the dossier was locked:
// readers heard it then, so the message bar drawn again after the unlock does not announce it
// a second time (a new message is announced as ever).
bool avis_deja_entendu(const Appli& appli);

// The lock test run first thing in each frame hook, when a dossier is open with its key and
// unlocked: locks when the delay has run out. Otherwise returns the seconds left before the
// lock (the caller asks for a repaint by then, at most 5 seconds ahead).
std::optional<double> tester_verrouillage(Appli& appli);

// While locked, a close request of the window is answered without the code: with nothing
// unsaved the close proceeds; otherwise the dossier is saved silently and the window closes,
// or, when that save fails, the close is cancelled and the save's error shows on the lock
// screen.
void traiter_fermeture_verrouille(Appli& appli, Hote& hote);

// What a frame of the lock screen did.
struct ReponseVerrouillage {
  bool soumis = false;  // a code was submitted (`panneau_verrouille`: a non-empty one)
  // The code field asked for the keyboard, which reaches it at the next frame: that frame must
  // be drawn at once, even without input (the frame the inactivity delay wakes is the last until
  // a key comes, and the field would have neither the caret nor the focus readers are told).
  bool focus_en_route = false;
};
// The lock screen: draws it and reports whether a code was submitted.
ReponseVerrouillage ecran_verrouillage(Appli& appli);
ReponseVerrouillage panneau_verrouille(Appli& appli);

// The unlock attempt after a submission: the typed code is taken out of the field and wiped
// after the check; a wrong code (or no key) gives "Code incorrect.".
void tenter_deverrouillage(Appli& appli);
// The same from the lock screen: the code leaves the field now and is checked once a frame has
// shown "Vérification du code…" (`TravailCode`, app/appli.hpp).
void demander_deverrouillage(Appli& appli);

// What the lock screen shows while the code is checked.
inline constexpr const char* TEXTE_VERIFICATION_CODE = "Vérification du code\u2026";
