#pragma once
// The cards of a programme's page on the sessions screen that list and change its records:
// its enrolments (table, row actions and enrolment form) and its recorded sessions (with
// "Corriger" and "Supprimer", and the chooser of another date to take); and the options of its
// printable attendance sheet.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/ecrans/etat_seances.hpp"
#include "app/ecrans/seances.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/emargement.hpp"
#include "noyau/suivi/inscriptions.hpp"
#include "noyau/suivi/presences.hpp"

// The body of the card "Inscriptions": the table or its empty text, the row action applied at
// once, then, for an active programme, the enrolment form or the text saying that everyone in
// a pathway is enrolled.
void inscriptions_programme(Dossier& dossier, const Programme& programme, Date aujourdhui, EtatSeances& etat,
                            std::optional<ActionSeances>& requete);

// The enrolments table: a person's name opens their card, the row actions go into `action`.
// `comptes` holds each row's sessions planned and attended up to today.
void tableau_inscriptions_programme(std::span<const LigneInscriptionProgramme> lignes,
                                    std::span<const PrevuesSuivies> comptes, std::optional<ActionSeances>& requete,
                                    std::optional<ActionInscription>& action);

// "Inscrire" a person chosen among `candidats` (unsorted: they are put in name order only while
// the list is open) "à partir du" a date. On success the enrolment is in the dossier, the
// choice is cleared and the start kept; a refusal leaves everything as it was, its reason in
// the request.
void formulaire_inscription_programme(std::optional<uint32_t>& personne, Date& debut,
                                      std::vector<const Personne*>& candidats, const Programme& programme,
                                      Dossier& dossier, std::optional<ActionSeances>& requete);

// The body of the card "Séances émargées": the sessions, latest first, then, for an active
// programme, the chooser of a date.
void seances_programme(const Dossier& dossier, const Programme& programme, Date aujourdhui, EtatSeances& etat,
                       std::optional<ActionSeances>& requete);
void liste_seances_programme(std::span<const SeanceEmargee> seances, uint32_t programme, EtatSeances& etat,
                             std::optional<ActionSeances>& requete);
// "Corriger" (its attendance, as recorded) and "Supprimer" (asks for the confirmation).
void actions_seance_emargee(const Seance& seance, EtatSeances& etat, std::optional<ActionSeances>& requete);
// "Émarger la séance du" a date, today or earlier.
void choix_date_emargement(uint32_t programme, EtatSeances& etat, Date aujourdhui,
                           std::optional<ActionSeances>& requete);

// ---- Attendance sheet -------------------------------------------------------------------

// The weekly option row: the radio button "Une séance par semaine à partir du" (chosen while
// `dates` holds) and the field of the first date, which can be edited whichever option is
// chosen; a valid typed date replaces `premiere`.
void case_premiere_seance(uint32_t programme, bool& dates, Date& premiere);
// The counts row: "Séances" from 0 to 16 and "Lignes vides" from 0 to 20, then what the blank
// rows are for.
void options_feuille_emargement(uint32_t& seances, uint32_t& lignes_vides);
// What "Préparer la feuille" asks for: made today, the first date only for a weekly series,
// at least one column.
DemandeEmargement demande_feuille_emargement(const EtatSeances& etat, Date aujourdhui);
// The body of the card "Feuille d'émargement": the options, "Préparer la feuille" and the
// reminder that the saved page holds names.
void feuille_emargement_programme(const Programme& programme, Date aujourdhui, EtatSeances& etat,
                                  std::optional<ActionSeances>& requete);
