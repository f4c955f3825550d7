/*
 * Edits the own deadlines and subsidies of `Financeurs` along with the entries tied to them by
 * text keys in `suivi` and `preparation`, then orders subsidies and converts amounts to and from
 * text. New items are numbered one above the largest, so removing the last one frees its number
 * for the next. Removal therefore has to erase the keyed entries too, or the next item would
 * inherit them.
 */
#include "noyau/suivi/financeurs.hpp"

#include <algorithm>
#include <numeric>

#include "noyau/affichage/format.hpp"
#include "noyau/affichage/nombres_tapes.hpp"
#include "noyau/modele/financeurs.hpp"
#include "noyau/modele/identifiants.hpp"
#include "noyau/texte/unicode.hpp"

Resultat<uint32_t> ajouter_echeance(Financeurs& f, const Echeance& saisie) {
  const std::string_view libelle = sans_espaces_autour(saisie.libelle);
  if (libelle.empty()) return echec(std::string(MESSAGE_LIBELLE_ECHEANCE));
  const Resultat<uint32_t> id = numero_suivant(f.echeances, MESSAGE_NUMEROS_ECHEANCE_EPUISES);
  if (!id) return id;
  // Built field by field, so an id carried by `saisie` is never stored.
  Echeance e;
  e.id = id.valeur();
  e.libelle = std::string(libelle);
  e.date = saisie.date;
  e.pour = std::string(sans_espaces_autour(saisie.pour));
  e.annuelle = saisie.annuelle;
  f.echeances.push_back(std::move(e));
  return id;
}

void retirer_echeance(Financeurs& f, uint32_t id) {
  std::erase_if(f.echeances, [&](const Echeance& e) { return e.id == id; });
  const std::string cle = "echeance-" + std::to_string(id);
  // The closing dash keeps numbers apart: for 3, "echeance-3-2026" matches and "echeance-30-2026"
  // does not.
  const std::string prefixe_annuel = cle + "-";
  std::erase_if(f.suivi, [&](const auto& entree) {
    const std::string& k = entree.first;
    return k == cle || k.starts_with(prefixe_annuel);
  });
}

Resultat<uint32_t> ajouter_subvention(Financeurs& f, int32_t exercice) {
  const Resultat<uint32_t> id = numero_suivant(f.subventions, MESSAGE_NUMEROS_SUBVENTION_EPUISES);
  if (!id) return id;
  Subvention s;
  s.id = id.valeur();
  s.financeur = Financeur::Ars;
  s.exercice = exercice;
  f.subventions.push_back(std::move(s));
  return id;
}

void supprimer_subvention(Financeurs& f, uint32_t id) {
  std::erase_if(f.subventions, [&](const Subvention& s) { return s.id == id; });
  const std::string cle = cle_subvention(id);
  // Both maps use the same key for a subsidy, and erasing an absent key does nothing.
  f.preparation.erase(cle);
  f.suivi.erase(cle);
}

// The note is not trimmed here: one made of blanks still keeps its entry, unlike a report zone in
// `retirer_zones_vides`.
bool suivi_vide(const SuiviEcheance& s) { return !s.date && !s.faite_le && !s.sans_objet && s.note.empty(); }

void retirer_suivis_vides(Financeurs& f) {
  std::erase_if(f.suivi, [](const auto& entree) { return suivi_vide(entree.second); });
}

void retirer_zones_vides(Financeurs& f, uint32_t id) {
  const auto entree = f.preparation.find(cle_subvention(id));
  if (entree == f.preparation.end()) return;
  std::erase_if(entree->second, [](const auto& zone) { return sans_espaces_autour(zone.second).empty(); });
  if (entree->second.empty()) f.preparation.erase(entree);
}

std::vector<std::size_t> ordre_subventions(const std::vector<Subvention>& subventions) {
  // Positions are sorted, not the subsidies, whose stored order stays as it is. Years 2024, 2025,
  // 2025 with ids 1, 3, 2 give 2, 1, 0.
  std::vector<std::size_t> ordre(subventions.size());
  std::iota(ordre.begin(), ordre.end(), std::size_t{0});
  std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
    const Subvention& x = subventions[a];
    const Subvention& y = subventions[b];
    if (x.exercice != y.exercice) return x.exercice > y.exercice;
    return x.id < y.id;
  });
  return ordre;
}

std::string texte_montant(double montant) {
  std::string s = format_nombre(montant, 2, 0);
  // An amount that rounds to nothing is nothing: no sign before it.
  if (s == "-0") s = "0";
  return s + "\u00A0€";
}

Resultat<double> lire_montant(std::string_view texte) {
  std::string_view t = sans_espaces_autour(texte);
  constexpr std::string_view EURO = "€";
  // A single sign is dropped, by its length in bytes; the blank left before it is for
  // `lire_nombre_champ` to deal with.
  if (t.ends_with(EURO)) t.remove_suffix(EURO.size());
  const LectureNombre l = lire_nombre_champ(t, ChampNombre{0.0, MONTANT_MAX, false, false, 2});
  switch (l.genre) {
    case LectureNombre::Vide:
    case LectureNombre::PasUnNombre:
      return echec(std::string(MESSAGE_MONTANT_NON_RECONNU));
    case LectureNombre::Ambigu:
      // The possible readings are offered only if at least one was accepted; otherwise the bounds
      // are the reason given.
      return echec(l.acceptees > 0 ? message_ecriture_ambigue(l) : std::string(MESSAGE_MONTANT_HORS_BORNES));
    case LectureNombre::Nombre:
      break;
  }
  // Beyond every double reads as an infinity, beyond the bounds too.
  const double v = l.nombre.valeur;
  // Written as a negation so that a NaN, which fails every comparison, is refused as well.
  if (!(v >= 0.0 && v <= MONTANT_MAX)) return echec(std::string(MESSAGE_MONTANT_HORS_BORNES));
  // The decimals counted in the text decide, not the value: "0,9999999999999999999" has already
  // become 1 as a double.
  if (l.nombre.decimales > 2) return echec(std::string(MESSAGE_MONTANT_CENTIMES));
  return v;
}
