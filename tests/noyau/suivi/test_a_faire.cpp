/*
 * Checks how the to-do items and the follow-up figures are computed from a Dossier and a given
 * day. The tests fill a Dossier in memory with the small builders below, pass a fixed date as
 * today, and compare the returned items by kind, due date and text. Tables of cases build a fresh
 * Dossier for each row, so nothing carries over from one row to the next. Window limits are tested
 * with neighbouring days, so a limit that moves by one day fails. Settings that a test leaves
 * alone keep their defaults, and expected dates rely on them: 14 days for the initial assessment,
 * 12 weeks for the pathway.
 */
#include <gtest/gtest.h>

#include <limits>

#include "noyau/suivi/a_faire.hpp"

namespace test_a_faire {

// The result is dereferenced without a check, so the arguments must form a date that exists in the
// calendar.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// Code and first name are derived from the id, so expected texts can be written by hand: id 1
// gives "Prénom1 Nom". No exit date is set; tests that need one add it afterwards.
Personne personne(uint32_t id, Date accueil) {
  Personne p;
  p.id = id;
  p.code = "B-" + std::to_string(id);
  p.prenom = "Prénom" + std::to_string(id);
  p.nom = "Nom";
  p.date_accueil = accueil;
  return p;
}

Bilan bilan(uint32_t id, uint32_t personne, TypeBilan type, Date date) {
  Bilan b;
  b.id = id;
  b.personne = personne;
  b.type_bilan = type;
  b.date = date;
  return b;
}

// Without `fin` the enrolment is open-ended. Carried-over counts (`historique`) are not a
// parameter and are set on the result by the tests that need them.
Inscription inscription(uint32_t id, uint32_t personne, uint32_t programme, Date debut,
                        std::optional<Date> fin = std::nullopt) {
  Inscription e;
  e.id = id;
  e.personne = personne;
  e.programme = programme;
  e.debut = debut;
  e.fin = fin;
  return e;
}

// `presents` holds the ids of the persons who attended. An empty list is still a session that took
// place, so it counts as missed for whoever was enrolled.
Seance seance(uint32_t id, uint32_t programme, Date date, std::vector<uint32_t> presents) {
  Seance s;
  s.id = id;
  s.programme = programme;
  s.date = date;
  s.presents = std::move(presents);
  return s;
}

// The prescribers module is on by default, so a test that checks the size of the unfiltered list
// also proves that no prescription item slipped in.
std::vector<ActionAFaire> actions(const Dossier& dossier, Date aujourdhui, bool prescripteurs = true) {
  ModulesActifs m;
  m.prescripteurs = prescripteurs;
  return calculer_actions_a_faire(dossier, aujourdhui, m);
}

// Keeps the relative order of the items. Used where the fixture may also produce items of another
// kind that the test does not want to count.
std::vector<ActionAFaire> du_genre(const std::vector<ActionAFaire>& toutes, GenreAFaire genre) {
  std::vector<ActionAFaire> r;
  for (const auto& a : toutes)
    if (a.genre == genre) r.push_back(a);
  return r;
}

TEST(AFaire, RelancesDansLeurFenetre) {
  // Exit on 31 January: the 3-month call falls due on 30 April (clamped) and stays listed
  // until the day before the exit plus six months.
  struct Cas {
    // One row: the day, the three call settings, the answer already recorded for the 12-month
    // call, and the items expected.
    Date aujourdhui;
    bool m3, m6, m12;
    std::optional<Reponse> r12;
    std::vector<std::pair<uint32_t, Date>> attendus;  // (mois, échéance)
  };
  // The month limits are counted from the exit date: 31 January plus three months has no 31 April,
  // so it gives 30 April, while plus six gives 31 July. Each window includes its first day and
  // excludes its last limit, which is why 30 July still lists the 3-month call and 31 July does
  // not. The rows with `Reponse::Oui` show that a recorded 12-month answer removes that call even
  // inside its window.
  const Cas cas[] = {
      {d(2026, 4, 29), true, false, false, {}, {}},
      {d(2026, 4, 30), true, false, false, {}, {{3, d(2026, 4, 30)}}},
      {d(2026, 7, 30), true, false, false, {}, {{3, d(2026, 4, 30)}}},
      {d(2026, 7, 31), true, false, false, {}, {}},
      // 6 months: from 31 July until the day before 31 January next.
      {d(2026, 7, 31), false, true, false, {}, {{6, d(2026, 7, 31)}}},
      {d(2027, 1, 30), false, true, false, {}, {{6, d(2026, 7, 31)}}},
      {d(2027, 1, 31), false, true, true, {}, {{12, d(2027, 1, 31)}}},
      {d(2027, 4, 29), false, true, true, {}, {{12, d(2027, 1, 31)}}},
      {d(2027, 4, 30), false, true, true, {}, {}},  // exit + 15 months, clamped
      {d(2027, 4, 29), false, false, true, Reponse::Oui, {}},
      {d(2027, 4, 29), false, false, false, Reponse::Oui, {}},
      {d(2027, 4, 29), false, false, false, {}, {}},
  };
  for (const Cas& c : cas) {
    Dossier dossier;
    dossier.reglages.relances = Relances{c.m3, c.m6, c.m12};
    Personne p = personne(1, d(2025, 9, 1));
    p.date_sortie = d(2026, 1, 31);
    p.relance_12 = c.r12;
    dossier.personnes.push_back(p);
    const auto r = actions(dossier, c.aujourdhui);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same `i`.
    ASSERT_EQ(r.size(), c.attendus.size()) << date_iso(c.aujourdhui);
    for (std::size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].genre, GenreAFaire::Relance);
      EXPECT_EQ(r[i].mois, c.attendus[i].first);
      EXPECT_EQ(r[i].echeance, c.attendus[i].second);
      // The text is the same for the three calls; only `mois` and the due date tell them apart.
      EXPECT_EQ(r[i].texte, "Sortie le 31/01/2026 : activité physique poursuivie ?");
      EXPECT_EQ(r[i].nom, "Prénom1 Nom");
      EXPECT_EQ(r[i].personne, 1u);
    }
  }
}

