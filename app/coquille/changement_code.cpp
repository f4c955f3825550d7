#include "app/coquille/changement_code.hpp"

#include <imgui.h>

#include <string>

#include "app/kit/champ_code.hpp"
#include "app/coquille/confirmation.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/kit/theme.hpp"
#include "noyau/fichier/coffre.hpp"

namespace {

// The three labelled code fields; true when one was left with the Enter key. The field a refusal
// is about is drawn refused, with the error the message under them shows.
bool champs_codes(ChangementCode& changement) {
  bool entree = false;
  if (!debut_grille("champs-codes")) return false;
  const std::optional<std::string>& refus = changement.erreur;
  const auto ligne = [&](const char* texte, const char* id, TexteSecret& code, bool refuse) {
    ligne_grille(texte);
    if (refuse) refuser_champ_suivant(*refus);
    if (champ_code(id, code, 240.f, 30.f).entree) entree = true;
  };
  ligne("Code actuel", "##code-actuel", changement.code_actuel, refus == MESSAGE_ANCIEN_CODE_INCORRECT);
  ligne("Nouveau code", "##nouveau-code", changement.nouveau_code,
        refus == MESSAGE_NOUVEAU_CODE_IDENTIQUE ||
            (refus && *refus == afficher_erreur_coffre({ErreurCoffre::CodeTropCourt})));
  ligne("Nouveau code, une seconde fois", "##confirmation-code", changement.confirmation_code,
        refus == MESSAGE_CODES_DIFFERENTS);
  ImGui::EndTable();
  return entree;
}

void boutons_changer_code(ReponseChangementCode& reponse) {
  if (bouton_principal("Changer le code").clique) reponse.soumis = true;
  ImGui::SameLine();
  ImGui::PushFont(police(StyleTexte::Bouton));
  if (bouton("Annuler")) reponse.annule = true;
  ImGui::PopFont();
  // Escape answers as "Annuler"; Enter in a field already submits (above).
  if (!reponse.soumis && echap_modale()) reponse.annule = true;
}

}  // namespace

ReponseChangementCode dialogue_changer_code(ChangementCode& changement) {
  ReponseChangementCode reponse;
  titre_section("Changer le code de la structure");
  texte_colore("Le dossier et ses sauvegardes sont rechiffrés avec le nouveau code : l'ancien ne les ouvrira plus.",
               palette().encre);
  espace(8);
  if (champs_codes(changement)) reponse.soumis = true;
  if (changement.erreur) message_refus(*changement.erreur);
  texte_discret(
      "Au moins 8 caractères. Les copies faites hors de l'application (copies enregistrées, Drive, Time Machine) "
      "s'ouvriront encore avec l'ancien code.");
  espace(8);
  boutons_changer_code(reponse);
  return reponse;
}

void fenetre_changement_code(Appli& appli) {
  if (!appli.changement_code) return;
  ReponseChangementCode reponse;
  {
    FenetreModale fenetre("##changement-code", 460.f, "Changer le code de la structure");
    reponse = dialogue_changer_code(*appli.changement_code);
  }
  if (reponse.annule) {
    appli.changement_code.reset();  // its three codes are wiped as they go
    effacer_saisie_boite_a_outils();
  } else if (reponse.soumis) {
    changer_code(appli);
    effacer_saisie_boite_a_outils();
    // Refused: the focus to the field at fault, when the refusal is about one.
    if (appli.changement_code && appli.changement_code->erreur) focaliser_champ_refuse();
  }
}
