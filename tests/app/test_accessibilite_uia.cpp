// What UI Automation clients get of the window: the rules from records to control types,
// patterns and events (any system), and on Windows the provider itself, its interfaces called
// directly as a client's calls reach them, over the records of real frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "app/plateforme/accessibilite_uia.hpp"
#include "app/plateforme/arbre_accessible.hpp"

#ifdef _WIN32
#include <algorithm>
#include <functional>
#include <optional>

#include "app/plateforme/accessibilite_uia_com.hpp"
#include "app/plateforme/accessibilite_windows.hpp"
#include "tests/app/banc_fiche.hpp"
#endif

namespace test_accessibilite_uia {

NoeudAccessible noeud(RoleAccessible role, uint32_t id, uint8_t actions = 0, uint32_t etats = 0) {
  NoeudAccessible n;
  n.role = role;
  n.id = id;
  n.actions = actions;
  n.etats = etats;
  return n;
}

TEST(AccessibiliteUia, TypesEtMotifsDesRoles) {
  const uint8_t appuyer = bit_action(GenreAction::Appuyer);
  const uint8_t saisir = bit_action(GenreAction::SaisirTexte);
  const uint8_t basculer = bit_action(GenreAction::Basculer);
  const uint16_t I = bit_motif(MotifUia::Invoquer), B = bit_motif(MotifUia::Basculer), V = bit_motif(MotifUia::Valeur),
                 D = bit_motif(MotifUia::Deplier);
  const uint16_t grille = bit_motif(MotifUia::Grille) | bit_motif(MotifUia::Table);
  const uint16_t element = bit_motif(MotifUia::ElementGrille) | bit_motif(MotifUia::ElementTable);
  struct Cas {
    RoleAccessible role;
    uint8_t actions;
    uint32_t etats;
    int type;
    uint16_t motifs;
  };
  const Cas cas[] = {
      {RoleAccessible::Fenetre, 0, 0, uia::Fenetre, 0},
      {RoleAccessible::Groupe, 0, 0, uia::Groupe, 0},
      {RoleAccessible::Titre, 0, 0, uia::Texte, 0},
      {RoleAccessible::Bouton, appuyer, 0, uia::Bouton, I},
      {RoleAccessible::Lien, appuyer, 0, uia::Lien, I},
      {RoleAccessible::Onglet, appuyer, 0, uia::Onglet, I},
      {RoleAccessible::CaseACocher, basculer, 0, uia::CaseACocher, B},
      {RoleAccessible::ChampTexte, saisir, 0, uia::Champ, static_cast<uint16_t>(V | bit_motif(MotifUia::Texte))},
      {RoleAccessible::ChampCode, saisir, 0, uia::Champ, V},
      // A drop-down list and a section header open and close rather than being pressed.
      {RoleAccessible::ListeDeroulante, appuyer, 0, uia::ListeDeroulante, D | V},
      {RoleAccessible::EnTeteRepliable, appuyer, etat_accessible::Depliable, uia::Bouton, D},
      {RoleAccessible::Ligne, 0, 0, uia::ElementDonnees, 0},
      {RoleAccessible::Tableau, 0, 0, uia::Tableau, grille},
      {RoleAccessible::Cellule, 0, 0, uia::Personnalise, element},
      {RoleAccessible::EnTeteColonne, 0, 0, uia::EnTete, element},
      // What a cell that takes the focus holds, which has the focus: a grid item as its cell is.
      {RoleAccessible::ContenuCellule, 0, 0, uia::Personnalise, element},
      {RoleAccessible::BarreMessage, 0, 0, uia::BarreEtat, 0},
  };
  for (const Cas& c : cas) {
    const NoeudAccessible n = noeud(c.role, 1, c.actions, c.etats);
    EXPECT_EQ(type_controle_uia(n), c.type) << static_cast<int>(c.role);
    EXPECT_EQ(motifs_uia(n), c.motifs) << static_cast<int>(c.role);
  }
  EXPECT_EQ(type_controle_local_uia(noeud(RoleAccessible::Cellule, 1)), "cellule");
  EXPECT_EQ(type_controle_local_uia(noeud(RoleAccessible::ContenuCellule, 1)), "cellule");
  // The message bar is a polite live region; nothing else is.
  EXPECT_EQ(region_directe_uia(noeud(RoleAccessible::BarreMessage, 1)), uia::RegionPolie);
  EXPECT_EQ(region_directe_uia(noeud(RoleAccessible::Texte, 1)), 0);
  for (int m : {uia::MotifInvoquer, uia::MotifBasculer, uia::MotifValeur, uia::MotifDeplier, uia::MotifGrille,
                uia::MotifElementGrille, uia::MotifTable, uia::MotifElementTable, uia::MotifDefilerElement,
                uia::MotifTexte})
    EXPECT_TRUE(motif_de_numero(m).has_value()) << m;
  EXPECT_FALSE(motif_de_numero(10001).has_value());  // selection: not served

  // Expanding what is open, or collapsing what is closed, asks nothing.
  const NoeudAccessible ouvert = noeud(RoleAccessible::ListeDeroulante, 1, appuyer, etat_accessible::Deplie);
  EXPECT_EQ(etat_deplie_uia(ouvert), uia::Deplie);
  EXPECT_FALSE(demande_deplier(ouvert, true).has_value());
  EXPECT_EQ(demande_deplier(ouvert, false), GenreAction::Appuyer);
  EXPECT_EQ(etat_deplie_uia(noeud(RoleAccessible::EnTeteRepliable, 1, appuyer)), uia::SansEnfants);
}

// A window holding a field (2), a code field (3), a check box (4), a drop-down list (5) and a
// card (6); `variante` changes them as a frame would.
void construire(ArbreAccessible& a, int variante) {
  a.vider();
  const uint8_t saisir = bit_action(GenreAction::SaisirTexte);
  const uint32_t f = a.ajouter(noeud(RoleAccessible::Fenetre, 1), AUCUN_NOEUD, "Dozar Kavel");
  a.ajouter(noeud(RoleAccessible::ChampTexte, 2, saisir), f, "Nom", {}, variante == 1 ? "Zoé" : "Zo");
  // A code field's record never holds its text: only its other changes are told.
  a.ajouter(noeud(RoleAccessible::ChampCode, 3, saisir), f, "Code");
  a.ajouter(noeud(RoleAccessible::CaseACocher, 4, bit_action(GenreAction::Basculer),
                  variante == 1 ? etat_accessible::Coche : 0u),
            f, "Diabète");
  a.ajouter(noeud(RoleAccessible::ListeDeroulante, 5, bit_action(GenreAction::Appuyer),
                  variante == 1 ? etat_accessible::Deplie | etat_accessible::Desactive : 0u),
            f, "Suite");
  const uint32_t c = a.ajouter(noeud(RoleAccessible::Groupe, 6), f, "Carte");
  if (variante == 1) {
    a.ajouter(noeud(RoleAccessible::Bouton, 7), c, "Un");
    a.ajouter(noeud(RoleAccessible::Bouton, 8), c, "Deux");
    a.definir_focus(2);
  }
  const uint32_t barre = a.ajouter(noeud(RoleAccessible::BarreMessage, 9), f, "Message");
  a.ajouter(noeud(RoleAccessible::Texte, 10), barre, variante == 1 ? "Enregistré." : "");
  a.terminer();
}

TEST(AccessibiliteUia, EvenementsDesDifferences) {
  ArbreAccessible avant, apres;
  construire(avant, 0);
  construire(apres, 1);
  std::vector<EvenementAccessible> differences;
  differencier(avant, apres, differences);
  std::vector<EvenementUia> ev;
  evenements_uia(avant, apres, differences, ev);

  const auto propriete = [&](uint32_t id, int p) -> const EvenementUia* {
    for (const EvenementUia& e : ev) {
      if (e.genre == uia::EvenementPropriete && e.id == id && e.propriete == p) return &e;
    }
    return nullptr;
  };
  const EvenementUia* valeur = propriete(2, uia::ProprieteValeur);
  ASSERT_NE(valeur, nullptr);
  EXPECT_EQ(valeur->ancien_texte, "Zo");
  EXPECT_EQ(valeur->nouveau_texte, "Zoé");
  const EvenementUia* coche = propriete(4, uia::ProprieteEtatBascule);
  ASSERT_NE(coche, nullptr);
  EXPECT_EQ(coche->ancien, uia::BasculeNon);
  EXPECT_EQ(coche->nouveau, uia::BasculeOui);
  const EvenementUia* deplie = propriete(5, uia::ProprieteEtatDeplie);
  ASSERT_NE(deplie, nullptr);
  EXPECT_EQ(deplie->nouveau, uia::Deplie);
  const EvenementUia* active = propriete(5, uia::ProprieteActive);
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->nouveau, 0);
  // Two buttons added to one card: one structure change, on the card.
  EXPECT_EQ(std::count_if(ev.begin(), ev.end(), [](const EvenementUia& e) { return e.genre == uia::EvenementStructure; }),
            1);
  EXPECT_TRUE(std::any_of(ev.begin(), ev.end(),
                          [](const EvenementUia& e) { return e.genre == uia::EvenementStructure && e.id == 6; }));
  EXPECT_TRUE(std::any_of(ev.begin(), ev.end(),
                          [](const EvenementUia& e) { return e.genre == uia::EvenementFocus && e.id == 2; }));
  // The new message: its text's name, and the live region's change.
  EXPECT_TRUE(std::any_of(ev.begin(), ev.end(),
                          [](const EvenementUia& e) { return e.genre == uia::EvenementRegionDirecte && e.id == 9; }));
  EXPECT_EQ(ev.size(), 8u);

