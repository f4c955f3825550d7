#include "app/operations/reprise.hpp"

#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fil_efface.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/navigateur.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/fichier/sauvegarde.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "noyau/reprise/web_sauvegarde.hpp"

Resultat<RepriseExcel> lire_classeur_a_reprendre(const std::filesystem::path& chemin, Date aujourdhui) {
  try {
    Resultat<Classeur> lu = lire_classeur(chemin);
    if (!lu) return echec(lu.erreur());
    RepriseExcel reprise;
    reprise.fichier = texte_nom_fichier(chemin);
    reprise.classeur = std::move(lu).valeur();
    reprise.plan = plan_automatique(reprise.classeur.feuilles);
    reprise.resultat = reprendre_classeur(reprise.classeur, reprise.plan, aujourdhui);
    return reprise;
  } catch (const std::bad_alloc&) {
    return echec(std::string(TEXTE_MEMOIRE_REPRISE_EXCEL));
  }
}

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
  // Read on a thread of its own, whose stack (where the reading left the file's texts) is wiped
  // once it ends: the frames that close the dossier later wipe only below themselves.
  Resultat<RepriseExcel> lue = sur_pile_effacee([&] { return lire_classeur_a_reprendre(*r.chemin, appli.aujourdhui); });
  if (!lue) {
    o.erreur_reprise_excel = lue.erreur();
    return;
  }
  o.reprise_excel = std::move(lue).valeur();
  o.erreur_creation.reset();
}

namespace {

// A creation that runs out of memory (a copy of the dossier, its text, its encryption) fails
// like one that cannot write: the message under the form, nothing installed. The code typed is
// wiped as the creation unwinds.
template <class Creer>
IssueCreation creer_sans_manquer_de_memoire(Appli& appli, Creer&& creer) {
  try {
    return creer();
  } catch (const std::bad_alloc&) {
    appli.ouverture.erreur_creation = "Le dossier n'a pas pu être enregistré : mémoire insuffisante";
    return IssueCreation::Echouee;
  }
}

}  // namespace

void creer_dossier_repris_excel(Appli& appli, std::string nom, TexteSecret code) {
  std::optional<RepriseExcel> reprise = std::exchange(appli.ouverture.reprise_excel, std::nullopt);
  if (!reprise || !correspondance_utilisable(*reprise)) {
    code.effacer();
    appli.ouverture.reprise_excel = std::move(reprise);
    return;
  }
  const std::string resume = resume_dossier(reprise->resultat.dossier);
  const IssueCreation issue = creer_sans_manquer_de_memoire(appli, [&] {
    return creer_dossier_fichier(
        appli, "Où enregistrer le dossier repris ?", std::move(nom), std::move(code),
        // A copy: the takeover stays whole for another attempt.
        [&] { return cloner_dossier(reprise->resultat.dossier); },
        [&](const std::filesystem::path&) {
          return "Dossier repris et chiffré : " + resume +
                 ". Vérifiez quelques fiches, puis rangez ou supprimez le fichier Excel : il n'est pas chiffré.";
        });
  });
  if (issue != IssueCreation::Reussie) appli.ouverture.reprise_excel = std::move(reprise);
}

namespace {
constexpr std::string_view MEMOIRE_INSUFFISANTE = "mémoire insuffisante";
}  // namespace

Resultat<ConversionWeb> lire_fichier_sauvegarde_web(const std::filesystem::path& chemin) {
  const auto illisible = [&](std::string_view raison) {
    return echec("Impossible de lire " + texte_chemin(chemin) + " : " + std::string(raison));
  };
  const auto trop_grand = [&] {
    std::error_code e;
    return std::filesystem::file_size(chemin, e) > TAILLE_MAX_SAUVEGARDE_WEB && !e;
  };
  try {
    if (trop_grand()) return illisible(TEXTE_SAUVEGARDE_TROP_GRANDE);
    Resultat<std::vector<uint8_t>> octets = lire_fichier(chemin, TAILLE_MAX_SAUVEGARDE_WEB);
    if (!octets) {
      // A file that grew past the bound while it was read says so too.
      if (trop_grand()) return illisible(TEXTE_SAUVEGARDE_TROP_GRANDE);
      if (octets.erreur() == texte_erreur_systeme(ERREUR_MEMOIRE_INSUFFISANTE)) return illisible(MEMOIRE_INSUFFISANTE);
      return illisible(octets.erreur());
    }
    // The bytes read are the text: no copy of a file that may weigh a few hundred megabytes.
    const std::string_view texte(reinterpret_cast<const char*>(octets->data()), octets->size());
    if (!est_utf8_valide(texte)) return illisible("stream did not contain valid UTF-8");
    return lire_sauvegarde_web(texte, "");
  } catch (const std::bad_alloc&) {
    return illisible(MEMOIRE_INSUFFISANTE);
  }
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
  // As a workbook: read where its stack is wiped after.
  Resultat<ConversionWeb> lue = sur_pile_effacee([&] { return lire_fichier_sauvegarde_web(*r.chemin); });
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
  const IssueCreation issue = creer_sans_manquer_de_memoire(appli, [&] {
    return creer_dossier_fichier(
        appli, "Où enregistrer le dossier repris ?", std::move(nom), std::move(code),
        // The backup's own dossier: after a failed creation it is chosen again.
        [&] { return std::move(reprise->dossier); },
        [&](const std::filesystem::path&) {
          return "Dossier repris et chiffré : " + resume +
                 ". Vérifiez quelques fiches, puis supprimez le fichier de sauvegarde de la version en ligne.";
        });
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
