/*
 * Decides from the plan and its current result whether a takeover can proceed.
 */
#include "app/ecrans/etat_reprise.hpp"

#include "noyau/reprise/reconnaissance.hpp"

bool correspondance_utilisable(const RepriseExcel& reprise) {
  return verifier_correspondance(reprise.plan).empty() && !reprise.resultat.dossier.personnes.empty();
}
