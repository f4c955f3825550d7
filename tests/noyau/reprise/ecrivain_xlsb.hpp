/*
 * Builds a binary workbook in memory from a plain description: sheets of cells, shared strings,
 * number formats and cell formats. Each part is made by filling a byte string with the
 * little-endian helpers and handing it to a Flux, which puts a record type and a size in front. A
 * Classeur becomes a list of named package parts, with the sheets and the styles built on the way,
 * and ecrire zips that list. Cells refer to shared strings and formats by position, and those
 * positions are written without being checked.
 */
#pragma once
// A binary workbook writer for tests, the bench and the comparison with an independent reader:
// no library writes this format here. It writes the records a spreadsheet program needs to
// open the file (checked by converting its output with LibreOffice), and every kind of cell
// record the reader knows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/noyau/reprise/ecrivain_zip.hpp"

namespace essai_xlsb {

// Selects the record type and payload in feuille, and so which fields of a Cellule are read. A
// value without a case in that switch would go out as type 1, a blank cell.
enum class Genre : uint8_t {
  Vide,          // a blank cell with a format
  Rk,            // `rk` as written
  Reel,          // `nombre`
  Texte,         // `texte` in the cell
  TexteRiche,    // `texte` in the rich text record
  Partage,       // shared string number `indice`
  Booleen,       // `booleen`
  Erreur,        // error code `indice`
  FormuleNombre, // a formula's cached result
  FormuleTexte,
  FormuleBooleen,
  FormuleErreur,
  CourtReel,     // the short records, whose column is the previous one plus one
  CourtTexte,
  CourtRk,
};

struct Cellule {
  uint32_t ligne = 0;
  // Counted from zero. The short genres need it too: it is left out of their record but still
  // counts in the sheet's bounds.
  uint32_t colonne = 0;
  Genre genre = Genre::Vide;
  double nombre = 0;
  uint32_t rk = 0;
  std::string texte;
  // Either a position in Classeur::chaines, counted from zero, or an error code, of which only the
  // low byte is written.
  uint32_t indice = 0;
  bool booleen = false;
  // Position in Classeur::xf. 0 also works when that list is empty, since styles then writes one
  // default format.
  uint32_t xf = 0;
};

struct Feuille {
  std::string nom;
  uint32_t etat = 0;  // 0 visible, 1 hidden, 2 very hidden
  std::vector<Cellule> cellules;  // in row order
};

struct Classeur {
  std::vector<Feuille> feuilles;
  // Written in this order, duplicates included, because Partage cells find their text by its
  // position.
  std::vector<std::string> chaines;
  std::vector<std::pair<uint16_t, std::string>> formats;  // custom number formats
  std::vector<uint16_t> xf;  // the number format of each cell format; the first is the default
  bool date1904 = false;
};

class Flux {
 public:
  // The header numbers go out low seven bits first, with the high bit set when another byte
  // follows. Type 278 (0x116) gives 0x96 0x02, and a size of 300 gives 0xAC 0x02. Two bytes hold
  // types up to 16383.
  void enregistrement(uint32_t type, const std::string& d) {
    // Type in one or two bytes, size in one to four, seven bits each.
    if (type < 0x80) {
      o_.push_back(static_cast<char>(type));
    } else {
      o_.push_back(static_cast<char>((type & 0x7F) | 0x80));
      o_.push_back(static_cast<char>(type >> 7));
    }
    uint32_t t = static_cast<uint32_t>(d.size());
    // The test comes after the push so that an empty record still gets its size byte, 0.
    do {
      uint8_t b = t & 0x7F;
      t >>= 7;
      if (t) b |= 0x80;
      o_.push_back(static_cast<char>(b));
    } while (t);
    o_ += d;
  }
  // The reference lives as long as the Flux; styles and feuille return a std::string, so the bytes
  // are copied before their local Flux goes away.
  const std::string& octets() const { return o_; }

