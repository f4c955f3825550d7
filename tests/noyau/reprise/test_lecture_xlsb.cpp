// The binary workbook, written by the tests' writer (LibreOffice opens its files).
#include <gtest/gtest.h>

#include "noyau/reprise/lecture_formats.hpp"
#include "tests/noyau/reprise/ecrivain_xlsb.hpp"
#include "tests/noyau/reprise/outils_classeur.hpp"

namespace test_lecture_xlsb {

using essai_classeur::date;
using essai_classeur::texte;
using essai_classeur::valeur;
using essai_xlsb::Genre;

// Sets only the place and the kind; the caller fills the field that this kind reads (nombre, rk,
// texte, indice, booleen) and xf where a format matters. Rows and columns count from 0 here, while
// valeur takes rows from 1: a cell made with (0, 0) is looked up as row 1, column 0.
essai_xlsb::Cellule cel(uint32_t ligne, uint32_t colonne, Genre g) {
  essai_xlsb::Cellule c;
  c.ligne = ligne, c.colonne = colonne, c.genre = g;
  return c;
}

// Cell formats: 0 general, 1 built-in date 14, 2 a custom date, 3 a custom duration, 4 a
// built-in number format redefined.
essai_xlsb::Classeur classeur() {
  essai_xlsb::Classeur c;
  c.formats = {{164, "dd/mm/yyyy"}, {165, "[h]:mm"}, {14, "0.00"}};
  // A cell's xf is an index into this list, and the entry is the number format id: xf 2 leads to
  // 164, a date, and xf 4 to 14, which the line above redefines as "0.00". The tests rely on these
  // positions, so add new formats at the end.
  c.xf = {0, 22, 164, 165, 14};
  // Two strings only: index 1 is the second one, and a larger index has nothing to find.
  c.chaines = {"partagé", "😀"};
  return c;
}

TEST(LectureXlsb, ToutesLesSortesDeCellules) {
  auto c = classeur();
  std::vector<essai_xlsb::Cellule> v;
  // Returns a reference into v, which the next push_back may invalidate. Each reference below is
  // therefore used up before the following call.
  auto ajoute = [&](uint32_t l, uint32_t k, Genre g) -> essai_xlsb::Cellule& {
    v.push_back(cel(l, k, g));
    return v.back();
  };
  ajoute(0, 0, Genre::Reel).nombre = 3.25;
  // The two low bits of an rk are flags and the other thirty the value: 2 marks an integer, 1 a
  // division by 100. So (42 << 2) | 2 gives 42, and (1234 << 2) | 3 gives 1234 / 100 = 12.34.
  ajoute(0, 1, Genre::Rk).rk = (42u << 2) | 2;
  ajoute(0, 2, Genre::Rk).rk = (1234u << 2) | 3;
  // Both flags clear: the bits are the top of a double whose low part is zero, here 1.0.
  ajoute(0, 3, Genre::Rk).rk = 0x3FF00000;
  // The integer is signed: -28 | 2 is -26, and shifting right by two with the sign kept gives -7.
  ajoute(0, 4, Genre::Rk).rk = static_cast<uint32_t>(-7 * 4) | 2;
  ajoute(1, 0, Genre::Texte).texte = "texte é";
  ajoute(1, 1, Genre::TexteRiche).texte = "riche";
  ajoute(1, 2, Genre::Partage).indice = 1;
  ajoute(1, 3, Genre::Partage).indice = 7;  // no such shared string
  ajoute(1, 4, Genre::Booleen).booleen = true;
  // Error values, alone or as a formula's result, are expected back as empty cells.
  ajoute(2, 0, Genre::Erreur).indice = 0x07;
  ajoute(2, 1, Genre::Vide).xf = 2;
  ajoute(2, 2, Genre::FormuleNombre).nombre = 7;
  ajoute(2, 3, Genre::FormuleTexte).texte = "calculé";
  ajoute(2, 4, Genre::FormuleBooleen).booleen = false;
  ajoute(2, 5, Genre::FormuleErreur).indice = 0x2A;
  // Serial 45366 is 15 March 2024; under a date-time format the .75 is dropped and the date alone
  // kept.
  auto& d1 = ajoute(3, 0, Genre::Reel);
  d1.nombre = 45366.75, d1.xf = 1;
  auto& d2 = ajoute(3, 1, Genre::Rk);
  d2.rk = (45366u << 2) | 2, d2.xf = 2;
  auto& du = ajoute(3, 2, Genre::Reel);
  du.nombre = 1.5, du.xf = 3;
  auto& n = ajoute(3, 3, Genre::Reel);
  n.nombre = 45366, n.xf = 4;
  // A serial below 1 names no day, so it stays the number 0.5 in spite of its date format.
  auto& h = ajoute(3, 4, Genre::Reel);
  h.nombre = 0.5, h.xf = 1;
  auto& x = ajoute(3, 5, Genre::Reel);
  x.nombre = 45366, x.xf = 77;  // no such cell format
  // The short records carry no column: each is the next one.
  ajoute(4, 0, Genre::CourtReel).nombre = 1.5;
  ajoute(4, 1, Genre::CourtTexte).texte = "court";
  ajoute(4, 2, Genre::CourtRk).rk = (9u << 2) | 2;
  c.feuilles.push_back({"F", 0, v});
  const auto r = lire_xlsb(essai_xlsb::ecrire(c), {});
  ASSERT_TRUE(r) << r.erreur();
  const FeuilleClasseur& f = r->feuilles.at(0);
  struct Cas {
    uint32_t ligne, colonne;
    ValeurCellule attendu;
  };
  // Rows are one more than those given to ajoute, columns the same.
  const Cas cas[] = {
      {1, 0, 3.25}, {1, 1, 42.0}, {1, 2, 12.34}, {1, 3, 1.0}, {1, 4, -7.0},
      {2, 0, texte("texte é")}, {2, 1, texte("riche")}, {2, 2, texte("😀")}, {2, 3, CelluleVide{}}, {2, 4, true},
      {3, 0, CelluleVide{}}, {3, 1, CelluleVide{}}, {3, 2, 7.0}, {3, 3, texte("calculé")}, {3, 4, false},
      {3, 5, CelluleVide{}},
      {4, 0, date(2024, 3, 15)}, {4, 1, date(2024, 3, 15)}, {4, 2, 1.5}, {4, 3, 45366.0}, {4, 4, 0.5},
      {4, 5, 45366.0},
      {5, 0, 1.5}, {5, 1, texte("court")}, {5, 2, 9.0},
  };
  for (const auto& k : cas) EXPECT_EQ(valeur(f, k.ligne, k.colonne), k.attendu) << k.ligne << "," << k.colonne;
}

TEST(LectureXlsb, EtatsEtSysteme1904) {
  auto c = classeur();
  c.date1904 = true;
  // In the 1904 system serial 0 is 1 January 1904, so serial 1 with the date format of xf 2 must
  // give 2 January.
  auto d = cel(0, 0, Genre::Reel);
  d.nombre = 1, d.xf = 2;
  // The second field is the sheet's state: only 0 is visible, and both 1 and 2 must read as not
  // visible.
  c.feuilles = {{"Visible", 0, {d}}, {"Masquée", 1, {}}, {"Très masquée", 2, {}}};
  const auto r = lire_xlsb(essai_xlsb::ecrire(c), {});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->feuilles.size(), 3u);
  EXPECT_EQ(valeur(r->feuilles[0], 1, 0), date(1904, 1, 2));
  EXPECT_TRUE(r->feuilles[0].visible);
  EXPECT_FALSE(r->feuilles[1].visible);
  EXPECT_FALSE(r->feuilles[2].visible);
}

