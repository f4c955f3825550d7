#pragma once
// The card "Reprendre un fichier Excel" of the opening screen: choose a workbook, review and
// correct which sheet and which columns feed each import table (every correction takes the
// workbook over again at once, from the copy in memory), see what blocks the takeover, what
// will be taken over, what was left aside or interpreted, then type the new dossier's name and
// code. The card changes only its own state and writes its request into the opening screen's
// slot; the rules come first, apart from the drawing.
#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/ecrans/etat_reprise.hpp"
#include "app/ecrans/ouverture.hpp"
#include "noyau/reprise/formats.hpp"
#include "noyau/texte/dates.hpp"

// The change of the plan asked by a chooser during a frame (a later click replaces it).
struct ChangementPlan {
  struct Feuille {
    TableImport table;
    std::optional<std::size_t> feuille;  // none: "— aucune —"
  };
  struct Colonne {
    TableImport table;
    ChampImport champ;
    std::optional<std::size_t> colonne;  // none: "— aucune —"
  };
  std::variant<Feuille, Colonne> demande;
};

// ---- Rules ------------------------------------------------------------------------------

// How a sheet column is shown: "C · Date du bilan" (its letters in the workbook, a middle dot,
// its header's words), or "Colonne AB" without header text.
std::string libelle_colonne(const FeuilleClasseur& feuille, std::size_t ligne_entete, std::size_t colonne);

// The preview of one cell: in a date column a number or a date reads as a date ("02/01/2024"),
// a year where a year alone is admitted ("1957"); otherwise the cell's text; nothing for an
// empty cell.
std::optional<std::string> apercu_cellule(const ValeurCellule& cellule, bool est_date, bool annee_seule);
// Up to three previews of a column, from the row after the header row, joined by ", ".
std::string apercu_colonne(const FeuilleClasseur& feuille, std::size_t ligne_entete, std::size_t colonne,
                           NatureColonne nature);

// The sheet the plan gives a table, when it lies in the workbook.
const FeuilleClasseur* feuille_de_table(const RepriseExcel& reprise, TableImport table);

// The heading of a table's section, and whether it opens at its first display (no
// Bénéficiaires sheet, or a sheet lacking a required column).
struct EnteteTable {
  std::string titre;
  bool ouverte_au_depart = false;
};
EnteteTable entete_table(const RepriseExcel& reprise, const FormatTable& format);

// Applies a change to the plan and takes the workbook over again with the new plan. False when
// the memory ran out on the way: the result is then empty, and the card gives the workbook up.
bool appliquer_changement(RepriseExcel& reprise, const ChangementPlan& changement, Date aujourdhui);

// The warning callouts: the required columns missing from the optional tables that have a
// sheet, then the result's warnings.
std::vector<std::string> encadres_reprise(const RepriseExcel& reprise);

// "Bilans, ligne 12 (B-0007) : Type de bilan vide : bilan non repris."
std::string ligne_ecart(const Ecart& ecart);
std::string titre_ecarts(std::size_t nombre);
// "Sexe « fem. » lue comme Femme (3 fois)."
std::string ligne_interpretation(const Interpretation& interpretation);
// The heading counts every recognition, not the lines.
std::string titre_interpretations(const std::vector<Interpretation>& interpretations);

// ---- Drawing ----------------------------------------------------------------------------

// The colours the opening screen hands to its cards.
struct CouleursCarte {
  ImU32 erreur;
  ImU32 fond_alerte;
  ImU32 texte_alerte;
};

// The help callout about data kept elsewhere, with "Écrire au support" and the address to
// write to by hand; true in the frame the button is clicked.
bool aide_reprise();

// "Créer le dossier repris…", drawn disabled while the takeover is not usable; true when
// clicked. Shared by both takeover cards.
bool bouton_creer_dossier_repris(bool utilisable);

// The bottom row of both takeover cards: "Créer le dossier repris…" and "Abandonner", with
// their clicks of the frame.
struct BoutonsReprise {
  bool creer = false;
  bool abandonner = false;
};
BoutonsReprise boutons_reprise(bool utilisable);

// The whole card, in the opening screen's card style. May write `ChoisirClasseur`,
// `EcrireSupport` or `ReprendreExcel` into `demande`.
void panneau_reprise_excel(EtatOuverture& etat, std::optional<ActionOuverture>& demande, const CouleursCarte& couleurs,
                           Date aujourdhui);
