#pragma once
// What the four workbook parsers share: the cells of a sheet gathered into its rows
// within the reading's bounds, numbers turned into dates or numbers by their format, and
// texts made valid UTF-8 whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/reprise/classeur.hpp"
#include "noyau/reprise/valeurs.hpp"
#include "noyau/texte/dates.hpp"

// What a number's display format makes of it.
enum class GenreNombre : uint8_t {
  Nombre,     // a plain number
  DateHeure,  // a date, a time of day, or both
  Duree,      // an elapsed time ([h], [m] or [s] in its format)
};

// Built-in number formats of the workbook formats, by identifier.
GenreNombre genre_format_integre(uint32_t identifiant);
// A format code: date and time letters outside quoted text, escapes and brackets; a bracket
// holding only h, m or s letters makes it a duration.
GenreNombre genre_code_format(std::string_view code);

// The calendar day of a serial number: days from 30 December 1899, or from 1 January 1904 in
// that date system; serials below 60 one day later (the spreadsheet's 29 February 1900 that
// never was); the time rounded to the millisecond before the day is taken. Nothing when the
// day leaves the calendar.
std::optional<Date> date_depuis_serie(double serie, bool systeme_1904);

// A number as a cell value: a date for a date-and-time format and a serial of at least 1,
// otherwise the number (a time of day alone, a duration). A value that is not finite, which no
// workbook program writes, is taken as empty.
ValeurCellule valeur_nombre(double x, GenreNombre genre, bool systeme_1904);

// Makes the text valid UTF-8 in place: every ill-formed sequence becomes U+FFFD. The usual
// valid text is only scanned.
void rendre_utf8_valide(std::string& texte);
// Appends UTF-16 code units (little-endian bytes), a lone surrogate as U+FFFD.
void ajouter_utf16le(std::string& sortie, const uint8_t* octets, std::size_t nb_unites);
// Appends characters U+0000 to U+00FF given one byte each.
void ajouter_latin1(std::string& sortie, const uint8_t* octets, std::size_t nb);

// The bounds of the reading, with the cells the sheets already read have used.
class BudgetLecture {
 public:
  explicit BudgetLecture(const LimitesLecture& limites) : limites_(limites) {}
  const LimitesLecture& limites() const { return limites_; }
  // The cells a sheet may still hold.
  uint64_t cellules_disponibles() const;
  // The bytes of text the sheets may still keep.
  uint64_t octets_textes_disponibles() const;
  void consommer(uint64_t cellules, uint64_t octets_textes) {
    cellules_utilisees_ += cellules;
    octets_utilises_ += octets_textes;
  }
  // A sheet was refused for passing a bound on cells or texts.
  void noter_depassement() { depasse_ = true; }
  bool depasse() const { return depasse_; }

 private:
  const LimitesLecture& limites_;
  uint64_t cellules_utilisees_ = 0;
  uint64_t octets_utilises_ = 0;
  bool depasse_ = false;
};

// Gathers the cells of one sheet as they are read, then lays them out in rows. Empty cells are
// not kept. Each row runs from the leftmost column holding a value in the sheet to its own last
// value; a row without any value is empty. So what a sheet costs is what it holds: its values,
// the empty cells between them in their rows, and one cell's worth for each row from the first
// to the last holding a value; a stray value far to the right or far below costs its own row,
// not a rectangle.
//
// Cells usually come row by row, each row from left to right: they then go straight into their
// rows; a cell out of that order sends every cell into a list placed at the end. Once a bound is
// passed the sheet is refused and further cells are ignored.
class CollecteurFeuille {
 public:
  explicit CollecteurFeuille(BudgetLecture& budget);

  // Row and column counted from 0. Returns false once the sheet is over a bound.
  bool ajouter(uint64_t ligne, uint64_t colonne, ValeurCellule valeur);
  bool refusee() const { return refusee_; }
  // Whether `n` more cells may still be held (checked before a repeat is multiplied out).
  bool peut_ajouter(uint64_t n) const;

  // The sheet, or nothing when it was refused or what it holds is over a bound.
  std::optional<FeuilleClasseur> terminer(std::string nom, bool visible);

 private:
  struct LigneDense {
    uint32_t numero;
    uint32_t debut;    // column of cellules[0]
    uint64_t comptees;  // the cells counted for the row: its cells, or the room made for them
    std::vector<ValeurCellule> cellules;  // the gaps between values held as empty cells
  };
  struct Entree {
    uint32_t ligne;
    uint32_t colonne;
    ValeurCellule valeur;
  };
  uint64_t maximum() const;
  // What the rows hold so far, laid out from the leftmost column `debut`: their cells, the
  // empty cells before their first value, and one for each row between the first and the last.
  uint64_t cout_des_lignes(uint64_t places, uint64_t somme_debuts, uint64_t nombre, uint64_t debut,
                           uint64_t hauteur) const;
  // What is held so far: the rows' cost, or the cells of the list.
  uint64_t tenues() const;
  void quitter_l_ordre();
  // Refuses the sheet: `borne` when it passed a bound (not for a damaged position).
  void abandonner(bool borne);
  BudgetLecture& budget_;
  bool dans_l_ordre_ = true;
  std::vector<LigneDense> lignes_;
  uint64_t places_ = 0;        // the cells of the rows, gaps included (or the room made for them)
  uint64_t somme_debuts_ = 0;  // the first columns of the rows, added up
  uint32_t debut_min_ = std::numeric_limits<uint32_t>::max();
  std::vector<Entree> desordre_;
  uint64_t octets_textes_ = 0;
  bool refusee_ = false;
};

// The shared texts of a workbook, end to end in one buffer: an empty text costs its place in
// the index and nothing more. Never more of them than the cells a workbook may hold: each is
// there for cells to refer to, and a file declaring more than could ever be referred to (a few
// hundred kilobytes can declare fifty million empty texts) is refused for its size.
class TextesPartages {
 public:
  explicit TextesPartages(const LimitesLecture& limites) : maximum_(limites.cellules_classeur) {}
  // False, and nothing added, once the maximum is reached (or 4 GB of text, far past the bound
  // on a part's bytes).
  bool ajouter(std::string_view texte);
  std::size_t taille() const { return fins_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t debut = i == 0 ? 0 : fins_[i - 1];
    return std::string_view(octets_).substr(debut, fins_[i] - debut);
  }

 private:
  uint64_t maximum_;
  std::string octets_;
  std::vector<uint32_t> fins_;  // where each text ends in `octets_`
};

// A workbook refused for holding more than the bounds allow, before any sheet was read.
Classeur classeur_trop_volumineux();

// Appends the sheet to the workbook, or its name to the unreadable ones.
void ranger_feuille(Classeur& classeur, std::string nom, std::optional<FeuilleClasseur> feuille);

// An RK number of the binary formats: a 30-bit integer or the high 30 bits of a double, then
// divided by 100 when its flag says so.
double nombre_rk(uint32_t rk);

// The value of a hexadecimal digit, -1 for another character.
int valeur_hexa(char c);

// Number parsing as the XML formats write numbers: optional blanks around, an optional sign,
// the decimal and exponent forms.
std::optional<double> lire_double(std::string_view texte);
// A whole number of at most 64 bits, without sign.
std::optional<uint64_t> lire_entier(std::string_view texte);
