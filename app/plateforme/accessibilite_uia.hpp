#pragma once
// What UI Automation (the Windows readers' interface) is told of the accessible records
// (app/plateforme/arbre_accessible.hpp), as plain rules that tests check on any system: the
// control type of each role, the patterns a record offers, the request each pattern's call
// makes, and the events a frame's differences raise. The COM provider that serves them on
// Windows is `accessibilite_windows.*`.
//
// The identifiers are UI Automation's own numbers, as the system documents them (the mingw-w64
// headers of Debian 12 lack most of them).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/plateforme/arbre_accessible.hpp"

namespace uia {

// Control types.
inline constexpr int Bouton = 50000;
inline constexpr int CaseACocher = 50002;
inline constexpr int ListeDeroulante = 50003;
inline constexpr int Champ = 50004;
inline constexpr int Lien = 50005;
inline constexpr int ElementListe = 50007;
inline constexpr int Liste = 50008;
inline constexpr int BoutonRadio = 50013;
inline constexpr int BarreEtat = 50017;
inline constexpr int Onglet = 50019;
inline constexpr int Texte = 50020;
inline constexpr int Personnalise = 50025;
inline constexpr int Groupe = 50026;
inline constexpr int ElementDonnees = 50029;
inline constexpr int Fenetre = 50032;
inline constexpr int Panneau = 50033;
inline constexpr int EnTete = 50035;  // a header item
inline constexpr int Tableau = 50036;

// Patterns.
inline constexpr int MotifInvoquer = 10000;
inline constexpr int MotifValeur = 10002;
inline constexpr int MotifDeplier = 10005;
inline constexpr int MotifBasculer = 10015;
inline constexpr int MotifGrille = 10006;
inline constexpr int MotifElementGrille = 10007;
inline constexpr int MotifTable = 10012;
inline constexpr int MotifElementTable = 10013;
inline constexpr int MotifDefilerElement = 10017;  // ScrollItem
inline constexpr int MotifTexte = 10014;

// The units of the text pattern (TextUnit).
inline constexpr int UniteCaractere = 0;
inline constexpr int UniteFormat = 1;
inline constexpr int UniteMot = 2;
inline constexpr int UniteLigne = 3;
inline constexpr int UniteParagraphe = 4;
inline constexpr int UnitePage = 5;
inline constexpr int UniteDocument = 6;

// Properties.
inline constexpr int ProprieteTypeControleLocal = 30004;
inline constexpr int ProprieteNom = 30005;
inline constexpr int ProprieteFocus = 30008;
inline constexpr int ProprieteActive = 30010;  // IsEnabled
inline constexpr int ProprieteValeur = 30045;
inline constexpr int ProprieteEtatDeplie = 30070;
inline constexpr int ProprieteEtatBascule = 30086;
inline constexpr int ProprieteNiveauTitre = 30173;
inline constexpr int ProprieteRegionDirecte = 30135;  // LiveSetting
inline constexpr int ProprieteAide = 30013;            // HelpText
inline constexpr int ProprieteDonneesValides = 30103;  // IsDataValidForForm
inline constexpr int ProprietePositionDansEnsemble = 30152;  // PositionInSet
inline constexpr int ProprieteTailleEnsemble = 30153;        // SizeOfSet

// A live region's setting: polite (said once the reader is done).
inline constexpr int RegionPolie = 1;

// Events.
inline constexpr int EvenementStructure = 20002;
inline constexpr int EvenementPropriete = 20004;
inline constexpr int EvenementFocus = 20005;
inline constexpr int EvenementRegionDirecte = 20024;  // LiveRegionChanged

// States of the toggle and expand/collapse patterns.
inline constexpr int BasculeNon = 0;
inline constexpr int BasculeOui = 1;
inline constexpr int Replie = 0;
inline constexpr int Deplie = 1;
inline constexpr int SansEnfants = 3;  // LeafNode

// A heading's level as the property gives it (HeadingLevel1 … HeadingLevel9), none below.
inline constexpr int NiveauTitreAucun = 80050;

}  // namespace uia

// The control type of a record. A cell has none of its own in UI Automation: it is a custom
// control whose localized type (`type_controle_local`) says "cellule".
int type_controle_uia(const NoeudAccessible& n);
// The localized control type where the control type alone says nothing useful; empty otherwise.
std::string_view type_controle_local_uia(const NoeudAccessible& n);

// The patterns a record offers, as bits (1 << MotifUia): a table is a grid and a table, its
// cells and headers their items; every record but the window may be scrolled into view.
enum class MotifUia : uint8_t {
  Invoquer, Basculer, Valeur, Deplier, Grille, ElementGrille, Table, ElementTable, DefilerElement, Texte
};
inline constexpr uint16_t bit_motif(MotifUia m) { return static_cast<uint16_t>(1u << static_cast<unsigned>(m)); }
uint16_t motifs_uia(const NoeudAccessible& n);
// A pattern's identifier, or nothing for another number.
std::optional<MotifUia> motif_de_numero(int numero);

