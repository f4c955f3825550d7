// Every control is named for what it acts on, on every screen: each scene of the smoke test is
// drawn headless with a reader listening and what a reader gets of it is checked (no control
// without a name, no text standing apart beside a field on its line, no table without a name,
// no control repeated without what it acts on); then the names and descriptions given to
// particular controls of the screens, and the kit's rules that give them (a panel said by its
// name, a table by its heading, a text taken into the field before it, what repeated controls
// act on).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/kit/outils.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/signaux_atk.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_noms_lecteur {

const Date JOUR = *Date::depuis_amj(2026, 9, 30);

bool controle(RoleAccessible r) {
  switch (r) {
    case RoleAccessible::Bouton:
    case RoleAccessible::Lien:
    case RoleAccessible::CaseACocher:
    case RoleAccessible::BoutonRadio:
    case RoleAccessible::ChampTexte:
    case RoleAccessible::ChampCode:
    case RoleAccessible::ListeDeroulante:
    case RoleAccessible::ElementListe:
    case RoleAccessible::Onglet:
    case RoleAccessible::EnTeteRepliable:
      return true;
    default:
      return false;
  }
}

bool champ(RoleAccessible r) {
  return r == RoleAccessible::ChampTexte || r == RoleAccessible::ChampCode || r == RoleAccessible::ListeDeroulante;
}

const char* role(RoleAccessible r) {
  switch (r) {
    case RoleAccessible::Bouton: return "bouton";
    case RoleAccessible::Lien: return "lien";
    case RoleAccessible::CaseACocher: return "case";
    case RoleAccessible::BoutonRadio: return "bouton radio";
    case RoleAccessible::ChampTexte: return "champ";
    case RoleAccessible::ChampCode: return "champ de code";
    case RoleAccessible::ListeDeroulante: return "liste";
    case RoleAccessible::ElementListe: return "ligne";
    case RoleAccessible::Onglet: return "onglet";
    case RoleAccessible::EnTeteRepliable: return "section";
    default: return "élément";
  }
}

// The closest enclosing record a reader names on entering it (a card, a panel, a group of
// radio buttons, a dialog), or the window.
uint32_t groupe_de(const ArbreAccessible& a, const NoeudAccessible& n) {
  for (uint32_t p = n.parent; p != AUCUN_NOEUD; p = a[p].parent) {
    const RoleAccessible r = a[p].role;
    if ((r == RoleAccessible::Groupe || r == RoleAccessible::GroupeRadio || r == RoleAccessible::Dialogue ||
         r == RoleAccessible::Panneau) &&
        !a.nom(a[p]).empty())
      return p;
  }
  return 0;
}

bool dans_une_cellule(const ArbreAccessible& a, const NoeudAccessible& n) {
  return n.parent != AUCUN_NOEUD &&
         (a[n.parent].role == RoleAccessible::Cellule || a[n.parent].role == RoleAccessible::EnTeteColonne);
}

// What a reader cannot tell in a tree, one line each.
// A text with a name inside the record (a header cell's caption).
bool texte_dedans(const ArbreAccessible& a, const NoeudAccessible& n) {
  for (uint32_t k = 0; k < n.nombre_enfants; ++k) {
    const NoeudAccessible& e = a[a.enfant(n, k)];
    if ((e.role == RoleAccessible::Texte && !a.nom(e).empty()) || texte_dedans(a, e)) return true;
  }
  return false;
}