// A person whose exit date is today already counts as gone, while one leaving tomorrow is still
// followed. The list and the figures have to agree on this rule, so both are checked on the same
// Dossier.
TEST(AFaire, SortieAujourdhuiNeDonneQueDesRelances) {
  const Date auj = d(2026, 6, 10);
  Dossier dossier;
  dossier.reglages.relances = Relances{true, true, true};
  Personne partie = personne(1, d(2026, 1, 1));  // no initial assessment, would be listed
  partie.date_sortie = auj;
  Personne reste = personne(2, d(2026, 1, 1));
  reste.date_sortie = *auj.plus_jours(1);
  dossier.personnes = {partie, reste};
  dossier.programmes.push_back(Programme{5, "Marche", "", "", "", true});
  dossier.inscriptions.push_back(inscription(1, 1, 5, d(2026, 1, 1)));
  // Three sessions missed in a row during person 1's enrolment: enough for an absences item if the
  // person had not left.
  for (uint32_t i = 0; i < 3; ++i) dossier.seances.push_back(seance(i + 1, 5, d(2026, 6, 1 + i), {}));
  // Ended on 1 June, nine days before today, so it would also be listed for a person still
  // followed. The 3-month call, for its part, is only due on 10 September.
  dossier.prescriptions.push_back(Prescription{1, 1, 9, d(2026, 1, 1), d(2026, 6, 1)});

  const auto r = actions(dossier, auj);
  ASSERT_EQ(r.size(), 1u);  // person 2's initial assessment; nothing for person 1 yet
  EXPECT_EQ(r[0].personne, 2u);
  EXPECT_EQ(r[0].genre, GenreAFaire::BilanInitial);
  EXPECT_EQ(calculer_chiffres_suivi(dossier, auj).en_parcours, 1u);
}

TEST(AFaire, BilanInitialDansSaFenetre) {
  // Received on 1 March with 14 days allowed: from 15 March to 1 September included.
  struct Cas {
    Date aujourdhui;
    bool liste;
  };
  // Two pairs of neighbouring days, one for each limit: 1 March plus 14 days is 15 March, the
  // first day listed; 1 March plus six months is 1 September, the last day listed. The upper limit
  // is included here, unlike that of the calls after an exit.
  const Cas cas[] = {{d(2026, 3, 14), false}, {d(2026, 3, 15), true}, {d(2026, 9, 1), true}, {d(2026, 9, 2), false}};
  for (const Cas& c : cas) {
    Dossier dossier;
    dossier.personnes.push_back(personne(1, d(2026, 3, 1)));
    // Only a final assessment: still no initial one.
    dossier.bilans.push_back(bilan(1, 1, TypeBilan::Final, d(2026, 3, 10)));
    // The list is not filtered, so this also checks that a final assessment without an initial one
    // produces no other item.
    const auto r = actions(dossier, c.aujourdhui);
    ASSERT_EQ(r.size(), c.liste ? 1u : 0u) << date_iso(c.aujourdhui);
    if (c.liste) {
      EXPECT_EQ(r[0].genre, GenreAFaire::BilanInitial);
      EXPECT_EQ(r[0].echeance, d(2026, 3, 15));
      EXPECT_EQ(r[0].texte, "Accueil le 01/03/2026, pas encore de bilan initial.");
    }
  }
}

