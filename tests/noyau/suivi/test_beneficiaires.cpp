/*
 * Checks the list of persons as shown on screen: filtering by exit date, searching, ordering, and
 * the computed columns of a row. Rows are pointers into the Dossier, so tests compare ids or
 * addresses and leave the persons in place while the rows are in use. Two tests check a faster
 * path against a plain one on random data: rows ordered only over a requested range against a full
 * stable sort, and the attendance index against a count made enrolment by enrolment. Random
 * generators have fixed seeds.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "noyau/suivi/beneficiaires.hpp"
#include "noyau/suivi/presences.hpp"

namespace test_beneficiaires {

// Dereferenced without a check: the date must exist in the calendar.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// The reception date is the same for everyone, so it cannot influence the order or the filters
// under test.
Personne personne(uint32_t id, std::string prenom, std::string nom, std::string code) {
  Personne p;
  p.id = id;
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.code = std::move(code);
  p.date_accueil = d(2026, 1, 5);
  return p;
}

// Keeps the order of the rows, so comparing the result checks both which persons were chosen and
// how they were sorted.
std::vector<uint32_t> ids(const std::vector<const Personne*>& lignes) {
  std::vector<uint32_t> r;
  for (const Personne* p : lignes) r.push_back(p->id);
  return r;
}

TEST(Beneficiaires, FiltreSurLaSortie) {
  const Date auj = d(2026, 5, 20);
  Dossier dossier;
  dossier.personnes.push_back(personne(1, "A", "A", "B-1"));
  dossier.personnes.push_back(personne(2, "B", "B", "B-2"));
  dossier.personnes.push_back(personne(3, "C", "C", "B-3"));
  // The exit day itself already belongs to the finished pathways, so persons 1 and 3 are in
  // progress and only 2 is finished. `Tous` ignores the exit date.
  dossier.personnes[1].date_sortie = auj;                // left today
  dossier.personnes[2].date_sortie = *auj.plus_jours(1);  // leaves tomorrow
  EXPECT_EQ(ids(choisir_beneficiaires(dossier, FiltreBeneficiaires::EnParcours, auj, "")),
            (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(ids(choisir_beneficiaires(dossier, FiltreBeneficiaires::ParcoursTermine, auj, "")),
            (std::vector<uint32_t>{2}));
  EXPECT_EQ(ids(choisir_beneficiaires(dossier, FiltreBeneficiaires::Tous, auj, "")), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(libelle_filtre_beneficiaires(FiltreBeneficiaires::ParcoursTermine), "Parcours terminé");
}

TEST(Beneficiaires, Recherche) {
  const Date auj = d(2026, 5, 20);
  Dossier dossier;
  dossier.personnes.push_back(personne(1, "Jean", "Dupont", "B-0001"));
  dossier.personnes.push_back(personne(2, "Anne", "Martin", "xdUp-7"));
  dossier.personnes.push_back(personne(3, "Jeanne", "Durand", "B-0003"));
  dossier.personnes.push_back(personne(4, "Émile", "Zola", "B-0004"));
  dossier.personnes.push_back(personne(5, "İpek", "ÇAĞLAR ΟΔΟΣ", "B-0005"));  // full mappings
  dossier.personnes.push_back(personne(6, "Loïc", "Ménard", "B-0006"));
  dossier.personnes.push_back(personne(7, "Iñaki", "Peña", "B-0007"));
  struct Cas {
    const char* recherche;
    // In display order, which is by name and not by id.
    std::vector<uint32_t> attendus;
  };
  // The text searched runs through first name, name and code, so "jean dup" and "ΟΔΟΣ b-0005"
  // match across two of them. Folding applies to the search only: in the blank row ÇAĞLAR comes
  // after Zola, because the order compares the unfolded letters.
  const Cas cas[] = {
      {"  DUP  ", {1, 2}},   // trimmed, case ignored, code searched too
      {"jean dup", {1}},     // across the first name and the name
      {"jean", {1, 3}},
      // accents folded on both sides, as every search of the program does
      {"émile", {4}},
      {"ÉMILE", {4}},
      {"emile", {4}},
      {"menard", {6}},
      {"MÉNARD", {6}},
      {"loic men", {6}},
      {"CAĞ", {5}},          // Ç folded, Ğ kept
      {"pena", {}},          // ñ is not folded
      {"peña", {7}},
      {"\u00A0\t", {1, 3, 2, 6, 7, 4, 5}},  // blank only: no search, every person by name
      {"B-0001 ", {1}},
      {"i\u0307pek çağlar οδος", {5}},  // İ gives i and a combining dot; a final sigma
      {"ΟΔΟΣ b-0005", {5}},
  };
  // Each search is checked twice: through the full list, with its order, and person by person
  // through `filtrer_beneficiaires` with the prepared search, so the two paths cannot drift apart.
  for (const Cas& c : cas) {
    const auto& attendus = c.attendus;
    EXPECT_EQ(ids(choisir_beneficiaires(dossier, FiltreBeneficiaires::Tous, auj, c.recherche)), attendus)
        << c.recherche;
    for (const Personne& p : dossier.personnes) {
      const bool attendu = std::find(attendus.begin(), attendus.end(), p.id) != attendus.end();
      EXPECT_EQ(filtrer_beneficiaires(p, FiltreBeneficiaires::Tous, auj, preparer_recherche(c.recherche)), attendu)
          << c.recherche << " " << p.id;
    }
  }
}

TEST(Beneficiaires, OrdreNomPrenomCode) {
  // Expected order, each key lower-cased and compared bytewise, accents not folded.
  const std::vector<Personne> attendu = {
      personne(1, "Zoé", "Abel", "B-1"),
      personne(2, "jean", "Dupont", "B-10"),  // B-10 before B-9
      personne(3, "Jean", "dupont", "B-9"),
      personne(4, "Paul", "DUPONT", "B-7"),  // capitals before small letters on the code
      personne(5, "paul", "Dupont", "b-7"),
      personne(6, "Anne", "Dupontel", "B-2"),  // a prefix sorts first
      personne(7, "Eric", "Zola", "B-3"),
      personne(8, "Éric", "Zola", "B-4"),  // é after every ASCII letter
      personne(9, "Anne", "Émile", "B-5"),
  };
  Dossier dossier;
  // Inserted in reverse, so a list left in Dossier order would fail.
  for (std::size_t i = attendu.size(); i-- > 0;) dossier.personnes.push_back(attendu[i]);
  const auto lignes = choisir_beneficiaires(dossier, FiltreBeneficiaires::Tous, d(2026, 5, 20), "");
  EXPECT_EQ(ids(lignes), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (std::size_t i = 0; i + 1 < attendu.size(); ++i) {
    // Neighbours must compare strictly in one direction only. Persons 4 and 5 have the same names
    // once lower-cased and differ only by the case of the code, so the code has to be compared as
    // stored.
    EXPECT_TRUE(comparer_nom_prenom_code(attendu[i], attendu[i + 1])) << i;
    EXPECT_FALSE(comparer_nom_prenom_code(attendu[i + 1], attendu[i])) << i;
  }

  // Persons equal on all three keys keep their dossier order.
  Dossier egaux;
  // The ids 3, 1, 2 are neither rising nor falling, so breaking ties by id would show.
  egaux.personnes = {personne(3, "Jean", "Dupont", "B-1"), personne(1, "JEAN", "DUPONT", "B-1"),
                     personne(2, "jean", "dupont", "B-1")};
  EXPECT_EQ(ids(choisir_beneficiaires(egaux, FiltreBeneficiaires::Tous, d(2026, 5, 20), "")),
            (std::vector<uint32_t>{3, 1, 2}));
  // Equal persons must give false, as `std::stable_sort` requires of its comparison.
  EXPECT_FALSE(comparer_nom_prenom_code(egaux.personnes[0], egaux.personnes[1]));
}

TEST(Beneficiaires, RangsOrdonnesALaDemande) {
  // Many equal names: the rows put in order over a range are those of the full order, which is
  // the stable sort by `comparer_nom_prenom_code`.
  std::mt19937 alea(3);
  const char* noms[] = {"Martin", "martin", "Dupont", "Dupontel", "Émile", "Ba", "Le Gall", "Lefèvre-Dubois"};
  const char* prenoms[] = {"Jean", "jean", "Anne", "Zoé", ""};
  Dossier dossier;
  for (uint32_t i = 0; i < 300; ++i) {
    // Few distinct names and codes, some differing only by case, to produce ties. The values drawn
    // do not matter otherwise, as the expected order is computed from this same Dossier.
    dossier.personnes.push_back(personne(i + 1, prenoms[alea() % 5], noms[alea() % 8], "B-" + std::to_string(alea() % 40)));
  }
  // These point into `dossier.personnes`, which must not grow from here on or they would dangle.
  std::vector<const Personne*> attendu;
  for (const Personne& p : dossier.personnes) attendu.push_back(&p);
  std::stable_sort(attendu.begin(), attendu.end(),
                   [](const Personne* a, const Personne* b) { return comparer_nom_prenom_code(*a, *b); });
  // Compares addresses, so two persons with identical keys swapped by the sort are detected.
  EXPECT_EQ(choisir_beneficiaires(dossier, FiltreBeneficiaires::Tous, d(2026, 5, 20), ""), attendu);

  LignesBeneficiaires lignes;
  // Choosing comes first, then `ordonner` for a range, and only the rows of that range are read.
  lignes.choisir(dossier, FiltreBeneficiaires::Tous, d(2026, 5, 20), "");
  // Half-open ranges at the start, middle and end, then one row before those already ordered:
  // requests need not move forward through the list.
  for (auto [debut, fin] : {std::pair<std::size_t, std::size_t>{0, 1}, {120, 141}, {290, 300}, {37, 38}}) {
    lignes.ordonner(debut, fin);
    for (std::size_t i = debut; i < fin; ++i) EXPECT_EQ(&lignes[i], attendu[i]) << i;
  }
}

TEST(Beneficiaires, AgeAuJour) {
  struct Cas {
    Naissance naissance;
    Date jour;
    // Wide enough for the last row, where the difference of years exceeds 32 bits.
    int64_t age;
  };
  // Someone born on 29 February gains a year on 1 March in a common year: still 24 on 28 February
  // 2025, 25 the next day. With only a birth year the age is the difference of years all year
  // long, 2026 − 1950 = 76. A birth date in the future gives a negative age.
  const Cas cas[] = {
      {Naissance::complete(d(2000, 2, 29)), d(2025, 2, 28), 24},
      {Naissance::complete(d(2000, 2, 29)), d(2025, 3, 1), 25},
      {Naissance::complete(d(2000, 2, 29)), d(2024, 2, 29), 24},
      {Naissance::complete(d(1957, 6, 15)), d(2026, 6, 14), 68},
      {Naissance::complete(d(1957, 6, 15)), d(2026, 6, 15), 69},
      {Naissance::complete(d(1957, 6, 15)), d(2026, 5, 20), 68},
      {Naissance::annee_seule(1950), d(2026, 1, 1), 76},
      {Naissance::annee_seule(1950), d(2026, 12, 31), 76},
      {Naissance::complete(d(2030, 1, 1)), d(2026, 1, 1), -4},
      // A stored year at the end of its range: no overflow.
      {Naissance::annee_seule(std::numeric_limits<int32_t>::min()), d(2026, 1, 1), 2026 + 2147483648LL},
  };
  for (const Cas& c : cas) EXPECT_EQ(age_au(c.naissance, c.jour), c.age) << date_iso(c.jour);
}

// Planned comes first, then attended: 2 of 3 is 66.7, shown as 67. Halves round up, a no-break
// space precedes the percent sign, and nothing planned gives a dash instead of dividing by zero.
TEST(Beneficiaires, TexteAssiduite) {
  EXPECT_EQ(texte_assiduite(3, 2), "67\u00A0%");
  EXPECT_EQ(texte_assiduite(8, 1), "13\u00A0%");   // 12.5
  EXPECT_EQ(texte_assiduite(200, 1), "1\u00A0%");  // 0.5
  EXPECT_EQ(texte_assiduite(4, 4), "100\u00A0%");
  EXPECT_EQ(texte_assiduite(0, 0), "\u2014");
}

TEST(Beneficiaires, ColonnesDUneLigne) {
  const Date auj = d(2026, 5, 20);
  Dossier dossier;
  dossier.personnes.push_back(personne(1, "Jean", "Dupont", "B-1"));
  dossier.personnes.push_back(personne(2, "Anne", "Martin", "B-2"));
  dossier.personnes[0].naissance = Naissance::annee_seule(1960);
  dossier.personnes[1].date_sortie = d(2026, 4, 2);
  // An initial and a final assessment on the same date: the greater id is the latest.
  dossier.bilans.push_back(Bilan{7, 1, TypeBilan::Final, d(2026, 3, 1), "", {}});
  dossier.bilans.push_back(Bilan{3, 1, TypeBilan::Initial, d(2026, 3, 1), "", {}});
  // Highest id but an earlier date: the id only breaks ties between equal dates.
  dossier.bilans.push_back(Bilan{9, 1, TypeBilan::Intermediaire, d(2026, 2, 1), "", {}});
  // Two enrolments: sessions of their programmes in their periods, up to today.
  dossier.inscriptions.push_back(Inscription{1, 1, 5, d(2026, 3, 1), {}, {}});
  dossier.inscriptions.push_back(Inscription{2, 1, 6, d(2026, 3, 1), d(2026, 3, 31), Historique{2, 1}});
  dossier.inscriptions.push_back(Inscription{3, 2, 8, d(2026, 3, 1), {}, {}});  // enrolled, nothing planned
  dossier.seances.push_back(Seance{1, 5, d(2026, 2, 28), {1}});  // before the enrolment
  dossier.seances.push_back(Seance{2, 5, d(2026, 3, 10), {1, 1}});  // counted once
  dossier.seances.push_back(Seance{3, 5, d(2026, 5, 21), {1}});  // after today
  dossier.seances.push_back(Seance{4, 6, d(2026, 3, 15), {}});
  dossier.seances.push_back(Seance{5, 6, d(2026, 4, 15), {1}});  // after the end

  // Built once the Dossier is complete, then used for both persons.
  const IndexBeneficiaires index(dossier);
  const ColonnesBeneficiaire a = index.colonnes(dossier.personnes[0], auj);
  EXPECT_EQ(a.age, "66");
  EXPECT_EQ(a.accueil, "05/01/2026");
  EXPECT_EQ(a.dernier_bilan, "Final · 01/03/2026");
  // Programme 5 gives one planned and one attended (10 March), programme 6 one planned and missed
  // (15 March), and the carried-over counts add 2 planned and 1 attended: 4 and 2 in all, hence 50
  // %.
  EXPECT_EQ(index.seances_prevues_suivies(1, auj), (std::pair<uint64_t, uint64_t>{4, 2}));
  EXPECT_EQ(a.assiduite, "50\u00A0%");
  EXPECT_EQ(a.statut, "En parcours");
  EXPECT_FALSE(a.sorti);

  const ColonnesBeneficiaire b = index.colonnes(dossier.personnes[1], auj);
  EXPECT_EQ(b.age, "\u2014");
  // No assessment leaves this column empty, while an unknown age and a missing attendance rate
  // show a dash.
  EXPECT_EQ(b.dernier_bilan, "");
  EXPECT_EQ(b.assiduite, "\u2014");
  EXPECT_EQ(b.statut, "Sortie le 02/04/2026");
  EXPECT_TRUE(b.sorti);
}

TEST(Beneficiaires, AssiduiteEgaleALaRequeteParInscription) {
  // The per-frame index must count exactly as the plain query, enrolment by enrolment:
  // periods cut by the end or by today, same-day sessions, repeated ids, carried-over counts.
  std::mt19937 alea(12);
  // Gives a value from 0 to n − 1.
  auto tirage = [&](uint32_t n) { return static_cast<uint32_t>(alea() % n); };
  const Date origine = d(2025, 1, 1);
  const Date auj = d(2025, 6, 1);
  Dossier dossier;
  // Ids are 3, 6, … 120, while enrolments and attendance below draw up to 135, so some refer to
  // persons who are not in the Dossier.
  for (uint32_t i = 1; i <= 40; ++i) dossier.personnes.push_back(personne(i * 3, "P", "N", "B"));
  for (uint32_t i = 1; i <= 150; ++i) {
    // Starts spread over 200 days and today is day 151, so some enrolments have not begun yet.
    Inscription e{i, 3 * (1 + tirage(45)), 1 + tirage(6), *origine.plus_jours(tirage(200)), {}, {}};
    // The end falls from 10 days before the start to 109 days after it, which includes periods
    // that contain no day at all.
    if (tirage(2)) e.fin = *e.debut.plus_jours(static_cast<int64_t>(tirage(120)) - 10);
    if (tirage(4) == 0) e.historique = Historique{tirage(30), tirage(20)};
    dossier.inscriptions.push_back(e);
  }
  for (uint32_t i = 1; i <= 300; ++i) {
    Seance s{i, 1 + tirage(6), *origine.plus_jours(tirage(180)), {}};
    // Up to 14 draws with possible repeats: a person listed twice in a session must count once.
    for (uint32_t k = tirage(15); k > 0; --k) s.presents.push_back(3 * (1 + tirage(45)));
    dossier.seances.push_back(s);
  }
  const IndexBeneficiaires index(dossier);
  for (const Personne& p : dossier.personnes) {
    uint64_t prevues = 0, suivies = 0;
    for (const Inscription& e : dossier.inscriptions) {
      if (e.personne != p.id) continue;
      // The reference count, one enrolment at a time. A person with overlapping enrolments in the
      // same programme has the shared sessions counted for each, and the index must do the same.
      const PrevuesSuivies n = seances_prevues_suivies(dossier.seances, e, auj);
      prevues += n.prevues;
      suivies += n.suivies;
    }
    EXPECT_EQ(index.seances_prevues_suivies(p.id, auj), (std::pair<uint64_t, uint64_t>{prevues, suivies})) << p.id;
  }
}

}  // namespace test_beneficiaires
