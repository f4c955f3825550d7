/*
 * Writes, lists, restores and re-encrypts the backups of an encrypted dossier. A backup is
 * recognised first by its file name, parsed and compared with the dossier's stem, and, before it
 * is replaced, pruned or re-encrypted, by the key that sealed it, because dossiers of the same
 * name can share a folder. Backups live in the folder chosen in the preferences or in a default
 * one beside the dossier, and listings look in both. The listing is cached in Appli, and the
 * operations that write backups drop that cache. A change of code saves the dossier first, then
 * today's backup, then re-encrypts the older ones.
 */
#include "app/sauvegardes.hpp"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <utility>

#include "app/dossier_fichier.hpp"
#include "app/plateforme/alea.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/horloge.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/affichage/format.hpp"

namespace fs = std::filesystem;

namespace {

// The chosen folder is returned even when it does not exist at the moment, for example on an
// unplugged drive; callers that care test it themselves.
fs::path dossier_courant(const Appli& appli, const fs::path& dossier) {
  if (appli.prefs.dossier_sauvegardes) return chemin_depuis_texte(*appli.prefs.dossier_sauvegardes);
  return dossier_sauvegardes_par_defaut(dossier);
}

// The dossier's backups among a folder's entries, newest first.
std::vector<SauvegardeTrouvee> sauvegardes_parmi(const std::string& radical_nfc, const fs::path& dossier_sauvegardes,
                                                 const std::vector<fs::path>& noms) {
  std::vector<SauvegardeTrouvee> liste;
  for (const fs::path& nom : noms) {
    // A name that does not parse as a backup is skipped without error. The comparison is exact, so
    // the caller must pass the stem already in NFC.
    auto entree = lire_nom_sauvegarde(texte_chemin(nom));
    if (entree && entree->nom == radical_nfc) liste.push_back({dossier_sauvegardes / nom, entree->moment});
  }
  trier_sauvegardes_recentes(liste);
  return liste;
}

// Removes the temporary files that an interrupted write of one of the dossier's backups left
// among a folder's entries: never pruned nor re-encrypted otherwise, they would keep old states
// under old codes for ever. One that another program is still writing stays.
void supprimer_provisoires_laisses(const std::string& radical_nfc, const fs::path& dossier_sauvegardes,
                                   const std::vector<fs::path>& noms) {
  const std::string_view suffixe = SUFFIXE_PROVISOIRE;
  for (const fs::path& nom : noms) {
    const std::string texte = texte_chemin(nom);
    if (!texte.ends_with(suffixe)) continue;
    // What remains once the suffix is removed must itself be a backup name of this dossier, so
    // temporary files of other programs or other dossiers are left alone.
    auto entree = lire_nom_sauvegarde(std::string_view(texte).substr(0, texte.size() - suffixe.size()));
    if (entree && entree->nom == radical_nfc) (void)supprimer_provisoire_abandonne(dossier_sauvegardes / nom);
  }
}

// Whether the file's header was sealed under one of the keys (absent keys skipped), or the
// error of its reading.
Resultat<bool> scelle_avec_une(const fs::path& chemin, std::initializer_list<const CleDossier*> cles) {
  // The start of the file is enough to recognise the key, so pruning can test many backups without
  // loading them whole.
  auto debut = lire_debut_fichier(chemin, TAILLE_MIN_COFFRE);
  if (!debut) return echec(debut.erreur());
  for (const CleDossier* cle : cles)
    if (cle && scelle_avec(*debut, *cle)) return true;
  return false;
}

void remplacer_cle(Appli& appli, CleDossier cle) {
  // The key being replaced is wiped in place before the new one takes its slot.
  if (appli.cle_dossier) effacer_cle(*appli.cle_dossier);
  appli.cle_dossier = std::move(cle);
}

}  // namespace

