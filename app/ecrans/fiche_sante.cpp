/*
 * Draws the health and pathway blocks of the person card with Dear ImGui, once per frame, reading
 * the person and writing each change straight back into it. The exit date links two of the blocks:
 * the exit block sets, edits or clears it, and the follow-up block derives its rows from it, the
 * settings and today's date, storing only the answers. Small functions draw the lists, grids and
 * badges inside each block. ImGui's ID and table stacks must balance on every path, so each push
 * has its pop outside the branch that may be skipped. The assessments block changes nothing in the
 * dossier and only fills the card's request.
 */
#include "app/ecrans/fiche_sante.hpp"

#include <imgui.h>

#include <algorithm>
#include <span>
#include <string>

#include "app/kit/disposition.hpp"
#include "app/kit/outils.hpp"
#include "noyau/suivi/fiche.hpp"
#include "noyau/affichage/format.hpp"

namespace {

// Shared by the exit reason and the call answer, which differ only in their enum and label
// function. Draws only the entries, so the caller must have opened the list and must close it.
template <class E>
void liste_optionnelle(std::optional<E>& valeur, const char* vide, std::string_view (*libelle)(E)) {
  // The empty entry is the selected one while there is no value. A click clears the value before
  // the entries below are drawn, so none of them still shows as chosen in that frame.
  if (ligne_choix(vide, !valeur)) valeur.reset();
  // Static, so the array is built once per enum and the span never views a temporary.
  static constexpr auto valeurs = toutes_variantes<E>();
  liste_choix(std::span<const E>(valeurs), valeur, libelle);
}

}  // namespace

// ---- Declared health --------------------------------------------------------------------

void choix_pathologies(std::vector<Pathologie>& pathologies) {
  ImGui::PushID("pathologies");
  // Three columns, or fewer in a window too narrow for three of the longest label.
  const ImGuiStyle& style = ImGui::GetStyle();
  // Width of the widest label. Its end is passed explicitly because a string_view need not end
  // with a null character.
  float case_large = 0.f;
  for (Pathologie p : toutes_variantes<Pathologie>()) {
    case_large = std::max(case_large, ImGui::CalcTextSize(libelle_pathologie(p).data(),
                                                          libelle_pathologie(p).data() + libelle_pathologie(p).size())
                                          .x);
  }
  // Adds the room around the text: the square box, the gap after it and the cell's padding on both
  // sides.
  case_large += ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + 2.f * style.CellPadding.x;
  // Truncated to whole columns, then kept in range: with cells of 220, a width of 700 gives 3, 500
  // gives 2, and 150 gives 0, raised to 1 because a table needs at least one column.
  const int colonnes = std::clamp(static_cast<int>(ImGui::GetContentRegionAvail().x / case_large), 1, 3);
  if (ImGui::BeginTable("grille", colonnes, ImGuiTableFlags_SizingStretchSame)) {
    for (Pathologie p : toutes_variantes<Pathologie>()) {
      ImGui::TableNextColumn();
      // The vector is the only state: the tick is worked out again each frame, and the list
      // changes only on a click.
      bool cochee = std::find(pathologies.begin(), pathologies.end(), p) != pathologies.end();
      const std::string libelle(libelle_pathologie(p));
      if (case_a_cocher(libelle.c_str(), &cochee)) basculer_pathologie(pathologies, p, cochee);
    }
    ImGui::EndTable();
  }
  ImGui::PopID();
}

void choix_ald(std::optional<bool>& ald) {
  ImGui::PushID("ald");
  ImGui::AlignTextToFramePadding();
  libelle("Affection de longue durée (ALD)");
  // The three answers form one group, named by their question.
  GroupeRadio groupe("Affection de longue durée (ALD)");
  const struct {
    const char* texte;
    std::optional<bool> valeur;
  } choix[] = {{"Oui", true}, {"Non", false}, {"Non renseigné", std::nullopt}};
  for (const auto& c : choix) {
    ImGui::SameLine();
    // Optionals compare with their empty state included, so an absent answer differs from "Non"
    // and exactly one button is selected.
    if (bouton_radio(c.texte, ald == c.valeur)) ald = c.valeur;
  }
  ImGui::PopID();
}

void bloc_sante(Personne& personne) {
  carte("Santé déclarée",
        "Pathologies en catégories, telles que la personne les déclare : jamais de diagnostic en texte libre.", [&] {
          choix_pathologies(personne.pathologies);
          espace(8);
          choix_ald(personne.ald);
        });
}

