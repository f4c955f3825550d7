#pragma once
// The comparison form of the texts a takeover meets (headers, sheet names, list values,
// month names), typed by many hands with or without accents, case or punctuation.
#include <string>
#include <string_view>

// Full Unicode lower case, œ → "oe" and æ → "ae", canonical decomposition with every combining
// mark dropped (é → e; ß, ø or ° have no canonical decomposition and stay), then only a–z and
// 0–9 kept, each run of anything else becoming one blank between two kept characters.
std::string normaliser(std::string_view texte);
