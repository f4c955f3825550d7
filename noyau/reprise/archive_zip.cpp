/*
 * Reads entries of an in-memory zip through libzip and follows the links between the parts of an
 * Office Open XML package. An opened archive gives an entry either whole, through lire with its
 * size limit, or slice by slice, through source. lire_relations builds on this: it derives the
 * name of the ".rels" entry, inflates it, parses it in place and resolves each internal target to
 * a name that can be looked up in the same archive. The XML helpers compare local names only, so
 * the prefix a producer chose does not matter.
 */
#include "noyau/reprise/archive_zip.hpp"

#include <zip.h>

#include <algorithm>
#include <cstring>

#include "noyau/reprise/lecture_commune.hpp"

// Discarding releases the archive without trying to write anything back.
void ArchiveZip::Fermeture::operator()(zip* z) const { zip_discard(z); }

std::optional<ArchiveZip> ArchiveZip::ouvrir(std::span<const uint8_t> octets) {
  zip_error_t erreur;
  zip_error_init(&erreur);
  // The 0 tells libzip not to take over the buffer, which it reads without copying. The caller
  // must keep the bytes alive and unchanged as long as the ArchiveZip is in use.
  zip_source_t* source = zip_source_buffer_create(octets.data(), octets.size(), 0, &erreur);
  if (!source) {
    zip_error_fini(&erreur);
    return std::nullopt;
  }
  zip_t* z = zip_open_from_source(source, ZIP_RDONLY, &erreur);
  zip_error_fini(&erreur);
  if (!z) {
    // A failed open leaves the source with the caller, so it is freed here. After a successful
    // open the archive owns it, and freeing it as well would be a double free.
    zip_source_free(source);
    return std::nullopt;
  }
  return ArchiveZip(z);
}

std::optional<uint64_t> ArchiveZip::index(std::string_view nom) const {
  // The copy supplies the terminating zero that libzip needs and a string_view does not promise.
  const std::string n(nom);
  zip_int64_t i = zip_name_locate(z_.get(), n.c_str(), 0);
  if (i < 0) i = zip_name_locate(z_.get(), n.c_str(), ZIP_FL_NOCASE);
  if (i < 0) return std::nullopt;
  return static_cast<uint64_t>(i);
}

bool ArchiveZip::contient(std::string_view nom) const { return index(nom).has_value(); }

std::optional<std::string> ArchiveZip::lire(std::string_view nom, uint64_t max) const {
  const auto i = index(nom);
  if (!i) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  std::string texte;
  // The declared size is only a hint, so a failure here is not an error. The reservation is capped
  // at 64 MiB even when `max` is larger; beyond that the string grows with the bytes really read.
  if (zip_stat_index(z_.get(), *i, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
    texte.reserve(static_cast<std::size_t>(std::min<uint64_t>(st.size, std::min<uint64_t>(max, 64u << 20))));
  zip_file_t* f = zip_fopen_index(z_.get(), *i, 0);
  if (!f) return std::nullopt;
  char bloc[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(f, bloc, sizeof bloc);
    if (n < 0) {
      zip_fclose(f);
      return std::nullopt;
    }
    if (n == 0) break;
    // The text never exceeds `max`, so the subtraction cannot wrap. Exactly `max` bytes are
    // accepted: with a limit of 100 and 90 already read, 10 more pass and 11 give nothing.
    if (static_cast<uint64_t>(n) > max - texte.size()) {
      zip_fclose(f);
      return std::nullopt;
    }
    texte.append(bloc, static_cast<std::size_t>(n));
  }
  // A damaged entry (a checksum that does not match) fails on closing.
  if (zip_fclose(f) != 0) return std::nullopt;
  return texte;
}

// Only the letters of `t` are lowered, so an upper-case letter in `fin` would never match. An
// empty `fin` matches any text.
bool finit_par_sans_casse(std::string_view t, std::string_view fin) {
  if (t.size() < fin.size()) return false;
  for (std::size_t i = 0; i < fin.size(); ++i) {
    char c = t[t.size() - fin.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != fin[i]) return false;
  }
  return true;
}

std::optional<std::function<std::optional<std::size_t>(char*, std::size_t)>> ArchiveZip::source(
    std::string_view nom) const {
  const auto i = index(nom);
  if (!i) return std::nullopt;
  zip_file_t* f = zip_fopen_index(z_.get(), *i, 0);
  if (!f) return std::nullopt;
  // std::function needs a callable that can be copied, hence the shared pointer. Copies share one
  // handle and one read position, and the entry is closed when the last copy goes.
  std::shared_ptr<zip_file_t> fichier(f, [](zip_file_t* x) { zip_fclose(x); });
  // Zero bytes for a non-empty buffer means the end of the entry; nothing means that reading
  // failed.
  return [fichier](char* tampon, std::size_t n) -> std::optional<std::size_t> {
    const zip_int64_t lus = zip_fread(fichier.get(), tampon, n);
    if (lus < 0) return std::nullopt;
    return static_cast<std::size_t>(lus);
  };
}

// Cuts after the last colon: "x:row" gives "row", and a name without a colon is returned whole.
// The result points into the text received.
std::string_view nom_local_vue(std::string_view n) {
  const std::size_t deux_points = n.rfind(':');
  return deux_points == std::string_view::npos ? n : n.substr(deux_points + 1);
}

std::string_view nom_local(const char* nom) { return nom_local_vue(nom); }

bool nom_local_est(const pugi::xml_node& n, std::string_view local) { return nom_local(n.name()) == local; }

pugi::xml_node enfant(const pugi::xml_node& n, std::string_view local) {
  for (pugi::xml_node e = n.first_child(); e; e = e.next_sibling())
    if (e.type() == pugi::node_element && nom_local_est(e, local)) return e;
  return {};
}

// Attributes such as "id" and "r:id" have the same local name; the first in document order wins.
pugi::xml_attribute attribut(const pugi::xml_node& n, std::string_view local) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (nom_local(a.name()) == local) return a;
  return {};
}

// Parsing rewrites `texte`, so it no longer holds the source XML afterwards. Any status but ok
// counts as failure, including a text without a root element.
bool analyser_xml(pugi::xml_document& doc, std::string& texte, unsigned options_en_plus) {
  const unsigned options = pugi::parse_default | options_en_plus;
  return doc.load_buffer_inplace(texte.data(), texte.size(), options, pugi::encoding_auto).status == pugi::status_ok;
}

namespace {

std::string sans_pourcents(std::string_view t) {
  std::string s;
  s.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Both digits must be present and hexadecimal; otherwise the percent sign is kept as it is.
    // "%20" gives 2 * 16 + 0 = 32, a blank. Decoded text is not read again, so "%2541" gives
    // "%41".
    if (t[i] == '%' && i + 2 < t.size() && valeur_hexa(t[i + 1]) >= 0 && valeur_hexa(t[i + 2]) >= 0) {
      s.push_back(static_cast<char>(valeur_hexa(t[i + 1]) * 16 + valeur_hexa(t[i + 2])));
      i += 2;
    } else {
      s.push_back(t[i]);
    }
  }
  return s;
}

// "xl/workbook.xml" → "xl/_rels/workbook.xml.rels"; "" → "_rels/.rels".
std::string entree_relations(std::string_view partie) {
  const std::size_t barre = partie.rfind('/');
  if (barre == std::string_view::npos) return "_rels/" + std::string(partie) + ".rels";
  return std::string(partie.substr(0, barre + 1)) + "_rels/" + std::string(partie.substr(barre + 1)) + ".rels";
}

}  // namespace

