#pragma once
// The person card's block "Prescription et courriers", drawn while the prescribers module is
// on: the current prescription and its end of validity, the earlier ones, their removal with an
// inline confirmation, the prescription form (with a prescriber typed on the spot), and the
// choice of the document for the prescriber (kind, recipient, signatory, free text), asked as a
// `DemandeCourrier`. The rules are in noyau/suivi/prescriptions.hpp.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/ecrans/fiche.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/prescriptions.hpp"

// The whole block, for the card's working copy of an existing person (a new prescription may
// set its origin). Nothing is drawn while the module is off.
void bloc_prescriptions_courriers(Dossier& dossier, Personne& personne, const Droits& droits, EtatFiche& etat,
                                  std::optional<ActionFiche>& requete);

// Requests of the rows, read after them in the same frame.
struct DemandesPrescription {
  std::optional<Prescription> modifier;
  std::optional<uint32_t> supprimer;
};

// The current (latest) prescription: title, prescriber and date, state of its end, links.
void bloc_prescription(const Personne& personne, const Dossier& dossier, const Prescription& derniere,
                       const Droits& droits, DemandesPrescription& demandes);
// One row of an earlier prescription; `rang` is its place in the person's prescriptions.
void ligne_prescription(const Prescription& prescription, const Dossier& dossier, std::size_t rang,
                        DemandesPrescription& demandes);
// The earlier prescriptions (all but the last of `triees`), latest first, in a folded section.
void lignes_prescriptions_precedentes(uint32_t personne, std::span<const Prescription> triees, const Dossier& dossier,
                                      DemandesPrescription& demandes);
// "Supprimer la prescription du {} ?" with its two buttons; a confirmed removal also closes a
// form modifying that prescription.
void confirmer_suppression_prescription(const Prescription& prescription, Dossier& dossier, EtatFiche& etat);

// The rows of the prescription form, inside the card's two-column grid; the field the refusal
// `refus` of its last save is about drawn refused.
void formulaire_prescription(const Dossier& dossier, FormulairePrescription& formulaire, uint32_t personne,
                             const std::optional<std::string>& refus);
// The entries of the form's prescriber list.
void choix_prescripteur(std::span<const Prescripteur* const> offerts, FormulairePrescription& formulaire);
void champs_nouveau_prescripteur(std::string& nom, std::string& prenom);
// "Enregistrer la prescription" and "Annuler"; `garder` turns false when the form closes.
void enregistrer_prescription(const FormulairePrescription& formulaire, Dossier& dossier, Personne& personne,
                              bool& garder, std::optional<std::string>& erreur, bool& revoir_destinataire);

// One entry of the letter-kind chooser; true when clicked.
bool choix_type_courrier(bool disponible, std::optional<TypeCourrier> courant, std::optional<TypeCourrier> type);
void selecteur_type_courrier(const Dossier& dossier, uint32_t personne, const Droits& droits, EtatFiche& etat);
// The entries of the recipient list; the empty one first when `avec_vide`.
void choix_destinataire_courrier(std::span<const Prescripteur* const> offerts, bool avec_vide,
                                 std::optional<uint32_t>& destinataire, const char* vide);
void selecteur_destinataire_courrier(const Dossier& dossier, uint32_t personne, EtatFiche& etat);
// "MSSanté du destinataire :" and the address, selectable for copying.
void ligne_mssante_destinataire(std::string_view adresse);