  // The same frame twice: nothing to tell.
  differencier(apres, apres, differences);
  evenements_uia(apres, apres, differences, ev);
  EXPECT_TRUE(ev.empty());
}

// A refused field: its help text is its error (its example before), it is no longer valid for
// the form, and both changes are raised.
TEST(AccessibiliteUia, ChampRefuseAideEtValidite) {
  ArbreAccessible avant, apres;
  for (ArbreAccessible* a : {&avant, &apres}) {
    const bool refuse = a == &apres;
    a->vider();
    const uint32_t f = a->ajouter(noeud(RoleAccessible::Fenetre, 1), AUCUN_NOEUD, "f");
    a->ajouter(noeud(RoleAccessible::ChampTexte, 2, 0, refuse ? etat_accessible::Invalide : 0u), f, "Poids (kg)",
               refuse ? "Nombre attendu" : "", "abc", "exemple : 82,5");
    a->terminer();
  }
  EXPECT_EQ(aide_uia(avant, *avant.par_id(2)), "exemple : 82,5");
  EXPECT_EQ(aide_uia(apres, *apres.par_id(2)), "Nombre attendu");
  std::vector<EvenementAccessible> differences;
  differencier(avant, apres, differences);
  std::vector<EvenementUia> ev;
  evenements_uia(avant, apres, differences, ev);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].propriete, uia::ProprieteAide);
  EXPECT_EQ(ev[0].ancien_texte, "exemple : 82,5");
  EXPECT_EQ(ev[0].nouveau_texte, "Nombre attendu");
  EXPECT_EQ(ev[1].propriete, uia::ProprieteDonneesValides);
  EXPECT_EQ(std::tie(ev[1].ancien, ev[1].nouveau), std::make_tuple(1, 0));
}

