/*
 * Checks the French wording and layout of the activity report. Apart from the tests of the
 * synthesis sentences, the key figures and the completeness rows, which call their builders
 * directly, each test fills an `Indicateurs` or a `RapportCalcule` by hand, passes it with an
 * `EnteteRapport` to `construire_rapport_activite`, then finds blocks in the resulting document by
 * type or by their distance from a heading. Expected texts are compared in full almost everywhere,
 * so spaces, signs, plurals and rounding all count. Inserting a block under a heading shifts the
 * offsets that the tests pass to `apres_titre`.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "noyau/rapport/rapport_activite.hpp"
#include "tests/noyau/rapport/fixture_indicateurs.hpp"

namespace test_rapport_activite {

// The result is dereferenced without a check, so pass only dates that exist in the calendar.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// The generation date is fixed at 3 March 2027, which is where "3 mars 2027" in the expected
// mentions comes from. It falls in the year after the reported one, so a mix-up of the two years
// would show.
EnteteRapport entete(std::string nom, std::string commune, std::string redacteur, std::string faits = {}) {
  return EnteteRapport{std::move(nom), std::move(commune), std::move(redacteur), std::move(faits), d(2027, 3, 3)};
}

// Keeps the document's order. The pointers lead into `doc.blocs`, so the document must outlive
// them and must not be reassigned while they are in use.
template <class T>
std::vector<const T*> blocs_de(const DocumentRapport& doc) {
  std::vector<const T*> v;
  for (const Bloc& b : doc.blocs)
    if (const T* t = std::get_if<T>(&b)) v.push_back(t);
  return v;
}

// The block following the level-1 or level-2 heading `titre`.
template <class T>
const T* apres_titre(const DocumentRapport& doc, std::string_view titre, std::size_t decalage = 1) {
  // `decalage` counts blocks from the heading: 1 is the next one, 2 the one after. The result is
  // null when no heading has this text, when the offset runs past the last block, or when the
  // block found there is not a `T`. Tests use that last case to show that a table is absent.
  for (std::size_t i = 0; i < doc.blocs.size(); ++i) {
    const auto* t = std::get_if<BlocTitre>(&doc.blocs[i]);
    if (t && t->texte == titre && i + decalage < doc.blocs.size()) return std::get_if<T>(&doc.blocs[i + decalage]);
  }
  return nullptr;
}

// Begins with a comma because it follows either the date or the writer's name, depending on
// whether a writer is given.
const std::string FIN_MENTION = ", à partir des données de suivi de la structure. Chiffres agrégés, sans information nominative.";

TEST(RapportActivite, Couverture) {
  struct Cas {
    EnteteRapport e;
    const char* surtitre;
    std::string mention;
    const char* pied;
    const char* designation;
  };
  // Each row removes a different part of the header. Names are trimmed, and a writer made only of
  // blanks and a tab counts as missing, so "par" disappears. Without a structure name, the line
  // above the title shows the town alone, or "Maison Sport-Santé" if that is missing too; the
  // footer then ends after the year, and the sentence uses "la Maison Sport-Santé" with its
  // article.
  const Cas cas[] = {
      {entete(" Kavel Nord ", " Lyon ", " Élodie Dupont "), "Kavel Nord — Lyon",
       "Document généré le 3 mars 2027 par Élodie Dupont" + FIN_MENTION, "Rapport d'activité 2026 — Kavel Nord",
       "En 2026, Kavel Nord a accueilli"},
      {entete("", "Lyon", " \t "), "Lyon", "Document généré le 3 mars 2027" + FIN_MENTION, "Rapport d'activité 2026",
       "En 2026, la Maison Sport-Santé a accueilli"},
      {entete("Kavel", "", ""), "Kavel", "Document généré le 3 mars 2027" + FIN_MENTION, "Rapport d'activité 2026 — Kavel",
       "En 2026, Kavel a accueilli"},
      {entete(" ", "", "Jo"), "Maison Sport-Santé", "Document généré le 3 mars 2027 par Jo" + FIN_MENTION,
       "Rapport d'activité 2026", "En 2026, la Maison Sport-Santé a accueilli"},
  };
  for (const Cas& c : cas) {
    const DocumentRapport doc = construire_rapport_activite(indicateurs_vides(2026), RapportCalcule{}, c.e);
    EXPECT_EQ(doc.titre, "Rapport d'activité 2026");
    EXPECT_EQ(doc.surtitre, c.surtitre) << c.e.nom;
    EXPECT_EQ(doc.mention, c.mention) << c.e.nom;
    EXPECT_EQ(doc.pied, c.pied) << c.e.nom;
    EXPECT_EQ(doc.fichier, "rapport-activite-2026");
    EXPECT_FALSE(doc.compact);
    // The synthesis paragraph is the second block under its heading, hence the offset of 2. Only
    // its beginning is compared here, as the sentences that follow depend on the figures and have
    // their own test.
    const auto* synthese = apres_titre<BlocParagraphe>(doc, "1. Synthèse", 2);
    ASSERT_TRUE(synthese);
    EXPECT_TRUE(synthese->texte.starts_with(c.designation)) << synthese->texte;
  }
}

// With no data at all, the eight numbered sections must still be there, in order. Only level-1
// headings are collected, so sub-headings such as "Sexe" do not enter the comparison.
TEST(RapportActivite, AnneeSansPersonneHuitSectionsEtPartsEnTiret) {
  const DocumentRapport doc = construire_rapport_activite(indicateurs_vides(2026), RapportCalcule{}, entete("K", "", ""));
  std::vector<std::string> sections;
  for (const BlocTitre* t : blocs_de<BlocTitre>(doc))
    if (t->niveau == 1) sections.push_back(t->texte);
  EXPECT_EQ(sections, (std::vector<std::string>{"1. Synthèse", "2. Activité", "3. Profil des personnes accueillies en 2026",
                                                "4. Parcours et assiduité", "5. Résultats des bilans",
                                                "6. Maintien de l'activité après le parcours", "7. Qualité des données",
                                                "8. Méthode et définitions"}));
  // The header carries no highlights, so their heading must be missing at every level and not
  // merely lack paragraphs.
  for (const BlocTitre* t : blocs_de<BlocTitre>(doc)) EXPECT_NE(t->texte, "Faits marquants de l'année");

  const auto* mois = apres_titre<BlocGraphique>(doc, "2. Activité");
  ASSERT_TRUE(mois);
  EXPECT_TRUE(mois->graphique.verticales);
  EXPECT_EQ(mois->graphique.legende, "Nouvelles personnes accueillies par mois en 2026");
  ASSERT_EQ(mois->graphique.barres.size(), 12u);
  EXPECT_EQ(mois->graphique.barres[1].libelle, "févr.");
  // All twelve months are tied at zero, and the first one is named: a year without arrivals still
  // gives "janvier" and not an empty month.
  EXPECT_EQ(mois->graphique.note, "Total : 0 personnes. Mois le plus chargé : janvier.");

  // Every share over an empty base is a dash; the exit table is left out without exits.
  const auto* sexe = apres_titre<BlocTableau>(doc, "Sexe");
  ASSERT_TRUE(sexe);
  EXPECT_EQ(sexe->lignes[0], (std::vector<std::string>{"Femme", "0", "—"}));
  EXPECT_EQ(apres_titre<BlocParagraphe>(doc, "Sorties de parcours")->texte, "0 personnes sont sorties du parcours en 2026.");
  EXPECT_EQ(apres_titre<BlocTableau>(doc, "Sorties de parcours", 2), nullptr);
  // The age chart keeps its six bars even when all are empty, unlike the pathology chart, which
  // leaves out empty categories. A `base_parts` of 0 goes with bars that have no population to be
  // a share of.
  const auto* ages = apres_titre<BlocGraphique>(doc, "3. Profil des personnes accueillies en 2026", 2);
  ASSERT_TRUE(ages);
  EXPECT_EQ(ages->graphique.barres.size(), 6u);
  EXPECT_EQ(ages->graphique.base_parts, 0u);
  EXPECT_EQ(blocs_de<BlocListe>(doc).size(), 1u);
  EXPECT_EQ(blocs_de<BlocListe>(doc)[0]->elements.size(), 9u);
}

// February and April both have 5 arrivals, and the earlier month must win. A comparison that also
// accepted equal values would name April. The total is 5 + 2 + 5 + 1 = 13.
TEST(RapportActivite, MoisLePlusChargeLePremierDesExAequo) {
  Indicateurs i = indicateurs_vides(2026);
  i.accueils_par_mois = {0, 5, 2, 5, 0, 0, 0, 0, 0, 0, 0, 1};
  const DocumentRapport doc = construire_rapport_activite(i, RapportCalcule{}, entete("K", "", ""));
  EXPECT_EQ(apres_titre<BlocGraphique>(doc, "2. Activité")->graphique.note,
            "Total : 13 personnes. Mois le plus chargé : février.");
}

// The text mixes Windows and plain line endings, an empty line and a line holding only blanks and
// a tab. Two trimmed paragraphs must come out of it. Finding "2. Activité" at offset 3 proves that
// no empty paragraph was added after them.
TEST(RapportActivite, FaitsMarquantsUneLigneParParagraphe) {
  const DocumentRapport doc = construire_rapport_activite(
      indicateurs_vides(2026), RapportCalcule{}, entete("K", "", "", "  Nouveau créneau  \r\n\r\n \t\nFête du sport\r\n"));
  ASSERT_NE(apres_titre<BlocParagraphe>(doc, "Faits marquants de l'année"), nullptr);
  EXPECT_EQ(apres_titre<BlocParagraphe>(doc, "Faits marquants de l'année", 1)->texte, "Nouveau créneau");
  EXPECT_EQ(apres_titre<BlocParagraphe>(doc, "Faits marquants de l'année", 2)->texte, "Fête du sport");
  EXPECT_EQ(apres_titre<BlocTitre>(doc, "Faits marquants de l'année", 3)->texte, "2. Activité");
}

// Each sentence appears only when its own figures are present, and the first one is always
// expected, even with zeros. The cases sit on both sides of the conditions, notably 4 and 5 people
// for the walking test.
TEST(RapportActivite, PhrasesDeSyntheseASeuils) {
  struct Cas {
    const char* nom;
    // A plain function pointer is enough because the lambdas capture nothing; one that captured a
    // variable would not convert to it.
    void (*preparer)(Indicateurs&);
    const char* attendu;
  };
  const Cas cas[] = {
      {"vide", [](Indicateurs&) {},
       "En 2026, K a accueilli 0 nouvelles personnes et accompagné 0 personnes au total (file active)."},
      {"nouveaux sans délai",
       [](Indicateurs& i) {
         // 3 initial assessments for 4 new people give 75 %. No delay is set, so the sentence
         // stops before the median. The 1200 checks the thousands separator, a narrow no-break
         // space (U+202F) that looks like an ordinary space in a failure message.
         i.nouveaux = 4;
         i.file_active = 1200;
         i.nouveaux_avec_bilan_initial = 3;
       },
       "En 2026, K a accueilli 4 nouvelles personnes et accompagné 1\u202F200 personnes au total (file active). 75 % des "
       "nouvelles personnes ont réalisé un bilan initial."},
      {"délai arrondi au jour",
       [](Indicateurs& i) {
         i.nouveaux = 4;
         i.nouveaux_avec_bilan_initial = 4;
         // The half day rounds up: 12.5 is printed as 13 days.
         i.delai_bilan_initial = 12.5;
       },
       "En 2026, K a accueilli 4 nouvelles personnes et accompagné 0 personnes au total (file active). 100 % des "
       "nouvelles personnes ont réalisé un bilan initial, en médiane 13 jours après leur accueil."},
      {"assiduité et maintien",
       [](Indicateurs& i) {
         i.personnes_inscrites = 7;
         // 0.785 is 78.5 %, printed as 79 %. Setting the six-month rate on the next line is enough
         // to bring in the last sentence.
         i.taux_assiduite = 0.785;
         i.maintien_6.taux = 0.5;
       },
       "En 2026, K a accueilli 0 nouvelles personnes et accompagné 0 personnes au total (file active). Les 7 personnes "
       "inscrites à un programme ont suivi 79 % des séances proposées. Six mois après leur sortie, 50 % des personnes "
       "jointes pratiquent une activité physique régulière."},
      {"marche : 4 personnes mesurées",
       [](Indicateurs& i) {
         // One person short of the threshold: the evolution and the share are both filled in, yet
         // the walking sentence must stay out.
         i.resultats[3].effectif = 4;
         i.resultats[3].evolution = 42.4;
         i.resultats[3].part_amelioration = 0.75;
       },
       "En 2026, K a accueilli 0 nouvelles personnes et accompagné 0 personnes au total (file active)."},
      {"marche : 5 personnes mesurées",
       [](Indicateurs& i) {
         // Five people are enough for the sentence. The evolution is rounded to the metre and
         // carries an explicit plus sign: 42.5 becomes +43.
         i.resultats[3].effectif = 5;
         i.resultats[3].evolution = 42.5;
         i.resultats[3].part_amelioration = 0.8;
       },
       "En 2026, K a accueilli 0 nouvelles personnes et accompagné 0 personnes au total (file active). Entre le bilan "
       "initial et le dernier bilan de suivi, la distance parcourue au test de marche de 6 minutes a évolué de +43 m en "
       "moyenne ; 80 % des 5 personnes mesurées progressent."},
      {"marche sans évolution",
       [](Indicateurs& i) { i.resultats[3].effectif = 9; },
       "En 2026, K a accueilli 0 nouvelles personnes et accompagné 0 personnes au total (file active)."},
  };
  for (const Cas& c : cas) {
    // Every case starts from fresh empty indicators, so nothing set by one case can bring out a
    // sentence in the next. The last case has 9 people but no evolution, which shows that the head
    // count alone does not produce the walking sentence.
    Indicateurs i = indicateurs_vides(2026);
    c.preparer(i);
    EXPECT_EQ(construire_phrases_synthese(i, "K"), c.attendu) << c.nom;
  }
}

TEST(RapportActivite, ChiffresCles) {
  Indicateurs i = indicateurs_vides(2026);
  i.nouveaux = 12;
  i.file_active = 40;
  // The three kinds of assessment are added up for the figure, 10 + 4 + 3 = 17, and listed
  // separately in its detail.
  i.bilans_initiaux = 10;
  i.bilans_intermediaires = 4;
  i.bilans_finaux = 3;
  i.seances_suivies = 90;
  i.seances_proposees = 120;
  i.taux_assiduite = 0.75;
  i.orientations = 6;
  i.personnes_orientees = 5;
  i.sorties = 8;
  // The detail speaks of the 5 people reached, which is 3 + 2 and also 7 - 2. The rate agrees with
  // it, since 3 / 5 = 0.6; neither the 9 nor the 7 serves as its base.
  i.maintien_6 = MaintienRelance{0.6, 9, 7, 3, 2, 2};
  std::vector<Chiffre> c = construire_chiffres_cles(i);
  const std::vector<Chiffre> attendus = {
      {"Nouvelles personnes accueillies", "12", "File active : 40 personnes"},
      {"Bilans réalisés", "17", "10 initiaux, 4 intermédiaires, 3 finaux"},
      {"Taux d'assiduité", "75 %", "90 séances suivies sur 120"},
      {"Orientations", "6", "vers 5 personnes"},
      {"Sorties de parcours", "8", std::nullopt},
      {"Pratique à 6 mois", "60 %", "5 personnes jointes"},
  };
  // Stops the test on a size mismatch, because the loop below indexes both lists with the same
  // `k`.
  ASSERT_EQ(c.size(), attendus.size());
  for (std::size_t k = 0; k < c.size(); ++k) {
    EXPECT_EQ(c[k].libelle, attendus[k].libelle);
    EXPECT_EQ(c[k].valeur, attendus[k].valeur) << c[k].libelle;
    EXPECT_EQ(c[k].detail, attendus[k].detail) << c[k].libelle;
  }
  // Index 4 is the exits figure. Its detail was absent above because no dropout rate was set; the
  // rate alone makes it appear.
  i.taux_abandon = 0.25;
  EXPECT_EQ(construire_chiffres_cles(i)[4].detail, "Abandons : 25 %");
}

// Checks agreement in number. Zero errors have a sentence of their own, one error takes "a écarté"
// and two or more take "ont écarté". For alerts, zero is singular as is usual in French: "0 alerte
// signalée", but "2 alertes signalées".
TEST(RapportActivite, PhraseDeQualiteSelonErreursEtAlertes) {
  struct Cas {
    int erreurs, alertes;
    const char* fin;
  };
  const Cas cas[] = {
      {0, 0, "Aucune erreur ne subsiste ; 0 alerte signalée pour vérification."},
      {1, 1, "1 erreur a écarté des valeurs ou des lignes des calculs ; 1 alerte signalée pour vérification."},
      {2, 0, "2 erreurs ont écarté des valeurs ou des lignes des calculs ; 0 alerte signalée pour vérification."},
      {3, 3, "3 erreurs ont écarté des valeurs ou des lignes des calculs ; 3 alertes signalées pour vérification."},
      {0, 2, "Aucune erreur ne subsiste ; 2 alertes signalées pour vérification."},
  };
  for (const Cas& c : cas) {
    RapportCalcule r;
    r.nombre_lignes = 1500;
    // Only the first `erreurs` entries are marked as errors. The others keep the default severity
    // of a new anomaly, which the report has to count as an alert; changing that default would
    // break these cases.
    r.anomalies.resize(static_cast<std::size_t>(c.alertes + c.erreurs));
    for (int k = 0; k < c.erreurs; ++k) r.anomalies[static_cast<std::size_t>(k)].gravite = Gravite::Erreur;
    const DocumentRapport doc = construire_rapport_activite(indicateurs_vides(2026), r, entete("K", "", ""));
    EXPECT_EQ(apres_titre<BlocParagraphe>(doc, "7. Qualité des données")->texte,
              std::string("Le suivi comptait 1\u202F500 enregistrements (personnes, bilans, inscriptions, orientations). ") +
                  c.fin);
  }
}

TEST(RapportActivite, ResultatsEtPrudenceSousDixPersonnes) {
  Indicateurs i = indicateurs_vides(2026);
  i.paires = 14;
  i.paires_final = 10;
  i.paires_intermediaire = 4;
  // Row 0 is replaced by a measure whose direction depends on the person, which is why its last
  // cell reads "selon la personne" where other measures show a share.
  i.resultats[0] = resultat("Poids", "poids", "kg", SensProgres::SelonPersonne);
  i.resultats[0].effectif = 14;
  // Means and evolution keep one decimal, with a decimal comma: 82.35 gives 82,4 and 80.04 gives
  // 80,0. The percentage in brackets has none, so -2.8 gives 3 % after a true minus sign (U+2212),
  // not a hyphen.
  i.resultats[0].moyenne_initiale = 82.35;
  i.resultats[0].moyenne_suivi = 80.04;
  i.resultats[0].evolution = -2.31;
  i.resultats[0].evolution_pourcent = -2.8;
  // Three people are fewer than ten, so the label gets an asterisk and the note explains it. No
  // relative evolution is set, so the cell has no brackets, and 2/3 is printed as 67 %.
  i.resultats[2].effectif = 3;
  i.resultats[2].moyenne_initiale = 100;
  i.resultats[2].moyenne_suivi = 98;
  i.resultats[2].evolution = -2;
  i.resultats[2].part_amelioration = 2.0 / 3.0;
  const DocumentRapport doc = construire_rapport_activite(i, RapportCalcule{}, entete("K", "", ""));
  EXPECT_EQ(apres_titre<BlocParagraphe>(doc, "5. Résultats des bilans")->texte,
            "14 personnes disposent d'un bilan initial et d'un bilan de suivi réalisé en 2026 (10 bilans finaux, 4 "
            "intermédiaires). Pour chaque mesure, seules les personnes mesurées aux deux bilans sont comptées.");
  const auto* t = apres_titre<BlocTableau>(doc, "5. Résultats des bilans", 2);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->numeriques, (std::vector<bool>{false, true, true, true, true, true}));
  EXPECT_EQ(t->lignes[0], (std::vector<std::string>{"Poids (kg)", "14", "82,4", "80,0", "\u22122,3 (\u22123 %)",
                                                    "selon la personne"}));
  // With nobody measured, the means and the evolution are dashes, but the last cell still says
  // "selon la personne". The row carries no asterisk either: the warning is for small groups, not
  // empty ones.
  EXPECT_EQ(t->lignes[1], (std::vector<std::string>{"IMC (kg/m²)", "0", "—", "—", "—", "selon la personne"}));
  EXPECT_EQ(t->lignes[2], (std::vector<std::string>{"Tour de taille (cm) *", "3", "100,0", "98,0", "\u22122,0", "67 %"}));
  EXPECT_EQ(t->lignes[3], (std::vector<std::string>{"Test de marche de 6 minutes (m)", "0", "—", "—", "—", "—"}));
  EXPECT_EQ(t->note, "Poids et IMC : l'objectif dépend de chaque personne, la part de progression n'est pas calculée. * "
                     "Moins de 10 personnes : à interpréter avec prudence.");
  // Ten is the first head count without the warning. The rows with zero people are still in the
  // table and must not bring the note back.
  i.resultats[2].effectif = 10;
  const DocumentRapport sans = construire_rapport_activite(i, RapportCalcule{}, entete("K", "", ""));
  EXPECT_EQ(apres_titre<BlocTableau>(sans, "5. Résultats des bilans", 2)->note,
            "Poids et IMC : l'objectif dépend de chaque personne, la part de progression n'est pas calculée.");
}

TEST(RapportActivite, PathologiesSortiesEtMaintien) {
  Indicateurs i = indicateurs_vides(2026);
  i.pathologies.renseignes = 20;
  // Only these two categories are non-zero, and the chart must hold exactly two bars. Shares are
  // taken over the 20 people who answered, so 10 with at least one pathology make 50 %.
  i.pathologies.categories[1].effectif = 8;
  i.pathologies.categories[4].effectif = 3;
  i.au_moins_une_pathologie = 10;
  i.sorties = 5;
  // The duration is held in days and printed in months: 91.32 days at some thirty days a month
  // gives 3,0.
  i.duree_parcours = 91.32;
  i.taux_abandon = 0.2;
  i.motifs_sortie.renseignes = 5;
  i.motifs_sortie.categories[0].effectif = 4;
  i.motifs_sortie.categories[1].effectif = 1;
  DocumentRapport doc = construire_rapport_activite(i, RapportCalcule{}, entete("K", "", ""));
  // Points into `doc`, so it must not be read after `doc` is rebuilt further down; the second half
  // of the test searches for the chart again.
  const Graphique* patho = nullptr;
  for (const BlocGraphique* g : blocs_de<BlocGraphique>(doc))
    if (g->graphique.legende == "Pathologies déclarées") patho = &g->graphique;
  ASSERT_TRUE(patho);
  ASSERT_EQ(patho->barres.size(), 2u);
  EXPECT_EQ(patho->barres[0].libelle, "Diabète");
  EXPECT_EQ(patho->base_parts, 20u);
  // No ALD answer: the note stops after its first sentence, without a trailing blank.
  EXPECT_EQ(patho->note, "50 % des personnes déclarent au moins une pathologie ; une personne peut en déclarer plusieurs.");
  EXPECT_EQ(apres_titre<BlocParagraphe>(doc, "Sorties de parcours")->texte,
            "5 personnes sont sorties du parcours en 2026, après une durée médiane de 3,0 mois. Taux d'abandon : 20 % "
            "des sorties dont le motif est connu.");
  const auto* motifs = apres_titre<BlocTableau>(doc, "Sorties de parcours", 2);
  ASSERT_TRUE(motifs);
  EXPECT_EQ(motifs->lignes[0], (std::vector<std::string>{"Parcours terminé", "4", "80 %"}));
  // Without any three-month data the table has only two rows.
  EXPECT_EQ(apres_titre<BlocTableau>(doc, "6. Maintien de l'activité après le parcours")->lignes.size(), 2u);

  // The long-term illness share has its own base: 2 of the 5 people who answered that question
  // make 40 %, not 2 of the 20 above.
  i.ald.renseignes = 5;
  i.ald.categories[0].effectif = 2;
  // One non-zero count is enough to add the three-month row, placed first. It has no rate, so its
  // last cell is a dash while the counts stay as zeros.
  i.maintien_3 = MaintienRelance{std::nullopt, 1, 0, 0, 0, 0};
  doc = construire_rapport_activite(i, RapportCalcule{}, entete("K", "", ""));
  for (const BlocGraphique* g : blocs_de<BlocGraphique>(doc)) {
    if (g->graphique.legende == "Pathologies déclarées") {
      EXPECT_EQ(g->graphique.note, "50 % des personnes déclarent au moins une pathologie ; une personne peut en déclarer "
                                   "plusieurs. 40 % sont en affection de longue durée.");
    }
  }
  const auto* maintien = apres_titre<BlocTableau>(doc, "6. Maintien de l'activité après le parcours");
  ASSERT_EQ(maintien->lignes.size(), 3u);
  EXPECT_EQ(maintien->lignes[0], (std::vector<std::string>{"À 3 mois", "1", "0", "0", "0", "0", "—"}));
}

// Rows whose code starts with "test." are skipped wherever they stand. The partner feedback row
// concerns nobody, so it has no rate and reads "sans objet" instead of 0 %.
TEST(RapportActivite, CompletudeSansLesLignesDesTests) {
  const std::vector<LigneCompletude> completude = {
      {"age", "Âge", "Profil", 10, 9, 0.9, {}},
      {"test.poids", "Poids", "Tests", 10, 5, 0.5, {}},
      {"retour", "Retour du partenaire", "Orientations", 0, 0, std::nullopt, {}},
      {"test.imc", "IMC", "Tests", 10, 5, 0.5, {}},
  };
  // The function moves this index past what it has read, skipped rows included, and returns an
  // empty optional at the end. The last entry is a skipped one, so reaching the full size shows
  // that it was consumed too.
  std::size_t position = 0;
  std::vector<std::vector<std::string>> lignes;
  while (auto l = extraire_ligne_completude(completude, position)) lignes.push_back(*l);
  EXPECT_EQ(lignes, (std::vector<std::vector<std::string>>{{"Âge", "90 %"}, {"Retour du partenaire", "sans objet"}}));
  EXPECT_EQ(position, completude.size());
}

}  // namespace test_rapport_activite
