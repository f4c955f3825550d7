/*
 * Takes small workbooks through the automatic plan and reprendre_classeur, then checks the dossier
 * obtained, the notes on what was left out, the interpretations and the warnings. Rows of the
 * other sheets are tied to a person through the identifier, so refusing a person also refuses the
 * rows that name it. Ids are compared as well as contents, because they must run from 1 without
 * gaps. Most tests build their sheets in memory; the last two go through xlsx content, one by way
 * of the program's export and the other from XML written by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>
#include <string>
#include <unistd.h>
#include <vector>

#include "noyau/modele/noms.hpp"
#include "noyau/reprise/classeur.hpp"
#include "noyau/reprise/dossier_repris.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/documents/export_excel.hpp"
#include "tests/noyau/reprise/ecrivain_zip.hpp"
#include "tests/noyau/reprise/feuilles_essai.hpp"

namespace test_dossier_repris {

using namespace essai_feuilles;

// The day given as today to each takeover. It decides what lies in the future and how old a birth
// date is, so a fixed value keeps the expected notes independent of the clock.
const Date AUJOURDHUI = *Date::depuis_amj(2025, 3, 14);
// Fifteen digits, the last two being the key of the first thirteen: 1850578006084 leaves 6 when
// divided by 97, and 97 - 6 = 91. The whole number is below 2^53, so a numeric cell holds it
// exactly.
const std::string SECU = "185057800608491";

Classeur classeur(std::vector<FeuilleClasseur> feuilles) {
  Classeur c;
  c.feuilles = std::move(feuilles);
  return c;
}

// The takeover with the automatic plan (headers in the first row, rows from row 2).
ResultatReprise reprendre(const Classeur& c) { return reprendre_classeur(c, plan_automatique(c.feuilles), AUJOURDHUI); }

std::vector<std::string> textes(const std::vector<Ecart>& ecarts) {
  std::vector<std::string> t;
  for (const Ecart& e : ecarts) t.push_back(e.texte);
  return t;
}

std::vector<std::string> codes(const Dossier& d) {
  std::vector<std::string> c;
  for (const Personne& p : d.personnes) c.push_back(p.code);
  return c;
}

// The least a person's row needs to be taken over: an identifier and a reception date.
const std::vector<ValeurCellule> PERSONNES = entetes({"Identifiant", "Date d'accueil"});
const std::vector<ValeurCellule> BILANS = entetes({"Identifiant bénéficiaire", "Type de bilan", "Date du bilan", "Poids (kg)"});

// The reception date is valid and past, so such a row can be refused only because of its
// identifier.
std::vector<ValeurCellule> personne(ValeurCellule id) { return {std::move(id), d(2024, 1, 10)}; }
// Likewise, type and date are acceptable here, which leaves the identifier as the one possible
// cause of refusal.
std::vector<ValeurCellule> bilan(ValeurCellule id) { return {std::move(id), t("Initial"), d(2024, 2, 1), n(80)}; }

// Identifiers are compared without case or surrounding blanks, so "B-0001" in row 2 and " b-0001 "
// in row 4 are the same, and both are dropped rather than the second alone. B-0002 is then the
// only person left and takes id 1, which the assessment written "b-0002" finds. A duplicate
// concerns several rows, so its note carries row 0 and names the rows in its text.
TEST(ReprendreClasseur, DoublonsEtIdentifiantsVides) {
  const Classeur c = classeur({
      feuille("Bénéficiaires",
              {PERSONNES, personne(t("B-0001")), {vide, d(2024, 1, 10)}, personne(t(" b-0001 ")), personne(t("B-0002"))}),
      feuille("Bilans", {BILANS, bilan(t("B-0001")), bilan(t("b-0002"))}),
  });
  const ResultatReprise r = reprendre(c);
  EXPECT_EQ(codes(r.dossier), std::vector<std::string>{"B-0002"});
  EXPECT_EQ(r.dossier.personnes[0].id, 1u);
  ASSERT_EQ(r.dossier.bilans.size(), 1u);
  EXPECT_EQ(r.dossier.bilans[0].personne, 1u);
  // The duplicate's note comes before the empty identifier's, found earlier in the sheet.
  const std::vector<Ecart> attendus = {
      {"Bénéficiaires", "",
       "Identifiant B-0001 présent deux fois (lignes 2 et 4) : ni ces personnes ni leurs bilans, inscriptions et "
       "orientations ne sont repris. Corrigez le fichier, puis choisissez-le à nouveau.",
       0},
      {"Bénéficiaires", "", "Identifiant vide : personne non reprise.", 3},
      {"Bilans", "B-0001", "Identifiant inconnu ou personne non reprise : bilan non repris.", 2},
  };
  EXPECT_EQ(r.ecarts, attendus);
}

// A repeated key gives a single note, however many rows hold it, and none of those rows gives a
// person. The first identifier stands in row 2, so in the second case the Y at positions 0-based
// 2, 7 and 10 are rows 4, 9 and 12. Counts of two, three and five are written in words, 7 in
// digits. For a social-security number the note says what kind of identifier it is without showing
// it.
TEST(ReprendreClasseur, NoteDesDoublons) {
  struct Cas {
    std::vector<ValeurCellule> identifiants;  // from row 2
    std::string debut;                        // of the one note
    std::size_t personnes = 0;                // taken over
  };
  // Distinct identifiers, used to fill the rows between duplicates.
  const auto b = [](int n) { return t("B-" + std::to_string(n)); };
  const Cas cas[] = {
      {{t("X"), t("x"), t("X ")}, "Identifiant X présent trois fois (lignes 2, 3 et 4) : "},
      {{b(1), b(2), t("Y"), b(3), b(4), b(5), b(6), t("Y"), b(7), b(8), t("y")},
       "Identifiant Y présent trois fois (lignes 4, 9 et 12) : ", 8},
      {{t("Z"), t("Z"), t("Z"), t("Z"), t("Z")}, "Identifiant Z présent cinq fois (lignes 2, 3, 4, 5 et 6) : "},
      {{t("Z"), t("Z"), t("Z"), t("Z"), t("Z"), t("Z"), t("Z")},
       "Identifiant Z présent 7 fois (lignes 2, 3, 4, 5, 6, 7 et 8) : "},
      // A count written as the screens write numbers; the rows as the spreadsheet numbers them.
      {std::vector<ValeurCellule>(1200, t("Z")), "Identifiant Z présent 1\u202F200 fois (lignes 2, 3, 4, "},
      // The same key: the text of the first row is shown.
      {{t("00042"), n(42)}, "Identifiant 00042 présent deux fois (lignes 2 et 3) : "},
      {{t(SECU), n(185057800608491.0)}, "Identifiant (numéro de sécurité sociale) présent deux fois (lignes 2 et 3) : "},
  };
  for (const Cas& k : cas) {
    Lignes lignes = {PERSONNES};
    for (const ValeurCellule& id : k.identifiants) lignes.push_back(personne(id));
    const ResultatReprise r = reprendre(classeur({feuille("Bénéficiaires", lignes)}));
    ASSERT_EQ(r.ecarts.size(), 1u) << k.debut;
    // Only the opening is compared: it holds the count and the first rows, and spares writing out
    // the 1200 rows of the longest case.
    EXPECT_TRUE(r.ecarts[0].texte.starts_with(k.debut)) << r.ecarts[0].texte;
    EXPECT_EQ(r.ecarts[0].ligne, 0u);
    // The other rows give their persons, numbered from 1.
    EXPECT_EQ(r.dossier.personnes.size(), k.personnes);
    for (std::size_t i = 0; i < r.dossier.personnes.size(); ++i) EXPECT_EQ(r.dossier.personnes[i].id, i + 1);
  }
}

// An id is given only to a person who is kept. B-1 and B-3 are refused, so B-2 takes 1 and B-4
// takes 2, and the assessment of B-4 must point to 2, not to its place in the sheet. The row of
// B-5 gives neither a person nor a note.
TEST(ReprendreClasseur, PersonneRefuseeNeConsommeAucunId) {
  // "Sexe" gives the rows without reception date something else than their identifier.
  const Classeur c = classeur({
      feuille("Bénéficiaires", {entetes({"Identifiant", "Date d'accueil", "Sexe"}),
                                {t("B-1"), vide, t("F")},
                                personne(t("B-2")),
                                {t("B-3"), d(2030, 1, 1)},
                                personne(t("B-4")),
                                {t("B-5")}}),  // the identifier alone: not a data row
      feuille("Bilans", {BILANS, bilan(t("B-1")), bilan(t("B-4"))}),
  });
  const ResultatReprise r = reprendre(c);
  ASSERT_EQ(codes(r.dossier), (std::vector<std::string>{"B-2", "B-4"}));
  EXPECT_EQ(r.dossier.personnes[1].id, 2u);
  ASSERT_EQ(r.dossier.bilans.size(), 1u);
  EXPECT_EQ(r.dossier.bilans[0].personne, 2u);
  const std::vector<Ecart> attendus = {
      {"Bénéficiaires", "B-1", "Date d'accueil vide : personne non reprise.", 2},
      {"Bénéficiaires", "B-3", "Date d'accueil dans le futur : personne non reprise.", 4},
      {"Bilans", "B-1", "Identifiant inconnu ou personne non reprise : bilan non repris.", 2},
  };
  EXPECT_EQ(r.ecarts, attendus);
}

// A valid number is replaced by the code after the highest B- number of the sheet. Here that is
// b-0010, in lower case and further down than the replaced row, so the new code is B-0011 and not
// B-0004: it cannot be chosen from the rows above alone. The number still serves as the key for
// the other sheets, which is how the first assessment reaches person 2. The last person's number
// ends in 92 where the key should be 91.
TEST(ReprendreClasseur, NumeroDeSecuriteSocialeRemplace) {
  const Classeur c = classeur({
      feuille("Bénéficiaires", {PERSONNES, personne(t("B-0003")), personne(n(185057800608491.0)), personne(t("b-0010")),
                                personne(t(SECU.substr(0, 14) + "2"))}),
      feuille("Bilans", {BILANS, bilan(t(SECU)), bilan(t("1 85 05 78 006 084 91")), bilan(t("269097512345695")),
                         {vide, t("Final"), d(2024, 2, 1), n(80)}}),
  });
  const ResultatReprise r = reprendre(c);
  // A number that is not a valid social-security number (its key is wrong) is kept as typed.
  EXPECT_EQ(codes(r.dossier), (std::vector<std::string>{"B-0003", "B-0011", "b-0010", SECU.substr(0, 14) + "2"}));
  ASSERT_EQ(r.dossier.bilans.size(), 1u);
  EXPECT_EQ(r.dossier.bilans[0].personne, 2u);
  // The spaced form of the number is another key; neither it nor an unknown number is shown.
  const std::vector<Ecart> attendus = {
      {"Bénéficiaires", "B-0011", "identifiant remplacé par B-0011 : le fichier donnait un numéro de sécurité sociale.", 3},
      {"Bilans", "", "Identifiant inconnu ou personne non reprise : bilan non repris.", 3},
      {"Bilans", "", "Identifiant inconnu ou personne non reprise : bilan non repris.", 4},
      {"Bilans", "", "Identifiant bénéficiaire vide : bilan non repris.", 5},
  };
  EXPECT_EQ(r.ecarts, attendus);
}

// Identifiers made of digits match by value, whether the cell is a number or a text and whatever
// the leading zeros: 42 finds "00042" and "0007" finds 7. The text "42.0" is not made of digits
// alone and finds no one, hence the single note. The code kept is the one from the persons' sheet,
// zeros included.
TEST(ReprendreClasseur, IdentifiantsNumeriquesRapproches) {
  const Classeur c = classeur({
      feuille("Bénéficiaires", {PERSONNES, personne(t("00042")), personne(n(7))}),
      feuille("Bilans", {BILANS, bilan(n(42)), bilan(t("0007")), bilan(t("42.0"))}),
  });
  const ResultatReprise r = reprendre(c);
  EXPECT_EQ(codes(r.dossier), (std::vector<std::string>{"00042", "7"}));
  ASSERT_EQ(r.dossier.bilans.size(), 2u);
  EXPECT_EQ(r.dossier.bilans[0].personne, 1u);
  EXPECT_EQ(r.dossier.bilans[1].personne, 2u);
  EXPECT_EQ(textes(r.ecarts), std::vector<std::string>{"Identifiant inconnu ou personne non reprise : bilan non repris."});
}

// The cells are split at plus signs, commas, semicolons, line breaks and the word "et" in either
// case. The results of the three columns form one list, in order of first appearance and without
// repeats. Aucune is kept only when nothing else is found: beside Asthme, or between cancer and
// lombalgie, it disappears. Separators with nothing between them give an empty list, not Aucune.
TEST(ReprendreClasseur, Pathologies) {
  struct Cas {
    std::vector<ValeurCellule> cellules;  // Pathologie 1 to 3
    std::vector<Pathologie> attendues;
  };
  using P = Pathologie;
  const Cas cas[] = {
      {{t("Diabète + HTA")}, {P::Diabete, P::Hypertension}},
      {{t("Aucune"), t("Asthme")}, {P::Respiratoire}},
      {{t("Aucune")}, {P::Aucune}},
      {{t("Diabète"), vide, t("diabète")}, {P::Diabete}},
      {{t("obésité\nDiabète"), t("BPCO ET hta"), t("cancer, aucune; lombalgie")},
       {P::Surpoids, P::Diabete, P::Respiratoire, P::Hypertension, P::Cancer, P::OsteoArticulaire}},
      {{t("Arthrose et Hépatite")}, {P::OsteoArticulaire, P::AutreChronique}},
      {{t(" + ; ")}, {}},
  };
  for (const Cas& k : cas) {
    std::vector<ValeurCellule> ligne = personne(t("B-1"));
    // With fewer than three cells the row ends before the last headers, so the cases also cover
    // rows shorter than the header row.
    ligne.insert(ligne.end(), k.cellules.begin(), k.cellules.end());
    const ResultatReprise r = reprendre(classeur(
        {feuille("Bénéficiaires", {entetes({"Identifiant", "Date d'accueil", "Pathologie 1", "Pathologie 2", "Pathologie 3"}), ligne})}));
    ASSERT_EQ(r.dossier.personnes.size(), 1u);
    EXPECT_EQ(r.dossier.personnes[0].pathologies, k.attendues) << texte_cellule(k.cellules[0]).value_or("");
  }
}

// The fields here are optional: a refused value leaves its field empty and adds a note, but the
// person is kept. The first row has no birth date, so its year of birth is used. Wording
// recognised by its stem, such as "A déménagé", is also reported as an interpretation, while F,
// oui or injoignable are not.
TEST(ReprendreClasseur, ChampsDeLaPersonne) {
  const Classeur c = classeur({feuille(
      "Bénéficiaires",
      {entetes({"Identifiant", "Date d'accueil", "Nom (facultatif)", "Date de naissance", "Année de naissance", "Sexe",
                "Origine", "ALD", "Date de sortie", "Motif de sortie", "Pratique à 3 mois", "Pratique à 12 mois"}),
       {t("B-1"), d(2024, 1, 10), t(" Dupont "), vide, n(1960), t("F"), t("Dr Martin"), t("oui"), d(2024, 6, 1),
        t("A déménagé"), t("injoignable"), t("Oui")},
       // A birth date refused is not replaced by the year.
       {t("B-2"), d(2024, 1, 10), vide, d(1900, 1, 1), n(1960), t("Homme"), vide, vide, d(2031, 1, 1)}})});
  const ResultatReprise r = reprendre(c);
  ASSERT_EQ(r.dossier.personnes.size(), 2u);
  const Personne& p = r.dossier.personnes[0];
  EXPECT_EQ(p.nom, "Dupont");
  EXPECT_EQ(p.naissance, Naissance::annee_seule(1960));
  EXPECT_EQ(p.sexe, Sexe::Femme);
  EXPECT_EQ(p.origine, Origine::Prescription);
  EXPECT_EQ(p.ald, true);
  EXPECT_EQ(p.date_sortie, Date::depuis_amj(2024, 6, 1));
  EXPECT_EQ(p.motif_sortie, MotifSortie::Demenagement);
  EXPECT_EQ(p.relance_3, Reponse::NonJoignable);
  // The sheet has no column for 6 months, so this answer stays empty without a note.
  EXPECT_EQ(p.relance_6, std::nullopt);
  EXPECT_EQ(p.relance_12, Reponse::Oui);
  const Personne& q = r.dossier.personnes[1];
  // From 1900 to 2025 is 125 years, beyond the limit of 110.
  EXPECT_EQ(q.naissance, std::nullopt);
  EXPECT_EQ(q.sexe, Sexe::Homme);
  EXPECT_EQ(q.date_sortie, std::nullopt);
  EXPECT_EQ(textes(r.ecarts), (std::vector<std::string>{
                                  "Date de naissance : plus de 110 ans, faute de frappe probable ; laissé vide.",
                                  "Date de sortie dans le futur : laissé vide.",
                              }));
  // Recognised by their stems.
  EXPECT_EQ(r.interpretations, (std::vector<Interpretation>{{"Origine", "Dr Martin", "Prescription médicale", 1},
                                                           {"Motif de sortie", "A déménagé", "Déménagement", 1}}));
}

// In both tables the first row fails on its type and on its date, and gives a note for each. A
// refused row takes no id: the two assessments kept are numbered 1 and 2, and the orientation 1.
TEST(ReprendreClasseur, BilansEtOrientations) {
  const Classeur c = classeur({
      feuille("Bénéficiaires", {PERSONNES, personne(t("B-1"))}),
      feuille("Bilans", {entetes({"Identifiant bénéficiaire", "Type de bilan", "Date du bilan", "Intervenant", "Taille (cm)", "Poids (kg)"}),
                         {t("B-1"), vide, t("31/12/1999")},
                         {t("B-1"), t("Final"), d(2024, 5, 2)},
                         {t("B-1"), t("bilan de sortie"), d(2024, 5, 3), t(" AB "), n(170), t("82,5 kg")}}),
      feuille("Orientations", {entetes({"Identifiant bénéficiaire", "Date d'orientation", "Type d'orientation", "Partenaire", "Retour reçu"}),
                               {t("B-1"), d(2030, 1, 1), vide},
                               {t("B-1"), d(2024, 6, 1), t("Club"), t("Club de marche"), t("non")}}),
  });
  const ResultatReprise r = reprendre(c);
  // The type is missing, the date is still read and noted; both notes in reading order.
  EXPECT_EQ(textes(r.ecarts), (std::vector<std::string>{
                                  "Type de bilan vide : bilan non repris.",
                                  "Date du bilan antérieure à 2000, faute de frappe probable : bilan non repris.",
                                  "Date d'orientation dans le futur : orientation non reprise.",
                                  "Type d'orientation vide : orientation non reprise.",
                              }));
  ASSERT_EQ(r.dossier.bilans.size(), 2u);
  EXPECT_EQ(r.dossier.bilans[0].id, 1u);
  // This row ends after its date. An assessment without any measure is still taken over.
  EXPECT_TRUE(r.dossier.bilans[0].valeurs.empty());
  const Bilan& b = r.dossier.bilans[1];
  EXPECT_EQ(b.id, 2u);
  // "bilan de sortie" is accepted as another wording for a final assessment.
  EXPECT_EQ(b.type_bilan, TypeBilan::Final);
  EXPECT_EQ(b.intervenant, "AB");
  // "82,5 kg" is read with its comma as the decimal mark and its unit dropped; the number 170 is
  // taken as it is.
  EXPECT_EQ(b.valeurs, (Valeurs{{Mesure::Poids, 82.5}, {Mesure::Taille, 170}}));
  ASSERT_EQ(r.dossier.orientations.size(), 1u);
  const Orientation& o = r.dossier.orientations[0];
  EXPECT_EQ(o.id, 1u);
  EXPECT_EQ(o.type_orientation, TypeOrientation::Club);
  EXPECT_EQ(o.partenaire, "Club de marche");
  EXPECT_EQ(o.retour, false);
}

// Programmes are created from the names met in the enrolment rows and numbered in order of first
// appearance. Case, repeated blanks and punctuation do not count, so "GYM  DOUCE !" joins "Gym
// douce", whose first spelling is kept. Rows without a name share PROGRAMME_SANS_NOM. The five
// enrolments therefore point to programmes 1, 1, 2, 3 and 3.
TEST(ReprendreClasseur, ProgrammesEtHistorique) {
  const Classeur c = classeur({
      feuille("Bénéficiaires", {PERSONNES, personne(t("B-1"))}),
      feuille("Séances", {entetes({"Identifiant bénéficiaire", "Programme", "Date de début", "Date de fin", "Séances proposées", "Séances suivies"}),
                          {t("B-1"), t("Gym douce"), d(2024, 1, 8), d(2026, 6, 30), n(10), n(12)},
                          {t("B-1"), t("GYM  DOUCE !"), d(2024, 1, 8), vide, n(10), n(10)},
                          {t("B-1"), t("Marche"), d(2024, 1, 8), vide, n(10), vide},
                          {t("B-1"), vide, d(2024, 1, 8), vide, vide, n(3)},
                          {t("B-1"), vide, d(2024, 1, 8)}}),
  });
  const ResultatReprise r = reprendre(c);
  const Dossier& d = r.dossier;
  ASSERT_EQ(d.programmes.size(), 3u);
  EXPECT_EQ(d.programmes[0].nom, "Gym douce");
  EXPECT_EQ(d.programmes[1].nom, "Marche");
  EXPECT_EQ(d.programmes[2].nom, PROGRAMME_SANS_NOM);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.programmes[i].id, i + 1);
    EXPECT_TRUE(d.programmes[i].actif);
  }
  ASSERT_EQ(d.inscriptions.size(), 5u);
  const uint32_t programmes[] = {1, 1, 2, 3, 3};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(d.inscriptions[i].id, i + 1);
    EXPECT_EQ(d.inscriptions[i].programme, programmes[i]);
    // A history needs both counts, and no more sessions attended than offered. Only the second
    // enrolment qualifies, with 10 of 10; the first has 12 of 10.
    EXPECT_EQ(d.inscriptions[i].historique.has_value(), i == 1);
  }
  EXPECT_EQ(d.inscriptions[0].fin, Date::depuis_amj(2026, 6, 30));  // an end may lie ahead
  EXPECT_EQ(d.inscriptions[1].historique->prevues, 10u);
  EXPECT_EQ(d.inscriptions[1].historique->suivies, 10u);
  // Row 6 has neither count and gets no note, unlike rows 4 and 5, which each have one of the two.
  const std::vector<Ecart> attendus = {
      {"Séances", "B-1", "Séances suivies plus nombreuses que les séances proposées : inscription reprise sans historique.", 2},
      {"Séances", "B-1", "Séances proposées ou suivies manquantes : inscription reprise sans historique.", 4},
      {"Séances", "B-1", "Séances proposées ou suivies manquantes : inscription reprise sans historique.", 5},
  };
  EXPECT_EQ(r.ecarts, attendus);
}

// The same workbook and plan are reused and changed step by step, and no change is undone, so the
// order of the blocks matters. The warnings depend on the workbook alone: they must survive each
// change to the plan and give way only to a renamed sheet.
TEST(ReprendreClasseur, PlanEtAvertissements) {
  FeuilleClasseur benef = feuille("Bénéficiaires", {PERSONNES, personne(t("B-1"))});
  FeuilleClasseur bilans = feuille("Bilans", {BILANS, bilan(t("B-1")), bilan(t("B-9"))});
  Classeur c = classeur({benef, bilans, feuille("Structure", {}), feuille("Présences", {}), feuille("Inscriptions", {})});
  // Filled in by hand, since sheets built in memory do not pass through the reader.
  c.feuilles_illisibles = {"Graphique", "Macro"};
  const std::vector<std::string> avertissements = {
      std::string(AVERTISSEMENT_EXPORT),
      "Feuille « Graphique » illisible : elle n'est pas reprise.",
      "Feuille « Macro » illisible : elle n'est pas reprise.",
  };
  PlanReprise plan = plan_automatique(c.feuilles);
  ResultatReprise r = reprendre_classeur(c, plan, AUJOURDHUI);
  EXPECT_EQ(r.avertissements, avertissements);
  EXPECT_EQ(r.dossier.bilans.size(), 1u);
  // The one note is for the assessment of B-9, whom the persons' sheet does not have.
  EXPECT_EQ(r.ecarts.size(), 1u);
  // The same input, the same result.
  const ResultatReprise encore = reprendre_classeur(c, plan, AUJOURDHUI);
  EXPECT_EQ(encore.ecarts, r.ecarts);
  EXPECT_EQ(encore.avertissements, r.avertissements);
  EXPECT_EQ(codes(encore.dossier), codes(r.dossier));

  // Bilans without sheet, or with one the workbook does not have: no assessment, no note.
  for (const std::optional<std::size_t> feuille : {std::optional<std::size_t>(), std::optional<std::size_t>(9)}) {
    // The workbook has five sheets, so index 9 is past the end and must be treated as no sheet
    // rather than used to reach one.
    plan[TableImport::Bilans].feuille = feuille;
    r = reprendre_classeur(c, plan, AUJOURDHUI);
    EXPECT_TRUE(r.dossier.bilans.empty());
    EXPECT_TRUE(r.ecarts.empty());
    EXPECT_EQ(r.dossier.personnes.size(), 1u);
  }

  // A plan that cannot be taken over reads nothing; the warnings remain.
  plan[TableImport::Beneficiaires].colonnes.erase(ChampImport::Accueil);
  r = reprendre_classeur(c, plan, AUJOURDHUI);
  EXPECT_TRUE(r.dossier.personnes.empty());
  EXPECT_TRUE(r.ecarts.empty());
  EXPECT_TRUE(r.interpretations.empty());
  EXPECT_EQ(r.avertissements, avertissements);

  // Names are compared exactly.
  c.feuilles[2].nom = "structure";
  // The plan is still the unusable one. "structure" no longer matches, so the export warning goes,
  // while those for the two unreadable sheets stay.
  r = reprendre_classeur(c, plan, AUJOURDHUI);
  EXPECT_EQ(r.avertissements, (std::vector<std::string>{avertissements[1], avertissements[2]}));
}

// A small dossier written by the program's own export and taken back.
TEST(ReprendreClasseur, AllerRetourParLExport) {
  Dossier d;
  for (uint32_t i = 1; i <= 3; ++i) {
    Personne p;
    p.id = i;
    p.code = "B-000" + std::to_string(i);
    p.nom = "Nom " + std::to_string(i);
    p.date_accueil = *Date::depuis_amj(2024, 1, i);
    // Person 1 has only a year of birth and the others a full date, so both forms must survive the
    // trip.
    p.naissance = i == 1 ? Naissance::annee_seule(1958) : Naissance::complete(*Date::depuis_amj(1970, 5, i));
    p.sexe = i == 2 ? Sexe::Homme : Sexe::Femme;
    // An empty list must come back empty, not as Aucune.
    p.pathologies = i == 3 ? std::vector<Pathologie>{Pathologie::Diabete, Pathologie::Cancer} : std::vector<Pathologie>{};
    d.personnes.push_back(p);
  }
  for (uint32_t i = 1; i <= 4; ++i) {
    Bilan b;
    b.id = i;
    // Gives persons 2, 3, 1 and 2: the assessments are not in order of person, and one person has
    // two of them.
    b.personne = i % 3 + 1;
    b.type_bilan = i % 2 ? TypeBilan::Initial : TypeBilan::Final;
    b.date = *Date::depuis_amj(2024, 3, i);
    // Weights run from 71.5 to 74.5, a different one for each assessment. Halves are exact in
    // binary, so they can be compared for equality after the trip.
    b.valeurs = {{Mesure::Poids, 70.5 + i}, {Mesure::Marche6, 400}};
    d.bilans.push_back(b);
  }
  // The process number in the name keeps two runs at the same time from sharing a file.
  const std::filesystem::path chemin =
      std::filesystem::temp_directory_path() / ("dk-aller-retour-" + std::to_string(::getpid()) + ".xlsx");
  ASSERT_TRUE(ecrire_classeur(construire_feuilles_export(d, AUJOURDHUI), chemin.string()).ok());
  const Resultat<Classeur> lu = lire_classeur(chemin);
  // Removed before the result is checked, so that a failed read does not leave the file behind.
  std::filesystem::remove(chemin);
  ASSERT_TRUE(lu.ok());
  const ResultatReprise r = reprendre(*lu);

  EXPECT_EQ(r.avertissements, std::vector<std::string>{std::string(AVERTISSEMENT_EXPORT)});
  ASSERT_EQ(codes(r.dossier), codes(d));
  for (std::size_t i = 0; i < 3; ++i) {
    const Personne& a = d.personnes[i];
    const Personne& b = r.dossier.personnes[i];
    // The takeover numbers persons anew from 1 in row order, so equal ids also depend on the
    // export keeping their order.
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.date_accueil, a.date_accueil);
    EXPECT_EQ(b.naissance, a.naissance);
    EXPECT_EQ(b.sexe, a.sexe);
    EXPECT_EQ(b.pathologies, a.pathologies);
  }
  // The export sorts the assessments by person, then date.
  ASSERT_EQ(r.dossier.bilans.size(), d.bilans.size());
  // Ids follow the order of the exported rows and are left out. A multiset ignores order yet still
  // counts repeats, so a lost or doubled assessment would show.
  std::multiset<std::tuple<uint32_t, Date, int, double>> avant, apres;
  for (const Bilan& b : d.bilans) avant.emplace(b.personne, b.date, static_cast<int>(b.type_bilan), b.valeurs.at(Mesure::Poids));
  for (const Bilan& b : r.dossier.bilans) {
    apres.emplace(b.personne, b.date, static_cast<int>(b.type_bilan), b.valeurs.at(Mesure::Poids));
    EXPECT_EQ(b.valeurs.at(Mesure::Marche6), 400);
  }
  EXPECT_EQ(apres, avant);
}

TEST(ReprendreClasseur, ValeurEgareeLoinDesDonnees) {
  // Sixteen persons, and a blank typed at P1048576 as hand-kept workbooks often have: the sheet
  // is read and chosen, whether another sheet stands beside it or not. Rows each holding a
  // value in A and another in XFD ask for more than a sheet may hold: that workbook is refused
  // as too large.
  std::string lignes = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Identifiant</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>Date d'accueil</t></is></c></row>";
  // Rows 2 to 17 are the sixteen persons. Serial 45300 is 9 January 2024, a past date, so none of
  // them is refused.
  for (int i = 2; i <= 17; ++i) {
    const std::string n = std::to_string(i);
    lignes += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>B-00" + n + "</t></is></c><c r=\"B" +
              n + "\"><v>45300</v></c></row>";
  }
  // Row 1048576 is the last an xlsx sheet can have, and xml:space keeps the blank as content.
  // Counted in full, the rectangle from A1 to P1048576 would hold 16 × 1,048,576 = 16,777,216
  // cells, over the limit of five million, so the sheet can be accepted only if this blank does
  // not stretch it.
  lignes += "<row r=\"1048576\"><c r=\"P1048576\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> </t></is></c></row>";
  const auto notes = essai_zip::feuille_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Notes</t></is></c></row>");
  for (const bool seule : {false, true}) {
    std::vector<essai_zip::FeuilleXml> feuilles = {{"Bénéficiaires", "", essai_zip::feuille_xml(lignes)}};
    if (!seule) feuilles.push_back({"Notes", "", notes});
    const auto lu = lire_classeur_octets("suivi.xlsx", essai_zip::classeur_xlsx(feuilles));
    ASSERT_TRUE(lu) << lu.erreur();
    EXPECT_TRUE(lu->feuilles_illisibles.empty());
    const PlanReprise plan = plan_automatique(lu->feuilles);
    ASSERT_EQ(plan.at(TableImport::Beneficiaires).feuille, std::optional<std::size_t>(0));
    EXPECT_EQ(reprendre_classeur(*lu, plan, AUJOURDHUI).dossier.personnes.size(), 16u);
  }
  std::string bords;
  // XFD is column 16,384, so 400 rows from A to XFD span 400 × 16,384 = 6,553,600 cells, although
  // only 800 are written. Here both ends hold real values, and the span cannot be trimmed.
  for (int i = 1; i <= 400; ++i) {
    const std::string n = std::to_string(i);
    bords += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>1</v></c><c r=\"XFD" + n + "\"><v>2</v></c></row>";
  }
  const auto r =
      lire_classeur_octets("coins.xlsx", essai_zip::classeur_xlsx({{"Bords", "", essai_zip::feuille_xml(bords)}}));
  ASSERT_FALSE(r);
  // The whole wording is compared with the function that builds it. The limit is then looked for
  // separately, with its narrow no-break spaces, because the first comparison would not notice a
  // wrong figure inside that function.
  EXPECT_EQ(r.erreur(), message_classeur_trop_volumineux("coins.xlsx", {}));
  EXPECT_NE(r.erreur().find("plus de 5\u202F000\u202F000 cellules"), std::string::npos);
}

}  // namespace test_dossier_repris
