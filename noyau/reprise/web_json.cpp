/*
 * Checks a JSON text once from end to end, then answers questions about its values by scanning
 * their bytes again. The check decodes every string and number and throws the results away;
 * afterwards a value is only a slice of the text, and its number, string, elements or members are
 * read by a fresh reader opened on that slice. Nothing is cached, so each member lookup walks the
 * whole object.
 */
#include "noyau/reprise/web_json.hpp"

#include <algorithm>

namespace {

// Reads one value as the dossier reader reads values, keeping nothing: every string decoded,
// every number converted, so that a text refused there is refused here.
bool verifier_valeur(LecteurJson& l, std::string& tampon) {
  switch (l.blancs()) {
    case '{':
      return l.lire_map([&] {
        std::string_view nom;
        return l.lire_cle_texte(nom) && l.lire_deux_points() && verifier_valeur(l, tampon);
      });
    case '[':
      return l.lire_sequence([&] { return verifier_valeur(l, tampon); });
    case '"':
      return l.lire_texte(tampon);
    case 't':
    case 'f': {
      bool b = false;
      return l.lire_booleen(b);
    }
    case 'n': {
      bool nul = false;
      return l.lire_nul(nul);
    }
    default: {
      NombreJson n;
      return l.lire_nombre(n);
    }
  }
}

}  // namespace

ValeurJson::Sorte ValeurJson::sorte() const {
  // An empty slice is a default-built value and reads as null. Otherwise the first byte settles
  // the kind, because a slice starts after the blanks and its text was checked.
  switch (t_.empty() ? 'n' : t_.front()) {
    case 'n': return Sorte::Nul;
    case 't':
    case 'f': return Sorte::Booleen;
    case '"': return Sorte::Texte;
    case '[': return Sorte::Tableau;
    case '{': return Sorte::Objet;
    default: return Sorte::Nombre;
  }
}

std::optional<bool> ValeurJson::booleen() const {
  if (sorte() != Sorte::Booleen) return std::nullopt;
  return t_.front() == 't';
}

std::optional<NombreJson> ValeurJson::nombre() const {
  if (sorte() != Sorte::Nombre) return std::nullopt;
  LecteurJson l(t_);
  NombreJson n;
  if (!l.lire_nombre(n)) return std::nullopt;
  return n;
}

std::optional<std::string> ValeurJson::texte() const {
  if (sorte() != Sorte::Texte) return std::nullopt;
  LecteurJson l(t_);
  std::string s;
  if (!l.lire_texte(s)) return std::nullopt;
  return s;
}

std::size_t ValeurJson::nombre_elements() const {
  std::size_t n = 0;
  pour_chaque_element([&](const ValeurJson&) {
    ++n;
    return true;
  });
  return n;
}

std::vector<std::pair<std::string, ValeurJson>> ValeurJson::membres() const {
  std::vector<std::pair<std::string, ValeurJson>> m;
  pour_chaque_membre([&](std::string_view nom, const ValeurJson& v) {
    m.emplace_back(std::string(nom), v);
    return true;
  });
  // A stable sort keeps the occurrences of one name in text order; the last of them stays.
  const auto avant = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(m.begin(), m.end(), avant)) std::stable_sort(m.begin(), m.end(), avant);
  std::size_t garde = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    // Skips an entry when the next has the same name. With a, a, b: the first a is passed over,
    // the second moves to slot 0 and b to slot 1.
    if (i + 1 < m.size() && m[i + 1].first == m[i].first) continue;
    if (garde != i) m[garde] = std::move(m[i]);
    ++garde;
  }
  m.erase(m.begin() + static_cast<std::ptrdiff_t>(garde), m.end());
  return m;
}

std::optional<ValeurJson> ValeurJson::membre(std::string_view nom) const {
  std::optional<ValeurJson> trouve;
  pour_chaque_membre([&](std::string_view n, const ValeurJson& v) {
    // The walk goes on after a match, so a later occurrence replaces an earlier one.
    if (n == nom) trouve = v;
    return true;
  });
  return trouve;
}

Resultat<ValeurJson> lire_valeur_json(std::string_view texte) {
  LecteurJson l(texte);
  std::string tampon;
  if (!verifier_valeur(l, tampon)) return echec(l.message_erreur());
  if (l.blancs() != -1) {
    l.erreur_devant("trailing characters");
    return echec(l.message_erreur());
  }
  // The value without the blanks around it.
  LecteurJson m(texte);
  // The first reader now stands at the end of the text, so a second one starts again to delimit
  // the value.
  return ValeurJson::suivante(m, texte);
}
