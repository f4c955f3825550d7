/*
 * Turns label text back into model values, and words the warnings for web values that match no
 * label. The typed readers each hand their label function to one shared template, which walks the
 * variants of that type; the labels therefore stay in the model, and a renamed label is recognised
 * here without any change.
 */
#include "noyau/reprise/libelles.hpp"

#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// The first value whose label matches, in variant order. The text is lower-cased once.
template <class E>
std::optional<E> lire_libelle(std::string_view texte, std::string_view (*libelle)(E)) {
  const std::string_view t = sans_espaces_autour(texte);
  if (t.empty()) return std::nullopt;
  const std::string bas = minuscules(t);
  // Two variants whose labels differ only by case would both match, and the first would win.
  for (const E e : toutes_variantes<E>()) {
    if (minuscules(libelle(e)) == bas) return e;
  }
  return std::nullopt;
}

}  // namespace

bool est_libelle(std::string_view texte, std::string_view libelle) {
  // A blank text is refused first, so it does not match even an empty label.
  const std::string_view t = sans_espaces_autour(texte);
  return !t.empty() && minuscules(t) == minuscules(libelle);
}

std::optional<Sexe> lire_sexe(std::string_view texte) { return lire_libelle(texte, libelle_sexe); }
std::optional<Origine> lire_origine(std::string_view texte) { return lire_libelle(texte, libelle_origine); }
std::optional<MotifSortie> lire_motif_sortie(std::string_view texte) {
  return lire_libelle(texte, libelle_motif_sortie);
}
std::optional<TypeBilan> lire_type_bilan(std::string_view texte) { return lire_libelle(texte, libelle_type_bilan); }
std::optional<TypeOrientation> lire_type_orientation(std::string_view texte) {
  return lire_libelle(texte, libelle_type_orientation);
}
std::optional<Reponse> lire_reponse(std::string_view texte) { return lire_libelle(texte, libelle_reponse); }

std::string citation_web(std::string_view texte) {
  // The number check comes before any text is copied, so a warning built on this result still
  // names the person and the field.
  if (contient_numero_secu(texte)) return {};
  std::string s = " « ";
  s.append(texte).append(" »");
  return s;
}

void noter_libelle_web_inconnu(std::string_view texte, std::string_view libelle_champ,
                               std::string_view libelle_personne, std::vector<std::string>& avertissements) {
  // With a field "Sexe" and a text "abc", the line after the person's name reads " : Sexe « abc »
  // inconnu(e), laissé(e) vide."
  std::string ligne;
  ligne.append(libelle_personne).append(" : ").append(libelle_champ).append(citation_web(texte));
  ligne.append(" inconnu(e), laissé(e) vide.");
  avertissements.push_back(std::move(ligne));
}

std::optional<Reponse> lire_relance_web(std::optional<std::string_view> valeur, std::string_view libelle_champ,
                                        std::string_view libelle_personne,
                                        std::vector<std::string>& avertissements) {
  // The enum type is deduced from `lire_reponse`.
  return lire_libelle_web(valeur, lire_reponse, libelle_champ, libelle_personne, avertissements);
}
