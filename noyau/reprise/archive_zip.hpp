#pragma once
// A zip archive held in memory (the Office Open XML and OpenDocument workbooks), with the
// package relationships of the Office Open XML formats and the XML parsing both use.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

struct zip;

class ArchiveZip {
 public:
  // Nothing when the bytes are not a zip archive libzip can read.
  static std::optional<ArchiveZip> ouvrir(std::span<const uint8_t> octets);

  // The entry's inflated bytes, or nothing when it is missing, damaged, encrypted or holds
  // more than `max` bytes. The bytes are counted as they are inflated; the size the archive
  // declares only serves to reserve memory, within `max`.
  std::optional<std::string> lire(std::string_view nom, uint64_t max) const;
  bool contient(std::string_view nom) const;
  // The entry's bytes as they are inflated (for the parts read in slices), or nothing when it
  // is missing or cannot be opened. A damaged entry fails while read. The archive must outlive
  // the source.
  std::optional<std::function<std::optional<std::size_t>(char*, std::size_t)>> source(std::string_view nom) const;

 private:
  struct Fermeture {
    void operator()(zip* z) const;
  };
  explicit ArchiveZip(zip* z) : z_(z) {}
  // The entry's index: its exact name, else the same name in another case (part names of a
  // package are not case-sensitive).
  std::optional<uint64_t> index(std::string_view nom) const;
  std::unique_ptr<zip, Fermeture> z_;
};

// A part's relationship to another part of an Office Open XML package.
struct RelationPaquet {
  std::string id;
  std::string type;   // the type's URI
  std::string cible;  // the target part's name from the package root, without a leading "/"
};

// The relationships of a part ("" for the package itself), read from the part's ".rels" entry:
// relative targets resolved from the part's folder, absolute ones from the root, external
// targets left out. An empty list when the entry is missing; nothing when it is damaged or
// over `max` bytes.
std::optional<std::vector<RelationPaquet>> lire_relations(const ArchiveZip& archive, std::string_view partie,
                                                          uint64_t max);
// The first relationship whose type ends with "/" + `fin_type` ("officeDocument", "worksheet"...).
const RelationPaquet* relation_de_type(const std::vector<RelationPaquet>& relations, std::string_view fin_type);
// The relationship with that identifier.
const RelationPaquet* relation_d_id(const std::vector<RelationPaquet>& relations, std::string_view id);
// The part a target names, seen from the source part: "../x" and "./" resolved, "%XX" decoded.
std::string resoudre_cible(std::string_view source, std::string_view cible);

// Parses XML held in `texte` (kept alive as long as the document: pugixml parses in place).
// No entity of a document type declaration is ever expanded: pugixml skips the declaration
// (the parse_doctype flag stays off), so a "billion laughs" file costs nothing.
bool analyser_xml(pugi::xml_document& doc, std::string& texte, unsigned options_en_plus = 0);

// Whether the text ends with `fin` (lower-case ASCII), whatever the case of its letters.
bool finit_par_sans_casse(std::string_view texte, std::string_view fin);

// The name without its namespace prefix: workbooks use the default namespace or any prefix.
std::string_view nom_local(const char* nom);
std::string_view nom_local_vue(std::string_view nom);
bool nom_local_est(const pugi::xml_node& n, std::string_view local);
// The first child element with that local name.
pugi::xml_node enfant(const pugi::xml_node& n, std::string_view local);
// The attribute with that local name, whatever its prefix.
pugi::xml_attribute attribut(const pugi::xml_node& n, std::string_view local);