// A table as a grid: its cells by row and column, the header cells of its columns and of a
// cell's column.
TEST(AccessibiliteUia, GrilleEtEntetes) {
  ArbreAccessible a;
  const uint32_t f = a.ajouter(noeud(RoleAccessible::Fenetre, 1), AUCUN_NOEUD, "f");
  NoeudAccessible t = noeud(RoleAccessible::Tableau, 2);
  t.ligne = 40;  // the header and 39 rows, most out of view
  t.colonne = 2;
  const uint32_t tableau = a.ajouter(t, f, {});
  uint32_t id = 10;
  for (uint16_t ligne : {0, 7}) {
    NoeudAccessible r = noeud(RoleAccessible::Ligne, id++);
    r.ligne = ligne;
    const uint32_t rang = a.ajouter(r, tableau, {});
    for (uint16_t colonne : {0, 1}) {
      NoeudAccessible c = noeud(ligne == 0 ? RoleAccessible::EnTeteColonne : RoleAccessible::Cellule, id++);
      c.ligne = ligne;
      c.colonne = colonne;
      const uint32_t k =
          a.ajouter(c, rang, ligne == 0 ? (colonne == 0 ? "Personne" : "Accueil") : (colonne == 0 ? "Zoé" : "05/01/2026"));
      // A cell that takes the focus holds what it shows, which has the focus.
      if (ligne == 7 && colonne == 1) {
        NoeudAccessible contenu = noeud(RoleAccessible::ContenuCellule, 99);
        contenu.ligne = ligne;
        contenu.colonne = colonne;
        a.ajouter(contenu, k, "05/01/2026");
      }
    }
  }
  a.terminer();
  const NoeudAccessible& tab = *a.par_id(2);
  EXPECT_EQ(a.nom(a[element_grille_uia(a, tab, 7, 1)]), "05/01/2026");
  EXPECT_EQ(a[element_grille_uia(a, tab, 7, 1)].role, RoleAccessible::Cellule);
  // The focused content is a grid item of its cell's place and column header.
  const std::vector<uint32_t> du_contenu = entetes_colonnes_uia(a, *a.par_id(99));
  ASSERT_EQ(du_contenu.size(), 1u);
  EXPECT_EQ(a.nom(a[du_contenu[0]]), "Accueil");
  EXPECT_EQ(element_grille_uia(a, tab, 8, 0), AUCUN_NOEUD);  // out of view
  EXPECT_EQ(element_grille_uia(a, tab, -1, 0), AUCUN_NOEUD);
  std::vector<std::string> noms;
  for (uint32_t e : entetes_colonnes_uia(a, tab)) noms.emplace_back(a.nom(a[e]));
  EXPECT_EQ(noms, (std::vector<std::string>{"Personne", "Accueil"}));
  const std::vector<uint32_t> de_la_cellule = entetes_colonnes_uia(a, a[element_grille_uia(a, tab, 7, 1)]);
  ASSERT_EQ(de_la_cellule.size(), 1u);
  EXPECT_EQ(a.nom(a[de_la_cellule[0]]), "Accueil");
  // A row out of view is brought into view on request; a row beyond the last is refused.
  EXPECT_TRUE(demander_defilement(a, 2, 30));
  EXPECT_FALSE(demander_defilement(a, 2, 40));
  while (actions_en_attente()) (void)prendre_actions_de_la_trame();
  (void)prendre_actions_de_la_trame();
}

// A table of more rows than 16 bits count: the grid counts them all, and a cell far down keeps
// its own row (found by it, told with it, brought into view by it); only a number past an int,
// UI Automation's, stops at the largest int.
TEST(AccessibiliteUia, GrilleDePlusDe65535Lignes) {
  ArbreAccessible a;
  const uint32_t f = a.ajouter(noeud(RoleAccessible::Fenetre, 1), AUCUN_NOEUD, "f");
  NoeudAccessible t = noeud(RoleAccessible::Tableau, 2);
  t.ligne = 70002;  // the header and 70,001 rows
  t.colonne = 2;
  const uint32_t tableau = a.ajouter(t, f, {});
  NoeudAccessible r = noeud(RoleAccessible::Ligne, 10);
  r.ligne = 70001;
  const uint32_t rang = a.ajouter(r, tableau, {});
  NoeudAccessible c = noeud(RoleAccessible::Cellule, 11);
  c.ligne = 70001;
  c.colonne = 1;
  a.ajouter(c, rang, "Z-169999");
  a.terminer();
  const NoeudAccessible& tab = *a.par_id(2);
  EXPECT_EQ(ligne_uia(tab), 70002);
  EXPECT_EQ(colonne_uia(tab), 2);
  const uint32_t cellule = element_grille_uia(a, tab, 70001, 1);
  ASSERT_NE(cellule, AUCUN_NOEUD);
  EXPECT_EQ(a.nom(a[cellule]), "Z-169999");
  EXPECT_EQ(ligne_uia(a[cellule]), 70001);
  EXPECT_EQ(colonne_uia(a[cellule]), 1);
  EXPECT_EQ(element_grille_uia(a, tab, 70001 - 65536, 1), AUCUN_NOEUD);
  EXPECT_TRUE(demander_defilement(a, 2, 70001));
  EXPECT_FALSE(demander_defilement(a, 2, 70002));
  (void)prendre_actions_de_la_trame();
  (void)prendre_actions_de_la_trame();
  NoeudAccessible enorme = t;
  enorme.ligne = UINT32_MAX - 1;
  EXPECT_EQ(ligne_uia(enorme), std::numeric_limits<int>::max());
}

