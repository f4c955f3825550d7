#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "noyau/reprise/xml_par_tranches.hpp"

namespace test_xml_par_tranches {

using Genre = DecoupeurXml::Genre;

struct Vu {
  Genre genre;
  std::string nom;
  std::string texte;
  friend bool operator==(const Vu&, const Vu&) = default;
};

// Every event, read from a source giving `bloc` bytes at a time (cuts anywhere), the same
// whether the trees of the captured elements are built on the way or not. `arbres` gets the
// captured elements whose tree was built.
std::vector<Vu> evenements(const std::string& xml, std::size_t bloc = 3, uint64_t max = 1u << 20,
                           std::size_t max_element = DecoupeurXml::TAILLE_ELEMENT_MAX,
                           std::vector<std::string>* arbres = nullptr) {
  std::vector<Vu> par_mode[2];
  for (const bool construire : {false, true}) {
    SourceOctets base = source_texte(xml);
    SourceOctets par_blocs = [base, bloc](char* t, std::size_t n) { return base(t, std::min(n, bloc)); };
    DecoupeurXml d(source_utf8(par_blocs, max), max, {"row"}, max_element);
    ArbreElement arbre;
    if (construire) d.construire_arbres(arbre);
    std::vector<Vu>& v = par_mode[construire];
    for (;;) {
      const auto e = d.suivant();
      v.push_back({e.genre, std::string(e.nom), std::string(e.texte)});
      if (e.arbre) {
        EXPECT_EQ(arbre.racine().nom(), e.nom);
        if (arbres) arbres->emplace_back(e.texte);
      }
      if (e.genre == Genre::Fini || e.genre == Genre::Erreur) break;
    }
  }
  EXPECT_EQ(par_mode[0], par_mode[1]) << xml.substr(0, 200);
  return par_mode[1];
}

TEST(DecoupeurXml, ElementsCapturesEntiersEtBalisesAutour) {
  const std::string ligne1 = "<row r=\"1\"><c a='>'><v>1</v></c><!-- </row> --><![CDATA[</row>]]></row>";
  const std::string ligne2 = "<x:row/>";
  const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY e \"<row>\">]><w><sheetData>" + ligne1 +
                          "text<?pi </row>?>" + ligne2 + "<row><row>imbriquée</row></row><row><rows/><row2>x</row2></row></sheetData><e/></w>";
  const std::vector<Vu> attendu = {
      {Genre::Debut, "w", "<w>"},
      {Genre::Debut, "sheetData", "<sheetData>"},
      {Genre::Capture, "row", ligne1},
      {Genre::Capture, "x:row", ligne2},
      {Genre::Capture, "row", "<row><row>imbriquée</row></row>"},
      {Genre::Capture, "row", "<row><rows/><row2>x</row2></row>"},
      {Genre::Fin, "sheetData", "</sheetData>"},
      {Genre::Vide, "e", "<e/>"},
      {Genre::Fin, "w", "</w>"},
      {Genre::Fini, "", ""},
  };
  for (const std::size_t bloc : {1u, 3u, 7u, 65536u}) {
    std::vector<std::string> arbres;
    EXPECT_EQ(evenements(xml, bloc, 1u << 20, DecoupeurXml::TAILLE_ELEMENT_MAX, &arbres), attendu) << bloc;
    // The plain rows, not the one holding a comment and character data.
    EXPECT_EQ(arbres, (std::vector<std::string>{ligne2, "<row><row>imbriquée</row></row>",
                                                "<row><rows/><row2>x</row2></row>"}))
        << bloc;
  }
  // A row far longer than what is read at a time, among short ones.
  std::string longue = "<row>";
  for (int i = 0; i < 20000; ++i) longue += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i) + "</v></c>";
  longue += "</row>";
  const std::vector<Vu> attendu_long = {{Genre::Debut, "w", "<w>"},
                                        {Genre::Capture, "row", "<row/>"},
                                        {Genre::Capture, "row", longue},
                                        {Genre::Capture, "row", "<row>1</row>"},
                                        {Genre::Fin, "w", "</w>"},
                                        {Genre::Fini, "", ""}};
  for (const std::size_t bloc : {1000u, 65536u}) {
    std::vector<std::string> arbres;
    EXPECT_EQ(evenements("<w><row/>" + longue + "<row>1</row></w>", bloc, 1u << 30, DecoupeurXml::TAILLE_ELEMENT_MAX,
                         &arbres),
              attendu_long);
    EXPECT_EQ(arbres.size(), 3u);
  }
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

// What a reader sees of a node, the same for both trees: names, the attributes asked for,
// the text, the child elements in order.
template <class Noeud>
std::string vu_par_un_lecteur(const Noeud& n) {
  std::string s = "<" + std::string(n.nom()) + "|" + std::string(n.nom_local());
  for (const char* a : {"r", "s", "t", "a", "x:r", "b"}) s += " " + std::string(a) + "=" + std::string(n.attribut(a));
  s += ">[" + std::string(n.texte()) + "]";
  for (Noeud e = n.premier_enfant(); e; e = e.suivant()) s += vu_par_un_lecteur(e);
  return s + "</>";
}

// The tree of `ArbreElement` when it builds one, else nothing; the test fails when pugixml
// refuses what it builds or sees another tree.
std::optional<std::string> comparer_a_pugixml(const std::string& element) {
  ArbreElement arbre;
  if (!arbre.analyser(element)) return std::nullopt;
  const std::string vu = vu_par_un_lecteur(arbre.racine());
  std::string copie = element;
  pugi::xml_document doc;
  EXPECT_TRUE(analyser_tranche(doc, copie, pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata)) << element;
  std::size_t racines = 0;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) racines += n.type() == pugi::node_element;
  EXPECT_EQ(racines, 1u) << element;
  EXPECT_EQ(vu_par_un_lecteur(NoeudPugi(doc.first_child())), vu) << element;
  return vu;
}

