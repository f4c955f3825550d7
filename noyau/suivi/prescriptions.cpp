/*
 * Prepares, adjusts and saves the prescription form, then supplies the texts and letter defaults
 * drawn from a person's prescriptions and assessments. A form starts from one of the two
 * `formulaire_` functions, goes through the two `changer_` functions while it is edited, and ends
 * in `enregistrer_prescription`, which checks it before writing to the dossier. The flag
 * `fin_modifiee` links these steps: as long as it is false, the end follows the date.
 */
#include "noyau/suivi/prescriptions.hpp"

#include <algorithm>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/identifiants.hpp"
#include "noyau/suivi/prescripteurs.hpp"
#include "noyau/texte/unicode.hpp"

// From 5 January the end is 5 July. When six months later falls outside the calendar the date
// itself is given, an end that `enregistrer_prescription` refuses because it is not after the
// date.
Date fin_par_defaut(Date date) { return date.plus_mois(6).value_or(date); }

FormulairePrescription formulaire_nouvelle_prescription(const Dossier& dossier, uint32_t personne, Date aujourdhui) {
  FormulairePrescription f;
  f.date = aujourdhui;
  f.fin = fin_par_defaut(aujourdhui);
  const std::vector<const Prescription*> liste = prescriptions_de(dossier.prescriptions, personne);
  if (!liste.empty()) {
    const Prescripteur* dernier = trouver_prescripteur(dossier.prescripteurs, liste.back()->prescripteur);
    // The prescriber of the last listed prescription is proposed only if still in the directory
    // and in practice; otherwise the field stays empty and a choice must be made before saving.
    if (dernier != nullptr && !dernier->inactif) f.prescripteur = dernier->id;
  }
  return f;
}

FormulairePrescription formulaire_modification_prescription(const Prescription& prescription) {
  FormulairePrescription f;
  f.modifiee = prescription.id;
  f.prescripteur = prescription.prescripteur;
  f.date = prescription.date;
  f.fin = prescription.fin;
  // The flag is worked out from the dates: 5 January to 5 July reads as the default, so the end
  // will follow a new date, while 5 January to 5 April is kept as it is.
  f.fin_modifiee = prescription.fin != fin_par_defaut(prescription.date);
  return f;
}

void changer_date_prescription(FormulairePrescription& formulaire, Date date) {
  formulaire.date = date;
  if (!formulaire.fin_modifiee) formulaire.fin = fin_par_defaut(date);
}

void changer_fin_prescription(FormulairePrescription& formulaire, Date fin) {
  formulaire.fin = fin;
  formulaire.fin_modifiee = true;
}

std::vector<const Prescripteur*> prescripteurs_offerts(const std::vector<Prescripteur>& prescripteurs,
                                                       std::optional<uint32_t> choisi) {
  std::vector<const Prescripteur*> offerts = annuaire_prescripteurs(prescripteurs);
  // An inactive prescriber stays when it is the current choice, so that editing an older
  // prescription still shows its author. An empty `choisi` differs from every id, so then all
  // inactive ones go.
  std::erase_if(offerts, [&](const Prescripteur* p) { return p->inactif && p->id != choisi; });
  return offerts;
}

std::string texte_choix_prescripteur(const Prescripteur& prescripteur) {
  std::string texte = libelle_prescripteur(prescripteur);
  const std::string_view commune = sans_espaces_autour(prescripteur.commune);
  if (!commune.empty()) {
    texte += " \u00B7 ";
    texte += commune;
  }
  return texte;
}

const Prescripteur* trouver_prescripteur(const std::vector<Prescripteur>& prescripteurs, uint32_t id) {
  // The pointer leads into the list itself and may dangle once a prescriber is added.
  const auto it = std::find_if(prescripteurs.begin(), prescripteurs.end(),
                               [id](const Prescripteur& p) { return p.id == id; });
  return it == prescripteurs.end() ? nullptr : &*it;
}

std::string libelle_prescripteur_ou_retire(const Dossier& dossier, uint32_t id) {
  const Prescripteur* p = trouver_prescripteur(dossier.prescripteurs, id);
  return p ? libelle_prescripteur(*p) : std::string(PRESCRIPTEUR_RETIRE);
}