// Cuts the name at its last dot: "suivi.2024.abc" gives "suivi.2024". A leading dot does not start
// an extension, so ".abc" stays whole, and a path without a file name gives an empty text.
std::string radical_dossier(const fs::path& chemin) {
  if (!chemin.has_filename()) return {};
  const std::string nom = texte_chemin(chemin.filename());
  // Without this case the last dot, at index 1, would reduce ".." to ".".
  if (nom == "..") return nom;
  const std::size_t point = nom.rfind('.');
  if (point == std::string::npos || point == 0) return nom;
  return nom.substr(0, point);
}

fs::path dossier_sauvegardes_par_defaut(const fs::path& dossier) {
  return dossier.parent_path() / NOM_DOSSIER_SAUVEGARDES;
}

// The folder in use comes first, then the default one, which may still hold backups made before
// another folder was chosen. When both are the same place it is returned once, otherwise each
// backup would be listed twice.
std::vector<fs::path> dossiers_de_sauvegarde(const Appli& appli, const fs::path& dossier) {
  fs::path courant = dossier_courant(appli, dossier);
  fs::path defaut = dossier_sauvegardes_par_defaut(dossier);
  if (memes_chemins(courant, defaut)) return {std::move(courant)};
  return {std::move(courant), std::move(defaut)};
}

std::vector<SauvegardeTrouvee> lister_sauvegardes_dans(const fs::path& dossier,
                                                       const fs::path& dossier_sauvegardes) {
  auto noms = lister_noms(dossier_sauvegardes);
  // A missing or unreadable folder counts as holding no backup. Code that must tell the two apart,
  // such as rechiffrer_sauvegardes, calls lister_noms itself.
  if (!noms) return {};
  return sauvegardes_parmi(forme_nfc(radical_dossier(dossier)), dossier_sauvegardes, *noms);
}

// The sort is stable: backups of the same minute keep their order, which in lister_sauvegardes
// puts those of the folder in use before those of the default one.
void trier_sauvegardes_recentes(std::vector<SauvegardeTrouvee>& liste) {
  std::stable_sort(liste.begin(), liste.end(), [](const SauvegardeTrouvee& a, const SauvegardeTrouvee& b) {
    return a.moment.cle_minutes() > b.moment.cle_minutes();
  });
}

// Pairs compare by date, then by name, so the oldest come first and sauvegarde_du_jour can delete
// from the front.
void trier_sauvegardes_par_date(std::vector<std::pair<Date, std::string>>& liste) {
  std::stable_sort(liste.begin(), liste.end());
}

std::vector<SauvegardeTrouvee> lister_sauvegardes(Appli& appli, const fs::path& dossier) {
  if (const auto& cache = appli.sauvegardes_listees) {
    const Instant maintenant = instant_monotone();
    // A clock reading earlier than the cached one counts as recent, so the subtraction is only
    // made when its result is not negative.
    const bool recent = maintenant < cache->instant || maintenant - cache->instant < DUREE_CACHE_SAUVEGARDES;
    // The cache serves one dossier and one choice of folder: a change of either forces a new
    // listing, however recent the last one.
    if (recent && memes_chemins(cache->chemin, dossier) &&
        cache->dossier_choisi == appli.prefs.dossier_sauvegardes)
      return cache->liste;
  }
  CacheSauvegardes cache;
  // Taken before the folders are read, so the time a slow disk needs counts towards the age of the
  // list.
  cache.instant = instant_monotone();
  cache.chemin = dossier;
  cache.dossier_choisi = appli.prefs.dossier_sauvegardes;
  for (const fs::path& d : dossiers_de_sauvegarde(appli, dossier)) {
    auto liste = lister_sauvegardes_dans(dossier, d);
    cache.liste.insert(cache.liste.end(), std::make_move_iterator(liste.begin()),
                       std::make_move_iterator(liste.end()));
  }
  // Each folder's list is already sorted, but their concatenation is not.
  trier_sauvegardes_recentes(cache.liste);
  appli.sauvegardes_listees = std::move(cache);
  return appli.sauvegardes_listees->liste;
}

