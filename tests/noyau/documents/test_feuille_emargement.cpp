/*
 * Checks the attendance sheet built from a case file: the whole page byte for byte, then its
 * columns, rows, banner, file name, escaping and HTML5 validity. Every fixture test starts from a
 * freshly built `dossier`, changes what it needs, and then renders through `page()`, which reads
 * the current state, so changes must come before the call. Some tests call the column, row, sort
 * and file name functions directly. Markup is mostly checked by counting or slicing strings, so a
 * change in attributes or spacing breaks tests even when the page looks the same.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "noyau/documents/feuille_emargement.hpp"
#include "noyau/documents/html.hpp"
#include "tests/noyau/documents/analyse_html.hpp"
#include "tests/noyau/documents/fixtures_courriers.hpp"

namespace test_feuille_emargement {

namespace fs = std::filesystem;
using courriers_essai::inscription;
using courriers_essai::jour;
using courriers_essai::personne;
using courriers_essai::programme;

// Holds the five characters that HTML escaping must replace (<, >, ", & and ') next to accented
// letters that must come through unchanged.
const std::string PIEGE = "<script>alert(\"x&y\")</script> l'été";

std::size_t occurrences(const std::string& texte, const std::string& motif) {
  // The search resumes one character after each match, so overlapping matches count: "aa" is found
  // twice in "aaa".
  std::size_t n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

// The markup between two bounds of the page (the first `debut`, the first `fin` after it).
std::string entre(const std::string& page, const std::string& debut, const std::string& fin) {
  // When `debut` is missing, the returned marker names it, so a failed comparison shows which
  // bound was not found. When only `fin` is missing, the slice runs to the end of the page.
  const std::size_t a = page.find(debut);
  if (a == std::string::npos) return "(absent : " + debut + ")";
  const std::size_t b = page.find(fin, a + debut.size());
  return page.substr(a + debut.size(), b == std::string::npos ? std::string::npos : b - a - debut.size());
}

// The names of the rows, in the sheet's order.
std::vector<std::string> noms(const std::vector<LigneFeuille>& lignes) {
  std::vector<std::string> n;
  for (const LigneFeuille& l : lignes) n.push_back(l.nom);
  return n;
}

// The day of the demand is fixed at 6 March 2026, which keeps results independent of the clock.
// Without `premiere` the columns have no date, and that day decides who is listed.
DemandeEmargement demande(std::optional<Date> premiere, uint32_t seances, uint32_t lignes_vides = 0) {
  return DemandeEmargement{jour(2026, 3, 6), premiere, seances, lignes_vides};
}

// "Marche nordique" (10): Jeanne from 5 January, Karim from 19 January, Léa until 10 January
// (she leaves the structure on the 12th), Jeanne's second enrolment from 1 March.
class Feuille : public ::testing::Test {
 protected:
  Dossier dossier;

  void SetUp() override {
    // The outer spaces are deliberate: the page must show the name trimmed.
    dossier.structure.nom = "  Maison Sport-Santé du Lac ";
    dossier.structure.commune = "Annecy";
    Personne lea = personne(3, "B-0003", "Léa", "Roux");
    lea.date_sortie = jour(2026, 1, 12);
    // Tests change persons by position, and index 0 must remain Jeanne, the person they expect to
    // find on the sheet.
    dossier.personnes = {personne(1, "B-0001", "Jeanne", "Martin"), personne(2, "B-0002", "Karim", "Benali"), lea};
    Programme p = programme(10, "Marche nordique", "mardi 10 h", "Parc du Lac");
    // The programme under test sits at index 1, which `marche()` and several tests rely on. The
    // other one comes first, so code that merely took the first programme would fail.
    dossier.programmes = {programme(9, "Gym douce"), p};
    // Enrolment 5 puts Karim in programme 9 from 1 January. A sheet for programme 10 dated 5 and
    // 12 January must still leave him out, which proves that rows are filtered by programme.
    dossier.inscriptions = {
        inscription(1, 1, 10, jour(2026, 1, 5), jour(2026, 2, 1)), inscription(2, 2, 10, jour(2026, 1, 19)),
        inscription(3, 3, 10, jour(2025, 12, 1)), inscription(4, 1, 10, jour(2026, 3, 1)),
        inscription(5, 2, 9, jour(2026, 1, 1))};
  }
  // Returns a reference into `dossier`, so a name or slot changed by a test is seen by the next
  // `page()`.
  const Programme& marche() const { return dossier.programmes[1]; }
  std::string page(const DemandeEmargement& d) const { return page_feuille_emargement(dossier, marche(), d); }
};

// Any change to the generated markup, even a line break, must be carried over here. The name with
// < and & shows two treatments: escaped in the title and heading, but reduced to
// "marche-nordique-co" in the file name, where each run of other characters becomes one dash.
TEST_F(Feuille, PageEntiere) {
  dossier.programmes[1].nom = "Marche <nordique> & co";
  // The stylesheet is taken from the function that supplies it, so editing the CSS does not break
  // this comparison.
  const std::string attendu =
      "<!doctype html>\n"
      "<html lang=\"fr\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      "<title>Feuille d'émargement · Marche &lt;nordique&gt; &amp; co</title>\n"
      "<meta name=\"generator\" content=\"Dozar Kavel 1.0.0\">\n"
      "<style>\n" +
      std::string(feuille_de_style_documents()) +
      "</style>\n"
      "</head><body data-fichier=\"emargement-marche-nordique-co-2026-01-05\">\n"
      "<div class=\"outils\"><b>Dozar Kavel</b><span>Imprimez cette page en A4 paysage (⌘P sur Mac, Ctrl+P sous "
      "Windows), ou enregistrez-la en PDF.</span></div>\n"
      "<section class=\"feuille\">\n"
      "\n"
      "<div class=\"bandeau\"><div><h1>Feuille d'émargement <span>· Marche &lt;nordique&gt; &amp; co</span></h1>"
      "<p class=\"details\">mardi 10 h \u00B7 Parc du Lac</p></div>"
      "<div class=\"structure\">Maison Sport-Santé du Lac, Annecy</div></div>\n"
      "<table class=\"emargement\"><colgroup><col class=\"numero\"><col class=\"nom\"><col><col></colgroup>"
      "<thead><tr><th>N°</th><th class=\"nom\">Nom et prénom</th><th>05/<wbr>01</th><th>12/<wbr>01</th></tr></thead>"
      "<tbody><tr><td class=\"numero\">1</td><td>Jeanne Martin</td><td></td><td></td></tr>"
      "<tr><td class=\"numero\">2</td><td>Léa Roux</td><td></td><td></td></tr>"
      "<tr><td class=\"numero\">3</td><td></td><td></td><td></td></tr>"
      "<tr class=\"intervenant\"><td></td><td class=\"nom\">Signature de l'intervenant</td><td></td><td></td></tr>"
      "</tbody></table>\n"
      "<p class=\"pied\">Signature ou croix à chaque séance, à reporter ensuite dans Dozar Kavel. Données "
      "personnelles : à ranger dans un lieu fermé et à détruire après la saisie.</p>\n"
      "</section>\n"
      "</body></html>\n";
  // Two sessions give 5 and 12 January, and one blank row follows the two names as number 3. Karim
  // is enrolled on 6 March but on neither date, so he is absent: once columns have dates, the day
  // of the demand no longer counts.
  EXPECT_EQ(page(demande(jour(2026, 1, 5), 2, 1)), attendu);
}

TEST_F(Feuille, ColonnesEntetesEtClasse) {
  const std::string libre = "<th class=\"libre\">Date : ___/___</th>";
  struct Cas {
    std::optional<Date> premiere;
    uint32_t seances;
    std::size_t colonnes;
    const char* table;
    std::size_t libres;
  };
  // The table turns to its tight class between 12 and 13 columns, hence a case on each side of
  // that limit. The others cover both ends of the accepted range, 1 to 16.
  const Cas cas[] = {
      {std::nullopt, 8, 8, "<table class=\"emargement\">", 8},
      {std::nullopt, 0, 1, "<table class=\"emargement\">", 1},  // 0 read as 1
      {jour(2026, 1, 5), 12, 12, "<table class=\"emargement\">", 0},
      {jour(2026, 1, 5), 13, 13, "<table class=\"emargement serree\">", 0},
      {std::nullopt, 40, 16, "<table class=\"emargement serree\">", 16},  // at most 16
  };
  for (const Cas& c : cas) {
    const std::string p = page(demande(c.premiere, c.seances));
    // The searched text includes the closing quote and bracket, so the plain class does not match
    // a tight table.
    EXPECT_EQ(occurrences(p, c.table), 1u) << c.seances;
    // Only bare col tags are counted. The number and name columns carry a class and so stay out of
    // the total.
    EXPECT_EQ(occurrences(entre(p, "<colgroup>", "</colgroup>"), "<col>"), c.colonnes) << c.seances;
    EXPECT_EQ(occurrences(p, libre), c.libres) << c.seances;
    // Every row (names, blank ones, signature) has one cell per column after the name.
    EXPECT_EQ(occurrences(entre(p, "Signature de l'intervenant</td>", "</tr>"), "<td></td>"), c.colonnes);
  }
  // The slice starts after the name header, leaving just the session headers: four dates seven
  // days apart, day before month, each on two digits.
  EXPECT_EQ(entre(page(demande(jour(2026, 1, 5), 4)), "Nom et prénom</th>", "</tr>"),
            "<th>05/<wbr>01</th><th>12/<wbr>01</th><th>19/<wbr>01</th><th>26/<wbr>01</th>");
  // One week apart across the end of a year.
  EXPECT_EQ(entre(page(demande(jour(2025, 12, 22), 3)), "Nom et prénom</th>", "</tr>"),
            "<th>22/<wbr>12</th><th>29/<wbr>12</th><th>05/<wbr>01</th>");
}

TEST_F(Feuille, UneColonneHorsDuCalendrierResteSansDate) {
  // Starting a week before the last representable date, the second column falls exactly on that
  // date and the third would pass it. The third column must be kept without a date, not dropped,
  // and the page then shows it as one to fill in by hand.
  const Date fin = Date::max();
  const std::vector<std::optional<Date>> colonnes =
      colonnes_feuille_emargement(demande(fin.plus_jours(-7), 3));
  EXPECT_EQ(colonnes, (std::vector<std::optional<Date>>{fin.plus_jours(-7), fin, std::nullopt}));
  EXPECT_EQ(occurrences(page(demande(fin.plus_jours(-7), 3)), "<th class=\"libre\">Date : ___/___</th>"), 1u);
}

// Rows are ordered by display name, first name leading, so Jeanne Martin comes before Karim
// Benali.
TEST_F(Feuille, PersonnesDesDatesDesColonnesOuDuJour) {
  // Without dates: those enrolled on the day of the demand (6 March): Karim, and Jeanne's
  // second enrolment.
  EXPECT_EQ(noms(lignes_feuille_emargement(dossier, 10, colonnes_feuille_emargement(demande(std::nullopt, 8)),
                                           jour(2026, 3, 6))),
            (std::vector<std::string>{"Jeanne Martin", "Karim Benali"}));
  // A weekly series from 5 January: Karim, enrolled from the third date, and Léa, gone after
  // the first, are listed; Jeanne, enrolled at every date, once.
  EXPECT_EQ(noms(lignes_feuille_emargement(dossier, 10, colonnes_feuille_emargement(demande(jour(2026, 1, 5), 4)),
                                           jour(2026, 3, 6))),
            (std::vector<std::string>{"Jeanne Martin", "Karim Benali", "Léa Roux"}));
  // Nobody enrolled: the blank rows and the signature row only, numbered from 1.
  dossier.inscriptions.clear();
  // Two sessions and three blank rows: each blank row has its number, an empty name cell and two
  // empty session cells.
  const std::string p = page(demande(std::nullopt, 2, 3));
  EXPECT_EQ(entre(p, "<tbody>", "</tbody>"),
            "<tr><td class=\"numero\">1</td><td></td><td></td><td></td></tr>"
            "<tr><td class=\"numero\">2</td><td></td><td></td><td></td></tr>"
            "<tr><td class=\"numero\">3</td><td></td><td></td><td></td></tr>"
            "<tr class=\"intervenant\"><td></td><td class=\"nom\">Signature de l'intervenant</td><td></td><td></td></tr>");
}

TEST_F(Feuille, HomonymesChacunSaLigneEtOrdreDesNoms) {
  // Two different persons of the same display name each sign on their own row, in the order
  // first met; names equal once folded are ordered by their bytes.
  dossier.personnes = {personne(1, "B-0001", "Zoé", "Martin"), personne(2, "B-0002", "Ève", "Durand"),
                       personne(3, "B-0003", "Zoé", "Martin"), personne(4, "B-0004", "eve", "Durand"),
                       personne(5, "B-0005", "Adèle", "Petit")};
  // Person 3 has two enrolments but gets one row, while persons 1 and 3 share a name and get two.
  // Rows are therefore merged by person, never by name. Person 1 is only enrolled from 12 January
  // and enters through the second column.
  dossier.inscriptions = {inscription(1, 3, 10, jour(2026, 1, 5)), inscription(2, 1, 10, jour(2026, 1, 12)),
                          inscription(3, 2, 10, jour(2026, 1, 5)), inscription(4, 4, 10, jour(2026, 1, 5)),
                          inscription(5, 5, 10, jour(2026, 1, 5)), inscription(6, 3, 10, jour(2026, 1, 12))};
  // Five names and two blank rows give numbers 1 to 7. "eve" precedes "Ève" because the byte of
  // "e" is lower than the first UTF-8 byte of "È".
  const std::string p = page(demande(jour(2026, 1, 5), 2, 2));
  EXPECT_EQ(entre(p, "<tbody>", "<tr class=\"intervenant\">"),
            "<tr><td class=\"numero\">1</td><td>Adèle Petit</td><td></td><td></td></tr>"
            "<tr><td class=\"numero\">2</td><td>eve Durand</td><td></td><td></td></tr>"
            "<tr><td class=\"numero\">3</td><td>Ève Durand</td><td></td><td></td></tr>"
            "<tr><td class=\"numero\">4</td><td>Zoé Martin</td><td></td><td></td></tr>"
            "<tr><td class=\"numero\">5</td><td>Zoé Martin</td><td></td><td></td></tr>"
            "<tr><td class=\"numero\">6</td><td></td><td></td><td></td></tr>"
            "<tr><td class=\"numero\">7</td><td></td><td></td><td></td></tr>");

  // Each pair is the displayed name, then its folded key. Keys decide first: "a", "ab", "b".
  // Within "ab", "Ab" goes before "ab" since capitals have lower bytes, and the two identical
  // entries both survive, as sorting must not remove rows.
  std::vector<LigneFeuille> lignes = {{"b", "b"}, {"Ab", "ab"}, {"ab", "ab"}, {"A", "a"}, {"ab", "ab"}};
  trier_lignes_emargement(lignes);
  EXPECT_EQ(noms(lignes), (std::vector<std::string>{"A", "Ab", "ab", "ab", "b"}));
}

TEST_F(Feuille, LignesVidesBorneesEtNumeroteesALaSuite) {
  // Of the 35 blank rows asked for, 20 are kept. With Jeanne and Karim enrolled on the day of the
  // demand, numbering runs from 1 to 22.
  const std::string p = page(demande(std::nullopt, 1, 35));
  EXPECT_EQ(occurrences(p, "<td class=\"numero\">"), 2u + 20u);
  // Row 3 is the first blank one, right after the two names. Its two empty cells are the name and
  // the single session.
  EXPECT_NE(p.find("<tr><td class=\"numero\">3</td><td></td><td></td></tr>"), std::string::npos);
  EXPECT_NE(p.find("<tr><td class=\"numero\">22</td><td></td><td></td></tr><tr class=\"intervenant\">"),
            std::string::npos);
  EXPECT_EQ(p.find("<td class=\"numero\">23</td>"), std::string::npos);
}

TEST_F(Feuille, BandeauEtNomDeFichier) {
  struct Cas {
    const char* nom;
    const char* commune;
    const char* creneau;
    const char* ligne;
  };
  // Values are trimmed before being tested for emptiness, so "  " counts as missing. The comma
  // appears only when both name and commune remain, the details paragraph disappears when it has
  // nothing to show, and the structure block stays even when empty.
  const Cas cas[] = {
      {" Maison du Lac ", " Annecy ", "mardi 10 h",
       "<span>· Marche nordique</span></h1><p class=\"details\">mardi 10 h</p></div><div class=\"structure\">"
       "Maison du Lac, Annecy</div>"},
      {"", "Annecy", "", "<span>· Marche nordique</span></h1></div><div class=\"structure\">Annecy</div>"},
      {"Maison du Lac", "  ", " ", "<span>· Marche nordique</span></h1></div><div class=\"structure\">Maison du Lac</div>"},
      {"", "", "", "<span>· Marche nordique</span></h1></div><div class=\"structure\"></div>"},
  };
  for (const Cas& c : cas) {
    dossier.structure.nom = c.nom;
    dossier.structure.commune = c.commune;
    dossier.programmes[1].creneau = c.creneau;
    // The place shares the details paragraph with the slot, so it is emptied to let the slot alone
    // decide whether that paragraph exists.
    dossier.programmes[1].lieu.clear();
    EXPECT_NE(page(demande(std::nullopt, 1)).find(c.ligne), std::string::npos) << c.ligne;
  }
  // The file name carries the first session's date when there is one, and never the day of the
  // demand. A programme name with no usable character, such as " !! ", falls back to "kavel".
  EXPECT_EQ(fichier_feuille_emargement(marche(), demande(std::nullopt, 8)), "emargement-marche-nordique");
  EXPECT_EQ(fichier_feuille_emargement(marche(), demande(jour(2026, 1, 5), 8)), "emargement-marche-nordique-2026-01-05");
  EXPECT_EQ(fichier_feuille_emargement(programme(1, " !! "), demande(std::nullopt, 8)), "emargement-kavel");
}

TEST_F(Feuille, TextesDuDossierEchappes) {
  dossier.structure.nom = PIEGE;
  dossier.structure.commune = PIEGE;
  dossier.programmes[1].nom = PIEGE;
  dossier.programmes[1].creneau = PIEGE;
  dossier.personnes[0].prenom = PIEGE;
  const std::string p = page(demande(jour(2026, 1, 5), 2));
  EXPECT_EQ(p.find("<script"), std::string::npos);
  // The search uses "l'été" and not a lone apostrophe, because the page's own fixed text contains
  // unescaped ones, as in "l'intervenant".
  EXPECT_EQ(p.find("l'été"), std::string::npos);
  // Six places: the programme name in the title and the heading, then the slot, the structure's
  // name, its commune and Jeanne's row.
  EXPECT_EQ(occurrences(p, "&lt;script&gt;alert(&quot;x&amp;y&quot;)&lt;/script&gt; l&#39;été"), 6u);
}

TEST_F(Feuille, PageHtml5SansErreur) {
  dossier.programmes[1].nom = PIEGE;
  dossier.personnes[0].nom = PIEGE;
  // The process number in the name keeps test processes running at the same time from overwriting
  // each other's page.
  const fs::path chemin = fs::temp_directory_path() / ("dk-feuille-" + std::to_string(::getpid()) + ".html");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the parser opens it.
  std::ofstream(chemin, std::ios::binary) << page(demande(jour(2026, 1, 5), 13, 2));
  const auto r = analyse_html::analyser(chemin.string());
  // Removed before any check, so neither a skip nor a failed assertion leaves the file behind.
  fs::remove(chemin);
  if (!r) GTEST_SKIP() << "python3 ou html5lib absent";
  // Stops the test here on a parse error, since the fields read below would then mean nothing.
  ASSERT_FALSE(r->contains("erreur")) << r->dump();
  // The parser decodes entities, so getting the original text back shows that it was escaped
  // exactly once.
  EXPECT_EQ((*r)["titre"], "Feuille d'émargement · " + PIEGE);
  EXPECT_EQ((*r)["fichier"], "emargement-script-alert-x-y-script-l-ete-2026-01-05");
  const auto balises = (*r)["balises"].get<std::vector<std::string>>();
  for (const char* b : {"script", "article"}) EXPECT_EQ(std::count(balises.begin(), balises.end(), b), 0) << b;
  // A count of 1 means the tag is present, not that it occurs once: thirteen dated headers each
  // hold a wbr, yet the list names it a single time.
  for (const char* b : {"section", "table", "colgroup", "thead", "tbody", "wbr"})
    EXPECT_EQ(std::count(balises.begin(), balises.end(), b), 1) << b;
  EXPECT_NE((*r)["corps"].get<std::string>().find("Jeanne " + PIEGE), std::string::npos);
}

}  // namespace test_feuille_emargement
