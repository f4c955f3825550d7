// Converting the web edition's base into a dossier: renumbering, references, labels, dates,
// settings, and every warning line with its exact words.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>

#include "noyau/modele/copie.hpp"
#include "noyau/reprise/web_conversion.hpp"
#include "noyau/reprise/web_sauvegarde.hpp"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace test_web_conversion {

// A valid social-security number (its key is right).
const std::string SECU = "1 85 05 78 006 084 91";

// The conversion of the decoded base; the conversion of the base read one record at a time
// from its text must give the same dossier and the same warnings.
ConversionWeb convertir(std::string_view base) {
  // A base that cannot be read is reported and gives an empty conversion, so the calling test goes
  // on to its own checks. The bases passed in must therefore be valid JSON that lire_base_web_json
  // accepts.
  const auto v = lire_valeur_json(base);
  EXPECT_TRUE(v) << base;
  if (!v) return {};
  auto b = lire_base_web_json(*v);
  EXPECT_TRUE(b) << base << " : " << (b ? "" : b.erreur());
  if (!b) return {};
  ConversionWeb c = convertir_base_web(std::move(b).valeur(), "MSS");
  // The second path works straight from the JSON value, with a memory limit too high to be met in
  // practice. Going over the limit would yield no conversion, so the result has to be tested
  // before use.
  const auto en_place = convertir_base_web(*v, "MSS", UINT64_MAX);
  // The order of the conditions matters: en_place is dereferenced only once it is known to hold a
  // conversion. The warnings must match in order as well as in words, so both paths have to report
  // on the records in the same sequence.
  EXPECT_TRUE(en_place && egalite_dossier(en_place->dossier, c.dossier) && en_place->avertissements == c.avertissements)
      << base;
  return c;
}

// The result is dereferenced without a test, so this helper is for dates that exist in the
// calendar.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

std::vector<uint32_t> ids_personnes(const Dossier& dossier) {
  std::vector<uint32_t> ids;
  for (const Personne& p : dossier.personnes) ids.push_back(p.id);
  return ids;
}

// A person needs a readable intake date to be kept, and only those kept get a number: a becomes 1,
// f becomes 2, and b to e use up none. The date is the first ten bytes of the text, so a time
// after it is dropped. With a leading blank, " 2025-01-02" is cut to " 2025-01-0", which is no
// date; 2025-02-30 has the right shape but is not in the calendar.
TEST(ConversionWeb, PersonnesNumeroteesDansLOrdreEtDateDAccueilLisible) {
  const ConversionWeb c = convertir(R"({"personnes":[
      {"id":"a","code":" B-0001 ","nom":" Durand ","prenom":"Zoé","dateAccueil":"2025-04-09T08:00:00.000Z"},
      {"id":"b","code":"B-0002","dateAccueil":"09/04/2025"},
      {"id":"c","code":"B-0003","dateAccueil":"2025-02-30"},
      {"id":"d","code":"B-0004"},
      {"id":"e","code":"B-0005","dateAccueil":" 2025-01-02"},
      {"id":"f","code":"B-0006","dateAccueil":"2025-01-02 ","dateSortie":"2025-13-01"}],
    "bilans":[{"personneId":"b","type":"Initial","date":"2025-04-10"}],
    "programmes":[{"id":"g"}],
    "inscriptions":[{"personneId":"b","programmeId":"g","dateDebut":"2025-04-10"}],
    "seances":[{"programmeId":"g","date":"2025-04-11","presents":["b","f","a"]}],
    "orientations":[{"personneId":"b","type":"Autre structure","date":"2025-04-10"}]})");
  const Dossier& dossier = c.dossier;
  ASSERT_EQ(dossier.personnes.size(), 2u);
  EXPECT_EQ(ids_personnes(dossier), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(dossier.personnes[0].code, "B-0001");
  EXPECT_EQ(dossier.personnes[0].nom, "Durand");
  EXPECT_EQ(dossier.personnes[0].prenom, "Zoé");
  EXPECT_EQ(dossier.personnes[0].date_accueil, d(2025, 4, 9));
  EXPECT_EQ(dossier.personnes[1].code, "B-0006");
  // Cut after ten bytes, before any trimming: the trailing blank goes, a leading one spoils it.
  EXPECT_EQ(dossier.personnes[1].date_accueil, d(2025, 1, 2));
  EXPECT_EQ(dossier.personnes[1].date_sortie, std::nullopt);  // unreadable, without warning
  // The person left out takes its records with it, silently.
  EXPECT_THAT(dossier.bilans, IsEmpty());
  EXPECT_THAT(dossier.inscriptions, IsEmpty());
  EXPECT_THAT(dossier.orientations, IsEmpty());
  ASSERT_EQ(dossier.seances.size(), 1u);
  // The list is written b, f, a. b was left out and disappears, f is 2 and a is 1, and the numbers
  // come out in ascending order. The session itself stays.
  EXPECT_EQ(dossier.seances[0].presents, (std::vector<uint32_t>{1, 2}));
  EXPECT_THAT(c.avertissements,
              ElementsAre("B-0002 : pas de date d'accueil lisible, personne non reprise.",
                          "B-0003 : pas de date d'accueil lisible, personne non reprise.",
                          "B-0004 : pas de date d'accueil lisible, personne non reprise.",
                          "B-0005 : pas de date d'accueil lisible, personne non reprise."));
}

