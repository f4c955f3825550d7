/*
 * Rules that decide texts, counts, bar widths and fold states come first and call no ImGui; the
 * drawing below builds on some of them. `ecran_rapport` computes the report of one year, then
 * draws the heading, the action bar, the tab buttons and the page of the chosen tab. Choices of
 * year and tab go into `EtatRapport`, while an action to carry out leaves through the optional
 * request. A tab pressed shows its page in the same frame, because the page is selected after the
 * buttons; a year picked waits for the next frame, because the figures are already computed by
 * then.
 */
#include "app/ecrans/rapport.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/kit/disposition.hpp"
#include "app/ecrans/rapport_onglets.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/rapport/rapport_activite.hpp"
#include "noyau/texte/unicode.hpp"

// ---- Rules ------------------------------------------------------------------------------

std::string libelle_onglet(OngletRapport onglet, std::size_t anomalies) {
  switch (onglet) {
    case OngletRapport::Rapport:
      return "Rapport";
    case OngletRapport::QualiteDonnees:
      if (anomalies == 0) return "Qualité des données";
      return "Qualité des données (" + std::to_string(anomalies) + ")";
    case OngletRapport::SyntheseCodee:
      return "Synthèse codée";
  }
  // Reached only by a value that no case above handles; the empty text gives that path a return
  // value too.
  return {};
}

std::string ligne_compte_anomalies(std::span<const Anomalie> anomalies) {
  const auto erreurs = static_cast<std::size_t>(
      std::count_if(anomalies.begin(), anomalies.end(), [](const Anomalie& a) { return a.gravite == Gravite::Erreur; }));
  // Whatever is not `Erreur` counts as an alert, so the two figures add up to the size of the
  // list.
  const std::size_t alertes = anomalies.size() - erreurs;
  // The plural starts at 2, so zero stays singular: one error and three other points give "1
  // erreur, 3 alertes.", and an empty list gives "0 erreur, 0 alerte.".
  return std::to_string(erreurs) + " erreur" + (erreurs >= 2 ? "s" : "") + ", " + std::to_string(alertes) + " alerte" +
         (alertes >= 2 ? "s" : "") + ".";
}

Aller navigation_anomalie(const Anomalie& anomalie) {
  if (anomalie.nature == NatureLigne::Bilan) return Aller{Aller::BilansPersonne{anomalie.personne}};
  return Aller{Aller::Fiche{anomalie.personne}};
}

BadgeCompletude badge_completude(const LigneCompletude& ligne) {
  if (ligne.base == 0) return {"sans objet", false};
  // The rate is optional: testing it before reading it keeps a missing rate out of the warning
  // colours and avoids dereferencing an empty optional. A rate of exactly 0.8 raises no warning.
  return {format_taux(ligne.taux), ligne.taux && *ligne.taux < 0.8};
}

bool ligne_depliee(const EtatRapport& etat, std::string_view code) {
  return std::find(etat.deplies.begin(), etat.deplies.end(), code) != etat.deplies.end();
}

// No check for a code already present, so unfolding twice stores it twice; `replier_ligne`
// therefore erases by value instead of stopping at the first match.
void deplier_ligne(EtatRapport& etat, std::string_view code) { etat.deplies.emplace_back(code); }

void replier_ligne(EtatRapport& etat, std::string_view code) {
  std::erase_if(etat.deplies, [&](const std::string& c) { return c == code; });
}

std::vector<uint32_t> personnes_distinctes(std::span<const uint32_t> manquants) {
  std::vector<uint32_t> vues;
  vues.reserve(manquants.size());
  // Sorted copy for the membership test: a row may miss thousands of persons.
  std::vector<uint32_t> triees(manquants.begin(), manquants.end());
  // Sorting and removing duplicates gives each distinct id one rank, which indexes `deja`. For {7,
  // 3, 7, 5} the sorted list is {3, 5, 7}: 7 takes rank 2 and is kept, 3 takes rank 0, the second
  // 7 is skipped, 5 takes rank 1, and the result is {7, 3, 5}.
  std::sort(triees.begin(), triees.end());
  triees.erase(std::unique(triees.begin(), triees.end()), triees.end());
  std::vector<bool> deja(triees.size(), false);
  for (const uint32_t id : manquants) {
    // `triees` holds every value of `manquants`, so the search finds the id itself and the rank is
    // a valid index.
    const auto rang = static_cast<std::size_t>(std::lower_bound(triees.begin(), triees.end(), id) - triees.begin());
    if (deja[rang]) continue;
    deja[rang] = true;
    vues.push_back(id);
  }
  return vues;
}

