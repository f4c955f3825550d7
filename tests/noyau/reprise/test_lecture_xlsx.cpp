// The Office Open XML workbook, from packages written part by part.
#include <gtest/gtest.h>

#include <chrono>

#include "noyau/reprise/lecture_commune.hpp"
#include "noyau/reprise/lecture_formats.hpp"
#include "tests/noyau/reprise/ecrivain_zip.hpp"
#include "tests/noyau/reprise/outils_classeur.hpp"

namespace test_lecture_xlsx {

using essai_classeur::date;
using essai_classeur::texte;
using essai_classeur::valeur;
using essai_zip::classeur_xlsx;
using essai_zip::feuille_xml;

// A cell's s attribute indexes cellXfs from 0: 1 is a date, 2 a duration, 3 the redefined id 14, 4
// and 5 the built-in ids 22 and 46. The xf under cellStyleXfs must not be counted: it would shift
// each index by one, and s="1" would fall on the general format.
constexpr const char* STYLES =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/><numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/>"
    "<numFmt numFmtId=\"14\" formatCode=\"0.00\"/></numFmts>"
    "<cellStyleXfs><xf numFmtId=\"164\"/></cellStyleXfs>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/>"
    "<xf numFmtId=\"22\"/><xf numFmtId=\"46\"/></cellXfs></styleSheet>";

// Shared strings are found by position: 0 is plain, 1 made of runs with a phonetic reading, 2
// escaped, 3 a single space. In the third, _x000D_ and _x000A_ become a carriage return and a line
// feed, and _x005F_ an underscore. The x0041_ after it is then plain text: decoding a second time
// would wrongly turn it into "A".
constexpr const char* CHAINES =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<si><t>simple</t></si>"
    "<si><r><rPr><b/></rPr><t>Gras</t></r><r><t xml:space=\"preserve\"> et normal</t></r>"
    "<rPh sb=\"0\" eb=\"1\"><t>phonétique</t></rPh><phoneticPr fontId=\"1\"/></si>"
    "<si><t>a_x000D__x000A_b_x005F_x0041_</t></si>"
    "<si><t xml:space=\"preserve\"> </t></si>"
    "</sst>";

Resultat<Classeur> lire(const std::vector<uint8_t>& o, const LimitesLecture& limites = {}) {
  return lire_xlsx(o, limites);
}

TEST(LectureXlsx, ToutesLesSortesDeCellules) {
  // Row 1 reads shared strings, row 2 inline and formula texts, row 3 the other types, row 4
  // formats, and row 5 numbers and cells without a value. In row 2, D2 has an empty v and gives an
  // empty text, while E2 has no v and gives an empty cell: the two must stay distinct. CHAINES has
  // four strings, so index 99 finds none.
  const auto o = classeur_xlsx(
      {{"F", "",
        feuille_xml("<row r=\"1\">"
                    "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
                    "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>99</v></c></row>"
                    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>en ligne</t></is></c>"
                    "<c r=\"B2\" t=\"inlineStr\"><is><r><t>ri</t></r><r><t>che</t></r><rPh><t>x</t></rPh></is></c>"
                    "<c r=\"C2\" t=\"str\"><f>A1</f><v>calculé_x0021_</v></c><c r=\"D2\" t=\"str\"><f>\"\"</f><v></v></c>"
                    "<c r=\"E2\" t=\"str\"><f>A1</f></c></row>"
                    "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c><c r=\"B3\" t=\"b\"><v>0</v></c>"
                    "<c r=\"C3\" t=\"b\"><v>2</v></c><c r=\"D3\" t=\"e\"><v>#DIV/0!</v></c>"
                    "<c r=\"E3\" t=\"d\"><v>2024-03-15T14:30:00</v></c><c r=\"F3\" t=\"zz\"><v>1</v></c></row>"
                    "<row r=\"4\"><c r=\"A4\"><v>42</v></c><c r=\"B4\" s=\"1\"><v>45366.5</v></c>"
                    "<c r=\"C4\" s=\"2\"><v>1.5</v></c><c r=\"D4\" s=\"3\"><v>45366</v></c>"
                    "<c r=\"E4\" s=\"4\"><v>0.25</v></c><c r=\"F4\" s=\"5\"><v>2.5</v></c>"
                    "<c r=\"G4\" s=\"99\"><v>45366</v></c></row>"
                    "<row r=\"5\"><c r=\"A5\"><f>1+1</f></c><c r=\"B5\" s=\"1\"/><c r=\"C5\"><v>1,5</v></c>"
                    "<c r=\"D5\" t=\"n\"><v> -1E3 </v></c></row>")}},
      STYLES, CHAINES);
  const auto r = lire(o);
  ASSERT_TRUE(r) << r.erreur();
  const FeuilleClasseur& f = r->feuilles.at(0);
  struct Cas {
    uint32_t ligne, colonne;
    ValeurCellule attendu;
  };
  // Rows count from 1 and columns from 0, so E3 is {3, 4}. A boolean is only 0 or 1, so the 2 in
  // C3 gives an empty cell, as does the unknown type "zz" in F3. The ISO date in E3 stays a text.
  // In row 5, the comma of "1,5" is not accepted, while the blanks around -1E3 are.
  const Cas cas[] = {
      {1, 0, texte("simple")},
      {1, 1, texte("Gras et normal")},  // runs joined, the phonetic run left out
      {1, 2, texte("a\r\nb_x0041_")},
      {1, 3, texte(" ")},
      {1, 4, CelluleVide{}},  // no such shared string
      {2, 0, texte("en ligne")},
      {2, 1, texte("riche")},
      {2, 2, texte("calculé!")},
      {2, 3, texte("")},
      {2, 4, CelluleVide{}},  // a formula without a cached result
      {3, 0, true},
      {3, 1, false},
      {3, 2, CelluleVide{}},
      {3, 3, CelluleVide{}},  // an error value
      {3, 4, texte("2024-03-15T14:30:00")},
      {3, 5, CelluleVide{}},
      {4, 0, 42.0},
      {4, 1, date(2024, 3, 15)},
      {4, 2, 1.5},      // a duration format
      {4, 3, 45366.0},  // built-in id 14 redefined as a number format
      {4, 4, 0.25},     // a date-time format, serial below 1
      {4, 5, 2.5},      // built-in id 46, elapsed time
      {4, 6, 45366.0},  // no such cell format
      {5, 0, CelluleVide{}},
      {5, 1, CelluleVide{}},
      {5, 2, CelluleVide{}},  // not a number
      {5, 3, -1000.0},
  };
  for (const auto& c : cas) EXPECT_EQ(valeur(f, c.ligne, c.colonne), c.attendu) << c.ligne << "," << c.colonne;
}

TEST(LectureXlsx, LignesEtCellulesSansReference) {
  // Without a usable number, a row follows the previous one and a cell the previous column. The
  // third row is thus row 6, after row 5, and the fourth, numbered "x", row 7. The cell placed at
  // Z9 moves the column on to 26 for the next cell but leaves the current row at 6.
  const auto o = classeur_xlsx(
      {{"F", "",
        feuille_xml("<row><c t=\"inlineStr\"><is><t>A1</t></is></c><c><v>2</v></c></row>"
                    "<row r=\"5\"><c r=\"C5\"><v>3</v></c><c><v>4</v></c></row>"
                    "<row><c><v>5</v></c><c r=\"Z9\"><v>6</v></c><c><v>7</v></c></row>"
                    "<row r=\"x\"><c r=\"??\"><v>8</v></c></row>")}});
  const auto r = lire(o);
  ASSERT_TRUE(r);
  const FeuilleClasseur& f = r->feuilles.at(0);
  EXPECT_EQ(valeur(f, 1, 0), texte("A1"));
  EXPECT_EQ(valeur(f, 1, 1), ValeurCellule(2.0));
  EXPECT_EQ(valeur(f, 5, 2), ValeurCellule(3.0));
  EXPECT_EQ(valeur(f, 5, 3), ValeurCellule(4.0));
  EXPECT_EQ(valeur(f, 6, 0), ValeurCellule(5.0));
  EXPECT_EQ(valeur(f, 9, 25), ValeurCellule(6.0));  // a reference wins over the row
  EXPECT_EQ(valeur(f, 6, 26), ValeurCellule(7.0));  // the next column, on the row's row
  EXPECT_EQ(valeur(f, 7, 0), ValeurCellule(8.0));   // damaged references count as absent
}

TEST(LectureXlsx, LignesEtTextesPartagesLusDansLeurOrdreQuelQueSoitLeurBalisage) {
  // Plain rows and strings alternate with others holding a comment, a character data
  // section or a character reference; rows without a number follow one another.
  const std::string chaines = "<sst><si><t>zéro</t></si><si><t><![CDATA[un]]></t></si><si><t>deux</t></si>"
                              "<si><!-- c --><t>trois&#33;</t></si><si><t>quatre</t></si></sst>";
  // No row has a number, so each place below depends on the rows being counted in file order, 1 to
  // 6. Likewise a shared string skipped or taken out of turn would shift the later indexes:
  // "quatre" is only right at index 4 if the two strings with special markup before it were
  // counted.
  const auto o = classeur_xlsx(
      {{"F", "",
        feuille_xml("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>"
                    "<row><!-- note --><c t=\"s\"><v>2</v></c></row>"
                    "<row><c><v>3</v></c></row>"
                    "<row><c t=\"inlineStr\"><is><t>&#52;</t></is></c><c t=\"s\"><v>3</v></c></row>"
                    "<row><c><v><![CDATA[5]]></v></c></row>"
                    "<row><c t=\"s\"><v>4</v></c></row>")}},
      {}, chaines);
  const auto r = lire(o);
  ASSERT_TRUE(r) << r.erreur();
  const FeuilleClasseur& f = r->feuilles.at(0);
  EXPECT_EQ(valeur(f, 1, 0), texte("zéro"));
  EXPECT_EQ(valeur(f, 1, 1), texte("un"));
  EXPECT_EQ(valeur(f, 2, 0), texte("deux"));
  EXPECT_EQ(valeur(f, 3, 0), ValeurCellule(3.0));
  // The character reference &#52; is the digit 4, kept as a text because the cell is an inline
  // string; the 5 of the next row, in a character data section, is a number.
  EXPECT_EQ(valeur(f, 4, 0), texte("4"));
  EXPECT_EQ(valeur(f, 4, 1), texte("trois!"));
  EXPECT_EQ(valeur(f, 5, 0), ValeurCellule(5.0));
  EXPECT_EQ(valeur(f, 6, 0), texte("quatre"));
  // A damaged row among plain ones refuses the sheet, wherever it stands.
  const auto abimee = classeur_xlsx(
      {{"F", "", feuille_xml("<row><c><v>1</v></c></row><row><!-- --><c></row><row><c><v>2</v></c></row>")}});
  // The comment is well formed, but the c element after it is never closed. The workbook still
  // reads; the sheet is not kept with its two good rows.
  const auto r2 = lire(abimee);
  ASSERT_TRUE(r2);
  EXPECT_TRUE(r2->feuilles.empty());
  EXPECT_EQ(r2->feuilles_illisibles, std::vector<std::string>{"F"});
}

TEST(LectureXlsx, ReferencesLuesOuTenuesPourAbsentes) {
  // A reference that is not one (too many letters or digits, row 0, anything after it)
  // counts as absent: the cell follows the one before.
  const auto o = classeur_xlsx(
      {{"F", "",
        feuille_xml("<row r=\"3\"><c r=\"b3\"><v>1</v></c><c r=\"ABCDEFGH3\"><v>2</v></c><c r=\"A0\"><v>3</v></c>"
                    "<c r=\"D1234567890123\"><v>4</v></c><c r=\"A3 \"><v>5</v></c><c r=\"-A3\"><v>6</v></c>"
                    "<c r=\"aB3\"><v>7</v></c><c r=\"K000000000012\"><v>8</v></c></row>")}});
  const auto r = lire(o);
  ASSERT_TRUE(r) << r.erreur();
  const FeuilleClasseur& f = r->feuilles.at(0);
  // The values 1 to 6 equal the columns expected. Only b3 is a real reference, in lower case, and
  // sets column 1; the five that follow are rejected for eight letters, row 0, thirteen digits, a
  // trailing blank and a leading sign, and so take columns 2 to 6.
  for (uint32_t colonne = 1; colonne <= 6; ++colonne)
    EXPECT_EQ(valeur(f, 3, colonne), ValeurCellule(static_cast<double>(colonne))) << colonne;
  // Letters count in base 26 from A = 1, in either case: AB is 1 x 26 + 2 = 28, hence column 27
  // from 0.
  EXPECT_EQ(valeur(f, 3, 27), ValeurCellule(7.0));
  EXPECT_EQ(valeur(f, 12, 10), ValeurCellule(8.0));  // twelve digits at most
}

TEST(LectureXlsx, EtatsSysteme1904EtFeuilleManquante) {
  // The second field is the state attribute: "hidden" and "veryHidden" both hide the sheet. The
  // last sheet is broken XML, and the final argument turns on the 1904 system, where serial 1 is 2
  // January.
  auto o = classeur_xlsx({{"Visible", "", feuille_xml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row>")},
                          {"Masquée", "hidden", feuille_xml("")},
                          {"Très", "veryHidden", feuille_xml("")},
                          {"Autre", "visible", "<worksheet><pas fermé"}},
                         STYLES, {}, true);
  const auto r = lire(o);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->feuilles.size(), 3u);
  EXPECT_EQ(valeur(r->feuilles[0], 1, 0), date(1904, 1, 2));
  EXPECT_TRUE(r->feuilles[0].visible);
  EXPECT_FALSE(r->feuilles[1].visible);
  EXPECT_FALSE(r->feuilles[2].visible);
  // The broken sheet is named here and absent from the three above, rather than failing the
  // workbook.
  EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"Autre"});
}

