// Tables by the keyboard alone, in the application: every table of records of every screen is
// one stop of Tab, the arrows go from cell to cell and row to row without leaving it and reach a
// row's own buttons; and a screen opened from a table's row (a person's card, a prescriber's
// page) or from a button (a programme's page) gives the focus back to the control that opened it
// when it closes, in view, also when that row lies far down a long list.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/kit/clavier.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/signaux_atk.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/dossier_exemple.hpp"

namespace test_clavier_tableaux {

class ClavierTableaux : public BancEcrans {
 protected:
  void SetUp() override {
    BancEcrans::SetUp();
    const fs::path p = poser("Lac.kvld", "Maison du Lac", "code-du-lac-2026");
    ouvrir_par_l_ecran(p, "code-du-lac-2026");
    ASSERT_TRUE(appli.dossier_ouvert);
    banc.redimensionner(ImVec2(1320.f, 860.f));
  }

  // The sample dossier, with a row or more in each table, every screen at its start.
  void reprendre() {
    banc.redimensionner(ImVec2(1320.f, 860.f));
    Dossier d = dossier_exemple(appli.aujourdhui);
    Orientation o;
    o.id = 1;
    o.personne = 1;
    o.date = *appli.aujourdhui.plus_jours(-30);
    o.partenaire = "Club de marche du Lac";
    d.orientations.push_back(o);
    o.id = 2;
    o.partenaire = "Association Vélo pour tous";
    d.orientations.push_back(o);
    for (uint32_t i = 1; i <= 3; ++i) {
      Subvention s;
      s.id = i;
      s.financeur = Financeur::Departement;
      s.precision = "Département " + std::to_string(i);
      s.exercice = 2025;
      s.montant_accorde = 1000.0 * i;
      d.financeurs.subventions.push_back(s);
    }
    appli.dossier = std::move(d);
    appli.dossier_enregistre = cloner_dossier(appli.dossier);
    appli.etat_bilans = {};
    appli.etat_seances = {};
    appli.etat_prescripteurs = {};
    appli.etat_financeurs = {};
    appli.etat_rapport = {};
    appli.etat_fiche = {};
    appli.recherche_beneficiaires.clear();
    appli.filtre_beneficiaires = FiltreBeneficiaires::Tous;
    appli.personne_choisie.reset();
    appli.personne_nouvelle.reset();
    appli.avis.reset();
  }
  // Persons named "Zed" after every other, and prescribers after the sample's: long lists.
  void allonger_les_listes(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      Personne p;
      p.id = 1000 + i;
      p.code = "Z-" + std::to_string(1000 + i);
      p.nom = "Zed";
      p.prenom = "Personne " + std::to_string(1000 + i);
      p.date_accueil = appli.aujourdhui;
      appli.dossier.personnes.push_back(p);
      Prescripteur m;
      m.id = 1000 + i;
      m.nom = "Zorn";
      m.prenom = "Médecin " + std::to_string(1000 + i);
      m.commune = "Ville-" + std::to_string(1000 + i);
      appli.dossier.prescripteurs.push_back(m);
    }
    appli.dossier_enregistre = cloner_dossier(appli.dossier);
  }

  // The persons' list scrolled to its top (it keeps its place from one visit to the next).
  void remonter_la_liste() {
    trame(4);  // (past the frames that keep a control an action focused in view)
    Appli liste;
    liste.ecran = Ecran::Beneficiaires;
    ImGui::SetCurrentContext(banc.contexte());
    if (ImGuiWindow* w = ImGui::FindWindowByName(Banc::nom_enfant("##centre", cle_defilement(liste)).c_str())) {
      w->Scroll.y = 0.f;
      w->ScrollTarget.y = FLT_MAX;
    }
  }

  // The persons' list made 300 rows longer, shown from its top, and entered by Tab: `t` its table.
  void entrer_dans_la_longue_liste(ImGuiID& t) {
    reprendre();
    allonger_les_listes(300);
    appli.ecran = Ecran::Beneficiaires;
    remonter_la_liste();
    trames_d_une_entree();
    t = tableau_de("B-0005");
    ASSERT_NE(t, 0u);
    for (int i = 0; i < 150 && !dans_le_tableau(t); ++i) touche(GLFW_KEY_TAB);
    ASSERT_TRUE(dans_le_tableau(t));
  }

  // A key, and the frames the real window draws after it.
  void touche(int t, bool maj = false) {
    banc.appuyer(t, false, maj);
    trames_d_une_entree();
  }
  bool tabuler_jusqu_a(ImGuiID id, int n = 60) {
    for (int i = 0; i < n && controle_focalise() != id; ++i) touche(GLFW_KEY_TAB);
    return controle_focalise() == id;
  }

