/*
 * Restores a backup in one pass: the target path is settled first, then the backup is decrypted,
 * the target locked, its present content copied aside and the backup's bytes written over it. Only
 * once all of that has succeeded does the open dossier in `appli` change, together with its key,
 * lock and path. A failure leaves its message in `appli.ouverture` and the dossier in memory as it
 * was.
 */
#include "app/operations/restauration.hpp"

#include <new>
#include <utility>

#include "app/operations/dossier_fichier.hpp"
#include "app/operations/sauvegardes.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/horloge.hpp"
#include "noyau/affichage/format.hpp"

namespace fs = std::filesystem;

namespace {

// The outgoing key is erased in place first, so that its bytes are not left to whatever the move
// assignment does with them.
void remplacer_cle(Appli& appli, CleDossier cle) {
  if (appli.cle_dossier) effacer_cle(*appli.cle_dossier);
  appli.cle_dossier = std::move(cle);
}

}  // namespace

void dialogue_choisir_sauvegarde(Appli& appli) {
  DemandeDialogue d;
  d.genre = GenreDialogue::Ouvrir;
  d.titre = "Sauvegarde à restaurer";
  d.nom_filtre = NOM_FILTRE_DOSSIER;
  d.extension = std::string(EXTENSION_DOSSIER);
  ReponseDialogue r = montrer_dialogue(d);
  if (r.erreur) afficher_erreur(appli, *r.erreur);
  if (!r.chemin) return;
  appli.ouverture.sauvegarde_choisie = SauvegardeChoisie{std::move(*r.chemin), true};
  appli.ouverture.erreur_restauration.reset();
}