void dialogue_choisir_sauvegarde(Appli& appli) {
  DemandeDialogue d;
  d.genre = GenreDialogue::Ouvrir;
  d.titre = "Sauvegarde à restaurer";
  d.nom_filtre = NOM_FILTRE_DOSSIER;
  d.extension = std::string(EXTENSION_DOSSIER);
  ReponseDialogue r = montrer_dialogue(d);
  if (r.erreur) afficher_erreur(appli, *r.erreur);
  // A cancelled dialog leaves the earlier choice and its error message as they were.
  if (!r.chemin) return;
  appli.ouverture.sauvegarde_choisie = SauvegardeChoisie{std::move(*r.chemin), true};
  appli.ouverture.erreur_restauration.reset();
}

// Copies the dossier's file as it stands on disk, not the state in memory, so the caller must have
// saved first. Returns nothing on success or when no dossier has a path, otherwise the message to
// show. `cle_precedente` may be null; after a change of code it lets backups sealed under the old
// key still count as the dossier's.
std::optional<std::string> sauvegarde_du_jour(Appli& appli, const CleDossier* cle_precedente) {
  // Dropped before any step can fail, since even a partial run may have changed the folder.
  appli.sauvegardes_listees.reset();
  if (!appli.chemin_dossier) return std::nullopt;
  const fs::path& chemin = *appli.chemin_dossier;
  const fs::path dossier = dossier_courant(appli, chemin);
  const Date aujourdhui = date_locale();
  auto message = [&](const std::string& erreur) {
    return "La sauvegarde du jour n'a pas pu être écrite dans " + texte_chemin(dossier) + " : " +
           erreur + ".";
  };
  const CleDossier* cle = appli.cle_dossier ? &*appli.cle_dossier : nullptr;
  auto du_dossier = [&](const fs::path& p) { return scelle_avec_une(p, {cle, cle_precedente}); };

  // The source is read whole before the folder is touched: if it cannot be read, no folder is
  // created and today's earlier backup is kept.
  auto octets = lire_fichier(chemin);
  if (!octets) return message(octets.erreur());
  if (auto cree = creer_dossiers(dossier); !cree) return message(cree.erreur());
  const std::string radical = radical_dossier(chemin);
  const std::string nom_ecrit = nom_sauvegarde_du_jour(radical, aujourdhui);
  const fs::path chemin_ecrit = dossier / chemin_depuis_texte(nom_ecrit);
  // Another dossier of the same file name may keep its backups in this folder too.
  if (existe(chemin_ecrit)) {
    auto du_jour = du_dossier(chemin_ecrit);
    if (!du_jour) return message(du_jour.erreur());
    if (!*du_jour)
      return message("« " + nom_ecrit +
                     " » s'y trouve déjà et n'est pas une sauvegarde de ce dossier (un autre dossier du même "
                     "nom, ou un autre code) : ce fichier est laissé tel quel");
  }
  if (auto ecrit = ecrire_atomique(chemin_ecrit, *octets); !ecrit) return message(ecrit.erreur());

  auto noms = lister_noms(dossier);
  if (!noms) return message(noms.erreur());
  const std::string radical_nfc = forme_nfc(radical);
  supprimer_provisoires_laisses(radical_nfc, dossier, *noms);
  // The backup just written is never a candidate: backups dated after today (a clock set back)
  // must not push it out while the save reports success.
  std::vector<std::pair<Date, std::string>> candidats;
  // Only daily backups can be pruned: the copies set aside by a restoration have another kind and
  // stay, however old. The name is tested before the key, which spares opening unrelated files.
  for (const fs::path& nom : *noms) {
    std::string texte = texte_chemin(nom);
    if (texte == nom_ecrit) continue;
    auto entree = lire_nom_sauvegarde(texte);
    if (!entree || entree->moment.genre != MomentSauvegarde::Jour || entree->nom != radical_nfc) continue;
    // Only a backup known to be the dossier's may go; one that cannot be read stays.
    if (auto sienne = du_dossier(dossier / nom); sienne && *sienne)
      candidats.emplace_back(entree->moment.date, std::move(texte));
  }
  // The 1 added is the backup just written. This test must precede the subtraction below, which is
  // unsigned and would wrap to a huge count when there are fewer backups than the limit.
  if (candidats.size() + 1 <= SAUVEGARDES_GARDEES) return std::nullopt;
  trier_sauvegardes_par_date(candidats);
  // With a limit of 10 and 12 candidates, 12 + 1 - 10 = 3: the three oldest go, leaving nine and
  // today's.
  const std::size_t a_supprimer = candidats.size() + 1 - SAUVEGARDES_GARDEES;
  for (std::size_t i = 0; i < a_supprimer; ++i) {
    // A deletion that fails is ignored; the others are still attempted.
    (void)supprimer_fichier(dossier / chemin_depuis_texte(candidats[i].second));
  }
  return std::nullopt;
}

