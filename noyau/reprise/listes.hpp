#pragma once
// The values of the closed lists with the texts by which a cell is recognised as one of them.
#include <span>
#include <string_view>

#include "noyau/reprise/formats.hpp"

// One value of a list. `synonymes` stand for the value (compared after normalising both
// sides); `racines` are word stems giving an approximate recognition to check: a stem that
// begins with "=" must equal a whole word, one holding a blank must appear as a phrase
// beginning at a word, any other must begin a word. Both are stored normalised.
struct ValeurListe {
  std::string_view libelle;  // the model's label, kept in the dossier
  std::span<const std::string_view> synonymes;
  std::span<const std::string_view> racines;
};

// The values of a list, in list order (also the order in which they are tried).
std::span<const ValeurListe> valeurs_liste(ListeValeurs liste);
