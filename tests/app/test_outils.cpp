#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/infobulles.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_outils {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// One date field between two buttons, typed in as a user types: the field's own rule at work.
class ChampDate : public ::testing::Test {
 protected:
  Banc banc;
  std::optional<Date> date;
  PriseDate prise = PriseDate::EnTapant;
  bool change = false;  // the field said the date changed, since the last `changement()`

  void trame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      banc.trame([&] {
        dessiner_dans_fenetre("##w", [&] {
          bouton("Avant");
          change = champ_date("date", date, "Date", prise).change || change;
          bouton("Après");
        });
      });
    }
  }
  static ImGuiID champ() { return Banc::id({"##w", "date", "champ-date", "##date"}); }
  std::string texte() const { return texte_du_champ(champ()).value_or("(non dessiné)"); }
  bool changement() { return std::exchange(change, false); }
  // The field focused (its text selected whole), `t` typed over it, the field kept.
  void taper(std::string_view t) {
    if (banc.id_actif() != champ()) {
      banc.activer(champ());
      trame(2);
    }
    banc.appuyer(GLFW_KEY_A, /*ctrl=*/true);
    trame(2);
    if (t.empty()) {
      banc.appuyer(GLFW_KEY_DELETE);
    } else {
      banc.frapper(t);
    }
    trame(2);
  }
  void touche(int t) {
    banc.appuyer(t);
    trame(2);
  }
};

TEST_F(ChampDate, FormesSaisies) {
  struct Cas {
    const char* saisie;
    std::optional<Date> attendue;  // none: the date stays as it was
  };
  const Date avant = d(2020, 1, 1);
  const Cas cas[] = {
      {"5/3/2024", d(2024, 3, 5)},
      {"2024-03-05", d(2024, 3, 5)},
      {"  05/03/2024  ", d(2024, 3, 5)},
      {"01/02/24", d(24, 2, 1)},
      {"01/02/20245", std::nullopt},
      {"31/02/2024", std::nullopt},
      {"29/02/2024", d(2024, 2, 29)},
      {"12/0", std::nullopt},
  };
  for (const Cas& c : cas) {
    date = avant;
    trame(2);
    (void)changement();
    taper(c.saisie);
    EXPECT_EQ(date, c.attendue.value_or(avant)) << c.saisie;
    EXPECT_EQ(changement(), c.attendue.has_value()) << c.saisie;
    // A readable text is never reformatted while the user is on it.
    EXPECT_EQ(texte(), c.saisie) << c.saisie;
    EXPECT_EQ(texte_date_invalide(c.saisie), !c.attendue.has_value()) << c.saisie;
    // An unreadable text is a typing under way the dossier does not hold; a readable one is not.
    EXPECT_EQ(saisie_du_champ(champ()) != nullptr, !c.attendue.has_value()) << c.saisie;
    touche(GLFW_KEY_TAB);
  }
}

TEST_F(ChampDate, TexteInvalideRestaureEnQuittant) {
  date = d(2024, 3, 5);
  trame(2);
  EXPECT_EQ(texte(), "05/03/2024");
  (void)prendre_saisies_rejetees();
  taper("31/02/2024");
  EXPECT_EQ(texte(), "31/02/2024");
  EXPECT_TRUE(prendre_saisies_rejetees().empty());  // still being typed
  touche(GLFW_KEY_TAB);
  EXPECT_EQ(texte(), "05/03/2024");
  EXPECT_EQ(date, d(2024, 3, 5));
  const std::vector<SaisieRejetee> notes = prendre_saisies_rejetees();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(message_saisies_rejetees(notes), "Date : « 31/02/2024 » n'a pas été pris en compte (cette date n'existe pas).");
  EXPECT_EQ(saisie_du_champ(champ()), nullptr);

  // Leaving a field whose text reads keeps the text as typed.
  taper("2024-03-06");
  EXPECT_EQ(date, d(2024, 3, 6));
  touche(GLFW_KEY_TAB);
  EXPECT_EQ(texte(), "2024-03-06");
  EXPECT_TRUE(prendre_saisies_rejetees().empty());
}