// One row of the test below. An empty `seances_parcours` means that no number of sessions is set
// as a goal, and `echeance` is read only when `texte` is not null.
struct CasFinal {
  const char* nom;
  Date aujourdhui;
  std::optional<uint32_t> seances_parcours;
  bool avec_inscription;
  std::optional<Date> fin_inscription;
  std::optional<Historique> historique;
  const char* texte;  // nullptr: no item
  Date echeance;
};

TEST(AFaire, BilanFinalSelonCibleSeancesEtInscriptions) {
  // Initial assessment on 10 January 2026, pathway of 12 weeks: target 4 April 2026. The
  // 24th attended session is on 15 March 2026 (sessions every day from 20 February).
  const char* prevoir = "Bilan initial le 10/01/2026, bilan final à prévoir.";
  const char* seances = "24 séances suivies : bilan final à réaliser.";
  const char* termine = "Programme terminé, bilan final à réaliser.";
  // Three reasons can list the person, and the text tells which one applied. Reaching the session
  // goal gives the date it was reached, even after the target date has passed: on 10 April the due
  // date is still 15 March. An ended enrolment lists the person at once but keeps the target, 4
  // April, as due date. Otherwise the target date itself opens the window, which closes after the
  // day twelve months from the initial assessment.
  const CasFinal cas[] = {
      {"veille de la cible", d(2026, 4, 3), {}, true, {}, {}, nullptr, {}},
      {"cible", d(2026, 4, 4), {}, true, {}, {}, prevoir, d(2026, 4, 4)},
      {"douze mois après", d(2027, 1, 10), {}, true, {}, {}, prevoir, d(2026, 4, 4)},
      {"au-delà", d(2027, 1, 11), {}, true, {}, {}, nullptr, {}},
      {"sans inscription", d(2026, 4, 4), 24, false, {}, {}, prevoir, d(2026, 4, 4)},
      {"23 séances", d(2026, 3, 14), 24, true, {}, {}, nullptr, {}},
      {"24e séance", d(2026, 3, 15), 24, true, {}, {}, seances, d(2026, 3, 15)},
      {"après la cible", d(2026, 4, 10), 24, true, {}, {}, seances, d(2026, 3, 15)},
      {"reprise suffisante", d(2026, 2, 1), 24, true, {}, Historique{40, 30}, seances, d(2026, 1, 15)},
      {"reprise partielle", d(2026, 3, 5), 24, true, {}, Historique{20, 10}, seances, d(2026, 3, 5)},
      {"inscription terminée", d(2026, 2, 1), 24, true, d(2026, 2, 1), {}, termine, d(2026, 4, 4)},
      {"inscription finissant demain", d(2026, 2, 1), {}, true, d(2026, 2, 2), {}, nullptr, {}},
  };
  for (const CasFinal& c : cas) {
    Dossier dossier;
    // Carried-over attendance counts towards this goal. With 30 already attended, 24 is reached
    // from the start and the due date is the enrolment's first day, 15 January. With 10, fourteen
    // more sessions are needed, and the fourteenth from 20 February is on 5 March.
    dossier.reglages.seances_parcours = c.seances_parcours;
    dossier.personnes.push_back(personne(1, d(2026, 1, 5)));
    // Placed before the earlier one on purpose: taking the first in the list would move the target
    // from 4 April to 14 April.
    dossier.bilans.push_back(bilan(1, 1, TypeBilan::Initial, d(2026, 1, 20)));
    dossier.bilans.push_back(bilan(2, 1, TypeBilan::Initial, d(2026, 1, 10)));  // the earliest counts
    dossier.bilans.push_back(bilan(3, 1, TypeBilan::Intermediaire, d(2026, 2, 10)));
    // Without an enrolment the sessions attended do not count towards the goal, so only the target
    // date can list the person.
    if (c.avec_inscription) {
      Inscription e = inscription(1, 1, 5, d(2026, 1, 15), c.fin_inscription);
      e.historique = c.historique;
      dossier.inscriptions.push_back(e);
    }
    // Sixty daily sessions run until 20 April, past today in several rows. Sessions after today
    // must not count: on 14 March only 23 have taken place, so the goal of 24 is not yet reached.
    for (uint32_t i = 0; i < 60; ++i) {
      dossier.seances.push_back(seance(i + 1, 5, *d(2026, 2, 20).plus_jours(i), {1}));
    }
    const auto r = du_genre(actions(dossier, c.aujourdhui), GenreAFaire::BilanFinal);
    if (!c.texte) {
      EXPECT_TRUE(r.empty()) << c.nom;
      continue;
    }
    ASSERT_EQ(r.size(), 1u) << c.nom;
    EXPECT_EQ(r[0].texte, c.texte) << c.nom;
    EXPECT_EQ(r[0].echeance, c.echeance) << c.nom;
  }
}