Resultat<void> enregistrer_prescription(const FormulairePrescription& f, Dossier& dossier, Personne& personne) {
  // The end must be strictly later: a prescription ending on its own date is refused.
  if (f.fin <= f.date) return echec(std::string(MESSAGE_FIN_AVANT_DATE));
  // A prescriber being created takes precedence over a chosen one, so the choice is required only
  // without `nouveau`.
  if (!f.nouveau && !f.prescripteur) return echec(std::string(MESSAGE_CHOISIR_PRESCRIPTEUR));
  if (f.nouveau && sans_espaces_autour(f.nouveau->nom).empty()) {
    return echec(std::string(MESSAGE_NOM_NOUVEAU_PRESCRIPTEUR));
  }
  // The new prescription's number is settled before anything is written, so that a refusal
  // leaves no prescriber created for nothing.
  std::optional<uint32_t> id;
  if (!f.modifiee) {
    Resultat<uint32_t> suivant = numero_suivant(dossier.prescriptions, MESSAGE_NUMEROS_PRESCRIPTION_EPUISES);
    if (!suivant) return echec(std::move(suivant).erreur());
    id = *suivant;
  }
  uint32_t prescripteur = 0;
  if (f.nouveau) {
    // `ajouter_prescripteur` can refuse too, but it then adds nothing, and no prescription has
    // been written yet.
    Resultat<uint32_t> ajoute = ajouter_prescripteur(dossier, *f.nouveau);
    if (!ajoute) return echec(std::move(ajoute).erreur());
    prescripteur = *ajoute;
  } else {
    prescripteur = *f.prescripteur;
    // The form holds only an id, which may no longer be in the directory; the prescription is not
    // saved under it.
    if (trouver_prescripteur(dossier.prescripteurs, prescripteur) == nullptr) {
      return echec(std::string(MESSAGE_CHOISIR_PRESCRIPTEUR));
    }
  }
  // `id` is set only for a creation; an edit goes on to the loop below, keeping its number and
  // leaving the person's origin alone.
  if (id) {
    dossier.prescriptions.push_back(Prescription{*id, personne.id, prescripteur, f.date, f.fin});
    // An origin already recorded is never replaced.
    if (!personne.origine) {
      // The card writes its working copy back over the stored person after drawing: both get it.
      personne.origine = Origine::Prescription;
      for (Personne& p : dossier.personnes) {
        if (p.id == personne.id && !p.origine) p.origine = Origine::Prescription;
      }
    }
    return {};
  }
  for (Prescription& p : dossier.prescriptions) {
    if (p.id != *f.modifiee) continue;
    p.personne = personne.id;
    p.prescripteur = prescripteur;
    p.date = f.date;
    p.fin = f.fin;
  }
  return {};
}

void supprimer_prescription(std::vector<Prescription>& prescriptions, uint32_t id) {
  std::erase_if(prescriptions, [id](const Prescription& p) { return p.id == id; });
}

EtatFinPrescription etat_fin_prescription(Date fin, Date aujourdhui) {
  if (fin < aujourdhui) return {"Terminée le " + format_date(fin), true};
  // With today at 10 March the limit is 10 April. An end on 11 April gives the plain "fin le" text
  // with a false flag; 10 April gives "Fin dans 31 jours" with a true one.
  const Date limite = aujourdhui.plus_mois(1).value_or(aujourdhui);
  if (fin > limite) return {"fin le " + format_date(fin), false};
  // Past and distant ends have already returned, so the count is never negative here and zero
  // means today.
  const int64_t jours = fin.jours_depuis(aujourdhui);
  if (jours == 0) return {"Fin aujourd'hui", true};
  return {"Fin dans " + std::to_string(jours) + (jours >= 2 ? " jours" : " jour"), true};
}

std::string texte_prescription_courante(const Dossier& dossier, const Prescription& prescription) {
  return libelle_prescripteur_ou_retire(dossier, prescription.prescripteur) + " \u00B7 du " +
         format_date(prescription.date);
}

std::string texte_ligne_prescription(const Dossier& dossier, const Prescription& prescription) {
  return "du " + format_date(prescription.date) + " \u00B7 " +
         libelle_prescripteur_ou_retire(dossier, prescription.prescripteur) + " \u00B7 fin le " +
         format_date(prescription.fin);
}

std::string titre_prescriptions_precedentes(std::size_t nombre) {
  // French takes the plural from two on, so 0 and 1 both stay singular.
  const char* s = nombre >= 2 ? "s" : "";
  return std::to_string(nombre) + " prescription" + s + " précédente" + s;
}

std::string_view libelle_choix_courrier(std::optional<TypeCourrier> type) {
  return type ? libelle_type_courrier(*type) : LIBELLE_COMPTE_RENDU_SEUL;
}

std::optional<uint32_t> destinataire_par_defaut(const Dossier& dossier, uint32_t personne,
                                                std::optional<TypeCourrier> type) {
  const std::vector<const Prescription*> liste = prescriptions_de(dossier.prescriptions, personne);
  if (liste.empty()) return std::nullopt;
  // A welcome letter goes to the prescriber of the first listed prescription, everything else to
  // that of the last. An empty `type` equals no letter type and so takes the last. The id is given
  // as stored, without looking it up in the directory.
  return type == TypeCourrier::CourrierAccueil ? liste.front()->prescripteur : liste.back()->prescripteur;
}

std::string signataire_par_defaut(const Dossier& dossier, uint32_t personne) {
  const std::vector<const Bilan*> bilans = bilans_de(dossier, personne);
  // Walked from the end of the list, passing over assessments whose `intervenant` is blank; the
  // structure's `redacteur` serves when none is filled in, and the result may then be empty.
  for (auto it = bilans.rbegin(); it != bilans.rend(); ++it) {
    const std::string_view intervenant = sans_espaces_autour((*it)->intervenant);
    if (!intervenant.empty()) return std::string(intervenant);
  }
  return std::string(sans_espaces_autour(dossier.structure.redacteur));
}
