#include "app/operations/dossier_fichier.hpp"

#include <new>
#include <utility>

#include "app/plateforme/alea.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichier_verrou.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/operations/sauvegardes.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/fichier/rechiffrement.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/texte/unicode.hpp"

namespace fs = std::filesystem;

namespace {

bool egal_sans_casse_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto bas = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (bas(a[i]) != bas(b[i])) return false;
  }
  return true;
}

void remplacer_cle(Appli& appli, CleDossier cle) {
  if (appli.cle_dossier) effacer_cle(*appli.cle_dossier);
  appli.cle_dossier = std::move(cle);
}

std::string message_ouverture(const fs::path& chemin) { return "Dossier ouvert : " + texte_chemin(chemin); }

}  // namespace

std::string message_deja_ouvert(const ErreurVerrou& refus) {
  if (refus.detenteur.empty()) return MESSAGE_DEJA_OUVERT;
  return "Ce dossier est déjà ouvert " + refus.detenteur + " : fermez-le là-bas avant de l'ouvrir ici.";
}

std::string texte_cible_ouverte(const ErreurVerrou& refus) {
  if (refus.detenteur.empty()) return TEXTE_CIBLE_OUVERTE;
  return "ce fichier est ouvert " + refus.detenteur;
}

std::string texte_support_sans_verrous(const VerrouFichier& verrou) {
  if (!verrou.sans_verrou_systeme()) return {};
  if (const FichierVerrou* f = verrou.fichier_verrou())
    return "Ce support ne gère pas les verrous de fichiers : le fichier « " + texte_nom_fichier(f->chemin()) +
           " », posé à côté, signale aux autres postes que le dossier est ouvert ici.";
  return "Ce support ne gère pas les verrous de fichiers et aucun fichier de verrou n'a pu être posé à côté : "
         "le dossier ne pourra pas y être enregistré.";
}

fs::path avec_extension(fs::path chemin, std::string_view extension) {
  if (!chemin.has_filename()) return chemin;
  const fs::path nom = chemin.filename();
  if (nom == ".." || nom == ".") return chemin;
  const std::string texte = texte_chemin(nom);
  const std::size_t point = texte.rfind('.');
  if (point != std::string::npos && point != 0 &&
      egal_sans_casse_ascii(std::string_view(texte).substr(point + 1), extension))
    return chemin;
  std::string nouveau = texte;
  nouveau += '.';
  nouveau += extension;
  chemin.replace_filename(chemin_depuis_texte(nouveau));
  return chemin;
}

std::optional<fs::path> dialogue_enregistrer_dossier(Appli& appli, const std::string& titre,
                                                     const std::string& nom,
                                                     const std::optional<fs::path>& dossier_depart) {
  DemandeDialogue d;
  d.genre = GenreDialogue::Enregistrer;
  d.titre = titre;
  d.nom_filtre = NOM_FILTRE_DOSSIER;
  d.extension = std::string(EXTENSION_DOSSIER);
  // The name typed for the structure, cleaned for a file name as the dialog does, trimmed.
  d.nom_propose = std::string(sans_espaces_autour(nom_fichier_propre(nom))) + "." + std::string(EXTENSION_DOSSIER);
  if (dossier_depart && est_dossier(*dossier_depart)) d.dossier_depart = dossier_depart;
  ReponseDialogue r = montrer_dialogue(d);
  if (r.erreur) afficher_erreur(appli, *r.erreur);
  if (!r.chemin) return std::nullopt;
  return avec_extension(std::move(*r.chemin), EXTENSION_DOSSIER);
}

