#include "noyau/rapport/controles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include "noyau/affichage/format.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/base/ouvriers.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/rapport/controles_etapes.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/texte/unicode.hpp"

// ---- The persons of the rows --------------------------------------------------------------

void PersonnesDesLignes::construire(const std::vector<LignePersonne>& personnes, const std::vector<LigneBilan>& b,
                                    const std::vector<LigneInscription>& x, const std::vector<LigneOrientation>& o) {
  // One list of every row's person, persons first: their ids take the first slots.
  const std::size_t fin_p = personnes.size(), fin_b = fin_p + b.size(), fin_x = fin_b + x.size();
  ids.construire(fin_x + o.size(), [&](std::size_t i) {
    if (i < fin_p) return personnes[i].id;
    if (i < fin_b) return b[i - fin_p].personne;
    if (i < fin_x) return x[i - fin_b].personne;
    return o[i - fin_x].personne;
  });
  bilans.resize(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) bilans[i] = ids.slot(b[i].personne);
  inscriptions.resize(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) inscriptions[i] = ids.slot(x[i].personne);
  orientations.resize(o.size());
  for (std::size_t i = 0; i < o.size(); ++i) orientations[i] = ids.slot(o[i].personne);
}

RepertoirePersonnes::RepertoirePersonnes(const std::vector<LignePersonne>& personnes, const IndexIds& ids)
    : personnes_(personnes), ids_(ids) {
  derniere_.assign(ids_.taille(), IndexIds::AUCUN);
  for (std::size_t i = 0; i < personnes.size(); ++i) derniere_[ids_.slot(personnes[i].id)] = static_cast<uint32_t>(i);
}

const std::string_view* RepertoirePersonnes::code(uint32_t personne) const {
  const uint32_t s = ids_.slot(personne);
  if (s == IndexIds::AUCUN || derniere_[s] == IndexIds::AUCUN) return nullptr;
  return &personnes_[derniere_[s]].code;
}

void RepertoirePersonnes::photographier() {
  retenue_.assign(ids_.taille(), IndexIds::AUCUN);
  for (std::size_t i = 0; i < personnes_.size(); ++i) {
    if (!personnes_[i].exclue) retenue_[ids_.slot(personnes_[i].id)] = static_cast<uint32_t>(i);
  }
}

void Signalement::joindre(std::vector<Anomalie>& anomalies) {
  reserver(anomalies.size());
  for (Anomalie& a : anomalies) sortie_.push_back(std::move(a));
  anomalies.clear();
}

