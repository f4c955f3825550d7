/*
 * Checks the spreadsheet export in its two stages: a dossier is first turned into sheets of typed
 * cells, then those sheets are written as an .xlsx workbook. The first group of tests compares
 * headings, row order and cells without writing anything; the second covers date serial numbers,
 * text escaping, cell length, column widths and the finished file. Text cells are views, not
 * copies, so the dossiers and strings behind them must outlive the sheets, which is why two
 * dossiers are kept as statics. Workbooks are read back either by the program's own reader or by
 * an independent one based on openpyxl.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "noyau/documents/classeur.hpp"
#include "noyau/documents/export_excel.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/reprise/classeur.hpp"
#include "tests/noyau/documents/lecteur_classeur.hpp"

// Rows of a sheet compared with rows written out in a test.
bool operator==(std::span<const CelluleExport> a, const std::vector<CelluleExport>& b) {
  // The four-iterator form of std::equal also compares the lengths, so a row that is too short or
  // too long is unequal rather than read past its end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
bool operator==(const LignesExport& a, const std::vector<std::vector<CelluleExport>>& b) {
  // Comparing the sizes first keeps a[i] within range in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

namespace test_export_excel {

namespace fs = std::filesystem;

// The result is unwrapped without a check, so the arguments must form a real calendar date. Years
// a spreadsheet cannot hold, such as -3 or 10000, are accepted here and refused later.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// The text must outlive the cell (a literal, or a string kept by the test).
CelluleExport T(std::string_view t) { return CelluleTexte{t}; }
// Counts and years are stored as double like any other number, so N(2) also matches a cell that
// holds a count.
CelluleExport N(double v) { return CelluleNombre{v}; }
CelluleExport D(int32_t a, uint32_t m, uint32_t j) { return CelluleDate{d(a, m, j)}; }
const CelluleExport V = CelluleExportVide{};

std::vector<std::string_view> noms(const std::vector<FeuilleExport>& f) {
  std::vector<std::string_view> n;
  for (const auto& x : f) n.push_back(x.nom);
  return n;
}

// The text cells of one column, "" for an empty cell.
std::vector<std::string> colonne(const FeuilleExport& f, std::size_t j) {
  std::vector<std::string> c;
  for (const auto& l : f.lignes) {
    const auto* t = std::get_if<CelluleTexte>(&l[j]);
    // A number or a date gives "" as well, so this helper only tells something about columns of
    // text.
    c.push_back(t ? std::string(t->texte) : "");
  }
  return c;
}

Personne personne(uint32_t id, std::string code, std::string nom, std::string prenom) {
  Personne p;
  p.id = id;
  p.code = std::move(code);
  p.nom = std::move(nom);
  p.prenom = std::move(prenom);
  p.date_accueil = d(2026, 1, 5);
  return p;
}

// A dossier with a record in every table, references to missing records included.
Dossier dossier_complet() {
  Dossier x;
  x.structure.nom = "Maison A/B: Est";
  // The spaces around "Martin", the empty first name and the name that looks like a formula are
  // deliberate: the export tests expect the first and the last unchanged, and the second as an
  // empty cell.
  x.personnes = {personne(1, "B-0002", "  Martin ", "Léa"), personne(2, "B-0001", "Durand", ""),
                 personne(3, "B-0010", "=SOMME(A1)", "Paul")};
  x.personnes[0].naissance = Naissance::complete(d(1960, 3, 15));
  x.personnes[0].sexe = Sexe::Femme;
  x.personnes[0].pathologies = {Pathologie::Diabete, Pathologie::Cancer};
  // An explicit "no", which the export shows as "Non".
  x.personnes[0].ald = false;
  x.personnes[0].date_sortie = d(2026, 6, 1);
  x.personnes[0].motif_sortie = MotifSortie::Abandon;
  x.personnes[0].relance_6 = Reponse::NonJoignable;
  x.personnes[1].naissance = Naissance::annee_seule(1957);

  Bilan b;
  b.id = 1, b.personne = 1, b.date = d(2026, 3, 1), b.type_bilan = TypeBilan::Final;
  b.valeurs = {{Mesure::Poids, 71.25}, {Mesure::Marche6, 420}};
  // The copies keep every field that is not set again: b2 and b4 carry the two measures of b, and
  // b4 its date and type as well. b3 refers to person 99, who does not exist.
  Bilan b2 = b;
  b2.id = 2, b2.date = d(2026, 1, 10), b2.type_bilan = TypeBilan::Initial, b2.intervenant = "Zoé";
  Bilan b3 = b;
  b3.id = 3, b3.personne = 99, b3.valeurs = {};
  Bilan b4 = b;
  b4.id = 4, b4.personne = 2;
  x.bilans = {b, b2, b3, b4};

  Programme p1;
  p1.id = 1, p1.nom = "Marche", p1.creneau = "lundi 10 h";
  Programme p2;
  p2.id = 2, p2.nom = "Aquagym", p2.actif = false;
  x.programmes = {p1, p2};

  Inscription i1;
  i1.id = 1, i1.personne = 1, i1.programme = 1, i1.debut = d(2026, 1, 12);
  Inscription i2 = i1;
  // Programme 7 does not exist. The start date is inherited from i1, so both enrolments begin on
  // 12 January 2026.
  i2.id = 2, i2.personne = 2, i2.programme = 7, i2.fin = d(2026, 4, 1), i2.historique = Historique{10, 8};
  x.inscriptions = {i1, i2};

  Seance s1;
  // Person 99 is not in the dossier but still counts as present.
  s1.id = 1, s1.programme = 1, s1.date = d(2026, 2, 2), s1.presents = {1, 99};
  Seance s2;
  s2.id = 2, s2.programme = 2, s2.date = d(2026, 2, 2), s2.presents = {};
  Seance s3;
  // Added last but dated first, so the rows come out in the right order only if the export sorts
  // them.
  s3.id = 3, s3.programme = 1, s3.date = d(2026, 1, 26), s3.presents = {2};
  x.seances = {s1, s2, s3};

  Orientation o;
  o.id = 1, o.personne = 1, o.date = d(2026, 5, 1), o.partenaire = "Club", o.retour = true;
  x.orientations = {o};

  Prescripteur r1;
  r1.id = 5, r1.nom = "Élan", r1.prenom = "Anne", r1.civilite = Civilite::Madame;
  Prescripteur r2;
  // Differs from r3 in name only by a space and a capital letter, so the two tie when sorted by
  // name and their ids, 3 and 2, decide.
  r2.id = 3, r2.nom = " durand", r2.prenom = "Yves", r2.inactif = true, r2.profession = Profession::Kinesitherapeute;
  Prescripteur r3;
  r3.id = 2, r3.nom = "Durand ", r3.prenom = "Yves";
  x.prescripteurs = {r1, r2, r3};

  Prescription q1;
  q1.id = 4, q1.personne = 1, q1.prescripteur = 5, q1.date = d(2026, 2, 1), q1.fin = d(2027, 2, 1);
  // Same person and same day as q1 with a lower id, so it must come before q1, and its prescriber
  // 42 is unknown.
  Prescription q2 = q1;
  q2.id = 2, q2.prescripteur = 42;
  Prescription q3 = q1;
  q3.id = 1, q3.personne = 2, q3.date = d(2026, 3, 1);
  x.prescriptions = {q1, q2, q3};

  Subvention sv;
  // No due date is set for the financial report; the export works it out from the year 2025.
  sv.id = 1, sv.financeur = Financeur::Region, sv.exercice = 2025, sv.montant_accorde = 1234.5;
  sv.objet = "Atelier";
  x.financeurs.subventions = {sv};
  // The key joins a deadline and its year. This entry is marked as done on 1 June 2023, while the
  // next one is marked as not applicable, and the two end up in different columns.
  x.financeurs.suivi["ag-2023"] = SuiviEcheance{std::nullopt, d(2023, 6, 1), false, "Faite en juin"};
  x.financeurs.suivi["rapport-2025"] = SuiviEcheance{std::nullopt, std::nullopt, true, ""};
  return x;
}

// The sheets point into the dossier they were built from: the tests keep it for their length.
const Dossier& complet_garde() {
  // Built once, at the first call, and const, so no test can change it for another. Inside this
  // function d is the dossier and hides the date helper of the same name.
  static const Dossier d = dossier_complet();
  return d;
}
const Dossier& vide_garde() {
  static const Dossier d;
  return d;
}

// ---------------------------------------------------------------------------------------------
// Sheets

TEST(FeuillesExport, DossierVideDonneHuitFeuillesEtLaStructure) {
  const Date jour = d(2026, 12, 13);
  const auto f = construire_feuilles_export(vide_garde(), jour);
  // These eight sheets exist even for an empty dossier. Four more are added only when there is
  // something to put in them.
  EXPECT_EQ(noms(f), (std::vector<std::string_view>{"Structure", "Personnes", "Bilans", "Programmes", "Inscriptions",
                                                    "Séances", "Présences", "Orientations"}));
  // Starts at 1 because the Structure sheet has its rows whatever the dossier contains.
  for (std::size_t i = 1; i < f.size(); ++i) EXPECT_TRUE(f[i].lignes.empty()) << f[i].nom;

  const FeuilleExport& s = f[0];
  EXPECT_EQ(s.colonnes, (std::vector<std::string>{"Rubrique", "Valeur"}));
  EXPECT_EQ(colonne(s, 0),
            (std::vector<std::string>{"Structure", "Commune", "Adresse", "Téléphone", "Courriel", "Lieu de signature",
                                      "Modèle de parcours", "Bilan initial dans les (jours)",
                                      "Durée du parcours (semaines)", "Séances du parcours",
                                      "Relances après la sortie", "Porteur", "Représentant légal",
                                      "Fin de l'habilitation", "Exporté le"}));
  // One value for each of the fifteen headings above, in the same order. The filled ones are the
  // defaults of a new dossier: 14 days, 12 weeks, reminders at 6 and 12 months, and the export
  // date in the last row.
  const std::vector<CelluleExport> valeurs = {V, V, V, V, V, V, T("Standard"), N(14), N(12), V, T("6 mois, 12 mois"),
                                              V, V, V, CelluleDate{jour}};
  for (std::size_t i = 0; i < valeurs.size(); ++i) EXPECT_EQ(s.lignes[i][1], valeurs[i]) << i;
}

TEST(FeuillesExport, RelancesDeLaStructure) {
  struct Cas {
    bool m3, m6, m12;
    CelluleExport attendu;
  };
  // Only the chosen reminders are listed, in increasing order; with none chosen the cell is empty
  // rather than an empty text.
  for (const Cas& c : {Cas{true, true, true, T("3 mois, 6 mois, 12 mois")}, Cas{false, true, true, T("6 mois, 12 mois")},
                       Cas{true, false, false, T("3 mois")}, Cas{false, false, false, V}}) {
    Dossier x;
    x.reglages.relances = Relances{c.m3, c.m6, c.m12};
    x.reglages.seances_parcours = 24;
    x.financeurs.fin_habilitation = d(2028, 1, 31);
    const auto f = construire_feuilles_export(x, d(2026, 1, 1));
    // Rows are addressed by position in the Structure sheet, counted from 0: 10 is the reminders,
    // 9 the number of sessions and 13 the end of the accreditation. A heading inserted before them
    // shifts these indices.
    EXPECT_EQ(f[0].lignes[10][1], c.attendu);
    EXPECT_EQ(f[0].lignes[9][1], N(24));
    EXPECT_EQ(f[0].lignes[13][1], D(2028, 1, 31));
  }
}

TEST(FeuillesExport, EnTetesEtLargeurDesLignesDuDossierComplet) {
  const auto f = construire_feuilles_export(complet_garde(), d(2026, 12, 13));
  // The exact headings of each sheet, in column order. The other tests read cells by position, so
  // adding or moving a column here also means updating their indices.
  const std::map<std::string_view, std::vector<std::string>> en_tetes = {
      {"Personnes",
       {"Identifiant", "Nom", "Prénom", "Naissance", "Année de naissance", "Âge", "Sexe", "Accueil", "Origine",
        "Pathologies déclarées", "ALD", "Sortie", "Motif de sortie", "Relance à 3 mois", "Relance à 6 mois",
        "Relance à 12 mois"}},
      {"Bilans",
       {"Identifiant", "Nom", "Prénom", "Type de bilan", "Date", "Intervenant", "Poids (kg)", "Taille (cm)",
        "Tour de taille (cm)", "Test de marche 6 min (m)", "Assis-debout 30 s (nombre)", "Équilibre unipodal (s)",
        "Force de préhension (kg)", "Score Ricci-Gagnon", "Activité physique (min/semaine)", "Temps assis (h/jour)"}},
      {"Programmes", {"Programme", "Créneau", "Lieu", "Intervenant", "Actif", "Séances émargées"}},
      {"Inscriptions",
       {"Identifiant", "Nom", "Prénom", "Programme", "Début", "Fin", "Séances prévues (reprise)",
        "Séances suivies (reprise)"}},
      {"Séances", {"Programme", "Date", "Présents"}},
      {"Présences", {"Programme", "Date", "Identifiant", "Nom", "Prénom"}},
      {"Orientations",
       {"Identifiant", "Nom", "Prénom", "Date", "Orientation", "Partenaire", "Prise en charge confirmée"}},
      {"Prescripteurs",
       {"Nom", "Prénom", "Civilité", "Profession", "Spécialité", "Lieu d'exercice", "Adresse", "Code postal",
        "Commune", "Téléphone", "MSSanté", "N'exerce plus"}},
      {"Prescriptions",
       {"Identifiant", "Nom", "Prénom", "Date", "Fin de validité", "Prescripteur", "Renouvellement"}},
      {"Subventions",
       {"Financeur", "Objet", "Exercice", "Montant accordé (€)", "Montant versé (€)", "Convention du",
        "Compte rendu dû le"}},
      {"Échéances", {"Échéance", "Pour", "Date", "Fait le", "Sans objet", "Note"}},
  };
  EXPECT_EQ(noms(f), (std::vector<std::string_view>{"Structure", "Personnes", "Bilans", "Programmes", "Inscriptions",
                                                    "Séances", "Présences", "Orientations", "Prescripteurs",
                                                    "Prescriptions", "Subventions", "Échéances"}));
  for (const auto& x : f) {
    if (x.nom != "Structure") {
      // at() throws for a name missing from the map, so a new sheet fails this test until its
      // headings are listed. Structure is left aside because its headings are checked with the
      // empty dossier.
      EXPECT_EQ(x.colonnes, en_tetes.at(x.nom)) << x.nom;
    }
    // Every row must be as wide as its headings, even when a record refers to a person or
    // programme that does not exist.
    for (const auto& l : x.lignes) EXPECT_EQ(l.size(), x.colonnes.size()) << x.nom;
  }
}

TEST(FeuillesExport, FeuillesFacultativesSeulementAvecDesDonnees) {
  Dossier x = dossier_complet();
  x.prescripteurs.clear();
  x.financeurs.subventions.clear();
  x.financeurs.suivi.clear();
  auto f = construire_feuilles_export(x, d(2026, 1, 1));
  // Eight permanent sheets plus Prescriptions. Without subsidies, follow-up or entered deadlines
  // there is no Échéances sheet either.
  EXPECT_EQ(f.size(), 9u);
  EXPECT_EQ(f[8].nom, "Prescriptions");

  x.prescriptions.clear();
  // One deadline entered by hand is enough to bring the Échéances sheet back, at index 8 now that
  // Prescriptions is gone.
  x.financeurs.echeances = {Echeance{1, "Atelier", d(2026, 5, 15), "CA", false}};
  f = construire_feuilles_export(x, d(2026, 1, 1));
  ASSERT_EQ(f.size(), 9u);
  EXPECT_EQ(f[8].nom, "Échéances");
}

TEST(FeuillesExport, Personnes) {
  Dossier x;
  x.personnes = {personne(1, "B-1", "Martin", "Léa")};
  struct Cas {
    Naissance naissance;
    Date jour;
    CelluleExport date, annee, age;
  };
  // The age is counted in full years on the export date: born on 15 March 1960, 65 on 14 March
  // 2026 and 66 the next day. With the year alone it is a plain difference, 2026 - 1957 = 69.
  // Someone born on 29 February is not a year older on 28 February, and a birth in the future
  // gives a negative age.
  const Cas cas[] = {
      {Naissance::annee_seule(1957), d(2026, 1, 1), V, N(1957), N(69)},
      {Naissance::complete(d(1960, 3, 15)), d(2026, 3, 14), D(1960, 3, 15), N(1960), N(65)},
      {Naissance::complete(d(1960, 3, 15)), d(2026, 3, 15), D(1960, 3, 15), N(1960), N(66)},
      {Naissance::complete(d(2000, 2, 29)), d(2025, 2, 28), D(2000, 2, 29), N(2000), N(24)},
      {Naissance::complete(d(2027, 5, 1)), d(2026, 5, 1), D(2027, 5, 1), N(2027), N(-1)},
  };
  for (const Cas& c : cas) {
    x.personnes[0].naissance = c.naissance;
    const auto f = construire_feuilles_export(x, c.jour);
    const auto& l = f[1].lignes[0];
    EXPECT_EQ(l[3], c.date);
    EXPECT_EQ(l[4], c.annee);
    EXPECT_EQ(l[5], c.age);
  }

  const auto f = construire_feuilles_export(complet_garde(), d(2026, 12, 13));
  const auto& lea = f[1].lignes[0];
  // One entry for each of the sixteen columns. Texts keep their surrounding spaces, several
  // conditions share one cell separated by " ; ", and what was not recorded (origin, reminders at
  // 3 and 12 months) is an empty cell.
  const std::vector<CelluleExport> attendu = {T("B-0002"), T("  Martin "), T("Léa"), D(1960, 3, 15), N(1960), N(66),
                                              T("Femme"), D(2026, 1, 5), V, T("Diabète ; Cancer"), T("Non"),
                                              D(2026, 6, 1), T("Abandon"), V, T("Non joignable"), V};
  EXPECT_EQ(lea, attendu);
  EXPECT_EQ(f[1].lignes[1][2], V);  // no first name: an empty cell, not an empty text
  EXPECT_EQ(f[1].lignes[2][1], T("=SOMME(A1)"));
}

TEST(FeuillesExport, BilansParIdentifiantPuisDate) {
  const auto f = construire_feuilles_export(complet_garde(), d(2026, 12, 13));
  const FeuilleExport& b = f[2];
  // The unknown person first, then B-0001, then B-0002 in date order.
  EXPECT_EQ(colonne(b, 0), (std::vector<std::string>{"", "B-0001", "B-0002", "B-0002"}));
  // An assessment whose person is missing is still exported, with the identity cells left empty.
  EXPECT_EQ(b.lignes[0][1], V);
  // This is the assessment of 10 January, although the one of 1 March comes first in the dossier.
  EXPECT_EQ(b.lignes[2][4], D(2026, 1, 10));
  EXPECT_EQ(b.lignes[2][5], T("Zoé"));
  EXPECT_EQ(b.lignes[3][3], T("Final"));
  // The ten measures start at column 6, after the identity, type, date and practitioner. A measure
  // that was not taken is an empty cell, not a zero, which would read as a real result.
  const std::vector<CelluleExport> mesures(b.lignes[3].begin() + 6, b.lignes[3].end());
  EXPECT_EQ(mesures, (std::vector<CelluleExport>{N(71.25), V, V, N(420), V, V, V, V, V, V}));
}

TEST(FeuillesExport, ProgrammesInscriptionsOrientations) {
  const auto f = construire_feuilles_export(complet_garde(), d(2026, 12, 13));
  // Two sessions were recorded for Marche, those of 26 January and 2 February.
  EXPECT_EQ(f[3].lignes[0], (std::vector<CelluleExport>{T("Marche"), T("lundi 10 h"), V, V, T("Oui"), N(2)}));
  // An inactive programme stays in the export, and its session counts even though nobody attended.
  EXPECT_EQ(f[3].lignes[1], (std::vector<CelluleExport>{T("Aquagym"), V, V, V, T("Non"), N(1)}));
  // Without earlier records to carry over, the two session columns stay empty; the second
  // enrolment shows its 10 planned and 8 attended.
  EXPECT_EQ(f[4].lignes[0], (std::vector<CelluleExport>{T("B-0002"), T("  Martin "), T("Léa"), T("Marche"),
                                                        D(2026, 1, 12), V, V, V}));
  // A programme id nobody carries leaves the name empty.
  EXPECT_EQ(f[4].lignes[1], (std::vector<CelluleExport>{T("B-0001"), T("Durand"), V, V, D(2026, 1, 12),
                                                        D(2026, 4, 1), N(10), N(8)}));
  EXPECT_EQ(f[7].lignes[0], (std::vector<CelluleExport>{T("B-0002"), T("  Martin "), T("Léa"), D(2026, 5, 1),
                                                        T("Club ou association partenaire"), T("Club"), T("Oui")}));
}

TEST(FeuillesExport, SeancesEtPresencesDansUnMemeOrdre) {
  const auto f = construire_feuilles_export(complet_garde(), d(2026, 12, 13));
  // Date first, then the programme's name: "Aquagym" before "Marche" on 2 February.
  EXPECT_EQ(f[5].lignes, (std::vector<std::vector<CelluleExport>>{{T("Marche"), D(2026, 1, 26), N(1)},
                                                                   {T("Aquagym"), D(2026, 2, 2), N(0)},
                                                                   {T("Marche"), D(2026, 2, 2), N(2)}}));
  // One row for each person present, in the order of the sessions above. Aquagym had nobody, so it
  // has no row here; the unknown person 99 keeps a row with an empty identity, which matches the
  // count of 2 in the other sheet.
  EXPECT_EQ(f[6].lignes,
            (std::vector<std::vector<CelluleExport>>{{T("Marche"), D(2026, 1, 26), T("B-0001"), T("Durand"), V},
                                                     {T("Marche"), D(2026, 2, 2), T("B-0002"), T("  Martin "), T("Léa")},
                                                     {T("Marche"), D(2026, 2, 2), V, V, V}}));
}

TEST(FeuillesExport, PrescripteursEtPrescriptions) {
  const auto f = construire_feuilles_export(complet_garde(), d(2026, 12, 13));
  const FeuilleExport& r = f[8];
  // "durand yves" twice (trimmed, lower-cased) sorts by id, before "élan anne" (bytes of "é").
  EXPECT_EQ(colonne(r, 0), (std::vector<std::string>{"Durand ", " durand", "Élan"}));
  // Row 1 is prescriber 3, the only one of the three marked as no longer practising.
  EXPECT_EQ(r.lignes[1][3], T("Masseur-kinésithérapeute"));
  EXPECT_EQ(r.lignes[1][11], T("Oui"));
  // A prescriber still practising gives an empty cell here, unlike the "Actif" column of the
  // programmes, which says "Non" when the answer is no.
  EXPECT_EQ(r.lignes[0][11], V);
  EXPECT_EQ(r.lignes[2][2], T("Madame"));

  const FeuilleExport& p = f[9];
  // Date then id; the second prescription of the same day is a renewal.
  EXPECT_EQ(p.lignes[0], (std::vector<CelluleExport>{T("B-0002"), T("  Martin "), T("Léa"), D(2026, 2, 1),
                                                     D(2027, 2, 1), V, T("Non")}));
  EXPECT_EQ(p.lignes[1][5], T("Anne Élan"));
  EXPECT_EQ(p.lignes[1][6], T("Oui"));
  // The latest row, but the first prescription of this person: renewals are counted per person,
  // not over the whole sheet.
  EXPECT_EQ(p.lignes[2][0], T("B-0001"));
  EXPECT_EQ(p.lignes[2][6], T("Non"));
}

TEST(FeuillesExport, SubventionsEtEcheances) {
  const auto f = construire_feuilles_export(complet_garde(), d(2026, 12, 13));
  // The amount paid was not entered and shows as 0, while the missing agreement date is an empty
  // cell. The report for the year 2025 is due on 30 June of the following year.
  EXPECT_EQ(f[10].lignes[0], (std::vector<CelluleExport>{T("Région"), T("Atelier"), N(2025), N(1234.5), N(0), V,
                                                         D(2026, 6, 30)}));
  const FeuilleExport& e = f[11];
  // The 2023 follow-up brings the deadlines of 2023 first; those of 2026 follow.
  const auto libelles = colonne(e, 0);
  // An assertion that stops the test, because the lines below read the first rows by index.
  ASSERT_GE(libelles.size(), 6u);
  EXPECT_EQ(libelles[0], "Assemblée générale du porteur (comptes 2022)");
  EXPECT_EQ(e.lignes[0][3], D(2023, 6, 1));
  EXPECT_EQ(e.lignes[0][5], T("Faite en juin"));
  EXPECT_EQ(e.lignes[0][4], V);
  // "habilitation" belongs to every year yet gives one row.
  EXPECT_EQ(std::count(libelles.begin(), libelles.end(), "Fin de l'habilitation Maison Sport-Santé"), 1);
  const auto rapport = std::find(libelles.begin(), libelles.end(), "Rapport d'activité 2025");
  ASSERT_NE(rapport, libelles.end());
  // The distance from the start of the column is the row number, since colonne() gives one entry
  // per row. Here the follow-up marked as not applicable shows as "Oui".
  EXPECT_EQ(e.lignes[rapport - libelles.begin()][4], T("Oui"));
  const auto subvention = std::find(libelles.begin(), libelles.end(), "Compte rendu de subvention : Région 2025");
  ASSERT_NE(subvention, libelles.end());
  EXPECT_EQ(e.lignes[subvention - libelles.begin()][2], D(2026, 6, 30));
}

// ---------------------------------------------------------------------------------------------
// Workbook

TEST(Classeur, NumeroDeSerieDesDates) {
  struct Cas {
    Date date;
    double serie;
  };
  // Excel's 1900 date system counts a 29 February 1900 that never existed as day 60. 28 February
  // is therefore 59 and 1 March 61, and later dates are all one higher than a true count of days.
  for (const Cas& c : {Cas{d(1899, 12, 31), 0}, Cas{d(1900, 1, 1), 1}, Cas{d(1900, 2, 28), 59},
                       Cas{d(1900, 3, 1), 61}, Cas{d(1970, 1, 1), 25569}, Cas{d(2000, 1, 1), 36526},
                       Cas{d(9999, 12, 31), 2958465}}) {
    const auto s = numero_serie_excel(c.date);
    ASSERT_TRUE(s) << date_iso(c.date);
    EXPECT_EQ(*s, c.serie) << date_iso(c.date);
  }
  struct Refus {
    Date date;
    const char* message;
  };
  // The lower limit is a day, not a year: 31 December 1899 is accepted as 0 above, while the day
  // before is refused, with a message that mentions the year only.
  for (const Refus& r : {Refus{d(1850, 7, 1), "Date range error: 'Year: '1850' outside Excel range of 1900-9999'"},
                         Refus{d(1899, 12, 30), "Date range error: 'Year: '1899' outside Excel range of 1900-9999'"},
                         Refus{d(10000, 1, 1), "Date range error: 'Year: '10000' outside Excel range of 1900-9999'"},
                         Refus{d(-3, 1, 1), "Date range error: 'Year: '-3' outside Excel range of 1900-9999'"}}) {
    const auto s = numero_serie_excel(r.date);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.erreur(), r.message);
  }
}

TEST(Classeur, TexteTransmisTelQuel) {
  struct Cas {
    std::string texte, attendu;
  };
  // In the .xlsx format "_x0041_" inside a text stands for the character A. To keep such a text as
  // typed, its first underscore is itself written as "_x005F_". "_x12_" has only two hexadecimal
  // digits, is not an escape, and stays as it is. A byte that is not valid UTF-8 becomes U+FFFD.
  const Cas cas[] = {
      {"=1+1", "=1+1"},
      {"  Léa  ", "  Léa  "},
      {"a\x01z\tb", "a\x01z\tb"},  // the writer escapes control characters itself
      {"_x0041_", "_x005F_x0041_"},
      {"a_x00e9_b_x12_", "a_x005F_x00e9_b_x12_"},
      {std::string("a\0b", 3), "a_x0000_b"},
      {"x\xFFy", "x\xEF\xBF\xBDy"},
      {"\xEF\xBF\xBE", "_xFFFE_"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
  };
  // Shared by the calls below. A text that has to be changed may be returned as a view into this
  // buffer, so each result is compared before the next call.
  std::string tampon;
  for (const Cas& c : cas) EXPECT_EQ(texte_pour_classeur(c.texte, tampon), c.attendu) << c.texte;
  const std::string ordinaire = "Martin";
  // Comparing the addresses shows that an ordinary text comes back as a view of the original,
  // without a copy.
  EXPECT_EQ(texte_pour_classeur(ordinaire, tampon).data(), ordinaire.data());
}

// A cell holds at most 32,767 UTF-16 units of the text it shows: what its writing escapes (a
// NUL, a literal "_x0041_") counts as the characters shown, a character beyond U+FFFF as two.
// Each text accepted is read back whole from the workbook.
TEST(Classeur, LongueurDUneCelluleCommeLeTableurLaCompte) {
  const auto fois = [](std::string_view motif, std::size_t n) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += motif;
    return t;
  };
  const std::string visage = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  struct Cas {
    const char* nom;
    std::string texte;
    bool accepte;
    std::string relu;  // when it differs from the text
  };
  // The limits are hit exactly: 4,681 times the 7 characters of "_x0041_" is 32,767, and 16,383
  // faces of two units plus one letter is 32,767 too. 5,000 NULs take 35,000 characters once
  // escaped, yet pass because they count as 5,000. A malformed byte counts as the one replacement
  // character it turns into.
  const Cas cas[] = {
      {"32 767 lettres", std::string(32767, 'a'), true, {}},
      {"32 768 lettres", std::string(32768, 'a'), false, {}},
      {"5 000 caractères de contrôle (NUL)", std::string(5000, '\0'), true, {}},
      {"32 767 NUL", std::string(32767, '\0'), true, {}},
      {"32 768 NUL", std::string(32768, '\0'), false, {}},
      {"échappements littéraux à la limite", fois("_x0041_", 4681), true, {}},
      {"échappements littéraux au-delà", fois("_x0041_", 4681) + "b", false, {}},
      {"hors du plan de base à la limite", fois(visage, 16383) + "a", true, {}},
      {"hors du plan de base au-delà", fois(visage, 16384), false, {}},
      {"octets mal formés à la limite", std::string(32767, '\xFF'), true, fois("\xEF\xBF\xBD", 32767)},
      {"octets mal formés au-delà", std::string(32768, '\xFF'), false, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<FeuilleExport> f;
    f.push_back(creer_feuille_export("Test", {"Note"}));
    // The cell is a view of the text in the table of cases, which outlives the sheet.
    f[0].lignes.ajouter({T(c.texte)});
    OctetsSecrets octets;
    const auto r = ecrire_classeur(f, octets);
    if (!c.accepte) {
      EXPECT_FALSE(r);
      if (!r) {
        EXPECT_EQ(r.erreur(), "String exceeds Excel's limit of 32,767 characters.");
      }
      // A refused text leaves no workbook to read back, so the loop goes on to the next case.
      continue;
    }
    EXPECT_TRUE(r) << r.erreur();
    if (!r) continue;
    const auto lu = lire_classeur_octets("Test.xlsx", octets);
    ASSERT_TRUE(lu) << lu.erreur();
    ASSERT_EQ(lu->feuilles.size(), 1u);
    // The heading row plus the single row of data, which is why the text is read at row 1 below.
    ASSERT_EQ(lu->feuilles[0].lignes.size(), 2u);
    const auto* texte = std::get_if<std::string>(&lu->feuilles[0].lignes[1][0]);
    ASSERT_NE(texte, nullptr);
    // Compared inside EXPECT_TRUE so that a mismatch prints the size read instead of two texts of
    // up to 32,767 characters.
    EXPECT_TRUE(*texte == (c.relu.empty() ? c.texte : c.relu)) << texte->size() << " octets relus";
  }
}

TEST(Classeur, LargeursAjusteesEtPlafonnees) {
  FeuilleExport f = creer_feuille_export("Test", {"Nom", "Date", "Identifiant", "Note"});
  const std::string large(500, 'W');
  f.lignes.ajouter({T("Lea"), D(2026, 1, 1), V, T(large)});
  f.lignes.ajouter({T("Marie-Christine Dupont-Lefebvre"), V, V, V});
  const auto l = largeurs_colonnes(f);
  ASSERT_EQ(l.size(), 4u);
  // The longest text of the column sets the width, with some margin added.
  EXPECT_GT(l[0], largeur_texte_pixels("Marie-Christine Dupont-Lefebvre", false));
  // The header's filter button makes room beyond the bold text.
  EXPECT_GT(l[2], largeur_texte_pixels("Identifiant", true) + 10);
  // A date column has to fit a full date, which is wider than its heading "Date".
  EXPECT_GE(l[1], largeur_texte_pixels("31/12/2026", false));
  // 500 wide letters would need far more room, so this column stops exactly at the cap.
  EXPECT_EQ(l[3], LARGEUR_COLONNE_MAX);
  // Widths are measured letter by letter rather than from the number of characters, and bold text
  // takes more room than plain text.
  EXPECT_LT(largeur_texte_pixels("iiii", false), largeur_texte_pixels("WWWW", false));
  EXPECT_LT(largeur_texte_pixels("Date", false), largeur_texte_pixels("Date", true));
}

class ClasseurFichier : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name make the folder distinct, so test processes running side by
    // side do not share files. Anything an interrupted run left there is removed before the folder
    // is created.
    dossier_ = fs::temp_directory_path() /
               ("dk-classeur-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dossier_);
    fs::create_directories(dossier_);
  }
  void TearDown() override { fs::remove_all(dossier_); }
  fs::path dossier_;
};

// What the independent reader found in the workbook, against the sheets that were written:
// names in order, bold headers on the blue-grey fill, the frozen first row, the filter over
// header and data, every cell of its kind (dates as dates shown day/month/year, texts as
// texts, empty cells left blank) and the fitted widths, none beyond the cap.
void comparer_relu(const std::vector<FeuilleExport>& feuilles, const nlohmann::json& lu) {
  // A failed ASSERT in this helper returns from the helper only; the calling test goes on.
  ASSERT_TRUE(lu.contains("feuilles")) << lu.dump();
  const auto& fl = lu["feuilles"];
  ASSERT_EQ(fl.size(), feuilles.size());
  for (std::size_t i = 0; i < feuilles.size(); ++i) {
    const FeuilleExport& f = feuilles[i];
    const auto& x = fl[i];
    SCOPED_TRACE(std::string(f.nom));
    EXPECT_EQ(x["nom"], std::string(f.nom));
    // The first cell of the part that scrolls: freezing at A2 keeps row 1 in view.
    EXPECT_EQ(x["gel"], "A2");
    // A single letter is enough up to 26 columns. The widest sheets have 16, so they end at P; a
    // sheet going past Z would need two-letter names here and for the widths below.
    const char derniere = static_cast<char>('A' + f.colonnes.size() - 1);
    // The filter covers the heading and the data, hence the + 1. A sheet without data gives a
    // range of one row, such as "A1:P1".
    EXPECT_EQ(x["filtre"], std::string("A1:") + derniere + std::to_string(f.lignes.size() + 1));
    const auto& lignes = x["lignes"];
    ASSERT_EQ(lignes.size(), f.lignes.size() + 1);
    ASSERT_EQ(lignes[0].size(), f.colonnes.size());
    for (std::size_t j = 0; j < f.colonnes.size(); ++j) {
      const auto& c = lignes[0][j];
      EXPECT_EQ(c["genre"], "texte");
      EXPECT_EQ(c["valeur"], f.colonnes[j]);
      EXPECT_TRUE(c["gras"].get<bool>());
      EXPECT_EQ(c["fond"], "FFE7EEF5");
    }
    const auto largeurs = largeurs_colonnes(f);
    ASSERT_EQ(x["largeurs"].size(), f.colonnes.size());
    for (std::size_t j = 0; j < largeurs.size(); ++j) {
      const int px = x["largeurs"][std::string(1, static_cast<char>('A' + j))].get<int>();
      EXPECT_LE(px, 360) << j;
      // The file holds widths in another unit than pixels, so the conversion back may differ by
      // one pixel through rounding.
      EXPECT_NEAR(px, static_cast<int>(largeurs[j]), 1) << j;
    }
    for (std::size_t li = 0; li < f.lignes.size(); ++li) {
      for (std::size_t j = 0; j < f.lignes[li].size(); ++j) {
        // Row 0 of what was read is the heading, so data row li is found at li + 1.
        const auto& c = lignes[li + 1][j];
        const CelluleExport& attendu = f.lignes[li][j];
        if (std::holds_alternative<CelluleExportVide>(attendu)) {
          // An empty cell must come back as nothing at all, not as an empty text.
          EXPECT_TRUE(c.is_null());
        } else if (const auto* t = std::get_if<CelluleTexte>(&attendu)) {
          EXPECT_EQ(c["genre"], "texte");
          EXPECT_EQ(c["valeur"], t->texte);
          EXPECT_FALSE(c["gras"].get<bool>());
        } else if (const auto* n = std::get_if<CelluleNombre>(&attendu)) {
          EXPECT_EQ(c["genre"], "nombre");
          EXPECT_EQ(c["valeur"].get<double>(), n->valeur);
        } else {
          EXPECT_EQ(c["genre"], "date");
          EXPECT_EQ(c["format"], "dd/mm/yyyy");
          EXPECT_EQ(c["valeur"], date_iso(std::get<CelluleDate>(attendu).date));
        }
      }
    }
  }
}

TEST_F(ClasseurFichier, ReluParUnLecteurIndependant) {
  struct Cas {
    const char* nom;
    std::vector<FeuilleExport> feuilles;
    std::size_t nombre;
  };
  std::vector<FeuilleExport> complet = construire_feuilles_export(complet_garde(), d(2026, 12, 13));
  // Texts that look like a formula or like the file format's own escape stay as typed.
  complet[7].lignes[0][5] = T("_x0041_ =A1");
  // A text far wider than the cap: its column stops at the cap.
  const std::string large(200, 'W');
  // The string is a view held by the sheet, so it has to live until the workbook has been written
  // and compared.
  complet[1].lignes[0][9] = T(large);
  const Cas cas[] = {{"vide", construire_feuilles_export(vide_garde(), d(2026, 12, 13)), 8},
                     {"complet", std::move(complet), 12}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string chemin = (dossier_ / (std::string(c.nom) + ".xlsx")).string();
    const auto r = ecrire_classeur(c.feuilles, chemin);
    ASSERT_TRUE(r) << r.erreur();
    // On success the writer returns the number of sheets written: 8 for the empty dossier and 12
    // for the complete one.
    EXPECT_EQ(*r, c.nombre);
    const auto lu = lecteur_classeur::lire(chemin);
    // No result means the Python library is not installed. The test is then marked as skipped
    // rather than failed, after the file has been written and its sheets counted.
    if (!lu) GTEST_SKIP() << "openpyxl absent";
    comparer_relu(c.feuilles, *lu);
  }
}

TEST_F(ClasseurFichier, UneErreurNEcritRien) {
  // A date the spreadsheet cannot hold, in any sheet, writes nothing at all.
  Dossier x;
  x.personnes = {personne(1, "B-1", "A", "B")};
  // The welcome date is exported as a date cell, so a year before 1900 reaches the writer and
  // makes it refuse the whole workbook.
  x.personnes[0].date_accueil = d(1850, 1, 1);
  const std::string refuse = (dossier_ / "refuse.xlsx").string();
  auto r = ecrire_classeur(construire_feuilles_export(x, d(2026, 1, 1)), refuse);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), "Date range error: 'Year: '1850' outside Excel range of 1900-9999'");
  // The path must not exist afterwards: no partial file may be left behind that could pass for a
  // finished export.
  EXPECT_FALSE(fs::exists(refuse));

  // A text longer than a cell can hold is refused with the writer's own words.
  std::vector<FeuilleExport> f;
  f.push_back(creer_feuille_export("Test", {"Note"}));
  const std::string long_texte(40000, 'a');
  f[0].lignes.ajouter({T(long_texte)});
  r = ecrire_classeur(f, refuse);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), "String exceeds Excel's limit of 32,767 characters.");
  EXPECT_FALSE(fs::exists(refuse));

  // An unwritable place reports the writer's error.
  f[0] = creer_feuille_export("Test", {"Note"});
  r = ecrire_classeur(f, (dossier_ / "absent" / "x.xlsx").string());
  EXPECT_FALSE(r);
}

}  // namespace test_export_excel
