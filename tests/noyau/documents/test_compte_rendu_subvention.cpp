/*
 * Checks the report that accounts for a subsidy, first as a list of blocks and finally as a
 * rendered page. The fixture rebuilds the same case file before each test, with two subsidies that
 * differ enough to reveal a mix-up; a test alters it through `subvention()` and builds the report
 * again. `section` flattens part of a report into short lines and `tableau` picks a table by its
 * rank, so many expectations rest on positions: adding a row or a block shifts the indexes used
 * further down. The last test needs an outside HTML parser and is skipped when there is none.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "noyau/documents/compte_rendu_subvention.hpp"
#include "noyau/documents/html.hpp"
#include "tests/noyau/documents/analyse_html.hpp"
#include "tests/noyau/documents/fixtures_courriers.hpp"

namespace test_compte_rendu_subvention {

namespace fs = std::filesystem;
using courriers_essai::douze_points;
using courriers_essai::jour;
using Lignes = std::vector<std::vector<std::string>>;

// Fixed in March 2026 so that 2025 is a finished year, 2026 one under way and 2027 one to come.
const Date AUJOURDHUI = jour(2026, 3, 12);
// Combines a tag, double quotes, an ampersand, an apostrophe and an accent, the characters that
// rendering and file naming have to treat specially.
const std::string PIEGE = "<script>alert(\"x&y\")</script> l'été";

// The subsidy 7 of a regional grant for 2025, its texts prepared but for "difficultes".
class CompteRenduSubvention : public ::testing::Test {
 protected:
  Dossier dossier;

  void SetUp() override {
    // The blanks around these names are deliberate: the expected texts have none, so the builder
    // has to trim.
    dossier.structure.nom = " Maison Sport-Santé du Lac ";
    dossier.structure.commune = " Annecy ";
    dossier.parametres.lieu_signature = "";
    Financeurs& f = dossier.financeurs;
    f.porteur = "Association Bouger ";
    f.representant = " Anne Roux";
    Subvention s;
    s.id = 7;
    s.financeur = Financeur::Region;
    s.precision = "  ";
    s.objet = "Marche nordique ";
    s.exercice = 2025;
    s.montant_accorde = 1500;
    s.montant_verse = 1000;
    s.date_convention = jour(2025, 2, 3);
    Subvention autre = s;
    autre.id = 8;
    autre.precision = "Ville d'Annecy";
    // The subsidy under test comes second, so a builder that took the first one whatever the id
    // would show "Ville d'Annecy" in place of "Région".
    f.subventions = {autre, s};
    // Prepared texts are found under "subvention-" followed by the id. Those of subsidy 8 are
    // there to show that they do not leak into the report of subsidy 7.
    f.preparation["subvention-7"] = {{"actions", "Deux séances par semaine."},
                                     {"resultats", "Objectifs atteints."},
                                     {"perspectives", "Continuer."},
                                     {"ecarts", "Aucun."}};
    f.preparation["subvention-8"] = {{"actions", "Autre texte"}};
  }

  // Gives subsidy 7 by its position, not its id, so it relies on the order set in `SetUp`. Call it
  // afresh after adding to the list, since growing a vector can move its elements.
  Subvention& subvention() { return dossier.financeurs.subventions[1]; }

  DocumentRapport construire(uint32_t id = 7, Date aujourdhui = AUJOURDHUI) const {
    const std::optional<DocumentRapport> d = construire_compte_rendu_subvention(dossier, id, aujourdhui);
    EXPECT_TRUE(d.has_value());
    return d.value_or(DocumentRapport{});
  }
};

// The blocks between the title `debut` (included) and the title `fin` (excluded), described
// in one line each: enough to compare a section whole.
std::vector<std::string> section(const DocumentRapport& d, std::string_view debut, std::string_view fin) {
  std::vector<std::string> r;
  bool dedans = false;
  for (const Bloc& b : d.blocs) {
    if (const auto* t = std::get_if<BlocTitre>(&b)) {
      // The start is looked at before the end, and the loop stops before the end title is written.
      // An end title met before the start gives an empty result, and an empty `fin`, which matches
      // none of the report's titles, runs to the last block.
      if (t->texte == debut) dedans = true;
      if (t->texte == fin) break;
    }
    if (!dedans) continue;
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, BlocTitre>) {
            r.push_back("titre " + std::to_string(x.niveau) + " : " + x.texte);
          } else if constexpr (std::is_same_v<T, BlocParagraphe>) {
            r.push_back(std::string(x.discret ? "note : " : "paragraphe : ") + x.texte);
          } else if constexpr (std::is_same_v<T, BlocSaisie>) {
            r.push_back("zone : " + x.texte);
          } else if constexpr (std::is_same_v<T, BlocTableau>) {
            r.push_back("tableau de " + std::to_string(x.lignes.size()) + " lignes");
          } else if constexpr (std::is_same_v<T, BlocChiffres>) {
            r.push_back("chiffres : " + std::to_string(x.chiffres.size()));
          } else {
            // Other kinds of block still leave a line, so an unexpected one changes the size and
            // the comparison fails.
            r.push_back("autre");
          }
        },
        b);
  }
  return r;
}

const BlocTableau* tableau(const DocumentRapport& d, std::size_t rang) {
  for (const Bloc& b : d.blocs) {
    // `rang` goes down only on a table, because the test on `t` comes first; rank 1 thus skips one
    // table and returns the next, whatever lies between them. The pointer leads into `d`.
    if (const auto* t = std::get_if<BlocTableau>(&b); t && rang-- == 0) return t;
  }
  return nullptr;
}

TEST_F(CompteRenduSubvention, CouvertureFicheEtSections) {
  const DocumentRapport d = construire();
  EXPECT_EQ(d.titre, "Compte rendu de subvention");
  EXPECT_EQ(d.surtitre, "Région \u00B7 exercice 2025 \u00B7 Maison Sport-Santé du Lac");
  EXPECT_EQ(d.pied, "Maison Sport-Santé du Lac \u00B7 Compte rendu de subvention \u00B7 Région 2025");
  EXPECT_EQ(d.fichier, "compte-rendu-subvention-region-2025");
  EXPECT_TRUE(d.compact);
  EXPECT_EQ(d.mention,
            "Compte rendu financier et d'exécution. Chiffres d'activité agrégés, sans information nominative. Si le "
            "financeur impose un modèle (Cerfa n° 15059 ou formulaire en ligne), reportez-y ces éléments.");

  const BlocTableau* fiche = tableau(d, 0);
  ASSERT_NE(fiche, nullptr);
  EXPECT_TRUE(fiche->fiche);
  // What is left to receive is 1500 − 1000 = 500. With no due date recorded, the report is due on
  // 30 June of the year after the subsidy's, hence 30/06/2026 for 2025.
  EXPECT_EQ(fiche->lignes, (Lignes{{"Porteur", "Association Bouger"},
                                   {"Maison Sport-Santé", "Maison Sport-Santé du Lac (Annecy)"},
                                   {"Financeur", "Région"},
                                   {"Objet", "Marche nordique"},
                                   {"Exercice", "2025"},
                                   {"Convention du", "03/02/2025"},
                                   {"Montant accordé", "1\u202F500\u00A0€"},
                                   {"Montant versé", "1\u202F000\u00A0€"},
                                   {"Reste à percevoir", "500\u00A0€"},
                                   {"Compte rendu dû le", "30/06/2026"}}));

  // The execution zones from the prepared texts of this subsidy, a missing one blank; the
  // financial table, then its explanations and the signature.
  EXPECT_EQ(section(d, "Compte rendu d'exécution", ""),
            (std::vector<std::string>{
                "titre 1 : Compte rendu d'exécution", "titre 2 : Actions réalisées", "zone : Deux séances par semaine.",
                "titre 2 : Résultats au regard des objectifs", "zone : Objectifs atteints.",
                "titre 2 : Difficultés rencontrées et ajustements", "zone : ",
                "titre 2 : Perspectives", "zone : Continuer.",
                "titre 1 : Compte rendu financier", "tableau de 6 lignes",
                "titre 2 : Écarts et explications", "zone : Aucun.",
                "titre 2 : Signature", "paragraphe : Fait à Annecy, le 12 mars 2026.",
                "paragraphe : Anne Roux, représentant légal de Association Bouger.", "note : Signature :"}));
  // Rank 1 is the financial table, after the summary at rank 0. It is a form to fill in, with
  // blank rows and a "Total" row without amounts.
  const BlocTableau* finances = tableau(d, 1);
  ASSERT_NE(finances, nullptr);
  EXPECT_FALSE(finances->fiche);
  EXPECT_EQ(finances->entetes, (std::vector<std::string>{"Poste de dépense ou de recette", "Prévu", "Réalisé"}));
  EXPECT_EQ(finances->numeriques, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(finances->lignes.back(), (std::vector<std::string>{"Total", "", ""}));
  EXPECT_EQ(finances->lignes[0], (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(finances->note,
            "À reporter dans le tableau des charges et des produits du Cerfa n° 15059 si le financeur l'exige.");

  // The first subsidy of an id, and none for an unknown id.
  dossier.financeurs.subventions.push_back(subvention());
  dossier.financeurs.subventions.back().objet = "Copie";
  // The copy shares id 7 but sits last, so the original's subject must still be the one shown.
  EXPECT_EQ(tableau(construire(), 0)->lignes[3][1], "Marche nordique");
  EXPECT_FALSE(construire_compte_rendu_subvention(dossier, 99, AUJOURDHUI));
}

TEST_F(CompteRenduSubvention, MontantsEtEcheance) {
  struct Cas {
    double accorde;
    double verse;
    const char* accorde_texte;
    const char* reste;
  };
  // Amounts are rounded to the cent and drop trailing zeros, so 1234.567 gives "1 234,57" and
  // 1000.5 gives "1 000,5". An overpayment is held at zero: 1500 − 2000 shows 0 €, not −500 €.
  const Cas cas[] = {
      {1234.567, 0, "1\u202F234,57\u00A0€", "1\u202F234,57\u00A0€"},
      {1500, 2000, "1\u202F500\u00A0€", "0\u00A0€"},  // paid beyond the grant: nothing left
      {1000.5, 1000.5, "1\u202F000,5\u00A0€", "0\u00A0€"},
      {0, 0, "0\u00A0€", "0\u00A0€"},
  };
  for (const Cas& c : cas) {
    subvention().montant_accorde = c.accorde;
    subvention().montant_verse = c.verse;
    const Lignes lignes = tableau(construire(), 0)->lignes;
    // Rows are taken by position: 6 is the amount granted, 8 what is left to receive and 9 the due
    // date.
    EXPECT_EQ(lignes[6][1], c.accorde_texte) << c.accorde;
    EXPECT_EQ(lignes[8][1], c.reste) << c.accorde << " / " << c.verse;
  }
  // The due date recorded wins; the default one outside the calendar is unknown.
  subvention().compte_rendu_du = jour(2026, 4, 15);
  EXPECT_EQ(tableau(construire(), 0)->lignes[9][1], "15/04/2026");
  subvention().compte_rendu_du.reset();
  // The default due date lies in the following year, which the calendar no longer has after its
  // last one, so a dash is shown.
  subvention().exercice = Date::ANNEE_MAX;
  EXPECT_EQ(tableau(construire(), 0)->lignes[9][1], "\u2014");
}

TEST_F(CompteRenduSubvention, ActiviteSelonLExercice) {
  // One person welcomed in 2025: the figures of 2025 count her.
  dossier.personnes.push_back(courriers_essai::personne(1, "B-0001", "Léa", "Roux", std::nullopt, jour(2025, 4, 2)));
  const std::string note = "note : Chiffres agrégés calculés par Dozar Kavel à partir du suivi de la structure";
  struct Cas {
    int32_t exercice;
    std::vector<std::string> attendu;  // a text ending with "…" is the start of the block's
  };
  // A year to come gets a sentence and no figures, the current one gets figures dated to the day
  // of the report, and a finished one gets them without that date. The person welcomed in April
  // 2025 makes the count 1 for 2025 and 0 for 2026.
  const Cas cas[] = {
      {2027, {"titre 1 : Activité 2027", "paragraphe : L'exercice 2027 n'a pas encore commencé."}},
      {2026,
       {"titre 1 : Activité 2026", "chiffres : 6", "paragraphe : En 2026, Maison Sport-Santé du Lac a accueilli 0…",
        note + ", au 12/03/2026, sans information nominative."}},
      {2025,
       {"titre 1 : Activité 2025", "chiffres : 6", "paragraphe : En 2025, Maison Sport-Santé du Lac a accueilli 1…",
        note + ", sans information nominative."}},
      // Any year may be stored: one outside the calendar gets no figures and says so.
      {std::numeric_limits<int32_t>::min(),
       {"titre 1 : Activité -2147483648",
        "paragraphe : Aucun chiffre d'activité : l'exercice -2147483648 est hors du calendrier."}},
  };
  for (const Cas& c : cas) {
    subvention().exercice = c.exercice;
    const DocumentRapport d = construire();
    const std::vector<std::string> activite =
        section(d, "Activité " + std::to_string(c.exercice), "Compte rendu d'exécution");
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(activite.size(), c.attendu.size()) << c.exercice;
    for (std::size_t i = 0; i < activite.size(); ++i) {
      const std::string& a = c.attendu[i];
      if (a.ends_with("\u2026")) {
        // The closing "…" is three bytes long; taking it off leaves the beginning that both texts
        // must share.
        EXPECT_EQ(activite[i].substr(0, a.size() - 3), a.substr(0, a.size() - 3)) << c.exercice;
      } else {
        EXPECT_EQ(activite[i], a) << c.exercice;
      }
    }
    // The rest of the report is there whatever the year.
    EXPECT_EQ(section(d, "Compte rendu d'exécution", "").size(), 17u) << c.exercice;
  }
  // The fixture still holds the last case's year here, the smallest 32-bit value: the due date
  // becomes a dash, while the cover prints the year as stored.
  EXPECT_EQ(tableau(construire(), 0)->lignes[9][1], "\u2014");
  EXPECT_EQ(construire().surtitre, "Région \u00B7 exercice -2147483648 \u00B7 Maison Sport-Santé du Lac");
}

TEST_F(CompteRenduSubvention, TextesVidesRemplaces) {
  dossier.structure = Structure{};
  dossier.parametres.lieu_signature = "   ";
  dossier.financeurs.porteur = " ";
  dossier.financeurs.representant.clear();
  dossier.financeurs.preparation.clear();
  subvention().objet = "";
  subvention().date_convention.reset();
  const DocumentRapport d = construire();
  const Lignes fiche = tableau(d, 0)->lignes;
  // The bearer, the structure, the subject and the date of the agreement, in that order, are the
  // rows left without a value.
  for (std::size_t i : {0u, 1u, 3u, 5u}) EXPECT_EQ(fiche[i][1], "\u2014") << fiche[i][0];
  EXPECT_EQ(d.surtitre, "Région \u00B7 exercice 2025 \u00B7 \u2014");
  // In sentences, the structure without a name is "la Maison Sport-Santé".
  EXPECT_EQ(section(d, "Activité 2025", "")[2].rfind("paragraphe : En 2025, la Maison Sport-Santé a accueilli ", 0), 0u);
  const std::vector<std::string> fin = section(d, "Compte rendu d'exécution", "");
  // These are the four execution zones and the explanations of the financial part: the titles stay
  // and the zones are empty, ready to be filled in.
  for (std::size_t i : {2u, 4u, 6u, 8u, 12u}) EXPECT_EQ(fin[i], "zone : ") << i;
  // The missing place gets eight dots where the missing names get twelve; cutting at 8 × 3 bytes
  // keeps the characters whole.
  const std::string huit = douze_points().substr(0, 8 * 3);
  EXPECT_EQ(fin[14], "paragraphe : Fait à " + huit + ", le 12 mars 2026.");
  EXPECT_EQ(fin[15], "paragraphe : " + douze_points() + ", représentant légal de " + douze_points() + ".");

  // The place of signature first, else the commune.
  dossier.structure.commune = "Annecy";
  dossier.parametres.lieu_signature = " Seynod ";
  EXPECT_EQ(section(construire(), "Signature", "")[1], "paragraphe : Fait à Seynod, le 12 mars 2026.");
}

TEST_F(CompteRenduSubvention, PageHtml5SansErreurEtTextesInertes) {
  dossier.structure.nom = PIEGE;
  dossier.structure.commune = PIEGE;
  dossier.financeurs.porteur = PIEGE;
  subvention().precision = PIEGE;
  subvention().objet = PIEGE;
  dossier.financeurs.preparation["subvention-7"]["actions"] = PIEGE + "\n" + PIEGE;
  const DocumentRapport d = construire();
  // The file name is built from the subsidy's detail, which replaces "region" when it is filled
  // in. It keeps letters and digits, takes accents off and turns the rest into single hyphens.
  EXPECT_EQ(d.fichier, "compte-rendu-subvention-script-alert-x-y-script-l-ete-2025");
  const std::string page = rendre_page_rapport(d);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // The process id keeps two runs at the same time from writing to the same file.
  const fs::path chemin = fs::temp_directory_path() / ("dk-subvention-" + std::to_string(::getpid()) + ".html");
  // The stream is a temporary, closed at the end of this statement, so the page is complete on
  // disk before the parser opens it.
  std::ofstream(chemin, std::ios::binary) << page;
  const auto r = analyse_html::analyser(chemin.string());
  // Removed before the result is looked at, so that a skipped or failed test leaves no file
  // behind.
  fs::remove(chemin);
  if (!r) GTEST_SKIP() << "python3 ou html5lib absent";
  ASSERT_FALSE(r->contains("erreur")) << r->dump();
  EXPECT_EQ((*r)["fichier"], d.fichier);
  const auto balises = (*r)["balises"].get<std::vector<std::string>>();
  EXPECT_EQ(std::count(balises.begin(), balises.end(), "script"), 0);
  // Every trap came through as text: cover (2), footer (2), cells (5), the zone's two lines,
  // the place and the bearer of the signature lines.
  const std::string corps = (*r)["corps"].get<std::string>();
  std::size_t n = 0;
  for (std::size_t p = corps.find(PIEGE); p != std::string::npos; p = corps.find(PIEGE, p + 1)) ++n;
  // 2 + 2 + 5 + 2 + 2 = 13. The five cells come from four rows, since the structure's row holds
  // both its name and its commune. The count is a minimum, so the text may also appear elsewhere.
  EXPECT_GE(n, 13u) << corps;
}

}  // namespace test_compte_rendu_subvention