  // Where the focused control is on the screen (none when the focus is on nothing drawn).
  std::optional<ImRect> rect_focus() const {
    const ImGuiContext& g = *banc.contexte();
    if (g.NavId == 0 || g.NavId != controle_focalise() || g.NavWindow == nullptr) return std::nullopt;
    return ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[g.NavLayer]);
  }
  // The control with the focus is the toolkit's focused item, its ring shows, and it lies whole
  // inside the visible part of its window and of every window around it.
  ::testing::AssertionResult en_vue_avec_anneau() const {
    ImGui::SetCurrentContext(banc.contexte());
    const ImGuiContext& g = *banc.contexte();
    const std::optional<ImRect> focus = rect_focus();
    if (!focus) return ::testing::AssertionFailure() << "pas de focus";
    if (g.NavDisableHighlight) return ::testing::AssertionFailure() << "pas d'anneau";
    // (A cell of a first or last column reaches into the table's outer spacing.)
    ImRect r = *focus;
    r.Expand(ImVec2(-8.f, -1.f));
    for (ImGuiWindow* f = g.NavWindow; f != nullptr;
         f = (f->Flags & ImGuiWindowFlags_ChildWindow) ? f->ParentWindow : nullptr) {
      if (!f->InnerClipRect.Contains(r)) {
        return ::testing::AssertionFailure() << "hors de vue dans « " << f->Name << " » : (" << r.Min.x << ", "
                                             << r.Min.y << ")–(" << r.Max.x << ", " << r.Max.y << ") pour ("
                                             << f->InnerClipRect.Min.x << ", " << f->InnerClipRect.Min.y << ")–("
                                             << f->InnerClipRect.Max.x << ", " << f->InnerClipRect.Max.y << ")";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The innermost table the last frame drew around the `rang`-th occurrence of `texte`: its id.
  ImGuiID tableau_de(std::string_view texte, int rang = 0) const {
    const std::optional<ImRect> r = banc.rectangle_du_texte(texte, rang);
    if (!r) return 0;
    ImGuiContext& g = *banc.contexte();
    const ImGuiTable* trouve = nullptr;
    for (int n = 0; n < g.Tables.GetMapSize(); ++n) {
      const ImGuiTable* t = g.Tables.TryGetMapData(n);
      if (t == nullptr || t->LastFrameActive != g.FrameCount || !t->OuterRect.Contains(r->GetCenter())) continue;
      if (trouve == nullptr || t->OuterRect.GetArea() < trouve->OuterRect.GetArea()) trouve = t;
    }
    return trouve != nullptr ? trouve->ID : 0;
  }
  const ImGuiTable* tableau(ImGuiID id) const {
    ImGui::SetCurrentContext(banc.contexte());
    return ImGui::TableFindByID(id);
  }
  // The focus is on a control of the table `id`.
  bool dans_le_tableau(ImGuiID id) const {
    const ImGuiTable* t = tableau(id);
    const std::optional<ImRect> r = rect_focus();
    return t != nullptr && r && t->OuterRect.Contains(r->GetCenter());
  }
  // The focus is on the line where `texte` is drawn (its `rang`-th occurrence).
  bool sur_la_ligne_de(std::string_view texte, int rang = 0) const {
    const std::optional<ImRect> t = banc.rectangle_du_texte(texte, rang);
    const std::optional<ImRect> r = rect_focus();
    return t && r && r->Min.y <= t->GetCenter().y && t->GetCenter().y <= r->Max.y;
  }
  // The focus is on the control that draws `texte` (its `rang`-th occurrence).
  bool sur_le_texte(std::string_view texte, int rang = 0) const {
    const std::optional<ImRect> t = banc.rectangle_du_texte(texte, rang);
    const std::optional<ImRect> r = rect_focus();
    return t && r && r->Contains(t->GetCenter());
  }
};

// Each table of records of each screen, a row or more in it: one Tab from the control before it
// enters it, one more leaves it, Shift+Tab comes back in and leaves it before; the arrows go from
// cell to cell and row to row and never out of it, and reach the row's own buttons.
TEST_F(ClavierTableaux, ChaqueTableauEstUnArretDeTabOuLesFlechesVontDeCelluleEnCellule) {
  const auto ecran = [&](Ecran e) { return [this, e] { appli.ecran = e; }; };
  const auto aller = [&](Aller a) { return [this, a] { appliquer_navigation(appli, a); }; };
  // (A card far down its page: a window tall enough to draw it whole.)
  const auto fiche = [&](uint32_t personne) {
    return [this, personne] {
      banc.redimensionner(ImVec2(1320.f, 3200.f));
      appliquer_navigation(appli, Aller{Aller::Fiche{personne}});
    };
  };
  const struct Cas {
    const char* tableau;
    std::function<void()> preparer;
    std::string_view texte;   // drawn in one of its rows
    std::string_view bouton;  // a row's own control the arrows reach ("": none)
  } cas[] = {
      {"la liste des personnes", ecran(Ecran::Beneficiaires), "B-0005", ""},
      {"l'annuaire des prescripteurs, long",
       [&] {
         allonger_les_listes(500);
         appli.ecran = Ecran::Prescripteurs;
       },
       "Annecy", ""},
      {"les patients d'un prescripteur", aller(Aller{Aller::Prescripteur{1}}), "Ouvrir la fiche", "Ouvrir la fiche"},
      {"un tableau du rapport",
       [&] {
         // (Far down the report: a window tall enough to draw it.)
         banc.redimensionner(ImVec2(1320.f, 3200.f));
         appliquer_navigation(appli, Aller{Aller::Rapport{}});
       },
       "Type de bilan", ""},
      {"les derniers bilans", ecran(Ecran::Bilans), "Claire Dumas", ""},
      {"les bilans initiaux attendus", ecran(Ecran::Bilans), "accueil le", ""},
      {"les bilans d'une personne", aller(Aller{Aller::BilansPersonne{6}}), "Claire Dumas", "Retirer"},
      {"l'évolution d'une personne", aller(Aller{Aller::BilansPersonne{6}}), "Mesure", ""},
      {"les inscriptions d'un programme", aller(Aller{Aller::Programme{1}}), "Jeanne Martin", "Terminer"},
      {"les séances émargées d'un programme", aller(Aller{Aller::Programme{1}}), "présents sur", "Supprimer"},
      {"l'émargement d'une séance", aller(Aller{Aller::Seance{1, appli.aujourdhui}}), "B-0003", ""},
      {"les programmes d'une personne", fiche(1), "Marche nordique", "Terminer"},
      {"les orientations d'une personne", fiche(1), "Club de marche du Lac", "Retirer"},
      {"les subventions", ecran(Ecran::Financeurs), "Département 2", "Ouvrir"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.tableau);
    reprendre();
    c.preparer();
    trames_d_une_entree();
    trames_d_une_entree();
    const ImGuiID t = tableau_de(c.texte);
    ASSERT_NE(t, 0u) << "« " << c.texte << " » n'est dans aucun tableau :\n" << banc.texte();
    // Into the table with Tab (the keyboard in use from there on).
    touche(GLFW_KEY_TAB);
    int tabs = 0;
    for (; tabs < 150 && !dans_le_tableau(t); ++tabs) touche(GLFW_KEY_TAB);
    ASSERT_TRUE(dans_le_tableau(t)) << "jamais atteint par Tab";
    EXPECT_TRUE(en_vue_avec_anneau());
    const ImGuiID entree = controle_focalise();
    touche(GLFW_KEY_TAB);
    EXPECT_FALSE(dans_le_tableau(t)) << "un second arrêt de Tab dans le tableau";
    // (Back on the control left when it is still drawn: Tab past a long list scrolled it away.)
    touche(GLFW_KEY_TAB, true);
    ASSERT_TRUE(dans_le_tableau(t));
    touche(GLFW_KEY_TAB, true);
    EXPECT_FALSE(dans_le_tableau(t)) << "un second arrêt de Maj+Tab dans le tableau";
    touche(GLFW_KEY_TAB);
    ASSERT_TRUE(dans_le_tableau(t));

    // The arrows: each key keeps the focus in the table; Right along a row reaches its buttons.
    std::set<ImGuiID> vus{entree, controle_focalise()};
    bool bouton_atteint = c.bouton.empty();
    const auto suivre = [&](int fleche, int fois) {
      for (int i = 0; i < fois; ++i) {
        touche(fleche);
        ASSERT_TRUE(dans_le_tableau(t)) << "sorti du tableau par une flèche";
        vus.insert(controle_focalise());
        for (int k = 0; !bouton_atteint && k < 40; ++k) {
          const std::optional<ImRect> b = banc.rectangle_du_texte(c.bouton, k);
          if (!b) break;
          const std::optional<ImRect> r = rect_focus();
          bouton_atteint = r && r->Contains(b->GetCenter()) && dans_le_tableau(t);
        }
      }
    };
    suivre(GLFW_KEY_UP, 2);
    suivre(GLFW_KEY_LEFT, 2);
    suivre(GLFW_KEY_RIGHT, 10);
    suivre(GLFW_KEY_DOWN, 4);
    suivre(GLFW_KEY_LEFT, 10);
    EXPECT_GE(vus.size(), 2u) << "les flèches ne bougent pas le focus";
    EXPECT_TRUE(bouton_atteint) << "« " << c.bouton << " » jamais atteint par les flèches";
    EXPECT_TRUE(en_vue_avec_anneau());
  }
}

// What a screen reader keeps of the window, as it keeps it: the first tree read whole, then only
// what the Linux publisher tells it of each frame (`signaux_atk`: children added read whole as
// they come, children removed forgotten, states changed, the focus). A reader asks nothing more
// of what it holds.
struct LecteurDEtats {
  struct Objet {
    uint32_t etats = 0;
    uint32_t ligne = HORS_TABLEAU;
  };
  std::unordered_map<uint32_t, Objet> objets;
  uint32_t racine = 0;
  uint32_t tableau = 0;  // the table the focus must stay in (its record's id), or 0
  std::string touche;    // the key pressed last
  std::string precedent;  // the focus before
  uint32_t id_precedent = 0;
  std::vector<std::string> fautes;
  std::vector<SignalAtk> signaux;
  MemoireSignaux memoire;

  void lire(const ArbreAccessible& a, uint32_t i) {
    objets[a[i].id] = {a[i].etats, a[i].ligne};
    for (uint32_t k = 0; k < a[i].nombre_enfants; ++k) lire(a, a.enfant(a[i], k));
  }
  void oublier(const ArbreAccessible& a, uint32_t i) {
    objets.erase(a[i].id);
    for (uint32_t k = 0; k < a[i].nombre_enfants; ++k) oublier(a, a.enfant(a[i], k));
  }
  void faute(std::string f) {
    if (fautes.size() < 12) fautes.push_back(touche + " : " + f);
  }
  void recevoir(const ArbreAccessible& avant, const ArbreAccessible& apres, std::span<const EvenementAccessible> ev) {
    if (apres.racine() == nullptr) return;
    if (apres.racine()->id != racine) {  // a new window: read whole
      objets.clear();
      racine = apres.racine()->id;
      lire(apres, 0);
      return;
    }
    signaux_atk(avant, apres, ev, [&](uint32_t id) { return objets.contains(id); }, memoire, signaux);
    // A reader handles what it is told in order, and says a focus moved inside the table only
    // once it has gone through what came before it: rows that came and went, states of what does
    // not hold the focus (a jump at 100,000 persons moves forty rows) would make it say the new
    // row late.
    if (tableau != 0) {
      const auto f = std::find_if(signaux.begin(), signaux.end(), [](const SignalAtk& x) { return x.genre == GenreSignal::Focus; });
      std::unordered_set<uint32_t> autour;  // the new focus and what holds it
      if (f != signaux.end()) {
        for (uint32_t i = apres.trouver(f->id); i != AUCUN_NOEUD; i = apres[i].parent) autour.insert(apres[i].id);
        if (const NoeudAccessible* n = apres.par_id(f->id); n != nullptr && contenu_choisi(apres, *n) != AUCUN_NOEUD)
          autour.insert(apres[contenu_choisi(apres, *n)].id);
      }
      const auto rien_du_focus = [&](const SignalAtk& x) {
        return x.genre == GenreSignal::EnfantAjoute || x.genre == GenreSignal::EnfantRetire ||
               (x.genre == GenreSignal::Etat && x.etat != etat_accessible::Focalise && !autour.contains(x.id));
      };
      if (const auto n = std::count_if(signaux.begin(), f, rien_du_focus); f != signaux.end() && n > 0)
        faute("focus dit après " + std::to_string(n) + " signaux qui n'en disent rien");
    }
    for (const SignalAtk& e : signaux) {
      if (e.genre == GenreSignal::EnfantRetire) {
        if (const uint32_t i = avant.trouver(e.id); i != AUCUN_NOEUD) oublier(avant, i);
      } else if (e.genre == GenreSignal::EnfantAjoute) {
        if (const uint32_t i = apres.trouver(e.id); i != AUCUN_NOEUD) lire(apres, i);
      } else if (e.genre == GenreSignal::Etat) {
        uint32_t& x = objets[e.id].etats;
        // Each state told costs a reader its time: one it holds already tells it nothing (the
        // focus apart, told with its event).
        if (tableau != 0 && e.etat != etat_accessible::Focalise && ((x & e.etat) != 0) == e.actif) {
          const NoeudAccessible* n = apres.par_id(e.id);
          faute("état " + std::to_string(e.etat) + " déjà tenu redit de « " + (n != nullptr ? std::string(apres.nom(*n)) : "?") + " »");
        }
        x = e.actif ? (x | e.etat) : (x & ~e.etat);
      } else if (e.genre == GenreSignal::Focus) {
        // The reader says the new focus from what it holds: in view, in its row. A focused cell
        // that gives a selected child (what it holds): the reader's focus is that child.
        const NoeudAccessible* n = apres.par_id(e.id);
        if (n != nullptr && contenu_choisi(apres, *n) != AUCUN_NOEUD) n = &apres[contenu_choisi(apres, *n)];
        // What holds a focus it was not told of yet (a row come into view, told after the focus),
        // a reader reads as it reads the focus.
        if (n != nullptr && !objets.contains(n->id)) {
          uint32_t haut = apres.trouver(n->id);
          while (apres[haut].parent != AUCUN_NOEUD && !objets.contains(apres[apres[haut].parent].id)) haut = apres[haut].parent;
          lire(apres, haut);
        }
        const auto o = n != nullptr ? objets.find(n->id) : objets.end();
        if (n == nullptr || o == objets.end()) {
          faute("focus sur un objet inconnu du lecteur");
          continue;
        }
        const std::string quoi = "focus sur « " + std::string(apres.nom(*n)) + " » (ligne " + std::to_string(n->ligne) +
                                 ") depuis « " + precedent + " »";
        // It says only what differs from the focus before, which must still be there (a reader
        // that finds it gone says the window, its panels and the table again).
        if (tableau != 0 && id_precedent != 0 && id_precedent != n->id) {
          const NoeudAccessible* avant_lui = apres.par_id(id_precedent);
          if (!objets.contains(id_precedent) || avant_lui == nullptr)
            faute(quoi + " : le focus d'avant n'est plus là");
          else if (apres.nom(*avant_lui).empty() && !precedent.empty())
            faute(quoi + " : le focus d'avant n'a plus de nom");
        }
        precedent = std::string(apres.nom(*n));
        id_precedent = n->id;
        if ((o->second.etats & etat_accessible::Visible) == 0) faute(quoi + " : hors de la vue pour le lecteur");
        if (o->second.ligne != n->ligne) faute(quoi + " : ligne " + std::to_string(o->second.ligne) + " pour le lecteur");
        const uint32_t t = apres.tableau_de(*n);
        if (tableau != 0 && (t == AUCUN_NOEUD || apres[t].id != tableau)) faute(quoi + " : hors du tableau");
        // A reader says the number of the row reached for a focus inside a cell, never for a
        // focused cell: the focus is on what a cell holds.
        uint32_t cellule = n->parent;
        while (cellule != AUCUN_NOEUD && apres[cellule].role != RoleAccessible::Cellule &&
               apres[cellule].role != RoleAccessible::Tableau)
          cellule = apres[cellule].parent;
        if (tableau != 0 && (n->role == RoleAccessible::Cellule || cellule == AUCUN_NOEUD ||
                             apres[cellule].role != RoleAccessible::Cellule))
          faute(quoi + " : pas dans une cellule, le lecteur n'en dit pas la ligne");
      }
    }
    // Whether what lies in a row out of view shows, its row says: told of each object in the row
    // too, a reader would go through a score of them a row.
    for (const SignalAtk& e : signaux) {
      const uint32_t i = e.genre == GenreSignal::Etat && e.etat == etat_accessible::Visible ? apres.trouver(e.id) : AUCUN_NOEUD;
      uint32_t ligne = i == AUCUN_NOEUD ? AUCUN_NOEUD : apres[i].parent;
      while (ligne != AUCUN_NOEUD && apres[ligne].role != RoleAccessible::Ligne && apres[ligne].role != RoleAccessible::Tableau)
        ligne = apres[ligne].parent;
      if (ligne == AUCUN_NOEUD || apres[ligne].role != RoleAccessible::Ligne || !objets.contains(apres[ligne].id)) continue;
      if ((objets[apres[ligne].id].etats & etat_accessible::Visible) == 0)
        faute("« " + std::string(apres.nom(apres[i])) + " » dit " + (e.actif ? "visible" : "caché") + " dans une ligne hors de vue");
    }
    // The states the reader holds are those of the window, the focus apart (told by its event),
    // and whether what lies in a row it holds as out of view shows (its row says it).
    for (const NoeudAccessible& n : apres.noeuds()) {
      const auto o = objets.find(n.id);
      uint32_t ligne = n.parent;
      while (ligne != AUCUN_NOEUD && apres[ligne].role != RoleAccessible::Ligne) ligne = apres[ligne].parent;
      const bool ligne_cachee = ligne != AUCUN_NOEUD && objets.contains(apres[ligne].id) &&
                                (objets[apres[ligne].id].etats & etat_accessible::Visible) == 0;
      const uint32_t ignores = etat_accessible::Focalise | (ligne_cachee ? etat_accessible::Visible : 0u);
      if (o == objets.end()) {
        faute("objet jamais dit au lecteur : « " + std::string(apres.nom(n)) + " »");
      } else if ((o->second.etats ^ n.etats) & ~ignores) {
        faute("« " + std::string(apres.nom(n)) + " » (ligne " + std::to_string(n.ligne) + ") : états " +
              std::to_string(o->second.etats) + " pour le lecteur, " + std::to_string(n.etats) + " à l'écran");
      }
    }
  }
};

// Each table of records of each screen, long enough to scroll, walked with the arrows, the
// table keys and Tab while a reader listens: each focus it is told lands in the table, on a
// cell it holds as in view and in its row; the states it holds are always those on screen.
TEST_F(ClavierTableaux, UnLecteurTientChaqueLigneAtteinteEnVueEtDansSaLigne) {
  const auto aller = [&](Aller a) { return [this, a] { appliquer_navigation(appli, a); }; };
  const auto ecran = [&](Ecran e) { return [this, e] { appli.ecran = e; }; };
  const struct Cas {
    const char* tableau;
    std::function<void()> preparer;
    std::string_view texte;  // drawn in one of its rows
  } cas[] = {
      {"la liste des personnes", ecran(Ecran::Beneficiaires), "B-0005"},
      {"l'annuaire des prescripteurs", ecran(Ecran::Prescripteurs), "Annecy"},
      {"les patients d'un prescripteur", aller(Aller{Aller::Prescripteur{1}}), "Ouvrir la fiche"},
      {"un tableau du rapport", aller(Aller{Aller::Rapport{}}), "Type de bilan"},
      {"les derniers bilans", ecran(Ecran::Bilans), "Claire Dumas"},
      {"les bilans initiaux attendus", ecran(Ecran::Bilans), "accueil le"},
      {"les bilans d'une personne", aller(Aller{Aller::BilansPersonne{6}}), "Claire Dumas"},
      {"l'évolution d'une personne", aller(Aller{Aller::BilansPersonne{6}}), "Mesure"},
      {"les inscriptions d'un programme", aller(Aller{Aller::Programme{1}}), "Jeanne Martin"},
      {"les séances émargées d'un programme", aller(Aller{Aller::Programme{1}}), "présents sur"},
      {"l'émargement d'une séance", aller(Aller{Aller::Seance{1, appli.aujourdhui}}), "B-0003"},
      {"les orientations d'une personne", aller(Aller{Aller::Fiche{1}}), "Club de marche du Lac"},
      {"les subventions", ecran(Ecran::Financeurs), "Département 2"},
  };
  LecteurDEtats lecteur;
  definir_recepteur_accessible([&](const ArbreAccessible& avant, const ArbreAccessible& apres,
                                   std::span<const EvenementAccessible> ev) { lecteur.recevoir(avant, apres, ev); });
  activer_accessibilite(true);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.tableau);
    reprendre();
    // Rows enough to scroll: orientations and subsidies, persons and prescribers.
    for (uint32_t i = 3; i <= 30; ++i) {
      Orientation o;
      o.id = i;
      o.personne = 1;
      o.date = *appli.aujourdhui.plus_jours(-static_cast<int>(i));
      o.partenaire = "Club " + std::to_string(i);
      appli.dossier.orientations.push_back(o);
      Subvention s;
      s.id = i + 1;
      s.financeur = Financeur::Commune;
      s.precision = "Commune " + std::to_string(i);
      s.exercice = 2024;
      appli.dossier.financeurs.subventions.push_back(s);
    }
    allonger_les_listes(60);
    // And a programme's enrolments and recorded sessions.
    for (uint32_t i = 0; i < 60; ++i) {
      Inscription n;
      n.id = 5000 + i;
      n.personne = 1000 + i;
      n.programme = 1;
      n.debut = *appli.aujourdhui.plus_jours(-200 - static_cast<int>(i));
      appli.dossier.inscriptions.push_back(n);
      Seance x;
      x.id = 5000 + i;
      x.programme = 1;
      x.date = *appli.aujourdhui.plus_jours(-7 * static_cast<int>(i + 1));
      appli.dossier.seances.push_back(x);
    }
    appli.dossier_enregistre = cloner_dossier(appli.dossier);
    // (Found in a window tall enough to draw the whole screen, walked in the program's own.)
    banc.redimensionner(ImVec2(1320.f, 3200.f));
    c.preparer();
    trames_d_une_entree();
    trames_d_une_entree();
    const ImGuiID t = tableau_de(c.texte);
    ASSERT_NE(t, 0u) << "« " << c.texte << " » n'est dans aucun tableau";
    banc.redimensionner(ImVec2(1320.f, 860.f));
    trames_d_une_entree();
    lecteur = {};
    trame();
    // (In the table as the tree says: a table out of view keeps the place it was last drawn at.)
    const auto dedans = [&] {
      const ArbreAccessible& a = arbre_publie();
      const NoeudAccessible* f = a.par_id(a.focus());
      const uint32_t x = f != nullptr ? a.tableau_de(*f) : AUCUN_NOEUD;
      return x != AUCUN_NOEUD && a[x].id == t;
    };
    touche(GLFW_KEY_TAB);
    for (int tabs = 0; tabs < 400 && !dedans(); ++tabs) touche(GLFW_KEY_TAB);
    ASSERT_TRUE(dedans()) << "jamais atteint par Tab";
    lecteur.tableau = t;
    const auto fois = [&](int k, int n, bool ctrl = false) {
      for (int i = 0; i < n; ++i) {
        lecteur.touche = std::string(ctrl ? "Ctrl+" : "") + "touche " + std::to_string(k) + " n° " + std::to_string(i + 1);
        banc.appuyer(k, ctrl);
        trames_d_une_entree();
      }
    };
    fois(GLFW_KEY_UP, 2);
    fois(GLFW_KEY_DOWN, 40);
    fois(GLFW_KEY_RIGHT, 6);
    fois(GLFW_KEY_UP, 3);
    fois(GLFW_KEY_LEFT, 6);
    // (Ctrl+Home on the first row, Ctrl+End on the last, go on to the page's edge.)
    fois(GLFW_KEY_DOWN, 1);
    fois(GLFW_KEY_HOME, 1, true);
    fois(GLFW_KEY_PAGE_DOWN, 1);
    fois(GLFW_KEY_UP, 1);
    fois(GLFW_KEY_END, 1, true);
    fois(GLFW_KEY_DOWN, 2);
    fois(GLFW_KEY_PAGE_UP, 1);
    lecteur.tableau = 0;
    EXPECT_TRUE(lecteur.fautes.empty()) << ::testing::PrintToString(lecteur.fautes);
  }
  activer_accessibilite(false);
  definir_recepteur_accessible({});
}