TEST(ConversionWeb, NaissancePathologiesEtAld) {
  struct Cas {
    const char* personne;  // members after the intake date
    std::optional<Naissance> naissance;
    std::vector<Pathologie> pathologies;
    std::optional<bool> ald;
    std::vector<std::string> avertissements;
  };
  // A birth text is trimmed first, unlike the intake date. Four characters that form an integer
  // are a year: "0042" gives 42, "-001" gives −1, but "--12" is no number. 1971 is no leap year,
  // so its 29 February is refused. Pathologies ignore case and outer blanks but not accents: three
  // spellings of Diabète give one entry, while Diabete is unknown. ALD is trimmed but keeps its
  // case, so "oui" is refused. A blank ALD is silent, a blank pathology is not.
  const Cas cas[] = {
      {R"("naissance":"1971")", Naissance::annee_seule(1971), {}, {}, {}},
      {R"("naissance":" 1971-05-03 ")", Naissance::complete(d(1971, 5, 3)), {}, {}, {}},
      {R"("naissance":"1971-05-03T00:00:00Z")", Naissance::complete(d(1971, 5, 3)), {}, {}, {}},
      {R"("naissance":"0042")", Naissance::annee_seule(42), {}, {}, {}},  // any value of a year
      {R"("naissance":"-001")", Naissance::annee_seule(-1), {}, {}, {}},
      {R"("naissance":" \u00a0")", std::nullopt, {}, {}, {}},
      {R"("naissance":"03/05/1971")", std::nullopt, {}, {}, {"B-7 : naissance « 03/05/1971 » illisible, laissée vide."}},
      {R"("naissance":"--12")", std::nullopt, {}, {}, {"B-7 : naissance « --12 » illisible, laissée vide."}},
      {R"("naissance":"1971-02-29")", std::nullopt, {}, {}, {"B-7 : naissance « 1971-02-29 » illisible, laissée vide."}},
      {R"("pathologies":["Diabète","diabète"," DIABÈTE ","Asthme","Aucune",""])",
       std::nullopt,
       {Pathologie::Diabete, Pathologie::Aucune},
       {},
       {"B-7 : pathologie « Asthme » inconnue, non reprise.", "B-7 : pathologie «  » inconnue, non reprise."}},
      {R"("pathologies":["Surpoids / obésité","Perte d'autonomie / chutes","Diabete"])",
       std::nullopt,
       {Pathologie::Surpoids, Pathologie::PerteAutonomie},
       {},
       {"B-7 : pathologie « Diabete » inconnue, non reprise."}},
      {R"("ald":" Oui ")", std::nullopt, {}, true, {}},
      {R"("ald":"Non")", std::nullopt, {}, false, {}},
      {R"("ald":"  ")", std::nullopt, {}, std::nullopt, {}},
      {R"("ald":"oui")", std::nullopt, {}, std::nullopt, {"B-7 : ALD « oui » inconnue, laissée vide."}},
      {R"("ald":"NON")", std::nullopt, {}, std::nullopt, {"B-7 : ALD « NON » inconnue, laissée vide."}},
  };
  for (const Cas& k : cas) {
    const ConversionWeb c =
        convertir(std::string(R"({"personnes":[{"id":"a","code":"B-7","dateAccueil":"2025-01-01",)") + k.personne + "}]}");
    // ASSERT leaves the whole test, so the rows after a failing one are not run; without it the
    // next line could index an empty list.
    ASSERT_EQ(c.dossier.personnes.size(), 1u) << k.personne;
    const Personne& p = c.dossier.personnes[0];
    EXPECT_EQ(p.naissance, k.naissance) << k.personne;
    EXPECT_EQ(p.pathologies, k.pathologies) << k.personne;
    EXPECT_EQ(p.ald, k.ald) << k.personne;
    EXPECT_EQ(c.avertissements, k.avertissements) << k.personne;
  }
}