void Signalement::operator()(NatureLigne nature, std::size_t ligne, uint32_t personne, Gravite gravite,
                             std::string message, std::optional<std::string> champ,
                             std::optional<std::string> valeur) {
  Anomalie& a = sortie_.emplace_back();
  if (const std::string_view* code = repertoire_.code(personne)) a.identifiant = *code;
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

namespace {

// What the fold then the key make of each character from U+00C0 to U+00FF (lower-cased first):
// the base letter of the twenty accented ones, 'e' standing for æ (which gives "ae"), or 0 for a
// character that becomes a blank.
constexpr std::array<char, 64> LATIN1 = [] {
  std::array<char, 64> t{};
  const auto poser = [&](char32_t c, char l) {
    t[c - 0xC0] = l;
    if (c >= 0xE0 && c != 0xF7 && c != 0xFF) t[c - 0xE0] = l;  // its capital lower-cases to it
  };
  for (const char32_t c : {U'à', U'á', U'â', U'ä'}) poser(c, 'a');
  poser(U'ç', 'c');
  for (const char32_t c : {U'è', U'é', U'ê', U'ë'}) poser(c, 'e');
  for (const char32_t c : {U'í', U'î', U'ï'}) poser(c, 'i');
  for (const char32_t c : {U'ó', U'ô', U'ö'}) poser(c, 'o');
  for (const char32_t c : {U'ù', U'ú', U'û', U'ü'}) poser(c, 'u');
  poser(U'ÿ', 'y');
  poser(U'æ', 'E');
  return t;
}();

// The key of a text made only of ASCII and of the characters up to U+00FF, with Œ, œ and Ÿ
// (most French names), appended without the folded copy; false, with nothing appended, for
// any other text.
bool ajouter_normalise_latin(std::string& sortie, std::string_view texte) {
  const std::size_t depart = sortie.size();
  // Written in place: the key is never longer than the text (a letter or "ae" stands for at
  // least as many bytes, a blank for at least one character dropped).
  sortie.resize(depart + texte.size());
  char* const debut = sortie.data() + depart;
  char* fin = debut;
  bool blanc = false;
  const auto lettres = [&](const char* l, std::size_t n) {
    if (blanc && fin != debut) *fin++ = ' ';
    blanc = false;
    for (std::size_t k = 0; k < n; ++k) *fin++ = l[k];
  };
  for (std::size_t i = 0; i < texte.size();) {
    char c = texte[i];
    const auto o = static_cast<unsigned char>(c);
    if (o < 0x80) {
      ++i;
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        lettres(&c, 1);
      } else {
        blanc = true;
      }
      continue;
    }
    const unsigned char suite = i + 1 < texte.size() ? static_cast<unsigned char>(texte[i + 1]) : 0;
    if ((suite & 0xC0) != 0x80) {  // not a sequence of two bytes: the full road
      sortie.resize(depart);
      return false;
    }
    i += 2;
    if (o == 0xC2) {
      blanc = true;  // U+0080 to U+00BF: no letter is folded there
    } else if (o == 0xC3) {
      const char l = LATIN1[suite - 0x80];
      if (l == 'E') {
        lettres("ae", 2);
      } else if (l != 0) {
        lettres(&l, 1);
      } else {
        blanc = true;
      }
    } else if (o == 0xC5 && (suite == 0x92 || suite == 0x93)) {
      lettres("oe", 2);  // Œ, œ
    } else if (o == 0xC5 && suite == 0xB8) {
      lettres("y", 1);  // Ÿ lower-cases to ÿ
    } else {
      sortie.resize(depart);
      return false;
    }
  }
  sortie.resize(static_cast<std::size_t>(fin - sortie.data()));
  return true;
}

}  // namespace

