#pragma once
// Enrolment rules, the same wherever a person is enrolled in a programme (the programme's
// page and the person card): when an enrolment is ongoing, the duplicate rule and its
// messages, the number of a new enrolment, ending one ("Terminer") and removing one, the
// programmes a person may still be enrolled in, and the texts of an enrolment's row.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/texte/dates.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/base/resultat.hpp"

// Ongoing on a day: no end yet, or an end on or after that day.
bool inscription_en_cours(const Inscription& inscription, Date jour);

// The person's enrolment in the programme that forbids a new one starting on `debut`: one
// whose end is absent or not before `debut`, whatever its own start. Nothing when the new
// enrolment may be made.
const Inscription* inscription_en_conflit(std::span<const Inscription> inscriptions, uint32_t personne,
                                          uint32_t programme, Date debut);

// Why an enrolment was not made.
enum class RefusInscription : uint8_t {
  DejaInscrit,         // the duplicate rule
  NumerosEpuises,      // the largest enrolment number is already the top of the range
};

inline constexpr std::string_view MESSAGE_NUMEROS_INSCRIPTION_EPUISES =
    "Inscription impossible : le plus grand numéro interne d'inscription est déjà attribué dans ce dossier.";

// Appends the enrolment of the person in the programme from `debut` (open-ended, no carried
// counts) under the next enrolment number, and gives that number; nothing is changed when
// the duplicate rule or the numbering refuses it.
Resultat<uint32_t, RefusInscription> inscrire(std::vector<Inscription>& inscriptions, uint32_t personne,
                                              uint32_t programme, Date debut);

// The messages of the person card's form: the refusal, naming the programme, and the success.
std::string message_refus_inscription_fiche(RefusInscription refus, std::string_view programme);
std::string message_inscription_fiche(std::string_view programme, Date debut);
// The messages of a programme page's form: the refusal, naming the person, and the success.
inline constexpr std::string_view MESSAGE_CHOISIR_PERSONNE = "Choisissez la personne à inscrire.";
std::string message_refus_inscription_programme(RefusInscription refus, std::string_view personne);
std::string message_inscription_programme(std::string_view personne, std::string_view programme);

// A row action asked in an enrolments table during a frame; the table's host applies it
// right after drawing the table.
struct ActionInscription {
  enum Genre : uint8_t { Terminer, Supprimer };
  Genre genre = Terminer;
  uint32_t inscription = 0;
  friend bool operator==(const ActionInscription&, const ActionInscription&) = default;
};

// The end "Terminer" gives: today, or the start when the enrolment starts later, so that the
// end never comes before the start.
Date fin_a_la_terminaison(const Inscription& inscription, Date aujourdhui);

// Applies a row action: "Terminer" ends the first enrolment with that number, "Supprimer"
// removes every enrolment with that number (the sessions keep their presences). A number no
// longer present changes nothing. True when the list changed.
bool appliquer_action_inscription(std::vector<Inscription>& inscriptions, const ActionInscription& action,
                                  Date aujourdhui);

// A choice of a form's drop-down list: an identifier and its label.
struct OptionChoix {
  uint32_t id = 0;
  std::string libelle;
  friend bool operator==(const OptionChoix&, const OptionChoix&) = default;
};

// One person's enrolments as the person card lists them: copies, those without an end first,
// then, within each group, the latest start first; equal keys keep the dossier's order.
std::vector<Inscription> inscriptions_de_personne(std::span<const Inscription> inscriptions, uint32_t personne);

// The programmes the person card offers: the active programmes, in dossier order, in which the
// person has no enrolment ongoing today (labels: the programme's name). One pass over each list.
std::vector<OptionChoix> programmes_offerts(const Dossier& dossier, uint32_t personne, Date aujourdhui);

// Keeps the choice when it names an offered option, else takes the first option (none
// without options).
void corriger_choix(std::optional<uint32_t>& choix, std::span<const OptionChoix> options);

// Whether the dossier has at least one active programme.
bool programme_actif_existe(const Dossier& dossier);

// ---- A programme's page ------------------------------------------------------------------

// One row of a programme's enrolments table: a copy of the enrolment, its person's display
// name, and that name's sort key (`cle_nom_affiche`).
struct LigneInscriptionProgramme {
  Inscription inscription;
  std::string nom;
  std::string cle;
};

// The table's order: enrolments ongoing today before ended ones, then the keys bytewise (a
// name that begins another first). True when `a` sorts strictly before `b`.
bool comparer_inscriptions_programme(const LigneInscriptionProgramme& a, const LigneInscriptionProgramme& b,
                                     Date aujourdhui);

// The programme's enrolments whose person exists (the first with that id), in the table's
// order; rows equal on both keys keep the dossier's order.
std::vector<LigneInscriptionProgramme> lignes_inscriptions_programme(const Dossier& dossier, uint32_t programme,
                                                                     Date aujourdhui);

// The persons a programme's page offers to enrol: those who have not left by today (no exit,
// or one after today) and are not on the programme's attendance of today; in dossier order.
// A person whose only enrolment in the programme starts later or has ended is offered.
std::vector<const Personne*> personnes_offertes(const Dossier& dossier, uint32_t programme, Date aujourdhui);

// Orders persons by display name (`cle_nom_affiche`, bytewise), equal names keeping their
// order; each key is computed once.
void trier_personnes_par_nom(std::vector<const Personne*>& personnes);

// "du {} au {}" with the start and end, or "depuis le {}" with the start.
std::string texte_periode(const Inscription& inscription);
// "{} sur {}", attended then planned.
std::string texte_presences(const PrevuesSuivies& compte);
// The same followed, when sessions were planned, by " ({} %)" holding the whole rate rounded
// half away from zero, a no-break space before the sign.
std::string texte_presences_avec_taux(const PrevuesSuivies& compte);

// ---- Orders of a person's enrolments in the documents ------------------------------------

// By start, then id (the running programmes of a welcome letter); a stable sort.
void trier_inscriptions_en_cours(std::vector<const Inscription*>& inscriptions);
// By start alone, equal starts keeping their order (the attendance table of a report).
void trier_inscriptions_par_debut(std::vector<const Inscription*>& inscriptions);
