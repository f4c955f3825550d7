#include "app/operations/sauvegardes.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <new>
#include <utility>

#include "app/plateforme/alea.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/horloge.hpp"
#include "noyau/fichier/rechiffrement.hpp"

namespace fs = std::filesystem;

namespace {

fs::path dossier_courant(const Appli& appli, const fs::path& dossier) {
  if (appli.prefs.dossier_sauvegardes) return chemin_depuis_texte(*appli.prefs.dossier_sauvegardes);
  return dossier_sauvegardes_par_defaut(dossier);
}

// The dossier's backups among a folder's entries, newest first.
std::vector<SauvegardeTrouvee> sauvegardes_parmi(const std::string& radical_nfc, const fs::path& dossier_sauvegardes,
                                                 const std::vector<fs::path>& noms) {
  std::vector<SauvegardeTrouvee> liste;
  for (const fs::path& nom : noms) {
    auto entree = lire_nom_sauvegarde(texte_chemin(nom));
    if (entree && entree->nom == radical_nfc) liste.push_back({dossier_sauvegardes / nom, entree->moment});
  }
  trier_sauvegardes_recentes(liste);
  return liste;
}

// The dossier held open here, which vouches for the temporary files of its backups where no
// lock tells whether another program still writes them (a share without locks): nobody else
// writes this dossier's backups while it is held here. `du_dossier` tells a header sealed under
// one of the dossier's keys.
struct Garant {
  VerrouFichier* verrou = nullptr;
  std::function<bool(std::span<const uint8_t>)> du_dossier;

  // The dossier's lock, unless the temporary file's header shows another key: another dossier
  // of the same name may share the folder, and be writing it.
  VerrouFichier* pour(const fs::path& provisoire) const {
    if (verrou == nullptr) return nullptr;
    auto debut = lire_debut_fichier(provisoire, TAILLE_MIN_COFFRE);
    if (debut && lire_entete_coffre(*debut) && !du_dossier(*debut)) return nullptr;
    return verrou;
  }
};

fs::path provisoire_de(const fs::path& chemin) {
  return fs::path(chemin.native() + fs::path(SUFFIXE_PROVISOIRE).native());
}

// A backup written atomically; a leftover temporary file of it is removed on the word of the
// dossier held here when its own lock cannot tell.
Resultat<void> ecrire_sauvegarde(const fs::path& chemin, std::span<const uint8_t> octets, const Garant& garant) {
  const fs::path provisoire = provisoire_de(chemin);
  if (VerrouFichier* v = existe(provisoire) ? garant.pour(provisoire) : nullptr)
    return ecrire_atomique_du_dossier(chemin, octets, *v);
  return ecrire_atomique(chemin, octets);
}

// Removes the temporary files that an interrupted write of one of the dossier's backups left
// among a folder's entries: never pruned nor re-encrypted otherwise, they would keep old states
// under old codes for ever. One that another program is still writing stays.
void supprimer_provisoires_laisses(const std::string& radical_nfc, const fs::path& dossier_sauvegardes,
                                   const std::vector<fs::path>& noms, const Garant& garant) {
  const std::string_view suffixe = SUFFIXE_PROVISOIRE;
  for (const fs::path& nom : noms) {
    const std::string texte = texte_chemin(nom);
    if (!texte.ends_with(suffixe)) continue;
    auto entree = lire_nom_sauvegarde(std::string_view(texte).substr(0, texte.size() - suffixe.size()));
    if (!entree || entree->nom != radical_nfc) continue;
    const fs::path provisoire = dossier_sauvegardes / nom;
    (void)supprimer_provisoire_abandonne(provisoire, garant.pour(provisoire));
  }
}

// Whether the file's header was sealed under one of the keys (absent keys skipped), or the
// error of its reading.
Resultat<bool> scelle_avec_une(const fs::path& chemin, std::initializer_list<const CleDossier*> cles) {
  auto debut = lire_debut_fichier(chemin, TAILLE_MIN_COFFRE);
  if (!debut) return echec(debut.erreur());
  for (const CleDossier* cle : cles)
    if (cle && scelle_avec(*debut, *cle)) return true;
  return false;
}

}  // namespace

