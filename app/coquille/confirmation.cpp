#include "app/coquille/confirmation.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "app/operations/dossier_fichier.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/programmes.hpp"
#include "noyau/suivi/suppressions.hpp"

namespace {

template <class T>
const T* trouver(const std::vector<T>& liste, uint32_t id) {
  for (const T& x : liste) {
    if (x.id == id) return &x;
  }
  return nullptr;
}

std::string nom_personne(const Appli& appli, uint32_t id) {
  const Personne* p = trouver(appli.dossier.personnes, id);
  return p ? nom_affiche(*p) : std::string();
}

std::string nom_programme(const Appli& appli, uint32_t id) {
  const Programme* p = trouver(appli.dossier.programmes, id);
  return p ? p->nom : std::string();
}

}  // namespace

TextesConfirmation textes_confirmation(const Appli& appli, Confirmation confirmation) {
  const uint32_t cible = appli.cible_confirmation;
  switch (confirmation) {
    case Confirmation::Quitter:
      return {"Quitter sans enregistrer ?", "Le dossier a des modifications non enregistrées.", "Enregistrer",
              "Quitter sans enregistrer"};
    case Confirmation::FermerDossier:
      return {"Fermer sans enregistrer ?", "Le dossier a des modifications non enregistrées.", "Enregistrer",
              "Fermer sans enregistrer"};
    case Confirmation::SupprimerPersonne:
      return {"Supprimer cette personne ?",
              nom_personne(appli, cible) +
                  " et toutes ses données (bilans, inscriptions, présences, orientations et prescriptions) seront "
                  "retirées du suivi. Le fichier n'est modifié qu'à l'enregistrement.",
              "Supprimer", std::nullopt};
    case Confirmation::RetirerBilan:
      return {"Retirer ce bilan ?", "Ses mesures seront retirées du suivi.", "Retirer le bilan", std::nullopt};
    case Confirmation::SupprimerProgramme:
      return {"Supprimer ce programme ?",
              "« " + nom_programme(appli, cible) +
                  " », ses inscriptions et ses séances émargées seront retirés du suivi : l'assiduité des personnes "
                  "inscrites ne les comptera plus. Pour garder l'historique, archivez plutôt le programme.",
              "Supprimer", std::nullopt};
    case Confirmation::SupprimerSeance: {
      const Seance* s = trouver(appli.dossier.seances, cible);
      return {"Supprimer cette séance ?",
              "La séance du " + (s ? format_date(s->date) : std::string()) + " et ses présences seront retirées du suivi.",
              "Supprimer la séance", std::nullopt};
    }
  }
  return {};
}

void demander_confirmation(Appli& appli, Confirmation confirmation, uint32_t cible) {
  appli.confirmation = confirmation;
  appli.cible_confirmation = cible;
}

void oublier_personne(Appli& appli, uint32_t personne) {
  appli.personne_choisie.reset();
  oublier_personne_bilans(appli.etat_bilans, personne);
  oublier_personne_seances(appli.etat_seances, personne);
  if (appli.etat_fiche.personne == personne) appli.etat_fiche = EtatFiche::au_depart(appli.aujourdhui);
}

bool repondre_confirmation(Appli& appli, ReponseConfirmation reponse) {
  if (!appli.confirmation || reponse == ReponseConfirmation::Aucune) return false;
  const Confirmation confirmation = *appli.confirmation;
  const uint32_t cible = appli.cible_confirmation;
  appli.confirmation.reset();
  if (reponse == ReponseConfirmation::Annulee) return false;

  switch (confirmation) {
    case Confirmation::Quitter:
      appli.quitter_confirme = true;
      return true;
    case Confirmation::FermerDossier: {
      auto issue_export = reinitialiser(appli);
      afficher_fermeture(appli,
                         reponse == ReponseConfirmation::Confirmee
                             ? "Dossier enregistré et fermé."
                             : "Dossier fermé sans enregistrer les dernières modifications.",
                         std::move(issue_export));
      return false;
    }
    case Confirmation::SupprimerPersonne: {
      const std::string nom = nom_personne(appli, cible);
      supprimer_personne(appli.dossier, cible);
      oublier_personne(appli, cible);
      appli.ecran = Ecran::Beneficiaires;
      afficher_info(appli, nom + " a été retiré(e) du suivi avec toutes ses données.");
      return false;
    }
    case Confirmation::RetirerBilan:
      retirer_bilan(appli.dossier, cible);
      oublier_bilan(appli.etat_bilans, cible);
      return false;
    case Confirmation::SupprimerProgramme: {
      const std::string nom = nom_programme(appli, cible);
      supprimer_programme(appli.dossier, cible);
      montrer_liste_programmes(appli.etat_seances);
      afficher_info(appli, message_programme_supprime(nom));
      return false;
    }
    case Confirmation::SupprimerSeance:
      supprimer_seance(appli.dossier, cible);
      return false;
  }
  return false;
}