// The text pattern's units and moves over a field's text.
TEST(AccessibiliteUia, UnitesDuTexte) {
  const std::u32string t = caracteres_uia("Zoé Lac\nété");  // 11 characters
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(utf8_uia(t), "Zoé Lac\nété");
  EXPECT_EQ(limites_unite_uia(t, uia::UniteMot), (std::vector<int32_t>{0, 4, 8, 11}));
  EXPECT_EQ(limites_unite_uia(t, uia::UniteLigne), (std::vector<int32_t>{0, 8, 11}));
  EXPECT_EQ(limites_unite_uia(t, uia::UniteDocument), (std::vector<int32_t>{0, 11}));
  EXPECT_EQ(limites_unite_uia(U"", uia::UniteMot), (std::vector<int32_t>{0}));
  struct Cas {
    PlageTexteUia plage;
    int unite;
    int nombre;
    int32_t debut, fin;
    int deplace;
  };
  const Cas cas[] = {
      {{5, 5}, uia::UniteCaractere, 2, 7, 7, 2},     // the caret two characters on
      {{5, 5}, uia::UniteCaractere, 20, 11, 11, 6},  // as far as the text goes
      {{5, 6}, uia::UniteMot, 1, 8, 11, 1},          // "Lac\n" to "été"
      {{5, 6}, uia::UniteMot, -1, 0, 4, -1},         // back to "Zoé "
      {{9, 10}, uia::UniteMot, 1, 8, 11, 0},         // no word after the last
      {{0, 1}, uia::UniteLigne, 1, 8, 11, 1},
      {{3, 3}, uia::UniteLigne, -1, 0, 0, -1},
  };
  for (const Cas& c : cas) {
    int deplace = 99;
    const PlageTexteUia r = deplacer_plage_uia(t, c.plage, c.unite, c.nombre, &deplace);
    EXPECT_EQ(std::make_tuple(r.debut, r.fin, deplace), std::make_tuple(c.debut, c.fin, c.deplace))
        << c.plage.debut << "-" << c.plage.fin << " unité " << c.unite << " × " << c.nombre;
  }
  const PlageTexteUia mot = etendre_a_l_unite_uia(t, {5, 5}, uia::UniteMot);
  EXPECT_EQ(std::make_pair(mot.debut, mot.fin), std::make_pair(4, 8));
  const PlageTexteUia fin = etendre_a_l_unite_uia(t, {11, 11}, uia::UniteLigne);
  EXPECT_EQ(std::make_pair(fin.debut, fin.fin), std::make_pair(8, 11));
  int deplace = 0;
  EXPECT_EQ(deplacer_limite_uia(t, 11, uia::UniteMot, -2, &deplace), 4);
  EXPECT_EQ(deplace, -2);
  // A text field has the pattern, a code field never.
  EXPECT_TRUE(motifs_uia(noeud(RoleAccessible::ChampTexte, 1)) & bit_motif(MotifUia::Texte));
  EXPECT_FALSE(motifs_uia(noeud(RoleAccessible::ChampCode, 1)) & bit_motif(MotifUia::Texte));
}

#ifdef _WIN32

// ---- The provider, as a client's calls reach it --------------------------------------------

constexpr std::string_view CODE = "þð¤¶ßæ¥\u00a7";
constexpr HRESULT INDISPONIBLE = static_cast<HRESULT>(0x80040201);

std::string etroit(const wchar_t* w, int n) {
  if (n <= 0) return {};
  const int t = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
  std::string r(static_cast<std::size_t>(t), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, n, r.data(), t, nullptr, nullptr);
  return r;
}

std::wstring large(std::string_view t) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), nullptr, 0);
  std::wstring r(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), r.data(), n);
  return r;
}

// A reference that is released at the end of its scope.
template <class T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  explicit Ref(T* x) : p(x) {}
  Ref(Ref&& o) noexcept : p(o.p) { o.p = nullptr; }
  Ref& operator=(Ref&& o) noexcept {
    std::swap(p, o.p);
    return *this;
  }
  ~Ref() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

template <class T>
Ref<T> interroger(IUnknown* u, const IID& iid) {
  void* v = nullptr;
  if (u == nullptr || FAILED(u->QueryInterface(iid, &v))) return {};
  return Ref<T>(static_cast<T*>(v));
}

// What a client reads of an element.
struct Element {
  Ref<IRawElementProviderFragment> f;

  Ref<IRawElementProviderSimple> simple() const {
    return interroger<IRawElementProviderSimple>(f.p, IID_IRawElementProviderSimple);
  }
  VARIANT propriete(PROPERTYID id) const {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(simple()->GetPropertyValue(id, &v), S_OK);
    return v;
  }
  std::string texte(PROPERTYID id) const {
    VARIANT v = propriete(id);
    std::string r = v.vt == VT_BSTR ? etroit(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal))) : std::string();
    VariantClear(&v);
    return r;
  }
  int entier(PROPERTYID id) const {
    VARIANT v = propriete(id);
    return v.vt == VT_I4 ? v.lVal : v.vt == VT_BOOL ? (v.boolVal ? 1 : 0) : -1;
  }
  std::string nom() const { return texte(UIA_NamePropertyId); }
  int type() const { return entier(UIA_ControlTypePropertyId); }
  template <class T>
  Ref<T> motif(PATTERNID id, const IID& iid) const {
    IUnknown* u = nullptr;
    if (FAILED(simple()->GetPatternProvider(id, &u)) || u == nullptr) return {};
    Ref<IUnknown> garde(u);
    return interroger<T>(u, iid);
  }
  std::string valeur() const {
    Ref<uia::IValueProvider> v = motif<uia::IValueProvider>(UIA_ValuePatternId, uia::IID_Valeur);
    if (!v) return "(pas de valeur)";
    BSTR b = nullptr;
    EXPECT_EQ(v->get_Value(&b), S_OK);
    std::string r = etroit(b, static_cast<int>(SysStringLen(b)));
    SysFreeString(b);
    return r;
  }
  Element aller(NavigateDirection d) const {
    IRawElementProviderFragment* x = nullptr;
    if (f) {
      EXPECT_EQ(f->Navigate(d, &x), S_OK);
    }
    return Element{Ref<IRawElementProviderFragment>(x)};
  }
};