std::string radical_dossier(const fs::path& chemin) {
  if (!chemin.has_filename()) return {};
  const std::string nom = texte_chemin(chemin.filename());
  if (nom == "..") return nom;
  const std::size_t point = nom.rfind('.');
  if (point == std::string::npos || point == 0) return nom;
  return nom.substr(0, point);
}

fs::path dossier_sauvegardes_par_defaut(const fs::path& dossier) {
  return dossier.parent_path() / NOM_DOSSIER_SAUVEGARDES;
}

std::vector<fs::path> dossiers_de_sauvegarde(const Appli& appli, const fs::path& dossier) {
  fs::path courant = dossier_courant(appli, dossier);
  fs::path defaut = dossier_sauvegardes_par_defaut(dossier);
  if (memes_chemins(courant, defaut)) return {std::move(courant)};
  return {std::move(courant), std::move(defaut)};
}

std::vector<SauvegardeTrouvee> lister_sauvegardes_dans(const fs::path& dossier,
                                                       const fs::path& dossier_sauvegardes) {
  auto noms = lister_noms(dossier_sauvegardes);
  if (!noms) return {};
  return sauvegardes_parmi(forme_nfc(radical_dossier(dossier)), dossier_sauvegardes, *noms);
}

void trier_sauvegardes_recentes(std::vector<SauvegardeTrouvee>& liste) {
  std::stable_sort(liste.begin(), liste.end(), [](const SauvegardeTrouvee& a, const SauvegardeTrouvee& b) {
    return a.moment.cle_minutes() > b.moment.cle_minutes();
  });
}

void trier_sauvegardes_par_date(std::vector<std::pair<Date, std::string>>& liste) {
  std::stable_sort(liste.begin(), liste.end());
}

std::vector<SauvegardeTrouvee> lister_sauvegardes(Appli& appli, const fs::path& dossier) {
  if (const auto& cache = appli.sauvegardes_listees) {
    const Instant maintenant = instant_monotone();
    const bool recent = maintenant < cache->instant || maintenant - cache->instant < DUREE_CACHE_SAUVEGARDES;
    if (recent && memes_chemins(cache->chemin, dossier) &&
        cache->dossier_choisi == appli.prefs.dossier_sauvegardes)
      return cache->liste;
  }
  CacheSauvegardes cache;
  cache.instant = instant_monotone();
  cache.chemin = dossier;
  cache.dossier_choisi = appli.prefs.dossier_sauvegardes;
  for (const fs::path& d : dossiers_de_sauvegarde(appli, dossier)) {
    auto liste = lister_sauvegardes_dans(dossier, d);
    cache.liste.insert(cache.liste.end(), std::make_move_iterator(liste.begin()),
                       std::make_move_iterator(liste.end()));
  }
  trier_sauvegardes_recentes(cache.liste);
  appli.sauvegardes_listees = std::move(cache);
  return appli.sauvegardes_listees->liste;
}

