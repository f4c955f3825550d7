#pragma once
// The deadlines of one calendar year: the activity report of the past year, the national
// survey, the general assembly of the carrying organisation, the renewal of the
// accreditation, the report of each subsidy and the structure's own deadlines. Computed
// afresh at each call from the dossier's `Financeurs`; only the user's follow-up of each
// occurrence is stored, in `Financeurs::suivi` under the occurrence's identifier.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "noyau/modele/modele.hpp"

// Where an occurrence comes from.
struct SourceEcheance {
  // Unscoped so that callers write `SourceEcheance::Standard`.
  enum Genre : uint8_t { Standard, Subvention, Habilitation, Structure };
  Genre genre = Genre::Structure;
  int32_t annee_activite = 0;  // Standard: the year whose figures are reported
  uint32_t subvention = 0;     // Subvention: the subsidy's id

  static SourceEcheance standard(int32_t annee) { return {Genre::Standard, annee, 0}; }
  static SourceEcheance de_subvention(uint32_t id) { return {Genre::Subvention, 0, id}; }
  static SourceEcheance habilitation() { return {Genre::Habilitation, 0, 0}; }
  static SourceEcheance structure() { return {Genre::Structure, 0, 0}; }
  friend bool operator==(const SourceEcheance&, const SourceEcheance&) = default;
};

// The state of an occurrence on a given day.
struct EtatEcheance {
  enum Genre : uint8_t { Faite, SansObjet, EnRetard, Proche, AVenir, AFixer };
  Genre genre = Genre::AFixer;
  Date faite_le;  // Faite: the day it was marked done

  static EtatEcheance faite(Date le) { return {Genre::Faite, le}; }
  static EtatEcheance de(Genre g) { return {g, Date{}}; }
  friend bool operator==(const EtatEcheance& a, const EtatEcheance& b) {
    return a.genre == b.genre && (a.genre != Genre::Faite || a.faite_le == b.faite_le);
  }
};

// One deadline occurrence of a year.
struct EcheanceAnnee {
  std::string identifiant;  // key of its follow-up in `Financeurs::suivi`
  std::string libelle;
  std::string note;
  std::string pour;
  std::string note_suivi;
  SourceEcheance source;
  EtatEcheance etat;
  std::optional<Date> date;  // its own date, else the one retained in its follow-up
  bool date_propre = false;  // it has a date of its own
};

// The occurrences of `annee`, sorted by `trier_echeances`. A year outside the calendar has
// none; a date computation leaving the calendar is bounded rather than wrapped.
std::vector<EcheanceAnnee> calculer_echeances(const Dossier& dossier, int32_t annee, Date aujourd_hui);

// Dated first by date, undated last; ties by label bytewise; otherwise the given order.
void trier_echeances(std::vector<EcheanceAnnee>& echeances);
// Undated first, then by date; no second key.
void trier_echeances_a_faire(std::vector<EcheanceAnnee>& echeances);
