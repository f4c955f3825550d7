/*
 * Builds markup by appending to a single string passed down by reference, so nested pieces make no
 * temporary page. A whole page is the shared start, the article with its blocks in document order,
 * then the fixed end. Each block goes through `ajouter_bloc`, where a visitor picks the writer for
 * its kind; tables, charts and typed-in text have helpers of their own. Document text reaches the
 * string through `ajouter_echappe`, while tags, class names and the style sheet are added raw. The
 * forms returning a string wrap the appending ones.
 */
#include "noyau/documents/html.hpp"

#include <charconv>
#include <cstdint>
#include <span>

#include "noyau/affichage/format.hpp"
#include "noyau/documents/ressources.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// Chart geometry, in the units of the SVG view box.
constexpr double LARGEUR = 680;
// Columns grow upwards from y = 184. The tallest is 164 high, so its top is at 20 and its value
// label at 15, inside the view box. The base line in `ajouter_colonnes` repeats 184 as literal
// text and must move with this constant.
constexpr double BASE_COLONNES = 184;
constexpr double HAUTEUR_UTILE_COLONNES = 164;
constexpr double Y_MOIS = 202;
constexpr double PAS_BARRES = 24;
// Bars start at x = 300, and the longest ends at 584 with its label at 592, leaving 88 units
// before the right edge. `ajouter_barres` also writes 300 as literal text in the rect.
constexpr double X_BARRES = 300;
constexpr double LARGEUR_UTILE_BARRES = 284;
constexpr double LARGEUR_MIN_BARRE = 2;
constexpr std::string_view COULEUR_BARRE = "#0B65C2";
constexpr std::string_view COULEUR_BASE = "#DEE4EA";

// A coordinate with exactly one decimal and a point ("12.0").
void ajouter_un_decimal(std::string& s, double x) {
  // The greatest double has 309 digits before the point; with sign, point and decimal that makes
  // 312 characters, so a finite value fits.
  char tampon[400];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 1);
  std::string_view t(tampon, static_cast<std::size_t>(r.ptr - tampon));
  // A small negative such as -0.04 rounds to "-0.0"; the sign is dropped so that zero has one
  // spelling.
  if (t == "-0.0") t = "0.0";
  s += t;
}

void ajouter_entier(std::string& s, uint64_t n) { s += std::to_string(n); }

// The value as a whole count for a share: fraction dropped, below zero (or not a number) 0.
uint64_t effectif(double v) {
  // Written as a negation because every comparison with NaN is false: `v <= 0` would let NaN
  // through to the cast.
  if (!(v > 0)) return 0;
  // This is 2^64 - 2048, the greatest double below 2^64. Converting a double of 2^64 or more to
  // uint64_t is undefined, so the count saturates here.
  if (v >= 18446744073709549568.0) return UINT64_MAX;
  return static_cast<uint64_t>(v);
}

// The printed number goes through `arrondi_demi_haut`, while the share is taken from the truncated
// count: for 2.7 the percentage is that of 2. Without a base there is no parenthesis.
std::string etiquette_valeur(const Barre& b, const std::optional<uint64_t>& base_parts) {
  std::string s = format_nombre(arrondi_demi_haut(b.valeur), 0, 0);
  if (base_parts) {
    s += " (";
    s += format_pourcentage(effectif(b.valeur), *base_parts);
    s += ')';
  }
  return s;
}

