#pragma once
// Attendance and programme queries: sessions planned and attended by an enrolment, who is
// enrolled in a programme on a day, the days a person was present, a programme's sessions,
// its one-line description, and the orders of the workbook export. They read the dossier and
// return counts, new texts or pointers into its lists (valid until those lists change).
//
// The plain functions walk the whole session list at each call. A screen that asks for every
// person or every enrolment builds an `IndexPresences` once (per frame, or while the dossier
// is unchanged) and asks it instead: one pass over the sessions, then each answer costs a
// binary search and a walk over that person's presences only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "noyau/modele/index_ids.hpp"
#include "noyau/modele/modele.hpp"

struct PrevuesSuivies {
  uint32_t prevues = 0;
  uint32_t suivies = 0;
  friend bool operator==(const PrevuesSuivies&, const PrevuesSuivies&) = default;
};

// The sessions of the enrolment's programme from its start to its end or `reference`, the
// earlier of the two, and those the person attended (once per session), plus its carried-over
// counts; the sums stop at the largest count rather than wrap.
PrevuesSuivies seances_prevues_suivies(const std::vector<Seance>& seances, const Inscription& inscription,
                                       Date reference);

// The same counts for every enrolment of the list at once, in its order, at a cost linear in
// the sessions, their presences and the enrolments (each present person is matched against
// their own enrolments only). For screens that add up the attendance of many enrolments every
// frame, such as the programme cards.
void prevues_suivies_par_inscription(const std::vector<Seance>& seances, std::span<const Inscription> inscriptions,
                                     Date reference, std::vector<PrevuesSuivies>& comptes);
// The same for a caller that has numbered the persons already (the data-quality pass):
// `personnes` gives every person id a slot, and `slots[i]` is the slot of the person of the
// i-th enrolment, or IndexIds::AUCUN for an enrolment not to count, whose entry stays at zero.
void prevues_suivies_par_inscription(const std::vector<Seance>& seances, std::span<const Inscription> inscriptions,
                                     Date reference, const IndexIds& personnes, std::span<const uint32_t> slots,
                                     std::vector<PrevuesSuivies>& comptes);

// How many of a programme's sessions fall within a period, by a lookup rather than a search:
// per programme, the number of its sessions up to each day of its span, when that span is not
// much longer than its number of sessions (a month per session, or about ten years); else two
// binary searches over its dates.
class SeancesJusquA {
 public:
  void construire(const std::vector<Seance>& seances);
  // The programme's sessions dated from `debut` to `fin`, both included.
  uint32_t entre(uint32_t programme, Date debut, Date fin) const;

 private:
  struct Bloc {
    uint32_t nombre = 0;
    Date premier;
    int64_t etendue = 0;  // 0: no table, search the dates
    std::size_t debut = 0;
  };
  // The sessions up to the day `t` days after the first one, that day included.
  uint32_t jusqu_au(const Bloc& b, int64_t t) const {
    if (t < 0) return 0;
    if (t >= b.etendue) return b.nombre;
    return cumuls_[b.debut + static_cast<std::size_t>(t)];
  }

  SeancesParProgramme seances_;
  std::vector<Bloc> blocs_;
  std::vector<uint32_t> cumuls_;
};

// The attendance of enrolments counted many at once: built in one walk over the sessions (the
// presences of each person, in session order, once per session), after which the counts of an
// enrolment cost two look-ups and a walk over its own person's presences. The pass and the
// screens that count every enrolment each frame build one, reusing its memory.
class ComptesPresences {
 public:
  // `personnes` gives a slot to each person to count; the presences of other ids are left out.
  void construire(const std::vector<Seance>& seances, const IndexIds& personnes);
  // The counts of `seances_prevues_suivies` for an enrolment whose person has the slot `slot`.
  PrevuesSuivies compter(const Inscription& inscription, uint32_t slot, Date reference) const;

 private:
  struct Presence {
    uint32_t programme;
    Date date;
  };
  SeancesJusquA prevues_;
  std::vector<std::pair<uint32_t, Presence>> entrees_;  // (slot, presence), in session order
  Groupes<Presence> presences_;                          // by slot
  std::vector<uint32_t> uniques_;
};

using Inscrit = std::pair<const Inscription*, const Personne*>;

