#pragma once
// A printable report as a plain value: a cover (title lines), typed blocks in reading order
// and a footer line. Builders fill it from figures and dossier data; the screen shows it as
// it is and the page renderer turns it into HTML. Every text is plain: nothing is escaped or
// carries markup, each renderer deals with its own medium.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A heading: level 1 is a section heading, any other level a sub-heading.
struct BlocTitre {
  std::string texte;
  uint8_t niveau = 1;
};

// A paragraph; a discreet one (greyed) holds secondary remarks.
struct BlocParagraphe {
  std::string texte;
  bool discret = false;
};

// A bullet list.
struct BlocListe {
  std::vector<std::string> elements;
};

// One key figure: its caption, the figure already formatted, an optional small line under it.
struct Chiffre {
  std::string libelle;
  std::string valeur;
  std::optional<std::string> detail;
};

struct BlocChiffres {
  std::vector<Chiffre> chiffres;
};

// A table. A row may hold any number of cells; column i is numeric (right-aligned) only when
// `numeriques` has an element i that is true. A label/value table (`fiche`) has no heading
// row: its `entetes` are ignored.
struct BlocTableau {
  std::vector<std::string> entetes;
  std::vector<std::vector<std::string>> lignes;
  std::vector<bool> numeriques;
  std::optional<std::string> note;
  bool fiche = false;
};

// One bar of a chart; values are counts in practice, never negative.
struct Barre {
  std::string libelle;
  double valeur = 0;
};

// A bar chart: vertical columns (the twelve months) or horizontal bars labelled on the left.
// With `base_parts`, each horizontal bar's value is followed by its share of that base. A
// chart without bars is legal.
struct Graphique {
  std::string legende;  // also the chart's accessible label
  std::vector<Barre> barres;
  bool verticales = false;
  std::optional<uint64_t> base_parts;
  std::optional<std::string> note;
};

struct BlocGraphique {
  Graphique graphique;
};

// A zone the structure completes itself; blank, it is printed as ruled lines to fill by hand.
struct BlocSaisie {
  std::string texte;
};

// The alternatives keep this order: the index of a block is its kind.
using Bloc = std::variant<BlocTitre, BlocParagraphe, BlocListe, BlocChiffres, BlocTableau, BlocGraphique,
                          BlocSaisie>;

struct DocumentRapport {
  std::string titre;     // h1 of the cover, first half of the page title
  std::string surtitre;  // line above the title, second half of the page title
  std::string mention;   // line under the title
  std::string pied;      // footer line
  std::string fichier;   // file stem proposed when saving, without extension
  std::vector<Bloc> blocs;
  bool compact = false;  // short layout: smaller headings
};
