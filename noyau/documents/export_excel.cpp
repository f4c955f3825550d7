#include "noyau/documents/export_excel.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <numeric>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "noyau/suivi/echeances.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/texte/unicode.hpp"

CelluleExport cellule_texte(std::string_view texte) {
  if (texte.empty()) return CelluleExportVide{};
  return CelluleTexte{std::string(texte)};
}

FeuilleExport creer_feuille_export(std::string_view nom, std::vector<std::string> colonnes) {
  return FeuilleExport{nom, std::move(colonnes), {}};
}

namespace {

using Ligne = std::vector<CelluleExport>;

CelluleExport nombre(double v) { return CelluleNombre{v}; }
CelluleExport date(Date d) { return CelluleDate{d}; }
CelluleExport oui_non(bool b) { return CelluleTexte{b ? "Oui" : "Non"}; }

template <class T>
CelluleExport date_ou_vide(const std::optional<T>& d) {
  if (!d) return CelluleExportVide{};
  return CelluleDate{*d};
}

template <class E, class F>
CelluleExport libelle_ou_vide(const std::optional<E>& e, F libelle) {
  if (!e) return CelluleExportVide{};
  return cellule_texte(libelle(*e));
}

// The first record of a list under each id: a reference by id always means the first one,
// so later duplicates never replace it. Built once per export.
template <class T>
std::unordered_map<uint32_t, const T*> index_par_id(const std::vector<T>& liste) {
  std::unordered_map<uint32_t, const T*> index;
  index.reserve(liste.size());
  for (const T& x : liste) index.try_emplace(x.id, &x);
  return index;
}

// The "Identifiant", "Nom" and "Prénom" cells of a record that refers to a person: those of
// the first person with that id, all three empty when none has it.
using CellulesPersonne = std::array<CelluleExport, 3>;

// The persons indexed once by id, so that each reference costs one look-up.
class Personnes {
 public:
  explicit Personnes(const Dossier& d) : index_(index_par_id(d.personnes)) {}

  CellulesPersonne extraire_cellules_personne(uint32_t id) const {
    const auto it = index_.find(id);
    if (it == index_.end()) return {};
    const Personne& p = *it->second;
    return {cellule_texte(p.code), cellule_texte(p.nom), cellule_texte(p.prenom)};
  }

 private:
  std::unordered_map<uint32_t, const Personne*> index_;
};

// A new row of `largeur` cells to come, starting with the person's three cells.
Ligne commencer_ligne_personne(CellulesPersonne cellules, std::size_t largeur) {
  Ligne l;
  l.reserve(largeur);
  l.insert(l.end(), std::make_move_iterator(cellules.begin()), std::make_move_iterator(cellules.end()));
  return l;
}

// The programme's name by id; an unknown id reads as an empty name.
class NomsProgrammes {
 public:
  explicit NomsProgrammes(const Dossier& d) : index_(index_par_id(d.programmes)) {}
  std::string_view nom(uint32_t id) const {
    const auto it = index_.find(id);
    return it == index_.end() ? std::string_view{} : std::string_view{it->second->nom};
  }

