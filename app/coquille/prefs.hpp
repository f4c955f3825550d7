#pragma once
// The per-user preferences (`Prefs`) and the small key-value storage that keeps them between
// runs, one file per user:
//   - `$XDG_CONFIG_HOME/<identifier>/stockage.ron`, or `~/.config/<identifier>/…` when
//     XDG_CONFIG_HOME is unset or not an absolute path;
//   - `%APPDATA%\<identifier>\stockage.ron` on Windows.
// The file is a map from keys to texts; the preferences are one text under "suivi-kavel",
// written on one line, for instance
//   (dernier_fichier:Some("/home/ana/Suivi 2024.kvld"),dossier_sauvegardes:None)
// Reading is lenient about blanks, comments, field order, unknown fields and a trailing comma,
// and strict about the rest: a duplicate field, a value of the wrong kind or anything after
// the closing parenthesis makes the whole text unreadable, which gives the defaults.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/appli.hpp"
#include "noyau/base/resultat.hpp"

inline constexpr const char* CLE_PREFS = "suivi-kavel";
// Reverse-domain identifier of the application; it names the storage folder.
inline constexpr const char* IDENTIFIANT_APPLICATION = "fr.velbrune.suivi-kavel";

// The stored text of the preferences.
std::string ecrire_prefs(const Prefs& prefs);
// The preferences read back, or nothing when the text is unreadable.
std::optional<Prefs> lire_prefs(std::string_view texte);

enum class ChampPrefs { DernierFichier, DossierSauvegardes, Ignore };
// A field name gives its field; any other name is skipped with its value.
ChampPrefs identifier_champ_prefs(std::string_view nom);

// A text between double quotes: backslash and double quote escaped, line breaks, tabs and the
// other non-printable characters written as backslash escapes.
void ecrire_chaine_echappee(std::string& sortie, std::string_view texte);

// The key-value storage. A missing or unreadable file is an empty storage: the next write
// replaces it with a readable one.
class Stockage {
 public:
  // The file of the current user, or nothing when no configuration folder can be named.
  static std::optional<std::filesystem::path> chemin_par_defaut();

  explicit Stockage(std::filesystem::path fichier);
  const std::filesystem::path& fichier() const { return fichier_; }

  std::optional<std::string> lire(std::string_view cle) const;
  void ecrire(const std::string& cle, std::string valeur);
  // Writes the file atomically when something changed since it was read or last written.
  Resultat<void> enregistrer();

  // The stored text of the whole map, and its reading (nothing when unreadable).
  static std::string ecrire_texte(const std::map<std::string, std::string>& valeurs);
  static std::optional<std::map<std::string, std::string>> lire_texte(std::string_view texte);

 private:
  std::filesystem::path fichier_;
  std::map<std::string, std::string> valeurs_;
  bool modifie_ = false;
};

// Reads the preferences at start: a missing storage, a missing key or an unreadable text give
// the default preferences, silently.
Prefs lire_preferences(const Stockage* stockage);

// The shell's save hook: writes the stored form of the preferences under "suivi-kavel".
void sauver_preferences(Appli& appli, Stockage& stockage);