// The upper limit is counted in calendar months, not in days. A fixed 365 days would drop the
// second case one day early, and a fixed 366 would keep the first one day too long.
TEST(AFaire, DouzeMoisApresUnVingtNeufFevrier) {
  // 29 February 2024 plus twelve months is 28 February 2025, 365 days later.
  Dossier dossier;
  dossier.personnes.push_back(personne(1, d(2024, 2, 1)));
  dossier.bilans.push_back(bilan(1, 1, TypeBilan::Initial, d(2024, 2, 29)));
  // The 12-week target passed long before, on 23 May 2024, so only the end of the window is at
  // stake here.
  EXPECT_EQ(actions(dossier, d(2025, 2, 28)).size(), 1u);
  EXPECT_TRUE(actions(dossier, d(2025, 3, 1)).empty());
  // A leap day crossed: 1 March 2023 plus twelve months is 1 March 2024, 366 days later.
  dossier.bilans[0].date = d(2023, 3, 1);
  EXPECT_EQ(actions(dossier, d(2024, 3, 1)).size(), 1u);
  EXPECT_TRUE(actions(dossier, d(2024, 3, 2)).empty());
}

// On 1 June the target of 4 April has passed and the twelve months have not, so the item would be
// listed without the final assessment. Its date is not compared with that of the initial one.
TEST(AFaire, UnBilanFinalQuelconqueRetireLItem) {
  Dossier dossier;
  dossier.personnes.push_back(personne(1, d(2026, 1, 5)));
  dossier.bilans.push_back(bilan(1, 1, TypeBilan::Final, d(2025, 12, 1)));  // before the initial one
  dossier.bilans.push_back(bilan(2, 1, TypeBilan::Initial, d(2026, 1, 10)));
  EXPECT_TRUE(actions(dossier, d(2026, 6, 1)).empty());
}

TEST(AFaire, DatesHorsCalendrierNeDonnentAucunItem) {
  // Settings at the top of their range put the due date beyond the calendar: no item, and no
  // wrapped date either.
  Dossier dossier;
  // Each person exercises one setting: person 1 has no initial assessment and depends on the delay
  // in days, person 2 has one and depends on the length in weeks.
  dossier.reglages.delai_bilan_initial_jours = std::numeric_limits<uint32_t>::max();
  dossier.reglages.duree_parcours_semaines = std::numeric_limits<uint32_t>::max();
  dossier.personnes.push_back(personne(1, d(2026, 1, 5)));
  dossier.personnes.push_back(personne(2, d(2026, 1, 5)));
  dossier.bilans.push_back(bilan(1, 2, TypeBilan::Initial, d(2026, 1, 10)));
  EXPECT_TRUE(actions(dossier, d(2026, 6, 1)).empty());

  // Seven times this many weeks is 2^32 + 3 days: taken on 32 bits the target would wrap to
  // three days after the initial assessment and list the person.
  dossier.reglages.delai_bilan_initial_jours = 14;
  // 613566757 × 7 = 4294967299, which is 2^32 + 3. Wrapped, the target would be 13 January 2026,
  // well before the day tested.
  dossier.reglages.duree_parcours_semaines = 613566757;
  const auto r = actions(dossier, d(2026, 6, 1));
  ASSERT_EQ(r.size(), 1u);  // person 1's initial assessment only
  EXPECT_EQ(r[0].genre, GenreAFaire::BilanInitial);
  // With an enrolment ended, the item is due whatever the target: none, the target being
  // outside the calendar.
  dossier.inscriptions.push_back(inscription(1, 2, 5, d(2026, 1, 15), d(2026, 3, 1)));
  EXPECT_TRUE(du_genre(actions(dossier, d(2026, 6, 1)), GenreAFaire::BilanFinal).empty());

  // Exit at the calendar's last day: the month additions fall back to the exit date itself,
  // whose window is then empty.
  Dossier fin;
  Personne p = personne(1, d(2026, 1, 5));
  // No later date can be represented, so this is the extreme case for adding months to an exit
  // date.
  p.date_sortie = Date::max();
  fin.personnes.push_back(p);
  EXPECT_TRUE(actions(fin, Date::max()).empty());
}

