/*
 * Checks what each deletion takes with it and what it must leave. The tests start from the dossier
 * built by exemple(), apply deletions by id, then compare the ids that remain, in order. Each
 * works on its own copy, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "noyau/suivi/suppressions.hpp"

namespace test_suppressions {

template <class T>
std::vector<uint32_t> ids(const std::vector<T>& v) {
  std::vector<uint32_t> r;
  for (const T& x : v) r.push_back(x.id);
  return r;
}

// Builds any record that has an id and a person; its other fields are left as the type's own
// initialisation sets them.
template <class T>
T rec(uint32_t id, uint32_t personne) {
  T x;
  x.id = id;
  x.personne = personne;
  return x;
}

Inscription inscription(uint32_t id, uint32_t personne, uint32_t programme) {
  Inscription x = rec<Inscription>(id, personne);
  x.programme = programme;
  return x;
}

Seance seance(uint32_t id, uint32_t programme, std::vector<uint32_t> presents) {
  Seance s;
  s.id = id;
  s.programme = programme;
  s.presents = std::move(presents);
  return s;
}

// Persons 1, 2 and 3; person 2 has two assessments, one enrolment, one orientation and one
// prescription and was present at three of the five sessions. Programme 10 has two enrolments
// and four sessions, programme 20 one enrolment and one session.
Dossier exemple() {
  Dossier d;
  for (uint32_t id : {1u, 2u, 3u}) {
    Personne p;
    p.id = id;
    d.personnes.push_back(p);
  }
  d.bilans = {rec<Bilan>(1, 1), rec<Bilan>(2, 2), rec<Bilan>(3, 3), rec<Bilan>(4, 2)};
  d.programmes.resize(2);
  d.programmes[0].id = 10;
  d.programmes[1].id = 20;
  d.inscriptions = {inscription(1, 2, 10), inscription(2, 1, 10), inscription(3, 3, 20)};
  d.seances = {seance(1, 10, {1, 2, 3}), seance(2, 10, {2}), seance(3, 20, {3, 2}), seance(4, 10, {1}),
               seance(5, 10, {})};
  d.orientations = {rec<Orientation>(1, 2), rec<Orientation>(2, 1)};
  d.prescriptions = {rec<Prescription>(1, 3), rec<Prescription>(2, 2)};
  return d;
}

// Deleting a person also deletes the records that refer to them, but sessions are shared, so only
// the name on the attendance list goes.
TEST(Suppressions, PersonneAvecTout) {
  Dossier d = exemple();
  EXPECT_TRUE(supprimer_personne(d, 2));
  EXPECT_EQ(ids(d.personnes), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(ids(d.bilans), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(ids(d.inscriptions), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(ids(d.orientations), (std::vector<uint32_t>{2}));
  EXPECT_EQ(ids(d.prescriptions), (std::vector<uint32_t>{1}));
  // The sessions stay, with their other participants, in order.
  ASSERT_EQ(ids(d.seances), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(d.seances[0].presents, (std::vector<uint32_t>{1, 3}));
  // Person 2 was the only one present at session 2, which stays with an empty list instead of
  // disappearing.
  EXPECT_TRUE(d.seances[1].presents.empty());
  EXPECT_EQ(d.seances[2].presents, (std::vector<uint32_t>{3}));
  EXPECT_EQ(d.seances[3].presents, (std::vector<uint32_t>{1}));
  EXPECT_EQ(d.programmes.size(), 2u);
}

// Deleting programme 10 takes enrolments 1 and 2 and sessions 1, 2, 4 and 5. Persons and their
// assessments do not hang on a programme, so their numbers stay the same.
TEST(Suppressions, ProgrammeAvecInscriptionsEtSeances) {
  Dossier d = exemple();
  EXPECT_TRUE(supprimer_programme(d, 10));
  EXPECT_EQ(ids(d.programmes), (std::vector<uint32_t>{20}));
  EXPECT_EQ(ids(d.inscriptions), (std::vector<uint32_t>{3}));
  EXPECT_EQ(ids(d.seances), (std::vector<uint32_t>{3}));
  EXPECT_EQ(d.personnes.size(), 3u);
  EXPECT_EQ(d.bilans.size(), 4u);
}

TEST(Suppressions, BilanEtSeanceSeuls) {
  Dossier d = exemple();
  // The 2 is an assessment id, not a person: assessment 4, which also belongs to person 2, must
  // survive.
  EXPECT_TRUE(retirer_bilan(d, 2));
  EXPECT_EQ(ids(d.bilans), (std::vector<uint32_t>{1, 3, 4}));
  EXPECT_TRUE(supprimer_seance(d, 3));
  EXPECT_EQ(ids(d.seances), (std::vector<uint32_t>{1, 2, 4, 5}));
  // Session 3 was the only one of programme 20, yet enrolment 3 in that programme remains.
  EXPECT_EQ(d.inscriptions.size(), 3u);
}

// An id that nothing bears makes the deletion return false and leave the compared lists as they
// were.
TEST(Suppressions, CibleDisparueNeRetireRien) {
  const Dossier avant = exemple();
  Dossier d = avant;
  EXPECT_FALSE(supprimer_personne(d, 99));
  EXPECT_FALSE(retirer_bilan(d, 99));
  EXPECT_FALSE(supprimer_programme(d, 99));
  EXPECT_FALSE(supprimer_seance(d, 99));
  EXPECT_EQ(ids(d.personnes), ids(avant.personnes));
  EXPECT_EQ(ids(d.bilans), ids(avant.bilans));
  EXPECT_EQ(ids(d.inscriptions), ids(avant.inscriptions));
  EXPECT_EQ(ids(d.seances), ids(avant.seances));
  // ids() sees only the session ids, so the attendance lists need their own comparison.
  for (std::size_t i = 0; i < d.seances.size(); ++i) EXPECT_EQ(d.seances[i].presents, avant.seances[i].presents);
}

}  // namespace test_suppressions
