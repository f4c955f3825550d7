#pragma once
// What a workbook to take over may contain, as constant data: the four import tables (the
// sheet name and the other names a sheet is recognised by) and their columns (header label,
// header aliases, help text, kind of value, field of the dossier filled, required or not,
// written by the template or not). Recognition, the template, the reading of values and the
// takeover card all read these formats.
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/modele/modele.hpp"

// The four import tables, in the order of every list of formats and of a takeover plan.
enum class TableImport : uint8_t { Beneficiaires, Bilans, Seances, Orientations };
template <>
struct NomsVariantes<TableImport> {
  static constexpr auto noms = std::to_array<std::string_view>({"Beneficiaires", "Bilans", "Seances", "Orientations"});
};

// The field of the new dossier that an imported column fills. Fields compare by their
// position in `Genre` (the order in which a mapping is stored and walked), then, for two
// measure fields, by their `Mesure`.
class ChampImport {
 public:
  enum Genre : uint8_t {
    Identifiant,
    Nom,
    Prenom,
    Naissance,
    AnneeNaissance,
    Sexe,
    Accueil,
    Origine,
    Pathologie1,
    Pathologie2,
    Pathologie3,
    Ald,
    Sortie,
    MotifSortie,
    Relance3,
    Relance6,
    Relance12,
    IdBeneficiaire,
    TypeBilan,
    DateBilan,
    Intervenant,
    Mesure,  // carries one measure: build it with `de_mesure`
    Programme,
    Debut,
    Fin,
    Prevues,
    Suivies,
    DateOrientation,
    TypeOrientation,
    Partenaire,
    Retour,
  };

  // Implicit, so that `ChampImport::Nom` stands for the field itself.
  constexpr ChampImport(Genre genre) : genre_(genre) {}
  static constexpr ChampImport de_mesure(::Mesure m) {
    ChampImport c{Mesure};
    c.mesure_ = m;
    return c;
  }

  constexpr Genre genre() const { return genre_; }
  // The measure of a measure field; nothing for any other field.
  constexpr std::optional<::Mesure> mesure() const {
    if (genre_ != Mesure) return std::nullopt;
    return mesure_;
  }

  friend constexpr auto operator<=>(const ChampImport&, const ChampImport&) = default;
  friend constexpr bool operator==(const ChampImport&, const ChampImport&) = default;

 private:
  Genre genre_;
  ::Mesure mesure_ = ::Mesure::Poids;  // the same for every other field, so it never separates them
};
template <>
struct NomsVariantes<ChampImport::Genre> {
  static constexpr auto noms = std::to_array<std::string_view>(
      {"Identifiant", "Nom", "Prenom", "Naissance", "AnneeNaissance", "Sexe", "Accueil", "Origine",
       "Pathologie1", "Pathologie2", "Pathologie3", "Ald", "Sortie", "MotifSortie", "Relance3", "Relance6",
       "Relance12", "IdBeneficiaire", "TypeBilan", "DateBilan", "Intervenant", "Mesure", "Programme", "Debut",
       "Fin", "Prevues", "Suivies", "DateOrientation", "TypeOrientation", "Partenaire", "Retour"});
};

// The textual forms, used only to build widget identifiers: the value name ("Beneficiaires",
// "DateBilan"), and for a measure field "Mesure" with the measure's value name in brackets
// ("Mesure(TourTaille)").
std::string_view forme_textuelle(TableImport table);
std::string forme_textuelle(ChampImport champ);

// The eight closed value lists.
enum class ListeValeurs : uint8_t { Sexe, OuiNon, Origine, Pathologie, TypeBilan, MotifSortie, Pratique, TypeOrientation };
template <>
struct NomsVariantes<ListeValeurs> {
  static constexpr auto noms = std::to_array<std::string_view>(
      {"Sexe", "OuiNon", "Origine", "Pathologie", "TypeBilan", "MotifSortie", "Pratique", "TypeOrientation"});
};

// The labels of a list's values, in list order: the texts the template offers in its
// drop-down lists and the takeover keeps (the model's own labels).
std::span<const std::string_view> libelles_liste(ListeValeurs liste);

// The kind of value a column holds.
struct NatureColonne {
  enum Genre : uint8_t { Texte, Identifiant, Date, DateOuAnnee, Nombre, Liste };
  Genre genre = Texte;
  bool entier = false;                      // `Nombre`: whole numbers only
  ListeValeurs liste = ListeValeurs::Sexe;  // `Liste`: the list of its values

  friend constexpr bool operator==(const NatureColonne&, const NatureColonne&) = default;
};

// One column of an import table.
struct FormatColonne {
  std::string_view libelle;                // header label of the template and of the card
  std::span<const std::string_view> alias;  // further header names, already normalised
  std::string_view aide;                   // note of the template's header cell
  NatureColonne nature;
  ChampImport champ;
  bool obligatoire;
  bool dans_modele;  // written by the template
};

// One import table.
struct FormatTable {
  std::vector<FormatColonne> colonnes;     // also the column order of the template sheet
  std::string_view nom;                    // sheet name
  std::span<const std::string_view> alias;  // further sheet names, already normalised
  TableImport table;
};

// The four formats in `TableImport` order, built anew from constant data at each call.
std::vector<FormatTable> formats_import();
// The format of one table.
FormatTable format_de_table(TableImport table);