std::optional<Element> chercher(const Element& e, int type, std::string_view nom) {
  for (Element c = e.aller(NavigateDirection_FirstChild); c.f; c = c.aller(NavigateDirection_NextSibling)) {
    if (c.type() == type && c.nom() == nom) return c;
    if (std::optional<Element> t = chercher(c, type, nom)) return t;
  }
  return std::nullopt;
}

// The first element of a type under `e`, whatever its name.
std::optional<Element> premier_de_type(const Element& e, int type) {
  for (Element c = e.aller(NavigateDirection_FirstChild); c.f; c = c.aller(NavigateDirection_NextSibling)) {
    if (c.type() == type) return c;
    if (std::optional<Element> t = premier_de_type(c, type)) return t;
  }
  return std::nullopt;
}

// The window's provider with no window, as a client that asked for it gets it: the records
// start, and the frames of the harness make them.
struct Client {
  AccessibiliteWindows fournisseur{nullptr, {}};
  Client() { fournisseur.activer(); }

  Element racine() {
    Ref<IRawElementProviderSimple> r(fournisseur.racine());
    return Element{interroger<IRawElementProviderFragment>(r.p, IID_IRawElementProviderFragment)};
  }
  // The first element of that control type and name, by a walk of first children and next
  // siblings from the root.
  Element exiger(int type, std::string_view nom) {
    std::optional<Element> e = chercher(racine(), type, nom);
    EXPECT_TRUE(e.has_value()) << "« " << nom << " » introuvable";
    return e ? std::move(*e) : Element{};
  }
};

class ProviderUia : public BancFiche {
 protected:
  void SetUp() override {
    client.emplace();
    BancFiche::SetUp();
  }
  void TearDown() override {
    BancFiche::TearDown();
    client.reset();
  }
  std::optional<Client> client;
};

class ProviderUiaEcrans : public BancEcrans {
 protected:
  void SetUp() override {
    client.emplace();
    BancEcrans::SetUp();
    trame(2);
  }
  void TearDown() override {
    BancEcrans::TearDown();
    client.reset();
  }
  std::optional<Client> client;
};

TEST_F(ProviderUia, RacineTypesNomsEtValeurs) {
  // The person card of the example dossier.
  Element r = client->racine();
  ASSERT_TRUE(r.f);
  EXPECT_EQ(r.type(), uia::Fenetre);
  EXPECT_EQ(r.nom().rfind("Dozar Kavel", 0), 0u);
  Ref<IRawElementProviderFragmentRoot> fr(nullptr);
  {
    IRawElementProviderFragmentRoot* x = nullptr;
    ASSERT_EQ(r.f->get_FragmentRoot(&x), S_OK);
    fr = Ref<IRawElementProviderFragmentRoot>(x);
  }
  ASSERT_TRUE(fr);

  Element titre = client->exiger(uia::Texte, "Jeanne Martin");
  EXPECT_GT(titre.entier(UIA_HeadingLevelPropertyId), uia::NiveauTitreAucun);
  Element prenom = client->exiger(uia::Champ, "Prénom");
  EXPECT_EQ(prenom.valeur(), "Jeanne");
  // Its parent leads back to it, and its rectangle is where it is drawn.
  UiaRect rect{};
  ASSERT_EQ(prenom.f->get_BoundingRectangle(&rect), S_OK);
  EXPECT_GT(rect.width, 0.0);
  IRawElementProviderFragment* point = nullptr;
  ASSERT_EQ(fr->ElementProviderFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2, &point), S_OK);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(Element{Ref<IRawElementProviderFragment>(point)}.nom(), "Prénom");

  // A new text through the value pattern, as typed.
  Ref<uia::IValueProvider> v = prenom.motif<uia::IValueProvider>(UIA_ValuePatternId, uia::IID_Valeur);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->SetValue(L"Jeannette"), S_OK);
  trames_d_une_entree();
  EXPECT_EQ(personne().prenom, "Jeannette");
  EXPECT_EQ(client->exiger(uia::Champ, "Prénom").valeur(), "Jeannette");

  // The check box toggled; the card changed.
  Element diabete = client->exiger(uia::CaseACocher, "Diabète");
  Ref<uia::IToggleProvider> t = diabete.motif<uia::IToggleProvider>(UIA_TogglePatternId, uia::IID_Basculer);
  ASSERT_TRUE(t);
  int etat = -1;
  ASSERT_EQ(t->get_ToggleState(&etat), S_OK);
  EXPECT_EQ(etat, uia::BasculeNon);
  ASSERT_EQ(t->Toggle(), S_OK);
  trames_d_une_entree();
  ASSERT_EQ(t->get_ToggleState(&etat), S_OK);
  EXPECT_EQ(etat, uia::BasculeOui);
  EXPECT_TRUE(std::find(personne().pathologies.begin(), personne().pathologies.end(), Pathologie::Diabete) !=
              personne().pathologies.end());
  // The drop-down list expanded, its line invoked, the list collapsed with its new value;
  // expanding what is open asks nothing more.
  Element sexe = client->exiger(uia::ListeDeroulante, "Sexe");
  Ref<uia::IExpandCollapseProvider> d =
      sexe.motif<uia::IExpandCollapseProvider>(UIA_ExpandCollapsePatternId, uia::IID_Deplier);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->get_ExpandCollapseState(&etat), S_OK);
  EXPECT_EQ(etat, uia::Replie);
  ASSERT_EQ(d->Expand(), S_OK);
  trames_d_une_entree();
  ASSERT_EQ(d->get_ExpandCollapseState(&etat), S_OK);
  EXPECT_EQ(etat, uia::Deplie);
  EXPECT_EQ(d->Expand(), S_OK);
  Element femme = sexe.aller(NavigateDirection_FirstChild).aller(NavigateDirection_NextSibling);
  EXPECT_EQ(femme.type(), uia::ElementListe);
  ASSERT_EQ(femme.nom(), "Femme");
  ASSERT_EQ(femme.motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer)->Invoke(), S_OK);
  trames_d_une_entree();
  EXPECT_EQ(personne().sexe, Sexe::Femme);
  ASSERT_EQ(d->get_ExpandCollapseState(&etat), S_OK);
  EXPECT_EQ(etat, uia::Replie);
  EXPECT_EQ(sexe.valeur(), "Femme");

  // A check box is not invoked, and a text has no pattern.
  EXPECT_FALSE(diabete.motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer));
  EXPECT_FALSE(titre.motif<uia::IValueProvider>(UIA_ValuePatternId, uia::IID_Valeur));
}

