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
//   - A reader's requests (press, toggle, set text, grab focus) are queued here as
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
inline constexpr uint32_t Invalide = 1u << 11;  // a typed text that does not read (a date)
inline constexpr uint32_t Visible = 1u << 12;   // inside the visible part of its window
inline constexpr uint32_t Actif = 1u << 13;     // the window has the system's focus
}  // namespace etat_accessible

// What a reader may ask of a widget; `NoeudAccessible::actions` holds them as bits
// (1 << genre).
enum class GenreAction : uint8_t {
  Appuyer,      // a button, a link, a radio button, a line, a tab, a drop-down list (opens or closes it), a section header
  Basculer,     // a check box
  Focaliser,    // give the keyboard focus
  SaisirTexte,  // replace a field's text
};
constexpr uint8_t bit_action(GenreAction g) { return static_cast<uint8_t>(1u << static_cast<unsigned>(g)); }

inline constexpr uint32_t AUCUN_NOEUD = UINT32_MAX;
inline constexpr uint16_t HORS_TABLEAU = UINT16_MAX;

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
  uint16_t ligne = HORS_TABLEAU;  // a row's or a cell's index in its table
  uint16_t colonne = HORS_TABLEAU;
  PlageTexte nom;
  PlageTexte description;
  PlageTexte valeur;
  float x = 0, y = 0, largeur = 0, hauteur = 0;  // window coordinates, points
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
                   std::string_view description = {}, std::string_view valeur = {});
  NoeudAccessible& noeud(uint32_t index) { return noeuds_[index]; }
  void changer_nom(uint32_t index, std::string_view nom);
  // Removes the last record added (a label taken as the name of the field after it).
  void retirer_dernier();
  void definir_focus(uint32_t id) { focus_ = id; }
  void definir_verrouille(bool v) { verrouille_ = v; }
  void terminer();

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
  // The id of the record with the keyboard focus, or 0.
  uint32_t focus() const { return focus_; }
  // The tree of a locked dossier: only the lock screen's field and button accept requests.
  bool verrouille() const { return verrouille_; }
  // Whether a request of this kind may reach this record.
  bool accepte(const NoeudAccessible& n, GenreAction g) const;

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
};

// ---- Differences between two frames ---------------------------------------------------------

enum class GenreEvenement : uint8_t {
  EnfantRetire,  // `id` left `parent` (its place was `rang` in the old tree)
  EnfantAjoute,  // `id` appeared under `parent` at `rang`
  NomChange,
  DescriptionChangee,
  ValeurChangee,
  EtatChange,    // `etat` (one bit) became `active`
  Focus,         // `id` has the focus now (0: nothing has it)
};

struct EvenementAccessible {
  GenreEvenement genre = GenreEvenement::NomChange;
  uint32_t id = 0;
  uint32_t parent = 0;  // the parent's id (children added and removed)
  uint32_t rang = 0;
  uint32_t etat = 0;
  bool active = false;
};

// What changed from `avant` to `apres`, in this order: children removed (only the highest
// record of a removed branch), children added (likewise), then per record of `apres` in tree
// order its name, description, value and each state bit that changed, and last the focus.
// A record whose role or parent changed counts as removed and added. `evenements` is emptied
// first.
void differencier(const ArbreAccessible& avant, const ArbreAccessible& apres,
                  std::vector<EvenementAccessible>& evenements);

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

// The frame's tree is over: it becomes the published tree, the differences with the previous
// one are handed to the receiver. `nouveau` receives the previous tree's storage for reuse.
void publier_arbre(ArbreAccessible& nouveau);
// The last tree published (empty before the first, and after `activer_accessibilite(false)`).
const ArbreAccessible& arbre_publie();

// ---- Requests of a reader -----------------------------------------------------------------

struct DemandeAccessible {
  uint32_t id = 0;
  GenreAction genre = GenreAction::Appuyer;
  TexteSecret texte;  // SaisirTexte: the new text (wiped once applied or dropped)
};

// Queues a request for the next frame if the published tree holds that id and accepts that
// request (a locked tree: only the lock screen's field and button); false otherwise. Calls
// the wake-up function so that the window draws the next frame at once.
bool demander_action(uint32_t id, GenreAction genre, std::string_view texte = {});
// The same, checked against `arbre` rather than the published tree: a provider that answers
// readers on other threads checks its own copy of the last tree (which it holds locked), since
// the published one belongs to the thread that draws.
bool demander_action(const ArbreAccessible& arbre, uint32_t id, GenreAction genre, std::string_view texte = {});
// The function that wakes the frame loop (from the thread that queues requests).
void definir_reveil_actions(std::function<void()> reveil);
// Whether requests wait for the next frame.
bool actions_en_attente();
// Takes the queued requests for this frame (the previous frame's leftovers are wiped) and
// returns how many it took: each counts as use of the program.
std::size_t prendre_actions_de_la_trame();
// Whether this frame holds requests not applied yet (one load when it holds none).
bool actions_dans_la_trame();
// The frame's request for a widget, taken out of the frame's list so that it applies once;
// nothing when there is none. Requests no widget took are dropped at the next frame.
std::optional<DemandeAccessible> prendre_action(uint32_t id);
