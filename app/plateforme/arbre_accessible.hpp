#pragma once
// What a screen reader is told of the window: one accessible record per widget of a frame,
// made by the widget kit while it draws, gathered in a tree (the window, its panels, the
// screen, its cards and sections, their controls; tables, their rows and cells). This file
// knows nothing of the toolkit nor of any system: the records are plain data, the same for the
// Linux bridge (AT-SPI through ATK) and the Windows provider (UI Automation).
//
//   - Identity: every record carries the toolkit's identifier of its widget, stable from frame
//     to frame, so that a reader keeps its place; a record without a widget (a label, a row)
//     gets one made from its parent and its text. Ids are unique within a tree.
//   - Coordinates: rectangles in the window's coordinates (points, from the top-left corner of
//     the window's inner area); the platform converts them to pixels and screen coordinates.
//   - Between two frames `differencier` tells what changed (children added and removed,
//     names, descriptions, values, states, the focus); `Publication` keeps the last tree,
//     diffs each new one against it and hands both to the platform's sinks.
//   - Text: the field with the keyboard focus carries its caret and selection (character
//     offsets in its value); every text field carries where each of its characters is drawn.
//     A code field carries neither: no text, caret 0, no selection, no character.
//   - Modal windows: while one is open, requests for records outside it are refused, as the
//     mouse is kept from what lies behind it.
//   - Live region: the message bar; each new message is told as an announcement.
//   - A reader's requests (press, toggle, set text, grab focus, scroll into view) are queued here as
//     `DemandeAccessible` and taken by the next frame, where the kit applies each to the widget
//     of its id through the path a click or typed text takes.
//
// No record ever holds the characters of a code field: its value stays empty.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/secret.hpp"

enum class RoleAccessible : uint8_t {
  Fenetre,          // the window, root of the tree; named by its title
  Panneau,          // a region of the window: navigation, top bar, the screen
  Groupe,           // a card, a section: named by its title
  Dialogue,         // a modal window (a confirmation, the change of code)
  BarreMessage,     // the status message at the bottom
  Titre,            // a heading (`niveau` 1 for a page title, 2 for a card's)
  Texte,            // a label, a caption, a badge, a key figure
  Bouton,
  Lien,             // a frameless text that acts (a person's name, "Ouvrir un autre fichier…")
  CaseACocher,
  BoutonRadio,
  ChampTexte,       // single- or multi-line (state `MultiLigne`)
  ChampCode,        // a code typed with hidden characters: never a value
  ListeDeroulante,  // a drop-down list; its value is the text shown while closed
  ElementListe,     // a line of a list or of an open drop-down list
  Onglet,           // one of the tabs of a screen
  EnTeteRepliable,  // the header of a collapsible section (`Depliable`, `Deplie`)
  Tableau,
  Ligne,
  Cellule,
  EnTeteColonne,
  ContenuCellule,   // what a cell that takes the focus holds, which has the focus inside its cell
  GroupeRadio,      // the radio buttons answering one question, named by it
  Liste,            // a list of lines one of which is current (the navigation's entries)
};

// States, as bits of `NoeudAccessible::etats`.
namespace etat_accessible {
inline constexpr uint32_t Focalise = 1u << 0;
inline constexpr uint32_t Focalisable = 1u << 1;
inline constexpr uint32_t Coche = 1u << 2;
inline constexpr uint32_t Desactive = 1u << 3;
inline constexpr uint32_t Depliable = 1u << 4;
inline constexpr uint32_t Deplie = 1u << 5;
inline constexpr uint32_t Selectionnable = 1u << 6;
inline constexpr uint32_t Selectionne = 1u << 7;
inline constexpr uint32_t Modal = 1u << 8;
inline constexpr uint32_t MultiLigne = 1u << 9;
inline constexpr uint32_t LectureSeule = 1u << 10;
inline constexpr uint32_t Invalide = 1u << 11;  // a typed text refused (its error is the description)
inline constexpr uint32_t Visible = 1u << 12;   // inside the visible part of its window
inline constexpr uint32_t Actif = 1u << 13;     // the window has the system's focus
// Kept a moment after its widget went (`ArbreAccessible::greffer`): no longer part of the window,
// disabled and out of view too.
inline constexpr uint32_t Parti = 1u << 14;
}  // namespace etat_accessible