TEST_F(ChampDate, EffacerEtChangementsVenusDAilleurs) {
  date = d(2024, 3, 5);
  trame(2);
  taper("  ");
  EXPECT_EQ(date, std::nullopt);
  EXPECT_TRUE(changement());
  // Clearing an empty field changes nothing; typing the same date changes nothing.
  taper("");
  EXPECT_FALSE(changement());
  taper("5/3/2024");
  EXPECT_TRUE(changement());
  taper("05/03/2024");
  EXPECT_FALSE(changement());

  // The caller sets the date (a "today" button): half-typed text gives way at the next frame, in
  // the toolkit's own copy of the text being edited too, the field keeping the keyboard.
  taper("07/0");
  date = d(2026, 1, 2);
  trame(2);
  EXPECT_EQ(texte(), "02/01/2026");
  EXPECT_TRUE(banc.affiche("02/01/2026")) << banc.texte();
  EXPECT_FALSE(banc.affiche("07/0")) << banc.texte();
  EXPECT_EQ(saisie_du_champ(champ()), nullptr);
  EXPECT_EQ(banc.id_actif(), champ());
  date.reset();
  trame(2);
  EXPECT_EQ(texte(), "");
  EXPECT_EQ(banc.id_actif(), champ());
  banc.frapper("8/9/2025");
  trame(2);
  EXPECT_EQ(date, d(2025, 9, 8));
}

// A date taken once typed whole (key by key: `ChampDateDessine.PriseEnFinDeSaisie`): the typing's
// end (Return here) reads the text as a date typed is read.
TEST_F(ChampDate, PriseEnFinDeSaisie) {
  prise = PriseDate::FinDeSaisie;
  const Date avant = d(2026, 3, 5);
  struct Cas {
    const char* texte;
    std::optional<Date> attendue;
    bool change;
    bool rejete;
    const char* reste;  // the text left in the field
  };
  const Cas cas[] = {
      {"10/12/2026", d(2026, 12, 10), true, false, "10/12/2026"},
      {"2026-12-10", d(2026, 12, 10), true, false, "2026-12-10"},
      {"05/03/2026", avant, false, false, "05/03/2026"},  // the same date: no change
      {"31/02/2026", avant, false, true, "05/03/2026"},   // unreadable: back to the date, refused
      {"10/12/", avant, false, true, "05/03/2026"},
      {"   ", std::nullopt, true, false, "   "},           // erased: the date cleared
  };
  for (const Cas& c : cas) {
    date = avant;
    trame(2);
    (void)changement();
    (void)prendre_saisies_rejetees();
    taper(c.texte);
    EXPECT_EQ(date, avant) << c.texte;  // nothing taken on the way
    touche(GLFW_KEY_ENTER);
    EXPECT_EQ(date, c.attendue) << c.texte;
    EXPECT_EQ(changement(), c.change) << c.texte;
    EXPECT_EQ(!prendre_saisies_rejetees().empty(), c.rejete) << c.texte;
    EXPECT_EQ(texte(), c.reste) << c.texte;
  }
}

