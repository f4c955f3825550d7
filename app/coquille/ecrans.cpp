#include "app/coquille/ecrans.hpp"

#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/coquille/confirmation.hpp"
#include "app/operations/courriers.hpp"
#include "app/operations/documents.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/operations/feuilles.hpp"
#include "app/operations/modele_excel.hpp"
#include "app/operations/reprise.hpp"
#include "app/operations/restauration.hpp"
#include "app/operations/sauvegardes.hpp"
#include "app/ecrans/beneficiaires.hpp"
#include "app/ecrans/bilans.hpp"
#include "app/ecrans/fiche.hpp"
#include "app/ecrans/financeurs.hpp"
#include "app/ecrans/ouverture.hpp"
#include "app/ecrans/parametres.hpp"
#include "app/ecrans/prescripteurs.hpp"
#include "app/ecrans/rapport.hpp"
#include "app/ecrans/seances.hpp"
#include "app/ecrans/suivi.hpp"
#include "app/kit/champ_code.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/identifiants.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/fiche.hpp"
#include "noyau/texte/unicode.hpp"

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

Ecran ecran_vise(const Aller& aller) {
  return std::visit(
      Visiteur{
          [](const Aller::Beneficiaires&) { return Ecran::Beneficiaires; },
          [](const Aller::NouvellePersonne&) { return Ecran::Fiche; },
          [](const Aller::Fiche&) { return Ecran::Fiche; },
          [](const Aller::BilansPersonne&) { return Ecran::Bilans; },
          [](const Aller::NouveauBilan&) { return Ecran::Bilans; },
          [](const Aller::Seances&) { return Ecran::Seances; },
          [](const Aller::Programme&) { return Ecran::Seances; },
          [](const Aller::Seance&) { return Ecran::Seances; },
          [](const Aller::Rapport&) { return Ecran::Rapport; },
          [](const Aller::Prescripteur&) { return Ecran::Prescripteurs; },
          [](const Aller::Financeurs&) { return Ecran::Financeurs; },
      },
      aller.cible);
}

void appliquer_navigation(Appli& appli, const Aller& aller) {
  if (!ecran_disponible(ecran_vise(aller))) return;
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
            // The new screen opens on the form, ready to fill.
            focaliser_zone(ZONE_FORMULAIRE_BILAN);
          },
          [&](const Aller::Seances&) {
            montrer_liste_programmes(appli.etat_seances);
            appli.ecran = Ecran::Seances;
          },
          [&](const Aller::Programme& p) {
            ouvrir_page_programme(appli.etat_seances, p.programme, appli.aujourdhui);
            appli.ecran = Ecran::Seances;
          },
          [&](const Aller::Seance& s) {
            montrer_seance(appli.etat_seances, s.programme, s.date);
            appli.ecran = Ecran::Seances;
          },
          [&](const Aller::Rapport& r) {
            // The unfolded rows stay as they were.
            appli.etat_rapport.annee = r.annee;
            appli.etat_rapport.onglet = OngletRapport::Rapport;
            appli.ecran = Ecran::Rapport;
          },
          [&](const Aller::Prescripteur& p) {
            appli.etat_prescripteurs.montrer(p.prescripteur);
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
    // The card draws the field at fault refused: the focus goes there.
    focaliser_champ_refuse();
    return false;
  };
  if (const std::optional<std::string_view> message = refus_nouvelle_personne(personne)) {
    refuser(*message);
    // It goes with the form, or once its fault is put right.
    appli.avis->refus_nouvelle_personne = true;
    return false;
  }
  // One more than the largest id; at the top of the range it would wrap to 0 and collide.
  const Resultat<uint32_t> id = numero_suivant(appli.dossier.personnes, MESSAGE_IDENTIFIANTS_EPUISES);
  if (!id.ok()) return refuser(id.erreur());

  std::string nom = nom_affiche(personne);
  personne.id = id.valeur();
  appli.dossier.personnes.push_back(std::move(personne));
  appliquer_navigation(appli, Aller{Aller::Fiche{id.valeur()}});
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
  // 12 points between the notice and the buttons (the toolkit's spacing after the notice
  // included).
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.f, 12.f - ImGui::GetStyle().ItemSpacing.y));
  carte_module_desactive(appli, module);
}

