/*
 * Draws the pieces that enrolment tables and forms have in common. Choices, dates and row actions
 * go into variables the caller passes in, so nothing here changes the stored enrolments. The two
 * height helpers both work from the height of a row: one moves the cursor, the other pads a frame.
 */
#include "app/ecrans/inscriptions.hpp"

#include <imgui.h>

#include <algorithm>

#include "app/kit/disposition.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"

void centrer_dans_ligne_inscription(float hauteur) {
  // An item 20 high moves down by (32 - 20) * 0.5 = 6; one taller than the row stays where it is.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.f, (HAUTEUR_LIGNE_INSCRIPTION - hauteur) * 0.5f));
}

LienALaHauteurDeLigne::LienALaHauteurDeLigne(float taille) {
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x,
                                                         std::max(0.f, (HAUTEUR_LIGNE_INSCRIPTION - taille) * 0.5f)));
}

LienALaHauteurDeLigne::~LienALaHauteurDeLigne() { ImGui::PopStyleVar(); }

void champ_debut_inscription(std::string_view id, uint32_t enregistrement, Date& debut) {
  meme_ligne_si_place(taille_texte(police(StyleTexte::Corps), police(StyleTexte::Corps)->FontSize, "à partir du").x);
  ImGui::AlignTextToFramePadding();
  libelle("à partir du");
  ImGui::SameLine();
  // An erased or unreadable text leaves the start as it was.
  champ_date(id, enregistrement, debut, "Début de l'inscription", PriseDate::EnTapant, Portee::Ecran);
}

void options_par_identifiant(std::span<const OptionChoix> options, std::optional<uint32_t>& choix) {
  for (const OptionChoix& o : options) {
    if (ligne_choix_saisie(o.id, o.libelle, choix == o.id)) choix = o.id;
  }
}

void actions_inscription(const Inscription& inscription, std::optional<ActionInscription>& action) {
  if (!inscription.fin) {
    if (bouton_secondaire("Terminer").clique) action = ActionInscription{ActionInscription::Terminer, inscription.id};
    infobulle("Fin de l'inscription aujourd'hui");
    ImGui::SameLine();
  }
  // Pushed after "Terminer" so that the button keeps its own padding; 12.5 of text plus twice 9.75
  // makes 32.
  LienALaHauteurDeLigne hauteur(12.5f);
  if (bouton_retirer_ligne()) action = ActionInscription{ActionInscription::Supprimer, inscription.id};
}
