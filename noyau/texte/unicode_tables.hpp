#pragma once
// Tables of the Unicode Character Database that utf8proc does not provide, generated into
// unicode_tables.cpp by scripts/generer-tables-unicode. Only unicode.cpp reads them.
#include <cstddef>
#include <cstdint>

// A case mapping to more than one character, or one that differs from the simple mapping.
struct CasSpecial {
  char32_t code;
  uint8_t longueur;
  char32_t suite[3];
};

struct PlageUnicode {
  char32_t debut;
  char32_t fin;  // included
};

// Sorted by code point.
extern const CasSpecial MINUSCULES_SPECIALES[];
extern const std::size_t MINUSCULES_SPECIALES_TAILLE;
extern const CasSpecial MAJUSCULES_SPECIALES[];
extern const std::size_t MAJUSCULES_SPECIALES_TAILLE;

// Sorted, disjoint and not adjacent.
extern const PlageUnicode PLAGES_CASSEES[];
extern const std::size_t PLAGES_CASSEES_TAILLE;
extern const PlageUnicode PLAGES_IGNOREES_CASSE[];
extern const std::size_t PLAGES_IGNOREES_CASSE_TAILLE;
// The White_Space property.
extern const PlageUnicode PLAGES_ESPACES_BLANCS[];
extern const std::size_t PLAGES_ESPACES_BLANCS_TAILLE;
