/*
 * Checks how spreadsheet headers are matched with import fields, from single words up to a
 * complete plan. The vocabulary from vocabulaire_entetes is what trouver_ligne_entete uses to pick
 * the header row; correspondance_automatique then maps one sheet whose header row is given, while
 * plan_automatique picks the sheets and header rows itself. verifier_correspondance comes last and
 * turns a plan into the messages that block an import. Sheets are built in memory with the helpers
 * of essai_feuilles, so no workbook file is involved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "noyau/reprise/normalisation.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "tests/noyau/reprise/feuilles_essai.hpp"

namespace test_reconnaissance {

using namespace essai_feuilles;

// The template's headers of a table, in format order.
std::vector<ValeurCellule> entetes_modele(TableImport table) {
  // Skips the fields that are not in the template, so positions in the result are template
  // positions and not positions in the format.
  std::vector<ValeurCellule> l;
  for (const FormatColonne& c : format_de_table(table).colonnes) {
    if (c.dans_modele) l.push_back(t(std::string(c.libelle)));
  }
  return l;
}

// The column of each field.
std::map<ChampImport, std::size_t> colonnes(std::initializer_list<std::pair<ChampImport, std::size_t>> c) {
  // Goes through the iterator constructor because the list holds pairs with a non-const key,
  // whereas the map's own list constructor expects const keys.
  return std::map<ChampImport, std::size_t>(c.begin(), c.end());
}

TEST(Vocabulaire, TextesDistinctsEnOrdreDOctetsEtIndexFidele) {
  // The set does two jobs: it drops names shared by several columns or tables, and it sorts by
  // bytes, the order in which the vocabulary must number its entries.
  std::set<std::string> textes;
  for (const FormatTable& f : formats_import()) {
    for (const FormatColonne& c : f.colonnes) {
      textes.emplace(c.libelle);
      textes.insert(c.alias.begin(), c.alias.end());
    }
  }
  const VocabulaireEntetes v = vocabulaire_entetes();
  ASSERT_EQ(v.taille(), textes.size());
  std::size_t i = 0;
  // Walks both sequences in step, so one entry out of place shifts the comparison and fails.
  for (const std::string& texte : textes) EXPECT_EQ(v.mots(i++), mots_significatifs(texte)) << texte;

  // Only the names sharing a word are compared: the best score is still that of every name.
  std::vector<std::string> essais(textes.begin(), textes.end());
  // Adds texts that are not known names: extra words, a word with no match, an empty text and a
  // repeated word, for which the index could differ from a full comparison.
  for (const char* x : {"Date de naissance de l'enfant", "N° dossier", "Poids (kg) au départ", "Sexe H/F",
                        "Dozar 2024", "", "Test de marche 6 minutes (m)", "Nb séances", "séances séances"}) {
    essais.emplace_back(x);
  }
  for (const std::string& essai : essais) {
    const std::vector<std::string> mots = mots_significatifs(essai);
    // Reference result by brute force over the entire vocabulary. It starts at 0, which is also
    // the answer for a text without words, such as the empty one.
    uint32_t attendu = 0;
    for (std::size_t k = 0; k < v.taille(); ++k) attendu = std::max(attendu, ressemblance(mots, v.mots(k)));
    EXPECT_EQ(v.meilleur(mots), attendu) << essai;
  }
}

TEST(LigneEntete, MeilleureDesVingtPremieresLignes) {
  const auto modele = entetes_modele(TableImport::Beneficiaires);
  // Builds n rows of one plain text each. None stands out from the others, so they tie.
  const auto notes = [](std::size_t n) {
    Lignes l;
    for (std::size_t i = 0; i < n; ++i) l.push_back({t("Remarque " + std::to_string(i + 1))});
    return l;
  };
  struct Cas {
    const char* nom;
    Lignes lignes;
    std::size_t attendue;
  };
  Lignes sous_titre = {{t("Dozar 2024")}, {}, modele, {t("B-0001")}};
  // Nineteen notes put the headers at index 19, the twentieth and last row examined; with 25 notes
  // they fall outside.
  Lignes apres_19 = notes(19);
  apres_19.push_back(modele);
  Lignes apres_25 = notes(25);
  apres_25.push_back(modele);
  // In the case of numbers typed as text, the first row earns nothing despite its five cells, so a
  // lone "x" below beats it. In the last case three plain texts weigh 3 against 4 for one
  // recognised header. When all rows are at zero, or there are none, the answer is 0.
  const Cas cas[] = {
      {"un titre puis les en-têtes", sous_titre, 2},
      {"en-têtes à la vingtième ligne", apres_19, 19},
      // Only the first 20 rows are examined: the first of the notes wins.
      {"en-têtes à la vingt-sixième ligne", apres_25, 0},
      {"égalité : la ligne du haut", {{t("Identifiant"), t("Sexe")}, {t("Identifiant"), t("Sexe")}}, 0},
      // Dates and numbers typed as text are not text cells, nor numeric cells.
      {"chiffres en texte", {{t("12/03/2024"), t(" 3,5 "), t("2024-01"), n(3), d(2024, 1, 2)}, {t("x")}}, 1},
      {"tout à zéro", {{t("12/03/2024")}, {n(1)}, {}}, 0},
      {"aucune ligne", {}, 0},
      // A recognised cell counts four times a plain text.
      {"trois textes contre un en-tête reconnu", {{t("a"), t("b"), t("c")}, {t("Sexe")}}, 1},
  };
  const VocabulaireEntetes v = vocabulaire_entetes();
  for (const Cas& c : cas) EXPECT_EQ(trouver_ligne_entete(c.lignes, v), c.attendue) << c.nom;
}

TEST(LibelleReconnaissance, TexteOuLettresDeLaColonne) {
  FeuilleClasseur f = feuille("Feuil1", {{t("Identifiant"), vide, t(" Date \n du   bilan ")}, {n(1), n(2), n(3), n(4)}});
  f.premiere_colonne = 1;  // the range starts in column B
  EXPECT_EQ(libelle_reconnaissance(f, 0, 0), "Identifiant");
  // An empty header falls back on the column letters, counted from the sheet's edge: first column
  // 1 plus position 1 is index 2, hence C. Likewise position 3 gives E.
  EXPECT_EQ(libelle_reconnaissance(f, 0, 1), "Colonne C");
  // The line break and the runs of blanks inside the header become single blanks, and the ends are
  // trimmed.
  EXPECT_EQ(libelle_reconnaissance(f, 0, 2), "Date du bilan");
  EXPECT_EQ(libelle_reconnaissance(f, 0, 3), "Colonne E");  // beyond the header row's end
  EXPECT_EQ(libelle_reconnaissance(f, 5, 0), "Colonne B");  // beyond the last row
}

TEST(CorrespondanceAutomatique, EntetesReconnus) {
  struct Cas {
    const char* nom;
    TableImport table;
    std::vector<ValeurCellule> entetes;
    std::map<ChampImport, std::size_t> attendu;
  };
  const Cas cas[] = {
      {"N° dossier et date d'accueil",
       TableImport::Beneficiaires,
       entetes({"N° dossier", "Date d'entrée"}),
       colonnes({{ChampImport::Identifiant, 0}, {ChampImport::Accueil, 1}})},
      // 82 against "Date de naissance".
      {"date de naissance de l'enfant",
       TableImport::Beneficiaires,
       entetes({"Date de naissance de l'enfant"}),
       colonnes({{ChampImport::Naissance, 0}})},
      // Equal scores: the left column.
      {"deux colonnes Sexe", TableImport::Beneficiaires, entetes({"Sexe", "Sexe"}), colonnes({{ChampImport::Sexe, 0}})},
      {"Date dans les bilans",
       TableImport::Bilans,
       entetes({"Date", "N°", "Poids", "TM6"}),
       colonnes({{ChampImport::IdBeneficiaire, 1},
                 {ChampImport::DateBilan, 0},
                 {ChampImport::de_mesure(Mesure::Poids), 2},
                 {ChampImport::de_mesure(Mesure::Marche6), 3}})},
      // "Date de fin" fits "Date de début" too (82), but "Date" fits it better (100).
      {"Date dans les séances", TableImport::Seances, entetes({"Date de fin", "Date"}),
       colonnes({{ChampImport::Debut, 1}, {ChampImport::Fin, 0}})},
      // A number in the header row is read as its text: 3 would fit "Pratique à 3 mois".
      {"rien de reconnu", TableImport::Beneficiaires, {t("Remarques"), vide, n(7)}, {}},
  };
  for (const Cas& c : cas) {
    // The sheet has a header row and no data, so the mapping must come from the headers alone.
    const FeuilleClasseur f = feuille("Feuil1", {c.entetes});
    // 4 and 0 are the sheet index and the header row. Both must come back unchanged in the result,
    // even though 4 matches no list of sheets here.
    const Correspondance r = correspondance_automatique(format_de_table(c.table).colonnes, f, 4, 0);
    EXPECT_EQ(r.feuille, 4u) << c.nom;
    EXPECT_EQ(r.ligne_entete, 0u) << c.nom;
    // Compares whole maps, so a field mapped by mistake fails as much as a missing one.
    EXPECT_EQ(r.colonnes, c.attendu) << c.nom;
  }
  // A sheet without cells maps nothing.
  EXPECT_TRUE(correspondance_automatique(format_de_table(TableImport::Bilans).colonnes, feuille("Vide", {}), 0, 0)
                  .colonnes.empty());
}

TEST(PlanAutomatique, ModeleCompletSousUnTitre) {
  std::vector<FeuilleClasseur> feuilles;
  for (const TableImport table : toutes_variantes<TableImport>()) {
    const std::string nom(format_de_table(table).nom);
    // The title above the headers moves them to index 1, which the plan has to find by itself.
    feuilles.push_back(feuille(nom, {{t("Suivi 2024")}, entetes_modele(table), {t("B-0001")}}));
  }
  // The sheets in another order than the tables.
  std::swap(feuilles[0], feuilles[3]);
  const PlanReprise plan = plan_automatique(feuilles);
  ASSERT_EQ(plan.size(), 4u);
  // Indexed by table value. After the swap the first table is on sheet 3 and the last on sheet 0,
  // while the two in the middle keep their place.
  const std::size_t feuille_attendue[] = {3, 1, 2, 0};
  for (const TableImport table : toutes_variantes<TableImport>()) {
    const Correspondance& c = plan.at(table);
    EXPECT_EQ(c.feuille, feuille_attendue[static_cast<std::size_t>(table)]) << nom_variante(table);
    EXPECT_EQ(c.ligne_entete, 1u);
    // Every template column, each on its own position.
    std::size_t j = 0;
    for (const FormatColonne& col : format_de_table(table).colonnes) {
      if (!col.dans_modele) continue;
      EXPECT_EQ(c.colonnes.at(col.champ), j++) << col.libelle;
    }
    // The loop proves that the expected fields are present; equal sizes prove that there are no
    // others.
    EXPECT_EQ(c.colonnes.size(), j);
  }
  EXPECT_TRUE(verifier_correspondance(plan).empty());
}

TEST(PlanAutomatique, ChoixDesFeuilles) {
  const auto personnes = entetes({"Identifiant", "Date d'accueil", "Sexe"});
  // The parameter t hides the cell helper of the same name inside this lambda. at() throws if a
  // table is missing from the plan, so a table without a sheet still needs an entry.
  const auto feuille_de = [](TableImport t, const PlanReprise& p) { return p.at(t).feuille; };
  struct Cas {
    const char* nom;
    std::vector<FeuilleClasseur> feuilles;
    std::optional<std::size_t> beneficiaires;
    std::optional<std::size_t> bilans;
  };
  // Holds headers of two tables at once, to show which of them gets the sheet when there is just
  // one.
  const std::vector<ValeurCellule> tout_en_un =
      entetes({"Identifiant", "Date d'accueil", "Type de bilan", "Date du bilan", "Poids"});
  // An empty optional means that the table gets no sheet. Hidden sheets are passed over, even with
  // the best name and complete headers, and even when no visible sheet is left.
  const Cas cas[] = {
      // The name's similarity adds 10 to "Patients" (an alias).
      {"Feuil1 et Patients", {feuille("Feuil1", {personnes}), feuille("Patients", {personnes})}, 1, std::nullopt},
      // Two aliases tie: the first sheet.
      {"Patients et Liste", {feuille("Patients", {personnes}), feuille("Liste", {personnes})}, 0, std::nullopt},
      {"la meilleure feuille est masquée",
       {feuille("Bénéficiaires", {entetes_modele(TableImport::Beneficiaires)}, false), feuille("Feuil1", {personnes})},
       1,
       std::nullopt},
      {"seule une feuille masquée", {feuille("Bénéficiaires", {personnes}, false)}, std::nullopt, std::nullopt},
      // A sheet serves one table: the assessments find no other sheet.
      {"personnes et bilans sur une feuille", {feuille("Suivi", {tout_en_un})}, 0, std::nullopt},
      {"une feuille par table",
       {feuille("Feuil1", {personnes}), feuille("Feuil2", {entetes({"Identifiant", "Type", "Date"})})},
       0,
       1},
      // Without identifier, three fields are enough; two are not.
      {"trois champs sans identifiant", {feuille("Feuil1", {entetes({"Nom", "Prénom", "Sexe"})})}, 0, std::nullopt},
      {"deux champs sans identifiant", {feuille("Feuil1", {entetes({"Nom", "Prénom"})})}, std::nullopt, std::nullopt},
  };
  for (const Cas& c : cas) {
    const PlanReprise plan = plan_automatique(c.feuilles);
    EXPECT_EQ(plan.size(), 4u) << c.nom;
    EXPECT_EQ(feuille_de(TableImport::Beneficiaires, plan), c.beneficiaires) << c.nom;
    EXPECT_EQ(feuille_de(TableImport::Bilans, plan), c.bilans) << c.nom;
    // A table without sheet has an empty mapping.
    for (const auto& [table, corr] : plan) {
      if (!corr.feuille) {
        EXPECT_EQ(corr, Correspondance{}) << c.nom;
      }
    }
  }
}

TEST(VerifierCorrespondance, MessagesBloquantsDansLOrdre) {
  // Bilans has a sheet but no mapped column in these plans, and still no message is expected for
  // it: just the mapping of the beneficiaries blocks.
  const auto plan = [](std::optional<std::size_t> feuille, std::map<ChampImport, std::size_t> colonnes) {
    PlanReprise p;
    p[TableImport::Bilans] = Correspondance{0, 0, {}};
    p[TableImport::Beneficiaires] = Correspondance{feuille, 0, std::move(colonnes)};
    return p;
  };
  const std::string sans_feuille(MESSAGE_SANS_BENEFICIAIRES), sans_id(MESSAGE_SANS_IDENTIFIANT),
      sans_accueil(MESSAGE_SANS_ACCUEIL);
  // A plan without any entry gives the same message as a table without a sheet.
  EXPECT_EQ(verifier_correspondance({}), std::vector<std::string>{sans_feuille});
  // Without a sheet the columns are not looked at: the missing admission date adds no second
  // message.
  EXPECT_EQ(verifier_correspondance(plan(std::nullopt, colonnes({{ChampImport::Identifiant, 0}}))),
            std::vector<std::string>{sans_feuille});
  // Both messages come together, identifier first, so the user sees all that is missing at once.
  EXPECT_EQ(verifier_correspondance(plan(0, {})), (std::vector<std::string>{sans_id, sans_accueil}));
  EXPECT_EQ(verifier_correspondance(plan(0, colonnes({{ChampImport::Identifiant, 0}}))),
            std::vector<std::string>{sans_accueil});
  EXPECT_EQ(verifier_correspondance(plan(0, colonnes({{ChampImport::Accueil, 0}}))), std::vector<std::string>{sans_id});
  // The order of the columns on the sheet is free: here the identifier is to the right of the
  // admission date.
  EXPECT_TRUE(verifier_correspondance(plan(0, colonnes({{ChampImport::Identifiant, 1}, {ChampImport::Accueil, 0}})))
                  .empty());
}

}  // namespace test_reconnaissance
