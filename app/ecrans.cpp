#include "app/ecrans.hpp"

#include <imgui.h>

#include <string>
#include <utility>

#include "app/confirmation.hpp"
#include "app/ecrans/bilans.hpp"
#include "app/ecrans/ouverture.hpp"
#include "app/ecrans/parametres.hpp"
#include "app/outils.hpp"
#include "app/theme.hpp"
#include "noyau/noms.hpp"
#include "noyau/unicode.hpp"

Droits calculer_droits(const Appli& appli) {
  const ModulesActifs actifs = modules_actifs(appli.dossier.parametres.modules_desactives);
  Droits droits;
  droits.aujourdhui = appli.aujourdhui;
  if (actifs.prescripteurs) droits.modules |= 1u << static_cast<uint8_t>(Module::Prescripteurs);
  if (actifs.financeurs) droits.modules |= 1u << static_cast<uint8_t>(Module::Financeurs);
  return droits;
}

std::string_view texte_ecran(Ecran ecran) {
  switch (ecran) {
    case Ecran::Ouverture:
      return "Ouvrir le suivi";
    case Ecran::AFaire:
      return "À faire";
    case Ecran::Beneficiaires:
    case Ecran::Fiche:
      return "Bénéficiaires";
    case Ecran::Seances:
      return "Séances";
    case Ecran::Bilans:
      return "Bilans";
    case Ecran::Rapport:
      return "Rapport";
    case Ecran::Prescripteurs:
      return "Prescripteurs";
    case Ecran::Financeurs:
      return "Financeurs";
    case Ecran::Parametres:
      return "Paramètres";
  }
  return "";
}

namespace {

// A new person: everything empty but its proposed code and its intake today.
Personne personne_vierge(const Appli& appli) {
  Personne p;
  p.id = 0;
  p.code = prochain_identifiant(appli.dossier.personnes);
  p.date_accueil = appli.aujourdhui;
  return p;
}

template <class... F>
struct Visiteur : F... {
  using F::operator()...;
};
template <class... F>
Visiteur(F...) -> Visiteur<F...>;

}  // namespace

void appliquer_navigation(Appli& appli, const Aller& aller) {
  std::visit(
      Visiteur{
          [&](const Aller::Beneficiaires&) {
            appli.ecran = Ecran::Beneficiaires;
            appli.personne_nouvelle.reset();
          },
          [&](const Aller::NouvellePersonne&) {
            appli.personne_nouvelle = personne_vierge(appli);
            appli.ecran = Ecran::Fiche;
          },
          [&](const Aller::Fiche& f) {
            appli.personne_choisie = f.personne;
            appli.personne_nouvelle.reset();
            appli.ecran = Ecran::Fiche;
          },
          [&](const Aller::BilansPersonne& b) {
            montrer_bilans_personne(appli.etat_bilans, b.personne);
            appli.ecran = Ecran::Bilans;
          },
          [&](const Aller::NouveauBilan& b) {
            preparer_nouveau_bilan(appli.etat_bilans, appli.dossier, b.personne, appli.aujourdhui);
            appli.ecran = Ecran::Bilans;
          },
          [&](const Aller::Seances&) {
            // The sessions screen goes back to its list here once its state exists.
            appli.ecran = Ecran::Seances;
          },
          [&](const Aller::Programme&) {
            // The sessions screen shows the programme's page here once its state exists.
            appli.ecran = Ecran::Seances;
          },
          [&](const Aller::Seance&) {
            // The sessions screen shows the session's attendance here once its state exists.
            appli.ecran = Ecran::Seances;
          },
          [&](const Aller::Rapport&) {
            // The report screen takes the year and its first tab here once its state exists.
            appli.ecran = Ecran::Rapport;
          },
          [&](const Aller::Prescripteur&) {
            // The prescribers screen takes the prescriber here once its state exists.
            appli.ecran = Ecran::Prescripteurs;
          },
          [&](const Aller::Financeurs&) { appli.ecran = Ecran::Financeurs; },
      },
      aller.cible);
}

bool ajouter_personne_nouvelle(Appli& appli, Personne personne) {
  const auto refuser = [&](std::string_view message) {
    afficher_erreur(appli, std::string(message));
    appli.personne_nouvelle = std::move(personne);
    return false;
  };
  if (personne.date_sortie && *personne.date_sortie < personne.date_accueil) {
    return refuser("La date de sortie est antérieure à la date d'accueil.");
  }
  if (sans_espaces_autour(personne.code).empty()) return refuser("L'identifiant est vide.");
  const std::optional<uint32_t> id = identifiant_suivant(appli.dossier.personnes);
  if (!id) return refuser(MESSAGE_IDENTIFIANTS_EPUISES);

  std::string nom = nom_affiche(personne);
  personne.id = *id;
  appli.dossier.personnes.push_back(std::move(personne));
  appliquer_navigation(appli, Aller{Aller::Fiche{*id}});
  afficher_info(appli, nom + " est ajouté(e) au suivi.");
  return true;
}

