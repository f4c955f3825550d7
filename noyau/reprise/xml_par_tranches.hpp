#pragma once
// Reading a large XML part (a worksheet, a spreadsheet's content) as it is inflated, without
// holding its whole text or its whole tree: a scanner walks the tags outside the elements of
// interest and hands each of those elements over whole (a row with its cells), and the caller
// parses them with pugixml a slice of a few hundred kilobytes at a time. Memory stays that of
// one slice, however many rows the part holds.
//
// Most captured elements are plain markup (elements, attributes, text): `ArbreElement` builds
// their tree itself, much faster, and `LecteurElements` gives pugixml only the others.
//
// The scanner knows comments, character data sections, processing instructions, the document
// type declaration (skipped: no entity of it is ever expanded) and quoted attribute values; it
// checks nothing else of the document, which pugixml then parses.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

// Where the bytes come from: the next `n` bytes at most into `tampon`, 0 at the end, nothing
// on a failure (a damaged entry).
using SourceOctets = std::function<std::optional<std::size_t>(char* tampon, std::size_t n)>;

class ArbreElement;

class DecoupeurXml {
 public:
  enum class Genre : uint8_t {
    Debut,    // a start tag outside the captured elements
    Fin,      // an end tag outside them
    Vide,     // an empty-element tag outside them
    Capture,  // one whole captured element, from its "<" to its end tag's ">"
    Fini,     // the end of the text
    Erreur,   // more bytes than the bound, a damaged source, a tag never closed
  };
  struct Evenement {
    Genre genre;
    std::string_view nom;    // the qualified name (prefix included)
    std::string_view texte;  // the raw tag, or the captured element
    bool arbre = false;      // the tree builder given holds the captured element's tree
  };

  // The largest element handed over: a row of every column of a sheet takes a few
  // megabytes; one row of a hundred megabytes would be parsed whole.
  static constexpr std::size_t TAILLE_ELEMENT_MAX = 32u << 20;

  // `captures`: the local names of the elements handed over whole. The bytes read are
  // counted against `max_octets`.
  DecoupeurXml(SourceOctets source, uint64_t max_octets, std::vector<std::string> captures,
               std::size_t max_element = TAILLE_ELEMENT_MAX);

  // The trees of the captured elements are built into `arbre` as they are found, when it can
  // build them: the element's end is then the one its tree gives, and its bytes are read once.
  void construire_arbres(ArbreElement& arbre) { arbre_ = &arbre; }

  // The next event. Its views, and the tree built, stay valid until the next call.
  Evenement suivant();

 private:
  bool assurer(std::size_t n);  // at least n bytes from pos_, reading more when needed
  std::optional<std::size_t> chercher(std::string_view motif, std::size_t depuis);
  std::optional<std::size_t> fin_de_balise(std::size_t debut);  // index of the closing '>'
  std::optional<std::size_t> fin_de_speciale(std::size_t debut);  // after a comment, PI...
  std::optional<std::size_t> fin_d_element(std::size_t debut, std::string_view nom);
  // The end of the element starting at `debut` by its tree, when the tree builder builds it.
  std::optional<std::size_t> fin_par_l_arbre(std::size_t debut, std::size_t apres_balise);
  bool capture(std::string_view nom) const;

  SourceOctets source_;
  uint64_t max_octets_;
  std::size_t max_element_;
  uint64_t lus_ = 0;
  bool fin_source_ = false;
  bool echec_ = false;
  std::vector<std::string> captures_;
  std::string tampon_;
  std::size_t pos_ = 0;
  ArbreElement* arbre_ = nullptr;
};

// The source that gives the bytes of a text held in memory.
SourceOctets source_texte(std::string_view texte);

// The source as UTF-8: a part written in UTF-16 (with a byte-order mark or without one) or
// declared ISO-8859-1 / windows-1252 is read whole within `max_octets` and converted; UTF-8
// passes through as it comes.
SourceOctets source_utf8(SourceOctets source, uint64_t max_octets);

// Parses a slice of sibling elements (several captured elements put end to end).
bool analyser_tranche(pugi::xml_document& doc, std::string& tranche, unsigned options_en_plus = 0);

// The attributes of a start tag, as an element without content.
bool analyser_balise(pugi::xml_document& doc, std::string_view balise, std::string& tampon);

// The tree of one captured element, built without pugixml when the element is plain markup:
// elements, attributes, text, the five named entities, blanks and line ends. The tree is the
// one pugixml builds of the same text with `analyser_tranche` and the options
// parse_ws_pcdata_single | parse_embed_pcdata, as far as its readers see it: element names,
// attribute values, the text of an element (pugixml's `text()`), the child elements in order.
// Anything else (a comment, a character data section, a processing instruction, a document
// type, a numeric character reference, a null byte, a name outside ASCII) and any fault of
// the markup make `analyser` refuse, and the element is left to pugixml, which decides.
class ArbreElement {
 public:
  class Noeud {
   public:
    Noeud() = default;
    explicit operator bool() const { return arbre_ != nullptr; }
    std::string_view nom() const;
    std::string_view nom_local() const;  // without its namespace prefix
    // The text pugixml's `text()` gives: the first run of text the element holds directly.
    std::string_view texte() const;
    // The value of the first attribute of that exact name; empty when there is none.
    std::string_view attribut(std::string_view nom) const;
    Noeud premier_enfant() const;  // the first child element
    Noeud suivant() const;         // the next sibling element

   private:
    friend class ArbreElement;
    Noeud(const ArbreElement* arbre, int32_t i) : arbre_(i < 0 ? nullptr : arbre), i_(i) {}
    const ArbreElement* arbre_ = nullptr;
    int32_t i_ = -1;
  };

