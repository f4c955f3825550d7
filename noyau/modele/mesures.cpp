/*
 * Answers questions about a measure from one constant table, so bounds, direction of progress,
 * thresholds and labels are data rather than cases in the code. Plausibility and evolution both
 * start from a row of that table, and the evolution also carries the unusual-change flag. The two
 * lazy sequences walk a caller's list of measures with the same pattern: the constructor and each
 * increment call `sauter`, which stops on the next measure to report or on the end. Results are
 * built only on dereference.
 */
#include "noyau/modele/mesures.hpp"

#include <array>
#include <cmath>

namespace {

constexpr auto H = SensProgres::Hausse;
constexpr auto B = SensProgres::Baisse;
constexpr auto S = SensProgres::SelonPersonne;
constexpr std::optional<double> AUCUN = std::nullopt;

// In `Mesure` order.
const std::array<DescriptionMesure, 10> DESCRIPTIONS = {{
    {"Poids (kg)", "Poids", "kg", "Poids en kilogrammes.", "82,5", 25, 300, false, false, S, 25.0, AUCUN},
    {"Taille (cm)", "Taille", "cm", "Taille en centimètres (sert au calcul de l'IMC).", "168", 100, 230,
     false, true, S, AUCUN, 5.0},
    {"Tour de taille (cm)", "Tour de taille", "cm", "Périmètre abdominal en centimètres.", "98", 40, 200,
     false, false, B, 30.0, AUCUN},
    {"Test de marche 6 min (m)", "Marche 6 min", "m", "Distance parcourue en 6 minutes, en mètres.",
     "420", 0, 1000, false, false, H, AUCUN, AUCUN},
    {"Assis-debout 30 s (nombre)", "Assis-debout 30 s", "levers",
     "Nombre de levers de chaise en 30 secondes.", "12", 0, 60, true, false, H, AUCUN, AUCUN},
    {"Équilibre unipodal (s)", "Équilibre unipodal", "s", "Temps tenu sur une jambe, en secondes.", "18",
     0, 120, false, false, H, AUCUN, AUCUN},
    {"Force de préhension (kg)", "Préhension", "kg", "Meilleure mesure au dynamomètre, en kilogrammes.",
     "27", 0, 100, false, false, H, AUCUN, AUCUN},
    {"Score Ricci-Gagnon", "Ricci-Gagnon", "points",
     "Score au questionnaire d'activité physique de Ricci et Gagnon.", "17", 0, 45, true, false, H, AUCUN,
     AUCUN},
    {"Activité physique (min/semaine)", "Activité physique", "min/sem.",
     "Minutes d'activité physique modérée à intense par semaine (déclaratif).", "90", 0, 3000, false,
     false, H, AUCUN, AUCUN},
    {"Temps assis (h/jour)", "Temps assis", "h/j", "Temps passé assis par jour, en heures (sédentarité).",
     "7", 0, 24, false, false, B, AUCUN, AUCUN},
}};

}  // namespace

// The enumerator's value is the row index and is not checked, so rows must stay in the order of
// `Mesure`. A row left out of the ten would compile and leave an empty description, with zero
// bounds, at the end.
const DescriptionMesure& description_mesure(Mesure m) { return DESCRIPTIONS[static_cast<std::size_t>(m)]; }

bool valeur_plausible(Mesure m, double valeur) {
  const DescriptionMesure& d = description_mesure(m);
  if (!(valeur >= d.min && valeur <= d.max)) return false;  // also refuses NaN
  // For a count, 12.0 equals its truncation and passes, while 12.5 does not.
  return !d.entier || std::trunc(valeur) == valeur;
}

bool variation_inhabituelle(Mesure m, double precedente, double actuelle) {
  const DescriptionMesure& d = description_mesure(m);
  const double ecart = std::fabs(actuelle - precedente);
  // The percentage is taken of the earlier value, which must be above zero to divide by. The limit
  // itself is not unusual: weight going from 80 to 100 gives exactly 25 and false, 80 to 101 gives
  // 26.25 and true. A relative threshold, when set, hides an absolute one.
  if (d.seuil_relatif) return precedente > 0 && ecart / precedente * 100.0 > *d.seuil_relatif;
  if (d.seuil_absolu) return ecart > *d.seuil_absolu;
  return false;
}