// ---- The window -------------------------------------------------------------------------

FenetreModale::FenetreModale(const char* id, float largeur, std::string_view nom) {
  ImGuiViewport* vue = ImGui::GetMainViewport();
  // The backdrop: a dimmed window over everything, in front of every panel, that takes the
  // pointer so nothing behind answers.
  ImGui::SetNextWindowPos(vue->Pos);
  ImGui::SetNextWindowSize(vue->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetColorU32(ImGuiCol_ModalWindowDimBg));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
  const std::string fond = std::string(id) + "##fond";
  ImGui::Begin(fond.c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGuiWindow* voile = ImGui::GetCurrentWindow();
  ImGui::BringWindowToDisplayFront(voile);
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();

  // The window itself, centred, in front of its backdrop and holding the keyboard focus.
  const float marge = ImGui::GetStyle().WindowPadding.x;
  ImGui::SetNextWindowPos(ImVec2(vue->Pos.x + vue->Size.x * 0.5f, vue->Pos.y + vue->Size.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(largeur + 2 * marge, 0.f), ImVec2(largeur + 2 * marge, FLT_MAX));
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  ImGui::BringWindowToDisplayFront(fenetre);
  if (ImGui::GetCurrentContext()->NavWindow != fenetre) ImGui::FocusWindow(fenetre);
  // The keyboard stays inside: Tab goes around its controls, and when it goes the focus returns
  // to the control that opened it. What the page draws last (a field's red line) stays under the
  // backdrop.
  fenetre_modale_clavier(voile);
  groupe_.emplace(RoleAccessible::Dialogue, nom, fenetre->ID, etat_accessible::Modal);
}

FenetreModale::~FenetreModale() {
  if (groupe_) {
    const ImRect rect = ImGui::GetCurrentWindow()->Rect();
    groupe_->fermer(&rect);
  }
  ImGui::End();
}

namespace {

// The answer of the window's first button: for a close, the save first, asked as every save is
// and served by its rule (app/coquille/actions.hpp): a text typed that does not read refuses it,
// and the window goes so that its field can be put right; saved, the close goes on; a failed save
// leaves the window open, its error in the message bar.
ReponseConfirmation reponse_premier_bouton(Appli& appli, bool enregistre) {
  if (!enregistre) return ReponseConfirmation::Confirmee;
  appli.question_enregistre = true;
  demander_action(appli, ActionDossier::Enregistrer);
  return ReponseConfirmation::Aucune;
}

// The buttons of the window, left to right, and the answer of this frame.
ReponseConfirmation boutons_enregistrer_quitter(Appli& appli, Confirmation confirmation,
                                                const TextesConfirmation& textes) {
  ReponseConfirmation reponse = ReponseConfirmation::Aucune;
  const bool enregistre = confirmation == Confirmation::Quitter || confirmation == Confirmation::FermerDossier;
  // A reader's press on them is the answer itself: it is not held for a typing the question left
  // as it was (the first button's save has its own rule, above).
  if (bouton_principal(textes.bouton).clique) reponse = reponse_premier_bouton(appli, enregistre);
  if (enregistre)
    controle_d_action(ActionDossier::Enregistrer);
  else
    reponse_de_question();
  if (textes.second) {
    ImGui::SameLine();
    if (bouton_secondaire(*textes.second).clique) reponse = ReponseConfirmation::NonEnregistree;
    reponse_de_question();
  }
  ImGui::SameLine();
  ImGui::PushFont(police(StyleTexte::Bouton));
  if (bouton("Annuler")) reponse = ReponseConfirmation::Annulee;
  reponse_de_question();
  ImGui::PopFont();
  // From the keyboard: Escape answers as "Annuler", Enter as the first button (unless the focus
  // is on another button, which Enter presses).
  if (reponse == ReponseConfirmation::Aucune && echap_modale()) reponse = ReponseConfirmation::Annulee;
  if (reponse == ReponseConfirmation::Aucune && entree_modale()) reponse = reponse_premier_bouton(appli, enregistre);
  return reponse;
}

void dialogue_modifications_non_enregistrees(Appli& appli, Hote& hote) {
  const Confirmation confirmation = *appli.confirmation;
  const TextesConfirmation textes = textes_confirmation(appli, confirmation);
  ReponseConfirmation reponse;
  {
    FenetreModale fenetre("##confirmation", 400.f, textes.titre);
    titre_section(textes.titre);
    texte_colore(textes.texte, ImGui::GetColorU32(ImGuiCol_Text));
    espace(10);
    reponse = boutons_enregistrer_quitter(appli, confirmation, textes);
  }
  if (repondre_confirmation(appli, reponse)) hote.demander_fermeture();
  // (Its save, asked, is served by the frame loop right after the window.)
}

}  // namespace

void fenetre_confirmation(Appli& appli, Hote& hote) {
  if (appli.confirmation) dialogue_modifications_non_enregistrees(appli, hote);
}