// An item needs the last three sessions of a running enrolment to be missed. Its text gives the
// attended and planned totals over the whole enrolment, not just over those three.
TEST(AFaire, AbsencesRepetees) {
  const Date auj = d(2026, 5, 20);
  struct Cas {
    const char* nom;
    std::vector<bool> presences;  // oldest first, sessions on 1, 2, 3… May
    std::optional<Date> fin;
    std::optional<Historique> historique;
    bool programme_connu;
    const char* texte;  // nullptr: no item
  };
  // With carried-over counts of 10 planned and 8 attended, three missed sessions make 8 attended
  // out of 13. An enrolment ending today still runs for absences, whereas the final assessment
  // already treats it as ended.
  const Cas cas[] = {
      {"deux séances manquées", {false, false}, {}, {}, true, nullptr},
      {"une suivie avant", {true, false, false, false}, {}, {}, true,
       "3 absences de suite à « Marche nordique » (1 séance suivie sur 4)."},
      {"deux suivies avant", {true, true, false, false, false}, {}, {}, true,
       "3 absences de suite à « Marche nordique » (2 séances suivies sur 5)."},
      {"aucune suivie", {false, false, false}, {}, {}, true,
       "3 absences de suite à « Marche nordique » (0 séance suivie sur 3)."},
      {"la dernière suivie", {false, false, false, true}, {}, {}, true, nullptr},
      {"terminée hier", {false, false, false}, d(2026, 5, 19), {}, true, nullptr},
      {"terminée aujourd'hui", {false, false, false}, auj, {}, true,
       "3 absences de suite à « Marche nordique » (0 séance suivie sur 3)."},
      {"avec reprise", {false, false, false}, {}, Historique{10, 8}, true,
       "3 absences de suite à « Marche nordique » (8 séances suivies sur 13)."},
      {"programme disparu", {false, false, false}, {}, {}, false,
       "3 absences de suite à « programme » (0 séance suivie sur 3)."},
  };
  for (const Cas& c : cas) {
    Dossier dossier;
    dossier.personnes.push_back(personne(1, d(2026, 1, 5)));
    dossier.bilans.push_back(bilan(1, 1, TypeBilan::Initial, d(2026, 5, 1)));
    // When the programme is not in the Dossier the item is still produced, with the plain word
    // "programme" in place of its name.
    if (c.programme_connu) dossier.programmes.push_back(Programme{5, "Marche nordique", "", "", "", true});
    Inscription e = inscription(1, 1, 5, d(2026, 4, 1), c.fin);
    e.historique = c.historique;
    dossier.inscriptions.push_back(e);
    // Sessions listed newest first in the dossier, and one before the enrolment, one after today.
    dossier.seances.push_back(seance(100, 5, d(2026, 3, 30), {}));
    // Both extra sessions were missed by person 1. Counting either would turn the two absences of
    // the first row into three and change the totals in the other texts.
    dossier.seances.push_back(seance(101, 5, d(2026, 5, 21), {}));
    // The test comes before the decrement, so the unsigned index stops at zero without wrapping.
    // Inserting in reverse means the order must come from the dates, not from the position in the
    // Dossier.
    for (std::size_t i = c.presences.size(); i-- > 0;) {
      // Person 7 attends every one of these sessions, so an absence has to be judged by person 1's
      // id and not by an empty list.
      std::vector<uint32_t> presents{7};
      if (c.presences[i]) presents.push_back(1);
      dossier.seances.push_back(seance(static_cast<uint32_t>(i + 1), 5, d(2026, 5, static_cast<uint32_t>(i + 1)), presents));
    }
    const auto r = du_genre(actions(dossier, auj), GenreAFaire::Absences);
    if (!c.texte) {
      EXPECT_TRUE(r.empty()) << c.nom;
      continue;
    }
    ASSERT_EQ(r.size(), 1u) << c.nom;
    EXPECT_EQ(r[0].texte, c.texte) << c.nom;
    // Sessions fall on 1, 2, 3… May, so the number of sessions is also the day of the last one
    // missed, which is the due date.
    EXPECT_EQ(r[0].echeance, d(2026, 5, static_cast<uint32_t>(c.presences.size()))) << c.nom;
  }
}

