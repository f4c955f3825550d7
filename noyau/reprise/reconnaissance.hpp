#pragma once
// Recognising, without help, which row of a sheet holds the headers, which sheet column feeds
// which field of an import table, and which sheet holds which table: the automatic takeover
// plan, which the user then corrects in the takeover card. Also the checks that block a plan
// lacking what a takeover cannot do without. Pure computation on sheets already read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "noyau/reprise/classeur.hpp"
#include "noyau/reprise/correspondance.hpp"
#include "noyau/reprise/formats.hpp"

// Known names as word lists (`mots_significatifs`), each in a group (a column of a format, or
// one group for a plain list). A text found in a workbook shares no word with most known names,
// and every such name scores 0 against it (`ressemblance`), so only the names sharing a word
// with it are compared: the best scores are those of comparing it with every name.
class NomsConnus {
 public:
  void ajouter(std::vector<std::string> mots, uint32_t groupe);

  // The names in the order they were added.
  std::size_t taille() const { return noms_.size(); }
  const std::vector<std::string>& mots(std::size_t i) const { return noms_[i].mots; }

  // The best `ressemblance` of `trouves` (first) against the names of each group sharing a
  // word with them, groups in increasing order; groups scoring 0 are left out.
  std::vector<std::pair<uint32_t, uint32_t>> meilleurs_par_groupe(std::span<const std::string> trouves) const;
  // The best score against every name, 0 when none shares a word.
  uint32_t meilleur(std::span<const std::string> trouves) const;

 private:
  struct Nom {
    std::vector<std::string> mots;
    uint32_t groupe;
  };
  std::vector<Nom> noms_;
  std::unordered_map<std::string, std::vector<uint32_t>> par_mot_;  // word → names holding it
};

// The significant words of every distinct header name of the four formats (labels and aliases,
// sorted by their bytes, equal texts once), in that order.
using VocabulaireEntetes = NomsConnus;
VocabulaireEntetes vocabulaire_entetes();

// The index in `lignes` of the header row: among the first 20 rows, the first one with the
// best score, T + 3 × R (T: cells holding a text that is not only digits, blanks and . , / : -;
// R: those of them recognised, at 80 or more against the vocabulary); 0 when all score 0.
std::size_t trouver_ligne_entete(std::span<const std::vector<ValeurCellule>> lignes,
                                 const VocabulaireEntetes& vocabulaire);

// The header text of a sheet column: its cell in the header row with white space runs made
// single blanks; nothing when the cell (or the row) gives no text.
std::optional<std::string> texte_entete(const FeuilleClasseur& feuille, std::size_t ligne_entete, std::size_t colonne);
// The letters the spreadsheet shows for a column of the sheet's rows (counted from the first
// column read): "E" for the fourth column of a range starting in column B.
std::string lettres_colonne(const FeuilleClasseur& feuille, std::size_t colonne);

// How a sheet column is recognised: its header text, or "Colonne {letters}" without one.
std::string libelle_reconnaissance(const FeuilleClasseur& feuille, std::size_t ligne_entete, std::size_t colonne);

// The automatic mapping of one sheet for one table: every pair (format column, sheet column)
// scoring 60 or more, best scores first (ties by format column, then sheet column), each field
// and each sheet column taken at most once.
Correspondance correspondance_automatique(std::span<const FormatColonne> colonnes, const FeuilleClasseur& feuille,
                                          std::size_t indice_feuille, std::size_t ligne_entete);

// The automatic plan: the four tables in order, each given the visible sheet not yet taken whose
// mapping qualifies for it with the best score (3 per field mapped, a tenth of the sheet name's
// similarity, 5 more with the identifier), the first sheet on equal scores; hidden sheets are
// never chosen. Every table has an entry.
PlanReprise plan_automatique(std::span<const FeuilleClasseur> feuilles);

// What blocks a takeover: no Bénéficiaires sheet (that message alone), or its identifier and
// reception-date columns unmapped. Empty when the plan can be taken over.
std::vector<std::string> verifier_correspondance(const PlanReprise& plan);

inline constexpr std::string_view MESSAGE_SANS_BENEFICIAIRES = "Aucune feuille de bénéficiaires reconnue dans ce fichier.";
inline constexpr std::string_view MESSAGE_SANS_IDENTIFIANT = "Indiquez la colonne « Identifiant » des bénéficiaires.";
inline constexpr std::string_view MESSAGE_SANS_ACCUEIL = "Indiquez la colonne « Date d'accueil » des bénéficiaires.";