 private:
  std::string o_;
};

inline void u8(std::string& d, uint32_t v) { d.push_back(static_cast<char>(v)); }
inline void u16(std::string& d, uint32_t v) { u8(d, v & 0xFF), u8(d, v >> 8); }
inline void u32(std::string& d, uint32_t v) { u16(d, v & 0xFFFF), u16(d, v >> 16); }
inline void f64(std::string& d, double x) {
  uint64_t b;
  std::memcpy(&b, &x, 8);
  u32(d, static_cast<uint32_t>(b)), u32(d, static_cast<uint32_t>(b >> 32));
}
// A text as UTF-16 units; the tests' texts are in the basic plane unless given as units.
inline void texte(std::string& d, std::string_view utf8) {
  // The units are gathered first because the length written ahead of them counts UTF-16 units, not
  // bytes: a character outside the basic plane counts for two.
  std::u16string u;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c0 = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    int n;
    // The first byte gives the length and the top bits. The bytes C3 A9 start as 3, then become (3
    // << 6) | 0x29 = 0xE9.
    if (c0 < 0x80) c = c0, n = 1;
    else if (c0 < 0xE0) c = c0 & 0x1F, n = 2;
    else if (c0 < 0xF0) c = c0 & 0x0F, n = 3;
    else c = c0 & 0x07, n = 4;
    // The bound keeps a sequence cut at the end of the text from reading past it; i then passes
    // the size and the outer loop ends.
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n);
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction: the upper bits 0x3D and the lower ten 0x200
      // give D83D DE00.
      u.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      u.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      u.push_back(static_cast<char16_t>(c));
    }
  }
  u32(d, static_cast<uint32_t>(u.size()));
  for (const char16_t x : u) u16(d, x);
}

// The length is explicit because the bytes contain zeros; without it the string would end after
// one byte.
inline std::string couleur() { return std::string("\x01\x00\x00\x00\x00\x00\x00\xFF", 8); }

// Each list is a begin record holding its count, the items, then an end record. The counts of
// fonts, fills, borders and styles are literals, so adding an item means changing the number above
// it.
inline std::string styles(const Classeur& c) {
  Flux f;
  f.enregistrement(278, "");  // begin style sheet
  std::string d;
  u32(d, static_cast<uint32_t>(c.formats.size()));
  f.enregistrement(615, d);
  for (const auto& [id, code] : c.formats) {
    d.clear(), u16(d, id), texte(d, code);
    f.enregistrement(44, d);
  }
  f.enregistrement(616, "");
  d.clear(), u32(d, 1), f.enregistrement(611, d);  // fonts
  d.clear(), u16(d, 220), u16(d, 0), u16(d, 400), u16(d, 0), u8(d, 0), u8(d, 2), u8(d, 0), u8(d, 0);
  d += couleur(), u8(d, 2), texte(d, "Calibri");
  f.enregistrement(43, d);
  f.enregistrement(612, "");
  d.clear(), u32(d, 2), f.enregistrement(603, d);  // fills
  for (uint32_t motif : {0u, 17u}) {
    d.clear(), u32(d, motif), d += couleur(), d += couleur(), u32(d, 0);
    for (int k = 0; k < 5; ++k) f64(d, 0);
    u32(d, 0);
    f.enregistrement(45, d);
  }
  f.enregistrement(604, "");
  d.clear(), u32(d, 1), f.enregistrement(613, d);  // borders
  d.clear(), u8(d, 0);
  for (int k = 0; k < 5; ++k) u16(d, 0), d += couleur();
  f.enregistrement(46, d);
  f.enregistrement(614, "");
  // Both format lists share this 16-byte layout. The parent is 0xFFFF for the style format, which
  // has none, and 0 for the cell formats, which rest on that first style format.
  const auto xf = [](uint16_t parent, uint16_t format) {
    std::string x;
    u16(x, parent), u16(x, format), u16(x, 0), u16(x, 0), u16(x, 0), u8(x, 0), u8(x, 0), u16(x, 0x0010), u8(x, 0),
        u8(x, 0);
    return x;
  };
  d.clear(), u32(d, 1), f.enregistrement(626, d);  // style formats
  f.enregistrement(47, xf(0xFFFF, 0));
  f.enregistrement(627, "");
  // A copy, so that a default can be added when the caller gave none; otherwise a cell with xf 0
  // would point into an empty list.
  std::vector<uint16_t> formats = c.xf;
  if (formats.empty()) formats.push_back(0);
  d.clear(), u32(d, static_cast<uint32_t>(formats.size())), f.enregistrement(617, d);  // cell formats
  for (const uint16_t n : formats) f.enregistrement(47, xf(0, n));
  f.enregistrement(618, "");
  d.clear(), u32(d, 1), f.enregistrement(619, d);  // cell styles
  d.clear(), u32(d, 0), u16(d, 1), u8(d, 0), u8(d, 0xFF), texte(d, "Normal");
  f.enregistrement(48, d);
  f.enregistrement(620, "");
  f.enregistrement(279, "");
  return f.octets();
}

