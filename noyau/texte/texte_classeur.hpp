#pragma once
// Texts handed to the workbook writer: the Excel export and the takeover template write the
// same way, so that a reader shows each text exactly as stored.
#include <string>
#include <string_view>

// The text as the workbook must receive it so that a reader shows it exactly as stored:
// ill-formed UTF-8 becomes U+FFFD, characters XML cannot carry and any literal text that
// looks like the file format's own "_xHHHH_" escape are escaped. Returns `texte` itself
// when nothing needs changing (the usual case), else `tampon` filled.
std::string_view texte_pour_classeur(std::string_view texte, std::string& tampon);
