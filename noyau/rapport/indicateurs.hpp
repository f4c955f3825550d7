#pragma once
// The figures of one calendar year, computed on the rows of the data-quality pass (never on
// the dossier itself): activity, orientations, attendance and exits, the profile of the
// persons received, the results of the assessments, the follow-up after the programme and the
// completeness of the information. The report screen, the activity report, the coded synthesis
// and the subsidy report all read this one record.
//
// No figure is rounded here: counts are exact, rates and shares are fractions between 0 and 1,
// means and medians unrounded. Rounding belongs to the documents.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "noyau/modele/mesures.hpp"
#include "noyau/rapport/controles.hpp"

// One category of a breakdown.
struct Categorie {
  std::string libelle;
  uint64_t effectif = 0;
  friend bool operator==(const Categorie&, const Categorie&) = default;
};

// A breakdown of one population: every category present, empty ones at 0.
struct Repartition {
  std::vector<Categorie> categories;
  uint64_t base = 0;        // the population
  uint64_t renseignes = 0;  // those whose value is filled
  friend bool operator==(const Repartition&, const Repartition&) = default;
};

// The follow-up calls at one horizon after the exit.
struct MaintienRelance {
  std::optional<double> taux;  // oui / (oui + non); none when both are 0
  uint64_t attendus = 0;       // due in the year, and not after today
  uint64_t renseignes = 0;     // oui + non + injoignables
  uint64_t oui = 0;
  uint64_t non = 0;
  uint64_t injoignables = 0;
  friend bool operator==(const MaintienRelance&, const MaintienRelance&) = default;
};

// The results of one measure over the pairs (initial assessment, follow-up of the year).
struct ResultatMesure {
  std::string nom;
  std::string code;  // measure key, "imc" for the body-mass index
  std::string unite;
  SensProgres sens = SensProgres::SelonPersonne;
  uint64_t effectif = 0;  // pairs where both assessments give a value
  std::optional<double> moyenne_initiale;
  std::optional<double> moyenne_suivi;
  std::optional<double> evolution;           // mean of (follow-up − initial)
  std::optional<double> evolution_pourcent;  // 100 × evolution / moyenne_initiale
  std::optional<double> part_amelioration;   // share that moved the way of progress
  friend bool operator==(const ResultatMesure&, const ResultatMesure&) = default;
};

// One row of the completeness table.
struct LigneCompletude {
  std::string code;
  std::string libelle;
  std::string rubrique;
  uint64_t base = 0;
  uint64_t renseignes = 0;
  std::optional<double> taux;      // renseignes / base; none when base is 0
  std::vector<uint32_t> manquants;  // person of each record lacking it, in row order
  friend bool operator==(const LigneCompletude&, const LigneCompletude&) = default;
};

struct Indicateurs {
  int32_t annee = 0;

  // Activity
  uint64_t nouveaux = 0;
  uint64_t file_active = 0;
  std::array<uint64_t, 12> accueils_par_mois{};
  uint64_t bilans_initiaux = 0;
  uint64_t bilans_intermediaires = 0;
  uint64_t bilans_finaux = 0;
  uint64_t nouveaux_avec_bilan_initial = 0;
  uint64_t file_active_avec_bilan_initial = 0;
  std::optional<double> delai_bilan_initial;  // median, in days

  // Orientations, attendance, exits
  uint64_t orientations = 0;
  uint64_t personnes_orientees = 0;
  Repartition types_orientation;
  uint64_t retours_recus = 0;
  uint64_t retours_renseignes = 0;
  uint64_t inscriptions_actives = 0;
  uint64_t personnes_inscrites = 0;
  // Summed in 64 bits: the carried-over counts of a few enrolments near the top of their
  // 32-bit range would wrap a 32-bit sum and give a rate above 100 %.
  uint64_t seances_proposees = 0;
  uint64_t seances_suivies = 0;
  std::optional<double> taux_assiduite;
  std::vector<Categorie> classes_assiduite;
  uint64_t sorties = 0;
  Repartition motifs_sortie;
  std::optional<double> duree_parcours;  // median, in days
  std::optional<double> taux_abandon;

  // Profile of the persons received in the year
  uint64_t base_profil = 0;
  std::optional<double> age_moyen;
  std::optional<double> age_median;
  Repartition ages;
  Repartition sexes;
  Repartition origines;
  Repartition pathologies;  // by count, largest first
  uint64_t au_moins_une_pathologie = 0;
  Repartition ald;

  // Results of the assessments
  uint64_t paires = 0;
  uint64_t paires_final = 0;
  uint64_t paires_intermediaire = 0;
  std::vector<ResultatMesure> resultats;  // ten, the body-mass index second

  // Follow-up after the programme and completeness
  std::optional<MaintienRelance> maintien_3;  // only once a 3-month answer was recorded
  MaintienRelance maintien_6;
  MaintienRelance maintien_12;
  std::vector<LigneCompletude> completude;
  friend bool operator==(const Indicateurs&, const Indicateurs&) = default;
};

// The figures of `annee` from the checked rows, which are only read. The year must be one the
// calendar holds (the report passes the years of `DonneesControlees::annees`); for any other,
// nothing falls in the year.
Indicateurs calculer_indicateurs(const DonneesControlees& donnees, int32_t annee);

// The median: the middle value of a sorted copy (the total order of doubles), or the mean of
// the two middle ones; none for an empty list. The list itself is left as it is.
std::optional<double> mediane(std::span<const double> valeurs);

// The ten measures of the results, in their order: those of `mesures_resultats`, with the
// body-mass index second, computed from the assessment's own weight and its own height, else
// the other assessment's.
std::vector<MesureIndicateur> mesures_indicateurs();
