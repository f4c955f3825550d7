// The preferences' stored text and the per-user storage file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/coquille/boucle.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/coquille/prefs.hpp"

namespace test_shell_prefs {

Prefs prefs(std::optional<std::string> fichier, std::optional<std::string> sauvegardes) {
  Prefs p;
  p.dernier_fichier = std::move(fichier);
  p.dossier_sauvegardes = std::move(sauvegardes);
  return p;
}

TEST(TextePrefs, EcritUneLigneSansBlancsAvecLesEchappements) {
  EXPECT_EQ(ecrire_prefs(Prefs{}), "(dernier_fichier:None,dossier_sauvegardes:None)");
  EXPECT_EQ(ecrire_prefs(prefs("C:\\Dozar\\Centre 2024.kvld", std::nullopt)),
            "(dernier_fichier:Some(\"C:\\\\Dozar\\\\Centre 2024.kvld\"),dossier_sauvegardes:None)");
  EXPECT_EQ(ecrire_prefs(prefs(std::nullopt, "/a \"b\"\n\tc\x01\x7f")),
            "(dernier_fichier:None,dossier_sauvegardes:Some(\"/a \\\"b\\\"\\n\\tc\\u{1}\\u{7f}\"))");
}

// Writes then reads paths chosen to upset the escaping: quotes, backslashes, line ends, a null
// character, invisible separators. The empty path matters too: it must come back as Some(""), not
// as an absent value.
TEST(TextePrefs, ChaqueCheminSurvitALEcritureEtALaRelecture) {
  const std::string chemins[] = {
      "/home/ana/Suivi 2024.kvld", "C:\\Users\\Zoé\\Dossier \"test\".kvld", "tab\there\r\nand\\n",
      "\u00A0espace insécable\u202Ffine — «guillemets» ’", "",
      std::string("nul\0au milieu", 14), "\u2028séparateur\uFEFF", "d'Annecy",
  };
  for (const std::string& chemin : chemins) {
    // The suffix gives the second field a different value, so two fields swapped on reading would
    // be noticed.
    const Prefs p = prefs(chemin, chemin + "/Sauvegardes");
    const auto relu = lire_prefs(ecrire_prefs(p));
    ASSERT_TRUE(relu.has_value()) << chemin;
    EXPECT_EQ(*relu, p) << chemin;
  }
}

// When lisible is false, lire_prefs must return nothing at all and the two expected paths are not
// looked at. When it is true, an empty optional means the field is absent or None.
struct CasLecture {
  const char* texte;
  bool lisible;
  std::optional<std::string> fichier;
  std::optional<std::string> sauvegardes;
};

// Spaces, comments, nested comments, a trailing comma, the order of fields and the leading name
// Prefs are all left free, and a missing field counts as None. A repeated field, a wrong type, a
// path without Some, an unknown escape or text after the end makes the whole reading fail.
// Skipping an unknown field still means parsing it: in "x)" the parenthesis belongs to a string
// and must not close the tuple.
TEST(TextePrefs, LectureSouplePourLaFormeStricteSurLeFond) {
  const CasLecture cas[] = {
      {"(dernier_fichier:None,dossier_sauvegardes:None)", true, {}, {}},
      {"Prefs ( dernier_fichier : Some ( \"/a\" ) , )", true, "/a", {}},
      {"  \n(dossier_sauvegardes:Some(\"/s\"),dernier_fichier:Some(\"/a\"))  \n", true, "/a", "/s"},
      {"// début\n(/* un /* imbriqué */ commentaire */dossier_sauvegardes:Some(\"/s\")) // fin", true, {}, "/s"},
      {"()", true, {}, {}},
      // Fields of a later version are skipped whatever their value.
      {"(autre:[1,(2,\"x)\"),{\"k\":r#\"v\"#}],dernier_fichier:Some(\"/a\"),n:-1.5e3,o:Some(Truc(a:'c')))", true, "/a",
       {}},
      {"(dernier_fichier:Some(r\"C:\\raw\"))", true, "C:\\raw", {}},
      {"(dernier_fichier:Some(\"\\u{e9}\\t\\\\\\\"\\x41\"))", true, "\u00e9\t\\\"A", {}},
      // Unreadable: everything falls back to the defaults.
      {"", false, {}, {}},
      {"(dernier_fichier:Some(\"/a", false, {}, {}},
      {"(dernier_fichier:None,dernier_fichier:None)", false, {}, {}},
      {"(dernier_fichier:Some(42))", false, {}, {}},
      {"(dernier_fichier:\"/a\")", false, {}, {}},
      {"(dernier_fichier:true)", false, {}, {}},
      {"(dernier_fichier:None) x", false, {}, {}},
      {"(dernier_fichier:None)(dossier_sauvegardes:None)", false, {}, {}},
      {"Autre(dernier_fichier:None)", false, {}, {}},
      {"r#(dernier_fichier:None)", false, {}, {}},
      {"(x:r#(1),dernier_fichier:None)", false, {}, {}},
      {"(dernier_fichier:Some(\"\\u{d800}\"))", false, {}, {}},
      {"(dernier_fichier:Some(\"\\q\"))", false, {}, {}},
      {"(dernier_fichier None)", false, {}, {}},
      {"(/* jamais fermé", false, {}, {}},
      {"(x:[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
       "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])",
       false, {}, {}},
  };
  for (const CasLecture& c : cas) {
    const auto p = lire_prefs(c.texte);
    // "()" is readable and gives default preferences, whereas "" gives no value; this check keeps
    // the two apart before the fields are compared.
    ASSERT_EQ(p.has_value(), c.lisible) << c.texte;
    if (!p) continue;
    EXPECT_EQ(p->dernier_fichier, c.fichier) << c.texte;
    EXPECT_EQ(p->dossier_sauvegardes, c.sauvegardes) << c.texte;
  }
}

// Gives each test its own temporary directory, named after the random seed and the test, and
// removes it afterwards.
class StockagePrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = std::filesystem::temp_directory_path() /
               ("dk-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left; removing a directory that does not exist is
    // not an error.
    std::filesystem::remove_all(dossier_);
  }
  void TearDown() override { std::filesystem::remove_all(dossier_); }
  // SetUp does not create this subfolder. Tests that write the file by hand must create it first,
  // while the others rely on the storage to make it when saving.
  std::filesystem::path fichier() const { return dossier_ / "fr.velbrune.suivi-kavel" / "stockage.ron"; }
  std::filesystem::path dossier_;
};