TEST(AFaire, AbsencesSeancesDuMemeJourEnOrdreDuDossier) {
  // Four sessions on the latest day: the three first in dossier order decide. The person
  // attended the fourth, so the three that count were all missed.
  Dossier dossier;
  dossier.personnes.push_back(personne(1, d(2026, 1, 5)));
  dossier.bilans.push_back(bilan(1, 1, TypeBilan::Initial, d(2026, 5, 1)));
  dossier.inscriptions.push_back(inscription(1, 1, 5, d(2026, 4, 1)));
  for (uint32_t i = 0; i < 3; ++i) dossier.seances.push_back(seance(i + 1, 5, d(2026, 5, 10), {}));
  dossier.seances.push_back(seance(4, 5, d(2026, 5, 10), {1}));
  ASSERT_EQ(du_genre(actions(dossier, d(2026, 5, 10)), GenreAFaire::Absences).size(), 1u);
  // Attended the first one instead: no item.
  dossier.seances[0].presents = {1};
  // Three of the four sessions are still missed, but the first in order was attended. Counting
  // absences without regard to order would wrongly give an item.
  dossier.seances[3].presents = {};
  EXPECT_TRUE(du_genre(actions(dossier, d(2026, 5, 10)), GenreAFaire::Absences).empty());
}

// A prescription is listed from one month before its end and stays listed once it has ended, with
// a different wording.
TEST(AFaire, PrescriptionsARenouveler) {
  const Date auj = d(2026, 5, 15);
  struct Cas {
    const char* nom;
    Date fin;
    Profession profession;
    bool prescripteur_connu;
    const char* texte;  // nullptr: no item
  };
  // 15 June minus one month is today, so it is listed; 16 June gives 16 May, tomorrow, so it is
  // not. A prescription ending today still reads "fin le", and "terminée le" starts the day after.
  // "Dr" appears for the two physician professions but not for the physiotherapist, and an unknown
  // prescriber drops the whole parenthesis.
  const Cas cas[] = {
      {"dans un mois", d(2026, 6, 15), Profession::MedecinGeneraliste, true,
       "Prescription du 01/02/2026 (Dr Jeanne Martin) : fin le 15/06/2026."},
      {"un mois et un jour", d(2026, 6, 16), Profession::MedecinGeneraliste, true, nullptr},
      {"aujourd'hui", auj, Profession::MedecinSpecialiste, true,
       "Prescription du 01/02/2026 (Dr Jeanne Martin) : fin le 15/05/2026."},
      {"hier", d(2026, 5, 14), Profession::Kinesitherapeute, true,
       "Prescription du 01/02/2026 (Jeanne Martin) : terminée le 14/05/2026."},
      {"prescripteur inconnu", d(2026, 5, 14), Profession::Autre, false,
       "Prescription du 01/02/2026 : terminée le 14/05/2026."},
  };
  for (const Cas& c : cas) {
    Dossier dossier;
    dossier.personnes.push_back(personne(1, d(2026, 1, 5)));
    dossier.bilans.push_back(bilan(1, 1, TypeBilan::Initial, d(2026, 1, 10)));
    Prescripteur pr;
    pr.id = 3;
    // The spaces around the first name must not reach the text, which expects "Jeanne Martin".
    pr.prenom = " Jeanne ";
    pr.nom = "Martin";
    pr.profession = c.profession;
    if (c.prescripteur_connu) dossier.prescripteurs.push_back(pr);
    // An older prescription that would be due is ignored in favour of the latest.
    dossier.prescriptions.push_back(Prescription{9, 1, 3, d(2025, 6, 1), d(2025, 12, 1)});
    // Shares its date with the next one, so the greater id decides. Choosing id 1 would announce
    // an end on 1 January 2026 instead.
    dossier.prescriptions.push_back(Prescription{2, 1, 3, d(2026, 2, 1), c.fin});
    dossier.prescriptions.push_back(Prescription{1, 1, 3, d(2026, 2, 1), d(2026, 1, 1)});  // same date, smaller id
    // The filter is needed: with an initial assessment on 10 January, this person also has a
    // final-assessment item since 4 April.
    const auto r = du_genre(actions(dossier, auj), GenreAFaire::Prescription);
    if (!c.texte) {
      EXPECT_TRUE(r.empty()) << c.nom;
      continue;
    }
    ASSERT_EQ(r.size(), 1u) << c.nom;
    EXPECT_EQ(r[0].texte, c.texte) << c.nom;
    EXPECT_EQ(r[0].echeance, *c.fin.plus_mois(-1)) << c.nom;
    // With the prescribers module off the item disappears.
    EXPECT_TRUE(du_genre(actions(dossier, auj, false), GenreAFaire::Prescription).empty()) << c.nom;
  }
}