// Settles the target first, then runs the steps that can fail, and only changes the open dossier
// once all have succeeded. `sauvegarde` and `code` are taken by value: the opening screen's state
// is reset at the end, and the code is wiped on each way out.
void restaurer_sauvegarde(Appli& appli, fs::path sauvegarde, bool choisir_emplacement, TexteSecret code) {
  EtatOuverture& o = appli.ouverture;
  const std::string nom_sauvegarde = texte_nom_fichier(sauvegarde);
  const std::optional<EntreeSauvegarde> lecture = lire_nom_sauvegarde(nom_sauvegarde);

  // The path remembered in memory wins over the one stored in the preferences.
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
    // A backup taken from a default backup folder proposes the folder above it, where the dossier
    // itself would be. Otherwise the last dossier's folder is proposed, then the backup's own.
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
    // Here the last dossier's file is overwritten without asking for a place, so a backup that
    // names another dossier is refused. The parsed name is compared with the NFC form of the
    // target's stem, as when listing.
    if (lecture && lecture->nom != forme_nfc(radical_dossier(cible))) {
      code.effacer();
      o.erreur_restauration = "Cette sauvegarde est celle d'un autre dossier que « " +
                              texte_nom_fichier(cible) +
                              " ». Pour la restaurer, prenez-la avec « Choisir une sauvegarde… ».";
      return;
    }
  }

  // Unlike dossier_courant, this falls back to the default folder when the chosen one is absent,
  // so the current state can still be set aside.
  fs::path dossier_copie = dossier_sauvegardes_par_defaut(cible);
  if (appli.prefs.dossier_sauvegardes) {
    fs::path choisi = chemin_depuis_texte(*appli.prefs.dossier_sauvegardes);
    if (est_dossier(choisi)) dossier_copie = std::move(choisi);
  }
  const DateHeure maintenant = date_heure_locale();

  // Steps that may fail; the code and the listing cache are dealt with whatever the outcome.
  std::optional<std::string> copie_gardee;
  // Declared outside the lambda so that the lock taken on the target outlives the steps and can be
  // handed to `appli` on success.
  VerrouFichier verrou;
  auto restaurer = [&]() -> Resultat<DossierDechiffre> {
    auto octets = lire_fichier(sauvegarde);
    if (!octets) return echec("Impossible de lire " + texte_chemin(sauvegarde) + " : " + octets.erreur());
    // Decrypting comes before anything is locked or written: a wrong code or a damaged backup
    // leaves the target as it was.
    auto ouvert = dechiffrer_dossier(*octets, code.view());
    if (!ouvert) return ouvert;
    // Not over a dossier that another window or computer has open.
    if (verrouiller_cible(cible, verrou)) return echec(MESSAGE_DEJA_OUVERT);
    // The present file must be safely copied aside before it is overwritten; if that copy fails,
    // the restoration stops with the target intact.
    if (existe(cible)) {
      auto actuel = lire_fichier(cible);
      if (!actuel) return echec("Impossible de lire " + texte_chemin(cible) + " : " + actuel.erreur());
      if (auto cree = creer_dossiers(dossier_copie); !cree)
        return echec("Impossible de créer " + texte_chemin(dossier_copie) + " : " + cree.erreur());
      const std::string radical = radical_dossier(cible);
      std::string nom;
      // The name is only precise to the minute, so the counter rises until a free one is found:
      // two restorations in the same minute each keep their copy.
      for (unsigned compteur = 1;; ++compteur) {
        nom = nom_avant_restauration(radical, maintenant.date, maintenant.heure, maintenant.minute, compteur);
        if (!existe(dossier_copie / chemin_depuis_texte(nom))) break;
      }
      if (auto ecrit = ecrire_atomique(dossier_copie / chemin_depuis_texte(nom), *actuel); !ecrit)
        return echec("Le dossier actuel n'a pas pu être mis de côté : " + ecrit.erreur());
      copie_gardee = std::move(nom);
    }
    // The backup's own bytes are written, not a new encryption, so the restored file opens with
    // the code the backup had. The lock is passed along because this function already holds the
    // target.
    if (auto ecrit = ecrire_atomique(cible, *octets, &verrou); !ecrit)
      return echec("La sauvegarde n'a pas pu être restaurée : " + ecrit.erreur());
    return ouvert;
  };
  // Files are loaded whole, so running out of memory is turned into an ordinary error, and the
  // wiping of the code below is still reached.
  auto resultat = [&]() -> Resultat<DossierDechiffre> {
    try {
      return restaurer();
    } catch (const std::bad_alloc&) {
      return echec("Impossible de lire " + texte_chemin(sauvegarde) + " : mémoire insuffisante");
    }
  }();
  code.effacer();
  appli.sauvegardes_listees.reset();
  if (!resultat) {
    o.erreur_restauration = resultat.erreur();
    return;
  }

  std::string texte;
  if (lecture) {
    const MomentSauvegarde& m = lecture->moment;
    std::optional<HeureMinute> heure;
    // Only a copy set aside by a restoration carries a time in its name; a daily backup is
    // announced by its date alone.
    if (m.genre == MomentSauvegarde::AvantRestauration) heure = HeureMinute{m.heure, m.minute};
    texte = "Sauvegarde du " + date_longue_heure(m.date, heure) + " restaurée.";
  } else {
    texte = "Sauvegarde " + nom_sauvegarde + " restaurée.";
  }
  if (copie_gardee) texte += " L'état précédent du dossier est gardé dans « " + *copie_gardee + " ».";

  appli.ouverture = EtatOuverture{};
  installer_dossier(appli, std::move(resultat->dossier));
  // The key comes from the backup and may differ from the one in use before: later saves must seal
  // with it to match the file just written.
  remplacer_cle(appli, std::move(resultat->cle));
  appli.verrou_dossier = std::move(verrou);
  // Must come before the next line, which moves `cible` away.
  appli.prefs.dernier_fichier = texte_chemin(cible);
  appli.chemin_dossier = std::move(cible);
  afficher_info(appli, std::move(texte));
}