std::string texte_valeur_synthese(const LigneSynthese& ligne) {
  if (!ligne.valeur) return "\u2014";
  std::string texte = format_nombre(*ligne.valeur, 1, 0);
  if (ligne.unite == "%") {
    texte += " %";
  } else if (!ligne.unite.empty()) {
    texte += ' ';
    texte += ligne.unite;
  }
  return texte;
}

void enregistrer_faits_marquants(Dossier& dossier, int32_t annee, std::string texte) {
  // Only the test uses the trimmed text; blanks typed around a text that is kept are stored with
  // it.
  if (sans_espaces_autour(texte).empty()) {
    dossier.faits_marquants.erase(annee);
  } else {
    dossier.faits_marquants[annee] = std::move(texte);
  }
}

int colonnes_tuiles(float largeur) { return largeur > 720.f ? 3 : 2; }

// The number and its share start from different values: 2.6 on a base of 10 is shown as 3, while
// the share is computed from 2. NaN and negative values become 0 before the cast, since converting
// them to an unsigned integer would be undefined.
std::string texte_valeur_barre(double valeur, std::optional<uint64_t> base_parts) {
  std::string texte = format_nombre(arrondi_demi_haut(valeur), 0, 0);
  if (!base_parts) return texte;
  // The share counts whole units: the value truncated toward zero, nothing below zero.
  const uint64_t partie = std::isnan(valeur) || valeur <= 0.0 ? 0 : static_cast<uint64_t>(valeur);
  return texte + " (" + format_pourcentage(partie, *base_parts) + ")";
}

float largeur_barre(double valeur, double maximum, float longueur) {
  // Written as a negated comparison so that NaN, for which `>` is false, also gives no bar.
  if (!(valeur > 0.0)) return 0.f;
  // A value of 1 against a maximum of 400 in a track of 288 would be 0.72 wide and is raised to 2.
  // `maximum` must not be zero; `maximum_barres` returns at least 1.
  return std::max(2.f, static_cast<float>(static_cast<double>(longueur) * valeur / maximum));
}