TEST(AFaire, TriStableParEcheance) {
  // Same due date for every item: persons in dossier order, a person's assessment item before
  // its absences items, prescriptions after everything else.
  const Date auj = d(2026, 5, 20);
  Dossier dossier;
  // With no delay the due date is the reception date, here today, which lines it up with the other
  // items.
  dossier.reglages.delai_bilan_initial_jours = 0;
  // Person 2 goes in before person 1, so a sort by id would fail.
  dossier.personnes.push_back(personne(2, auj));  // initial due today
  dossier.personnes.push_back(personne(1, auj));
  dossier.inscriptions.push_back(inscription(1, 1, 5, d(2026, 5, 1)));
  // Sessions on 18, 19 and 20 May, all missed: the last one makes the absences item due today as
  // well.
  for (uint32_t i = 0; i < 3; ++i) dossier.seances.push_back(seance(i + 1, 5, d(2026, 5, 18 + i), {}));
  // Ends on 20 June, so its due date one month earlier is also today. It belongs to the first
  // person, yet has to come after the items of the second.
  dossier.prescriptions.push_back(Prescription{1, 2, 3, d(2026, 1, 1), *auj.plus_mois(1)});
  Personne avant = personne(3, d(2026, 1, 1));  // an earlier due date comes first
  avant.date_sortie = d(2026, 2, 1);
  // Added last but expected first: exit on 1 February plus three months is 1 May.
  dossier.personnes.push_back(avant);
  dossier.reglages.relances = Relances{true, false, false};

  const auto r = actions(dossier, auj);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].genre, GenreAFaire::Relance);
  EXPECT_EQ(r[0].echeance, d(2026, 5, 1));
  const std::pair<uint32_t, GenreAFaire> ordre[] = {{2, GenreAFaire::BilanInitial},
                                                    {1, GenreAFaire::BilanInitial},
                                                    {1, GenreAFaire::Absences},
                                                    {2, GenreAFaire::Prescription}};
  // Offset by one because `r[0]` is the call with the earlier date.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i + 1].personne, ordre[i].first) << i;
    EXPECT_EQ(r[i + 1].genre, ordre[i].second) << i;
    EXPECT_EQ(r[i + 1].echeance, auj) << i;
  }
}

TEST(AFaire, SectionsEtLibelles) {
  ActionAFaire a;
  a.genre = GenreAFaire::Relance;
  a.mois = 6;
  // Kind alone does not choose the section: the three calls share one kind and are told apart by
  // `mois`. Index 5 is the 6-month section, index 4 the 3-month one.
  EXPECT_TRUE(dans_section(a, SECTIONS_A_FAIRE[5]));
  EXPECT_FALSE(dans_section(a, SECTIONS_A_FAIRE[4]));
  const char* titres[] = {"Bilans initiaux à réaliser", "Bilans finaux à prévoir", "Prescriptions à renouveler",
                          "Absences répétées", "Relances à 3 mois", "Relances à 6 mois", "Relances à 12 mois"};
  // The loop follows the size of `SECTIONS_A_FAIRE`, so `titres` needs one entry per section, in
  // the same order.
  for (std::size_t i = 0; i < SECTIONS_A_FAIRE.size(); ++i) EXPECT_EQ(titre_section_a_faire(SECTIONS_A_FAIRE[i]), titres[i]);
  EXPECT_EQ(libelle_action_a_faire(GenreAFaire::BilanFinal), "Ajouter le bilan");
  EXPECT_EQ(libelle_action_a_faire(GenreAFaire::Absences), "Voir la fiche");
  EXPECT_EQ(libelle_action_a_faire(GenreAFaire::Relance), "Noter la réponse");
}