// Warnings come in a fixed order: birth, pathologies, ALD, sex, origin, reason for leaving, then
// the follow-ups. It is not the byte order of the JSON names, in which ald would come first. A
// label that is not recognised empties its own field and leaves the person in the dossier.
TEST(ConversionWeb, LibellesDUnePersonneEtOrdreDeSesAvertissements) {
  const ConversionWeb c = convertir(R"({"personnes":[
      {"id":"a","code":"B-0012","dateAccueil":"2025-01-01","naissance":"vers 1970","pathologies":["Asthme"],
       "ald":"peut-être","sexe":"F","origine":"Bouche à oreille","motifSortie":"Fini","dateSortie":"2025-06-30",
       "suivi3":"oui","suivi6":"Peut-être","suivi12":"NON JOIGNABLE"},
      {"id":"b","code":"B-0013","dateAccueil":"2025-01-01","sexe":" femme ","origine":"démarche personnelle",
       "motifSortie":"Raison médicale","suivi3":"","suivi6":null}]})");
  ASSERT_EQ(c.dossier.personnes.size(), 2u);
  const Personne& a = c.dossier.personnes[0];
  EXPECT_EQ(a.sexe, std::nullopt);
  EXPECT_EQ(a.origine, std::nullopt);
  EXPECT_EQ(a.motif_sortie, std::nullopt);
  EXPECT_EQ(a.date_sortie, d(2025, 6, 30));
  // Answers to follow-ups are matched without case, so "oui" is accepted here although the same
  // text is unknown for ALD.
  EXPECT_EQ(a.relance_3, Reponse::Oui);
  EXPECT_EQ(a.relance_6, std::nullopt);
  EXPECT_EQ(a.relance_12, Reponse::NonJoignable);
  const Personne& b = c.dossier.personnes[1];
  // Labels are trimmed and matched without case, but the whole wording counts: " femme " is found,
  // "F" above is not.
  EXPECT_EQ(b.sexe, Sexe::Femme);
  EXPECT_EQ(b.origine, Origine::Personnelle);
  EXPECT_EQ(b.motif_sortie, MotifSortie::Medical);
  // An empty text leaves the answer empty without a warning, as a null does for suivi6;
  // "Peut-être" above gets one because it says something unknown.
  EXPECT_EQ(b.relance_3, std::nullopt);
  EXPECT_THAT(c.avertissements,
              ElementsAre("B-0012 : naissance « vers 1970 » illisible, laissée vide.",
                          "B-0012 : pathologie « Asthme » inconnue, non reprise.",
                          "B-0012 : ALD « peut-être » inconnue, laissée vide.",
                          "B-0012 : sexe « F » inconnu(e), laissé(e) vide.",
                          "B-0012 : origine « Bouche à oreille » inconnu(e), laissé(e) vide.",
                          "B-0012 : motif de sortie « Fini » inconnu(e), laissé(e) vide.",
                          "B-0012 : relance à 6 mois « Peut-être » inconnu(e), laissé(e) vide."));
}

