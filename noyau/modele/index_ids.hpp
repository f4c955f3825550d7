#pragma once
// Identifier lookups rebuilt within a frame: the screens that walk the whole dossier every
// frame (the to-do list, the beneficiaries list) need "the records of this person" without a
// loop over the dossier inside a loop over the dossier, and nothing may be kept between frames
// since the dossier changes under them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "noyau/texte/dates.hpp"
#include "noyau/modele/modele.hpp"

// Gives every distinct identifier of a list a slot (0, 1, 2… in order of first appearance)
// and remembers where it first appears. Small, dense identifiers (the usual 1…N) are looked
// up in a table; sparse ones through a sorted list.
class IndexIds {
 public:
  static constexpr uint32_t AUCUN = std::numeric_limits<uint32_t>::max();

  IndexIds() = default;

  // `id_de(i)` is the identifier of the i-th record, for i below `n`.
  template <class F>
  void construire(std::size_t n, F&& id_de) {
    vider();
    uint32_t max_id = 0;
    for (std::size_t i = 0; i < n; ++i) max_id = std::max(max_id, static_cast<uint32_t>(id_de(i)));
    dense_ = n > 0 && uint64_t{max_id} <= 4 * uint64_t{n} + 1024;
    if (dense_) {
      table_.assign(std::size_t{max_id} + 1, AUCUN);
      for (std::size_t i = 0; i < n; ++i) {
        uint32_t& s = table_[id_de(i)];
        if (s == AUCUN) {
          s = static_cast<uint32_t>(premiers_.size());
          premiers_.push_back(static_cast<uint32_t>(i));
        }
      }
    } else {
      tries_.reserve(n);
      for (std::size_t i = 0; i < n; ++i) tries_.push_back({id_de(i), static_cast<uint32_t>(i)});
      std::stable_sort(tries_.begin(), tries_.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      // Slots in order of first appearance, like the dense table.
      std::vector<std::pair<uint32_t, uint32_t>> uniques;
      for (std::size_t k = 0; k < tries_.size(); ++k) {
        if (k == 0 || tries_[k].first != tries_[k - 1].first) uniques.push_back(tries_[k]);
      }
      std::vector<std::pair<uint32_t, uint32_t>> par_position(uniques.size());
      for (std::size_t k = 0; k < uniques.size(); ++k) par_position[k] = {uniques[k].second, static_cast<uint32_t>(k)};
      std::sort(par_position.begin(), par_position.end());
      std::vector<uint32_t> slot_de_unique(uniques.size());
      for (std::size_t s = 0; s < par_position.size(); ++s) {
        premiers_.push_back(par_position[s].first);
        slot_de_unique[par_position[s].second] = static_cast<uint32_t>(s);
      }
      tries_.clear();
      for (std::size_t k = 0; k < uniques.size(); ++k) tries_.push_back({uniques[k].first, slot_de_unique[k]});
    }
  }

  // The slot of an identifier, or AUCUN.
  uint32_t slot(uint32_t id) const {
    if (dense_) return id < table_.size() ? table_[id] : AUCUN;
    auto it = std::lower_bound(tries_.begin(), tries_.end(), id,
                               [](const auto& e, uint32_t v) { return e.first < v; });
    return it != tries_.end() && it->first == id ? it->second : AUCUN;
  }

  // Position of the first record carrying the identifier, or AUCUN.
  uint32_t premier(uint32_t id) const {
    const uint32_t s = slot(id);
    return s == AUCUN ? AUCUN : premiers_[s];
  }

  std::size_t taille() const { return premiers_.size(); }

 private:
  void vider() {
    table_.clear();
    tries_.clear();
    premiers_.clear();
    dense_ = false;
  }

  bool dense_ = false;
  std::vector<uint32_t> table_;
  std::vector<std::pair<uint32_t, uint32_t>> tries_;  // (id, slot), by id
  std::vector<uint32_t> premiers_;                    // first position, by slot
};

// Groups elements by slot, keeping their order within each group (a stable bucket sort).
// Each element carries a value: by default its position in the list it came from, or any
// small record copied out of it, so that walking a group never goes back to the scattered
// records themselves.
template <class T = uint32_t>
class Groupes {
 public:
  // `slot_de(i)` gives the slot of the i-th element, or IndexIds::AUCUN to leave it out;
  // `valeur_de(i)` its value.
  template <class FS, class FV>
  void construire(std::size_t nb_slots, std::size_t n, FS&& slot_de, FV&& valeur_de) {
    debuts_.assign(nb_slots + 1, 0);
    slots_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const uint32_t s = slot_de(i);
      slots_[i] = s;
      if (s != IndexIds::AUCUN) ++debuts_[s + 1];
    }
    for (std::size_t s = 0; s < nb_slots; ++s) debuts_[s + 1] += debuts_[s];
    elements_.resize(debuts_[nb_slots]);
    curseurs_.assign(debuts_.begin(), debuts_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
      if (slots_[i] != IndexIds::AUCUN) elements_[curseurs_[slots_[i]]++] = valeur_de(i);
    }
  }
  template <class FS>
  void construire(std::size_t nb_slots, std::size_t n, FS&& slot_de) {
    construire(nb_slots, n, slot_de, [](std::size_t i) { return static_cast<T>(i); });
  }

