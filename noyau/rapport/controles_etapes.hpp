#pragma once
// The stages of the data-quality pass, one by one, for `controles.cpp` and for the benchmark
// that times each of them. The screens and documents call `controler` only.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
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
#include "noyau/modele/mesures.hpp"
#include "noyau/rapport/controles.hpp"
#include "noyau/texte/unicode.hpp"

// The person of every row, worked out once for the whole pass: each person id has a slot (rows
// sharing an id share it), the ids of the person rows first, in row order, then any other id
// the other lists name. Every stage groups its rows by these slots rather than index the ids
// again.
struct PersonnesDesLignes {
  IndexIds ids;
  std::vector<uint32_t> bilans;  // by row: the slot of its person
  std::vector<uint32_t> inscriptions;
  std::vector<uint32_t> orientations;

  // From the rows alone (the pass itself finds them while it makes the rows).
  void construire(const std::vector<LignePersonne>& personnes, const std::vector<LigneBilan>& bilans,
                  const std::vector<LigneInscription>& inscriptions, const std::vector<LigneOrientation>& orientations);
  std::size_t nombre() const { return ids.taille(); }
};

// The person rows by slot: the code an anomaly quotes (the later of two rows sharing an id
// wins) and, once the person checks are done, the row the later checks read a person's
// intake and exit from (the later of two rows still counted wins).
class RepertoirePersonnes {
 public:
  RepertoirePersonnes(const std::vector<LignePersonne>& personnes, const IndexIds& ids);
  // The code of the person, or none when no row has that id.
  const std::string_view* code(uint32_t personne) const;
  // Takes the rows as they are now: call it after the person checks.
  void photographier();
  // The row of the person of that slot as photographed, or none when excluded or unknown.
  const LignePersonne* instantane_par_slot(uint32_t slot) const {
    if (slot >= retenue_.size() || retenue_[slot] == IndexIds::AUCUN) return nullptr;
    return &personnes_[retenue_[slot]];
  }
  // Each row `instantane_par_slot` answers, with its slot, in row order (one walk over the rows,
  // rather than one look-up per person into rows scattered in memory).
  template <class F>
  void pour_chaque_instantane(F&& f) const {
    for (std::size_t i = 0; i < personnes_.size(); ++i) {
      const uint32_t s = ids_.slot(personnes_[i].id);
      if (retenue_[s] == i) f(s, personnes_[i]);
    }
  }

 private:
  const std::vector<LignePersonne>& personnes_;
  const IndexIds& ids_;
  std::vector<uint32_t> derniere_;  // by slot: last row with the id
  std::vector<uint32_t> retenue_;   // by slot: last row not excluded, or AUCUN
};

// What the assessment checks read of each row and of its record, gathered in one walk over the
// rows: the pass gathers it while it makes the rows, so that each record (every measure of
// it) is read once; the checks called on rows alone gather it from the rows.
struct CollecteBilans {
  // What the checks of one person read of a row, in eight bytes: the checks go person by
  // person, and a person's rows lie anywhere in the list, so what they read of each row sits in
  // a short array that stays in the cache however the rows are visited.
  struct Cle {
    Date date;
    TypeBilan type = TypeBilan::Initial;
    bool exclue = false;
    uint8_t presentes = 0;  // bit v: the measure v of the changes checked (the first three) is filled
  };
  // What the checks found on one row.
  struct Marques {
    enum : uint16_t {
      Repete = 1 << 0,
      PlusieursInitiaux = 1 << 1,
      AvantAccueil = 1 << 2,
      SansInitial = 1 << 3,
      AvantInitial = 1 << 4,
      ApresFinal = 1 << 5,
      ApresSortie = 1 << 6,
      Imc = 1 << 7,
      Variation = 1 << 8,  // then 1 << 9 and 1 << 10, for the weight, the height and the waist
    };
    uint16_t drapeaux = 0;
    uint16_t eloignees = 0;  // far values, one bit per measure in `Mesure` order
  };
  static constexpr std::size_t MESURES = TOUTES_MESURES.size();

  std::vector<Cle> cles;                          // by row
  std::vector<std::array<double, 3>> variations;  // by row: weight, height and waist, or 0
  std::vector<Marques> marques;                   // by row
  // The values of each measure of the rows not left out, in row order, and their rows. Never
  // shrunk, so that a pass clears nothing: the ends tell how much of each is used.
  std::array<std::vector<double>, MESURES> valeurs;
  std::array<std::vector<uint32_t>, MESURES> rangs;
  std::array<double*, MESURES> fins_valeurs{};
  std::array<uint32_t*, MESURES> fins_rangs{};

