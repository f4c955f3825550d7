#include "app/plateforme/accessibilite_linux.hpp"

// Linux only: Windows readers are served by UI Automation.
#ifndef _WIN32

#include <atk-bridge.h>
#include <atk/atk.h>
#include <gio/gio.h>
#include <glib.h>
#include <fcntl.h>
#include <poll.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/signaux_atk.hpp"

// =============================================================================================
// ATK objects over the records
// =============================================================================================

namespace {

// What the ATK objects read: the published tree, the window's place, and the objects made so
// far, one per record id that a reader asked about (made on demand, dropped with their record).
struct Pont;
Pont* g_pont = nullptr;

}  // namespace

G_BEGIN_DECLS

// The application: the root of what the bridge serves; its one child is the window.
typedef struct {
  AtkObject parent;
} DkApplication;
typedef struct {
  AtkObjectClass parent;
} DkApplicationClass;
GType dk_application_get_type(void);

// One record. Three types by the interfaces a record needs: all have a place on screen
// (AtkComponent); controls add their actions (AtkAction); fields and drop-down lists add their
// text (AtkText, AtkEditableText).
typedef struct {
  AtkObject parent;
  guint32 id;
  gboolean defunt;
  gchar* nom;          // the last name handed out (ATK keeps no copy)
  gchar* description;
} DkNoeud;
typedef struct {
  AtkObjectClass parent;
} DkNoeudClass;
GType dk_noeud_get_type(void);
GType dk_noeud_actif_get_type(void);
GType dk_noeud_texte_get_type(void);
GType dk_noeud_tableau_get_type(void);
GType dk_noeud_cellule_get_type(void);
GType dk_noeud_cellule_choix_get_type(void);
GType dk_noeud_fenetre_get_type(void);

G_END_DECLS