// Covers the full cycle: no file yet, defaults, save, then a second Stockage on the same path that
// sees only what reached the disk. A null storage must give the defaults too.
TEST_F(StockagePrefs, UnPremierDemarrageDonneLesDefautsPuisLaSauvegardeLesRelit) {
  Stockage vide(fichier());
  EXPECT_EQ(lire_preferences(&vide), Prefs{});
  EXPECT_EQ(lire_preferences(nullptr), Prefs{});

  Appli appli;
  appli.prefs = prefs("/home/ana/Suivi \"2024\".kvld", "/media/cle/Sauvegardes");
  sauver_preferences(appli, vide);
  // sauver_preferences comes first and enregistrer second; the file is read back only after the
  // latter has succeeded.
  ASSERT_TRUE(vide.enregistrer().ok());
  // The provisional file next to the real one must be gone after a successful save.
  EXPECT_FALSE(std::filesystem::exists(fichier().string() + ".provisoire"));

  Stockage relu(fichier());
  EXPECT_EQ(lire_preferences(&relu), appli.prefs);
  EXPECT_EQ(relu.lire(CLE_PREFS), ecrire_prefs(appli.prefs));
}

TEST_F(StockagePrefs, UnFichierIlliblePuisUnTexteIllisibleDonnentLesDefauts) {
  std::filesystem::create_directories(fichier().parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // Stockage opens it. The preferences entry is complete, but the file is cut short after it; the
  // entry must not be salvaged from a broken file.
  std::ofstream(fichier()) << "{ \"suivi-kavel\": \"(dernier_fichier:Some(\\\"/a\\\"))\", coupé";
  Stockage abime(fichier());
  EXPECT_EQ(abime.lire(CLE_PREFS), std::nullopt);
  EXPECT_EQ(lire_preferences(&abime), Prefs{});

  std::ofstream(fichier()) << "{\n  \"autre\": 3,\n  \"suivi-kavel\": \"(dernier_fichier:Some(42))\",\n}\n";
  Stockage mauvais_genre(fichier());
  // This time the file itself reads well, despite a number under another key and a trailing comma.
  // The text is found, and it is lire_prefs that refuses Some(42); the defaults thus come from the
  // second stage, not the first.
  EXPECT_TRUE(mauvais_genre.lire(CLE_PREFS).has_value());
  EXPECT_EQ(lire_preferences(&mauvais_genre), Prefs{});
}

// Saving rewrites the file, so a key this program does not know has to be carried over from what
// was loaded.
TEST_F(StockagePrefs, LesAutresClesDuStockageSontGardees) {
  std::filesystem::create_directories(fichier().parent_path());
  std::ofstream(fichier()) << "{\"autre-cle\": \"valeur\"}";
  Stockage s(fichier());
  Appli appli;
  appli.prefs = prefs("/a.kvld", std::nullopt);
  sauver_preferences(appli, s);
  ASSERT_TRUE(s.enregistrer().ok());
  Stockage relu(fichier());
  EXPECT_EQ(relu.lire("autre-cle"), "valeur");
  EXPECT_EQ(lire_preferences(&relu), appli.prefs);
}

}  // namespace test_shell_prefs

