#pragma once
// What the assessments screen keeps from one frame to the next, and the changes other parts of
// the program make to it (navigation, removals). A plain record with no toolkit in it, so that
// the application state stays free of drawing code.
#include <cstdint>
#include <optional>

#include "noyau/suivi/bilans.hpp"
#include "noyau/texte/dates.hpp"
#include "noyau/modele/modele.hpp"

// Invariant kept by every path below: an open form belongs to the chosen person.
struct EtatBilans {
  std::optional<FormulaireBilan> formulaire;  // the assessment being entered or edited
  std::optional<uint32_t> personne;           // the chosen person; none shows the overview
};

// Shows a person's assessments. No person, or the person already chosen, keeps the screen as
// it is (with its open form); another person closes the form.
void montrer_bilans_personne(EtatBilans& etat, std::optional<uint32_t> personne);

// Opens a new assessment for the person, dropping any form open before.
void preparer_nouveau_bilan(EtatBilans& etat, const Dossier& dossier, uint32_t personne, Date aujourdhui);

// The person is going away: forget it, with its form.
void oublier_personne_bilans(EtatBilans& etat, uint32_t personne);

// The assessment is going away: close the form that edits it.
void oublier_bilan(EtatBilans& etat, uint32_t bilan);

// At the start of a frame: a chosen person that no longer exists is forgotten, with its form.
void verifier_personne_bilans(EtatBilans& etat, const Dossier& dossier);
