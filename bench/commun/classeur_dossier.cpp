/*
 * Generates the benchmark dossier, has the Excel export build its sheets as of a fixed date, then
 * keeps two of them by name and writes those.
 */
#include "bench/commun/classeur_dossier.hpp"

#include "bench/commun/generateur.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/documents/export_excel.hpp"

std::string ecrire_classeur_du_dossier(const std::string& chemin) {
  const Dossier d = generer_dossier();
  auto feuilles = construire_feuilles_export(d, *Date::depuis_amj(2026, 12, 13));
  std::erase_if(feuilles, [](const FeuilleExport& f) { return f.nom != "Personnes" && f.nom != "Bilans"; });
  const auto r = ecrire_classeur(feuilles, chemin);
  return r ? std::string() : r.erreur();
}
