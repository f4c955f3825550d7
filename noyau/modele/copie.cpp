/*
 * Copies and compares the dossier and its parts with two recursive templates. The membres
 * overloads turn a record into a tuple of references; egal and copier then choose at compile time
 * a branch for records, optionals, vectors, maps or plain values, and call themselves on what lies
 * inside. The functions at the end only fix the type for callers. No state is shared between
 * calls, so correct results rest on the overloads listing the members in declaration order.
 */
#include "noyau/modele/copie.hpp"

#include <tuple>
#include <type_traits>

namespace {

// The members of each record, in declaration order. A structured binding must name every
// member, so a member added to a record breaks the build here until it is listed.
auto membres(const Structure& s) {
  // The names are local and bind by position, not by the member's name. Swapping two members of
  // one type in the tie alone would still compile and compare correctly, but copier would put each
  // value in the other's place.
  const auto& [nom, commune, redacteur, adresse, telephone, courriel] = s;
  // The tuple holds references into the record itself, not copies, so it must not outlive the
  // record.
  return std::tie(nom, commune, redacteur, adresse, telephone, courriel);
}
auto membres(const Relances& r) {
  const auto& [m3, m6, m12] = r;
  return std::tie(m3, m6, m12);
}
auto membres(const Reglages& r) {
  const auto& [modele, relances, delai, duree, seances] = r;
  return std::tie(modele, relances, delai, duree, seances);
}
auto membres(const Parametres& p) {
  const auto& [lieu, modules, verrouillage] = p;
  return std::tie(lieu, modules, verrouillage);
}
auto membres(const Personne& p) {
  const auto& [id, code, nom, prenom, naissance, sexe, date_accueil, origine, pathologies, ald, date_sortie,
               motif_sortie, relance_3, relance_6, relance_12] = p;
  return std::tie(id, code, nom, prenom, naissance, sexe, date_accueil, origine, pathologies, ald, date_sortie,
                  motif_sortie, relance_3, relance_6, relance_12);
}
auto membres(const Bilan& b) {
  const auto& [id, personne, type_bilan, date, intervenant, valeurs] = b;
  return std::tie(id, personne, type_bilan, date, intervenant, valeurs);
}
auto membres(const Programme& p) {
  const auto& [id, nom, creneau, lieu, intervenant, actif] = p;
  return std::tie(id, nom, creneau, lieu, intervenant, actif);
}
auto membres(const Historique& h) {
  const auto& [prevues, suivies] = h;
  return std::tie(prevues, suivies);
}
auto membres(const Inscription& i) {
  const auto& [id, personne, programme, debut, fin, historique] = i;
  return std::tie(id, personne, programme, debut, fin, historique);
}
auto membres(const Seance& s) {
  const auto& [id, programme, date, presents] = s;
  return std::tie(id, programme, date, presents);
}
auto membres(const Orientation& o) {
  const auto& [id, personne, date, type_orientation, partenaire, retour] = o;
  return std::tie(id, personne, date, type_orientation, partenaire, retour);
}
auto membres(const Prescripteur& p) {
  const auto& [id, civilite, nom, prenom, profession, specialite, lieu_exercice, adresse, code_postal, commune,
               telephone, mssante, inactif] = p;
  return std::tie(id, civilite, nom, prenom, profession, specialite, lieu_exercice, adresse, code_postal, commune,
                  telephone, mssante, inactif);
}
auto membres(const Prescription& p) {
  const auto& [id, personne, prescripteur, date, fin] = p;
  return std::tie(id, personne, prescripteur, date, fin);
}
auto membres(const Subvention& s) {
  const auto& [id, financeur, precision, objet, exercice, accorde, verse, convention, compte_rendu] = s;
  return std::tie(id, financeur, precision, objet, exercice, accorde, verse, convention, compte_rendu);
}
auto membres(const Echeance& e) {
  const auto& [id, libelle, date, pour, annuelle] = e;
  return std::tie(id, libelle, date, pour, annuelle);
}
auto membres(const SuiviEcheance& s) {
  const auto& [date, faite_le, sans_objet, note] = s;
  return std::tie(date, faite_le, sans_objet, note);
}
auto membres(const Financeurs& f) {
  const auto& [porteur, representant, fin_habilitation, subventions, echeances, suivi, preparation] = f;
  return std::tie(porteur, representant, fin_habilitation, subventions, echeances, suivi, preparation);
}
auto membres(const Dossier& d) {
  // The root of the recursion. The order here is also the order of comparison, so a difference in
  // `structure` is found before any list is walked.
  const auto& [format, structure, personnes, bilans, programmes, inscriptions, seances, orientations, reglages,
               parametres, faits_marquants, financeurs, prescripteurs, prescriptions] = d;
  return std::tie(format, structure, personnes, bilans, programmes, inscriptions, seances, orientations, reglages,
                  parametres, faits_marquants, financeurs, prescripteurs, prescriptions);
}

// Tells records from other types by the existence of an overload. The overloads must stand above
// this point: they live in an unnamed namespace, where argument-dependent lookup would not find
// one declared later, and its record would be handled as a plain value.
template <class T>
concept Enregistrement = requires(const T& t) { membres(t); };

template <class T>
struct EstOptionnel : std::false_type {};
template <class T>
struct EstOptionnel<std::optional<T>> : std::true_type {};
template <class T>
struct EstListe : std::false_type {};
template <class T>
struct EstListe<std::vector<T>> : std::true_type {};
template <class T>
struct EstTable : std::false_type {};
// Matches maps with the default ordering only, so two maps of one type are walked in the same key
// order.
template <class K, class V>
struct EstTable<std::map<K, V>> : std::true_type {};

// Declared ahead because egal_tables calls it on value types such as std::string, for which a
// later declaration would not be found.
template <class T>
bool egal(const T& a, const T& b);

template <class K, class V>
bool egal_tables(const std::map<K, V>& a, const std::map<K, V>& b) {
  // Equal sizes let the loop test `i` alone: `j` cannot run past its end.
  if (a.size() != b.size()) return false;
  // Both maps are walked side by side, without lookups. Keys {1, 2} against {1, 3} match on the
  // first entry and stop at the second, where the keys differ.
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (!(i->first == j->first) || !egal(i->second, j->second)) return false;
  return true;
}

template <class T>
bool egal(const T& a, const T& b) {
  if constexpr (Enregistrement<T>) {
    // The nested calls unpack both tuples together, pairing members by position; the && fold runs
    // left to right and skips the remaining members after the first difference.
    return std::apply(
        [&](const auto&... x) {
          return std::apply([&](const auto&... y) { return (egal(x, y) && ...); }, membres(b));
        },
        membres(a));
  } else if constexpr (EstOptionnel<T>::value) {
    if (a.has_value() != b.has_value()) return false;
    // Both are present or both absent by now, so the values are read only when they exist.
    return !a.has_value() || egal(*a, *b);
  } else if constexpr (EstListe<T>::value) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!egal(a[i], b[i])) return false;
    return true;
  } else if constexpr (EstTable<T>::value) {
    return egal_tables(a, b);
  } else {
    // Texts (bytes), integers, booleans, enumerations, dates, births, and doubles as numbers.
    return a == b;
  }
}

