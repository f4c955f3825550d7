/*
 * Counts the sessions planned and attended by an enrolment, finds who is enrolled on a day and
 * orders the rows of an export. The same count is reached by three routes: a plain walk over the
 * sessions, a batch build that gives each person a slot, and an index kept by the caller. All
 * three cut the period with `borne_de` and finish with `avec_historique`, so a change to the
 * period test must be made in each of them. The batch and index classes have to be built from the
 * session list before they are asked anything. Comparators, iterators and returned rows point into
 * the caller's lists and hold only while those stay unchanged.
 */
#include "noyau/suivi/presences.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "noyau/base/memoire_travail.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// Compares `a` with the room left above `b`, since testing `a + b` itself would come after the
// wrap. With a = 4294967290 and b = 10, the room is 4294967285, so the result stays at 4294967295.
uint32_t somme_bornee(uint32_t a, uint32_t b) {
  return a > std::numeric_limits<uint32_t>::max() - b ? std::numeric_limits<uint32_t>::max() : a + b;
}

bool present(const Seance& s, uint32_t personne) {
  return std::find(s.presents.begin(), s.presents.end(), personne) != s.presents.end();
}

// An enrolment without an end, or ending on or after `reference`, is counted up to `reference`. An
// end after the reference never lengthens the period.
Date borne_de(const Inscription& i, Date reference) { return i.fin && *i.fin < reference ? *i.fin : reference; }

// The carried-over counts are added whatever the period, so an enrolment with no session in range
// still shows them. Each counting route calls this once, last; a second call would add them twice.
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

PrevuesSuivies seances_prevues_suivies(const std::vector<Seance>& seances, const Inscription& inscription,
                                       Date reference) {
  const Date borne = borne_de(inscription, reference);
  PrevuesSuivies c;
  for (const Seance& s : seances) {
    // Both limits are included. When the start falls after `borne`, no date passes and only the
    // carried-over counts remain.
    if (s.programme != inscription.programme || s.date < inscription.debut || s.date > borne) continue;
    c.prevues = somme_bornee(c.prevues, 1);
    if (present(s, inscription.personne)) c.suivies = somme_bornee(c.suivies, 1);
  }
  return avec_historique(c, inscription);
}

// Builds, per programme, a running total by day. Sessions on days 0, 2, 2 and 5 span 6 days: the
// daily counts 1, 0, 2, 0, 0, 1 become 1, 1, 3, 3, 3, 4. The first and last dates of a group are
// taken as its earliest and latest, so the groups must be in date order.
void SeancesJusquA::construire(const std::vector<Seance>& liste) {
  seances_.construire(liste);
  const SeancesParProgramme& seances = seances_;
  cumuls_.clear();
  // Every block is reset, so a programme skipped below keeps `etendue` at 0 and no span survives
  // from an earlier build.
  blocs_.assign(seances.nombre_programmes(), Bloc{});
  for (std::size_t p = 0; p < blocs_.size(); ++p) {
    const std::span<const Date> dates = seances.groupe(static_cast<uint32_t>(p)).dates;
    Bloc& b = blocs_[p];
    b.nombre = static_cast<uint32_t>(dates.size());
    if (dates.empty()) continue;
    const int64_t etendue = dates.back().jours_depuis(dates.front()) + 1;
    // Keeps a few sessions spread over a very long time from claiming a huge table. Ten sessions
    // may span up to 32 * 10 + 4096 = 4416 days; beyond that the block has no table and `entre`
    // searches the dates.
    if (etendue > 32 * int64_t{b.nombre} + 4096) continue;
    b.premier = dates.front();
    b.etendue = etendue;
    // The tables of all programmes share one vector. The start is kept as an offset because the
    // vector may move when it grows for the next programme.
    b.debut = cumuls_.size();
    cumuls_.resize(b.debut + static_cast<std::size_t>(etendue), 0);
    for (const Date d : dates) ++cumuls_[b.debut + static_cast<std::size_t>(d.jours_depuis(b.premier))];
    for (std::size_t t = 1; t < static_cast<std::size_t>(etendue); ++t)
      cumuls_[b.debut + t] += cumuls_[b.debut + t - 1];
  }
}

uint32_t SeancesJusquA::entre(uint32_t programme, Date debut, Date fin) const {
  // Needed before the subtraction below: with the limits reversed, the second total could exceed
  // the first and the unsigned result would wrap.
  if (fin < debut) return 0;
  const uint32_t slot = seances_.numero(programme);
  if (slot == IndexIds::AUCUN) return 0;
  const Bloc& b = blocs_[slot];
  if (b.etendue == 0) return static_cast<uint32_t>(seances_.entre(programme, debut, fin).dates.size());
  // Total up to the end, less the total up to the day before the start. With sessions on days 0,
  // 2, 2 and 5, days 1 to 2 give 3 - 1 = 2. Limits outside the span are handled by `jusqu_au`.
  return jusqu_au(b, fin.jours_depuis(b.premier)) - jusqu_au(b, debut.jours_depuis(b.premier) - 1);
}

