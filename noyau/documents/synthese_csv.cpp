/*
 * Writes the synthesis as CSV text, each row ending with the same year and structure.
 */
#include "noyau/documents/synthese_csv.hpp"

#include "noyau/affichage/format.hpp"

std::string valeur_csv(double valeur) {
  const std::string groupe = format_nombre(valeur, 10, 0);
  std::string s;
  s.reserve(groupe.size());
  for (std::size_t i = 0; i < groupe.size();) {
    // The separator is compared and skipped as a whole string, since it may take several bytes.
    if (std::string_view(groupe).substr(i, ESPACE_FINE.size()) == ESPACE_FINE) {
      i += ESPACE_FINE.size();
    } else {
      s.push_back(groupe[i++]);
    }
  }
  return s;
}

std::string texte_synthese_csv(const std::vector<LigneSynthese>& lignes, int32_t annee, std::string_view structure) {
  // Built once, as it is identical for each row.
  const std::string fin = ";" + std::to_string(annee) + ";" + champ_csv(structure) + "\n";
  std::string s = "\xEF\xBB\xBF";
  s.reserve(lignes.size() * (100 + fin.size()));
  s += ENTETE_SYNTHESE_CSV;
  s += '\n';
  for (const LigneSynthese& l : lignes) {
    s += champ_csv(l.code);
    s += ';';
    s += champ_csv(l.rubrique);
    s += ';';
    s += champ_csv(l.indicateur);
    s += ';';
    // A missing value leaves its field empty, keeping seven columns.
    if (l.valeur) s += valeur_csv(*l.valeur);
    s += ';';
    s += champ_csv(l.unite);
    s += fin;
  }
  return s;
}
