#pragma once
// Reading a large XML part (a worksheet, a spreadsheet's content) as it is inflated, without
// holding its whole text or its whole tree: a scanner walks the tags outside the elements of
// interest and hands each of those elements over whole (a row with its cells), and the caller
// parses them with pugixml a slice of a few hundred kilobytes at a time. Memory stays that of
// one slice, however many rows the part holds.
//
// The scanner knows comments, character data sections, processing instructions, the document
// type declaration (skipped: no entity of it is ever expanded) and quoted attribute values; it
// checks nothing else of the document, which pugixml then parses.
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
  };

  // The largest element handed over: a row of every column of a sheet takes a few
  // megabytes; one row of a hundred megabytes would be parsed whole.
  static constexpr std::size_t TAILLE_ELEMENT_MAX = 32u << 20;

  // `captures`: the local names of the elements handed over whole. The bytes read are
  // counted against `max_octets`.
  DecoupeurXml(SourceOctets source, uint64_t max_octets, std::vector<std::string> captures,
               std::size_t max_element = TAILLE_ELEMENT_MAX);

  // The next event. Its views stay valid until the next call.
  Evenement suivant();

 private:
  bool assurer(std::size_t n);  // at least n bytes from pos_, reading more when needed
  std::optional<std::size_t> chercher(std::string_view motif, std::size_t depuis);
  std::optional<std::size_t> fin_de_balise(std::size_t debut);  // index of the closing '>'
  std::optional<std::size_t> fin_de_speciale(std::size_t debut);  // after a comment, PI...
  std::optional<std::size_t> fin_d_element(std::size_t debut, std::string_view nom);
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
