/*
 * Checks the HTML rendered for texts, blocks, charts and whole report pages, largely by comparing
 * it character for character with the expected markup. A small style sheet reader, made of a
 * selector matcher and a rule scanner, works out the top margin an element gets in print, and
 * short sheets written in the test check the reader itself. One builder fills a report with a
 * hostile text; the page tests then look for its escaped form in the output, or send the page
 * through a temporary file to an HTML parser and compare what comes back. That last test is
 * skipped when the parser gives no result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

#include "noyau/documents/html.hpp"
#include "tests/noyau/documents/analyse_html.hpp"
#include "sources_essai.hpp"

namespace test_html {

namespace fs = std::filesystem;

// A text that would run, break out of an attribute or end an element if printed raw.
const std::string PIEGE = "<script>alert(\"x&y\")</script> l'été";

// Counts matches of `motif`, restarting one character after each hit, so overlapping matches count
// too: "aa" is found twice in "aaa".
std::size_t occurrences(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

// Builds a chart without spelling out the two optional parts. A missing `base` means no share is
// printed after the values, and a missing `note` means no note paragraph under the figure.
Graphique graphique(std::string legende, std::vector<Barre> barres, bool verticales,
                    std::optional<uint64_t> base = std::nullopt, std::optional<std::string> note = std::nullopt) {
  return Graphique{std::move(legende), std::move(barres), verticales, base, std::move(note)};
}

TEST(EchapperHtml, LesCinqCaracteresEtRienDAutre) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  // The second case shows that existing entities are not recognised: "&amp;" becomes "&amp;amp;".
  // A text must therefore be escaped exactly once on its way to the page. Accents, guillemets and
  // the narrow no-break space pass through unchanged.
  const Cas cas[] = {
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&#39;f"},
      {"&amp;", "&amp;amp;"},
      {"été — «ok» \u202F€", "été — «ok» \u202F€"},
      {"", ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(echapper_html(c.texte), c.attendu) << c.texte;
}

TEST(TexteEnLignesHtml, LignesRogneesVidesOteesJointesParBr) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  // In the first case the trimmed lines are "un", "", "" and "deux"; the two empty ones are
  // dropped before joining, so a single <br> remains. The third case shows that a no-break space
  // counts as a blank too. Escaping leaves the inserted <br> intact.
  const Cas cas[] = {
      {"  un  \r\n\r\n\r\ndeux", "un<br>deux"},
      {"", ""},
      {" \r\n\t\n\u00A0", ""},
      {"a & b\nc<d", "a &amp; b<br>c&lt;d"},
      {"fin\n", "fin"},
      // A carriage return that does not end a line stays inside it.
      {"a\rb", "a\rb"},
  };
  for (const Cas& c : cas) EXPECT_EQ(texte_en_lignes_html(c.texte), c.attendu) << c.texte;
}

TEST(RendreBloc, BalisageExactDeChaqueGenre) {
  struct Cas {
    Bloc bloc;
    const char* attendu;
  };
  // Exact strings, final newline included, so a change of markup shows up here even when the page
  // would look the same. Level 1 gives <h2>, while the other levels tried (0, 2 and 3) fall to
  // <h3>. Empty lists, tiles and tables keep their outer element. In a typed-in zone, a run of
  // blank lines separates paragraphs, and a zone holding nothing but blanks becomes the
  // "a-remplir" box.
  const std::vector<Cas> cas = {
      {BlocTitre{"Profil & âge", 1}, "<h2>Profil &amp; âge</h2>\n"},
      {BlocTitre{"Sous", 2}, "<h3>Sous</h3>\n"},
      {BlocTitre{"Zéro", 0}, "<h3>Zéro</h3>\n"},
      {BlocTitre{"Trois", 3}, "<h3>Trois</h3>\n"},
      {BlocParagraphe{"Texte \"cité\"", false}, "<p>Texte &quot;cité&quot;</p>\n"},
      {BlocParagraphe{"Remarque", true}, "<p class=\"discret\">Remarque</p>\n"},
      {BlocListe{{"un", "l'autre"}}, "<ul><li>un</li><li>l&#39;autre</li></ul>\n"},
      {BlocListe{}, "<ul></ul>\n"},
      {BlocChiffres{{Chiffre{"Accueils", "12", "dont 3 < 18 ans"}, Chiffre{"Sorties", "—", std::nullopt}}},
       "<div class=\"chiffres\"><div class=\"chiffre\"><span>Accueils</span><b>12</b><small>dont 3 &lt; 18 "
       "ans</small></div><div class=\"chiffre\"><span>Sorties</span><b>—</b><small></small></div></div>\n"},
      {BlocChiffres{}, "<div class=\"chiffres\"></div>\n"},
      // Only the second column is numeric; a row may be longer or shorter than the heading.
      {BlocTableau{{"Motif", "Nombre", "Part"}, {{"Abandon", "3", "25 %"}, {"Autre"}, {"a", "b", "c", "d"}}, {false, true},
                   "Une note", false},
       "<table class=\"donnees\"><thead><tr><th>Motif</th><th class=\"nombre\">Nombre</th><th>Part</th></tr></thead>"
       "<tbody><tr><td>Abandon</td><td class=\"nombre\">3</td><td>25 %</td></tr><tr><td>Autre</td></tr>"
       "<tr><td>a</td><td class=\"nombre\">b</td><td>c</td><td>d</td></tr></tbody></table>\n<p class=\"note\">Une note</p>\n"},
      // A label/value table ignores its headings.
      {BlocTableau{{"Ignoré"}, {{"Structure", "A & B"}}, {false, false}, std::nullopt, true},
       "<table class=\"donnees fiche\"><tbody><tr><td>Structure</td><td>A &amp; B</td></tr></tbody></table>\n"},
      {BlocTableau{}, "<table class=\"donnees\"><thead><tr></tr></thead><tbody></tbody></table>\n"},
      {BlocGraphique{graphique("Vide", {}, false, std::nullopt, "Source : dossier")},
       "<figure class=\"graphique\"><figcaption>Vide</figcaption><p class=\"discret\">Aucune donnée.</p>"
       "<p class=\"note\">Source : dossier</p></figure>\n"},
      {BlocSaisie{"ligne un\nligne deux\n\nligne trois"},
       "<div class=\"saisie\"><p>ligne un<br>ligne deux</p><p>ligne trois</p></div>\n"},
      {BlocSaisie{"a\n\n\n\n \n\nb<"}, "<div class=\"saisie\"><p>a</p><p>b&lt;</p></div>\n"},
      {BlocSaisie{"   \n"}, "<div class=\"a-remplir\"></div>\n"},
      {BlocSaisie{"\u00A0\r\n\t"}, "<div class=\"a-remplir\"></div>\n"},
      {BlocSaisie{""}, "<div class=\"a-remplir\"></div>\n"},
  };
  // The variant's index is printed on failure because the block itself has no readable form; it
  // tells which kind of block went wrong.
  for (const Cas& c : cas) EXPECT_EQ(rendre_bloc(c.bloc), c.attendu) << "genre " << c.bloc.index();
}

TEST(RendreBloc, ColonnesVerticales) {
  // Two bars share a width of 680, so a slot is 340 wide. A bar starts 18 % into its slot (61.2)
  // and takes 64 % of it (217.6), with its labels centred at 170 and 510. The largest value, 3,
  // gets the full height of 164 above the axis at 184. The value 0.5 gets 164 × 0.5 / 3 = 27.3,
  // hence y = 156.7, and its label sits 5 higher at 151.7. That label reads 1 because halves round
  // up.
  const Bloc b = BlocGraphique{graphique("Accueils", {{"janv.", 3}, {"févr.", 0.5}}, true)};
  EXPECT_EQ(rendre_bloc(b),
            "<figure class=\"graphique\"><figcaption>Accueils</figcaption><svg viewBox=\"0 0 680 210\" role=\"img\" "
            "aria-label=\"Accueils\"><line x1=\"0\" y1=\"184\" x2=\"680\" y2=\"184\" stroke=\"#DEE4EA\"/>"
            "<rect x=\"61.2\" y=\"20.0\" width=\"217.6\" height=\"164.0\" rx=\"3\" fill=\"#0B65C2\"/>"
            "<text x=\"170.0\" y=\"15.0\" text-anchor=\"middle\" class=\"valeur\">3</text>"
            "<text x=\"170.0\" y=\"202.0\" text-anchor=\"middle\">janv.</text>"
            "<rect x=\"401.2\" y=\"156.7\" width=\"217.6\" height=\"27.3\" rx=\"3\" fill=\"#0B65C2\"/>"
            "<text x=\"510.0\" y=\"151.7\" text-anchor=\"middle\" class=\"valeur\">1</text>"
            "<text x=\"510.0\" y=\"202.0\" text-anchor=\"middle\">févr.</text></svg></figure>\n");
}

TEST(RendreBloc, DouzeMoisANeant) {
  std::vector<Barre> mois;
  // With zero everywhere the largest value is zero too, which must not lead to a division by zero:
  // the bars stay flat on the axis at 184 and are still drawn and labelled.
  for (int i = 1; i <= 12; ++i) mois.push_back({"m" + std::to_string(i), 0});
  const std::string s = rendre_bloc(BlocGraphique{graphique("Mois", mois, true)});
  EXPECT_EQ(occurrences(s, "<rect "), 12u);
  // A twelfth of 680 is 56.67, and 64 % of that gives the 36.3 expected here.
  EXPECT_EQ(occurrences(s, "y=\"184.0\" width=\"36.3\" height=\"0.0\""), 12u);
  EXPECT_EQ(occurrences(s, "y=\"179.0\" text-anchor=\"middle\" class=\"valeur\">0</text>"), 12u);
  EXPECT_EQ(occurrences(s, "y=\"202.0\" text-anchor=\"middle\">m"), 12u);
  // The last slot starts at 11 × 680 / 12 and its bar 18 % into it.
  EXPECT_NE(s.find("<rect x=\"633.5\" y=\"184.0\""), std::string::npos) << s;
}

TEST(RendreBloc, BarresHorizontalesAvecParts) {
  // Bar lengths follow the largest value while percentages follow the base. Femme takes 284 × 3 /
  // 5 = 170.4 and shows 3 / 8 = 37.5 %, rounded to 38. Homme takes the full 284 and shows 62.5 %,
  // rounded to 63. Rows are 24 high, so two of them make the 48 of the viewBox, and a value label
  // starts 8 after the end of its bar: 300 + 170.4 + 8 = 478.4.
  const Bloc b = BlocGraphique{graphique("Sexe", {{"Femme", 3}, {"Homme", 5}}, false, 8, "n")};
  EXPECT_EQ(rendre_bloc(b),
            "<figure class=\"graphique\"><figcaption>Sexe</figcaption><svg viewBox=\"0 0 680 48\" role=\"img\" "
            "aria-label=\"Sexe\"><text x=\"290.0\" y=\"16.0\" text-anchor=\"end\">Femme</text>"
            "<rect x=\"300\" y=\"5.0\" width=\"170.4\" height=\"14\" rx=\"3\" fill=\"#0B65C2\"/>"
            "<text x=\"478.4\" y=\"16.0\" class=\"valeur\">3 (38 %)</text>"
            "<text x=\"290.0\" y=\"40.0\" text-anchor=\"end\">Homme</text>"
            "<rect x=\"300\" y=\"29.0\" width=\"284.0\" height=\"14\" rx=\"3\" fill=\"#0B65C2\"/>"
            "<text x=\"592.0\" y=\"40.0\" class=\"valeur\">5 (63 %)</text></svg><p class=\"note\">n</p></figure>\n");
}

TEST(RendreBloc, LargeursEtEtiquettesDesBarres) {
  struct Cas {
    std::vector<Barre> barres;
    std::optional<uint64_t> base;
    const char* extrait;
  };
  // In the last case the label rounds 2.9 to 3, but the share drops the fraction first: 2 of 4 is
  // 50 %, where 3 of 4 would give 75 %. A base of zero is not the same as no base: it prints a
  // dash in place of the percentage. In the second case 284 × 1 / 1000 is about 0.28, which the
  // minimum raises to 2.0.
  const Cas cas[] = {
      // The largest value is taken as 1 below 1: a lone 0.4 bar takes 40 % of the width.
      {{{"a", 0.4}}, std::nullopt, "width=\"113.6\" height=\"14\" rx=\"3\" fill=\"#0B65C2\"/><text x=\"421.6\" y=\"16.0\" "
                                   "class=\"valeur\">0</text>"},
      // A positive value too small to see gets 2 units; zero stays 0.
      {{{"a", 1000}, {"b", 1}}, std::nullopt, "width=\"2.0\""},
      {{{"a", 1000}, {"b", 0}}, std::nullopt, "width=\"0.0\""},
      // Labels: half up, thousands grouped; the share counts whole persons.
      {{{"a", 2.5}}, std::nullopt, "class=\"valeur\">3</text>"},
      {{{"a", 1234.5}}, std::nullopt, "class=\"valeur\">1\u202F235</text>"},
      {{{"a", 3}}, 0, "class=\"valeur\">3 (—)</text>"},
      {{{"a", 2.9}}, 4, "class=\"valeur\">3 (50 %)</text>"},
  };
  for (const Cas& c : cas) {
    // Just an extract is searched for, so these cases stay valid if the figure's frame changes;
    // the full markup is pinned by the tests above.
    const std::string s = rendre_bloc(BlocGraphique{graphique("g", c.barres, false, c.base)});
    EXPECT_NE(s.find(c.extrait), std::string::npos) << c.extrait << "\n" << s;
  }
  // A vertical chart prints the bare value even with a base.
  const std::string v = rendre_bloc(BlocGraphique{graphique("g", {{"a", 3}}, true, 4)});
  // The closing tag right after the 3 is what proves that no share follows it.
  EXPECT_NE(v.find("class=\"valeur\">3</text>"), std::string::npos) << v;
}

TEST(FeuilleDeStyle, InsereeTelleQueStockee) {
  const std::string_view css = feuille_de_style_documents();
  // Binary mode keeps the carriage returns as they are on disk, which the comparison and the line
  // ending checks below depend on.
  std::ifstream f(fs::path(DK_SOURCE_DIR) / "noyau/assets/document.css", std::ios::binary);
  const std::string sur_disque{std::istreambuf_iterator<char>(f), {}};
  EXPECT_EQ(css, sur_disque);
  // The sheet must keep its CRLF line endings: one bare line feed is enough to fail the loop
  // below, which stops at the first offender and gives its offset.
  ASSERT_TRUE(css.ends_with("\r\n"));
  for (std::size_t p = css.find('\n'); p != std::string_view::npos; p = css.find('\n', p + 1))
    ASSERT_EQ(css[p - 1], '\r') << "ligne sans CR à l'octet " << p;
  // The scanner below finds the end of a block by counting braces, so it relies on this balance to
  // stop inside the text.
  EXPECT_EQ(occurrences(std::string(css), "{"), occurrences(std::string(css), "}"));
}

// An element of a page, for the cascade below: its tag and its classes.
struct Element {
  // Compared as written, with no case folding, so it has to be spelled as in the sheet.
  std::string balise;
  std::vector<std::string> classes;
};

// Returns a view into the same storage, so the caller's text must outlive it. The casts matter
// because std::isspace is undefined for negative values, which the bytes of an accented letter can
// be where char is signed.
std::string_view sans_blancs(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

// The specificity of a selector made of compound parts (a tag and classes, or "*") joined by
// blanks, when it designates the last element of `chemin` (the page's elements from the root);
// nothing when it does not, or uses anything else (these tests need no more).
std::optional<std::pair<int, int>> specificite(std::string_view selecteur, const std::vector<Element>& chemin) {
  std::vector<std::string_view> parties;
  for (std::size_t p = 0; p < selecteur.size();) {
    // The last part has no blank after it, so the npos returned by the search is brought back to
    // the end of the text. Runs of blanks give empty pieces, which the next line drops.
    const std::size_t f = std::min(selecteur.find_first_of(" \t\r\n", p), selecteur.size());
    if (f > p) parties.push_back(selecteur.substr(p, f - p));
    p = f + 1;
  }
  int classes = 0, balises = 0;
  // One past the next element to try. It is kept from one part to the next, so an element already
  // used by a part cannot serve again for an earlier part of the selector.
  std::size_t e = chemin.size();
  // Goes from right to left, since the last part has to match the element itself. The decrement
  // inside the condition lets an unsigned index stop cleanly after 0.
  for (std::size_t k = parties.size(); k-- > 0;) {
    const std::string_view partie = parties[k];
    // Child and sibling combinators, pseudo-classes, attributes and ids are refused outright
    // rather than misread as part of a tag name.
    if (partie.find_first_of(">+~:[#") != std::string_view::npos) return std::nullopt;
    // For "p.a.b" this gives "p", and the loop below collects "a" and "b". For ".b" the tag is
    // empty, meaning that no particular tag is required.
    std::string_view balise = partie.substr(0, partie.find('.'));
    std::vector<std::string_view> voulues;
    for (std::size_t p = partie.find('.'); p != std::string_view::npos;) {
      const std::size_t f = partie.find('.', p + 1);
      voulues.push_back(partie.substr(p + 1, f == std::string_view::npos ? f : f - p - 1));
      p = f;
    }
    // The universal selector matches whatever the tag and adds nothing to the specificity, exactly
    // like an absent tag.
    if (balise == "*") balise = {};
    // An element may carry more classes than the part asks for; the order in which it lists them
    // does not matter.
    const auto convient = [&](const Element& el) {
      if (!balise.empty() && el.balise != balise) return false;
      for (const auto v : voulues)
        if (std::find(el.classes.begin(), el.classes.end(), v) == el.classes.end()) return false;
      return true;
    };
    // The last part is the element itself; each earlier one any of its ancestors, in order.
    bool trouve = false;
    // Takes the nearest ancestor that matches, which is enough when blanks are the sole
    // combinator: a nearer match leaves more ancestors for the remaining parts. With ".a p" on
    // div.a > p.b, "p" uses index 1 and ".a" then finds index 0.
    while (e > 0 && !trouve) {
      trouve = convient(chemin[--e]);
      // The last part gets a single try: if the element itself does not match, its ancestors must
      // not stand in for it.
      if (k + 1 == parties.size()) break;
    }
    if (!trouve) return std::nullopt;
    classes += static_cast<int>(voulues.size());
    balises += balise.empty() ? 0 : 1;
  }
  // Pairs compare by their first member and then the second, so one class outweighs any number of
  // tags, as in CSS.
  return std::make_pair(classes, balises);
}

// The top margin of the last element of `chemin` when the page is printed: the rules of the
// sheet and of its `@media print` block (the other at-rules left out) whose selector designates
// it, the most specific first, the later one on a tie, `margin` giving its first value.
std::string marge_haute_imprimee(std::string_view css, const std::vector<Element>& chemin) {
  // A copy is needed because the comments are cut out of it; otherwise a brace or semicolon inside
  // a comment would upset the scan. The views used further down point into this copy.
  std::string texte(css);
  for (std::size_t p = texte.find("/*"); p != std::string::npos; p = texte.find("/*", p))
    texte.erase(p, texte.find("*/", p) + 2 - p);
  // Both are shared by the nested calls below, so rules inside the print block compete with those
  // outside it. The text "(aucune)" comes back when no matching rule sets the margin.
  std::optional<std::pair<int, int>> meilleure;
  std::string valeur = "(aucune)";
  // A std::function rather than a plain lambda, because the body calls itself by name to read the
  // rules of the print block.
  std::function<void(std::string_view)> lire_regles = [&](std::string_view t) {
    for (std::size_t p = 0;;) {
      const std::size_t ouvre = t.find('{', p);
      if (ouvre == std::string_view::npos) return;
      const std::string_view tete = sans_blancs(t.substr(p, ouvre - p));
      std::size_t ferme = ouvre + 1;
      // Counts nested braces so that an at-rule is taken whole, and ends one past the closing
      // brace. With "a{b}", `ouvre` is 1 and `ferme` ends at 4, so the body is one character long,
      // 4 - 1 - 2. The braces must balance, since the loop has no other stop.
      for (int profondeur = 1; profondeur > 0; ++ferme) profondeur += t[ferme] == '{' ? 1 : t[ferme] == '}' ? -1 : 0;
      const std::string_view corps = t.substr(ouvre + 1, ferme - ouvre - 2);
      p = ferme;
      if (tete.starts_with("@")) {
        // The print block is read at its place in the sheet, which keeps the order of the rules
        // and therefore the outcome of ties. The name is compared exactly, so a longer media query
        // is left out.
        if (tete == "@media print") lire_regles(corps);
        continue;
      }
      for (std::size_t d = 0; d < corps.size();) {
        const std::size_t f = std::min(corps.find(';', d), corps.size());
        const std::string_view declaration = corps.substr(d, f - d);
        d = f + 1;
        const std::size_t deux_points = declaration.find(':');
        // The blank text after the last semicolon of a rule has no colon and is dropped here.
        if (deux_points == std::string_view::npos) continue;
        const std::string_view propriete = sans_blancs(declaration.substr(0, deux_points));
        std::string_view v = sans_blancs(declaration.substr(deux_points + 1));
        if (propriete == "margin") {
          // The first value of the shorthand is the top margin: "2mm 0" gives "2mm". A single
          // value has no blank and is kept whole.
          v = v.substr(0, v.find(' '));
        } else if (propriete != "margin-top") {
          continue;
        }
        // A list such as "h1, p" is tried selector by selector, since specificity belongs to one
        // selector and not to the whole rule. When no comma is left, `q` moves past the end and
        // the loop stops.
        for (std::size_t q = 0; q <= tete.size();) {
          const std::size_t virgule = std::min(tete.find(',', q), tete.size());
          const auto sp = specificite(sans_blancs(tete.substr(q, virgule - q)), chemin);
          q = virgule + 1;
          // The comparison accepts equality so that a later declaration replaces an earlier one of
          // the same specificity; a strict one would keep the first.
          if (sp && (!meilleure || *sp >= *meilleure)) {
            meilleure = sp;
            valeur = v;
          }
        }
      }
    }
  };
  lire_regles(texte);
  return valeur;
}

