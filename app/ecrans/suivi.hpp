#pragma once
// The home screen of an open dossier, "À faire": the long date, a one-line summary with the
// two most frequent shortcuts, four key-figure tiles, the pending items grouped by section,
// the programmes whose attendance can be taken and the funders' deadlines that are late or
// close. Everything is recomputed from the dossier on every frame.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ecrans/commun.hpp"
#include "app/ecrans/etats_suivi.hpp"
#include "noyau/suivi/a_faire.hpp"
#include "noyau/suivi/echeances.hpp"
#include "noyau/modele/modele.hpp"

// Widths available to the page from which the columns stand side by side and the tiles form
// one row of four.
inline constexpr float LARGEUR_DEUX_COLONNES = 860.f;
inline constexpr float LARGEUR_QUATRE_TUILES = 820.f;
// Rows of a collapsed section, programmes listed, deadlines listed.
inline constexpr std::size_t LIGNES_SECTION_REPLIEE = 6;
inline constexpr std::size_t PROGRAMMES_A_EMARGER = 6;
inline constexpr std::size_t ECHEANCES_A_FAIRE = 5;

// One key-figure tile.
struct TuileChiffre {
  std::string valeur;
  std::string libelle;
  std::string detail;  // may be empty
};

std::array<TuileChiffre, 4> tuiles_chiffres_suivi(const ChiffresSuivi& chiffres);

// "3 personnes en parcours. 2 points à traiter."
std::string texte_resume_a_faire(const ChiffresSuivi& chiffres, std::size_t nombre_actions);

// The introduction of the left column, shorter without the prescribers module.
std::string_view introduction_a_faire(bool prescripteurs);

// One section of the left column as drawn this frame.
template <class Action>
struct SectionAffichee {
  SectionAFaire section;
  std::string titre;                   // "Absences répétées (8)"
  std::vector<const Action*> lignes;   // the rows drawn
  std::optional<std::string> lien;     // "… et 2 autre(s)" or "Réduire"
};

// The non-empty sections in display order, each with the rows to draw: all of them when the
// section is shown in full, else the first six. Works on the items with their texts or on
// their compact form.
template <class Action>
std::vector<SectionAffichee<Action>> sections_a_afficher(const std::vector<Action>& actions, const EtatAFaire& etat) {
  std::array<std::size_t, SECTIONS_A_FAIRE.size()> totaux{};
  std::array<bool, SECTIONS_A_FAIRE.size()> depliee{};
  std::vector<SectionAffichee<Action>> sections(SECTIONS_A_FAIRE.size());
  for (std::size_t i = 0; i < SECTIONS_A_FAIRE.size(); ++i) {
    sections[i].section = SECTIONS_A_FAIRE[i];
    depliee[i] = etat.sections_depliees.count(SECTIONS_A_FAIRE[i]) > 0;
  }
  for (const Action& a : actions) {
    for (std::size_t i = 0; i < SECTIONS_A_FAIRE.size(); ++i) {
      if (!dans_section(a, SECTIONS_A_FAIRE[i])) continue;
      if (depliee[i] || totaux[i] < LIGNES_SECTION_REPLIEE) sections[i].lignes.push_back(&a);
      ++totaux[i];
      break;
    }
  }
  std::vector<SectionAffichee<Action>> sortie;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (totaux[i] == 0) continue;
    SectionAffichee<Action>& s = sections[i];
    s.titre = titre_section_a_faire(s.section) + " (" + std::to_string(totaux[i]) + ")";
    if (totaux[i] > LIGNES_SECTION_REPLIEE) {
      s.lien = depliee[i] ? std::string("Réduire")
                          : "\u2026 et " + std::to_string(totaux[i] - LIGNES_SECTION_REPLIEE) + " autre(s)";
    }
    sortie.push_back(std::move(s));
  }
  return sortie;
}

// The click on a section's link: shows it in full, or reduces it again.
void basculer_section(EtatAFaire& etat, SectionAFaire section);

// The funders' deadlines of this year and the next that are late or due within 30 days, each
// listed once, by date.
std::vector<EcheanceAnnee> echeances_a_signaler(const Dossier& dossier, Date aujourdhui);

// The screen itself: draws into the current window and returns at most one navigation
// request (the summary row's, else the left column's, else the right column's).
std::optional<Aller> ecran_suivi(const Dossier& dossier, const Droits& droits, EtatAFaire& etat);
