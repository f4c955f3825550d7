#include "app/ecrans/emargement.hpp"

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/kit/clavier.hpp"
#include "app/kit/disposition.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/suivi/presences.hpp"

void champ_date_seance(const Programme& programme, Date date, Date aujourdhui, EtatSeances& etat,
                       std::optional<ActionSeances>& requete) {
  ImGui::AlignTextToFramePadding();
  libelle("Date de la séance");
  ImGui::SameLine();
  std::optional<Date> saisie = date;
  // Taken once typed whole: the date moves the view, which is another screen.
  const ResultatChampDate r = champ_date("date-emargement", saisie, "Date de la séance", PriseDate::FinDeSaisie, Portee::Ecran);
  // The view this field moved to: the focus stays in the field, now that view's.
  if (etat.date_seance_focalisee == date) focaliser_controle_en_vue(r.id);
  etat.date_seance_focalisee.reset();
  if (r.change && saisie && *saisie != date) {
    if (*saisie > aujourdhui) {
      // Refused: the date typed stays in the field, marked with the refusal, to be put right.
      // The message holds while the field keeps that date, refused.
      garder_date_refusee(r, MESSAGE_SEANCE_A_L_AVANCE);
      requete = ActionSeances{ActionSeances::Erreur{std::string(MESSAGE_SEANCE_A_L_AVANCE), r.id}};
    } else {
      montrer_seance(etat, programme.id, *saisie);
      etat.date_seance_focalisee = *saisie;
    }
  }
  const std::string description = description_programme(programme);
  if (description.empty()) return;
  ImGui::SameLine(0.f, 12.f);
  ImGui::AlignTextToFramePadding();
  // Beside the date, for readers the date's description: the session of which programme.
  rattacher_texte_suivant(SuiteDuControle::Description);
  texte_discret(description);
}

void boutons_tous_presents(std::set<uint32_t>& coches, std::span<const LigneEmargement> lignes) {
  if (bouton_secondaire("Tous présents").clique) {
    coches.clear();
    for (const LigneEmargement& l : lignes) coches.insert(l.personne);
  }
  ImGui::SameLine();
  if (bouton_secondaire("Tout décocher").clique) coches.clear();
}

void cases_presences(std::span<const LigneEmargement> lignes, std::set<uint32_t>& coches) {
  const Palette& p = palette();
  for (const LigneEmargement& l : lignes) {
    pousser_id("personne-", l.personne);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    bool coche = coches.count(l.personne) > 0;
    // The name is typed text: drawn whole beside an unlabelled box (a label would hide what
    // follows "##" and give two persons of the same name one box), cut with "…" to its column
    // and shown whole on hover; a click on it ticks the box too.
    // Readers hear the box by the person's name, as the eye reads it beside the box.
    bool change = case_a_cocher("##coche", &coche, l.libelle);
    ImGui::SameLine();
    rattacher_texte_suivant(SuiteDuControle::Nom);  // the box's name already: not read twice
    texte_une_ligne(l.libelle, p.encre, police(Famille::Proportionnelle, 15.f));
    if (ImGui::IsItemClicked()) {
      coche = !coche;
      change = true;
    }
    // The grid is one stop of Tab: the arrows go from box to box and to each person's detail, and
    // Enter on the detail ticks the row's box, as a click on the name does.
    ImGui::TableNextColumn();
    if (cellule_focalisable()) {
      coche = !coche;
      change = true;
    }
    ImGui::AlignTextToFramePadding();
    texte_une_ligne(l.detail, p.encre_douce, police(Famille::Proportionnelle, 13.f));
    if (change) {
      if (coche) {
        coches.insert(l.personne);
      } else {
        coches.erase(l.personne);
      }
    }
    ImGui::PopID();
  }
}

