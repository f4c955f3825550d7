#include "app/operations/export_excel.hpp"

#include "app/operations/classeur_atomique.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/texte/unicode.hpp"

namespace fs = std::filesystem;

std::string nom_fichier_export(std::string_view nom_structure, Date aujourdhui) {
  const std::string nom = nom_fichier_propre(nom_structure);
  return "Dozar Kavel - " + std::string(sans_espaces_autour(nom)) + " - export du " + date_iso(aujourdhui) + ".xlsx";
}

Resultat<std::size_t> enregistrer_export_excel(const std::vector<FeuilleExport>& feuilles, const fs::path& cible) {
  std::size_t nombre = 0;
  auto r = ecrire_classeur_atomique(cible, [&](const std::string& nom, int* erreur_c) -> Resultat<void> {
    auto ecrit = ecrire_classeur(feuilles, nom, erreur_c);
    if (!ecrit) return echec(std::move(ecrit).erreur());
    nombre = *ecrit;
    return {};
  });
  if (!r) return echec(std::move(r).erreur());
  return nombre;
}

void exporter_vers_excel(Appli& appli) {
  if (!appli.dossier_ouvert) return;
  // The sheets reflect the dossier at the moment of the click, unsaved changes included.
  const std::vector<FeuilleExport> feuilles = construire_feuilles_export(appli.dossier, appli.aujourdhui);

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
  const auto r = enregistrer_export_excel(feuilles, cible);
  if (!r) {
    afficher_erreur(appli, "L'export n'a pas pu être enregistré : " + r.erreur());
    return;
  }
  afficher_info(appli, "Export enregistré dans " + texte_chemin(cible) + " (" + std::to_string(*r) +
                           " feuilles). Il contient les données de santé des personnes, sans chiffrement : "
                           "rangez-le en lieu sûr et supprimez-le après usage.");
}
