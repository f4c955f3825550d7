#include "noyau/rapport/controles.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/rapport/controles_etapes.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/texte/unicode.hpp"

// ---- Person rows by id --------------------------------------------------------------------

RepertoirePersonnes::RepertoirePersonnes(const std::vector<LignePersonne>& personnes) : personnes_(personnes) {
  ids_.construire(personnes.size(), [&](std::size_t i) { return personnes[i].id; });
  derniere_.assign(ids_.taille(), IndexIds::AUCUN);
  for (std::size_t i = 0; i < personnes.size(); ++i) derniere_[ids_.slot(personnes[i].id)] = static_cast<uint32_t>(i);
}

const std::string* RepertoirePersonnes::code(uint32_t personne) const {
  const uint32_t s = ids_.slot(personne);
  return s == IndexIds::AUCUN ? nullptr : &personnes_[derniere_[s]].code;
}

void RepertoirePersonnes::photographier() {
  retenue_.assign(ids_.taille(), IndexIds::AUCUN);
  for (std::size_t i = 0; i < personnes_.size(); ++i) {
    if (!personnes_[i].exclue) retenue_[ids_.slot(personnes_[i].id)] = static_cast<uint32_t>(i);
  }
}

const LignePersonne* RepertoirePersonnes::instantane(uint32_t personne) const {
  const uint32_t s = ids_.slot(personne);
  if (s == IndexIds::AUCUN || s >= retenue_.size() || retenue_[s] == IndexIds::AUCUN) return nullptr;
  return &personnes_[retenue_[s]];
}

void Signalement::operator()(NatureLigne nature, std::size_t ligne, uint32_t personne, Gravite gravite,
                             std::string message, std::optional<std::string> champ,
                             std::optional<std::string> valeur) {
  Anomalie& a = sortie_.emplace_back();
  if (const std::string* code = repertoire_.code(personne)) a.identifiant = *code;
  a.message = std::move(message);
  a.champ = std::move(champ);
  a.valeur = std::move(valeur);
  a.ligne = ligne;
  a.personne = personne;
  a.gravite = gravite;
  a.nature = nature;
}

// ---- First rows by key ---------------------------------------------------------------------

PremieresCles::PremieresCles(std::size_t capacite) {
  std::size_t n = 16;
  while (n < 2 * capacite) n *= 2;
  cases_.resize(n);
}

void PremieresCles::agrandir() {
  std::vector<Case> anciennes(cases_.size() * 2);
  anciennes.swap(cases_);
  const std::size_t masque = cases_.size() - 1;
  for (const Case& c : anciennes) {
    if (c.ligne == UINT32_MAX) continue;
    std::size_t i = c.empreinte & masque;
    while (cases_[i].ligne != UINT32_MAX) i = (i + 1) & masque;
    cases_[i] = c;
  }
}

uint32_t PremieresCles::premiere(std::string_view cle, uint32_t ligne) {
  if (2 * (nombre_ + 1) > cases_.size()) agrandir();
  const uint64_t empreinte = std::hash<std::string_view>{}(cle);
  const std::size_t masque = cases_.size() - 1;
  for (std::size_t i = empreinte & masque;; i = (i + 1) & masque) {
    Case& c = cases_[i];
    if (c.ligne == UINT32_MAX) {
      c = Case{empreinte, static_cast<uint32_t>(cles_.size()), static_cast<uint32_t>(cle.size()), ligne};
      cles_.append(cle);
      ++nombre_;
      return ligne;
    }
    if (c.empreinte == empreinte && std::string_view(cles_).substr(c.debut, c.taille) == cle) return c.ligne;
  }
}

// ---- Texts --------------------------------------------------------------------------------

std::string joindre(std::initializer_list<std::string_view> morceaux) {
  std::size_t n = 0;
  for (const std::string_view m : morceaux) n += m.size();
  std::string s;
  s.reserve(n);
  for (const std::string_view m : morceaux) s.append(m);
  return s;
}

std::string texte_date(Date d) { return format_date(d); }

std::string texte_valeur(double x) {
  // Rounded on the double as it is (no decimal text first): ×10, floor, up when the part
  // dropped is a half or more.
  const double dix = x * 10.0;
  if (!std::isfinite(dix)) return format_nombre(x, 20, 0);  // far beyond any decimal: nothing to round
  double r = std::floor(dix);
  if (dix - r >= 0.5) r += 1.0;
  return format_nombre(r / 10.0, 20, 0);
}

