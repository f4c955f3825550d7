#pragma once
// The assessment report a prescriber receives about one person: who the person is, the
// physical-condition assessments with the change between the initial one and the latest
// follow-up, attendance at the programmes, orientations, the follow-up after the exit, free
// observations and the signature, as a compact report document. Printed alone (asked from
// the person card) or after a letter. Also the splitter that turns a typed text into
// paragraphs, shared with the letters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/rapport/document.hpp"

// What the report needs besides the dossier.
struct ParametresCompteRendu {
  std::string nom_structure;  // the structure's name as stored
  std::string commune;        // the structure's commune as stored
  std::string signataire;     // name and function, possibly empty
  std::string observations;   // typed by the user; empty after a letter
  std::optional<std::string> destinataire;  // designation of the prescriber it is meant for
  Date date;                  // the report's date: today
};

// The report about the person, or nothing when no person carries that id. Reads only.
std::optional<DocumentRapport> construire_compte_rendu_bilan(const Dossier& dossier, uint32_t personne,
                                                             const ParametresCompteRendu& parametres);

// The paragraphs of a typed text: lines grouped into runs separated by truly empty lines (a
// line of blanks does not separate), each line of a run trimmed, the non-empty ones joined by
// one space; runs that give nothing are skipped.
std::vector<std::string> decouper_paragraphes(std::string_view texte);