// Six assessments are given and two are kept, the first and the fifth, numbered 1 and 2 without a
// gap. One is kept when its person is known and both its type and its date can be read.
TEST(ConversionWeb, BilansMesuresEtLibelleDeLaPersonne) {
  const ConversionWeb c = convertir(R"({"personnes":[
      {"id":"a","code":"B-0001","dateAccueil":"2025-01-01"},
      {"id":"b","code":"  ","dateAccueil":"2025-01-01","sexe":"X"}],
    "bilans":[
      {"personneId":"a","type":"Initial","date":"2025-01-10","intervenant":" Anne ",
       "valeurs":{"poids":82.5,"taille":null,"vma":12,"fc":null,"Poids":70,"tourTaille":-3,"marche6":1e300}},
      {"personneId":"a","type":"Semestriel"},
      {"personneId":"a","type":"final","date":"10/01/2025"},
      {"personneId":"inconnu","type":"Initial","date":"2025-01-10"},
      {"personneId":"b","type":" intermédiaire ","date":"2025-02-01T10:00:00Z","valeurs":{}},
      {"personneId":"b","date":"2025-02-01"}]})");
  ASSERT_EQ(c.dossier.bilans.size(), 2u);
  const Bilan& b1 = c.dossier.bilans[0];
  EXPECT_EQ(b1.id, 1u);
  EXPECT_EQ(b1.personne, 1u);
  EXPECT_EQ(b1.type_bilan, TypeBilan::Initial);
  EXPECT_EQ(b1.date, d(2025, 1, 10));
  EXPECT_EQ(b1.intervenant, "Anne");
  // Stored as written, without any range test.
  EXPECT_EQ(b1.valeurs, (Valeurs{{Mesure::Poids, 82.5}, {Mesure::TourTaille, -3.0}, {Mesure::Marche6, 1e300}}));
  const Bilan& b2 = c.dossier.bilans[1];
  EXPECT_EQ(b2.id, 2u);
  EXPECT_EQ(b2.personne, 2u);
  EXPECT_EQ(b2.type_bilan, TypeBilan::Intermediaire);
  EXPECT_EQ(b2.date, d(2025, 2, 1));
  EXPECT_TRUE(b2.valeurs.empty());

  // The measure warnings of one assessment come in no fixed order.
  ASSERT_EQ(c.avertissements.size(), 7u);
  // Persons are converted before assessments, so this line comes first. The code of b is blank,
  // and the person's own warnings then use a fixed wording in its place.
  EXPECT_EQ(c.avertissements[0], "Personne sans identifiant : sexe « X » inconnu(e), laissé(e) vide.");
  // The name of a measure is matched with its case, so Poids is as unknown as vma. Each of them
  // gets a warning because it has a value; fc is also unknown, but it is null and passes in
  // silence, as the null taille does.
  EXPECT_THAT((std::vector<std::string>{c.avertissements[1], c.avertissements[2]}),
              ::testing::UnorderedElementsAre("B-0001 : mesure « vma » inconnue, non reprise.",
                                              "B-0001 : mesure « Poids » inconnue, non reprise."));
  // Semestriel with no date gives this line and the next: one for the label, one for the
  // assessment dropped. "final" is a known type, so its unreadable date gives only the entry at
  // index 5. The assessment of an unknown person leaves no line at all.
  EXPECT_EQ(c.avertissements[3], "B-0001 : type de bilan « Semestriel » inconnu(e), laissé(e) vide.");
  EXPECT_EQ(c.avertissements[4], "B-0001 : bilan sans type ou sans date lisible, non repris.");
  EXPECT_EQ(c.avertissements[5], "B-0001 : bilan sans type ou sans date lisible, non repris.");
  // A person without a code: its own warnings are named, those of its records start empty.
  EXPECT_EQ(c.avertissements[6], " : bilan sans type ou sans date lisible, non repris.");
}

// References follow the last person kept under an id. The third x is left out for its date and so
// does not take over from the second, which has number 2. X, with another case, is a different id
// and becomes 3.
TEST(ConversionWeb, IdentifiantRepeteRenvoieAuDernier) {
  const ConversionWeb c = convertir(R"({"personnes":[
      {"id":"x","code":"B-0001","dateAccueil":"2025-01-01"},
      {"id":"x","code":"B-0002","dateAccueil":"2025-01-02"},
      {"id":"x","code":"B-0003","dateAccueil":"illisible"},
      {"id":"X","code":"B-0004","dateAccueil":"2025-01-04"}],
    "bilans":[{"personneId":"x","type":"Final","date":"2025-03-01"},{"personneId":" x","type":"Final","date":"2025-03-01"}],
    "programmes":[{"id":"g","nom":"Un"},{"id":"g","nom":"Deux"}],
    "inscriptions":[{"personneId":"x","programmeId":"g","dateDebut":"2025-02-01"}],
    "seances":[{"programmeId":"g","date":"2025-02-03","presents":["x","X"]}],
    "orientations":[{"personneId":"x","type":"Club ou association partenaire","date":"2025-02-01"}]})");
  EXPECT_EQ(ids_personnes(c.dossier), (std::vector<uint32_t>{1, 2, 3}));
  // The id in a reference is not trimmed: " x" finds nobody, and its assessment is dropped without
  // a warning.
  ASSERT_EQ(c.dossier.bilans.size(), 1u);
  EXPECT_EQ(c.dossier.bilans[0].personne, 2u);
  // Both programmes stay in the dossier although they share an id; references to g go to the
  // second.
  ASSERT_EQ(c.dossier.programmes.size(), 2u);
  ASSERT_EQ(c.dossier.inscriptions.size(), 1u);
  EXPECT_EQ(c.dossier.inscriptions[0].personne, 2u);
  EXPECT_EQ(c.dossier.inscriptions[0].programme, 2u);
  ASSERT_EQ(c.dossier.seances.size(), 1u);
  EXPECT_EQ(c.dossier.seances[0].programme, 2u);
  EXPECT_EQ(c.dossier.seances[0].presents, (std::vector<uint32_t>{2, 3}));
  ASSERT_EQ(c.dossier.orientations.size(), 1u);
  EXPECT_EQ(c.dossier.orientations[0].personne, 2u);
  EXPECT_THAT(c.avertissements, ElementsAre("B-0003 : pas de date d'accueil lisible, personne non reprise."));
}

