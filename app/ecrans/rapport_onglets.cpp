// The cards of the report screen's tabs other than the document: the report settings of the
// year, the points to verify with the completeness of the year, and the coded synthesis.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/kit/disposition.hpp"
#include "app/ecrans/rapport_onglets.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/modele/noms.hpp"

// ---- Report settings --------------------------------------------------------------------

void carte_pour_ce_rapport(Dossier& dossier, int32_t annee) {
  carte("Pour ce rapport", "Repris dans le rapport à imprimer.", [&] {
    ImGui::AlignTextToFramePadding();
    libelle("Rédigé par");
    ImGui::SameLine();
    // The field is given the dossier's own string, so the author needs no separate saving step
    // here, unlike the highlights below.
    champ_texte_indice("redacteur", dossier.structure.redacteur, 260.f, "nom ou fonction (facultatif)");
    espace(6);
    const std::string annee_texte = std::to_string(annee);
    const std::string titre_faits = "Faits marquants de " + annee_texte + " (un par ligne)";
    libelle(titre_faits);
    const auto entree = dossier.faits_marquants.find(annee);
    // A lookup with find: drawing a year without highlights shows an empty field and adds no entry
    // to the dossier.
    std::string texte = entree != dossier.faits_marquants.end() ? entree->second : std::string();
    // The year is part of the editor's identity: the toolkit's copy of a text being edited
    // never carries over to another year chosen meanwhile.
    const float hauteur = 3.f * ImGui::GetTextLineHeight() + 2.f * ImGui::GetStyle().FramePadding.y;
    const std::string id = "##faits-marquants-" + annee_texte;
    if (texte_multiligne(id.c_str(), texte, ImVec2(0.f, hauteur),
                         "Nouveau créneau, partenariat, événement… Pas de nom de personne.", {}, titre_faits)) {
      // The field works on a local copy, so an edit reaches the dossier only here, in the frames
      // where texte_multiligne returns true.
      enregistrer_faits_marquants(dossier, annee, texte);
    }
    avertir_texte_libre(texte);
  });
}

// ---- Points to verify -------------------------------------------------------------------

namespace {

// The order of the entries is the order of the groups on the card. The natures also serve as
// indices into an array of this same size, so their numeric values must lie between 0 and 3: a new
// nature needs its entry here, or points_a_verifier would index past the end.
constexpr std::array<std::pair<NatureLigne, std::string_view>, 4> GROUPES{{
    {NatureLigne::Personne, "Bénéficiaires"},
    {NatureLigne::Bilan, "Bilans"},
    {NatureLigne::Inscription, "Inscriptions aux programmes"},
    {NatureLigne::Orientation, "Orientations"},
}};

void titre_groupe(std::string_view texte) {
  espace(6);
  texte_colore(texte, palette().encre, police(Famille::Gras, 15.f));
  filet(palette().bordure);
}

// The persons of the dossier by id, built once per frame: thousands of rows look names up.
class Noms {
 public:
  // Only a reference to the persons is kept, and the index gives positions in that vector. The
  // object must not outlive the dossier, and no person may be added, removed or moved while it is
  // in use.
  explicit Noms(const Dossier& dossier) : personnes_(dossier.personnes) {
    index_.construire(personnes_.size(), [&](std::size_t i) { return personnes_[i].id; });
  }
  const Personne* personne(uint32_t id) const {
    // AUCUN marks an id the index does not hold. It is tested before the vector is read, and the
    // caller gets null instead.
    const uint32_t i = index_.premier(id);
    return i == IndexIds::AUCUN ? nullptr : &personnes_[i];
  }
  // An unknown id gives an empty name, so the title of its anomaly then ends after the middle dot.
  std::string nom(uint32_t id) const {
    const Personne* p = personne(id);
    return p ? nom_affiche(*p) : std::string();
  }

