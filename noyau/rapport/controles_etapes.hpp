#pragma once
// The stages of the data-quality pass, one by one, for `controles.cpp` and for the benchmark
// that times each of them. The screens and documents call `controler` only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "noyau/modele/index_ids.hpp"
#include "noyau/rapport/controles.hpp"

// The person rows by id: the code an anomaly quotes (the later of two rows sharing an id
// wins) and, once the person checks are done, the row the later checks read a person's
// intake and exit from (the later of two rows still counted wins).
class RepertoirePersonnes {
 public:
  explicit RepertoirePersonnes(const std::vector<LignePersonne>& personnes);
  // The code of the person, or none when no row has that id.
  const std::string* code(uint32_t personne) const;
  // Takes the rows as they are now: call it after the person checks.
  void photographier();
  // The row of the person as photographed, or none when excluded or unknown.
  const LignePersonne* instantane(uint32_t personne) const;
  // Each row `instantane` answers, in row order (one walk over the rows, rather than one
  // look-up per person into rows scattered in memory).
  template <class F>
  void pour_chaque_instantane(F&& f) const {
    for (std::size_t i = 0; i < personnes_.size(); ++i) {
      if (retenue_[ids_.slot(personnes_[i].id)] == i) f(personnes_[i]);
    }
  }

 private:
  const std::vector<LignePersonne>& personnes_;
  IndexIds ids_;
  std::vector<uint32_t> derniere_;  // by slot: last row with the id
  std::vector<uint32_t> retenue_;   // by slot: last row not excluded, or AUCUN
};

// Appends anomalies, each with the code of its person. Every stage writes its anomalies in row
// order, a row's own in the order of its checks: the list then comes out of the checks
// already in the order it is shown in, and sorting it costs one look.
class Signalement {
 public:
  Signalement(const RepertoirePersonnes& repertoire, std::vector<Anomalie>& sortie)
      : repertoire_(repertoire), sortie_(sortie) {}
  void operator()(NatureLigne nature, std::size_t ligne, uint32_t personne, Gravite gravite, std::string message,
                  std::optional<std::string> champ = std::nullopt, std::optional<std::string> valeur = std::nullopt);
  // Room for `n` more anomalies: a stage that knows how many it will write grows the list once.
  void reserver(std::size_t n) {
    // Grown by half at least, so that the stages one after the other move the list few times.
    if (sortie_.size() + n > sortie_.capacity()) sortie_.reserve(std::max(sortie_.size() + n, sortie_.capacity() * 3 / 2));
  }

 private:
  const RepertoirePersonnes& repertoire_;
  std::vector<Anomalie>& sortie_;
};

// The rows of a dossier before any check, with `aujourdhui` set.
DonneesControlees copier_lignes(const Dossier& dossier, Date aujourdhui);
// The same rows written over those of `d`, in the memory they already have.
void copier_lignes(const Dossier& dossier, Date aujourdhui, DonneesControlees& d);

void controler_personnes(std::vector<LignePersonne>& personnes, Date aujourdhui, Signalement& signaler);
void controler_bilans(std::vector<LigneBilan>& bilans, const RepertoirePersonnes& repertoire, Signalement& signaler);
void controler_inscriptions(std::vector<LigneInscription>& inscriptions, Signalement& signaler);
void controler_orientations(std::vector<LigneOrientation>& orientations, const RepertoirePersonnes& repertoire,
                            Signalement& signaler);

// Puts the anomalies in list order, then row order, keeping the order of one row's anomalies.
void ordonner_anomalies(std::vector<Anomalie>& anomalies, const DonneesControlees& donnees);
// Fills `annees` and `annee_par_defaut` from the rows still counted and today's date.
void trouver_annees(DonneesControlees& donnees);

// ---- Shared by the checks -----------------------------------------------------------------

// The pieces one after the other, in one allocation.
std::string joindre(std::initializer_list<std::string_view> morceaux);