// A missing reference and a missing date are treated differently. An enrolment in an unknown
// programme is dropped silently, while one without a readable start date gets a warning. A session
// is dropped silently in both cases.
TEST(ConversionWeb, ProgrammesInscriptionsEtSeances) {
  const ConversionWeb c = convertir(R"({"personnes":[
      {"id":"a","code":"B-0001","dateAccueil":"2025-01-01"},
      {"id":"b","code":"B-0002","dateAccueil":"2025-01-01"}],
    "programmes":[
      {"id":"g1","nom":" Gym douce ","creneau":" Mardi 10h ","lieu":null,"intervenant":"JD","actif":false},
      {"id":"g2","nom":"Marche"},
      {"id":"g3","nom":" \u00a0"}],
    "inscriptions":[
      {"personneId":"a","programmeId":"g1","dateDebut":"2025-01-05","dateFin":"2025-06-30","historique":{"prevues":24,"suivies":30}},
      {"personneId":"a","programmeId":"g2","dateDebut":"2025-01-05T00:00:00Z","dateFin":"fin juin"},
      {"personneId":"b","programmeId":"g2","dateDebut":"janvier"},
      {"personneId":"b","programmeId":"g9","dateDebut":"2025-01-05"},
      {"personneId":"b","programmeId":"g3"}],
    "seances":[
      {"programmeId":"g9","date":"2025-01-07","presents":["a"]},
      {"programmeId":"g1","date":"07/01/2025","presents":["a"]},
      {"programmeId":"g1","date":"2025-01-07","presents":["b","a","b","zz"]},
      {"programmeId":"g2","date":"2025-01-08"}]})");
  const auto& progs = c.dossier.programmes;
  ASSERT_EQ(progs.size(), 3u);
  EXPECT_EQ(progs[0].id, 1u);
  EXPECT_EQ(progs[0].nom, "Gym douce");
  EXPECT_EQ(progs[0].creneau, "Mardi 10h");
  EXPECT_EQ(progs[0].lieu, "");
  EXPECT_FALSE(progs[0].actif);
  EXPECT_TRUE(progs[1].actif);  // none in the backup
  // The name is blank once trimmed, the no-break space included, so it is replaced by one built
  // from the programme's number.
  EXPECT_EQ(progs[2].nom, "Programme 3");

  const auto& ins = c.dossier.inscriptions;
  ASSERT_EQ(ins.size(), 2u);
  EXPECT_EQ(ins[0].id, 1u);
  EXPECT_EQ(ins[0].programme, 1u);
  EXPECT_EQ(ins[0].debut, d(2025, 1, 5));
  EXPECT_EQ(ins[0].fin, d(2025, 6, 30));
  ASSERT_TRUE(ins[0].historique);
  EXPECT_EQ(ins[0].historique->prevues, 24u);  // copied as they are
  EXPECT_EQ(ins[0].historique->suivies, 30u);
  EXPECT_EQ(ins[1].id, 2u);
  EXPECT_EQ(ins[1].programme, 2u);
  // "fin juin" cannot be read, so the end date is left empty without a warning and the enrolment
  // is kept.
  EXPECT_EQ(ins[1].fin, std::nullopt);
  EXPECT_FALSE(ins[1].historique);

  const auto& seances = c.dossier.seances;
  ASSERT_EQ(seances.size(), 2u);
  EXPECT_EQ(seances[0].id, 1u);
  EXPECT_EQ(seances[0].programme, 1u);
  // From b, a, b, zz: the repeat of b counts once, zz is nobody and is ignored, and the rest is
  // sorted into 1 and 2.
  EXPECT_EQ(seances[0].presents, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(seances[1].id, 2u);
  EXPECT_EQ(seances[1].programme, 2u);
  EXPECT_THAT(seances[1].presents, IsEmpty());

  // The two equal lines come from different enrolments of b: "janvier" as a start date, and no
  // start date at all in the one for g3. Equal warnings are not merged.
  EXPECT_THAT(c.avertissements, ElementsAre("B-0002 : inscription sans date de début lisible, non reprise.",
                                            "B-0002 : inscription sans date de début lisible, non reprise."));
}