// Decoding comes before splitting, so an encoded slash or ".." acts like a plain one. From
// "xl/worksheets/sheet1.xml", the target "../drawings/drawing1.xml" starts with the segments xl
// and worksheets, drops the second, and gives "xl/drawings/drawing1.xml".
std::string resoudre_cible(std::string_view source, std::string_view cible_brute) {
  const std::string cible = sans_pourcents(cible_brute);
  std::vector<std::string> segments;
  std::string_view reste = cible;
  if (!reste.empty() && (reste.front() == '/' || reste.front() == '\\')) {
    reste.remove_prefix(1);
  } else {
    // Relative to the source part's folder.
    const std::size_t barre = source.rfind('/');
    std::string_view dossier = barre == std::string_view::npos ? std::string_view() : source.substr(0, barre);
    while (!dossier.empty()) {
      const std::size_t b = dossier.find('/');
      segments.emplace_back(dossier.substr(0, b));
      if (b == std::string_view::npos) break;
      dossier.remove_prefix(b + 1);
    }
  }
  while (!reste.empty()) {
    const std::size_t b = reste.find_first_of("/\\");
    const std::string_view seg = reste.substr(0, b);
    if (seg == "..") {
      // At the root there is nothing left to drop, so surplus ".." segments are ignored and the
      // name stays within the package.
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.emplace_back(seg);
    }
    if (b == std::string_view::npos) break;
    reste.remove_prefix(b + 1);
  }
  std::string r;
  for (const auto& s : segments) {
    if (!r.empty()) r += '/';
    r += s;
  }
  return r;
}

std::optional<std::vector<RelationPaquet>> lire_relations(const ArchiveZip& archive, std::string_view partie,
                                                          uint64_t max) {
  const std::string nom = entree_relations(partie);
  std::vector<RelationPaquet> relations;
  // Tested first because lire gives nothing for a missing entry and for a damaged one alike, while
  // only the second is a failure here.
  if (!archive.contient(nom)) return relations;
  auto texte = archive.lire(nom, max);
  if (!texte) return std::nullopt;
  pugi::xml_document doc;
  if (!analyser_xml(doc, *texte)) return std::nullopt;
  // A missing root gives an empty node, whose loop does not run, so the result is an empty list
  // and not a failure.
  const pugi::xml_node racine = enfant(doc, "Relationships");
  for (pugi::xml_node r = racine.first_child(); r; r = r.next_sibling()) {
    if (r.type() != pugi::node_element || !nom_local_est(r, "Relationship")) continue;
    // A missing TargetMode reads as an empty text, so the relationship counts as internal.
    if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0) continue;
    relations.push_back({r.attribute("Id").value(), r.attribute("Type").value(),
                         resoudre_cible(partie, r.attribute("Target").value())});
  }
  return relations;
}

// The strict size test guarantees a character before the ending, and that character must be a
// slash: "Strings" does not match a type ending in "/sharedStrings". The pointer returned leads
// into the vector and is valid only while the vector is unchanged.
const RelationPaquet* relation_de_type(const std::vector<RelationPaquet>& relations, std::string_view fin_type) {
  for (const auto& r : relations) {
    const std::string_view t = r.type;
    if (t.size() > fin_type.size() && t.substr(t.size() - fin_type.size()) == fin_type &&
        t[t.size() - fin_type.size() - 1] == '/')
      return &r;
  }
  return nullptr;
}

const RelationPaquet* relation_d_id(const std::vector<RelationPaquet>& relations, std::string_view id) {
  for (const auto& r : relations)
    if (r.id == id) return &r;
  return nullptr;
}