void dialogue_ouvrir_dossier(Appli& appli) {
  DemandeDialogue d;
  d.genre = GenreDialogue::Ouvrir;
  d.titre = "Dossier de suivi à ouvrir";
  d.nom_filtre = NOM_FILTRE_DOSSIER;
  d.extension = std::string(EXTENSION_DOSSIER);
  // Start where the last dossier lies, when that folder still exists.
  if (appli.dernier_chemin && est_dossier(appli.dernier_chemin->parent_path()))
    d.dossier_depart = appli.dernier_chemin->parent_path();
  ReponseDialogue r = montrer_dialogue(d);
  if (r.erreur) afficher_erreur(appli, *r.erreur);
  if (!r.chemin) return;
  fs::path chemin = std::move(*r.chemin);
  EtatOuverture& o = appli.ouverture;

  const fs::path dossier = chemin.parent_path();
  const bool dossier_de_sauvegardes =
      (dossier.has_filename() && dossier.filename() == NOM_DOSSIER_SAUVEGARDES) ||
      (appli.prefs.dossier_sauvegardes &&
       memes_chemins(chemin_depuis_texte(*appli.prefs.dossier_sauvegardes), dossier));
  if (dossier_de_sauvegardes && lire_nom_sauvegarde(texte_nom_fichier(chemin))) {
    o.sauvegarde_choisie = SauvegardeChoisie{std::move(chemin), true};
    o.erreur_restauration.reset();
    afficher_info(appli, "Ce fichier est une sauvegarde : il se restaure, il ne s'ouvre pas sur place.");
    return;
  }
  appli.dernier_chemin = std::move(chemin);
  o.erreur_ouverture.reset();
  if (o.sauvegarde_choisie && !o.sauvegarde_choisie->ailleurs) {
    o.sauvegarde_choisie.reset();
    o.code_sauvegarde.effacer();
    o.erreur_restauration.reset();
  }
}

void ouvrir_dossier(Appli& appli, fs::path chemin, TexteSecret code) {
  Resultat<DossierDechiffre> ouvert = echec(std::string());
  VerrouFichier verrou;
  auto illisible = [&](const std::string& erreur) {
    return echec("Impossible de lire " + texte_chemin(chemin) + " : " + erreur);
  };
  // A foreign file is refused on its first bytes, before a large one is read whole.
  std::optional<ErreurCoffre> etranger;
  if (auto debut = lire_debut_fichier(chemin, POS_VERSION + 2)) {
    auto entete = lire_entete_coffre(*debut);
    if (!entete && entete.erreur().genre != ErreurCoffre::FichierAbime) etranger = entete.erreur();
  }
  if (etranger) {
    ouvert = echec(afficher_erreur_coffre(*etranger));
  } else if (auto pris = verrouiller_fichier(chemin); !pris) {
    ouvert = pris.erreur().deja_ouvert ? echec(message_deja_ouvert(pris.erreur())) : illisible(pris.erreur().texte);
  } else {
    verrou = std::move(pris).valeur();
    // Read through the locked file itself: the content and the identity recorded belong to
    // the same file, whatever replaces the path meanwhile.
    auto octets = lire_fichier(verrou, chemin);
    if (!octets) {
      ouvert = illisible(octets.erreur());
    } else {
      try {
        ouvert = dechiffrer_dossier_sur_place(*octets, code.view());
      } catch (const std::bad_alloc&) {
        ouvert = illisible("mémoire insuffisante");
      }
    }
    // A lock file standing in for the lock must still be this window's when the dossier is
    // said open: another window or computer that took it meanwhile keeps it.
    if (ouvert)
      if (FichierVerrou* f = verrou.fichier_verrou())
        if (auto perdu = f->verifier())
          ouvert = perdu->deja_ouvert ? echec(message_deja_ouvert(*perdu)) : illisible(perdu->texte);
  }
  code.effacer();
  EtatOuverture& o = appli.ouverture;
  if (!ouvert) {
    o.erreur_ouverture = ouvert.erreur();
    return;
  }
  o.code_ouverture.effacer();
  o.nouveau_code.effacer();
  o.confirmation_code.effacer();
  o.code_sauvegarde.effacer();
  o.erreur_ouverture.reset();
  installer_dossier(appli, std::move(ouvert->dossier));
  remplacer_cle(appli, std::move(ouvert->cle));
  appli.verrou_dossier = std::move(verrou);
  appli.prefs.dernier_fichier = texte_chemin(chemin);
  std::string texte = message_ouverture(chemin);
  if (auto support = texte_support_sans_verrous(appli.verrou_dossier); !support.empty()) texte += ". " + support;
  afficher_info(appli, std::move(texte));
  appli.chemin_dossier = std::move(chemin);
  // A change of code stopped before its end is carried on now that the new key is known.
  if (auto reprise = reprendre_rechiffrement(appli)) appli.avis = std::move(*reprise);
}

