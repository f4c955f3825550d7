/*
 * Counts the sessions an enrolment planned and the person attended, lists who is enrolled on a
 * day, and orders sessions and assessments. The free functions walk the vectors again at each
 * call, while IndexPresences flattens and sorts the sessions once, then answers the same questions
 * by binary search. The two comparator classes likewise replace a scan per comparison with a map
 * built beforehand. Several results hold pointers into the caller's vectors, which must stay alive
 * and unmoved while they are used.
 */
#include "noyau/presences.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "noyau/noms.hpp"
#include "noyau/unicode.hpp"

namespace {

// The test is made on max - b because a + b itself could wrap: 4294967290 + 10 gives 4294967295,
// not 4.
uint32_t somme_bornee(uint32_t a, uint32_t b) {
  return a > std::numeric_limits<uint32_t>::max() - b ? std::numeric_limits<uint32_t>::max() : a + b;
}

bool present(const Seance& s, uint32_t personne) {
  return std::find(s.presents.begin(), s.presents.end(), personne) != s.presents.end();
}

// The last day counted, inclusive. An enrolment ended on 10 March and seen on 31 March stops at 10
// March; one without an end, or ending later, stops at the reference.
Date borne_de(const Inscription& i, Date reference) { return i.fin && *i.fin < reference ? *i.fin : reference; }

// The recorded history is added whole, whatever the reference date.
PrevuesSuivies avec_historique(PrevuesSuivies c, const Inscription& i) {
  if (i.historique) {
    c.prevues = somme_bornee(c.prevues, i.historique->prevues);
    c.suivies = somme_bornee(c.suivies, i.historique->suivies);
  }
  return c;
}

// Bytewise order of UTF-8 texts, a prefix first: what std::string_view's comparison does.
bool avant(std::string_view a, std::string_view b) { return a < b; }

}  // namespace

// A session counts at most once as attended, even if its list names the person twice. When the
// enrolment starts after the bound no session passes, and only the history is left.
PrevuesSuivies seances_prevues_suivies(const std::vector<Seance>& seances, const Inscription& inscription,
                                       Date reference) {
  const Date borne = borne_de(inscription, reference);
  PrevuesSuivies c;
  for (const Seance& s : seances) {
    if (s.programme != inscription.programme || s.date < inscription.debut || s.date > borne) continue;
    c.prevues = somme_bornee(c.prevues, 1);
    if (present(s, inscription.personne)) c.suivies = somme_bornee(c.suivies, 1);
  }
  return avec_historique(c, inscription);
}

// Each item's person is dereferenced for its key, so the second pointer must not be null. Equal
// names keep their order.
void trier_inscrits_par_nom(std::vector<Inscrit>& inscrits) {
  // The keys are computed once per person, not at each comparison.
  std::vector<std::pair<std::string, Inscrit>> cles;
  cles.reserve(inscrits.size());
  for (const Inscrit& i : inscrits) cles.emplace_back(cle_nom_affiche(*i.second), i);
  std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < cles.size(); ++k) inscrits[k] = cles[k].second;
}

// Returns pointers into the dossier, sorted by name. A person with two matching enrolments appears
// twice.
std::vector<Inscrit> inscrits_le(const Dossier& dossier, uint32_t programme, Date date) {
  std::vector<const Inscription*> retenues;
  for (const Inscription& i : dossier.inscriptions) {
    if (i.programme == programme && i.debut <= date && (!i.fin || *i.fin >= date)) retenues.push_back(&i);
  }
  if (retenues.empty()) return {};

  // The first person bearing each wanted identifier, in one pass over the persons.
  std::unordered_map<uint32_t, const Personne*> trouvees;
  // Repeated persons collapse into one key, so the size taken next is the number of distinct
  // persons to find, and the walk can stop as soon as it reaches zero.
  for (const Inscription* i : retenues) trouvees.emplace(i->personne, nullptr);
  std::size_t restantes = trouvees.size();
  for (const Personne& p : dossier.personnes) {
    if (restantes == 0) break;
    const auto t = trouvees.find(p.id);
    // The null test keeps the first bearer of an identifier and stops a second one from lowering
    // the counter again, which would end the search too early.
    if (t != trouvees.end() && t->second == nullptr) {
      t->second = &p;
      --restantes;
    }
  }

  std::vector<Inscrit> inscrits;
  inscrits.reserve(retenues.size());
  for (const Inscription* i : retenues) {
    const Personne* p = trouvees[i->personne];
    // Someone who leaves on the very day is still listed; an enrolment whose person is unknown is
    // dropped.
    if (p == nullptr || (p->date_sortie && *p->date_sortie < date)) continue;
    inscrits.emplace_back(i, p);
  }
  trier_inscrits_par_nom(inscrits);
  return inscrits;
}

