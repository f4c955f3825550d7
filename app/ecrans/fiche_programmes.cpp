#include "app/ecrans/fiche_programmes.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/kit/disposition.hpp"
#include "app/ecrans/commun.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/suivi/presences.hpp"

namespace {

const Programme* programme_de(const Dossier& dossier, uint32_t id) {
  for (const Programme& p : dossier.programmes) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const OptionChoix* option_de(std::span<const OptionChoix> options, std::optional<uint32_t> id) {
  if (!id) return nullptr;
  for (const OptionChoix& o : options) {
    if (o.id == *id) return &o;
  }
  return nullptr;
}

// Every row is as high as the "Terminer" button. The table puts the texts of a row on one
// baseline; the frameless links, lower than that button, are centred on its height.
constexpr float HAUTEUR_LIGNE = 32.f;

void centrer_dans_la_ligne(float hauteur) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.f, (HAUTEUR_LIGNE - hauteur) * 0.5f));
}

float hauteur_lien(float taille) { return taille + 2.f * ImGui::GetStyle().FramePadding.y; }

// A cell of the table, which takes the focus (the table is one stop of Tab); true when Enter was
// pressed on it.
bool cellule_texte(std::string_view texte) {
  ImGui::TableNextColumn();
  const bool entree = cellule_focalisable();
  ImGui::AlignTextToFramePadding();
  texte_une_ligne(texte, palette().encre);
  return entree;
}

}  // namespace

void tableau_programmes_personne(std::span<const Inscription> inscriptions, const Dossier& dossier,
                                 std::optional<ActionFiche>& requete, const Droits& droits,
                                 std::optional<ActionInscription>& action) {
  // Shares of the width, and the narrowest each column may get: the period and the
  // attendance whole, the row's buttons; a long programme name ends with "…".
  ImFont* corps = police(StyleTexte::Corps);
  const float periode = taille_texte(corps, corps->FontSize, "du 00/00/0000 au 00/00/0000").x;
  const float presences = taille_texte(corps, corps->FontSize, "00 sur 00 (100\u00A0%)").x;
  const float actions = largeur_bouton(police(StyleTexte::Bouton), "Terminer") + ImGui::GetStyle().ItemSpacing.x +
                        taille_texte(police(Famille::Proportionnelle, 12.5f), 12.5f, "Retirer").x;
  const ColonneGrille colonnes[] = {
      {"Programme", 2.f, 120.f}, {"Période", 2.2f, periode}, {"Présences", 1.5f, presences}, {"##Actions", 1.6f, actions}};
  GrilleDefilante grille("zone", "grille", colonnes, inscriptions.size(), HAUTEUR_LIGNE);
  if (!grille) return;
  grille.entete();
  for (const Inscription& i : inscriptions) {
    pousser_id("inscription-", i.id);
    grille.ligne();
    // One stop of Tab: the arrows along the row, to its buttons, and from row to row; Enter on a
    // cell opens the row's programme, as its name does.
    const bool ecran_seances = ecran_disponible(Ecran::Seances);
    const auto ouvrir = [&] {
      if (ecran_seances) requete = ActionFiche{Aller{Aller::Programme{i.programme}}};
    };
    ImGui::TableNextColumn();
    const Programme* programme = programme_de(dossier, i.programme);
    const std::string_view nom = programme ? std::string_view(programme->nom) : std::string_view("Programme");
    // While the sessions screen and its programme pages are missing, the name is plain text
    // rather than a link that leads nowhere.
    if (ecran_seances) {
      centrer_dans_la_ligne(hauteur_lien(13.f));
      if (lien_saisi(i.programme, nom, police(Famille::Proportionnelle, 13.f), palette().lien,
                     "Inscriptions et séances du programme", ImGui::GetContentRegionAvail().x)
              .clique) {
        ouvrir();
      }
    } else {
      if (cellule_focalisable()) ouvrir();
      centrer_dans_la_ligne(ImGui::GetFrameHeight());
      ImGui::AlignTextToFramePadding();
      texte_une_ligne(nom, palette().encre);
    }
    if (cellule_texte(texte_periode(i))) ouvrir();
    if (cellule_texte(texte_presences_avec_taux(seances_prevues_suivies(dossier.seances, i, droits.aujourdhui)))) {
      ouvrir();
    }
    ImGui::TableNextColumn();
    ActionsPortantSur ligne([&] { return std::string(nom) + ", " + texte_periode(i); });
    actions_inscription(i, action);
    ImGui::PopID();
  }
}

