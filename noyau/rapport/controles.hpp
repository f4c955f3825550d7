#pragma once
// The data-quality pass: the persons, assessments, enrolments and orientations of a dossier
// copied into rows that the checks may flag or correct, the points to verify that the checks
// find, and the years that have data. Every figure of a year is computed on these rows, never
// on the dossier itself: a row flagged `exclue` counts nowhere, and a value a check cleared
// counts as not filled.
//
// The pass only reads the dossier; it is a pure function of the dossier and of today's date.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/texte/dates.hpp"

// An error leaves its row or value out of the calculations; an alert is a point to check
// and still counts, except the alerts for a repeated assessment, enrolment or orientation,
// which leave the later copy out.
enum class Gravite : uint8_t { Erreur, Alerte };

// The list an anomaly points into, in the order the anomalies are listed.
enum class NatureLigne : uint8_t { Personne, Bilan, Inscription, Orientation };

struct Anomalie {
  std::string identifiant;           // the code of the person with that id, as stored; may be empty
  std::string message;
  std::optional<std::string> champ;  // label of the field concerned
  std::optional<std::string> valeur; // the value concerned, formatted for display
  std::size_t ligne = 0;             // index in the list `nature` designates
  uint32_t personne = 0;
  Gravite gravite = Gravite::Alerte;
  NatureLigne nature = NatureLigne::Personne;
  friend bool operator==(const Anomalie&, const Anomalie&) = default;
};

// The rows refer to the dossier the pass ran on rather than copy it: their texts are views of
// the records' own texts, and a person's pathologies and an assessment's values are the
// record's own. So the pass copies no text, and no name outlives the dossier in its memory;
// but a row is valid only while that dossier lives unchanged. A caller uses the rows for one
// computation (a frame of a screen, a document) and keeps nothing that holds one past it.
struct LignePersonne {
  uint32_t id = 0;
  std::string_view code;    // as stored
  std::string_view nom;     // trimmed
  std::string_view prenom;  // trimmed
  std::optional<Naissance> naissance;
  std::optional<Sexe> sexe;
  Date date_accueil;
  std::optional<Origine> origine;
  std::span<const Pathologie> pathologies;
  std::optional<bool> ald;
  std::optional<Date> date_sortie;
  std::optional<MotifSortie> motif_sortie;
  std::optional<Reponse> relance_3;
  std::optional<Reponse> relance_6;
  std::optional<Reponse> relance_12;
  bool exclue = false;
};

struct LigneBilan {
  uint32_t id = 0;
  uint32_t personne = 0;
  TypeBilan type_bilan = TypeBilan::Initial;
  Date date;
  const Valeurs* valeurs = nullptr;  // the record's own; never null in a row of the pass
  bool exclue = false;
};

struct LigneInscription {
  uint32_t id = 0;
  uint32_t personne = 0;
  std::string_view nom_programme;  // empty when the programme no longer exists
  Date debut;
  std::optional<Date> fin;
  uint32_t prevues = 0;  // sessions planned up to today, carried-over counts included
  uint32_t suivies = 0;  // of those, the sessions the person attended
  bool exclue = false;
};

struct LigneOrientation {
  uint32_t id = 0;
  uint32_t personne = 0;
  Date date;
  TypeOrientation type_orientation = TypeOrientation::Club;
  std::string_view partenaire;
  std::optional<bool> retour;
  bool exclue = false;
};

struct DonneesControlees {
  std::vector<LignePersonne> personnes;       // one per person, in dossier order
  std::vector<LigneBilan> bilans;             // those whose person exists, in dossier order
  std::vector<LigneInscription> inscriptions; // likewise
  std::vector<LigneOrientation> orientations; // likewise
  Date aujourdhui;
  std::vector<Anomalie> anomalies;  // by list, then row; one row's in the order checked
  std::vector<int32_t> annees;      // the years with data, and this year; ascending, once each
  std::size_t nombre_lignes = 0;    // rows of the four lists, excluded ones included
  int32_t annee_par_defaut = 0;     // last year when it has data, else this year
};

// Makes the rows of the dossier (an assessment, enrolment or orientation whose person does not
// exist is left out silently), runs the checks, sorts the anomalies and finds the years.
DonneesControlees controler(const Dossier& dossier, Date aujourdhui);
// The same pass written into `sortie`, whatever it held, in the memory it already has: a
// caller that runs the pass over and over (every frame of a screen) keeps the memory of one
// `sortie` and allocates its rows once. Nothing of what `sortie` held counts in the result.
void controler(const Dossier& dossier, Date aujourdhui, DonneesControlees& sortie);
// Empties the four lists of rows and the anomalies, keeping their memory: what a caller that
// keeps `donnees` from one computation to the next does at the end of each, so that no row
// holds a view of a dossier that may be changed or closed before the next.
void vider_lignes(DonneesControlees& donnees);

// The checks themselves, in their order: persons, then assessments, enrolments and
// orientations, which see the person rows as the person checks left them. May flag rows and
// clear values; gives the anomalies in the order they were found.
std::vector<Anomalie> detecter_anomalies(std::vector<LignePersonne>& personnes, std::vector<LigneBilan>& bilans,
                                         std::vector<LigneInscription>& inscriptions,
                                         std::vector<LigneOrientation>& orientations, Date aujourdhui);

// The key under which two free texts are the same: `minuscules_sans_accents`, œ and æ spelt
// out, every run of characters other than a to z and 0 to 9 made one blank, the blanks at both
// ends removed. « Cœur & Santé » gives "coeur sante".
std::string normaliser_texte(std::string_view texte);
void ajouter_texte_normalise(std::string& sortie, std::string_view texte);