void ajouter_texte_normalise(std::string& sortie, std::string_view texte) {
  const std::size_t depart = sortie.size();
  if (ajouter_normalise_latin(sortie, texte)) return;
  thread_local Travail<std::string> memoire_plie;  // only its memory is kept from one call to the next
  std::string& plie = *memoire_plie;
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

// The working memory of a pass, kept from one pass to the next so that a pass allocates none
// of it again; every pass sets each part before reading it.
struct MemoirePasse {
  PersonnesDesLignes qui;
  CollecteBilans collecte;
  ComptesPresences presences;
  IndexIds programmes;
  // By list: the date that places each row in a year, in row order; then all of them.
  std::array<std::vector<Date>, 4> dates_par_liste;
  std::vector<Date> dates;
  // By list: the anomalies of the checks run beside the others, before they join the result.
  std::array<std::vector<Anomalie>, 4> anomalies;
};

MemoirePasse& memoire_passe() {
  thread_local Travail<MemoirePasse> memoire;
  return *memoire;
}

// The rows of each list, made by the four functions below, which also give, when asked, the
// date that places each row in a year, in row order. The rows are plain values that refer to
// the records: each is written whole, over whatever the list held. Every list but the persons'
// reads only the persons' slots (`qui.ids`) and writes only its own rows, its own slots in `qui`
// and what is passed to it for itself: once the persons' rows are made, the other three may be
// made side by side.
void copier_personnes(const Dossier& dossier, DonneesControlees& d, PersonnesDesLignes& qui,
                      std::vector<Date>* dates) {
  const std::vector<Personne>& ps = dossier.personnes;
  if (dates) {
    dates->clear();
    dates->reserve(ps.size());
  }
  d.personnes.resize(ps.size());
  for (std::size_t i = 0; i < ps.size(); ++i) {
    const Personne& p = ps[i];
    LignePersonne& l = d.personnes[i];
    l.id = p.id;
    l.code = p.code;
    l.nom = rogner(p.nom);
    l.prenom = rogner(p.prenom);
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
    if (dates) dates->push_back(p.date_accueil);
  }
  // The persons' slots: every other row's person is one of them (the others make no row).
  qui.ids.construire(ps.size(), [&](std::size_t i) { return ps[i].id; });
}

// The assessment rows are made in two parts that may run side by side, each walking the
// records: the rows themselves with what the checks of one person read of them, and the values
// gathered measure by measure. `collecte.commencer` comes before both.
void copier_bilans(const Dossier& dossier, DonneesControlees& d, PersonnesDesLignes& qui, CollecteBilans& collecte,
                   std::vector<Date>* dates) {
  if (dates) {
    dates->clear();
    dates->reserve(dossier.bilans.size());
  }
  const IndexIds& ids = qui.ids;
  d.bilans.resize(dossier.bilans.size());
  qui.bilans.resize(dossier.bilans.size());
  std::size_t n = 0;
  for (const Bilan& b : dossier.bilans) {
    const uint32_t s = ids.slot(b.personne);
    if (s == IndexIds::AUCUN) continue;
    qui.bilans[n] = s;
    LigneBilan& l = d.bilans[n];
    l.id = b.id;
    l.personne = b.personne;
    l.type_bilan = b.type_bilan;
    l.date = b.date;
    l.valeurs = &b.valeurs;
    l.exclue = false;
    collecte.ajouter_cle(static_cast<uint32_t>(n), l);
    ++n;
    if (dates) dates->push_back(b.date);
  }
  d.bilans.resize(n);
  qui.bilans.resize(n);
}

void recueillir_valeurs(const Dossier& dossier, const PersonnesDesLignes& qui, CollecteBilans& collecte) {
  const IndexIds& ids = qui.ids;
  uint32_t n = 0;
  for (const Bilan& b : dossier.bilans) {
    if (ids.slot(b.personne) == IndexIds::AUCUN) continue;
    collecte.ajouter_valeurs(n++, b.valeurs, false);
  }
}

void copier_inscriptions(const Dossier& dossier, Date aujourdhui, DonneesControlees& d, PersonnesDesLignes& qui,
                         ComptesPresences& presences, IndexIds& programmes, std::vector<Date>* dates) {
  const std::vector<Inscription>& xs = dossier.inscriptions;
  if (dates) {
    dates->clear();
    dates->reserve(xs.size());
  }
  const IndexIds& ids = qui.ids;
  d.inscriptions.resize(xs.size());
  qui.inscriptions.resize(xs.size());
  std::size_t n = 0;
  if (!xs.empty()) {
    // The sessions each enrolment planned and the person attended, counted as the row is made.
    presences.construire(dossier.seances, ids);
    programmes.construire(dossier.programmes.size(), [&](std::size_t i) { return dossier.programmes[i].id; });
    for (const Inscription& x : xs) {
      const uint32_t s = ids.slot(x.personne);
      if (s == IndexIds::AUCUN) continue;
      const uint32_t p = programmes.premier(x.programme);
      const PrevuesSuivies comptes = presences.compter(x, s, aujourdhui);
      qui.inscriptions[n] = s;
      LigneInscription& l = d.inscriptions[n++];
      l.id = x.id;
      l.personne = x.personne;
      l.nom_programme = p == IndexIds::AUCUN ? std::string_view() : std::string_view(dossier.programmes[p].nom);
      l.debut = x.debut;
      l.fin = x.fin;
      l.prevues = comptes.prevues;
      l.suivies = comptes.suivies;
      l.exclue = false;
      if (dates) dates->push_back(x.debut);
    }
  }
  d.inscriptions.resize(n);
  qui.inscriptions.resize(n);
}

void copier_orientations(const Dossier& dossier, DonneesControlees& d, PersonnesDesLignes& qui,
                         std::vector<Date>* dates) {
  if (dates) {
    dates->clear();
    dates->reserve(dossier.orientations.size());
  }
  const IndexIds& ids = qui.ids;
  d.orientations.resize(dossier.orientations.size());
  qui.orientations.resize(dossier.orientations.size());
  std::size_t n = 0;
  for (const Orientation& o : dossier.orientations) {
    const uint32_t s = ids.slot(o.personne);
    if (s == IndexIds::AUCUN) continue;
    qui.orientations[n] = s;
    d.orientations[n++] = LigneOrientation{o.id, o.personne, o.date, o.type_orientation, o.partenaire, o.retour, false};
    if (dates) dates->push_back(o.date);
  }
  d.orientations.resize(n);
  qui.orientations.resize(n);
}

// Everything a pass starts from, set afresh: the date, no anomaly, no year.
void commencer(DonneesControlees& d, Date aujourdhui) {
  d.aujourdhui = aujourdhui;
  d.anomalies.clear();
  d.annees.clear();
  d.nombre_lignes = 0;
  d.annee_par_defaut = 0;
}

// All the rows, one list after the other.
void copier(const Dossier& dossier, Date aujourdhui, DonneesControlees& d, PersonnesDesLignes& qui,
            CollecteBilans& collecte) {
  commencer(d, aujourdhui);
  MemoirePasse& m = memoire_passe();
  copier_personnes(dossier, d, qui, nullptr);
  collecte.commencer(dossier.bilans.size());
  copier_bilans(dossier, d, qui, collecte, nullptr);
  recueillir_valeurs(dossier, qui, collecte);
  copier_inscriptions(dossier, aujourdhui, d, qui, m.presences, m.programmes, nullptr);
  copier_orientations(dossier, d, qui, nullptr);
}

}  // namespace