std::optional<std::string> sauvegarde_du_jour(Appli& appli, std::span<const uint8_t> octets,
                                              const CleDossier* cle_precedente) {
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
  const Garant garant{&appli.verrou_dossier, [&](std::span<const uint8_t> entete) {
                        return (cle && scelle_avec(entete, *cle)) ||
                               (cle_precedente && scelle_avec(entete, *cle_precedente));
                      }};

  // Nothing sealed is nothing to keep: an empty file never replaces a backup.
  if (octets.size() < TAILLE_MIN_COFFRE) return message("le contenu à sauvegarder est vide");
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
  if (auto ecrit = ecrire_sauvegarde(chemin_ecrit, octets, garant); !ecrit) return message(ecrit.erreur());

  auto noms = lister_noms(dossier);
  if (!noms) return message(noms.erreur());
  const std::string radical_nfc = forme_nfc(radical);
  supprimer_provisoires_laisses(radical_nfc, dossier, *noms, garant);
  // The backup just written is never a candidate: backups dated after today (a clock set back)
  // must not push it out while the save reports success.
  std::vector<std::pair<Date, std::string>> candidats;
  for (const fs::path& nom : *noms) {
    std::string texte = texte_chemin(nom);
    if (texte == nom_ecrit) continue;
    auto entree = lire_nom_sauvegarde(texte);
    if (!entree || entree->moment.genre != MomentSauvegarde::Jour || entree->nom != radical_nfc) continue;
    // Only a backup known to be the dossier's may go; one that cannot be read stays.
    if (auto sienne = du_dossier(dossier / nom); sienne && *sienne)
      candidats.emplace_back(entree->moment.date, std::move(texte));
  }
  if (candidats.size() + 1 <= SAUVEGARDES_GARDEES) return std::nullopt;
  trier_sauvegardes_par_date(candidats);
  const std::size_t a_supprimer = candidats.size() + 1 - SAUVEGARDES_GARDEES;
  for (std::size_t i = 0; i < a_supprimer; ++i) {
    // A deletion that fails is ignored; the others are still attempted.
    (void)supprimer_fichier(dossier / chemin_depuis_texte(candidats[i].second));
  }
  return std::nullopt;
}

fs::path chemin_rechiffrement(const fs::path& dossier) {
  fs::path p = dossier;
  p += SUFFIXE_RECHIFFREMENT;
  return p;
}

BilanRechiffrement rechiffrer_sauvegardes(const fs::path& dossier, const std::vector<fs::path>& dossiers,
                                          std::span<const CleDossier> anciennes, const CleDossier& nouvelle_cle,
                                          VerrouFichier* dossier_tenu) {
  BilanRechiffrement bilan;
  const std::string radical_nfc = forme_nfc(radical_dossier(dossier));
  // The key, among the replaced ones, the header was sealed under.
  const auto ancienne_de = [&](std::span<const uint8_t> octets) -> const CleDossier* {
    for (const CleDossier& c : anciennes)
      if (scelle_avec(octets, c)) return &c;
    return nullptr;
  };
  const Garant garant{dossier_tenu, [&](std::span<const uint8_t> entete) {
                        return scelle_avec(entete, nouvelle_cle) || ancienne_de(entete) != nullptr;
                      }};
  std::vector<fs::path> faits;
  for (const fs::path& d : dossiers) {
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
    supprimer_provisoires_laisses(radical_nfc, d, *noms, garant);
    for (const SauvegardeTrouvee& s : sauvegardes_parmi(radical_nfc, d, *noms)) {
      // Counted as still under the old code: a plain file whose header shows a replaced key and
      // whose content that key opens, and that could not be sealed again. A folder or a named
      // pipe of a backup's name, a damaged copy, a file under any other key are none.
      bool sous_l_ancien_code = false;
      try {
        auto octets = lire_fichier(s.chemin);
        if (!octets) {
          // Too large or out of memory: its header still tells whether it is under the old code.
          auto debut = lire_debut_fichier(s.chemin, TAILLE_MIN_COFFRE);
          if (debut && ancienne_de(*debut)) ++bilan.echecs;
          continue;
        }
        // Already under the new key (today's backup, for one), or not this dossier's at all.
        if (scelle_avec(*octets, nouvelle_cle)) continue;
        const CleDossier* ancienne = ancienne_de(*octets);
        if (!ancienne) continue;
        auto clair = ouvrir_avec_cle(*octets, *ancienne);
        if (!clair) continue;
        sous_l_ancien_code = true;
        const auto scelle = sceller_coffre(nouvelle_cle, *clair, generer_nonce());
        if (ecrire_sauvegarde(s.chemin, scelle, garant))
          ++bilan.rechiffrees;
        else
          ++bilan.echecs;
      } catch (const std::bad_alloc&) {
        if (sous_l_ancien_code) ++bilan.echecs;
      }
    }
  }
  return bilan;
}