// Enrolments of the programme covering `date` whose person exists and had not left before
// that day, ordered by the person's display name (stable).
std::vector<Inscrit> inscrits_le(const Dossier& dossier, uint32_t programme, Date date);
void trier_inscrits_par_nom(std::vector<Inscrit>& inscrits);

// The dates of the sessions of the enrolment's programme, from its start to `borne`, at which
// the person was present, in the order of the session list, one at a time.
class DatesPresence {
 public:
  DatesPresence(const std::vector<Seance>& seances, const Inscription& inscription, Date borne, uint32_t personne);
  // The next date, or nothing once the list is exhausted (and ever after).
  std::optional<Date> suivante();

  class iterator {
   public:
    using value_type = Date;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(DatesPresence* d) : d_(d) { avancer(); }
    Date operator*() const { return courante_; }
    iterator& operator++() {
      avancer();
      return *this;
    }
    void operator++(int) { avancer(); }
    bool operator==(const iterator& autre) const { return d_ == autre.d_; }

   private:
    void avancer() {
      if (const auto s = d_ ? d_->suivante() : std::nullopt) {
        courante_ = *s;
      } else {
        d_ = nullptr;
      }
    }
    DatesPresence* d_ = nullptr;
    Date courante_;
  };
  iterator begin() { return iterator(this); }
  iterator end() { return iterator(); }

 private:
  const Seance* pos_;
  const Seance* fin_;
  uint32_t programme_;
  Date debut_;
  Date borne_;
  uint32_t personne_;
};
DatesPresence dates_presence(const std::vector<Seance>& seances, const Inscription& inscription, Date borne,
                             uint32_t personne);

// The programme's sessions, earliest first, same-day sessions in list order.
std::vector<const Seance*> seances_de(const std::vector<Seance>& seances, uint32_t programme);

// "lundi 10 h · Gymnase · intervenant : A. B." from the trimmed slot, place and instructor,
// leaving out the empty ones; empty when all three are.
std::string description_programme(const Programme& programme);

// Order of the assessments in the workbook export: the person's code (a missing person
// first), then the date. The function looks the persons up at each call; to sort many
// assessments, use `ComparateurIdentifiantPuisDate`, which indexes them once.
bool comparer_identifiant_puis_date(const Bilan& a, const Bilan& b, const std::vector<Personne>& personnes);
class ComparateurIdentifiantPuisDate {
 public:
  explicit ComparateurIdentifiantPuisDate(const std::vector<Personne>& personnes);
  bool operator()(const Bilan& a, const Bilan& b) const;
  bool operator()(const Bilan* a, const Bilan* b) const { return (*this)(*a, *b); }

 private:
  const std::string* code(uint32_t personne) const;
  std::unordered_map<uint32_t, const std::string*> codes_;
};

// Order of the sessions in the workbook export: the date, then the programme's name as
// stored (a missing programme has the empty name).
bool comparer_date_puis_nom_lie(const Seance& a, const Seance& b, const std::vector<Programme>& programmes);
class ComparateurDatePuisNomLie {
 public:
  explicit ComparateurDatePuisNomLie(const std::vector<Programme>& programmes);
  bool operator()(const Seance& a, const Seance& b) const;
  bool operator()(const Seance* a, const Seance* b) const { return (*this)(*a, *b); }

 private:
  std::string_view nom(uint32_t programme) const;
  std::unordered_map<uint32_t, std::string_view> noms_;
};

// The attendance of a whole dossier, gathered in two passes over its sessions: the dates of
// each programme's sessions, sorted, and the presences of each person, in list order.
class IndexPresences {
 public:
  explicit IndexPresences(const std::vector<Seance>& seances);

  // Same result as `seances_prevues_suivies` on the sessions the index was built from.
  PrevuesSuivies prevues_suivies(const Inscription& inscription, Date reference) const;
  // The dates `dates_presence` would give, all at once, in the order of the session list.
  std::vector<Date> dates_presence(const Inscription& inscription, Date borne, uint32_t personne) const;

 private:
  struct Presence {
    uint32_t programme;
    uint32_t rang;  // position of the session in the list
    Date date;
  };
  std::span<const Date> dates_de(uint32_t programme) const;
  std::span<const Presence> presences_de(uint32_t personne) const;

  IndexIds programmes_;
  Groupes<Date> dates_;  // by programme, each group sorted
  IndexIds personnes_;
  Groupes<Presence> presences_;  // by person, each group in list order, one per session
};
