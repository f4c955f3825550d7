#pragma once
// The comparison form of the texts a takeover meets (headers, sheet names, list values,
// month names), typed by many hands with or without accents, case or punctuation.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Full Unicode lower case, œ → "oe" and æ → "ae", canonical decomposition with every combining
// mark dropped (é → e; ß, ø or ° have no canonical decomposition and stay), then only a–z and
// 0–9 kept, each run of anything else becoming one blank between two kept characters.
std::string normaliser(std::string_view texte);

// The filler words that `mots_significatifs` drops.
inline constexpr std::array<std::string_view, 17> MOTS_VIDES = {
    "a", "d", "l", "de", "du", "la", "le", "au", "en", "et", "un", "of", "les", "aux", "des", "une", "the"};

// One step of `mots_significatifs` over a normalised text: from byte `position`, skips the
// filler words and returns the singular of the next word (a view into `normalise`), moving
// `position` past it; nothing once the text is exhausted.
std::optional<std::string_view> mot_suivant(std::string_view normalise, std::size_t& position);

// The words of the normalised text, without filler words, each in the singular.
std::vector<std::string> mots_significatifs(std::string_view texte);

// A word of 4 bytes or more loses one final "s" ("poids" → "poid", "mois" → "moi"); shorter
// words ("pts", "les") are left as they are.
std::string singulier(std::string_view mot);

// How well the words found in a workbook (first) match the words of a known name, from 0 to
// 100: 100 for the same words in the same order; 90 − 8 per extra found word, at least 60,
// when every known word is found; 80 − 10 per missing known word, at least 50, when every
// found word is known; otherwise 60 × (known words found, repeats counted) ÷ (distinct words
// of both), rounded half away from zero. Not symmetric.
uint32_t ressemblance(std::span<const std::string> trouves, std::span<const std::string> connus);