void ComptesPresences::construire(const std::vector<Seance>& seances, const IndexIds& personnes) {
  prevues_.construire(seances);
  // Each person present at a session (once, however often listed), with the session's
  // programme and date; then grouped by person, in session order.
  entrees_.clear();
  for (const Seance& s : seances) {
    std::span<const uint32_t> presents(s.presents);
    // A list already in strictly increasing order is read in place; only the others are copied and
    // sorted, which leaves the session itself untouched.
    if (!std::is_sorted(presents.begin(), presents.end()) ||
        std::adjacent_find(presents.begin(), presents.end()) != presents.end()) {
      uniques_.assign(presents.begin(), presents.end());
      std::sort(uniques_.begin(), uniques_.end());
      uniques_.erase(std::unique(uniques_.begin(), uniques_.end()), uniques_.end());
      // From here `presents` views `uniques_`, which stays as it is until the next session that
      // needs sorting.
      presents = uniques_;
    }
    for (const uint32_t personne : presents) {
      if (const uint32_t slot = personnes.slot(personne); slot != IndexIds::AUCUN)
        entrees_.push_back({slot, Presence{s.programme, s.date}});
    }
  }
  presences_.construire(
      personnes.taille(), entrees_.size(), [&](std::size_t i) { return entrees_[i].first; },
      [&](std::size_t i) { return entrees_[i].second; });
}

// `slot` must come from the same numbering that `construire` received, and belong to the
// enrolment's person: neither is checked here, and another slot would count someone else's
// presences.
PrevuesSuivies ComptesPresences::compter(const Inscription& inscription, uint32_t slot, Date reference) const {
  const Date borne = borne_de(inscription, reference);
  PrevuesSuivies c;
  c.prevues = prevues_.entre(inscription.programme, inscription.debut, borne);
  for (const Presence& p : presences_.de(slot)) {
    if (p.programme == inscription.programme && p.date >= inscription.debut && p.date <= borne)
      c.suivies = somme_bornee(c.suivies, 1);
  }
  return avec_historique(c, inscription);
}

void prevues_suivies_par_inscription(const std::vector<Seance>& seances, std::span<const Inscription> inscriptions,
                                     Date reference, std::vector<PrevuesSuivies>& comptes) {
  // Only the memory of these is kept from one call to the next.
  thread_local Travail<IndexIds> memoire_personnes;
  IndexIds& personnes = *memoire_personnes;
  thread_local Travail<std::vector<uint32_t>> memoire_slots;
  std::vector<uint32_t>& slots = *memoire_slots;
  personnes.construire(inscriptions.size(), [&](std::size_t i) { return inscriptions[i].personne; });
  slots.resize(inscriptions.size());
  // Several enrolments of one person get the same slot, so that person's presences are stored once
  // and filtered for each enrolment.
  for (std::size_t i = 0; i < inscriptions.size(); ++i) slots[i] = personnes.slot(inscriptions[i].personne);
  prevues_suivies_par_inscription(seances, inscriptions, reference, personnes, slots, comptes);
}

// `slots` must hold at least one entry per enrolment, in the same order, since both are read at
// the same position.
void prevues_suivies_par_inscription(const std::vector<Seance>& seances, std::span<const Inscription> inscriptions,
                                     Date reference, const IndexIds& personnes, std::span<const uint32_t> slots,
                                     std::vector<PrevuesSuivies>& comptes) {
  // Only the memory of the lookups is kept from one call to the next: allocating them afresh
  // at every frame costs more than filling them.
  thread_local Travail<ComptesPresences> memoire_presences;
  ComptesPresences& presences = *memoire_presences;
  presences.construire(seances, personnes);
  comptes.resize(inscriptions.size());
  // An enrolment without a slot stays at zero for its carried-over counts too, because `compter`
  // is not called for it. Every entry is overwritten, so old contents of `comptes` do not matter.
  for (std::size_t k = 0; k < inscriptions.size(); ++k)
    comptes[k] =
        slots[k] == IndexIds::AUCUN ? PrevuesSuivies{} : presences.compter(inscriptions[k], slots[k], reference);
}

// The second pointer of each pair is dereferenced while sorting and must not be null.
void trier_inscrits_par_nom(std::vector<Inscrit>& inscrits) {
  trier_par_nom_affiche(inscrits, [](const Inscrit& i) -> const Personne& { return *i.second; });
}

