#pragma once
// The prescribers screen, "Prescripteurs": the directory of the physicians and other health
// professionals who refer persons to the centre (search, the table of those in practice and the
// folded table of the others, each with its counts), the creation of a prescriber, the page of
// one prescriber (its form, counts, patients, presentation letter and deletion) and the
// presentation letter for all. One function called every frame with the dossier, the screen's
// state and `Droits`; it edits the dossier in place and returns one request, carried out by the
// dispatcher after drawing. Every list and count is computed again at each frame.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/ecrans/commun.hpp"
#include "app/ecrans/etat_prescripteurs.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/prescripteurs.hpp"

// The screen's request; a later click in a frame replaces an earlier one.
struct ActionPrescripteurs {
  struct Rien {};
  struct LettrePresentation {
    std::vector<uint32_t> prescripteurs;  // in order
    std::string signataire;               // trimmed
  };
  // A prescriber that could not be added (its id would pass the top of the range).
  struct Erreur {
    std::string texte;
  };
  std::variant<Rien, Aller, LettrePresentation, Erreur> requete;
};

inline constexpr std::string_view MESSAGE_PRESCRIPTEUR_AVEC_PRESCRIPTIONS =
    "Ce prescripteur a des prescriptions : marquez-le « N'exerce plus ».";

// "Indiquez le nom : « {} » est gardé en attendant." with the name kept.
std::string message_nom_garde(std::string_view nom);
// "{} adressée(s), dont {} en {} · {} prescription(s) · {} à renouveler".
std::string texte_chiffres_prescripteur(const StatistiquesPrescripteur& s, int32_t annee);

// "Confirmer la suppression": refused with the message while a prescription names the
// prescriber (checked again at this moment), otherwise every prescriber with that id goes and
// the directory shows. True when removed.
bool supprimer_prescripteur(Dossier& dossier, EtatPrescripteurs& etat, uint32_t prescripteur);

// The screen, for one frame.
ActionPrescripteurs ecran_prescripteurs(Dossier& dossier, EtatPrescripteurs& etat, const Droits& droits);

// ---- Pieces -----------------------------------------------------------------------------

// The form of one prescriber in a two-column grid identified by `id`, edited as typed.
void grille_prescripteur(const std::string& id, Prescripteur& prescripteur);
void champs_prescripteur(Prescripteur& prescripteur);
void options_civilite(std::optional<Civilite>& civilite);
void champs_code_postal_commune(Prescripteur& prescripteur);
// The form block of a prescriber's page, with the name guard and "N'exerce plus".
void formulaire_prescripteur(Prescripteur& prescripteur, EtatPrescripteurs& etat);
void recherche_prescripteurs(EtatPrescripteurs& etat);
void boutons_nouveau_prescripteur(Dossier& dossier, EtatPrescripteurs& etat, ActionPrescripteurs& action);
// A table of prescribers with their counts, in a grid identified by `id`.
void tableau_prescripteurs(const char* id, std::span<const Prescripteur* const> prescripteurs,
                           const StatistiquesParPrescripteur& stats, const Droits& droits,
                           EtatPrescripteurs& etat);
void liste_prescripteurs_inactifs(std::span<const Prescripteur* const> prescripteurs,
                                  const StatistiquesParPrescripteur& stats,
                                  const Droits& droits, EtatPrescripteurs& etat);
void patients_prescripteur(const Dossier& dossier, const Prescripteur& prescripteur,
                           std::span<const PatientPrescripteur> patients, const Droits& droits,
                           ActionPrescripteurs& action);
// "Signée par" and its field, then the button with `libelle_bouton` for the ids given (the
// explanation instead of it when there is none).
void ligne_lettre_presentation(std::vector<uint32_t> prescripteurs, std::string_view libelle_bouton,
                               EtatPrescripteurs& etat, ActionPrescripteurs& action);
void champs_lettre_presentation(EtatPrescripteurs& etat);
void confirmation_suppression_prescripteur(Dossier& dossier, uint32_t prescripteur, EtatPrescripteurs& etat);