TEST(LectureXlsx, PrefixesEtCiblesDesRelations) {
  // Every element with a namespace prefix, the workbook in a folder reached by an absolute
  // target, the sheet by a relative one climbing out of it.
  using essai_zip::Entree;
  // The main namespace has a prefix and no default is declared, so elements must be recognised by
  // more than their bare written name.
  const std::string ns = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  // The leading slash starts from the root of the package. The sheet's target starts from the
  // workbook's folder: from dossier/, ".." climbs to the root, "." is dropped and %20 becomes a
  // space, which gives "feuilles/f 1.xml". The workbook's relationships are looked for in the
  // _rels folder beside it.
  const auto o = essai_zip::archive({
      Entree("_rels/.rels", essai_zip::relations({{"rId1", "officeDocument", "/dossier/classeur.xml"}})),
      Entree("dossier/classeur.xml", "<x:workbook " + ns + "><x:sheets><x:sheet name=\"P\" sheetId=\"1\" r:id=\"rId7\"/>"
                                     "</x:sheets></x:workbook>"),
      Entree("dossier/_rels/classeur.xml.rels",
             essai_zip::relations({{"rId7", "worksheet", "../feuilles/./f%201.xml"}})),
      Entree("feuilles/f 1.xml", "<x:worksheet " + ns + "><x:sheetData><x:row r=\"2\"><x:c r=\"B2\" t=\"inlineStr\">"
                                 "<x:is><x:t>préfixé</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>"),
  });
  const auto r = lire(o);
  ASSERT_TRUE(r) << r.erreur();
  ASSERT_EQ(r->feuilles.size(), 1u);
  EXPECT_EQ(valeur(r->feuilles[0], 2, 1), texte("préfixé"));
}

