#include "noyau/reprise/web_json.hpp"

#include <algorithm>
#include <utility>

namespace {

bool lire_valeur(LecteurJson& l, ValeurJson& v);

bool avant(const MembreJson& a, const MembreJson& b) { return a.nom < b.nom; }

bool lire_objet(LecteurJson& l, ValeurJson& v) {
  ValeurJson::Objet membres;
  const bool lu = l.lire_map([&] {
    std::string_view nom;
    if (!l.lire_cle_texte(nom)) return false;
    MembreJson& m = membres.emplace_back();
    m.nom.assign(nom);
    return l.lire_deux_points() && lire_valeur(l, m.valeur);
  });
  if (!lu) return false;
  // Names already in order and distinct are the usual case; otherwise a stable sort keeps
  // the occurrences of one name in text order, and the last of them stays.
  const auto en_ordre = [](const MembreJson& a, const MembreJson& b) { return !(a.nom < b.nom); };
  if (std::adjacent_find(membres.begin(), membres.end(), en_ordre) != membres.end()) {
    std::stable_sort(membres.begin(), membres.end(), avant);
    std::size_t garde = 0;
    for (std::size_t i = 0; i < membres.size(); ++i) {
      if (i + 1 < membres.size() && membres[i + 1].nom == membres[i].nom) continue;
      if (garde != i) membres[garde] = std::move(membres[i]);
      ++garde;
    }
    membres.erase(membres.begin() + static_cast<std::ptrdiff_t>(garde), membres.end());
  }
  v.contenu = std::move(membres);
  return true;
}

bool lire_valeur(LecteurJson& l, ValeurJson& v) {
  switch (l.blancs()) {
    case '{': return lire_objet(l, v);
    case '[': {
      ValeurJson::Tableau elements;
      if (!l.lire_sequence([&] { return lire_valeur(l, elements.emplace_back()); })) return false;
      v.contenu = std::move(elements);
      return true;
    }
    case '"': {
      std::string texte;
      if (!l.lire_texte(texte)) return false;
      v.contenu = std::move(texte);
      return true;
    }
    case 't':
    case 'f': {
      bool b = false;
      if (!l.lire_booleen(b)) return false;
      v.contenu = b;
      return true;
    }
    case 'n': {
      bool nul = false;
      if (!l.lire_nul(nul)) return false;
      v.contenu = nullptr;
      return true;
    }
    default: {
      NombreJson n;
      if (!l.lire_nombre(n)) return false;
      v.contenu = n;
      return true;
    }
  }
}

}  // namespace

const ValeurJson* ValeurJson::membre(std::string_view nom) const {
  const Objet* o = objet();
  if (o == nullptr) return nullptr;
  const auto it = std::lower_bound(o->begin(), o->end(), nom,
                                   [](const MembreJson& m, std::string_view n) { return std::string_view(m.nom) < n; });
  if (it == o->end() || it->nom != nom) return nullptr;
  return &it->valeur;
}

Resultat<ValeurJson> lire_valeur_json(std::string_view texte) {
  LecteurJson l(texte);
  ValeurJson v;
  if (!lire_valeur(l, v)) return echec(l.message_erreur());
  if (l.blancs() != -1) {
    l.erreur_devant("trailing characters");
    return echec(l.message_erreur());
  }
  return v;
}