void restaurer_sauvegarde(Appli& appli, fs::path sauvegarde, bool choisir_emplacement, TexteSecret code) {
  EtatOuverture& o = appli.ouverture;
  const std::string nom_sauvegarde = texte_nom_fichier(sauvegarde);
  const std::optional<EntreeSauvegarde> lecture = lire_nom_sauvegarde(nom_sauvegarde);

  // The path in use this session wins over the one remembered in the preferences; it serves as the
  // target of a restore in place, or as a starting folder for the dialog.
  const auto dernier = [&]() -> std::optional<fs::path> {
    if (appli.dernier_chemin) return appli.dernier_chemin;
    if (appli.prefs.dernier_fichier) return chemin_depuis_texte(*appli.prefs.dernier_fichier);
    return std::nullopt;
  }();

  fs::path cible;
  if (choisir_emplacement) {
    const std::string propose = lecture ? lecture->nom : radical_dossier(sauvegarde);
    std::optional<fs::path> depart;
    const fs::path dossier_sauvegarde = sauvegarde.parent_path();
    // The dialog starts beside the backups folder, not in it: for /a/Sauvegardes/x it opens in /a.
    if (dossier_sauvegarde.has_filename() && dossier_sauvegarde.filename() == NOM_DOSSIER_SAUVEGARDES) {
      if (dossier_sauvegarde.has_parent_path()) depart = dossier_sauvegarde.parent_path();
    } else if (dernier && dernier->has_parent_path()) {
      depart = dernier->parent_path();
    } else {
      depart = dossier_sauvegarde;
    }
    auto choisi = dialogue_enregistrer_dossier(appli, "Où ranger le dossier restauré ?", propose, depart);
    if (!choisi) {
      code.effacer();
      return;
    }
    cible = std::move(*choisi);
  } else {
    if (!dernier) {
      code.effacer();
      return;
    }
    cible = *dernier;
    // The target's stem is put in NFC before comparing, since a file system may return accents
    // decomposed. A file whose name does not read as a backup's skips this check.
    if (lecture && lecture->nom != forme_nfc(radical_dossier(cible))) {
      code.effacer();
      o.erreur_restauration = "Cette sauvegarde est celle d'un autre dossier que « " +
                              texte_nom_fichier(cible) +
                              " ». Pour la restaurer, prenez-la avec « Choisir une sauvegarde… ».";
      return;
    }
  }

  fs::path dossier_copie = dossier_sauvegardes_par_defaut(cible);
  if (appli.prefs.dossier_sauvegardes) {
    fs::path choisi = chemin_depuis_texte(*appli.prefs.dossier_sauvegardes);
    // A chosen folder that is absent, such as one on an unplugged disk, gives way to the default
    // folder beside the target.
    if (est_dossier(choisi)) dossier_copie = std::move(choisi);
  }
  const DateHeure maintenant = date_heure_locale();

  // Steps that may fail; the code and the listing cache are dealt with whatever the outcome.
  std::optional<std::string> copie_gardee;
  // Declared outside the lambda so that the lock taken there outlives it and can be handed to
  // `appli` on success.
  VerrouFichier verrou;
  auto restaurer = [&]() -> Resultat<DossierDechiffre> {
    auto octets = lire_fichier(sauvegarde);
    if (!octets) return echec("Impossible de lire " + texte_chemin(sauvegarde) + " : " + octets.erreur());
    // Decrypting comes before any lock or write, so a wrong code or a damaged backup leaves the
    // disk untouched.
    auto ouvert = dechiffrer_dossier(*octets, code.view());
    if (!ouvert) return ouvert;
    // Not over a dossier that another window or computer has open.
    if (auto refus = verrouiller_cible(cible, verrou)) return echec(message_deja_ouvert(*refus));
    if (existe(cible)) {
      auto actuel = lire_fichier(cible);
      // A present file that cannot be read stops the restore, since it would otherwise be
      // overwritten without a copy.
      if (!actuel) return echec("Impossible de lire " + texte_chemin(cible) + " : " + actuel.erreur());
      if (auto cree = creer_dossiers(dossier_copie); !cree)
        return echec("Impossible de créer " + texte_chemin(dossier_copie) + " : " + cree.erreur());
      const std::string radical = radical_dossier(cible);
      std::string nom;
      // The counter rises until the name is free, so a second restore within the same minute keeps
      // the first one's copy.
      for (unsigned compteur = 1;; ++compteur) {
        nom = nom_avant_restauration(radical, maintenant.date, maintenant.heure, maintenant.minute, compteur);
        if (!existe(dossier_copie / chemin_depuis_texte(nom))) break;
      }
      if (auto ecrit = ecrire_atomique(dossier_copie / chemin_depuis_texte(nom), *actuel); !ecrit)
        return echec("Le dossier actuel n'a pas pu être mis de côté : " + ecrit.erreur());
      copie_gardee = std::move(nom);
    }
    // The sealed bytes are written as they were read, so the restored dossier opens with the
    // backup's code, even if the replaced file had another.
    if (auto ecrit = ecrire_atomique(cible, *octets, &verrou); !ecrit)
      return echec("La sauvegarde n'a pas pu être restaurée : " + ecrit.erreur());
    return ouvert;
  };
  auto resultat = [&]() -> Resultat<DossierDechiffre> {
    try {
      return restaurer();
    } catch (const std::bad_alloc&) {
      return echec("Impossible de lire " + texte_chemin(sauvegarde) + " : mémoire insuffisante");
    }
  }();
  code.effacer();
  // Dropped on failure too, because the copy set aside may already have been written when a later
  // step failed.
  appli.sauvegardes_listees.reset();
  if (!resultat) {
    o.erreur_restauration = resultat.erreur();
    return;
  }

  std::string texte;
  if (lecture) {
    const MomentSauvegarde& m = lecture->moment;
    std::optional<HeureMinute> heure;
    if (m.genre == MomentSauvegarde::AvantRestauration) heure = HeureMinute{m.heure, m.minute};
    texte = "Sauvegarde du " + date_longue_heure(m.date, heure) + " restaurée.";
  } else {
    texte = "Sauvegarde " + nom_sauvegarde + " restaurée.";
  }
  if (copie_gardee) texte += " L'état précédent du dossier est gardé dans « " + *copie_gardee + " ».";

  appli.ouverture = EtatOuverture{};
  installer_dossier(appli, std::move(resultat->dossier));
  remplacer_cle(appli, std::move(resultat->cle));
  appli.verrou_dossier = std::move(verrou);
  if (auto support = texte_support_sans_verrous(appli.verrou_dossier); !support.empty()) texte += " " + support;
  // The text is taken before `cible` is moved from on the next line.
  appli.prefs.dernier_fichier = texte_chemin(cible);
  appli.chemin_dossier = std::move(cible);
  afficher_info(appli, std::move(texte));
}
