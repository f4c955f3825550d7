#include "app/coquille/actions.hpp"

#include <imgui.h>

#include <utility>
#include <vector>

#include "app/coquille/fenetre.hpp"
#include "app/coquille/verrou.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/saisie.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/operations/export_excel.hpp"

void demander_action_dossier(Appli& appli, Hote& hote, ActionDossier action) {
  demander_action(appli, action);
  servir_actions_en_attente(appli, hote);
}

bool refuser_pour_saisie(Appli& appli, ActionDossier action) {
  const RegleAction& regle = regle_action(action);
  const SaisieEnCours* refusee = saisie_refusee();
  if (regle.si_illisible != SiIllisible::Refuser || refusee == nullptr) return false;
  RefusDeSaisie refus = refus_de_saisie(*refusee, regle.refus, regle.conseil);
  afficher_erreur(appli, std::move(refus.message));
  appli.avis->champ_refuse = refus.champ;
  // The focus to the field, to put it right (the field typed in keeps it: nothing moves).
  if (ImGui::GetCurrentContext() != nullptr && ImGui::GetFocusID() != refus.champ) focaliser_controle(refus.champ);
  return true;
}

namespace {

void servir(Appli& appli, Hote& hote, ActionDossier action) {
  if (refuser_pour_saisie(appli, action)) return;
  switch (action) {
    case ActionDossier::Enregistrer:
    case ActionDossier::EnregistrerCopie:
      if (appli.dossier_ouvert && appli.cle_dossier && !appli.verrouille)
        (void)enregistrer_dossier(appli, action == ActionDossier::EnregistrerCopie);
      return;
    case ActionDossier::Exporter:
      if (appli.dossier_ouvert && !appli.verrouille) exporter_vers_excel(appli);
      return;
    case ActionDossier::FermerFenetre:
      // Locked, the close is answered without a question (`traiter_fermeture_verrouille`).
      if (appli.verrouille || appli.quitter_confirme || !modifications_ou_saisie(appli)) {
        hote.demander_fermeture();
      } else {
        hote.restaurer_et_focaliser();
        appli.confirmation = Confirmation::Quitter;
      }
      return;
    case ActionDossier::FermerDossier:
      if (appli.dossier_ouvert && !appli.verrouille) fermer_dossier(appli);
      return;
    case ActionDossier::FinSession:
      // Nobody is there to answer: what reads is saved (a text that did not read is not kept) and
      // the window closes. A failed save brings the quit confirmation (or, locked, a new silent
      // attempt) at the next frame.
      if (!appli.quitter_confirme) {
        if (!a_des_modifications(appli))
          appli.quitter_confirme = true;
        else if (enregistrer_dossier(appli, false))
          appli.quitter_confirme = true;
      }
      hote.demander_fermeture();
      return;
    case ActionDossier::Verrouiller:
      if (appli.dossier_ouvert && appli.cle_dossier && !appli.verrouille) verrouiller(appli);
      return;
    case ActionDossier::AppuiLecteur:
      return;  // the kit's (app/kit/accessible.cpp)
  }
}

}  // namespace

void servir_actions_en_attente(Appli& appli, Hote& hote) {
  if (appli.actions_en_attente.empty()) return;
  // Every action ends the typings of the dossier's data first: the fields asked answer as they are
  // drawn, and the actions wait for them.
  if (fin_de_saisie_en_attente() || terminer_saisies(true)) {
    hote.demander_repeinte_dans(0.0);
    return;
  }
  const std::vector<ActionDossier> actions = std::exchange(appli.actions_en_attente, {});
  for (const ActionDossier action : actions) servir(appli, hote, action);
}