// What a reader may ask of a widget; `NoeudAccessible::actions` holds them as bits
// (1 << genre).
enum class GenreAction : uint8_t {
  Appuyer,      // a button, a link, a radio button, a line, a tab, a drop-down list (opens or closes it), a section header
  Basculer,     // a check box
  Focaliser,    // give the keyboard focus
  SaisirTexte,  // replace a field's text
  Defiler,      // bring into view (any record; for a table, its row `DemandeAccessible::indice`)
  PlacerCurseur,  // a field's caret at `indice`, its selection from `indice` to `fin` (a text field)
};
constexpr uint8_t bit_action(GenreAction g) { return static_cast<uint8_t>(1u << static_cast<unsigned>(g)); }

inline constexpr uint32_t AUCUN_NOEUD = UINT32_MAX;
inline constexpr uint32_t HORS_TABLEAU = UINT32_MAX;

// A piece of the tree's text store.
struct PlageTexte {
  uint32_t debut = 0;
  uint32_t taille = 0;
};

struct NoeudAccessible {
  uint32_t id = 0;
  uint32_t parent = AUCUN_NOEUD;  // index in the tree
  uint32_t enfants = 0;           // first child's position in `ArbreAccessible::enfants()`
  uint32_t nombre_enfants = 0;
  uint32_t rang = 0;              // position among its parent's children
  RoleAccessible role = RoleAccessible::Texte;
  uint8_t niveau = 0;             // a heading's level
  uint8_t actions = 0;            // bits of GenreAction
  uint32_t etats = 0;             // bits of etat_accessible
  // A row's or a cell's index in its table (header rows first); for the table itself, its
  // number of rows (those out of view included) and of columns. Every row is counted, however
  // many: a platform whose interface counts in fewer bits stops at its own largest number.
  uint32_t ligne = HORS_TABLEAU;
  uint32_t colonne = HORS_TABLEAU;
  PlageTexte nom;
  PlageTexte description;  // a field's error while it is refused (see `Invalide`), a button's hover text…
  PlageTexte valeur;
  PlageTexte indice;       // what a field shows while it is empty, worded as a reader should say it
  // Which incarnation of the widget this record stands for: kept from frame to frame while the
  // record continues (see `differencier`), new when it appears or comes back as another one. A
  // platform object made for one incarnation never stands for another.
  uint32_t generation = 0;
  float x = 0, y = 0, largeur = 0, hauteur = 0;  // window coordinates, points
};

// The caret and selection of the focused field, in characters of its value (`debut` = `fin`:
// no selection). Only a text field has one; a code field never.
struct CurseurTexte {
  uint32_t id = 0;  // the field's record; 0 when the focus is on no text field
  int32_t curseur = 0;
  int32_t debut = 0;
  int32_t fin = 0;
};

// Where a text field draws its characters: for character i, the rectangle
// (x[i], y[i], x[i + 1] - x[i] or the end of its line, hauteur), window coordinates in points.
struct GlypheTexte {
  float x = 0, y = 0, largeur = 0;
};
struct DispositionTexte {
  uint32_t id = 0;
  uint32_t debut = 0;   // first of its characters in `ArbreAccessible::glyphes()`
  uint32_t nombre = 0;  // as many as characters in its value
  float hauteur = 0;    // of a line
};

// The records of one frame. Built in drawing order (a parent before its children, siblings in
// reading order), then closed by `terminer`, which links the children and indexes the ids.
class ArbreAccessible {
 public:
  // ---- Building -------------------------------------------------------------------------
  void vider();
  // Adds a record under `parent` (an index, AUCUN_NOEUD for the root) and returns its index.
  // Its id is made unique in the tree (a repeated id is mixed with a counter).
  uint32_t ajouter(const NoeudAccessible& modele, uint32_t parent, std::string_view nom,
                   std::string_view description = {}, std::string_view valeur = {}, std::string_view indice = {});
  NoeudAccessible& noeud(uint32_t index) { return noeuds_[index]; }
  void changer_nom(uint32_t index, std::string_view nom);
  void changer_description(uint32_t index, std::string_view description);
  // Removes the last record added (a label taken as the name of the field after it).
  void retirer_dernier();
  // Removes the records from `index` on (the last branch added, with everything inside it).
  void retirer_depuis(uint32_t index);
  void definir_focus(uint32_t id) { focus_ = id; }
  void definir_verrouille(bool v) { verrouille_ = v; }
  // The caret and selection of the focused field (see `CurseurTexte`).
  void definir_curseur(const CurseurTexte& c) { curseur_ = c; }
  // The places of a text field's characters, one per character of its value, in order.
  void disposer_texte(uint32_t id, float hauteur_ligne, std::span<const GlypheTexte> glyphes);
  void terminer();
  // Keeps the record `id` of `source` (the tree published before) in this tree while it is being
  // built, with the records around it that this one lacks, gone (`Parti`), disabled, out of view,
  // acting on nothing and keeping readers from nothing (a modal window kept is not modal),
  // under its nearest ancestor that this tree has, at its old place among that one's children:
  // the focus a reader still holds when it reads the next one (a button whose message closed, a
  // screen's control as the next screen opens) is still there, in its place, and the reader says
  // only what differs. False when it cannot (nothing of its ancestors here, or one of its ids
  // taken by another record). What it and those records hold besides does not come.
  bool greffer(const ArbreAccessible& source, uint32_t id);