// Where a hover text shown on the keyboard's focus goes, 120 × 30, among what is drawn around its
// control (a button at 100–160 × 100–130, or a field), 8 points away from it.
TEST(PlaceInfobulle, LaPremierePlaceQuiNeCouvreRien) {
  const ImRect ecran(0.f, 0.f, 1000.f, 600.f);
  const ImRect bouton(100.f, 100.f, 160.f, 130.f);
  const ImVec2 taille(120.f, 30.f);
  const ImVec2 ecart(8.f, 8.f);
  const auto texte = [](float x0, float y0, float x1, float y1, bool meme_panneau = true) {
    return Occupe{ImRect(x0, y0, x1, y1), false, meme_panneau};
  };
  const Occupe ligne_suivante = texte(100.f, 140.f, 600.f, 160.f);  // a date and a title under it
  struct Cas {
    const char* nom;
    ImRect controle;
    bool champ;
    std::vector<Occupe> occupe;
    ImVec2 attendu;
    bool libre;
  };
  const std::vector<Cas> cas = {
      {"rien autour : sous le bouton", bouton, false, {}, ImVec2(100.f, 138.f), true},
      {"un champ : à sa droite", ImRect(100.f, 100.f, 220.f, 128.f), true, {}, ImVec2(228.f, 99.f), true},
      {"une ligne dessous : à droite, à mi-hauteur", bouton, false, {ligne_suivante}, ImVec2(168.f, 100.f), true},
      // "‹ 2026 ›" over the year's first deadline: past the last of its line.
      {"la ligne pleine à droite : après ce qu'elle porte", bouton, false,
       {ligne_suivante, texte(168.f, 105.f, 200.f, 125.f), Occupe{ImRect(208.f, 100.f, 238.f, 130.f), true, true}},
       ImVec2(246.f, 100.f), true},
      // Nothing free but over another panel (a page scrolled up under the top bar).
      {"tout pris dans son panneau : sur un autre", ImRect(100.f, 10.f, 160.f, 40.f), false,
       {texte(0.f, 0.f, 92.f, 50.f), texte(168.f, 0.f, 1000.f, 50.f), texte(0.f, 48.f, 1000.f, 90.f, false)},
       ImVec2(100.f, 48.f), false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const PlaceInfobulle p = place_infobulle(c.controle, c.champ, taille, c.occupe, ecran, ecart);
    EXPECT_FLOAT_EQ(p.coin.x, c.attendu.x);
    EXPECT_FLOAT_EQ(p.coin.y, c.attendu.y);
    EXPECT_EQ(p.libre, c.libre);
  }
  // A row of a table between two others, its own line full: it covers a neighbouring row,
  // never what stands on its control's line.
  const std::vector<Occupe> rangees = {texte(0.f, 60.f, 1000.f, 92.f), texte(0.f, 110.f, 92.f, 120.f),
                                       texte(168.f, 110.f, 1000.f, 120.f), texte(0.f, 138.f, 1000.f, 170.f)};
  const PlaceInfobulle p = place_infobulle(bouton, false, taille, rangees, ecran, ecart);
  EXPECT_FALSE(p.libre);
  EXPECT_FALSE(ImRect(p.coin, ImVec2(p.coin.x + taille.x, p.coin.y + taille.y)).Overlaps(ImRect(0.f, 100.f, 1000.f, 130.f)));
}

TEST(ListeLimitee, CoupeApresCinquanteLignes) {
  struct Cas {
    std::size_t n;
    std::size_t lignes;
    const char* derniere;
  };
  const Cas cas[] = {
      {0, 0, nullptr},
      {1, 1, "•  t0"},
      {50, 50, "•  t49"},
      {51, 51, "… et 1 autre(s)."},
      {60, 51, "… et 10 autre(s)."},
  };
  for (const Cas& c : cas) {
    std::vector<std::string> textes;
    for (std::size_t i = 0; i < c.n; ++i) textes.push_back("t" + std::to_string(i));
    const auto lignes = lignes_liste_limitee(textes);
    ASSERT_EQ(lignes.size(), c.lignes) << c.n;
    if (c.derniere) {
      EXPECT_EQ(lignes.back(), c.derniere) << c.n;
    }
    if (!lignes.empty()) {
      EXPECT_EQ(lignes.front(), "•  t0");
    }
  }
}

TEST(AvertirTexteLibre, LignesEtOrdre) {
  const std::string secu = "1 84 12 76 451 089 46";  // a valid key
  struct Cas {
    std::string texte;
    bool secu;
    bool diagnostic;
  };
  const Cas cas[] = {
      {"", false, false},
      {"Marche tous les jours", false, false},
      {"Rappeler " + secu, true, false},
      {"Atteinte de BPCO, " + secu, true, true},
      {"DIAGNOSTIC posé", false, true},
      {"noté N° SS sur la fiche", false, true},
      {"Né le 3 mai", false, true},
      {"patient m. Durand", false, true},
      {"patient m Durand", false, false},
      {"renée le savait", false, true},  // a keyword matches across word boundaries
      {"Sécurité Sociale", false, true},
  };
  for (const Cas& c : cas) {
    std::vector<std::string_view> attendu;
    if (c.secu) attendu.push_back(AVERTISSEMENT_NUMERO_SECU);
    if (c.diagnostic) attendu.push_back(AVERTISSEMENT_DIAGNOSTIC);
    EXPECT_EQ(avertissements_texte_libre(c.texte), attendu) << c.texte;
  }
}

}  // namespace test_outils