// `m` is the value drawn at full height and must be above zero. With m = 10, a value of 5 gives a
// height of 82, a top at y = 102 and a label at 97.
void ajouter_colonnes(std::string& s, const Graphique& g, double m) {
  s += "<svg viewBox=\"0 0 680 210\" role=\"img\" aria-label=\"";
  ajouter_echappe(s, g.legende);
  s += "\"><line x1=\"0\" y1=\"184\" x2=\"680\" y2=\"184\" stroke=\"";
  s += COULEUR_BASE;
  s += "\"/>";
  // The caller has ruled out an empty list, so this never divides by zero. Four bars give slots of
  // 170: the second column starts at 170 + 30.6 = 200.6 and is 108.8 wide, with equal margins of
  // 18% on both sides.
  const double w = LARGEUR / static_cast<double>(g.barres.size());
  for (std::size_t i = 0; i < g.barres.size(); ++i) {
    const Barre& b = g.barres[i];
    const double h = b.valeur * HAUTEUR_UTILE_COLONNES / m;
    const double x = static_cast<double>(i) * w;
    s += "<rect x=\"";
    ajouter_un_decimal(s, x + 0.18 * w);
    s += "\" y=\"";
    ajouter_un_decimal(s, BASE_COLONNES - h);
    s += "\" width=\"";
    ajouter_un_decimal(s, 0.64 * w);
    s += "\" height=\"";
    ajouter_un_decimal(s, h);
    s += "\" rx=\"3\" fill=\"";
    s += COULEUR_BARRE;
    s += "\"/><text x=\"";
    ajouter_un_decimal(s, x + 0.5 * w);
    s += "\" y=\"";
    ajouter_un_decimal(s, BASE_COLONNES - h - 5);
    s += "\" text-anchor=\"middle\" class=\"valeur\">";
    ajouter_echappe(s, etiquette_valeur(b, std::nullopt));
    s += "</text><text x=\"";
    ajouter_un_decimal(s, x + 0.5 * w);
    s += "\" y=\"";
    ajouter_un_decimal(s, Y_MOIS);
    s += "\" text-anchor=\"middle\">";
    ajouter_echappe(s, b.libelle);
    s += "</text>";
  }
  s += "</svg>";
}

void ajouter_barres(std::string& s, const Graphique& g, double m) {
  s += "<svg viewBox=\"0 0 680 ";
  // The height follows the number of bars, 24 units each: three bars give a view box 72 high.
  ajouter_entier(s, static_cast<uint64_t>(PAS_BARRES) * g.barres.size());
  s += "\" role=\"img\" aria-label=\"";
  ajouter_echappe(s, g.legende);
  s += "\">";
  for (std::size_t i = 0; i < g.barres.size(); ++i) {
    const Barre& b = g.barres[i];
    double largeur = b.valeur * LARGEUR_UTILE_BARRES / m;
    // A tiny positive value stays visible: 1 out of 1000 would be 0.284 wide and is raised to 2.
    // Zero keeps a zero width, so it still differs from "almost none".
    if (b.valeur > 0 && largeur < LARGEUR_MIN_BARRE) largeur = LARGEUR_MIN_BARRE;
    const double y = PAS_BARRES * static_cast<double>(i);
    s += "<text x=\"290.0\" y=\"";
    ajouter_un_decimal(s, y + 16);
    s += "\" text-anchor=\"end\">";
    ajouter_echappe(s, b.libelle);
    s += "</text><rect x=\"300\" y=\"";
    ajouter_un_decimal(s, y + 5);
    s += "\" width=\"";
    ajouter_un_decimal(s, largeur);
    s += "\" height=\"14\" rx=\"3\" fill=\"";
    s += COULEUR_BARRE;
    s += "\"/><text x=\"";
    ajouter_un_decimal(s, largeur + X_BARRES + 8);
    s += "\" y=\"";
    ajouter_un_decimal(s, y + 16);
    s += "\" class=\"valeur\">";
    ajouter_echappe(s, etiquette_valeur(b, g.base_parts));
    s += "</text>";
  }
  s += "</svg>";
}

void ajouter_graphique(std::string& s, const Graphique& g) {
  s += "<figure class=\"graphique\"><figcaption>";
  ajouter_echappe(s, g.legende);
  s += "</figcaption>";
  if (g.barres.empty()) {
    s += "<p class=\"discret\">Aucune donnée.</p>";
  } else {
    // Starting at 1 rather than 0 keeps the scale divisible when every value is zero. It also
    // means that a chart whose greatest value is 0.5 fills only half of the space.
    double m = 1;
    for (const Barre& b : g.barres)
      if (b.valeur > m) m = b.valeur;
    if (g.verticales) {
      ajouter_colonnes(s, g, m);
    } else {
      ajouter_barres(s, g, m);
    }
  }
  if (g.note) {
    s += "<p class=\"note\">";
    ajouter_echappe(s, *g.note);
    s += "</p>";
  }
  s += "</figure>\n";
}

// The flags may be fewer than the columns; a column without a flag is treated as text.
bool numerique(const BlocTableau& t, std::size_t colonne) {
  return colonne < t.numeriques.size() && t.numeriques[colonne];
}

// `balise` is written unescaped, so it must be a literal tag name, as with "th" and "td" below.
void ajouter_cellule(std::string& s, std::string_view balise, bool nombre, std::string_view texte) {
  s += '<';
  s += balise;
  if (nombre) s += " class=\"nombre\"";
  s += '>';
  ajouter_echappe(s, texte);
  s += "</";
  s += balise;
  s += '>';
}