DatesPresence::DatesPresence(const std::vector<Seance>& seances, const Inscription& inscription, Date borne,
                             uint32_t personne)
    : pos_(seances.data()),
      fin_(seances.data() + seances.size()),
      programme_(inscription.programme),
      debut_(inscription.debut),
      borne_(borne),
      personne_(personne) {}

// Each call resumes after the last session returned. Dates come in the stored order of the
// sessions, not sorted, and two sessions on one day give that day twice.
std::optional<Date> DatesPresence::suivante() {
  while (pos_ != fin_) {
    const Seance& s = *pos_++;
    if (s.programme == programme_ && s.date >= debut_ && s.date <= borne_ && present(s, personne_)) return s.date;
  }
  return std::nullopt;
}

// The bound is used as given: the enrolment's own end is not applied here, so the caller has to
// cap it.
DatesPresence dates_presence(const std::vector<Seance>& seances, const Inscription& inscription, Date borne,
                             uint32_t personne) {
  return DatesPresence(seances, inscription, borne, personne);
}

std::vector<const Seance*> seances_de(const std::vector<Seance>& seances, uint32_t programme) {
  std::vector<const Seance*> res;
  for (const Seance& s : seances)
    if (s.programme == programme) res.push_back(&s);
  std::stable_sort(res.begin(), res.end(), [](const Seance* a, const Seance* b) { return a->date < b->date; });
  return res;
}

std::string description_programme(const Programme& p) {
  std::string s;
  const auto ajouter = [&](std::string_view prefixe, std::string_view texte) {
    texte = sans_espaces_autour(texte);
    // Leaving before the prefix is written avoids a label with nothing after it. "Mardi" with a
    // blank place and "Salle 2" never arises as a double separator: only kept parts are joined.
    if (texte.empty()) return;
    if (!s.empty()) s += " \u00B7 ";
    s += prefixe;
    s += texte;
  };
  ajouter("", p.creneau);
  ajouter("", p.lieu);
  ajouter("intervenant : ", p.intervenant);
  return s;
}

namespace {

const std::string* code_de(const std::vector<Personne>& personnes, uint32_t id) {
  for (const Personne& p : personnes)
    if (p.id == id) return &p.code;
  return nullptr;
}

// Assessments whose person is unknown come first, ordered among themselves by date. Codes compare
// bytewise, so "B-10" sorts before "B-9".
bool avant_code_puis_date(const std::string* ca, const std::string* cb, const Bilan& a, const Bilan& b) {
  if ((ca == nullptr) != (cb == nullptr)) return ca == nullptr;
  // After the test above both pointers are null or neither is, so checking one is enough to read
  // both.
  if (ca != nullptr && *ca != *cb) return avant(*ca, *cb);
  return a.date < b.date;
}

std::string_view nom_de(const std::vector<Programme>& programmes, uint32_t id) {
  for (const Programme& p : programmes)
    if (p.id == id) return p.nom;
  return {};
}

}  // namespace

// Walks the persons twice per comparison; for a whole sort, ComparateurIdentifiantPuisDate gives
// the same order from its map.
bool comparer_identifiant_puis_date(const Bilan& a, const Bilan& b, const std::vector<Personne>& personnes) {
  return avant_code_puis_date(code_de(personnes, a.personne), code_de(personnes, b.personne), a, b);
}

// The map keeps the address of each code, so the persons' vector must not be changed while the
// comparator is in use.
ComparateurIdentifiantPuisDate::ComparateurIdentifiantPuisDate(const std::vector<Personne>& personnes) {
  codes_.reserve(personnes.size());
  for (const Personne& p : personnes) codes_.emplace(p.id, &p.code);  // the first bearer of an id wins
}

const std::string* ComparateurIdentifiantPuisDate::code(uint32_t personne) const {
  const auto t = codes_.find(personne);
  return t == codes_.end() ? nullptr : t->second;
}

bool ComparateurIdentifiantPuisDate::operator()(const Bilan& a, const Bilan& b) const {
  return avant_code_puis_date(code(a.personne), code(b.personne), a, b);
}

// A programme that is not found has an empty name and so comes first within its date.
bool comparer_date_puis_nom_lie(const Seance& a, const Seance& b, const std::vector<Programme>& programmes) {
  if (a.date != b.date) return a.date < b.date;
  return avant(nom_de(programmes, a.programme), nom_de(programmes, b.programme));
}

