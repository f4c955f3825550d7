#pragma once
// The sessions screen, "Séances": the activity programmes as cards (and the archived ones as
// rows), the creation of a programme, the page of one programme, and the attendance of one
// programme at one date. One function called every frame with the dossier, `Droits` and the
// screen's state; it edits the dossier and its state in place and returns at most one request,
// which the dispatcher carries out after drawing. Nothing is kept between frames but the state:
// every list and figure is computed again from the dossier.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/appli.hpp"
#include "app/ecrans/commun.hpp"
#include "app/ecrans/etat_seances.hpp"
#include "noyau/documents/feuille_emargement.hpp"
#include "noyau/modele/modele.hpp"

// The screen's request. Within one frame a later request replaces an earlier one.
struct ActionSeances {
  struct SupprimerProgramme {
    uint32_t programme;
  };
  struct SupprimerSeance {
    uint32_t seance;
  };
  struct Info {
    std::string texte;
    std::optional<ConstatAvis> constat = std::nullopt;  // what makes it untrue, when something can
  };
  struct Erreur {
    std::string texte;
    // The field whose typed text it refuses (its toolkit item): the message holds while its typing
    // goes on.
    uint32_t champ = 0;
  };
  // "Préparer la feuille": the attendance sheet of a programme, saved by the dispatcher.
  struct PreparerFeuille {
    uint32_t programme;
    DemandeEmargement demande;
  };
  std::variant<Aller, SupprimerProgramme, SupprimerSeance, Info, Erreur, PreparerFeuille> requete;
};

// The screen, for one frame. A view naming a programme that no longer exists goes back to
// the list, silently, and draws nothing in that frame.
std::optional<ActionSeances> ecran_seances(Dossier& dossier, const Droits& droits, EtatSeances& etat);

// The title of the attendance view: "Séance du " and the long date.
std::string titre_seance(Date date);
