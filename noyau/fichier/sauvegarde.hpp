#pragma once
// Backup file names. A backup is an ordinary dossier file; what makes it a backup, and ties it
// to its dossier, is its name alone:
//   daily backup:            "{stem} {YYYY-MM-DD}.kvld"
//   copy kept before restore: "{stem} {YYYY-MM-DD HHhMM} avant restauration[ (n)].kvld"
// The stem is compared in Unicode normalisation form NFC, byte for byte (case-sensitive).
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "noyau/texte/dates.hpp"

inline constexpr std::string_view EXTENSION_DOSSIER = "kvld";
inline constexpr std::string_view SUFFIXE_SAUVEGARDE = ".kvld";
inline constexpr std::string_view MOTS_AVANT_RESTAURATION = " avant restauration";

// The moment carried by a backup name: the day of a daily backup, or the date and time (to
// the minute) of a copy kept before a restore.
struct MomentSauvegarde {
  enum Genre : uint8_t { Jour = 0, AvantRestauration = 1 };
  Genre genre = Jour;
  Date date;
  uint8_t heure = 0;   // 0 to 23; 0 for a daily backup
  uint8_t minute = 0;  // 0 to 59; 0 for a daily backup

  static MomentSauvegarde jour(Date d) { return {Jour, d, 0, 0}; }
  static MomentSauvegarde avant_restauration(Date d, uint8_t h, uint8_t m) {
    return {AvantRestauration, d, h, m};
  }
  // Sort key: a daily backup counts as 00:00 of its day.
  int64_t cle_minutes() const { return date.jours_depuis_epoque() * 1440 + heure * 60 + minute; }
  friend bool operator==(const MomentSauvegarde&, const MomentSauvegarde&) = default;
};

// A file name read as a backup name.
struct EntreeSauvegarde {
  std::string nom;  // the stem, NFC
  MomentSauvegarde moment;
  friend bool operator==(const EntreeSauvegarde&, const EntreeSauvegarde&) = default;
};

// A backup found in a folder.
struct SauvegardeTrouvee {
  std::filesystem::path chemin;
  MomentSauvegarde moment;
  friend bool operator==(const SauvegardeTrouvee&, const SauvegardeTrouvee&) = default;
};

// The name read as a backup name, or nothing. A name that is not valid UTF-8 has its invalid
// sequences replaced by U+FFFD first.
std::optional<EntreeSauvegarde> lire_nom_sauvegarde(std::string_view nom);

// The text in NFC form; invalid UTF-8 sequences become U+FFFD.
std::string forme_nfc(std::string_view texte);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_valide(std::string_view texte);
// Whether the bytes are valid UTF-8 already (checked without copying them).
bool est_utf8_valide(std::string_view texte);

// "{stem} {date}.kvld"
std::string nom_sauvegarde_du_jour(std::string_view radical, Date jour);
// "{stem} {date} {HH}h{MM} avant restauration{ (n) when n >= 2}.kvld"
std::string nom_avant_restauration(std::string_view radical, Date jour, uint8_t heure,
                                   uint8_t minute, unsigned compteur);