// A text field's text pattern: its whole text, a word found and selected by the reader (the
// field's selection, read back), its place on the screen.
TEST_F(ProviderUia, MotifTexteDUnChamp) {
  Element prenom = client->exiger(uia::Champ, "Prénom");
  Ref<uia::ITextProvider> t = prenom.motif<uia::ITextProvider>(uia::MotifTexte, uia::IID_Texte);
  ASSERT_TRUE(t);
  const auto texte = [](uia::ITextRangeProvider* p) {
    BSTR b = nullptr;
    EXPECT_EQ(p->GetText(-1, &b), S_OK);
    std::string r = etroit(b, static_cast<int>(SysStringLen(b)));
    SysFreeString(b);
    return r;
  };
  uia::ITextRangeProvider* x = nullptr;
  ASSERT_EQ(t->get_DocumentRange(&x), S_OK);
  Ref<uia::ITextRangeProvider> tout(x);
  EXPECT_EQ(texte(tout.p), "Jeanne");
  BSTR cherche = SysAllocString(L"ANN");
  ASSERT_EQ(tout->FindText(cherche, FALSE, TRUE, &x), S_OK);
  SysFreeString(cherche);
  ASSERT_NE(x, nullptr);
  Ref<uia::ITextRangeProvider> ann(x);
  EXPECT_EQ(texte(ann.p), "ann");
  SAFEARRAY* rects = nullptr;
  ASSERT_EQ(ann->GetBoundingRectangles(&rects), S_OK);
  LONG haut = -1;
  SafeArrayGetUBound(rects, 1, &haut);
  EXPECT_EQ(haut, 3);  // one line: left, top, width, height
  double largeur = 0;
  LONG deux = 2;
  SafeArrayGetElement(rects, &deux, &largeur);
  EXPECT_GT(largeur, 0.0);
  SafeArrayDestroy(rects);
  // Selected by the reader: the field takes the focus with that selection.
  ASSERT_EQ(ann->Select(), S_OK);
  trames_d_une_entree();
  trame();
  SAFEARRAY* selection = nullptr;
  ASSERT_EQ(t->GetSelection(&selection), S_OK);
  IUnknown* u = nullptr;
  LONG zero = 0;
  SafeArrayGetElement(selection, &zero, &u);
  Ref<uia::ITextRangeProvider> choisie = interroger<uia::ITextRangeProvider>(u, uia::IID_PlageTexte);
  if (u) u->Release();
  SafeArrayDestroy(selection);
  ASSERT_TRUE(choisie);
  EXPECT_EQ(texte(choisie.p), "ann");
  // Moved by words: from the start, one word on is the end of a one-word text.
  int deplace = 0;
  ASSERT_EQ(tout->Move(uia::UniteMot, 1, &deplace), S_OK);
  EXPECT_EQ(deplace, 0);
  EXPECT_EQ(texte(tout.p), "Jeanne");
}