// Re-seals under the new key the backups that the old key opens, and counts successes and
// failures. A failure on one file does not stop the rest, and a second run skips what is already
// done, since those files now answer to the new key.
BilanRechiffrement rechiffrer_sauvegardes(const fs::path& dossier, const std::vector<fs::path>& dossiers,
                                          const CleDossier& ancienne_cle, const CleDossier& nouvelle_cle) {
  BilanRechiffrement bilan;
  const std::string radical_nfc = forme_nfc(radical_dossier(dossier));
  std::vector<fs::path> faits;
  for (const fs::path& d : dossiers) {
    // The same folder given under two spellings is handled once; otherwise a backup that fails
    // would be counted twice.
    if (std::any_of(faits.begin(), faits.end(), [&](const fs::path& f) { return memes_chemins(f, d); }))
      continue;
    faits.push_back(d);
    auto noms = lister_noms(d);
    if (!noms) {
      // A folder that is there but cannot be read may hold backups under the old code: it is
      // named in the report. A missing folder, or a file in its place, holds none.
      if (est_dossier(d)) bilan.illisibles.push_back({d, noms.erreur()});
      continue;
    }
    supprimer_provisoires_laisses(radical_nfc, d, *noms);
    for (const SauvegardeTrouvee& s : sauvegardes_parmi(radical_nfc, d, *noms)) {
      // The catch is set around each file, so one too large for memory counts as a failure and the
      // next is still tried.
      try {
        auto octets = lire_fichier(s.chemin);
        if (!octets) {
          ++bilan.echecs;
          continue;
        }
        // Already under the new key (today's backup, for one), or not this dossier's at all.
        if (scelle_avec(*octets, nouvelle_cle) || !scelle_avec(*octets, ancienne_cle)) continue;
        auto clair = ouvrir_avec_cle(*octets, ancienne_cle);
        if (!clair) {
          ++bilan.echecs;
          continue;
        }
        // A fresh nonce for each file, as all are sealed under the same key and a nonce must not
        // serve twice with one key.
        const auto scelle = sceller_coffre(nouvelle_cle, *clair, generer_nonce());
        // The atomic write replaces the backup in place under the same name; when it fails, the
        // old version still opens with the old code.
        if (ecrire_atomique(s.chemin, scelle))
          ++bilan.rechiffrees;
        else
          ++bilan.echecs;
      } catch (const std::bad_alloc&) {
        ++bilan.echecs;
      }
    }
  }
  return bilan;
}