TEST(LectureXlsx, CeQuiNEstPasUnClasseurXml) {
  using essai_zip::Entree;
  // No bytes at all, then a readable archive without the package relationships that lead to a
  // workbook.
  EXPECT_FALSE(lire({}));
  EXPECT_FALSE(lire(essai_zip::archive({Entree("a.txt", "rien")})));
  // A binary workbook part: for the other reader.
  EXPECT_FALSE(lire(essai_zip::archive({Entree("_rels/.rels", essai_zip::relations({{"r", "officeDocument", "xl/workbook.bin"}})),
                                        Entree("xl/workbook.bin", "\x83\x01\x00")})));
  // Damaged shared strings fail the whole workbook, as the sheets depend on them.
  EXPECT_FALSE(lire(classeur_xlsx({{"F", "", feuille_xml("")}}, {}, "<sst><si>")));
}

TEST(LectureXlsx, TextesInvalidesRemplaces) {
  // 0xFF is never valid in UTF-8, and 0xC3 opens a two-byte sequence that "b" cannot complete. The
  // literal is split after \xC3, as the hexadecimal escape would otherwise take in the b.
  const auto o = classeur_xlsx({{"F\xFF", "", feuille_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\xC3"
                                                          "b&#xD800;</t></is></c></row>")}});
  const auto r = lire(o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->feuilles.at(0).nom, "F\xEF\xBF\xBD");
  const auto& v = valeur(r->feuilles[0], 1, 0);
  ASSERT_EQ(v.index(), cellule::Texte);
  const std::string& t = std::get<std::string>(v);
  // One byte for "a", three for the replacement character, one for "b": the bad byte is replaced
  // without losing the letter after it.
  EXPECT_EQ(t.substr(0, 5), "a\xEF\xBF\xBD" "b");
  // Whatever a surrogate reference becomes, the text is valid UTF-8.
  std::string copie = t;
  // The repair changes whatever is not valid UTF-8, so an unchanged copy shows that there was
  // nothing left to replace.
  rendre_utf8_valide(copie);
  EXPECT_EQ(copie, t);
}

