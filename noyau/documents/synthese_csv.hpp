#pragma once
// The CSV file of the coded synthesis, for spreadsheets: UTF-8 with a byte order mark, ";"
// between fields, one row per line ended by a line feed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/rapport/synthese.hpp"

inline constexpr std::string_view ENTETE_SYNTHESE_CSV = "Code;Rubrique;Indicateur;Valeur;Unité;Année;Structure";

// A value as the Valeur column holds it: at most 10 decimals, trailing zeros dropped, a
// decimal comma, no thousands separator ("1234,5", "0,3333333333", "2", "-3,5").
std::string valeur_csv(double valeur);

// The whole file: the byte order mark and the header, then one line per row in the given
// order with the year of the figures and the structure's name as stored.
std::string texte_synthese_csv(const std::vector<LigneSynthese>& lignes, int32_t annee, std::string_view structure);
