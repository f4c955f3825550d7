#pragma once
// What every workbook fuzz target checks of a reading, and the second form of its input: the
// parts of a package, put into a valid zip so that the mutations reach the parts' parsers
// instead of stopping at the archive's checksums.
//
// Input: a first byte 0, then a whole file; or a first byte 1, then entries, each a 16-bit
// name length, the name, a 32-bit content length, the content (little-endian).
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/reprise/classeur.hpp"
#include "noyau/texte/unicode.hpp"
#include "tests/noyau/reprise/ecrivain_zip.hpp"

namespace fuzz_classeur {

// Small bounds: a fuzzer's input is small, and a sheet refused for its size is a path too.
inline LimitesLecture limites() {
  LimitesLecture l;
  l.octets_entree = 4u << 20;
  l.cellules_feuille = 20'000;
  l.cellules_classeur = 40'000;
  l.octets_textes = 8u << 20;
  return l;
}

inline void exiger(bool condition) {
  if (!condition) std::abort();
}

inline bool utf8_valide(std::string_view t) {
  std::size_t pos = 0;
  while (pos < t.size()) {
    const std::size_t debut = pos;
    if (decoder_utf8(t, pos) == 0xFFFD && t.substr(debut, pos - debut) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

// Rows from the first to the last holding a value, each ending with its own last value (an
// empty row holding none), the first column held by some row, valid texts, the bounds kept.
inline void verifier(const Resultat<Classeur>& r, const LimitesLecture& limites) {
  if (!r) return;
  uint64_t total = 0;
  for (const auto& f : r->feuilles) {
    exiger(utf8_valide(f.nom));
    if (f.lignes.empty()) {
      exiger(f.premiere_ligne == 1 && f.premiere_colonne == 0);
      continue;
    }
    exiger(f.premiere_ligne >= 1);
    uint64_t tenues = f.lignes.size();
    bool premiere_colonne = false;
    for (const auto& l : f.lignes) {
      tenues += l.size();
      if (l.empty()) continue;
      premiere_colonne |= l.front().index() != cellule::Vide;
      exiger(l.back().index() != cellule::Vide);
      for (const auto& c : l)
        if (const auto* t = std::get_if<std::string>(&c)) exiger(utf8_valide(*t));
    }
    exiger(premiere_colonne && !f.lignes.front().empty() && !f.lignes.back().empty());
    exiger(tenues <= limites.cellules_feuille);
    total += tenues;
  }
  for (const auto& n : r->feuilles_illisibles) exiger(utf8_valide(n));
  exiger(total <= limites.cellules_classeur);
}

// The entries of the second input form, in a zip stored without compression.
inline std::vector<uint8_t> archive_depuis_entrees(std::span<const uint8_t> d) {
  std::vector<essai_zip::Entree> entrees;
  std::size_t p = 0;
  const auto lire = [&](std::size_t n) {
    uint32_t v = 0;
    for (std::size_t k = 0; k < n && p < d.size(); ++k) v |= uint32_t{d[p++]} << (8 * k);
    return v;
  };
  while (p < d.size()) {
    const std::size_t ln = std::min<std::size_t>(lire(2), d.size() - p);
    std::string nom(reinterpret_cast<const char*>(d.data() + p), ln);
    p += ln;
    const std::size_t lc = std::min<std::size_t>(lire(4), d.size() - p);
    std::string contenu(reinterpret_cast<const char*>(d.data() + p), lc);
    p += lc;
    entrees.emplace_back(std::move(nom), std::move(contenu), false);
  }
  return essai_zip::archive(entrees);
}

// Runs the reader of one format on the input in either form.
inline void lancer(FormatClasseur format, const uint8_t* donnees, std::size_t taille) {
  if (taille == 0) return;
  const LimitesLecture l = limites();
  const std::span<const uint8_t> reste(donnees + 1, taille - 1);
  if (donnees[0] == 1) {
    const auto o = archive_depuis_entrees(reste);
    verifier(lire_format(format, o, l), l);
  } else {
    verifier(lire_format(format, reste, l), l);
  }
}

}  // namespace fuzz_classeur