namespace {

struct Pont {
  std::string nom_application;
  AtkObject* application = nullptr;
  std::unordered_map<uint32_t, DkNoeud*> objets;
  int fenetre_x = 0;
  int fenetre_y = 0;
  float pixels_par_point = 1.f;
  bool fenetre_active = true;
  // The window's activation is told a moment after it is first served (below): until then the
  // focus is not told either, since a reader that hears a control focused in a window it was
  // never told is active speaks the control without the window, and then hears nothing new
  // when the window's activation repeats the same focus.
  bool activation_en_attente = false;
  // What the readers were told beyond the tree (`signaux_atk`).
  MemoireSignaux memoire;
};

const ArbreAccessible& arbre() { return arbre_publie(); }

// The record behind an object, or nullptr when the object is defunct (its record is gone).
const NoeudAccessible* noeud_de(gpointer objet) {
  const DkNoeud* n = reinterpret_cast<const DkNoeud*>(objet);
  if (n->defunt) return nullptr;
  return arbre().par_id(n->id);
}

GType type_pour(const NoeudAccessible& n) {
  switch (n.role) {
    case RoleAccessible::ChampTexte:
    case RoleAccessible::ChampCode:
    case RoleAccessible::ListeDeroulante:
      return dk_noeud_texte_get_type();
    case RoleAccessible::Tableau:
      return dk_noeud_tableau_get_type();
    case RoleAccessible::Cellule:
      // A cell that takes the focus gives what it holds as its selected child: the selection
      // only there (a reader says "not selected" for what lies in a cell with a selection).
      return contenu_choisi(arbre(), n) != AUCUN_NOEUD ? dk_noeud_cellule_choix_get_type() : dk_noeud_cellule_get_type();
    case RoleAccessible::EnTeteColonne:
      return dk_noeud_cellule_get_type();
    case RoleAccessible::Fenetre:
      return dk_noeud_fenetre_get_type();
    default:
      break;
  }
  const uint8_t agir = bit_action(GenreAction::Appuyer) | bit_action(GenreAction::Basculer);
  return (n.actions & agir) != 0 ? dk_noeud_actif_get_type() : dk_noeud_get_type();
}

AtkRole role_atk(const NoeudAccessible& n) {
  switch (n.role) {
    case RoleAccessible::Fenetre: return ATK_ROLE_FRAME;
    case RoleAccessible::Panneau: return ATK_ROLE_PANEL;
    case RoleAccessible::Groupe: return ATK_ROLE_PANEL;
    // A panel named by its question: readers name a radio group from a panel around its buttons
    // (Orca 43 says nothing of a grouping).
    case RoleAccessible::GroupeRadio: return ATK_ROLE_PANEL;
    case RoleAccessible::Liste: return ATK_ROLE_LIST;
    case RoleAccessible::Dialogue: return ATK_ROLE_DIALOG;
    // Readers say a notification when it shows: each new message shows it anew.
    case RoleAccessible::BarreMessage: return ATK_ROLE_NOTIFICATION;
    case RoleAccessible::Titre: return ATK_ROLE_HEADING;
    case RoleAccessible::Texte: return ATK_ROLE_LABEL;
    case RoleAccessible::Bouton: return ATK_ROLE_PUSH_BUTTON;
    case RoleAccessible::Lien: return ATK_ROLE_LINK;
    case RoleAccessible::CaseACocher: return ATK_ROLE_CHECK_BOX;
    case RoleAccessible::BoutonRadio: return ATK_ROLE_RADIO_BUTTON;
    case RoleAccessible::ChampTexte: return ATK_ROLE_ENTRY;
    case RoleAccessible::ChampCode: return ATK_ROLE_PASSWORD_TEXT;
    case RoleAccessible::ListeDeroulante: return ATK_ROLE_COMBO_BOX;
    case RoleAccessible::ElementListe: return ATK_ROLE_LIST_ITEM;
    case RoleAccessible::Onglet: return ATK_ROLE_PAGE_TAB;
    case RoleAccessible::EnTeteRepliable: return ATK_ROLE_TOGGLE_BUTTON;
    case RoleAccessible::Tableau: return ATK_ROLE_TABLE;
    case RoleAccessible::Ligne: return ATK_ROLE_TABLE_ROW;
    case RoleAccessible::Cellule: return ATK_ROLE_TABLE_CELL;
    case RoleAccessible::EnTeteColonne: return ATK_ROLE_COLUMN_HEADER;
    case RoleAccessible::ContenuCellule: return ATK_ROLE_FILLER;
  }
  return ATK_ROLE_UNKNOWN;
}

// The object of a record id, made when first asked for; nullptr when the id is not in the tree.
AtkObject* objet_de(uint32_t id) {
  if (g_pont == nullptr) return nullptr;
  const auto trouve = g_pont->objets.find(id);
  if (trouve != g_pont->objets.end()) return ATK_OBJECT(trouve->second);
  const NoeudAccessible* n = arbre().par_id(id);
  if (n == nullptr) return nullptr;
  DkNoeud* objet = static_cast<DkNoeud*>(g_object_new(type_pour(*n), nullptr));
  objet->id = id;
  AtkObject* atk = ATK_OBJECT(objet);
  atk->role = role_atk(*n);
  atk_object_initialize(atk, nullptr);
  g_pont->objets.emplace(id, objet);
  return atk;
}

// The window's record is the root of the tree; its parent is the application.
AtkObject* parent_de(const NoeudAccessible& n) {
  if (n.parent == AUCUN_NOEUD) return g_pont ? g_pont->application : nullptr;
  return objet_de(arbre()[n.parent].id);
}

gchar* copie(std::string_view t) { return g_strndup(t.data(), t.size()); }

// A text copied for the bridge (a name, a field's text) goes back wiped: it may be a person's.
void liberer_copie(gchar* t) {
  if (t != nullptr) sodium_memzero(t, std::strlen(t));
  g_free(t);
}

// ---- AtkObject --------------------------------------------------------------------------------

const gchar* noeud_nom(AtkObject* o) {
  DkNoeud* d = reinterpret_cast<DkNoeud*>(o);
  const NoeudAccessible* n = noeud_de(o);
  liberer_copie(d->nom);
  d->nom = copie(n ? std::string_view(nom_atk(arbre(), *n)) : std::string_view());
  return d->nom;
}

const gchar* noeud_description(AtkObject* o) {
  DkNoeud* d = reinterpret_cast<DkNoeud*>(o);
  const NoeudAccessible* n = noeud_de(o);
  liberer_copie(d->description);
  d->description = copie(n ? description_atk(arbre(), *n) : std::string_view());
  return d->description;
}

AtkObject* noeud_parent(AtkObject* o) {
  const NoeudAccessible* n = noeud_de(o);
  return n ? parent_de(*n) : nullptr;
}

gint noeud_nombre_enfants(AtkObject* o) {
  const NoeudAccessible* n = noeud_de(o);
  return n ? static_cast<gint>(n->nombre_enfants) : 0;
}

AtkObject* noeud_enfant(AtkObject* o, gint i) {
  const NoeudAccessible* n = noeud_de(o);
  if (n == nullptr || i < 0) return nullptr;
  const uint32_t e = arbre().enfant(*n, static_cast<uint32_t>(i));
  if (e == AUCUN_NOEUD) return nullptr;
  AtkObject* enfant = objet_de(arbre()[e].id);
  return enfant ? ATK_OBJECT(g_object_ref(enfant)) : nullptr;
}

gint noeud_rang(AtkObject* o) {
  const NoeudAccessible* n = noeud_de(o);
  return n ? static_cast<gint>(n->rang) : -1;
}

AtkRole noeud_role(AtkObject* o) {
  const NoeudAccessible* n = noeud_de(o);
  return n ? role_atk(*n) : o->role;
}

AtkStateSet* noeud_etats(AtkObject* o) {
  AtkStateSet* s = atk_state_set_new();
  const NoeudAccessible* n = noeud_de(o);
  if (n == nullptr) {
    atk_state_set_add_state(s, ATK_STATE_DEFUNCT);
    return s;
  }
  namespace e = etat_accessible;
  const uint32_t x = etats_atk(arbre(), *n);
  if (!(x & e::Parti)) atk_state_set_add_state(s, ATK_STATE_VISIBLE);
  if (x & e::Visible) atk_state_set_add_state(s, ATK_STATE_SHOWING);
  if (!(x & e::Desactive)) {
    atk_state_set_add_state(s, ATK_STATE_ENABLED);
    atk_state_set_add_state(s, ATK_STATE_SENSITIVE);
  }
  if (x & e::Focalisable) atk_state_set_add_state(s, ATK_STATE_FOCUSABLE);
  if (x & e::Focalise) atk_state_set_add_state(s, ATK_STATE_FOCUSED);
  if (n->role == RoleAccessible::CaseACocher || n->role == RoleAccessible::BoutonRadio)
    atk_state_set_add_state(s, ATK_STATE_CHECKABLE);
  if (x & e::Coche) atk_state_set_add_state(s, ATK_STATE_CHECKED);
  if (x & e::Depliable) atk_state_set_add_state(s, ATK_STATE_EXPANDABLE);
  if (x & e::Deplie) atk_state_set_add_state(s, ATK_STATE_EXPANDED);
  if (x & e::Selectionnable) atk_state_set_add_state(s, ATK_STATE_SELECTABLE);
  if (x & e::Selectionne) atk_state_set_add_state(s, ATK_STATE_SELECTED);
  if (x & e::Modal) atk_state_set_add_state(s, ATK_STATE_MODAL);
  if (x & e::Invalide) atk_state_set_add_state(s, ATK_STATE_INVALID_ENTRY);
  if (n->role == RoleAccessible::ChampTexte || n->role == RoleAccessible::ChampCode) {
    atk_state_set_add_state(s, (x & e::MultiLigne) ? ATK_STATE_MULTI_LINE : ATK_STATE_SINGLE_LINE);
    atk_state_set_add_state(s, (x & e::LectureSeule) ? ATK_STATE_READ_ONLY : ATK_STATE_EDITABLE);
  }
  if (n->role == RoleAccessible::Fenetre && g_pont && g_pont->fenetre_active) atk_state_set_add_state(s, ATK_STATE_ACTIVE);
  return s;
}

AtkAttributeSet* ajouter_attribut(AtkAttributeSet* a, const char* nom, gchar* valeur) {
  auto* attribut = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  attribut->name = g_strdup(nom);
  attribut->value = valeur;
  return g_slist_append(a, attribut);
}

AtkAttributeSet* noeud_attributs(AtkObject* o) {
  const NoeudAccessible* n = noeud_de(o);
  AtkAttributeSet* a = nullptr;
  if (n && n->role == RoleAccessible::Titre && n->niveau > 0) a = ajouter_attribut(a, "level", g_strdup_printf("%u", n->niveau));
  // What an empty field shows, said as toolkits give it: apart from its text, never as a value.
  if (n && n->indice.taille != 0) a = ajouter_attribut(a, "placeholder-text", copie(arbre().indice(*n)));
  // A cell's index in its table (row by row, as the table's interface counts): readers take
  // its row from it, since a cell's index in its parent, a row, is its column.
  if (n && (n->role == RoleAccessible::Cellule || n->role == RoleAccessible::EnTeteColonne) && n->ligne != HORS_TABLEAU &&
      n->colonne != HORS_TABLEAU) {
    const uint32_t t = arbre().tableau_de(*n);
    if (t != AUCUN_NOEUD && arbre()[t].colonne > 0) {
      // (In 64 bits: a long list's rows times its columns pass 32.)
      const guint64 indice = guint64{n->ligne} * arbre()[t].colonne + n->colonne;
      a = ajouter_attribut(a, "table-cell-index", g_strdup_printf("%" G_GUINT64_FORMAT, indice));
    }
  }
  // The message bar is a polite live region, read whole.
  if (n && ArbreAccessible::region_directe(*n)) {
    a = ajouter_attribut(a, "live", g_strdup("polite"));
    a = ajouter_attribut(a, "container-live", g_strdup("polite"));
    a = ajouter_attribut(a, "atomic", g_strdup("true"));
  }
  return a;
}

// The relations a reader follows (`relations_accessibles`).
AtkRelationSet* noeud_relations(AtkObject* o) {
  AtkRelationSet* relations = atk_relation_set_new();
  const NoeudAccessible* n = noeud_de(o);
  if (n == nullptr) return relations;
  const ArbreAccessible& a = arbre();
  for (const RelationAccessible& r : relations_accessibles(a, *n)) {
    std::vector<AtkObject*> cibles;
    for (const uint32_t i : r.cibles) {
      if (AtkObject* x = objet_de(a[i].id)) cibles.push_back(x);
    }
    if (cibles.empty()) continue;
    AtkRelationType type = ATK_RELATION_MEMBER_OF;
    switch (r.genre) {
      case GenreRelation::MembreDe: type = ATK_RELATION_MEMBER_OF; break;
      case GenreRelation::EtiqueteePar: type = ATK_RELATION_LABELLED_BY; break;
      case GenreRelation::EtiquettePour: type = ATK_RELATION_LABEL_FOR; break;
      case GenreRelation::DescriptionPour: type = ATK_RELATION_DESCRIPTION_FOR; break;
    }
    AtkRelation* relation = atk_relation_new(cibles.data(), static_cast<gint>(cibles.size()), type);
    atk_relation_set_add(relations, relation);
    g_object_unref(relation);
  }
  return relations;
}

// ---- AtkComponent -----------------------------------------------------------------------------

void noeud_etendue(AtkComponent* c, gint* x, gint* y, gint* l, gint* h, AtkCoordType repere) {
  const NoeudAccessible* n = noeud_de(c);
  if (n == nullptr || g_pont == nullptr) {
    *x = *y = *l = *h = -1;
    return;
  }
  const float r = g_pont->pixels_par_point;
  float ox = 0.f, oy = 0.f;
  if (repere == ATK_XY_SCREEN) {
    ox = static_cast<float>(g_pont->fenetre_x);
    oy = static_cast<float>(g_pont->fenetre_y);
  } else if (repere == ATK_XY_PARENT && n->parent != AUCUN_NOEUD) {
    ox = -arbre()[n->parent].x * r;
    oy = -arbre()[n->parent].y * r;
  }
  *x = static_cast<gint>(ox + n->x * r);
  *y = static_cast<gint>(oy + n->y * r);
  *l = static_cast<gint>(n->largeur * r);
  *h = static_cast<gint>(n->hauteur * r);
}

gboolean noeud_prendre_focus(AtkComponent* c) {
  const NoeudAccessible* n = noeud_de(c);
  return n && demander_action(n->id, GenreAction::Focaliser);
}

AtkLayer noeud_couche(AtkComponent* c) {
  const NoeudAccessible* n = noeud_de(c);
  return n && n->role == RoleAccessible::Fenetre ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

// The deepest record showing under a point (the last drawn wins where records overlap): what lies
// out of view (a row drawn a moment after it left, a focus kept after what held it went) is not
// there for the pointer.
AtkObject* noeud_au_point(AtkComponent* c, gint x, gint y, AtkCoordType repere) {
  const NoeudAccessible* n = noeud_de(c);
  if (n == nullptr || g_pont == nullptr) return nullptr;
  const float r = g_pont->pixels_par_point;
  float px = static_cast<float>(x), py = static_cast<float>(y);
  if (repere == ATK_XY_SCREEN) {
    px -= static_cast<float>(g_pont->fenetre_x);
    py -= static_cast<float>(g_pont->fenetre_y);
  } else if (repere == ATK_XY_PARENT && n->parent != AUCUN_NOEUD) {
    px += arbre()[n->parent].x * r;
    py += arbre()[n->parent].y * r;
  }
  px /= r;
  py /= r;
  const auto dedans = [&](const NoeudAccessible& m) {
    return (m.etats & etat_accessible::Visible) != 0 && px >= m.x && py >= m.y && px < m.x + m.largeur &&
           py < m.y + m.hauteur;
  };
  const NoeudAccessible* courant = n;
  for (bool descendu = true; descendu;) {
    descendu = false;
    for (uint32_t i = courant->nombre_enfants; i-- > 0;) {
      const NoeudAccessible& e = arbre()[arbre().enfant(*courant, i)];
      if (dedans(e)) {
        courant = &e;
        descendu = true;
        break;
      }
    }
  }
  if (courant == n) return nullptr;
  AtkObject* o = objet_de(courant->id);
  return o ? ATK_OBJECT(g_object_ref(o)) : nullptr;
}

gboolean noeud_defiler(AtkComponent* c, AtkScrollType) {
  const NoeudAccessible* n = noeud_de(c);
  return n && demander_action(n->id, GenreAction::Defiler);
}

gboolean noeud_defiler_au_point(AtkComponent* c, AtkCoordType, gint, gint) { return noeud_defiler(c, ATK_SCROLL_ANYWHERE); }

void composant_init(AtkComponentIface* i) {
  i->get_extents = noeud_etendue;
  i->grab_focus = noeud_prendre_focus;
  i->scroll_to = noeud_defiler;
  i->scroll_to_point = noeud_defiler_au_point;
  i->get_layer = noeud_couche;
  i->ref_accessible_at_point = noeud_au_point;
}

// ---- AtkAction ----------------------------------------------------------------------------------

// The actions offered, in order: press, then toggle (grabbing the focus and setting the text
// have interfaces of their own).
GenreAction action_numero(const NoeudAccessible& n, gint i) {
  const GenreAction ordre[] = {GenreAction::Appuyer, GenreAction::Basculer};
  gint k = 0;
  for (GenreAction g : ordre) {
    if ((n.actions & bit_action(g)) == 0) continue;
    if (k++ == i) return g;
  }
  return GenreAction::Focaliser;  // none
}

gint noeud_nombre_actions(AtkAction* a) {
  const NoeudAccessible* n = noeud_de(a);
  if (n == nullptr) return 0;
  return ((n->actions & bit_action(GenreAction::Appuyer)) ? 1 : 0) +
         ((n->actions & bit_action(GenreAction::Basculer)) ? 1 : 0);
}

const gchar* noeud_nom_action(AtkAction* a, gint i) {
  const NoeudAccessible* n = noeud_de(a);
  if (n == nullptr) return nullptr;
  switch (action_numero(*n, i)) {
    case GenreAction::Appuyer: return "click";
    case GenreAction::Basculer: return "toggle";
    default: return nullptr;
  }
}

const gchar* noeud_nom_action_local(AtkAction* a, gint i) {
  const NoeudAccessible* n = noeud_de(a);
  if (n == nullptr) return nullptr;
  switch (action_numero(*n, i)) {
    case GenreAction::Appuyer: return "Appuyer";
    case GenreAction::Basculer: return "Basculer";
    default: return nullptr;
  }
}

gboolean noeud_agir(AtkAction* a, gint i) {
  const NoeudAccessible* n = noeud_de(a);
  if (n == nullptr) return FALSE;
  const GenreAction g = action_numero(*n, i);
  if (g != GenreAction::Appuyer && g != GenreAction::Basculer) return FALSE;
  return demander_action(n->id, g);
}

void action_init(AtkActionIface* i) {
  i->get_n_actions = noeud_nombre_actions;
  i->get_name = noeud_nom_action;
  i->get_localized_name = noeud_nom_action_local;
  i->do_action = noeud_agir;
}

// ---- AtkText and AtkEditableText ---------------------------------------------------------------

// A field's text as readers may see it: a code field shows nothing.
std::string_view texte_de(const NoeudAccessible* n) {
  if (n == nullptr || n->role == RoleAccessible::ChampCode) return {};
  return arbre().valeur(*n);
}

glong nombre_caracteres(std::string_view t) { return g_utf8_strlen(t.data(), static_cast<gssize>(t.size())); }

// The byte position of a character offset (clamped to the text).
std::size_t octet_de(std::string_view t, glong decalage) {
  if (decalage <= 0) return 0;
  const glong n = nombre_caracteres(t);
  if (decalage >= n) return t.size();
  return static_cast<std::size_t>(g_utf8_offset_to_pointer(t.data(), decalage) - t.data());
}

gchar* sous_texte(std::string_view t, gint debut, gint fin) {
  const glong n = nombre_caracteres(t);
  const glong f = fin < 0 || fin > n ? n : fin;
  const glong d = std::clamp<glong>(debut, 0, f);
  const std::size_t a = octet_de(t, d);
  const std::size_t b = octet_de(t, f);
  return g_strndup(t.data() + a, b - a);
}

gchar* texte_get_text(AtkText* t, gint debut, gint fin) { return sous_texte(texte_de(noeud_de(t)), debut, fin); }

gint texte_nombre(AtkText* t) { return static_cast<gint>(nombre_caracteres(texte_de(noeud_de(t)))); }

gunichar texte_caractere(AtkText* t, gint decalage) {
  const std::string_view x = texte_de(noeud_de(t));
  if (decalage < 0 || decalage >= nombre_caracteres(x)) return 0;
  return g_utf8_get_char(x.data() + octet_de(x, decalage));
}

// A character, a word (between blanks), a line (between line breaks) or the whole text.
gchar* texte_morceau(AtkText* t, gint decalage, AtkTextGranularity grain, gint* debut, gint* fin) {
  const std::string_view x = texte_de(noeud_de(t));
  const gint n = static_cast<gint>(nombre_caracteres(x));
  gint d = 0, f = n;
  const auto car = [&](gint i) { return g_utf8_get_char(x.data() + octet_de(x, i)); };
  if (grain == ATK_TEXT_GRANULARITY_CHAR) {
    d = std::clamp(decalage, 0, n);
    f = std::min(d + 1, n);
  } else if (grain == ATK_TEXT_GRANULARITY_WORD) {
    const auto blanc = [&](gint i) { return g_unichar_isspace(car(i)); };
    d = std::clamp(decalage, 0, n);
    while (d > 0 && !blanc(d - 1)) --d;
    f = std::clamp(decalage, 0, n);
    while (f < n && !blanc(f)) ++f;
    while (f < n && blanc(f)) ++f;
  } else if (grain == ATK_TEXT_GRANULARITY_LINE) {
    d = std::clamp(decalage, 0, n);
    while (d > 0 && car(d - 1) != '\n') --d;
    f = std::clamp(decalage, 0, n);
    while (f < n && car(f) != '\n') ++f;
    if (f < n) ++f;  // with its line break
  }
  *debut = d;
  *fin = f;
  return sous_texte(x, d, f);
}

gchar* texte_au_decalage(AtkText* t, gint decalage, AtkTextBoundary limite, gint* debut, gint* fin) {
  AtkTextGranularity grain = ATK_TEXT_GRANULARITY_LINE;
  if (limite == ATK_TEXT_BOUNDARY_CHAR) grain = ATK_TEXT_GRANULARITY_CHAR;
  if (limite == ATK_TEXT_BOUNDARY_WORD_START || limite == ATK_TEXT_BOUNDARY_WORD_END) grain = ATK_TEXT_GRANULARITY_WORD;
  if (limite == ATK_TEXT_BOUNDARY_SENTENCE_START || limite == ATK_TEXT_BOUNDARY_SENTENCE_END) grain = ATK_TEXT_GRANULARITY_PARAGRAPH;
  return texte_morceau(t, decalage, grain, debut, fin);
}

// The caret and the selection: those of the field being edited; a code field has none.
CurseurTexte curseur_de(AtkText* t) {
  const NoeudAccessible* n = noeud_de(t);
  if (n == nullptr || n->role == RoleAccessible::ChampCode) return {};
  return arbre().curseur(*n);
}

gint texte_curseur(AtkText* t) { return curseur_de(t).curseur; }

gboolean texte_placer_curseur(AtkText* t, gint decalage) {
  const NoeudAccessible* n = noeud_de(t);
  if (n == nullptr || decalage < 0) return FALSE;
  return demander_curseur(arbre(), n->id, static_cast<uint32_t>(decalage), static_cast<uint32_t>(decalage));
}

gint texte_selections(AtkText* t) {
  const CurseurTexte c = curseur_de(t);
  return c.debut != c.fin ? 1 : 0;
}

gchar* texte_selection(AtkText* t, gint i, gint* debut, gint* fin) {
  const CurseurTexte c = curseur_de(t);
  if (i != 0 || c.debut == c.fin) {
    *debut = *fin = 0;
    return nullptr;
  }
  *debut = c.debut;
  *fin = c.fin;
  return sous_texte(texte_de(noeud_de(t)), c.debut, c.fin);
}

gboolean texte_choisir(AtkText* t, gint i, gint debut, gint fin) {
  const NoeudAccessible* n = noeud_de(t);
  if (n == nullptr || i != 0 || debut < 0) return FALSE;
  const gint total = static_cast<gint>(nombre_caracteres(texte_de(n)));
  const gint f = fin < 0 || fin > total ? total : fin;
  return demander_curseur(arbre(), n->id, static_cast<uint32_t>(std::min(debut, f)), static_cast<uint32_t>(f));
}

gboolean texte_ajouter_selection(AtkText* t, gint debut, gint fin) { return texte_choisir(t, 0, debut, fin); }

gboolean texte_retirer_selection(AtkText* t, gint i) {
  const NoeudAccessible* n = noeud_de(t);
  const CurseurTexte c = curseur_de(t);
  if (n == nullptr || i != 0 || c.debut == c.fin) return FALSE;
  return demander_curseur(arbre(), n->id, static_cast<uint32_t>(c.curseur), static_cast<uint32_t>(c.curseur));
}

// The program's texts are French; a text has one run, whatever its length.
AtkAttributeSet* attributs_texte() {
  AtkAttributeSet* a = nullptr;
  a = ajouter_attribut(a, atk_text_attribute_get_name(ATK_TEXT_ATTR_LANGUAGE), g_strdup("fr"));
  a = ajouter_attribut(a, atk_text_attribute_get_name(ATK_TEXT_ATTR_EDITABLE), g_strdup("true"));
  return a;
}

AtkAttributeSet* texte_attributs_plage(AtkText* t, gint decalage, gint* debut, gint* fin) {
  const gint n = static_cast<gint>(nombre_caracteres(texte_de(noeud_de(t))));
  *debut = 0;
  *fin = n;
  if (decalage < 0 || decalage > n) *debut = *fin = -1;
  return attributs_texte();
}

AtkAttributeSet* texte_attributs(AtkText*) { return attributs_texte(); }

// A point of the window (points) in the coordinates asked for (pixels).
void vers_repere(const NoeudAccessible& n, float px, float py, AtkCoordType repere, gint* x, gint* y) {
  const float r = g_pont->pixels_par_point;
  float ox = 0.f, oy = 0.f;
  if (repere == ATK_XY_SCREEN) {
    ox = static_cast<float>(g_pont->fenetre_x);
    oy = static_cast<float>(g_pont->fenetre_y);
  } else if (repere == ATK_XY_PARENT && n.parent != AUCUN_NOEUD) {
    ox = -arbre()[n.parent].x * r;
    oy = -arbre()[n.parent].y * r;
  }
  *x = static_cast<gint>(ox + px * r);
  *y = static_cast<gint>(oy + py * r);
}

void texte_etendue_caractere(AtkText* t, gint decalage, gint* x, gint* y, gint* l, gint* h, AtkCoordType repere) {
  *x = *y = *l = *h = -1;
  const NoeudAccessible* n = noeud_de(t);
  const DispositionTexte* d = n && g_pont ? arbre().disposition(*n) : nullptr;
  if (d == nullptr || decalage < 0 || static_cast<uint32_t>(decalage) >= d->nombre) return;
  const GlypheTexte& g = arbre().glyphes(*d)[static_cast<std::size_t>(decalage)];
  vers_repere(*n, g.x, g.y, repere, x, y);
  *l = static_cast<gint>(g.largeur * g_pont->pixels_par_point);
  *h = static_cast<gint>(d->hauteur * g_pont->pixels_par_point);
}

gint texte_decalage_au_point(AtkText* t, gint x, gint y, AtkCoordType repere) {
  const NoeudAccessible* n = noeud_de(t);
  const DispositionTexte* d = n && g_pont ? arbre().disposition(*n) : nullptr;
  if (d == nullptr) return -1;
  const auto glyphes = arbre().glyphes(*d);
  for (std::size_t i = 0; i < glyphes.size(); ++i) {
    gint gx = 0, gy = 0;
    vers_repere(*n, glyphes[i].x, glyphes[i].y, repere, &gx, &gy);
    const gint l = static_cast<gint>(glyphes[i].largeur * g_pont->pixels_par_point);
    const gint h = static_cast<gint>(d->hauteur * g_pont->pixels_par_point);
    if (x >= gx && x < gx + std::max(l, 1) && y >= gy && y < gy + h) return static_cast<gint>(i);
  }
  return -1;
}

void texte_init(AtkTextIface* i) {
  i->get_text = texte_get_text;
  i->get_character_count = texte_nombre;
  i->get_caret_offset = texte_curseur;
  i->set_caret_offset = texte_placer_curseur;
  i->get_character_at_offset = texte_caractere;
  i->get_string_at_offset = texte_morceau;
  i->get_text_at_offset = texte_au_decalage;
  i->get_n_selections = texte_selections;
  i->get_selection = texte_selection;
  i->add_selection = texte_ajouter_selection;
  i->remove_selection = texte_retirer_selection;
  i->set_selection = texte_choisir;
  i->get_run_attributes = texte_attributs_plage;
  i->get_default_attributes = texte_attributs;
  i->get_character_extents = texte_etendue_caractere;
  i->get_offset_at_point = texte_decalage_au_point;
}

bool editable(const NoeudAccessible* n) {
  return n && (n->actions & bit_action(GenreAction::SaisirTexte)) != 0;
}

void edition_remplacer(AtkEditableText* t, const gchar* texte) {
  const NoeudAccessible* n = noeud_de(t);
  if (!editable(n)) return;
  (void)demander_action(n->id, GenreAction::SaisirTexte, texte ? std::string_view(texte) : std::string_view());
}

// Inserting and deleting rewrite the whole text; a code field, whose text is not known here,
// only takes a whole new text.
void edition_inserer(AtkEditableText* t, const gchar* texte, gint longueur, gint* position) {
  const NoeudAccessible* n = noeud_de(t);
  if (!editable(n) || n->role == RoleAccessible::ChampCode || texte == nullptr) return;
  const std::string_view x = arbre().valeur(*n);
  const std::size_t a = octet_de(x, *position);
  const std::string_view ajout(texte, longueur < 0 ? std::char_traits<char>::length(texte) : static_cast<std::size_t>(longueur));
  std::string nouveau(x.substr(0, a));
  nouveau.append(ajout);
  nouveau.append(x.substr(a));
  if (demander_action(n->id, GenreAction::SaisirTexte, nouveau)) *position += static_cast<gint>(nombre_caracteres(ajout));
}

void edition_effacer(AtkEditableText* t, gint debut, gint fin) {
  const NoeudAccessible* n = noeud_de(t);
  if (!editable(n) || n->role == RoleAccessible::ChampCode) return;
  const std::string_view x = arbre().valeur(*n);
  const glong total = nombre_caracteres(x);
  const glong f = fin < 0 || fin > total ? total : fin;
  const std::size_t a = octet_de(x, std::clamp<glong>(debut, 0, f));
  const std::size_t b = octet_de(x, f);
  std::string nouveau(x.substr(0, a));
  nouveau.append(x.substr(b));
  (void)demander_action(n->id, GenreAction::SaisirTexte, nouveau);
}

void edition_init(AtkEditableTextIface* i) {
  i->set_text_contents = edition_remplacer;
  i->insert_text = edition_inserer;
  i->delete_text = edition_effacer;
}

// ---- AtkTable and AtkTableCell ------------------------------------------------------------------

const NoeudAccessible* tableau_de(gpointer objet) {
  const NoeudAccessible* n = noeud_de(objet);
  return n && n->role == RoleAccessible::Tableau ? n : nullptr;
}

// A table's count or index as the interface gives it, a gint: every row of a table of the kit
// (counted in an int) fits; a larger number stops at the largest.
gint entier_atk(uint32_t v) { return v > static_cast<uint32_t>(G_MAXINT) ? G_MAXINT : static_cast<gint>(v); }

gint tableau_lignes(AtkTable* t) {
  const NoeudAccessible* n = tableau_de(t);
  return n ? entier_atk(n->ligne) : 0;
}

gint tableau_colonnes(AtkTable* t) {
  const NoeudAccessible* n = tableau_de(t);
  return n ? entier_atk(n->colonne) : 0;
}

// A cell of a row out of view is not in the tree: the request brings the row into view, and
// the cell is there once the window has drawn it (children-changed tells when).
AtkObject* tableau_cellule(AtkTable* t, gint ligne, gint colonne) {
  const NoeudAccessible* n = tableau_de(t);
  if (n == nullptr || ligne < 0 || colonne < 0) return nullptr;
  const uint32_t c = arbre().cellule(*n, static_cast<uint32_t>(ligne), static_cast<uint32_t>(colonne));
  if (c == AUCUN_NOEUD) {
    (void)demander_defilement(arbre(), n->id, static_cast<uint32_t>(ligne));
    return nullptr;
  }
  AtkObject* o = objet_de(arbre()[c].id);
  return o ? ATK_OBJECT(g_object_ref(o)) : nullptr;
}

// A cell's index, row by row: none (-1) past what a gint holds.
gint tableau_indice(AtkTable* t, gint ligne, gint colonne) {
  const gint n = tableau_colonnes(t);
  if (ligne < 0 || colonne < 0 || colonne >= n) return -1;
  const gint64 indice = gint64{ligne} * n + colonne;
  return indice > G_MAXINT ? -1 : static_cast<gint>(indice);
}

gint tableau_colonne_de(AtkTable* t, gint indice) {
  const gint n = tableau_colonnes(t);
  return n > 0 && indice >= 0 ? indice % n : -1;
}

gint tableau_ligne_de(AtkTable* t, gint indice) {
  const gint n = tableau_colonnes(t);
  return n > 0 && indice >= 0 ? indice / n : -1;
}

gint tableau_etendue(AtkTable*, gint, gint) { return 1; }  // the toolkit's tables join no cells

// The header cell of a column (in the header row), or AUCUN_NOEUD.
uint32_t entete_de(const NoeudAccessible& tableau, uint32_t colonne) {
  const ArbreAccessible& a = arbre();
  for (uint32_t i = 0; i < tableau.nombre_enfants; ++i) {
    const NoeudAccessible& r = a[a.enfant(tableau, i)];
    for (uint32_t j = 0; j < r.nombre_enfants; ++j) {
      const uint32_t c = a.enfant(r, j);
      if (a[c].role == RoleAccessible::EnTeteColonne && a[c].colonne == colonne) return c;
    }
  }
  return AUCUN_NOEUD;
}

AtkObject* tableau_entete(AtkTable* t, gint colonne) {
  const NoeudAccessible* n = tableau_de(t);
  if (n == nullptr || colonne < 0) return nullptr;
  const uint32_t c = entete_de(*n, static_cast<uint32_t>(colonne));
  return c == AUCUN_NOEUD ? nullptr : objet_de(arbre()[c].id);
}

const gchar* tableau_description_colonne(AtkTable* t, gint colonne) {
  AtkObject* o = tableau_entete(t, colonne);
  return o ? atk_object_get_name(o) : nullptr;
}

AtkObject* tableau_rien(AtkTable*) { return nullptr; }
AtkObject* tableau_entete_ligne(AtkTable*, gint) { return nullptr; }

void tableau_init(AtkTableIface* i) {
  i->ref_at = tableau_cellule;
  i->get_index_at = tableau_indice;
  i->get_column_at_index = tableau_colonne_de;
  i->get_row_at_index = tableau_ligne_de;
  i->get_n_columns = tableau_colonnes;
  i->get_n_rows = tableau_lignes;
  i->get_column_extent_at = tableau_etendue;
  i->get_row_extent_at = tableau_etendue;
  i->get_caption = tableau_rien;
  i->get_summary = tableau_rien;
  i->get_column_description = tableau_description_colonne;
  i->get_column_header = tableau_entete;
  i->get_row_header = tableau_entete_ligne;
}

gint cellule_etendue(AtkTableCell*) { return 1; }

gboolean cellule_position(AtkTableCell* c, gint* ligne, gint* colonne) {
  const NoeudAccessible* n = noeud_de(c);
  if (n == nullptr || n->ligne == HORS_TABLEAU || n->colonne == HORS_TABLEAU) return FALSE;
  *ligne = entier_atk(n->ligne);
  *colonne = entier_atk(n->colonne);
  return TRUE;
}

gboolean cellule_position_etendue(AtkTableCell* c, gint* ligne, gint* colonne, gint* lignes, gint* colonnes) {
  *lignes = *colonnes = 1;
  return cellule_position(c, ligne, colonne);
}

GPtrArray* cellule_entetes(AtkTableCell* c) {
  GPtrArray* r = g_ptr_array_new_with_free_func(g_object_unref);
  const NoeudAccessible* n = noeud_de(c);
  if (n == nullptr || n->role != RoleAccessible::Cellule) return r;
  const uint32_t t = arbre().tableau_de(*n);
  if (t == AUCUN_NOEUD) return r;
  const uint32_t e = entete_de(arbre()[t], n->colonne);
  if (e != AUCUN_NOEUD) {
    if (AtkObject* o = objet_de(arbre()[e].id)) g_ptr_array_add(r, g_object_ref(o));
  }
  return r;
}

GPtrArray* cellule_entetes_ligne(AtkTableCell*) { return g_ptr_array_new_with_free_func(g_object_unref); }

AtkObject* cellule_tableau(AtkTableCell* c) {
  const NoeudAccessible* n = noeud_de(c);
  const uint32_t t = n ? arbre().tableau_de(*n) : AUCUN_NOEUD;
  AtkObject* o = t == AUCUN_NOEUD ? nullptr : objet_de(arbre()[t].id);
  return o ? ATK_OBJECT(g_object_ref(o)) : nullptr;
}

// A cell that takes the focus gives what it holds as its one selected child (`focus_atk`).
gint cellule_choix_nombre(AtkSelection* c) {
  const NoeudAccessible* n = noeud_de(c);
  return n != nullptr && contenu_choisi(arbre(), *n) != AUCUN_NOEUD ? 1 : 0;
}

AtkObject* cellule_choix(AtkSelection* c, gint i) {
  const NoeudAccessible* n = noeud_de(c);
  const uint32_t contenu = n != nullptr && i == 0 ? contenu_choisi(arbre(), *n) : AUCUN_NOEUD;
  AtkObject* o = contenu == AUCUN_NOEUD ? nullptr : objet_de(arbre()[contenu].id);
  return o ? ATK_OBJECT(g_object_ref(o)) : nullptr;
}

gboolean cellule_enfant_choisi(AtkSelection* c, gint i) {
  const NoeudAccessible* n = noeud_de(c);
  return n != nullptr && i >= 0 && contenu_choisi(arbre(), *n) == arbre().enfant(*n, static_cast<uint32_t>(i));
}

gboolean cellule_choix_fixe(AtkSelection*) { return FALSE; }
gboolean cellule_choix_fixe_i(AtkSelection*, gint) { return FALSE; }

void choix_init(AtkSelectionIface* i) {
  i->get_selection_count = cellule_choix_nombre;
  i->ref_selection = cellule_choix;
  i->is_child_selected = cellule_enfant_choisi;
  i->add_selection = cellule_choix_fixe_i;
  i->remove_selection = cellule_choix_fixe_i;
  i->clear_selection = cellule_choix_fixe;
  i->select_all_selection = cellule_choix_fixe;
}

void cellule_init(AtkTableCellIface* i) {
  i->get_column_span = cellule_etendue;
  i->get_row_span = cellule_etendue;
  i->get_position = cellule_position;
  i->get_row_column_span = cellule_position_etendue;
  i->get_column_header_cells = cellule_entetes;
  i->get_row_header_cells = cellule_entetes_ligne;
  i->get_table = cellule_tableau;
}

}  // namespace

G_BEGIN_DECLS

G_DEFINE_TYPE(DkApplication, dk_application, ATK_TYPE_OBJECT)

static const gchar* application_nom(AtkObject*) { return g_pont ? g_pont->nom_application.c_str() : ""; }
static gint application_nombre_enfants(AtkObject*) { return arbre().racine() ? 1 : 0; }
static AtkObject* application_enfant(AtkObject*, gint i) {
  const NoeudAccessible* r = arbre().racine();
  if (i != 0 || r == nullptr) return nullptr;
  AtkObject* o = objet_de(r->id);
  return o ? ATK_OBJECT(g_object_ref(o)) : nullptr;
}
static AtkStateSet* application_etats(AtkObject*) { return atk_state_set_new(); }
static void dk_application_class_init(DkApplicationClass* k) {
  AtkObjectClass* a = ATK_OBJECT_CLASS(k);
  a->get_name = application_nom;
  a->get_n_children = application_nombre_enfants;
  a->ref_child = application_enfant;
  a->ref_state_set = application_etats;
}
static void dk_application_init(DkApplication* a) { ATK_OBJECT(a)->role = ATK_ROLE_APPLICATION; }

G_DEFINE_TYPE_WITH_CODE(DkNoeud, dk_noeud, ATK_TYPE_OBJECT, G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, composant_init))

