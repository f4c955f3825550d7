#include "app/ecrans/subventions.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <vector>

#include "app/kit/disposition.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/modele/financeurs.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/financeurs.hpp"

// ---- Rules ------------------------------------------------------------------------------

int32_t exercice_borne(int32_t exercice) { return std::clamp(exercice, EXERCICE_MIN, EXERCICE_MAX); }

std::optional<std::string> texte_echeance_par_defaut(const Subvention& subvention) {
  if (subvention.compte_rendu_du) return std::nullopt;
  const std::optional<Date> du = echeance_compte_rendu(subvention);
  if (!du) return std::nullopt;
  return "par défaut le " + format_date(*du);
}

std::string titre_carte_subvention(const Subvention& subvention) {
  return "Subvention : " + libelle_financeur(subvention) + " " + std::to_string(subvention.exercice);
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

// A small button whose text is 13 points in the error colour.
bool bouton_suppression(std::string_view texte) {
  ImGui::PushFont(police(Famille::Proportionnelle, 13.f));
  ImGui::PushStyleColor(ImGuiCol_Text, palette().erreur);
  const std::string etiquette(texte);
  const bool clique = petit_bouton(etiquette.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  return clique;
}

// A text against the right edge of the cell.
void texte_a_droite(std::string_view texte) {
  ImFont* f = police(StyleTexte::Corps);
  const float largeur = taille_texte(f, f->FontSize, texte).x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.f, ImGui::GetContentRegionAvail().x - largeur));
  libelle(texte);
}

}  // namespace

void tableau_subventions(const Financeurs& financeurs, EtatFinanceurs& etat) {
  constexpr std::array<const char*, 6> ENTETES = {"Financeur", "Exercice", "Accordé", "Versé", "Compte rendu dû le",
                                                  "##Détail"};
  if (!debut_tableau("financeurs-subventions", static_cast<int>(ENTETES.size()),
                         ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) {
    return;
  }
  ImGui::TableSetupColumn("financeur", ImGuiTableColumnFlags_WidthStretch);
  for (std::size_t i = 1; i + 1 < ENTETES.size(); ++i) {
    ImGui::TableSetupColumn(ENTETES[i], ImGuiTableColumnFlags_WidthFixed);
  }
  // The link's own width (fitted to its frameless text, the column would clip it); its caption
  // is for readers alone.
  ImGui::TableSetupColumn("ouvrir", ImGuiTableColumnFlags_WidthFixed,
                          largeur_bouton(police(Famille::Proportionnelle, 13.f), "Ouvrir") + 8.f);
  ligne_entete_tableau();
  for (std::size_t i = 0; i < ENTETES.size(); ++i) {
    ImGui::TableNextColumn();
    if (legende_pour_lecteurs(ENTETES[i])) continue;
    if (i == 2 || i == 3) {
      // Captions of amount columns sit over the amounts' right edge.
      const float largeur =
          taille_texte(police(Famille::Proportionnelle, 12.5f), 12.5f, ENTETES[i]).x;
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.f, ImGui::GetContentRegionAvail().x - largeur));
    }
    // The caption style on one line: a wrapped caption would make its fitted column as narrow
    // as its longest word.
    texte_sur_une_ligne(ENTETES[i], police(Famille::Proportionnelle, 12.5f), palette().encre_douce);
  }
  const Palette& p = palette();
  for (const std::size_t i : ordre_subventions(financeurs.subventions)) {
    const Subvention& s = financeurs.subventions[i];
    pousser_id("subvention-", s.id);
    // As high as its controls from its first cell on: a cell that takes the focus spans the row.
    ImGui::TableNextRow(0, ImGui::GetFrameHeight() + 2.f * ImGui::GetStyle().CellPadding.y);
    // One stop of Tab: the arrows along the row, to its "Ouvrir", and from row to row; Enter on a
    // cell opens the row's subsidy, as "Ouvrir" does.
    const auto ouvrir = [&] {
      ouvrir_subvention(etat, s.id);
      focaliser_zone(ZONE_SUBVENTION);
    };
    const auto cellule = [&] {
      ImGui::TableNextColumn();
      if (cellule_focalisable()) ouvrir();
      ImGui::AlignTextToFramePadding();
    };
    cellule();
    texte_une_ligne(libelle_financeur(s), p.encre);
    cellule();
    libelle(std::to_string(s.exercice));
    cellule();
    texte_a_droite(texte_montant(s.montant_accorde));
    cellule();
    texte_a_droite(texte_montant(s.montant_verse));
    cellule();
    const std::optional<Date> du = echeance_compte_rendu(s);
    libelle(du ? format_date(*du) : std::string(TIRET_CADRATIN));
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ActionsPortantSur ligne([&] { return libelle_financeur(s) + ", " + std::to_string(s.exercice); });
    if (bouton_lien("Ouvrir").clique) ouvrir();
    ImGui::PopID();
  }
  fin_tableau();
}

void carte_subventions(Financeurs& financeurs, EtatFinanceurs& etat, ActionFinanceurs& action) {
  carte("Subventions",
        "Une ligne par convention : le compte rendu est dû six mois après la fin de l'exercice, sauf date fixée "
        "par la convention.",
        [&] {
          ImGui::PushID("subventions");
          if (financeurs.subventions.empty()) {
            libelle("Aucune subvention enregistrée.");
          } else {
            tableau_subventions(financeurs, etat);
          }
          espace(8);
          if (bouton_secondaire("Ajouter une subvention").clique) {
            const Resultat<uint32_t> id = ajouter_subvention(financeurs, etat.annee);
            if (id) {
              ouvrir_subvention(etat, id.valeur());
              focaliser_zone(ZONE_SUBVENTION);
            } else {
              action.requete = ActionFinanceurs::Erreur{id.erreur()};
            }
          }
          ImGui::PopID();
        });
}

