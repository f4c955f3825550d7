/*
 * Assembles an Indicateurs value from literals alone, without running any calculation.
 * indicateurs_vides sets the year, passes its label lists to categories and its measures to
 * resultat, and returns the whole by value, so each caller may alter its own copy. Fields left
 * unassigned stay as default construction leaves them.
 */
#pragma once
// Figures of a year built by hand for the readers' tests: every breakdown holds its categories
// with the program's labels, all at zero, as the figures of a year without data.
#include <string>
#include <vector>

#include "noyau/rapport/preparation.hpp"

// Keeps the labels in the order given, repeats included; an empty list gives an empty vector.
inline std::vector<Categorie> categories(std::initializer_list<const char*> libelles) {
  std::vector<Categorie> c;
  for (const char* l : libelles) c.push_back({l, 0});
  return c;
}

// Sets only these four fields; the rest of the row stays as default construction leaves it.
inline ResultatMesure resultat(std::string nom, std::string code, std::string unite, SensProgres sens) {
  ResultatMesure r;
  r.nom = std::move(nom);
  r.code = std::move(code);
  r.unite = std::move(unite);
  r.sens = sens;
  return r;
}

inline Indicateurs indicateurs_vides(int32_t annee) {
  Indicateurs i;
  i.annee = annee;
  i.types_orientation.categories = categories({"Programme de la Kavel", "Club ou association partenaire",
                                               "Professionnel de santé", "Autre structure"});
  // Assigned directly as a plain list, while the breakdowns around it keep theirs in a
  // `categories` member.
  i.classes_assiduite = categories({"Moins de 50 %", "50 à 79 %", "80 % et plus"});
  i.ages.categories =
      categories({"Moins de 18 ans", "18 à 29 ans", "30 à 44 ans", "45 à 59 ans", "60 à 74 ans", "75 ans et plus"});
  i.sexes.categories = categories({"Femme", "Homme", "Non précisé"});
  i.origines.categories = categories({"Prescription médicale", "Orientation par un professionnel",
                                      "Démarche personnelle", "Autre"});
  i.pathologies.categories = categories({"Surpoids / obésité", "Diabète", "Hypertension artérielle",
                                         "Maladie cardio-vasculaire", "Cancer", "Maladie respiratoire chronique",
                                         "Maladie ostéo-articulaire / douleurs chroniques", "Santé mentale",
                                         "Maladie neurologique", "Perte d'autonomie / chutes",
                                         "Autre maladie chronique"});
  i.ald.categories = categories({"Oui", "Non"});
  i.motifs_sortie.categories = categories({"Parcours terminé", "Abandon", "Réorientation", "Raison médicale",
                                           "Déménagement", "Autre"});
  // The rows cover three senses of progress: SelonPersonne for weight and BMI, Baisse for waist,
  // Hausse for the walking test.
  i.resultats = {resultat("Poids", "poids", "kg", SensProgres::SelonPersonne),
                 resultat("IMC", "imc", "kg/m²", SensProgres::SelonPersonne),
                 resultat("Tour de taille", "tourTaille", "cm", SensProgres::Baisse),
                 resultat("Test de marche de 6 minutes", "marche6", "m", SensProgres::Hausse)};
  return i;
}