  // Builds the tree of `element` (one element, from its "<" to its end); false when it is left
  // to pugixml. The tree views `element`, which must outlive it.
  bool analyser(std::string_view element);

  enum class Issue : uint8_t {
    Construit,  // the tree of the element at the start of the text, ending at `fin`
    Incomplet,  // the text ends before the element does: more of it may tell
    Refuse,     // left to pugixml
  };
  // The element at the start of `texte`, followed by anything.
  Issue analyser_debut(std::string_view texte, std::size_t& fin);
  Noeud racine() const { return Noeud(this, elements_.empty() ? -1 : 0); }

 private:
  struct Element {
    std::string_view nom;
    std::string_view texte;
    uint32_t premier_attribut = 0, fin_attributs = 0;
    int32_t premier_enfant = -1, dernier_enfant = -1, suivant = -1;
    bool a_texte = false;
  };
  struct Attribut {
    std::string_view nom, valeur;
  };
  // The text of a run as pugixml makes it (entities replaced, line ends and, in an attribute,
  // blanks normalised); nothing for a numeric character reference.
  std::optional<std::string_view> decoder(std::string_view brut, bool attribut);

  std::vector<Element> elements_;
  std::vector<Attribut> attributs_;
  std::vector<int32_t> ouverts_;
  std::string decodes_;  // decoded texts: reserved to the element's size, so views stay valid
};

// Read once per node and cell: defined here so that they are inlined.
inline std::string_view ArbreElement::Noeud::nom() const { return arbre_->elements_[static_cast<std::size_t>(i_)].nom; }

inline std::string_view ArbreElement::Noeud::nom_local() const {
  const std::string_view n = nom();
  std::size_t i = n.size();
  while (i > 0 && n[i - 1] != ':') --i;
  return n.substr(i);
}

inline std::string_view ArbreElement::Noeud::texte() const {
  return arbre_->elements_[static_cast<std::size_t>(i_)].texte;
}

inline std::string_view ArbreElement::Noeud::attribut(std::string_view nom) const {
  const Element& e = arbre_->elements_[static_cast<std::size_t>(i_)];
  for (uint32_t k = e.premier_attribut; k < e.fin_attributs; ++k) {
    const Attribut& a = arbre_->attributs_[k];
    if (a.nom.size() == nom.size() && std::equal(nom.begin(), nom.end(), a.nom.begin())) return a.valeur;
  }
  return {};
}

inline ArbreElement::Noeud ArbreElement::Noeud::premier_enfant() const {
  return Noeud(arbre_, arbre_->elements_[static_cast<std::size_t>(i_)].premier_enfant);
}

inline ArbreElement::Noeud ArbreElement::Noeud::suivant() const {
  return Noeud(arbre_, arbre_->elements_[static_cast<std::size_t>(i_)].suivant);
}

// A pugixml element seen as a node of `ArbreElement`, so one reading serves both trees.
class NoeudPugi {
 public:
  NoeudPugi() = default;
  explicit NoeudPugi(pugi::xml_node n) : n_(n) {}
  explicit operator bool() const { return static_cast<bool>(n_); }
  std::string_view nom() const { return n_.name(); }
  std::string_view nom_local() const {
    const std::string_view n = nom();
    const std::size_t p = n.rfind(':');
    return p == std::string_view::npos ? n : n.substr(p + 1);
  }
  std::string_view texte() const { return n_.text().get(); }
  std::string_view attribut(std::string_view nom) const {
    for (pugi::xml_attribute a = n_.first_attribute(); a; a = a.next_attribute())
      if (nom == a.name()) return a.value();
    return {};
  }
  NoeudPugi premier_enfant() const { return NoeudPugi(element(n_.first_child())); }
  NoeudPugi suivant() const { return NoeudPugi(element(n_.next_sibling())); }

 private:
  static pugi::xml_node element(pugi::xml_node n) {
    while (n && n.type() != pugi::node_element) n = n.next_sibling();
    return n;
  }
  pugi::xml_node n_;
};

// Hands captured elements over in their order to `traiter(noeud)`, a generic callable taking
// an `ArbreElement::Noeud` or a `NoeudPugi` and returning false to stop: each element through
// its own tree when `ArbreElement` builds it, the others through pugixml, a slice of them at
// a time (parsed before any element after them is handed over). False when a slice is not
// well-formed or `traiter` stops.
class LecteurElements {
 public:
  // A slice is parsed once it reaches this size.
  static constexpr std::size_t TAILLE_TRANCHE = 1u << 20;

  // For the slicer, which builds the trees as it finds the elements.
  ArbreElement& arbre() { return arbre_; }

  template <class Traiter>
  bool ajouter(const DecoupeurXml::Evenement& e, Traiter&& traiter) {
    if (e.arbre || arbre_.analyser(e.texte)) return vider(traiter) && traiter(arbre_.racine());
    tranche_ += e.texte;
    return tranche_.size() < TAILLE_TRANCHE || vider(traiter);
  }
  // The elements still waiting in the slice.
  template <class Traiter>
  bool vider(Traiter&& traiter) {
    if (tranche_.empty()) return true;
    if (!analyser_tranche(doc_, tranche_, pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata)) return false;
    for (pugi::xml_node n = doc_.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element && !traiter(NoeudPugi(n))) return false;
    tranche_.clear();
    return true;
  }

 private:
  ArbreElement arbre_;
  std::string tranche_;
  pugi::xml_document doc_;
};
