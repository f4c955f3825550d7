/*
 * Builds zip archives in memory from a list of named contents, and on top of that small XML
 * workbook packages. The archive is made in one pass: each entry goes to the output while its
 * directory record collects in a second buffer, which is appended at the end with a closing
 * record. The workbook builder writes the sheets, the optional parts and the relationships that
 * tie them together, then hands the list to archive.
 */
#pragma once
// A small zip writer for tests: entries stored or deflated, and, to imitate a hostile file,
// a declared size that lies. Also the skeleton of an Office Open XML workbook package.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace essai_zip {

struct Entree {
  Entree(std::string n, std::string c, bool comp = true, std::optional<uint32_t> taille = {})
      : nom(std::move(n)), contenu(std::move(c)), comprimer(comp), taille_declaree(taille) {}
  std::string nom;
  // Always the plain bytes: archive does the compression itself and computes the checksum from
  // these.
  std::string contenu;
  bool comprimer;
  // The uncompressed size written in the headers, when it must differ from the real one.
  std::optional<uint32_t> taille_declaree;
};

// Low byte first. The casts drop anything above 16 bits: 0x12345 is written as 45 23.
inline void u16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
inline void u32(std::vector<uint8_t>& o, uint32_t v) {
  u16(o, v & 0xFFFF);
  u16(o, v >> 16);
}

// Compresses in a single call. The negative window size asks zlib for a raw stream without its own
// header and checksum, which is what a zip entry holds.
inline std::string deflater(std::string_view d) {
  z_stream s{};
  deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so one call with Z_FINISH can complete; the string is
  // then cut to the bytes really produced.
  std::string sortie(deflateBound(&s, static_cast<uLong>(d.size())), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d.data()));
  s.avail_in = static_cast<uInt>(d.size());
  s.next_out = reinterpret_cast<Bytef*>(sortie.data());
  s.avail_out = static_cast<uInt>(sortie.size());
  deflate(&s, Z_FINISH);
  sortie.resize(s.total_out);
  deflateEnd(&s);
  return sortie;
}

inline std::vector<uint8_t> archive(const std::vector<Entree>& entrees) {
  std::vector<uint8_t> o, central;
  for (const auto& e : entrees) {
    const std::string donnees = e.comprimer ? deflater(e.contenu) : e.contenu;
    // The checksum covers the uncompressed content, whether the entry is deflated or stored.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.contenu.data()), static_cast<uInt>(e.contenu.size())));
    // With 10 bytes of content and 1000 declared, both headers say 1000, while the compressed size
    // and the checksum stay true.
    const uint32_t taille = e.taille_declaree.value_or(static_cast<uint32_t>(e.contenu.size()));
    // Taken before the local header is written, because the directory record must point at that
    // header's first byte.
    const uint32_t position = static_cast<uint32_t>(o.size());
    const uint32_t methode = e.comprimer ? 8 : 0;
    u32(o, 0x04034b50);
    u16(o, 20), u16(o, 0), u16(o, methode), u16(o, 0), u16(o, 0x21);
    u32(o, crc), u32(o, static_cast<uint32_t>(donnees.size())), u32(o, taille);
    u16(o, static_cast<uint32_t>(e.nom.size())), u16(o, 0);
    o.insert(o.end(), e.nom.begin(), e.nom.end());
    o.insert(o.end(), donnees.begin(), donnees.end());
    u32(central, 0x02014b50);
    // Method, checksum, sizes and name repeat the local header; a change to one must be made in
    // the other. The time and date fields are constants, so the bytes do not depend on when a test
    // runs.
    u16(central, 20), u16(central, 20), u16(central, 0), u16(central, methode), u16(central, 0), u16(central, 0x21);
    u32(central, crc), u32(central, static_cast<uint32_t>(donnees.size())), u32(central, taille);
    u16(central, static_cast<uint32_t>(e.nom.size())), u16(central, 0), u16(central, 0), u16(central, 0),
        u16(central, 0);
    u32(central, 0), u32(central, position);
    central.insert(central.end(), e.nom.begin(), e.nom.end());
  }
  // Must be read before the directory is appended: the closing record gives this offset and the
  // directory's size. The entry count has 16 bits, so an archive holds up to 65535 entries.
  const uint32_t debut_central = static_cast<uint32_t>(o.size());
  o.insert(o.end(), central.begin(), central.end());
  u32(o, 0x06054b50);
  u16(o, 0), u16(o, 0), u16(o, static_cast<uint32_t>(entrees.size())), u16(o, static_cast<uint32_t>(entrees.size()));
  u32(o, static_cast<uint32_t>(central.size())), u32(o, debut_central), u16(o, 0);
  return o;
}