// The person card. An existing person is drawn from a working copy, written back over the
// stored person as soon as it differs (before the request is carried out, so that an edit and
// a deletion request of the same frame both count); a person being created is taken out of
// `personne_nouvelle` for the frame and put back unless it was added or left.
void fiche_personne(Appli& appli, const Droits& droits) {
  if (appli.personne_nouvelle) {
    Personne nouvelle = std::move(*appli.personne_nouvelle);
    appli.personne_nouvelle.reset();
    const std::optional<ActionFiche> action =
        ecran_beneficiaires(appli.dossier, nouvelle, droits, appli.etat_fiche, true);
    if (action) {
      const Aller* aller = std::get_if<Aller>(&action->requete);
      // Leaving drops the person being created; a request for a screen not built yet goes
      // nowhere, so what was typed stays.
      if (aller && ecran_disponible(ecran_vise(*aller))) {
        appliquer_navigation(appli, *aller);
        return;
      }
      if (std::holds_alternative<ActionFiche::AjouterPersonne>(action->requete)) {
        ajouter_personne_nouvelle(appli, std::move(nouvelle));
        return;
      }
    }
    appli.personne_nouvelle = std::move(nouvelle);
    return;
  }

  const auto stockee = [&]() -> Personne* {
    if (!appli.personne_choisie) return nullptr;
    for (Personne& p : appli.dossier.personnes) {
      if (p.id == *appli.personne_choisie) return &p;
    }
    return nullptr;
  };
  const Personne* avant = stockee();
  if (!avant) {
    appli.ecran = Ecran::Beneficiaires;
    return;
  }
  Personne copie = *avant;
  std::optional<ActionFiche> action = ecran_beneficiaires(appli.dossier, copie, droits, appli.etat_fiche, false);
  // The blocks may have changed the dossier's lists: the stored person is looked up again.
  for (Personne& p : appli.dossier.personnes) {
    if (p.id == copie.id) {
      if (!egalite_personne(p, copie)) p = std::move(copie);
      break;
    }
  }
  if (!action) return;
  std::visit(
      [&](auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, Aller>) {
          appliquer_navigation(appli, r);
        } else if constexpr (std::is_same_v<R, ActionFiche::SupprimerPersonne>) {
          demander_confirmation(appli, Confirmation::SupprimerPersonne, r.personne);
        } else if constexpr (std::is_same_v<R, ActionFiche::Info>) {
          afficher_info(appli, r.texte, r.constat);
        } else if constexpr (std::is_same_v<R, ActionFiche::Erreur>) {
          afficher_erreur(appli, r.texte);
        } else if constexpr (std::is_same_v<R, DemandeCourrier>) {
          enregistrer_courrier_prescripteur(appli, std::move(r));
        }
        // "Ajouter au suivi" means nothing for an existing person.
      },
      action->requete);
}

// The sessions screen and its request.
void seances(Appli& appli, const Droits& droits) {
  const std::optional<ActionSeances> action = ecran_seances(appli.dossier, droits, appli.etat_seances);
  if (!action) return;
  std::visit(
      Visiteur{
          [&](const Aller& aller) { appliquer_navigation(appli, aller); },
          [&](const ActionSeances::SupprimerProgramme& s) {
            demander_confirmation(appli, Confirmation::SupprimerProgramme, s.programme);
          },
          [&](const ActionSeances::SupprimerSeance& s) {
            demander_confirmation(appli, Confirmation::SupprimerSeance, s.seance);
          },
          [&](const ActionSeances::Info& i) { afficher_info(appli, i.texte, i.constat); },
          [&](const ActionSeances::Erreur& e) {
            afficher_erreur(appli, e.texte);
            appli.avis->champ_refuse = e.champ;
            // (It holds while the field shows the text refused.)
            if (e.champ != 0) appli.avis->texte_refuse = texte_du_champ(e.champ).value_or(std::string());
          },
          [&](const ActionSeances::PreparerFeuille& f) { enregistrer_feuille_emargement(appli, f.programme, f.demande); },
      },
      action->requete);
}