double maximum_barres(std::span<const Barre> barres) {
  double m = 1.0;
  for (const Barre& b : barres) {
    if (!std::isnan(b.valeur)) m = std::max(m, b.valeur);
  }
  return m;
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

void choix_annee(const RapportCalcule& r, EtatRapport& etat) {
  // The preview and the selected row follow the year the figures were computed for, not the
  // content of `etat.annee`, which receives the choice.
  const int32_t montree = r.indicateurs.annee;
  ImGui::SetNextItemWidth(90.f);
  const std::string apercu = std::to_string(montree);
  if (!debut_liste("##annee", apercu.c_str())) return;
  for (const int32_t annee : r.annees) {
    const std::string texte = std::to_string(annee);
    if (ligne_choix(texte.c_str(), annee == montree)) etat.annee = annee;
  }
  fin_liste();
}

void barre_actions(const Dossier& dossier, const Droits& droits, const RapportCalcule& r, EtatRapport& etat,
                   std::optional<ActionRapport>& requete) {
  const int32_t annee = r.indicateurs.annee;
  ImGui::AlignTextToFramePadding();
  libelle("Année");
  ImGui::SameLine();
  choix_annee(r, etat);
  constexpr std::string_view PREPARER = "Préparer le rapport à imprimer";
  constexpr std::string_view EXPORTER = "Exporter la synthèse (tableur)";
  // The label is measured before its button is drawn, to decide whether it still fits on the line;
  // the shared constant keeps the measured text and the drawn one identical.
  meme_ligne_si_place(largeur_bouton(police(Famille::Gras, 15.f), PREPARER), 12.f);
  if (bouton_principal(PREPARER).clique) {
    requete = ActionRapport{ActionRapport::PreparerRapport{entete_rapport(dossier, annee, droits.aujourdhui), annee}};
  }
  meme_ligne_si_place(largeur_bouton(police(StyleTexte::Bouton), EXPORTER));
  if (bouton_secondaire(EXPORTER).clique) requete = ActionRapport{ActionRapport::ExporterSynthese{annee}};
}

// A tab button: the tab shown in bold on the primary fill, the others on the card fill. The
// identity stays the same when the count of the quality tab changes.
void bouton_onglet(OngletRapport onglet, std::size_t anomalies, EtatRapport& etat) {
  const Palette& p = palette();
  // Read before the click is handled: a tab just pressed takes its highlighted look on the next
  // frame.
  const bool choisi = etat.onglet == onglet;
  ImGui::PushFont(police(choisi ? Famille::Gras : Famille::Proportionnelle, 15.f));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10.f);
  // The same fill serves the normal, hovered and pressed states, so the hand cursor is what
  // signals hovering here.
  const ImU32 fond = choisi ? p.accent : p.fond_doux;
  ImGui::PushStyleColor(ImGuiCol_Button, fond);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fond);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fond);
  ImGui::PushStyleColor(ImGuiCol_Text, choisi ? p.sur_accent : p.encre);
  // ImGui derives the identifier from the "###" part and does not display it, so going from "(3)"
  // to "(2)" leaves the button the same widget.
  const std::string etiquette =
      libelle_onglet(onglet, anomalies) + "###onglet-" + std::to_string(static_cast<int>(onglet));
  // The leading `::` is needed: inside this namespace the plain name finds the function being
  // defined, whose parameters differ.
  if (::bouton_onglet(etiquette.c_str(), choisi)) etat.onglet = onglet;
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // The counts must match the pushes above: four colours, one style variable, one font.
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar();
  ImGui::PopFont();
}

void onglets(const RapportCalcule& r, EtatRapport& etat) {
  // Each tab's page keeps its scroll position in an area of its own: the buttons are named apart
  // from the area, so that the one pressed keeps the focus on the page it shows.
  ImGui::PushOverrideID(ImHashStr("onglets-rapport"));
  bool premier = true;
  for (const OngletRapport o : {OngletRapport::Rapport, OngletRapport::QualiteDonnees, OngletRapport::SyntheseCodee}) {
    if (!premier) ImGui::SameLine();
    premier = false;
    bouton_onglet(o, r.anomalies.size(), etat);
  }
  ImGui::PopID();
}

}  // namespace

std::optional<ActionRapport> ecran_rapport(Dossier& dossier, const Droits& droits, EtatRapport& etat) {
  std::optional<ActionRapport> requete;
  // Computed once, ahead of the drawing, and passed to the bar, the tabs and the pages, so that
  // they agree within a frame. The year is then read from the result, not from the state.
  const RapportCalcule r = preparer_rapport(dossier, etat.annee, droits.aujourdhui);
  const int32_t annee = r.indicateurs.annee;

  entete_page("rapport d'activité", "Rapport " + std::to_string(annee));
  barre_actions(dossier, droits, r, etat, requete);
  espace(6);
  texte_discret(
      "Chiffres calculés sur ce poste à partir du suivi, sans information nominative dans le rapport. Le rapport "
      "s'ouvre dans le navigateur : imprimez-le ou enregistrez-le en PDF.");
  espace(10);
  onglets(r, etat);
  espace(12);

  switch (etat.onglet) {
    case OngletRapport::Rapport: {
      carte_pour_ce_rapport(dossier, annee);
      // Built after the settings card, so that what was typed in this frame is already in it.
      const DocumentRapport document =
          construire_rapport_activite(r.indicateurs, r, entete_rapport(dossier, annee, droits.aujourdhui));
      document_a_l_ecran(document);
      break;
    }
    case OngletRapport::QualiteDonnees:
      onglet_qualite(dossier, r, etat, requete);
      break;
    case OngletRapport::SyntheseCodee:
      onglet_synthese(r);
      break;
  }
  return requete;
}
