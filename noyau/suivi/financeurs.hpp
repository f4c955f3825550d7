#pragma once
// Rules of the funders screen on the dossier's `Financeurs`: adding and removing the
// structure's own deadlines and the subsidies (with everything stored under their keys), the
// follow-up entries that hold nothing, the report texts left blank, the order of the subsidies
// table, and the text of an amount and the reading of a typed one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/modele/modele.hpp"

inline constexpr std::string_view MESSAGE_LIBELLE_ECHEANCE = "Indiquez l'échéance.";
inline constexpr std::string_view MESSAGE_NUMEROS_ECHEANCE_EPUISES =
    "Ajout impossible : le plus grand numéro interne d'échéance est déjà attribué dans ce dossier.";
inline constexpr std::string_view MESSAGE_NUMEROS_SUBVENTION_EPUISES =
    "Ajout impossible : le plus grand numéro interne de subvention est déjà attribué dans ce dossier.";

// Appends an own deadline made of what was typed: label and addressee trimmed at both ends,
// date and yearly flag as given, under one more than the largest deadline number (1 for the
// first), and gives that number. A label empty once trimmed, or no number left above the
// largest, is refused with its message and changes nothing.
Resultat<uint32_t> ajouter_echeance(Financeurs& f, const Echeance& saisie);

// Removes every own deadline numbered `id`, and its follow-ups: the keys "echeance-{id}" and
// "echeance-{id}-{year}" of every year, and no other ("echeance-30-…" stays when 3 goes).
void retirer_echeance(Financeurs& f, uint32_t id);

// Appends a subsidy of the kind `Ars` for the fiscal year `exercice`, texts empty, amounts 0,
// no dates, under one more than the largest subsidy number (1 for the first), and gives that
// number; refused without a number left above the largest.
Resultat<uint32_t> ajouter_subvention(Financeurs& f, int32_t exercice);

// Removes every subsidy numbered `id`, its report texts and the follow-up of its report.
void supprimer_subvention(Financeurs& f, uint32_t id);

// Whether a follow-up entry holds nothing: no retained date, no done date, not set aside and
// no note.
bool suivi_vide(const SuiviEcheance& s);
// Removes every follow-up entry that holds nothing, whatever its year.
void retirer_suivis_vides(Financeurs& f);

// Drops the report zones of subsidy `id` whose text is empty once trimmed, and the subsidy's
// entry itself when no zone remains.
void retirer_zones_vides(Financeurs& f, uint32_t id);

// The indexes of the subsidies in the order of the table: latest fiscal year first, then by
// number.
std::vector<std::size_t> ordre_subventions(const std::vector<Subvention>& subventions);

// An amount in euros: at most two decimals, a narrow no-break space between thousands, then a
// no-break space and "€" ("1 500,5 €", "0 €", also for a negative amount that rounds to zero).
std::string texte_montant(double montant);

// ---- Typed amounts ----------------------------------------------------------------------

// The amounts of a subsidy go from 0 to ten million euros, to the cent.
inline constexpr double MONTANT_MAX = 10'000'000.0;

// Why a typed text is not taken as an amount, said under the field.
inline constexpr std::string_view MESSAGE_MONTANT_NON_RECONNU = "Montant non reconnu : tapez par exemple 1\u202F500,50";
inline constexpr std::string_view MESSAGE_MONTANT_HORS_BORNES = "Montant de 0 à 10\u202F000\u202F000\u00A0€";
inline constexpr std::string_view MESSAGE_MONTANT_CENTIMES = "Deux décimales au plus : tapez par exemple 1\u202F500,50";
// The form expected, named in the message bar when a text is left without being taken.
inline constexpr std::string_view FORME_MONTANT =
    "un montant de 0 à 10\u202F000\u202F000\u00A0€ avec deux décimales au plus, comme 1\u202F500,50";

// A typed amount in euros, read by `lire_nombre_champ` (blanks of any kind anywhere, "," or "."
// before the decimals: "1500,5", "1 500,50", "1500.5"; thousands points: "1.500,50", and "3.000"
// is 3000 since an amount has two decimals at most) with a "€" allowed at its end ("1 500,50 €").
// The value when it is a number from 0 to `MONTANT_MAX` with at most two decimals other than
// zeros ("12,500" is 12,5; "0,9999999999999999999" is refused); otherwise why not: the
// ambiguity with the readings to type ("1.000 000" is a million or 1 €), the bounds for a
// number beyond them, however long. A blank text is no amount.
Resultat<double> lire_montant(std::string_view texte);
