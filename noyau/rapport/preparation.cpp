#include "noyau/rapport/preparation.hpp"

#include "noyau/base/memoire_travail.hpp"

#include <algorithm>
#include <utility>

RapportCalcule preparer_rapport(const Dossier& dossier, std::optional<int32_t> annee, Date aujourdhui) {
  // Only the memory of the rows is kept from one call to the next (the screen runs this every
  // frame, over ten thousand rows): the pass writes every row over again, and the rows, which
  // refer to the dossier, are emptied before the call returns.
  thread_local Travail<DonneesControlees> memoire_donnees;
  DonneesControlees& donnees = *memoire_donnees;
  controler(dossier, aujourdhui, donnees);
  const bool choisie = annee && std::find(donnees.annees.begin(), donnees.annees.end(), *annee) != donnees.annees.end();
  const int32_t retenue = choisie ? *annee : donnees.annee_par_defaut;
  RapportCalcule r;
  r.indicateurs = calculer_indicateurs(donnees, retenue);
  r.anomalies = std::move(donnees.anomalies);
  r.annees = std::move(donnees.annees);
  r.nombre_lignes = donnees.nombre_lignes;
  r.annee_par_defaut = donnees.annee_par_defaut;
  vider_lignes(donnees);
  return r;
}

EnteteRapport entete_rapport(const Dossier& dossier, int32_t annee, Date aujourdhui) {
  EnteteRapport e;
  e.nom = dossier.structure.nom;
  e.commune = dossier.structure.commune;
  e.redacteur = dossier.structure.redacteur;
  if (const auto it = dossier.faits_marquants.find(annee); it != dossier.faits_marquants.end())
    e.faits_marquants = it->second;
  e.date_generation = aujourdhui;
  return e;
}