static void dk_noeud_finalize(GObject* o) {
  DkNoeud* d = reinterpret_cast<DkNoeud*>(o);
  liberer_copie(d->nom);
  liberer_copie(d->description);
  G_OBJECT_CLASS(dk_noeud_parent_class)->finalize(o);
}

static void dk_noeud_class_init(DkNoeudClass* k) {
  G_OBJECT_CLASS(k)->finalize = dk_noeud_finalize;
  AtkObjectClass* a = ATK_OBJECT_CLASS(k);
  a->get_name = noeud_nom;
  a->get_description = noeud_description;
  a->get_parent = noeud_parent;
  a->get_n_children = noeud_nombre_enfants;
  a->ref_child = noeud_enfant;
  a->get_index_in_parent = noeud_rang;
  a->get_role = noeud_role;
  a->ref_state_set = noeud_etats;
  a->get_attributes = noeud_attributs;
  a->ref_relation_set = noeud_relations;
}
static void dk_noeud_init(DkNoeud*) {}

typedef DkNoeud DkNoeudActif;
typedef DkNoeudClass DkNoeudActifClass;
G_DEFINE_TYPE_WITH_CODE(DkNoeudActif, dk_noeud_actif, dk_noeud_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, action_init))
static void dk_noeud_actif_class_init(DkNoeudActifClass*) {}
static void dk_noeud_actif_init(DkNoeudActif*) {}