 private:
  std::unordered_map<uint32_t, const Programme*> index_;
};

template <class T>
std::vector<const T*> pointeurs(const std::vector<T>& liste) {
  std::vector<const T*> p;
  p.reserve(liste.size());
  for (const T& x : liste) p.push_back(&x);
  return p;
}

// The order of `cles` that sorts them stably.
template <class Cle, class Moins = std::less<>>
std::vector<std::size_t> ordre_stable(const std::vector<Cle>& cles, Moins moins = {}) {
  std::vector<std::size_t> ordre(cles.size());
  std::iota(ordre.begin(), ordre.end(), std::size_t{0});
  std::stable_sort(ordre.begin(), ordre.end(),
                   [&](std::size_t a, std::size_t b) { return moins(cles[a], cles[b]); });
  return ordre;
}

// ---------------------------------------------------------------------------------------------

FeuilleExport feuille_structure(const Dossier& d, Date aujourdhui) {
  FeuilleExport f = creer_feuille_export("Structure", {"Rubrique", "Valeur"});
  const auto ajouter = [&](std::string_view rubrique, CelluleExport valeur) {
    f.lignes.push_back(Ligne{CelluleTexte{std::string(rubrique)}, std::move(valeur)});
  };
  const Reglages& r = d.reglages;
  std::string relances;
  const std::array<std::pair<bool, std::string_view>, 3> rappels = {
      {{r.relances.m3, "3 mois"}, {r.relances.m6, "6 mois"}, {r.relances.m12, "12 mois"}}};
  for (const auto& [actif, texte] : rappels) {
    if (!actif) continue;
    if (!relances.empty()) relances += ", ";
    relances += texte;
  }

  ajouter("Structure", cellule_texte(d.structure.nom));
  ajouter("Commune", cellule_texte(d.structure.commune));
  ajouter("Adresse", cellule_texte(d.structure.adresse));
  ajouter("Téléphone", cellule_texte(d.structure.telephone));
  ajouter("Courriel", cellule_texte(d.structure.courriel));
  ajouter("Lieu de signature", cellule_texte(d.parametres.lieu_signature));
  ajouter("Modèle de parcours", cellule_texte(libelle_modele_parcours(r.modele)));
  ajouter("Bilan initial dans les (jours)", nombre(r.delai_bilan_initial_jours));
  ajouter("Durée du parcours (semaines)", nombre(r.duree_parcours_semaines));
  ajouter("Séances du parcours", r.seances_parcours ? nombre(*r.seances_parcours) : CelluleExportVide{});
  ajouter("Relances après la sortie", cellule_texte(relances));
  ajouter("Porteur", cellule_texte(d.financeurs.porteur));
  ajouter("Représentant légal", cellule_texte(d.financeurs.representant));
  ajouter("Fin de l'habilitation", date_ou_vide(d.financeurs.fin_habilitation));
  ajouter("Exporté le", date(aujourdhui));
  return f;
}

// Whole years on `aujourdhui`; negative for a birth after it.
int64_t age(const Naissance& n, Date aujourdhui) {
  const Amj a = aujourdhui.amj();
  if (n.genre == GenreNaissance::Annee) return int64_t{a.annee} - n.annee;
  const Amj b = n.date.amj();
  int64_t ans = int64_t{a.annee} - b.annee;
  if (std::pair(a.mois, a.jour) < std::pair(b.mois, b.jour)) --ans;
  return ans;
}

FeuilleExport feuille_personnes(const Dossier& d, Date aujourdhui) {
  FeuilleExport f = creer_feuille_export(
      "Personnes", {"Identifiant", "Nom", "Prénom", "Naissance", "Année de naissance", "Âge", "Sexe", "Accueil",
                    "Origine", "Pathologies déclarées", "ALD", "Sortie", "Motif de sortie", "Relance à 3 mois",
                    "Relance à 6 mois", "Relance à 12 mois"});
  f.lignes.reserve(d.personnes.size());
  std::string pathologies;
  for (const Personne& p : d.personnes) {
    Ligne l;
    l.reserve(f.colonnes.size());
    l.push_back(cellule_texte(p.code));
    l.push_back(cellule_texte(p.nom));
    l.push_back(cellule_texte(p.prenom));
    if (p.naissance) {
      const Naissance& n = *p.naissance;
      const bool complete = n.genre == GenreNaissance::Date;
      l.push_back(complete ? date(n.date) : CelluleExportVide{});
      l.push_back(nombre(complete ? n.date.annee() : n.annee));
      l.push_back(nombre(static_cast<double>(age(n, aujourdhui))));
    } else {
      l.resize(l.size() + 3);
    }
    l.push_back(libelle_ou_vide(p.sexe, libelle_sexe));
    l.push_back(date(p.date_accueil));
    l.push_back(libelle_ou_vide(p.origine, libelle_origine));
    pathologies.clear();
    for (Pathologie x : p.pathologies) {
      if (!pathologies.empty()) pathologies += " ; ";
      pathologies += libelle_pathologie(x);
    }
    l.push_back(cellule_texte(pathologies));
    l.push_back(p.ald ? oui_non(*p.ald) : CelluleExportVide{});
    l.push_back(date_ou_vide(p.date_sortie));
    l.push_back(libelle_ou_vide(p.motif_sortie, libelle_motif_sortie));
    l.push_back(libelle_ou_vide(p.relance_3, libelle_reponse));
    l.push_back(libelle_ou_vide(p.relance_6, libelle_reponse));
    l.push_back(libelle_ou_vide(p.relance_12, libelle_reponse));
    f.lignes.push_back(std::move(l));
  }
  return f;
}

FeuilleExport feuille_bilans(const Dossier& d, const Personnes& personnes) {
  std::vector<std::string> colonnes = {"Identifiant", "Nom", "Prénom", "Type de bilan", "Date", "Intervenant"};
  for (Mesure m : TOUTES_MESURES) colonnes.emplace_back(description_mesure(m).libelle);
  FeuilleExport f = creer_feuille_export("Bilans", std::move(colonnes));

  std::vector<const Bilan*> ordre = pointeurs(d.bilans);
  // The comparator owns an index of the persons: the sort gets a reference, not copies.
  const ComparateurIdentifiantPuisDate avant(d.personnes);
  std::stable_sort(ordre.begin(), ordre.end(), std::cref(avant));
  f.lignes.reserve(ordre.size());
  for (const Bilan* pb : ordre) {
    const Bilan& b = *pb;
    Ligne l = commencer_ligne_personne(personnes.extraire_cellules_personne(b.personne), f.colonnes.size());
    l.push_back(cellule_texte(libelle_type_bilan(b.type_bilan)));
    l.push_back(date(b.date));
    l.push_back(cellule_texte(b.intervenant));
    for (Mesure m : TOUTES_MESURES) {
      const auto it = b.valeurs.find(m);
      l.push_back(it == b.valeurs.end() ? CelluleExport{CelluleExportVide{}} : nombre(it->second));
    }
    f.lignes.push_back(std::move(l));
  }
  return f;
}

FeuilleExport feuille_programmes(const Dossier& d) {
  FeuilleExport f = creer_feuille_export(
      "Programmes", {"Programme", "Créneau", "Lieu", "Intervenant", "Actif", "Séances émargées"});
  std::unordered_map<uint32_t, uint64_t> seances;
  for (const Seance& s : d.seances) ++seances[s.programme];
  f.lignes.reserve(d.programmes.size());
  for (const Programme& p : d.programmes) {
    const auto it = seances.find(p.id);
    f.lignes.push_back(Ligne{cellule_texte(p.nom), cellule_texte(p.creneau), cellule_texte(p.lieu),
                             cellule_texte(p.intervenant), oui_non(p.actif),
                             nombre(static_cast<double>(it == seances.end() ? 0 : it->second))});
  }
  return f;
}

FeuilleExport feuille_inscriptions(const Dossier& d, const Personnes& personnes, const NomsProgrammes& programmes) {
  FeuilleExport f = creer_feuille_export("Inscriptions", {"Identifiant", "Nom", "Prénom", "Programme", "Début", "Fin",
                                                          "Séances prévues (reprise)", "Séances suivies (reprise)"});
  f.lignes.reserve(d.inscriptions.size());
  for (const Inscription& ins : d.inscriptions) {
    Ligne l = commencer_ligne_personne(personnes.extraire_cellules_personne(ins.personne), f.colonnes.size());
    l.push_back(cellule_texte(programmes.nom(ins.programme)));
    l.push_back(date(ins.debut));
    l.push_back(date_ou_vide(ins.fin));
    if (ins.historique) {
      l.push_back(nombre(ins.historique->prevues));
      l.push_back(nombre(ins.historique->suivies));
    } else {
      l.resize(l.size() + 2);
    }
    f.lignes.push_back(std::move(l));
  }
  return f;
}

// "Séances" and "Présences" share one order of the sessions: date, then programme name.
std::pair<FeuilleExport, FeuilleExport> feuilles_seances(const Dossier& d, const Personnes& personnes,
                                                         const NomsProgrammes& programmes) {
  FeuilleExport seances = creer_feuille_export("Séances", {"Programme", "Date", "Présents"});
  FeuilleExport presences =
      creer_feuille_export("Présences", {"Programme", "Date", "Identifiant", "Nom", "Prénom"});

  std::vector<const Seance*> ordre = pointeurs(d.seances);
  const ComparateurDatePuisNomLie avant(d.programmes);
  std::stable_sort(ordre.begin(), ordre.end(), std::cref(avant));
  std::size_t nb_presences = 0;
  for (const Seance& s : d.seances) nb_presences += s.presents.size();
  seances.lignes.reserve(d.seances.size());
  presences.lignes.reserve(nb_presences);
  for (const Seance* ps : ordre) {
    const Seance& s = *ps;
    const CelluleExport programme = cellule_texte(programmes.nom(s.programme));
    seances.lignes.push_back(Ligne{programme, date(s.date), nombre(static_cast<double>(s.presents.size()))});
    for (uint32_t id : s.presents) {
      Ligne l;
      l.reserve(presences.colonnes.size());
      l.push_back(programme);
      l.push_back(date(s.date));
      CellulesPersonne cellules = personnes.extraire_cellules_personne(id);
      l.insert(l.end(), std::make_move_iterator(cellules.begin()), std::make_move_iterator(cellules.end()));
      presences.lignes.push_back(std::move(l));
    }
  }
  return {std::move(seances), std::move(presences)};
}

FeuilleExport feuille_orientations(const Dossier& d, const Personnes& personnes) {
  FeuilleExport f = creer_feuille_export("Orientations", {"Identifiant", "Nom", "Prénom", "Date", "Orientation",
                                                          "Partenaire", "Prise en charge confirmée"});
  f.lignes.reserve(d.orientations.size());
  for (const Orientation& o : d.orientations) {
    Ligne l = commencer_ligne_personne(personnes.extraire_cellules_personne(o.personne), f.colonnes.size());
    l.push_back(date(o.date));
    l.push_back(cellule_texte(libelle_type_orientation(o.type_orientation)));
    l.push_back(cellule_texte(o.partenaire));
    l.push_back(o.retour ? oui_non(*o.retour) : CelluleExportVide{});
    f.lignes.push_back(std::move(l));
  }
  return f;
}

FeuilleExport feuille_prescripteurs(const Dossier& d) {
  FeuilleExport f = creer_feuille_export(
      "Prescripteurs", {"Nom", "Prénom", "Civilité", "Profession", "Spécialité", "Lieu d'exercice", "Adresse",
                        "Code postal", "Commune", "Téléphone", "MSSanté", "N'exerce plus"});
  // Surname and first name, trimmed, lower-cased; equal keys by id.
  std::vector<std::pair<std::string, uint32_t>> cles;
  cles.reserve(d.prescripteurs.size());
  std::string nom;
  for (const Prescripteur& p : d.prescripteurs) {
    nom.assign(sans_espaces_autour(p.nom));
    nom += ' ';
    nom += sans_espaces_autour(p.prenom);
    cles.emplace_back(minuscules(nom), p.id);
  }
  f.lignes.reserve(d.prescripteurs.size());
  for (std::size_t i : ordre_stable(cles)) {
    const Prescripteur& p = d.prescripteurs[i];
    f.lignes.push_back(Ligne{cellule_texte(p.nom), cellule_texte(p.prenom), libelle_ou_vide(p.civilite, libelle_civilite),
                             cellule_texte(libelle_profession(p.profession)), cellule_texte(p.specialite),
                             cellule_texte(p.lieu_exercice), cellule_texte(p.adresse), cellule_texte(p.code_postal),
                             cellule_texte(p.commune), cellule_texte(p.telephone), cellule_texte(p.mssante),
                             p.inactif ? CelluleExport{CelluleTexte{"Oui"}} : CelluleExportVide{}});
  }
  return f;
}

FeuilleExport feuille_prescriptions(const Dossier& d, const Personnes& personnes) {
  FeuilleExport f = creer_feuille_export(
      "Prescriptions", {"Identifiant", "Nom", "Prénom", "Date", "Fin de validité", "Prescripteur", "Renouvellement"});
  const auto prescripteurs = index_par_id(d.prescripteurs);
  std::vector<const Prescription*> ordre = pointeurs(d.prescriptions);
  trier_prescriptions_par_date(ordre);

  // In this order the first prescription met for a person is the first of that person's
  // prescriptions by date and id: every later one is a renewal.
  std::unordered_set<uint32_t> deja_vues;
  deja_vues.reserve(d.prescriptions.size());
  f.lignes.reserve(d.prescriptions.size());
  for (const Prescription* pp : ordre) {
    const Prescription& p = *pp;
    Ligne l = commencer_ligne_personne(personnes.extraire_cellules_personne(p.personne), f.colonnes.size());
    l.push_back(date(p.date));
    l.push_back(date(p.fin));
    const auto it = prescripteurs.find(p.prescripteur);
    l.push_back(it == prescripteurs.end() ? CelluleExport{CelluleExportVide{}} : cellule_texte(nom_complet(*it->second)));
    l.push_back(oui_non(!deja_vues.insert(p.personne).second));
    f.lignes.push_back(std::move(l));
  }
  return f;
}

FeuilleExport feuille_subventions(const Dossier& d) {
  FeuilleExport f = creer_feuille_export("Subventions", {"Financeur", "Objet", "Exercice", "Montant accordé (€)",
                                                         "Montant versé (€)", "Convention du", "Compte rendu dû le"});
  f.lignes.reserve(d.financeurs.subventions.size());
  for (const Subvention& s : d.financeurs.subventions) {
    f.lignes.push_back(Ligne{cellule_texte(libelle_financeur(s)), cellule_texte(s.objet), nombre(s.exercice),
                             nombre(s.montant_accorde), nombre(s.montant_verse), date_ou_vide(s.date_convention),
                             date_ou_vide(echeance_compte_rendu(s))});
  }
  return f;
}

FeuilleExport feuille_echeances(const Dossier& d, Date aujourdhui) {
  FeuilleExport f = creer_feuille_export("Échéances", {"Échéance", "Pour", "Date", "Fait le", "Sans objet", "Note"});
  const Financeurs& fin = d.financeurs;
  std::set<int32_t> annees{aujourdhui.annee()};
  for (const auto& [cle, suivi] : fin.suivi) {
    if (suivi.date) {
      annees.insert(suivi.date->annee());
    } else if (suivi.faite_le) {
      annees.insert(suivi.faite_le->annee());
    }
  }
  for (const Echeance& e : fin.echeances) annees.insert(e.date.annee());

  // An occurrence listed in several years gives one row, in the first of them.
  std::unordered_set<std::string> vues;
  for (int32_t annee : annees) {
    for (const EcheanceAnnee& occ : calculer_echeances(d, annee, aujourdhui)) {
      if (!vues.insert(occ.identifiant).second) continue;
      const auto it = fin.suivi.find(occ.identifiant);
      const SuiviEcheance* suivi = it == fin.suivi.end() ? nullptr : &it->second;
      f.lignes.push_back(Ligne{cellule_texte(occ.libelle), cellule_texte(occ.pour), date_ou_vide(occ.date),
                               suivi ? date_ou_vide(suivi->faite_le) : CelluleExportVide{},
                               suivi && suivi->sans_objet ? CelluleExport{CelluleTexte{"Oui"}} : CelluleExportVide{},
                               suivi ? cellule_texte(suivi->note) : CelluleExportVide{}});
    }
  }
  return f;
}

}  // namespace

