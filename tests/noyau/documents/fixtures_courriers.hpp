/*
 * Builds the records that the document tests put in their case files, each helper taking the few
 * fields a test varies. The caller chooses the ids, and records point at one another by these
 * numbers alone, so a test can refer to a programme or a person that it never adds. The helpers
 * share no state.
 */
#pragma once
// Small records for the tests of the letters and the assessment report: a day, a person, a
// prescriber, a prescription, an assessment, an enrolment, each with the few fields a test sets.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "noyau/modele/modele.hpp"

namespace courriers_essai {

// The line left to sign by hand: twelve "…".
inline std::string douze_points() {
  // Each "…" takes three bytes in UTF-8, so the result is 36 bytes long; a caller that wants fewer
  // marks has to cut at a multiple of three, such as 24 bytes for eight.
  std::string s;
  for (int i = 0; i < 12; ++i) s += "\u2026";
  return s;
}

// The result is unwrapped without a check, so the arguments must form a day that exists.
inline Date jour(int32_t a, uint32_t m, uint32_t j) { return Date::depuis_amj(a, m, j).value(); }

inline Personne personne(uint32_t id, std::string code, std::string prenom, std::string nom,
                         std::optional<Sexe> sexe = std::nullopt, Date accueil = jour(2026, 1, 5)) {
  Personne p;
  p.id = id;
  p.code = std::move(code);
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.sexe = sexe;
  p.date_accueil = accueil;
  return p;
}

inline Prescripteur prescripteur(uint32_t id, std::string prenom, std::string nom,
                                 Profession profession = Profession::MedecinGeneraliste,
                                 std::optional<Civilite> civilite = std::nullopt) {
  Prescripteur p;
  p.id = id;
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.profession = profession;
  p.civilite = civilite;
  return p;
}

inline Prescription prescription(uint32_t id, uint32_t personne, uint32_t prescripteur, Date date, Date fin) {
  return Prescription{id, personne, prescripteur, date, fin};
}

inline Bilan bilan(uint32_t id, uint32_t personne, TypeBilan type, Date date, Valeurs valeurs = {},
                   std::string intervenant = {}) {
  // The record takes the examiner before the values, the reverse of this helper's parameters, so
  // the two are swapped here.
  return Bilan{id, personne, type, date, std::move(intervenant), std::move(valeurs)};
}

inline Inscription inscription(uint32_t id, uint32_t personne, uint32_t programme, Date debut,
                               std::optional<Date> fin = std::nullopt,
                               std::optional<Historique> historique = std::nullopt) {
  return Inscription{id, personne, programme, debut, fin, historique};
}

inline Programme programme(uint32_t id, std::string nom, std::string creneau = {}, std::string lieu = {},
                           bool actif = true) {
  Programme p;
  p.id = id;
  p.nom = std::move(nom);
  p.creneau = std::move(creneau);
  p.lieu = std::move(lieu);
  p.actif = actif;
  return p;
}

}  // namespace courriers_essai
