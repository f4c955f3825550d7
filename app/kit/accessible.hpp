#pragma once
// The accessible records of the widget kit (app/plateforme/arbre_accessible.hpp): while a
// reader listens, every widget of the kit records what it is (role, name, description, value,
// states, rectangle, actions) as it draws, and the frame's records form the tree the platform
// publishes. Screens do nothing for it: they draw with the kit; a screen only names a group
// (`GroupeAccessible`) where the page groups things in a way the kit cannot tell.
//
// The tree of a frame: the window (named by its title), its panels (navigation, top bar,
// message bar, the screen), the screen's cards and sections, their controls; a table declared
// with `debut_tableau` gives a table, its rows and cells (the kit follows the toolkit's current
// row and column); the lines of an open drop-down list are its children. A field with no label
// of its own takes the label drawn just before it on its line (a form's grid, a row of a
// table), else its hint; a field named by itself takes the form's label just before it as its
// own (never read apart). A table without a name is named by the heading drawn before it in
// its group.
//
// A reader's requests come back in the next frame (`demande_accessible`): each widget asks for
// the request of its id before it draws and applies it as the toolkit's click or typed text
// would, so the screen sees a click, a toggle or a changed text.
//
// When nobody listens, nothing is recorded: each widget pays one load and a branch.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/kit/saisie.hpp"
#include "app/plateforme/arbre_accessible.hpp"

// ---- The frame ------------------------------------------------------------------------------

// Starts a frame's records (when a reader listens) and takes the requests queued for this
// frame; returns how many it took (each counts as use of the program).
std::size_t debut_trame_accessible();
// A reader's press acts where the keyboard's focus is not: while typings are under way, the frame's
// requests not taken yet are held back when one of them is a press (but on a field typed in, or on
// a control that asks an action of its own or answers a question: app/kit/actions_saisie.hpp),
// taken out of the frame for the shell, which holds them as an action (`ActionDossier::AppuiLecteur`)
// until the typings have ended and serves it by its rule, in the frame the fields answer in: they
// are put back at the head of the queue (`rendre_appuis`: they act at the next frame, never held
// again) or their presses are dropped (`ecarter_appuis`). What the reader asked after a press
// waits in the queue behind it (a frame takes requests up to the first that moves the focus), so
// it never overtakes the press held.
std::vector<DemandeAccessible> retenir_appuis();
void rendre_appuis(std::vector<DemandeAccessible> appuis);
void ecarter_appuis(std::vector<DemandeAccessible>& appuis);
// The window's name: its title.
void nommer_fenetre_accessible(std::string_view titre);
// Marks the frame's tree as the lock screen's: only its field and button accept requests.
void verrouiller_arbre_accessible();
// Ends the frame's records and publishes them. Records made before the dossier they show was
// let go in the same frame (closed, locked or replaced, by a button drawn after them) are never
// published: the window alone is, under the name it has by then.
void fin_trame_accessible();
// The last frame ended published the window alone for that reason: the next one is due at once.
bool arbre_de_la_trame_ecarte();
// Whether this frame makes records (one load).
extern bool g_enregistrement_accessible;
inline bool enregistrement_accessible() { return g_enregistrement_accessible; }

// ---- Records --------------------------------------------------------------------------------

struct ElementAccessible {
  RoleAccessible role = RoleAccessible::Texte;
  ImGuiID id = 0;  // the widget's identifier; 0 for one made from the parent and the name
  std::string_view nom;
  std::string_view description;
  std::string_view valeur;
  std::string_view indice;  // a field's hint, as a reader should say it (see `indice_exemple`)
  uint32_t etats = 0;
  uint8_t actions = 0;
  uint8_t niveau = 0;
};

// Records the item just drawn (its rectangle and whether it is in view). A control without a
// name takes the label before it on its line, else its hint, else its description.
void noter_accessible(const ElementAccessible& e);
// The same over a rectangle given in window coordinates.
void noter_accessible(const ElementAccessible& e, const ImRect& rect);
// The text just drawn, as a label, a heading (`niveau` 1 for a page title, 2 for a card's)…
void noter_texte_accessible(std::string_view texte, RoleAccessible role = RoleAccessible::Texte, uint8_t niveau = 0);
// The text just drawn as a label of the field that follows it on its line (a form's grid):
// the field is named by it, and the label is not repeated as a text of its own.
void noter_libelle(std::string_view texte);

