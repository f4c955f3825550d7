#pragma once
// The Excel export of the whole dossier, as values: an ordered list of sheets, each with its
// name, its column headers and its rows of typed cells. Writing them into a workbook is the
// job of `noyau/classeur.hpp`; building them changes nothing in the dossier.
//
// The sheet names and the headers are a file contract: the data takeover recognises a
// workbook produced here by its sheet names, so they never change, accents included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "noyau/base/grands_blocs.hpp"
#include "noyau/texte/dates.hpp"

struct Dossier;

struct CelluleExportVide {
  friend bool operator==(const CelluleExportVide&, const CelluleExportVide&) = default;
};
// Never empty. The text is a view: of a text of the dossier the sheets were built from, of a
// label, or of a text the build made and the sheet keeps (`TextesExport`). The sheets must not
// outlive the dossier they were built from.
struct CelluleTexte {
  std::string_view texte;
  friend bool operator==(const CelluleTexte&, const CelluleTexte&) = default;
};
struct CelluleNombre {
  double valeur;
  friend bool operator==(const CelluleNombre&, const CelluleNombre&) = default;
};
struct CelluleDate {
  Date date;
  friend bool operator==(const CelluleDate&, const CelluleDate&) = default;
};
using CelluleExport = std::variant<CelluleExportVide, CelluleTexte, CelluleNombre, CelluleDate>;

// The texts a sheet's build makes (joined labels, names put together), kept in large blocks that
// never move, so that a cell may point into them and no text costs an allocation of its own.
// They may hold health data: the blocks are wiped when released.
class TextesExport {
 public:
  TextesExport() = default;
  TextesExport(TextesExport&&) noexcept = default;
  TextesExport& operator=(TextesExport&& o) noexcept;
  ~TextesExport();
  std::string_view garder(std::string_view texte);

 private:
  void vider();
  struct Bloc {
    std::unique_ptr<char[]> octets;
    std::size_t taille = 0;
  };
  std::vector<Bloc> blocs_;
  std::size_t libre_ = 0;  // room left in the last block
};

// The data rows of a sheet, cell after cell in one array: row i is the `largeur` cells from
// i × largeur. Rows are added whole, so each holds exactly one cell per header.
class LignesExport {
 public:
  explicit LignesExport(std::size_t largeur = 0) : largeur_(largeur) {}
  std::size_t size() const { return largeur_ == 0 ? 0 : cellules_.size() / largeur_; }
  bool empty() const { return cellules_.empty(); }
  std::size_t largeur() const { return largeur_; }
  std::span<const CelluleExport> operator[](std::size_t i) const { return {cellules_.data() + i * largeur_, largeur_}; }
  std::span<CelluleExport> operator[](std::size_t i) { return {cellules_.data() + i * largeur_, largeur_}; }

  class const_iterator {
   public:
    using value_type = std::span<const CelluleExport>;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const LignesExport* l, std::size_t i) : l_(l), i_(i) {}
    value_type operator*() const { return (*l_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator c = *this;
      ++i_;
      return c;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    const LignesExport* l_ = nullptr;
    std::size_t i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void reserve(std::size_t lignes) { cellules_.reserve(lignes * largeur_); }
  // A new row of empty cells, to fill; valid until the next row is added.
  std::span<CelluleExport> ajouter() {
    cellules_.resize(cellules_.size() + largeur_);
    return {cellules_.data() + cellules_.size() - largeur_, largeur_};
  }
  // A new row of the given cells, as many as the headers (missing ones are left empty).
  void ajouter(std::span<const CelluleExport> cellules) {
    const auto l = ajouter();
    std::copy_n(cellules.begin(), std::min(cellules.size(), l.size()), l.begin());
  }
  void ajouter(std::initializer_list<CelluleExport> cellules) {
    ajouter(std::span<const CelluleExport>(cellules.begin(), cellules.size()));
  }

 private:
  std::vector<CelluleExport, AllocateurGrandsBlocs<CelluleExport>> cellules_;
  std::size_t largeur_ = 0;
};

struct FeuilleExport {
  std::string_view nom;  // one of the fixed sheet names (static text)
  std::vector<std::string> colonnes;
  LignesExport lignes;
  TextesExport textes;  // texts made for this sheet's cells
};

// The text, or `CelluleExportVide` when it is empty; the cell points to the text given.
CelluleExport cellule_texte(std::string_view texte);

FeuilleExport creer_feuille_export(std::string_view nom, std::vector<std::string> colonnes);

// Every table of the dossier, 8 to 12 sheets in their fixed order. `aujourdhui` dates the
// export and gives the ages. Reads the dossier only; never fails. The sheets point into the
// dossier: it must stay unchanged, and alive, as long as they are used.
std::vector<FeuilleExport> construire_feuilles_export(const Dossier& dossier, Date aujourdhui);
std::vector<FeuilleExport> construire_feuilles_export(const Dossier&& dossier, Date aujourdhui) = delete;