  std::span<const T> de(uint32_t slot) const {
    if (slot == IndexIds::AUCUN || slot + 1 >= debuts_.size()) return {};
    return std::span<const T>(elements_.data() + debuts_[slot], debuts_[slot + 1] - debuts_[slot]);
  }
  // Where the slot's group starts among all the elements (to index arrays kept beside them).
  std::size_t debut(uint32_t slot) const { return debuts_[slot]; }
  std::span<T> de_modifiable(uint32_t slot) {
    if (slot == IndexIds::AUCUN || slot + 1 >= debuts_.size()) return {};
    return std::span<T>(elements_.data() + debuts_[slot], debuts_[slot + 1] - debuts_[slot]);
  }

 private:
  std::vector<uint32_t> debuts_;
  std::vector<T> elements_;
  std::vector<uint32_t> slots_;
  std::vector<uint32_t> curseurs_;
};

// The sessions of each programme in date order (sessions of one day in list order), with
// their dates side by side so that a period is found by two binary searches over plain dates.
class SeancesParProgramme {
 public:
  struct Plage {
    std::span<const uint32_t> positions;  // positions in the session list
    std::span<const Date> dates;          // their dates, ascending
  };

  void construire(const std::vector<Seance>& seances) {
    programmes_.construire(seances.size(), [&](std::size_t i) { return seances[i].programme; });
    groupes_.construire(programmes_.taille(), seances.size(),
                        [&](std::size_t i) { return programmes_.slot(seances[i].programme); });
    dates_.resize(seances.size());
    std::vector<std::pair<Date, uint32_t>>& tri = tri_;
    for (std::size_t p = 0; p < programmes_.taille(); ++p) {
      const auto g = groupes_.de_modifiable(static_cast<uint32_t>(p));
      tri.clear();
      for (uint32_t k : g) tri.push_back({seances[k].date, k});
      std::sort(tri.begin(), tri.end());  // by date, then list position: a stable order
      const std::size_t base = groupes_.debut(static_cast<uint32_t>(p));
      for (std::size_t i = 0; i < tri.size(); ++i) {
        g[i] = tri[i].second;
        dates_[base + i] = tri[i].first;
      }
    }
  }

  // Programmes are numbered 0, 1, 2… in order of first appearance in the session list.
  std::size_t nombre_programmes() const { return programmes_.taille(); }
  uint32_t numero(uint32_t programme) const { return programmes_.slot(programme); }
  // All the sessions of the programme of that number.
  Plage groupe(uint32_t numero) const {
    const auto g = groupes_.de(numero);
    if (g.empty()) return {};
    return {g, std::span<const Date>(dates_.data() + groupes_.debut(numero), g.size())};
  }

  // The sessions of the programme dated from `debut` to `fin`, both included.
  Plage entre(uint32_t programme, Date debut, Date fin) const {
    if (fin < debut) return {};
    const uint32_t slot = programmes_.slot(programme);
    const auto g = groupes_.de(slot);
    if (g.empty()) return {};
    const std::size_t base = groupes_.debut(slot);
    const std::span<const Date> dates(dates_.data() + base, g.size());
    const auto bas = std::lower_bound(dates.begin(), dates.end(), debut);
    const auto haut = std::upper_bound(dates.begin(), dates.end(), fin);
    if (bas >= haut) return {};
    const std::size_t i = static_cast<std::size_t>(bas - dates.begin());
    const std::size_t n = static_cast<std::size_t>(haut - bas);
    return {g.subspan(i, n), dates.subspan(i, n)};
  }

 private:
  IndexIds programmes_;
  Groupes<> groupes_;
  std::vector<Date> dates_;  // aligned with the groups' elements
  std::vector<std::pair<Date, uint32_t>> tri_;
};
