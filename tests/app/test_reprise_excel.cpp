// The Excel takeover card's rules without a window: column labels and previews, the section
// headings and which of them open, the callouts, the plan changes and the lines of the lists,
// and the support link.
#include <gtest/gtest.h>

#include "app/ecrans/reprise_excel.hpp"
#include "app/operations/reprise.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "tests/noyau/reprise/feuilles_essai.hpp"

namespace test_reprise_excel {

using namespace essai_feuilles;

const Date AUJOURDHUI = *Date::depuis_amj(2026, 3, 6);

// A workbook taken over with its automatic plan, as the workbook choice leaves it.
RepriseExcel charger(std::vector<FeuilleClasseur> feuilles) {
  RepriseExcel r;
  r.fichier = "suivi.xlsx";
  r.classeur.feuilles = std::move(feuilles);
  r.plan = plan_automatique(r.classeur.feuilles);
  r.resultat = reprendre_classeur(r.classeur, r.plan, AUJOURDHUI);
  return r;
}

FeuilleClasseur beneficiaires() {
  return feuille("Bénéficiaires", {entetes({"Identifiant", "Nom (facultatif)", "Prénom (facultatif)",
                                             "Année de naissance", "Date d'accueil"}),
                                   {t("B-1"), t("Martin"), t("Léa"), n(1957), d(2025, 1, 6)},
                                   {t("B-2"), t("Durand"), t("Paul"), n(1962), d(2025, 2, 3)}});
}

TEST(LibelleColonne, LettresDuClasseurEtEnteteEnUneLigne) {
  FeuilleClasseur f = feuille("F", {{t("Identifiant"), vide, t(" Date\ndu \u00A0 bilan "), n(12)}, {t("x")}});
  f.lignes[1].resize(28);
  struct Cas {
    uint32_t premiere_colonne;
    std::size_t ligne_entete, colonne;
    const char* attendu;
  };
  const Cas cas[] = {
      {0, 0, 2, "C · Date du bilan"},
      {0, 0, 1, "Colonne B"},
      // A number in the header row is its text.
      {0, 0, 3, "D · 12"},
      // Beyond the header row's cells, or beyond the last row: no text.
      {0, 0, 27, "Colonne AB"},
      {0, 5, 0, "Colonne A"},
      // A range starting in column B: its first column is B.
      {1, 0, 0, "B · Identifiant"},
      {1, 0, 3, "E · 12"},
  };
  for (const Cas& c : cas) {
    f.premiere_colonne = c.premiere_colonne;
    EXPECT_EQ(libelle_colonne(f, c.ligne_entete, c.colonne), c.attendu) << c.attendu;
  }
}

TEST(Apercu, DatesAnneesEtTextesTelsQuelsTroisAuPlus) {
  // 45366 is 15 March 2024 as a serial.
  const FeuilleClasseur f =
      feuille("Bilans", {entetes({"Date du bilan", "Date de naissance", "Intervenant"}),
                         {d(2024, 1, 2), n(1957), t("  ")},
                         {vide, t("1957"), t("CB")},
                         {n(45366), d(1960, 5, 1), vide},
                         {t("15/03/24"), vide, t("Léa")},
                         {t("de trop")}});
  EXPECT_EQ(apercu_colonne(f, 0, 0, NatureColonne{NatureColonne::Date}), "02/01/2024, 15/03/2024, 15/03/24");
  EXPECT_EQ(apercu_colonne(f, 0, 1, NatureColonne{NatureColonne::DateOuAnnee}), "1957, 1957, 01/05/1960");
  // A blank text and an empty cell give nothing; a row without the column is passed over.
  EXPECT_EQ(apercu_colonne(f, 0, 2, NatureColonne{NatureColonne::Texte}), "CB, Léa");
  // From the row after the header row.
  EXPECT_EQ(apercu_colonne(f, 2, 0, NatureColonne{NatureColonne::Date}), "15/03/2024, 15/03/24, de trop");

  // A number outside a date column is its text; in a date column without year alone, 1957 is a
  // serial (a date of 1905).
  EXPECT_EQ(apercu_cellule(n(1957), false, false), "1957");
  EXPECT_EQ(apercu_cellule(n(1957), true, true), "1957");
  EXPECT_EQ(apercu_cellule(n(1957), true, false), "10/05/1905");
  EXPECT_EQ(apercu_cellule(vide, true, true), std::nullopt);
}

TEST(EnteteTable, TitresEtSectionsOuvertes) {
  // Only a Bénéficiaires sheet: 16 template columns, the birth year counted neither in m nor n.
  {
    const RepriseExcel r = charger({beneficiaires()});
    const auto formats = formats_import();
    const EnteteTable b = entete_table(r, formats[0]);
    EXPECT_EQ(b.titre, "Bénéficiaires — feuille « Bénéficiaires », 4 colonnes sur 16");
    EXPECT_FALSE(b.ouverte_au_depart);
    for (std::size_t i = 1; i < formats.size(); ++i) {
      const EnteteTable e = entete_table(r, formats[i]);
      EXPECT_EQ(e.titre, std::string(formats[i].nom) + " — aucune feuille trouvée");
      EXPECT_FALSE(e.ouverte_au_depart) << e.titre;
    }
  }
  // No Bénéficiaires sheet: that section opens by itself.
  {
    RepriseExcel r = charger({beneficiaires()});
    r.plan[TableImport::Beneficiaires] = Correspondance{};
    const EnteteTable b = entete_table(r, formats_import()[0]);
    EXPECT_EQ(b.titre, "Bénéficiaires — aucune feuille trouvée");
    EXPECT_TRUE(b.ouverte_au_depart);
  }
  // A sheet lacking a required column opens its section; a sheet index beyond the workbook is
  // no sheet.
  {
    RepriseExcel r = charger({beneficiaires()});
    r.plan[TableImport::Beneficiaires].colonnes.erase(ChampImport::Accueil);
    EXPECT_TRUE(entete_table(r, formats_import()[0]).ouverte_au_depart);
    r.plan[TableImport::Bilans].feuille = 7;
    EXPECT_EQ(entete_table(r, formats_import()[1]).titre, "Bilans — aucune feuille trouvée");
  }
}

TEST(EncadresReprise, ColonnesObligatoiresManquantesPuisAvertissements) {
  RepriseExcel r = charger({beneficiaires(),
                            feuille("Bilans", {entetes({"Identifiant bénéficiaire", "Type de bilan", "Date du bilan"}),
                                               {t("B-1"), t("Initial"), d(2025, 1, 13)}}),
                            feuille("Structure", {}), feuille("Présences", {}), feuille("Inscriptions", {})});
  r.classeur.feuilles_illisibles = {"Graphiques"};
  r.plan[TableImport::Bilans].colonnes.erase(ChampImport::TypeBilan);
  r.plan[TableImport::Bilans].colonnes.erase(ChampImport::DateBilan);
  r.resultat = reprendre_classeur(r.classeur, r.plan, AUJOURDHUI);
  const std::vector<std::string> attendus = {
      "Bilans : la colonne « Type de bilan » n'est pas associée ; ces lignes ne seront pas reprises.",
      "Bilans : la colonne « Date du bilan » n'est pas associée ; ces lignes ne seront pas reprises.",
      std::string(AVERTISSEMENT_EXPORT),
      "Feuille « Graphiques » illisible : elle n'est pas reprise.",
  };
  EXPECT_EQ(encadres_reprise(r), attendus);
  // A Bénéficiaires sheet lacking a column blocks instead (its own messages): no callout.
  r.plan[TableImport::Bilans] = Correspondance{};
  r.plan[TableImport::Beneficiaires].colonnes.erase(ChampImport::Accueil);
  EXPECT_EQ(encadres_reprise(r).size(), 2u);
}

TEST(AppliquerChangement, ColonneFeuilleEtResultatRecalcule) {
  RepriseExcel r = charger({beneficiaires(), feuille("Autre", {entetes({"Identifiant", "Date d'accueil"}),
                                                               {t("C-1"), d(2025, 5, 5)}})});
  ASSERT_EQ(r.plan[TableImport::Beneficiaires].feuille, 0u);
  ASSERT_EQ(r.resultat.dossier.personnes.size(), 2u);
  const auto colonnes = [&] { return r.plan[TableImport::Beneficiaires].colonnes; };

  // The name's column given to the first name: the name loses it.
  appliquer_changement(r, {ChangementPlan::Colonne{TableImport::Beneficiaires, ChampImport::Prenom, 1}}, AUJOURDHUI);
  EXPECT_FALSE(colonnes().contains(ChampImport::Nom));
  EXPECT_EQ(colonnes().at(ChampImport::Prenom), 1u);
  EXPECT_EQ(r.resultat.dossier.personnes[0].prenom, "Martin");
  EXPECT_EQ(r.resultat.dossier.personnes[0].nom, "");

  // The reception date unmapped: the plan blocks, nothing is taken over.
  appliquer_changement(r, {ChangementPlan::Colonne{TableImport::Beneficiaires, ChampImport::Accueil, std::nullopt}},
                       AUJOURDHUI);
  EXPECT_FALSE(colonnes().contains(ChampImport::Accueil));
  EXPECT_TRUE(r.resultat.dossier.personnes.empty());
  EXPECT_FALSE(correspondance_utilisable(r));

  // The same sheet chosen again: its automatic mapping back, the hand corrections gone.
  appliquer_changement(r, {ChangementPlan::Feuille{TableImport::Beneficiaires, 0}}, AUJOURDHUI);
  EXPECT_EQ(r.plan, plan_automatique(r.classeur.feuilles));
  EXPECT_EQ(r.resultat.dossier.personnes.size(), 2u);
  EXPECT_TRUE(correspondance_utilisable(r));

  // Another sheet, then none, then an index outside the workbook.
  appliquer_changement(r, {ChangementPlan::Feuille{TableImport::Beneficiaires, 1}}, AUJOURDHUI);
  ASSERT_EQ(r.resultat.dossier.personnes.size(), 1u);
  EXPECT_EQ(r.resultat.dossier.personnes[0].code, "C-1");
  for (const std::optional<std::size_t> i : {std::optional<std::size_t>(), std::optional<std::size_t>(9)}) {
    appliquer_changement(r, {ChangementPlan::Feuille{TableImport::Beneficiaires, i}}, AUJOURDHUI);
    EXPECT_EQ(r.plan[TableImport::Beneficiaires], Correspondance{});
    EXPECT_TRUE(r.resultat.dossier.personnes.empty());
  }

  // A column for a table the plan lacks: its mapping is made, without sheet.
  r.plan.erase(TableImport::Orientations);
  appliquer_changement(r, {ChangementPlan::Colonne{TableImport::Orientations, ChampImport::Partenaire, 2}},
                       AUJOURDHUI);
  EXPECT_EQ(r.plan[TableImport::Orientations].colonnes.at(ChampImport::Partenaire), 2u);
}

TEST(ListesDeLaCarte, LignesEtTitres) {
  EXPECT_EQ(ligne_ecart({"Bilans", "B-0007", "Type de bilan vide : bilan non repris.", 12}),
            "Bilans, ligne 12 (B-0007) : Type de bilan vide : bilan non repris.");
  EXPECT_EQ(ligne_ecart({"Bénéficiaires", "", "Identifiant X présent deux fois.", 0}),
            "Bénéficiaires : Identifiant X présent deux fois.");
  EXPECT_EQ(titre_ecarts(3), "3 ligne(s) ou valeur(s) laissée(s) de côté");

  const std::vector<Interpretation> i = {{"Sexe", "F", "Femme", 3}, {"Type de bilan", "init", "Initial", 1}};
  EXPECT_EQ(titre_interpretations(i), "4 valeur(s) interprétée(s), à vérifier");
  EXPECT_EQ(ligne_interpretation(i[0]), "Sexe « F » lue comme Femme (3 fois).");
  EXPECT_EQ(ligne_interpretation(i[1]), "Type de bilan « init » lue comme Initial.");
}

TEST(CorrespondanceUtilisable, PlanSansProblemeEtAuMoinsUnePersonne) {
  RepriseExcel r = charger({beneficiaires()});
  EXPECT_TRUE(correspondance_utilisable(r));
  // Every person refused: a plan without problem, but nothing to create.
  r.resultat.dossier.personnes.clear();
  EXPECT_FALSE(correspondance_utilisable(r));
  const RepriseExcel sans = charger({feuille("Notes", {entetes({"Remarque"}), {t("rien")}})});
  EXPECT_FALSE(correspondance_utilisable(sans));
}

TEST(EncoderUrl, OctetsGardesEtEchappes) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"é", "%C3%A9"},
      {"Reprise de données", "Reprise%20de%20donn%C3%A9es"},
      {"a&b=c?d/e+f%\n", "a%26b%3Dc%3Fd%2Fe%2Bf%25%0A"},
  };
  for (const Cas& c : cas) EXPECT_EQ(encoder_url(c.texte), c.attendu) << c.texte;
}

TEST(LienSupport, SujetEtCorpsEncodes) {
  const std::string attendu =
      "mailto:" + std::string(ADRESSE_SUPPORT) +
      "?subject=Reprise%20de%20donn%C3%A9es%20dans%20Dozar%20Kavel"
      "&body=Bonjour%2C%0A%0ANous%20souhaitons%20reprendre%20nos%20donn%C3%A9es%20dans%20Dozar%20Kavel.%0A%0A"
      "Outil%20ou%20fichier%20d%27origine%20%3A%20%0ANombre%20approximatif%20de%20personnes%20%3A%20%0A"
      "Ann%C3%A9es%20%C3%A0%20reprendre%20%3A%20%0A%0A"
      "Nous%20ne%20joignons%20aucun%20fichier%20%3A%20il%20contient%20des%20donn%C3%A9es%20de%20sant%C3%A9.%0A";
  EXPECT_EQ(lien_support_reprise(), attendu);
}

}  // namespace test_reprise_excel
