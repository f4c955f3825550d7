#pragma once
// Turning the web edition's decoded base into a new dossier of this program.
//
// The web edition names its records by identifier texts and stores the model's values by their
// French labels; a dossier numbers its records from 1 and stores enumerations. The conversion
// renumbers every record (1, 2, 3… per kind, in the order of the web lists, records left out
// using no number), follows the references through the web identifiers (a later record with
// the same identifier takes every reference), reads the labels and the dates back and bounds
// the pathway settings. It never fails: what it leaves out or leaves empty gets one warning
// line, beginning with the person's label, except for the few silent losses below.
//
// Silent: bilans, inscriptions and orientations whose person was not taken over; inscriptions
// and séances whose programme is unknown; séances without a readable date; présents that name
// no person taken over; unreadable exit and end dates; a `retour` other than "Oui" and "Non";
// measures whose value is null.
//
// No warning shows a social-security number: a value that holds one is named without being
// quoted, and a person's code that holds one is replaced by the next free code, with a
// warning under the new code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/reprise/web_base.hpp"

struct ConversionWeb {
  Dossier dossier;
  std::vector<std::string> avertissements;  // in the order they were made
};

ConversionWeb convertir_base_web(BaseWeb base, std::string_view nom_structure);

// The same from a base still in its text, already found readable by `controler_base_web_json`:
// its records are read one at a time and dropped once converted, so that the memory taken is
// the dossier's and the warnings' own. Nothing when those, with the tables of the conversion
// and the record being read, would take more than `budget` bytes.
std::optional<ConversionWeb> convertir_base_web(const ValeurJson& base, std::string_view nom_structure,
                                                uint64_t budget);