  // ---- Reading --------------------------------------------------------------------------
  std::span<const NoeudAccessible> noeuds() const { return noeuds_; }
  std::size_t taille() const { return noeuds_.size(); }
  const NoeudAccessible* racine() const { return noeuds_.empty() ? nullptr : &noeuds_.front(); }
  const NoeudAccessible& operator[](uint32_t index) const { return noeuds_[index]; }
  // The index of the record of an id, or AUCUN_NOEUD.
  uint32_t trouver(uint32_t id) const;
  const NoeudAccessible* par_id(uint32_t id) const {
    const uint32_t i = trouver(id);
    return i == AUCUN_NOEUD ? nullptr : &noeuds_[i];
  }
  // The index of a record's i-th child.
  uint32_t enfant(const NoeudAccessible& n, uint32_t i) const {
    return i < n.nombre_enfants ? enfants_[n.enfants + i] : AUCUN_NOEUD;
  }
  std::string_view texte(PlageTexte p) const { return std::string_view(textes_).substr(p.debut, p.taille); }
  std::string_view nom(const NoeudAccessible& n) const { return texte(n.nom); }
  std::string_view description(const NoeudAccessible& n) const { return texte(n.description); }
  std::string_view valeur(const NoeudAccessible& n) const { return texte(n.valeur); }
  std::string_view indice(const NoeudAccessible& n) const { return texte(n.indice); }
  // The id of the record with the keyboard focus, or 0.
  uint32_t focus() const { return focus_; }
  // The tree of a locked dossier: only the lock screen's field and button accept requests.
  bool verrouille() const { return verrouille_; }
  // Whether a request of this kind may reach this record: one it offers (a scroll: any), not
  // disabled, inside the open modal window if there is one, on the lock screen's field or
  // button while locked.
  bool accepte(const NoeudAccessible& n, GenreAction g) const;
  // The open modal window's record (the last drawn), or AUCUN_NOEUD.
  uint32_t modal() const { return modal_; }
  // Whether record `index` is `ancetre` or lies inside it.
  bool dans(uint32_t index, uint32_t ancetre) const;

  // The caret and selection of a field: those of the focused field; caret 0 and no selection
  // for another field, and always for a code field.
  CurseurTexte curseur(const NoeudAccessible& n) const;
  // The focused field's caret and selection (`id` 0: the focus is on no text field).
  const CurseurTexte& curseur_focus() const { return curseur_; }
  // The places of a field's characters (empty for a code field or a record without text).
  const DispositionTexte* disposition(const NoeudAccessible& n) const;
  std::span<const GlypheTexte> glyphes(const DispositionTexte& d) const {
    return std::span<const GlypheTexte>(glyphes_).subspan(d.debut, d.nombre);
  }
  // What a live region says: the texts inside it, joined by a blank.
  std::string texte_annonce(const NoeudAccessible& n) const;
  // Whether a record is a live region (the message bar).
  static bool region_directe(const NoeudAccessible& n) { return n.role == RoleAccessible::BarreMessage; }
  // A table's cell at a row and a column, or AUCUN_NOEUD (not in the tree: out of view).
  uint32_t cellule(const NoeudAccessible& tableau, uint32_t ligne, uint32_t colonne) const;
  // The table holding a row or a cell, or AUCUN_NOEUD.
  uint32_t tableau_de(const NoeudAccessible& n) const;

 private:
  PlageTexte stocker(std::string_view t);
  uint32_t index_libre(uint32_t id) const;

