#include "app/operations/export_excel.hpp"

#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "app/operations/classeur_atomique.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/texte/unicode.hpp"

namespace fs = std::filesystem;

std::string nom_fichier_export(std::string_view nom_structure, Date aujourdhui) {
  const std::string nom = nom_fichier_propre(nom_structure);
  return "Dozar Kavel - " + std::string(sans_espaces_autour(nom)) + " - export du " + date_iso(aujourdhui) + ".xlsx";
}

Resultat<std::size_t> enregistrer_export_excel(const std::vector<FeuilleExport>& feuilles, const fs::path& cible,
                                               const SuiviEcritureClasseur& suivre) {
  std::size_t nombre = 0;
  auto r = ecrire_classeur_atomique(cible, [&](const std::string& nom, int* erreur_c) -> Resultat<void> {
    auto ecrit = ecrire_classeur(feuilles, nom, suivre, erreur_c);
    if (!ecrit) return echec(std::move(ecrit).erreur());
    nombre = *ecrit;
    return {};
  });
  if (!r) return echec(std::move(r).erreur());
  return nombre;
}

namespace {

std::mutex g_verrou_pause;
std::function<void(const std::function<bool()>&)> g_pause;

// The work of the export's thread: the sheets built from the copy, written through the
// provisional file, the copy released before the thread reports.
Resultat<std::size_t> exporter(std::shared_ptr<Dossier> copie, Date aujourdhui, const fs::path& cible,
                               SuiviExport& suivi) {
  std::vector<FeuilleExport> feuilles = construire_feuilles_export(*copie, aujourdhui);
  uint64_t total = 0;
  for (const FeuilleExport& f : feuilles) total += f.lignes.size();
  suivi.lignes_total.store(total);
  suivi.etape.store(SuiviExport::Lignes);
  std::size_t nombre = 0;
  auto r = ecrire_classeur_atomique(cible, [&](const std::string& nom, int* erreur_c) -> Resultat<void> {
    std::function<void(const std::function<bool()>&)> pause;
    {
      const std::lock_guard<std::mutex> garde(g_verrou_pause);
      pause = g_pause;
    }
    if (pause) pause([&] { return suivi.annule.load(); });
    auto ecrit = ecrire_classeur(feuilles, nom, [&](std::size_t lignes) {
      suivi.lignes_ecrites.store(lignes);
      if (lignes >= total) suivi.etape.store(SuiviExport::Fichier);
      return !suivi.annule.load();
    }, erreur_c);
    if (!ecrit) return echec(std::move(ecrit).erreur());
    nombre = *ecrit;
    return {};
  });
  // The sheets point into the copy: they go first.
  feuilles.clear();
  copie.reset();
  if (!r) return echec(std::move(r).erreur());
  return nombre;
}

void annoncer(Appli& appli, const fs::path& cible, const Resultat<std::size_t>& r) {
  if (!r) {
    afficher_erreur(appli, "L'export n'a pas pu être enregistré : " + r.erreur());
    return;
  }
  afficher_info(appli, message_export_reussi(cible, *r));
}

}  // namespace

void definir_pause_export(std::function<void(const std::function<bool()>&)> pause) {
  const std::lock_guard<std::mutex> garde(g_verrou_pause);
  g_pause = std::move(pause);
}

void exporter_vers_excel(Appli& appli) {
  if (!appli.dossier_ouvert) return;
  if (appli.export_excel.en_cours()) {
    afficher_erreur(appli, MESSAGE_EXPORT_EN_COURS);
    return;
  }

  DemandeDialogue demande;
  demande.genre = GenreDialogue::Enregistrer;
  demande.titre = "Où enregistrer l'export Excel du dossier ?";
  demande.nom_filtre = "Classeur Excel";
  demande.extension = "xlsx";
  demande.nom_propose = nom_fichier_export(appli.dossier.structure.nom, appli.aujourdhui);
  const ReponseDialogue reponse = montrer_dialogue(demande);
  if (reponse.erreur) {
    afficher_erreur(appli, *reponse.erreur);
    return;
  }
  if (!reponse.chemin) return;

  const fs::path cible = avec_extension(*reponse.chemin, "xlsx");
  // The dialog is modal: the dossier is still as it was at the click. The copy is the export's
  // own, so that the dossier can be edited (or closed) while the workbook is written.
  std::shared_ptr<Dossier> copie;
  try {
    copie = std::make_shared<Dossier>(cloner_dossier(appli.dossier));
  } catch (const std::bad_alloc&) {
    afficher_erreur(appli, "L'export n'a pas pu être enregistré : mémoire insuffisante");
    return;
  }
  appli.export_excel.cible = cible;
  appli.export_excel.lancer([copie = std::move(copie), aujourdhui = appli.aujourdhui,
                             cible](SuiviExport& suivi) mutable {
    return exporter(std::move(copie), aujourdhui, cible, suivi);
  });
  (void)suivre_export_excel(appli);
}

bool suivre_export_excel(Appli& appli) {
  TravailExport& t = appli.export_excel;
  if (!t.en_cours()) return false;
  if (auto r = t.prendre_resultat()) {
    annoncer(appli, t.cible, *r);
    return false;
  }
  // The progress replaces only its own previous text: a message shown since (a save made
  // meanwhile) stays, and a message closed stays closed.
  const bool le_sien = t.avis_affiche.empty() ? true : (appli.avis && appli.avis->texte == t.avis_affiche);
  if (le_sien) {
    if (auto texte = t.texte_avancement(); texte && *texte != t.avis_affiche) {
      afficher_info(appli, *texte);
      t.avis_affiche = std::move(*texte);
    }
  }
  return true;
}

void attendre_export_excel(Appli& appli) {
  TravailExport& t = appli.export_excel;
  if (auto r = t.attendre()) annoncer(appli, t.cible, *r);
}
