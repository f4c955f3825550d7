/*
 * Carries a document from its content to a file the user chose, then reports the outcome in the
 * message bar. The savers build a dialog request and a callback giving the text, and pass both to
 * the common choose-and-write step. An empty path coming back means that step has already shown
 * whatever needed showing, so they simply return. HTML pages go on to the browser, while the CSV
 * synthesis stops at its confirmation message.
 */
#include "app/operations/documents.hpp"

#include <utility>

#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/navigateur.hpp"
#include "noyau/documents/html.hpp"
#include "noyau/documents/synthese_csv.hpp"
#include "noyau/rapport/rapport_activite.hpp"
#include "noyau/rapport/synthese.hpp"

namespace fs = std::filesystem;

DemandeDialogue demande_document(std::string titre, std::string nom_filtre, std::string extension,
                                 std::string nom_propose) {
  DemandeDialogue d;
  d.genre = GenreDialogue::Enregistrer;
  d.titre = std::move(titre);
  d.nom_filtre = std::move(nom_filtre);
  d.extension = std::move(extension);
  d.nom_propose = std::move(nom_propose);
  return d;
}

std::optional<fs::path> choisir_et_ecrire(Appli& appli, const DemandeDialogue& demande, std::string_view prefixe_erreur,
                                          const std::function<std::string()>& produire) {
  const ReponseDialogue reponse = montrer_dialogue(demande);
  if (reponse.erreur) {
    afficher_erreur(appli, *reponse.erreur);
    return std::nullopt;
  }
  if (!reponse.chemin) return std::nullopt;
  // The dialog's answer may lack the extension: for "html", "bilan" becomes "bilan.html" and
  // "bilan.txt" becomes "bilan.txt.html", while "bilan.HTML" is kept. Callers must use the path
  // returned, not the one typed.
  fs::path chemin = avec_extension(*reponse.chemin, demande.extension);
  // Written like the dossier, through a provisional file: a full disk leaves an earlier document
  // of that name whole.
  if (auto ecrit = ecrire_document(chemin, produire()); !ecrit) {
    afficher_erreur(appli, std::string(prefixe_erreur) + ecrit.erreur());
    return std::nullopt;
  }
  return chemin;
}

// Both messages are prepared beforehand because the outcome is known only once the opener has been
// tried; one of them is then shown.
void ouvrir_document(Appli& appli, const fs::path& chemin, std::string ouvert, std::string enregistre) {
  auto ouverture = ouvrir_dans_le_navigateur(texte_chemin(chemin));
  if (ouverture) {
    afficher_info(appli, std::move(ouvert));
    return;
  }
  afficher_resultat(appli, std::move(enregistre),
                    "Le fichier n'a pas pu être ouvert dans le navigateur : " + ouverture.erreur() + ".");
}

void enregistrer_page_html(Appli& appli, const PageAEnregistrer& page, const std::function<std::string()>& rendre) {
  const DemandeDialogue demande = demande_document("Où enregistrer " + page.designation + " ?", NOM_FILTRE_PAGE_WEB,
                                                   "html", page.fichier + ".html");
  const auto chemin = choisir_et_ecrire(appli, demande, "Le fichier n'a pas pu être enregistré : ", rendre);
  if (!chemin) return;
  std::string enregistre = "Enregistré dans " + texte_chemin(*chemin) + ".";
  if (page.donnees_sante) enregistre += AVERTISSEMENT_DONNEES_SANTE;
  // `ouvert` copies `enregistre` after the warning was added, so the warning appears whether or
  // not the browser starts. This must stay before the call below, which moves both strings away.
  std::string ouvert = page.message + " " + enregistre;
  ouvrir_document(appli, *chemin, std::move(ouvert), std::move(enregistre));
}

void enregistrer_rapport_activite(Appli& appli, const EnteteRapport& entete, int32_t annee) {
  const RapportCalcule rapport = preparer_rapport(appli.dossier, annee, appli.aujourdhui);
  // Built before the dialog because the proposed file name comes from the document; only the HTML
  // rendering waits for a chosen path.
  const DocumentRapport document = construire_rapport_activite(rapport.indicateurs, rapport, entete);
  const DemandeDialogue demande = demande_document("Où enregistrer le rapport d'activité ?", NOM_FILTRE_PAGE_WEB, "html",
                                                   document.fichier + ".html");
  const auto chemin = choisir_et_ecrire(appli, demande, "Le rapport n'a pas pu être enregistré : ",
                                        [&] { return rendre_page_rapport(document); });
  if (!chemin) return;
  const std::string texte = texte_chemin(*chemin);
  ouvrir_document(appli, *chemin,
                  "Rapport enregistré dans " + texte + " et ouvert dans le navigateur : imprimez-le ou enregistrez-le en PDF.",
                  "Rapport enregistré dans " + texte + ".");
}

void enregistrer_synthese_csv(Appli& appli, int32_t annee) {
  const RapportCalcule rapport = preparer_rapport(appli.dossier, annee, appli.aujourdhui);
  // The whole text is computed before the dialog, so the callback below merely returns a copy of
  // it, and a cancelled dialog discards it.
  const std::string texte = texte_synthese_csv(synthese_codee(rapport.indicateurs), rapport.indicateurs.annee,
                                               appli.dossier.structure.nom);
  const DemandeDialogue demande = demande_document("Où enregistrer la synthèse ?", "Tableur (CSV)", "csv",
                                                   "synthese-" + std::to_string(annee) + ".csv");
  const auto chemin = choisir_et_ecrire(appli, demande, "La synthèse n'a pas pu être enregistrée : ", [&] { return texte; });
  if (!chemin) return;
  afficher_info(appli, "Synthèse " + std::to_string(annee) + " enregistrée dans " + texte_chemin(*chemin) + ".");
}
