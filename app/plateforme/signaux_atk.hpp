#pragma once
// What the Linux publisher (app/plateforme/accessibilite_linux.cpp) tells the readers of a frame's
// differences, decided as plain data on every system: the signals ATK's objects emit, in their
// order. The publisher sends them as they are; a test replays them in a stand-in reader, so that
// what a reader holds after each frame is checked against what the publisher really tells.
//
// A reader presents the focus's description as it changes: a notification of the same frame that
// it already says (the error shown under a field refused as the focus stays in it) is not shown to
// readers, so that the error is said once.
//
// A reader works from what it was told and asks no more: every change of an object it knows of is
// told, what scrolls in or out of view inside a table included (a row told out of view, then
// scrolled in untold, is held as hidden, and its focused cell said as nothing). Objects it knows
// nothing of have nothing to tell (a reader that asks later reads the new tree), except the focus
// and a notification shown, whose objects the publisher makes.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/plateforme/arbre_accessible.hpp"

enum class GenreSignal : uint8_t {
  EnfantRetire,     // children-changed::remove on `parent`, then `id` and everything inside it defunct
  EnfantAjoute,     // children-changed::add on `parent`, the new object `id` made from the new tree
  NomChange,        // accessible-name
  DescriptionChangee,
  TexteRetire,      // text-remove: `nombre` characters at `debut` (read in the tree before)
  TexteInsere,      // text-insert (read in the tree after)
  CurseurDeplace,   // text-caret-moved to `debut`
  SelectionChangee,
  Montre,           // a notification shows (again): readers say it
  Etat,             // state-changed: the state bit `etat` (etat_accessible) is now `actif`
  Focus,            // state-changed:focused on `id`, which has the keyboard now
};

struct SignalAtk {
  GenreSignal genre = GenreSignal::NomChange;
  uint32_t id = 0;
  uint32_t parent = 0;
  uint32_t rang = 0;
  uint32_t etat = 0;
  bool actif = false;
  uint32_t debut = 0;
  uint32_t nombre = 0;
};

// What the readers hold that the tree no longer says, kept from frame to frame: the objects inside
// a table's row that went out of view with their row, told of by the row alone. A list that jumps
// by a view of rows takes the rows the focus passed over out of view (they stay drawn a moment,
// so that a reader still holds its last focus): a cell and what it holds are a score of objects a
// row, whose hiding a reader has nothing to say of, and that a slow reader reads one by one
// before it gets to the new focus. The reader holds them as showing meanwhile, and is told again
// only what it would hold wrong once their row is back in view.
struct MemoireSignaux {
  std::unordered_set<uint32_t> montres_hors_vue;  // held as showing, out of view with their row
};

// A record's name and description as ATK gives them. A card's or a panel's description is its
// summary (`ResumeDuGroupe`: a prescriber's figures, a programme's schedule and attendance), which
// readers should hear with its name as the focus enters it. Orca says of a panel it enters its name
// and the texts under it related to nothing, a panel's inner panels' included (a screen would say
// every card's lines), never its description: the summary goes with the name ("Gym douce.
// Mercredi 14 h. 12 inscrits · …"), its lines related to the panel as its other texts are, and
// the panel has no description of its own for ATK (else said twice when the panel itself takes the
// focus, a screen as it opens).
std::string nom_atk(const ArbreAccessible& a, const NoeudAccessible& n);
std::string_view description_atk(const ArbreAccessible& a, const NoeudAccessible& n);

// Where ATK puts the keyboard focus: on a record, or, for what a cell that takes the focus holds
// (`ContenuCellule`), on its cell, which gives that record as its one selected child. Readers
// take the focus to a focused object's selected child (Orca), and say a row's number for it as
// for any focus inside a cell; their where-am-I, which reads the object that has the focus state
// itself, goes up from that child to the cell and says its column header, row and column.
uint32_t focus_atk(const ArbreAccessible& a, uint32_t id);
// The record a cell gives as its selected child (what it holds, when it takes the focus), or
// AUCUN_NOEUD.
uint32_t contenu_choisi(const ArbreAccessible& a, const NoeudAccessible& cellule);
// A record's states as ATK gives them (etat_accessible bits): the focus of what a cell holds on the
// cell (`focus_atk`), what the cell holds selected (else readers say "not selected" for it), and
// the rows of such cells selectable (readers go up to a cell only when its row is more than
// layout).
uint32_t etats_atk(const ArbreAccessible& a, const NoeudAccessible& n);

// The signals of one frame, from `avant` to `apres` and their differences (`differencier`), for a
// reader that knows the objects of the ids `connu` answers true for. `sortie` is emptied first.
// They come in the order of the differences, but for a focus that moves inside a table: it comes
// first, with the changes of the states of what holds it.
void signaux_atk(const ArbreAccessible& avant, const ArbreAccessible& apres,
                 std::span<const EvenementAccessible> evenements, const std::function<bool(uint32_t)>& connu,
                 MemoireSignaux& memoire, std::vector<SignalAtk>& sortie);