void copier_lignes(const Dossier& dossier, Date aujourdhui, DonneesControlees& d, PersonnesDesLignes& qui,
                   CollecteBilans& collecte) {
  copier(dossier, aujourdhui, d, qui, collecte);
}

DonneesControlees copier_lignes(const Dossier& dossier, Date aujourdhui, PersonnesDesLignes& qui,
                                CollecteBilans& collecte) {
  DonneesControlees d;
  copier_lignes(dossier, aujourdhui, d, qui, collecte);
  return d;
}

std::vector<Anomalie> detecter_anomalies(std::vector<LignePersonne>& personnes, std::vector<LigneBilan>& bilans,
                                         std::vector<LigneInscription>& inscriptions,
                                         std::vector<LigneOrientation>& orientations, Date aujourdhui) {
  PersonnesDesLignes qui;
  qui.construire(personnes, bilans, inscriptions, orientations);
  std::vector<Anomalie> anomalies;
  RepertoirePersonnes repertoire(personnes, qui.ids);  // codes as stored, before any check
  Signalement signaler(repertoire, anomalies);
  controler_personnes(personnes, aujourdhui, signaler);
  repertoire.photographier();
  controler_bilans(bilans, qui, repertoire, signaler);
  controler_inscriptions(inscriptions, qui, signaler);
  controler_orientations(orientations, qui, repertoire, signaler);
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

  // The dates of a dossier span a few decades: each date marks its day in a table over that
  // span (a subtraction and a store per row), and each year of the span is then found marked
  // or not by a look over its days. A wider span, which only a date typed far off gives, takes
  // the way of working out each date's year.
  Date bas = dates[0], haut = dates[0];
  for (const Date x : dates) {
    bas = x < bas ? x : bas;
    haut = haut < x ? x : haut;
  }
  const int32_t premiere = bas.annee();
  const int64_t jours = haut.jours_depuis(bas) + 1;
  d.annees.clear();
  if (jours <= 200000) {
    thread_local Travail<std::vector<uint8_t>> memoire_marques;  // only its memory is kept from one pass to the next
    std::vector<uint8_t>& marques = *memoire_marques;
    marques.assign(static_cast<std::size_t>(jours), 0);
    for (const Date x : dates) marques[static_cast<std::size_t>(x.jours_depuis(bas))] = 1;
    for (int32_t annee = premiere; annee <= haut.annee(); ++annee) {
      // The year's days within the span.
      const std::optional<Date> premier_jour = Date::depuis_amj(annee, 1, 1);
      const std::optional<Date> dernier_jour = Date::depuis_amj(annee, 12, 31);
      const int64_t debut = premier_jour ? std::max<int64_t>(premier_jour->jours_depuis(bas), 0) : 0;
      const int64_t fin = dernier_jour ? std::min<int64_t>(dernier_jour->jours_depuis(bas), jours - 1) : jours - 1;
      if (std::any_of(marques.begin() + debut, marques.begin() + fin + 1, [](uint8_t m) { return m != 0; }))
        d.annees.push_back(annee);
    }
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

}  // namespace

void trouver_annees(DonneesControlees& d) {
  thread_local Travail<std::vector<Date>> memoire_dates;  // only its memory is kept from one pass to the next
  std::vector<Date>& dates = *memoire_dates;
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
  MemoirePasse& m = memoire_passe();
  commencer(d, aujourdhui);
  auto& dates = m.dates_par_liste;
  constexpr auto P = static_cast<std::size_t>(NatureLigne::Personne);
  constexpr auto B = static_cast<std::size_t>(NatureLigne::Bilan);
  constexpr auto X = static_cast<std::size_t>(NatureLigne::Inscription);
  constexpr auto O = static_cast<std::size_t>(NatureLigne::Orientation);

  // The persons' rows first: every other list finds its rows' persons among them. Then four
  // parts side by side, each touching only its own rows, the longest first: the enrolment rows;
  // the person checks, then the orientations (which read a person's intake as those checks
  // leave it); the values of the assessments; the assessment rows. The assessment checks come
  // last, themselves shared between the threads, the enrolment checks beside them. Each part
  // writes its anomalies in row order into a list of its own, and the lists join in the order
  // persons, assessments, enrolments, orientations: the result is the one the checks give one
  // after the other.
  copier_personnes(dossier, d, m.qui, &dates[P]);
  RepertoirePersonnes repertoire(d.personnes, m.qui.ids);  // codes as stored, before any check
  for (std::vector<Anomalie>& a : m.anomalies) a.clear();
  m.collecte.commencer(dossier.bilans.size());
  en_parallele(
      [&] { copier_inscriptions(dossier, aujourdhui, d, m.qui, m.presences, m.programmes, &dates[X]); },
      [&] {
        Signalement signaler(repertoire, m.anomalies[P]);
        controler_personnes(d.personnes, aujourdhui, signaler);
        repertoire.photographier();
        copier_orientations(dossier, d, m.qui, &dates[O]);
        Signalement signaler_o(repertoire, m.anomalies[O]);
        controler_orientations(d.orientations, m.qui, repertoire, signaler_o);
      },
      [&] { recueillir_valeurs(dossier, m.qui, m.collecte); },
      [&] { copier_bilans(dossier, d, m.qui, m.collecte, &dates[B]); });
  Signalement signaler(repertoire, d.anomalies);
  signaler.joindre(m.anomalies[P]);
  const std::function<void()> inscriptions[] = {[&] {
    Signalement signaler_x(repertoire, m.anomalies[X]);
    controler_inscriptions(d.inscriptions, m.qui, signaler_x);
  }};
  controler_bilans(d.bilans, m.qui, m.collecte, repertoire, signaler, inscriptions);
  signaler.joindre(m.anomalies[X]);
  signaler.joindre(m.anomalies[O]);
  ordonner_anomalies(d.anomalies, d);  // already in order: one look
  d.nombre_lignes = d.personnes.size() + d.bilans.size() + d.inscriptions.size() + d.orientations.size();

  // The dates that place the rows in years were taken while the rows were made, rather than by
  // one more walk over all the rows once the checks are done: every row a check leaves out
  // carries an anomaly of that check, so the rows left out are found from the anomalies, and
  // their dates replaced by today's, whose year counts in any case.
  for (const Anomalie& a : d.anomalies) {
    bool exclue = false;
    switch (a.nature) {
      case NatureLigne::Personne: exclue = a.ligne < d.personnes.size() && d.personnes[a.ligne].exclue; break;
      case NatureLigne::Bilan: exclue = a.ligne < d.bilans.size() && d.bilans[a.ligne].exclue; break;
      case NatureLigne::Inscription: exclue = a.ligne < d.inscriptions.size() && d.inscriptions[a.ligne].exclue; break;
      case NatureLigne::Orientation: exclue = a.ligne < d.orientations.size() && d.orientations[a.ligne].exclue; break;
    }
    if (exclue) dates[static_cast<std::size_t>(a.nature)][a.ligne] = aujourdhui;
  }
  std::vector<Date>& toutes = m.dates;
  toutes.clear();
  toutes.reserve(d.nombre_lignes + 1);
  for (const std::vector<Date>& liste : dates) toutes.insert(toutes.end(), liste.begin(), liste.end());
  annees_des_dates(toutes, d);
}

DonneesControlees controler(const Dossier& dossier, Date aujourdhui) {
  DonneesControlees d;
  controler(dossier, aujourdhui, d);
  return d;
}

void vider_lignes(DonneesControlees& d) {
  d.personnes.clear();
  d.bilans.clear();
  d.inscriptions.clear();
  d.orientations.clear();
  d.anomalies.clear();
}