TEST(LectureXlsb, EnregistrementsEndommages) {
  // Cut cell records hold nothing; a sheet whose part is missing and one without a relationship
  // are refused.
  using essai_zip::Entree;
  // Written record by record, since these cells must be malformed while the records around them
  // stay well framed. No row record precedes them, and they are expected on row 1.
  essai_xlsb::Flux coupe;
  coupe.enregistrement(129, "");  // begin sheet
  // A number cell takes 16 bytes: column, format and an eight-byte double. Ten bytes end inside
  // the double.
  coupe.enregistrement(5, std::string(10, '\0'));  // a number cut short
  // Column 1, format 0, then a length of 0x7FFFFFFF characters with none following. The explicit
  // 12 keeps the zero bytes, at which a plain literal would stop.
  coupe.enregistrement(6, std::string("\x01\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\x7F", 12));  // text too long
  coupe.enregistrement(5, std::string(16, '\0'));  // A1 = 0
  coupe.enregistrement(130, "");  // end sheet
  std::string wb;
  {
    essai_xlsb::Flux f;
    f.enregistrement(131, "");  // begin book
    std::string d;
    // A sheet record holds its state, its number, its relationship id and its name, in that order.
    essai_xlsb::u32(d, 0), essai_xlsb::u32(d, 1), essai_xlsb::texte(d, "rId1"), essai_xlsb::texte(d, "Coupée");
    f.enregistrement(156, d);
    d.clear();
    essai_xlsb::u32(d, 0), essai_xlsb::u32(d, 2), essai_xlsb::texte(d, "rId2"), essai_xlsb::texte(d, "Absente");
    f.enregistrement(156, d);
    d.clear();
    // A length of 0xFFFFFFFF marks a null string: this sheet has no relationship id at all.
    essai_xlsb::u32(d, 0), essai_xlsb::u32(d, 3), essai_xlsb::u32(d, 0xFFFFFFFF), essai_xlsb::texte(d, "Sans lien");
    f.enregistrement(156, d);
    f.enregistrement(132, "");  // end book
    wb = f.octets();
  }
  const auto o2 = essai_zip::archive(
      {Entree("_rels/.rels", essai_zip::relations({{"rId1", "officeDocument", "xl/workbook.bin"}})),
       Entree("xl/workbook.bin", wb),
       Entree("xl/_rels/workbook.bin.rels",
              essai_zip::relations({{"rId1", "worksheet", "f.bin"}, {"rId2", "worksheet", "absente.bin"}})),
       Entree("xl/f.bin", coupe.octets())});
  const auto r2 = lire_xlsb(o2, {});
  ASSERT_TRUE(r2) << r2.erreur();
  EXPECT_EQ(essai_classeur::noms(*r2), std::vector<std::string>{"Coupée"});
  EXPECT_EQ(r2->feuilles_illisibles, (std::vector<std::string>{"Absente", "Sans lien"}));
  EXPECT_EQ(valeur(r2->feuilles[0], 1, 0), ValeurCellule(0.0));
  // The two cut cells leave no row or value behind, and they do not cost the sheet its good cell.
  EXPECT_EQ(r2->feuilles[0].lignes.size(), 1u);
}

