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

namespace {

// ---- The table: what each action does with the typings under way ---------------------------
//
// Every action first asks the fields of its typings to end them: the dossier's as Tab would, the
// keyboard staying where it is (a text that reads is taken into the dossier, one that does not
// stays in its field, marked with its error); before a reader's press, the screen's too, as a click
// elsewhere would (taken, or put back and told as not taken). Then the action goes on, or not, by
// its rule for the dossier's texts that did not read:
//
// | action                                   | a text of the dossier that does not read             |
// |------------------------------------------|------------------------------------------------------|
// | save (Ctrl+S, "Enregistrer" anywhere)    | refused and told, on its field, the focus there      |
// | a copy, an export                        | refused and told, on its field, the focus there      |
// | close (the window, "Fermer le dossier")  | asks, as for any change; cancelling leaves it typed  |
// | end of the session                       | what reads is saved, the program ends                |
// | lock (button, reader, inactivity)        | locks; the unlock says what was not kept             |
// | a reader's press on another control      | the press is dropped and told                        |

// What a text of the dossier that does not read does to the action.
enum class SiIllisible : uint8_t {
  Refuser,    // the action is not done; the user is told why, on the field
  Demander,   // the action goes on to its question (the text counts as a change)
  Abandonner, // the action goes on; the text is not kept, and the user told so when one can be
};

struct RegleAction {
  ActionDossier action;
  // Which typings end first: a press ends the screen's too, since what it presses may depend on
  // what they hold (a form's date, a sheet's count).
  SaisiesAFinir a_finir;
  SiIllisible si_illisible;
  // The beginning of the refusal's message ("Enregistrement impossible : "), for a refusal.
  const char* refus;
  // What the message asks after the reason (". Corrigez ou effacez ce texte, puis enregistrez.").
  const char* conseil;
};

constexpr RegleAction REGLES_ACTIONS[] = {
    {ActionDossier::Enregistrer, SaisiesAFinir::DuDossier, SiIllisible::Refuser, "Enregistrement impossible : ",
     ". Corrigez ou effacez ce texte, puis enregistrez."},
    {ActionDossier::EnregistrerCopie, SaisiesAFinir::DuDossier, SiIllisible::Refuser, "Enregistrement impossible : ",
     ". Corrigez ou effacez ce texte, puis enregistrez."},
    {ActionDossier::Exporter, SaisiesAFinir::DuDossier, SiIllisible::Refuser, "Export impossible : ",
     ". Corrigez ou effacez ce texte, puis exportez."},
    {ActionDossier::FermerFenetre, SaisiesAFinir::DuDossier, SiIllisible::Demander, "", ""},
    {ActionDossier::FermerDossier, SaisiesAFinir::DuDossier, SiIllisible::Demander, "", ""},
    {ActionDossier::FinSession, SaisiesAFinir::DuDossier, SiIllisible::Abandonner, "", ""},
    {ActionDossier::Verrouiller, SaisiesAFinir::DuDossier, SiIllisible::Abandonner, "", ""},
    {ActionDossier::AppuiLecteur, SaisiesAFinir::Toutes, SiIllisible::Refuser, "", ". Corrigez ou effacez ce texte d'abord."},
};

constexpr const RegleAction& regle_action(ActionDossier action) {
  for (const RegleAction& r : REGLES_ACTIONS) {
    if (r.action == action) return r;
  }
  return REGLES_ACTIONS[0];
}

}  // namespace

void demander_action_dossier(Appli& appli, Hote& hote, ActionDossier action) {
  demander_action(appli, action);
  servir_actions_en_attente(appli, hote);
}

void retenir_appuis_du_lecteur(Appli& appli) {
  std::vector<DemandeAccessible> appuis = retenir_appuis();
  if (!appuis.empty()) appli.actions_en_attente.push_back({ActionDossier::AppuiLecteur, std::move(appuis)});
}

namespace {

// Refused for a text that does not read: told in the message bar (a message that holds while the
// field shows that text), the focus to its field to put it right; a reader's presses held for the
// typings are dropped (what the reader asked besides goes on).
void refuser(Appli& appli, const RegleAction& regle, const SaisieEnCours& illisible, ActionEnAttente& attente) {
  if (regle.action == ActionDossier::AppuiLecteur) {
    ecarter_appuis(attente.appuis);
    rendre_appuis(std::move(attente.appuis));
  }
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
void servir(Appli& appli, Hote& hote, ActionEnAttente& attente) {
  const ActionDossier action = attente.action;
  const RegleAction& regle = regle_action(action);
  const std::vector<const SaisieEnCours*> illisibles = saisies_refusees();
  // What the rule makes of them: the action refused; a question asked, as for any change; or the
  // action done without them, the user told what was not kept.
  bool a_demander = false;
  std::string abandonnes;
  if (!illisibles.empty()) {
    switch (regle.si_illisible) {
      case SiIllisible::Refuser:
        refuser(appli, regle, *illisibles.front(), attente);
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
      // Every typing ended, the dossier's read: the presses held for them go on.
      rendre_appuis(std::move(attente.appuis));
      return;
  }
}

// The typings the actions waiting end first: the screen's too when one of them is a press.
SaisiesAFinir saisies_a_finir(const std::vector<ActionEnAttente>& actions) {
  for (const ActionEnAttente& a : actions) {
    if (regle_action(a.action).a_finir == SaisiesAFinir::Toutes) return SaisiesAFinir::Toutes;
  }
  return SaisiesAFinir::DuDossier;
}

}  // namespace

void servir_actions_en_attente(Appli& appli, Hote& hote) {
  if (appli.actions_en_attente.empty()) return;
  // Every action ends the typings first: the fields asked answer as they are drawn (taken, refused
  // or put back: never still to end), and the actions wait for them.
  if (fin_de_saisie_en_attente() || terminer_saisies(saisies_a_finir(appli.actions_en_attente))) {
    hote.demander_repeinte_dans(0.0);
    return;
  }
  std::vector<ActionEnAttente> actions = std::exchange(appli.actions_en_attente, {});
  for (ActionEnAttente& attente : actions) servir(appli, hote, attente);
}
