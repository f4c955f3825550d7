#pragma once
// Small dossiers for the tests of the checks and the figures: records built in one line each.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/rapport/controles.hpp"

// In a namespace of their own: the short names (`d`, `personne`, `bilan`…) would meet the same
// names of other test files when the tests are compiled several files to a unit.
namespace dossier_essai {

inline Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

inline Personne personne(uint32_t id, Date accueil, std::string code = {}) {
  Personne p;
  p.id = id;
  p.code = code.empty() ? "B-" + std::to_string(id) : std::move(code);
  p.nom = "Nom" + std::to_string(id);
  p.prenom = "Prénom";
  p.date_accueil = accueil;
  return p;
}

inline Bilan bilan(uint32_t personne, TypeBilan type, Date date, Valeurs valeurs = {}) {
  Bilan b;
  b.personne = personne;
  b.type_bilan = type;
  b.date = date;
  b.valeurs = valeurs;
  return b;
}

inline Inscription inscription(uint32_t personne, uint32_t programme, Date debut, std::optional<Date> fin = {},
                               std::optional<Historique> historique = {}) {
  Inscription x;
  x.personne = personne;
  x.programme = programme;
  x.debut = debut;
  x.fin = fin;
  x.historique = historique;
  return x;
}

inline Orientation orientation(uint32_t personne, Date date, TypeOrientation type = TypeOrientation::Club,
                               std::string partenaire = "Club", std::optional<bool> retour = {}) {
  Orientation o;
  o.personne = personne;
  o.date = date;
  o.type_orientation = type;
  o.partenaire = std::move(partenaire);
  o.retour = retour;
  return o;
}

inline Programme programme(uint32_t id, std::string nom) {
  Programme p;
  p.id = id;
  p.nom = std::move(nom);
  return p;
}

// An anomaly as the tests state it.
struct Attendu {
  NatureLigne nature;
  std::size_t ligne;
  Gravite gravite;
  std::string message;
  std::optional<std::string> champ = std::nullopt;
  std::optional<std::string> valeur = std::nullopt;
  friend bool operator==(const Attendu&, const Attendu&) = default;
};

inline std::vector<Attendu> attendus(const std::vector<Anomalie>& anomalies) {
  std::vector<Attendu> r;
  for (const Anomalie& a : anomalies) r.push_back({a.nature, a.ligne, a.gravite, a.message, a.champ, a.valeur});
  return r;
}

inline std::ostream& operator<<(std::ostream& o, const Attendu& a) {
  return o << "{" << static_cast<int>(a.nature) << ", " << a.ligne << ", "
           << (a.gravite == Gravite::Erreur ? "Erreur" : "Alerte") << ", \"" << a.message << "\", "
           << (a.champ ? "\"" + *a.champ + "\"" : "-") << ", " << (a.valeur ? "\"" + *a.valeur + "\"" : "-") << "}";
}

}  // namespace dossier_essai