TEST(ArbreElement, LeMemeArbreQuePugixml) {
  const std::string elements[] = {
      "<row r=\"2\" spans=\"1:3\"><c r=\"A2\" t=\"inlineStr\"><is><t>Éric</t></is></c><c r=\"B2\" s=\"1\"><v>4.5</v></c></row>",
      "<x:row x:r=\"1\" r='3'><x:c r=\"A3\"><x:v>1</x:v></x:c></x:row>",
      "<row/>",
      "<row r=\"1\" />",
      // The five entities; another "&" left as it is; line ends; blanks in attributes.
      "<c a=\"&lt;&gt;&amp;&quot;&apos;&amp\" b='x\ty\r\nz\rw'><v>a &amp;&amp b&lt;c\r\nd\re&gt;</v></c>",
      // Blanks: text when alone, dropped between elements, kept around other text.
      "<is><t> </t><t>\r\n</t><t>  a  </t><r> <t>b</t> </r><t/></is>",
      "<is>\n <t>x</t>\n</is>",
      // The text of an element is its first run; quotes of the other kind inside a value.
      "<v a='\"' b=\"'\">un<x/>deux<y/>trois</v>",
      "<v><x/>après</v>",
      "<v><x/> <y/>fin</v>",
      // The first of two attributes of one name; blanks around "=" and before the end.
      "<c r = \"A1\" r=\"B1\"\t s\n=\n'2' ><v >1</v ></c >",
      "<row><row><row/></row></row>",
      "<c r=\"A1\">\xC3\xA9\xFF</c>",
  };
  for (const auto& e : elements) EXPECT_TRUE(comparer_a_pugixml(e)) << e;
}

TEST(ArbreElement, LaisseAPugixmlCeQuIlNeConnaitPas) {
  const std::string elements[] = {
      "<row><!-- note --><c/></row>",
      "<row><c><v><![CDATA[1]]></v></c></row>",
      "<row><?pi x?></row>",
      "<row><v>&#10;</v></row>",
      "<row a=\"&#x41;\"/>",
      std::string("<row><v>a\0b</v></row>", 22),
      "<row><caf\xC3\xA9/></row>",
      "<row a=\"<\"/>",
      "<row></rows>",
      "<row><c></row>",
      "<row>",
      "<row/>texte",
      "<row/><row/>",
      "<row a=\"1\"b=\"2\"/>",
      "<row a=1/>",
      "<row a/>",
      "<row a=\"1/>",
      "<row/ >",
      "< row/>",
      "<row></ row>",
      "texte<row/>",
      "",
  };
  ArbreElement arbre;
  for (const auto& e : elements) EXPECT_FALSE(arbre.analyser(e)) << e;
}

TEST(ArbreElement, VariantesAuHasardCommePugixml) {
  // Rows damaged at random, a character at a time, from the characters that matter to the
  // markup: whatever the tree builder accepts, pugixml reads the same.
  const std::string base =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t xml:space=\"preserve\"> a&amp;b </t></r></is></c>"
      "<c r='B1' s=\"2\"><f>SUM(A1)</f><v>3</v></c><c t=\"s\"><v>0</v></c></row>";
  const std::string alphabet = "<>/=\"' \t\r\n&;#x:ra1\0!?";
  std::mt19937 hasard(12345);
  int acceptes = 0;
  for (int essai = 0; essai < 20000; ++essai) {
    std::string e = base;
    const int changements = 1 + static_cast<int>(hasard() % 3);
    for (int k = 0; k < changements; ++k) {
      const std::size_t pos = hasard() % (e.size() + 1);
      const char c = alphabet[hasard() % alphabet.size()];
      switch (hasard() % 3) {
        case 0:
          e.insert(e.begin() + static_cast<std::ptrdiff_t>(pos), c);
          break;
        case 1:
          if (pos < e.size()) e.erase(pos, 1);
          break;
        default:
          if (pos < e.size()) e[pos] = c;
      }
    }
    acceptes += comparer_a_pugixml(e).has_value();
  }
  // Enough of them are accepted for the comparison to mean something.
  EXPECT_GT(acceptes, 2000);
}

}  // namespace test_xml_par_tranches