namespace test_outils {

TEST(PastilleRelance, Textes) {
  using G = EtatEcheance::Genre;
  const Date aujourdhui = d(2026, 3, 10);
  struct Cas {
    EtatEcheance etat;
    std::optional<Date> date;
    const char* texte;
  };
  const Cas cas[] = {
      {EtatEcheance::faite(d(2026, 2, 1)), d(2026, 2, 15), "Fait le 01/02/2026"},
      {EtatEcheance::de(G::SansObjet), std::nullopt, "Sans objet"},
      {EtatEcheance::de(G::EnRetard), d(2026, 3, 9), "En retard"},
      {EtatEcheance::de(G::Proche), d(2026, 3, 10), "Aujourd'hui"},
      {EtatEcheance::de(G::Proche), d(2026, 3, 11), "Dans 1 jour"},
      {EtatEcheance::de(G::Proche), d(2026, 3, 12), "Dans 2 jours"},
      {EtatEcheance::de(G::Proche), d(2026, 4, 9), "Dans 30 jours"},
      {EtatEcheance::de(G::AVenir), d(2026, 6, 1), "À venir"},
      {EtatEcheance::de(G::AFixer), std::nullopt, "Date à fixer"},
  };
  for (const Cas& c : cas) {
    EcheanceAnnee e;
    e.etat = c.etat;
    e.date = c.date;
    EXPECT_EQ(texte_pastille_relance(e, aujourdhui), c.texte);
  }
}

}  // namespace test_outils

// ---- Widgets, through headless frames ---------------------------------------------------


namespace test_outils {

TEST(ChampDateDessine, DeuxEnregistrementsGardentChacunLeurTexte) {
  Banc banc;
  std::optional<Date> premiere = d(2024, 3, 5);
  std::optional<Date> seconde = d(2025, 1, 2);
  std::vector<bool> changes;
  const auto dessiner = [&] {
    dessiner_dans_fenetre("##t", [&] {
      changes.push_back(champ_date("sortie", 1, premiere).change);
      champ_date("sortie", 2, seconde);
    });
  };
  const Chemin fenetre(ImHashStr("##t", 0, 0));
  const auto champ = [&](int n) { return fenetre / "sortie" / n / "champ-date" / "##date"; };

  banc.trame(dessiner);
  EXPECT_TRUE(banc.affiche("05/03/2024"));
  EXPECT_TRUE(banc.affiche("02/01/2025"));
  banc.activer(champ(1));
  banc.trame(dessiner);
  banc.trame(dessiner);
  banc.appuyer(GLFW_KEY_A, /*ctrl=*/true);  // select all, then type over it
  banc.trame(dessiner);
  banc.taper("31/02/2024");
  banc.trame(dessiner);
  banc.trame(dessiner);
  EXPECT_TRUE(banc.affiche("31/02/2024"));
  EXPECT_TRUE(banc.affiche("02/01/2025"));
  EXPECT_EQ(premiere, d(2024, 3, 5));

  // Leaving the field brings the date's text back.
  banc.activer(champ(2));
  banc.trame(dessiner);
  banc.trame(dessiner);
  banc.trame(dessiner);
  EXPECT_FALSE(banc.affiche("31/02/2024"));
  EXPECT_TRUE(banc.affiche("05/03/2024"));

  banc.appuyer(GLFW_KEY_A, true);
  banc.trame(dessiner);
  banc.taper("2025-01-03");
  changes.clear();
  banc.trame(dessiner);
  EXPECT_EQ(changes, std::vector<bool>{false});  // the first field did not change
  EXPECT_EQ(seconde, d(2025, 1, 3));
  EXPECT_EQ(premiere, d(2024, 3, 5));
}

}  // namespace test_outils

