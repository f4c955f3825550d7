#pragma once
// Rules of the person card's blocks, apart from any drawing: the declared pathologies, the
// exit from the pathway, the follow-up calls' line and badges, the initial assessment still
// expected, and the person's orientations (the new-orientation form, its addition, the answer
// and the removal).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/texte/dates.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/base/resultat.hpp"

// ---- Declared health --------------------------------------------------------------------

// The box of `p` toggled to `cochee`: `p` goes; when ticked, "Aucune" empties the list and any
// other value removes "Aucune", then `p` comes back. The list always ends without repeats and
// in declaration order, whatever the order of the clicks.
void basculer_pathologie(std::vector<Pathologie>& pathologies, Pathologie p, bool cochee);

// ---- Exit from the pathway --------------------------------------------------------------

// Ticking "La personne a quitté le parcours" proposes the later of today and the intake date;
// unticking clears the exit date and its reason (the follow-up answers stay).
void cocher_sortie(Personne& personne, bool cochee, Date aujourdhui);

inline constexpr std::string_view MESSAGE_SORTIE_AVANT_ACCUEIL = "La date de sortie est antérieure à la date d'accueil.";
inline constexpr std::string_view MESSAGE_IDENTIFIANT_VIDE = "L'identifiant est vide.";

// The one message the exit block shows under its fields, if any: an exit before the intake,
// else a blank identifier. It only informs.
std::optional<std::string_view> message_sortie(const Personne& personne);
// Why a new person cannot be added, if it cannot: the first fault in the card's order (a blank
// identifier, in the identity, before an exit before the intake), the one its field shows too.
std::optional<std::string_view> refus_nouvelle_personne(const Personne& personne);

// ---- Follow-up calls --------------------------------------------------------------------

// The line above the calls: the horizons switched on and the pathway model.
std::string texte_horizons_relances(const Reglages& reglages);
// The badge text of a call's state: "Faite" once answered, else "À venir", "À faire",
// "Sans réponse".
std::string_view texte_etat_relance(EtatRelance etat);
// The answer field of horizon 3, 6 or 12.
std::optional<Reponse>& reponse_de_relance(Personne& personne, int32_t mois);

// ---- Assessments ------------------------------------------------------------------------

// "Bilan initial attendu pour le {}." while the person has no assessment, unless the exit has
// already come; the date is the intake plus the allowed days. Nothing when the exit has come
// or the date would leave the calendar.
std::optional<std::string> ligne_bilan_initial_attendu(const Personne& personne, uint32_t delai_jours,
                                                       Date aujourdhui);

// ---- Orientations -----------------------------------------------------------------------

// The form as it opens: today, a club, no partner, no answer yet, for the person.
Orientation orientation_vierge(uint32_t personne, Date aujourdhui);

inline constexpr std::string_view MESSAGE_ORIENTATION_FUTURE = "La date de l'orientation est dans le futur.";
inline constexpr std::string_view MESSAGE_NUMEROS_ORIENTATION_EPUISES =
    "Orientation non ajoutée : le plus grand numéro interne d'orientation est déjà attribué dans ce dossier.";

bool orientation_dans_le_futur(const Orientation& orientation, Date aujourdhui);

// Appends the form's orientation under the next number of the whole dossier's orientations,
// its partner trimmed of white space at both ends; gives the number.
Resultat<uint32_t> ajouter_orientation(std::vector<Orientation>& orientations, const Orientation& formulaire);

// Copies of the person's orientations, oldest first, equal dates by number.
std::vector<Orientation> orientations_de_personne(const std::vector<Orientation>& orientations, uint32_t personne);

// The text of the "Orientation" column: the kind's label, then " : " and the partner when
// there is one.
std::string texte_orientation(const Orientation& orientation);

// The partner's answer written into the orientation with that number. True when it changed.
bool ecrire_retour_orientation(std::vector<Orientation>& orientations, uint32_t id, std::optional<bool> retour);
// Every orientation with that number goes, the others keep their order.
void retirer_orientation(std::vector<Orientation>& orientations, uint32_t id);

// "Pas encore", "Oui", "Non".
std::string_view texte_retour(std::optional<bool> retour);
