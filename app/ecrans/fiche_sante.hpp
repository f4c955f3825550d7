#pragma once
// Blocks of the person card about the person's health and pathway: declared health, the exit
// from the pathway, the follow-up calls after the exit (drawn for an existing person and for a
// person being created), and the assessments (existing person only). They edit the person
// shown in place; the assessments block writes its navigation into the card's request.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/ecrans/fiche.hpp"
#include "app/kit/theme.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/modele/noms.hpp"

// ---- The blocks, in the card's order ----------------------------------------------------

void bloc_sante(Personne& personne);
// `message`: the exit block's message (`message_sortie`) as the card began to be drawn, so that it
// comes and goes in the same frame as the refusals of the fields drawn before it.
void bloc_sortie(Personne& personne, const Droits& droits, std::optional<std::string_view> message);
void bloc_relances(Personne& personne, const Reglages& reglages, const Droits& droits);
void bloc_bilans(const Dossier& dossier, const Personne& personne, const Droits& droits,
                 std::optional<ActionFiche>& requete);

// ---- Their widgets ----------------------------------------------------------------------

// One box per pathology, three per row, in declaration order.
void choix_pathologies(std::vector<Pathologie>& pathologies);
// "Affection de longue durée (ALD)": yes, no, not given.
void choix_ald(std::optional<bool>& ald);
// The exit date and reason, while the person has an exit date.
void section_sortie(uint32_t personne, std::optional<Date>& date_sortie, std::optional<MotifSortie>& motif,
                    bool date_refusee = false);
// Bodies of the drop-down lists: the empty entry, then every value with its label.
void choix_motif_sortie(std::optional<MotifSortie>& motif, const char* vide);
void choix_reponse_relance(std::optional<Reponse>& reponse, const char* vide);
// One row per follow-up call: horizon, due date, state badge, answer.
void section_relances(const EcheancesRelances& relances, Personne& personne);
// One badge per assessment, "{type} · {date}", in a row that wraps.
void pastilles_bilans_fiche(std::span<const Bilan* const> bilans);

// The colours of a follow-up call's badge.
struct CouleursPastille {
  ImU32 fond;
  ImU32 encre;
};
CouleursPastille couleurs_etat_relance(EtatRelance etat, const Palette& palette);