// The toggle state and the expand/collapse state of a record.
int etat_bascule_uia(const NoeudAccessible& n);
int etat_deplie_uia(const NoeudAccessible& n);
// The value shown to readers: a field's text, the text of a drop-down list; never anything of
// a code field.
std::string_view valeur_uia(const ArbreAccessible& a, const NoeudAccessible& n);
// Whether the value pattern refuses a new text (a drop-down list, a read-only field).
bool valeur_lecture_seule_uia(const ArbreAccessible& a, const NoeudAccessible& n);
// The help text: the record's description (a refused field's error, a button's hover text), else
// a field's hint (UI Automation has no placeholder of its own; readers say the help text apart
// from the value).
std::string_view aide_uia(const ArbreAccessible& a, const NoeudAccessible& n);
// A live region's setting (the message bar: polite), 0 (off) for any other record.
int region_directe_uia(const NoeudAccessible& n);
// A radio button's place among the radio buttons of its group (PositionInSet, from 1) and their
// number (SizeOfSet), as readers say it ("2 of 3"); none for a record outside such a group.
struct PlaceDansGroupe {
  int position = 0;
  int taille = 0;
};
std::optional<PlaceDansGroupe> place_dans_groupe_uia(const ArbreAccessible& a, const NoeudAccessible& n);
// The grid's cell at a row and a column (AUCUN_NOEUD: none, or out of view), and the header
// cells of a table's columns, or of a cell's column.
uint32_t element_grille_uia(const ArbreAccessible& a, const NoeudAccessible& tableau, int ligne, int colonne);
std::vector<uint32_t> entetes_colonnes_uia(const ArbreAccessible& a, const NoeudAccessible& n);
// A table's number of rows and of columns (the grid's), a row's, a cell's or a header's row and
// column (a grid item's), as UI Automation counts them: in an int, which every row of a table of
// the kit fits (its rows are counted in an int too); a larger number stops at the largest int.
int ligne_uia(const NoeudAccessible& n);
int colonne_uia(const NoeudAccessible& n);

// The request a call of the expand/collapse pattern makes: a press when the state must change,
// nothing when it already is as asked.
std::optional<GenreAction> demande_deplier(const NoeudAccessible& n, bool deplier);

// ---- The text pattern of a text field (never of a code field) ---------------------------
//
// A range is two offsets in the field's characters (code points). Units: a character; a word
// (its characters and the blanks after it); a line or a paragraph (up to and with its line
// break); the format, the page and the document are the whole text.

struct PlageTexteUia {
  int32_t debut = 0;
  int32_t fin = 0;
};
std::u32string caracteres_uia(std::string_view utf8);
std::string utf8_uia(std::u32string_view texte);
// The offsets where the units of a text begin, with 0 and the text's length.
std::vector<int32_t> limites_unite_uia(std::u32string_view texte, int unite);
// The unit that holds the range's start (the last one when it is at the end).
PlageTexteUia etendre_a_l_unite_uia(std::u32string_view texte, PlageTexteUia p, int unite);
// An end of a range moved by `nombre` unit boundaries (backwards when negative), as far as the
// text goes; `deplace` receives how many it moved.
int32_t deplacer_limite_uia(std::u32string_view texte, int32_t position, int unite, int nombre, int* deplace);
// The range moved by `nombre` units: a range without characters stays so; another becomes the
// whole unit it lands on.
PlageTexteUia deplacer_plage_uia(std::u32string_view texte, PlageTexteUia p, int unite, int nombre, int* deplace);

// An event for UI Automation, made from a frame's differences.
struct EvenementUia {
  int genre = 0;         // uia::EvenementFocus, EvenementPropriete, EvenementStructure or EvenementRegionDirecte
  uint32_t id = 0;       // the record (for a structure change: the parent whose children changed)
  int propriete = 0;     // EvenementPropriete: which
  bool texte = false;    // the values are texts (a name, a value), else numbers
  std::string ancien_texte, nouveau_texte;
  int ancien = 0, nouveau = 0;
};

// The events of a frame: the focus, the changes of names, help texts, values, toggle,
// expand/collapse, enabled and valid states, one structure change for each record whose
// children changed, and a live region's change for each new message. A code field's value
// changes raise nothing.
void evenements_uia(const ArbreAccessible& avant, const ArbreAccessible& apres,
                    std::span<const EvenementAccessible> evenements, std::vector<EvenementUia>& sortie);