std::vector<std::string> defauts(const ArbreAccessible& a) {
  std::vector<std::string> d;
  std::map<std::tuple<RoleAccessible, std::string, std::string, uint32_t>, int> vus;
  for (const NoeudAccessible& n : a.noeuds()) {
    const std::string nom(a.nom(n));
    if (controle(n.role) && (n.etats & etat_accessible::Focalisable)) {
      if (nom.empty()) d.push_back(std::string(role(n.role)) + " sans nom");
      // The same control twice in one group, with nothing to tell what each acts on.
      if (++vus[{n.role, nom, std::string(a.description(n)), groupe_de(a, n)}] == 2)
        d.push_back(std::string(role(n.role)) + " « " + nom + " » répété sans ce sur quoi il agit");
    }
    // A table is named, by the heading over it, or by the card it fills (whose name readers
    // have just said).
    if (n.role == RoleAccessible::Tableau && nom.empty()) {
      const uint32_t g = groupe_de(a, n);
      bool titre = false;
      for (uint32_t i = g + 1; i < a.taille() && &a[i] != &n && !titre; ++i)
        titre = a[i].role == RoleAccessible::Titre && a.nom(a[i]) == a.nom(a[g]) && a.dans(i, g);
      if (!titre) d.push_back("tableau sans nom");
    }
    // Nothing said twice: the names a reader says on its way to a control (the window, its
    // panels and cards, a group, a table, the control) are all different.
    if ((n.etats & etat_accessible::Focalisable) && !nom.empty()) {
      std::vector<std::string_view> dits{a.nom(n)};
      for (uint32_t p = n.parent; p != AUCUN_NOEUD; p = a[p].parent) {
        const RoleAccessible r = a[p].role;
        const bool dit = r == RoleAccessible::Fenetre || r == RoleAccessible::Panneau || r == RoleAccessible::Groupe ||
                         r == RoleAccessible::GroupeRadio || r == RoleAccessible::Dialogue || r == RoleAccessible::Tableau;
        if (!dit || a.nom(a[p]).empty()) continue;
        if (std::find(dits.begin(), dits.end(), a.nom(a[p])) != dits.end())
          d.push_back("« " + std::string(a.nom(a[p])) + " » dit deux fois jusqu'à « " + nom + " »");
        dits.push_back(a.nom(a[p]));
      }
    }
    // A reader finds a column's header by its place among the header row's cells, and says a
    // row's number counting from it: every table has a header row, with a cell for every column.
    if (n.role == RoleAccessible::Tableau) {
      int entetes = -1;
      for (uint32_t k = 0; k < n.nombre_enfants && entetes < 0; ++k) {
        const NoeudAccessible& r = a[a.enfant(n, k)];
        if (r.role != RoleAccessible::Ligne || r.nombre_enfants == 0 || a[a.enfant(r, 0)].role != RoleAccessible::EnTeteColonne)
          continue;
        entetes = 0;
        for (uint32_t j = 0; j < r.nombre_enfants; ++j)
          entetes += a[a.enfant(r, j)].role == RoleAccessible::EnTeteColonne && a[a.enfant(r, j)].colonne == static_cast<uint32_t>(entetes);
      }
      if (entetes < 0) {
        d.push_back("tableau « " + nom + " » sans ligne d'en-tête");
      } else if (static_cast<uint32_t>(entetes) != n.colonne) {
        d.push_back("tableau « " + nom + " » : " + std::to_string(entetes) + " en-têtes pour " + std::to_string(n.colonne) +
                    " colonnes");
      }
    }
    // Each header cell says its column: readers say it with every cell of that column, and a
    // cell under a header without a caption is told by its place alone ("column 4").
    if (n.role == RoleAccessible::EnTeteColonne && nom.empty() && !texte_dedans(a, n)) {
      const uint32_t t = a.tableau_de(n);
      d.push_back("tableau « " + std::string(t != AUCUN_NOEUD ? a.nom(a[t]) : "") + " » : colonne " +
                  std::to_string(n.colonne + 1) + " sans en-tête");
    }
    if (champ(n.role) && !dans_une_cellule(a, n)) {
      // A text between a field and its neighbours on its line (the controls, or groups of them,
      // before and after it there) belongs to the field: its label, its unit, what explains it.
      const auto sur_la_ligne = [&](const NoeudAccessible& x) {
        return x.parent == n.parent && !dans_une_cellule(a, x) &&
               std::abs(x.y + x.hauteur / 2.f - (n.y + n.hauteur / 2.f)) < n.hauteur / 2.f;
      };
      float gauche = -1e9f, droite = 1e9f;
      for (const NoeudAccessible& c : a.noeuds()) {
        if (&c == &n || !(controle(c.role) || c.role == RoleAccessible::GroupeRadio) || !sur_la_ligne(c)) continue;
        if (c.x + c.largeur <= n.x) gauche = std::max(gauche, c.x + c.largeur);
        if (c.x >= n.x + n.largeur) droite = std::min(droite, c.x);
      }
      for (const NoeudAccessible& t : a.noeuds()) {
        if (t.role != RoleAccessible::Texte || !sur_la_ligne(t) || t.x < gauche || t.x + t.largeur > droite) continue;
        d.push_back(std::string(role(n.role)) + " « " + nom + " » : texte « " + std::string(a.nom(t)) +
                    " » à part sur sa ligne");
      }
    }
  }
  return d;
}