// Enter on a cell of a row does what the row's link does: the prescriber's page, the person's
// card, the subsidy's card.
TEST_F(ClavierTableaux, EntreeSurUneCelluleOuvreSaLigne) {
  reprendre();
  appli.ecran = Ecran::Prescripteurs;
  trames_d_une_entree();
  const ImGuiID t = tableau_de("Annecy");
  ASSERT_NE(t, 0u);
  for (int i = 0; i < 150 && !dans_le_tableau(t); ++i) touche(GLFW_KEY_TAB);
  ASSERT_TRUE(dans_le_tableau(t));
  // Along the first row (Marchand's) to a cell, or down to the next (Vasseur's, in Annecy).
  touche(GLFW_KEY_RIGHT);
  touche(GLFW_KEY_RIGHT);
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  EXPECT_EQ(appli.etat_prescripteurs.selection, 2u);
  ASSERT_TRUE(tabuler_jusqu_a(centre() / "\u2039 Tous les prescripteurs"));
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  touche(GLFW_KEY_DOWN);
  ASSERT_TRUE(sur_la_ligne_de("Annecy"));
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  EXPECT_EQ(appli.etat_prescripteurs.selection, 1u);
}

// Back from what a row opened, on that row, in view with its ring, however the card closes and
// wherever the row is then: the person's card closed by its link, by the navigation, after the
// name was changed on it (the row moved), after the list was scrolled away meanwhile (the row not
// drawn until the list is scrolled to it), and the person removed (the row drawn in its place).
TEST_F(ClavierTableaux, RetourDUneFicheSurLaLigneQuiLAOuverteEnVue) {
  const struct Cas {
    const char* comment;
    std::function<void()> pendant;  // on the card, before it closes
    std::function<void()> fermer;
    const char* ligne;  // the code drawn on the row the focus comes back to
  } cas[] = {
      {"par « ‹ Tous les bénéficiaires »", [] {},
       [&] {
         ASSERT_TRUE(tabuler_jusqu_a(centre() / "\u2039 Tous les bénéficiaires"));
         touche(GLFW_KEY_ENTER);
       },
       "Z-1060"},
      {"par la navigation", [] {},
       [&] {
         const ImGuiID entree = fenetre("##navigation") / "Bénéficiaires";
         ASSERT_TRUE(tabuler_jusqu_a(entree, 120));
         touche(GLFW_KEY_ENTER);
       },
       "Z-1060"},
      {"son nom changé sur la fiche",
       [&] {
         for (Personne& p : appli.dossier.personnes) {
           if (p.code == "Z-1060") p.nom = "Aaron";
         }
       },
       [&] {
         ASSERT_TRUE(tabuler_jusqu_a(centre() / "\u2039 Tous les bénéficiaires"));
         touche(GLFW_KEY_ENTER);
       },
       "Z-1060"},
      {"la liste remontée entre-temps", [&] { remonter_la_liste(); },
       [&] {
         ASSERT_TRUE(tabuler_jusqu_a(centre() / "\u2039 Tous les bénéficiaires"));
         touche(GLFW_KEY_ENTER);
       },
       "Z-1060"},
      {"la personne supprimée", [] {},
       [&] {
         ASSERT_TRUE(tabuler_jusqu_a(centre() / "Supprimer cette personne et toutes ses données", 200));
         touche(GLFW_KEY_ENTER);
         ASSERT_EQ(appli.confirmation, Confirmation::SupprimerPersonne);
         touche(GLFW_KEY_ENTER);
       },
       "Z-1061"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.comment);
    ImGuiID t = 0;
    ASSERT_NO_FATAL_FAILURE(entrer_dans_la_longue_liste(t));
    // Far down the list, on a cell of a row (not its name), Enter opens its person.
    // (Down the names' column: a long list's cells are drawn only in view.)
    for (int i = 0; i < 2; ++i) touche(GLFW_KEY_LEFT);
    for (int i = 0; i < 120 && !sur_la_ligne_de("Z-1060"); ++i) touche(GLFW_KEY_DOWN);
    touche(GLFW_KEY_RIGHT);
    ASSERT_TRUE(sur_la_ligne_de("Z-1060")) << banc.texte();
    touche(GLFW_KEY_ENTER);
    trames_d_une_entree();
    ASSERT_EQ(appli.ecran, Ecran::Fiche);
    c.pendant();
    trames_d_une_entree();
    c.fermer();
    trames_d_une_entree();
    ASSERT_EQ(appli.ecran, Ecran::Beneficiaires);
    EXPECT_TRUE(sur_la_ligne_de(c.ligne));
    EXPECT_TRUE(dans_le_tableau(t));
    EXPECT_TRUE(en_vue_avec_anneau());
  }
}