TEST(LectureXlsx, EntitesDeDeclarationJamaisDeveloppees) {
  // A "billion laughs" document type: nothing is expanded, the reading is immediate.
  std::string dtd = "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">";
  // Each entity is ten times the one before: a is 10 characters, b 100, and j, the ninth made
  // here, 10^10 if expanded.
  for (int i = 1; i < 10; ++i) {
    const std::string n = std::string(1, static_cast<char>('a' + i)), p = std::string(1, static_cast<char>('a' + i - 1));
    dtd += "<!ENTITY " + n + " \"&" + p + ";&" + p + ";&" + p + ";&" + p + ";&" + p + ";&" + p + ";&" + p + ";&" + p +
           ";&" + p + ";&" + p + ";\">";
  }
  dtd += "]>";
  const std::string xml = "<?xml version=\"1.0\"?>" + dtd +
                          "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&j;</t></is></c>"
                          "</row></sheetData></worksheet>";
  const auto debut = std::chrono::steady_clock::now();
  const auto r = lire(classeur_xlsx({{"F", "", xml}}));
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(1));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->feuilles.size(), 1u);
  const auto& v = valeur(r->feuilles[0], 1, 0);
  ASSERT_EQ(v.index(), cellule::Texte);
  // Even a single expansion of a would give ten characters, so fewer than ten shows that no entity
  // was replaced by its content.
  EXPECT_LT(std::get<std::string>(v).size(), 10u);
}