// A group of records (a panel, a card, a dialog…) from its making to its end; its rectangle
// is the one given to `fermer`, else the union of its records. A group named as the named group
// around it is none of its own to readers (they would say the name twice): what it holds is the
// outer one's.
class GroupeAccessible {
 public:
  GroupeAccessible(RoleAccessible role, std::string_view nom, ImGuiID id = 0, uint32_t etats = 0);
  ~GroupeAccessible();
  void fermer(const ImRect* rect = nullptr);
  // Named by the first page title (a heading of level 1) drawn inside it, once drawn: a screen's
  // region is named as the page reads, a person's card by the person.
  void nommer_par_titre();
  GroupeAccessible(const GroupeAccessible&) = delete;
  GroupeAccessible& operator=(const GroupeAccessible&) = delete;

 private:
  bool ouvert_ = false;
};

// The texts drawn while it lives are the summary of the card or panel being drawn, its own lines
// (a card's caption, a prescriber's figures, a programme's schedule and attendance): readers say
// them with its name as the focus enters it (every other text of a named card or panel is said
// only when read), and get them as its description.
class ResumeDuGroupe {
 public:
  ResumeDuGroupe();
  ~ResumeDuGroupe();
  ResumeDuGroupe(const ResumeDuGroupe&) = delete;
  ResumeDuGroupe& operator=(const ResumeDuGroupe&) = delete;

 private:
  bool avant_ = false;
};

// The screen's region (named by its page title) is named `nom` instead: a page that shows one
// record under its screen's title (a prescriber's) says whose page it is as it opens. A card of
// that name on the page is then no group of its own (nothing is said twice): its lines are the
// region's.
void nommer_ecran_accessible(std::string_view nom);

// An open drop-down list: its record holds the lines drawn until `fermer_liste_accessible`.
void ouvrir_liste_accessible(const ElementAccessible& e, const ImRect& rect);
void fermer_liste_accessible();

// A table of records (rows and cells follow the toolkit's current row and column), from just
// after the toolkit opened it to just before it is closed.
// `lignes`: a table whose rows of data are all `hauteur_ligne` high and drawn only in view (a
// list clipper) gives their number, those out of view included, and the height of its header
// row: rows are then numbered by their place, and a reader's request for a row out of view
// scrolls the window to it (the row comes into the tree at the next frame). -1: the table's
// rows are all drawn.
void ouvrir_tableau_accessible(std::string_view nom, int lignes = -1, float hauteur_ligne = 0.f,
                               float hauteur_entete = 0.f);
void fermer_tableau_accessible();
// The current row of the open table is its header row (the header rows come first).
void ligne_entete_accessible();
// A table that draws no header row (its columns have no caption for the eye) gives readers one
// all the same, a header cell for each column named by `legendes` (none for an empty one), drawn
// for nobody: called before its first row, it counts as the table's row 0.
void entete_pour_lecteurs(std::span<const std::string_view> legendes);
// The current cell of the open table (drawn next) has the keyboard's focus under `id`, which is
// `id_cellule_focalisable` of its table, row and column: what is drawn in the cell is recorded in
// a record of that id inside it (`ContenuCellule`), which takes the focus, since readers say a
// row's number for a focus inside a cell and not for a focused cell; a reader focusing the cell
// itself puts the focus on it.
void cellule_focalisable_accessible(ImGuiID id);
// The id of a cell that takes the focus: its table's, its row's index among all the table's rows
// (`kit_interne::ligne_du_tableau`, tableaux.hpp: header rows first, those out of view included) and its column's. A cell
// keeps it wherever the list is scrolled, so that a reader keeps the cell, its row and its table.
ImGuiID id_cellule_focalisable(ImGuiID table, int ligne, int colonne);

// While it lives, what is drawn makes no record (a group of texts recorded as one).
class SansEnregistrement {
 public:
  SansEnregistrement();
  ~SansEnregistrement();
  SansEnregistrement(const SansEnregistrement&) = delete;
  SansEnregistrement& operator=(const SansEnregistrement&) = delete;

 private:
  bool avant_;
};

// ---- What a control acts on, and the texts that belong to it ---------------------------------