TEST(FeuilleDeStyle, BlocDuDestinataireAbaisseALImpression) {
  // The recipient block of a letter stands 16 mm lower than the sender's, on screen and on
  // paper: no rule of the header (which sets its paragraphs' margins to nothing) may win over it.
  const std::string_view css = feuille_de_style_documents();
  // The path starts at the root and leaves out the paragraph, which is added to a copy of it for
  // either block.
  const std::vector<Element> entete = {{"html", {}}, {"body", {}}, {"article", {"lettre"}}, {"header", {"entete"}}};
  auto destinataire = entete, expediteur = entete;
  destinataire.push_back({"p", {"destinataire"}});
  expediteur.push_back({"p", {"expediteur"}});
  EXPECT_EQ(marge_haute_imprimee(css, destinataire), "16mm");
  // The sender's paragraph acts as the control: it shows that the header's rule is really read and
  // matched, so the 16 mm above do not come from that rule being missed.
  EXPECT_EQ(marge_haute_imprimee(css, expediteur), "0");
  // The cascade as read here: the most specific rule wins, the later one on a tie.
  EXPECT_EQ(marge_haute_imprimee(".a p { margin: 0; } .b { margin-top: 3mm; }", {{"div", {"a"}}, {"p", {"b"}}}), "0");
  // ".a .b" is worth (2, 0) and ".a p" (1, 1), so the earlier rule wins here. In the case before,
  // ".a p" at (1, 1) beats ".b" at (1, 0).
  EXPECT_EQ(marge_haute_imprimee(".a .b { margin: 2mm 0; } .a p { margin: 0; }", {{"div", {"a"}}, {"p", {"b"}}}),
            "2mm");
  // Both "p" rules weigh (0, 1), so the print one wins by coming later. The screen block comes
  // later still and would give 9mm if it were read.
  EXPECT_EQ(marge_haute_imprimee("p { margin: 1mm; } @media print { p { margin-top: 4mm; } } @media screen { p { "
                                 "margin: 9mm; } }",
                                 {{"p", {}}}),
            "4mm");
}

