#pragma once
// The state the prescribers screen keeps in `Appli` from one frame to the next: the search, the
// prescriber being created, the signatory of the presentation letters, the page shown and its
// deletion and name guard. A plain record with no toolkit in it.
#include <cstdint>
#include <optional>
#include <string>

#include "noyau/modele/modele.hpp"

// What the user left in the "Nom" field of a prescriber's page while it is blank: the stored
// name is kept meanwhile, and the field shows this text.
struct NomSaisi {
  uint32_t prescripteur = 0;
  std::optional<std::string> texte;
};

struct EtatPrescripteurs {
  std::string recherche;
  std::optional<Prescripteur> nouveau;               // the card "Nouveau prescripteur" is open
  std::optional<std::string> signataire;             // "Signée par"; the structure's author until set
  std::optional<std::string> message_suppression;    // a refused deletion, under its button
  NomSaisi nom_saisi;
  std::optional<uint32_t> selection;                 // the prescriber whose page is shown
  bool confirmer_suppression = false;

  // Shows a prescriber's page (or the directory): the confirmation disarmed, the refusal and the
  // name being typed forgotten; the search, the card being filled and the signatory stay.
  void montrer(std::optional<uint32_t> prescripteur) {
    selection = prescripteur;
    confirmer_suppression = false;
    message_suppression.reset();
    nom_saisi.texte.reset();
  }
};
