#pragma once
// The report screen, "Rapport": for one calendar year, the activity report as it will be
// printed, the points to verify in the data with the completeness of the information, and the
// coded synthesis. One function called every frame; it runs the data-quality pass and the
// figures of the year again each time (nothing is kept between frames but `EtatRapport`), edits
// the report settings of the dossier in place and returns at most one request, which the
// dispatcher carries out after drawing.
//
// The rules behind what the tabs show come first, apart from the drawing, so that tests call
// them without a window.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/ecrans/commun.hpp"
#include "app/ecrans/etat_rapport.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/rapport/controles.hpp"
#include "noyau/rapport/document.hpp"
#include "noyau/rapport/indicateurs.hpp"
#include "noyau/rapport/preparation.hpp"
#include "noyau/rapport/synthese.hpp"

// The screen's request. Within one frame a later request replaces an earlier one.
struct ActionRapport {
  // The printable report of `annee`, with the header captured at the click.
  struct PreparerRapport {
    EnteteRapport entete;
    int32_t annee = 0;
  };
  // The coded synthesis of `annee` as a CSV file.
  struct ExporterSynthese {
    int32_t annee = 0;
  };
  std::variant<Aller, PreparerRapport, ExporterSynthese> requete;
};

// The screen, for one frame.
std::optional<ActionRapport> ecran_rapport(Dossier& dossier, const Droits& droits, EtatRapport& etat);

// ---- Rules ------------------------------------------------------------------------------

// The text of a tab button; the quality tab counts the points to verify when there are any.
std::string libelle_onglet(OngletRapport onglet, std::size_t anomalies);

// "{} erreur{}, {} alerte{}." over the points to verify.
std::string ligne_compte_anomalies(std::span<const Anomalie> anomalies);

// Where the title of a point to verify leads: the person's assessments for an assessment,
// the person's card otherwise.
Aller navigation_anomalie(const Anomalie& anomalie);

// The rate badge of a completeness row: "sans objet" on an empty base, else the rate; in the
// warning colours only for a rate strictly below 80 %.
struct BadgeCompletude {
  std::string texte;
  bool alerte = false;
};
BadgeCompletude badge_completude(const LigneCompletude& ligne);

// The fold state of the completeness rows, by `code`.
bool ligne_depliee(const EtatRapport& etat, std::string_view code);
// Unfolding appends the code; folding removes every copy of it, the others keeping their order.
void deplier_ligne(EtatRapport& etat, std::string_view code);
void replier_ligne(EtatRapport& etat, std::string_view code);

// The persons of a row's `manquants`, each once, in the order of their first occurrence.
std::vector<uint32_t> personnes_distinctes(std::span<const uint32_t> manquants);

// The value of a coded-synthesis row: "—" when absent, else the number with at most one
// decimal, followed by " %" for the unit "%" or by a blank and any other unit.
std::string texte_valeur_synthese(const LigneSynthese& ligne);

// Stores the highlights of a year as typed; a text of nothing but white space removes the
// year's entry. Other years are never touched.
void enregistrer_faits_marquants(Dossier& dossier, int32_t annee, std::string texte);

// Key-figure tiles per row: 3 when the content is wider than 720 points, else 2.
int colonnes_tuiles(float largeur);

// A chart's bar value as shown: rounded half up to a whole number, no decimal; with a base,
// followed by its share of that base in brackets.
std::string texte_valeur_barre(double valeur, std::optional<uint64_t> base_parts);

// The width of a horizontal bar of `valeur` in a track `longueur` wide whose full length is
// `maximum`: at least 2 points for any positive value, nothing for 0 or a value not a number.
float largeur_barre(double valeur, double maximum, float longueur);

// The largest bar value, raised to 1 when smaller (values not numbers skipped).
double maximum_barres(std::span<const Barre> barres);