void champ_compte_rendu_du(Subvention& subvention) {
  // Taken once typed whole: the report's deadline moves among the year's, in the card above.
  champ_date("compte-rendu-du", subvention.id, subvention.compte_rendu_du, "Compte rendu dû le",
             PriseDate::FinDeSaisie);
  if (const std::optional<std::string> defaut = texte_echeance_par_defaut(subvention)) {
    ImGui::SameLine(0.f, 10.f);
    ImGui::AlignTextToFramePadding();
    rattacher_texte_suivant(SuiteDuControle::Description);  // the date taken while the field is empty
    texte_discret(*defaut);
  }
}

void formulaire_subvention(Subvention& subvention) {
  if (!debut_grille("financeurs-subvention")) return;
  ligne_grille("Financeur");
  {
    ImGui::PushID("financeur");
    pousser_id("", subvention.id);
    ImGui::SetNextItemWidth(300.f);
    const std::string ferme(libelle_type_financeur(subvention.financeur));
    if (debut_liste("##financeur", ferme.c_str())) {
      static constexpr auto financeurs = toutes_variantes<Financeur>();
      liste_choix(std::span<const Financeur>(financeurs), subvention.financeur, libelle_type_financeur);
      fin_liste();
    }
    ImGui::PopID();
    ImGui::PopID();
  }
  ligne_grille("Précision");
  champ_texte_indice("precision", subvention.precision, 300.f, "Nom de la collectivité, de la caisse… (facultatif)");
  ligne_grille("Objet");
  champ_texte_indice("objet", subvention.objet, 420.f, "Action financée");

  ligne_grille("Exercice");
  // A year from before 2015 (the one shown when the subsidy was added) is brought into range
  // as soon as the field shows it, so that its default due date always exists.
  subvention.exercice = exercice_borne(subvention.exercice);
  champ_entier("exercice", subvention.exercice, EXERCICE_MIN, EXERCICE_MAX, 120.f, "Exercice");

  ligne_grille("Montant accordé");
  champ_montant("montant-accorde", subvention.montant_accorde, "Montant accordé");
  ligne_grille("Montant versé");
  champ_montant("montant-verse", subvention.montant_verse, "Montant versé");
  ligne_grille("Convention du");
  champ_date("convention", subvention.id, subvention.date_convention, "Convention du");
  ligne_grille("Compte rendu dû le");
  champ_compte_rendu_du(subvention);
  ImGui::EndTable();
}

void boutons_carte_subvention(Financeurs& financeurs, uint32_t id, EtatFinanceurs& etat, ActionFinanceurs& action) {
  if (bouton_principal("Préparer le compte rendu").clique) action.requete = ActionFinanceurs::CompteRendu{id};
  ImGui::SameLine();
  if (bouton_secondaire("Fermer").clique) fermer_subvention(etat);
  ImGui::SameLine(0.f, 28.f);
  ImGui::AlignTextToFramePadding();
  if (!etat.confirmer_suppression) {
    if (bouton_suppression("Supprimer la subvention")) etat.confirmer_suppression = true;
  } else if (bouton_suppression("Confirmer la suppression")) {
    supprimer_subvention(financeurs, id);
    fermer_subvention(etat);
  }
}

void carte_subvention(Financeurs& financeurs, std::size_t index, EtatFinanceurs& etat, ActionFinanceurs& action) {
  if (etat.faire_defiler) {
    etat.faire_defiler = false;
    ImGui::SetScrollHereY(0.f);
  }
  Subvention& subvention = financeurs.subventions[index];
  const uint32_t id = subvention.id;
  ZoneClavier zone(ZONE_SUBVENTION);
  pousser_id("subvention-", id);
  carte(titre_carte_subvention(subvention), std::nullopt, [&] {
    formulaire_subvention(subvention);
    espace(14);
    titre_section("Compte rendu");
    texte_discret(
        "Le document reprend la subvention et les chiffres d'activité de l'exercice tirés du suivi. Rédigez ici ce "
        "que l'application ne peut pas savoir ; une zone laissée vide s'imprime en lignes à remplir à la main.");
    espace(6);
    std::map<std::string, std::string>& textes = financeurs.preparation[cle_subvention(id)];
    for (const ZoneCompteRendu& zone : ZONES_COMPTE_RENDU) {
      ImGui::PushID(zone.cle.data(), zone.cle.data() + zone.cle.size());
      libelle(zone.titre);
      std::string& texte = textes[std::string(zone.cle)];
      texte_multiligne("##texte", texte, ImVec2(0.f, 84.f), zone.indice, {}, zone.titre);
      avertir_texte_libre(texte);
      espace(6);
      ImGui::PopID();
    }
    // Blank zones are not kept, nor the subsidy's entry once none holds text.
    retirer_zones_vides(financeurs, id);
    espace(6);
    // Last: a deletion removes the subsidy drawn above.
    boutons_carte_subvention(financeurs, id, etat, action);
  });
  ImGui::PopID();
}