// A scene drawn as the smoke test draws it (in a window tall enough for the whole page) with a
// reader listening, `changer` applied to it first; `lire` gets the tree of its last frame.
void avec_lecteur(const Scene& scene, const std::function<void(Appli&)>& changer,
                  const std::function<void(const ArbreAccessible&)>& lire) {
  activer_accessibilite(true);
  {
    Banc banc(false, ImVec2(1320.f, 3200.f));
    Scene s = scene;
    if (changer) {
      s.preparer = [&](Appli& appli) {
        scene.preparer(appli);
        changer(appli);
      };
    }
    dessiner_scene(banc, s, JOUR, [&](Appli& appli, HoteBanc& hote) {
      banc.trame_appli(appli, hote);
      lire(arbre_publie());
    });
  }
  activer_accessibilite(false);
}

TEST(NomsLecteur, ChaqueEcranNommeSesControles) {
  for (const Scene& s : scenes()) {
    avec_lecteur(s, {}, [&](const ArbreAccessible& a) {
      for (const std::string& d : defauts(a)) ADD_FAILURE() << "scène « " << s.nom << " » : " << d;
    });
  }
  // The pathway's count of sessions, shown once its box is ticked.
  avec_lecteur(*scene_nommee("parametres"), [](Appli& appli) { appli.dossier.reglages.seances_parcours = 24u; },
               [](const ArbreAccessible& a) {
                 for (const std::string& d : defauts(a)) ADD_FAILURE() << "Parcours en séances : " << d;
               });
}

// What a reader says of a panel as the focus enters it (a card, a screen, a group of radio
// buttons): its name, then every text under it that is related to nothing (outside its tables).
// It must be its name alone (with its summary, given with its name): no text may be left
// unrelated under a named panel.
std::vector<std::string> dit_avec_le_panneau(const ArbreAccessible& a) {
  std::vector<std::string> d;
  for (const NoeudAccessible& t : a.noeuds()) {
    if (t.role != RoleAccessible::Texte || !(t.etats & etat_accessible::Visible) || a.nom(t).empty()) continue;
    if (!relations_accessibles(a, t).empty()) continue;
    for (uint32_t p = t.parent; p != AUCUN_NOEUD; p = a[p].parent) {
      const RoleAccessible r = a[p].role;
      if (r == RoleAccessible::Tableau || r == RoleAccessible::Dialogue || r == RoleAccessible::BarreMessage) break;
      if ((r == RoleAccessible::Groupe || r == RoleAccessible::Panneau || r == RoleAccessible::GroupeRadio) &&
          !a.nom(a[p]).empty() && a.nom(a[p]).find(a.nom(t)) == std::string_view::npos) {
        d.push_back("« " + std::string(a.nom(a[p])) + " » dit avec « " + std::string(a.nom(t)) + " »");
        break;
      }
    }
  }
  return d;
}

TEST(NomsLecteur, UnPanneauSeDitParSonNomSeul) {
  for (const Scene& s : scenes()) {
    avec_lecteur(s, {}, [&](const ArbreAccessible& a) {
      for (const std::string& d : dit_avec_le_panneau(a)) ADD_FAILURE() << "scène « " << s.nom << " » : " << d;
    });
  }
  // The question of a group of radio buttons labels the group, both ways.
  avec_lecteur(*scene_nommee("fiche"), {}, [](const ArbreAccessible& a) {
    const NoeudAccessible* groupe = nullptr;
    for (const NoeudAccessible& n : a.noeuds()) {
      if (n.role == RoleAccessible::GroupeRadio && a.nom(n) == "Affection de longue durée (ALD)") groupe = &n;
    }
    ASSERT_NE(groupe, nullptr);
    const std::vector<RelationAccessible> r = relations_accessibles(a, *groupe);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].genre, GenreRelation::EtiqueteePar);
    const std::vector<RelationAccessible> q = relations_accessibles(a, a[r[0].cibles.at(0)]);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].genre, GenreRelation::EtiquettePour);
    EXPECT_EQ(&a[q[0].cibles.at(0)], groupe);
  });
}

const NoeudAccessible* trouver(const ArbreAccessible& a, RoleAccessible r, std::string_view nom, int rang = 0) {
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.role == r && a.nom(n) == nom && rang-- == 0) return &n;
  }
  return nullptr;
}

bool texte_a_part(const ArbreAccessible& a, std::string_view texte) {
  return std::any_of(a.noeuds().begin(), a.noeuds().end(),
                     [&](const NoeudAccessible& n) { return n.role == RoleAccessible::Texte && a.nom(n) == texte; });
}