// "%d/%m/%Y".
std::string texte_date(Date d);
// A value rounded to one decimal, halves upward, then written with a decimal comma and no
// trailing zero: "82,5", "80".
std::string texte_valeur(double x);

// Among the rows of one group, given in list order, calls `repetition(rang)` for each row whose
// key equals that of an earlier row of the group. The key is a comparable part `cle(rang)`
// and, when that is equal, a text `texte(rang)`; the text is asked only of rows whose
// comparable parts meet, so that an expensive text (a normalised name) is made for few rows.
// Small groups compare pairwise; larger ones sort, so that no group costs its square.
// The first row met with each text key: an open-addressing table over one buffer holding the
// keys, so that remembering a key costs no allocation of its own (thousands of persons, two
// keys each, on every pass).
class PremieresCles {
 public:
  PremieresCles() = default;
  explicit PremieresCles(std::size_t capacite) { vider(capacite); }
  // Forgets every key, keeping the memory, with room for `capacite` keys.
  void vider(std::size_t capacite);
  // The row first met with the key; `ligne` itself when the key is new.
  uint32_t premiere(std::string_view cle, uint32_t ligne) { return premiere(cle, empreinte(cle), ligne); }
  // The same with the key's `empreinte` worked out beforehand.
  uint32_t premiere(std::string_view cle, uint64_t empreinte, uint32_t ligne);
  static uint64_t empreinte(std::string_view cle) { return std::hash<std::string_view>{}(cle); }
  // Asks the processor to bring in the slot a key of that hash starts from, ahead of the look-up:
  // the table is too large for the cache, and the keys of later rows are known in advance.
  void precharger(uint64_t empreinte) const { __builtin_prefetch(cases_.data() + (empreinte & (cases_.size() - 1))); }

 private:
  struct Cle {
    uint32_t debut = 0;  // in `cles_`
    uint32_t taille = 0;
    uint32_t ligne = 0;
  };
  void agrandir();
  // The table holds, per slot, the high half of the key's hash and one plus the key's number
  // in `entrees_` (0: empty): eight bytes a slot, so that the table stays small enough to be
  // found in the cache, and a key's text is read only when the hashes meet.
  std::vector<uint64_t> cases_;
  std::vector<Cle> entrees_;
  std::string cles_;
};

// The rows must be given in ascending order; `texte` gives a view that stays valid during the
// call.
template <class Cle, class Texte, class Repetition>
void reperer_repetitions(std::span<const uint32_t> rangs, Cle&& cle, Texte&& texte, Repetition&& repetition) {
  constexpr std::size_t PETIT = 16;
  if (rangs.size() < 2) return;
  if (rangs.size() <= PETIT) {
    for (std::size_t j = 1; j < rangs.size(); ++j) {
      const auto cj = cle(rangs[j]);
      for (std::size_t i = 0; i < j; ++i) {
        if (cle(rangs[i]) == cj && std::string_view(texte(rangs[i])) == std::string_view(texte(rangs[j]))) {
          repetition(rangs[j]);
          break;
        }
      }
    }
    return;
  }
  using C = std::decay_t<decltype(cle(rangs[0]))>;
  std::vector<std::pair<C, uint32_t>> tri;
  tri.reserve(rangs.size());
  for (const uint32_t r : rangs) tri.emplace_back(cle(r), r);
  std::sort(tri.begin(), tri.end());  // equal keys in row order
  std::unordered_set<std::string_view> vus;
  for (std::size_t a = 0; a < tri.size();) {
    std::size_t b = a + 1;
    while (b < tri.size() && tri[b].first == tri[a].first) ++b;
    if (b - a > 1) {
      vus.clear();
      for (std::size_t k = a; k < b; ++k) {
        if (!vus.insert(std::string_view(texte(tri[k].second))).second) repetition(tri[k].second);
      }
    }
    a = b;
  }
}