typedef DkNoeud DkNoeudTexte;
typedef DkNoeudClass DkNoeudTexteClass;
G_DEFINE_TYPE_WITH_CODE(DkNoeudTexte, dk_noeud_texte, dk_noeud_actif_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, texte_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_EDITABLE_TEXT, edition_init))
static void dk_noeud_texte_class_init(DkNoeudTexteClass*) {}
static void dk_noeud_texte_init(DkNoeudTexte*) {}

typedef DkNoeud DkNoeudTableau;
typedef DkNoeudClass DkNoeudTableauClass;
G_DEFINE_TYPE_WITH_CODE(DkNoeudTableau, dk_noeud_tableau, dk_noeud_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE, tableau_init))
static void dk_noeud_tableau_class_init(DkNoeudTableauClass*) {}
static void dk_noeud_tableau_init(DkNoeudTableau*) {}

typedef DkNoeud DkNoeudCellule;
typedef DkNoeudClass DkNoeudCelluleClass;
G_DEFINE_TYPE_WITH_CODE(DkNoeudCellule, dk_noeud_cellule, dk_noeud_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE_CELL, cellule_init))
static void dk_noeud_cellule_class_init(DkNoeudCelluleClass*) {}
static void dk_noeud_cellule_init(DkNoeudCellule*) {}

