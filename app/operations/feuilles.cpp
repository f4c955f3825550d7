/*
 * Turns a request about one programme or one subsidy into a web page saved on disk. Both functions
 * look up the id first, so an unknown one ends the command before a dialog is prepared. The
 * attendance sheet goes through choosing, writing and opening step by step here, while the report
 * hands its page and texts to one shared helper.
 */
#include "app/operations/feuilles.hpp"

#include <algorithm>
#include <string>

#include "app/appli.hpp"
#include "app/operations/documents.hpp"
#include "app/plateforme/fichiers.hpp"
#include "noyau/documents/compte_rendu_subvention.hpp"
#include "noyau/documents/html.hpp"

void enregistrer_feuille_emargement(Appli& appli, uint32_t id, const DemandeEmargement& demande) {
  const auto& programmes = appli.dossier.programmes;
  const auto programme = std::find_if(programmes.begin(), programmes.end(), [id](const Programme& p) { return p.id == id; });
  if (programme == programmes.end()) return;
  const DemandeDialogue dialogue = demande_document("Où enregistrer la feuille d'émargement ?", NOM_FILTRE_PAGE_WEB,
                                                    "html", fichier_feuille_emargement(*programme, demande) + ".html");
  // The callback uses `programme`, an iterator into the open dossier's list: that list must not
  // change until this call returns.
  const auto chemin = choisir_et_ecrire(appli, dialogue, "La feuille n'a pas pu être enregistrée : ",
                                        [&] { return page_feuille_emargement(appli.dossier, *programme, demande); });
  if (!chemin) return;
  const std::string ou = texte_chemin(*chemin);
  constexpr std::string_view NOMS = " Elle contient des noms : supprimez-la après l'impression.";
  // Two texts, since only the first claims the browser opened; both keep the path and the warning
  // about names.
  ouvrir_document(appli, *chemin,
                  "Feuille enregistrée dans " + ou + " et ouverte dans le navigateur pour l'impression." +
                      std::string(NOMS),
                  "Feuille enregistrée dans " + ou + "." + std::string(NOMS));
}

void enregistrer_compte_rendu_subvention(Appli& appli, uint32_t subvention) {
  const std::optional<DocumentRapport> document =
      construire_compte_rendu_subvention(appli.dossier, subvention, appli.aujourdhui);
  if (!document) return;
  const PageAEnregistrer page{
      document->fichier,
      "Le compte rendu de subvention est ouvert dans le navigateur : imprimez-le ou enregistrez-le en PDF.",
      "le compte rendu de subvention", false};
  // The callback borrows the local `document`, already checked non-empty, so it must not outlive
  // this call.
  enregistrer_page_html(appli, page, [&document] { return rendre_page_rapport(*document); });
}