void ajouter_texte_normalise(std::string& sortie, std::string_view texte) {
  const std::size_t depart = sortie.size();
  // Most names are plain ASCII, whose folding is the lower case of A to Z: read directly,
  // without the folded copy (two keys per person on every pass).
  if (std::all_of(texte.begin(), texte.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    bool blanc = false;
    for (char c : texte) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        if (blanc && sortie.size() > depart) sortie.push_back(' ');
        blanc = false;
        sortie.push_back(c);
      } else {
        blanc = true;
      }
    }
    return;
  }
  std::string plie;
  ajouter_minuscules_sans_accents(plie, texte);
  bool blanc = false;  // a run of other characters is pending
  const auto lettres = [&](std::string_view l) {
    if (blanc && sortie.size() > depart) sortie.push_back(' ');
    blanc = false;
    sortie.append(l);
  };
  for (std::size_t pos = 0; pos < plie.size();) {
    const unsigned char o = static_cast<unsigned char>(plie[pos]);
    if (o < 0x80) {
      ++pos;
      if ((o >= 'a' && o <= 'z') || (o >= '0' && o <= '9')) {
        const char c = static_cast<char>(o);
        lettres(std::string_view(&c, 1));
      } else {
        blanc = true;
      }
      continue;
    }
    const char32_t c = decoder_utf8(plie, pos);
    if (c == U'œ') {
      lettres("oe");
    } else if (c == U'æ') {
      lettres("ae");
    } else {
      blanc = true;
    }
  }
}

std::string normaliser_texte(std::string_view texte) {
  std::string s;
  ajouter_texte_normalise(s, texte);
  return s;
}

// ---- The pass -----------------------------------------------------------------------------

DonneesControlees copier_lignes(const Dossier& dossier, Date aujourdhui) {
  DonneesControlees d;
  d.aujourdhui = aujourdhui;

  d.personnes.reserve(dossier.personnes.size());
  for (const Personne& p : dossier.personnes) {
    LignePersonne& l = d.personnes.emplace_back();
    l.id = p.id;
    l.code = p.code;
    l.nom = sans_espaces_autour(p.nom);
    l.prenom = sans_espaces_autour(p.prenom);
    l.naissance = p.naissance;
    l.sexe = p.sexe;
    l.date_accueil = p.date_accueil;
    l.origine = p.origine;
    l.pathologies = p.pathologies;
    l.ald = p.ald;
    l.date_sortie = p.date_sortie;
    l.motif_sortie = p.motif_sortie;
    l.relance_3 = p.relance_3;
    l.relance_6 = p.relance_6;
    l.relance_12 = p.relance_12;
  }

  IndexIds personnes;
  personnes.construire(dossier.personnes.size(), [&](std::size_t i) { return dossier.personnes[i].id; });
  const auto existe = [&](uint32_t id) { return personnes.slot(id) != IndexIds::AUCUN; };

  d.bilans.reserve(dossier.bilans.size());
  for (const Bilan& b : dossier.bilans) {
    if (existe(b.personne)) d.bilans.push_back(LigneBilan{b.id, b.personne, b.type_bilan, b.date, b.valeurs, false});
  }

  if (!dossier.inscriptions.empty()) {
    IndexIds programmes;
    programmes.construire(dossier.programmes.size(), [&](std::size_t i) { return dossier.programmes[i].id; });
    const IndexPresences presences(dossier.seances);
    d.inscriptions.reserve(dossier.inscriptions.size());
    for (const Inscription& x : dossier.inscriptions) {
      if (!existe(x.personne)) continue;
      LigneInscription& l = d.inscriptions.emplace_back();
      l.id = x.id;
      l.personne = x.personne;
      if (const uint32_t p = programmes.premier(x.programme); p != IndexIds::AUCUN) l.nom_programme = dossier.programmes[p].nom;
      l.debut = x.debut;
      l.fin = x.fin;
      const PrevuesSuivies c = presences.prevues_suivies(x, aujourdhui);
      l.prevues = c.prevues;
      l.suivies = c.suivies;
    }
  }

  d.orientations.reserve(dossier.orientations.size());
  for (const Orientation& o : dossier.orientations) {
    if (existe(o.personne)) {
      d.orientations.push_back(LigneOrientation{o.id, o.personne, o.date, o.type_orientation, o.partenaire, o.retour, false});
    }
  }
  return d;
}

