#pragma once
// The rules of the assessments screen, kept apart from the drawing so that tests call them
// without a window: reading a typed measure, the entry form and its save, the order of the
// person chooser, the overview lists shown without a chosen person, and the texts of the
// assessments table and of the evolution between the initial and the follow-up assessment.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/affichage/nombres_tapes.hpp"
#include "noyau/texte/dates.hpp"
#include "noyau/modele/mesures.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/base/resultat.hpp"

inline constexpr std::size_t NOMBRE_MESURES = TOUTES_MESURES.size();

// ---- Reading one typed measure ----------------------------------------------------------

inline constexpr std::string_view MESSAGE_NOMBRE_ATTENDU = "Nombre attendu";
inline constexpr std::string_view MESSAGE_ENTIER_ATTENDU = "Nombre entier attendu";

// "Entre {min} et {max}" for the measure, its bounds written like any measure value.
std::string message_bornes(Mesure m);

// What a measure takes (its bounds, whole or not; three decimals possible).
ChampNombre champ_mesure(Mesure m);

// What the measure's field says of an ambiguous text (`lire_nombre_champ`: a lone point before
// exactly three digits, points and blanks grouping together, a group after a leading zero),
// offering only the readings the measure takes, written as the forms show numbers (and as they
// read them back): "Écriture ambiguë : tapez 1 500 ou 1,5" when it takes both, "Écriture
// ambiguë : tapez 82,5" when it takes one, `message_bornes` when it takes none ("3.000" for a
// weight, "-1.000" anywhere).
std::string message_lecture_ambigue(const LectureNombre& lecture, Mesure m);

// A typed measure, read by `lire_nombre_champ` (blanks of any kind anywhere, "," or "." before
// the decimals, "1.234,5" with thousands points). Nothing for an empty text; the value when it
// is a finite number within the measure's bounds (with no decimal but zeros for a count);
// otherwise the French message to show beside the field: "Nombre attendu", "Nombre entier
// attendu" ("12,5", "11,99999999999999999"), `message_bornes` for a number beyond the bounds,
// however long ("1e400" too), `message_lecture_ambigue` for an ambiguous text ("1.500",
// "82.500", "1.000 000"). A number too small to represent reads as 0; a negative zero is kept
// as 0.
Resultat<std::optional<double>> lire_valeur_mesure(std::string_view texte, Mesure m);

// ---- The entry form ---------------------------------------------------------------------

struct FormulaireBilan {
  uint32_t personne = 0;
  TypeBilan type_bilan = TypeBilan::Initial;
  Date date;
  std::string intervenant;                                         // as typed, untrimmed
  std::array<std::string, NOMBRE_MESURES> textes;                   // in `Mesure` order
  std::array<std::optional<std::string>, NOMBRE_MESURES> erreurs;  // of the last save attempt
  std::optional<std::string> message;                               // form-level, last attempt
  std::optional<uint32_t> bilan_modifie;                            // absent for a new one
};

// A new assessment for the person: the kind that comes next (initial while there is none,
// then final, then intermediate once a final exists), the practitioner of the latest one,
// dated today, every measure empty.
FormulaireBilan nouveau_formulaire_bilan(const Dossier& dossier, uint32_t personne, Date aujourdhui);

// The form editing an existing assessment: its fields copied, each measure written as the
// tables show it (one decimal at most), empty where none was taken.
FormulaireBilan formulaire_modification(const Bilan& bilan);

inline constexpr std::string_view MESSAGE_DATE_FUTURE = "La date du bilan est dans le futur.";
inline constexpr std::string_view MESSAGE_MESURES_A_CORRIGER = "Corrigez les mesures signalées.";
inline constexpr std::string_view MESSAGE_AUCUNE_MESURE = "Saisissez au moins une mesure.";
inline constexpr std::string_view MESSAGE_BILANS_EPUISES =
    "Ajout impossible : le plus grand numéro interne de bilan est déjà attribué dans ce dossier.";

// "Enregistrer le bilan": checks every measure text (each error is set beside its field, the
// texts themselves are left as typed), then the form as a whole (a date after today first,
// then a wrong measure, then no measure at all), and records the assessment: an edit replaces
// the stored one in place under its own id, a new one is appended with the next id. Returns
// true when the form is to be closed: recorded, or the edited assessment no longer exists.
// On any message nothing is recorded and the form stays open.
bool enregistrer_bilan(FormulaireBilan& formulaire, Date aujourdhui, Dossier& dossier);