// ---- Exit -------------------------------------------------------------------------------

void choix_motif_sortie(std::optional<MotifSortie>& motif, const char* vide) {
  liste_optionnelle(motif, vide, libelle_motif_sortie);
}

void section_sortie(uint32_t personne, std::optional<Date>& date_sortie, std::optional<MotifSortie>& motif,
                    bool date_refusee) {
  pousser_id("sortie-", personne);
  if (debut_grille("grille")) {
    ligne_grille("Date de sortie");
    // The field edits the exit date itself: erasing its text takes the person back into the
    // pathway (the reason stays), which takes this section away. Taken once typed whole: a date
    // on its way ("10/12/2" of "10/12/2026") would fall before the intake, refused and told, and
    // move the follow-up calls' deadlines.
    if (date_refusee) refuser_champ_suivant(MESSAGE_SORTIE_AVANT_ACCUEIL);
    // Person id 0 gives the field the screen's scope instead of the dossier's.
    champ_date("sortie", personne, date_sortie, "Date de sortie", PriseDate::FinDeSaisie,
               personne == 0 ? Portee::Ecran : Portee::Dossier);
    ligne_grille("Motif de sortie");
    ImGui::PushID("motif");
    pousser_id("personne-", personne);
    ImGui::SetNextItemWidth(220.f);
    const std::string ferme = motif ? std::string(libelle_motif_sortie(*motif)) : std::string(TIRET_CADRATIN);
    // The list is closed only if it opened; the two IDs pushed above are popped either way.
    if (debut_liste("##motif", ferme.c_str())) {
      choix_motif_sortie(motif, "\u2014");
      fin_liste();
    }
    ImGui::PopID();
    ImGui::PopID();
    ImGui::EndTable();
  }
  ImGui::PopID();
}

void bloc_sortie(Personne& personne, const Droits& droits, std::optional<std::string_view> message) {
  carte("Sortie du parcours", std::nullopt, [&] {
    // The box has no flag of its own: it is ticked exactly when there is an exit date. The test
    // below reads the date again after the click, so the section follows in the same frame.
    bool sortie = personne.date_sortie.has_value();
    if (case_a_cocher("La personne a quitté le parcours", &sortie)) cocher_sortie(personne, sortie, droits.aujourdhui);
    // The date field says its refusal with the message under it, from the same frame: readers
    // hear it once, as it shows.
    if (personne.date_sortie) {
      section_sortie(personne.id, personne.date_sortie, personne.motif_sortie, message == MESSAGE_SORTIE_AVANT_ACCUEIL);
    }
    // Outside the test on the date, so a message shows even when there is no exit date. Only the
    // refusal about the intake also marks the date field.
    if (message) message_refus(*message);
  });
}

// ---- Follow-up calls --------------------------------------------------------------------

CouleursPastille couleurs_etat_relance(EtatRelance etat, const Palette& p) {
  // No default case, so that a compiler warning can point here when a state is added. The three
  // answered states share the colours returned after the switch; the badge's text tells them
  // apart.
  switch (etat) {
    case EtatRelance::AVenir:
      return {p.fond_accent, p.lien};
    case EtatRelance::AFaire:
      return {p.fond_alerte, p.texte_alerte};
    case EtatRelance::SansReponse:
      return {p.bordure, p.encre};
    case EtatRelance::RepondueOui:
    case EtatRelance::RepondueNon:
    case EtatRelance::RepondueNonJoignable:
      break;
  }
  return {p.succes, p.fond_doux};
}

void choix_reponse_relance(std::optional<Reponse>& reponse, const char* vide) {
  liste_optionnelle(reponse, vide, libelle_reponse);
}