std::vector<FeuilleExport> construire_feuilles_export(const Dossier& d, Date aujourdhui) {
  const Personnes personnes(d);
  const NomsProgrammes programmes(d);
  std::vector<FeuilleExport> feuilles;
  feuilles.reserve(12);
  feuilles.push_back(feuille_structure(d, aujourdhui));
  feuilles.push_back(feuille_personnes(d, aujourdhui));
  feuilles.push_back(feuille_bilans(d, personnes));
  feuilles.push_back(feuille_programmes(d));
  feuilles.push_back(feuille_inscriptions(d, personnes, programmes));
  auto [seances, presences] = feuilles_seances(d, personnes, programmes);
  feuilles.push_back(std::move(seances));
  feuilles.push_back(std::move(presences));
  feuilles.push_back(feuille_orientations(d, personnes));
  if (!d.prescripteurs.empty()) feuilles.push_back(feuille_prescripteurs(d));
  if (!d.prescriptions.empty()) feuilles.push_back(feuille_prescriptions(d, personnes));
  if (!d.financeurs.subventions.empty()) feuilles.push_back(feuille_subventions(d));
  if (!d.financeurs.suivi.empty() || !d.financeurs.echeances.empty()) feuilles.push_back(feuille_echeances(d, aujourdhui));
  return feuilles;
}