// ---- The person chooser -----------------------------------------------------------------

// Surnames compared after Unicode lower-casing, bytewise; on equality the first names the
// same way.
bool comparer_nom_prenom(const Personne& a, const Personne& b);

// Every person of the dossier in the chooser's order (stable: equal names keep the dossier's
// order). The keys are lower-cased once per person, not once per comparison.
std::vector<const Personne*> personnes_par_nom_prenom(const std::vector<Personne>& personnes);

// "{display name} · {code}".
std::string libelle_choix_personne(const Personne& personne);

// The person with that id, or none.
const Personne* trouver_personne(const Dossier& dossier, uint32_t id);

// ---- Without a chosen person ------------------------------------------------------------

inline constexpr std::size_t NOMBRE_DERNIERS_BILANS = 12;

struct DernierBilan {
  const Bilan* bilan;
  const Personne* personne;
};

// The `n` most recent assessments of the dossier (date, then id, descending), each with its
// person; an assessment whose person no longer exists is left out but still counts among the
// `n`. One pass over the dossier.
std::vector<DernierBilan> derniers_bilans_saisis(const Dossier& dossier, std::size_t n = NOMBRE_DERNIERS_BILANS);

struct BilanInitialAttendu {
  const Personne* personne;
  std::optional<Date> echeance;  // intake plus the allowed days; none past the calendar
  bool du;                       // the deadline is today or past
};

// The persons in the pathway today with no initial assessment, in dossier order, with the
// deadline set by the pathway settings. Linear in the persons and the assessments.
std::vector<BilanInitialAttendu> bilans_initiaux_attendus(const Dossier& dossier, Date aujourdhui);

// "pour le {}" before the deadline, "dû depuis le {}" from it on; empty without a deadline.
std::string texte_echeance_bilan(const BilanInitialAttendu& attendu);

// ---- The person's assessments table -----------------------------------------------------

// The height of the most recent assessment that records a usable one (above zero), walking
// from the latest back; none when no assessment does. The assessments are in date, then id,
// order.
std::optional<double> taille_recente(std::span<const Bilan* const> bilans);

// The body-mass index of an assessment: its weight over the square of its own height, or of
// the recent height when it has none.
std::optional<double> imc_bilan(const Bilan& bilan, std::optional<double> taille_recente);

// A measure value as every table writes it (a negative zero as 0).
std::string texte_mesure(double valeur);

// One row of the table, every cell as text. "—" for what is missing.
struct LigneTableauBilans {
  std::string_view type;
  std::string date;
  std::string intervenant;
  std::array<std::string, 4> mesures;  // walk, chair test, balance, weight, with their suffix
  std::string imc;
};

// The four measures of the table, in column order.
inline constexpr std::array<Mesure, 4> MESURES_TABLEAU_BILANS = {Mesure::Marche6, Mesure::AssisDebout,
                                                                 Mesure::Equilibre, Mesure::Poids};

LigneTableauBilans ligne_bilan(const Bilan& bilan, std::optional<double> taille_recente);

// ---- The evolution ----------------------------------------------------------------------

// A signed change: "+" when it is above zero, the value, and the unit after a blank when one
// is given ("+12 m", "−2,5 kg", "0 levers"). A change that rounds to zero is written without
// sign.
std::string texte_ecart(double ecart, std::string_view unite);

inline constexpr std::string_view MARQUEUR_ECART_INHABITUEL = "écart inhabituel : à vérifier";

struct LigneEvolution {
  Mesure mesure;
  std::string_view libelle;  // the measure's short label
  std::string precedente;    // "{value} {unit}"
  std::string actuelle;
  std::string ecart;         // the change text
  std::string pastille;      // "{change} · progrès" / "{change} · recul"; empty when neutral
  SensEvolution sens;
  bool inhabituelle;
};

LigneEvolution ligne_evolution(const EvolutionMesure& evolution);

// The body-mass index row, only when both assessments have an index.
struct LigneImcEvolution {
  std::string initial;
  std::string suivi;
  std::string ecart;
};

std::optional<LigneImcEvolution> ligne_imc_evolution(const Bilan& initial, const Bilan& suivi,
                                                     std::optional<double> taille_recente);

// The evolution table's header texts: "Initial ({date})" and "{kind} ({date})".
std::string entete_initial(const Bilan& initial);
std::string entete_suivi(const Bilan& suivi);