Resultat<CoffreCree> creer_coffre(const fs::path& chemin, Dossier dossier, std::string_view code) {
  const Sel sel = octets_aleatoires();
  if (nombre_caracteres(code) < LONGUEUR_MIN_CODE)
    return echec(afficher_erreur_coffre({ErreurCoffre::CodeTropCourt}));
  const auto p = PARAMETRES_NOUVELLE_CLE;
  auto d = deriver_octets(code, sel, p.cout_memoire_kio, p.cout_temps, p.parallelisme);
  if (!d) return echec(afficher_erreur_coffre(d.erreur()));
  CleDossier cle = cle_depuis_octets(*d, sel, p);
  VerrouFichier verrou;
  ZoneSecrete zone;
  auto ecrit = [&]() -> Resultat<void> {
    if (auto refus = verrouiller_cible(chemin, verrou)) return echec(texte_cible_ouverte(*refus));
    return enregistrer_coffre(chemin, dossier, cle, &verrou, &zone);
  }();
  if (!ecrit) {
    effacer_cle(cle);
    return echec("Le dossier n'a pas pu être enregistré : " + ecrit.erreur());
  }
  return CoffreCree{std::move(cle), std::move(dossier), std::move(verrou), std::move(zone)};
}

IssueCreation creer_dossier_fichier(Appli& appli, const std::string& titre, std::string nom, TexteSecret code,
                                    const std::function<Dossier()>& faire_dossier,
                                    const std::function<std::string(const fs::path&)>& message) {
  auto chemin = dialogue_enregistrer_dossier(appli, titre, nom, std::nullopt);
  if (!chemin) {
    code.effacer();
    return IssueCreation::Annulee;
  }
  Dossier nouveau = faire_dossier();
  nouveau.structure.nom = std::move(nom);
  auto cree = creer_coffre(*chemin, std::move(nouveau), code.view());
  code.effacer();
  if (!cree) {
    appli.ouverture.erreur_creation = cree.erreur();
    return IssueCreation::Echouee;
  }
  appli.ouverture = EtatOuverture{};
  installer_dossier(appli, std::move(cree->dossier));
  remplacer_cle(appli, std::move(cree->cle));
  appli.verrou_dossier = std::move(cree->verrou);
  appli.prefs.dernier_fichier = texte_chemin(*chemin);
  std::string texte = message(*chemin);
  if (auto support = texte_support_sans_verrous(appli.verrou_dossier); !support.empty()) texte += " " + support;
  appli.chemin_dossier = std::move(*chemin);
  // The zone the file was made in becomes the open dossier's; today's backup is made of it.
  appli.zone_dossier = std::move(cree->zone);
  auto erreur_sauvegarde = sauvegarde_du_jour(appli, appli.zone_dossier.octets());
  afficher_resultat(appli, std::move(texte), std::move(erreur_sauvegarde));
  return IssueCreation::Reussie;
}

void creer_dossier(Appli& appli, std::string nom, TexteSecret code) {
  creer_dossier_fichier(
      appli, "Où enregistrer le dossier de suivi ?", std::move(nom), std::move(code), [] { return Dossier{}; },
      [](const fs::path& chemin) {
        return "Dossier créé, chiffré : " + texte_chemin(chemin) + ". Ajoutez les personnes accueillies.";
      });
}

