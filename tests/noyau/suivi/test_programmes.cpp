#include <gtest/gtest.h>

#include <limits>

#include "noyau/suivi/presences.hpp"
#include "noyau/suivi/programmes.hpp"
#include "noyau/suivi/suppressions.hpp"
#include "tests/app/dossier_exemple.hpp"

namespace test_programmes {

constexpr uint32_t MAX = std::numeric_limits<uint32_t>::max();

Date mars(uint32_t j) { return *Date::depuis_amj(2026, 3, j); }
const Date AUJOURDHUI = mars(10);

Programme programme(uint32_t id, std::string nom = "P") {
  Programme p;
  p.id = id;
  p.nom = std::move(nom);
  return p;
}

Programme saisie(std::string nom, std::string creneau = "", std::string lieu = "", std::string intervenant = "") {
  Programme p;
  p.nom = std::move(nom);
  p.creneau = std::move(creneau);
  p.lieu = std::move(lieu);
  p.intervenant = std::move(intervenant);
  return p;
}

Personne personne(uint32_t id, std::optional<Date> sortie = std::nullopt) {
  Personne p;
  p.id = id;
  p.code = "B-" + std::to_string(id);
  p.date_sortie = sortie;
  return p;
}

Inscription inscription(uint32_t personne, uint32_t programme, Date debut, std::optional<Date> fin = std::nullopt,
                        std::optional<Historique> h = std::nullopt) {
  return Inscription{0, personne, programme, debut, fin, h};
}

TEST(Programmes, AjouterUnProgramme) {
  struct Cas {
    const char* nom;
    std::vector<uint32_t> ids;
    Programme saisie;
    const char* erreur;  // nullptr: added
    uint32_t id;
  };
  const Cas cas[] = {
      {"premier programme", {}, saisie("Marche active"), nullptr, 1},
      {"plus grand + 1, trous gardés", {1, 2, 7}, saisie("Marche active"), nullptr, 8},
      {"nom vide", {1}, saisie(""), MESSAGE_NOM_PROGRAMME.data(), 0},
      {"nom de blancs", {1}, saisie(" \t\u00A0\u202F "), MESSAGE_NOM_PROGRAMME.data(), 0},
      // At the top of the range, 0 would collide with nothing but break every later "+ 1".
      {"plus de numéro au-delà du plus grand", {1, MAX}, saisie("Aquagym"), MESSAGE_NUMEROS_PROGRAMME_EPUISES.data(),
       0},
  };
  for (const Cas& c : cas) {
    std::vector<Programme> programmes;
    for (uint32_t id : c.ids) programmes.push_back(programme(id));
    const Resultat<uint32_t> r = ajouter_programme(programmes, c.saisie);
    if (c.erreur) {
      ASSERT_FALSE(r.ok()) << c.nom;
      EXPECT_EQ(r.erreur(), c.erreur) << c.nom;
      EXPECT_EQ(programmes.size(), c.ids.size()) << c.nom;
    } else {
      ASSERT_TRUE(r.ok()) << c.nom;
      EXPECT_EQ(r.valeur(), c.id) << c.nom;
      ASSERT_EQ(programmes.size(), c.ids.size() + 1) << c.nom;
      EXPECT_EQ(programmes.back().id, c.id) << c.nom;
      EXPECT_TRUE(programmes.back().actif) << c.nom;
    }
  }
}

TEST(Programmes, TextesSansBlancsAutourEtNumeroRepris) {
  Dossier d;
  d.programmes = {programme(1), programme(2), programme(7)};
  const auto r = ajouter_programme(d.programmes, saisie("  Marche active\u00A0", " mardi 10 h", "\tParc du Lac  ",
                                                        " A. B. "));
  ASSERT_TRUE(r.ok());
  const Programme& p = d.programmes.back();
  EXPECT_EQ(p.nom, "Marche active");
  EXPECT_EQ(p.creneau, "mardi 10 h");
  EXPECT_EQ(p.lieu, "Parc du Lac");
  EXPECT_EQ(p.intervenant, "A. B.");
  EXPECT_EQ(message_programme_cree(p.nom), "Programme « Marche active » créé : inscrivez-y les personnes.");

  // The largest number removed is given again; a smaller one removed is not.
  ASSERT_TRUE(supprimer_programme(d, 8));
  EXPECT_EQ(ajouter_programme(d.programmes, saisie("Aquagym")).valeur(), 8u);
  ASSERT_TRUE(supprimer_programme(d, 2));
  EXPECT_EQ(ajouter_programme(d.programmes, saisie("Yoga")).valeur(), 9u);
}

// Programmes of a small dossier on 10 March 2026, one per figure worth checking.
Dossier dossier_chiffres() {
  Dossier d;
  d.personnes = {personne(1), personne(2), personne(3, mars(9)), personne(4, mars(10))};
  d.programmes = {programme(1, "Vide"), programme(2, "Repris"), programme(3, "Un sur huit"),
                  programme(4, "Mêlé"), programme(5, "Énormes reprises")};
  // 2: counts carried over from an import only.
  d.inscriptions.push_back(inscription(1, 2, mars(1), std::nullopt, Historique{10, 7}));
  // 3: eight sessions from 1 to 8 March, person 1 present at one.
  d.inscriptions.push_back(inscription(1, 3, mars(1)));
  for (uint32_t j = 1; j <= 8; ++j) {
    d.seances.push_back(Seance{j, 3, mars(j), j == 4 ? std::vector<uint32_t>{1} : std::vector<uint32_t>{}});
  }
  // 4: person 2 enrolled until 5 March (in the rate, not enrolled today); person 3 left
  // yesterday and person 4 leaves today; an enrolment of a person who does not exist; a
  // session after today; two sessions on the latest past date.
  d.inscriptions.push_back(inscription(2, 4, mars(1), mars(5)));
  d.inscriptions.push_back(inscription(3, 4, mars(1)));
  d.inscriptions.push_back(inscription(4, 4, mars(1)));
  d.inscriptions.push_back(inscription(99, 4, mars(1)));
  d.seances.push_back(Seance{20, 4, mars(3), {2, 3, 99}});
  d.seances.push_back(Seance{21, 4, mars(12), {4}});
  d.seances.push_back(Seance{22, 4, mars(9), {3, 4}});
  d.seances.push_back(Seance{23, 4, mars(9), {4}});
  // 5: two enrolments whose carried counts add up past 32 bits.
  d.inscriptions.push_back(inscription(1, 5, mars(1), std::nullopt, Historique{MAX, MAX / 2}));
  d.inscriptions.push_back(inscription(2, 5, mars(1), std::nullopt, Historique{2, 2}));
  return d;
}

TEST(Programmes, ChiffresDesCartes) {
  const Dossier d = dossier_chiffres();
  const std::vector<ChiffresProgramme> c = chiffres_programmes(d, AUJOURDHUI);
  ASSERT_EQ(c.size(), d.programmes.size());

  EXPECT_EQ(c[0], ChiffresProgramme{});

  EXPECT_EQ(c[1].inscrits, 1u);
  EXPECT_EQ(c[1].seances, 0u);
  EXPECT_EQ(c[1].prevues, 10u);
  EXPECT_EQ(c[1].suivies, 7u);
  EXPECT_FALSE(c[1].derniere_seance);

  EXPECT_EQ(c[2].prevues, 8u);
  EXPECT_EQ(c[2].suivies, 1u);

  // Enrolled today: person 4 (leaving today) only.
  EXPECT_EQ(c[3].inscrits, 1u);
  // The session of 12 March counts among the sessions and is the last one...
  EXPECT_EQ(c[3].seances, 4u);
  EXPECT_EQ(c[3].derniere_seance, mars(12));
  EXPECT_EQ(c[3].presents_derniere, 1u);
  // ...but not in the rate: person 2 until 5 March (1 of 1), persons 3, 4 and 99 from 1 March
  // to today (3 sessions each; 2, 2 and 1 attended).
  EXPECT_EQ(c[3].prevues, 10u);
  EXPECT_EQ(c[3].suivies, 6u);

  EXPECT_EQ(c[4].prevues, uint64_t{MAX} + 2);
  EXPECT_EQ(c[4].suivies, uint64_t{MAX / 2} + 2);
}

TEST(Programmes, DerniereSeanceLaDerniereDuDossierAuMemeJour) {
  Dossier d = dossier_chiffres();
  d.seances.erase(d.seances.begin() + 9);  // the session of 12 March
  const ChiffresProgramme c = chiffres_programmes(d, AUJOURDHUI)[3];
  EXPECT_EQ(c.derniere_seance, mars(9));
  EXPECT_EQ(c.presents_derniere, 1u);  // the later of the two sessions of 9 March
}

TEST(Programmes, ChiffresCommeLesReglesDeBase) {
  // The one-pass figures agree with the rules they stand for, programme by programme: the
  // enrolled count is the number of pairs listed on today's attendance, the rate sums each
  // enrolment's own counts. Duplicated person and programme ids included.
  for (const Date jour : {AUJOURDHUI, mars(1), *Date::depuis_amj(2025, 6, 1)}) {
    Dossier d = dossier_exemple(jour);
    d.personnes.push_back(d.personnes[2]);
    d.personnes.back().date_sortie = *jour.plus_jours(-400);  // a second person 3, long gone
    d.inscriptions.push_back(inscription(404, 1, *jour.plus_jours(-30)));
    d.programmes.push_back(d.programmes[0]);
    const std::vector<ChiffresProgramme> c = chiffres_programmes(d, jour);
    for (std::size_t k = 0; k < d.programmes.size(); ++k) {
      const uint32_t id = d.programmes[k].id;
      uint64_t prevues = 0, suivies = 0, seances = 0;
      for (const Inscription& i : d.inscriptions) {
        if (i.programme != id) continue;
        const PrevuesSuivies ps = seances_prevues_suivies(d.seances, i, jour);
        prevues += ps.prevues;
        suivies += ps.suivies;
      }
      for (const Seance& s : d.seances) seances += s.programme == id ? 1 : 0;
      EXPECT_EQ(c[k].inscrits, inscrits_le(d, id, jour).size()) << id;
      EXPECT_EQ(c[k].prevues, prevues) << id;
      EXPECT_EQ(c[k].suivies, suivies) << id;
      EXPECT_EQ(c[k].seances, seances) << id;
    }
  }
}

}  // namespace test_programmes