std::vector<Inscrit> inscrits_le(const Dossier& dossier, uint32_t programme, Date date) {
  std::vector<const Inscription*> retenues;
  for (const Inscription& i : dossier.inscriptions) {
    if (i.programme == programme && i.debut <= date && (!i.fin || *i.fin >= date)) retenues.push_back(&i);
  }
  if (retenues.empty()) return {};

  // The first person bearing each wanted identifier, in one pass over the persons.
  std::unordered_map<uint32_t, const Personne*> trouvees;
  // A person enrolled twice makes one entry here, so `restantes` counts distinct persons.
  for (const Inscription* i : retenues) trouvees.emplace(i->personne, nullptr);
  std::size_t restantes = trouvees.size();
  for (const Personne& p : dossier.personnes) {
    if (restantes == 0) break;
    const auto t = trouvees.find(p.id);
    // The null test keeps the first bearer of an id and lowers `restantes` once per id. Without
    // it, a repeated id would be counted twice and the scan could stop before the other persons
    // are found.
    if (t != trouvees.end() && t->second == nullptr) {
      t->second = &p;
      --restantes;
    }
  }

  std::vector<Inscrit> inscrits;
  inscrits.reserve(retenues.size());
  for (const Inscription* i : retenues) {
    const Personne* p = trouvees[i->personne];
    // Someone who leaves on the day itself is still listed: a departure on the 10th counts on the
    // 10th and no longer on the 11th.
    if (p == nullptr || (p->date_sortie && *p->date_sortie < date)) continue;
    inscrits.emplace_back(i, p);
  }
  trier_inscrits_par_nom(inscrits);
  return inscrits;
}

// Keeps pointers into `seances` but copies the values it filters on, so the enrolment may go while
// the list must stay. The enrolment's own end is not read: the caller chooses `borne`.
DatesPresence::DatesPresence(const std::vector<Seance>& seances, const Inscription& inscription, Date borne,
                             uint32_t personne)
    : pos_(seances.data()),
      fin_(seances.data() + seances.size()),
      programme_(inscription.programme),
      debut_(inscription.debut),
      borne_(borne),
      personne_(personne) {}

std::optional<Date> DatesPresence::suivante() {
  while (pos_ != fin_) {
    // The position moves on before the test, so the next call resumes after the session returned.
    // Two attended sessions on one day give the same date twice.
    const Seance& s = *pos_++;
    if (s.programme == programme_ && s.date >= debut_ && s.date <= borne_ && present(s, personne_)) return s.date;
  }
  return std::nullopt;
}

DatesPresence dates_presence(const std::vector<Seance>& seances, const Inscription& inscription, Date borne,
                             uint32_t personne) {
  return DatesPresence(seances, inscription, borne, personne);
}

std::vector<const Seance*> seances_de(const std::vector<Seance>& seances, uint32_t programme) {
  std::vector<const Seance*> res;
  for (const Seance& s : seances)
    if (s.programme == programme) res.push_back(&s);
  // Sorts pointers only; the session list keeps its order.
  std::stable_sort(res.begin(), res.end(), [](const Seance* a, const Seance* b) { return a->date < b->date; });
  return res;
}