// The funders screen and its request.
void financeurs(Appli& appli, const Droits& droits) {
  const ActionFinanceurs action = ecran_financeurs(appli.dossier, droits, appli.etat_financeurs);
  std::visit(Visiteur{
                 [](const ActionFinanceurs::Rien&) {},
                 [&](const Aller& aller) { appliquer_navigation(appli, aller); },
                 [&](const ActionFinanceurs::CompteRendu& c) { enregistrer_compte_rendu_subvention(appli, c.subvention); },
                 [&](const ActionFinanceurs::Erreur& e) { afficher_erreur(appli, e.texte); },
             },
             action.requete);
}

// The report screen and its request: the savers run now, between two frames.
void rapport(Appli& appli, const Droits& droits) {
  std::optional<ActionRapport> action = ecran_rapport(appli.dossier, droits, appli.etat_rapport);
  if (!action) return;
  std::visit(Visiteur{
                 [&](const Aller& aller) { appliquer_navigation(appli, aller); },
                 [&](const ActionRapport::PreparerRapport& p) { enregistrer_rapport_activite(appli, p.entete, p.annee); },
                 [&](const ActionRapport::ExporterSynthese& e) { enregistrer_synthese_csv(appli, e.annee); },
             },
             action->requete);
}

// The prescribers screen and its request.
void prescripteurs(Appli& appli, const Droits& droits) {
  ActionPrescripteurs action = ecran_prescripteurs(appli.dossier, appli.etat_prescripteurs, droits);
  std::visit(Visiteur{
                 [](const ActionPrescripteurs::Rien&) {},
                 [&](const Aller& aller) { appliquer_navigation(appli, aller); },
                 [&](ActionPrescripteurs::LettrePresentation& l) {
                   enregistrer_lettre_presentation(appli, std::move(l.prescripteurs), std::move(l.signataire));
                 },
                 [&](const ActionPrescripteurs::Erreur& e) { afficher_erreur(appli, e.texte); },
             },
             action.requete);
}

}  // namespace

void appliquer_action_ouverture(Appli& appli, ActionOuverture action) {
  // A request that carries a code took it out of its field: the toolkit's own copy of the text
  // being typed is wiped too, whatever the operation makes of the code.
  if (porte_un_code(action)) effacer_saisie_boite_a_outils();
  std::visit(
      [&](auto& d) {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, ActionOuverture::Ouvrir>) {
          ouvrir_dossier(appli, std::move(d.chemin), std::move(d.code));
        } else if constexpr (std::is_same_v<D, ActionOuverture::ChoisirFichier>) {
          dialogue_ouvrir_dossier(appli);
        } else if constexpr (std::is_same_v<D, ActionOuverture::CreerDossier>) {
          creer_dossier(appli, std::move(d.nom), std::move(d.code));
        } else if constexpr (std::is_same_v<D, ActionOuverture::ChoisirSauvegardeWeb>) {
          choisir_sauvegarde_web(appli);
        } else if constexpr (std::is_same_v<D, ActionOuverture::ReprendreWeb>) {
          creer_dossier_repris_web(appli, std::move(d.nom), std::move(d.code));
        } else if constexpr (std::is_same_v<D, ActionOuverture::ChoisirSauvegardeAilleurs>) {
          dialogue_choisir_sauvegarde(appli);
        } else if constexpr (std::is_same_v<D, ActionOuverture::Restaurer>) {
          restaurer_sauvegarde(appli, std::move(d.chemin), d.ailleurs, std::move(d.code));
        } else if constexpr (std::is_same_v<D, ActionOuverture::ChoisirClasseur>) {
          choisir_classeur_a_reprendre(appli);
        } else if constexpr (std::is_same_v<D, ActionOuverture::ModeleExcel>) {
          enregistrer_modele_excel(appli);
        } else if constexpr (std::is_same_v<D, ActionOuverture::EcrireSupport>) {
          ecrire_support_reprise(appli);
        } else if constexpr (std::is_same_v<D, ActionOuverture::ReprendreExcel>) {
          creer_dossier_repris_excel(appli, std::move(d.nom), std::move(d.code));
        }
      },
      action.demande);
}

