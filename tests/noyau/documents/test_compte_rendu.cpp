/*
 * Checks the assessment report block by block, as a structure and before any rendering. A test
 * fills a case file around person 1, has the report built for a fixed day, then finds a section by
 * its title and compares the block after it with the exact French text expected. The lookups
 * return pointers or references into the report, so a test that keeps one must also keep the
 * report in a variable. Changing a wording, a column or the order of the closing blocks in the
 * builder therefore means changing the expectations here.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "noyau/documents/compte_rendu.hpp"
#include "tests/noyau/documents/fixtures_courriers.hpp"

namespace test_compte_rendu {

using namespace courriers_essai;
using Lignes = std::vector<std::string>;

// The day of the report is fixed so that ages and the signature line do not depend on the clock.
// It falls one day before the birthday used in the person's table, which makes the age there 65
// and not 66.
const Date DATE = jour(2026, 3, 12);

// The defaults give a complete signature, "Anne Roux, Kavel Lyon (Lyon)", and no observations;
// tests blank single fields to see what replaces them.
ParametresCompteRendu parametres(std::optional<std::string> destinataire = std::nullopt) {
  return ParametresCompteRendu{"Kavel Lyon", "Lyon", "Anne Roux", "", std::move(destinataire), DATE};
}

Dossier dossier_avec(Personne p) {
  Dossier d;
  d.personnes.push_back(std::move(p));
  return d;
}

// Person 1 is always the subject, so a test has to give that id to the person it wants reported. A
// failed build is recorded as a test failure and an empty report is returned in its place.
DocumentRapport construire(const Dossier& d, const ParametresCompteRendu& par = parametres()) {
  auto r = construire_compte_rendu_bilan(d, 1, par);
  EXPECT_TRUE(r.has_value());
  return r.value_or(DocumentRapport{});
}

// The block that follows the title `titre` (level 1), or nothing.
const Bloc* apres_titre(const DocumentRapport& d, std::string_view titre) {
  // Stopping one block early means a title in last place counts as having nothing after it, and `i
  // + 1` stays inside the vector. Only the text is compared, so the first title with that text
  // wins, whatever its level.
  for (std::size_t i = 0; i + 1 < d.blocs.size(); ++i) {
    const auto* t = std::get_if<BlocTitre>(&d.blocs[i]);
    if (t && t->texte == titre) return &d.blocs[i + 1];
  }
  return nullptr;
}

// Returns a reference into `d`, or to a shared empty table after recording a failure, so that the
// caller can go on comparing. With a temporary report, the table must be copied or used up within
// the same statement, as the tests do by storing it by value.
const BlocTableau& tableau_apres(const DocumentRapport& d, std::string_view titre) {
  static const BlocTableau vide;
  const Bloc* b = apres_titre(d, titre);
  const auto* t = b ? std::get_if<BlocTableau>(b) : nullptr;
  EXPECT_NE(t, nullptr) << titre;
  return t ? *t : vide;
}

// A missing paragraph gives a marker text and not a failure here: the caller's comparison then
// fails and prints the marker. The text is returned by value, so a temporary report can be passed.
std::string texte_apres(const DocumentRapport& d, std::string_view titre) {
  const Bloc* b = apres_titre(d, titre);
  const auto* p = b ? std::get_if<BlocParagraphe>(b) : nullptr;
  return p ? p->texte : std::string("(aucun paragraphe)");
}

// The row of a table whose first cell is `libelle`.
Lignes ligne(const BlocTableau& t, std::string_view libelle) {
  for (const auto& l : t.lignes) {
    if (!l.empty() && l[0] == libelle) return l;
  }
  return {};
}

// Lines of one paragraph are trimmed and joined by a single space. A line made only of spaces does
// not separate, so "Une ligne\n   \nSeconde" stays one paragraph, and its blank line leaves no
// extra space behind. Runs of empty lines, at the ends too, yield no empty paragraph.
TEST(DecouperParagraphes, SeulesLesLignesVraimentVidesSeparent) {
  struct Cas {
    const char* texte;
    Lignes attendu;
  };
  const Cas cas[] = {
      {"Une ligne\n\nSeconde", {"Une ligne", "Seconde"}},
      {"Une ligne\n   \nSeconde", {"Une ligne Seconde"}},
      {"  a \n b\t\n\n\n c ", {"a b", "c"}},
      {" \n\n\t\n  \n", {}},
      {"", {}},
      {"\n\nseule\n\n", {"seule"}},
  };
  for (const Cas& c : cas) EXPECT_EQ(decouper_paragraphes(c.texte), c.attendu) << c.texte;
}

TEST(CompteRendu, PersonneAbsenteRienSinonCouvertureEtNomDeFichier) {
  Dossier d = dossier_avec(personne(1, "B-0012", "Claire", "Durand", Sexe::Femme));
  // Only person 1 is in the file, so asking for person 2 yields no report at all.
  EXPECT_FALSE(construire_compte_rendu_bilan(d, 2, parametres()));
  ParametresCompteRendu par = parametres();
  // A name of blanks counts as no name: the cover and the footer fall back on "Maison
  // Sport-Santé". The file name takes the person's code in lower case, followed by the date of the
  // report.
  par.nom_structure = "  ";
  const DocumentRapport r = construire(d, par);
  EXPECT_EQ(r.titre, "Compte rendu de bilan");
  EXPECT_EQ(r.surtitre, "Claire Durand · Maison Sport-Santé");
  EXPECT_EQ(r.pied, "Maison Sport-Santé · Compte rendu de bilan · B-0012");
  EXPECT_EQ(r.fichier, "compte-rendu-b-0012-2026-03-12");
  EXPECT_TRUE(r.compact);
}

// The article depends on the first word. "Docteur" followed by a name takes "du", but "de" when it
// stands alone; a vowel takes "d'", including an accented one in either case and the Y of "Yves";
// other names take "de". Blanks around the name are trimmed first.
TEST(CompteRendu, ArticleDuDestinataire) {
  struct Cas {
    std::optional<std::string> destinataire;
    std::optional<std::string> attendu;
  };
  const Cas cas[] = {
      {"  Docteur Jean Martin ", "À l'attention du Docteur Jean Martin"},
      {"Docteur", "À l'attention de Docteur"},
      {"Élise Petit", "À l'attention d'Élise Petit"},
      {"Yves Roux", "À l'attention d'Yves Roux"},
      {"ève", "À l'attention d'ève"},
      {"Madame Aline Petit", "À l'attention de Madame Aline Petit"},
      {"  ", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  const Dossier d = dossier_avec(personne(1, "B-1", "A", "B"));
  for (const Cas& c : cas) {
    const DocumentRapport r = construire(d, parametres(c.destinataire));
    // The addressee line, when there is one, is the first block of the report. Without an
    // addressee, or with a blank one, the report must open with another kind of block, not with an
    // empty paragraph.
    const auto* p = std::get_if<BlocParagraphe>(&r.blocs.front());
    if (c.attendu) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->texte, *c.attendu);
    } else {
      EXPECT_EQ(p, nullptr) << c.destinataire.value_or("(absent)");
    }
  }
}

TEST(CompteRendu, FicheDeLaPersonne) {
  Personne p = personne(1, "B-0003", "Claire", "Durand", Sexe::Femme, jour(2026, 1, 5));
  // Born on 13 March 1960 and reported on 12 March 2026, the person has not yet had this year's
  // birthday: 2026 − 1960 − 1 = 65.
  p.naissance = Naissance::complete(jour(1960, 3, 13));
  p.origine = Origine::Prescription;
  p.pathologies = {Pathologie::Diabete, Pathologie::Hypertension};
  p.ald = true;
  p.date_sortie = jour(2026, 3, 1);
  p.motif_sortie = MotifSortie::Autre;
  const BlocTableau t = tableau_apres(construire(dossier_avec(p)), "La personne");
  EXPECT_TRUE(t.fiche);
  EXPECT_EQ(t.lignes, (std::vector<Lignes>{
                          {"Nom", "Claire Durand"},
                          {"Identifiant", "B-0003"},
                          {"Naissance", "13/03/1960 (65 ans)"},
                          {"Sexe", "Femme"},
                          {"Accueil", "05/01/2026 · prescription médicale"},
                          {"Pathologies", "Diabète, Hypertension artérielle"},
                          {"ALD", "Oui"},
                          {"Sortie du parcours", "01/03/2026 · autre"},
                      }));

  // With neither first nor last name, the code stands in for the name. Unset fields show a dash,
  // except the exit, whose row disappears, leaving seven rows where the full table has eight.
  Personne q = personne(1, "B-0004", "", "");
  // A birth known by its year alone gives the plain difference of years, 2026 − 1950 = 76.
  q.naissance = Naissance::annee_seule(1950);
  const BlocTableau u = tableau_apres(construire(dossier_avec(q)), "La personne");
  EXPECT_EQ(u.lignes, (std::vector<Lignes>{{"Nom", "B-0004"},
                                           {"Identifiant", "B-0004"},
                                           {"Naissance", "1950 (76 ans)"},
                                           {"Sexe", "—"},
                                           {"Accueil", "05/01/2026"},
                                           {"Pathologies", "—"},
                                           {"ALD", "—"}}));
  // A stored year at the edge of its range gives a true age, not a wrapped one.
  q.naissance = Naissance::annee_seule(INT32_MIN);
  // 2026 + 2147483648 = 2147485674, which is beyond 32 bits signed, so the subtraction has to be
  // done in a wider type.
  EXPECT_EQ(ligne(tableau_apres(construire(dossier_avec(q)), "La personne"), "Naissance"),
            (Lignes{"Naissance", "-2147483648 (2147485674 ans)"}));
}

// The table holds at most four assessments: the initial one and the last three. The change is
// measured up to the final assessment when there is one, even if intermediate ones follow it: here
// 430 in April minus 400 in January gives +30, not the +50 that June would give.
TEST(CompteRendu, SixBilansInitialPuisLesTroisDerniersEtEvolutionInitialFinal) {
  Dossier d = dossier_avec(personne(1, "B-1", "A", "B"));
  const TypeBilan types[] = {TypeBilan::Initial, TypeBilan::Intermediaire, TypeBilan::Intermediaire,
                             TypeBilan::Final,   TypeBilan::Intermediaire, TypeBilan::Intermediaire};
  for (uint32_t i = 0; i < 6; ++i) {
    // Ids go down from 10 to 5 while the dates go up from January to June, so an order taken from
    // the ids would show. The values run from 400 to 450 in steps of 10, which ties each cell to
    // its month.
    d.bilans.push_back(bilan(10 - i, 1, types[i], jour(2025, i + 1, 10), {{Mesure::Marche6, 400.0 + 10 * i}}));
  }
  // A measure taken only in an assessment that is not shown has no row.
  d.bilans[1].valeurs.emplace(Mesure::Equilibre, 12);
  // February and March drop out, being neither the initial assessment nor among the last three.
  const BlocTableau t = tableau_apres(construire(d), "Bilans de condition physique");
  EXPECT_EQ(t.entetes, (Lignes{"Mesure", "Initial 10/01/2025", "Final 10/04/2025", "Intermédiaire 10/05/2025",
                               "Intermédiaire 10/06/2025", "Évolution"}));
  EXPECT_EQ(t.lignes, (std::vector<Lignes>{{"Test de marche 6 min (m)", "400", "430", "440", "450", "+30 · progrès"}}));
  EXPECT_EQ(t.numeriques, (std::vector<bool>{false, true, true, true, true, true}));
  EXPECT_EQ(t.note, "Évolution entre le bilan initial (10/01/2025) et le dernier bilan de suivi (10/04/2025). "
                    "Progrès ou recul selon le sens attendu du test ; pour le poids, l'objectif dépend de la personne.");

  // Without an initial one, the first assessment leads.
  for (Bilan& b : d.bilans) b.type_bilan = TypeBilan::Intermediaire;
  const BlocTableau u = tableau_apres(construire(d), "Bilans de condition physique");
  // The columns keep the same four dates, but with no initial assessment there is nothing to
  // measure from, so the change column goes and the note changes.
  EXPECT_EQ(u.entetes, (Lignes{"Mesure", "Intermédiaire 10/01/2025", "Intermédiaire 10/04/2025",
                               "Intermédiaire 10/05/2025", "Intermédiaire 10/06/2025"}));
  EXPECT_EQ(u.note, "L'évolution sera calculée après le bilan intermédiaire ou final.");
}

// Each row shows one rule for the change cell. A measure missing on one side gives a dash, as does
// height even with both values; weight gets its difference without a verdict; an equal result is a
// bare 0. The verdict follows the direction wanted for the measure: sitting one hour more is "+1 ·
// recul", walking 30 m more is "+30 · progrès". Negative changes use the typographic minus sign,
// not a hyphen.
TEST(CompteRendu, CellulesDeValeurEtDEvolution) {
  Dossier d = dossier_avec(personne(1, "B-1", "A", "B"));
  d.bilans.push_back(bilan(1, 1, TypeBilan::Initial, jour(2025, 1, 10),
                           {{Mesure::Poids, 80},
                            {Mesure::Taille, 170},
                            {Mesure::Marche6, 420},
                            {Mesure::Equilibre, 10},
                            {Mesure::Prehension, 25.3},
                            {Mesure::TempsAssis, 7}}));
  d.bilans.push_back(bilan(2, 1, TypeBilan::Final, jour(2025, 4, 10),
                           {{Mesure::Poids, 78.5},
                            {Mesure::Taille, 171},
                            {Mesure::TourTaille, 90},
                            {Mesure::Marche6, 450},
                            {Mesure::Equilibre, 10},
                            {Mesure::Prehension, 24},
                            {Mesure::TempsAssis, 8}}));
  const BlocTableau t = tableau_apres(construire(d), "Bilans de condition physique");
  EXPECT_EQ(t.lignes, (std::vector<Lignes>{
                          {"Poids (kg)", "80", "78,5", "−1,5"},
                          {"Taille (cm)", "170", "171", "—"},
                          {"Tour de taille (cm)", "—", "90", "—"},
                          {"Test de marche 6 min (m)", "420", "450", "+30 · progrès"},
                          {"Équilibre unipodal (s)", "10", "10", "0"},
                          {"Force de préhension (kg)", "25,3", "24", "−1,3 · recul"},
                          {"Temps assis (h/jour)", "7", "8", "+1 · recul"},
                      }));

  // An initial assessment alone: no change column.
  d.bilans.pop_back();
  // With one assessment left, a row is just the measure's name and its value, hence the two cells.
  const BlocTableau u = tableau_apres(construire(d), "Bilans de condition physique");
  EXPECT_EQ(u.entetes.back(), "Initial 10/01/2025");
  EXPECT_EQ(u.lignes.front().size(), 2u);
}

// Without a single measure the table gives way to a sentence, whose wording differs for none, one
// and several assessments. The examiners are listed in a paragraph straight after it.
TEST(CompteRendu, BilansSansMesureEtIntervenants) {
  Dossier d = dossier_avec(personne(1, "B-1", "A", "B"));
  EXPECT_EQ(texte_apres(construire(d), "Bilans de condition physique"), "Aucun bilan enregistré pour le moment.");
  d.bilans.push_back(bilan(1, 1, TypeBilan::Initial, jour(2025, 1, 10), {}, "Paul Roy"));
  EXPECT_EQ(texte_apres(construire(d), "Bilans de condition physique"), "Un bilan enregistré, sans mesure saisie.");
  d.bilans.push_back(bilan(2, 1, TypeBilan::Final, jour(2025, 2, 10), {}, "paul roy"));
  d.bilans.push_back(bilan(3, 1, TypeBilan::Final, jour(2025, 3, 10), {}, ""));
  d.bilans.push_back(bilan(4, 1, TypeBilan::Final, jour(2025, 4, 10), {}, "Paul Roy"));
  const DocumentRapport r = construire(d);
  EXPECT_EQ(texte_apres(r, "Bilans de condition physique"), "4 bilans enregistrés, sans mesure saisie.");
  // Blocks lie side by side in a vector, so `b + 1` is the block after the sentence. The report is
  // held in `r` because these pointers lead into it.
  const Bloc* b = apres_titre(r, "Bilans de condition physique");
  const auto* intervenants = std::get_if<BlocParagraphe>(b + 1);
  ASSERT_NE(intervenants, nullptr);
  // Names are told apart by exact spelling, so "paul roy" is kept beside "Paul Roy", while the
  // repeated "Paul Roy" and the empty name are dropped.
  EXPECT_EQ(intervenants->texte, "Bilans réalisés par : Paul Roy, paul roy.");
  EXPECT_TRUE(intervenants->discret);

  // Examiners trimmed: a blank one names nobody, one written with blanks around is the same.
  d.bilans = {bilan(1, 1, TypeBilan::Initial, jour(2025, 1, 10), {}, "Léa"),
              bilan(2, 1, TypeBilan::Final, jour(2025, 2, 10), {}, " \u00A0"),
              bilan(3, 1, TypeBilan::Final, jour(2025, 3, 10), {}, " Léa ")};
  // The no-break space counts as a blank like the others, so the second assessment adds no name.
  const DocumentRapport avec_lea = construire(d);
  const auto* lea = std::get_if<BlocParagraphe>(apres_titre(avec_lea, "Bilans de condition physique") + 1);
  ASSERT_NE(lea, nullptr);
  EXPECT_EQ(lea->texte, "Bilans réalisés par : Léa.");
  d.bilans = {bilan(1, 1, TypeBilan::Initial, jour(2025, 1, 10), {}, "  ")};
  // Looping over a member of the returned report keeps the whole report alive until the loop ends.
  for (const Bloc& bloc : construire(d).blocs) {
    const auto* p = std::get_if<BlocParagraphe>(&bloc);
    // The message is evaluated only on failure, which requires `p` to be set, so the dereference
    // never meets a null pointer.
    EXPECT_FALSE(p && p->texte.starts_with("Bilans réalisés par")) << p->texte;
  }
}

// Rows are sorted by start date, and two with the same start keep the order in which they are
// stored. Programme 9 is not in the file, so its row bears the generic name "Programme". The
// enrolment of person 2 must not show up.
TEST(CompteRendu, AssiduiteParDebutAvecLeTotalDuParcours) {
  Dossier d = dossier_avec(personne(1, "B-1", "A", "B"));
  EXPECT_EQ(texte_apres(construire(d), "Assiduité aux séances"), "Pas d'inscription à un programme d'activité physique.");
  d.programmes.push_back(programme(1, "Marche nordique"));
  d.inscriptions.push_back(inscription(1, 1, 1, jour(2026, 2, 1)));
  d.inscriptions.push_back(inscription(2, 1, 9, jour(2025, 9, 1), jour(2025, 12, 20), Historique{10, 7}));
  d.inscriptions.push_back(inscription(3, 1, 1, jour(2025, 9, 1), jour(2025, 10, 1), Historique{3000, 2000}));
  d.inscriptions.push_back(inscription(4, 2, 1, jour(2025, 1, 1)));
  // Two sessions held and one attended give the open enrolment "1 sur 2"; the two closed ones take
  // their figures from their stored history.
  d.seances.push_back(Seance{1, 1, jour(2026, 2, 3), {1}});
  d.seances.push_back(Seance{2, 1, jour(2026, 2, 10), {}});
  const BlocTableau t = tableau_apres(construire(d), "Assiduité aux séances");
  EXPECT_EQ(t.lignes, (std::vector<Lignes>{
                          {"Programme", "01/09/2025", "20/12/2025", "7 sur 10", "70 %"},
                          {"Marche nordique", "01/09/2025", "01/10/2025", "2\u202F000 sur 3\u202F000", "67 %"},
                          {"Marche nordique", "01/02/2026", "en cours", "1 sur 2", "50 %"},
                      }));
  // The note depends on a planned number of sessions being set. Its total adds up the sessions
  // attended over the three enrolments: 7 + 2000 + 1 = 2008.
  EXPECT_FALSE(t.note);
  d.reglages.seances_parcours = 24;
  EXPECT_EQ(tableau_apres(construire(d), "Assiduité aux séances").note,
            "Parcours prévu : 24 séances sur 12 semaines. Séances suivies au total : 2\u202F008.");
}

TEST(CompteRendu, OrientationsApresLeParcoursObservationsEtSignature) {
  Personne p = personne(1, "B-1", "A", "B");
  Dossier d = dossier_avec(p);
  ParametresCompteRendu par = parametres();
  // A blank signatory becomes twelve dots to fill in by hand, and a blank commune loses its
  // parentheses along with its text.
  par.signataire = "  ";
  par.commune = " ";
  par.observations = "Bonne progression.\n\nA revoir  \n en juin";
  DocumentRapport r = construire(d, par);
  // Sections with nothing to say leave no title behind: no orientation recorded, and no exit from
  // the programme.
  EXPECT_EQ(apres_titre(r, "Orientations"), nullptr);
  EXPECT_EQ(apres_titre(r, "Après le parcours"), nullptr);
  const std::size_t n = r.blocs.size();
  // Stops the test before the unsigned `n - 6` could wrap round on a short report. The six last
  // blocks are the observations' title, its two paragraphs, the signature title, the signature
  // line and a discreet line.
  ASSERT_GE(n, 6u);
  EXPECT_EQ(std::get<BlocTitre>(r.blocs[n - 6]).texte, "Observations");
  EXPECT_EQ(std::get<BlocParagraphe>(r.blocs[n - 5]).texte, "Bonne progression.");
  EXPECT_EQ(std::get<BlocParagraphe>(r.blocs[n - 4]).texte, "A revoir en juin");
  EXPECT_EQ(std::get<BlocTitre>(r.blocs[n - 3]).niveau, 2);
  EXPECT_EQ(std::get<BlocParagraphe>(r.blocs[n - 2]).texte, douze_points() + ", Kavel Lyon, le 12 mars 2026.");
  EXPECT_TRUE(std::get<BlocParagraphe>(r.blocs[n - 1]).discret);

  // Stored with the later date first, so that the table has to sort by date. The blank name and
  // the unset outcome both come out as a dash.
  d.orientations.push_back(Orientation{1, 1, jour(2026, 2, 1), TypeOrientation::Club, "  ", true});
  d.orientations.push_back(Orientation{2, 1, jour(2026, 1, 1), TypeOrientation::Professionnel, "Dr Roy", {}});
  d.personnes[0].date_sortie = jour(2026, 3, 1);
  d.personnes[0].relance_3 = Reponse::NonJoignable;
  // Only the second follow-up is switched on. The three-month one is listed all the same because
  // an answer is recorded for it, the six-month one is announced as still to be done, and the
  // last, neither switched on nor answered, is left out.
  d.reglages.relances = Relances{false, true, false};
  r = construire(d);
  EXPECT_EQ(tableau_apres(r, "Orientations").lignes,
            (std::vector<Lignes>{{"01/01/2026", "Professionnel de santé", "Dr Roy", "—"},
                                 {"01/02/2026", "Club ou association partenaire", "—", "Oui"}}));
  const auto* liste = std::get_if<BlocListe>(apres_titre(r, "Après le parcours"));
  ASSERT_NE(liste, nullptr);
  EXPECT_EQ(liste->elements, (Lignes{"Pratique d'une activité physique 3 mois après la sortie : Non joignable.",
                                     "Pratique d'une activité physique 6 mois après la sortie : relance pas encore "
                                     "faite."}));
  EXPECT_EQ(std::get<BlocParagraphe>(r.blocs[r.blocs.size() - 2]).texte,
            "Anne Roux, Kavel Lyon (Lyon), le 12 mars 2026.");
}

}  // namespace test_compte_rendu
