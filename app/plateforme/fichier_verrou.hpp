#pragma once
// The lock file that stands in for the lock of an open dossier where the file system grants
// none (a share whose server keeps no locks refuses them; a careless one grants every lock to
// everybody). Beside the dossier ("Dozar.kvld.verrou"), it tells who holds the dossier: user,
// computer, process, since when, and a random token of its own. The holder rewrites it every
// minute while the dossier is open and removes it at closing.
//
// A lock file is stale, and may be taken over, when:
//  - it comes from this computer (same machine identifier and name) and either the computer
//    has started again since (another boot identifier) or its process is gone (no process with
//    that number and that start time);
//  - it comes from another computer and has not been rewritten for 15 minutes as this computer
//    measures it: the change time the file system gives the lock file against the one it gives
//    a file this computer has just written beside it, both stamped by the same clock, so that
//    neither computer's clock counts (the holder's own "vu" is only what it says);
//  - it cannot be read as a lock file and has not changed for those 15 minutes.
// Anything else is a live holder: never taken over.
//
// Nothing here relies on a lock. A lock file is made by an exclusive creation; a stale one is
// taken over by a claim, "{lock file}.reprise-{its generation}", created exclusively (so one
// taker only per generation), filled with the taker's whole lock file, and renamed over the
// lock file once it is seen unchanged: the lock file is never absent meanwhile, so nobody else
// can make one. A claim left by a taker that stopped is itself taken over the same way. The
// taker then reads the lock file back and holds the dossier only when it holds its own token.
//
// A dossier file with several names (hard links) is one dossier: the lock files of its other
// names in its folder count too.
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

// The rule above, for a file read: `age_s` is the time since the lock file last changed, as this
// computer measures it (nothing when it cannot tell: then never stale by age); `vivant` tells
// whether a process of this computer with that number and start time runs.
bool verrou_perime(const ContenuVerrou& contenu, const InstanceProgramme& ici, std::optional<int64_t> age_s,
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

  // Nothing when the file still names this holder (made again when it has vanished), else who
  // holds the dossier now (or what the system answered).
  std::optional<ErreurVerrou> verifier();
  // The same before a write of the dossier, in the words of a save that is refused.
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
