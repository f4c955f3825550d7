/*
 * Tests the saving of an empty Excel template, from the answer given to the save dialog to the
 * file on disk and the message shown. The first fixture calls enregistrer_modele_excel directly on
 * its own Appli, while the second clicks through the rendered screen and then feeds the saved
 * template back to the import. Dialogs and file failures are simulated through hooks set by
 * definir_dialogues and definir_pannes, which stay in force until replaced, so they must be set
 * before the save and cleared afterwards. Success and a dialog that cannot be shown are expected
 * in avis; write failures are expected in ouverture.erreur_reprise_excel.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/operations/modele_excel.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/erreurs_systeme.hpp"
#include "tests/noyau/documents/lecteur_classeur.hpp"

namespace test_modele_excel {

namespace fs = std::filesystem;

constexpr const char* ECHEC = "Le modèle n'a pas pu être enregistré : ";

// Reads in binary so the bytes compare exactly as stored. A file that cannot be opened gives an
// empty string, so the caller's comparison fails instead of throwing.
std::string contenu(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::string message_succes(const fs::path& cible) {
  return "Modèle enregistré dans " + cible.string() + ". Lisez la feuille « Guide » avant de le remplir.";
}

class ModeleExcel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // folder. Clearing it first removes what an interrupted run with the same id may have left.
    dossier_ = fs::temp_directory_path() / ("dk-modele-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dossier_);
    fs::create_directories(dossier_);
  }
  void TearDown() override {
    // The dialog hook holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    definir_dialogues({});
    definir_pannes({});
    fs::remove_all(dossier_);
  }

  // Answers the save dialog with `reponse` and remembers the request.
  void repondre(std::optional<fs::path> reponse, std::optional<std::string> erreur = std::nullopt) {
    // The answer is captured by value because the hook runs after this function has returned. A
    // later call replaces the answer, but demandes_ keeps growing across calls.
    definir_dialogues([this, reponse, erreur](const DemandeDialogue& dem) {
      demandes_.push_back(dem);
      return ReponseDialogue{reponse, erreur};
    });
  }

  std::vector<fs::path> fichiers() const {
    std::vector<fs::path> f;
    for (const auto& e : fs::directory_iterator(dossier_)) f.push_back(e.path().filename());
    // Directory iteration has no guaranteed order; sorting lets tests compare the whole list.
    std::sort(f.begin(), f.end());
    return f;
  }

  fs::path dossier_;
  Appli appli_;
  std::vector<DemandeDialogue> demandes_;
};

TEST_F(ModeleExcel, EnregistreAvecLExtensionEtDitOu) {
  struct Cas {
    const char* choisi;
    const char* ecrit;
  };
  // The extension is added unless it is already there in either case. "v1.2" shows that a dot in
  // the name is not enough: ".2" is kept and the result is "v1.2.xlsx", not "v1.xlsx".
  for (const Cas& c : {Cas{"modele", "modele.xlsx"}, Cas{"MODELE.XLSX", "MODELE.XLSX"}, Cas{"v1.2", "v1.2.xlsx"}}) {
    repondre(dossier_ / c.choisi);
    enregistrer_modele_excel(appli_);
    const fs::path cible = dossier_ / c.ecrit;
    EXPECT_EQ(appli_.avis, (Avis{Avis::Info, message_succes(cible)})) << c.choisi;
    // An .xlsx workbook is a ZIP archive, whose first two bytes are "PK".
    EXPECT_EQ(contenu(cible).substr(0, 2), "PK") << c.ecrit;
  }
#ifdef _WIN32
  // Names differing by case only are one file there: the second save replaced the first.
  ASSERT_EQ(fichiers().size(), 2u);
  // Whichever spelling of the first name survives, it sorts before "v", so index 1 is this file.
  EXPECT_EQ(fichiers()[1], "v1.2.xlsx");
#else
  EXPECT_EQ(fichiers(), (std::vector<fs::path>{"MODELE.XLSX", "modele.xlsx", "v1.2.xlsx"}));
#endif
  EXPECT_FALSE(appli_.ouverture.erreur_reprise_excel);
  ASSERT_EQ(demandes_.size(), 3u);
  const DemandeDialogue& dem = demandes_[0];
  EXPECT_EQ(dem.genre, GenreDialogue::Enregistrer);
  EXPECT_EQ(dem.titre, "Où enregistrer le modèle Excel ?");
  EXPECT_EQ(dem.nom_filtre, "Classeur Excel");
  EXPECT_EQ(dem.extension, "xlsx");
  EXPECT_EQ(dem.nom_propose, "Modèle Dozar Kavel.xlsx");

  if (const auto lu = lecteur_classeur::lire((dossier_ / "modele.xlsx").string())) {
    ASSERT_EQ((*lu)["feuilles"].size(), 6u);
    EXPECT_EQ((*lu)["feuilles"][1]["lignes"][0][0]["valeur"], "Identifiant");
  }
}

TEST_F(ModeleExcel, AnnulerNeChangeRien) {
  // Both fields start filled so that a cancel that wrongly cleared them would be noticed.
  appli_.avis = Avis{Avis::Info, "précédent"};
  appli_.ouverture.erreur_reprise_excel = "Le classeur n'a pas pu être lu.";
  repondre(std::nullopt);
  enregistrer_modele_excel(appli_);
  EXPECT_EQ(demandes_.size(), 1u);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "précédent"}));
  EXPECT_EQ(appli_.ouverture.erreur_reprise_excel, "Le classeur n'a pas pu être lu.");
  EXPECT_TRUE(fichiers().empty());

  // A dialog that could not be shown says why in the message bar, like every other dialog.
  repondre(std::nullopt, MESSAGE_SANS_DIALOGUE);
  enregistrer_modele_excel(appli_);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, MESSAGE_SANS_DIALOGUE}));
  EXPECT_EQ(appli_.ouverture.erreur_reprise_excel, "Le classeur n'a pas pu être lu.");
  EXPECT_TRUE(fichiers().empty());
}

TEST_F(ModeleExcel, UnEchecVaDansLaCarteEtLaisseLAncienFichier) {
  const fs::path cible = dossier_ / "modele.xlsx";
  { std::ofstream(cible) << "ancien modèle"; }
  // Builds a hook that fails one step with the given code and returns nullopt for the others,
  // which lets them proceed. With Ecriture and ENOSPC, only writing fails.
  const auto a_l_etape = [](EtapeFichier etape, int code) -> Pannes {
    return [etape, code](EtapeFichier e, const fs::path&) -> std::optional<int> {
      if (e == etape) return code;
      return std::nullopt;
    };
  };
  struct Cas {
    const char* nom;
    Pannes pannes;
    int code;
  };
  const Cas cas[] = {
      {"fichier provisoire refusé", a_l_etape(EtapeFichier::Creation, EACCES), EACCES},
      {"relecture impossible", a_l_etape(EtapeFichier::Lecture, EIO), EIO},
      {"disque plein", a_l_etape(EtapeFichier::Ecriture, ENOSPC), ENOSPC},
      {"vidage impossible", a_l_etape(EtapeFichier::Vidage, EIO), EIO},
      {"renommage refusé", a_l_etape(EtapeFichier::Renommage, EACCES), EACCES},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    appli_.avis = Avis{Avis::Info, "précédent"};
    // Some cases share a code, such as EACCES for creation and renaming, so a message left from an
    // earlier case could otherwise pass for the expected one.
    appli_.ouverture.erreur_reprise_excel.reset();
    definir_pannes(c.pannes);
    // Without its extension the choice still leads to "modele.xlsx", the existing file that each
    // failure must leave intact, with no other file beside it.
    repondre(dossier_ / "modele");
    enregistrer_modele_excel(appli_);
    // Cleared here so that the saves after the loop meet the real file system.
    definir_pannes({});
    EXPECT_EQ(appli_.ouverture.erreur_reprise_excel, ECHEC + texte_erreur_systeme(c.code));
    EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "précédent"}));
    EXPECT_EQ(contenu(cible), "ancien modèle");
    EXPECT_EQ(fichiers(), (std::vector<fs::path>{"modele.xlsx"}));
  }

  // A folder that does not exist: the system's own error.
  appli_.ouverture.erreur_reprise_excel.reset();
  repondre(dossier_ / "absent" / "modele.xlsx");
  enregistrer_modele_excel(appli_);
  EXPECT_EQ(appli_.ouverture.erreur_reprise_excel, ECHEC + texte_erreur_systeme(ERREUR_DOSSIER_ABSENT));

  // Saved at last, the template replaces the old file and the card no longer says it failed.
  appli_.ouverture.erreur_reprise_excel = ECHEC + texte_erreur_systeme(ENOSPC);
  repondre(cible);
  enregistrer_modele_excel(appli_);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, message_succes(cible)}));
  EXPECT_FALSE(appli_.ouverture.erreur_reprise_excel);
  EXPECT_EQ(contenu(cible).substr(0, 2), "PK");
  EXPECT_EQ(fichiers(), (std::vector<fs::path>{"modele.xlsx"}));
}

using CarteModeleExcel = BancEcrans;

TEST_F(CarteModeleExcel, LeLienDeLaCarteEnregistreLeModeleQuiSeReprendTelQuel) {
  trame();
  // The link sits on the row of the workbook button.
  EXPECT_TRUE(banc.affiche("Choisir le fichier Excel…\tEnregistrer le modèle vide…")) << banc.texte();

  // A failed write: the card says so, the message bar stays empty.
  definir_pannes([](EtapeFichier e, const fs::path&) -> std::optional<int> {
    if (e == EtapeFichier::Ecriture) return ENOSPC;
    return std::nullopt;
  });
  repondre(racine / "modele");
  cliquer_sur("Enregistrer le modèle vide…");
  definir_pannes({});
  trame();
  // Kept in a variable because the same text must appear now and be gone after the successful
  // save.
  const std::string echec = ECHEC + texte_erreur_systeme(ENOSPC);
  EXPECT_TRUE(banc.affiche(echec)) << banc.texte();
  EXPECT_FALSE(appli.avis);
  EXPECT_FALSE(fs::exists(racine / "modele.xlsx"));

  repondre(racine / "modele");
  cliquer_sur("Enregistrer le modèle vide…");
  trame();
  // The failed attempt also opened a dialog, so the successful one is the second request.
  ASSERT_EQ(demandes.size(), 2u);
  EXPECT_EQ(demandes[1].titre, "Où enregistrer le modèle Excel ?");
  const fs::path cible = racine / "modele.xlsx";
  EXPECT_EQ(appli.avis, (Avis{Avis::Info, message_succes(cible)}));
  EXPECT_FALSE(banc.affiche(echec));
  EXPECT_TRUE(provisoires().empty());
  EXPECT_FALSE(appli.dossier_ouvert);

  // Chosen for a takeover, the empty template is recognised whole and holds nobody.
  repondre(cible);
  // The import reads the very file just saved, which checks the template's headings against those
  // the import recognises. "16 colonnes sur 16" means none was missed, so a heading changed on one
  // side only should show up here.
  cliquer_sur("Choisir le fichier Excel…");
  trame();
  ASSERT_TRUE(appli.ouverture.reprise_excel) << appli.ouverture.erreur_reprise_excel.value_or("");
  EXPECT_TRUE(banc.affiche("Bénéficiaires — feuille « Bénéficiaires », 16 colonnes sur 16")) << banc.texte();
  EXPECT_TRUE(banc.affiche("Bilans — feuille « Bilans », 14 colonnes sur 14"));
  EXPECT_TRUE(banc.affiche("Séances — feuille « Séances », 6 colonnes sur 6"));
  EXPECT_TRUE(banc.affiche("Orientations — feuille « Orientations », 5 colonnes sur 5"));
}

}  // namespace test_modele_excel