// A card reached from elsewhere and closed by its link back, then opened from the list's row:
// closed again, it gives the focus back to that row (leaving the list for the card again is not
// taken for the end of the list the link back had opened).
TEST_F(ClavierTableaux, UneFicheRouverteDepuisLaListeRendLeFocusASaLigne) {
  reprendre();
  appliquer_navigation(appli, Aller{Aller::Fiche{5}});
  trames_d_une_entree();
  const ImGuiID retour = centre() / "\u2039 Tous les bénéficiaires";
  // (The keyboard in use: Tab, then back.)
  touche(GLFW_KEY_TAB);
  touche(GLFW_KEY_TAB, true);
  ASSERT_EQ(controle_focalise(), retour);
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_EQ(appli.ecran, Ecran::Beneficiaires);
  const ImGuiID t = tableau_de("B-0005");
  ASSERT_NE(t, 0u);
  for (int i = 0; i < 40 && !dans_le_tableau(t); ++i) touche(GLFW_KEY_TAB);
  for (int i = 0; i < 20 && !sur_la_ligne_de("B-0005"); ++i) touche(GLFW_KEY_DOWN);
  ASSERT_TRUE(sur_la_ligne_de("B-0005"));
  const ImGuiID ligne = controle_focalise();
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_EQ(appli.personne_choisie, 5u);
  ASSERT_TRUE(tabuler_jusqu_a(retour));
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_EQ(appli.ecran, Ecran::Beneficiaires);
  EXPECT_EQ(controle_focalise(), ligne);
  EXPECT_TRUE(en_vue_avec_anneau());
}

