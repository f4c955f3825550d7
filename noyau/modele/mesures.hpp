#pragma once
// The measure table: the fixed properties of the ten measures of an assessment, the two
// sequences built from it (the measures whose results the indicators compute, and the
// evolution of each measure between two assessments) and the body-mass index, which is
// derived from weight and height and never stored.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "noyau/modele/modele.hpp"

// Which way a measure progresses.
enum class SensProgres : uint8_t { Hausse, Baisse, SelonPersonne };
template <>
struct NomsVariantes<SensProgres> {
  static constexpr auto noms = std::to_array<std::string_view>({"Hausse", "Baisse", "SelonPersonne"});
};

struct DescriptionMesure {
  std::string_view libelle;            // label with the unit in brackets
  std::string_view court;              // short label for narrow tables
  std::string_view unite;
  std::string_view aide;               // one sentence shown beside the entry field
  std::string_view valeur_indicative;  // hint of an empty entry field
  double min;                          // lowest plausible value, included
  double max;                          // highest plausible value, included
  bool entier;                         // a count: whole numbers only
  bool hors_resultats;                 // serves the body-mass index only
  SensProgres sens;
  std::optional<double> seuil_relatif;  // percent of the earlier value
  std::optional<double> seuil_absolu;   // in the measure's unit
};

// Constant data; never allocates.
const DescriptionMesure& description_mesure(Mesure m);

// Within the bounds (both included), whole when the measure counts; a non-finite value never is.
bool valeur_plausible(Mesure m, double valeur);

// ---------------------------------------------------------------------------------------------
// Evolution between two assessments

enum class SensEvolution : uint8_t { Progres, Recul, Neutre };
template <>
struct NomsVariantes<SensEvolution> {
  static constexpr auto noms = std::to_array<std::string_view>({"Progres", "Recul", "Neutre"});
};

struct EvolutionMesure {
  double precedente;
  double actuelle;
  double ecart;  // actuelle - precedente
  Mesure mesure;
  SensEvolution sens;
  bool inhabituelle;  // beyond the measure's threshold: worth a second look
};

// The change of one measure from an earlier value to a later one.
EvolutionMesure evolution_mesure(Mesure m, double precedente, double actuelle);
// Whether that change exceeds the measure's relative or absolute threshold.
bool variation_inhabituelle(Mesure m, double precedente, double actuelle);

// Lazy sequence: one `EvolutionMesure` per measure of the list that is not kept out of the
// results and has a value in both assessments, in list order. Holds the two assessments by
// reference and the list by view: they must outlive it.
class EvolutionsMesures {
 public:
  class iterator {
   public:
    using value_type = EvolutionMesure;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    EvolutionMesure operator*() const;
    iterator& operator++();
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return it.pos_ == it.fin_; }

   private:
    friend class EvolutionsMesures;
    iterator(const EvolutionsMesures* seq, const Mesure* pos);
    void sauter();
    const EvolutionsMesures* seq_ = nullptr;
    const Mesure* pos_ = nullptr;
    const Mesure* fin_ = nullptr;
  };

  EvolutionsMesures(const Bilan& avant, const Bilan& apres, std::span<const Mesure> mesures)
      : avant_(&avant), apres_(&apres), mesures_(mesures) {}
  iterator begin() const { return iterator(this, mesures_.data()); }
  std::default_sentinel_t end() const { return {}; }

 private:
  const Bilan* avant_;
  const Bilan* apres_;
  std::span<const Mesure> mesures_;
};

EvolutionsMesures evolutions_mesures(const Bilan& avant, const Bilan& apres,
                                     std::span<const Mesure> mesures = TOUTES_MESURES);

// ---------------------------------------------------------------------------------------------
// The indicators' list of measures

// Accessor of one indicator value: given the `valeurs` of an assessment and those of the other
// assessment of the same person, the value for the first one, or nothing.
using AccesseurValeur = std::function<std::optional<double>(const Valeurs&, const Valeurs&)>;

// The accessor holding one stored measure: its value in the first map; the second is unused.
// Small and trivially copyable, so an `AccesseurValeur` holds it without allocating.
struct ValeurDeMesure {
  Mesure mesure;
  std::optional<double> operator()(const Valeurs& valeurs, const Valeurs& /*autre*/) const {
    const auto it = valeurs.find(mesure);
    if (it == valeurs.end()) return std::nullopt;
    return it->second;
  }
};
inline ValeurDeMesure valeur_de_mesure(Mesure m) { return ValeurDeMesure{m}; }

struct MesureIndicateur {
  std::string nom;               // display name, owned
  std::string_view code;         // stored key ("imc" for the body-mass index)
  std::string_view unite;
  SensProgres sens;
  AccesseurValeur valeur;
};

// Lazy sequence of the indicators' entries: one per measure of the list that is not kept out
// of the results, in list order. The list must outlive it.
class MesuresResultats {
 public:
  class iterator {
   public:
    using value_type = MesureIndicateur;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    MesureIndicateur operator*() const;
    iterator& operator++();
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return it.pos_ == it.fin_; }

   private:
    friend class MesuresResultats;
    iterator(const Mesure* pos, const Mesure* fin);
    void sauter();
    const Mesure* pos_ = nullptr;
    const Mesure* fin_ = nullptr;
  };

  explicit MesuresResultats(std::span<const Mesure> mesures) : mesures_(mesures) {}
  iterator begin() const { return iterator(mesures_.data(), mesures_.data() + mesures_.size()); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::span<const Mesure> mesures_;
};

MesuresResultats mesures_resultats(std::span<const Mesure> mesures = TOUTES_MESURES);

// The display name of a measure in the indicators: its label without the trailing " (unit)".
std::string_view nom_mesure_resultat(Mesure m);

// ---------------------------------------------------------------------------------------------
// Body-mass index: weight in kg divided by the square of the height in metres.

inline constexpr std::string_view IDENTIFIANT_IMC = "imc";
inline constexpr std::string_view LIBELLE_IMC = "IMC";
inline constexpr std::string_view UNITE_IMC = "kg/m²";

// From the assessment's own weight, and its own height when above zero, else the height (cm)
// supplied by the caller. Nothing without a weight, without a height above zero, or when the
// quotient is not a finite number.
// Written here, inline, since the data-quality pass asks it of every assessment on every frame.
inline std::optional<double> indice_masse_corporelle(const Valeurs& valeurs,
                                                     std::optional<double> taille_appelant = std::nullopt) {
  const auto poids = valeurs.find(Mesure::Poids);
  if (poids == valeurs.end()) return std::nullopt;
  std::optional<double> taille;
  if (const auto t = valeurs.find(Mesure::Taille); t != valeurs.end() && t->second > 0) {
    taille = t->second;
  } else if (taille_appelant && *taille_appelant > 0) {
    taille = taille_appelant;
  }
  // A height of zero or less (or not a number) gives no index rather than a division by zero.
  if (!taille) return std::nullopt;
  const double metres = *taille / 100.0;
  const double imc = poids->second / (metres * metres);
  if (!std::isfinite(imc)) return std::nullopt;
  return imc;
}
