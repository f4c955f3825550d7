#include "noyau/rapport/controles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

void PremieresCles::vider(std::size_t capacite) {
  std::size_t n = 16;
  while (n < 2 * capacite) n *= 2;
  cases_.assign(n, 0);
  entrees_.clear();
  cles_.clear();
}

void PremieresCles::agrandir() {
  std::vector<uint64_t> anciennes(cases_.size() * 2, 0);
  anciennes.swap(cases_);
  const std::size_t masque = cases_.size() - 1;
  for (const uint64_t c : anciennes) {
    if (c == 0) continue;
    const Cle& e = entrees_[(c & UINT32_MAX) - 1];
    std::size_t i = empreinte(std::string_view(cles_).substr(e.debut, e.taille)) & masque;
    while (cases_[i] != 0) i = (i + 1) & masque;
    cases_[i] = c;
  }
}

uint32_t PremieresCles::premiere(std::string_view cle, uint64_t empreinte, uint32_t ligne) {
  if (2 * (entrees_.size() + 1) > cases_.size()) agrandir();
  const uint64_t haute = empreinte & ~uint64_t{UINT32_MAX};
  const std::size_t masque = cases_.size() - 1;
  for (std::size_t i = empreinte & masque;; i = (i + 1) & masque) {
    const uint64_t c = cases_[i];
    if (c == 0) {
      entrees_.push_back(Cle{static_cast<uint32_t>(cles_.size()), static_cast<uint32_t>(cle.size()), ligne});
      cles_.append(cle);
      cases_[i] = haute | entrees_.size();
      return ligne;
    }
    if ((c & ~uint64_t{UINT32_MAX}) == haute) {
      const Cle& e = entrees_[(c & UINT32_MAX) - 1];
      if (std::string_view(cles_).substr(e.debut, e.taille) == cle) return e.ligne;
    }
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
  // Written in place: the key is never longer than the text (a blank stands for at least one
  // character dropped).
  if (std::all_of(texte.begin(), texte.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    sortie.resize(depart + texte.size());
    char* const debut = sortie.data() + depart;
    char* fin = debut;
    bool blanc = false;
    for (char c : texte) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        if (blanc && fin != debut) *fin++ = ' ';
        blanc = false;
        *fin++ = c;
      } else {
        blanc = true;
      }
    }
    sortie.resize(static_cast<std::size_t>(fin - sortie.data()));
    return;
  }
  thread_local std::string plie;  // only its memory is kept from one call to the next
  plie.clear();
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

namespace {

// `copier_lignes`, which also gives, when asked, the date that places each row in a year, in
// the order of the rows, persons first.
void copier(const Dossier& dossier, Date aujourdhui, DonneesControlees& d, std::vector<Date>* dates) {
  if (dates) dates->clear();
  // Every row is written over in place: a text or list of a row kept from an earlier pass
  // takes the new one into the memory it already has.
  d.aujourdhui = aujourdhui;
  d.anomalies.clear();
  d.annees.clear();
  d.nombre_lignes = 0;
  d.annee_par_defaut = 0;

  // The next row to write: one kept from an earlier pass while there are, then a new one.
  const auto suivante = [](auto& lignes, std::size_t& n) -> auto& {
    return n < lignes.size() ? lignes[n++] : (++n, lignes.emplace_back());
  };

  std::size_t n = 0;
  d.personnes.reserve(dossier.personnes.size());
  for (const Personne& p : dossier.personnes) {
    LignePersonne& l = suivante(d.personnes, n);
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
    l.exclue = false;
    if (dates) dates->push_back(l.date_accueil);
  }
  d.personnes.resize(n);

  // Only the memory of these lookups is kept from one pass to the next.
  thread_local IndexIds personnes;
  personnes.construire(dossier.personnes.size(), [&](std::size_t i) { return dossier.personnes[i].id; });
  const auto existe = [&](uint32_t id) { return personnes.slot(id) != IndexIds::AUCUN; };

  d.bilans.clear();  // plain values: nothing to keep but the memory
  d.bilans.reserve(dossier.bilans.size());
  for (const Bilan& b : dossier.bilans) {
    if (!existe(b.personne)) continue;
    // Braces, not parentheses: clang before version 16 makes no aggregate from an argument list.
    d.bilans.push_back({b.id, b.personne, b.type_bilan, b.date, b.valeurs, false});
    if (dates) dates->push_back(b.date);
  }

  n = 0;
  if (!dossier.inscriptions.empty()) {
    thread_local IndexIds programmes;
    programmes.construire(dossier.programmes.size(), [&](std::size_t i) { return dossier.programmes[i].id; });
    thread_local std::vector<PrevuesSuivies> comptes;
    prevues_suivies_par_inscription(dossier.seances, dossier.inscriptions, aujourdhui, comptes);
    d.inscriptions.reserve(dossier.inscriptions.size());
    for (std::size_t k = 0; k < dossier.inscriptions.size(); ++k) {
      const Inscription& x = dossier.inscriptions[k];
      if (!existe(x.personne)) continue;
      LigneInscription& l = suivante(d.inscriptions, n);
      l.id = x.id;
      l.personne = x.personne;
      if (const uint32_t p = programmes.premier(x.programme); p != IndexIds::AUCUN) {
        l.nom_programme = dossier.programmes[p].nom;
      } else {
        l.nom_programme.clear();
      }
      l.debut = x.debut;
      l.fin = x.fin;
      l.prevues = comptes[k].prevues;
      l.suivies = comptes[k].suivies;
      l.exclue = false;
      if (dates) dates->push_back(l.debut);
    }
  }
  d.inscriptions.resize(n);

  d.orientations.reserve(dossier.orientations.size());
  n = 0;
  for (const Orientation& o : dossier.orientations) {
    if (!existe(o.personne)) continue;
    LigneOrientation& l = suivante(d.orientations, n);
    l.id = o.id;
    l.personne = o.personne;
    l.date = o.date;
    l.type_orientation = o.type_orientation;
    l.partenaire = o.partenaire;
    l.retour = o.retour;
    l.exclue = false;
    if (dates) dates->push_back(l.date);
  }
  d.orientations.resize(n);
}

}  // namespace

void copier_lignes(const Dossier& dossier, Date aujourdhui, DonneesControlees& d) {
  copier(dossier, aujourdhui, d, nullptr);
}

DonneesControlees copier_lignes(const Dossier& dossier, Date aujourdhui) {
  DonneesControlees d;
  copier_lignes(dossier, aujourdhui, d);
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

namespace {

// The years of `dates` and of today, into `annees` and `annee_par_defaut`. `dates` may be
// reordered.
void annees_des_dates(std::vector<Date>& dates, DonneesControlees& d) {
  dates.push_back(d.aujourdhui);
  const int32_t cette_annee = d.aujourdhui.annee();

  // The years of a dossier span a few decades: the first day of each year of that span is
  // worked out once, each date falls between two of them (a division by the mean length of a
  // year gives the place, give or take one), and its year is marked in a table over the span.
  // That costs one pass where working out every row's year, or sorting them, would cost many;
  // a wider span is sorted.
  Date bas = dates[0], haut = dates[0];
  for (const Date x : dates) {
    bas = x < bas ? x : bas;
    haut = haut < x ? x : haut;
  }
  const int32_t premiere = bas.annee();
  const int64_t etendue = int64_t{haut.annee()} - premiere + 1;
  d.annees.clear();
  if (etendue <= 4096) {
    const auto n = static_cast<std::size_t>(etendue);
    std::vector<int64_t> debuts(n + 1);  // first day of each year, then of the year after the last
    for (std::size_t k = 0; k <= n; ++k) {
      const auto jour = Date::depuis_amj(premiere + static_cast<int32_t>(k), 1, 1);
      debuts[k] = jour ? jour->jours_depuis_epoque() : INT64_MAX;  // past the calendar's end
    }
    std::vector<bool> presentes(n, false);
    const double par_jour = 1.0 / 365.2425;
    for (const Date x : dates) {
      const int64_t j = x.jours_depuis_epoque();
      auto k = static_cast<std::size_t>(std::min(static_cast<double>(j - debuts[0]) * par_jour, static_cast<double>(n - 1)));
      while (j < debuts[k]) --k;
      while (j >= debuts[k + 1]) ++k;
      presentes[k] = true;
    }
    for (std::size_t k = 0; k < n; ++k)
      if (presentes[k]) d.annees.push_back(premiere + static_cast<int32_t>(k));
  } else {
    std::vector<int32_t> annees;
    annees.reserve(dates.size());
    for (const Date x : dates) annees.push_back(x.annee());
    std::sort(annees.begin(), annees.end());
    annees.erase(std::unique(annees.begin(), annees.end()), annees.end());
    d.annees = std::move(annees);
  }
  const int32_t precedente = cette_annee - 1;  // the calendar keeps years far from the 32-bit limits
  d.annee_par_defaut =
      std::binary_search(d.annees.begin(), d.annees.end(), precedente) ? precedente : cette_annee;
}

// Where the rows of each list start in a list of all rows, persons first.
std::array<std::size_t, 4> debuts_des_listes(const DonneesControlees& d) {
  return {0, d.personnes.size(), d.personnes.size() + d.bilans.size(),
          d.personnes.size() + d.bilans.size() + d.inscriptions.size()};
}

}  // namespace

void trouver_annees(DonneesControlees& d) {
  thread_local std::vector<Date> dates;  // only its memory is kept from one pass to the next
  dates.clear();
  dates.reserve(d.nombre_lignes + 1);
  for (const LignePersonne& l : d.personnes)
    if (!l.exclue) dates.push_back(l.date_accueil);
  for (const LigneBilan& l : d.bilans)
    if (!l.exclue) dates.push_back(l.date);
  for (const LigneInscription& l : d.inscriptions)
    if (!l.exclue) dates.push_back(l.debut);
  for (const LigneOrientation& l : d.orientations)
    if (!l.exclue) dates.push_back(l.date);
  annees_des_dates(dates, d);
}

void controler(const Dossier& dossier, Date aujourdhui, DonneesControlees& d) {
  // The dates that place the rows in years are taken while the rows are copied, rather than
  // by one more walk over all the rows once the checks are done: every row a check leaves out
  // carries an anomaly of that check, so the rows left out are found from the anomalies, and
  // their dates replaced by today's, whose year counts in any case.
  thread_local std::vector<Date> dates;  // only its memory is kept from one pass to the next
  copier(dossier, aujourdhui, d, &dates);
  d.anomalies = detecter_anomalies(d.personnes, d.bilans, d.inscriptions, d.orientations, aujourdhui);
  ordonner_anomalies(d.anomalies, d);
  d.nombre_lignes = d.personnes.size() + d.bilans.size() + d.inscriptions.size() + d.orientations.size();
  const std::array<std::size_t, 4> debuts = debuts_des_listes(d);
  for (const Anomalie& a : d.anomalies) {
    bool exclue = false;
    switch (a.nature) {
      case NatureLigne::Personne: exclue = a.ligne < d.personnes.size() && d.personnes[a.ligne].exclue; break;
      case NatureLigne::Bilan: exclue = a.ligne < d.bilans.size() && d.bilans[a.ligne].exclue; break;
      case NatureLigne::Inscription: exclue = a.ligne < d.inscriptions.size() && d.inscriptions[a.ligne].exclue; break;
      case NatureLigne::Orientation: exclue = a.ligne < d.orientations.size() && d.orientations[a.ligne].exclue; break;
    }
    if (exclue) dates[debuts[static_cast<std::size_t>(a.nature)] + a.ligne] = aujourdhui;
  }
  annees_des_dates(dates, d);
}

DonneesControlees controler(const Dossier& dossier, Date aujourdhui) {
  DonneesControlees d;
  controler(dossier, aujourdhui, d);
  return d;
}