TEST(ChiffresSuivi, DossierVide) {
  const ChiffresSuivi c = calculer_chiffres_suivi(Dossier{}, d(2026, 5, 20));
  // One sum covers all seven counters: counts are not negative, so a total of zero means that each
  // is zero.
  EXPECT_EQ(c.en_parcours + c.total_personnes + c.accueillies_mois + c.seances_7_jours + c.programmes_actifs +
                c.presences_30_jours + c.attendues_30_jours,
            0u);
  // With nobody expected there is no rate at all, rather than a rate of zero.
  EXPECT_FALSE(taux_assiduite_30_jours(c));
  EXPECT_TRUE(actions(Dossier{}, d(2026, 5, 20)).empty());
}

TEST(ChiffresSuivi, FenetresEtAssiduite) {
  const Date auj = d(2026, 5, 20);
  Dossier dossier;
  // Received on 30 April, the day before the month begins, so person 1 is not among this month's
  // arrivals.
  for (uint32_t i = 1; i <= 4; ++i) dossier.personnes.push_back(personne(i, d(2026, 4, 30)));
  dossier.personnes[1].date_accueil = d(2026, 5, 1);   // first of the month
  dossier.personnes[2].date_accueil = d(2026, 5, 21);  // tomorrow: not yet
  dossier.personnes[3].date_sortie = auj;              // left today
  dossier.programmes.push_back(Programme{5, "A", "", "", "", true});
  // An inactive programme is left out of the active count, but its sessions still count in the
  // 7-day figure.
  dossier.programmes.push_back(Programme{6, "B", "", "", "", false});
  // Eight enrolments running on every session date, one ended before, one starting after.
  for (uint32_t i = 0; i < 8; ++i) dossier.inscriptions.push_back(inscription(10 + i, 100 + i, 5, d(2026, 1, 1)));
  // Neither this enrolment nor the next covers a session of the last 30 days, so neither adds to
  // the expected attendance.
  dossier.inscriptions.push_back(inscription(30, 200, 5, d(2026, 1, 1), d(2026, 4, 1)));
  dossier.inscriptions.push_back(inscription(31, 201, 5, d(2026, 6, 1)));
  dossier.seances.push_back(seance(1, 5, *auj.plus_jours(-30), {100, 101}));  // outside both windows
  // First day of the 30-day window, which includes today, and its only session of programme 5. The
  // eight running enrolments give 8 expected; of the two attendees only 100 is enrolled, so 1 is
  // present.
  dossier.seances.push_back(seance(2, 5, *auj.plus_jours(-29), {100, 999}));  // 999: no enrolment
  dossier.seances.push_back(seance(3, 6, *auj.plus_jours(-7), {}));           // 30 days only
  dossier.seances.push_back(seance(4, 6, *auj.plus_jours(-6), {}));
  dossier.seances.push_back(seance(5, 6, auj, {}));
  dossier.seances.push_back(seance(6, 6, *auj.plus_jours(1), {}));

  const ChiffresSuivi c = calculer_chiffres_suivi(dossier, auj);
  EXPECT_EQ(c.total_personnes, 4u);
  // The person received tomorrow is included here although not yet among the arrivals; only the
  // one who left today is excluded.
  EXPECT_EQ(c.en_parcours, 3u);
  EXPECT_EQ(c.accueillies_mois, 1u);
  EXPECT_EQ(c.seances_7_jours, 2u);
  EXPECT_EQ(c.programmes_actifs, 1u);
  EXPECT_EQ(c.attendues_30_jours, 8u);
  EXPECT_EQ(c.presences_30_jours, 1u);
  EXPECT_EQ(taux_assiduite_30_jours(c), 13);  // 12.5 rounded away from zero
}

}  // namespace test_a_faire
