/*
 * Draws the takeover card from the opening screen's state, in one of two forms: an invitation to
 * choose a backup while none is loaded, or the backup's summary, its warnings and the creation
 * grid. The choice or the validated creation leaves through `demande`. The loaded backup lives in
 * `etat.reprise_web` between frames, so giving it up simply means not putting it back there.
 */
#include "app/ecrans/reprise_web.hpp"

#include <utility>

#include "app/appli.hpp"
#include "app/ecrans/ouverture.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/modele/modele.hpp"

namespace {

// A refusal, told to readers as it shows.
void erreur(const std::optional<std::string>& message) {
  if (!message) return;
  espace(4);
  message_refus(*message);
}

// The card's body with a backup loaded; true when the user gave the backup up.
bool avec_sauvegarde(EtatOuverture& etat, const RepriseWeb& reprise, std::optional<ActionOuverture>& demande) {
  texte_colore(reprise.fichier, palette().encre, police(Famille::Gras, 16.f));
  texte_colore("À reprendre : " + resume_dossier(reprise.dossier) + ".", palette().encre);
  const std::vector<std::string>& avertissements = reprise.avertissements;
  if (avertissements.empty()) {
    texte_discret("Aucune valeur laissée de côté.");
  } else if (section_repliable("web-avertissements", titre_avertissements_web(avertissements.size()), false)) {
    liste_limitee(avertissements);
  }
  espace(8);
  // Enter is remembered rather than acted on here, because the buttons drawn further down must be
  // read first: giving up takes precedence.
  const bool entree = grille_creation(etat, "reprise");
  espace(4);
  consigne_code();
  texte_discret("Une fois le dossier créé et vérifié, supprimez le fichier de sauvegarde : il n'est pas chiffré.");
  erreur(etat.erreur_creation);
  espace(8);
  const BoutonsReprise boutons = boutons_reprise_web();
  travail_en_cours(etat, TravailOuverture::Creer);
  // Clearing the refusal keeps it from showing again under the next backup chosen.
  if (boutons.abandonner) {
    // A creation asked in the same frame is ignored.
    etat.erreur_creation.reset();
    return true;
  }
  if (boutons.creer || entree) {
    // When validation yields nothing, `demande` is left as it was and the backup stays loaded for
    // another try.
    if (auto valide = valider_creation(etat)) {
      demande = ActionOuverture{ActionOuverture::ReprendreWeb{std::move(valide->first), std::move(valide->second)}};
    }
  }
  return false;
}

}  // namespace

std::string titre_avertissements_web(std::size_t nombre) {
  return std::to_string(nombre) + " valeur(s) laissée(s) de côté";
}

BoutonsReprise boutons_reprise_web() { return boutons_reprise(true); }

void panneau_reprise_web(EtatOuverture& etat, std::optional<ActionOuverture>& demande) {
  carte("Reprendre les données de la version en ligne",
        "Pour une structure pilote : un nouveau dossier chiffré reprend personnes, bilans, programmes, inscriptions, "
        "séances, orientations et réglages du parcours, sans ressaisie.",
        [&] {
          // Taken out of the state while the card is drawn, put back unless given up.
          std::optional<RepriseWeb> reprise = std::exchange(etat.reprise_web, std::nullopt);
          if (!reprise) {
            texte_colore(
                "Dans la version en ligne de Dozar Kavel, enregistrez une sauvegarde (fichier .json), puis "
                "choisissez-la ici.",
                palette().encre);
            espace(6);
            if (bouton_secondaire("Choisir la sauvegarde…").clique) {
              demande = ActionOuverture{ActionOuverture::ChoisirSauvegardeWeb{}};
            }
            erreur(etat.erreur_reprise_web);
            return;
          }
          ZoneClavier zone(ZONE_REPRISE_WEB);
          // The body reads the backup by reference, so the move back must wait until it has
          // returned. On true the local copy dies with this lambda, and the next frame draws the
          // invitation.
          if (!avec_sauvegarde(etat, *reprise, demande)) etat.reprise_web = std::move(reprise);
        });
}
