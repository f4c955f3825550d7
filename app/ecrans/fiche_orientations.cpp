/*
 * Shows a person's orientations as a table, then the form for a new one, and changes the dossier
 * as the user acts. `bloc_orientations` works from a copied list: each row writes its answer back
 * by orientation id, while a removal is only noted in `a_retirer` and done once the table is
 * closed. The open form is moved out of `etat.orientation` to be drawn and put back unless it was
 * added or cancelled. A refused addition fills the card's request and leaves the form open.
 */
#include "app/ecrans/fiche_orientations.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/kit/disposition.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/suivi/fiche.hpp"
#include "noyau/affichage/format.hpp"

namespace {

// In the order shown: no answer yet, yes, no. The empty optional counts as an answer like the
// others, so exactly one entry matches the current value.
constexpr std::optional<bool> VALEURS_RETOUR[] = {std::nullopt, true, false};

}  // namespace

bool choix_pas_encore_oui_non(std::optional<bool>& valeur) {
  bool change = false;
  for (const std::optional<bool>& v : VALEURS_RETOUR) {
    const std::string texte(texte_retour(v));
    // `ligne_choix` must stand first, because it draws the entry and `&&` stops early: the other
    // way round, the current answer would not be drawn. Choosing the answer already held is not a
    // change.
    if (ligne_choix(texte.c_str(), valeur == v) && valeur != v) {
      valeur = v;
      change = true;
    }
  }
  return change;
}

bool choix_prise_en_charge(std::optional<bool>& valeur) {
  // One answer among three, named by the question on its line.
  GroupeRadio groupe("Prise en charge confirmée");
  bool change = false;
  bool premier = true;
  for (const std::optional<bool>& v : VALEURS_RETOUR) {
    // `SameLine` joins an item to the one before it, so the first choice goes without and starts
    // on the question's own line.
    if (!premier) ImGui::SameLine();
    premier = false;
    const std::string_view texte = texte_retour(v);
    const std::string etiquette(texte);
    // Each choice is only as wide as its text, which leaves room for the next one beside it.
    const ImVec2 taille(ImGui::CalcTextSize(etiquette.c_str()).x, 0.f);
    if (ligne_choix(etiquette.c_str(), valeur == v, 0, taille) && valeur != v) {
      valeur = v;
      change = true;
    }
  }
  return change;
}

std::optional<std::optional<bool>> choix_retour_orientation(const Orientation& orientation) {
  // A working copy, as the row's orientation is constant; the caller does the writing.
  std::optional<bool> valeur = orientation.retour;
  ImGui::PushID("retour");
  pousser_id("orientation-", orientation.id);
  ImGui::SetNextItemWidth(130.f);
  const std::string ferme(texte_retour(valeur));
  bool change = false;
  if (debut_liste("##retour", ferme.c_str())) {
    change = choix_pas_encore_oui_non(valeur);
    fin_liste();
  }
  ImGui::PopID();
  ImGui::PopID();
  if (!change) return std::nullopt;
  // The outer optional says that something was chosen, the inner one what. Going from "Oui" to
  // "Pas encore" returns a full outer optional around an empty inner one, which the caller must
  // still write; an untouched list returns an empty outer one.
  return valeur;
}

void liste_orientations(std::span<const Orientation> orientations, Dossier& dossier,
                        std::optional<uint32_t>& a_retirer) {
  // Stretched columns with fixed shares, so that the first frame is laid out like the others.
  constexpr struct {
    const char* titre;
    float part;
  } colonnes[] = {{"Date", 1.f}, {"Orientation", 3.4f}, {"Prise en charge confirmée", 1.7f}, {"##Action", 0.8f}};
  // The shares add up to 6.9: over a width of 690, padding aside, the columns get 100, 340, 170
  // and 80. ImGui wants the columns declared before the first row, hence a separate loop for the
  // headings.
  for (const auto& c : colonnes) ImGui::TableSetupColumn(c.titre, ImGuiTableColumnFlags_WidthStretch, c.part);
  ligne_entete_tableau();
  for (const auto& c : colonnes) {
    ImGui::TableNextColumn();
    if (!legende_pour_lecteurs(c.titre)) legende(c.titre);
  }
  for (const Orientation& o : orientations) {
    // The id comes from the orientation and not from the row's position, so removing a row does
    // not hand its widgets' state to the one below.
    pousser_id("ligne-", o.id);
    // As high as its controls from its first cell on: a cell that takes the focus spans the row.
    ImGui::TableNextRow(0, ImGui::GetFrameHeight() + 2.f * ImGui::GetStyle().CellPadding.y);
    // One stop of Tab: the arrows go along the row, to its list and "Retirer", and from row to
    // row.
    ImGui::TableNextColumn();
    cellule_focalisable();
    ImGui::AlignTextToFramePadding();
    libelle(format_date(o.date));
    ImGui::TableNextColumn();
    cellule_focalisable();
    ImGui::AlignTextToFramePadding();
    // A long partner's name ends with "…" in its column and shows whole on hover.
    texte_une_ligne(texte_orientation(o), palette().encre);
    ImGui::TableNextColumn();
    // The row's answer and its button, heard with the orientation they act on.
    ActionsPortantSur ligne([&] { return format_date(o.date) + ", " + texte_orientation(o); });
    // The test is on the outer optional, so "Pas encore" is written too. The write goes to the
    // dossier's vector, not to the copies this loop walks.
    if (const auto retour = choix_retour_orientation(o)) ecrire_retour_orientation(dossier.orientations, o.id, *retour);
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    if (bouton_retirer_ligne()) a_retirer = o.id;
    ImGui::PopID();
  }
}

