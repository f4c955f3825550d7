#include "app/coquille/actions.hpp"

#include <imgui.h>

#include <utility>
#include <vector>

#include "app/coquille/confirmation.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/coquille/verrou.hpp"
#include "app/kit/accessible.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/saisie.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/operations/export_excel.hpp"

void demander_action_dossier(Appli& appli, Hote& hote, ActionDossier action) {
  demander_action(appli, action);
  servir_actions_en_attente(appli, hote);
}

namespace {

// Refused for a text that does not read: told in the message bar (a message that holds while the
// field shows that text), the focus to its field to put it right; a reader's presses held for the
// typings are dropped.
void refuser(Appli& appli, const RegleAction& regle, const SaisieEnCours& illisible) {
  if (regle.action == ActionDossier::AppuiLecteur) decider_appuis_retenus(false);
  RefusDeSaisie refus = refus_de_saisie(illisible, regle.refus, regle.conseil);
  afficher_erreur(appli, std::move(refus.message));
  appli.avis->champ_refuse = refus.champ;
  appli.avis->texte_refuse = std::move(refus.texte);
  // (The field typed in keeps the focus: nothing moves.)
  if (ImGui::GetCurrentContext() != nullptr && ImGui::GetFocusID() != illisible.id) focaliser_controle(illisible.id);
  // The question whose "Enregistrer" was refused goes: its field is what to put right.
  if (regle.action == ActionDossier::Enregistrer && std::exchange(appli.question_enregistre, false))
    appli.confirmation.reset();
}

// The texts that did not read, dropped by an action that goes on without them: what the user is
// told of them (the lock tells it at the unlock); none when every text read.
std::string textes_abandonnes(const std::vector<const SaisieEnCours*>& illisibles) {
  std::vector<SaisieRejetee> notes;
  for (const SaisieEnCours* s : illisibles) notes.push_back(SaisieRejetee{s->champ, s->texte, s->forme, s->raison});
  std::string texte = message_saisies_rejetees(notes);
  for (SaisieRejetee& n : notes) std::fill(n.texte.begin(), n.texte.end(), '\0');
  return texte;
}

// The action, by its rule for the texts that did not read as the typings ended.
void servir(Appli& appli, Hote& hote, ActionDossier action) {
  const RegleAction& regle = regle_action(action);
  const std::vector<const SaisieEnCours*> illisibles = saisies_refusees(regle.donnees_seules);
  // What the rule makes of them: the action refused; a question asked, as for any change; or the
  // action done without them, the user told what was not kept.
  bool a_demander = false;
  std::string abandonnes;
  if (!illisibles.empty()) {
    switch (regle.si_illisible) {
      case SiIllisible::Refuser:
        refuser(appli, regle, *illisibles.front());
        return;
      case SiIllisible::Demander:
        a_demander = true;
        break;
      case SiIllisible::Abandonner:
        abandonnes = textes_abandonnes(illisibles);
        break;
    }
  }
  const bool ouvert = appli.dossier_ouvert && !appli.verrouille;
  switch (action) {
    case ActionDossier::Enregistrer:
    case ActionDossier::EnregistrerCopie: {
      const bool question = std::exchange(appli.question_enregistre, false) && action == ActionDossier::Enregistrer;
      if (!ouvert || !appli.cle_dossier) return;
      // The close's question answered "Enregistrer": saved, it closes; a save that failed leaves
      // it open, its error in the message bar.
      if (enregistrer_dossier(appli, action == ActionDossier::EnregistrerCopie) && question &&
          repondre_confirmation(appli, ReponseConfirmation::Confirmee))
        hote.demander_fermeture();
      return;
    }
    case ActionDossier::Exporter:
      if (ouvert) exporter_vers_excel(appli);
      return;
    case ActionDossier::FermerFenetre:
      // Locked, the close is answered without a question (`traiter_fermeture_verrouille`).
      if (appli.verrouille || appli.quitter_confirme || !(a_des_modifications(appli) || a_demander)) {
        hote.demander_fermeture();
      } else {
        hote.restaurer_et_focaliser();
        appli.confirmation = Confirmation::Quitter;
      }
      return;
    case ActionDossier::FermerDossier:
      if (!ouvert) return;
      if (a_des_modifications(appli) || a_demander)
        appli.confirmation = Confirmation::FermerDossier;
      else
        fermer_dossier(appli);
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
      if (ouvert && appli.cle_dossier) verrouiller(appli, std::move(abandonnes));
      return;
    case ActionDossier::AppuiLecteur:
      // Every typing ended and read: the presses held for them go on.
      decider_appuis_retenus(true);
      return;
  }
}

// Whether the actions waiting end only the typings of the dossier's data: a reader's press ends
// every one, since what it presses may depend on the view.
bool donnees_seules(const std::vector<ActionDossier>& actions) {
  for (const ActionDossier a : actions) {
    if (!regle_action(a).donnees_seules) return false;
  }
  return true;
}

}  // namespace

void servir_actions_en_attente(Appli& appli, Hote& hote) {
  if (appli.actions_en_attente.empty()) return;
  // Every action ends the typings first: the fields asked answer as they are drawn, and the actions
  // wait for them. Asked once for the actions waiting (a text its screen did not keep stays as it
  // is, and is not asked again); again only for a wider end (a reader's press ends every typing).
  const bool donnees = donnees_seules(appli.actions_en_attente);
  const bool a_demander = !appli.fin_des_saisies || (*appli.fin_des_saisies && !donnees);
  if (fin_de_saisie_en_attente() || (a_demander && terminer_saisies(donnees))) {
    appli.fin_des_saisies = donnees;
    hote.demander_repeinte_dans(0.0);
    return;
  }
  appli.fin_des_saisies.reset();
  const std::vector<ActionDossier> actions = std::exchange(appli.actions_en_attente, {});
  for (const ActionDossier action : actions) servir(appli, hote, action);
}