namespace {

// What a dialog's choice brought up on the opening screen: the focus goes there.
void focaliser_apres_choix(const Appli& appli, const std::optional<std::filesystem::path>& recent,
                           const std::optional<std::filesystem::path>& sauvegarde, bool web, bool excel) {
  const EtatOuverture& o = appli.ouverture;
  const std::optional<std::filesystem::path> choisie =
      o.sauvegarde_choisie ? std::optional<std::filesystem::path>(o.sauvegarde_choisie->chemin) : std::nullopt;
  if (o.reprise_excel && !excel) {
    focaliser_zone(ZONE_REPRISE_EXCEL);
  } else if (o.reprise_web && !web) {
    focaliser_zone(ZONE_REPRISE_WEB);
  } else if (choisie && choisie != sauvegarde) {
    focaliser_zone(ZONE_CODE_SAUVEGARDE);
  } else if (appli.dernier_chemin && appli.dernier_chemin != recent) {
    focaliser_zone(ZONE_CODE_OUVERTURE);
  }
}

// A code refused by the work just done: the focus back in its field, drawn refused with the
// error (as a form refused puts it on its field), whatever had it (the button pressed).
void focaliser_code_refuse(const Appli& appli, TravailOuverture travail) {
  if (appli.dossier_ouvert) return;
  const EtatOuverture& o = appli.ouverture;
  if (travail == TravailOuverture::Ouvrir && o.erreur_ouverture == MESSAGE_CODE_INCORRECT) {
    focaliser_zone(ZONE_CODE_OUVERTURE);
  } else if (travail == TravailOuverture::Restaurer && o.erreur_restauration == MESSAGE_CODE_INCORRECT) {
    focaliser_zone(ZONE_CODE_SAUVEGARDE);
  }
}

}  // namespace

void demander_action_ouverture(Appli& appli, ActionOuverture action) {
  if (appli.travail_code) return;  // one work on a code at a time: a second click is ignored
  const std::optional<TravailOuverture> travail = travail_de(action);
  if (!travail) {
    const EtatOuverture& o = appli.ouverture;
    const std::optional<std::filesystem::path> recent = appli.dernier_chemin;
    const std::optional<std::filesystem::path> sauvegarde =
        o.sauvegarde_choisie ? std::optional<std::filesystem::path>(o.sauvegarde_choisie->chemin) : std::nullopt;
    const bool web = o.reprise_web.has_value();
    const bool excel = o.reprise_excel.has_value();
    appliquer_action_ouverture(appli, std::move(action));
    if (!appli.dossier_ouvert) focaliser_apres_choix(appli, recent, sauvegarde, web, excel);
    return;
  }
  // The code left its field: the toolkit's copy of the text typed goes now.
  effacer_saisie_boite_a_outils();
  appli.ouverture.travail = travail;
  auto demande = std::make_shared<ActionOuverture>(std::move(action));
  differer_travail_code(appli, [demande, travail = *travail](Appli& a) {
    appliquer_action_ouverture(a, std::move(*demande));
    a.ouverture.travail.reset();
    focaliser_code_refuse(a, travail);
  });
}

