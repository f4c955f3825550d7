#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "noyau/reprise/xml_par_tranches.hpp"

namespace {

using Genre = DecoupeurXml::Genre;

struct Vu {
  Genre genre;
  std::string nom;
  std::string texte;
  friend bool operator==(const Vu&, const Vu&) = default;
};

// Every event, read from a source giving `bloc` bytes at a time (cuts anywhere).
std::vector<Vu> evenements(const std::string& xml, std::size_t bloc = 3, uint64_t max = 1u << 20,
                           std::size_t max_element = DecoupeurXml::TAILLE_ELEMENT_MAX) {
  SourceOctets base = source_texte(xml);
  SourceOctets par_blocs = [base, bloc](char* t, std::size_t n) { return base(t, std::min(n, bloc)); };
  DecoupeurXml d(source_utf8(par_blocs, max), max, {"row"}, max_element);
  std::vector<Vu> v;
  for (;;) {
    const auto e = d.suivant();
    v.push_back({e.genre, std::string(e.nom), std::string(e.texte)});
    if (e.genre == Genre::Fini || e.genre == Genre::Erreur) return v;
  }
}

TEST(DecoupeurXml, ElementsCapturesEntiersEtBalisesAutour) {
  const std::string ligne1 = "<row r=\"1\"><c a='>'><v>1</v></c><!-- </row> --><![CDATA[</row>]]></row>";
  const std::string ligne2 = "<x:row/>";
  const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY e \"<row>\">]><w><sheetData>" + ligne1 +
                          "text<?pi </row>?>" + ligne2 + "<row><row>imbriquée</row></row></sheetData><e/></w>";
  const std::vector<Vu> attendu = {
      {Genre::Debut, "w", "<w>"},
      {Genre::Debut, "sheetData", "<sheetData>"},
      {Genre::Capture, "row", ligne1},
      {Genre::Capture, "x:row", ligne2},
      {Genre::Capture, "row", "<row><row>imbriquée</row></row>"},
      {Genre::Fin, "sheetData", "</sheetData>"},
      {Genre::Vide, "e", "<e/>"},
      {Genre::Fin, "w", "</w>"},
      {Genre::Fini, "", ""},
  };
  for (const std::size_t bloc : {1u, 3u, 7u, 65536u}) EXPECT_EQ(evenements(xml, bloc), attendu) << bloc;
}

TEST(DecoupeurXml, TexteCoupeOuTropLong) {
  EXPECT_EQ(evenements("<w><row>jamais fermée").back().genre, Genre::Erreur);
  EXPECT_EQ(evenements("<w a=\"sans fin>").back().genre, Genre::Erreur);
  EXPECT_EQ(evenements("<w><!-- sans fin").back().genre, Genre::Erreur);
  // The bound counts the bytes read, whatever the part declares.
  const std::string long_xml = "<w>" + std::string(5000, ' ') + "</w>";
  EXPECT_EQ(evenements(long_xml, 1000, 4000).back().genre, Genre::Erreur);
  EXPECT_EQ(evenements(long_xml, 1000, 6000).back().genre, Genre::Fini);
  // One element larger than the bound on an element (a row of every column of a sheet).
  const std::string enorme = "<w><row>" + std::string(3000, 'x') + "<a/></row></w>";
  EXPECT_EQ(evenements(enorme, 1000, 1u << 20, 2000).back().genre, Genre::Erreur);
  EXPECT_EQ(evenements(enorme, 1000, 1u << 20, 4000).back().genre, Genre::Fini);
  // A source that fails.
  DecoupeurXml d([](char*, std::size_t) -> std::optional<std::size_t> { return std::nullopt; }, 100, {});
  EXPECT_EQ(d.suivant().genre, Genre::Erreur);
}

TEST(DecoupeurXml, CodagesConvertisEnUtf8) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><w><row>caf\xE9</row></w>";
  EXPECT_EQ(evenements(xml)[1].texte, "<row>café</row>");
  // UTF-16 with and without a byte-order mark, little- and big-endian.
  const std::u16string t = u"<w><row>😀é</row></w>";
  for (const bool marque : {true, false}) {
    for (const bool grand : {false, true}) {
      std::string o;
      if (marque) o += grand ? "\xFE\xFF" : "\xFF\xFE";
      for (const char16_t c : t) {
        const char bas = static_cast<char>(c & 0xFF), haut = static_cast<char>(c >> 8);
        o += grand ? std::string{haut, bas} : std::string{bas, haut};
      }
      const auto v = evenements(o);
      ASSERT_GE(v.size(), 2u);
      EXPECT_EQ(v[1].texte, "<row>😀é</row>") << marque << grand;
    }
  }
}

TEST(DecoupeurXml, TranchesEtBalisesAnalysees) {
  pugi::xml_document doc;
  std::string tranche = "<row r=\"1\"/><row r=\"2\"><c>&amp;</c></row>";
  ASSERT_TRUE(analyser_tranche(doc, tranche));
  EXPECT_STREQ(doc.first_child().next_sibling().child("c").text().get(), "&");
  std::string vide;
  EXPECT_TRUE(analyser_tranche(doc, vide));
  std::string tampon;
  ASSERT_TRUE(analyser_balise(doc, "<table:table table:name=\"A &amp; B\" table:style-name=\"ta1\">", tampon));
  EXPECT_STREQ(doc.first_child().attribute("table:name").value(), "A & B");
}

}  // namespace
