#pragma once
// What the funders screen keeps from one frame to the next: the year of its deadlines, the
// deadline being entered, the subsidy whose card is open with the two one-frame marks of that
// card. A plain record with no toolkit in it, so that the application state stays free of
// drawing code. Put back to its start whenever a dossier is installed; a visit to another
// screen keeps it.
#include <cstdint>
#include <optional>

#include "noyau/modele/modele.hpp"
#include "noyau/texte/dates.hpp"

struct EtatFinanceurs {
  Echeance nouvelle_echeance;                  // its id is ignored until it is added
  std::optional<uint32_t> subvention_ouverte;  // the subsidy whose card is open
  int32_t annee = 0;                           // the year of the deadlines card
  bool confirmer_suppression = false;          // the open card asks to confirm its deletion
  bool faire_defiler = false;                  // bring the card into view at its next drawing

  // The start: the deadline being entered dated today, this year's deadlines, no card open.
  static EtatFinanceurs initial(Date aujourdhui) {
    EtatFinanceurs e;
    e.nouvelle_echeance.date = aujourdhui;
    e.annee = aujourdhui.annee();
    return e;
  }
};

// Opens the card of a subsidy (from the table, a new subsidy or a deadline): the deletion is
// no longer being confirmed, and the page scrolls to the card once.
inline void ouvrir_subvention(EtatFinanceurs& etat, uint32_t id) {
  etat.subvention_ouverte = id;
  etat.confirmer_suppression = false;
  etat.faire_defiler = true;
}

// Closes the card, and with it the deletion being confirmed.
inline void fermer_subvention(EtatFinanceurs& etat) {
  etat.subvention_ouverte.reset();
  etat.confirmer_suppression = false;
}
