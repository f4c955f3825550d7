#include "app/ecrans/page_programme.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/ecrans/disposition.hpp"
#include "app/ecrans/inscriptions.hpp"
#include "app/outils.hpp"
#include "app/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"

namespace {

void cellule_texte(std::string_view texte) {
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  libelle(texte);
}

}  // namespace

// ---- Enrolments -------------------------------------------------------------------------

void tableau_inscriptions_programme(std::span<const LigneInscriptionProgramme> lignes,
                                    std::span<const PrevuesSuivies> comptes, std::optional<ActionSeances>& requete,
                                    std::optional<ActionInscription>& action) {
  constexpr struct {
    const char* titre;
    float part;
  } colonnes[] = {{"Personne", 2.f}, {"Période", 2.2f}, {"Présences", 1.3f}, {"", 1.6f}};
  if (!ImGui::BeginTable("grille", 4, ImGuiTableFlags_SizingStretchProp)) return;
  for (const auto& c : colonnes) ImGui::TableSetupColumn(c.titre, ImGuiTableColumnFlags_WidthStretch, c.part);
  ImGui::TableNextRow();
  for (const auto& c : colonnes) {
    ImGui::TableNextColumn();
    legende(c.titre);
  }
  // A large programme lists hundreds of enrolments: only the rows in view are drawn (every row
  // is as high as the first, which the clipper measures).
  const float hauteur = HAUTEUR_LIGNE_INSCRIPTION + 2.f * ImGui::GetStyle().CellPadding.y;
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(lignes.size()));
  while (clipper.Step()) {
    for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k) {
      const LigneInscriptionProgramme& l = lignes[static_cast<std::size_t>(k)];
      pousser_id("inscription-", l.inscription.id);
      ImGui::TableNextRow(ImGuiTableRowFlags_None, hauteur);
      ImGui::TableNextColumn();
      centrer_dans_ligne_inscription(13.f + 2.f * ImGui::GetStyle().FramePadding.y);
      if (bouton_lien(l.nom).clique) requete = ActionSeances{Aller{Aller::Fiche{l.inscription.personne}}};
      cellule_texte(texte_periode(l.inscription));
      cellule_texte(texte_presences(comptes[static_cast<std::size_t>(k)]));
      ImGui::TableNextColumn();
      actions_inscription(l.inscription, action);
      ImGui::PopID();
    }
  }
  ImGui::EndTable();
}

void formulaire_inscription_programme(std::optional<uint32_t>& personne, Date& debut,
                                      std::vector<const Personne*>& candidats, const Programme& programme,
                                      Dossier& dossier, std::optional<ActionSeances>& requete) {
  const auto choisi = [&]() -> const Personne* {
    if (!personne) return nullptr;
    for (const Personne* p : candidats) {
      if (p->id == *personne) return p;
    }
    return nullptr;
  };
  ImGui::AlignTextToFramePadding();
  libelle("Inscrire");
  ImGui::SameLine();
  ImGui::PushID("inscrire");
  pousser_id("programme-", programme.id);
  ImGui::SetNextItemWidth(240.f);
  const Personne* courant = choisi();
  const std::string apercu = courant ? nom_affiche(*courant) : std::string("Choisir une personne");
  if (ImGui::BeginCombo("##personne", apercu.c_str())) {
    trier_personnes_par_nom(candidats);
    std::vector<OptionChoix> options;
    options.reserve(candidats.size());
    for (const Personne* p : candidats) options.push_back({p->id, nom_affiche(*p)});
    options_par_identifiant(options, personne);
    ImGui::EndCombo();
  }
  ImGui::PopID();
  ImGui::PopID();

  champ_debut_inscription("debut", programme.id, debut);

  meme_ligne_si_place(largeur_bouton(police(Famille::Gras, 15.f), "Inscrire"));
  if (!bouton_principal("Inscrire").clique) return;
  const Personne* p = choisi();
  if (!p) {
    requete = ActionSeances{ActionSeances::Erreur{std::string(MESSAGE_CHOISIR_PERSONNE)}};
    return;
  }
  const std::string nom = nom_affiche(*p);
  const auto r = inscrire(dossier.inscriptions, p->id, programme.id, debut);
  if (!r) {
    requete = ActionSeances{ActionSeances::Erreur{message_refus_inscription_programme(r.erreur(), nom)}};
    return;
  }
  requete = ActionSeances{ActionSeances::Info{message_inscription_programme(nom, programme.nom)}};
  personne.reset();
}