typedef DkNoeud DkNoeudCelluleChoix;
typedef DkNoeudClass DkNoeudCelluleChoixClass;
G_DEFINE_TYPE_WITH_CODE(DkNoeudCelluleChoix, dk_noeud_cellule_choix, dk_noeud_cellule_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, choix_init))
static void dk_noeud_cellule_choix_class_init(DkNoeudCelluleChoixClass*) {}
static void dk_noeud_cellule_choix_init(DkNoeudCelluleChoix*) {}

// The window: a reader follows which window is active through the window's own signals
// ("activate", "deactivate"), which only an object of the window interface has.
static void fenetre_init(AtkWindowIface*) {}
typedef DkNoeud DkNoeudFenetre;
typedef DkNoeudClass DkNoeudFenetreClass;
G_DEFINE_TYPE_WITH_CODE(DkNoeudFenetre, dk_noeud_fenetre, dk_noeud_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, fenetre_init))
static void dk_noeud_fenetre_class_init(DkNoeudFenetreClass*) {}
static void dk_noeud_fenetre_init(DkNoeudFenetre*) {}

G_END_DECLS

// =============================================================================================
// The bridge, the status watch, and the GLib context in the frame loop
// =============================================================================================

namespace {

AtkObject* util_racine() { return g_pont ? g_pont->application : nullptr; }
const gchar* util_nom_boite() { return "Dozar Kavel"; }
const gchar* util_version_boite() { return "1"; }

// The key listeners: the bridge registers one when it starts, which would pass each key to the
// accessibility registry, from which screen readers receive the keys and may consume them. The
// keys are put to the registry by `transmettre_touche` instead (it waits for the registry's
// answer); the listener tells that the bridge wants them.
struct EcouteurTouches {
  guint id;
  AtkKeySnoopFunc fonction;
  gpointer donnees;
};
std::vector<EcouteurTouches> g_ecouteurs_touches;
guint g_dernier_ecouteur = 0;

guint util_ajouter_ecouteur_touches(AtkKeySnoopFunc fonction, gpointer donnees) {
  if (fonction == nullptr) return 0;
  g_ecouteurs_touches.push_back({++g_dernier_ecouteur, fonction, donnees});
  return g_dernier_ecouteur;
}

void util_retirer_ecouteur_touches(guint id) {
  std::erase_if(g_ecouteurs_touches, [id](const EcouteurTouches& e) { return e.id == id; });
}

// The AtkUtil of this toolkit: the root of what is served, the toolkit's name and the key
// listeners. ATK reads its base class, so the class's functions are replaced (as toolkits
// without GTK do).
void installer_util() {
  static bool fait = false;
  if (fait) return;
  fait = true;
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = util_racine;
  util->get_toolkit_name = util_nom_boite;
  util->get_toolkit_version = util_version_boite;
  util->add_key_event_listener = util_ajouter_ecouteur_touches;
  util->remove_key_event_listener = util_retirer_ecouteur_touches;
}

AtkStateType etat_atk(uint32_t bit) {
  namespace e = etat_accessible;
  switch (bit) {
    case e::Focalise: return ATK_STATE_FOCUSED;
    case e::Focalisable: return ATK_STATE_FOCUSABLE;
    case e::Coche: return ATK_STATE_CHECKED;
    case e::Desactive: return ATK_STATE_ENABLED;  // told inverted
    case e::Depliable: return ATK_STATE_EXPANDABLE;
    case e::Deplie: return ATK_STATE_EXPANDED;
    case e::Selectionnable: return ATK_STATE_SELECTABLE;
    case e::Selectionne: return ATK_STATE_SELECTED;
    case e::Modal: return ATK_STATE_MODAL;
    case e::Invalide: return ATK_STATE_INVALID_ENTRY;
    case e::Visible: return ATK_STATE_SHOWING;
    case e::Actif: return ATK_STATE_ACTIVE;
    case e::Parti: return ATK_STATE_VISIBLE;  // told inverted
    default: return ATK_STATE_INVALID;
  }
}

AtkObject* objet_existant(uint32_t id) {
  const auto trouve = g_pont->objets.find(id);
  return trouve == g_pont->objets.end() ? nullptr : ATK_OBJECT(trouve->second);
}

// The window told active, then its focused control focused again: a reader speaks the window it
// is told became active, then what has the keyboard in it (as it would after Alt+Tab).
void annoncer_fenetre_active(AtkObject* fenetre, const ArbreAccessible& a) {
  atk_object_notify_state_change(fenetre, ATK_STATE_ACTIVE, TRUE);
  g_signal_emit_by_name(fenetre, "activate");
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.etats & etat_accessible::Focalise) {
      if (AtkObject* o = objet_de(focus_atk(a, n.id))) atk_object_notify_state_change(o, ATK_STATE_FOCUSED, TRUE);
      break;
    }
  }
}