TEST(LectureXlsx, BornesDesFeuillesEtDesEntrees) {
  LimitesLecture limites;
  // Counts the cells of the rectangle between the first and last used ones, empty ones included.
  limites.cellules_feuille = 1000;
  // Values in A1 and XFD1048576: seventeen billion cells asked for; the sheet is refused, the
  // next one read.
  const auto coins = feuille_xml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                 "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>");
  auto r = lire(classeur_xlsx({{"Coins", "", coins}, {"Petite", "", feuille_xml("<row><c><v>1</v></c></row>")}}), limites);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"Coins"});
  EXPECT_EQ(r->feuilles.size(), 1u);
  // Columns and rows past 32 bits.
  r = lire(classeur_xlsx({{"Loin", "", feuille_xml("<row r=\"99999999999\"><c><v>1</v></c></row>")},
                          {"Trop large", "", feuille_xml("<row r=\"1\"><c r=\"ZZZZZZZ1\"><v>1</v></c></row>")},
                          {"Large", "", feuille_xml("<row r=\"1\"><c r=\"ZZZZZZ1\"><v>1</v></c></row>")}}));
  ASSERT_TRUE(r);
  // Row 99999999999 is above 4294967295, and so is the column of seven Zs, 8353082582: both sheets
  // are refused instead of wrapping round to a false place.
  EXPECT_EQ(r->feuilles_illisibles, (std::vector<std::string>{"Loin", "Trop large"}));
  // 26 + 26^2 + ... + 26^6 is 321272406, less 1 to count from 0. This sheet is kept even so far
  // out, since its only cell spans a rectangle of one.
  EXPECT_EQ(r->feuilles.at(0).premiere_colonne, 321272405u);  // ZZZZZZ, still within 32 bits

  // A sheet part larger than the bound once inflated is refused.
  std::string grande;
  // Each row takes at least 32 characters, so 2000 rows make over 64000, well past the 20000
  // allowed below.
  for (int i = 1; i <= 2000; ++i) grande += "<row r=\"" + std::to_string(i) + "\"><c><v>1</v></c></row>";
  // Back to the defaults first: the bound of 1000 cells would also refuse these 2000 rows and hide
  // what is being tested.
  limites = {};
  limites.octets_entree = 20000;
  r = lire(classeur_xlsx({{"Grande", "", feuille_xml(grande)}, {"Petite", "", feuille_xml("<row><c><v>1</v></c></row>")}}),
           limites);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"Grande"});
}

