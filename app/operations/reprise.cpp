#include "app/operations/reprise.hpp"

#include <optional>
#include <utility>

#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/navigateur.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/fichier/sauvegarde.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "noyau/reprise/web_sauvegarde.hpp"

void choisir_classeur_a_reprendre(Appli& appli) {
  DemandeDialogue d;
  d.genre = GenreDialogue::Ouvrir;
  d.titre = "Fichier Excel à reprendre";
  d.nom_filtre = "Classeur";
  d.extension = "xlsx";
  d.autres_extensions = {"xlsm", "xls", "ods"};
  ReponseDialogue r = montrer_dialogue(d);
  if (r.erreur) afficher_erreur(appli, *r.erreur);
  if (!r.chemin) return;

  EtatOuverture& o = appli.ouverture;
  // A new takeover starts as soon as a file is chosen, even one that turns out unreadable.
  o.reprise_excel.reset();
  o.erreur_reprise_excel.reset();
  Resultat<Classeur> lu = lire_classeur(*r.chemin);
  if (!lu) {
    o.erreur_reprise_excel = lu.erreur();
    return;
  }
  RepriseExcel reprise;
  reprise.fichier = texte_nom_fichier(*r.chemin);
  reprise.classeur = std::move(lu).valeur();
  reprise.plan = plan_automatique(reprise.classeur.feuilles);
  reprise.resultat = reprendre_classeur(reprise.classeur, reprise.plan, appli.aujourdhui);
  o.reprise_excel = std::move(reprise);
  o.erreur_creation.reset();
}

void creer_dossier_repris_excel(Appli& appli, std::string nom, TexteSecret code) {
  std::optional<RepriseExcel> reprise = std::exchange(appli.ouverture.reprise_excel, std::nullopt);
  if (!reprise || !correspondance_utilisable(*reprise)) {
    code.effacer();
    appli.ouverture.reprise_excel = std::move(reprise);
    return;
  }
  const std::string resume = resume_dossier(reprise->resultat.dossier);
  const IssueCreation issue = creer_dossier_fichier(
      appli, "Où enregistrer le dossier repris ?", std::move(nom), std::move(code),
      // A copy: the takeover stays whole for another attempt.
      [&] { return cloner_dossier(reprise->resultat.dossier); },
      [&](const std::filesystem::path&) {
        return "Dossier repris et chiffré : " + resume +
               ". Vérifiez quelques fiches, puis rangez ou supprimez le fichier Excel : il n'est pas chiffré.";
      });
  if (issue != IssueCreation::Reussie) appli.ouverture.reprise_excel = std::move(reprise);
}

void choisir_sauvegarde_web(Appli& appli) {
  DemandeDialogue d;
  d.genre = GenreDialogue::Ouvrir;
  d.titre = "Sauvegarde de la version en ligne de Dozar Kavel";
  d.nom_filtre = "Sauvegarde (JSON)";
  d.extension = "json";
  ReponseDialogue r = montrer_dialogue(d);
  if (r.erreur) afficher_erreur(appli, *r.erreur);
  if (!r.chemin) return;

  EtatOuverture& o = appli.ouverture;
  o.reprise_web.reset();
  o.erreur_reprise_web.reset();
  const auto illisible = [&](const std::string& raison) {
    o.erreur_reprise_web = "Impossible de lire " + texte_chemin(*r.chemin) + " : " + raison;
  };
  Resultat<std::vector<uint8_t>> octets = lire_fichier(*r.chemin, TAILLE_MAX_SAUVEGARDE_WEB);
  if (!octets) return illisible(octets.erreur());
  std::string texte(octets->begin(), octets->end());
  octets->clear();
  octets->shrink_to_fit();
  if (utf8_valide(texte) != texte) return illisible("stream did not contain valid UTF-8");
  Resultat<ConversionWeb> lue = lire_sauvegarde_web(texte, "");
  if (!lue) {
    o.erreur_reprise_web = lue.erreur();
    return;
  }
  o.reprise_web = RepriseWeb{texte_nom_fichier(*r.chemin), std::move(lue->dossier), std::move(lue->avertissements)};
  o.erreur_creation.reset();
}

void creer_dossier_repris_web(Appli& appli, std::string nom, TexteSecret code) {
  std::optional<RepriseWeb> reprise = std::exchange(appli.ouverture.reprise_web, std::nullopt);
  if (!reprise) {
    code.effacer();
    return;
  }
  const std::string resume = resume_dossier(reprise->dossier);
  const IssueCreation issue = creer_dossier_fichier(
      appli, "Où enregistrer le dossier repris ?", std::move(nom), std::move(code),
      // The backup's own dossier: after a failed creation it is chosen again.
      [&] { return std::move(reprise->dossier); },
      [&](const std::filesystem::path&) {
        return "Dossier repris et chiffré : " + resume +
               ". Vérifiez quelques fiches, puis supprimez le fichier de sauvegarde de la version en ligne.";
      });
  if (issue == IssueCreation::Annulee) appli.ouverture.reprise_web = std::move(reprise);
}

std::string encoder_url(std::string_view texte) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string sortie;
  sortie.reserve(texte.size());
  for (const char c : texte) {
    const auto o = static_cast<unsigned char>(c);
    const bool garde = (o >= 'A' && o <= 'Z') || (o >= 'a' && o <= 'z') || (o >= '0' && o <= '9') || o == '-' ||
                       o == '.' || o == '_' || o == '~';
    if (garde) {
      sortie.push_back(c);
    } else {
      sortie.push_back('%');
      sortie.push_back(HEX[o >> 4]);
      sortie.push_back(HEX[o & 0x0F]);
    }
  }
  return sortie;
}

std::string lien_support_reprise() {
  static constexpr std::string_view CORPS =
      "Bonjour,\n"
      "\n"
      "Nous souhaitons reprendre nos données dans Dozar Kavel.\n"
      "\n"
      "Outil ou fichier d'origine : \n"
      "Nombre approximatif de personnes : \n"
      "Années à reprendre : \n"
      "\n"
      "Nous ne joignons aucun fichier : il contient des données de santé.\n";
  return "mailto:" + std::string(ADRESSE_SUPPORT) + "?subject=" + encoder_url("Reprise de données dans Dozar Kavel") +
         "&body=" + encoder_url(CORPS);
}

void ecrire_support_reprise(Appli&) {
  // The help line gives the address for when no mail program opens.
  (void)ouvrir_dans_le_navigateur(lien_support_reprise());
}