Resultat<void> enregistrer_coffre(const fs::path& chemin, const Dossier& dossier, const CleDossier& cle,
                                  VerrouFichier* verrou, ZoneSecrete* zone) {
  ZoneSecrete propre;
  ZoneSecrete& z = zone != nullptr ? *zone : propre;
  // The previous save sized the zone; otherwise the file being replaced tells the size of the
  // text to expect, with some room to grow. A file larger than any dossier (one chosen by
  // mistake for a copy) tells nothing.
  std::size_t prevue = z.size() + z.size() / 8;
  if (prevue == 0) {
    std::error_code ec;
    const auto taille = fs::file_size(chemin, ec);
    prevue = ec || taille > TAILLE_MAX_LECTURE ? 0 : static_cast<std::size_t>(taille + taille / 8);
  }
  try {
    const std::span<const uint8_t> octets = chiffrer_dossier_dans(z, dossier, cle, generer_nonce(), prevue);
    return ecrire_atomique(chemin, octets, verrou);
  } catch (const std::bad_alloc&) {
    return echec("mémoire insuffisante");
  }
}

std::optional<ErreurVerrou> verrouiller_cible(const fs::path& cible, VerrouFichier& verrou) {
  verrou.liberer();
  if (!existe(cible)) return std::nullopt;
  auto pris = verrouiller_fichier(cible);
  if (pris) {
    verrou = std::move(pris).valeur();
  } else if (pris.erreur().deja_ouvert) {
    return std::move(pris).erreur();
  }
  // Otherwise (a folder, a file that cannot be opened) the write itself tells what is wrong.
  return std::nullopt;
}

std::optional<std::string> fichier_change_ailleurs(const Appli& appli) {
  if (!appli.chemin_dossier) return std::nullopt;
  const auto& connue = appli.verrou_dossier.identite();
  if (!connue) return std::nullopt;
  if (identite_fichier(*appli.chemin_dossier) == connue) return std::nullopt;
  return "le fichier " + texte_chemin(*appli.chemin_dossier) +
         " a été modifié ou remplacé depuis son ouverture ici (autre fenêtre, autre ordinateur ou "
         "synchronisation) : il n'est pas écrasé";
}

bool enregistrer_dossier(Appli& appli, bool copie) {
  if (!appli.dossier_ouvert || !appli.cle_dossier) return false;
  fs::path cible;
  const bool choisie = copie || !appli.chemin_dossier;
  if (choisie) {
    auto choisi = dialogue_enregistrer_dossier(appli, "Enregistrer une copie du dossier de suivi",
                                               appli.dossier.structure.nom, std::nullopt);
    if (!choisi) return false;
    cible = std::move(*choisi);
  } else {
    cible = *appli.chemin_dossier;
    // Where the lock cannot reach (a synchronised or network folder), another program may have
    // written the file meanwhile: it is not overwritten blindly.
    if (auto change = fichier_change_ailleurs(appli)) {
      afficher_erreur(appli, "Enregistrement impossible : " + *change +
                                 ". Vos modifications sont gardées ici : enregistrez-les ailleurs avec "
                                 "« Enregistrer une copie… ».");
      return false;
    }
  }
  // A copy written onto another file takes that file's lock, and keeps it as the open dossier's;
  // a copy chosen onto the open dossier's own file is a plain save.
  const auto& tenu = appli.verrou_dossier.identite();
  const auto identite_cible = identite_fichier(cible);
  const bool ailleurs = choisie && !(tenu && identite_cible && identite_cible->peripherique == tenu->peripherique &&
                                   identite_cible->noeud == tenu->noeud);
  VerrouFichier verrou_copie;
  auto ecrit = [&]() -> Resultat<void> {
    if (!ailleurs)
      return enregistrer_coffre(cible, appli.dossier, *appli.cle_dossier, &appli.verrou_dossier, &appli.zone_dossier);
    if (auto refus = verrouiller_cible(cible, verrou_copie)) return echec(texte_cible_ouverte(*refus));
    return enregistrer_coffre(cible, appli.dossier, *appli.cle_dossier, &verrou_copie, &appli.zone_dossier);
  }();
  if (!ecrit) {
    std::string texte = "Enregistrement impossible : " + ecrit.erreur();
    // Another program wrote or took the file meanwhile: the edits stay here, to be put elsewhere.
    if (texte.ends_with("il n'est pas écrasé"))
      texte += ". Vos modifications sont gardées ici : enregistrez-les ailleurs avec « Enregistrer une copie… ».";
    afficher_erreur(appli, texte);
    return false;
  }
  if (ailleurs) appli.verrou_dossier = std::move(verrou_copie);
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appli.prefs.dernier_fichier = texte_chemin(cible);
  std::string message = "Enregistré : " + texte_chemin(cible);
  appli.chemin_dossier = std::move(cible);
  auto erreur_sauvegarde = sauvegarde_du_jour(appli, appli.zone_dossier.octets());
  afficher_resultat(appli, std::move(message), std::move(erreur_sauvegarde));
  return true;
}

