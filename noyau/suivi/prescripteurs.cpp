#include "noyau/suivi/prescripteurs.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/modele/identifiants.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// (date, id) order of prescriptions.
bool avant(const Prescription& a, const Prescription& b) {
  if (a.date != b.date) return a.date < b.date;
  return a.id < b.id;
}

void rogner(std::string& texte) {
  const std::string_view t = sans_espaces_autour(texte);
  if (t.size() != texte.size()) texte = std::string(t);
}

}  // namespace

StatistiquesParPrescripteur statistiques_prescripteurs(const Dossier& dossier, Date reference) {
  const std::vector<Prescription>& ps = dossier.prescriptions;
  StatistiquesParPrescripteur stats;
  stats.ids_.construire(ps.size(), [&](std::size_t i) { return ps[i].prescripteur; });
  stats.comptes_.assign(stats.ids_.taille(), StatistiquesPrescripteur{});

  // The first and the latest prescription of each person named, as positions in the list;
  // only the memory is kept from one call to the next.
  struct Extremes {
    uint32_t premiere;
    uint32_t derniere;
  };
  thread_local Travail<IndexIds> memoire_personnes;
  IndexIds& personnes = *memoire_personnes;
  thread_local Travail<std::vector<Extremes>> memoire_extremes;
  std::vector<Extremes>& extremes = *memoire_extremes;
  personnes.construire(ps.size(), [&](std::size_t i) { return ps[i].personne; });
  extremes.assign(personnes.taille(), Extremes{IndexIds::AUCUN, IndexIds::AUCUN});
  for (std::size_t i = 0; i < ps.size(); ++i) {
    const Prescription& p = ps[i];
    ++stats.comptes_[stats.ids_.slot(p.prescripteur)].prescriptions;
    Extremes& e = extremes[personnes.slot(p.personne)];
    const auto position = static_cast<uint32_t>(i);
    if (e.premiere == IndexIds::AUCUN) {
      e = Extremes{position, position};
      continue;
    }
    if (avant(p, ps[e.premiere])) e.premiere = position;
    if (avant(ps[e.derniere], p)) e.derniere = position;
  }
  // One month later, clamped to the month's end; a reference at the edge of the calendar is
  // its own limit.
  const Date limite = reference.plus_mois(1).value_or(reference);
  const int32_t annee = reference.annee();
  for (const Personne& personne : dossier.personnes) {
    const uint32_t slot = personnes.slot(personne.id);
    if (slot == IndexIds::AUCUN) continue;
    const Prescription& premiere = ps[extremes[slot].premiere];
    const Prescription& derniere = ps[extremes[slot].derniere];
    StatistiquesPrescripteur& auteur = stats.comptes_[stats.ids_.slot(premiere.prescripteur)];
    ++auteur.en_tout;
    if (premiere.date.annee() == annee) ++auteur.adressees_annee;
    const bool sortie = personne.date_sortie && *personne.date_sortie <= reference;
    if (!sortie && derniere.fin <= limite) ++stats.comptes_[stats.ids_.slot(derniere.prescripteur)].a_renouveler;
  }
  return stats;
}

Resultat<uint32_t> ajouter_prescripteur(Dossier& dossier, Prescripteur prescripteur) {
  const Resultat<uint32_t> id = numero_suivant(dossier.prescripteurs, MESSAGE_NUMEROS_PRESCRIPTEUR_EPUISES);
  if (!id) return id;
  prescripteur.id = *id;
  for (std::string* texte : {&prescripteur.nom, &prescripteur.prenom, &prescripteur.specialite,
                             &prescripteur.lieu_exercice, &prescripteur.adresse, &prescripteur.code_postal,
                             &prescripteur.commune, &prescripteur.telephone, &prescripteur.mssante}) {
    rogner(*texte);
  }
  dossier.prescripteurs.push_back(std::move(prescripteur));
  return id;
}

std::vector<const Prescripteur*> annuaire_prescripteurs(const std::vector<Prescripteur>& prescripteurs) {
  // Every key goes into one buffer; the sort moves small records that point into it and
  // compares their first eight bytes as one number before the keys themselves (a byte past the
  // end of a key counts as zero, which never inverts the order of two different keys).
  struct Cle {
    uint64_t tete;
    uint32_t debut;  // in `texte`
    uint32_t longueur;
    const Prescripteur* prescripteur;
  };
  std::string texte;
  std::vector<Cle> cles;
  cles.reserve(prescripteurs.size());
  for (const Prescripteur& p : prescripteurs) {
    const std::size_t debut = texte.size();
    ajouter_cle_tri_nom(texte, p);
    cles.push_back({0, static_cast<uint32_t>(debut), static_cast<uint32_t>(texte.size() - debut), &p});
  }
  const std::string_view t(texte);
  for (Cle& c : cles) {
    for (uint32_t i = 0; i < 8; ++i) {
      c.tete = c.tete << 8 | (i < c.longueur ? static_cast<unsigned char>(t[c.debut + i]) : 0u);
    }
  }
  std::stable_sort(cles.begin(), cles.end(), [t](const Cle& a, const Cle& b) {
    if (a.tete != b.tete) return a.tete < b.tete;
    if (const int c = t.substr(a.debut, a.longueur).compare(t.substr(b.debut, b.longueur))) return c < 0;
    return a.prescripteur->id < b.prescripteur->id;
  });
  std::vector<const Prescripteur*> annuaire;
  annuaire.reserve(cles.size());
  for (const Cle& c : cles) annuaire.push_back(c.prescripteur);
  return annuaire;
}