TEST_F(ProviderUiaEcrans, OuvertureCodesEtVerrou) {
  // The opening screen: its fields filled through the value pattern, the dossier created by
  // the button's invoke pattern, and no character of the code ever read back.
  Element nom = client->exiger(uia::Champ, "Nom de la structure");
  Element code = client->exiger(uia::Champ, "Code de la structure");
  Element seconde = client->exiger(uia::Champ, "Code, une seconde fois");
  EXPECT_EQ(nom.entier(UIA_IsPasswordPropertyId), 0);
  EXPECT_EQ(code.entier(UIA_IsPasswordPropertyId), 1);
  const std::wstring code_large = large(CODE);
  for (Element* e : {&code, &seconde}) {
    Ref<uia::IValueProvider> v = e->motif<uia::IValueProvider>(UIA_ValuePatternId, uia::IID_Valeur);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->SetValue(code_large.c_str()), S_OK);
    trames_d_une_entree();
  }
  ASSERT_EQ(nom.motif<uia::IValueProvider>(UIA_ValuePatternId, uia::IID_Valeur)->SetValue(L"Maison du Lac"), S_OK);
  trames_d_une_entree();
  EXPECT_EQ(appli.ouverture.nouveau_code.view(), CODE);
  EXPECT_EQ(nom.valeur(), "Maison du Lac");
  for (Element* e : {&code, &seconde}) {
    EXPECT_EQ(e->valeur(), "");
    EXPECT_EQ(e->texte(UIA_ValueValuePropertyId), "");
    EXPECT_FALSE(e->motif<uia::ITextProvider>(uia::MotifTexte, uia::IID_Texte));  // no text at all
  }

  const fs::path p = racine / "Lac accessible.kvld";
  repondre(p);
  Ref<uia::IInvokeProvider> creer =
      client->exiger(uia::Bouton, "Créer le dossier…").motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer);
  ASSERT_TRUE(creer);
  ASSERT_EQ(creer->Invoke(), S_OK);
  trames_d_une_entree();
  ASSERT_TRUE(appli.dossier_ouvert);
  // The form is gone: its elements say so. (Nothing readers held before a dossier is put in
  // place is kept for them, not even a moment for a reader that reads the next focus late.)
  EXPECT_EQ(creer->Invoke(), INDISPONIBLE);

  // Locked: only the lock screen's field and button accept anything.
  trame(2);
  Ref<uia::IInvokeProvider> fermer =
      client->exiger(uia::Bouton, "Fermer le dossier").motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer);
  ASSERT_TRUE(fermer);
  ASSERT_EQ(client->exiger(uia::Bouton, "Verrouiller").motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer)->Invoke(),
            S_OK);
  trames_d_une_entree();
  ASSERT_TRUE(appli.verrouille);
  EXPECT_NE(fermer->Invoke(), S_OK);
  Element champ = client->exiger(uia::Champ, "Code de la structure");
  ASSERT_EQ(champ.motif<uia::IValueProvider>(UIA_ValuePatternId, uia::IID_Valeur)->SetValue(code_large.c_str()), S_OK);
  trames_d_une_entree();
  EXPECT_EQ(champ.valeur(), "");
  ASSERT_EQ(client->exiger(uia::Bouton, "Déverrouiller").motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer)->Invoke(),
            S_OK);
  trames_d_une_entree();
  EXPECT_FALSE(appli.verrouille);
  EXPECT_TRUE(appli.dossier_ouvert);
}

// A long list: a grid and a table whose cells know their place and their column's header; a
// row out of view comes into view when asked for. The message bar is a live region, and a
// modal window refuses what lies behind it.
class ProviderUiaListe : public ProviderUia {
 protected:
  void preparer(Dossier& d) override { ajouter_personnes(d, 300); }
};

TEST_F(ProviderUiaListe, GrilleRegionDirecteEtFenetreModale) {
  appli.ecran = Ecran::Beneficiaires;
  trame(3);
  const std::optional<Element> tableau = premier_de_type(client->racine(), uia::Tableau);
  ASSERT_TRUE(tableau.has_value());
  // Named by its heading, or by the screen it fills (the persons' list, in "Bénéficiaires": named
  // as the panel around it, it would be said twice).
  EXPECT_TRUE(tableau->nom() != "" || tableau->aller(NavigateDirection_Parent).nom() == "Bénéficiaires");
  Ref<uia::IGridProvider> g = tableau->motif<uia::IGridProvider>(uia::MotifGrille, uia::IID_Grille);
  ASSERT_TRUE(g);
  int lignes = 0, colonnes = 0;
  ASSERT_EQ(g->get_RowCount(&lignes), S_OK);
  ASSERT_EQ(g->get_ColumnCount(&colonnes), S_OK);
  EXPECT_EQ(lignes, 1 + 2 + 300);
  EXPECT_EQ(colonnes, 7);
  const auto element = [&](int l, int c, HRESULT attendu) {
    IRawElementProviderSimple* x = nullptr;
    EXPECT_EQ(g->GetItem(l, c, &x), attendu) << l << ", " << c;
    return Element{interroger<IRawElementProviderFragment>(x, IID_IRawElementProviderFragment)};
  };
  Element entete = element(0, 0, S_OK);
  EXPECT_EQ(entete.nom(), "Personne");
  EXPECT_EQ(entete.type(), uia::EnTete);
  Element cellule = element(1, 3, S_OK);
  EXPECT_EQ(cellule.nom().size(), 10u);  // a date, the cell named by its text
  Ref<uia::IGridItemProvider> place = cellule.motif<uia::IGridItemProvider>(uia::MotifElementGrille, uia::IID_ElementGrille);
  ASSERT_TRUE(place);
  int l = -1, c = -1;
  ASSERT_EQ(place->get_Row(&l), S_OK);
  ASSERT_EQ(place->get_Column(&c), S_OK);
  EXPECT_EQ(std::make_pair(l, c), std::make_pair(1, 3));
  Ref<uia::ITableItemProvider> item = cellule.motif<uia::ITableItemProvider>(uia::MotifElementTable, uia::IID_ElementTable);
  ASSERT_TRUE(item);
  SAFEARRAY* entetes = nullptr;
  ASSERT_EQ(item->GetColumnHeaderItems(&entetes), S_OK);
  LONG haut = -1;
  SafeArrayGetUBound(entetes, 1, &haut);
  ASSERT_EQ(haut, 0);
  IUnknown* u = nullptr;
  LONG zero = 0;
  SafeArrayGetElement(entetes, &zero, &u);
  EXPECT_EQ(Element{interroger<IRawElementProviderFragment>(u, IID_IRawElementProviderFragment)}.nom(), "Accueil");
  if (u) u->Release();
  SafeArrayDestroy(entetes);
  // Far down: not there, then brought into view.
  (void)element(250, 0, INDISPONIBLE);
  trames_d_une_entree();
  trame(2);
  EXPECT_FALSE(element(250, 0, S_OK).nom().empty());
  EXPECT_EQ(element(1 + 2 + 300, 0, E_INVALIDARG).f.p, nullptr);

  // A message: the bar is a polite live region.
  appli.avis = Avis{Avis::Info, "Enregistré."};
  trame(2);
  EXPECT_EQ(client->exiger(uia::BarreEtat, "Message").entier(uia::ProprieteRegionDirecte), uia::RegionPolie);

  // The confirmation of closing open: the navigation behind it refuses, its buttons act.
  appli.dossier.structure.nom = "Centre modifié";
  trame(2);
  Ref<uia::IInvokeProvider> fermer =
      client->exiger(uia::Bouton, "Fermer le dossier").motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer);
  ASSERT_EQ(fermer->Invoke(), S_OK);
  trames_d_une_entree();
  ASSERT_TRUE(appli.confirmation.has_value());
  Ref<uia::IInvokeProvider> bilans =
      client->exiger(uia::ElementListe, "Bilans").motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer);
  ASSERT_TRUE(bilans);
  EXPECT_EQ(bilans->Invoke(), static_cast<HRESULT>(0x80040200));
  trames_d_une_entree();
  EXPECT_EQ(appli.ecran, Ecran::Beneficiaires);
  Ref<uia::IInvokeProvider> annuler =
      client->exiger(uia::Bouton, "Annuler").motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer);
  ASSERT_TRUE(annuler);
  EXPECT_EQ(annuler->Invoke(), S_OK);
  trames_d_une_entree();
  EXPECT_FALSE(appli.confirmation.has_value());
}

