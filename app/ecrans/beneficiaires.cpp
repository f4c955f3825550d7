#include "app/ecrans/beneficiaires.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <optional>

#include "app/kit/disposition.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/base/memoire_travail.hpp"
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
  champ_texte_indice("recherche-beneficiaires", recherche, 320.f, "Rechercher un nom ou un identifiant", 30.f);
  ImGui::SameLine(0.f, 8.f);
  const std::string compte = texte_nombre_personnes(nombre);
  {
    // One choice among three: radio buttons of a group to readers, the chosen one checked and
    // described by the count it shows (a reader hears the new count as a filter is chosen).
    GroupeRadio filtres("Afficher");
    for (FiltreBeneficiaires f : {FiltreBeneficiaires::EnParcours, FiltreBeneficiaires::ParcoursTermine,
                                  FiltreBeneficiaires::Tous}) {
      std::optional<ActionsPortantSur> compte_montre;
      if (filtre == f) compte_montre.emplace(std::string_view(compte));
      const std::string texte(libelle_filtre_beneficiaires(f));
      ImGui::AlignTextToFramePadding();
      if (ligne_choix(texte.c_str(), filtre == f, 0, ImGui::CalcTextSize(texte.c_str()))) filtre = f;
      ImGui::SameLine();
    }
  }
  // The count stays whole: on the row when it fits there, else under it, clear of the focus ring
  // drawn around the last filter.
  meme_ligne_si_place(taille_texte(police(Famille::Proportionnelle, 13.f), 13.f, compte).x, 12.f);
  ImGui::AlignTextToFramePadding();
  texte_discret(compte);
}

// The columns: their shares of the width, and the narrowest each may get, from the widest text
// it shows whole (dates, the latest assessment, the exit badge); names and codes end with "…"
// when longer than their column.
std::array<ColonneGrille, 7> colonnes_personnes() {
  ImFont* corps = police(StyleTexte::Corps);
  ImFont* petite = police(StyleTexte::Petit);
  const float date = taille_texte(corps, corps->FontSize, "00/00/0000").x;
  const float bilan = taille_texte(corps, corps->FontSize, "Intermédiaire · 00/00/0000").x;
  const float statut = taille_texte(petite, petite->FontSize, "Sortie le 00/00/0000").x + 20.f;
  return {{{"Personne", 2.4f, 160.f},
           {"Identifiant", 1.f, 70.f},
           {"Âge", 0.8f, 60.f},
           {"Accueil", 1.f, std::max(60.f, date)},
           {"Dernier bilan", 2.2f, bilan},
           {"Assiduité", 0.9f, 60.f},
           {"Statut", 1.8f, statut}}};
}

void lignes_personnes(GrilleDefilante& grille, LignesBeneficiaires& lignes, const Dossier& dossier,
                      const Droits& droits, std::optional<Aller>& requete) {
  const Palette& p = palette();
  grille.entete();
  const IndexBeneficiaires index(dossier);
  ImFont* f_bouton = police(StyleTexte::Bouton);
  ImGuiListClipper clipper;
  decouper_lignes(clipper, lignes.taille());
  while (clipper.Step()) {
    // Only the rows drawn are put in order.
    lignes.ordonner(static_cast<std::size_t>(clipper.DisplayStart), static_cast<std::size_t>(clipper.DisplayEnd));
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const Personne& personne = lignes[static_cast<std::size_t>(i)];
      const ColonnesBeneficiaire c = index.colonnes(personne, droits.aujourdhui);
      grille.ligne();
      // The list is one stop of Tab: the name opens the person, the arrows go along the row and
      // from row to row, and Enter on any of its cells opens the row's person.
      const auto cellule = [&] {
        ImGui::TableNextColumn();
        if (cellule_focalisable()) requete = Aller{Aller::Fiche{personne.id}};
      };
      ImGui::TableNextColumn();
      if (lien_saisi(personne.id, nom_affiche(personne), f_bouton, p.lien, nullptr, ImGui::GetContentRegionAvail().x)
              .clique) {
        requete = Aller{Aller::Fiche{personne.id}};
      }
      controle_du_tableau();
      cellule();
      ImGui::AlignTextToFramePadding();
      texte_une_ligne(personne.code, p.encre_douce);
      cellule();
      ImGui::AlignTextToFramePadding();
      texte_une_ligne(c.age, p.encre);
      cellule();
      ImGui::AlignTextToFramePadding();
      texte_une_ligne(c.accueil, p.encre);
      cellule();
      ImGui::AlignTextToFramePadding();
      if (c.dernier_bilan.empty()) {
        texte_une_ligne("aucun", p.encre_douce);
      } else {
        texte_une_ligne(c.dernier_bilan, p.encre);
      }
      cellule();
      ImGui::AlignTextToFramePadding();
      texte_une_ligne(c.assiduite, p.encre);
      cellule();
      // The badge centred on the row's line, like the texts beside it.
      ImGui::SetCursorPosY(ImGui::GetCursorPosY() +
                           std::max(0.f, (ImGui::GetFrameHeight() - (12.5f + 8.f)) * 0.5f));
      if (c.sorti) {
        pastille(c.statut, p.bordure, p.encre);
      } else {
        pastille(c.statut, p.fond_succes, p.texte_succes);
      }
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
  thread_local Travail<LignesBeneficiaires> memoire_lignes;
  LignesBeneficiaires& lignes = *memoire_lignes;
  lignes.choisir(dossier, filtre, droits.aujourdhui, recherche);
  panneau(palette().fond_doux, [&] {
    recherche_personnes(recherche, filtre, lignes.taille());
    espace(10);
    if (lignes.taille() == 0) {
      texte_discret(texte_liste_vide(dossier));
      return;
    }
    const std::array<ColonneGrille, 7> colonnes = colonnes_personnes();
    ImGui::PushFont(police(StyleTexte::Bouton));
    const float hauteur = ImGui::GetFrameHeight();  // of a name, a frameless button
    ImGui::PopFont();
    GrilleDefilante grille("zone-personnes", "grille-personnes", colonnes, lignes.taille(), hauteur);
    if (grille) lignes_personnes(grille, lignes, dossier, droits, requete);
  });
  return requete;
}
