/*
 * Builds the JSON text in two layers: a base object holding one array per list of the dossier plus
 * the settings, then an envelope around it with its own format and version. Small helpers convert
 * single values, so that an absent optional becomes an explicit null instead of a missing key.
 * Links between records are prefixed identifiers, written by the same helper as the identifier of
 * the record they point to, so both sides match as plain text. The whole tree is held in memory
 * before it is serialised.
 */
#include "bench/commun/sauvegarde_web.hpp"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

#include "noyau/modele/modele.hpp"

namespace {

using nlohmann::json;

json date_web(const std::optional<Date>& d) { return d ? json(date_iso(*d)) : json(nullptr); }

// E is deduced from both the value and the label function, so passing the function of another
// enumeration does not compile.
template <class E>
json libelle_web(const std::optional<E>& e, std::string_view (*libelle)(E)) {
  return e ? json(std::string(libelle(*e))) : json(nullptr);
}

// Three states: null when unanswered, otherwise the text "Oui" or "Non", not a JSON boolean.
json oui_non(const std::optional<bool>& b) { return b ? json(*b ? "Oui" : "Non") : json(nullptr); }

// The letter keeps lists apart that may use the same numbers: person 12 gives "p12", bilan 12
// gives "b12".
std::string id_web(char genre, uint32_t id) { return std::string(1, genre) + std::to_string(id); }

json personne_web(const Personne& p) {
  json naissance = nullptr;
  // A birth known only by its year is written as text too, such as "1958", beside "1958-04-02" for
  // a full date.
  if (p.naissance) {
    naissance = p.naissance->genre == GenreNaissance::Annee ? std::to_string(p.naissance->annee)
                                                            : date_iso(p.naissance->date);
  }
  // Starts as an array so that a person without any gives [] and not null.
  json pathologies = json::array();
  for (const Pathologie x : p.pathologies) pathologies.push_back(std::string(libelle_pathologie(x)));
  return {{"id", id_web('p', p.id)},
          {"code", p.code},
          {"nom", p.nom},
          {"prenom", p.prenom},
          {"naissance", naissance},
          {"sexe", libelle_web(p.sexe, libelle_sexe)},
          {"dateAccueil", date_iso(p.date_accueil) + "T08:00:00.000Z"},
          {"origine", libelle_web(p.origine, libelle_origine)},
          {"pathologies", pathologies},
          {"ald", oui_non(p.ald)},
          {"dateSortie", date_web(p.date_sortie)},
          {"motifSortie", libelle_web(p.motif_sortie, libelle_motif_sortie)},
          {"suivi3", libelle_web(p.relance_3, libelle_reponse)},
          {"suivi6", libelle_web(p.relance_6, libelle_reponse)},
          {"suivi12", libelle_web(p.relance_12, libelle_reponse)},
          {"creeLe", "2025-01-01T00:00:00.000Z"}};
}

}  // namespace

std::string sauvegarde_web(const Dossier& d) {
  json base = {{"format", "rapport-kavel/suivi"}, {"version", 1}};
  // The reference points inside the base object; each list is filled before the next key is added.
  json& personnes = base["personnes"] = json::array();
  for (const Personne& p : d.personnes) personnes.push_back(personne_web(p));
  json& bilans = base["bilans"] = json::array();
  for (const Bilan& b : d.bilans) {
    // Keyed by the measure's variant name; a bilan without measures gives {}.
    json valeurs = json::object();
    for (const auto& [m, v] : b.valeurs) valeurs[std::string(nom_variante(m))] = v;
    bilans.push_back({{"id", id_web('b', b.id)},
                      {"personneId", id_web('p', b.personne)},
                      {"type", std::string(libelle_type_bilan(b.type_bilan))},
                      {"date", date_iso(b.date)},
                      {"intervenant", b.intervenant},
                      {"valeurs", valeurs}});
  }
  json& programmes = base["programmes"] = json::array();
  for (const Programme& p : d.programmes) {
    programmes.push_back({{"id", id_web('g', p.id)},
                          {"nom", p.nom},
                          {"creneau", p.creneau},
                          {"lieu", p.lieu},
                          {"intervenant", p.intervenant},
                          {"actif", p.actif}});
  }
  json& inscriptions = base["inscriptions"] = json::array();
  for (const Inscription& i : d.inscriptions) {
    json historique = nullptr;
    // Two pairs that each begin with a string make the library build an object here, not an array
    // of arrays.
    if (i.historique) historique = {{"prevues", i.historique->prevues}, {"suivies", i.historique->suivies}};
    inscriptions.push_back({{"id", id_web('i', i.id)},
                            {"personneId", id_web('p', i.personne)},
                            {"programmeId", id_web('g', i.programme)},
                            {"dateDebut", date_iso(i.debut)},
                            {"dateFin", date_web(i.fin)},
                            {"historique", historique}});
  }
  json& seances = base["seances"] = json::array();
  for (const Seance& s : d.seances) {
    json presents = json::array();
    // The values are person identifiers, not positions in the list, hence the same letter as for
    // persons.
    for (const uint32_t p : s.presents) presents.push_back(id_web('p', p));
    seances.push_back({{"id", id_web('s', s.id)},
                       {"programmeId", id_web('g', s.programme)},
                       {"date", date_iso(s.date)},
                       {"presents", presents}});
  }
  json& orientations = base["orientations"] = json::array();
  for (const Orientation& o : d.orientations) {
    orientations.push_back({{"id", id_web('o', o.id)},
                            {"personneId", id_web('p', o.personne)},
                            {"date", date_iso(o.date)},
                            {"type", std::string(libelle_type_orientation(o.type_orientation))},
                            {"partenaire", o.partenaire},
                            {"retour", oui_non(o.retour)}});
  }
  // Constants: nothing in the dossier feeds these settings.
  base["reglages"] = {{"modele", "ars-aura"},
                      {"relances", {{"m3", true}, {"m6", true}, {"m12", false}}},
                      {"delaiBilanInitialJours", 21},
                      {"dureeParcoursSemaines", 12},
                      {"seancesParcours", nullptr}};
  // The export time is fixed, so the same dossier gives the same text on every run.
  const json enveloppe = {{"format", "rapport-kavel/sauvegarde"},
                          {"version", 1},
                          {"exporteLe", "2025-05-02T09:15:00.000Z"},
                          {"base", base}};
  // Without an indent argument the text is compact, on one line; dump throws if a string is not
  // valid UTF-8.
  return enveloppe.dump();
}

#else

std::string sauvegarde_web(const Dossier&) { return {}; }

#endif