// Joins up to four parts: the count done, the count failed, one sentence for each unreadable
// folder and the closing reminder. With 3 and 1 it announces three backups re-encrypted, then one
// that still needs the old code; zero failures add nothing.
std::string formuler_message_rechiffrement(uint32_t rechiffrees, uint32_t echecs,
                                           const std::vector<DossierIllisible>& illisibles) {
  std::string m;
  if (rechiffrees == 0)
    m = "Code changé : aucune sauvegarde à rechiffrer.";
  else if (rechiffrees == 1)
    m = "Code changé : 1 sauvegarde rechiffrée avec le nouveau code.";
  else
    m = "Code changé : " + std::to_string(rechiffrees) + " sauvegardes rechiffrées avec le nouveau code.";
  if (echecs == 1)
    m += " 1 sauvegarde n'a pas pu être rechiffrée et s'ouvre encore avec l'ancien code.";
  else if (echecs >= 2)
    m += " " + std::to_string(echecs) +
         " sauvegardes n'ont pas pu être rechiffrées et s'ouvrent encore avec l'ancien code.";
  for (const DossierIllisible& d : illisibles)
    m += " Le dossier des sauvegardes " + texte_chemin(d.chemin) + " n'a pas pu être lu (" + d.erreur +
         ") : les sauvegardes qu'il contient n'ont pas été rechiffrées et s'ouvrent encore avec l'ancien code.";
  // Added whatever the counts, because copies outside the folders visited are never reached by the
  // re-encryption.
  m += " Les copies faites hors de l'application (copies enregistrées, Drive, Time Machine) "
       "s'ouvrent encore avec l'ancien code.";
  return m;
}