std::vector<Anomalie> detecter_anomalies(std::vector<LignePersonne>& personnes, std::vector<LigneBilan>& bilans,
                                         std::vector<LigneInscription>& inscriptions,
                                         std::vector<LigneOrientation>& orientations, Date aujourdhui) {
  std::vector<Anomalie> anomalies;
  RepertoirePersonnes repertoire(personnes);  // codes as stored, before any check
  Signalement signaler(repertoire, anomalies);
  controler_personnes(personnes, aujourdhui, signaler);
  repertoire.photographier();
  controler_bilans(bilans, repertoire, signaler);
  controler_inscriptions(inscriptions, signaler);
  controler_orientations(orientations, repertoire, signaler);
  return anomalies;
}

void ordonner_anomalies(std::vector<Anomalie>& anomalies, const DonneesControlees& d) {
  // A counting sort on (list, row), applied in place: linear, stable, and no second copy of
  // the anomalies, which carry four texts each and can number tens of thousands.
  const std::size_t tailles[4] = {d.personnes.size(), d.bilans.size(), d.inscriptions.size(), d.orientations.size()};
  std::size_t bases[5] = {0, 0, 0, 0, 0};
  for (std::size_t n = 0; n < 4; ++n) bases[n + 1] = bases[n] + tailles[n];
  std::vector<uint32_t> places(anomalies.size());
  bool deja_en_ordre = true;
  for (std::size_t i = 0; i < anomalies.size(); ++i) {
    const auto n = static_cast<std::size_t>(anomalies[i].nature);
    places[i] = static_cast<uint32_t>(bases[n] + std::min(anomalies[i].ligne, bases[n + 1] - bases[n]));
    if (i > 0 && places[i] < places[i - 1]) deja_en_ordre = false;
  }
  if (deja_en_ordre) return;
  std::vector<uint32_t> debuts(bases[4] + 2, 0);
  for (const uint32_t cle : places) ++debuts[cle + 1];
  for (std::size_t k = 0; k <= bases[4]; ++k) debuts[k + 1] += debuts[k];
  for (uint32_t& p : places) p = debuts[p]++;  // the cell each anomaly goes to
  for (std::size_t i = 0; i < anomalies.size(); ++i) {
    while (places[i] != i) {
      const uint32_t j = places[i];
      std::swap(anomalies[i], anomalies[j]);
      std::swap(places[i], places[j]);
    }
  }
}

void trouver_annees(DonneesControlees& d) {
  std::vector<int32_t> annees;
  annees.reserve(d.nombre_lignes + 1);
  for (const LignePersonne& l : d.personnes)
    if (!l.exclue) annees.push_back(l.date_accueil.annee());
  for (const LigneBilan& l : d.bilans)
    if (!l.exclue) annees.push_back(l.date.annee());
  for (const LigneInscription& l : d.inscriptions)
    if (!l.exclue) annees.push_back(l.debut.annee());
  for (const LigneOrientation& l : d.orientations)
    if (!l.exclue) annees.push_back(l.date.annee());
  const int32_t cette_annee = d.aujourdhui.annee();
  annees.push_back(cette_annee);

  // The years of a dossier span a few decades: marked in a table over that span, which costs
  // one pass where sorting every row's year would cost many; a wider span is sorted.
  const auto [bas, haut] = std::minmax_element(annees.begin(), annees.end());
  const int64_t etendue = int64_t{*haut} - *bas + 1;
  d.annees.clear();
  if (etendue <= 4096) {
    std::vector<bool> presentes(static_cast<std::size_t>(etendue), false);
    for (const int32_t a : annees) presentes[static_cast<std::size_t>(a - *bas)] = true;
    for (std::size_t k = 0; k < presentes.size(); ++k)
      if (presentes[k]) d.annees.push_back(static_cast<int32_t>(*bas + static_cast<int64_t>(k)));
  } else {
    std::sort(annees.begin(), annees.end());
    annees.erase(std::unique(annees.begin(), annees.end()), annees.end());
    d.annees = std::move(annees);
  }
  const int32_t precedente = cette_annee - 1;  // the calendar keeps years far from the 32-bit limits
  d.annee_par_defaut =
      std::binary_search(d.annees.begin(), d.annees.end(), precedente) ? precedente : cette_annee;
}

DonneesControlees controler(const Dossier& dossier, Date aujourdhui) {
  DonneesControlees d = copier_lignes(dossier, aujourdhui);
  d.anomalies = detecter_anomalies(d.personnes, d.bilans, d.inscriptions, d.orientations, aujourdhui);
  ordonner_anomalies(d.anomalies, d);
  d.nombre_lignes = d.personnes.size() + d.bilans.size() + d.inscriptions.size() + d.orientations.size();
  trouver_annees(d);
  return d;
}