 private:
  const std::vector<Personne>& personnes_;
  IndexIds index_;
};

// The rank is the anomaly's position in the full list, not in its group, so the link drawn with it
// keeps a distinct identity across the groups.
void ligne_anomalie(const Anomalie& a, std::size_t rang, const Noms& noms, std::optional<ActionRapport>& requete) {
  const Palette& p = palette();
  if (a.gravite == Gravite::Erreur) {
    pastille("Erreur", p.erreur, p.sur_accent);
  } else {
    pastille("Alerte", p.fond_alerte, p.texte_alerte);
  }
  // Read right after the badge, while it is still ImGui's last item; the title drawn next would
  // take its place.
  const float haut_pastille = ImGui::GetItemRectMin().y;
  ImFont* gras = police(Famille::Gras, 14.f);
  const std::string titre = a.identifiant + " \u00b7 " + noms.nom(a.personne);
  meme_ligne_si_place(taille_texte(gras, 14.f, titre).x);
  // The title's text centred on the badge's (12.5 points, 4 below its top).
  if (ImGui::GetCursorScreenPos().y == haut_pastille) {
    // The middle of the badge's text lies 4 + 6.25 = 10.25 below its top. Taking off half of the
    // 14-point title puts the title's text at 3.25, and the frame padding comes off as well to
    // allow for the space above the link's text. A title that went to the next line has another
    // height and is left where it is.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x,
                                     haut_pastille + 4.f + 6.25f - 7.f - ImGui::GetStyle().FramePadding.y));
  }
  if (lien_saisi(static_cast<uint32_t>(rang), titre, gras, p.lien, "Ouvrir la fiche").clique) {
    // Nothing is opened while drawing: the click only fills the caller's slot, and a later click
    // in the same frame would replace it.
    requete = ActionRapport{navigation_anomalie(a)};
  }
  texte_colore(a.message, p.encre);
  espace(4);
}

void points_a_verifier(const Dossier& dossier, const RapportCalcule& r, std::optional<ActionRapport>& requete) {
  carte("Points à vérifier",
        "Une erreur écarte une valeur ou une ligne des calculs ; une alerte est à vérifier mais reste comptée. "
        "Corrigez dans la fiche ou les bilans de la personne.",
        [&] {
          if (r.anomalies.empty()) {
            libelle("Aucune anomalie : les données sont cohérentes.");
            return;
          }
          libelle(ligne_compte_anomalies(r.anomalies));
          espace(6);
          std::array<std::vector<uint32_t>, GROUPES.size()> par_groupe;
          for (std::size_t i = 0; i < r.anomalies.size(); ++i) {
            // Ranks are stored instead of copies, and adding them in list order keeps that order
            // inside each group. With the natures Personne, Bilan, Personne, the first group holds
            // ranks 0 and 2.
            par_groupe[static_cast<std::size_t>(r.anomalies[i].nature)].push_back(static_cast<uint32_t>(i));
          }
          const Noms noms(dossier);
          for (const auto& [nature, titre] : GROUPES) {
            const std::vector<uint32_t>& rangs = par_groupe[static_cast<std::size_t>(nature)];
            if (rangs.empty()) continue;
            titre_groupe(titre);
            // Here k counts within the group, and rangs[k] leads back to the full list: for a
            // group holding ranks 0 and 2, k = 1 draws anomaly 2.
            lignes_en_vue(rangs.size(), [&](std::size_t k) {
              ligne_anomalie(r.anomalies[rangs[k]], rangs[k], noms, requete);
            });
          }
        });
}

// ---- Completeness -----------------------------------------------------------------------

void ligne_completude(const LigneCompletude& ligne, const Noms& noms, EtatRapport& etat,
                      std::optional<ActionRapport>& requete) {
  const Palette& p = palette();
  // The row's code scopes the identities of its links, since the same person can be missing
  // information on several rows. The matching PopID is at the very end, so a return added in
  // between would leave ImGui's stack unbalanced.
  ImGui::PushID(ligne.code.c_str());
  ImGui::AlignTextToFramePadding();
  libelle(ligne.libelle);

  const BadgeCompletude badge = badge_completude(ligne);
  // Read before the link is drawn: a click changes etat, but this row keeps its present label and
  // list until the next frame.
  const bool deplie = ligne_depliee(etat, ligne.code);
  const std::string lien =
      deplie ? std::string("Masquer") : std::to_string(ligne.manquants.size()) + " à compléter";
  const ImGuiStyle& style = ImGui::GetStyle();
  const float l_badge = taille_texte(police(Famille::Proportionnelle, 12.5f), 12.5f, badge.texte).x + 20.f;
  float largeur = l_badge;
  // The link's width is reserved under the same condition that draws it below. The two tests must
  // change together, or the badge would no longer end at the right edge.
  if (!ligne.manquants.empty()) {
    largeur += taille_texte(police(Famille::Proportionnelle, 13.f), 13.f, lien).x + style.ItemSpacing.x;
  }
  aligner_a_droite(largeur);
  if (!ligne.manquants.empty()) {
    // This object lives until the end of the block, so it covers the link and is gone before the
    // badge is drawn.
    ActionsPortantSur information(ligne.libelle);
    if (bouton_lien(lien).clique) {
      if (deplie) {
        replier_ligne(etat, ligne.code);
      } else {
        deplier_ligne(etat, ligne.code);
      }
    }
    ImGui::SameLine();
  }
  // The badge sits on the line of the texts beside it.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.f, (ImGui::GetFrameHeight() - 12.5f - 8.f) * 0.5f));
  if (badge.alerte) {
    pastille(badge.texte, p.fond_alerte, p.texte_alerte);
  } else {
    pastille(badge.texte, p.fond_doux, p.encre);
  }

  if (deplie) {
    ImGui::PushID("rapport-manquants");
    ImGui::Indent();
    bool premier = true;
    ImFont* f = police(Famille::Proportionnelle, 13.f);
    for (const uint32_t id : personnes_distinctes(ligne.manquants)) {
      const Personne* personne = noms.personne(id);
      // An id that is not in the dossier still gets its link, labelled with a single space.
      const std::string texte = personne ? personne->code + " " + nom_affiche(*personne) : std::string(" ");
      // The first name starts the indented list; the following ones are measured with the link's
      // font before they may join the current line.
      if (!premier) meme_ligne_si_place(taille_texte(f, 13.f, texte).x);
      premier = false;
      if (lien_saisi(id, texte, f, p.lien).clique) requete = ActionRapport{Aller{Aller::Fiche{id}}};
    }
    ImGui::Unindent();
    ImGui::PopID();
  }
  ImGui::PopID();
}