// Tells the readers what changed. Only objects a reader knows of have anything to tell: the
// events of records no object was made for are skipped (a reader that asks later reads the
// new tree), except the focus, whose object is made.
void recevoir(const ArbreAccessible& avant, const ArbreAccessible& apres, std::span<const EvenementAccessible> evenements) {
  if (g_pont == nullptr) return;
  std::vector<DkNoeud*> disparus;
  // The objects of a branch of `avant` (its record and everything inside) leave the bridge: each
  // is defunct from now on and never stands for another record (the next request for that id
  // makes a new object); they are released once every event of the frame is sent.
  const auto abandonner = [&](uint32_t index) {
    std::vector<uint32_t> pile{index};
    while (!pile.empty()) {
      const uint32_t i = pile.back();
      pile.pop_back();
      const NoeudAccessible& n = avant[i];
      for (uint32_t k = 0; k < n.nombre_enfants; ++k) pile.push_back(avant.enfant(n, k));
      const auto trouve = g_pont->objets.find(n.id);
      if (trouve == g_pont->objets.end()) continue;
      DkNoeud* o = trouve->second;
      g_pont->objets.erase(trouve);
      o->defunt = TRUE;
      disparus.push_back(o);
    }
  };
  // The window itself appeared or was replaced: the application's child changed.
  const NoeudAccessible* r0 = avant.racine();
  const NoeudAccessible* r1 = apres.racine();
  if ((r0 ? r0->id : 0) != (r1 ? r1->id : 0) || (r0 && r1 && r0->role != r1->role)) {
    if (r0) {
      AtkObject* o = objet_existant(r0->id);
      if (o) g_signal_emit_by_name(g_pont->application, "children-changed::remove", 0, o);
      abandonner(0);
      if (o) atk_object_notify_state_change(o, ATK_STATE_DEFUNCT, TRUE);
    }
    if (r1) {
      AtkObject* fenetre = objet_de(r1->id);
      g_signal_emit_by_name(g_pont->application, "children-changed::add", 0, fenetre);
      // A window served while it already has the system's focus (a reader started after the
      // program, or the program started while the reader runs) is told active at once: a reader
      // speaks nothing of a window it was never told is active. The focus events follow.
      if (g_pont->fenetre_active && fenetre != nullptr) {
        // Told a moment later: the bridge, just started, learns from the registry which events
        // anyone listens to, and drops those it sends before it knows.
        g_pont->activation_en_attente = true;
        g_timeout_add(500, [](gpointer) -> gboolean {
          if (g_pont == nullptr || !g_pont->activation_en_attente) return G_SOURCE_REMOVE;
          g_pont->activation_en_attente = false;
          if (g_pont->fenetre_active) {
            if (const NoeudAccessible* r = arbre().racine()) {
              if (AtkObject* o = objet_de(r->id)) annoncer_fenetre_active(o, arbre());
            }
          }
          return G_SOURCE_REMOVE;
        }, nullptr);
      }
    }
  }
  // What to tell, decided apart (`signaux_atk`, shared with the tests' stand-in reader): the
  // changes of the objects a reader knows of, every one of them.
  static std::vector<SignalAtk> signaux;
  signaux_atk(avant, apres, evenements, [](uint32_t id) { return objet_existant(id) != nullptr; }, g_pont->memoire,
              signaux);
  for (const SignalAtk& e : signaux) {
    switch (e.genre) {
      case GenreSignal::EnfantRetire: {
        // Every removal comes before any addition: an id that comes back as another widget in
        // the same frame gets a new object.
        AtkObject* parent = objet_existant(e.parent);
        AtkObject* enfant = objet_existant(e.id);
        if (parent && enfant) g_signal_emit_by_name(parent, "children-changed::remove", static_cast<gint>(e.rang), enfant);
        if (const uint32_t i = avant.trouver(e.id); i != AUCUN_NOEUD) abandonner(i);
        if (enfant) atk_object_notify_state_change(enfant, ATK_STATE_DEFUNCT, TRUE);
        break;
      }
      case GenreSignal::EnfantAjoute:
        // A new object, made from the new tree: its name, role and states are right when a
        // reader reads them on this signal.
        g_signal_emit_by_name(objet_existant(e.parent), "children-changed::add", static_cast<gint>(e.rang), objet_de(e.id));
        break;
      case GenreSignal::NomChange:
        g_object_notify(G_OBJECT(objet_existant(e.id)), "accessible-name");
        break;
      case GenreSignal::DescriptionChangee:
        g_object_notify(G_OBJECT(objet_existant(e.id)), "accessible-description");
        break;
      case GenreSignal::TexteRetire:
      case GenreSignal::TexteInsere: {
        const bool retire = e.genre == GenreSignal::TexteRetire;
        const ArbreAccessible& arbre_texte = retire ? avant : apres;
        const NoeudAccessible* n = arbre_texte.par_id(e.id);
        gchar* t = sous_texte(arbre_texte.valeur(*n), static_cast<gint>(e.debut), static_cast<gint>(e.debut + e.nombre));
        g_signal_emit_by_name(objet_existant(e.id), retire ? "text-remove" : "text-insert", static_cast<gint>(e.debut),
                              static_cast<gint>(e.nombre), t);
        liberer_copie(t);
        break;
      }
      case GenreSignal::CurseurDeplace:
        g_signal_emit_by_name(objet_existant(e.id), "text-caret-moved", static_cast<gint>(e.debut));
        break;
      case GenreSignal::SelectionChangee:
        g_signal_emit_by_name(objet_existant(e.id), "text-selection-changed");
        break;
      case GenreSignal::Montre:
        // The notification shows again with its new text: readers say it.
        if (AtkObject* o = objet_de(e.id)) atk_object_notify_state_change(o, ATK_STATE_SHOWING, TRUE);
        break;
      case GenreSignal::Etat: {
        AtkObject* o = objet_existant(e.id);
        const AtkStateType s = etat_atk(e.etat);
        if (s == ATK_STATE_INVALID) break;
        const bool inverse = e.etat == etat_accessible::Desactive || e.etat == etat_accessible::Parti;
        const bool actif = inverse ? !e.actif : e.actif;
        atk_object_notify_state_change(o, s, actif);
        if (e.etat == etat_accessible::Desactive) atk_object_notify_state_change(o, ATK_STATE_SENSITIVE, actif);
        break;
      }
      case GenreSignal::Focus:
        // Held until the window is told active, which tells the focus then.
        if (!g_pont->activation_en_attente) {
          if (AtkObject* o = objet_de(e.id)) atk_object_notify_state_change(o, ATK_STATE_FOCUSED, TRUE);
        }
        break;
    }
  }
  // Objects whose record is gone without a removal told (a window replaced before the reader
  // asked for its parent): defunct, and dropped.
  for (auto it = g_pont->objets.begin(); it != g_pont->objets.end();) {
    if (apres.trouver(it->first) != AUCUN_NOEUD) {
      ++it;
      continue;
    }
    DkNoeud* o = it->second;
    it = g_pont->objets.erase(it);
    o->defunt = TRUE;
    atk_object_notify_state_change(ATK_OBJECT(o), ATK_STATE_DEFUNCT, TRUE);
    disparus.push_back(o);
  }
  // Released last: a reader told of a removal reads the object as defunct, never as another.
  for (DkNoeud* o : disparus) g_object_unref(o);
}