inline std::string feuille(const Feuille& fe) {
  Flux f;
  std::string d;
  f.enregistrement(129, "");  // begin sheet
  uint32_t l0 = 0, l1 = 0, c0 = 0, c1 = 0;
  if (!fe.cellules.empty()) {
    // The minimums start at the top of the range so that the first cell replaces them. A sheet
    // with no cells keeps 0 for all four bounds.
    l0 = c0 = UINT32_MAX;
    for (const auto& c : fe.cellules)
      l0 = std::min(l0, c.ligne), l1 = std::max(l1, c.ligne), c0 = std::min(c0, c.colonne), c1 = std::max(c1, c.colonne);
  }
  u32(d, l0), u32(d, l1), u32(d, c0), u32(d, c1);
  f.enregistrement(148, d);  // dimension
  f.enregistrement(145, "");  // begin sheet data
  // ligne starts at 0, so without this flag a first cell in row 0 would get no row record.
  bool premiere = true;
  uint32_t ligne = 0;
  for (const auto& c : fe.cellules) {
    // A row record opens each run of cells that share a row. Cells out of order would open a row
    // again: rows 0, 1, 0 give three row records.
    if (premiere || c.ligne != ligne) {
      d.clear(), u32(d, c.ligne), u32(d, 0), u16(d, 300), u8(d, 0), u8(d, 0), u8(d, 0), u32(d, 0);
      f.enregistrement(0, d);
      ligne = c.ligne, premiere = false;
    }
    d.clear();
    // Short records carry no column, so their place in the list decides it: a CourtRk right after
    // a Reel in column 2 lands in column 3.
    const bool court = c.genre == Genre::CourtReel || c.genre == Genre::CourtTexte || c.genre == Genre::CourtRk;
    if (!court) u32(d, c.colonne);
    // The mask keeps the format to 24 bits, leaving the top byte of the field at zero.
    u32(d, c.xf & 0xFFFFFF);
    uint32_t type = 1;
    switch (c.genre) {
      case Genre::Vide: type = 1; break;
      case Genre::Rk: type = 2, u32(d, c.rk); break;
      case Genre::Erreur: type = 3, u8(d, c.indice); break;
      case Genre::Booleen: type = 4, u8(d, c.booleen); break;
      case Genre::Reel: type = 5, f64(d, c.nombre); break;
      case Genre::Texte: type = 6, texte(d, c.texte); break;
      case Genre::Partage: type = 7, u32(d, c.indice); break;
      // The four formula cases end with the same ten zero bytes after the cached value, so the
      // record holds a result but no expression.
      case Genre::FormuleTexte: type = 8, texte(d, c.texte), u16(d, 0), u32(d, 0), u32(d, 0); break;
      case Genre::FormuleNombre: type = 9, f64(d, c.nombre), u16(d, 0), u32(d, 0), u32(d, 0); break;
      case Genre::FormuleBooleen: type = 10, u8(d, c.booleen), u16(d, 0), u32(d, 0), u32(d, 0); break;
      case Genre::FormuleErreur: type = 11, u8(d, c.indice), u16(d, 0), u32(d, 0), u32(d, 0); break;
      case Genre::TexteRiche: type = 62, u8(d, 0), texte(d, c.texte); break;
      case Genre::CourtRk: type = 13, u32(d, c.rk); break;
      case Genre::CourtReel: type = 16, f64(d, c.nombre); break;
      case Genre::CourtTexte: type = 17, texte(d, c.texte); break;
    }
    f.enregistrement(type, d);
  }
  f.enregistrement(146, "");
  f.enregistrement(130, "");
  return f.octets();
}

