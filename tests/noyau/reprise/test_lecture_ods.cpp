// The OpenDocument spreadsheet, from content written by hand.
#include <gtest/gtest.h>

#include <chrono>

#include "noyau/reprise/lecture_formats.hpp"
#include "tests/noyau/reprise/ecrivain_zip.hpp"
#include "tests/noyau/reprise/outils_classeur.hpp"

namespace test_lecture_ods {

using essai_classeur::texte;
using essai_classeur::valeur;

// Wraps table markup in the smallest content.xml that the tests need, then zips it. Both arguments
// are pasted in unescaped, so callers pass well-formed XML with their own entities, such as the
// &quot; in the empty formula of TypesDeValeurs.
std::vector<uint8_t> ods(const std::string& tables, const std::string& styles = "") {
  using essai_zip::Entree;
  const std::string contenu =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
      "<office:automatic-styles>" + styles + "</office:automatic-styles>"
      "<office:body><office:spreadsheet>" + tables + "</office:spreadsheet></office:body></office:document-content>";
  // In an OpenDocument package the mimetype entry comes first, so keep this order when adding
  // entries.
  return essai_zip::archive({Entree("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false),
                             Entree("content.xml", contenu)});
}

// The name goes into an attribute as it is, so it must hold no quote or ampersand. An empty style
// leaves the attribute out altogether, which gives a table with no style rather than one with an
// empty style name. The column declaration spans 16384 columns but brings no cell, so by itself it
// must not widen the sheet.
std::string table(const std::string& nom, const std::string& lignes, const std::string& style = "") {
  return "<table:table table:name=\"" + nom + "\"" + (style.empty() ? "" : " table:style-name=\"" + style + "\"") +
         "><table:table-column table:number-columns-repeated=\"16384\"/>" + lignes + "</table:table>";
}

// The argument is paragraph markup, not plain text. No office:string-value is written, so the
// reader has to build the text from the children.
std::string cellule_texte(const std::string& p) {
  return "<table:table-cell office:value-type=\"string\">" + p + "</table:table-cell>";
}

// One row holds thirteen cells, matched by position with the thirteen entries of attendus. A cell
// added to the markup needs its entry at the same place in the array.
TEST(LectureOds, TypesDeValeurs) {
  const std::string l =
      "<table:table-row>"
      "<table:table-cell office:value-type=\"float\" office:value=\"42\"/>"
      "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>"
      "<table:table-cell office:value-type=\"currency\" office:currency=\"EUR\" office:value=\"12.5\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-15T14:30:00\"/>"
      "<table:table-cell office:value-type=\"time\" office:time-value=\"PT36H00M00S\"/>"
      "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
      "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/>"
      "<table:table-cell office:value-type=\"string\" office:string-value=\"attribut\"><text:p>affiché</text:p>"
      "</table:table-cell>"
      "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\" "
      "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>"
      "<table:table-cell><text:p>sans type</text:p></table:table-cell>"
      "<table:table-cell table:formula=\"of:=&quot;&quot;\"><text:p/></table:table-cell>"
      "<table:table-cell office:value-type=\"float\" office:value=\"abc\"/>"
      "<table:table-cell office:value-type=\"float\" office:value=\"5\">"
      "<office:annotation><text:p>une note</text:p></office:annotation><text:p>5</text:p></table:table-cell>"
      "</table:table-row>";
  const auto r = lire_ods(ods(table("T", l)), {});
  ASSERT_TRUE(r) << r.erreur();
  const FeuilleClasseur& f = r->feuilles.at(0);
  // Dates and durations come back as the text of their attribute, unconverted. The string-value
  // attribute wins over the displayed paragraph, and the calcext error mark wins over the stored
  // 0. An untyped cell takes its paragraph as text, but is empty when that paragraph is empty. A
  // float that does not parse, "abc", is empty too, and the annotation's text does not get into
  // the 5.
  const ValeurCellule attendus[] = {42.0, 0.25, 12.5, texte("2024-03-15T14:30:00"), texte("PT36H00M00S"), true, false,
                                    texte("attribut"), CelluleVide{}, texte("sans type"), CelluleVide{},
                                    CelluleVide{}, 5.0};
  // valeur takes the row counted from one and the column counted from zero, so (1, 0) is the first
  // cell.
  for (uint32_t j = 0; j < std::size(attendus); ++j) EXPECT_EQ(valeur(f, 1, j), attendus[j]) << j;
}

TEST(LectureOds, TexteDesParagraphes) {
  const std::string l =
      "<table:table-row>" +
      cellule_texte("<text:p>ligne 1</text:p><text:p>ligne 2</text:p>") +
      cellule_texte("<text:p><text:s text:c=\"2\"/>a<text:s/>b<text:tab/>c<text:line-break/>d</text:p>") +
      cellule_texte("<text:p>un <text:span text:style-name=\"T1\">deux <text:span>trois</text:span></text:span> "
                    "<text:a xlink:href=\"x\">quatre</text:a></text:p>") +
      cellule_texte("<text:p>  garde  ses blancs </text:p>") +
      cellule_texte("<text:p>x<text:note><text:note-body><text:p>note</text:p></text:note-body></text:note></text:p>") +
      cellule_texte("<text:p/>") +
      "</table:table-row>";
  const auto r = lire_ods(ods(table("T", l)), {});
  ASSERT_TRUE(r);
  const FeuilleClasseur& f = r->feuilles.at(0);
  // Paragraphs of one cell are joined by a line feed, with none after the last.
  EXPECT_EQ(valeur(f, 1, 0), texte("ligne 1\nligne 2"));
  // text:s gives as many spaces as text:c says, two here, and one when the count is absent. Tabs
  // and line breaks become their characters.
  EXPECT_EQ(valeur(f, 1, 1), texte("  a b\tc\nd"));
  // Text is gathered through nested spans and links, and the blank between the closing span and
  // the link must survive.
  EXPECT_EQ(valeur(f, 1, 2), texte("un deux trois quatre"));
  // Blanks written literally are neither trimmed nor collapsed to one.
  EXPECT_EQ(valeur(f, 1, 3), texte("  garde  ses blancs "));
  // The note's body has a paragraph of its own, nested in the cell's, which must not be added to
  // the text.
  EXPECT_EQ(valeur(f, 1, 4), texte("x"));
  // A cell typed as string with an empty paragraph is an empty text, not a CelluleVide as for the
  // untyped formula cell in TypesDeValeurs.
  EXPECT_EQ(valeur(f, 1, 5), texte(""));
}

TEST(LectureOds, RepetitionsEtCellulesCouvertes) {
  const std::string l =
      // Row 1: an empty cell, a value repeated over three columns, a cell covered by a merge.
      "<table:table-row><table:table-cell/>"
      "<table:table-cell table:number-columns-repeated=\"3\" office:value-type=\"float\" office:value=\"7\"/>"
      "<table:table-cell table:number-columns-spanned=\"2\" office:value-type=\"string\"><text:p>fusion</text:p>"
      "</table:table-cell><table:covered-table-cell/>"
      "<table:table-cell office:value-type=\"float\" office:value=\"9\"/>"
      "<table:table-cell table:number-columns-repeated=\"16375\"/></table:table-row>"
      // Rows 2-4: empty; rows 5-6: the same row twice; then empty rows up to the sheet's end.
      "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell table:number-columns-repeated=\"16384\"/>"
      "</table:table-row>"
      "<table:table-row-group><table:table-row table:number-rows-repeated=\"2\">"
      "<table:table-cell office:value-type=\"string\"><text:p>bis</text:p></table:table-cell>"
      "<table:table-cell table:number-columns-repeated=\"16383\"/></table:table-row></table:table-row-group>"
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row>";
  const auto r = lire_ods(ods(table("T", l)), {});
  ASSERT_TRUE(r);
  const FeuilleClasseur& f = r->feuilles.at(0);
  EXPECT_EQ(f.premiere_ligne, 1u);
  EXPECT_EQ(f.premiere_colonne, 0u);
  // 1 + 3 + 2 rows: the three empty ones are kept because values follow them, while the 1048570 at
  // the end add nothing.
  ASSERT_EQ(f.lignes.size(), 6u);
  // One empty cell, three sevens, the merged cell, the covered one and the nine make seven
  // columns. The repeated empty cells after them are dropped.
  EXPECT_EQ(f.lignes[0].size(), 7u);
  EXPECT_EQ(valeur(f, 1, 0), ValeurCellule(CelluleVide{}));
  for (uint32_t j = 1; j <= 3; ++j) EXPECT_EQ(valeur(f, 1, j), ValeurCellule(7.0)) << j;
  EXPECT_EQ(valeur(f, 1, 4), texte("fusion"));
  // The covered cell is empty but still takes its column. If it were skipped, the 9 would land in
  // column 5 instead of 6.
  EXPECT_EQ(valeur(f, 1, 5), ValeurCellule(CelluleVide{}));
  EXPECT_EQ(valeur(f, 1, 6), ValeurCellule(9.0));
  // This row sits inside a table:table-row-group, so the reader has to look for rows within groups
  // as well, and its repeat count must yield two rows.
  EXPECT_EQ(valeur(f, 5, 0), texte("bis"));
  EXPECT_EQ(valeur(f, 6, 0), texte("bis"));
}

// A table is hidden when its style has display="false" and belongs to the family "table". Style
// ta3 has the same property under the family "table-cell", so naming it hides nothing, and a table
// without a style is visible.
TEST(LectureOds, TablesMasqueesParLeurStyle) {
  const std::string styles =
      "<style:style style:name=\"ta1\" style:family=\"table\"><style:table-properties table:display=\"true\"/>"
      "</style:style><style:style style:name=\"ta2\" style:family=\"table\">"
      "<style:table-properties table:display=\"false\"/></style:style>"
      "<style:style style:name=\"ta3\" style:family=\"table-cell\"><style:table-properties table:display=\"false\"/>"
      "</style:style>";
  const auto r = lire_ods(ods(table("Visible", "", "ta1") + table("Masquée", "", "ta2") + table("Sans style", "") +
                              table("Style de cellule", "", "ta3"),
                              styles),
                          {});
  ASSERT_TRUE(r);
  ASSERT_EQ(essai_classeur::noms(*r),
            (std::vector<std::string>{"Visible", "Masquée", "Sans style", "Style de cellule"}));
  EXPECT_TRUE(r->feuilles[0].visible);
  EXPECT_FALSE(r->feuilles[1].visible);
  EXPECT_TRUE(r->feuilles[2].visible);
  EXPECT_TRUE(r->feuilles[3].visible);
  // A hidden table without rows is still listed as a sheet, with no lines.
  EXPECT_TRUE(r->feuilles[1].lignes.empty());
}

TEST(LectureOds, RepetitionsBorneesAvantDEtreMultipliees) {
  LimitesLecture limites;
  limites.cellules_feuille = 100'000;
  // A value over every column of every row: seventeen billion cells, refused at once.
  const std::string plein =
      "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
      "table:number-columns-repeated=\"16384\" office:value-type=\"float\" office:value=\"1\"/></table:table-row>";
  // Counts past 64 bits, and repeats that would overflow a product.
  const std::string enorme =
      "<table:table-row table:number-rows-repeated=\"99999999999999999999999\"><table:table-cell "
      "table:number-columns-repeated=\"18446744073709551615\"/><table:table-cell office:value-type=\"float\" "
      "office:value=\"1\"/></table:table-row>";
  // The clock is part of the test: a reader that expanded the repeats before checking the bound
  // could give the same result, only far too late.
  const auto debut = std::chrono::steady_clock::now();
  const auto r = lire_ods(ods(table("Pleine", plein) + table("Enorme", enorme) +
                              table("Petite", "<table:table-row><table:table-cell office:value-type=\"float\" "
                                              "office:value=\"1\"/></table:table-row>")),
                          limites);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(1));
  ASSERT_TRUE(r);
  // The bound refuses a sheet, not the workbook: the two oversized tables are listed by name and
  // the small one after them is still read.
  EXPECT_EQ(r->feuilles_illisibles, (std::vector<std::string>{"Pleine", "Enorme"}));
  EXPECT_EQ(essai_classeur::noms(*r), std::vector<std::string>{"Petite"});

  // A long text over every column: its copies count against the bound on texts as they are
  // made, not after sixteen thousand of them.
  limites = {};
  // The bound is 1048576 bytes and each copy takes 100000, so ten copies fit and the eleventh
  // passes it. All 16384 would need about 1.6 GB.
  limites.octets_textes = 1u << 20;
  const std::string texte_repete = "<table:table-row><table:table-cell table:number-columns-repeated=\"16384\" "
                                   "office:value-type=\"string\"><text:p>" + std::string(100'000, 'x') +
                                   "</text:p></table:table-cell></table:table-row>";
  const auto t = lire_ods(ods(table("Textes", texte_repete)), limites);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->feuilles_illisibles, std::vector<std::string>{"Textes"});
}

TEST(LectureOds, EspacesEtImbricationBornes) {
  // A space count of four billion, and spans nested a hundred thousand deep.
  std::string profond;
  // Opening and closing tags are added in separate loops so that "fond" sits at the innermost
  // level. A reader recursing once per element could exhaust the stack here.
  for (int i = 0; i < 100'000; ++i) profond += "<text:span>";
  profond += "fond";
  for (int i = 0; i < 100'000; ++i) profond += "</text:span>";
  const std::string l = "<table:table-row>" + cellule_texte("<text:p><text:s text:c=\"4000000000\"/></text:p>") +
                        cellule_texte("<text:p>" + profond + "</text:p>") + "</table:table-row>";
  const auto r = lire_ods(ods(table("T", l)), {});
  ASSERT_TRUE(r);
  const auto& v = valeur(r->feuilles.at(0), 1, 0);
  // The kind is asserted first because std::get throws when the variant holds another type.
  ASSERT_EQ(v.index(), cellule::Texte);
  // Only an upper limit is checked: the exact number of spaces kept is left to the reader, as long
  // as it stays within 1 MiB.
  EXPECT_LE(std::get<std::string>(v).size(), 1u << 20);
  // Depth alone does not make the text unreadable: the innermost word comes back whole.
  EXPECT_EQ(valeur(r->feuilles[0], 1, 1), texte("fond"));
}

TEST(LectureOds, CeQuiNEstPasUnTableur) {
  using essai_zip::Entree;
  // The content is OpenDocument, but its body holds office:text, a text document, where a
  // spreadsheet is expected.
  EXPECT_FALSE(lire_ods(essai_zip::archive({Entree("content.xml", "<office:document-content><office:body>"
                                                                  "<office:text/></office:body></office:document-content>")}),
                        {}));
  // An archive that opens but has no content.xml is refused as well.
  EXPECT_FALSE(lire_ods(essai_zip::archive({Entree("mimetype", "x")}), {}));
  // A spreadsheet without tables opens, with no sheet: the whole reading then fails.
  const auto r = lire_ods(ods(""), {});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->feuilles.empty());
  EXPECT_FALSE(lire_classeur_octets("vide.ods", ods("")));
}

}  // namespace test_lecture_ods