EvolutionMesure evolution_mesure(Mesure m, double precedente, double actuelle) {
  const DescriptionMesure& d = description_mesure(m);
  const double ecart = actuelle - precedente;
  SensEvolution sens = SensEvolution::Neutre;
  // A change under 1e-9 counts as none, so rounding noise such as 0.1 + 0.2 against 0.3 stays
  // neutral.
  if (d.sens != SensProgres::SelonPersonne && !(std::fabs(ecart) < 1e-9)) {
    // A waist going from 98 to 94 gives -4, which is progress for `Baisse`; a walk going from 420
    // to 400 gives -20, a setback for `Hausse`.
    const bool progres = d.sens == SensProgres::Hausse ? ecart > 0 : ecart < 0;
    sens = progres ? SensEvolution::Progres : SensEvolution::Recul;
  }
  return EvolutionMesure{precedente, actuelle, ecart, m, sens, variation_inhabituelle(m, precedente, actuelle)};
}

// ---------------------------------------------------------------------------------------------

EvolutionsMesures::iterator::iterator(const EvolutionsMesures* seq, const Mesure* pos)
    : seq_(seq), pos_(pos), fin_(seq->mesures_.data() + seq->mesures_.size()) {
  // Moves to the first reportable measure at once, so an empty or wholly filtered list starts
  // equal to the end. The iterator points to the sequence object, which must outlive it.
  sauter();
}

void EvolutionsMesures::iterator::sauter() {
  for (; pos_ != fin_; ++pos_) {
    if (description_mesure(*pos_).hors_resultats) continue;
    // Requiring both values here is what lets `operator*` call `at` without a missing key.
    if (seq_->avant_->valeurs.contains(*pos_) && seq_->apres_->valeurs.contains(*pos_)) return;
  }
}

EvolutionMesure EvolutionsMesures::iterator::operator*() const {
  return evolution_mesure(*pos_, seq_->avant_->valeurs.at(*pos_), seq_->apres_->valeurs.at(*pos_));
}

EvolutionsMesures::iterator& EvolutionsMesures::iterator::operator++() {
  // Steps off the current measure first, since `sauter` stays put on one that qualifies. At the
  // end this would pass `fin_` and never compare equal to it.
  ++pos_;
  sauter();
  return *this;
}

EvolutionsMesures evolutions_mesures(const Bilan& avant, const Bilan& apres, std::span<const Mesure> mesures) {
  return EvolutionsMesures(avant, apres, mesures);
}

// ---------------------------------------------------------------------------------------------

std::string_view nom_mesure_resultat(Mesure m) {
  const std::string_view libelle = description_mesure(m).libelle;
  // Searches from the right and needs a closing bracket at the very end: "Temps assis (h/jour)"
  // gives "Temps assis", and "Score Ricci-Gagnon" comes back whole. The view points into the
  // table's literals, so it stays valid.
  const std::size_t parenthese = libelle.rfind(" (");
  if (parenthese == std::string_view::npos || !libelle.ends_with(')')) return libelle;
  return libelle.substr(0, parenthese);
}

MesuresResultats::iterator::iterator(const Mesure* pos, const Mesure* fin) : pos_(pos), fin_(fin) { sauter(); }

void MesuresResultats::iterator::sauter() {
  while (pos_ != fin_ && description_mesure(*pos_).hors_resultats) ++pos_;
}

MesureIndicateur MesuresResultats::iterator::operator*() const {
  const DescriptionMesure& d = description_mesure(*pos_);
  // The accessor stores the measure itself, not a pointer into the list, so it can be applied to
  // an assessment's values after the iteration has moved on.
  return MesureIndicateur{std::string(nom_mesure_resultat(*pos_)), nom_variante(*pos_), d.unite, d.sens,
                          valeur_de_mesure(*pos_)};
}

MesuresResultats::iterator& MesuresResultats::iterator::operator++() {
  ++pos_;
  sauter();
  return *this;
}

MesuresResultats mesures_resultats(std::span<const Mesure> mesures) { return MesuresResultats(mesures); }

// ---------------------------------------------------------------------------------------------

