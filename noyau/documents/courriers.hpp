#pragma once
// The documents sent to prescribers: about one person (a welcome letter, a request to renew the
// prescription, an end-of-pathway letter, or the assessment report alone), and the letter in
// which the structure presents itself. This part checks a request and writes the sentences from
// the dossier; the page is printed by the letter builder, and saving is the program's.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "noyau/documents/lettres.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/rapport/document.hpp"

// A document about a person for a prescriber, asked from the person card.
struct DemandeCourrier {
  std::string signataire;                     // the "Établi par" line, trimmed; may be empty
  std::string texte;                          // the personal word or the observations, as typed
  std::optional<uint32_t> prescripteur;       // the recipient; required for a letter
  uint32_t personne = 0;
  bool joindre_compte_rendu = false;          // the renewal request is followed by the report
  std::optional<TypeCourrier> type_courrier;  // none: the assessment report alone
};

inline constexpr std::string_view MESSAGE_CHOISIR_DESTINATAIRE = "Choisissez le destinataire.";
inline constexpr std::string_view MESSAGE_PERSONNE_INTROUVABLE = "Personne introuvable.";

// Why a request writes nothing; the text goes to the message bar as an error.
struct RefusCourrier {
  std::string message;
};

// What a request gives: nothing at all (the report of a person no longer in the dossier), a
// refusal, the report alone, or the page of a letter (with the report when the kind attaches
// it).
using CourrierPrepare = std::variant<std::monostate, RefusCourrier, DocumentRapport, PageCourriers>;

// Checks the request in this order: no kind, the report alone; a letter without recipient;
// the kind's own rule (`motif_courrier_impossible`); the person, then the recipient, in the
// dossier. Then writes the letter of the kind, dated today, its default file name made of the
// kind, the person's code (never the name) and the date.
CourrierPrepare preparer_courrier_prescripteur(const Dossier& dossier, const DemandeCourrier& demande,
                                               Date aujourdhui);

// "« Marche nordique » (mardi 10 h, parc)" for each active programme, in the dossier's order;
// the name alone when neither slot nor place is given.
std::vector<std::string> libelles_programmes_actifs(const Dossier& dossier);

// One presentation letter per id naming a prescriber, in the order given (unknown ids skipped),
// with no confidentiality note; nothing when no id names one.
std::optional<PageCourriers> preparer_lettre_presentation(const Dossier& dossier, std::span<const uint32_t> ids,
                                                          std::string_view signataire, Date aujourdhui);