std::string description_programme(const Programme& p) {
  std::string s;
  const auto ajouter = [&](std::string_view prefixe, std::string_view texte) {
    texte = sans_espaces_autour(texte);
    // Leaving before the separator and the prefix are written means a blank instructor adds no
    // lone "intervenant : ", and a place without a slot starts the text with no separator.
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

// Returns a pointer so that a missing person can be told from one whose code is empty.
const std::string* code_de(const std::vector<Personne>& personnes, uint32_t id) {
  for (const Personne& p : personnes)
    if (p.id == id) return &p.code;
  return nullptr;
}

bool avant_code_puis_date(const std::string* ca, const std::string* cb, const Bilan& a, const Bilan& b) {
  // Decides only when exactly one person is missing, and puts that one first, ahead even of an
  // empty code. Two missing persons fall through to the dates.
  if ((ca == nullptr) != (cb == nullptr)) return ca == nullptr;
  if (ca != nullptr && *ca != *cb) return avant(*ca, *cb);
  return a.date < b.date;
}

std::string_view nom_de(const std::vector<Programme>& programmes, uint32_t id) {
  for (const Programme& p : programmes)
    if (p.id == id) return p.nom;
  return {};
}

}  // namespace

bool comparer_identifiant_puis_date(const Bilan& a, const Bilan& b, const std::vector<Personne>& personnes) {
  return avant_code_puis_date(code_de(personnes, a.personne), code_de(personnes, b.personne), a, b);
}

// Stores the addresses of the codes, not copies: `personnes` must outlive the comparator and not
// change during the sort.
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

bool comparer_date_puis_nom_lie(const Seance& a, const Seance& b, const std::vector<Programme>& programmes) {
  if (a.date != b.date) return a.date < b.date;
  return avant(nom_de(programmes, a.programme), nom_de(programmes, b.programme));
}

// The names are views into `programmes`, which must stay in place. As in `nom_de`, the first
// programme bearing an id gives the name, so both comparisons agree.
ComparateurDatePuisNomLie::ComparateurDatePuisNomLie(const std::vector<Programme>& programmes) {
  noms_.reserve(programmes.size());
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
  // By programme (ids looked up in a table rather than hashed: every enrolment of the dossier
  // asks for its programme's dates and its person's presences on each pass of the checks).
  programmes_.construire(seances.size(), [&](std::size_t i) { return seances[i].programme; });
  dates_.construire(programmes_.taille(), seances.size(), [&](std::size_t i) { return programmes_.slot(seances[i].programme); },
                    [&](std::size_t i) { return seances[i].date; });
  // The binary searches of `prevues_suivies` need each programme's dates in ascending order, which
  // the session list does not promise.
  for (uint32_t s = 0; s < programmes_.taille(); ++s) {
    const std::span<Date> dates = dates_.de_modifiable(s);
    std::sort(dates.begin(), dates.end());
  }

  // Every (session, person) pair in list order; a person listed twice in one session once.
  std::vector<std::pair<uint32_t, uint32_t>> paires;  // (person, rank)
  // Counts duplicates too, so it is an upper bound that spares `paires` from growing in the loop.
  std::size_t total = 0;
  for (const Seance& s : seances) total += s.presents.size();
  paires.reserve(total);
  // Duplicates are dropped by sorting a copy of each list: a search of the earlier entries for
  // each entry would be quadratic in a session holding the whole dossier.
  std::vector<uint32_t> uniques;
  // Ranks are visited in ascending order, which is what lets each person's presences follow the
  // session list.
  for (std::size_t rang = 0; rang < seances.size(); ++rang) {
    uniques.assign(seances[rang].presents.begin(), seances[rang].presents.end());
    std::sort(uniques.begin(), uniques.end());
    uniques.erase(std::unique(uniques.begin(), uniques.end()), uniques.end());
    for (const uint32_t personne : uniques) paires.emplace_back(personne, static_cast<uint32_t>(rang));
  }
  personnes_.construire(paires.size(), [&](std::size_t i) { return paires[i].first; });
  presences_.construire(personnes_.taille(), paires.size(), [&](std::size_t i) { return personnes_.slot(paires[i].first); },
                        [&](std::size_t i) {
                          const Seance& s = seances[paires[i].second];
                          return Presence{s.programme, paires[i].second, s.date};
                        });
}

std::span<const Date> IndexPresences::dates_de(uint32_t programme) const { return dates_.de(programmes_.slot(programme)); }

std::span<const IndexPresences::Presence> IndexPresences::presences_de(uint32_t personne) const {
  return presences_.de(personnes_.slot(personne));
}

PrevuesSuivies IndexPresences::prevues_suivies(const Inscription& inscription, Date reference) const {
  const Date borne = borne_de(inscription, reference);
  PrevuesSuivies c;
  // An empty period skips both searches but still receives the carried-over counts below.
  if (inscription.debut <= borne) {
    const std::span<const Date> dates = dates_de(inscription.programme);
    const auto debut = std::lower_bound(dates.begin(), dates.end(), inscription.debut);
    // Searching from `debut` onwards keeps the difference from being negative. With dates on days
    // 1, 3, 3 and 8 and a period from 3 to 5, the positions are 1 and 3, hence 2 sessions.
    const auto fin = std::upper_bound(debut, dates.end(), borne);
    c.prevues = static_cast<uint32_t>(fin - debut);  // at most the number of sessions, below 2^32
    for (const Presence& p : presences_de(inscription.personne))
      if (p.programme == inscription.programme && p.date >= inscription.debut && p.date <= borne)
        c.suivies = somme_bornee(c.suivies, 1);
  }
  return avec_historique(c, inscription);
}

// Filters on the programme and start of the enrolment but on the `personne` given, and uses
// `borne` as it stands, without cutting it at the enrolment's end.
std::vector<Date> IndexPresences::dates_presence(const Inscription& inscription, Date borne, uint32_t personne) const {
  std::vector<Date> dates;
  for (const Presence& p : presences_de(personne))
    if (p.programme == inscription.programme && p.date >= inscription.debut && p.date <= borne) dates.push_back(p.date);
  return dates;
}
