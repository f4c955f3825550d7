#include "app/appli.hpp"

#include <algorithm>
#include <utility>

#include "app/kit/champ_code.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/saisie.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/memoire.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/suivi/fiche.hpp"

uint32_t numero_avis_suivant() {
  static uint32_t numero = 0;
  return ++numero;
}

void afficher_info(Appli& appli, std::string texte, std::optional<ConstatAvis> constat) {
  appli.avis = Avis{Avis::Info, std::move(texte), constat};
}

bool avis_tient(const Avis& avis, const Dossier& dossier) {
  if (!avis.constat) return true;
  const ConstatAvis& c = *avis.constat;
  switch (c.genre) {
    case ConstatAvis::ProgrammeArchive:
      return std::any_of(dossier.programmes.begin(), dossier.programmes.end(),
                         [&](const Programme& p) { return p.id == c.programme && !p.actif; });
    case ConstatAvis::PersonneInscrite:
      return std::any_of(dossier.inscriptions.begin(), dossier.inscriptions.end(), [&](const Inscription& i) {
        return i.programme == c.programme && i.personne == c.personne;
      });
  }
  return true;
}

void afficher_erreur(Appli& appli, std::string texte) {
  appli.avis = Avis{Avis::Erreur, std::move(texte)};
}

bool refus_tient(const Appli& appli) {
  if (!appli.avis || !appli.avis->refus_nouvelle_personne) return true;
  if (appli.ecran != Ecran::Fiche || !appli.personne_nouvelle) return false;
  return refus_nouvelle_personne(*appli.personne_nouvelle) == appli.avis->texte;
}

void afficher_resultat(Appli& appli, std::string texte, std::optional<std::string> extra) {
  if (!extra) {
    afficher_info(appli, std::move(texte));
    return;
  }
  std::string message = std::move(*extra);
  message += ' ';
  message += texte;
  afficher_erreur(appli, std::move(message));
}

// ---- Lifecycle ---------------------------------------------------------------------------


std::optional<Avis> reinitialiser(Appli& appli) {
  // An export still running is stopped before anything of the dossier goes: no thread outlives
  // the dossier, nor a provisional file, and its copy of the dossier is never made from a dossier
  // being emptied.
  std::optional<Avis> issue_export = arreter_export_excel(appli);
  // Nothing typed of the dossier outlives it.
  effacer_saisies();
  appli.actions_en_attente.clear();
  appli.question_enregistre = false;
  appli.dossier = Dossier{};
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appli.dossier_ouvert = false;
  if (appli.chemin_dossier) {
    appli.dernier_chemin = std::move(appli.chemin_dossier);
    appli.chemin_dossier.reset();
  }
  if (appli.cle_dossier) {
    effacer_cle(*appli.cle_dossier);
    appli.cle_dossier.reset();
  }
  appli.verrou_dossier.liberer();
  appli.zone_dossier.liberer();
  // A code being checked belonged to the dossier closed.
  appli.travail_code.reset();
  appli.verrouille = false;
  appli.erreur_deverrouillage.reset();
  appli.code_deverrouillage.effacer();
  // The toolkit's own copy of a code being typed goes with the key.
  effacer_saisie_boite_a_outils();
  appli.derniere_activite = temps_systeme_100ns();
  appli.ecran = Ecran::Ouverture;
  appli.personne_choisie.reset();
  appli.personne_nouvelle.reset();
  appli.etat_fiche = EtatFiche::au_depart(appli.aujourdhui);
  appli.etat_bilans = {};
  appli.etat_seances = EtatSeances::initial(appli.aujourdhui);
  appli.etat_financeurs = EtatFinanceurs::initial(appli.aujourdhui);
  appli.etat_prescripteurs = {};
  // What the screens and the checks kept of the dossier between frames goes with it, and the
  // memory it used goes back to the system (the blocks kept for its next export among it).
  oublier_donnees_dossier();
  rendre_memoire_au_systeme();
  return issue_export;
}

std::optional<Avis> arreter_export_excel(Appli& appli) {
  TravailExport& t = appli.export_excel;
  if (!t.en_cours()) return std::nullopt;
  const auto r = t.arreter();
  if (!r) return std::nullopt;
  return avis_export(t.cible, *r);
}

Avis avis_export(const std::filesystem::path& cible, const Resultat<std::size_t>& issue) {
  if (issue) return {Avis::Info, message_export_reussi(cible, *issue)};
  if (issue.erreur() == TEXTE_ECRITURE_ARRETEE) return {Avis::Info, "Export Excel annulé : aucun fichier n'a été écrit."};
  return {Avis::Erreur, "L'export n'a pas pu être enregistré : " + issue.erreur()};
}

void afficher_fermeture(Appli& appli, std::string texte, std::optional<Avis> issue_export) {
  if (!issue_export) {
    afficher_info(appli, std::move(texte));
    return;
  }
  texte += ' ';
  texte += issue_export->texte;
  appli.avis = Avis{issue_export->genre, std::move(texte)};
}

void differer_travail_code(Appli& appli, std::function<void(Appli&)> faire) {
  appli.travail_code = TravailCode{std::move(faire), 0};
}

bool faire_travail_code(Appli& appli) {
  // The frame that asked for it, then one drawn with it pending: the user has seen it.
  if (!appli.travail_code || appli.travail_code->trames < 2) return false;
  const std::function<void(Appli&)> faire = std::move(appli.travail_code->faire);
  appli.travail_code.reset();
  const bool dossier_montre = appli.dossier_ouvert && !appli.verrouille;
  faire(appli);
  // The code accepted, its screen is gone: what was typed during the check was meant for its
  // field, wiped with the code.
  if (!dossier_montre && appli.dossier_ouvert && !appli.verrouille) ecarter_entrees();
  return true;
}

bool compter_trame_travail_code(Appli& appli) {
  if (!appli.travail_code) return false;
  ++appli.travail_code->trames;
  return true;
}

void demander_action(Appli& appli, ActionDossier action) { appli.actions_en_attente.push_back({action}); }

bool modifications_ou_saisie(const Appli& appli) {
  return appli.dossier_ouvert && (saisie_a_enregistrer() || a_des_modifications(appli));
}

void fermer_dossier(Appli& appli) {
  if (modifications_ou_saisie(appli)) {
    appli.confirmation = Confirmation::FermerDossier;
    return;
  }
  auto issue_export = reinitialiser(appli);
  afficher_fermeture(appli, "Dossier fermé : la clé a été effacée de la mémoire.", std::move(issue_export));
}

bool a_des_modifications(const Appli& appli) {
  // The comparison runs several times per frame on the whole dossier: it compares counts
  // before contents and stops at the first difference.
  return appli.dossier_ouvert && !egalite_dossier(appli.dossier, appli.dossier_enregistre);
}

std::string titre_dossier(const Appli& appli) {
  if (!appli.chemin_dossier) return "Aucun dossier ouvert";
  return texte_nom_fichier(*appli.chemin_dossier);
}

std::string titre_fenetre(const Appli& appli) { return titre_fenetre(appli, !appli.verrouille && a_des_modifications(appli)); }

std::string titre_fenetre(const Appli& appli, bool modifie) {
  std::string titre = "Dozar Kavel \u2014 ";
  titre += titre_dossier(appli);
  if (!appli.verrouille && modifie) titre += " \u2022";
  return titre;
}
