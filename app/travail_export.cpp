/*
 * Runs one export task on its own thread and lets the window follow it by polling. The thread and
 * the object share a Partage: progress and the stop request pass through its atomics, the result
 * through its mutex. Taking the result and stopping both end in attendre, which joins the thread
 * and drops the Partage, so partage_ is read only once fil_.joinable() holds.
 */
#include "app/travail_export.hpp"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <utility>

#include "app/plateforme/fin_session.hpp"
#include "app/plateforme/fichiers.hpp"

std::string message_export_reussi(const std::filesystem::path& cible, std::size_t feuilles) {
  return "Export enregistré dans " + texte_chemin(cible) + " (" + std::to_string(feuilles) +
         " feuilles). Il contient les données de santé des personnes, sans chiffrement : "
         "rangez-le en lieu sûr et supprimez-le après usage.";
}

void TravailExport::lancer(Tache tache) {
  (void)arreter();
  partage_ = std::make_shared<Partage>();
  avis_affiche.clear();
  fil_ = FilPileEffacee([p = partage_, tache = std::move(tache)]() mutable {
    Resultat<std::size_t> r = echec(std::string());
    try {
      r = tache(p->suivi);
    } catch (const std::bad_alloc&) {
      r = echec("mémoire insuffisante");
    }
    // The task and what it held (the copy of the dossier) go before the result is told.
    tache = nullptr;
    {
      const std::lock_guard<std::mutex> garde(p->verrou);
      p->resultat = std::move(r);
    }
    // Raised only after the result is stored, so a poll that sees it finds the result and has
    // little left to wait for in the join.
    p->fini.store(true);
    reveiller_boucle();
  });
}

bool TravailExport::copie_en_cours() const {
  // A task that fails while copying leaves etape at Copie; without the test of fini,
  // attendre_copie would then loop forever.
  return fil_.joinable() && !partage_->fini.load() && partage_->suivi.etape.load() == SuiviExport::Copie;
}

void TravailExport::attendre_copie() const {
  while (copie_en_cours()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::optional<Resultat<std::size_t>> TravailExport::prendre_resultat() {
  if (!fil_.joinable() || !partage_->fini.load()) return std::nullopt;
  return attendre();
}

std::optional<Resultat<std::size_t>> TravailExport::attendre() {
  if (!fil_.joinable()) return std::nullopt;
  fil_.join();
  std::optional<Resultat<std::size_t>> r;
  {
    const std::lock_guard<std::mutex> garde(partage_->verrou);
    r = std::move(partage_->resultat);
  }
  partage_.reset();
  return r;
}

std::optional<Resultat<std::size_t>> TravailExport::arreter() {
  if (!fil_.joinable()) return std::nullopt;
  // Only a request: the join that follows lasts until the task returns.
  partage_->suivi.annule.store(true);
  return attendre();
}

std::optional<std::string> TravailExport::texte_avancement() const {
  if (!fil_.joinable()) return std::nullopt;
  const SuiviExport& s = partage_->suivi;
  switch (s.etape.load()) {
    case SuiviExport::Copie:
      return std::string("Export Excel en cours : copie du dossier…");
    case SuiviExport::Preparation:
      return std::string("Export Excel en cours : préparation des feuilles…");
    case SuiviExport::Lignes: {
      const uint64_t total = s.lignes_total.load();
      const uint64_t faites = s.lignes_ecrites.load();
      // A total still at zero gives 0 instead of a division by zero; 199 rows of 200 give 99, and
      // 200 of 200 stay at 99.
      const uint64_t pour_cent = total == 0 ? 0 : std::min<uint64_t>(99, faites * 100 / total);
      return "Export Excel en cours : " + std::to_string(pour_cent) + "\u00A0%…";
    }
    default:
      return std::string("Export Excel en cours : écriture du fichier…");
  }
}