// Puts `t` in the cover, the footer, the file name and the text slots of the blocks, next to fixed
// texts and to the empty or uneven shapes of some kinds. The page tests search for and count `t`,
// so adding a block that contains it changes the total expected at the end of the file.
DocumentRapport document_complet(const std::string& t) {
  DocumentRapport d;
  d.titre = "Rapport " + t;
  d.surtitre = t;
  d.mention = t;
  d.pied = t;
  d.fichier = "rapport-" + t;
  std::vector<Barre> mois;
  for (const char* m : {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."})
    mois.push_back({m, static_cast<double>(mois.size() % 4)});
  // Replaces the label of the second month, so that the text also lands in an SVG label of a
  // vertical chart.
  mois[1].libelle = t;
  d.blocs = {
      BlocTitre{t, 1},
      BlocTitre{"Sous-titre", 2},
      BlocParagraphe{t, false},
      BlocParagraphe{"En retrait", true},
      BlocListe{{t, "deux"}},
      BlocListe{},
      BlocChiffres{{Chiffre{t, t, t}, Chiffre{"Sorties", "4", std::nullopt}}},
      BlocTableau{{t, "Nombre"}, {{t, "1"}, {"", "2", "trois"}}, {false, true}, t, false},
      BlocTableau{{}, {{"Structure", t}}, {}, std::nullopt, true},
      BlocGraphique{graphique(t, mois, true, std::nullopt, t)},
      BlocGraphique{graphique("Âges", {{t, 3}, {"60 à 74 ans", 0.4}}, false, 7)},
      BlocGraphique{graphique("Rien", {}, false)},
      BlocSaisie{t + "\n" + t + "\n\n" + t},
      BlocSaisie{" \n"},
  };
  return d;
}

TEST(RendrePageRapport, CadreLigneParLigne) {
  DocumentRapport d;
  d.titre = "Rapport d'activité 2026";
  d.surtitre = "A & B — Lyon";
  d.fichier = "rapport-activite-2026";
  // Adds the "compact" class to the article; its absence is checked at the end of the test.
  d.compact = true;
  d.blocs = {BlocParagraphe{"Bonjour", false}};
  const std::string page = rendre_page_rapport(d);
  const std::string css(feuille_de_style_documents());
  // The style sheet is inserted unescaped, whereas titles and attributes are escaped. The mention
  // and the footer text were left empty, yet their elements are still printed.
  EXPECT_EQ(page,
            "<!doctype html>\n"
            "<html lang=\"fr\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
            "initial-scale=1\">\n"
            "<title>Rapport d&#39;activité 2026 · A &amp; B — Lyon</title>\n"
            "<meta name=\"generator\" content=\"Dozar Kavel 1.0.0\">\n"
            "<style>\n" + css + "</style>\n"
            "</head><body data-fichier=\"rapport-activite-2026\">\n"
            "<div class=\"outils\"><b>Dozar Kavel</b><span>Imprimez ce document en A4 portrait (⌘P sur Mac, Ctrl+P sous "
            "Windows), ou enregistrez-le en PDF.</span></div>\n"
            "<article class=\"rapport compact\">\n"
            "<header class=\"couverture\"><p class=\"surtitre\">A &amp; B — Lyon</p><h1>Rapport d&#39;activité 2026</h1>"
            "<p class=\"mention\"></p></header>\n"
            "<p>Bonjour</p>\n"
            "<footer class=\"pied\"></footer>\n"
            "</article>\n"
            "</body></html>\n");
  d.compact = false;
  // Searching backwards from position 0 can match nowhere but at the start, which makes this a
  // prefix test.
  EXPECT_EQ(rendre_article_rapport(d).rfind("<article class=\"rapport\">\n", 0), 0u);
  EXPECT_TRUE(rendre_article_rapport(d).ends_with("</footer>\n</article>"));
}

TEST(RendrePageRapport, LesTextesPiegesRestentInertes) {
  const DocumentRapport d = document_complet(PIEGE);
  const std::string page = rendre_page_rapport(d);
  // These searches cover the whole page, style sheet included, so they also fail if the sheet
  // comes to contain one of these fragments.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("x&y"), std::string::npos);
  EXPECT_EQ(page.find("l'été"), std::string::npos);
  // Every place the text lands, attributes included.
  EXPECT_NE(page.find("data-fichier=\"rapport-&lt;script&gt;alert(&quot;x&amp;y&quot;)&lt;/script&gt; l&#39;été\""),
            std::string::npos);
  EXPECT_NE(page.find("aria-label=\"&lt;script&gt;"), std::string::npos);
}

// Gives a test a temporary file to pass a page to the parser by its path. The process id in the
// name keeps test processes running at the same time apart, and the file is removed after the
// test, even a skipped or failed one.
class PageAnalysee : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = fs::temp_directory_path() / ("dk-page-" + std::to_string(::getpid()) + ".html");
  }
  void TearDown() override { fs::remove(chemin_); }

  std::optional<nlohmann::json> analyser(const std::string& page) {
    // The stream is a temporary destroyed at the end of this statement, so the page is flushed and
    // closed before the parser opens it.
    std::ofstream(chemin_, std::ios::binary) << page;
    return analyse_html::analyser(chemin_.string());
  }

  fs::path chemin_;
};

