#pragma once
// The records of the web edition's backup as this program accepts them, and their readers.
//
// Each record is read from a JSON object whose members are taken by name (members in the byte
// order of their names, unknown names skipped whatever they hold), or from an array whose
// elements are taken by position in the order the fields are declared below; a shorter array
// leaves the last fields at their defaults, a longer one is refused once the elements within
// the record have been read. Nothing here interprets a content: texts are kept exactly as
// written, and identifiers, dates and labels are left to the conversion.
//
// Kinds of field and the JSON values they accept (null is refused unless an optional kind):
//   std::string                    a string; absent: empty
//   std::optional<std::string>     a string or null; absent: none
//   std::vector<std::string>       an array of strings; absent: empty
//   std::vector<R>, optional<R>    an array of records, a record or null
//   bool, optional<bool>           true or false (or null); absent: false, none
//   uint32_t, optional<uint32_t>   a whole number from 0 to 4294967295 written without fraction
//                                  nor exponent (or null); absent: 0, none
//   ValeursWeb                     an object whose values are numbers or null
//
// A refusal gives the first error met, in the English words of the dossier reader and without
// any place: a value of the wrong type ("invalid type: integer `12`, expected a string"), a
// count out of range ("invalid value: integer `-1`, expected u32"), an array too long ("invalid
// length 16, expected struct PersonneWeb with 15 elements").
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/reprise/web_json.hpp"

// The measures of an assessment by the names written: each name once, in byte order; none
// for a null value.
using ValeursWeb = std::vector<std::pair<std::string, std::optional<double>>>;

struct PersonneWeb {
  std::string id;  // referred to by the other records
  std::string code;
  std::string nom;
  std::string prenom;
  std::optional<std::string> naissance;
  std::optional<std::string> sexe;
  std::optional<std::string> date_accueil;  // "dateAccueil"
  std::optional<std::string> origine;
  std::vector<std::string> pathologies;
  std::optional<std::string> ald;
  std::optional<std::string> date_sortie;   // "dateSortie"
  std::optional<std::string> motif_sortie;  // "motifSortie"
  std::optional<std::string> suivi3;
  std::optional<std::string> suivi6;
  std::optional<std::string> suivi12;
};

struct BilanWeb {
  std::string personne_id;  // "personneId"
  std::optional<std::string> type;
  std::optional<std::string> date;
  std::optional<std::string> intervenant;
  ValeursWeb valeurs;
};

struct ProgrammeWeb {
  std::string id;
  std::string nom;
  std::optional<std::string> creneau;
  std::optional<std::string> lieu;
  std::optional<std::string> intervenant;
  std::optional<bool> actif;
};

struct HistoriqueWeb {
  uint32_t prevues = 0;
  uint32_t suivies = 0;
};

struct InscriptionWeb {
  std::string personne_id;   // "personneId"
  std::string programme_id;  // "programmeId"
  std::optional<std::string> date_debut;  // "dateDebut"
  std::optional<std::string> date_fin;    // "dateFin"
  std::optional<HistoriqueWeb> historique;
};

struct SeanceWeb {
  std::string programme_id;  // "programmeId"
  std::optional<std::string> date;
  std::vector<std::string> presents;
};

struct OrientationWeb {
  std::string personne_id;  // "personneId"
  std::optional<std::string> date;
  std::optional<std::string> type;
  std::optional<std::string> partenaire;
  std::optional<std::string> retour;
};

struct RelancesWeb {
  bool m3 = false;
  bool m6 = false;
  bool m12 = false;
};

struct ReglagesWeb {
  std::optional<std::string> modele;
  std::optional<RelancesWeb> relances;
  std::optional<uint32_t> delai_bilan_initial_jours;  // "delaiBilanInitialJours"
  std::optional<uint32_t> duree_parcours_semaines;    // "dureeParcoursSemaines"
  std::optional<uint32_t> seances_parcours;           // "seancesParcours"
};

// In the array form, a truth value the takeover does not use stands between `orientations`
// and `reglages` (position 8); it is checked and dropped.
struct BaseWeb {
  std::string format;
  std::vector<PersonneWeb> personnes;
  std::vector<BilanWeb> bilans;
  std::vector<ProgrammeWeb> programmes;
  std::vector<InscriptionWeb> inscriptions;
  std::vector<SeanceWeb> seances;
  std::vector<OrientationWeb> orientations;
  std::optional<ReglagesWeb> reglages;
};

Resultat<BaseWeb> lire_base_web_json(const ValeurJson& v);
Resultat<PersonneWeb> lire_personne_web_json(const ValeurJson& v);
Resultat<BilanWeb> lire_bilan_web_json(const ValeurJson& v);
Resultat<ProgrammeWeb> lire_programme_web_json(const ValeurJson& v);
Resultat<InscriptionWeb> lire_inscription_web_json(const ValeurJson& v);
Resultat<HistoriqueWeb> lire_historique_web_json(const ValeurJson& v);
Resultat<SeanceWeb> lire_seance_web_json(const ValeurJson& v);
Resultat<OrientationWeb> lire_orientation_web_json(const ValeurJson& v);
Resultat<ReglagesWeb> lire_reglages_web_json(const ValeurJson& v);
Resultat<RelancesWeb> lire_relances_web_json(const ValeurJson& v);

// What reading a record whose in-memory type takes `taille` bytes may take, its lists and texts
// included, reckoned from the length of its text: sixteen bytes for each byte of it covers the
// worst forms (an empty string of three bytes, its quotes and comma, becomes a text of
// thirty-two).
uint64_t memoire_enregistrement_web(const ValeurJson& enregistrement, std::size_t taille);

// A base checked as `lire_base_web_json` reads it, without keeping its records: each is read,
// then dropped. A record that could take more than `place` bytes once read is not read.
struct ControleBaseWeb {
  std::string format;             // the base's own format (empty when absent)
  std::string erreur;             // the first error, as `lire_base_web_json` gives it; empty when none
  bool trop_volumineuse = false;  // a record too large for `place` stopped the check first
};
ControleBaseWeb controler_base_web_json(const ValeurJson& v, uint64_t place);

// The lists and settings of a base, in place in its text: the last member of each name in the
// object form, the element of each position in the array form; none when absent.
struct ListesBaseWeb {
  std::optional<ValeurJson> personnes, bilans, programmes, inscriptions, seances, orientations, reglages;
};
ListesBaseWeb listes_base_web(const ValeurJson& base);