void afficher_ecran(Appli& appli) {
  const Droits droits = calculer_droits(appli);
  if (appli.ecran == Ecran::Parametres) {
    std::optional<SauvegardesDossier> sauvegardes;
    if (appli.dossier_ouvert && appli.chemin_dossier) {
      sauvegardes = SauvegardesDossier{dossier_sauvegardes_par_defaut(*appli.chemin_dossier),
                                       lister_sauvegardes(appli, *appli.chemin_dossier)};
    }
    ecran_parametres(appli, sauvegardes);
    return;
  }
  if (!appli.dossier_ouvert) {
    std::vector<SauvegardeTrouvee> sauvegardes;
    if (const auto reference = dossier_de_reference(appli)) sauvegardes = lister_sauvegardes(appli, *reference);
    if (std::optional<ActionOuverture> action = ecran_ouverture(appli, sauvegardes)) {
      demander_action_ouverture(appli, std::move(*action));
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
    case Ecran::AFaire:
      if (const std::optional<Aller> aller = ecran_suivi(appli.dossier, droits, appli.etat_a_faire)) {
        appliquer_navigation(appli, *aller);
      }
      break;
    case Ecran::Beneficiaires:
      if (const std::optional<Aller> aller = liste_beneficiaires(appli.dossier, droits, appli.recherche_beneficiaires,
                                                                 appli.filtre_beneficiaires)) {
        appliquer_navigation(appli, *aller);
      }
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
    case Ecran::Seances:
      seances(appli, droits);
      break;
    case Ecran::Rapport:
      rapport(appli, droits);
      break;
    case Ecran::Prescripteurs:
      prescripteurs(appli, droits);
      break;
    case Ecran::Financeurs:
      financeurs(appli, droits);
      break;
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

std::string identite_ecran(const Appli& appli) {
  std::string cle = cle_defilement(appli);
  if (appli.ecran == Ecran::Rapport) cle.erase(cle.rfind(":onglet"));
  return cle;
}

std::string cle_defilement(const Appli& appli) {
  std::string cle(texte_ecran(appli.ecran));
  cle += ':';
  // The persons' list is the same screen whichever card was opened from it: it comes back where
  // it was left, the row of the person opened in view.
  const bool liste = appli.ecran == Ecran::Beneficiaires;
  cle += appli.personne_choisie && !liste ? std::to_string(*appli.personne_choisie) : std::string("-");
  cle += appli.ecran == Ecran::Fiche ? ":fiche" : ":";
  cle += appli.personne_nouvelle ? ":nouvelle" : ":";
  if (appli.ecran == Ecran::Seances) {
    // Each view of each programme and date keeps its own position.
    const VueSeances& vue = appli.etat_seances.vue;
    cle += ":vue" + std::to_string(vue.vue.index());
    if (const std::optional<uint32_t> programme = vue.programme()) cle += ':' + std::to_string(*programme);
    if (const auto* s = std::get_if<VueSeances::Seance>(&vue.vue)) {
      cle += ':' + std::to_string(s->date.jours_depuis_epoque());
    }
  }
  // A prescriber's page is a page of its own, as a person's card is: it opens at its top, its
  // first control taking the focus.
  if (appli.ecran == Ecran::Prescripteurs && appli.etat_prescripteurs.selection) {
    cle += ":prescripteur" + std::to_string(*appli.etat_prescripteurs.selection);
  }
  // Each tab of the report keeps its own position.
  if (appli.ecran == Ecran::Rapport) cle += ":onglet" + std::to_string(static_cast<int>(appli.etat_rapport.onglet));
  return cle;
}

void zone_defilement_ecran(Appli& appli) {
  // Each screen (and each person, view or tab of it) keeps its own scroll position.
  const std::string cle = cle_defilement(appli);
  ImGui::BeginChild(cle.c_str(), ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);
  // A new screen (another screen, person, programme, view or date; not another tab of the same
  // screen, whose tab keeps the focus) takes the keyboard's focus on its first control; a form
  // filled from nothing (the opening screen, a new person) on its first field, ready to type in.
  zone_ecran(identite_ecran(appli), appli.ecran == Ecran::Ouverture || (appli.ecran == Ecran::Fiche && appli.personne_nouvelle));
  zone_centrale(appli);
  ImGui::EndChild();
}