TEST(LectureXlsx, TaillesDeclareesMensongeres) {
  // An entry declaring a few bytes that inflates to a hundred kilobytes (or the reverse) never
  // gets more than the bound, and reads when within it.
  using essai_zip::Entree;
  std::string grande;
  // At least 32 characters a row, so over 96000 in all.
  for (int i = 1; i <= 3000; ++i) grande += "<row r=\"" + std::to_string(i) + "\"><c><v>1</v></c></row>";
  const std::string xml = feuille_xml(grande);
  const std::string wb =
      "<workbook xmlns:r=\"r\"><sheets><sheet name=\"F\" r:id=\"rId1\"/></sheets></workbook>";
  // 10 is under the bound and 0xFFFFFFF0 far over it, while the true content is the same. The
  // small one shows that the size declared is not enough to let a part in: what is really inflated
  // counts.
  for (const uint32_t declaree : {10u, 0xFFFFFFF0u}) {
    // The workbook lies at the root of the package, so its relationships are in _rels/wb.xml.rels
    // and "f.xml" is found at the root too.
    const auto o = essai_zip::archive({Entree("_rels/.rels", essai_zip::relations({{"r", "officeDocument", "wb.xml"}})),
                                       Entree("wb.xml", wb),
                                       Entree("_rels/wb.xml.rels", essai_zip::relations({{"rId1", "worksheet", "f.xml"}})),
                                       Entree("f.xml", xml, true, declaree)});
    LimitesLecture limites;
    limites.octets_entree = 20000;
    const auto r = lire(o, limites);
    // Only the sheet is lost: the workbook and its relationships are small enough to be read under
    // the same bound.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"F"}) << declaree;
  }
}

}  // namespace test_lecture_xlsx
