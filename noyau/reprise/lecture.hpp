#pragma once
// Reading the fields of the data rows of a workbook, with a French note for everything left
// aside or interpreted. A reader never fails and never stops the takeover: it gives a value,
// nothing, or a refusal it has noted; the caller decides whether a refused required field
// drops the row. No note and no interpretation ever quotes a text holding a social-security
// number.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/reprise/correspondance.hpp"
#include "noyau/reprise/formats.hpp"
#include "noyau/reprise/valeurs.hpp"
#include "noyau/texte/dates.hpp"

// One line or value left aside.
struct Ecart {
  std::string feuille;      // the sheet's name
  std::string identifiant;  // the person's code, the identifier typed, or empty
  std::string texte;        // a complete French sentence
  uint32_t ligne = 0;       // the sheet row as the spreadsheet numbers it; 0 for no single row

  friend bool operator==(const Ecart&, const Ecart&) = default;
};

// A group of identical approximate recognitions of a list value, for the user to verify.
struct Interpretation {
  std::string champ;    // the column's label; "Pathologie" for the three pathology columns
  std::string valeur;   // the cell as read (empty when it holds a social-security number)
  std::string retenue;  // the list value kept
  uint32_t nombre = 1;  // how many times

  friend bool operator==(const Interpretation&, const Interpretation&) = default;
};

// The row being read, as its notes name it.
struct LigneLue {
  std::string identifiant;
  std::string_view feuille;
  std::span<const ValeurCellule> cellules;
  uint32_t ligne = 0;
};

// Where the takeover finds an interpretation already listed, so that merging stays cheap
// however many rows there are. Indexes entries appended since its last use; entries are only
// ever appended to the list.
class IndexInterpretations {
 public:
  Interpretation* trouver(std::vector<Interpretation>& liste, const Interpretation& cle);

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::size_t> positions_;
  std::size_t indexees_ = 0;
};

// What every reader of one table receives.
struct LectureTable {
  std::span<const FormatColonne> colonnes;
  const Correspondance& correspondance;
  std::vector<Ecart>& ecarts;
  std::vector<Interpretation>& interpretations;
  Date aujourdhui;  // the takeover's reference date
  IndexInterpretations index_interpretations = {};
};

// The outcome of a reader that tells three cases apart.
template <class T>
struct ChampLu {
  enum Issue : uint8_t {
    Absent,  // no column, or an empty cell: nothing noted
    Lu,      // `valeur` holds the value read
    Refuse,  // the cell held something not accepted: already noted
  };
  Issue issue = Absent;
  T valeur{};
};

// What the caller does with a refused value, ending the refusal notes.
inline constexpr std::string_view PERSONNE_NON_REPRISE = "personne non reprise";
inline constexpr std::string_view BILAN_NON_REPRIS = "bilan non repris";
inline constexpr std::string_view INSCRIPTION_NON_REPRISE = "inscription non reprise";
inline constexpr std::string_view ORIENTATION_NON_REPRISE = "orientation non reprise";
inline constexpr std::string_view LAISSE_VIDE = "laissé vide";

// A data row: its index in the sheet's rows and its number as the spreadsheet shows it.
struct LigneDonnees {
  std::size_t index;
  uint32_t numero;
  friend bool operator==(LigneDonnees, LigneDonnees) = default;
};

// The rows after the header row where a mapped column other than the identifier holds a cell
// that does not count as empty; `premiere_ligne` is the spreadsheet number of `lignes[0]`.
std::vector<LigneDonnees> lignes_de_donnees(std::span<const std::vector<ValeurCellule>> lignes,
                                            uint32_t premiere_ligne, const Correspondance& correspondance);

// The key on which person identifiers are matched: the raw text trimmed, upper-cased, white
// space runs made single blanks, and leading zeros dropped from a text of digits alone
// ("0042" and the number 42 both give "42", "000" gives "0").
std::string identifiant_canonique(const ValeurCellule& cellule);

// A cell quoted inside a note: " « " + its first 40 characters (+ "…" when longer) + " »";
// the empty text for a cell without text or holding a social-security number.
std::string citer_valeur(const ValeurCellule& cellule);

// Appends a note on the row.
void noter_ecart(std::vector<Ecart>& ecarts, const LigneLue& ligne, std::string texte);
// Appends "{message} : {consequence}." (" ;" instead of " :" when the message already holds
// " : ").
void noter_refus(LectureTable& lecture, const LigneLue& ligne, std::string_view message,
                 std::string_view consequence);

// The column format of a field of the table (a programming error when the table has none).
const FormatColonne& colonne_du_champ(const LectureTable& lecture, ChampImport champ);
// The row's cell for a field: none when the field has no column, an empty cell past the end
// of the row.
const ValeurCellule* cellule_du_champ(const LectureTable& lecture, const LigneLue& ligne, ChampImport champ);

// A dated field: refused in the future (except the end of an enrolment) or before 2000; a
// month and year reads as its first day, with a note.
ChampLu<Date> lire_champ_date(LectureTable& lecture, const LigneLue& ligne, ChampImport champ,
                              std::string_view consequence);
// A required date: its absence is noted as a refusal ("{label} vide").
std::optional<Date> exiger_date(LectureTable& lecture, const LigneLue& ligne, ChampImport champ,
                                const ChampLu<Date>& lu, std::string_view consequence);
// A birth date or year, at most 110 years back and not in the future.
ChampLu<Naissance> lire_champ_naissance(LectureTable& lecture, const LigneLue& ligne, ChampImport champ);
// A free text, trimmed; one that holds a social-security number is refused and left empty.
std::optional<std::string> lire_champ_texte(LectureTable& lecture, const LigneLue& ligne, ChampImport champ);
// One value of a list read from `cellule` (the field's cell or a piece of it): the value's
// label, by its label, a synonym, or a word stem (then recorded as an interpretation).
ChampLu<std::string_view> lire_champ_liste(LectureTable& lecture, const LigneLue& ligne, ChampImport champ,
                                           ListeValeurs liste, const ValeurCellule& cellule,
                                           std::string_view consequence);
// "ALD" and "Retour reçu".
std::optional<bool> lire_champ_oui_non(LectureTable& lecture, const LigneLue& ligne, ChampImport champ);
// The answers of the follow-up calls.
std::optional<Reponse> lire_champ_reponse(LectureTable& lecture, const LigneLue& ligne, ChampImport champ);
// A measure or a count of sessions, within the measure table's bounds (0 to 400 for counts),
// whole where the column asks for it; units, decimal commas and grouped thousands accepted.
std::optional<double> lire_champ_nombre(LectureTable& lecture, const LigneLue& ligne, ChampImport champ);
