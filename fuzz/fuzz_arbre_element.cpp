// Any text given to the tree builder of plain elements: what it builds is what pugixml builds
// of the same text, and the slicer that builds trees on the way gives the same events as the
// one that does not.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/reprise/xml_par_tranches.hpp"

namespace {

void exiger(bool condition) {
  if (!condition) std::abort();
}

void comparer(const ArbreElement::Noeud& a, const NoeudPugi& p, const pugi::xml_node& brut) {
  exiger(static_cast<bool>(a) == static_cast<bool>(p));
  if (!a) return;
  exiger(a.nom() == p.nom() && a.nom_local() == p.nom_local() && a.texte() == p.texte());
  for (pugi::xml_attribute at = brut.first_attribute(); at; at = at.next_attribute())
    exiger(a.attribut(at.name()) == p.attribut(at.name()));
  ArbreElement::Noeud ea = a.premier_enfant();
  NoeudPugi ep = p.premier_enfant();
  pugi::xml_node eb = brut.first_child();
  for (;;) {
    while (eb && eb.type() != pugi::node_element) eb = eb.next_sibling();
    comparer(ea, ep, eb);
    if (!ea) return;
    ea = ea.suivant();
    ep = ep.suivant();
    eb = eb.next_sibling();
  }
}

struct Vu {
  DecoupeurXml::Genre genre;
  std::string nom, texte;
  bool operator==(const Vu&) const = default;
};

std::vector<Vu> evenements(const std::string& xml, std::size_t bloc, bool arbres) {
  SourceOctets base = source_texte(xml);
  SourceOctets par_blocs = [base, bloc](char* t, std::size_t n) { return base(t, std::min(n, bloc)); };
  DecoupeurXml d(par_blocs, 1u << 20, {"row"}, 4096);
  ArbreElement arbre;
  if (arbres) d.construire_arbres(arbre);
  std::vector<Vu> v;
  for (;;) {
    const auto e = d.suivant();
    v.push_back({e.genre, std::string(e.nom), std::string(e.texte)});
    if (e.arbre) {
      // The tree built on the way is the one of the element handed over.
      ArbreElement seul;
      exiger(seul.analyser(e.texte) && seul.racine().nom() == arbre.racine().nom());
    }
    if (e.genre == DecoupeurXml::Genre::Fini || e.genre == DecoupeurXml::Genre::Erreur) return v;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  const std::string texte(reinterpret_cast<const char*>(donnees), taille);
  ArbreElement arbre;
  if (arbre.analyser(texte)) {
    std::string copie = texte;
    pugi::xml_document doc;
    exiger(analyser_tranche(doc, copie, pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata));
    pugi::xml_node racine = doc.first_child();
    while (racine && racine.type() != pugi::node_element) racine = racine.next_sibling();
    exiger(static_cast<bool>(racine));
    for (pugi::xml_node autre = racine.next_sibling(); autre; autre = autre.next_sibling())
      exiger(autre.type() != pugi::node_element);
    comparer(arbre.racine(), NoeudPugi(racine), racine);
  }
  const std::size_t bloc = taille == 0 ? 1 : 1 + donnees[0] % 16;
  exiger(evenements(texte, bloc, false) == evenements(texte, bloc, true));
  return 0;
}