void formulaire_orientation(uint32_t personne, Orientation& formulaire) {
  ImGui::PushID("nouvelle-orientation");
  pousser_id("personne-", personne);
  if (debut_grille("grille")) {
    ligne_grille("Date");
    // `Portee::Ecran`, because the form is not part of the dossier until it is added.
    champ_date("orientation-date", personne, formulaire.date, "Date de l'orientation", PriseDate::EnTapant,
               Portee::Ecran);

    ligne_grille("Orientation vers");
    ImGui::PushID("orientation-type");
    pousser_id("personne-", personne);
    ImGui::SetNextItemWidth(280.f);
    const std::string ferme(libelle_type_orientation(formulaire.type_orientation));
    if (debut_liste("##type", ferme.c_str())) {
      static constexpr auto types = toutes_variantes<TypeOrientation>();
      // The type is not optional, so unlike sex or origin this list has no empty entry.
      liste_choix(std::span<const TypeOrientation>(types), formulaire.type_orientation, libelle_type_orientation);
      fin_liste();
    }
    ImGui::PopID();
    ImGui::PopID();

    ligne_grille("Partenaire");
    champ_texte_indice("partenaire", formulaire.partenaire, 280.f, "Nom du club, de l'association\u2026");

    ligne_grille("Prise en charge confirmée");
    ImGui::PushID("prise-en-charge");
    choix_prise_en_charge(formulaire.retour);
    ImGui::PopID();
    // Called only when `debut_grille` opened the table, as ImGui requires.
    ImGui::EndTable();
  }
  ImGui::PopID();
  ImGui::PopID();
}

void boutons_orientation(Dossier& dossier, const Orientation& formulaire, bool& garder,
                         std::optional<ActionFiche>& requete) {
  ImGui::PushID("boutons-orientation");
  if (bouton_principal("Ajouter l'orientation").clique) {
    // The form is passed as it stands. On success it only has to close: the list above was copied
    // earlier in the frame, so the new row appears in the next one.
    const Resultat<uint32_t> r = ajouter_orientation(dossier.orientations, formulaire);
    if (r) {
      garder = false;
    } else {
      // The form stays open with what was typed; the reason goes to the message bar.
      requete = ActionFiche{ActionFiche::Erreur{r.erreur()}};
    }
  }
  ImGui::SameLine();
  if (bouton_secondaire("Annuler").clique) garder = false;
  ImGui::PopID();
}

void bloc_orientations(Dossier& dossier, const Personne& personne, const Droits& droits, EtatFiche& etat,
                       std::optional<ActionFiche>& requete) {
  carte("Orientations",
        "Vers un programme de la Kavel, un club ou une association, un professionnel de santé, une autre structure.",
        [&] {
          // Copies taken before anything is drawn: what this frame adds or removes shows from
          // the next one.
          const std::vector<Orientation> liste = orientations_de_personne(dossier.orientations, personne.id);
          if (liste.empty()) {
            libelle("Aucune orientation.");
          } else {
            std::optional<uint32_t> a_retirer;
            ImGui::PushID("orientations");
            pousser_id("personne-", personne.id);
            if (debut_tableau("grille", 4, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
              liste_orientations(liste, dossier, a_retirer);
              fin_tableau();
            }
            ImGui::PopID();
            ImGui::PopID();
            // Removed by id, because positions do not correspond: `liste` holds one person's
            // orientations, the dossier's vector everybody's.
            if (a_retirer) retirer_orientation(dossier.orientations, *a_retirer);
          }
          espace(10);

          if (!etat.orientation) {
            if (bouton_secondaire("Ajouter une orientation").clique) {
              etat.orientation = orientation_vierge(personne.id, droits.aujourdhui);
              // The focus is asked for by name ahead of time: the form and its `ZoneClavier` are
              // first drawn in the next frame, since this one returns just below. Both names must
              // stay identical.
              focaliser_zone("nouvelle-orientation");
            }
            return;
          }
          Orientation formulaire = std::move(*etat.orientation);
          // Moving the value out leaves the optional engaged; without this `reset`, a form added
          // or cancelled would come back emptied instead of closing.
          etat.orientation.reset();
          bool garder = true;
          ZoneClavier zone("nouvelle-orientation");
          // In a frame of the cards' style.
          panneau(palette().fond_doux, [&] {
            formulaire_orientation(personne.id, formulaire);
            avertir_texte_libre(formulaire.partenaire);
            // Checked after the fields, so the message follows the date as it stands in this
            // frame.
            if (orientation_dans_le_futur(formulaire, droits.aujourdhui)) {
              message_refus(MESSAGE_ORIENTATION_FUTURE, police(Famille::Proportionnelle, 12.5f));
            }
            espace(6);
            boutons_orientation(dossier, formulaire, garder, requete);
          });
          // Reached after the buttons have decided: `garder` is still true when nothing was
          // clicked or the addition was refused, and what was typed is kept.
          if (garder) etat.orientation = std::move(formulaire);
        });
}
