#pragma once
// The attendance view of the sessions screen: one programme at one date, its date row, the
// callout saying whether the session is already recorded, the grid of the persons listed with
// their ticks, the count, and saving (a new session or corrections).
#include <cstdint>
#include <optional>
#include <set>
#include <span>

#include "app/ecrans/etat_seances.hpp"
#include "app/ecrans/seances.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/emargement.hpp"

// The whole view. Saving, asked in the card, is done after the card: the session recorded,
// the message in the request and the programme's page shown again.
void vue_emargement(Dossier& dossier, const Programme& programme, Date date, Date aujourdhui, EtatSeances& etat,
                    std::optional<ActionSeances>& requete);

// "Date de la séance": a valid new date today or earlier shows that date's attendance; a later
// one is refused and the view keeps its date. Then the programme's description.
void champ_date_seance(const Programme& programme, Date date, Date aujourdhui, EtatSeances& etat,
                       std::optional<ActionSeances>& requete);
// "Tous présents" (every row, those no longer enrolled included) and "Tout décocher".
void boutons_tous_presents(std::set<uint32_t>& coches, std::span<const LigneEmargement> lignes);
// One check box per row, with the row's detail beside it.
void cases_presences(std::span<const LigneEmargement> lignes, std::set<uint32_t>& coches);
// The two buttons above, then the check boxes in a grid named after the programme and the date.
void grille_emargement(std::set<uint32_t>& coches, std::span<const LigneEmargement> lignes, uint32_t programme,
                       Date date);
// "Enregistrer la séance" or "Enregistrer les corrections" (sets `enregistrer`), and "Annuler"
// (back to the programme's page, ticks dropped).
void boutons_enregistrer_seance(bool deja_enregistree, bool& enregistrer, EtatSeances& etat, uint32_t programme,
                                Date aujourdhui);
