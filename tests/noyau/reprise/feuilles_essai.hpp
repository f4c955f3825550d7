#pragma once
// Sheets written in a test: rows of cells as a reader would give them (texts untrimmed,
// numbers, dates), for the recognition and the takeover.
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "noyau/reprise/classeur.hpp"
#include "noyau/reprise/lecture.hpp"

// Notes and interpretations shown as text when a comparison fails.
inline void PrintTo(const Ecart& e, std::ostream* os) {
  *os << "{" << e.feuille << ", ligne " << e.ligne << ", (" << e.identifiant << ") " << e.texte << "}";
}
inline void PrintTo(const Interpretation& i, std::ostream* os) {
  *os << "{" << i.champ << " « " << i.valeur << " » → " << i.retenue << " ×" << i.nombre << "}";
}

namespace essai_feuilles {

inline ValeurCellule t(std::string texte) { return ValeurCellule(std::move(texte)); }
inline ValeurCellule n(double x) { return ValeurCellule(x); }
inline ValeurCellule d(int32_t a, uint32_t m, uint32_t j) { return ValeurCellule(*Date::depuis_amj(a, m, j)); }
inline const ValeurCellule vide{CelluleVide{}};

using Lignes = std::vector<std::vector<ValeurCellule>>;

inline FeuilleClasseur feuille(std::string nom, Lignes lignes, bool visible = true) {
  FeuilleClasseur f;
  f.nom = std::move(nom);
  f.lignes = std::move(lignes);
  f.visible = visible;
  return f;
}

// A row of header texts.
inline std::vector<ValeurCellule> entetes(std::initializer_list<const char*> textes) {
  std::vector<ValeurCellule> l;
  for (const char* x : textes) l.push_back(t(x));
  return l;
}

}  // namespace essai_feuilles