TEST(LectureXlsb, PartieTronqueeOuEffaceeRefusee) {
  // A part cut anywhere before its closing record, or overwritten, has lost cells: the sheet is
  // refused and named, as the other formats do; a workbook, styles or shared strings part so
  // damaged refuses the workbook.
  auto c = classeur();
  std::vector<essai_xlsb::Cellule> cellules;
  for (uint32_t l = 0; l < 23; ++l) {
    auto x = cel(l, 0, Genre::Texte);
    x.texte = "B-" + std::to_string(l);
    cellules.push_back(x);
    auto n = cel(l, 1, Genre::Reel);
    n.nombre = l;
    cellules.push_back(n);
  }
  // The damaged sheet stands between two good ones, to show that reading goes on after it. Once it
  // is refused, index 1 of the sheets read is "Après".
  c.feuilles = {{"Avant", 0, cellules}, {"Abîmée", 0, cellules}, {"Après", 0, cellules}};
  struct Cas {
    const char* quoi;
    std::string (*abimer)(const std::string&);
  };
  // Cutting two bytes leaves only the first of the closing record's three. The oversized record
  // announces 0x0FFFFFFF bytes, seven bits per size byte, far more than remain.
  const Cas feuilles[] = {
      {"coupée en deux", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
      {"sans son dernier enregistrement", [](const std::string& s) { return s.substr(0, s.size() - 2); }},
      {"une taille qui dépasse la partie",
       // before the two closing records (end of the cells, end of the sheet), three bytes each
       [](const std::string& s) { return s.substr(0, s.size() - 6) + "\x05\xFF\xFF\xFF\x7F" + s.substr(s.size() - 6); }},
      {"remplie de zéros", [](const std::string& s) { return std::string(s.size(), '\0'); }},
      {"vide", [](const std::string&) { return std::string(); }},
  };
  for (const Cas& k : feuilles) {
    // The parts are built afresh for each case, so that damages do not add up.
    auto e = essai_xlsb::entrees(c);
    for (auto& x : e)
      if (x.nom == "xl/worksheets/sheet2.bin") x.contenu = k.abimer(x.contenu);
    const auto r = lire_xlsb(essai_zip::archive(e), {});
    ASSERT_TRUE(r) << k.quoi;
    EXPECT_EQ(essai_classeur::noms(*r), (std::vector<std::string>{"Avant", "Après"})) << k.quoi;
    EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"Abîmée"}) << k.quoi;
    EXPECT_EQ(r->feuilles[1].lignes.size(), 23u) << k.quoi;
  }
  for (const char* partie : {"xl/workbook.bin", "xl/styles.bin", "xl/sharedStrings.bin"}) {
    auto e = essai_xlsb::entrees(c);
    for (auto& x : e)
      if (x.nom == partie) x.contenu = x.contenu.substr(0, x.contenu.size() - 2);
    EXPECT_FALSE(lire_xlsb(essai_zip::archive(e), {})) << partie;
  }
}

TEST(LectureXlsb, BorneDesCellules) {
  LimitesLecture limites;
  // The bound is on the rectangle the cells span, not on their number: two corner cells span
  // 1048576 x 16384, over seventeen billion.
  limites.cellules_feuille = 1000;
  auto c = classeur();
  c.feuilles = {{"Coins", 0, {cel(0, 0, Genre::Reel), cel(1048575, 16383, Genre::Reel)}},
                {"Petite", 0, {cel(0, 0, Genre::Reel)}}};
  const auto r = lire_xlsb(essai_xlsb::ecrire(c), limites);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->feuilles_illisibles, std::vector<std::string>{"Coins"});
}

TEST(LectureXlsb, ClasseurXmlRefuse) {
  // A sound XML workbook, so the refusal comes from its format and not from damage.
  const auto o = essai_zip::classeur_xlsx({{"F", "", essai_zip::feuille_xml("")}});
  EXPECT_FALSE(lire_xlsb(o, {}));
}

}  // namespace test_lecture_xlsb
