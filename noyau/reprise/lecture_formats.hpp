#pragma once
// The four workbook parsers, each on the bytes of a whole file. Each fails when the bytes are
// not a workbook of its format it can open; once open, a sheet it cannot read goes to the
// unreadable ones.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "noyau/base/resultat.hpp"
#include "noyau/reprise/classeur.hpp"

// The compound-file workbook (BIFF8).
Resultat<Classeur> lire_xls(std::span<const uint8_t> octets, const LimitesLecture& limites);
// The Office Open XML workbook (xlsx, xlsm, xlam).
Resultat<Classeur> lire_xlsx(std::span<const uint8_t> octets, const LimitesLecture& limites);
// The Office Open XML binary workbook (BIFF12 records).
Resultat<Classeur> lire_xlsb(std::span<const uint8_t> octets, const LimitesLecture& limites);
// The OpenDocument spreadsheet.
Resultat<Classeur> lire_ods(std::span<const uint8_t> octets, const LimitesLecture& limites);

// The text with the Office Open XML escapes "_xHHHH_" decoded (one UTF-16 unit each, a
// surrogate pair across two of them, a lone surrogate as U+FFFD), then made valid UTF-8.
std::string decoder_echappements_ooxml(std::string texte);