  // Room for `n` rows; what an earlier walk gathered no longer counts.
  void commencer(std::size_t n) {
    cles.resize(n);
    variations.resize(n);
    marques.resize(n);
    for (std::size_t m = 0; m < MESURES; ++m) {
      if (valeurs[m].size() < n) valeurs[m].resize(n);
      if (rangs[m].size() < n) rangs[m].resize(n);
      fins_valeurs[m] = valeurs[m].data();
      fins_rangs[m] = rangs[m].data();
    }
  }
  // The row of number `r`, after every row before it.
  void ajouter(uint32_t r, const LigneBilan& b) {
    ajouter_cle(r, b);
    ajouter_valeurs(r, *b.valeurs, b.exclue);
  }
  // The two halves of `ajouter`, which may run side by side on the same rows: what the checks
  // of one person read of the row (any order)…
  void ajouter_cle(uint32_t r, const LigneBilan& b) {
    const Valeurs& v = *b.valeurs;
    const uint16_t masque = v.masque();
    Cle& c = cles[r];
    c.date = b.date;
    c.type = b.type_bilan;
    c.exclue = b.exclue;
    c.presentes = static_cast<uint8_t>(masque & 0b111);
    std::array<double, 3>& x = variations[r];
    for (std::size_t k = 0; k < 3; ++k) x[k] = (masque >> k) & 1u ? v.find(static_cast<Mesure>(k))->second : 0.0;
  }
  // …and its values, for the far values, and the body-mass index (every row in order).
  void ajouter_valeurs(uint32_t r, const Valeurs& v, bool exclue) {
    const uint16_t masque = v.masque();
    marques[r] = Marques{};
    if (exclue) return;
    // The measures taken, visited bit by bit: one test per measure taken rather than one per
    // measure that may be.
    for (unsigned prises = masque; prises != 0; prises &= prises - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(prises));
      const double valeur = v.find(static_cast<Mesure>(i))->second;
      if (std::isnan(valeur)) continue;
      *fins_valeurs[i]++ = valeur;
      *fins_rangs[i]++ = r;
    }
    if ((masque >> static_cast<unsigned>(Mesure::Taille)) & 1u) {
      const auto imc = indice_masse_corporelle(v);
      if (imc && (*imc < 13 || *imc > 70)) marques[r].drapeaux |= Marques::Imc;
    }
  }
  // How many values of measure `m` were gathered.
  std::size_t nombre(std::size_t m) const { return static_cast<std::size_t>(fins_valeurs[m] - valeurs[m].data()); }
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
  // Moves the anomalies of `anomalies` (found apart) to the end of the list, leaving it empty.
  void joindre(std::vector<Anomalie>& anomalies);
  // Room for `n` more anomalies: a stage that knows how many it will write grows the list once.
  void reserver(std::size_t n) {
    // Grown by half at least, so that the stages one after the other move the list few times.
    if (sortie_.size() + n > sortie_.capacity()) sortie_.reserve(std::max(sortie_.size() + n, sortie_.capacity() * 3 / 2));
  }

 private:
  const RepertoirePersonnes& repertoire_;
  std::vector<Anomalie>& sortie_;
};

// The rows of a dossier before any check, with `aujourdhui` set, the person of each, and what
// the assessment checks gather of the assessment rows.
DonneesControlees copier_lignes(const Dossier& dossier, Date aujourdhui, PersonnesDesLignes& qui,
                                CollecteBilans& collecte);
// The same rows written over those of `d`, in the memory they already have.
void copier_lignes(const Dossier& dossier, Date aujourdhui, DonneesControlees& d, PersonnesDesLignes& qui,
                   CollecteBilans& collecte);

void controler_personnes(std::vector<LignePersonne>& personnes, Date aujourdhui, Signalement& signaler);
// The assessment checks on the rows of which `collecte` holds what was gathered, every row in
// order after a `commencer` with their number.
// `aussi`: work of the other lists, independent of the assessments, run on the threads beside
// the far values (which share them between the measures).
void controler_bilans(std::vector<LigneBilan>& bilans, const PersonnesDesLignes& qui, CollecteBilans& collecte,
                      const RepertoirePersonnes& repertoire, Signalement& signaler,
                      std::span<const std::function<void()>> aussi = {});
// The same, gathering first from the rows.
void controler_bilans(std::vector<LigneBilan>& bilans, const PersonnesDesLignes& qui,
                      const RepertoirePersonnes& repertoire, Signalement& signaler);
void controler_inscriptions(std::vector<LigneInscription>& inscriptions, const PersonnesDesLignes& qui,
                            Signalement& signaler);
void controler_orientations(std::vector<LigneOrientation>& orientations, const PersonnesDesLignes& qui,
                            const RepertoirePersonnes& repertoire, Signalement& signaler);

// Puts the anomalies in list order, then row order, keeping the order of one row's anomalies.
void ordonner_anomalies(std::vector<Anomalie>& anomalies, const DonneesControlees& donnees);
// Fills `annees` and `annee_par_defaut` from the rows still counted and today's date.
void trouver_annees(DonneesControlees& donnees);

// ---- Shared by the checks -----------------------------------------------------------------

// `sans_espaces_autour`, answered at once for a text that starts and ends with a plain ASCII
// character other than a blank (nearly every name and code).
inline std::string_view rogner(std::string_view texte) {
  const auto net = [](char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F; };
  if (!texte.empty() && net(texte.front()) && net(texte.back())) return texte;
  return sans_espaces_autour(texte);
}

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

// The rows (any sized range of row numbers, a span or an iota) must be given in ascending
// order; `texte` gives a view that stays valid during the call.
template <class Rangs, class Cle, class Texte, class Repetition>
void reperer_repetitions(const Rangs& rangs, Cle&& cle, Texte&& texte, Repetition&& repetition) {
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
