#include "app/operations/modele_excel.hpp"

#include <filesystem>
#include <string>
#include <string_view>

#include "app/operations/classeur_atomique.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "noyau/reprise/modele_excel.hpp"

namespace {
constexpr std::string_view ECHEC_MODELE = "Le modèle n'a pas pu être enregistré : ";
}

void enregistrer_modele_excel(Appli& appli) {
  DemandeDialogue demande;
  demande.genre = GenreDialogue::Enregistrer;
  demande.titre = "Où enregistrer le modèle Excel ?";
  demande.nom_filtre = "Classeur Excel";
  demande.extension = "xlsx";
  demande.nom_propose = "Modèle Dozar Kavel.xlsx";
  const ReponseDialogue reponse = montrer_dialogue(demande);
  // A dialog that could not be shown says so in the message bar, like every other dialog.
  if (reponse.erreur) afficher_erreur(appli, *reponse.erreur);
  if (!reponse.chemin) return;

  const std::filesystem::path cible = avec_extension(*reponse.chemin, "xlsx");
  const std::vector<FeuilleModele> feuilles = formats_modele();
  const auto r =
      ecrire_classeur_atomique(cible, [&](const std::string& nom, int* erreur_c) {
        return ecrire_modele_excel(feuilles, nom, erreur_c);
      });
  if (!r) {
    appli.ouverture.erreur_reprise_excel = std::string(ECHEC_MODELE) + r.erreur();
    return;
  }
  // The card no longer says that the template could not be saved; a message about a workbook
  // being taken over stays.
  auto& erreur = appli.ouverture.erreur_reprise_excel;
  if (erreur && erreur->starts_with(ECHEC_MODELE)) erreur.reset();
  afficher_info(appli, "Modèle enregistré dans " + texte_chemin(cible) +
                           ". Lisez la feuille « Guide » avant de le remplir.");
}
