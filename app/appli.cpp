#include "app/appli.hpp"

#include <utility>

#include "app/kit/champ_code.hpp"
#include "app/plateforme/fichiers.hpp"
#include "noyau/modele/copie.hpp"

void afficher_info(Appli& appli, std::string texte) {
  appli.avis = Avis{Avis::Info, std::move(texte)};
}

void afficher_erreur(Appli& appli, std::string texte) {
  appli.avis = Avis{Avis::Erreur, std::move(texte)};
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


void reinitialiser(Appli& appli) {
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
  // An export still writing is stopped: no thread outlives the dossier, nor a provisional file.
  arreter_export_excel(appli);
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
}

void arreter_export_excel(Appli& appli) {
  TravailExport& t = appli.export_excel;
  if (!t.en_cours()) return;
  const auto r = t.arreter();
  // Its progress, if still shown, gives way to what became of it.
  if (!appli.avis || appli.avis->texte != t.avis_affiche) return;
  if (r && *r) {
    afficher_info(appli, message_export_reussi(t.cible, **r));
  } else {
    afficher_info(appli, "Export Excel annulé : aucun fichier n'a été écrit.");
  }
}

void differer_travail_code(Appli& appli, std::function<void(Appli&)> faire) {
  appli.travail_code = TravailCode{std::move(faire), 0};
}

bool faire_travail_code(Appli& appli) {
  // The frame that asked for it, then one drawn with it pending: the user has seen it.
  if (!appli.travail_code || appli.travail_code->trames < 2) return false;
  const std::function<void(Appli&)> faire = std::move(appli.travail_code->faire);
  appli.travail_code.reset();
  faire(appli);
  return true;
}

bool compter_trame_travail_code(Appli& appli) {
  if (!appli.travail_code) return false;
  ++appli.travail_code->trames;
  return true;
}

void fermer_dossier(Appli& appli) {
  if (a_des_modifications(appli)) {
    appli.confirmation = Confirmation::FermerDossier;
    return;
  }
  reinitialiser(appli);
  afficher_info(appli, "Dossier fermé : la clé a été effacée de la mémoire.");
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
