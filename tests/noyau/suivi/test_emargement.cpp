/*
 * Checks how one session's attendance is recorded, then the grid, session list and counts read
 * back from it, on small dossiers built in memory. Persons, enrolments and sessions refer to each
 * other by plain numbers, so a test can point at a person who does not exist and check what
 * happens. The first tests compare results with written-out values, while the last one compares
 * two ways of counting enrolled persons on a sample dossier.
 */
#include <gtest/gtest.h>

#include <limits>

#include "noyau/suivi/emargement.hpp"
#include "noyau/suivi/presences.hpp"
#include "tests/app/dossier_exemple.hpp"

namespace test_emargement {

// The optional is dereferenced unchecked, so j must be a real day of March, 1 to 31.
Date mars(uint32_t j) { return *Date::depuis_amj(2026, 3, j); }

// The prefix is fixed, so id 2 gives "B-0002", the text the grid test expects, while id 10 would
// give "B-00010".
Personne personne(uint32_t id, std::string prenom, std::optional<Date> sortie = std::nullopt) {
  Personne p;
  p.id = id;
  p.code = "B-000" + std::to_string(id);
  p.prenom = std::move(prenom);
  p.date_sortie = sortie;
  return p;
}

// Values are placed by position and must follow the field order of Inscription. An empty fin
// leaves the enrolment open-ended.
Inscription inscription(uint32_t personne, uint32_t programme, Date debut, std::optional<Date> fin = std::nullopt) {
  return Inscription{0, personne, programme, debut, fin, std::nullopt};
}

TEST(Emargement, EnregistrerUneSeance) {
  constexpr uint32_t MAX = std::numeric_limits<uint32_t>::max();
  struct Cas {
    const char* nom;
    std::vector<Seance> avant;
    std::vector<uint32_t> presents;
    std::vector<Seance> apres;  // empty: refused, nothing changes
  };
  // The second case yields 8 because 7 is the highest number across programmes, even though the
  // last programme 10 session does not exist yet. In the third, {3, 1, 3, 2} is stored sorted and
  // without the repeat as {1, 2, 3}, and only the first session matching programme and date
  // changes: number 6 keeps {9}.
  const Cas cas[] = {
      {"première séance du dossier", {}, {2}, {Seance{1, 10, mars(3), {2}}}},
      {"plus grand numéro de toutes les séances + 1",
       {Seance{3, 20, mars(3), {}}, Seance{7, 30, mars(1), {}}},
       {},
       {Seance{3, 20, mars(3), {}}, Seance{7, 30, mars(1), {}}, Seance{8, 10, mars(3), {}}}},
      {"correction en place, numéro gardé",
       {Seance{4, 10, mars(1), {1}}, Seance{5, 10, mars(3), {1}}, Seance{6, 10, mars(3), {9}}},
       {3, 1, 3, 2},
       {Seance{4, 10, mars(1), {1}}, Seance{5, 10, mars(3), {1, 2, 3}}, Seance{6, 10, mars(3), {9}}}},
      {"correction au sommet des numéros", {Seance{MAX, 10, mars(3), {1}}}, {}, {Seance{MAX, 10, mars(3), {}}}},
      {"plus de numéro pour une nouvelle séance", {Seance{MAX, 10, mars(1), {1}}}, {2}, {}},
  };
  for (const Cas& c : cas) {
    Dossier d;
    d.seances = c.avant;
    // Programme and date are the same for every case, so what avant holds decides between a
    // correction and a new session.
    const Resultat<uint32_t> r = enregistrer_seance(d, 10, mars(3), c.presents);
    const std::vector<Seance>& attendu = c.apres.empty() ? c.avant : c.apres;
    // Stops here on a size mismatch, since the loop below indexes both lists.
    ASSERT_EQ(d.seances.size(), attendu.size()) << c.nom;
    for (std::size_t k = 0; k < attendu.size(); ++k) {
      EXPECT_EQ(d.seances[k].id, attendu[k].id) << c.nom;
      EXPECT_EQ(d.seances[k].programme, attendu[k].programme) << c.nom;
      EXPECT_EQ(d.seances[k].date, attendu[k].date) << c.nom;
      EXPECT_EQ(d.seances[k].presents, attendu[k].presents) << c.nom;
    }
    if (c.apres.empty()) {
      ASSERT_FALSE(r.ok()) << c.nom;
      EXPECT_EQ(r.erreur(), MESSAGE_NUMEROS_SEANCE_EPUISES) << c.nom;
    } else {
      ASSERT_TRUE(r.ok()) << c.nom;
    }
  }
}

TEST(Emargement, LignesDeLaGrille) {
  Dossier d;
  d.personnes = {personne(1, "Zoé"), personne(2, "Anne", mars(3)), personne(3, "Bruno"), personne(4, "Céline"),
                 personne(5, "Damien")};
  d.inscriptions = {
      inscription(1, 10, mars(1)),
      inscription(2, 10, mars(1)),            // leaves on the session's day: listed
      inscription(3, 10, mars(1), mars(2)),   // ended the day before: not listed
      inscription(4, 10, mars(3)),            // starts that day: listed
      inscription(5, 20, mars(1)),            // another programme
  };
  // Bruno ticked (a recorded session from before his end moved); 99 names nobody.
  const std::vector<LigneEmargement> lignes = lignes_emargement(d, 10, mars(3), {99, 3, 1});
  // Enrolled persons come first, ordered by first name. Bruno, ticked but no longer enrolled,
  // follows them with a note instead of sitting between Anne and Céline.
  const std::vector<LigneEmargement> attendues = {
      {"Anne", 2, "B-0002"},
      {"Céline", 4, "B-0004"},
      {"Zoé", 1, "B-0001"},
      {"Bruno", 3, "B-0003 · plus inscrit à cette date"},
  };
  EXPECT_EQ(lignes, attendues);
}

TEST(Emargement, SeancesDUnProgrammeEtLeursInscrits) {
  Dossier d;
  d.personnes = {personne(1, "Zoé"), personne(2, "Anne", mars(3))};
  // Person 99 is not in the dossier, so this enrolment must not raise the totals: 3 March counts
  // two enrolled, not three.
  d.inscriptions = {inscription(1, 10, mars(1)), inscription(2, 10, mars(1)), inscription(99, 10, mars(1))};
  d.seances = {Seance{1, 10, mars(3), {1, 2}}, Seance{2, 10, mars(5), {1}}, Seance{3, 10, mars(3), {}},
               Seance{4, 20, mars(6), {}}};
  const std::vector<SeanceEmargee> s = seances_emargees(d, 10);
  ASSERT_EQ(s.size(), 3u);
  // Latest first; on one date the later in the dossier first.
  EXPECT_EQ(s[0].seance->id, 2u);
  EXPECT_EQ(s[1].seance->id, 3u);
  EXPECT_EQ(s[2].seance->id, 1u);
  EXPECT_EQ(texte_seance_emargee(s[0]), "1 présent sur 1 inscrit");  // Anne left on 3 March
  EXPECT_EQ(texte_seance_emargee(s[1]), "0 présent sur 2 inscrits");
  EXPECT_EQ(texte_seance_emargee(s[2]), "2 présents sur 2 inscrits");
  EXPECT_EQ(message_seance_enregistree(*Date::depuis_amj(2026, 2, 3), 1, 6),
            "Séance du 03/02/2026 enregistrée : 1 présent sur 6.");
  EXPECT_EQ(texte_presents_sur(5, 8), "5 présents sur 8");
}

TEST(Emargement, InscritsDesSeancesCommeLaListeDuJour) {
  // The counts without listing anyone agree with the attendance list of each date, ends,
  // exits, missing and duplicated persons included.
  const Date auj = mars(6);
  Dossier d = dossier_exemple(auj);
  d.personnes.push_back(d.personnes[0]);
  // Only the copy changes; the original keeps its own exit date, so number 1 now has two persons
  // with different exits.
  d.personnes.back().date_sortie = *auj.plus_jours(-300);  // a second person 1, gone long ago
  d.inscriptions.push_back(inscription(404, 1, *auj.plus_jours(-40)));
  d.inscriptions.push_back(inscription(6, 1, *auj.plus_jours(-20), *auj.plus_jours(-30)));  // ends before it starts
  for (const Programme& p : d.programmes) {
    for (const SeanceEmargee& s : seances_emargees(d, p.id)) {
      // The count must follow the same rules as the list's size, so a change to one function alone
      // shows up here.
      EXPECT_EQ(s.inscrits, inscrits_le(d, p.id, s.seance->date).size()) << p.id << " " << s.seance->id;
    }
  }
}

}  // namespace test_emargement
