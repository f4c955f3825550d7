#pragma once
// A JSON text read whole into a tree of values, for the web edition's backup.
//
// The dossier reader builds its records straight from the text and refuses a member named
// twice; the web edition's files are read more loosely: a repeated member name keeps its last
// value without a word, and the records are read from the tree, members in the byte order of
// their names. Strings, numbers, blanks and nesting follow the dossier reader's own scanning.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/modele/json_lecteur.hpp"

struct MembreJson;

// One JSON value: null, true or false, a number as written, a string, an array or an object.
struct ValeurJson {
  using Tableau = std::vector<ValeurJson>;
  // Each member name once, in the byte order of the names.
  using Objet = std::vector<MembreJson>;

  std::variant<std::nullptr_t, bool, NombreJson, std::string, Tableau, Objet> contenu;

  bool est_nul() const { return std::holds_alternative<std::nullptr_t>(contenu); }
  const bool* booleen() const { return std::get_if<bool>(&contenu); }
  const NombreJson* nombre() const { return std::get_if<NombreJson>(&contenu); }
  const std::string* texte() const { return std::get_if<std::string>(&contenu); }
  const Tableau* tableau() const { return std::get_if<Tableau>(&contenu); }
  const Objet* objet() const { return std::get_if<Objet>(&contenu); }
  // The value of the member named exactly `nom` (bytes compared), or nothing when this is not
  // an object or has no such member.
  const ValeurJson* membre(std::string_view nom) const;
};

struct MembreJson {
  std::string nom;
  ValeurJson valeur;
};

// The whole text as one value: blanks (space, tab, line feed, carriage return) may surround it,
// nothing else; arrays and objects nest at most 127 levels deep, the outermost counting as
// one. A refusal gives the reader's English message with its line and column.
Resultat<ValeurJson> lire_valeur_json(std::string_view texte);