void aucun_programme_fiche(std::optional<ActionFiche>& requete) {
  ImGui::AlignTextToFramePadding();
  libelle("Aucun programme créé.");
  if (!ecran_disponible(Ecran::Seances)) return;
  meme_ligne_si_place(largeur_bouton(police(Famille::Proportionnelle, 13.f), "Créer un programme"));
  if (bouton_lien("Créer un programme").clique) requete = ActionFiche{Aller{Aller::Seances{}}};
}

void formulaire_inscription_fiche(std::optional<uint32_t>& programme, Date& debut,
                                  std::span<const OptionChoix> options, uint32_t personne,
                                  std::optional<ActionFiche>& requete, Dossier& dossier) {
  ImGui::AlignTextToFramePadding();
  libelle("Inscrire à");
  ImGui::SameLine();
  ImGui::PushID("inscrire-a");
  pousser_id("personne-", personne);
  ImGui::SetNextItemWidth(220.f);
  const OptionChoix* choisi = option_de(options, programme);
  const ImGuiID choix = ImGui::GetID("##programme");
  if (debut_liste_saisie("##programme", choisi ? std::string_view(choisi->libelle) : std::string_view())) {
    options_par_identifiant(options, programme);
    fin_liste();
  }
  ImGui::PopID();
  ImGui::PopID();

  champ_debut_inscription("inscrire-debut", personne, debut);

  meme_ligne_si_place(largeur_bouton(police(Famille::Gras, 15.f), "Inscrire"));
  if (!bouton_principal("Inscrire").clique) return;
  const OptionChoix* option = option_de(options, programme);
  if (!option) {
    // No programme chosen: the chooser is what to fill.
    focaliser_controle_en_vue(choix);
    return;
  }
  const auto r = inscrire(dossier.inscriptions, personne, option->id, debut);
  if (r) {
    requete = ActionFiche{ActionFiche::Info{message_inscription_fiche(option->libelle, debut),
                                            ConstatAvis{ConstatAvis::PersonneInscrite, option->id, personne}}};
    // By the enrolment, to enrol in another programme (when one is left, else the control drawn
    // in its place).
    focaliser_controle_en_vue(choix);
  } else {
    requete = ActionFiche{ActionFiche::Erreur{message_refus_inscription_fiche(r.erreur(), option->libelle)}};
  }
}

void bloc_programmes(Dossier& dossier, const Personne& personne, const Droits& droits, EtatFiche& etat,
                     std::optional<ActionFiche>& requete) {
  carte("Programmes et assiduité", std::nullopt, [&] {
    const std::vector<Inscription> inscriptions = inscriptions_de_personne(dossier.inscriptions, personne.id);
    if (inscriptions.empty()) {
      libelle("Aucune inscription.");
    } else {
      std::optional<ActionInscription> action;
      ImGui::PushID("programmes-fiche");
      pousser_id("personne-", personne.id);
      tableau_programmes_personne(inscriptions, dossier, requete, droits, action);
      ImGui::PopID();
      ImGui::PopID();
      if (action) appliquer_action_inscription(dossier.inscriptions, *action, droits.aujourdhui);
    }

    espace(10);
    if (!programme_actif_existe(dossier)) {
      aucun_programme_fiche(requete);
      return;
    }
    const std::vector<OptionChoix> offerts = programmes_offerts(dossier, personne.id, droits.aujourdhui);
    if (offerts.empty()) {
      texte_discret("Inscriptions en cours à tous les programmes actifs.");
      return;
    }
    corriger_choix(etat.inscription_programme, offerts);
    formulaire_inscription_fiche(etat.inscription_programme, etat.inscription_debut, offerts, personne.id, requete,
                                 dossier);
  });
}