void installer_dossier(Appli& appli, Dossier dossier) {
  // An export still copying the dossier replaced gets its copy first (an export that has it goes
  // on with it).
  appli.export_excel.attendre_copie();
  // What this thread's screens and readers were left of what was shown before goes, however this
  // dossier comes (opened, created, restored, taken over), as it goes when a dossier is closed.
  // (The computation threads' went when the one before was closed: none holds anything now.)
  MemoireTravail::oublier();
  appli.dossier_enregistre = cloner_dossier(dossier);
  appli.ecran = dossier.personnes.empty() ? Ecran::Beneficiaires : Ecran::AFaire;
  appli.dossier = std::move(dossier);
  appli.dossier_ouvert = true;
  appli.personne_choisie.reset();
  appli.personne_nouvelle.reset();
  appli.etat_bilans = {};
  // Screen states back to their start (each screen adds its own here as it is built).
  appli.recherche_beneficiaires.clear();
  appli.filtre_beneficiaires = FiltreBeneficiaires::EnParcours;
  appli.etat_fiche = EtatFiche::au_depart(appli.aujourdhui);
  appli.etat_a_faire = EtatAFaire{};
  appli.etat_seances = EtatSeances::initial(appli.aujourdhui);
  appli.etat_financeurs = EtatFinanceurs::initial(appli.aujourdhui);
  appli.etat_rapport = EtatRapport{};
  appli.etat_prescripteurs = {};
  appli.verrouille = false;
  appli.erreur_deverrouillage.reset();
  appli.code_deverrouillage.effacer();
  appli.derniere_activite = temps_systeme_100ns();
  // The opening screen was left: its refusals went with it (shown again once this dossier is
  // closed, they would tell of typings no longer there, their fields still marked refused).
  EtatOuverture& o = appli.ouverture;
  o.erreur_ouverture.reset();
  o.erreur_creation.reset();
  o.erreur_restauration.reset();
  o.erreur_reprise_web.reset();
  o.erreur_reprise_excel.reset();
}