void section_relances(const EcheancesRelances& relances, Personne& personne) {
  ImGui::PushID("relances");
  pousser_id("personne-", personne.id);
  // The shares below add up to 6.5: of 650 pixels, padding aside, the columns get 100, 200, 130
  // and 220.
  if (ImGui::BeginTable("grille", 4, ImGuiTableFlags_SizingStretchProp)) {
    // Fixed shares, so that the first frame is laid out like the others.
    for (float part : {1.f, 2.f, 1.3f, 2.2f}) ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthStretch, part);
    const Palette& p = palette();
    for (const EcheanceRelance& r : relances) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      // For readers the row is the answer's list, named by the call ("À 3 mois") and described
      // by its deadline and its state.
      const std::string mois = "À " + std::to_string(r.mois) + " mois";
      {
        SansEnregistrement sans;
        texte_sur_une_ligne(mois, police(Famille::Gras, 15.f), p.encre);
      }
      noter_libelle(mois);
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      const std::string echeance = "échéance le " + format_date(r.echeance);
      {
        SansEnregistrement sans;
        libelle(echeance);
      }
      decrire_controle_suivant(echeance);
      // The badge counts as 20.5 high: in a frame of 32 it moves down by 5.75. In a frame lower
      // than the badge it stays at the top of the cell.
      ImGui::TableNextColumn();
      // The badge centred on the row's line, like the texts beside it.
      ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.f, (ImGui::GetFrameHeight() - (12.5f + 8.f)) * 0.5f));
      const CouleursPastille c = couleurs_etat_relance(r.etat, p);
      {
        SansEnregistrement sans;
        pastille(texte_etat_relance(r.etat), c.fond, c.encre);
      }
      decrire_controle_suivant(texte_etat_relance(r.etat));
      ImGui::TableNextColumn();
      // A reference into the person, so a choice in the list is stored at once. The state was
      // computed before the table was drawn, so the badge follows on the next frame.
      std::optional<Reponse>& reponse = reponse_de_relance(personne, r.mois);
      // Each row's list has the same label, so the month keeps their IDs apart.
      pousser_id("mois-", static_cast<uint64_t>(r.mois));
      ImGui::SetNextItemWidth(180.f);
      const std::string ferme = reponse ? std::string(libelle_reponse(*reponse)) : std::string("Pas encore faite");
      if (debut_liste("##reponse", ferme.c_str())) {
        choix_reponse_relance(reponse, "Pas encore faite");
        fin_liste();
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::PopID();
  ImGui::PopID();
}

void bloc_relances(Personne& personne, const Reglages& reglages, const Droits& droits) {
  carte("Relances après la sortie", std::nullopt, [&] {
    texte_discret(texte_horizons_relances(reglages));
    // Stays empty without an exit date, which brings the explanatory line instead of the table.
    EcheancesRelances relances;
    if (personne.date_sortie) {
      relances = etats_relances(reglages.relances, personne, *personne.date_sortie, droits.aujourdhui);
    }
    if (relances.empty()) {
      libelle("Les relances commencent quand la sortie est notée.");
    } else {
      section_relances(relances, personne);
    }
  });
}

// ---- Assessments ------------------------------------------------------------------------

void pastilles_bilans_fiche(std::span<const Bilan* const> bilans) {
  const Palette& p = palette();
  ImFont* f = police(Famille::Proportionnelle, 12.5f);
  std::string texte;
  for (std::size_t i = 0; i < bilans.size(); ++i) {
    texte.assign(libelle_type_bilan(bilans[i]->type_bilan));
    texte += " · ";
    texte += format_date(bilans[i]->date);
    // Asks for the text's width plus 20 for the badge's sides: a text of 150 needs 170. The first
    // badge skips this, or it could join the line of whatever was drawn before.
    if (i > 0) meme_ligne_si_place(taille_texte(f, 12.5f, texte).x + 20.f);
    pastille(texte, p.fond_accent, p.encre);
  }
}

void bloc_bilans(const Dossier& dossier, const Personne& personne, const Droits& droits,
                 std::optional<ActionFiche>& requete) {
  carte("Bilans", std::nullopt, [&] {
    const std::vector<const Bilan*> bilans = bilans_de(dossier, personne.id);
    if (!bilans.empty()) {
      pastilles_bilans_fiche(bilans);
    } else {
      libelle("Aucun bilan pour le moment.");
      // The line on the expected initial assessment is looked up only while there is no
      // assessment, and may be absent.
      if (const std::optional<std::string> ligne = ligne_bilan_initial_attendu(
              personne, dossier.reglages.delai_bilan_initial_jours, droits.aujourdhui)) {
        texte_discret(*ligne);
      }
    }
    espace(8);
    // The label depends on whether there are assessments, but both lead to the same screen.
    // Without a click, a request made earlier in the frame is left as it was.
    if (bouton_principal(bilans.empty() ? "Saisir le bilan initial" : "Voir et saisir les bilans").clique) {
      requete = ActionFiche{Aller{Aller::BilansPersonne{personne.id}}};
    }
  });
}