// Every text a client reads of the elements under `e` (names, help texts, values).
void textes_sous(const Element& e, std::vector<std::string>& sortie) {
  for (Element c = e.aller(NavigateDirection_FirstChild); c.f; c = c.aller(NavigateDirection_NextSibling)) {
    sortie.push_back(c.nom());
    sortie.push_back(c.texte(UIA_HelpTextPropertyId));
    sortie.push_back(c.texte(UIA_ValueValuePropertyId));
    textes_sous(c, sortie);
  }
}

// A focus left as its screen goes is kept a moment for a reader that reads the next focus late,
// and says what it is: disabled and off screen, refusing as not enabled. With a person's name
// focused in the persons' list, "Fermer le dossier" leaves nothing of the dossier to clients:
// no name in the tree, and the element a client held is gone.
TEST_F(ProviderUia, FocusGardeEtRienDuDossierFerme) {
  Element prenom = client->exiger(uia::Champ, "Prénom");
  Ref<uia::IValueProvider> valeur = prenom.motif<uia::IValueProvider>(UIA_ValuePatternId, uia::IID_Valeur);
  ASSERT_TRUE(valeur);
  ASSERT_EQ(prenom.f->SetFocus(), S_OK);
  trames_d_une_entree();
  ASSERT_EQ(prenom.entier(UIA_HasKeyboardFocusPropertyId), 1);
  appliquer_navigation(appli, Aller{Aller::Beneficiaires{}});
  trame(2);
  EXPECT_EQ(prenom.nom(), "Prénom");
  EXPECT_EQ(prenom.entier(UIA_IsEnabledPropertyId), 0);
  EXPECT_EQ(prenom.entier(UIA_IsOffscreenPropertyId), 1);
  EXPECT_EQ(prenom.entier(UIA_HasKeyboardFocusPropertyId), 0);
  EXPECT_EQ(valeur->SetValue(L"Jeannette"), static_cast<HRESULT>(0x80040200));
  trames_d_une_entree();
  EXPECT_EQ(personne().prenom, "Jeanne");

  Element lien = client->exiger(uia::Lien, "Jeanne Martin");
  ASSERT_EQ(lien.f->SetFocus(), S_OK);
  trames_d_une_entree();
  ASSERT_EQ(lien.entier(UIA_HasKeyboardFocusPropertyId), 1);
  Ref<uia::IInvokeProvider> fermer =
      client->exiger(uia::Bouton, "Fermer le dossier").motif<uia::IInvokeProvider>(UIA_InvokePatternId, uia::IID_Invoquer);
  ASSERT_TRUE(fermer);
  ASSERT_EQ(fermer->Invoke(), S_OK);
  trames_d_une_entree();
  ASSERT_FALSE(appli.dossier_ouvert);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(lien.simple()->GetPropertyValue(UIA_NamePropertyId, &v), INDISPONIBLE);
  VariantClear(&v);
  EXPECT_EQ(prenom.simple()->GetPropertyValue(UIA_NamePropertyId, &v), INDISPONIBLE);
  VariantClear(&v);
  std::vector<std::string> textes;
  textes_sous(client->racine(), textes);
  std::vector<std::string> restes;
  for (const std::string& t : textes) {
    for (std::string_view x : {"Jeanne", "Martin", "Karim", "Benali", "B-0005", "Gym douce", "Marche nordique"}) {
      if (t.find(x) != std::string::npos) restes.push_back(t);
    }
  }
  EXPECT_EQ(restes, std::vector<std::string>{});
  EXPECT_NE(std::find(textes.begin(), textes.end(), "Ouvrir le suivi"), textes.end());
}

#endif

}  // namespace test_accessibilite_uia