namespace test_shell_prefs {

// Plays two runs for each path: one app saves it as the last file, then a new app is created from
// the reloaded storage. dernier_chemin is filled only if the file exists, while the stored
// preference stays as it was, so a file that comes back can be offered again.
TEST_F(StockagePrefs, LeDernierDossierNEstProposeQueSiSonFichierExisteEncore) {
  std::filesystem::create_directories(dossier_);
  const auto present = dossier_ / "Centre 2024.kvld";
  // One byte is enough: the offer depends on the file's presence, and its content is not a valid
  // dossier.
  std::ofstream(present) << "x";
  const auto deplace = dossier_ / chemin_depuis_texte("déplacé.kvld");
  std::vector<std::pair<bool, std::filesystem::path>> cas{{true, present}, {false, deplace}};
  // A link whose dossier was moved away is not offered either (where links can be made: Wine
  // makes none).
  const auto lien = dossier_ / "lien.kvld";
  std::error_code ec;
  // The target was never created, so the link dangles; an existence test that follows links
  // answers false for it. The error_code form reports a failure without throwing, and the case is
  // added only when the link could be made.
  std::filesystem::create_symlink(deplace, lien, ec);
  if (!ec) cas.push_back({false, lien});
  for (const auto& [existe, chemin] : cas) {
    Appli ancienne;
    ancienne.prefs.dernier_fichier = texte_chemin(chemin);
    Stockage s(fichier());
    sauver_preferences(ancienne, s);
    ASSERT_TRUE(s.enregistrer().ok());

    Stockage relu(fichier());
    ContexteCreation contexte;
    // The context holds a plain pointer, so relu has to stay alive while creer_appli uses it.
    contexte.stockage = &relu;
    const auto appli = creer_appli(contexte);
    EXPECT_EQ(appli->prefs, ancienne.prefs);  // the preference keeps its value either way
    EXPECT_EQ(appli->dernier_chemin.has_value(), existe);
    // Even when the file exists it is only proposed: nothing is opened, and the app starts on the
    // opening screen.
    EXPECT_FALSE(appli->dossier_ouvert);
    EXPECT_EQ(appli->ecran, Ecran::Ouverture);
  }
  // With no storage set in the context, the app must still start, with default preferences and no
  // file to offer.
  ContexteCreation sans_stockage;
  const auto premier = creer_appli(sans_stockage);
  EXPECT_EQ(premier->prefs, Prefs{});
  EXPECT_FALSE(premier->dernier_chemin.has_value());
}

}  // namespace test_shell_prefs