void inscriptions_programme(Dossier& dossier, const Programme& programme, Date aujourdhui, EtatSeances& etat,
                            std::optional<ActionSeances>& requete) {
  {
    const std::vector<LigneInscriptionProgramme> lignes =
        lignes_inscriptions_programme(dossier, programme.id, aujourdhui);
    if (lignes.empty()) {
      libelle("Personne n'est inscrit à ce programme.");
    } else {
      std::vector<Inscription> inscriptions;
      inscriptions.reserve(lignes.size());
      for (const LigneInscriptionProgramme& l : lignes) inscriptions.push_back(l.inscription);
      // Only this programme's sessions count for its enrolments.
      std::vector<Seance> seances;
      for (const Seance& s : dossier.seances) {
        if (s.programme == programme.id) seances.push_back(s);
      }
      std::vector<PrevuesSuivies> comptes;
      prevues_suivies_par_inscription(seances, inscriptions, aujourdhui, comptes);
      std::optional<ActionInscription> action;
      ImGui::PushID("inscriptions");
      pousser_id("", programme.id);
      tableau_inscriptions_programme(lignes, comptes, requete, action);
      ImGui::PopID();
      ImGui::PopID();
      if (action) appliquer_action_inscription(dossier.inscriptions, *action, aujourdhui);
    }
  }
  if (!programme.actif) return;
  espace(10);
  std::vector<const Personne*> candidats = personnes_offertes(dossier, programme.id, aujourdhui);
  if (etat.inscription_personne &&
      std::none_of(candidats.begin(), candidats.end(), [&](const Personne* p) { return p->id == *etat.inscription_personne; })) {
    etat.inscription_personne.reset();
  }
  if (candidats.empty()) {
    texte_discret("Toutes les personnes en parcours sont inscrites à ce programme.");
    return;
  }
  formulaire_inscription_programme(etat.inscription_personne, etat.inscription_debut, candidats, programme, dossier,
                                   requete);
}

// ---- Recorded sessions ------------------------------------------------------------------

void actions_seance_emargee(const Seance& seance, EtatSeances& etat, std::optional<ActionSeances>& requete) {
  if (bouton_secondaire("Corriger").clique) montrer_seance(etat, seance.programme, seance.date);
  ImGui::SameLine();
  centrer_dans_ligne_inscription(12.5f + 2.f * ImGui::GetStyle().FramePadding.y);
  if (lien_texte("Supprimer", police(Famille::Proportionnelle, 12.5f), palette().erreur, nullptr)) {
    requete = ActionSeances{ActionSeances::SupprimerSeance{seance.id}};
  }
}

void liste_seances_programme(std::span<const SeanceEmargee> seances, uint32_t programme, EtatSeances& etat,
                             std::optional<ActionSeances>& requete) {
  if (seances.empty()) {
    libelle("Aucune séance émargée pour le moment.");
    return;
  }
  ImGui::PushID("seances");
  pousser_id("", programme);
  if (ImGui::BeginTable("grille", 3, ImGuiTableFlags_SizingStretchProp)) {
    ImGui::TableSetupColumn("date", ImGuiTableColumnFlags_WidthStretch, 1.f);
    ImGui::TableSetupColumn("presents", ImGuiTableColumnFlags_WidthStretch, 2.f);
    ImGui::TableSetupColumn("actions", ImGuiTableColumnFlags_WidthStretch, 1.6f);
    const float hauteur = HAUTEUR_LIGNE_INSCRIPTION + 2.f * ImGui::GetStyle().CellPadding.y;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(seances.size()));
    while (clipper.Step()) {
      for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k) {
        const SeanceEmargee& s = seances[static_cast<std::size_t>(k)];
        pousser_id("seance-", s.seance->id);
        ImGui::TableNextRow(ImGuiTableRowFlags_None, hauteur);
        cellule_texte(format_date(s.seance->date));
        cellule_texte(texte_seance_emargee(s));
        ImGui::TableNextColumn();
        actions_seance_emargee(*s.seance, etat, requete);
        ImGui::PopID();
      }
    }
    ImGui::EndTable();
  }
  ImGui::PopID();
  ImGui::PopID();
}

void choix_date_emargement(uint32_t programme, EtatSeances& etat, Date aujourdhui,
                           std::optional<ActionSeances>& requete) {
  ImGui::AlignTextToFramePadding();
  libelle("Émarger la séance du");
  ImGui::SameLine();
  std::optional<Date> saisie = etat.date_autre;
  if (champ_date("autre-date", saisie).change && saisie) etat.date_autre = *saisie;
  meme_ligne_si_place(largeur_bouton(police(StyleTexte::Bouton), "Émarger cette séance"));
  if (!bouton_secondaire("Émarger cette séance").clique) return;
  if (etat.date_autre > aujourdhui) {
    requete = ActionSeances{ActionSeances::Erreur{std::string(MESSAGE_SEANCE_A_L_AVANCE)}};
    return;
  }
  montrer_seance(etat, programme, etat.date_autre);
}

void seances_programme(const Dossier& dossier, const Programme& programme, Date aujourdhui, EtatSeances& etat,
                       std::optional<ActionSeances>& requete) {
  const std::vector<SeanceEmargee> seances = seances_emargees(dossier, programme.id);
  liste_seances_programme(seances, programme.id, etat, requete);
  if (!programme.actif) return;
  espace(8);
  choix_date_emargement(programme.id, etat, aujourdhui, requete);
}
