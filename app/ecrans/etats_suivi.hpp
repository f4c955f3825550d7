#pragma once
// The states the follow-up screens keep in `Appli` from one frame to the next: the sections
// of the to-do list shown in full, and the person card's forms and drafts. Plain records with
// no toolkit in them, so that the application state stays free of drawing code.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "noyau/suivi/a_faire.hpp"
#include "noyau/suivi/prescriptions.hpp"
#include "noyau/texte/dates.hpp"
#include "noyau/modele/modele.hpp"

// The to-do screen: the sections the user chose to show in full. Emptied whenever a dossier
// is installed; never stored in the dossier.
struct EtatAFaire {
  std::set<SectionAFaire> sections_depliees;
};

// The person card's state. It belongs to one person: the card puts it back to its reset value
// whenever the person shown changes, so a form left open on one card never shows on another.
struct EtatFiche {
  std::optional<uint32_t> personne;                // the person this state belongs to
  std::optional<uint32_t> inscription_programme;  // programme chosen in the enrolment form
  Date inscription_debut;                          // start typed in the enrolment form
  std::optional<Orientation> orientation;          // the orientation being entered
  std::optional<FormulairePrescription> prescription;
  std::optional<std::string> prescription_erreur;
  std::optional<uint32_t> prescription_a_supprimer;  // removal being confirmed in the block
  std::optional<TypeCourrier> courrier_type;         // none: the assessment report alone
  std::optional<uint32_t> courrier_destinataire;     // prescriber id
  bool destinataire_a_recalculer = true;
  bool joindre_compte_rendu = false;
  std::optional<std::string> courrier_signataire;    // filled with its default while absent
  std::string courrier_texte;                        // never stored in the dossier

  // The state when the application starts or a dossier is put in place: it belongs to nobody.
  static EtatFiche au_depart(Date aujourdhui) {
    EtatFiche e;
    e.inscription_debut = aujourdhui;
    return e;
  }
  // The state after a reset, for the person `personne` (0 for a person being created).
  static EtatFiche initial(uint32_t personne, Date aujourdhui) {
    EtatFiche e = au_depart(aujourdhui);
    e.personne = personne;
    return e;
  }
};
