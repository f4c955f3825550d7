#pragma once
// The letters the structure sends to prescribers (about a person, or to present itself) share
// one builder and one page: `construire_lettre` turns a recipient, a subject, the body
// paragraphs, a signatory and a date into a `Lettre` with its sender and recipient blocks,
// place and date, salutation, closing formula, signature and optional confidentiality note;
// `rendre_page_courriers` prints one or more letters, optionally followed by a report, as one
// page, each letter (and the report) starting on a new printed page. Pure functions.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/rapport/document.hpp"

// One letter. Every text is plain: the renderer escapes it.
struct Lettre {
  std::vector<std::string> expediteur;    // one printed line each
  std::vector<std::string> destinataire;  // one printed line each
  std::string lieu_date;                  // "À {}, le {}" or "Le {}"
  std::string objet;                      // printed after "Objet :"
  std::string salutation;                 // with its comma: "Docteur,", "Madame, Monsieur,"…
  std::vector<std::string> paragraphes;
  std::string formule;                    // closing formula
  std::array<std::string, 2> signature;   // the signatory line, then the structure's name
  std::optional<std::string> pied;        // confidentiality note at the foot of the letter
};

// The page of one or more letters.
struct PageCourriers {
  std::string titre;    // the <title> of the page
  std::string fichier;  // file stem proposed when saving, and the body's data-fichier
  std::vector<Lettre> lettres;
  std::optional<DocumentRapport> rapport;  // printed after the letters
};

inline constexpr std::string_view NOM_STRUCTURE_PAR_DEFAUT = "Maison Sport-Santé";
inline constexpr std::string_view PIED_COURRIER_CONFIDENTIEL =
    "Courrier confidentiel contenant des données de santé, destiné au prescripteur. À remettre à la personne "
    "ou à transmettre par une messagerie sécurisée de santé (MSSanté), jamais par courriel ordinaire.";
// Twelve "…" to sign by hand when no signatory is given.
inline constexpr std::string_view SIGNATURE_A_LA_MAIN =
    "\u2026\u2026\u2026\u2026\u2026\u2026\u2026\u2026\u2026\u2026\u2026\u2026";

// The structure's trimmed name, or "Maison Sport-Santé" when it is blank.
std::string nom_structure_ou_defaut(std::string_view nom);

// "Docteur Jean Martin" for the two physician professions, else "Madame …"/"Monsieur …" by
// civility, or the bare full name without civility; the whole trimmed.
std::string designation_prescripteur(const Prescripteur& prescripteur);

// The letter to `destinataire` from the dossier's structure. A physician is greeted "Docteur,"
// whatever the civility. The sender's commune lines stand in for its address only when the
// address gives no line. `pied` prints the confidentiality note.
Lettre construire_lettre(const Dossier& dossier, const Prescripteur& destinataire, std::string objet,
                         std::vector<std::string> paragraphes, std::string_view signataire, Date date, bool pied);

// <p class="{classe}">, the lines escaped and joined by <br>, </p>; no line feed after it.
std::string rendre_paragraphe_lignes(std::string_view classe, std::span<const std::string> lignes);
// One letter as an <article class="lettre">, ended by a line feed.
std::string rendre_lettre(const Lettre& lettre);
// The whole page: the shared frame with the letters' print-bar sentence, the letters, the
// report's article when there is one.
std::string rendre_page_courriers(const PageCourriers& page);
