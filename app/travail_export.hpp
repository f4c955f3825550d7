#pragma once
// The Excel export's work, run off the frame loop: one thread writes the workbook from a copy
// of the dossier while the window stays responsive. (Everything else of the program runs on
// the window's thread; a large centre's export takes seconds to tens of seconds, which the
// window could not stay frozen for.)
//
// The thread shares with the window only what is here: the progress it reports, whether it has
// been asked to stop, and its result once it is done. The window polls each frame; closing or
// locking the dossier, and the end of the program, stop the work and wait for the thread.
//
// The work starts by copying the dossier it exports, on its own thread, from the window's
// dossier itself: until the copy is made (`copie_en_cours`), the window reads the dossier but
// writes nothing of it (its frames draw neither the screens nor the windows that edit it), so
// that the copy is the dossier as it was at the click, whatever its size, without a frozen
// frame.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include "app/plateforme/fil_efface.hpp"
#include "noyau/base/resultat.hpp"

// What the work reports and reads while it runs (shared with its thread).
struct SuiviExport {
  enum Etape : uint8_t { Copie = 0, Preparation = 1, Lignes = 2, Fichier = 3 };
  std::atomic<uint8_t> etape{Copie};
  std::atomic<uint64_t> lignes_ecrites{0};
  std::atomic<uint64_t> lignes_total{0};
  std::atomic<bool> annule{false};
};

// "Export enregistré dans {} ({} feuilles). Il contient les données de santé…": the message of
// an export written.
std::string message_export_reussi(const std::filesystem::path& cible, std::size_t feuilles);

class TravailExport {
 public:
  // The work: given the shared progress, returns the number of sheets written or the error.
  using Tache = std::function<Resultat<std::size_t>(SuiviExport&)>;

  TravailExport() = default;
  TravailExport(const TravailExport&) = delete;
  TravailExport& operator=(const TravailExport&) = delete;
  TravailExport(TravailExport&& o) noexcept
      : cible(std::move(o.cible)),
        avis_affiche(std::move(o.avis_affiche)),
        partage_(std::move(o.partage_)),
        fil_(std::move(o.fil_)) {}
  TravailExport& operator=(TravailExport&& o) noexcept {
    if (this != &o) {
      (void)arreter();
      cible = std::move(o.cible);
      avis_affiche = std::move(o.avis_affiche);
      partage_ = std::move(o.partage_);
      fil_ = std::move(o.fil_);
    }
    return *this;
  }
  ~TravailExport() { (void)arreter(); }

  // A work was started and its result not yet taken.
  bool en_cours() const { return fil_.joinable(); }
  // The work is still copying the dossier: nothing may write to it meanwhile.
  bool copie_en_cours() const;
  // Returns once the work has its copy (at once when it has it, or when none runs): before the
  // dossier is replaced while the work goes on.
  void attendre_copie() const;
  // Starts the work on a thread of its own (none may be running), whose stack is wiped once the
  // work has ended: the texts of the dossier the work left in its frames go with it.
  void lancer(Tache tache);
  // Once the work is done: the thread joined and its result; nothing while it runs.
  std::optional<Resultat<std::size_t>> prendre_resultat();
  // Waits for the end of the work and takes its result (tests, and nothing else, wait so).
  std::optional<Resultat<std::size_t>> attendre();
  // Asks the work to stop and waits for its thread; its result (it may have ended before it
  // saw the request) is returned, nothing when none ran.
  std::optional<Resultat<std::size_t>> arreter();
  // Where the work stands, as the message bar says it; nothing when none runs.
  std::optional<std::string> texte_avancement() const;

  // The workbook being written, and the progress text last shown in the message bar (it is
  // updated only while still shown).
  std::filesystem::path cible;
  std::string avis_affiche;

 private:
  struct Partage {
    SuiviExport suivi;
    std::atomic<bool> fini{false};
    std::mutex verrou;
    std::optional<Resultat<std::size_t>> resultat;
  };
  std::shared_ptr<Partage> partage_;
  FilPileEffacee fil_;
};