void grille_emargement(std::set<uint32_t>& coches, std::span<const LigneEmargement> lignes, uint32_t programme,
                       Date date) {
  boutons_tous_presents(coches, lignes);
  espace(6);
  ImGui::PushID("cases");
  pousser_id("programme-", programme);
  const std::string jour = format_date(date);
  ImGui::PushID(jour.c_str());
  {
    ImFont* detail = police(Famille::Proportionnelle, 13.f);
    const ColonneGrille colonnes[] = {
        {"", 2.f, ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.x + 120.f},
        {"", 1.f, taille_texte(detail, 13.f, "B-0000 · plus inscrit à cette date").x}};
    GrilleDefilante grille("zone", "grille", colonnes, lignes.size(), ImGui::GetFrameHeight(), ImGuiTableFlags_None);
    if (grille) {
      // No captions for the eye (a box and a name, a code); readers get a header row all the
      // same, to say each row with its number.
      constexpr std::string_view LEGENDES[] = {"Personne", "Détail"};
      entete_pour_lecteurs(LEGENDES);
      cases_presences(lignes, coches);
    }
  }
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
}

void boutons_enregistrer_seance(bool deja_enregistree, bool& enregistrer, EtatSeances& etat, uint32_t programme,
                                Date aujourdhui) {
  if (bouton_principal(deja_enregistree ? "Enregistrer les corrections" : "Enregistrer la séance").clique) {
    enregistrer = true;
  }
  ImGui::SameLine();
  if (bouton_secondaire("Annuler").clique) ouvrir_page_programme(etat, programme, aujourdhui);
}

void vue_emargement(Dossier& dossier, const Programme& programme, Date date, Date aujourdhui, EtatSeances& etat,
                    std::optional<ActionSeances>& requete) {
  charger_coches(etat, dossier, programme.id, date);
  // The programme's name is typed text: a link under the programme's id, shown whole.
  if (lien_saisi(programme.id, "\u2039 " + programme.nom, police(Famille::Proportionnelle, 13.f), palette().lien,
                 nullptr, ImGui::GetContentRegionAvail().x)
          .clique) {
    ouvrir_page_programme(etat, programme.id, aujourdhui);
  }
  entete_page("émargement · " + programme.nom, titre_seance(date));

  champ_date_seance(programme, date, aujourdhui, etat, requete);
  espace(8);
  const Palette& p = palette();
  const bool deja_enregistree = seance_enregistree(dossier, programme.id, date) != nullptr;
  if (deja_enregistree) {
    encadre(p.fond_alerte, p.texte_alerte, "Cette séance a déjà été émargée : vous pouvez corriger les présences.");
  } else {
    encadre(p.fond_accent, p.encre, "Cochez les personnes présentes, puis enregistrez.");
  }
  espace(10);

  const std::vector<LigneEmargement> lignes = lignes_emargement(dossier, programme.id, date, etat.coches);
  bool enregistrer = false;
  carte("Présences", std::nullopt, [&] {
    if (lignes.empty()) {
      ImGui::AlignTextToFramePadding();
      libelle("Personne n'est inscrit à ce programme à cette date.");
      if (bouton_secondaire("Inscriptions et séances").clique) ouvrir_page_programme(etat, programme.id, aujourdhui);
      return;
    }
    grille_emargement(etat.coches, lignes, programme.id, date);
    espace(8);
    texte_colore(texte_presents_sur(etat.coches.size(), lignes.size()), p.encre, police(Famille::Gras, 15.f));
    espace(8);
    boutons_enregistrer_seance(deja_enregistree, enregistrer, etat, programme.id, aujourdhui);
  });
  if (!enregistrer) return;

  const std::size_t presents = etat.coches.size();
  const Resultat<uint32_t> r =
      enregistrer_seance(dossier, programme.id, date, std::vector<uint32_t>(etat.coches.begin(), etat.coches.end()));
  if (!r) {
    requete = ActionSeances{ActionSeances::Erreur{r.erreur()}};
    return;
  }
  requete = ActionSeances{ActionSeances::Info{message_seance_enregistree(date, presents, lignes.size())}};
  ouvrir_page_programme(etat, programme.id, aujourdhui);
}