  std::vector<NoeudAccessible> noeuds_;
  std::vector<uint32_t> enfants_;
  std::string textes_;
  // Open addressing: id → index + 1 (0: empty), size a power of two at least twice the count.
  std::vector<uint32_t> table_;
  uint32_t focus_ = 0;
  bool verrouille_ = false;
  uint32_t modal_ = AUCUN_NOEUD;
  CurseurTexte curseur_;
  std::vector<DispositionTexte> dispositions_;
  std::vector<GlypheTexte> glyphes_;
};

// ---- Relations a reader follows ----------------------------------------------------------------

// Between the lines of a card's or a panel's summary in its description (`ResumeDuGroupe`): one
// line each.
inline constexpr std::string_view SEPARATEUR_RESUME = "\n";

enum class GenreRelation : uint8_t {
  MembreDe,         // the radio buttons of one group, together ("2 of 3")
  EtiqueteePar,     // a group of radio buttons, by the question drawn before it
  EtiquettePour,    // that question, for its group
  DescriptionPour,  // a text of a named card or panel, for it
};
struct RelationAccessible {
  GenreRelation genre;
  std::vector<uint32_t> cibles;  // indices of records
};
// The relations of a record. Every text drawn in a named card or panel is related to something:
// readers say the texts of a panel that are related to nothing after its name whenever the focus
// enters it (Orca), and those of every panel inside it too, so that a card would be heard as its
// heading followed by all its lines, a screen announced as all its cards' lines; a panel's name
// is its own heading only (its summary, its description, goes with its name where readers say it:
// app/plateforme/signaux_atk.hpp).
std::vector<RelationAccessible> relations_accessibles(const ArbreAccessible& a, const NoeudAccessible& n);

// ---- Differences between two frames ---------------------------------------------------------

enum class GenreEvenement : uint8_t {
  EnfantRetire,  // `id` left `parent` (its place was `rang` in the old tree)
  EnfantAjoute,  // `id` appeared under `parent` at `rang`
  NomChange,
  DescriptionChangee,
  ValeurChangee,
  EtatChange,    // `etat` (one bit) became `active`
  Focus,         // `id` has the focus now (0: nothing has it)
  TexteRetire,   // text field `id`: `nombre` characters removed at `debut`
  TexteInsere,   // text field `id`: `nombre` characters inserted at `debut`
  CurseurDeplace,     // the focused field `id`: its caret is now at `debut`
  SelectionChangee,   // the focused field `id`: its selection changed
  Annonce,       // live region `id`: a new text to say
};

struct EvenementAccessible {
  GenreEvenement genre = GenreEvenement::NomChange;
  uint32_t id = 0;
  uint32_t parent = 0;  // the parent's id (children added and removed)
  uint32_t rang = 0;
  uint32_t etat = 0;
  bool active = false;
  uint32_t debut = 0;   // text events: a character offset
  uint32_t nombre = 0;  // text events: a number of characters
};

// What changed from `avant` to `apres`, as one consistent set: a reader that applies the
// children removed and added, in the order given, to the children lists it keeps ends with
// exactly the lists of `apres`.
//   - A record continues from one frame to the next when it has the same id and role and its
//     parent continues into its new parent; among the children of a parent, those that keep
//     their order continue (the longest run in order), one moved across the others does not.
//     A record that does not continue is removed with everything inside it, and the record of
//     `apres` is added as a new one: an object a reader holds is never made to stand for
//     another widget. A radio button chosen while it keeps the focus (the arrows in a group of
//     one) does not continue either: readers tell a radio button chosen by the arrows only as
//     the focus arrives on it, and are given it so.
//   - Children removed first, only the highest record of a removed branch, each parent's from
//     its last to its first (their places in `avant`, valid as each is removed in turn); then
//     children added, only the highest of a new branch, each parent's from its first to its
//     last (their places in `apres`).
//   - Then per record of `apres` that continues, in tree order, its name, description, value
//     (for a text field, also the characters removed and inserted, never for a code field) and
//     each state bit that changed; then the focus, the caret and selection of the focused
//     field, and last the announcements of live regions (new, or whose text changed).
// `evenements` is emptied first. `origine`, when given, receives for each record of `apres` the
// index of the record of `avant` it continues, or AUCUN_NOEUD.
void differencier(const ArbreAccessible& avant, const ArbreAccessible& apres,
                  std::vector<EvenementAccessible>& evenements, std::vector<uint32_t>* origine = nullptr);

// ---- Publication ------------------------------------------------------------------------------

// A platform's receiver of each new tree (`apres`), of the tree it replaces (`avant`, still
// readable during the call) and of what changed between them; called on the thread that
// draws, after the frame.
using RecepteurAccessible =
    std::function<void(const ArbreAccessible& avant, const ArbreAccessible& apres, std::span<const EvenementAccessible>)>;