TEST(ConversionWeb, Orientations) {
  const ConversionWeb c = convertir(R"({"personnes":[{"id":"a","code":"B-0001","dateAccueil":"2025-01-01"}],
    "orientations":[
      {"personneId":"a","type":"programme de la kavel","date":"2025-02-01","partenaire":" Club ","retour":"Oui"},
      {"personneId":"a","type":"Professionnel de santé","date":"2025-02-02","retour":"Non"},
      {"personneId":"a","type":"Autre structure","date":"2025-02-03","retour":"oui"},
      {"personneId":"a","type":"Autre structure","date":"2025-02-04","retour":" Oui"},
      {"personneId":"a","type":"Ailleurs"},
      {"personneId":"a","date":"2025-02-05"},
      {"personneId":"z","type":"Autre structure","date":"2025-02-03"}]})");
  const auto& o = c.dossier.orientations;
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0].type_orientation, TypeOrientation::Programme);
  EXPECT_EQ(o[0].partenaire, "Club");
  EXPECT_EQ(o[0].retour, true);
  EXPECT_EQ(o[1].type_orientation, TypeOrientation::Professionnel);
  EXPECT_EQ(o[1].retour, false);
  // The return is matched exactly, case and blanks included: neither "oui" nor " Oui" counts, and
  // both leave it empty without a warning. The ALD answer, by contrast, is trimmed first and does
  // warn.
  EXPECT_EQ(o[2].retour, std::nullopt);
  EXPECT_EQ(o[3].retour, std::nullopt);
  EXPECT_EQ(o[3].id, 4u);
  EXPECT_EQ(o[3].personne, 1u);
  EXPECT_EQ(o[3].date, d(2025, 2, 4));
  // The fifth orientation gives two lines, one for its unknown type and one for being dropped. The
  // sixth has no type to quote and gives only the last line; the seventh, of an unknown person,
  // gives none.
  EXPECT_THAT(c.avertissements,
              ElementsAre("B-0001 : type d'orientation « Ailleurs » inconnu(e), laissé(e) vide.",
                          "B-0001 : orientation sans type ou sans date lisible, non reprise.",
                          "B-0001 : orientation sans type ou sans date lisible, non reprise."));
}

TEST(ConversionWeb, Reglages) {
  struct Cas {
    const char* reglages;
    Reglages attendu;
  };
  // Values outside a limit are brought to it, not refused. The delay may be 0 and goes up to 180
  // days, the duration stays within 1 to 104 weeks and the sessions within 1 to 500: 400 becomes
  // 180, 105 becomes 104, 900 becomes 500. The model sets the follow-ups only when relances is
  // missing or null; if present, it replaces them whole, so with ars-aura and m12 alone, m3 and m6
  // are false. The model's name is matched with its case, and ARS-AURA falls back to Standard.
  const Cas cas[] = {
      {"null", Reglages{}},
      {"{}", Reglages{ModeleParcours::Standard, {false, true, true}, 14, 12, std::nullopt}},
      {R"({"modele":"ars-aura"})", Reglages{ModeleParcours::ZorAvad, {true, true, true}, 14, 12, std::nullopt}},
      {R"({"modele":"ars-aura","relances":{"m12":true}})",
       Reglages{ModeleParcours::ZorAvad, {false, false, true}, 14, 12, std::nullopt}},
      {R"({"modele":"personnalise","relances":null})",
       Reglages{ModeleParcours::Personnalise, {false, true, true}, 14, 12, std::nullopt}},
      {R"({"modele":"ARS-AURA"})", Reglages{ModeleParcours::Standard, {false, true, true}, 14, 12, std::nullopt}},
      {R"({"modele":"standard","relances":{"m3":true,"m6":false,"m12":false}})",
       Reglages{ModeleParcours::Standard, {true, false, false}, 14, 12, std::nullopt}},
      {R"({"dureeParcoursSemaines":0,"delaiBilanInitialJours":400,"seancesParcours":900})",
       Reglages{ModeleParcours::Standard, {false, true, true}, 180, 1, 500u}},
      {R"({"dureeParcoursSemaines":105,"delaiBilanInitialJours":0,"seancesParcours":0})",
       Reglages{ModeleParcours::Standard, {false, true, true}, 0, 104, 1u}},
      {R"({"dureeParcoursSemaines":26,"delaiBilanInitialJours":180,"seancesParcours":36})",
       Reglages{ModeleParcours::Standard, {false, true, true}, 180, 26, 36u}},
  };
  for (const Cas& k : cas) {
    // convertir returns a temporary, so the settings are copied out before it is destroyed at the
    // end of this statement.
    const Reglages r = convertir(std::string(R"({"reglages":)") + k.reglages + "}").dossier.reglages;
    EXPECT_EQ(r.modele, k.attendu.modele) << k.reglages;
    EXPECT_EQ(r.relances.m3, k.attendu.relances.m3) << k.reglages;
    EXPECT_EQ(r.relances.m6, k.attendu.relances.m6) << k.reglages;
    EXPECT_EQ(r.relances.m12, k.attendu.relances.m12) << k.reglages;
    EXPECT_EQ(r.delai_bilan_initial_jours, k.attendu.delai_bilan_initial_jours) << k.reglages;
    EXPECT_EQ(r.duree_parcours_semaines, k.attendu.duree_parcours_semaines) << k.reglages;
    EXPECT_EQ(r.seances_parcours, k.attendu.seances_parcours) << k.reglages;
  }
}