// Back from a prescriber's page to the directory's row that opened it, far down a long
// directory; back from a programme's page to the button of its card that opened it.
TEST_F(ClavierTableaux, RetourDUnPrescripteurEtDUnProgrammeSurCeQuiLesAOuverts) {
  reprendre();
  allonger_les_listes(500);
  appli.ecran = Ecran::Prescripteurs;
  trames_d_une_entree();
  const ImGuiID t = tableau_de("Annecy");
  ASSERT_NE(t, 0u);
  for (int i = 0; i < 150 && !dans_le_tableau(t); ++i) touche(GLFW_KEY_TAB);
  ASSERT_TRUE(dans_le_tableau(t));
  for (int i = 0; i < 60; ++i) touche(GLFW_KEY_DOWN);
  const ImGuiID ouvreur = controle_focalise();
  ASSERT_TRUE(sur_la_ligne_de("Ville-1058")) << banc.texte();
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_EQ(appli.etat_prescripteurs.selection, 1058u);
  ASSERT_EQ(controle_focalise(), centre() / "\u2039 Tous les prescripteurs");
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_FALSE(appli.etat_prescripteurs.selection);
  EXPECT_EQ(controle_focalise(), ouvreur);
  EXPECT_TRUE(sur_la_ligne_de("Ville-1058"));
  EXPECT_TRUE(en_vue_avec_anneau());

  appliquer_navigation(appli, Aller{Aller::Seances{}});
  trames_d_une_entree();
  // The third programme's card: its "Inscriptions et séances".
  for (int i = 0; i < 80 && !sur_le_texte("Inscriptions et séances", 2); ++i) touche(GLFW_KEY_TAB);
  const ImGuiID inscriptions = controle_focalise();
  ASSERT_TRUE(sur_le_texte("Inscriptions et séances", 2));
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  ASSERT_EQ(appli.etat_seances.vue.programme(), std::optional<uint32_t>(3u));
  ASSERT_TRUE(tabuler_jusqu_a(centre() / "\u2039 Tous les programmes"));
  touche(GLFW_KEY_ENTER);
  trames_d_une_entree();
  EXPECT_FALSE(appli.etat_seances.vue.programme());
  EXPECT_EQ(controle_focalise(), inscriptions);
  EXPECT_TRUE(en_vue_avec_anneau());
}