// A deep copy member by member. Maps are rebuilt in key order, so that their nodes lie in
// memory in the order the comparison walks them: the last-saved copy is then read as one
// forward stream on every frame.
template <class T>
T copier(const T& a) {
  if constexpr (Enregistrement<T>) {
    // Braces fill the new record by position, which is why the tuple must follow declaration
    // order.
    return std::apply([](const auto&... x) { return T{copier(x)...}; }, membres(a));
  } else if constexpr (EstOptionnel<T>::value) {
    return a ? T(copier(*a)) : T();
  } else if constexpr (EstListe<T>::value) {
    T copie;
    // One allocation for the list's elements, instead of regrowing while they are added.
    copie.reserve(a.size());
    for (const auto& x : a) copie.push_back(copier(x));
    return copie;
  } else if constexpr (EstTable<T>::value) {
    T copie;
    // The source yields its keys in ascending order, so the end is the right hint each time and no
    // search of the tree is needed.
    for (const auto& [cle, valeur] : a) copie.emplace_hint(copie.end(), cle, copier(valeur));
    return copie;
  } else {
    return a;
  }
}

}  // namespace

Dossier cloner_dossier(const Dossier& dossier) { return copier(dossier); }
Personne cloner_personne(const Personne& personne) { return copier(personne); }

bool egalite_dossier(const Dossier& a, const Dossier& b) { return egal(a, b); }
bool egalite_personne(const Personne& a, const Personne& b) { return egal(a, b); }
// Order counts in the lists: the same records in another order compare as different.
bool egalite_bilans(const std::vector<Bilan>& a, const std::vector<Bilan>& b) { return egal(a, b); }
bool egalite_programmes(const std::vector<Programme>& a, const std::vector<Programme>& b) { return egal(a, b); }
bool egalite_inscriptions(const std::vector<Inscription>& a, const std::vector<Inscription>& b) { return egal(a, b); }
bool egalite_seances(const std::vector<Seance>& a, const std::vector<Seance>& b) { return egal(a, b); }
bool egalite_orientations(const std::vector<Orientation>& a, const std::vector<Orientation>& b) { return egal(a, b); }
bool egalite_reglages(const Reglages& a, const Reglages& b) { return egal(a, b); }
bool egalite_parametres(const Parametres& a, const Parametres& b) { return egal(a, b); }
bool egalite_faits_marquants(const std::map<int32_t, std::string>& a, const std::map<int32_t, std::string>& b) {
  return egal(a, b);
}
bool egalite_financeurs(const Financeurs& a, const Financeurs& b) { return egal(a, b); }
bool egalite_subventions(const std::vector<Subvention>& a, const std::vector<Subvention>& b) { return egal(a, b); }
bool egalite_echeances(const std::vector<Echeance>& a, const std::vector<Echeance>& b) { return egal(a, b); }
// An entry whose fields are all empty still counts: a map holding one differs from an empty map,
// by size.
bool egalite_suivi_echeances(const std::map<std::string, SuiviEcheance>& a,
                             const std::map<std::string, SuiviEcheance>& b) {
  return egal(a, b);
}
// The inner maps go through egal again: under one outer key, {"actions": "x"} and {} differ by
// size before any text is read.
bool egalite_preparation(const std::map<std::string, std::map<std::string, std::string>>& a,
                         const std::map<std::string, std::map<std::string, std::string>>& b) {
  return egal(a, b);
}
bool egalite_prescripteurs(const std::vector<Prescripteur>& a, const std::vector<Prescripteur>& b) {
  return egal(a, b);
}
bool egalite_prescriptions(const std::vector<Prescription>& a, const std::vector<Prescription>& b) {
  return egal(a, b);
}
