#pragma once
// The assessments screen: a person chooser; without a person, the latest assessments and the
// persons awaiting their initial one; with a person, the entry form, the person's assessments
// and the evolution between the initial and the follow-up assessment.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "app/ecrans/commun.hpp"
#include "app/ecrans/etat_bilans.hpp"
#include "noyau/modele/modele.hpp"

// The request of one frame, carried out by the dispatcher after drawing; the last one set
// wins.
struct ActionBilans {
  struct Rien {};
  struct RetirerBilan {
    uint32_t bilan;
  };
  std::variant<Rien, Aller, RetirerBilan> demande;
};

// The zone of the bilan form (app/kit/clavier.hpp): what "Nouveau bilan" and "Modifier" open, and
// a new bilan asked from elsewhere.
inline constexpr std::string_view ZONE_FORMULAIRE_BILAN = "formulaire-bilan";

// What readers are told when the form's save recorded the assessment (the form closes, which
// shows nothing to read): "Bilan initial du 05/03/2026 enregistré.", "… modifié." for an edit.
std::string annonce_bilan_enregistre(const FormulaireBilan& formulaire);

// Draws the screen in the current window. The form's save changes the dossier's assessments;
// everything else goes through the state and the returned request.
ActionBilans ecran_bilans(Dossier& dossier, const Droits& droits, EtatBilans& etat);