std::string forme_recherche_prescripteurs(std::string_view recherche) {
  return minuscules_sans_accents(sans_espaces_autour(recherche));
}

bool prescripteur_correspond(const Prescripteur& p, std::string_view forme, std::string& texte) {
  if (forme.empty()) return true;
  // Each field folded once (a blank ends a word either way, so folding the joined text gives
  // the same): "prénom nom commune lieu", then "nom prénom" from the same pieces.
  texte.clear();
  ajouter_minuscules_sans_accents(texte, p.prenom);
  const std::size_t fin_prenom = texte.size();
  texte += ' ';
  ajouter_minuscules_sans_accents(texte, p.nom);
  const std::size_t fin_nom = texte.size();
  texte += ' ';
  ajouter_minuscules_sans_accents(texte, p.commune);
  texte += ' ';
  ajouter_minuscules_sans_accents(texte, p.lieu_exercice);
  if (texte.find(forme) != std::string::npos) return true;
  // Without a blank the search lies inside one field, already looked at.
  if (forme.find(' ') == std::string_view::npos) return false;
  // "nom prénom" after what was looked at; the room is made first, so that the copies are
  // taken from text that no longer moves.
  texte.reserve(texte.size() + fin_nom + 1);
  texte.append(texte, fin_prenom + 1, fin_nom - fin_prenom - 1);
  texte += ' ';
  texte.append(texte, 0, fin_prenom);
  return std::string_view(texte).substr(texte.size() - fin_nom).find(forme) != std::string_view::npos;
}

bool prescripteur_correspond(const Prescripteur& p, std::string_view forme) {
  std::string texte;
  return prescripteur_correspond(p, forme, texte);
}

std::vector<uint32_t> prescripteurs_en_exercice(std::span<const Prescripteur* const> annuaire) {
  std::vector<uint32_t> ids;
  for (const Prescripteur* p : annuaire) {
    if (!p->inactif) ids.push_back(p->id);
  }
  return ids;
}

bool comparer_patients_prescripteur(const PatientPrescripteur& a, const PatientPrescripteur& b) {
  if (a.premiere != b.premiere) return a.premiere > b.premiere;
  return a.cle < b.cle;
}

std::vector<PatientPrescripteur> patients_prescripteur(const Dossier& dossier, uint32_t prescripteur) {
  struct Suivi {
    const Prescription* premiere = nullptr;  // from this prescriber
    const Prescription* derniere = nullptr;  // from anyone
  };
  std::unordered_map<uint32_t, Suivi> par_personne;
  for (const Prescription& p : dossier.prescriptions) {
    if (p.prescripteur != prescripteur) continue;
    Suivi& s = par_personne[p.personne];
    if (s.premiere == nullptr || avant(p, *s.premiere)) s.premiere = &p;
  }
  for (const Prescription& p : dossier.prescriptions) {
    const auto it = par_personne.find(p.personne);
    if (it == par_personne.end()) continue;
    // The later of two equal ones in the list, as the last of a stable sort.
    if (it->second.derniere == nullptr || !avant(p, *it->second.derniere)) it->second.derniere = &p;
  }
  std::vector<PatientPrescripteur> patients;
  for (const Personne& personne : dossier.personnes) {
    const auto it = par_personne.find(personne.id);
    if (it == par_personne.end()) continue;
    patients.push_back({&personne, it->second.premiere->date, it->second.derniere, cle_nom_affiche(personne)});
  }
  std::stable_sort(patients.begin(), patients.end(), comparer_patients_prescripteur);
  return patients;
}

std::string texte_prescription_en_cours(const Prescription& derniere, const Prescripteur* autre, Date aujourdhui) {
  std::string t = "du " + format_date(derniere.date);
  if (autre != nullptr) t += " (" + libelle_prescripteur(*autre) + ")";
  t += derniere.fin < aujourdhui ? ", terminée le " : ", fin le ";
  t += format_date(derniere.fin);
  return t;
}