namespace test_outils {

// Taken once typed whole, in a window: Return takes the date, once; a typing the field stopped
// being drawn in the middle of (another screen shown meanwhile) is dropped when it shows again,
// never taken.
TEST(ChampDateDessine, PriseEnFinDeSaisie) {
  Banc banc;
  std::optional<Date> date = d(2026, 3, 5);
  std::vector<bool> changes;
  bool montre = true;
  const auto dessiner = [&] {
    dessiner_dans_fenetre("##t", [&] {
      if (montre) changes.push_back(champ_date("seance", date, "Date de la séance", PriseDate::FinDeSaisie).change);
    });
  };
  const ImGuiID champ = Chemin(ImHashStr("##t", 0, 0)) / "seance" / "champ-date" / "##date";
  banc.trame(dessiner);
  banc.activer(champ);
  banc.trame(dessiner);
  banc.trame(dessiner);
  banc.appuyer(GLFW_KEY_A, true);
  banc.trame(dessiner);
  for (const char c : std::string_view("10/12/2026")) {
    banc.frapper(std::string(1, c));
    banc.trame(dessiner);
    banc.trame(dessiner);
    EXPECT_EQ(date, d(2026, 3, 5)) << c;
  }
  EXPECT_TRUE(banc.affiche("10/12/2026"));
  changes.clear();
  banc.appuyer(GLFW_KEY_ENTER);
  banc.trame(dessiner);
  banc.trame(dessiner);
  EXPECT_EQ(date, d(2026, 12, 10));
  EXPECT_EQ(std::count(changes.begin(), changes.end(), true), 1);
  EXPECT_TRUE(banc.affiche("10/12/2026"));

  // Typed, then the field not drawn for a while: the half-typed date is not taken.
  banc.activer(champ);
  banc.trame(dessiner);
  banc.trame(dessiner);
  banc.appuyer(GLFW_KEY_A, true);
  banc.trame(dessiner);
  banc.frapper("1/1/2");
  banc.trame(dessiner);
  banc.trame(dessiner);
  montre = false;
  banc.trame(dessiner);
  banc.trame(dessiner);
  montre = true;
  banc.trame(dessiner);
  banc.trame(dessiner);
  EXPECT_EQ(date, d(2026, 12, 10));
  EXPECT_TRUE(banc.affiche("10/12/2026")) << banc.texte();
}

}  // namespace test_outils

// ---- Typed texts, cut texts and the sideways grid ---------------------------------------

