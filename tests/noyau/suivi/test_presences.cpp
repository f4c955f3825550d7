/*
 * Checks attendance counts, attendance dates, programme rosters and export orders against small
 * hand-written fixtures. The sessions from seances() feed the counting, date and per-programme
 * tests, while the roster, description and ordering tests build their own data. Where one answer
 * can be had in several ways, through a plain function, an index built over the sessions, a batch
 * call or a comparator object, the tests demand the same result from them. Changing a shared
 * session therefore shifts the expected values of several tests at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "noyau/suivi/presences.hpp"

namespace test_presences {

// The result of depuis_amj is dereferenced unchecked, so the arguments must name a day that
// exists.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }
Date mars(uint32_t j) { return d(2026, 3, j); }

// Programme 1 meets on 28 February, 1, 8 and 15 March, listed out of date order; person 1 is
// listed twice on 1 March. Programme 2 meets on 8 March.
std::vector<Seance> seances() {
  return {
      Seance{1, 1, mars(15), {1, 2}},
      Seance{2, 1, d(2026, 2, 28), {1}},
      Seance{3, 1, mars(1), {1, 1}},
      Seance{4, 2, mars(8), {1, 2}},
      Seance{5, 1, mars(8), {2}},
  };
}

// The enrolment id stays 0: the tests using this helper tell results apart by case name or
// position, not by id.
Inscription inscription(uint32_t personne, uint32_t programme, Date debut, std::optional<Date> fin = {},
                        std::optional<Historique> h = {}) {
  return Inscription{0, personne, programme, debut, fin, h};
}

// A session counts as planned when it belongs to the enrolment's programme and falls from the
// start date to the earlier of the end date and the reference date, both ends included. It counts
// as attended when the person is among those present, once even if listed twice. Carried-over
// counts are then added. For "en cours", 1 and 8 March are planned and only 1 March is attended,
// giving {2, 1}; 28 February is before the start.
TEST(Presences, PrevuesSuivies) {
  // Sums stop at the top of the 32-bit range. Up to 30 March three sessions are planned and two
  // attended, so MAX + 3 and MAX - 1 + 2 both give MAX instead of wrapping.
  constexpr uint32_t MAX = std::numeric_limits<uint32_t>::max();
  struct Cas {
    const char* nom;
    Inscription inscription;
    Date reference;
    PrevuesSuivies attendu;
  };
  // An empty period, whether the end precedes the start or the start follows the reference, adds
  // no session but keeps the carried-over counts: {3, 2} and {12, 10} come back unchanged. With
  // sessions as well, {12, 10} plus {2, 1} gives {14, 11}.
  const Cas cas[] = {
      {"en cours", inscription(1, 1, mars(1)), mars(8), {2, 1}},
      {"terminée avant la référence", inscription(1, 1, mars(1), mars(8)), mars(30), {2, 1}},
      {"terminée après la référence", inscription(1, 1, mars(1), mars(31)), mars(8), {2, 1}},
      {"jusqu'au 15", inscription(1, 1, mars(1)), mars(15), {3, 2}},
      {"une autre personne", inscription(2, 1, mars(1)), mars(15), {3, 2}},
      {"commence après la référence", inscription(1, 1, d(2026, 4, 1)), mars(8), {0, 0}},
      {"fin avant le début", inscription(1, 1, mars(1), d(2026, 2, 28), Historique{3, 2}), mars(30), {3, 2}},
      {"historique seul", inscription(1, 1, d(2026, 4, 1), {}, Historique{12, 10}), mars(8), {12, 10}},
      {"historique et séances", inscription(1, 1, mars(1), {}, Historique{12, 10}), mars(8), {14, 11}},
      {"historique saturé", inscription(1, 1, mars(1), {}, Historique{MAX, MAX - 1}), mars(30), {MAX, MAX}},
      {"autre programme", inscription(1, 2, d(2026, 1, 1)), mars(30), {1, 1}},
      {"programme sans séance", inscription(1, 7, d(2026, 1, 1)), mars(30), {0, 0}},
  };
  const std::vector<Seance> s = seances();
  const IndexPresences index(s);
  for (const Cas& c : cas) {
    EXPECT_EQ(seances_prevues_suivies(s, c.inscription, c.reference), c.attendu) << c.nom;
    EXPECT_EQ(index.prevues_suivies(c.inscription, c.reference), c.attendu) << c.nom;
    std::vector<PrevuesSuivies> un;
    // A span of one enrolment runs the batch version alone, without other enrolments of the same
    // person to share work with.
    prevues_suivies_par_inscription(s, std::span(&c.inscription, 1), c.reference, un);
    EXPECT_EQ(un, std::vector<PrevuesSuivies>{c.attendu}) << c.nom;
  }
  // All the enrolments at once (several of one person in one programme among them), in order.
  std::vector<Inscription> toutes;
  for (const Cas& c : cas) toutes.push_back(c.inscription);
  std::vector<PrevuesSuivies> comptes;
  prevues_suivies_par_inscription(s, toutes, mars(8), comptes);
  ASSERT_EQ(comptes.size(), toutes.size());
  // One reference date serves the whole batch, so the cases' own expected values no longer apply
  // and the single-enrolment function gives the expected count. Result k must belong to enrolment
  // k, which is also case k.
  for (std::size_t k = 0; k < toutes.size(); ++k) {
    EXPECT_EQ(comptes[k], seances_prevues_suivies(s, toutes[k], mars(8))) << cas[k].nom;
  }
}

// Dates come out in the order of the session list, not by date: 15 March is listed first. 8 March
// is missing because only person 2 was there, and 28 February because it precedes the enrolment.
TEST(Presences, DatesDePresenceDansLOrdreDeLaListe) {
  const std::vector<Seance> s = seances();
  const Inscription i = inscription(1, 1, mars(1));
  DatesPresence dates = dates_presence(s, i, mars(15), 1);
  EXPECT_EQ(dates.suivante(), mars(15));
  EXPECT_EQ(dates.suivante(), mars(1));  // once, although listed twice
  EXPECT_EQ(dates.suivante(), std::nullopt);
  // Asking again after the end must keep giving nothing.
  EXPECT_EQ(dates.suivante(), std::nullopt);

  std::vector<Date> parcourues;
  // The same sequence works in a range-based for; a reference date of 14 March drops the 15th.
  for (const Date x : dates_presence(s, i, mars(14), 1)) parcourues.push_back(x);
  EXPECT_EQ(parcourues, std::vector<Date>{mars(1)});
  EXPECT_EQ(IndexPresences(s).dates_presence(i, mars(15), 1), (std::vector<Date>{mars(15), mars(1)}));
  EXPECT_EQ(IndexPresences(s).dates_presence(i, mars(15), 3), std::vector<Date>{});
}

// Unlike the attendance dates, a programme's sessions are sorted by date: ids 2, 3, 5, 1 stand for
// 28 February, 1, 8 and 15 March. An unknown programme gives an empty list.
TEST(Presences, SeancesDUnProgramme) {
  const std::vector<Seance> s = seances();
  std::vector<uint32_t> ids;
  for (const Seance* x : seances_de(s, 1)) ids.push_back(x->id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 3, 5, 1}));
  EXPECT_TRUE(seances_de(s, 9).empty());
}

// A person is on the roster when the enrolment covers the day and the person has not left before
// it. End and exit dates are inclusive: anne, leaving on 10 March, is still listed that day, and
// enrolment 10 is still listed on 31 March. The result holds one entry per enrolment, so a person
// with two overlapping ones appears twice.
TEST(Presences, InscritsLe) {
  Dossier dossier;
  Personne zoe, anne, doublon;
  zoe.id = 1;
  zoe.prenom = "Zoé";
  anne.id = 2;
  anne.prenom = "anne";
  anne.date_sortie = mars(10);
  doublon.id = 1;
  doublon.prenom = "Aaron";  // a second bearer of the same id is never used
  dossier.personnes = {zoe, anne, doublon};
  dossier.inscriptions = {
      Inscription{10, 1, 1, mars(1), mars(31), {}},
      Inscription{11, 2, 1, mars(1), {}, {}},
      Inscription{12, 3, 1, mars(1), {}, {}},  // nobody bears id 3
      Inscription{13, 1, 1, mars(5), {}, {}},
      Inscription{14, 2, 2, mars(1), {}, {}},
  };
  struct Cas {
    Date date;
    std::vector<uint32_t> inscriptions;
  };
  // anne comes before Zoé although a byte comparison would put the capital Z first, so the order
  // ignores case.
  const Cas cas[] = {
      {d(2026, 2, 28), {}},
      {mars(1), {11, 10}},
      {mars(10), {11, 10, 13}},  // Zoé twice, in list order
      {mars(11), {10, 13}},      // Anne left the day before
      {mars(31), {10, 13}},
      {d(2026, 4, 1), {13}},
  };
  for (const Cas& c : cas) {
    std::vector<uint32_t> obtenu;
    for (const auto& [i, p] : inscrits_le(dossier, 1, c.date)) {
      obtenu.push_back(i->id);
      EXPECT_EQ(p->id, i->personne);
      EXPECT_NE(p->prenom, "Aaron");
    }
    EXPECT_EQ(obtenu, c.inscriptions) << date_iso(c.date);
  }
}

// The slot, place and instructor are trimmed, blank ones are dropped together with their
// separator, and the rest are joined by a middle dot. Only the instructor gets a label, and the
// programme's name does not appear.
TEST(Presences, DescriptionProgramme) {
  struct Cas {
    Programme p;
    const char* attendu;
  };
  const Cas cas[] = {
      {Programme{1, "Marche", "lundi 10 h", "Parc", "A. B.", true}, "lundi 10 h \u00B7 Parc \u00B7 intervenant : A. B."},
      {Programme{1, "Marche", " \u00A0", "\t", " ", true}, ""},
      {Programme{1, "Marche", "", "", " Anne ", true}, "intervenant : Anne"},
      {Programme{1, "Marche", "", " Gymnase ", "", true}, "Gymnase"},
      {Programme{1, "Marche", "mardi", "", "Paul", true}, "mardi \u00B7 intervenant : Paul"},
  };
  for (const Cas& c : cas) EXPECT_EQ(description_programme(c.p), c.attendu) << c.attendu;
}

// Each order exists as a function that takes the list for every comparison and as a comparator
// object built from it once; both must sort alike.
TEST(Presences, OrdresDeLExport) {
  Personne p1, p2, p2bis;
  p1.id = 1;
  p1.code = "B-0001";
  p2.id = 2;
  p2.code = "B-0002";
  p2bis.id = 2;
  p2bis.code = "A-0000";  // ignored: not the first bearer of id 2
  const std::vector<Personne> personnes = {p2, p1, p2bis};
  const std::vector<Bilan> bilans = {
      Bilan{1, 2, TypeBilan::Initial, d(2026, 1, 10), "", {}},
      Bilan{2, 1, TypeBilan::Final, d(2026, 12, 1), "", {}},
      Bilan{3, 9, TypeBilan::Initial, d(2027, 1, 1), "", {}},
      Bilan{4, 1, TypeBilan::Initial, d(2026, 2, 1), "", {}},
      Bilan{5, 8, TypeBilan::Initial, d(2026, 1, 1), "", {}},
  };
  const auto ids = [](std::vector<const Bilan*> v) {
    std::vector<uint32_t> r;
    for (const Bilan* b : v) r.push_back(b->id);
    return r;
  };
  std::vector<const Bilan*> tries;
  for (const Bilan& b : bilans) tries.push_back(&b);
  // Copied before either sort, so both start from the same order and ties would resolve alike.
  auto avec_fonction = tries;
  std::stable_sort(avec_fonction.begin(), avec_fonction.end(),
                   [&](const Bilan* a, const Bilan* b) { return comparer_identifiant_puis_date(*a, *b, personnes); });
  std::stable_sort(tries.begin(), tries.end(), ComparateurIdentifiantPuisDate(personnes));
  // Assessments 5 and 3 come first because no listed person bears ids 8 and 9. Then the code
  // decides, B-0001 before B-0002, and the date separates 4 from 2. Using the second bearer's
  // A-0000 would move assessment 1 ahead of 4.
  EXPECT_EQ(ids(avec_fonction), (std::vector<uint32_t>{5, 3, 4, 2, 1}));
  EXPECT_EQ(ids(tries), ids(avec_fonction));

  const std::vector<Programme> programmes = {Programme{1, "marche", "", "", "", true},
                                             Programme{2, "Marche", "", "", "", true},
                                             Programme{3, "Aquagym", "", "", "", true}};
  const std::vector<Seance> s = {Seance{1, 1, mars(2), {}}, Seance{2, 2, mars(2), {}}, Seance{3, 9, mars(2), {}},
                                 Seance{4, 3, mars(2), {}}, Seance{5, 1, mars(1), {}}};
  std::vector<uint32_t> ordre_f, ordre_c;
  auto a = s, b = s;
  std::stable_sort(a.begin(), a.end(),
                   [&](const Seance& x, const Seance& y) { return comparer_date_puis_nom_lie(x, y, programmes); });
  std::stable_sort(b.begin(), b.end(), ComparateurDatePuisNomLie(programmes));
  for (const Seance& x : a) ordre_f.push_back(x.id);
  for (const Seance& x : b) ordre_c.push_back(x.id);
  // The date comes first, so session 5 leads. On 2 March the unknown programme 9 precedes Aquagym,
  // and "Marche" precedes "marche": were case ignored, the stable sort would leave session 1
  // before session 2.
  EXPECT_EQ(ordre_f, (std::vector<uint32_t>{5, 3, 4, 2, 1}));
  EXPECT_EQ(ordre_c, ordre_f);
}

}  // namespace test_presences
