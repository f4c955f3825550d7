#include "app/operations/export_excel.hpp"

#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/fin_session.hpp"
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
  OctetsSecrets octets;
  auto ecrit = ecrire_classeur(feuilles, octets, suivre);
  if (!ecrit) return ecrit;
  if (auto r = ecrire_atomique(cible, octets); !r) return echec(std::move(r).erreur());
  return *ecrit;
}

namespace {

using Pause = std::function<void(SuiviExport::Etape, const std::function<bool()>&)>;
std::mutex g_verrou_pause;
Pause g_pause;

void pause_essai(SuiviExport::Etape etape, SuiviExport& suivi) {
  Pause pause;
  {
    const std::lock_guard<std::mutex> garde(g_verrou_pause);
    pause = g_pause;
  }
  if (pause) pause(etape, [&] { return suivi.annule.load(); });
}

// The work of the export's thread: the copy of the window's dossier, the sheets built from it,
// the workbook made in memory and written atomically; the sheets and the copy are released
// before the thread reports.
Resultat<std::size_t> exporter(const Dossier& dossier, Date aujourdhui, const fs::path& cible, SuiviExport& suivi) {
  pause_essai(SuiviExport::Copie, suivi);
  // The window writes nothing of its dossier until the stage below is told (it reads it, as
  // this copy does): the copy is the dossier as it was at the click.
  auto copie = std::make_unique<Dossier>(cloner_dossier(dossier));
  suivi.etape.store(SuiviExport::Preparation);
  reveiller_boucle();
  if (suivi.annule.load()) return echec(TEXTE_ECRITURE_ARRETEE);
  std::vector<FeuilleExport> feuilles = construire_feuilles_export(*copie, aujourdhui);
  uint64_t total = 0;
  for (const FeuilleExport& f : feuilles) total += f.lignes.size();
  suivi.lignes_total.store(total);
  suivi.etape.store(SuiviExport::Lignes);
  pause_essai(SuiviExport::Lignes, suivi);
  auto r = enregistrer_export_excel(feuilles, cible, [&](std::size_t lignes) {
    suivi.lignes_ecrites.store(lignes);
    if (lignes >= total) suivi.etape.store(SuiviExport::Fichier);
    return !suivi.annule.load();
  });
  // The sheets point into the copy: they go first.
  feuilles.clear();
  copie.reset();
  return r;
}

void annoncer(Appli& appli, const fs::path& cible, const Resultat<std::size_t>& r) { appli.avis = avis_export(cible, r); }

}  // namespace

void definir_pause_export(Pause pause) {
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
  // The dialog is modal: the dossier is still as it was at the click. The export copies it on its
  // own thread, so that the dossier can be edited (or closed) while the workbook is written.
  appli.export_excel.cible = cible;
  appli.export_excel.lancer([&dossier = appli.dossier, aujourdhui = appli.aujourdhui, cible](SuiviExport& suivi) {
    return exporter(dossier, aujourdhui, cible, suivi);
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