namespace test_outils {

TEST(TexteCoupe, FinitParPointsDeSuspensionSansCouperUnCaractere) {
  Banc banc;
  banc.trame([] {
    ImFont* f = police(StyleTexte::Corps);
    const auto largeur = [f](std::string_view t) { return f->CalcTextSizeA(15.f, FLT_MAX, 0.f, t.data(), t.data() + t.size()).x; };
    const std::string nom = "Anne-Sophie de La Tour d'Auvergne-Lauraguais";
    struct Cas {
      std::string texte;
      float largeur;
      const char* attendu;  // nullptr: cut, checked by its form
    };
    const Cas cas[] = {
        {nom, largeur(nom), nom.c_str()},  // fits exactly: whole
        {"", 10.f, ""},
        {"Zoé##1", 200.f, "Zoé##1"},  // a typed text is a text, "##" included
        {nom, largeur("Anne-Sophie de La…") + 0.5f, "Anne-Sophie de La…"},
        {nom, largeur("Anne-Sophie de …") + 0.5f, "Anne-Sophie de…"},  // no blank before the points
        {"Éléonore", largeur("É…") + 0.5f, "É…"},  // never half of "É"
        {nom, 2.f, "…"},
    };
    for (const Cas& c : cas) {
      const std::string coupe = texte_coupe(c.texte, f, 15.f, c.largeur);
      EXPECT_EQ(coupe, c.attendu) << c.texte << " / " << c.largeur;
    }
  });
}

TEST(TexteSaisi, MontreEntierEtIdentifieParLEnregistrement) {
  Banc banc;
  std::optional<uint32_t> choisi;
  std::optional<uint32_t> clique;
  const auto dessiner = [&] {
    dessiner_dans_fenetre("##t", [&] {
      // Two records whose typed texts are equal: two widgets.
      for (uint32_t id : {3u, 8u}) {
        if (lien_saisi(id, "Zoé##1 Martin", police(StyleTexte::Corps), palette().lien).clique) clique = id;
      }
      ImGui::SetNextItemWidth(220.f);
      if (debut_liste_saisie("##liste", "Zoé##1 Martin")) {
        for (uint32_t id : {3u, 8u}) {
          if (ligne_choix_saisie(id, "Zoé##1 Martin · B-000" + std::to_string(id), choisi == id)) choisi = id;
        }
        ImGui::EndCombo();
      }
    });
  };
  banc.trame(dessiner);
  // Both links and the closed list, each whole.
  ASSERT_TRUE(banc.rectangle_du_texte("Zoé##1 Martin", 2)) << banc.texte();
  const Chemin fenetre(ImHashStr("##t", 0, 0));
  banc.activer(fenetre / "saisi-8");
  banc.trame(dessiner);
  EXPECT_EQ(clique, 8u);

  banc.activer(fenetre / "##liste");
  banc.trame(dessiner);
  banc.trame(dessiner);
  EXPECT_TRUE(banc.affiche("Zoé##1 Martin · B-0003")) << banc.texte();
  banc.activer(Chemin(ImHashStr("##Combo_00", 0, 0)) / "##saisi-8");
  banc.trame(dessiner);
  EXPECT_EQ(choisi, 8u);
}

TEST(TexteSaisi, LienEntierOuQuIlCommence) {
  // A link starting between two pixels (a grid cell sharing the width) keeps its first glyph:
  // the text is drawn from the pixel on the left and must not be cut at the link's edge.
  for (const float decalage : {0.25f, 0.5f, 0.75f}) {
    Banc banc;
    banc.trame([&] {
      dessiner_dans_fenetre("##t", [&] {
        ImGui::SetCursorPosX(20.f + decalage);
        (void)bouton_lien("\u2039 Tous les programmes");
        ImGui::SetCursorPosX(20.f + decalage);
        (void)lien_saisi(4, "\u2039 Marche ## nordique %d", police(Famille::Proportionnelle, 13.f), palette().lien);
      });
    });
    EXPECT_TRUE(banc.affiche("\u2039 Tous les programmes\n\u2039 Marche ## nordique %d")) << decalage << "\n"
                                                                                           << banc.texte();
  }
}

TEST(GrilleDefilante, GardeLesMinimumsEtDefileDeCote) {
  // Three columns whose minimums add up to more than the window: the grid scrolls sideways,
  // each column keeps its minimum, and the text after it follows the last row directly.
  Banc banc(false, ImVec2(500.f, 400.f));
  const ColonneGrille colonnes[] = {{"Nom", 2.f, 250.f}, {"Accueil", 1.f, 120.f}, {"Statut", 1.f, 120.f}};
  std::vector<float> largeurs;
  float bas_grille = 0.f;
  const auto dessiner = [&] {
    dessiner_dans_fenetre("##t", [&] {
      largeurs.clear();
      {
        GrilleDefilante grille("zone", "grille", colonnes, 3, ImGui::GetFrameHeight());
        if (grille) {
          grille.entete();
          for (int i = 0; i < 3; ++i) {
            grille.ligne();
            for (int c = 0; c < 3; ++c) {
              ImGui::TableNextColumn();
              largeurs.push_back(ImGui::GetContentRegionAvail().x);
              ImGui::AlignTextToFramePadding();
              texte_une_ligne("ligne " + std::to_string(i), palette().encre);
            }
          }
        }
      }
      bas_grille = ImGui::GetItemRectMax().y;
      ImGui::TextUnformatted("après la grille");
    });
  };
  banc.trame(dessiner);
  banc.trame(dessiner);
  ASSERT_EQ(largeurs.size(), 9u);
  for (std::size_t i = 0; i < largeurs.size(); ++i) {
    EXPECT_GE(largeurs[i] + 0.5f, colonnes[i % 3].minimum) << i;
  }
  EXPECT_GT(GrilleDefilante::largeur_minimale(colonnes), 460.f);  // wider than the window
  EXPECT_TRUE(banc.affiche("ligne 2"));
  const auto apres = banc.rectangle_du_texte("après la grille");
  ASSERT_TRUE(apres);
  // Header and three rows, then the scrollbar: nothing hidden, no blank band.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float attendu = (12.5f + 2 * style.CellPadding.y) + 3 * (30.f + 2 * style.CellPadding.y) + style.ScrollbarSize;
  const auto entete = banc.rectangle_du_texte("Nom");
  ASSERT_TRUE(entete);
  EXPECT_NEAR(bas_grille - (entete->Min.y - style.CellPadding.y), attendu, 2.f);
}

TEST(GrilleDefilante, DefileDeCoteSeulementQuandLesMinimumsNeTiennentPas) {
  // A narrow column of a small weight (a row's buttons) gets its minimum, the others share the
  // rest: the grid scrolls sideways only when the minimums themselves are wider than the space.
  struct Cas {
    float fenetre;
    bool defile;
  };
  const ColonneGrille colonnes[] = {{"Programme", 3.f, 120.f}, {"Période", 2.f, 150.f}, {"", 1.f, 200.f}};
  for (const Cas c : {Cas{560.f, false}, Cas{900.f, false}, Cas{480.f, true}}) {
    Banc banc(false, ImVec2(c.fenetre, 400.f));
    std::vector<float> largeurs;
    const auto dessiner = [&] {
      dessiner_dans_fenetre("##t", [&] {
        largeurs.clear();
        GrilleDefilante grille("zone", "grille", colonnes, 2, ImGui::GetFrameHeight());
        if (!grille) return;
        grille.entete();
        for (int i = 0; i < 2; ++i) {
          grille.ligne();
          for (int k = 0; k < 3; ++k) {
            ImGui::TableNextColumn();
            largeurs.push_back(ImGui::GetContentRegionAvail().x);
            ImGui::TextUnformatted("x");
          }
        }
      });
    };
    banc.trame(dessiner);
    banc.trame(dessiner);
    ASSERT_EQ(largeurs.size(), 6u);
    for (std::size_t i = 0; i < largeurs.size(); ++i) EXPECT_GE(largeurs[i] + 0.5f, colonnes[i % 3].minimum) << c.fenetre;
    const ImGuiWindow* zone = ImGui::FindWindowByName(Banc::nom_enfant("##t", "zone").c_str());
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->ScrollbarX, c.defile) << c.fenetre;
    // With room to spare, the first column, of the largest weight, is the widest.
    if (c.fenetre >= 900.f) {
      EXPECT_GT(largeurs[0], largeurs[1]);
    }
  }
}

