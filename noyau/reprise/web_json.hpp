#pragma once
// The JSON text of the web edition's backup, read in place: the text is checked whole once,
// then its values are views of its bytes, walked when a record is read. No tree is built: a
// backup takes little more memory than its own text, whatever it holds.
//
// The dossier reader builds its records straight from the text and refuses a member named
// twice; the web edition's files are read more loosely: a repeated member name keeps its last
// value without a word, and a record's members are read in the byte order of their names.
// Strings, numbers, blanks and nesting follow the dossier reader's own scanning.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/modele/json_lecteur.hpp"

// One JSON value of a text already checked by `lire_valeur_json`: null, true or false, a number
// as written, a string, an array or an object. A view: the text must outlive it.
class ValeurJson {
 public:
  enum class Sorte : uint8_t { Nul, Booleen, Nombre, Texte, Tableau, Objet };

  ValeurJson() = default;  // null

  Sorte sorte() const;
  bool est_nul() const { return sorte() == Sorte::Nul; }
  // The value, when it is of that kind; nothing otherwise.
  std::optional<bool> booleen() const;
  std::optional<NombreJson> nombre() const;
  std::optional<std::string> texte() const;  // escapes decoded

  // The elements of an array, in order: `f(ValeurJson)` for each, until it returns false (the
  // walk then returns false). Nothing for another kind.
  template <class F>
  bool pour_chaque_element(F&& f) const;
  // The number of elements of an array (0 for another kind).
  std::size_t nombre_elements() const;
  // The members of an object in the order of the text, a repeated name each time:
  // `f(std::string_view nom, ValeurJson)`, until it returns false. The name is valid during the
  // call only.
  template <class F>
  bool pour_chaque_membre(F&& f) const;
  // The members of an object each named once, by its last occurrence, in the byte order of the
  // names; empty for another kind.
  std::vector<std::pair<std::string, ValeurJson>> membres() const;
  // The value of the member named exactly `nom` (bytes compared; its last occurrence), or
  // nothing when this is not an object or has no such member.
  std::optional<ValeurJson> membre(std::string_view nom) const;

  // The value's own bytes in the text.
  std::string_view texte_json() const { return t_; }

 private:
  friend Resultat<ValeurJson> lire_valeur_json(std::string_view texte);
  explicit ValeurJson(std::string_view t) : t_(t) {}
  // The value starting where the reader stands (blanks skipped), the reader after it.
  static ValeurJson suivante(LecteurJson& l, std::string_view texte);
  std::string_view t_;
};

// Checks the whole text as one value: blanks (space, tab, line feed, carriage return) may
// surround it, nothing else; arrays and objects nest at most 127 levels deep, the outermost
// counting as one. The value, a view of `texte`; or the reader's English message with its line
// and column.
Resultat<ValeurJson> lire_valeur_json(std::string_view texte);

// ---------------------------------------------------------------------------------------------

inline ValeurJson ValeurJson::suivante(LecteurJson& l, std::string_view texte) {
  l.blancs();
  const std::size_t debut = l.position();
  l.ignorer_valeur();  // the text was checked: the value is well formed
  return ValeurJson(texte.substr(debut, l.position() - debut));
}

template <class F>
bool ValeurJson::pour_chaque_element(F&& f) const {
  if (sorte() != Sorte::Tableau) return true;
  LecteurJson l(t_);
  bool arrete = false;
  l.lire_sequence([&] {
    if (!f(suivante(l, t_))) {
      arrete = true;
      return false;
    }
    return true;
  });
  return !arrete;
}

template <class F>
bool ValeurJson::pour_chaque_membre(F&& f) const {
  if (sorte() != Sorte::Objet) return true;
  LecteurJson l(t_);
  std::string nom;
  bool arrete = false;
  l.lire_map([&] {
    std::string_view cle;
    if (!l.lire_cle_texte(cle) || !l.lire_deux_points()) return false;
    nom.assign(cle);
    if (!f(std::string_view(nom), suivante(l, t_))) {
      arrete = true;
      return false;
    }
    return true;
  });
  return !arrete;
}