// The controls drawn while it lives act on one record among several drawn alike (a programme's
// card, a row of a table): readers get `objet` (the programme's or the person's name, the row's
// date) as their description, before any hover text of theirs, so that a button repeated from
// card to card or row to row ("Faire l'émargement", "Terminer", "Retirer") is heard with what
// it acts on, by a reader's where-am-I too. A control named by `objet` itself (the record's
// link) keeps its own description.
class ActionsPortantSur {
 public:
  explicit ActionsPortantSur(std::string_view objet) { commencer(objet); }
  // The same with the text made by `faire` only while a reader listens (a row's texts put
  // together), so that nothing is made for nobody.
  template <class Faire, class = std::enable_if_t<std::is_invocable_r_v<std::string, Faire&>>>
  explicit ActionsPortantSur(Faire&& faire) {
    if (g_enregistrement_accessible) commencer(faire());
  }
  ~ActionsPortantSur();
  ActionsPortantSur(const ActionsPortantSur&) = delete;
  ActionsPortantSur& operator=(const ActionsPortantSur&) = delete;

 private:
  void commencer(std::string_view objet);

  std::string avant_;
  bool actif_ = false;
};

// How a text drawn after a control on its line belongs to it, instead of standing apart (a
// reader entering a form reads aloud every text that belongs to no control):
enum class SuiteDuControle : uint8_t {
  // It ends the control's sentence or gives its unit: the name goes on with it, "Durée du
  // parcours [12] semaines" named "Durée du parcours … semaines" (readers pause on "…" and do
  // not spell it), unless the name says it already ("Poids (kg) [82,5] kg").
  Nom,
  // It explains the control ("jj/mm/aaaa ou année"): it is the control's description.
  Description,
};
// The next text recorded (drawn as it is for the eye) is `suite` of the control recorded last.
void rattacher_texte_suivant(SuiteDuControle suite);
// The control recorded last is also described by this text (a hover text shown by its label).
void decrire_controle_precedent(std::string_view description);
// The next control recorded is described by this text first (what is drawn before it on its
// line to explain it, which the caller draws without a record: `SansEnregistrement`).
void decrire_controle_suivant(std::string_view description);

// ---- Announcements ---------------------------------------------------------------------------

// Tells readers an outcome that shows nothing of its own to read (an assessment saved: the form
// closes), or a refusal at the moment it is made again (the same message, which a sighted user
// sees stay after a second attempt): readers hear it as they hear a message of the message bar,
// at once, even when the same text was told before. Nothing is drawn. The announcement stays in
// the tree (out of view) a few seconds, long enough for a busy reader to read it, and is never
// told again: it is dropped when the dossier is locked or unlocked meanwhile, closed or replaced.
void annoncer_accessible(std::string_view texte);

// How a field's example of a value is said, so that no reader takes it for the field's text:
// "exemple : 82,5".
std::string indice_exemple(std::string_view exemple);

// ---- Requests -------------------------------------------------------------------------------

// Whether a widget has anything to do for readers in this frame: make its record, or look for
// a request (one load each). A widget computes its id only then.
inline bool accessibilite_concernee() { return g_enregistrement_accessible || actions_dans_la_trame(); }
// The frame's request for the widget `id`, taken so that it applies once; nothing in most
// frames. A focus request is applied at once: the toolkit moves its focus to the next item
// drawn, as Tab does (a field then takes the keyboard), and scrolls it into view. A caret
// request on a text field is applied at once when it is being edited, else it takes the focus
// and its caret is placed when it has it. Scroll requests are applied by the records
// themselves, once their place is known.
std::optional<DemandeAccessible> demande_accessible(ImGuiID id);
// The request asks this.
inline bool demande(const std::optional<DemandeAccessible>& d, GenreAction g) { return d && d->genre == g; }
// A set-text request for the field `id`, before it is drawn: the toolkit's own copy of the
// text is dropped when the field is being edited (it would win over the new text), and the
// field keeps the focus. True when the caller must take `d->texte` as the field's text.
bool remplacer_texte_accessible(const std::optional<DemandeAccessible>& d, ImGuiID id);

// The part of a label the toolkit shows ("Enregistrer##menu" gives "Enregistrer").
std::string_view texte_visible(std::string_view etiquette);
