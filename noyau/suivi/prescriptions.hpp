#pragma once
// The prescriptions of one person as the person card enters and shows them, and the choice of
// the letter to the person's prescriber: the prescription form and its saving, the texts of the
// current and earlier prescriptions, the prescribers offered, the default recipient and
// signatory. Plain functions over the dossier; the card draws them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/modele/modele.hpp"

// The prescription being entered or modified on the person card.
struct FormulairePrescription {
  std::optional<Prescripteur> nouveau;   // a prescriber typed in the form; then it is the prescriber
  std::optional<uint32_t> modifiee;      // id of the prescription being modified; none for a new one
  std::optional<uint32_t> prescripteur;  // id of the chosen prescriber
  Date date;
  Date fin;
  bool fin_modifiee = false;  // the user set `fin`; until then it follows `date`
};

inline constexpr std::string_view MESSAGE_FIN_AVANT_DATE = "La fin de validité doit suivre la date de la prescription.";
inline constexpr std::string_view MESSAGE_CHOISIR_PRESCRIPTEUR = "Choisissez le prescripteur.";
inline constexpr std::string_view MESSAGE_NOM_NOUVEAU_PRESCRIPTEUR = "Indiquez le nom du nouveau prescripteur.";
inline constexpr std::string_view MESSAGE_NUMEROS_PRESCRIPTION_EPUISES =
    "Prescription non enregistrée : le plus grand numéro interne de prescription est déjà attribué dans ce dossier.";
inline constexpr std::string_view PRESCRIPTEUR_RETIRE = "Prescripteur retiré";

// Six calendar months later, clamped to the month's end; the date itself at the calendar's edge.
Date fin_par_defaut(Date date);

// The form of a new prescription: today, six months of validity, the prescriber of the person's
// latest prescription when it still exists and practises.
FormulairePrescription formulaire_nouvelle_prescription(const Dossier& dossier, uint32_t personne, Date aujourdhui);
// The form modifying a prescription: its values, the end counted as typed unless it is the
// default one.
FormulairePrescription formulaire_modification_prescription(const Prescription& prescription);
// A new date: the end follows it while the user has not set the end.
void changer_date_prescription(FormulairePrescription& formulaire, Date date);
// A new end, set by the user: it no longer follows the date.
void changer_fin_prescription(FormulairePrescription& formulaire, Date fin);

// The prescribers a list offers: those in practice, plus `choisi` even when it no longer
// practises, by `cle_tri_nom` then id.
std::vector<const Prescripteur*> prescripteurs_offerts(const std::vector<Prescripteur>& prescripteurs,
                                                       std::optional<uint32_t> choisi);
// The entry of the form's prescriber list: "label · commune", the label alone without commune.
std::string texte_choix_prescripteur(const Prescripteur& prescripteur);
// The prescriber with that id, or nullptr.
const Prescripteur* trouver_prescripteur(const std::vector<Prescripteur>& prescripteurs, uint32_t id);
// Its label, or "Prescripteur retiré" once no prescriber bears the id.
std::string libelle_prescripteur_ou_retire(const Dossier& dossier, uint32_t id);

// Saves the form for the person: checks in order (end after the date, a prescriber chosen or
// a typed one named, the chosen one still there), refusing with the first message and leaving
// the form and the dossier as they were. The typed prescriber is created only once the checks
// pass. A new prescription gives the person, when it has none, the origin "Prescription
// médicale", in the dossier and in `personne` (the card's working copy); a modification writes
// over the prescription with that id, or nothing when it is gone. Success closes the form.
Resultat<void> enregistrer_prescription(const FormulairePrescription& formulaire, Dossier& dossier,
                                        Personne& personne);

// Every prescription with that id goes; the others keep their order.
void supprimer_prescription(std::vector<Prescription>& prescriptions, uint32_t id);

// The state of the current prescription's end: a badge ("Terminée le {}", "Fin aujourd'hui",
// "Fin dans {} jour{}" up to one month ahead) or, further, the muted "fin le {}".
struct EtatFinPrescription {
  std::string texte;
  bool pastille = false;
};
EtatFinPrescription etat_fin_prescription(Date fin, Date aujourdhui);

// "{} · du {}": the label of the current prescription's prescriber and its date.
std::string texte_prescription_courante(const Dossier& dossier, const Prescription& prescription);
// "du {} · {} · fin le {}": a row of an earlier prescription.
std::string texte_ligne_prescription(const Dossier& dossier, const Prescription& prescription);
// "{} prescription{} précédente{}".
std::string titre_prescriptions_precedentes(std::size_t nombre);

// The label of a letter-kind entry ("Compte rendu de bilan" for the report alone).
std::string_view libelle_choix_courrier(std::optional<TypeCourrier> type);
// The recipient proposed for the kind: the first prescription's prescriber for the welcome
// letter, the latest one's otherwise, none without prescription.
std::optional<uint32_t> destinataire_par_defaut(const Dossier& dossier, uint32_t personne,
                                                std::optional<TypeCourrier> type);
// "Établi par" at first: the practitioner of the latest assessment that names one, else the
// structure's author, trimmed.
std::string signataire_par_defaut(const Dossier& dossier, uint32_t personne);
