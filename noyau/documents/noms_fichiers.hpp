#pragma once
// Turning a name (a title, a programme, a person) into a segment of a proposed file name:
// folded to lower-case ASCII letters and digits, every run of other characters written as one
// "-", at most 60 characters, never empty.
#include <string>
#include <string_view>

// The fold of `minuscules_sans_accents`, a–z and 0–9 kept, every run of anything else turned
// into one "-", the "-" at both ends removed, cut to 60 characters, "kavel" when nothing is
// left. A cut that falls on a separator leaves it at the end.
std::string nom_fichier(std::string_view texte);
// The same, without the "-" the cut may leave at the end.
std::string slug_fichier(std::string_view texte);