TEST(ConversionWeb, BaseVideDonneUnDossierVideAuxReglagesParDefaut) {
  const ConversionWeb c = convertir(
      R"({"format":"rapport-kavel/suivi","personnes":[],"bilans":[],"programmes":[],"inscriptions":[],"seances":[],"orientations":[]})");
  Dossier attendu;
  attendu.structure.nom = "MSS";
  EXPECT_TRUE(c.avertissements.empty());
  EXPECT_EQ(c.dossier.format, 1u);
  EXPECT_EQ(c.dossier.structure.nom, "MSS");
  EXPECT_EQ(c.dossier.structure.commune, "");
  EXPECT_TRUE(c.dossier.personnes.empty() && c.dossier.bilans.empty() && c.dossier.programmes.empty() &&
              c.dossier.inscriptions.empty() && c.dossier.seances.empty() && c.dossier.orientations.empty());
  EXPECT_EQ(c.dossier.reglages.modele, ModeleParcours::Standard);
  EXPECT_EQ(c.dossier.reglages.delai_bilan_initial_jours, 14u);
  EXPECT_EQ(c.dossier.parametres.verrouillage_minutes, 10u);
  EXPECT_TRUE(c.dossier.prescripteurs.empty());
}

// No warning shows a social-security number: a code holding one is replaced by the next free
// code, and a value holding one is named without being quoted.
TEST(ConversionWeb, AucunAvertissementNeMontreUnNumeroDeSecuriteSociale) {
  // The replacement code is one above the highest number in use, not the first gap: B-0004 is
  // free, but b-0010 exists, read without regard to case, so s gets B-0011. b comes after s in the
  // list, so the codes of the later persons are looked at before one is given out.
  const ConversionWeb c = convertir(R"({"personnes":[
      {"id":"a","code":"B-0003","dateAccueil":"2025-01-01"},
      {"id":"s","code":" )" + SECU + R"( ","nom":"Durand","dateAccueil":"2025-01-01","naissance":")" + SECU +
                                    R"(","pathologies":["NIR )" + SECU + R"("],"ald":")" + SECU +
                                    R"(","sexe":")" + SECU + R"(","suivi3":")" + SECU + R"("},
      {"id":"t","code":"n° )" + SECU + R"(","dateAccueil":"illisible"},
      {"id":"b","code":"b-0010","dateAccueil":"2025-01-01"}],
    "bilans":[{"personneId":"s","type":")" + SECU + R"(","date":"2025-01-02"},
              {"personneId":"s","type":"Final","date":"2025-01-02","valeurs":{")" + SECU + R"(":1}}]})");
  ASSERT_EQ(c.dossier.personnes.size(), 3u);
  EXPECT_EQ(c.dossier.personnes[1].code, "B-0011");
  EXPECT_EQ(c.dossier.personnes[1].nom, "Durand");
  ASSERT_EQ(c.dossier.bilans.size(), 1u);
  // The assessments refer to the person by the id s, so replacing the code does not break the
  // link.
  EXPECT_EQ(c.dossier.bilans[0].personne, 2u);
  // The person t is left out for its date, yet it uses up B-0012, because the code is settled
  // before the date is checked. Its code holds the number inside a longer text, as the pathology
  // does, and both are recognised. The lines about the other fields lose the quoted value but keep
  // their usual wording, so the reader still knows which field to look at.
  EXPECT_THAT(c.avertissements,
              ElementsAre("B-0011 : identifiant remplacé, la sauvegarde donnait un numéro de sécurité sociale.",
                          "B-0011 : naissance illisible, laissée vide.",
                          "B-0011 : pathologie inconnue, non reprise.",
                          "B-0011 : ALD inconnue, laissée vide.",
                          "B-0011 : sexe inconnu(e), laissé(e) vide.",
                          "B-0011 : relance à 3 mois inconnu(e), laissé(e) vide.",
                          "B-0012 : identifiant remplacé, la sauvegarde donnait un numéro de sécurité sociale.",
                          "B-0012 : pas de date d'accueil lisible, personne non reprise.",
                          "B-0011 : type de bilan inconnu(e), laissé(e) vide.",
                          "B-0011 : bilan sans type ou sans date lisible, non repris.",
                          "B-0011 : mesure inconnue, non reprise."));
}

