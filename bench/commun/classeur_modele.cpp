/*
 * Turns the generated dossier into the four sheets of a filled takeover template and writes them
 * as one workbook. The headers come from the import's own table formats, but the rows are built
 * here cell after cell, so the order of the cells must follow that of the template's columns. A
 * missing value becomes an empty cell, which keeps the cells after it under their headers.
 */
#include "bench/commun/classeur_modele.hpp"

#include "bench/commun/generateur.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/documents/export_excel.hpp"
#include "noyau/reprise/formats.hpp"

namespace {

CelluleExport texte(std::string_view t) { return cellule_texte(t); }
CelluleExport nombre(double x) { return CelluleNombre{x}; }
CelluleExport date(Date d) { return CelluleDate{d}; }
// For an optional holding a Date, the inner call picks the plain overload above, so there is no
// recursion.
template <class T>
CelluleExport date(const std::optional<T>& d) {
  return d ? date(*d) : CelluleExport{CelluleExportVide{}};
}
template <class E>
CelluleExport libelle(const std::optional<E>& e, std::string_view (*l)(E)) {
  return e ? texte(l(*e)) : CelluleExport{CelluleExportVide{}};
}
CelluleExport oui_non(const std::optional<bool>& b) { return b ? texte(*b ? "Oui" : "Non") : CelluleExport{CelluleExportVide{}}; }

// The sheet of a table with the template's headers.
FeuilleExport feuille(TableImport table) {
  const FormatTable format = format_de_table(table);
  std::vector<std::string> colonnes;
  // Columns the format marks as outside the template are skipped: the rows must hold no cell for
  // them.
  for (const FormatColonne& c : format.colonnes) {
    if (c.dans_modele) colonnes.emplace_back(c.libelle);
  }
  return creer_feuille_export(format.nom, std::move(colonnes));
}

}  // namespace

std::string ecrire_classeur_modele_du_dossier(const std::string& chemin) {
  const Dossier d = generer_dossier();
  std::unordered_map<uint32_t, const Personne*> personnes;
  for (const Personne& p : d.personnes) personnes.emplace(p.id, &p);
  std::unordered_map<uint32_t, std::string_view> programmes;
  for (const Programme& p : d.programmes) programmes.emplace(p.id, p.nom);
  // `at` throws for an unknown id; the generator draws its ids among the persons it made, so the
  // lookup succeeds.
  const auto code = [&](uint32_t id) { return texte(personnes.at(id)->code); };

  FeuilleExport benef = feuille(TableImport::Beneficiaires);
  for (const Personne& p : d.personnes) {
    CelluleExport naissance = CelluleExportVide{};
    if (p.naissance) {
      // A full birth date becomes a date cell, a year alone a number; an unknown birth keeps the
      // empty cell.
      naissance = p.naissance->genre == GenreNaissance::Date ? date(p.naissance->date) : nombre(p.naissance->annee);
    }
    std::vector<CelluleExport> l = {texte(p.code), texte(p.nom), texte(p.prenom), naissance,
                                    libelle(p.sexe, libelle_sexe), date(p.date_accueil), libelle(p.origine, libelle_origine)};
    // Three cells in any case: one pathology gives its label and two empty cells.
    for (std::size_t k = 0; k < 3; ++k) {
      l.push_back(k < p.pathologies.size() ? texte(libelle_pathologie(p.pathologies[k])) : CelluleExport{CelluleExportVide{}});
    }
    l.push_back(oui_non(p.ald));
    l.push_back(date(p.date_sortie));
    l.push_back(libelle(p.motif_sortie, libelle_motif_sortie));
    for (const auto& r : {p.relance_3, p.relance_6, p.relance_12}) l.push_back(libelle(r, libelle_reponse));
    benef.lignes.ajouter(l);
  }

  FeuilleExport bilans = feuille(TableImport::Bilans);
  for (const Bilan& b : d.bilans) {
    std::vector<CelluleExport> l = {code(b.personne), texte(libelle_type_bilan(b.type_bilan)), date(b.date),
                                    texte(b.intervenant)};
    for (const Mesure m : TOUTES_MESURES) {
      const auto it = b.valeurs.find(m);
      l.push_back(it == b.valeurs.end() ? CelluleExport{CelluleExportVide{}} : nombre(it->second));
    }
    bilans.lignes.ajouter(l);
  }

  FeuilleExport seances = feuille(TableImport::Seances);
  for (const Inscription& i : d.inscriptions) {
    // Counts on most rows, as a centre that kept them would fill them.
    const uint32_t prevues = 10 + i.id % 15;
    // Ids that are multiples of 5 get no counts. For the others the unsigned subtraction below
    // cannot wrap: the first count is at least 11 and at most 6 is taken off, as for id 76, which
    // gives 11 and 5.
    const bool comptes = i.id % 5 != 0;
    seances.lignes.ajouter({code(i.personne), texte(programmes.at(i.programme)), date(i.debut), date(i.fin),
                              comptes ? nombre(prevues) : CelluleExport{CelluleExportVide{}},
                              comptes ? nombre(prevues - i.id % 7) : CelluleExport{CelluleExportVide{}}});
  }

  FeuilleExport orientations = feuille(TableImport::Orientations);
  for (const Orientation& o : d.orientations) {
    orientations.lignes.ajouter({code(o.personne), date(o.date), texte(libelle_type_orientation(o.type_orientation)),
                                   texte(o.partenaire), oui_non(o.retour)});
  }

  std::vector<FeuilleExport> feuilles;
  feuilles.push_back(std::move(benef));
  feuilles.push_back(std::move(bilans));
  feuilles.push_back(std::move(seances));
  feuilles.push_back(std::move(orientations));
  const auto r = ecrire_classeur(feuilles, chemin);
  return r ? std::string() : r.erreur();
}