void completude(const Dossier& dossier, const RapportCalcule& r, EtatRapport& etat,
                std::optional<ActionRapport>& requete) {
  carte("Complétude des informations en " + std::to_string(r.indicateurs.annee),
        "Part des personnes pour lesquelles l'information est renseignée. Dépliez une ligne pour retrouver les "
        "personnes concernées.",
        [&] {
          const Noms noms(dossier);
          std::string_view rubrique;
          for (const LigneCompletude& ligne : r.indicateurs.completude) {
            // A heading is drawn at each change of section, so the lines of one section must
            // follow one another: an order A, A, B, A would show the heading A twice.
            if (ligne.rubrique != rubrique) {
              titre_groupe(ligne.rubrique);
              rubrique = ligne.rubrique;
            }
            ligne_completude(ligne, noms, etat, requete);
          }
        });
}

}  // namespace

void onglet_qualite(const Dossier& dossier, const RapportCalcule& rapport, EtatRapport& etat,
                    std::optional<ActionRapport>& requete) {
  points_a_verifier(dossier, rapport, requete);
  completude(dossier, rapport, etat, requete);
}

// ---- Coded synthesis --------------------------------------------------------------------

void onglet_synthese(const RapportCalcule& rapport) {
  carte("Synthèse codée",
        "Une ligne par chiffre, avec un code stable, pour reporter les chiffres dans une enquête ou un tableau de "
        "bord. Format provisoire, à aligner sur l'enquête annuelle des Kavel.",
        [&] {
          const Palette& p = palette();
          std::string_view rubrique;
          for (const LigneSynthese& ligne : synthese_codee(rapport.indicateurs)) {
            if (ligne.rubrique != rubrique) {
              espace(8);
              texte_colore(ligne.rubrique, p.encre, police(Famille::Gras, 15.f));
              // This keeps a view taken from an earlier line, which the next turn compares; the
              // lines stay alive because the range of the loop lasts until the loop ends.
              rubrique = ligne.rubrique;
            }
            const float disponible = ImGui::GetContentRegionAvail().x;
            // The value gets 120 on the right, but the text column does not go under 160: with 500
            // available it is 380, with 250 it would be 130 and is raised to 160.
            const float c = std::max(disponible - 120.f, 160.f);
            // Once grouped, the label and its code count as one item for ImGui, so the value is
            // placed beside the pair and not beside the code alone.
            ImGui::BeginGroup();
            {
              LimiteLargeur limite(c);
              texte_colore(ligne.indicateur, p.encre);
              texte_colore(ligne.code, p.encre_douce, police(Famille::Mono, 11.f));
            }
            ImGui::EndGroup();
            const std::string valeur = texte_valeur_synthese(ligne);
            // Measured with the same font and size that draw it, so that the value ends at the
            // right edge.
            aligner_a_droite(taille_texte(police(StyleTexte::Corps), police(StyleTexte::Corps)->FontSize, valeur).x);
            texte_sur_une_ligne(valeur, police(StyleTexte::Corps), p.encre);
            filet(p.bordure);
          }
        });
}