void ajouter_tableau(std::string& s, const BlocTableau& t) {
  // A `fiche` table has no header row: its `entetes` are not printed, but the numeric flags still
  // apply to its cells.
  if (t.fiche) {
    s += "<table class=\"donnees fiche\"><tbody>";
  } else {
    s += "<table class=\"donnees\"><thead><tr>";
    for (std::size_t i = 0; i < t.entetes.size(); ++i) ajouter_cellule(s, "th", numerique(t, i), t.entetes[i]);
    s += "</tr></thead><tbody>";
  }
  for (const auto& ligne : t.lignes) {
    s += "<tr>";
    // Each row is written at its own length, with no padding up to the number of headers.
    for (std::size_t i = 0; i < ligne.size(); ++i) ajouter_cellule(s, "td", numerique(t, i), ligne[i]);
    s += "</tr>";
  }
  s += "</tbody></table>\n";
  if (t.note) {
    s += "<p class=\"note\">";
    ajouter_echappe(s, *t.note);
    s += "</p>\n";
  }
}

void ajouter_saisie(std::string& s, const BlocSaisie& b) {
  // A text made only of white space counts as not filled in and gives an empty box instead of
  // paragraphs.
  if (sans_espaces_autour(b.texte).empty()) {
    s += "<div class=\"a-remplir\"></div>\n";
    return;
  }
  s += "<div class=\"saisie\">";
  std::string_view reste = b.texte;
  for (;;) {
    // A blank line separates paragraphs and a single line feed becomes a break: "a\nb\n\nc" gives
    // "a<br>b" and "c" in two paragraphs. When no cut is left, `substr` takes the whole remainder
    // and the loop ends after it.
    const std::size_t coupure = reste.find("\n\n");
    const std::string lignes = texte_en_lignes_html(reste.substr(0, coupure));
    // Extra blank lines between paragraphs would otherwise print as empty ones.
    if (!lignes.empty()) {
      s += "<p>";
      s += lignes;
      s += "</p>";
    }
    if (coupure == std::string_view::npos) break;
    reste.remove_prefix(coupure + 2);
  }
  s += "</div>\n";
}

// The visitor for `std::visit`, which needs a matching overload for each alternative: a new kind
// of block does not compile until it is added here. It borrows the output string and must not
// outlive it.
struct RenduBloc {
  std::string& s;

  void operator()(const BlocTitre& b) const {
    // Any level other than 1 becomes h3; h1 is left to the title of the article.
    const std::string_view balise = b.niveau == 1 ? "h2" : "h3";
    s += '<';
    s += balise;
    s += '>';
    ajouter_echappe(s, b.texte);
    s += "</";
    s += balise;
    s += ">\n";
  }
  void operator()(const BlocParagraphe& b) const {
    s += b.discret ? "<p class=\"discret\">" : "<p>";
    ajouter_echappe(s, b.texte);
    s += "</p>\n";
  }
  void operator()(const BlocListe& b) const {
    s += "<ul>";
    for (const auto& e : b.elements) {
      s += "<li>";
      ajouter_echappe(s, e);
      s += "</li>";
    }
    s += "</ul>\n";
  }
  void operator()(const BlocChiffres& b) const {
    s += "<div class=\"chiffres\">";
    for (const Chiffre& c : b.chiffres) {
      s += "<div class=\"chiffre\"><span>";
      ajouter_echappe(s, c.libelle);
      s += "</span><b>";
      ajouter_echappe(s, c.valeur);
      s += "</b><small>";
      // The small element is written even without a detail, so each figure has the same three
      // children.
      if (c.detail) ajouter_echappe(s, *c.detail);
      s += "</small></div>";
    }
    s += "</div>\n";
  }
  void operator()(const BlocTableau& b) const { ajouter_tableau(s, b); }
  void operator()(const BlocGraphique& b) const { ajouter_graphique(s, b.graphique); }
  void operator()(const BlocSaisie& b) const { ajouter_saisie(s, b); }
};

}  // namespace