// A text that does not read warns under the field while it is typed and is told in the message
// bar once the field is left, the date kept: by the form expected, or, for a text of that form
// whose day does not exist, by saying so.
TEST(ChampDateDessine, UnTexteIlliblePrevientPuisEstSignaleEnPartant) {
  const struct {
    const char* tape;
    const char* sous_le_champ;
    const char* raison;
  } cas[] = {
      {"31/02/2026", "Cette date n'existe pas", "cette date n'existe pas"},
      {"29/02/2025", "Cette date n'existe pas", "cette date n'existe pas"},
      {"31/02", "Forme attendue : jj/mm/aaaa", "forme attendue : jj/mm/aaaa"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.tape);
    Banc banc;
    std::optional<Date> date = d(2026, 1, 5);
    std::optional<Date> autre;
    const auto dessiner = [&] {
      dessiner_dans_fenetre("##t", [&] {
        champ_date("accueil", 5, date, "Date d'accueil");
        champ_date("autre", autre);
      });
    };
    const Chemin fenetre(ImHashStr("##t", 0, 0));
    (void)prendre_saisies_rejetees();
    banc.trame(dessiner);
    EXPECT_FALSE(banc.affiche(c.sous_le_champ));
    banc.activer(fenetre / "accueil" / 5 / "champ-date" / "##date");
    banc.trame(dessiner);
    banc.trame(dessiner);
    banc.appuyer(GLFW_KEY_A, true);
    banc.trame(dessiner);
    banc.taper(c.tape);
    banc.trame(dessiner);
    banc.trame(dessiner);
    EXPECT_TRUE(banc.affiche(c.sous_le_champ)) << banc.texte();
    EXPECT_TRUE(prendre_saisies_rejetees().empty());  // still being typed

    banc.activer(fenetre / "autre" / "champ-date" / "##date");
    banc.trame(dessiner);
    banc.trame(dessiner);
    const std::vector<SaisieRejetee> notes = prendre_saisies_rejetees();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].champ, "Date d'accueil");
    EXPECT_EQ(notes[0].texte, c.tape);
    EXPECT_EQ(message_saisies_rejetees(notes),
              "Date d'accueil : « " + std::string(c.tape) + " » n'a pas été pris en compte (" + c.raison + ").");
    banc.trame(dessiner);
    EXPECT_FALSE(banc.affiche(c.sous_le_champ));
    EXPECT_TRUE(banc.affiche("05/01/2026"));
    EXPECT_EQ(date, d(2026, 1, 5));
  }
}

}  // namespace test_outils