// The entries of the workbook's package, in order: the tests that damage a part change one.
inline std::vector<essai_zip::Entree> entrees(const Classeur& c) {
  using essai_zip::Entree;
  std::vector<Entree> e;
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.bin\" ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/>"
      "<Override PartName=\"/xl/styles.bin\" ContentType=\"application/vnd.ms-excel.styles\"/>"
      "<Override PartName=\"/xl/sharedStrings.bin\" ContentType=\"application/vnd.ms-excel.sharedStrings\"/>";
  for (std::size_t i = 0; i < c.feuilles.size(); ++i)
    types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
             ".bin\" ContentType=\"application/vnd.ms-excel.worksheet\"/>";
  types += "</Types>";
  e.push_back({"[Content_Types].xml", types});
  e.push_back({"_rels/.rels", essai_zip::relations({{"rId1", "officeDocument", "xl/workbook.bin"}})});

  Flux wb;
  std::string d;
  wb.enregistrement(131, "");  // begin book
  d.clear(), u32(d, c.date1904 ? 1 : 0), u32(d, 0), texte(d, "");
  wb.enregistrement(153, d);  // workbook properties
  wb.enregistrement(143, "");  // begin sheets
  // Filled in the same loop as the sheet records so that both use the same rIdN, the link between
  // a sheet's name and its part.
  std::vector<std::array<std::string, 3>> rels;
  for (std::size_t i = 0; i < c.feuilles.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    d.clear(), u32(d, c.feuilles[i].etat), u32(d, static_cast<uint32_t>(i + 1)), texte(d, "rId" + n),
        texte(d, c.feuilles[i].nom);
    wb.enregistrement(156, d);
    rels.push_back({"rId" + n, "worksheet", "worksheets/sheet" + n + ".bin"});
    e.push_back({"xl/worksheets/sheet" + n + ".bin", feuille(c.feuilles[i])});
  }
  wb.enregistrement(144, "");
  wb.enregistrement(132, "");
  e.push_back({"xl/workbook.bin", wb.octets()});

  Flux sst;
  // Both counts are the number of strings in the list, however many cells refer to them.
  d.clear(), u32(d, static_cast<uint32_t>(c.chaines.size())), u32(d, static_cast<uint32_t>(c.chaines.size()));
  sst.enregistrement(159, d);
  for (const auto& s : c.chaines) {
    d.clear(), u8(d, 0), texte(d, s);
    sst.enregistrement(19, d);
  }
  sst.enregistrement(160, "");
  e.push_back({"xl/sharedStrings.bin", sst.octets()});
  e.push_back({"xl/styles.bin", styles(c)});
  // These identifiers end in a letter, so they cannot clash with those of the sheets, which end in
  // digits.
  rels.push_back({"rIdS", "styles", "styles.bin"});
  rels.push_back({"rIdC", "sharedStrings", "sharedStrings.bin"});
  e.push_back({"xl/_rels/workbook.bin.rels", essai_zip::relations(rels)});
  return e;
}

// The parts go in deflated and with their real sizes, the defaults of essai_zip::Entree.
inline std::vector<uint8_t> ecrire(const Classeur& c) { return essai_zip::archive(entrees(c)); }

}  // namespace essai_xlsb