// ---- Drawing ----------------------------------------------------------------------------

void carte_module_desactive(Appli& appli, Module module) {
  if (bouton_principal("Réactiver le module").clique) activer_module(appli.dossier.parametres, module, true);
  ImGui::SameLine();
  if (bouton_secondaire("Paramètres").clique) appli.ecran = Ecran::Parametres;
}

namespace {

void ecran_module_desactive(Appli& appli, Module module) {
  entete_page("module désactivé", module == Module::Prescripteurs ? "Prescripteurs" : "Financeurs");
  const Palette& p = palette();
  encadre(p.fond_accent, p.encre,
          "Ce module est désactivé dans les paramètres de ce dossier : ses écrans sont retirés, ses données sont "
          "conservées.");
  ImGui::Dummy(ImVec2(0, 12));
  carte_module_desactive(appli, module);
}

// The card of a known person, in place of the person card: when none is chosen, or the
// chosen one no longer exists, the list is shown instead.
void fiche_personne(Appli& appli, const Droits&) {
  if (appli.personne_nouvelle) return;  // the person card draws the person being created
  bool existe = false;
  if (appli.personne_choisie) {
    for (const Personne& p : appli.dossier.personnes) {
      if (p.id == *appli.personne_choisie) {
        existe = true;
        break;
      }
    }
  }
  if (!existe) appli.ecran = Ecran::Beneficiaires;
}

}  // namespace

void afficher_ecran(Appli& appli) {
  const Droits droits = calculer_droits(appli);
  if (appli.ecran == Ecran::Parametres) {
    ecran_parametres(appli);
    return;
  }
  if (!appli.dossier_ouvert) {
    if (std::optional<ActionOuverture> action = ecran_ouverture(appli)) {
      appliquer_action_ouverture(appli, std::move(*action));
    }
    return;
  }
  if (appli.ecran == Ecran::Prescripteurs && !droits.module_actif(Module::Prescripteurs)) {
    ecran_module_desactive(appli, Module::Prescripteurs);
    return;
  }
  if (appli.ecran == Ecran::Financeurs && !droits.module_actif(Module::Financeurs)) {
    ecran_module_desactive(appli, Module::Financeurs);
    return;
  }
  switch (appli.ecran) {
    case Ecran::Ouverture:
      appli.ecran = Ecran::AFaire;
      break;
    case Ecran::Fiche:
      fiche_personne(appli, droits);
      break;
    case Ecran::Bilans: {
      const ActionBilans action = ecran_bilans(appli.dossier, droits, appli.etat_bilans);
      if (const auto* aller = std::get_if<Aller>(&action.demande)) {
        appliquer_navigation(appli, *aller);
      } else if (const auto* retrait = std::get_if<ActionBilans::RetirerBilan>(&action.demande)) {
        demander_confirmation(appli, Confirmation::RetirerBilan, retrait->bilan);
      }
      break;
    }
    // The screens of the person follow-up, the sessions, the report and the two modules
    // take their place here as they are built.
    case Ecran::AFaire:
    case Ecran::Beneficiaires:
    case Ecran::Seances:
    case Ecran::Rapport:
    case Ecran::Prescripteurs:
    case Ecran::Financeurs:
    case Ecran::Parametres:
      break;
  }
}

void zone_centrale(Appli& appli) {
  const float largeur = std::min(ImGui::GetContentRegionAvail().x, 1100.f);
  {
    LimiteLargeur limite(largeur);
    afficher_ecran(appli);
  }
  ImGui::Dummy(ImVec2(0, 30));
}

std::string cle_defilement(const Appli& appli) {
  std::string cle(texte_ecran(appli.ecran));
  cle += ':';
  cle += appli.personne_choisie ? std::to_string(*appli.personne_choisie) : std::string("-");
  cle += appli.ecran == Ecran::Fiche ? ":fiche" : ":";
  cle += appli.personne_nouvelle ? ":nouvelle" : ":";
  // The sessions view (programme and date) and the report's tab join the key here once those
  // screens exist.
  return cle;
}

void zone_defilement_ecran(Appli& appli) {
  // Each screen (and each person, view or tab of it) keeps its own scroll position.
  const std::string cle = cle_defilement(appli);
  ImGui::BeginChild(cle.c_str(), ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);
  zone_centrale(appli);
  ImGui::EndChild();
}
