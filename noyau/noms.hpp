#pragma once
// Small rules about persons shared by every screen, document, indicator and import: display
// names and their order, the civility in letters, the next free person code, the detection
// of a social-security number in free text, and the follow-up calls after an exit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Unicode lower-casing, then à á â ä → a, ç → c, è é ê ë → e, í î ï → i, ó ô ö → o,
// ù ú û ü → u, ÿ → y. The common key for comparing, sorting and searching names; other
// letters (ñ, ø, œ, ì…) are kept as they are.
std::string minuscules_sans_accents(std::string_view texte);
void ajouter_minuscules_sans_accents(std::string& sortie, std::string_view texte);

// The number written at the end of a code ("B-0042" gives 42), trailing white space ignored;
// nothing when the code does not end with digits or the number exceeds 32 bits.
std::optional<uint32_t> numero_final(std::string_view code);

// Whether the text holds a French social-security number (15 characters, 2A/2B accepted,
// blanks, dots and hyphens between groups) whose key is right.
bool contient_numero_secu(std::string_view texte);
