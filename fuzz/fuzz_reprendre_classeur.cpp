// Any bytes, read from memory as a workbook (a whole file, or the parts of a zip, as the
// workbook targets take them), go through the automatic plan and the takeover without a crash,
// and the new dossier holds together: ids 1, 2, 3… per kind, every record's person and
// programme present, no social-security number in a code, a note or an interpretation, and the
// same result from the same input. A second plan maps every field of every table to some
// column of the first sheets, so that every reader meets every kind of cell.
#include <algorithm>
#include <set>

#include "fuzz/classeur_fuzz.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/reprise/dossier_repris.hpp"
#include "noyau/reprise/reconnaissance.hpp"

namespace {

using fuzz_classeur::exiger;

void verifier_plan(const PlanReprise& plan, const Classeur& c) {
  exiger(plan.size() == 4);
  std::set<std::size_t> prises;
  for (const auto& [table, corr] : plan) {
    if (!corr.feuille) {
      exiger(corr == Correspondance{});
      continue;
    }
    exiger(*corr.feuille < c.feuilles.size() && c.feuilles[*corr.feuille].visible);
    exiger(prises.insert(*corr.feuille).second);
    std::set<std::size_t> colonnes;
    for (const auto& [champ, j] : corr.colonnes) exiger(colonnes.insert(j).second);
  }
}

bool sans_secu(const std::string& t) { return !contient_numero_secu(t); }

void verifier_resultat(const ResultatReprise& r, Date aujourdhui) {
  const Dossier& d = r.dossier;
  const auto suite = [](const auto& liste) {
    for (std::size_t i = 0; i < liste.size(); ++i) exiger(liste[i].id == i + 1);
  };
  suite(d.personnes);
  suite(d.bilans);
  suite(d.programmes);
  suite(d.inscriptions);
  suite(d.orientations);
  exiger(d.seances.empty() && d.prescripteurs.empty());
  const auto personne = [&](uint32_t id) { return id >= 1 && id <= d.personnes.size(); };
  std::set<std::string> codes;
  for (const Personne& p : d.personnes) {
    exiger(!p.code.empty() && sans_secu(p.code) && sans_secu(p.nom) && sans_secu(p.prenom));
    exiger(p.date_accueil <= aujourdhui && p.date_accueil.annee() >= 2000);
    exiger(p.pathologies.size() <= 1 || std::find(p.pathologies.begin(), p.pathologies.end(), Pathologie::Aucune) ==
                                            p.pathologies.end());
  }
  for (const Bilan& b : d.bilans) exiger(personne(b.personne) && b.date <= aujourdhui && sans_secu(b.intervenant));
  for (const Inscription& i : d.inscriptions) {
    exiger(personne(i.personne) && i.programme >= 1 && i.programme <= d.programmes.size());
    if (i.historique) exiger(i.historique->suivies <= i.historique->prevues && i.historique->prevues <= 400);
  }
  for (const Orientation& o : d.orientations) exiger(personne(o.personne) && sans_secu(o.partenaire));
  for (const Ecart& e : r.ecarts) exiger(sans_secu(e.texte) && sans_secu(e.identifiant));
  for (const Interpretation& i : r.interpretations) exiger(i.nombre >= 1 && sans_secu(i.valeur));
}

// Every field of each table on a column of one of the first sheets, whatever their headers.
PlanReprise plan_force(const Classeur& c) {
  PlanReprise plan;
  std::size_t k = 0;
  for (const FormatTable& format : formats_import()) {
    const std::size_t i = k++ % c.feuilles.size();
    const FeuilleClasseur& f = c.feuilles[i];
    std::size_t largeur = 0;
    for (const auto& l : f.lignes) largeur = std::max(largeur, l.size());
    Correspondance corr;
    corr.feuille = i;
    corr.ligne_entete = 0;
    if (largeur > 0) {
      for (std::size_t p = 0; p < format.colonnes.size() && p < largeur; ++p) corr.colonnes[format.colonnes[p].champ] = p;
    }
    plan[format.table] = std::move(corr);
  }
  return plan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  if (taille == 0) return 0;
  const LimitesLecture l = fuzz_classeur::limites();
  const std::span<const uint8_t> reste(donnees + 1, taille - 1);
  const Resultat<Classeur> lu = donnees[0] == 1
                                    ? lire_classeur_octets("", fuzz_classeur::archive_depuis_entrees(reste), l)
                                    : lire_classeur_octets("", reste, l);
  if (!lu || lu->feuilles.empty()) return 0;
  const Classeur& c = *lu;
  const Date aujourdhui = *Date::depuis_amj(2025, 3, 14);

  const PlanReprise plan = plan_automatique(c.feuilles);
  verifier_plan(plan, c);
  const ResultatReprise r = reprendre_classeur(c, plan, aujourdhui);
  verifier_resultat(r, aujourdhui);
  const ResultatReprise encore = reprendre_classeur(c, plan, aujourdhui);
  exiger(encore.ecarts == r.ecarts && encore.interpretations == r.interpretations &&
         encore.avertissements == r.avertissements && encore.dossier.personnes.size() == r.dossier.personnes.size());

  verifier_resultat(reprendre_classeur(c, plan_force(c), aujourdhui), aujourdhui);
  return 0;
}