void changer_code(Appli& appli) {
  if (!appli.changement_code) return;
  ChangementCode& fenetre = *appli.changement_code;
  // The three codes are read where they were typed: a refusal leaves each field as it was typed,
  // the one refused included (as the new-dossier form does); the window closed on success wipes
  // them.
  const TexteSecret& actuel = fenetre.code_actuel;
  const TexteSecret& nouveau = fenetre.nouveau_code;
  const TexteSecret& confirmation = fenetre.confirmation_code;

  auto refus = [&](std::string message) { appli.changement_code->erreur = std::move(message); };
  if (!appli.chemin_dossier || !appli.cle_dossier) return refus("Aucun dossier ouvert.");
  if (!verifier_code(*appli.cle_dossier, actuel.view())) return refus(std::string(MESSAGE_ANCIEN_CODE_INCORRECT));
  if (auto m = verifier_code_confirme(nouveau.view(), confirmation.view())) return refus(std::move(*m));
  if (nouveau.view() == actuel.view()) return refus(std::string(MESSAGE_NOUVEAU_CODE_IDENTIQUE));
  if (appli.prefs.dossier_sauvegardes && !est_dossier(chemin_depuis_texte(*appli.prefs.dossier_sauvegardes)))
    return refus("Le dossier des sauvegardes " + *appli.prefs.dossier_sauvegardes +
                 " n'est pas accessible (support débranché ?) : ses sauvegardes ne pourraient pas "
                 "être rechiffrées et s'ouvriraient encore avec l'ancien code. Rebranchez-le, ou "
                 "revenez au dossier par défaut dans Paramètres, puis changez le code. Le code n'a "
                 "pas changé.");
  // A file changed by another program since it was opened here is not overwritten.
  if (auto change = fichier_change_ailleurs(appli))
    return refus("Le dossier n'a pas pu être réécrit : " + *change + ". Le code n'a pas changé.");
  auto cle = deriver_cle(nouveau.view(), octets_aleatoires());
  if (!cle) return refus(afficher_erreur_coffre(cle.erreur()));
  CleDossier nouvelle = std::move(cle).valeur();
  const fs::path chemin = *appli.chemin_dossier;
  auto refus_reecriture = [&](const std::string& erreur) {
    effacer_cle(nouvelle);
    return refus("Le dossier n'a pas pu être réécrit : " + erreur + ". Le code n'a pas changé.");
  };

  // The replaced keys are recorded beside the dossier before it is rewritten, so that a change
  // stopped before every backup is sealed again is carried on at the next opening. A record left
  // by an earlier stopped change is kept in it.
  const fs::path fiche = chemin_rechiffrement(chemin);
  std::optional<std::vector<uint8_t>> fiche_precedente;
  std::vector<CleDossier> anciennes;
  if (existe(fiche)) {
    if (auto lue = lire_fichier(fiche)) {
      if (auto cles = ouvrir_rechiffrement(*lue, *appli.cle_dossier)) anciennes = std::move(*cles);
      fiche_precedente = std::move(*lue);
    }
  }
  anciennes.push_back(*appli.cle_dossier);
  // The record is the dossier's own: a leftover of its temporary file is this window's.
  if (auto ecrit = ecrire_atomique_du_dossier(fiche, ecrire_rechiffrement(anciennes, nouvelle, generer_nonce()),
                                              appli.verrou_dossier);
      !ecrit)
    return refus_reecriture(ecrit.erreur());
  if (auto ecrit = enregistrer_coffre(chemin, appli.dossier, nouvelle, &appli.verrou_dossier, &appli.zone_dossier);
      !ecrit) {
    // The record goes back to what it was: the change did not take place.
    if (fiche_precedente)
      (void)ecrire_atomique_du_dossier(fiche, *fiche_precedente, appli.verrou_dossier);
    else
      (void)supprimer_fichier(fiche);
    return refus_reecriture(ecrit.erreur());
  }

  CleDossier ancienne = std::move(*appli.cle_dossier);
  appli.cle_dossier = nouvelle;
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  // Today's backup, if any, was sealed under the old key: it is still the dossier's.
  auto erreur_sauvegarde = sauvegarde_du_jour(appli, appli.zone_dossier.octets(), &ancienne);
  const auto dossiers = dossiers_de_sauvegarde(appli, chemin);
  const BilanRechiffrement bilan =
      rechiffrer_sauvegardes(chemin, dossiers, anciennes, nouvelle, &appli.verrou_dossier);
  // The report below tells what could not be done, once; the record has done its work.
  (void)supprimer_fichier(fiche);
  for (CleDossier& c : anciennes) effacer_cle(c);
  effacer_cle(ancienne);
  effacer_cle(nouvelle);
  afficher_resultat(appli, formuler_message_rechiffrement(bilan.rechiffrees, bilan.echecs, bilan.illisibles),
                    std::move(erreur_sauvegarde));
  appli.changement_code.reset();
}
