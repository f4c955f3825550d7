/*
 * Locates workbook fixtures under the source tree, loads files as raw bytes, and looks into a read
 * workbook by sheet name or by sheet coordinates, so that a test need not handle the offsets of a
 * sheet's stored rectangle.
 */
#pragma once
// Reading helpers shared by the workbook tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/reprise/classeur.hpp"
#include "sources_essai.hpp"

namespace essai_classeur {

inline std::filesystem::path fixture(std::string_view nom) {
  return std::filesystem::path(DK_SOURCE_DIR) / "tests" / "donnees" / "classeurs" / std::string(nom);
}

inline std::vector<uint8_t> octets(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The first sheet with exactly this name, or null. The pointer aims into c, so it must not outlive
// the workbook or a change to its sheet list.
inline const FeuilleClasseur* feuille(const Classeur& c, std::string_view nom) {
  for (const auto& f : c.feuilles)
    if (f.nom == nom) return &f;
  return nullptr;
}

// The cell at a sheet row (from 1) and column (from 0); empty outside the rectangle.
inline ValeurCellule valeur(const FeuilleClasseur& f, uint32_t ligne, uint32_t colonne) {
  if (ligne < f.premiere_ligne || colonne < f.premiere_colonne) return CelluleVide{};
  // Indexes are relative to the rectangle: with premiere_ligne 3, sheet row 5 is lignes[2]. Rows
  // may differ in length, hence the bound on row i itself.
  const std::size_t i = ligne - f.premiere_ligne, j = colonne - f.premiere_colonne;
  if (i >= f.lignes.size() || j >= f.lignes[i].size()) return CelluleVide{};
  return f.lignes[i][j];
}

inline std::vector<std::string> noms(const Classeur& c) {
  std::vector<std::string> n;
  for (const auto& f : c.feuilles) n.push_back(f.nom);
  return n;
}

inline ValeurCellule texte(const char* t) { return std::string(t); }
inline ValeurCellule date(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

}  // namespace essai_classeur