TEST(LectureSauvegardeWeb, DuTexteAuDossierEtSesAvertissements) {
  // The base is in array form inside an envelope written as an object, and its records are arrays
  // too. The person stops at the seventh position, the intake date. The orientation has a null in
  // place of its date, which explains the one warning expected; vma is null and so raises none.
  const std::string texte =
      R"({"format":"rapport-kavel/sauvegarde","version":1,"exporteLe":"2025-05-02T09:15:00.000Z","base":)"
      R"(["rapport-kavel/suivi",[["p1","B-0001","Roux","Hélène","1997","Femme","2025-04-11"]],)"
      R"([["p1","Initial","2025-04-12",null,{"poids":70,"vma":null}]],[["g1",""]],)"
      R"([["p1","g1","2025-04-15",null,[10,8]]],[["g1","2025-04-22",["p1"]]],[["p1",null,"Club ou association partenaire"]],)"
      R"(true,{"modele":"ars-aura"}]})";
  const auto r = lire_sauvegarde_web(texte, "");
  ASSERT_TRUE(r) << r.erreur();
  const Dossier& d = r->dossier;
  EXPECT_EQ(d.structure.nom, "");
  ASSERT_EQ(d.personnes.size(), 1u);
  EXPECT_EQ(d.personnes[0].prenom, "Hélène");
  EXPECT_EQ(d.personnes[0].naissance, Naissance::annee_seule(1997));
  EXPECT_EQ(d.bilans.size(), 1u);
  EXPECT_EQ(d.programmes.at(0).nom, "Programme 1");
  EXPECT_EQ(d.inscriptions.size(), 1u);
  EXPECT_EQ(d.seances.at(0).presents, (std::vector<uint32_t>{1}));
  EXPECT_EQ(d.reglages.modele, ModeleParcours::ZorAvad);
  EXPECT_THAT(r->avertissements, ElementsAre("B-0001 : orientation sans type ou sans date lisible, non reprise."));

  // Valid JSON is not enough: an object without the marks of a backup is refused with a message
  // written for the user.
  EXPECT_EQ(lire_sauvegarde_web("{}", "").erreur(),
            "Ce fichier n'est pas une sauvegarde de la version web de Dozar Kavel.");
}

TEST(LectureSauvegardeWeb, MemoireBorneeParLaTailleDuFichier) {
  // The dossier and its warnings, the conversion's tables and the record being read must fit in
  // the memory the reading allows itself; past it the backup is refused as too large, never
  // read at any cost. Here persons without any intake date, each only a warning.
  std::string base = R"({"format":"rapport-kavel/suivi","personnes":[[])";
  // One empty array is already in the text, so 99 more make a hundred persons, each a record with
  // no member given.
  for (int i = 1; i < 100; ++i) base += ",[]";
  base += "]}";
  const auto v = lire_valeur_json(base);
  ASSERT_TRUE(v);
  const auto toutes = convertir_base_web(*v, "", UINT64_MAX);
  ASSERT_TRUE(toutes);
  EXPECT_EQ(toutes->avertissements.size(), 100u);
  // 4000 bytes for a hundred warnings leave 40 for each, less than the words "pas de date
  // d'accueil lisible, personne non reprise." take by themselves.
  EXPECT_FALSE(convertir_base_web(*v, "", 4000));
  // A record whose text could take more than the memory left is not even read.
  EXPECT_TRUE(controler_base_web_json(*v, 1000).erreur.empty());
  // 1000 is enough to check the same persons that 4000 could not convert: the check hands back an
  // error and a flag, with no dossier or list of warnings. An error in the records and a lack of
  // memory are reported apart, in erreur and trop_volumineuse.
  EXPECT_FALSE(controler_base_web_json(*v, 1000).trop_volumineuse);
  EXPECT_TRUE(controler_base_web_json(*v, 100).trop_volumineuse);
  std::string seance = R"({"seances":[{"presents":["")";
  // With the first one this makes a thousand empty texts, each about three bytes with its quotes
  // and comma, so roughly 3000 bytes for a single record. The two checks that follow surround the
  // limit for it: 48100 passes and 48000 is refused.
  for (int i = 1; i < 1000; ++i) seance += R"(,"")";
  seance += "]}]}";
  EXPECT_TRUE(controler_base_web_json(*lire_valeur_json(seance), 3000 * 16 + 100).erreur.empty());
  EXPECT_TRUE(controler_base_web_json(*lire_valeur_json(seance), 3000 * 16).trop_volumineuse);
  // The message names the file's size and the memory the reading would need.
  EXPECT_EQ(message_sauvegarde_trop_volumineuse(50u << 20),
            "Sauvegarde trop volumineuse pour être reprise : pour ce fichier de 50\u00A0Mo, la lecture demanderait plus "
            "de 214\u00A0Mo de mémoire.");
  // The figure in the message is this one: three times the file plus 64, here 150 + 64 = 214,
  // counted in units of 2^20 bytes.
  EXPECT_EQ(memoire_lecture_sauvegarde_web(50u << 20), (150u << 20) + (64u << 20));
}

}  // namespace test_web_conversion