namespace {

// The sentences on the backups that still open with the old code, each with its leading blank.
std::string phrases_ancien_code(uint32_t echecs, const std::vector<DossierIllisible>& illisibles) {
  std::string m;
  if (echecs == 1)
    m += " 1 sauvegarde n'a pas pu être rechiffrée et s'ouvre encore avec l'ancien code.";
  else if (echecs >= 2)
    m += " " + std::to_string(echecs) +
         " sauvegardes n'ont pas pu être rechiffrées et s'ouvrent encore avec l'ancien code.";
  for (const DossierIllisible& d : illisibles)
    m += " Le dossier des sauvegardes " + texte_chemin(d.chemin) + " n'a pas pu être lu (" + d.erreur +
         ") : les sauvegardes qu'il contient n'ont pas été rechiffrées et s'ouvrent encore avec l'ancien code.";
  return m;
}

}  // namespace

std::string formuler_message_rechiffrement(uint32_t rechiffrees, uint32_t echecs,
                                           const std::vector<DossierIllisible>& illisibles) {
  std::string m;
  if (rechiffrees == 0)
    m = "Code changé : aucune sauvegarde à rechiffrer.";
  else if (rechiffrees == 1)
    m = "Code changé : 1 sauvegarde rechiffrée avec le nouveau code.";
  else
    m = "Code changé : " + std::to_string(rechiffrees) + " sauvegardes rechiffrées avec le nouveau code.";
  m += phrases_ancien_code(echecs, illisibles);
  m += " Les copies faites hors de l'application (copies enregistrées, Drive, Time Machine) "
       "s'ouvrent encore avec l'ancien code.";
  return m;
}

std::optional<Avis> formuler_message_reprise(const BilanRechiffrement& bilan) {
  const uint32_t r = bilan.rechiffrees;
  if (r == 0 && bilan.echecs == 0 && bilan.illisibles.empty()) return std::nullopt;
  std::string m = "Le dernier changement de code avait été interrompu : ";
  if (r == 0)
    m += "aucune sauvegarde n'a pu être rechiffrée.";
  else if (r == 1)
    m += "1 sauvegarde restée sous l'ancien code vient d'être rechiffrée avec le nouveau code.";
  else
    m += std::to_string(r) + " sauvegardes restées sous l'ancien code viennent d'être rechiffrées avec le nouveau code.";
  m += phrases_ancien_code(bilan.echecs, bilan.illisibles);
  const bool reste = bilan.echecs > 0 || !bilan.illisibles.empty();
  return Avis{reste ? Avis::Erreur : Avis::Info, std::move(m)};
}

std::optional<Avis> reprendre_rechiffrement(Appli& appli) {
  if (!appli.chemin_dossier || !appli.cle_dossier) return std::nullopt;
  const fs::path& chemin = *appli.chemin_dossier;
  const fs::path fiche = chemin_rechiffrement(chemin);
  if (!existe(fiche)) return std::nullopt;
  auto octets = lire_fichier(fiche);
  if (!octets) return std::nullopt;  // tried again at the next opening
  const CleDossier& cle = *appli.cle_dossier;
  auto anciennes = ouvrir_rechiffrement(*octets, cle);
  if (!anciennes) {
    // The record is written before the dossier: a change stopped in between leaves the dossier
    // under a key the record names as replaced, and nothing to carry on. A record sealed under
    // yet another key is left as it is.
    auto empreintes = lire_empreintes_rechiffrement(*octets);
    const EmpreinteCle actuelle = empreinte_cle(cle);
    if (empreintes && std::find(empreintes->begin(), empreintes->end(), actuelle) != empreintes->end())
      (void)supprimer_fichier(fiche);
    return std::nullopt;
  }
  // An unplugged backups folder: its backups cannot be reached now; later, once it is back.
  if (appli.prefs.dossier_sauvegardes && !est_dossier(chemin_depuis_texte(*appli.prefs.dossier_sauvegardes)))
    return std::nullopt;
  const BilanRechiffrement bilan =
      rechiffrer_sauvegardes(chemin, dossiers_de_sauvegarde(appli, chemin), *anciennes, cle, &appli.verrou_dossier);
  appli.sauvegardes_listees.reset();
  // Told once, like the change of code's own report: what could not be done stays as it is.
  (void)supprimer_fichier(fiche);
  return formuler_message_reprise(bilan);
}