// Unescaped runs are copied whole: `debut` marks the first byte not yet written. For "a<b" it
// appends "a", then the entity, then "b" after the loop. Scanning bytes suits UTF-8, whose
// multi-byte characters contain no ASCII byte. `texte` must not view `sortie`, since growth could
// move the buffer under it.
void ajouter_echappe(std::string& sortie, std::string_view texte) {
  std::size_t debut = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    std::string_view entite;
    switch (texte[i]) {
      case '&': entite = "&amp;"; break;
      case '<': entite = "&lt;"; break;
      case '>': entite = "&gt;"; break;
      case '"': entite = "&quot;"; break;
      case '\'': entite = "&#39;"; break;
      default: continue;
    }
    sortie.append(texte.substr(debut, i - debut));
    sortie += entite;
    debut = i + 1;
  }
  sortie.append(texte.substr(debut));
}

std::string echapper_html(std::string_view texte) {
  std::string s;
  s.reserve(texte.size());
  ajouter_echappe(s, texte);
  return s;
}

std::string texte_en_lignes_html(std::string_view texte) {
  std::string s;
  while (!texte.empty()) {
    const std::size_t fin = texte.find('\n');
    std::string_view ligne = texte.substr(0, fin);
    texte = fin == std::string_view::npos ? std::string_view() : texte.substr(fin + 1);
    if (fin != std::string_view::npos && ligne.ends_with('\r')) ligne.remove_suffix(1);
    ligne = sans_espaces_autour(ligne);
    if (ligne.empty()) continue;
    // The break is added only before a kept line that follows another, so "a\n\nb" gives one break
    // and none is left at either end.
    if (!s.empty()) s += "<br>";
    ajouter_echappe(s, ligne);
  }
  return s;
}

// A view on the resource bytes, without a copy; its size is explicit, so do not rely on a
// terminating zero.
std::string_view feuille_de_style_documents() {
  const std::span<const unsigned char> octets = ressource_document_css();
  return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

void ajouter_debut_page(std::string& page, std::string_view titre_html, std::string_view fichier,
                        std::string_view phrase_impression) {
  page +=
      "<!doctype html>\n"
      "<html lang=\"fr\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n<title>";
  page += titre_html;
  page +=
      "</title>\n"
      "<meta name=\"generator\" content=\"Dozar Kavel 1.0.0\">\n"
      "<style>\n";
  // Browsers do not decode entities inside a style element, so escaping would alter the rules.
  page += feuille_de_style_documents();
  page += "</style>\n</head><body data-fichier=\"";
  ajouter_echappe(page, fichier);
  page += "\">\n<div class=\"outils\"><b>Dozar Kavel</b><span>";
  ajouter_echappe(page, phrase_impression);
  page += "</span></div>\n";
}

void ajouter_bloc(std::string& sortie, const Bloc& bloc) { std::visit(RenduBloc{sortie}, bloc); }

std::string rendre_bloc(const Bloc& bloc) {
  std::string s;
  ajouter_bloc(s, bloc);
  return s;
}

void ajouter_article_rapport(std::string& s, const DocumentRapport& d) {
  s += d.compact ? "<article class=\"rapport compact\">\n" : "<article class=\"rapport\">\n";
  s += "<header class=\"couverture\"><p class=\"surtitre\">";
  ajouter_echappe(s, d.surtitre);
  s += "</p><h1>";
  ajouter_echappe(s, d.titre);
  s += "</h1><p class=\"mention\">";
  ajouter_echappe(s, d.mention);
  s += "</p></header>\n";
  for (const Bloc& b : d.blocs) ajouter_bloc(s, b);
  s += "<footer class=\"pied\">";
  ajouter_echappe(s, d.pied);
  s += "</footer>\n</article>";
}

std::string rendre_article_rapport(const DocumentRapport& document) {
  std::string s;
  ajouter_article_rapport(s, document);
  return s;
}

std::string rendre_page_rapport(const DocumentRapport& d) {
  // Both parts are escaped here because `ajouter_debut_page` inserts the title as markup: "A & B"
  // must arrive as "A &amp; B".
  std::string titre = echapper_html(d.titre);
  titre += " · ";
  ajouter_echappe(titre, d.surtitre);
  std::string page;
  // Only an estimate that spares reallocations; a longer page still grows.
  page.reserve(feuille_de_style_documents().size() + 4096 + d.blocs.size() * 512);
  ajouter_debut_page(page, titre, d.fichier, PHRASE_IMPRESSION_RAPPORT);
  ajouter_article_rapport(page, d);
  page += '\n';
  page += FIN_PAGE;
  return page;
}