TEST_F(PageAnalysee, ChaqueGenreDeBlocSansErreurHtml5EtTextesRendusTelsQuels) {
  const DocumentRapport d = document_complet(PIEGE);
  const auto r = analyser(rendre_page_rapport(d));
  // An empty result means that the tools could not be used, which is not a failure of the page; a
  // parse error arrives as an "erreur" key instead.
  if (!r) GTEST_SKIP() << "python3 ou html5lib absent";
  ASSERT_FALSE(r->contains("erreur")) << r->dump();
  EXPECT_EQ((*r)["titre"], "Rapport " + PIEGE + " · " + PIEGE);
  EXPECT_EQ((*r)["fichier"], "rapport-" + PIEGE);
  EXPECT_EQ((*r)["styles"], 1);
  const auto balises = (*r)["balises"].get<std::vector<std::string>>();
  // The names come back once per kind of tag and not once per element: the report holds several
  // <li> and <figure>, yet the loop below expects a count of 1.
  EXPECT_EQ(std::count(balises.begin(), balises.end(), "script"), 0);
  for (const char* b : {"article", "h2", "h3", "ul", "li", "table", "thead", "svg", "rect", "figure", "figcaption"})
    EXPECT_EQ(std::count(balises.begin(), balises.end(), b), 1) << b;
  // The chart without bars prints a sentence in place of its drawing, so it has no label here and
  // two remain, in page order.
  EXPECT_EQ((*r)["aria"], (nlohmann::json{PIEGE, "Âges"}));
  // The text went through the parser as it was written: cover (3), footer, title, paragraph, list,
  // tile (3), table (heading, cell, note), label/value cell, chart (caption, month, note),
  // horizontal bar label, and the zone (3 lines).
  EXPECT_EQ(occurrences((*r)["article"].get<std::string>(), PIEGE), 21u);
}

}  // namespace test_html