ComparateurDatePuisNomLie::ComparateurDatePuisNomLie(const std::vector<Programme>& programmes) {
  noms_.reserve(programmes.size());
  // As in nom_de, the first programme bearing an identifier wins, since emplace leaves an existing
  // entry alone.
  for (const Programme& p : programmes) noms_.emplace(p.id, p.nom);
}

std::string_view ComparateurDatePuisNomLie::nom(uint32_t programme) const {
  const auto t = noms_.find(programme);
  return t == noms_.end() ? std::string_view() : t->second;
}

bool ComparateurDatePuisNomLie::operator()(const Seance& a, const Seance& b) const {
  if (a.date != b.date) return a.date < b.date;
  return avant(nom(a.programme), nom(b.programme));
}

IndexPresences::IndexPresences(const std::vector<Seance>& seances) {
  seances_.reserve(seances.size());
  std::size_t total = 0;
  for (const Seance& s : seances) total += s.presents.size();
  presences_.reserve(total);
  for (std::size_t rang = 0; rang < seances.size(); ++rang) {
    const Seance& s = seances[rang];
    seances_.push_back({s.programme, s.date});
    for (const uint32_t p : s.presents)
      presences_.push_back({s.programme, p, static_cast<uint32_t>(rang), s.date});
  }
  std::sort(seances_.begin(), seances_.end(), [](const SeanceDatee& a, const SeanceDatee& b) {
    return a.programme != b.programme ? a.programme < b.programme : a.date < b.date;
  });
  // Ordering by rank last makes double entries adjacent for the removal below, and keeps one
  // person's presences in the stored order of the sessions.
  const auto ordre = [](const Presence& a, const Presence& b) {
    if (a.programme != b.programme) return a.programme < b.programme;
    if (a.personne != b.personne) return a.personne < b.personne;
    return a.rang < b.rang;
  };
  std::sort(presences_.begin(), presences_.end(), ordre);
  // A person listed twice in one session is present once.
  presences_.erase(std::unique(presences_.begin(), presences_.end(),
                               [](const Presence& a, const Presence& b) {
                                 return a.programme == b.programme && a.personne == b.personne && a.rang == b.rang;
                               }),
                   presences_.end());
}

// The comparison looks only at programme and person, the leading part of the sort order, so the
// rank and date of the probe value play no role.
std::span<const IndexPresences::Presence> IndexPresences::presences_de(uint32_t programme, uint32_t personne) const {
  const auto [debut, fin] = std::equal_range(
      presences_.begin(), presences_.end(), Presence{programme, personne, 0, Date{}},
      [](const Presence& a, const Presence& b) {
        return a.programme != b.programme ? a.programme < b.programme : a.personne < b.personne;
      });
  return {presences_.data() + (debut - presences_.begin()), static_cast<std::size_t>(fin - debut)};
}

PrevuesSuivies IndexPresences::prevues_suivies(const Inscription& inscription, Date reference) const {
  const Date borne = borne_de(inscription, reference);
  PrevuesSuivies c;
  // Without this guard, a start after the bound could put the lower position past the upper one.
  // With one session between the two dates the difference would be -1, which as an unsigned number
  // would be capped to 4294967295 planned sessions.
  if (inscription.debut <= borne) {
    const auto ordre = [](const SeanceDatee& a, const SeanceDatee& b) {
      return a.programme != b.programme ? a.programme < b.programme : a.date < b.date;
    };
    const auto debut = std::lower_bound(seances_.begin(), seances_.end(),
                                        SeanceDatee{inscription.programme, inscription.debut}, ordre);
    // The upper bound takes in sessions held on the last day itself.
    const auto fin = std::upper_bound(seances_.begin(), seances_.end(), SeanceDatee{inscription.programme, borne}, ordre);
    const auto n = static_cast<uint64_t>(fin - debut);
    c.prevues = n > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                          : static_cast<uint32_t>(n);
    // These presences are in rank order, not date order, so each date is tested rather than
    // searched for.
    for (const Presence& p : presences_de(inscription.programme, inscription.personne))
      if (p.date >= inscription.debut && p.date <= borne) c.suivies = somme_bornee(c.suivies, 1);
  }
  return avec_historique(c, inscription);
}

// Gives the same dates in the same order as DatesPresence, except that a person listed twice in a
// session still counts once in both.
std::vector<Date> IndexPresences::dates_presence(const Inscription& inscription, Date borne, uint32_t personne) const {
  std::vector<Date> dates;
  for (const Presence& p : presences_de(inscription.programme, personne))
    if (p.date >= inscription.debut && p.date <= borne) dates.push_back(p.date);
  return dates;
}