// The session bus's address: from the environment, else the per-user socket; never the
// automatic launch of a bus (which would start a daemon for a program that only asks a
// question).
std::string adresse_session() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
  if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) {
    const std::string chemin = std::string(d) + "/bus";
    if (g_file_test(chemin.c_str(), G_FILE_TEST_EXISTS)) return "unix:path=" + chemin;
  }
  return {};
}

constexpr const char* NOM_BUS_A11Y = "org.a11y.Bus";
constexpr const char* CHEMIN_BUS_A11Y = "/org/a11y/bus";
constexpr const char* INTERFACE_STATUT = "org.a11y.Status";

}  // namespace

struct AccessibiliteLinux::Interne {
  std::function<void()> reveil;
  std::function<void()> repeindre;
  Pont pont;
  GMainContext* contexte = nullptr;
  GDBusConnection* session = nullptr;
  guint abonnement = 0;
  guint veille_nom = 0;
  GCancellable* annulation = nullptr;
  bool active = false;        // IsEnabled
  bool lecteur = false;       // ScreenReaderEnabled
  bool pont_demarre = false;

  // The watch on the context's descriptors while the frame loop waits.
  std::thread fil;
  std::mutex verrou;
  std::condition_variable signal;
  std::vector<pollfd> descripteurs;
  uint64_t demande = 0;
  bool arret = false;
  int tube[2] = {-1, -1};
  std::vector<GPollFD> requete;

  void appliquer_statut();
  void surveiller();
};

namespace {

void lire_statut(AccessibiliteLinux::Interne& in, GVariant* proprietes) {
  GVariantIter it;
  const gchar* cle = nullptr;
  GVariant* valeur = nullptr;
  g_variant_iter_init(&it, proprietes);
  while (g_variant_iter_next(&it, "{&sv}", &cle, &valeur)) {
    if (g_variant_is_of_type(valeur, G_VARIANT_TYPE_BOOLEAN)) {
      if (g_strcmp0(cle, "IsEnabled") == 0) in.active = g_variant_get_boolean(valeur);
      if (g_strcmp0(cle, "ScreenReaderEnabled") == 0) in.lecteur = g_variant_get_boolean(valeur);
    }
    g_variant_unref(valeur);
  }
  in.appliquer_statut();
}

void statut_lu(GObject* source, GAsyncResult* resultat, gpointer donnees) {
  GError* erreur = nullptr;
  GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), resultat, &erreur);
  if (r == nullptr) {
    // Cancelled (the program ends) or the bus launcher has no status: nothing is served.
    g_error_free(erreur);
    return;
  }
  GVariant* proprietes = nullptr;
  g_variant_get(r, "(@a{sv})", &proprietes);
  lire_statut(*static_cast<AccessibiliteLinux::Interne*>(donnees), proprietes);
  g_variant_unref(proprietes);
  g_variant_unref(r);
}

void demander_statut(AccessibiliteLinux::Interne& in) {
  g_dbus_connection_call(in.session, NOM_BUS_A11Y, CHEMIN_BUS_A11Y, "org.freedesktop.DBus.Properties", "GetAll",
                         g_variant_new("(s)", INTERFACE_STATUT), G_VARIANT_TYPE("(a{sv})"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, in.annulation, statut_lu, &in);
}

void statut_change(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parametres,
                   gpointer donnees) {
  const gchar* interface = nullptr;
  GVariant* changees = nullptr;
  GVariant* invalidees = nullptr;
  g_variant_get(parametres, "(&s@a{sv}@as)", &interface, &changees, &invalidees);
  if (g_strcmp0(interface, INTERFACE_STATUT) == 0) lire_statut(*static_cast<AccessibiliteLinux::Interne*>(donnees), changees);
  g_variant_unref(changees);
  g_variant_unref(invalidees);
}

void bus_apparu(GDBusConnection*, const gchar*, const gchar*, gpointer donnees) {
  demander_statut(*static_cast<AccessibiliteLinux::Interne*>(donnees));
}

void bus_disparu(GDBusConnection*, const gchar*, gpointer donnees) {
  auto& in = *static_cast<AccessibiliteLinux::Interne*>(donnees);
  in.active = false;
  in.lecteur = false;
  in.appliquer_statut();
}

}  // namespace

