#pragma once
// The funders screen, "Financeurs": the deadlines of one calendar year with their follow-up
// (a retained date, done, not applicable, reopened), the subsidies and the card of one of them
// (app/ecrans/subventions.hpp), the carrying organisation with its accreditation, and the
// structure's own deadlines. One function called every frame with the dossier, `Droits` and
// the screen's state; it edits the dossier and its state in place and returns one request,
// which the dispatcher carries out after drawing. The deadlines are computed again every frame
// from the dossier; only their follow-up is stored.
#include <cstdint>
#include <string>
#include <variant>

#include "app/ecrans/commun.hpp"
#include "app/ecrans/etat_financeurs.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/echeances.hpp"

// The screen's request for one frame; a later click of the same frame replaces an earlier one.
struct ActionFinanceurs {
  struct Rien {};
  // Prepare the report of the subsidy with this id.
  struct CompteRendu {
    uint32_t subvention;
  };
  // An addition refused (no number left above the largest): its reason for the message bar.
  struct Erreur {
    std::string texte;
  };
  std::variant<Rien, Aller, CompteRendu, Erreur> requete;
};

// ---- Rules ------------------------------------------------------------------------------

// The year shown after "‹" (pas −1) or "›" (pas +1). The deadlines of a year need the days of
// that year in the calendar: a click that would leave it changes nothing.
int32_t annee_voisine(int32_t annee, int32_t pas);

// The secondary line of a deadline: "{pour} · {note}", else whichever is not empty, else
// nothing. The note is the occurrence's own, never the one kept with its follow-up.
std::string ligne_pour_note(const EcheanceAnnee& echeance);

// What the row of a deadline offers, from its source and its state.
struct ActionsEcheance {
  enum Lien : uint8_t {
    Aucun,
    OuvrirRapport,     // the activity year's report (while that screen exists)
    CompteRendu,       // opens the subsidy's card
    FinHabilitation,   // the field of the accreditation's end date
  };
  Lien lien = Aucun;
  bool date_retenue = false;  // the field "Date retenue"
  bool faite = false;         // "C'est fait"
  bool sans_objet = false;    // "Sans objet"
  bool rouvrir = false;       // "Rouvrir"
  friend bool operator==(const ActionsEcheance&, const ActionsEcheance&) = default;
};
ActionsEcheance actions_offertes(const EcheanceAnnee& echeance);

// The follow-up moves of a row. Reopening keeps the retained date and the note.
void marquer_faite(SuiviEcheance& suivi, Date aujourdhui);
void marquer_sans_objet(SuiviEcheance& suivi);
void rouvrir(SuiviEcheance& suivi);

// ---- Drawing ----------------------------------------------------------------------------

// The screen, for one frame.
ActionFinanceurs ecran_financeurs(Dossier& dossier, const Droits& droits, EtatFinanceurs& etat);

// The year row of the deadlines card.
void navigation_annee(EtatFinanceurs& etat);
// The first line of a deadline: its date (or "Date à fixer"), its label and its badge.
void cellules_echeance(const EcheanceAnnee& echeance, Date aujourdhui);
// The actions of a deadline's row; its follow-up entry is created when missing (the card
// removes the empty ones after its last row).
void actions_echeance(const EcheanceAnnee& echeance, Financeurs& financeurs, EtatFinanceurs& etat,
                      Date aujourdhui, ActionFinanceurs& action);
// The three cards under the deadlines: subsidies, carrier, own deadlines.
void sections_financeurs(Financeurs& financeurs, EtatFinanceurs& etat, ActionFinanceurs& action);
// The carrier, its legal representative and the end of the accreditation.
void formulaire_porteur(Financeurs& financeurs);
// One own deadline; true when its "Retirer" was clicked.
bool ligne_autre_echeance(const Echeance& echeance);
// The row that enters a new own deadline.
void formulaire_echeance(Financeurs& financeurs, EtatFinanceurs& etat, ActionFinanceurs& action);
