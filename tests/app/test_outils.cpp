#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/outils.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// One date field driven frame by frame through the same rules the widget runs.
struct ChampSimule {
  std::optional<SaisieDate> memoire;
  std::optional<Date> date;

  std::string texte_montre() const { return texte_champ_date(memoire ? &*memoire : nullptr, date); }

  // `saisie`: the text the user leaves in the field this frame (none: untouched).
  bool image(std::optional<std::string> saisie = std::nullopt, bool quitte = false) {
    std::string texte = texte_montre();
    const bool invalide = texte_date_invalide(texte);
    const bool modifie = saisie && *saisie != texte;
    if (modifie) texte = *saisie;
    const bool change = apres_edition_champ_date(texte, invalide, modifie, quitte, date);
    memoire = SaisieDate{texte, date};
    return change;
  }
};

TEST(ChampDate, FormesSaisies) {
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
    ChampSimule champ{.memoire = std::nullopt, .date = avant};
    const bool change = champ.image(std::string(c.saisie));
    EXPECT_EQ(champ.date, c.attendue.value_or(avant)) << c.saisie;
    EXPECT_EQ(change, c.attendue.has_value()) << c.saisie;
    // A readable text is never reformatted while the user is on it.
    EXPECT_EQ(champ.texte_montre(), c.saisie) << c.saisie;
    EXPECT_EQ(texte_date_invalide(c.saisie), !c.attendue.has_value()) << c.saisie;
  }
}

TEST(ChampDate, TexteInvalideRestaureEnQuittant) {
  ChampSimule champ{.memoire = std::nullopt, .date = d(2024, 3, 5)};
  EXPECT_EQ(champ.texte_montre(), "05/03/2024");
  EXPECT_FALSE(champ.image(std::string("31/02/2024")));
  EXPECT_EQ(champ.texte_montre(), "31/02/2024");
  EXPECT_FALSE(champ.image(std::nullopt, /*quitte=*/true));
  EXPECT_EQ(champ.texte_montre(), "05/03/2024");
  EXPECT_EQ(champ.date, d(2024, 3, 5));

  // Leaving a field whose text reads keeps the text as typed.
  EXPECT_TRUE(champ.image(std::string("2024-03-06")));
  champ.image(std::nullopt, true);
  EXPECT_EQ(champ.texte_montre(), "2024-03-06");
}

TEST(ChampDate, EffacerEtChangementsVenusDAilleurs) {
  ChampSimule champ{.memoire = std::nullopt, .date = d(2024, 3, 5)};
  EXPECT_TRUE(champ.image(std::string("  ")));
  EXPECT_EQ(champ.date, std::nullopt);
  // Clearing an empty field changes nothing; typing the same date changes nothing.
  EXPECT_FALSE(champ.image(std::string("")));
  EXPECT_TRUE(champ.image(std::string("5/3/2024")));
  EXPECT_FALSE(champ.image(std::string("05/03/2024")));

  // The caller sets the date (a "today" button): half-typed text gives way at the next frame.
  champ.image(std::string("07/0"));
  champ.date = d(2026, 1, 2);
  EXPECT_EQ(champ.texte_montre(), "02/01/2026");
  champ.date.reset();
  EXPECT_EQ(champ.texte_montre(), "");
  // A field that never remembered anything shows its date.
  EXPECT_EQ(texte_champ_date(nullptr, d(2026, 12, 31)), "31/12/2026");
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

TEST(EncoderUrl, OctetsGardesEtEchappes) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"é", "%C3%A9"},
      {"Reprise de données", "Reprise%20de%20donn%C3%A9es"},
      {"a&b=c?d/e+f%\n", "a%26b%3Dc%3Fd%2Fe%2Bf%25%0A"},
  };
  for (const Cas& c : cas) EXPECT_EQ(encoder_url(c.texte), c.attendu) << c.texte;
}

}  // namespace

namespace {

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

}  // namespace

// ---- Widgets, through headless frames ---------------------------------------------------


namespace {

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

}  // namespace