inline constexpr const char* TYPE_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Each triple is identifier, last word of the type, and target; "worksheet" is completed by
// TYPE_REL. The values go in unescaped, so they must already be fit for an XML attribute.
inline std::string relations(const std::vector<std::array<std::string, 3>>& rels) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, type, cible] : rels)
    s += "<Relationship Id=\"" + id + "\" Type=\"" + TYPE_REL + type + "\" Target=\"" + cible + "\"/>";
  return s + "</Relationships>";
}

// An XML workbook: its sheets (name, state or "", the sheet part's XML), optional styles and
// shared strings parts, and the 1904 date system.
struct FeuilleXml {
  // Placed as is in an XML attribute, so a caller wanting & or a quote in a name writes it
  // escaped.
  std::string nom;
  std::string etat;
  std::string xml;
};

// The argument is the row markup alone, inserted unescaped, which lets a test supply any content
// for the sheet data.
inline std::string feuille_xml(std::string_view donnees) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>" +
         std::string(donnees) + "</sheetData></worksheet>";
}

inline std::vector<uint8_t> classeur_xlsx(const std::vector<FeuilleXml>& feuilles, std::string_view styles = {},
                                          std::string_view chaines = {}, bool date1904 = false) {
  std::vector<Entree> e;
  // Parts other than relationships fall under the plain XML default, so their roles are told by
  // the relationships alone.
  e.push_back({"[Content_Types].xml",
               "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"});
  e.push_back({"_rels/.rels", relations({{"rId1", "officeDocument", "xl/workbook.xml"}})});
  std::string wb =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  if (date1904) wb += "<workbookPr date1904=\"1\"/>";
  wb += "<sheets>";
  std::vector<std::array<std::string, 3>> rels;
  for (std::size_t i = 0; i < feuilles.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    wb += "<sheet name=\"" + feuilles[i].nom + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"";
    // With an empty state the attribute is left out altogether, not written empty.
    if (!feuilles[i].etat.empty()) wb += " state=\"" + feuilles[i].etat + "\"";
    wb += "/>";
    rels.push_back({"rId" + n, "worksheet", "worksheets/sheet" + n + ".xml"});
    e.push_back({"xl/worksheets/sheet" + n + ".xml", feuilles[i].xml});
  }
  wb += "</sheets></workbook>";
  // An empty argument drops both the part and its relationship, so the package never points to a
  // part it lacks.
  if (!styles.empty()) {
    rels.push_back({"rIdS", "styles", "styles.xml"});
    e.push_back({"xl/styles.xml", std::string(styles)});
  }
  if (!chaines.empty()) {
    // This target starts from the package root, while the others are relative to the xl folder;
    // both forms lead to parts under xl.
    rels.push_back({"rIdC", "sharedStrings", "/xl/sharedStrings.xml"});
    e.push_back({"xl/sharedStrings.xml", std::string(chaines)});
  }
  e.push_back({"xl/workbook.xml", wb});
  e.push_back({"xl/_rels/workbook.xml.rels", relations(rels)});
  return archive(e);
}

}  // namespace essai_zip
