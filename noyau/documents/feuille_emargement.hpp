#pragma once
// The attendance sheet of a programme: the paper the sessions are signed on, one row per
// enrolled person, one column per session, blank numbered rows for late arrivals and a row
// for the instructor's signature. Built here as a whole HTML page in landscape; the program
// asks where to save it and opens it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "noyau/modele/modele.hpp"

// What the programme page asks for.
struct DemandeEmargement {
  Date date;                      // the day it is asked: who is enrolled then fills a sheet without dates
  std::optional<Date> premiere;   // first date of a weekly series; none: dates written by hand
  uint32_t seances = 1;           // session columns (0 read as 1, above 16 as 16)
  uint32_t lignes_vides = 0;      // blank numbered rows (at most 20 drawn)
  friend bool operator==(const DemandeEmargement&, const DemandeEmargement&) = default;
};

inline constexpr uint32_t SEANCES_FEUILLE_MAX = 16;
inline constexpr uint32_t LIGNES_VIDES_FEUILLE_MAX = 20;

// One row of names: the display name and its sort key (`minuscules_sans_accents` of it).
struct LigneFeuille {
  std::string nom;
  std::string cle;
  friend bool operator==(const LigneFeuille&, const LigneFeuille&) = default;
};

// Stable order of the rows: by key bytewise, then by name bytewise.
void trier_lignes_emargement(std::vector<LigneFeuille>& lignes);

// The columns: as many as asked (0 read as 1, at most 16), dated one week apart from the first
// date of the series, or all undated without a series. A date the calendar cannot hold leaves
// its column undated.
std::vector<std::optional<Date>> colonnes_feuille_emargement(const DemandeEmargement& demande);

// The rows of names, sorted: the persons enrolled in the programme at each column date (at the
// day of the demand without a series), each person once however many of the dates find them.
// Two persons who bear the same name keep a row each, in the order they were met.
std::vector<LigneFeuille> lignes_feuille_emargement(const Dossier& dossier, uint32_t programme,
                                                    std::span<const std::optional<Date>> colonnes, Date date);

// The proposed file stem: "emargement-{slug}", followed by "-{yyyy-mm-dd}" of the first date
// of a series.
std::string fichier_feuille_emargement(const Programme& programme, const DemandeEmargement& demande);

// The whole page of the programme's sheet. The data-fichier of its body is the proposed stem.
std::string page_feuille_emargement(const Dossier& dossier, const Programme& programme,
                                    const DemandeEmargement& demande);