// What readers hear of the controls that went without what they act on, without their unit or
// beside a loose text: name and description, and the texts no longer read apart.
TEST(NomsLecteur, NomsEtDescriptionsDesEcrans) {
  struct Attendu {
    RoleAccessible role;
    std::string_view nom;
    int rang;
    std::string_view description;
  };
  struct Cas {
    const char* scene;
    std::function<void(Appli&)> changer;
    std::vector<Attendu> controles;
    std::vector<std::string_view> plus_a_part;  // texts that belong to a control
  };
  using R = RoleAccessible;
  const Cas cas[] = {
      // A programme's two buttons, card after card, heard with the programme.
      {"seances",
       {},
       {{R::Bouton, "Faire l'émargement", 0, "Marche nordique"},
        {R::Bouton, "Inscriptions et séances", 0, "Marche nordique"},
        {R::Bouton, "Faire l'émargement", 1, "Renforcement doux"},
        {R::Bouton, "Ouvrir", 0, "Gym douce (ancien créneau)"}},
       {}},
      // Enrolments and recorded sessions: the row's person and period, the session's date.
      {"programme",
       {},
       {{R::Bouton, "Terminer", 0, "Bernard Dubois, depuis le 23/04/2026"},
        {R::Bouton, "Retirer", 0, "Bernard Dubois, depuis le 23/04/2026 \u2014 Retirer cette ligne"},
        {R::Bouton, "Corriger", 0, "Séance du 29/09/2026"},
        {R::Bouton, "Supprimer", 0, "Séance du 29/09/2026"},
        {R::ChampTexte, "Début de l'inscription", 0, ""},
        {R::ChampTexte, "Lignes vides", 0, "pour les personnes qui arrivent en cours de route"}},
       {"à partir du", "pour les personnes qui arrivent en cours de route"}},
      // The pathway's numbers with their units, the count of sessions named, the three boxes
      // of one question in a panel of its name.
      {"parametres",
       [](Appli& appli) { appli.dossier.reglages.seances_parcours = 24u; },
       {{R::ChampTexte, "Bilan initial dans les \u2026 jours suivant l'accueil", 0, ""},
        {R::ChampTexte, "Durée du parcours \u2026 semaines", 0, ""},
        {R::CaseACocher, "Nombre de séances", 0, ""},
        {R::ChampTexte, "Nombre de séances", 0, "séances : le bilan final est dû dès qu'elles sont suivies"},
        {R::Groupe, "Relances après la sortie", 0, ""},
        {R::CaseACocher, "Financeurs", 0, "Échéances des financeurs, subventions et comptes rendus de subvention"},
        {R::ListeDeroulante, "Verrouillage après", 0,
         "sans activité : le code de la structure est redemandé (réglage du dossier, sur tous les postes)."}},
       {"jours suivant l'accueil", "semaines", "Relances après la sortie"}},
      // A form's explanations: the birth's accepted forms, a measure's help and its unit.
      {"fiche",
       {},
       {{R::ChampTexte, "Naissance", 0, "jj/mm/aaaa ou année"},
        {R::ChampTexte, "Date d'accueil", 0, ""},
        {R::ListeDeroulante, "À 3 mois", 0, "échéance le 27/09/2026 \u2014 À faire"}},
       {"jj/mm/aaaa ou année", "Date d'accueil", "À 3 mois", "échéance le 27/09/2026"}},
      {"bilans-formulaire",
       {},
       {{R::ChampTexte, "Poids (kg)", 0, "Poids en kilogrammes."},
        {R::ChampTexte, "Score Ricci-Gagnon \u2026 points", 0,
         "Score au questionnaire d'activité physique de Ricci et Gagnon."},
        {R::ChampTexte, "Tour de taille (cm)", 0, "Nombre attendu \u2014 Périmètre abdominal en centimètres."},
        {R::Lien, "Modifier", 0, "Bilan initial du 12/01/2026"}},
       {"Poids (kg)", "kg", "points", "Nombre attendu", "Type"}},
      // The persons' filters, a group of radio buttons, the chosen one described by the count it
      // shows.
      {"beneficiaires",
       {},
       {{R::BoutonRadio, "En parcours", 0, ""}, {R::BoutonRadio, "Tous", 0, "18 personne(s)"}},
       {}},
      // A field's label over it, under the field's own name.
      {"rapport", {}, {{R::ChampTexte, "Faits marquants de 2026 (un par ligne)", 0, ""}},
       {"Faits marquants de 2026 (un par ligne)"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.scene);
    avec_lecteur(*scene_nommee(c.scene), c.changer, [&](const ArbreAccessible& a) {
      for (const Attendu& x : c.controles) {
        const NoeudAccessible* n = trouver(a, x.role, x.nom, x.rang);
        ASSERT_NE(n, nullptr) << "« " << x.nom << " »";
        EXPECT_EQ(a.description(*n), x.description) << "« " << x.nom << " »";
      }
      for (const std::string_view t : c.plus_a_part) EXPECT_FALSE(texte_a_part(a, t)) << "« " << t << " »";
    });
  }
}

// A programme's card is a panel named by the programme, holding its buttons: readers say its
// name once, as the focus enters it, with its own lines (its schedule, its figures, its last
// session); a prescriber's page is named by the prescriber, said with the prescriber's figures.
TEST(NomsLecteur, PanneauxNommesAvecLeursLignes) {
  avec_lecteur(*scene_nommee("seances"), {}, [](const ArbreAccessible& a) {
    for (int rang = 0; rang < 4; ++rang) {
      const NoeudAccessible* bouton = trouver(a, RoleAccessible::Bouton, "Faire l'émargement", rang);
      ASSERT_NE(bouton, nullptr);
      const NoeudAccessible& carte = a[bouton->parent];
      EXPECT_EQ(carte.role, RoleAccessible::Groupe);
      EXPECT_EQ(a.nom(carte), a.description(*bouton));
      const std::string resume(a.description(carte));
      EXPECT_EQ(std::count(resume.begin(), resume.end(), '\n'), 2) << resume;
      EXPECT_NE(resume.find(" inscrit"), std::string::npos) << resume;
      EXPECT_NE(resume.find("d'assiduité\n"), std::string::npos) << resume;
      // Said with its name (Orca says no description of a panel it enters).
      EXPECT_EQ(nom_atk(a, carte).find(std::string(a.nom(carte)) + ". "), 0u) << nom_atk(a, carte);
      EXPECT_NE(nom_atk(a, carte).find(" inscrit"), std::string::npos) << nom_atk(a, carte);
    }
  });
  // A deadline of Financeurs, said with its date and its state.
  avec_lecteur(*scene_nommee("financeurs"), {}, [](const ArbreAccessible& a) {
    int vues = 0;
    for (const NoeudAccessible& n : a.noeuds()) {
      if (n.role != RoleAccessible::Bouton || a.nom(n) != "C'est fait") continue;
      const NoeudAccessible& echeance = a[n.parent];
      ASSERT_EQ(echeance.role, RoleAccessible::Groupe);
      const std::string resume(a.description(echeance));
      EXPECT_EQ(std::count(resume.begin(), resume.end(), '\n'), 1) << resume;
      EXPECT_EQ(resume.find(a.nom(echeance)), std::string::npos) << resume;
      ++vues;
    }
    EXPECT_GT(vues, 0);
  });
  avec_lecteur(*scene_nommee("prescripteur"), {}, [](const ArbreAccessible& a) {
    const NoeudAccessible* lien = trouver(a, RoleAccessible::Lien, "\u2039 Tous les prescripteurs");
    ASSERT_NE(lien, nullptr);
    const NoeudAccessible& page = a[lien->parent];
    EXPECT_EQ(page.role, RoleAccessible::Panneau);
    EXPECT_EQ(a.nom(page), "Dr Anne Vasseur");
    EXPECT_NE(a.description(page).find(" adressée(s), dont "), std::string_view::npos) << a.description(page);
    EXPECT_EQ(nom_atk(a, page).find("Dr Anne Vasseur. "), 0u) << nom_atk(a, page);
  });
}

// The report's tables: each named by the heading over it.
TEST(NomsLecteur, TableauxDuRapportNommesParLeurTitre) {
  avec_lecteur(*scene_nommee("rapport"), {}, [](const ArbreAccessible& a) {
    std::vector<std::string> noms;
    for (const NoeudAccessible& n : a.noeuds()) {
      if (n.role == RoleAccessible::Tableau) noms.emplace_back(a.nom(n));
    }
    ASSERT_GE(noms.size(), 4u);
    for (const char* titre : {"Bilans réalisés", "Orientations", "Sexe", "Origine de l'accueil",
                              "5. Résultats des bilans", "6. Maintien de l'activité après le parcours"}) {
      EXPECT_NE(std::find(noms.begin(), noms.end(), titre), noms.end()) << titre;
    }
  });
}

// ---- The kit's rules, on a field and its texts --------------------------------------------------

// A frame of widgets with a reader listening; the tree it gives.
const ArbreAccessible& dessiner(Banc& banc, const std::function<void()>& dessin) {
  banc.trame([&] {
    debut_trame_accessible();
    dessiner_dans_fenetre("##essai", dessin);
    fin_trame_accessible();
  });
  return arbre_publie();
}

TEST(NomsLecteur, TextesRattachesAuChampPrecedent) {
  activer_accessibilite(true);
  {
    Banc banc;
    std::string a, b, c, d;
    const auto champ_avec = [](const char* id, std::string& texte, const char* libelle_avant, std::string_view apres,
                               std::optional<SuiteDuControle> suite) {
      libelle_simple(libelle_avant);
      ImGui::SameLine();
      champ_saisie(id, texte);
      ImGui::SameLine();
      if (suite) rattacher_texte_suivant(*suite);
      texte_simple(apres);
    };
    const ArbreAccessible& arbre = dessiner(banc, [&] {
      // A unit the name does not say, one it says (its letters begin words of it), one said
      // otherwise by its abbreviation, an explanation, and a text left apart.
      champ_avec("##a", a, "Durée du parcours", "semaines", SuiteDuControle::Nom);
      champ_avec("##b", b, "Poids (kg)", "kg", SuiteDuControle::Nom);
      champ_avec("##c", c, "Activité physique (min/semaine)", "min/sem.", SuiteDuControle::Nom);
      champ_avec("##d", d, "Naissance", "  jj/mm/aaaa ou année", SuiteDuControle::Description);
      texte_simple("Une note");
      ImGui::SameLine();
      rattacher_texte_suivant(SuiteDuControle::Nom);  // the next record is a field: nothing to attach
      champ_saisie("##e", a);
      texte_simple("Apart");
    });
    const auto nom_et_description = [&](std::string_view nom) -> std::optional<std::string> {
      const NoeudAccessible* n = trouver(arbre, RoleAccessible::ChampTexte, nom);
      if (n == nullptr) return std::nullopt;
      return std::string(arbre.description(*n));
    };
    EXPECT_EQ(nom_et_description("Durée du parcours \u2026 semaines"), "");
    EXPECT_EQ(nom_et_description("Poids (kg)"), "");
    EXPECT_EQ(nom_et_description("Activité physique (min/semaine)"), "");
    EXPECT_EQ(nom_et_description("Naissance"), "jj/mm/aaaa ou année");
    EXPECT_EQ(nom_et_description("Une note"), "");
    for (const char* t : {"semaines", "kg", "min/sem.", "  jj/mm/aaaa ou année", "Durée du parcours"})
      EXPECT_FALSE(texte_a_part(arbre, t)) << t;
    EXPECT_TRUE(texte_a_part(arbre, "Apart"));
  }
  activer_accessibilite(false);
}

TEST(NomsLecteur, ActionsPortantSurEtTableauNommeParSonTitre) {
  activer_accessibilite(true);
  {
    Banc banc;
    const ArbreAccessible& arbre = dessiner(banc, [&] {
      for (const char* personne : {"Zoé Martin", "Léo Dubois"}) {
        ImGui::PushID(personne);
        ActionsPortantSur ligne(personne);
        lien_saisi(1, personne, nullptr, 0, "Ouvrir la fiche");
        bouton_secondaire("Terminer");
        bouton_retirer_ligne();
        ImGui::PopID();
      }
      bouton_secondaire("Ajouter");  // outside: as it is
      titre_section("Inscriptions");
      texte_simple("Une phrase entre le titre et le tableau.");
      if (debut_tableau("t", 2)) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        texte_simple("x");
        fin_tableau();
      }
    });
    EXPECT_EQ(arbre.description(*trouver(arbre, RoleAccessible::Bouton, "Terminer", 1)), "Léo Dubois");
    EXPECT_EQ(arbre.description(*trouver(arbre, RoleAccessible::Bouton, "Retirer", 0)),
              "Zoé Martin \u2014 Retirer cette ligne");
    // A link named by the record keeps its own description.
    EXPECT_EQ(arbre.description(*trouver(arbre, RoleAccessible::Lien, "Zoé Martin")), "Ouvrir la fiche");
    EXPECT_EQ(arbre.description(*trouver(arbre, RoleAccessible::Bouton, "Ajouter")), "");
    EXPECT_NE(trouver(arbre, RoleAccessible::Tableau, "Inscriptions"), nullptr);
  }
  activer_accessibilite(false);
}

}  // namespace test_noms_lecteur