void AccessibiliteLinux::Interne::appliquer_statut() {
  const bool voulu = active || lecteur;
  if (voulu == pont_demarre) return;
  if (voulu) {
    installer_util();
    g_pont = &pont;
    if (pont.application == nullptr) pont.application = ATK_OBJECT(g_object_new(dk_application_get_type(), nullptr));
    definir_recepteur_accessible(recevoir);
    activer_accessibilite(true);
    // The bridge connects to the accessibility bus and registers the application; it answers
    // from the GLib context that the frame loop iterates.
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
      activer_accessibilite(false);
      definir_recepteur_accessible({});
      return;
    }
    pont_demarre = true;
  } else {
    atk_bridge_adaptor_cleanup();
    pont_demarre = false;
    activer_accessibilite(false);
    definir_recepteur_accessible({});
    for (auto& [id, o] : pont.objets) {
      o->defunt = TRUE;
      g_object_unref(o);
    }
    pont.objets.clear();
    pont.memoire = {};
  }
  // A frame makes (or stops making) the records.
  if (repeindre) repeindre();
}

void AccessibiliteLinux::Interne::surveiller() {
  uint64_t servie = 0;
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::unique_lock v(verrou);
      signal.wait(v, [&] { return arret || demande != servie; });
      if (arret) return;
      servie = demande;
      fds = descripteurs;
    }
    fds.push_back({tube[0], POLLIN, 0});
    // Polls the descriptors of this request until one of them is ready (the loop is woken,
    // and the next request comes once it has dispatched) or a newer request replaces it. The
    // pipe only interrupts the poll: a byte left from an earlier request is drained and the
    // poll goes on.
    for (;;) {
      int r = 0;
      do {
        r = ::poll(fds.data(), fds.size(), -1);
      } while (r < 0 && errno == EINTR);
      if (fds.back().revents != 0) {
        char vide[64];
        while (::read(tube[0], vide, sizeof vide) > 0) {
        }
      }
      bool arrive = false;
      for (std::size_t i = 0; i + 1 < fds.size(); ++i) arrive = arrive || fds[i].revents != 0;
      if (arrive) {
        if (reveil) reveil();
        break;
      }
      std::lock_guard v(verrou);
      if (arret || demande != servie) break;
    }
  }
}

AccessibiliteLinux::AccessibiliteLinux(std::function<void()> reveil, std::function<void()> repeindre, std::string nom)
    : interne_(std::make_unique<Interne>()) {
  Interne& in = *interne_;
  in.reveil = std::move(reveil);
  in.repeindre = std::move(repeindre);
  in.pont.nom_application = std::move(nom);
  const std::string adresse = adresse_session();
  if (adresse.empty()) return;
  // The bridge does not start where the user asked for none.
  if (const char* non = std::getenv("NO_AT_BRIDGE"); non && std::string_view(non) == "1") return;
  in.contexte = g_main_context_default();
  // Owned by this thread for good: sources that other threads (GDBus's worker) attach to it then
  // signal its wake-up descriptor, which the watch sees while the loop waits.
  if (!g_main_context_acquire(in.contexte)) {
    in.contexte = nullptr;
    return;
  }
  GError* erreur = nullptr;
  in.session = g_dbus_connection_new_for_address_sync(
      adresse.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &erreur);
  if (in.session == nullptr) {
    g_error_free(erreur);
    return;
  }
  in.annulation = g_cancellable_new();
  in.abonnement = g_dbus_connection_signal_subscribe(in.session, NOM_BUS_A11Y, "org.freedesktop.DBus.Properties",
                                                     "PropertiesChanged", CHEMIN_BUS_A11Y, INTERFACE_STATUT,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, statut_change, &in, nullptr);
  in.veille_nom = g_bus_watch_name_on_connection(in.session, NOM_BUS_A11Y, G_BUS_NAME_WATCHER_FLAGS_NONE, bus_apparu,
                                                 bus_disparu, &in, nullptr);
  if (::pipe(in.tube) == 0) {
    for (int fd : in.tube) (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    in.fil = std::thread([&in] { in.surveiller(); });
  }
}

AccessibiliteLinux::~AccessibiliteLinux() {
  Interne& in = *interne_;
  if (in.fil.joinable()) {
    {
      std::lock_guard v(in.verrou);
      in.arret = true;
    }
    in.signal.notify_all();
    const char c = 0;
    (void)::write(in.tube[1], &c, 1);
    in.fil.join();
  }
  for (int fd : in.tube) {
    if (fd >= 0) ::close(fd);
  }
  if (in.pont_demarre) {
    in.active = in.lecteur = false;
    in.repeindre = nullptr;
    in.appliquer_statut();
  }
  if (in.annulation) g_cancellable_cancel(in.annulation);
  if (in.veille_nom) g_bus_unwatch_name(in.veille_nom);
  if (in.abonnement) g_dbus_connection_signal_unsubscribe(in.session, in.abonnement);
  if (in.session) {
    // What was cancelled or unsubscribed is finished by the context.
    while (g_main_context_iteration(in.contexte, FALSE)) {
    }
    g_dbus_connection_close_sync(in.session, nullptr, nullptr);
    g_object_unref(in.session);
  }
  if (in.annulation) g_object_unref(in.annulation);
  if (in.pont.application) g_object_unref(in.pont.application);
  if (g_pont == &in.pont) g_pont = nullptr;
}

void AccessibiliteLinux::traiter() {
  Interne& in = *interne_;
  if (in.contexte == nullptr) return;
  // Bounded: a reader flooding the bus still lets the window draw.
  for (int i = 0; i < 256 && g_main_context_iteration(in.contexte, FALSE); ++i) {
  }
}

double AccessibiliteLinux::avant_attente() {
  Interne& in = *interne_;
  if (in.contexte == nullptr || !in.fil.joinable()) return -1.0;
  gint priorite = 0;
  const bool pret = g_main_context_prepare(in.contexte, &priorite);
  gint delai = -1;
  in.requete.resize(16);
  gint n = g_main_context_query(in.contexte, priorite, &delai, in.requete.data(), static_cast<gint>(in.requete.size()));
  if (n > static_cast<gint>(in.requete.size())) {
    in.requete.resize(static_cast<std::size_t>(n));
    n = g_main_context_query(in.contexte, priorite, &delai, in.requete.data(), n);
  }
  // Left prepared and unchecked: the next `traiter` iterates it afresh, and meanwhile another
  // thread that adds a source to it signals its wake-up descriptor, which the watch polls.
  if (pret) return 0.0;
  {
    std::lock_guard v(in.verrou);
    in.descripteurs.clear();
    for (gint i = 0; i < n; ++i) {
      in.descripteurs.push_back({in.requete[i].fd, static_cast<short>(in.requete[i].events), 0});
    }
    ++in.demande;
  }
  in.signal.notify_all();
  const char c = 0;
  (void)::write(in.tube[1], &c, 1);  // ends a watch still waiting on the previous descriptors
  return delai < 0 ? -1.0 : delai / 1000.0;
}

void AccessibiliteLinux::definir_fenetre(int x, int y, float pixels_par_point, bool active) {
  Pont& p = interne_->pont;
  const bool change = p.fenetre_active != active;
  p.fenetre_x = x;
  p.fenetre_y = y;
  p.pixels_par_point = pixels_par_point > 0.f ? pixels_par_point : 1.f;
  p.fenetre_active = active;
  if (change && interne_->pont_demarre) {
    if (const NoeudAccessible* r = arbre().racine()) {
      // Made if no reader asked for it yet: the reader learns of the window by this event.
      if (active) {
        p.activation_en_attente = false;
        if (AtkObject* o = objet_de(r->id)) annoncer_fenetre_active(o, arbre());
      } else if (AtkObject* o = objet_existant(r->id)) {
        atk_object_notify_state_change(o, ATK_STATE_ACTIVE, FALSE);
        g_signal_emit_by_name(o, "deactivate");
      }
    }
  }
}

bool AccessibiliteLinux::sert() const { return interne_->pont_demarre; }

SortTouche AccessibiliteLinux::transmettre_touche(const ToucheLecteur& touche) {
  // The bridge's key listener tells that readers may want the keys (app/plateforme/touches_registre.hpp);
  // every key is noted, heard or not, so that none of a reader's modifiers stays held.
  return transmettre_au_registre(touche, interne_->pont_demarre && !g_ecouteurs_touches.empty(), interne_->contexte);
}

#endif  // _WIN32