// Whether records are made at all: false until a platform finds an assistive technology
// listening (or a test asks for them). Read by every widget of the kit: one load and a branch
// when nobody listens.
extern bool g_accessibilite_active;
inline bool accessibilite_active() { return g_accessibilite_active; }
void activer_accessibilite(bool active);

// The receiver of the platform (one at a time; an empty function removes it).
void definir_recepteur_accessible(RecepteurAccessible recepteur);

// The frame's tree is over: it becomes the published tree (its records' generations carried
// over from the records they continue, new ones numbered afresh), the differences with the
// previous one are handed to the receiver. `nouveau` receives the previous tree's storage for
// reuse.
void publier_arbre(ArbreAccessible& nouveau);
// The last tree published (empty before the first, and after `activer_accessibilite(false)`).
const ArbreAccessible& arbre_publie();

// ---- Requests of a reader -----------------------------------------------------------------

struct DemandeAccessible {
  uint32_t id = 0;
  GenreAction genre = GenreAction::Appuyer;
  int32_t indice = -1;  // Defiler on a table: the row to bring into view; PlacerCurseur: the caret
  int32_t fin = -1;     // PlacerCurseur: the other end of the selection (= `indice`: none)
  TexteSecret texte;  // SaisirTexte: the new text (wiped once applied or dropped)
  // Held back once for the typings under way and put back: it acts when taken again, never held
  // twice (app/kit/accessible.hpp).
  bool apres_les_saisies = false;
};

// Queues a request for the next frame if the published tree holds that id and accepts that
// request (a locked tree: only the lock screen's field and button); false otherwise. Calls
// the wake-up function so that the window draws the next frame at once.
bool demander_action(uint32_t id, GenreAction genre, std::string_view texte = {});
// A table's row brought into view (a row out of view is not in the tree).
bool demander_defilement(const ArbreAccessible& arbre, uint32_t id_tableau, uint32_t ligne);
// A text field's caret placed at `curseur` with the characters from `curseur` to `fin`
// selected (`fin` = `curseur`: none); the field takes the focus if it has not.
bool demander_curseur(const ArbreAccessible& arbre, uint32_t id, uint32_t curseur, uint32_t fin);
// The same, checked against `arbre` rather than the published tree: a provider that answers
// readers on other threads checks its own copy of the last tree (which it holds locked), since
// the published one belongs to the thread that draws.
bool demander_action(const ArbreAccessible& arbre, uint32_t id, GenreAction genre, std::string_view texte = {});
// The function that wakes the frame loop (from the thread that queues requests).
void definir_reveil_actions(std::function<void()> reveil);
// Whether requests wait for the next frame.
bool actions_en_attente();
// Takes the queued requests for this frame (the previous frame's leftovers are wiped) and
// returns how many it took: each counts as use of the program. In the order made, up to the
// first that moves the focus (any but a scroll): the rest wait until that move has landed, so
// that the focus ends where the reader's last request put it, whatever the order the widgets
// are drawn in. None while the focus is on its way (`focus_en_route`, the window's own moves),
// nor in the frame after one that took a request moving it.
std::size_t prendre_actions_de_la_trame(bool focus_en_route = false);
// Whether this frame holds requests not applied yet (one load when it holds none).
bool actions_dans_la_trame();
// The frame's request for a widget, taken out of the frame's list so that it applies once;
// nothing when there is none. Requests no widget took are dropped at the next frame.
// A scroll request is not taken here but by `prendre_defilement`, once the record's place is
// known.
std::optional<DemandeAccessible> prendre_action(uint32_t id);
std::optional<DemandeAccessible> prendre_defilement(uint32_t id);
// A press (a button's, a box's, a line's) on a record other than those of `sauf`, never held yet.
bool appui_a_retenir(const DemandeAccessible& d, std::span<const uint32_t> sauf);
// Whether the frame holds such a press.
bool appui_dans_la_trame(std::span<const uint32_t> sauf);
// The frame's requests not taken yet, taken out of it (a press that waits for a typing under way
// to end first, and what came after it, which must not overtake it).
std::vector<DemandeAccessible> retirer_actions_de_la_trame();
// Requests held back, put at the head of the queue for the next frame, in their order, marked as
// having waited (`apres_les_saisies`).
void reposter_actions(std::vector<DemandeAccessible> demandes);