// The first row of a long list, scrolled out of view, comes back into view by the keyboard with
// the header row above it: Ctrl+Home from the last row, and Tab back into the list where it was
// left (its first row), the page scrolled down with the wheel meanwhile.
TEST_F(ClavierTableaux, LaPremiereLigneDUneLongueListeRevientAvecLaLigneDEntete) {
  const auto page = [&] { return ImGui::FindWindowByName(Banc::nom_enfant("##centre", cle_defilement(appli)).c_str()); };
  // The list's header row ("Identifiant" is its second caption) lies in view in the page.
  const auto entete_en_vue = [&] {
    const std::optional<ImRect> r = banc.rectangle_du_texte("Identifiant");
    return r && page() != nullptr && page()->InnerClipRect.Contains(r->GetCenter());
  };
  const struct Cas {
    const char* comment;
    std::function<void()> revenir;  // from the first row, back to it
  } cas[] = {
      {"Ctrl+Début depuis la dernière ligne",
       [&] {
         banc.appuyer(GLFW_KEY_END, true);
         trames_d_une_entree();
         ASSERT_TRUE(sur_la_ligne_de("Z-1299"));
         ASSERT_FALSE(entete_en_vue());
         banc.appuyer(GLFW_KEY_HOME, true);
         trames_d_une_entree();
       }},
      {"Tab de retour, la page défilée entre-temps",
       [&] {
         touche(GLFW_KEY_TAB, true);
         // The wheel over the page, down to rows far below the first.
         ASSERT_NE(page(), nullptr);
         banc.deplacer_souris(page()->InnerClipRect.GetCenter());
         trame();
         for (int i = 0; i < 100 && !banc.rectangle_du_texte("Z-1060"); ++i) {
           banc.molette(-1.f);
           trame();
         }
         ASSERT_TRUE(banc.rectangle_du_texte("Z-1060"));
         ASSERT_FALSE(entete_en_vue());
         touche(GLFW_KEY_TAB);
       }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.comment);
    ImGuiID t = 0;
    ASSERT_NO_FATAL_FAILURE(entrer_dans_la_longue_liste(t));
    // On a cell of the first row (Karim Benali's).
    touche(GLFW_KEY_RIGHT);
    const ImGuiID premiere = controle_focalise();
    ASSERT_TRUE(sur_la_ligne_de("B-0005"));
    c.revenir();
    EXPECT_EQ(controle_focalise(), premiere);
    EXPECT_TRUE(en_vue_avec_anneau());
    EXPECT_TRUE(entete_en_vue()) << "la ligne d'en-tête hors de vue";
  }
}

