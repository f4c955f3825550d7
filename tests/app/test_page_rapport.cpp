// The activity report page as a browser would read it, on a structure's ordinary dossier saved
// through the saver and on the large dossier of the benchmarks: an independent HTML5 parser in
// strict mode must take it without a single error. Skipped without the parser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/appli.hpp"
#include "app/operations/documents.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/navigateur.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/documents/html.hpp"
#include "noyau/rapport/rapport_activite.hpp"
#include "tests/app/dossier_exemple.hpp"
#include "tests/noyau/documents/analyse_html.hpp"

namespace test_page_rapport {

namespace fs = std::filesystem;

// The save dialogue and the browser are hooks outside the fixture, so a test replaces them with
// its own functions and TearDown puts empty ones back. Files go to a folder named after the
// process id, which keeps two runs at the same time apart.
class PageDuRapport : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = fs::temp_directory_path() / ("dk-page-rapport-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would bring its old pages into this
    // run, so it is emptied before it is created.
    fs::remove_all(dossier_);
    fs::create_directories(dossier_);
  }
  void TearDown() override {
    // The functions set by a test capture its local variables by reference. Those are gone by now,
    // so the hooks must not outlive the test.
    definir_dialogues({});
    definir_navigateur({});
    fs::remove_all(dossier_);
  }
  fs::path dossier_;
};

TEST_F(PageDuRapport, DossierExempleEnregistreSansErreurHtml5) {
  Appli appli;
  appli.aujourdhui = *Date::depuis_amj(2026, 6, 15);
  appli.dossier = dossier_exemple(appli.aujourdhui);
  // Texts that would run, end an element or leave an attribute if printed raw.
  appli.dossier.structure.nom = "Lac <script>alert(\"x&y\")</script> l'été";
  appli.dossier.structure.commune = "Annecy";
  appli.dossier.structure.redacteur = "Élodie <Dupont> & \"associés\"";
  appli.dossier.faits_marquants[2026] = "Ouverture d'un créneau <b>aquagym</b>\r\n\r\nFête du sport & de la santé";
  // One person declares both. Diabetes is expected below at 100 %, where a share of all the
  // pathologies declared would give 50 % at most.
  appli.dossier.personnes[1].pathologies = {Pathologie::Diabete, Pathologie::Cancer};
  appli.dossier_ouvert = true;
  const fs::path cible = dossier_ / "rapport.html";
  definir_dialogues([&](const DemandeDialogue&) { return ReponseDialogue{cible, std::nullopt}; });
  std::vector<std::string> ouverts;
  // Records each path instead of starting a browser and reports success. The comparison of the
  // whole vector below then proves one opening, on the path the dialogue answered.
  definir_navigateur([&](const std::string& c) -> Resultat<void> {
    ouverts.push_back(c);
    return {};
  });
  enregistrer_rapport_activite(appli, entete_rapport(appli.dossier, 2026, appli.aujourdhui), 2026);
  ASSERT_EQ(ouverts, (std::vector<std::string>{cible.string()}));

  const auto r = analyse_html::analyser(cible.string());
  // No result at all means the parser could not run. A page it refuses comes back as a result
  // holding "erreur", so a bad page fails the test and is not skipped.
  if (!r) GTEST_SKIP() << "python3 ou html5lib absent";
  ASSERT_FALSE(r->contains("erreur")) << r->dump();
  // The parser gives the text back with its entities decoded. Finding the name exactly as it was
  // typed shows that it was escaped once, neither left raw nor escaped twice.
  EXPECT_EQ((*r)["titre"], "Rapport d'activité 2026 · Lac <script>alert(\"x&y\")</script> l'été — Annecy");
  EXPECT_EQ((*r)["fichier"], "rapport-activite-2026");
  EXPECT_EQ((*r)["articles"], 1);
  EXPECT_EQ((*r)["aria"], (nlohmann::json{"Nouvelles personnes accueillies par mois en 2026", "Âge à l'accueil",
                                          "Pathologies déclarées"}));
  const auto balises = (*r)["balises"].get<std::vector<std::string>>();
  // Counts elements really built by the parser, not text. A raw name would add a script here, and
  // a raw highlight would bring the count of b to 2.
  EXPECT_EQ(std::count(balises.begin(), balises.end(), "script"), 0);
  EXPECT_EQ(std::count(balises.begin(), balises.end(), "b"), 1);  // the print bar's only
  const std::string article = (*r)["article"];
  EXPECT_NE(article.find("Diabète1 (100 %)"), std::string::npos);
  EXPECT_NE(article.find("par Élodie <Dupont> & \"associés\", à partir"), std::string::npos);
  EXPECT_NE(article.find("Ouverture d'un créneau <b>aquagym</b>"), std::string::npos);
  EXPECT_NE(article.find("En 2026, Lac <script>alert(\"x&y\")</script> l'été a accueilli"), std::string::npos);
  EXPECT_NE(article.find("8. Méthode et définitions"), std::string::npos);
}

TEST_F(PageDuRapport, GrandDossierSansErreurHtml5) {
  const Dossier grand = generer_dossier();
  const Date aujourdhui = *Date::depuis_amj(2026, 12, 13);
  // The year reported is 2025 while the day is in December 2026, so the report covers a year
  // already over, unlike the first test.
  const RapportCalcule r = preparer_rapport(grand, 2025, aujourdhui);
  const DocumentRapport doc = construire_rapport_activite(r.indicateurs, r, entete_rapport(grand, 2025, aujourdhui));
  const fs::path cible = dossier_ / "grand.html";
  ASSERT_TRUE(ecrire_fichier(cible, rendre_page_rapport(doc)));

  const auto a = analyse_html::analyser(cible.string());
  if (!a) GTEST_SKIP() << "python3 ou html5lib absent";
  // The parser's whole answer is printed on failure, since the page is too large to search by
  // hand.
  ASSERT_FALSE(a->contains("erreur")) << a->dump();
  EXPECT_EQ((*a)["articles"], 1);
  const std::string article = (*a)["article"];
  // Counts of thousands are grouped with the narrow no-break space.
  EXPECT_NE(article.find("\u202F"), std::string::npos);
  EXPECT_NE(article.find("Journée « Sport-Santé » en septembre."), std::string::npos);
}

}  // namespace test_page_rapport
