#pragma once
// The person card's block "Programmes et assiduité": the person's enrolments with their
// attendance, ending or removing one, and enrolling the person in a programme. The rules
// (duplicate rule, numbering, ending, offered programmes) are the ones the programme page
// uses too, in noyau/inscriptions.
#include <cstdint>
#include <optional>
#include <span>

#include "app/ecrans/fiche.hpp"
#include "app/ecrans/inscriptions.hpp"
#include "noyau/suivi/inscriptions.hpp"
#include "noyau/modele/modele.hpp"

// The whole block, for an existing person. Changes the dossier's enrolments in place.
void bloc_programmes(Dossier& dossier, const Personne& personne, const Droits& droits, EtatFiche& etat,
                     std::optional<ActionFiche>& requete);

// The table of the person's enrolments (already in the card's order), in an area that
// scrolls sideways when the card is narrow: programme, period, attendance, and the row
// actions, which go into `action` for the block to apply. The programme's name is a link to
// its page once the sessions screen exists; until then it is plain text; a long name ends
// with "…" and shows whole on hover.
void tableau_programmes_personne(std::span<const Inscription> inscriptions, const Dossier& dossier,
                                 std::optional<ActionFiche>& requete, const Droits& droits,
                                 std::optional<ActionInscription>& action);

// "Aucun programme créé.", followed by the link to the sessions screen once that screen exists.
void aucun_programme_fiche(std::optional<ActionFiche>& requete);

// The enrolment form: programme, start, "Inscrire". On success the enrolment is in the
// dossier and the request holds the information message; on a refusal, the error.
void formulaire_inscription_fiche(std::optional<uint32_t>& programme, Date& debut,
                                  std::span<const OptionChoix> options, uint32_t personne,
                                  std::optional<ActionFiche>& requete, Dossier& dossier);