// A list of more persons than 16 bits count: the table counts every row, and the table keys and
// what a reader is told go by that count. Ctrl+End lands on the last person, told with its own
// row; Up tells one less; PageUp and PageDown near the end move a page each way, PageDown then
// stopping on the last row. Each row told is the row drawn under the focus.
TEST_F(ClavierTableaux, UneListeDeSoixanteDixMillePersonnesCompteChaqueLigne) {
  activer_accessibilite(true);
  struct Fin {
    ~Fin() { activer_accessibilite(false); }
  } fin;
  reprendre();
  // Named after every person of the sample, in the order of their numbers.
  constexpr uint32_t NOMBRE = 70000;
  const std::size_t avant = appli.dossier.personnes.size();
  for (uint32_t i = 0; i < NOMBRE; ++i) {
    Personne p;
    p.id = 100000 + i;
    p.code = "Z-" + std::to_string(100000 + i);
    p.nom = "Zed";
    p.prenom = "Personne " + std::to_string(100000 + i);
    p.date_accueil = appli.aujourdhui;
    appli.dossier.personnes.push_back(std::move(p));
  }
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appli.ecran = Ecran::Beneficiaires;
  remonter_la_liste();
  trames_d_une_entree();
  trames_d_une_entree();
  const ImGuiID t = tableau_de("B-0005");
  ASSERT_NE(t, 0u);
  const NoeudAccessible* tableau = arbre_publie().par_id(t);
  ASSERT_NE(tableau, nullptr);
  ASSERT_EQ(tableau->role, RoleAccessible::Tableau);
  // The header row, and a row for every person.
  const uint32_t lignes = static_cast<uint32_t>(1 + avant + NOMBRE);
  EXPECT_EQ(tableau->ligne, lignes);

  // The row of the focused cell as a reader is told it, and the person drawn on the row that
  // has the focus: the code of the row of data `ligne` (the header row is 0).
  const auto ligne_dite = [] {
    const ArbreAccessible& a = arbre_publie();
    const NoeudAccessible* f = a.par_id(a.focus());
    return f != nullptr && f->role == RoleAccessible::ContenuCellule ? static_cast<int64_t>(f->ligne) : -1;
  };
  const auto code = [&](int64_t ligne) { return "Z-" + std::to_string(100000 + ligne - 1 - static_cast<int64_t>(avant)); };
  for (int i = 0; i < 150 && !dans_le_tableau(t); ++i) touche(GLFW_KEY_TAB);
  ASSERT_TRUE(dans_le_tableau(t));
  // (On the codes' column: a cell that takes the focus, whose row draws the code.)
  touche(GLFW_KEY_RIGHT);
  ASSERT_GE(ligne_dite(), 1);

  banc.appuyer(GLFW_KEY_END, true);
  trames_d_une_entree();
  EXPECT_EQ(ligne_dite(), lignes - 1);
  EXPECT_TRUE(sur_la_ligne_de(code(lignes - 1))) << code(lignes - 1);
  EXPECT_TRUE(en_vue_avec_anneau());
  touche(GLFW_KEY_UP);
  EXPECT_EQ(ligne_dite(), lignes - 2);
  EXPECT_TRUE(sur_la_ligne_de(code(lignes - 2))) << code(lignes - 2);
  touche(GLFW_KEY_PAGE_UP);
  const int64_t page = lignes - 2 - ligne_dite();
  EXPECT_GT(page, 5) << "PageUp d'une page";
  EXPECT_LT(page, 60) << "PageUp d'une page";
  EXPECT_TRUE(sur_la_ligne_de(code(ligne_dite()))) << code(ligne_dite());
  touche(GLFW_KEY_PAGE_DOWN);
  EXPECT_EQ(ligne_dite(), lignes - 2);
  EXPECT_TRUE(sur_la_ligne_de(code(lignes - 2))) << code(lignes - 2);
  touche(GLFW_KEY_PAGE_DOWN);
  EXPECT_EQ(ligne_dite(), lignes - 1);
  EXPECT_TRUE(sur_la_ligne_de(code(lignes - 1))) << code(lignes - 1);
  EXPECT_TRUE(en_vue_avec_anneau());
}

}  // namespace test_clavier_tableaux
