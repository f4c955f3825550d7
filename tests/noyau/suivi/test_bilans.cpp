/*
 * Checks how assessments are typed, saved, listed and compared, down to the exact French text
 * shown to the user. Two builders make the records; the tests put them in a dossier or a vector,
 * call the functions under test and compare ids, values and strings. The form tests follow one
 * path: open a form, change its texts, save it, then look at both the form and the dossier, since
 * a refused save must leave the dossier alone. "Today" is passed in as a fixed date, so results do
 * not depend on the clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "noyau/suivi/bilans.hpp"
#include "noyau/affichage/format.hpp"

namespace test_bilans {

// The result of depuis_amj is dereferenced without a check, so the year, month and day must name a
// real calendar day.
Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// The defaults build an assessment with no measure and no practitioner, two states the tables
// treat specially. The map and the string are taken by value and moved in, so a caller can pass
// temporaries or literals.
Bilan bilan(uint32_t id, uint32_t personne, TypeBilan type, Date date, Valeurs valeurs = {},
            std::string intervenant = {}) {
  Bilan b;
  b.id = id;
  b.personne = personne;
  b.type_bilan = type;
  b.date = date;
  b.valeurs = std::move(valeurs);
  b.intervenant = std::move(intervenant);
  return b;
}

// The code derives from the id (4 gives "B-4"), which the chooser label test relies on. No leaving
// date is set here; tests that need one assign it afterwards.
Personne personne(uint32_t id, std::string nom, std::string prenom, Date accueil = jour(2026, 1, 5)) {
  Personne p;
  p.id = id;
  p.code = "B-" + std::to_string(id);
  p.nom = std::move(nom);
  p.prenom = std::move(prenom);
  p.date_accueil = accueil;
  return p;
}

// ---- lire_valeur_mesure -----------------------------------------------------------------

struct CasLecture {
  // The measure matters as much as the text: it sets the bounds, whether decimals are allowed, and
  // which readings an ambiguity message may offer.
  Mesure mesure;
  std::string texte;
  std::optional<double> valeur;  // expected value when read
  std::string erreur;            // expected message, empty when read (or empty text)
};

// One table covers blanks, grammar, ambiguity, whole numbers and bounds. Which rule speaks first
// is part of what it checks: "61" levers is a valid whole number and fails on the bounds, while
// "12,5" fails for not being whole.
TEST(LectureMesure, TableDesCas) {
  // Non-ASCII blanks, named so that they can be seen in the cases. The narrow one, fine, is also
  // the separator the ambiguity messages print between thousands, so it appears in expected texts
  // as well as in typed ones.
  const std::string nbsp = "\u00A0";
  const std::string fine = "\u202F";
  const std::string ideo = "\u3000";
  const std::string cadratin = "\u2003";
  const auto M = Mesure::Marche6;
  const auto P = Mesure::Poids;
  const CasLecture cas[] = {
      // empty texts: nothing taken, no error
      {P, "", std::nullopt, ""},
      {P, " \t\u00A0 ", std::nullopt, ""},
      // decimal comma and point, blanks of every kind anywhere
      {P, "82,5", 82.5, ""},
      {P, "  82.5  ", 82.5, ""},
      {P, "8 2,5", 82.5, ""},
      {P, "82" + fine + ",5", 82.5, ""},
      {P, nbsp + "82,5" + ideo, 82.5, ""},
      {P, "8\t2\n,\r5", 82.5, ""},
      {M, "1" + cadratin + "000", 1000, ""},
      {M, "1 000", 1000, ""},
      {M, "1\u0085" "00", 100, ""},
      {M, "1\u2028" "00\u2029", 100, ""},
      {M, "1\u1680" "2\u205F" "3", 123, ""},
      // the grammar
      {M, "1e2", 100, ""},
      {M, "1E+2", 100, ""},
      {M, "4200e-1", 420, ""},
      {P, "+25", 25, ""},
      {M, ".5", 0.5, ""},
      {M, "5.", 5, ""},
      {M, "007", 7, ""},
      {M, "1,000.5", std::nullopt, "Nombre attendu"},
      {M, "1..5", std::nullopt, "Nombre attendu"},
      {M, "abc", std::nullopt, "Nombre attendu"},
      {P, "12kg", std::nullopt, "Nombre attendu"},
      {M, "0x10", std::nullopt, "Nombre attendu"},
      {M, "+", std::nullopt, "Nombre attendu"},
      {M, "-", std::nullopt, "Nombre attendu"},
      {M, ".", std::nullopt, "Nombre attendu"},
      {M, "1e", std::nullopt, "Nombre attendu"},
      {M, "1e+", std::nullopt, "Nombre attendu"},
      {M, "e5", std::nullopt, "Nombre attendu"},
      {M, "--1", std::nullopt, "Nombre attendu"},
      {M, "+-1", std::nullopt, "Nombre attendu"},
      {M, "1-", std::nullopt, "Nombre attendu"},
      {M, "\u22121", std::nullopt, "Nombre attendu"},
      {M, "\xFF" "1", std::nullopt, "Nombre attendu"},
      {M, "١٢", std::nullopt, "Nombre attendu"},
      // words the converter would know are refused
      {M, "inf", std::nullopt, "Nombre attendu"},
      {M, "-Infinity", std::nullopt, "Nombre attendu"},
      {M, "NaN", std::nullopt, "Nombre attendu"},
      {M, "nan(1)", std::nullopt, "Nombre attendu"},
      // too large for a double: a number beyond the bounds all the same; too small reads as zero
      {M, "1e400", std::nullopt, "Entre 0 et 1000"},
      {M, "1" + std::string(400, '0'), std::nullopt, "Entre 0 et 1000"},
      {M, "-1" + std::string(400, '0'), std::nullopt, "Entre 0 et 1000"},
      {M, "1e99999999999999999999999", std::nullopt, "Entre 0 et 1000"},
      {M, "1e-400", 0, ""},
      {M, "-1e-400", 0, ""},
      {M, "0." + std::string(400, '0') + "1", 0, ""},
      {M, "0e999999", 0, ""},
      {P, "1e-400", std::nullopt, "Entre 25 et 300"},
      // thousands points: grouped digits are read without them; one point before exactly three
      // digits may be either (82.500 kg, 1.500 min) and is refused with the readings the measure
      // takes (more in the takeover's tests, the same texts read from a workbook)
      {Mesure::Activite, "1.234,5", 1234.5, ""},
      {Mesure::Activite, "1.000,0", 1000, ""},
      {Mesure::Activite, "1.234.567", std::nullopt, "Entre 0 et 3000"},
      {P, "82.50", 82.5, ""},
      {M, "0.500", 0.5, ""},
      {P, "82.5000", 82.5, ""},
      {Mesure::Activite, "1.500", std::nullopt, "Écriture ambiguë : tapez 1" + fine + "500 ou 1,5"},
      {P, "82.500", std::nullopt, "Écriture ambiguë : tapez 82,5"},
      {M, "1 .000", std::nullopt, "Écriture ambiguë : tapez 1" + fine + "000 ou 1"},
      {M, "1.50.300", std::nullopt, "Nombre attendu"},
      // whole-number measures
      {Mesure::AssisDebout, "12,5", std::nullopt, "Nombre entier attendu"},
      {Mesure::AssisDebout, "12,0", 12, ""},
      {Mesure::AssisDebout, "1.2e1", 12, ""},
      {Mesure::AssisDebout, "12,000", 12, ""},
      {Mesure::AssisDebout, "11,99999999999999999", std::nullopt, "Nombre entier attendu"},
      {Mesure::AssisDebout, "1e-400", std::nullopt, "Nombre entier attendu"},
      {Mesure::AssisDebout, "61", std::nullopt, "Entre 0 et 60"},
      {Mesure::AssisDebout, "60", 60, ""},
      {Mesure::AssisDebout, "0", 0, ""},
      {Mesure::RicciGagnon, "45", 45, ""},
      {Mesure::RicciGagnon, "45,5", std::nullopt, "Nombre entier attendu"},
      {Mesure::RicciGagnon, "46", std::nullopt, "Entre 0 et 45"},
      // the bounds of every measure, both included
      {P, "24,5", std::nullopt, "Entre 25 et 300"},
      {P, "25", 25, ""},
      {P, "300", 300, ""},
      {P, "300,01", std::nullopt, "Entre 25 et 300"},
      {Mesure::Taille, "100", 100, ""},
      {Mesure::Taille, "230", 230, ""},
      {Mesure::Taille, "230,01", std::nullopt, "Entre 100 et 230"},
      {Mesure::TourTaille, "39,9", std::nullopt, "Entre 40 et 200"},
      {Mesure::TourTaille, "200", 200, ""},
      {M, "1000", 1000, ""},
      {M, "1000,1", std::nullopt, "Entre 0 et 1000"},
      {M, "-1", std::nullopt, "Entre 0 et 1000"},
      {Mesure::Equilibre, "120", 120, ""},
      {Mesure::Equilibre, "121", std::nullopt, "Entre 0 et 120"},
      {Mesure::Prehension, "100,5", std::nullopt, "Entre 0 et 100"},
      {Mesure::Activite, "3000", 3000, ""},
      {Mesure::Activite, "3001", std::nullopt, "Entre 0 et 3000"},
      {Mesure::TempsAssis, "24", 24, ""},
      {Mesure::TempsAssis, "24,5", std::nullopt, "Entre 0 et 24"},
  };
  // The text is streamed into each failure message, since the line number alone would not tell
  // which row of the table failed.
  for (const CasLecture& c : cas) {
    const auto lu = lire_valeur_mesure(c.texte, c.mesure);
    // An empty expected message covers two outcomes, a number read and an empty text. The
    // comparison of optionals below separates them: the result is a success in both, holding
    // either the value or nothing.
    if (c.erreur.empty()) {
      ASSERT_TRUE(lu.ok()) << c.texte << " : " << lu.erreur();
      EXPECT_EQ(*lu, c.valeur) << c.texte;
    } else {
      // ASSERT rather than EXPECT, because erreur() is read next and has a meaning just for a
      // refused text. A failure here ends the whole test, so later rows are not tried.
      ASSERT_FALSE(lu.ok()) << c.texte;
      EXPECT_EQ(lu.erreur(), c.erreur) << c.texte;
    }
  }
}

// The table above cannot see this rule: -0.0 == 0.0 is true for doubles, so a lost sign needs
// signbit. "-1e-400" gets there another way, by being too small for a double.
TEST(LectureMesure, ZeroNegatifLuCommeZero) {
  for (const char* texte : {"-0", "-0,0", "-0e5", "-1e-400"}) {
    const auto lu = lire_valeur_mesure(texte, Mesure::Marche6);
    // Two levels are tested before the double dereference: the reading succeeded, and it holds a
    // number rather than the "nothing typed" result.
    ASSERT_TRUE(lu.ok() && *lu) << texte;
    EXPECT_FALSE(std::signbit(**lu)) << texte;
  }
}

// ---- The form ---------------------------------------------------------------------------

struct Formulaire : ::testing::Test {
  // GoogleTest builds a new fixture for each test, so the changes one test makes to the dossier
  // never reach another. Each starts with person 1 and no assessment.
  Date aujourdhui = jour(2026, 3, 10);
  Dossier dossier;
  void SetUp() override { dossier.personnes.push_back(personne(1, "Martin", "Léa")); }
};

// The proposed type depends on what the person already has: no initial gives Initial, an initial
// without a final gives Final, and both give Intermediaire.
TEST_F(Formulaire, GenreIntervenantEtDateDuNouveau) {
  FormulaireBilan f = nouveau_formulaire_bilan(dossier, 1, aujourdhui);
  EXPECT_EQ(f.type_bilan, TypeBilan::Initial);
  EXPECT_EQ(f.date, aujourdhui);
  EXPECT_EQ(f.intervenant, "");
  EXPECT_FALSE(f.bilan_modifie);

  // The latest by date, then id, gives the practitioner, whatever the list order.
  dossier.bilans.push_back(bilan(9, 1, TypeBilan::Initial, jour(2026, 2, 1), {}, "  AB "));
  // Ids 9 and 4 share 1 February, so the higher id decides and "  AB " is expected. Id 5 is later
  // still but belongs to person 2, and must affect neither the type nor the practitioner.
  dossier.bilans.push_back(bilan(4, 1, TypeBilan::Intermediaire, jour(2026, 2, 1), {}, "CD"));
  dossier.bilans.push_back(bilan(2, 1, TypeBilan::Intermediaire, jour(2026, 1, 1), {}, "EF"));
  dossier.bilans.push_back(bilan(5, 2, TypeBilan::Final, jour(2026, 3, 1), {}, "autre"));
  f = nouveau_formulaire_bilan(dossier, 1, aujourdhui);
  EXPECT_EQ(f.type_bilan, TypeBilan::Final);
  // The practitioner is proposed exactly as stored, outer blanks included; trimming takes place
  // when the form is saved.
  EXPECT_EQ(f.intervenant, "  AB ");

  // This final assessment is older than ids 9 and 4, yet it changes the proposal: the type depends
  // on which types exist, not on the latest one.
  dossier.bilans.push_back(bilan(10, 1, TypeBilan::Final, jour(2026, 1, 20)));
  EXPECT_EQ(nouveau_formulaire_bilan(dossier, 1, aujourdhui).type_bilan, TypeBilan::Intermediaire);

  // An intermediate assessment does not stand in for an initial one. The list of persons is empty
  // here, so the proposal is worked out from the assessments alone.
  Dossier sans_initial;
  sans_initial.bilans.push_back(bilan(1, 1, TypeBilan::Intermediaire, jour(2026, 1, 1)));
  EXPECT_EQ(nouveau_formulaire_bilan(sans_initial, 1, aujourdhui).type_bilan, TypeBilan::Initial);
}

// Three refusals compete for a single message, and the order is fixed: the date, then badly typed
// measures, then the lack of any measure. The first row breaks two rules at once to show that the
// date wins.
TEST_F(Formulaire, OrdreDesMessages) {
  struct Cas {
    Date date;
    // One text per measure, in a fixed order. Rows that list fewer than ten leave the others as
    // empty strings. The third row also holds a valid "7" in the last place: one good measure does
    // not let a bad one through.
    std::array<std::string, 10> textes;
    std::string message;
  };
  // The day right after today, the smallest date that counts as future.
  const Date demain = jour(2026, 3, 11);
  const Cas cas[] = {
      {demain, {"abc"}, "La date du bilan est dans le futur."},
      {demain, {}, "La date du bilan est dans le futur."},
      {aujourdhui, {"abc", "", "", "", "", "", "", "", "", "7"}, "Corrigez les mesures signalées."},
      {aujourdhui, {"", " ", "\u00A0"}, "Saisissez au moins une mesure."},
  };
  for (const Cas& c : cas) {
    FormulaireBilan f = nouveau_formulaire_bilan(dossier, 1, aujourdhui);
    f.date = c.date;
    f.textes = c.textes;
    EXPECT_FALSE(enregistrer_bilan(f, aujourdhui, dossier));
    EXPECT_EQ(f.message, c.message);
    // Measure errors are marked beside their fields even when the message speaks of the date;
    // the texts stay as typed.
    EXPECT_EQ(f.erreurs[0].has_value(), c.textes[0] == "abc");
    EXPECT_EQ(f.textes, c.textes);
  }
  // Checked once after the loop, because the dossier is shared by all the rows: none of the
  // refused saves may have added anything.
  EXPECT_TRUE(dossier.bilans.empty());
}

// Positions used here: 0 is the weight, 1 the height, 3 the walk and 4 the chair rises. A wrong
// position would store a valid number under another measure.
TEST_F(Formulaire, NouveauBilanEtIdentifiantSuivant) {
  FormulaireBilan f = nouveau_formulaire_bilan(dossier, 1, aujourdhui);
  f.intervenant = "  JD\u00A0";
  f.textes[0] = "82,5";
  // The form is made to fail once and then reused, as a user would correct it. The second save
  // must therefore clear the old mark at position 4 and the old message, not just add the
  // assessment.
  f.textes[4] = "x";
  EXPECT_FALSE(enregistrer_bilan(f, aujourdhui, dossier));
  ASSERT_TRUE(f.erreurs[4]);
  f.textes[4] = "12";
  // A typed zero is a measure, unlike an empty text, so it must appear in the stored map.
  f.textes[3] = "-0";
  ASSERT_TRUE(enregistrer_bilan(f, aujourdhui, dossier));
  EXPECT_FALSE(f.message);
  EXPECT_FALSE(f.erreurs[4]);
  ASSERT_EQ(dossier.bilans.size(), 1u);
  const Bilan& b = dossier.bilans[0];
  EXPECT_EQ(b.id, 1u);  // an empty dossier starts at 1
  EXPECT_EQ(b.intervenant, "JD");
  EXPECT_EQ(b.date, aujourdhui);
  EXPECT_EQ(b.valeurs, (Valeurs{{Mesure::Poids, 82.5}, {Mesure::Marche6, 0.0}, {Mesure::AssisDebout, 12}}));
  // The map comparison above accepts -0.0 as 0.0, so the sign is checked on its own.
  EXPECT_FALSE(std::signbit(b.valeurs.at(Mesure::Marche6)));

  // Ids 3 and 7: the next is 8, whatever the order.
  dossier.bilans = {bilan(7, 1, TypeBilan::Initial, aujourdhui), bilan(3, 1, TypeBilan::Initial, aujourdhui)};
  f = nouveau_formulaire_bilan(dossier, 1, aujourdhui);
  f.textes[1] = "168";
  ASSERT_TRUE(enregistrer_bilan(f, aujourdhui, dossier));
  // The next id is the highest plus one. Counting the assessments would give 3, which is already
  // taken here.
  EXPECT_EQ(dossier.bilans.back().id, 8u);
}

// 4294967295 is the last 32-bit id; adding one would wrap round to 0. The save is refused before
// that, with its own message, although the date and the measure are valid.
TEST_F(Formulaire, IdentifiantEpuiseRefuse) {
  const uint32_t max = std::numeric_limits<uint32_t>::max();
  dossier.bilans = {bilan(max, 1, TypeBilan::Initial, aujourdhui, {{Mesure::Poids, 70}})};
  FormulaireBilan f = nouveau_formulaire_bilan(dossier, 1, aujourdhui);
  f.textes[0] = "80";
  EXPECT_FALSE(enregistrer_bilan(f, aujourdhui, dossier));
  EXPECT_EQ(f.message, std::string(MESSAGE_BILANS_EPUISES));
  // The size is asserted because the assessment at index 0 is read next.
  ASSERT_EQ(dossier.bilans.size(), 1u);

  // Editing that assessment still works: it keeps its id.
  FormulaireBilan m = formulaire_modification(dossier.bilans[0]);
  m.textes[0] = "81";
  EXPECT_TRUE(enregistrer_bilan(m, aujourdhui, dossier));
  EXPECT_EQ(dossier.bilans[0].id, max);
  EXPECT_EQ(dossier.bilans[0].valeurs.at(Mesure::Poids), 81);
}

TEST_F(Formulaire, ModificationGardeIdentifiantEtPlace) {
  // Id 5 stands before id 2 on purpose: an edit that sorted by id, or that removed the entry and
  // added it again at the end, would change the order.
  dossier.bilans = {
      bilan(5, 1, TypeBilan::Initial, jour(2026, 1, 10), {{Mesure::Poids, 82.46}, {Mesure::Taille, 168}}, "AB"),
      bilan(2, 1, TypeBilan::Final, jour(2026, 3, 1), {{Mesure::Poids, 80}}),
  };
  FormulaireBilan f = formulaire_modification(dossier.bilans[0]);
  // The form remembers the assessment by id, not by position; for a new assessment this field is
  // empty.
  EXPECT_EQ(f.bilan_modifie, 5u);
  EXPECT_EQ(f.intervenant, "AB");
  EXPECT_EQ(f.date, jour(2026, 1, 10));
  EXPECT_EQ(f.textes[0], "82,5");  // one decimal, as the tables write it
  EXPECT_EQ(f.textes[1], "168");
  EXPECT_EQ(f.textes[2], "");

  // Emptying every measure is refused and the stored assessment stays as it was.
  FormulaireBilan vide = f;
  vide.textes = {};
  EXPECT_FALSE(enregistrer_bilan(vide, aujourdhui, dossier));
  EXPECT_EQ(vide.message, "Saisissez au moins une mesure.");
  EXPECT_EQ(dossier.bilans[0].valeurs.size(), 2u);

  f.textes[1] = "";
  f.type_bilan = TypeBilan::Intermediaire;
  // Saving rebuilds the measures from the texts. The weight shown as "82,5" is therefore stored as
  // 82.5 in place of 82.46, and the height, whose text was emptied, disappears from the map.
  ASSERT_TRUE(enregistrer_bilan(f, aujourdhui, dossier));
  ASSERT_EQ(dossier.bilans.size(), 2u);
  EXPECT_EQ(dossier.bilans[0].id, 5u);
  EXPECT_EQ(dossier.bilans[0].type_bilan, TypeBilan::Intermediaire);
  EXPECT_EQ(dossier.bilans[0].valeurs, (Valeurs{{Mesure::Poids, 82.5}}));

  // The edited assessment was removed meanwhile: the form closes, nothing is recorded.
  FormulaireBilan perdu = formulaire_modification(dossier.bilans[1]);
  dossier.bilans.pop_back();
  // True here means that the form has nothing left to do. A caller cannot take it as proof that
  // something was stored.
  EXPECT_TRUE(enregistrer_bilan(perdu, aujourdhui, dossier));
  EXPECT_EQ(dossier.bilans.size(), 1u);
}

// ---- Chooser and overview ---------------------------------------------------------------

TEST(Choix, OrdreNomPuisPrenom) {
  const std::vector<Personne> personnes = {
      personne(1, "martin", "Zoé"), personne(2, "MARTIN", "alice"), personne(3, "Émile", "A"),
      personne(4, "Dupont", "Jean"), personne(5, "dupont", "jean"), personne(6, "Dupon", "Yves"),
  };
  std::vector<uint32_t> ids;
  // Compared by surname, then first name: "dupon" precedes "dupont" as its prefix, and "alice"
  // puts person 2 before person 1. Persons 4 and 5 have equal keys once lower-cased.
  for (const Personne* p : personnes_par_nom_prenom(personnes)) ids.push_back(p->id);
  // Bytewise after lower-casing: "é" sorts after every ASCII letter; equal keys keep their order.
  EXPECT_EQ(ids, (std::vector<uint32_t>{6, 4, 5, 2, 1, 3}));
  EXPECT_TRUE(comparer_nom_prenom(personnes[1], personnes[0]));
  // Neither of two equal keys comes before the other. Sorting needs this strict order; a
  // comparison that answered true both ways would break the standard algorithms.
  EXPECT_FALSE(comparer_nom_prenom(personnes[3], personnes[4]));
  EXPECT_FALSE(comparer_nom_prenom(personnes[4], personnes[3]));
  EXPECT_EQ(libelle_choix_personne(personnes[3]), "Jean Dupont \u00B7 B-4");
}

TEST(Apercu, DouzeDerniersBilans) {
  Dossier d;
  d.personnes = {personne(1, "A", "a"), personne(2, "B", "b")};
  // 14 assessments: ids 1..14 on days 1..14, one of them for a person that is gone, and two
  // on the same day.
  for (uint32_t i = 1; i <= 14; ++i) {
    // Odd ids go to person 2 and even ids to person 1, except 13, whose person 99 is not in the
    // dossier.
    d.bilans.push_back(bilan(i, i == 13 ? 99 : 1 + i % 2, TypeBilan::Initial, jour(2026, 1, i)));
  }
  // Index 13 holds id 14, as ids start at 1. The order by date then becomes 13, 14, 12, 11 and so
  // on down to 3, which makes twelve; ids 1 and 2 fall outside.
  d.bilans[13].date = jour(2026, 1, 12);  // id 14 dated like id 12
  std::vector<uint32_t> ids;
  // The rows refer to the assessment and the person by pointer, so the dossier has to stay alive
  // and unchanged while they are read.
  for (const DernierBilan& l : derniers_bilans_saisis(d)) {
    ids.push_back(l.bilan->id);
    EXPECT_EQ(l.personne->id, l.bilan->personne);
  }
  // Id 13 counts among the twelve but gives no row; id 14 comes before id 12.
  EXPECT_EQ(ids, (std::vector<uint32_t>{14, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
  EXPECT_TRUE(derniers_bilans_saisis(Dossier{}).empty());
}

// With a delay of 14 days, an arrival on 25 February 2026 gives 11 March and one on 24 February
// gives 10 March, which is today and already reads "dû depuis".
TEST(Apercu, BilanInitialAttendu) {
  const Date aujourdhui = jour(2026, 3, 10);
  Dossier d;
  d.reglages.delai_bilan_initial_jours = 14;
  d.personnes = {
      personne(1, "A", "a", jour(2026, 2, 25)),  // D + 13 today: "pour le"
      personne(2, "B", "b", jour(2026, 2, 24)),  // D + 14 today: due
      personne(3, "C", "c", jour(2020, 1, 1)),   // long overdue
      personne(4, "D", "d"),                     // has an initial assessment
      personne(5, "E", "e"),                     // left today
      personne(6, "F", "f", jour(2026, 3, 1)),   // leaves tomorrow, only a final assessment
  };
  // Indexes 4 and 5 are persons 5 and 6. Leaving today already takes a person off the list;
  // leaving tomorrow does not.
  d.personnes[4].date_sortie = aujourdhui;
  d.personnes[5].date_sortie = jour(2026, 3, 11);
  // Person 6 has a final assessment, which does not replace the initial one, so the row stays. The
  // assessment of person 77, who is not in the dossier, must simply have no effect.
  d.bilans = {bilan(1, 4, TypeBilan::Initial, jour(2026, 1, 6)), bilan(2, 6, TypeBilan::Final, jour(2026, 3, 2)),
              bilan(3, 77, TypeBilan::Initial, jour(2026, 3, 2))};
  const auto attendus = bilans_initiaux_attendus(d, aujourdhui);
  std::vector<uint32_t> ids;
  std::vector<std::string> textes;
  for (const auto& a : attendus) {
    ids.push_back(a.personne->id);
    textes.push_back(texte_echeance_bilan(a));
  }
  // The rows are not sorted by deadline: person 3, due since 2020, stays third.
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 6}));
  EXPECT_EQ(textes, (std::vector<std::string>{"pour le 11/03/2026", "dû depuis le 10/03/2026",
                                              "dû depuis le 15/01/2020", "pour le 15/03/2026"}));

  // The same with ids far apart (as a takeover may leave them).
  Dossier epars = d;
  // The largest id becomes 3,600,000,000, which still fits in 32 bits, and the division further
  // down restores the small ids exactly.
  for (Personne& p : epars.personnes) p.id *= 600'000'000u;
  // 77 is left alone because its product would not fit in 32 bits and would wrap to another
  // number.
  for (Bilan& b : epars.bilans) b.personne = b.personne == 77 ? 77 : b.personne * 600'000'000u;
  std::vector<uint32_t> ids_epars;
  for (const auto& a : bilans_initiaux_attendus(epars, aujourdhui)) ids_epars.push_back(a.personne->id / 600'000'000u);
  EXPECT_EQ(ids_epars, ids);

  // A delay that leaves the calendar: the row stays, without a deadline.
  d.reglages.delai_bilan_initial_jours = std::numeric_limits<uint32_t>::max();
  d.personnes[0].date_accueil = jour(262142, 1, 1);
  const auto loin = bilans_initiaux_attendus(d, aujourdhui);
  ASSERT_FALSE(loin.empty());
  EXPECT_FALSE(loin[0].echeance);
  EXPECT_EQ(texte_echeance_bilan(loin[0]), "");
}

// ---- Table and evolution ----------------------------------------------------------------

TEST(Tableau, LignesEtIndice) {
  const Bilan complet = bilan(1, 1, TypeBilan::Initial, jour(2026, 1, 5),
                              {{Mesure::Poids, 82.5}, {Mesure::Taille, 168}, {Mesure::Marche6, 420},
                               {Mesure::AssisDebout, 12}, {Mesure::Equilibre, 18.0}},
                              "AB");
  const LigneTableauBilans l = ligne_bilan(complet, std::nullopt);
  EXPECT_EQ(l.type, "Initial");
  EXPECT_EQ(l.date, "05/01/2026");
  EXPECT_EQ(l.intervenant, "AB");
  // Fixed columns: walk, chair rises, balance, weight. Chair rises carry no unit here, and a whole
  // value is written without a decimal.
  EXPECT_EQ(l.mesures, (std::array<std::string, 4>{"420 m", "12", "18 s", "82,5 kg"}));
  EXPECT_EQ(l.imc, "29,2");

  const Bilan partiel = bilan(2, 1, TypeBilan::Final, jour(2026, 3, 5), {{Mesure::Poids, 70}, {Mesure::Equilibre, 17.25}}, " ");
  // This assessment has no height, so the 170 passed in serves: 70 / 1.70² = 24.22.
  const LigneTableauBilans p = ligne_bilan(partiel, 170.0);
  EXPECT_EQ(p.type, "Final");
  EXPECT_EQ(p.intervenant, " ");  // blanks only are shown unchanged
  EXPECT_EQ(p.mesures[0], "—");
  // 17.25 is exact in binary and lies halfway between two tenths; the expected text takes the even
  // digit, 17,2 and not 17,3.
  EXPECT_EQ(p.mesures[2], "17,2 s");
  EXPECT_EQ(p.imc, "24,2");
  EXPECT_EQ(ligne_bilan(partiel, std::nullopt).imc, "—");
  // A height without a weight gives no index, just as a weight without a height does.
  EXPECT_EQ(ligne_bilan(bilan(3, 1, TypeBilan::Final, jour(2026, 3, 5), {{Mesure::Taille, 170}}), 170.0).imc, "—");
  EXPECT_EQ(ligne_bilan(bilan(3, 1, TypeBilan::Final, jour(2026, 3, 5)), std::nullopt).intervenant, "—");
}

TEST(Tableau, TailleRecenteToujoursUtilisable) {
  // The latest height is 0 (taken over from elsewhere): the older usable one serves, and no
  // index is ever infinite.
  const std::vector<Bilan> bilans = {
      bilan(1, 1, TypeBilan::Initial, jour(2026, 1, 1), {{Mesure::Taille, 170}}),
      bilan(2, 1, TypeBilan::Intermediaire, jour(2026, 2, 1), {{Mesure::Taille, 0}, {Mesure::Poids, 80}}),
      bilan(3, 1, TypeBilan::Final, jour(2026, 3, 1), {{Mesure::Poids, 72.25}}),
  };
  // Pointers into the vector above, which must not grow or move while they are in use.
  const std::vector<const Bilan*> refs = {&bilans[0], &bilans[1], &bilans[2]};
  EXPECT_EQ(taille_recente(refs), 170.0);
  // The assessment's own height of 0 is passed over in favour of 170: 80 / 1.70² = 27.68. The next
  // line gives 72.25 / 2.89 = 25 exactly, written without a decimal.
  EXPECT_EQ(ligne_bilan(bilans[1], taille_recente(refs)).imc, "27,7");
  EXPECT_EQ(ligne_bilan(bilans[2], taille_recente(refs)).imc, "25");

  const std::vector<const Bilan*> seul_zero = {&bilans[1]};
  // With 0 as the sole height there is no usable one, so the result is empty rather than 0 and the
  // index becomes a dash.
  EXPECT_FALSE(taille_recente(seul_zero));
  EXPECT_EQ(ligne_bilan(bilans[1], taille_recente(seul_zero)).imc, "—");
  EXPECT_FALSE(taille_recente({}));
}

TEST(Evolution, TextesPastillesEtMarqueur) {
  struct Cas {
    Mesure mesure;
    double avant;
    double apres;
    std::string ecart;
    std::string pastille;
    bool marqueur;
  };
  // The unusual-change marker has limits that depend on the measure and must be exceeded: a waist
  // going from 100 to 130 is not marked, 130.5 is, while a walk that doubles is not. Weight gets
  // no progress or setback badge, and a smaller waist counts as progress. From 300 to 300.01 the
  // text rounds to "0 m", but the badge follows the unrounded change. Negative changes use the
  // minus sign U+2212, not a hyphen.
  const Cas cas[] = {
      {Mesure::Marche6, 400, 420, "+20 m", "+20 m · progrès", false},
      {Mesure::Marche6, 420, 400, "\u221220 m", "\u221220 m · recul", false},
      {Mesure::Marche6, 400, 400, "0 m", "", false},
      {Mesure::Marche6, 200, 400, "+200 m", "+200 m · progrès", false},
      {Mesure::AssisDebout, 12, 12, "0 levers", "", false},
      {Mesure::TourTaille, 100, 95, "\u22125 cm", "\u22125 cm · progrès", false},
      {Mesure::TourTaille, 100, 130, "+30 cm", "+30 cm · recul", false},   // 30 % is the threshold
      {Mesure::TourTaille, 100, 130.5, "+30,5 cm", "+30,5 cm · recul", true},
      {Mesure::TourTaille, 100, 135, "+35 cm", "+35 cm · recul", true},
      {Mesure::Poids, 80, 60, "\u221220 kg", "", false},                   // 25 % is the threshold
      {Mesure::Poids, 80, 59, "\u221221 kg", "", true},
      {Mesure::Poids, 82.5, 80, "\u22122,5 kg", "", false},
      {Mesure::TempsAssis, 2, 12, "+10 h/j", "+10 h/j · recul", false},
      {Mesure::Marche6, 300, 300.01, "0 m", "0 m · progrès", false},       // rounds to zero: no sign
  };
  for (const Cas& c : cas) {
    // Both assessments hold the same single measure, so one line is expected; the assertion on the
    // size protects the reads of index 0.
    Bilan a = bilan(1, 1, TypeBilan::Initial, jour(2026, 1, 1), {{c.mesure, c.avant}});
    Bilan b = bilan(2, 1, TypeBilan::Final, jour(2026, 3, 1), {{c.mesure, c.apres}});
    std::vector<LigneEvolution> lignes;
    for (const EvolutionMesure& e : evolutions_mesures(a, b)) lignes.push_back(ligne_evolution(e));
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].ecart, c.ecart) << c.avant << " → " << c.apres;
    EXPECT_EQ(lignes[0].pastille, c.pastille) << c.avant << " → " << c.apres;
    EXPECT_EQ(lignes[0].inhabituelle, c.marqueur) << c.avant << " → " << c.apres;
    EXPECT_EQ(lignes[0].libelle, description_mesure(c.mesure).court);
  }
  const Bilan a = bilan(1, 1, TypeBilan::Initial, jour(2026, 1, 1), {{Mesure::Marche6, 400}});
  const Bilan b = bilan(2, 1, TypeBilan::Final, jour(2026, 3, 1), {{Mesure::Marche6, 420.5}});
  // The temporary list lives until the end of this full expression, long enough for its first
  // element to be read.
  const LigneEvolution l = ligne_evolution(*evolutions_mesures(a, b).begin());
  EXPECT_EQ(l.precedente, "400 m");
  EXPECT_EQ(l.actuelle, "420,5 m");
  EXPECT_EQ(entete_initial(a), "Initial (01/01/2026)");
  EXPECT_EQ(entete_suivi(b), "Final (01/03/2026)");
}

// Heights of 180 make round figures: 81 / 3.24 = 25 and 77.76 / 3.24 = 24, hence a change of one
// point.
TEST(Evolution, LigneImc) {
  const Bilan a = bilan(1, 1, TypeBilan::Initial, jour(2026, 1, 1), {{Mesure::Poids, 81}, {Mesure::Taille, 180}});
  const Bilan b = bilan(2, 1, TypeBilan::Final, jour(2026, 3, 1), {{Mesure::Poids, 81}});
  const Bilan c = bilan(3, 1, TypeBilan::Final, jour(2026, 3, 1), {{Mesure::Poids, 77.76}});
  const Bilan sans_poids = bilan(4, 1, TypeBilan::Final, jour(2026, 3, 1), {{Mesure::Taille, 180}});
  auto l = ligne_imc_evolution(a, b, 180.0);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->initial, "25");
  EXPECT_EQ(l->suivi, "25");
  EXPECT_EQ(l->ecart, "0");  // no sign on a change of 0
  l = ligne_imc_evolution(a, c, 180.0);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->ecart, "\u22121");
  // The first assessment has its own height but the second does not, and the first one's height is
  // not borrowed. Without an index on both sides there is no line at all.
  EXPECT_FALSE(ligne_imc_evolution(a, b, std::nullopt));
  EXPECT_FALSE(ligne_imc_evolution(a, sans_poids, 180.0));
}

}  // namespace test_bilans
