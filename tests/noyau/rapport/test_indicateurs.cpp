/*
 * Checks the yearly figures computed from controlled rows: activity, delays, attendance, exits,
 * profile, paired assessments, follow-up after exit and completeness. Most tests build the rows by
 * hand with short helpers, assemble them with lignes and call calculer_indicateurs for one year,
 * so each figure can be worked out from the few rows shown. Dates sit on the bounds of the year or
 * of a class, where a wrong comparison would show. The last test goes through controler first, to
 * check that excluded rows and cleared values reach the figures as intended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "noyau/rapport/indicateurs.hpp"
#include "tests/noyau/rapport/dossier_essai.hpp"

namespace test_indicateurs {

using namespace dossier_essai;

// The rows refer to texts, pathologies and values that outlive them, as the dossier's records do
// in the pass: those of these tests are kept here until the tests end.
template <class T>
const T& garder(T valeur) {
  // One deque for each type T. Adding at the end of a deque leaves references to its elements
  // valid, whereas a vector could move them when it grows and leave earlier rows dangling.
  static std::deque<T> gardes;
  return gardes.emplace_back(std::move(valeur));
}

// Rows built directly, as the data-quality pass would hand them over: the figures read them
// as they are.
LignePersonne lp(uint32_t id, Date accueil, std::optional<Date> sortie = {}) {
  LignePersonne p;
  p.id = id;
  // The text is built here and would die with this function, so it is stored with garder before
  // the row refers to it.
  p.code = garder("B-" + std::to_string(id));
  p.date_accueil = accueil;
  p.date_sortie = sortie;
  return p;
}

LigneBilan lb(uint32_t personne, TypeBilan type, Date date, Valeurs valeurs = {}) {
  // The row holds a pointer to its measured values, hence garder. The fields are given by
  // position, here and in the two helpers below, so a change in the order of the struct's members
  // must be carried over.
  return LigneBilan{0, personne, type, date, &garder(std::move(valeurs)), false};
}

LigneInscription li(uint32_t personne, Date debut, std::optional<Date> fin, uint32_t prevues, uint32_t suivies) {
  // Programme names are literals, which live as long as the program, so they need no garder.
  return LigneInscription{0, personne, "Gym", debut, fin, prevues, suivies, false};
}

LigneOrientation lo(uint32_t personne, Date date, TypeOrientation type = TypeOrientation::Club,
                    std::optional<bool> retour = {}) {
  // An empty retour means that nothing is recorded, which the figures tell apart from a recorded
  // false.
  return LigneOrientation{0, personne, date, type, "Club", retour, false};
}

// Missing lists stay empty, so a test passes only the kinds of rows its figures need. The current
// date matters as much as the year asked for: it decides which follow-ups are due and how far an
// open enrolment runs.
DonneesControlees lignes(Date aujourdhui, std::vector<LignePersonne> personnes, std::vector<LigneBilan> bilans = {},
                         std::vector<LigneInscription> inscriptions = {}, std::vector<LigneOrientation> orientations = {}) {
  DonneesControlees x;
  x.aujourdhui = aujourdhui;
  x.personnes = std::move(personnes);
  x.bilans = std::move(bilans);
  x.inscriptions = std::move(inscriptions);
  x.orientations = std::move(orientations);
  return x;
}

const Date FIN_2025 = d(2025, 12, 31);
constexpr auto I = TypeBilan::Initial;
constexpr auto M = TypeBilan::Intermediaire;
constexpr auto F = TypeBilan::Final;

// Keeps the counts alone, in the order of the categories, so that one comparison covers both the
// values and their order.
std::vector<uint64_t> effectifs(const std::vector<Categorie>& categories) {
  std::vector<uint64_t> r;
  for (const Categorie& c : categories) r.push_back(c.effectif);
  return r;
}

TEST(Indicateurs, Mediane) {
  struct Cas {
    std::vector<double> valeurs;
    std::optional<double> attendue;
  };
  // With an even count the two middle values are averaged: 30, 60, 90, 200 gives (60 + 90) / 2 =
  // 75. No value gives no median rather than 0.
  const Cas cas[] = {{{}, std::nullopt},          {{20, 10}, 15},        {{90, 10, 20}, 20},
                     {{30, 200, 60, 90}, 75},     {{-0.0, 0.0, -0.0}, -0.0}, {{7}, 7}};
  for (const Cas& c : cas) {
    const std::vector<double> copie = c.valeurs;
    const auto m = mediane(c.valeurs);
    EXPECT_EQ(m, c.attendue);
    // Since -0.0 == 0.0, the comparison above cannot tell the two zeros apart; only the sign bit
    // can. Sorted, the case is -0, -0, +0, with -0 in the middle.
    if (m && *m == 0) {
      EXPECT_TRUE(std::signbit(*m));  // the total order puts -0 before +0
    }
    EXPECT_EQ(c.valeurs, copie);  // left as it was
  }
}

TEST(Indicateurs, ActiviteEtBornesDeLAnnee) {
  DonneesControlees x = lignes(
      d(2026, 3, 1),
      {
          lp(1, d(2025, 12, 31)),                    // new in 2025
          lp(2, d(2026, 1, 1)),                      // next year: neither new nor in the file active
          lp(3, d(2023, 5, 2), d(2025, 1, 1)),       // left on 1 January: in the file active
          lp(4, d(2023, 5, 2), d(2024, 12, 31)),     // left the day before: not
          lp(5, d(2019, 5, 2)),                      // never left
          lp(6, d(2025, 3, 10)),                     // initial bilan before the intake
          lp(7, d(2025, 3, 10)),                     // two initial bilans, the earlier in 2024
          lp(8, d(2025, 3, 20)),                     // excluded
      },
      {lb(1, I, d(2026, 1, 20)), lb(6, I, d(2025, 3, 9)), lb(7, I, d(2025, 3, 30)), lb(7, I, d(2024, 12, 1)),
       lb(3, I, d(2025, 1, 1)), lb(5, M, d(2025, 6, 1)), lb(5, F, d(2025, 7, 1)), lb(5, F, d(2026, 7, 1))});
  // Set after the build, since lp leaves the row included. Person 8 would otherwise add one to the
  // new persons, to the file active and to March.
  x.personnes[7].exclue = true;
  x.bilans.push_back(lb(8, I, d(2025, 3, 20)));  // its person's row is excluded: still counted
  const Indicateurs r = calculer_indicateurs(x, 2025);
  EXPECT_EQ(r.annee, 2025);
  EXPECT_EQ(r.nouveaux, 3u);  // 1, 6, 7
  EXPECT_EQ(r.file_active, 5u);  // 1, 3, 5, 6, 7
  // Index 0 is January: persons 6 and 7 make the 2 of March, person 1 the 1 of December.
  EXPECT_EQ(r.accueils_par_mois, (std::array<uint64_t, 12>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(r.bilans_initiaux, 4u);  // 6, 7, 3 and 8; 7's 2024 one and 1's 2026 one are not of the year
  // Of person 5's two finals, the one of July 2026 lies outside the year, which leaves one of each
  // kind.
  EXPECT_EQ(r.bilans_intermediaires, 1u);
  EXPECT_EQ(r.bilans_finaux, 1u);
  // An initial bilan of any date will do here: person 1's is from 2026 and person 7's first from
  // 2024, yet both persons count.
  EXPECT_EQ(r.nouveaux_avec_bilan_initial, 3u);
  // Person 5 has an intermediate and a final bilan but no initial one, so is the only one of the
  // five left out.
  EXPECT_EQ(r.file_active_avec_bilan_initial, 4u);  // 1, 3, 6, 7
  // Person 1: 20 days (its bilan of the next year counts); 6: before the intake, skipped;
  // 7: the earlier initial, before the intake, skipped.
  EXPECT_EQ(r.delai_bilan_initial, 20.0);
}

TEST(Indicateurs, DelaiMedianEtZeroJour) {
  // Delays of 10, 20 and 90 days: the median is 20, where a mean would give 40.
  const DonneesControlees x = lignes(FIN_2025, {lp(1, d(2025, 1, 1)), lp(2, d(2025, 1, 1)), lp(3, d(2025, 1, 1))},
                                     {lb(1, I, d(2025, 1, 11)), lb(2, I, d(2025, 1, 21)), lb(3, I, d(2025, 4, 1))});
  EXPECT_EQ(calculer_indicateurs(x, 2025).delai_bilan_initial, 20.0);
  // A bilan on the day of the intake is a delay of 0 days and is kept: 0 and 20 give 10. Dropping
  // it would give 20.
  const DonneesControlees e =
      lignes(FIN_2025, {lp(1, d(2025, 1, 1)), lp(2, d(2025, 1, 1))}, {lb(1, I, d(2025, 1, 1)), lb(2, I, d(2025, 1, 21))});
  EXPECT_EQ(calculer_indicateurs(e, 2025).delai_bilan_initial, 10.0);
  // With nobody received there is no delay to report, which differs from a delay of 0.
  EXPECT_EQ(calculer_indicateurs(lignes(FIN_2025, {}), 2025).delai_bilan_initial, std::nullopt);
}

TEST(Indicateurs, Orientations) {
  // Both ends of the year belong to it, 1 January and 31 December 2025, while 1 January 2026 does
  // not. With the one of 5 May, that makes three.
  DonneesControlees x = lignes(FIN_2025, {lp(1, d(2024, 1, 1)), lp(2, d(2024, 1, 1))}, {}, {},
                               {lo(1, d(2025, 12, 31), TypeOrientation::Club, true),
                                lo(1, d(2025, 1, 1), TypeOrientation::Professionnel, false),
                                lo(2, d(2026, 1, 1), TypeOrientation::Club, true), lo(2, d(2025, 5, 5))});
  // Dated within the year, so that its exclusion is the only thing that keeps it out of the
  // counts.
  x.orientations.push_back(lo(2, d(2025, 6, 6)));
  x.orientations.back().exclue = true;
  const Indicateurs r = calculer_indicateurs(x, 2025);
  EXPECT_EQ(r.orientations, 3u);
  // Persons are counted once each: person 1 has two orientations of the year, person 2 one.
  EXPECT_EQ(r.personnes_orientees, 2u);
  // Types without any orientation keep their place with a 0, so the positions do not depend on the
  // data.
  EXPECT_EQ(effectifs(r.types_orientation.categories), (std::vector<uint64_t>{0, 2, 1, 0}));
  EXPECT_EQ(r.types_orientation.categories[0].libelle, "Programme de la Kavel");
  EXPECT_EQ(r.types_orientation.base, 3u);
  EXPECT_EQ(r.types_orientation.renseignes, 3u);
  EXPECT_EQ(r.retours_recus, 1u);
  // The recorded true and false both count as filled; the orientation of 5 May has no value and
  // does not. Only the true is a return received.
  EXPECT_EQ(r.retours_renseignes, 2u);
}

TEST(Indicateurs, Assiduite) {
  const Date aujourdhui = d(2026, 3, 1);
  const DonneesControlees x = lignes(
      aujourdhui, {lp(1, d(2020, 1, 1)), lp(2, d(2020, 1, 1)), lp(3, d(2020, 1, 1)), lp(4, d(2020, 1, 1)),
                   lp(5, d(2020, 1, 1))},
      {},
      {
          li(1, d(2023, 4, 1), {}, 10, 9),               // open since 2023: active
          li(1, d(2025, 2, 1), d(2025, 6, 1), 10, 3),    // person 1: 12 of 20, 0.6
          li(2, d(2024, 2, 1), d(2024, 12, 31), 50, 0),  // ended the year before: not active
          li(2, d(2025, 1, 1), {}, 10, 5),               // exactly 0.5
          li(3, d(2025, 12, 31), {}, 5, 4),              // exactly 0.8
          li(4, d(2025, 6, 1), {}, 0, 0),                // nothing planned: counted, in no class
          li(5, d(2026, 6, 1), {}, 7, 7),                // starts after today, in 2026: not in 2025
      });
  const Indicateurs r = calculer_indicateurs(x, 2025);
  // Active means overlapping the year: both of person 1's, the second of person 2's, and those of
  // persons 3 and 4.
  EXPECT_EQ(r.inscriptions_actives, 5u);
  // Persons 1 to 4, with person 1 counted once for two enrolments.
  EXPECT_EQ(r.personnes_inscrites, 4u);
  // Whole enrolments are summed, not the share that falls in the year: 10 + 10 + 10 + 5 + 0
  // planned, and 9 + 3 + 5 + 4 + 0 attended. The one opened in 2023 brings all of its sessions.
  EXPECT_EQ(r.seances_proposees, 35u);
  EXPECT_EQ(r.seances_suivies, 21u);
  // A ratio of the sums, 0.6, not the mean of the persons' own rates, which would be (0.6 + 0.5 +
  // 0.8) / 3, about 0.63.
  EXPECT_EQ(r.taux_assiduite, 21.0 / 35.0);
  ASSERT_EQ(r.classes_assiduite.size(), 3u);
  EXPECT_EQ(r.classes_assiduite[0].libelle, "Moins de 50 %");
  EXPECT_EQ(r.classes_assiduite[1].libelle, "50 à 79 %");
  EXPECT_EQ(r.classes_assiduite[2].libelle, "80 % et plus");
  // Each person is classed once, on all their active enrolments: person 1 at 12 / 20 = 0.6 and
  // person 2 at 0.5 share the middle class, and person 3 at 0.8 is in the top one. Lower bounds
  // belong to their class. Person 4 has no rate, as nothing was planned.
  EXPECT_EQ(effectifs(r.classes_assiduite), (std::vector<uint64_t>{0, 2, 1}));
  // An open enrolment starting after today counts in the year of its start only.
  EXPECT_EQ(calculer_indicateurs(x, 2026).inscriptions_actives, 5u);
  // An enrolment without an end reaches no further than the current date, 1 March 2026, so even
  // those still open are not active in 2027.
  EXPECT_EQ(calculer_indicateurs(x, 2027).inscriptions_actives, 0u);
}

TEST(Indicateurs, SommesDeSeancesSur64Bits) {
  constexpr uint32_t MAX = std::numeric_limits<uint32_t>::max();
  const DonneesControlees x = lignes(FIN_2025, {lp(1, d(2025, 1, 1))}, {},
                                     {li(1, d(2025, 1, 1), {}, MAX, MAX - 1), li(1, d(2025, 2, 1), {}, MAX, 2)});
  const Indicateurs r = calculer_indicateurs(x, 2025);
  EXPECT_EQ(r.seances_proposees, 2ull * MAX);
  // MAX is widened before the addition; in 32 bits MAX + 1 would itself be 0 and the expectation
  // would be wrong.
  EXPECT_EQ(r.seances_suivies, uint64_t{MAX} + 1);
  ASSERT_TRUE(r.taux_assiduite);
  EXPECT_LT(*r.taux_assiduite, 0.51);  // 32-bit sums would wrap to 0 attended of 4294967294 planned
  // The rate is just above one half, so the person is in the middle class: the sums for one person
  // need 64 bits as well.
  EXPECT_EQ(effectifs(r.classes_assiduite), (std::vector<uint64_t>{0, 1, 0}));
}

TEST(Indicateurs, Sorties) {
  // Adds the motive to a person who left; none stands for an exit whose motive was not filled in.
  auto sortie = [](uint32_t id, Date accueil, Date depart, std::optional<MotifSortie> motif) {
    LignePersonne p = lp(id, accueil, depart);
    p.motif_sortie = motif;
    return p;
  };
  const DonneesControlees x = lignes(FIN_2025, {
                                                   sortie(1, d(2024, 12, 1), d(2024, 12, 31), MotifSortie::Abandon),
                                                   sortie(2, d(2025, 1, 1), d(2025, 1, 31), MotifSortie::Abandon),
                                                   sortie(3, d(2025, 1, 1), d(2025, 3, 2), MotifSortie::Abandon),
                                                   sortie(4, d(2025, 1, 1), d(2025, 4, 1), MotifSortie::Termine),
                                                   sortie(5, d(2025, 1, 1), d(2025, 7, 20), std::nullopt),
                                               });
  const Indicateurs r = calculer_indicateurs(x, 2025);
  // Person 1 left on 31 December 2024, the day before the year begins, and is in none of these
  // figures.
  EXPECT_EQ(r.sorties, 4u);
  EXPECT_EQ(r.motifs_sortie.base, 4u);
  EXPECT_EQ(r.motifs_sortie.renseignes, 3u);
  EXPECT_EQ(effectifs(r.motifs_sortie.categories), (std::vector<uint64_t>{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(r.motifs_sortie.categories[0].libelle, "Parcours terminé");
  // Two abandonments out of the three known motives. The exit without a motive stays in the base
  // of 4 but not in this denominator.
  EXPECT_EQ(r.taux_abandon, 2.0 / 3.0);
  // The median of four durations is the mean of the middle two, (60 + 90) / 2; the mean of all
  // four would be 95.
  EXPECT_EQ(r.duree_parcours, 75.0);  // 30, 60, 90 and 200 days
  // Leaving on the day of arrival is a duration of 0 days, a real value. With no motive known, the
  // abandonment rate has nothing to divide by and stays empty.
  const DonneesControlees meme_jour = lignes(FIN_2025, {sortie(1, d(2025, 5, 5), d(2025, 5, 5), std::nullopt)});
  EXPECT_EQ(calculer_indicateurs(meme_jour, 2025).duree_parcours, 0.0);
  EXPECT_EQ(calculer_indicateurs(meme_jour, 2025).taux_abandon, std::nullopt);
}

TEST(Indicateurs, Profil) {
  auto ne = [](uint32_t id, Date accueil, Naissance naissance) {
    LignePersonne p = lp(id, accueil);
    p.naissance = naissance;
    return p;
  };
  // A full date counts completed years: born on 15 March 1960, a person is still 64 on 14 March
  // 2025 and 65 the next day. Born on 29 February, they have not had their birthday by 28 February
  // of a common year. The year alone gives the plain difference.
  const DonneesControlees x = lignes(
      FIN_2025, {
                    ne(1, d(2025, 3, 14), Naissance::complete(d(1960, 3, 15))),  // 64
                    ne(2, d(2025, 3, 15), Naissance::complete(d(1960, 3, 15))),  // 65
                    ne(3, d(2025, 2, 28), Naissance::complete(d(1960, 2, 29))),  // 64
                    ne(4, d(2025, 6, 1), Naissance::annee_seule(2008)),          // 17
                    ne(5, d(2025, 6, 1), Naissance::annee_seule(2007)),          // 18
                    ne(6, d(2025, 6, 1), Naissance::annee_seule(1951)),          // 74
                    ne(7, d(2025, 6, 1), Naissance::annee_seule(1950)),          // 75
                    ne(8, d(2025, 6, 1), Naissance::annee_seule(1800)),          // 225: no class
                    ne(9, d(2025, 6, 1), Naissance::annee_seule(2030)),          // negative: no age
                    ne(10, d(2025, 6, 1), Naissance::annee_seule(std::numeric_limits<int32_t>::min())),
                    lp(11, d(2025, 6, 1)),
                });
  const Indicateurs r = calculer_indicateurs(x, 2025);
  EXPECT_EQ(r.base_profil, 11u);
  EXPECT_EQ(r.ages.base, 11u);
  // Persons 9, whose age would be negative, and 11, without a birth, have no age. The implausibly
  // high ages of persons 8 and 10 do count as filled.
  EXPECT_EQ(r.ages.renseignes, 9u);
  // Seven persons in classes for nine ages: 225 and the age of over two thousand million belong to
  // none. The fifth class takes 64, 65, 64 and 74.
  EXPECT_EQ(effectifs(r.ages.categories), (std::vector<uint64_t>{1, 1, 0, 0, 4, 1}));
  EXPECT_EQ(r.ages.categories[5].libelle, "75 ans et plus");
  const double grand = 2025.0 + 2147483648.0;  // computed in 64 bits, never wrapped
  // Ages without a class still enter the mean and its divisor of 9.
  EXPECT_DOUBLE_EQ(*r.age_moyen, (64 + 65 + 64 + 17 + 18 + 74 + 75 + 225 + grand) / 9);
  // Fifth of nine in order: 17, 18, 64, 64, 65, 74, 75, 225 and the huge one. Unlike the mean, it
  // is not pulled up by the last two.
  EXPECT_EQ(r.age_median, 65.0);
}

TEST(Indicateurs, SexesOriginesPathologiesAld) {
  auto avec = [](uint32_t id, std::optional<Sexe> sexe, std::optional<Origine> origine,
                 std::vector<Pathologie> pathologies, std::optional<bool> ald) {
    LignePersonne p = lp(id, d(2025, 6, 1));
    p.sexe = sexe;
    p.origine = origine;
    // The row refers to the list without owning it, so the list is kept alive. An empty list means
    // that nothing was filled in.
    p.pathologies = garder(std::move(pathologies));
    p.ald = ald;
    return p;
  };
  using P = Pathologie;
  // Person 1 lists Diabète twice, person 3 nothing, person 2 only "Aucune", and person 6 "Aucune"
  // beside three pathologies.
  const DonneesControlees x = lignes(
      FIN_2025, {
                    avec(1, Sexe::Femme, Origine::Prescription, {P::Diabete, P::Hypertension, P::Diabete}, true),
                    avec(2, Sexe::Homme, {}, {P::Aucune}, false),
                    avec(3, {}, Origine::Autre, {}, {}),
                    avec(4, Sexe::Femme, {}, {P::Cancer, P::Diabete, P::Surpoids}, true),
                    avec(5, {}, {}, {P::Cancer, P::Diabete, P::Surpoids}, {}),
                    avec(6, {}, {}, {P::Cancer, P::Diabete, P::Surpoids, P::Aucune}, {}),
                    avec(7, {}, {}, {P::Diabete}, {}),
                });
  const Indicateurs r = calculer_indicateurs(x, 2025);
  EXPECT_EQ(r.sexes.base, 7u);
  EXPECT_EQ(r.sexes.renseignes, 3u);
  EXPECT_EQ(effectifs(r.sexes.categories), (std::vector<uint64_t>{2, 1, 0}));
  EXPECT_EQ(r.origines.renseignes, 2u);
  EXPECT_EQ(r.origines.categories[0].libelle, "Prescription médicale");
  EXPECT_EQ(r.ald.categories[0].libelle, "Oui");
  // A recorded false is an answer: persons 1 and 4 say yes, person 2 no, and the other four count
  // as missing.
  EXPECT_EQ(effectifs(r.ald.categories), (std::vector<uint64_t>{2, 1}));
  EXPECT_EQ(r.ald.renseignes, 3u);
  // Diabète 5, then Surpoids and Cancer at 3 in the order of the list, then the others at 0.
  std::vector<std::string> ordre;
  for (const Categorie& c : r.pathologies.categories) ordre.push_back(c.libelle);
  EXPECT_EQ(ordre, (std::vector<std::string>{"Diabète", "Surpoids / obésité", "Cancer", "Hypertension artérielle",
                                             "Maladie cardio-vasculaire", "Maladie respiratoire chronique",
                                             "Maladie ostéo-articulaire / douleurs chroniques", "Santé mentale",
                                             "Maladie neurologique", "Perte d'autonomie / chutes",
                                             "Autre maladie chronique"}));
  // Counts persons, not mentions: person 1's repeated Diabète adds one, which gives 5 for persons
  // 1, 4, 5, 6 and 7. "Aucune" has no category of its own.
  EXPECT_EQ(effectifs(r.pathologies.categories), (std::vector<uint64_t>{5, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.pathologies.base, 7u);
  EXPECT_EQ(r.pathologies.renseignes, 6u);  // "Aucune" alone counts as filled
  // Person 2's "Aucune" is no pathology, but it does not cancel the others on person 6's row:
  // persons 1, 4, 5, 6 and 7.
  EXPECT_EQ(r.au_moins_une_pathologie, 5u);
}

TEST(Indicateurs, ChoixDeLaPaire) {
  // Each assessment carries its own walk distance, which tells which one the pair took.
  auto b = [](TypeBilan type, Date date, double marche) { return lb(1, type, date, {{Mesure::Marche6, marche}}); };
  // In the year before the one computed: the initial bilan of a pair may be older, whereas the
  // follow-up must fall in the year.
  const Date initial = d(2024, 11, 5);
  struct Cas {
    const char* nom;
    std::vector<LigneBilan> bilans;
    std::optional<TypeBilan> suivi;  // kind of the follow-up taken, none without a pair
    double marche_initiale;
    double marche_suivi;
  };
  // The order of entry is varied on purpose. The intermediate of October is listed before that of
  // February and still wins by its date; only between two finals of the same day does the first
  // entered decide. In the last case the initial of 2024, entered second, opens the pair, and that
  // of March is ignored.
  const Cas cas[] = {
      {"le final de juin plutôt que l'intermédiaire de mars",
       {b(I, initial, 100), b(M, d(2025, 3, 1), 200), b(F, d(2025, 6, 1), 300)}, F, 100, 300},
      {"le dernier intermédiaire", {b(I, initial, 100), b(M, d(2025, 10, 1), 200), b(M, d(2025, 2, 1), 300)}, M, 100, 200},
      {"deux finals du même jour : le premier saisi",
       {b(I, initial, 100), b(F, d(2025, 6, 1), 200), b(F, d(2025, 6, 1), 300)}, F, 100, 200},
      {"un final le jour du bilan initial n'en est pas un suivi", {b(I, d(2025, 2, 1), 100), b(F, d(2025, 2, 1), 200)},
       std::nullopt, 0, 0},
      {"suivis de l'année suivante seulement", {b(I, initial, 100), b(F, d(2026, 1, 5), 200)}, std::nullopt, 0, 0},
      {"deux bilans initiaux : le plus ancien, le second n'est jamais un suivi",
       {b(I, d(2025, 3, 1), 100), b(I, initial, 200), b(M, d(2025, 2, 1), 300)}, M, 200, 300},
  };
  for (const Cas& c : cas) {
    const Indicateurs r = calculer_indicateurs(lignes(FIN_2025, {lp(1, d(2024, 11, 1))}, c.bilans), 2025);
    // An empty suivi means that no pair is expected. It equals neither F nor M, so the two counts
    // below are then expected at 0 too.
    EXPECT_EQ(r.paires, c.suivi ? 1u : 0u) << c.nom;
    EXPECT_EQ(r.paires_final, c.suivi == F ? 1u : 0u) << c.nom;
    EXPECT_EQ(r.paires_intermediaire, c.suivi == M ? 1u : 0u) << c.nom;
    if (c.suivi) {
      // Index 3 is the walk test. With a single pair each mean is that one assessment's own
      // distance, so it shows which was taken.
      EXPECT_EQ(r.resultats[3].moyenne_initiale, c.marche_initiale) << c.nom;
      EXPECT_EQ(r.resultats[3].moyenne_suivi, c.marche_suivi) << c.nom;
    }
  }
}

TEST(Indicateurs, ResultatsDesMesures) {
  const Date initial = d(2025, 1, 10);
  const Date suivi = d(2025, 6, 10);
  // Person 1 has a final follow-up, person 2 an intermediate one. Zeros are recorded values here,
  // not missing ones; a measure that was not taken is simply absent from the list.
  const DonneesControlees x = lignes(
      FIN_2025, {lp(1, initial), lp(2, initial), lp(3, initial)},
      {
          lb(1, I, initial, {{Mesure::Marche6, 300}, {Mesure::TourTaille, 100}, {Mesure::Taille, 160}, {Mesure::Poids, 90},
                             {Mesure::Prehension, 0}, {Mesure::Equilibre, 0}}),
          lb(1, F, suivi, {{Mesure::Marche6, 360}, {Mesure::TourTaille, 95}, {Mesure::Poids, 80}, {Mesure::Prehension, 20},
                           {Mesure::Equilibre, 0}}),
          lb(2, I, initial, {{Mesure::Marche6, 400}, {Mesure::TourTaille, 100}, {Mesure::Equilibre, 0}}),
          lb(2, M, suivi, {{Mesure::Marche6, 400}, {Mesure::TourTaille, 100}, {Mesure::Prehension, 30},
                           {Mesure::Equilibre, 0}}),
          lb(3, I, initial, {{Mesure::Marche6, 10}}),  // no follow-up: no pair
      });
  const Indicateurs r = calculer_indicateurs(x, 2025);
  // Person 3's walk of 10 m is left out of the initial means as well, or the walk test would start
  // from about 237 instead of 350.
  EXPECT_EQ(r.paires, 2u);
  ASSERT_EQ(r.resultats.size(), 10u);
  std::vector<std::string> codes;
  for (const ResultatMesure& x : r.resultats) codes.push_back(x.code);
  // The order is fixed and the checks below index into it. Height has no row of its own and serves
  // only for the BMI.
  EXPECT_EQ(codes, (std::vector<std::string>{"poids", "imc", "tourTaille", "marche6", "assisDebout", "equilibre",
                                             "prehension", "ricciGagnon", "activite", "tempsAssis"}));
  const ResultatMesure& imc = r.resultats[1];
  EXPECT_EQ(imc.nom, "IMC");
  EXPECT_EQ(imc.unite, "kg/m²");
  EXPECT_EQ(imc.sens, SensProgres::SelonPersonne);
  // The follow-up has no height: the initial one's serves both.
  EXPECT_EQ(imc.effectif, 1u);
  // 90 kg at 1.60 m gives about 35.2, then 80 kg gives 31.25. Height is stored in centimetres, so
  // it is divided by 100 before squaring.
  EXPECT_DOUBLE_EQ(*imc.moyenne_initiale, 90 / (1.6 * 1.6));
  EXPECT_DOUBLE_EQ(*imc.moyenne_suivi, 80 / (1.6 * 1.6));
  // No direction counts as progress for everyone on this measure, so no share is given, even
  // though a pair exists.
  EXPECT_EQ(imc.part_amelioration, std::nullopt);

  const ResultatMesure& marche = r.resultats[3];
  EXPECT_EQ(marche.nom, "Test de marche 6 min");
  EXPECT_EQ(marche.unite, "m");
  EXPECT_EQ(marche.effectif, 2u);
  EXPECT_EQ(marche.moyenne_initiale, 350.0);
  EXPECT_EQ(marche.moyenne_suivi, 380.0);
  EXPECT_EQ(marche.evolution, 30.0);
  // Relative to the initial mean: 30 out of 350, about 8.6 %.
  EXPECT_DOUBLE_EQ(*marche.evolution_pourcent, 100.0 * 30 / 350);
  // Person 1 goes from 300 to 360 and person 2 stays at 400: one in two improved.
  EXPECT_EQ(marche.part_amelioration, 0.5);

  const ResultatMesure& tour = r.resultats[2];
  EXPECT_EQ(tour.evolution, -2.5);
  EXPECT_EQ(tour.part_amelioration, 0.5);  // lower is better: 100 to 95 is progress, 100 to 100 is not

  const ResultatMesure& prehension = r.resultats[6];
  EXPECT_EQ(prehension.effectif, 1u);  // person 2's initial bilan has none: left out of this measure only
  EXPECT_EQ(prehension.moyenne_initiale, 0.0);
  EXPECT_EQ(prehension.evolution, 20.0);
  // A rise from 0 has no percentage, since the division would be by zero; the absolute change of
  // 20 is still given.
  EXPECT_EQ(prehension.evolution_pourcent, std::nullopt);  // initial mean 0

  const ResultatMesure& equilibre = r.resultats[5];
  // Four readings of 0 make two full pairs: a zero counts as measured.
  EXPECT_EQ(equilibre.effectif, 2u);
  EXPECT_EQ(equilibre.part_amelioration, 0.0);  // no change is no progress

  const ResultatMesure& activite = r.resultats[8];
  // The row stays in the list when nobody was measured, with its means empty rather than 0, so the
  // positions hold.
  EXPECT_EQ(activite.effectif, 0u);
  EXPECT_EQ(activite.moyenne_initiale, std::nullopt);
  EXPECT_EQ(activite.evolution, std::nullopt);
  EXPECT_EQ(activite.part_amelioration, std::nullopt);
}

TEST(Indicateurs, RelancesApresLaSortie) {
  // The intake is far in the past so that only the exit date and the answers matter.
  auto sortie = [](uint32_t id, Date depart, std::optional<Reponse> r6, std::optional<Reponse> r12 = {}) {
    LignePersonne p = lp(id, d(2020, 1, 1), depart);
    p.relance_6 = r6;
    p.relance_12 = r12;
    return p;
  };
  struct Cas {
    const char* nom;
    std::vector<LignePersonne> personnes;
    Date aujourdhui;
    uint64_t attendus_6;
    uint64_t attendus_12;
  };
  // A follow-up belongs to the year in which it falls due, not the year of the exit, and is
  // expected once that day is reached. The exit of 15 June 2024 is due at 6 months on 15 December
  // 2024, so 2025 sees only its 12-month one.
  const Cas cas[] = {
      {"sortie le 15 juin : à 6 mois le 15 décembre, pas encore le 14", {sortie(1, d(2025, 6, 15), {})}, d(2025, 12, 14), 0, 0},
      {"le 15 décembre venu", {sortie(1, d(2025, 6, 15), {})}, d(2025, 12, 15), 1, 0},
      {"à 12 mois d'une sortie de l'an passé, une fois le jour atteint", {sortie(1, d(2024, 6, 15), {})}, d(2025, 6, 15),
       0, 1},
      {"sortie le 31 août : à 6 mois le dernier jour de février", {sortie(1, d(2024, 8, 31), {})}, d(2025, 2, 28), 1, 0},
      {"et le 29 en année bissextile", {sortie(1, d(2023, 8, 31), {})}, d(2024, 2, 28), 0, 0},
  };
  for (const Cas& c : cas) {
    // The year computed is that of the current date, so the cases test due dates of the running
    // year.
    const int32_t annee = c.aujourdhui.annee();
    const Indicateurs r = calculer_indicateurs(lignes(c.aujourdhui, c.personnes), annee);
    EXPECT_EQ(r.maintien_6.attendus, c.attendus_6) << c.nom;
    EXPECT_EQ(r.maintien_12.attendus, c.attendus_12) << c.nom;
  }
  // Completes the last case of the table: one day later, on 29 February, the follow-up is due.
  const Indicateurs bissextile = calculer_indicateurs(lignes(d(2024, 2, 29), {sortie(1, d(2023, 8, 31), {})}), 2024);
  EXPECT_EQ(bissextile.maintien_6.attendus, 1u);

  const DonneesControlees reponses = lignes(
      FIN_2025, {sortie(1, d(2025, 1, 10), Reponse::Oui), sortie(2, d(2025, 2, 10), Reponse::Oui),
                 sortie(3, d(2025, 3, 10), Reponse::Non), sortie(4, d(2025, 4, 10), Reponse::NonJoignable),
                 sortie(5, d(2025, 5, 10), {}), sortie(6, d(2025, 8, 10), Reponse::Oui)});
  const Indicateurs r = calculer_indicateurs(reponses, 2025);
  // Five are due, since person 6's falls on 10 February 2026 and their early yes is ignored. Four
  // of them are answered: two yes, one no, one unreachable. The rate leaves out the unreachable: 2
  // / (2 + 1).
  EXPECT_EQ(r.maintien_6, (MaintienRelance{2.0 / 3.0, 5, 4, 2, 1, 1}));
  // All the exits are from 2025, so their 12-month dates fall in 2026.
  EXPECT_EQ(r.maintien_12, (MaintienRelance{std::nullopt, 0, 0, 0, 0, 0}));
  // No row holds a 3-month answer, so this horizon is absent altogether rather than empty.
  EXPECT_EQ(r.maintien_3, std::nullopt);
  ASSERT_EQ(r.completude.size(), 22u);
  EXPECT_EQ(r.completude[8].code, "suivi6");
  // Only the person with no answer is missing; an unreachable one, person 4, counts as filled.
  EXPECT_EQ(r.completude[8].manquants, std::vector<uint32_t>{5});

  // One 3-month answer anywhere, even far from the year, brings the horizon and its row.
  DonneesControlees avec_3 = reponses;
  avec_3.personnes.push_back(lp(7, d(2010, 1, 1), d(2010, 6, 1)));
  avec_3.personnes.back().relance_3 = Reponse::Non;
  const Indicateurs r3 = calculer_indicateurs(avec_3, 2025);
  ASSERT_TRUE(r3.maintien_3);
  // The six exits of 2025 are due from April to November. Person 7, due in 2010, only switches the
  // horizon on.
  EXPECT_EQ(r3.maintien_3->attendus, 6u);
  ASSERT_EQ(r3.completude.size(), 23u);
  // The new row goes before the 6-month one, which moves it and the later rows down by one.
  EXPECT_EQ(r3.completude[8].code, "suivi3");
}

TEST(Indicateurs, TableDeCompletude) {
  // Three persons received in the year, each with different gaps, and person 4 from 2020, who
  // counts only in the row on intake dates.
  LignePersonne a = lp(1, d(2025, 2, 1), d(2025, 9, 1));
  a.naissance = Naissance::annee_seule(1970);
  a.sexe = Sexe::Femme;
  a.origine = Origine::Autre;
  LignePersonne b = lp(2, d(2025, 2, 1));
  b.origine = Origine::Autre;
  LignePersonne c = lp(3, d(2025, 2, 1));
  c.origine = Origine::Prescription;
  c.pathologies = garder(std::vector<Pathologie>{Pathologie::Aucune});
  const DonneesControlees donnees = lignes(
      FIN_2025, {a, b, c, lp(4, d(2020, 1, 1))},
      {lb(2, I, d(2025, 3, 1), {{Mesure::Poids, 70}}), lb(2, I, d(2025, 3, 8), {{Mesure::Poids, 71}}),
       lb(3, I, d(2024, 3, 1))},
      {li(1, d(2025, 1, 1), {}, 4, 2)}, {lo(3, d(2025, 4, 1), TypeOrientation::Club, true), lo(1, d(2025, 4, 2))});
  const Indicateurs r = calculer_indicateurs(donnees, 2025);
  struct Ligne {
    const char* code;
    const char* libelle;
    const char* rubrique;
    uint64_t base;
    std::vector<uint32_t> manquants;
  };
  const char* profil = "Profil des personnes accueillies dans l\u2019année";
  const char* tests = "Tests des bilans initiaux de l\u2019année";
  // The missing persons are listed by id. For the tests the base is the assessments, not the
  // persons: person 2 has two initial bilans in 2025 and appears twice when both lack a measure.
  // Person 3's, from 2024, is outside that base but does satisfy the row on having an initial
  // bilan.
  const Ligne attendues[] = {
      {"dateAccueil", "Date d'accueil (toutes les lignes)", "Activité", 4, {}},
      {"age", "Date ou année de naissance", profil, 3, {2, 3}},
      {"sexe", "Sexe", profil, 3, {2, 3}},
      {"origine", "Origine", profil, 3, {}},
      {"pathologies", "Pathologies (ou « Aucune »)", profil, 3, {1, 2}},
      {"ald", "ALD", profil, 3, {1, 2, 3}},
      {"bilanInitial", "Bilan initial enregistré (personnes accueillies dans l\u2019année)", "Parcours", 3, {1}},
      {"motifSortie", "Motif de sortie (sorties de l\u2019année)", "Parcours", 1, {1}},
      {"suivi6", "Pratique à 6 mois (relances dues dans l\u2019année)", "Parcours", 0, {}},
      {"suivi12", "Pratique à 12 mois (relances dues dans l\u2019année)", "Parcours", 0, {}},
      {"assiduite", "Séances proposées et suivies", "Assiduité et orientations", 1, {}},
      {"retour", "Retour des partenaires (orientations de l\u2019année)", "Assiduité et orientations", 2, {1}},
      {"test.poids", "Poids (kg)", tests, 2, {}},
      {"test.taille", "Taille (cm)", tests, 2, {2, 2}},
      {"test.tourTaille", "Tour de taille (cm)", tests, 2, {2, 2}},
      {"test.marche6", "Test de marche 6 min (m)", tests, 2, {2, 2}},
      {"test.assisDebout", "Assis-debout 30 s (nombre)", tests, 2, {2, 2}},
      {"test.equilibre", "Équilibre unipodal (s)", tests, 2, {2, 2}},
      {"test.prehension", "Force de préhension (kg)", tests, 2, {2, 2}},
      {"test.ricciGagnon", "Score Ricci-Gagnon", tests, 2, {2, 2}},
      {"test.activite", "Activité physique (min/semaine)", tests, 2, {2, 2}},
      {"test.tempsAssis", "Temps assis (h/jour)", tests, 2, {2, 2}},
  };
  // Must hold before the loop, which reads both tables by the same index.
  ASSERT_EQ(r.completude.size(), std::size(attendues));
  for (std::size_t i = 0; i < std::size(attendues); ++i) {
    const LigneCompletude& l = r.completude[i];
    const Ligne& a = attendues[i];
    EXPECT_EQ(l.code, a.code);
    EXPECT_EQ(l.libelle, a.libelle) << a.code;
    EXPECT_EQ(l.rubrique, a.rubrique) << a.code;
    EXPECT_EQ(l.base, a.base) << a.code;
    EXPECT_EQ(l.manquants, a.manquants) << a.code;
    EXPECT_EQ(l.renseignes, a.base - a.manquants.size()) << a.code;
    // Person 1 left in September 2025, so no follow-up is due in the year and those bases are 0:
    // the rate is then empty, not 0 or 100 %.
    if (a.base == 0) {
      EXPECT_EQ(l.taux, std::nullopt) << a.code;
    } else {
      EXPECT_DOUBLE_EQ(*l.taux, static_cast<double>(l.renseignes) / static_cast<double>(a.base)) << a.code;
    }
  }
}

// Through the data-quality pass: excluded rows count nowhere and cleared values are missing.
TEST(Indicateurs, SurLesLignesControlees) {
  // Each record but person 3 and the programme carries a fault: person 2 reuses person 1's
  // identifier, the second bilan repeats the first, and the enrolment has 12 sessions attended out
  // of 10.
  Dossier dossier;
  dossier.personnes = {personne(1, d(2025, 2, 1)), personne(2, d(2025, 2, 1), "B-1"), personne(3, d(2025, 3, 1))};
  dossier.personnes[0].naissance = Naissance::complete(d(2025, 3, 1));  // after the intake: cleared
  dossier.personnes[2].naissance = Naissance::annee_seule(1980);
  dossier.bilans = {bilan(1, TypeBilan::Initial, d(2025, 2, 5)), bilan(1, TypeBilan::Initial, d(2025, 2, 5))};
  dossier.programmes = {programme(1, "Gym")};
  dossier.inscriptions = {inscription(3, 1, d(2025, 3, 1), {}, Historique{10, 12})};
  const Indicateurs r = calculer_indicateurs(controler(dossier, FIN_2025), 2025);
  EXPECT_EQ(r.nouveaux, 2u);
  EXPECT_EQ(r.bilans_initiaux, 1u);
  EXPECT_EQ(r.ages.renseignes, 1u);
  // Row 1 is the one on birth. Person 1 lost theirs in the pass and is listed as missing, while
  // the excluded person 2 is not listed at all.
  EXPECT_EQ(r.completude[1].manquants, std::vector<uint32_t>{1});
  EXPECT_EQ(r.inscriptions_actives, 0u);
}

}  // namespace test_indicateurs
