#include "app/ecrans/beneficiaires.hpp"

#include <imgui.h>

#include <algorithm>

#include "app/ecrans/disposition.hpp"
#include "app/outils.hpp"
#include "app/theme.hpp"
#include "noyau/modele/noms.hpp"

std::string texte_nombre_personnes(std::size_t nombre) { return std::to_string(nombre) + " personne(s)"; }

std::string_view texte_liste_vide(const Dossier& dossier) {
  return dossier.personnes.empty() ? "Aucune personne enregistrée pour le moment." : "Aucune personne ne correspond.";
}

namespace {

constexpr std::string_view DESCRIPTION =
    "Toutes les personnes accueillies. Ouvrez une fiche pour la compléter, noter la sortie ou les relances.";

void entete_liste_beneficiaires(std::optional<Aller>& requete) {
  ImFont* f_bouton = police(Famille::Gras, 15.f);
  const float bouton = largeur_bouton(f_bouton, "Ajouter une personne");
  const float espacement = ImGui::GetStyle().ItemSpacing.x;
  const float largeur_texte = std::max(1.f, ImGui::GetContentRegionAvail().x - bouton - espacement);
  ImFont* f_texte = police(Famille::Proportionnelle, 13.f);
  const float haut_texte = f_texte->CalcTextSizeA(13.f, FLT_MAX, largeur_texte, DESCRIPTION.data(),
                                                  DESCRIPTION.data() + DESCRIPTION.size())
                               .y;
  const float haut_bouton = std::max(34.f, ImGui::GetFrameHeight());
  const float y = ImGui::GetCursorPosY();
  ImGui::SetCursorPosY(y + std::max(0.f, (haut_bouton - haut_texte) * 0.5f));
  ImGui::BeginGroup();
  {
    LimiteLargeur limite(largeur_texte);
    texte_discret(DESCRIPTION);
  }
  ImGui::EndGroup();
  aligner_a_droite(bouton);
  ImGui::SetCursorPosY(y + std::max(0.f, (haut_texte - haut_bouton) * 0.5f));
  if (bouton_principal("Ajouter une personne").clique) requete = Aller{Aller::NouvellePersonne{}};
}

void recherche_personnes(std::string& recherche, FiltreBeneficiaires& filtre, std::size_t nombre) {
  champ_texte_indice("recherche-beneficiaires", recherche, 320.f, "Rechercher un nom ou un identifiant");
  ImGui::SameLine(0.f, 8.f);
  for (FiltreBeneficiaires f : {FiltreBeneficiaires::EnParcours, FiltreBeneficiaires::ParcoursTermine,
                                FiltreBeneficiaires::Tous}) {
    const std::string texte(libelle_filtre_beneficiaires(f));
    ImGui::AlignTextToFramePadding();
    if (ImGui::Selectable(texte.c_str(), filtre == f, 0, ImGui::CalcTextSize(texte.c_str()))) filtre = f;
    ImGui::SameLine();
  }
  ImGui::SameLine(0.f, 8.f);
  ImGui::AlignTextToFramePadding();
  texte_discret(texte_nombre_personnes(nombre));
}

void lignes_personnes(LignesBeneficiaires& lignes, const Dossier& dossier, const Droits& droits,
                      std::optional<Aller>& requete) {
  const Palette& p = palette();
  // Stretched columns with fixed shares, so that the first frame is laid out like the others.
  struct Colonne {
    const char* titre;
    float part;
  };
  constexpr Colonne colonnes[] = {{"Personne", 2.2f}, {"Identifiant", 1.f},  {"Âge", 0.6f},   {"Accueil", 1.f},
                                  {"Dernier bilan", 1.9f}, {"Assiduité", 0.9f}, {"Statut", 1.4f}};
  for (const Colonne& c : colonnes) ImGui::TableSetupColumn(c.titre, ImGuiTableColumnFlags_WidthStretch, c.part);
  for (const Colonne& c : colonnes) {
    ImGui::TableNextColumn();
    legende(c.titre);
  }
  const IndexBeneficiaires index(dossier);
  ImFont* f_bouton = police(StyleTexte::Bouton);
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(lignes.taille()));
  while (clipper.Step()) {
    // Only the rows drawn are put in order.
    lignes.ordonner(static_cast<std::size_t>(clipper.DisplayStart), static_cast<std::size_t>(clipper.DisplayEnd));
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const Personne& personne = lignes[static_cast<std::size_t>(i)];
      const ColonnesBeneficiaire c = index.colonnes(personne, droits.aujourdhui);
      pousser_id("ligne-", static_cast<uint64_t>(i));
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      if (lien_texte(nom_affiche(personne), f_bouton, p.lien, nullptr)) requete = Aller{Aller::Fiche{personne.id}};
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      texte_colore(personne.code, p.encre_douce);
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(c.age.c_str());
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(c.accueil.c_str());
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      if (c.dernier_bilan.empty()) {
        texte_colore("aucun", p.encre_douce);
      } else {
        ImGui::TextUnformatted(c.dernier_bilan.c_str());
      }
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(c.assiduite.c_str());
      ImGui::TableNextColumn();
      // The badge centred on the row's line, like the texts beside it.
      ImGui::SetCursorPosY(ImGui::GetCursorPosY() +
                           std::max(0.f, (ImGui::GetFrameHeight() - (12.5f + 8.f)) * 0.5f));
      if (c.sorti) {
        pastille(c.statut, p.bordure, p.encre);
      } else {
        pastille(c.statut, p.fond_succes, p.texte_succes);
      }
      ImGui::PopID();
    }
  }
}

}  // namespace

std::optional<Aller> liste_beneficiaires(const Dossier& dossier, const Droits& droits, std::string& recherche,
                                         FiltreBeneficiaires& filtre) {
  std::optional<Aller> requete;
  entete_page("suivi", "Bénéficiaires");
  entete_liste_beneficiaires(requete);
  espace(8);

  // The rows follow the search and the filter as they stand now; a change made below shows
  // from the next frame.
  // Only the memory of the rows is kept from one frame to the next.
  thread_local LignesBeneficiaires lignes;
  lignes.choisir(dossier, filtre, droits.aujourdhui, recherche);
  panneau(palette().fond_doux, [&] {
    recherche_personnes(recherche, filtre, lignes.taille());
    espace(10);
    if (lignes.taille() == 0) {
      texte_discret(texte_liste_vide(dossier));
      return;
    }
    constexpr ImGuiTableFlags drapeaux = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp;
    if (ImGui::BeginTable("grille-personnes", 7, drapeaux)) {
      lignes_personnes(lignes, dossier, droits, requete);
      ImGui::EndTable();
    }
  });
  return requete;
}