// Every refusal comes before the file is rewritten or during that write, and leaves the old key in
// place with the window open on its message. Once enregistrer_coffre succeeds the code has
// changed: later failures are only reported, not undone.
void changer_code(Appli& appli) {
  if (!appli.changement_code) return;
  ChangementCode& fenetre = *appli.changement_code;
  // The three texts leave the window now; they are wiped when this function returns.
  const TexteSecret actuel = std::move(fenetre.code_actuel);
  const TexteSecret nouveau = std::move(fenetre.nouveau_code);
  const TexteSecret confirmation = std::move(fenetre.confirmation_code);

  auto refus = [&](std::string message) { appli.changement_code->erreur = std::move(message); };
  if (!appli.chemin_dossier || !appli.cle_dossier) return refus("Aucun dossier ouvert.");
  // The current code is asked again even though the key is in memory, so an unattended open
  // dossier is not enough to change it.
  if (!verifier_code(*appli.cle_dossier, actuel.view())) return refus("Ancien code incorrect.");
  if (auto m = verifier_code_confirme(nouveau.view(), confirmation.view())) return refus(std::move(*m));
  if (nouveau.view() == actuel.view()) return refus("Le nouveau code doit être différent de l'ancien.");
  if (appli.prefs.dossier_sauvegardes && !est_dossier(chemin_depuis_texte(*appli.prefs.dossier_sauvegardes)))
    return refus("Le dossier des sauvegardes " + *appli.prefs.dossier_sauvegardes +
                 " n'est pas accessible (support débranché ?) : ses sauvegardes ne pourraient pas "
                 "être rechiffrées et s'ouvriraient encore avec l'ancien code. Rebranchez-le, ou "
                 "revenez au dossier par défaut dans Paramètres, puis changez le code. Le code n'a "
                 "pas changé.");
  // A file changed by another program since it was opened here is not overwritten.
  if (auto change = fichier_change_ailleurs(appli))
    return refus("Le dossier n'a pas pu être réécrit : " + *change + ". Le code n'a pas changé.");
  // Fresh random bytes enter each derivation, so the new key does not depend on the code alone.
  auto cle = deriver_cle(nouveau.view(), octets_aleatoires());
  if (!cle) return refus(afficher_erreur_coffre(cle.erreur()));
  CleDossier nouvelle = std::move(cle).valeur();
  if (auto ecrit = enregistrer_coffre(*appli.chemin_dossier, appli.dossier, nouvelle, &appli.verrou_dossier,
                                     &appli.zone_dossier);
      !ecrit) {
    // Only the new key is wiped: the old one is still in `appli` and still matches the file.
    effacer_cle(nouvelle);
    return refus("Le dossier n'a pas pu être réécrit : " + ecrit.erreur() + ". Le code n'a pas changé.");
  }

  // The old key is kept until the backups are done: it identifies today's backup as this dossier's
  // and opens the older ones.
  CleDossier ancienne = std::move(*appli.cle_dossier);
  // Copied, not moved, since the re-encryption below still needs `nouvelle`. It must be in place
  // before sauvegarde_du_jour, which takes the current key from `appli`.
  appli.cle_dossier = nouvelle;
  // The file now holds the state in memory, so the copy that stands for the saved state is brought
  // level with it.
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  // Today's backup, if any, was sealed under the old key: it is still the dossier's.
  auto erreur_sauvegarde = sauvegarde_du_jour(appli, &ancienne);
  const fs::path chemin = *appli.chemin_dossier;
  const auto dossiers = dossiers_de_sauvegarde(appli, chemin);
  // Runs after today's backup, which was copied from the rewritten file and is therefore skipped
  // here as already under the new key. If that backup failed, an older one of the same day is
  // still re-encrypted.
  const BilanRechiffrement bilan = rechiffrer_sauvegardes(chemin, dossiers, ancienne, nouvelle);
  // Both local copies are wiped once the last backup is handled; the key in use remains in
  // `appli`.
  effacer_cle(ancienne);
  effacer_cle(nouvelle);
  afficher_resultat(appli, formuler_message_rechiffrement(bilan.rechiffrees, bilan.echecs, bilan.illisibles),
                    std::move(erreur_sauvegarde));
  appli.changement_code.reset();
}
