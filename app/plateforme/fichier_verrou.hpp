#pragma once
// The lock file that stands in for the lock of an open dossier where the file system grants
// none (a share whose server keeps no locks refuses them; a careless one grants every lock to
// everybody). Created exclusively beside the dossier ("Dozar.kvld.verrou"), it tells who holds
// the dossier: user, computer, process, since when, and a random token of its own. The holder
// rewrites it every minute while the dossier is open and removes it at closing.
//
// A lock file is stale, and may be taken over, when:
//  - it comes from this computer (same machine identifier and name) and either the computer
//    has started again since (another boot identifier) or its process is gone (no process with
//    that number and that start time);
//  - it comes from another computer and has not been rewritten for 15 minutes by this
//    computer's clock (its holder stopped without closing, or sleeps: on waking, its next save
//    finds the token changed and refuses to write);
//  - it cannot be read as a lock file and is older than those 15 minutes.
// Anything else is a live holder: never taken over.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/plateforme/fichiers.hpp"

inline constexpr const char* SUFFIXE_VERROU = ".verrou";
inline constexpr int64_t RAFRAICHISSEMENT_VERROU_S = 60;
inline constexpr int64_t PEREMPTION_VERROU_S = 15 * 60;

// What a lock file records of the program that holds it.
struct InstanceProgramme {
  std::string utilisateur;
  std::string poste;      // the computer's name, as shown
  std::string machine;    // tells this computer from another of the same name
  std::string demarrage;  // tells this start of the computer from the previous one
  uint64_t processus = 0;
  uint64_t debut_processus = 0;  // tells the process from a later one given the same number
  friend bool operator==(const InstanceProgramme&, const InstanceProgramme&) = default;
};

struct ContenuVerrou {
  InstanceProgramme instance;
  int64_t ouvert = 0;  // seconds since 1970 (UTC)
  int64_t vu = 0;      // the holder's last rewrite
  std::string jeton;
  friend bool operator==(const ContenuVerrou&, const ContenuVerrou&) = default;
};

std::string ecrire_contenu_verrou(const ContenuVerrou& contenu);
// Nothing when the text is not a whole lock file.
std::optional<ContenuVerrou> lire_contenu_verrou(std::string_view texte);

// The rule above, for a file read; `vivant` tells whether a process of this computer with that
// number and start time runs.
bool verrou_perime(const ContenuVerrou& contenu, const InstanceProgramme& ici, int64_t maintenant,
                   const std::function<bool(uint64_t processus, uint64_t debut)>& vivant);

// "par marie sur le poste ACCUEIL depuis le 06/03/2026 à 10:15" (local time).
std::string decrire_detenteur(const ContenuVerrou& contenu);

// This program as a lock file records it.
const InstanceProgramme& instance_courante();
// Whether a process of this computer with that number and start time runs; true when it
// cannot be told.
bool processus_vivant(uint64_t processus, uint64_t debut);

// A lock file held by this program.
class FichierVerrou {
 public:
  // Takes the lock file of the dossier file (a stale one is replaced); the error says whether
  // another program holds it (and who) or what the system answered.
  static Resultat<std::unique_ptr<FichierVerrou>, ErreurVerrou> prendre(const std::filesystem::path& dossier);
  // Stops the rewriting and removes the file when it is still this holder's.
  ~FichierVerrou();
  FichierVerrou(const FichierVerrou&) = delete;
  FichierVerrou& operator=(const FichierVerrou&) = delete;

  const std::filesystem::path& dossier() const { return dossier_; }
  const std::filesystem::path& chemin() const { return chemin_; }

  // Before a write of the dossier: nothing when the file still names this holder (made again
  // when it has vanished), else the text telling that another program took the dossier.
  std::optional<std::string> confirmer();

  // A process made by copying this one (fork) leaves the file and the rewriting to its parent.
  static void abandonner_dans_copie(std::unique_ptr<FichierVerrou>& f);

 private:
  struct Etat;
  FichierVerrou(std::filesystem::path dossier, std::filesystem::path chemin, std::unique_ptr<Etat> etat);
  std::filesystem::path dossier_;
  std::filesystem::path chemin_;
  std::unique_ptr<Etat> etat_;
};
