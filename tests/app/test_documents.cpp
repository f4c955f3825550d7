#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/appli.hpp"
#include "app/operations/documents.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/navigateur.hpp"
#include "tests/app/erreurs_systeme.hpp"

namespace test_documents {

namespace fs = std::filesystem;

// Reads in binary, so line ends and the byte order mark are compared as they are on disk. A file
// that cannot be opened gives an empty string, not an error.
std::string contenu(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Needs a running test, since its name is part of the path. Whatever an earlier run left under the
// same name is removed first, because several tests count the entries of the folder.
fs::path dossier_de_test(const char* prefixe) {
  const fs::path d = fs::temp_directory_path() / (std::string(prefixe) + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Tests script the three stages separately: repondre sets the dialog's answer, definir_pannes the
// file faults and echec_ouverture_ the browser's failure. An answer stays in force until the next
// call to repondre, so one test can save several times to the same path.
class EnregistrementPage : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = dossier_de_test("dk-documents-");
    // The target is recorded before the failure is returned, so ouverts_ counts attempts and not
    // successes. echec_ouverture_ is read at each call, which lets a test set it after SetUp.
    definir_navigateur([this](const std::string& cible) -> Resultat<void> {
      ouverts_.push_back(cible);
      if (echec_ouverture_) return echec(*echec_ouverture_);
      return {};
    });
  }
  // The recorders point to this object and the faults would reach the next test, so all three are
  // reset before the folder goes.
  void TearDown() override {
    definir_dialogues({});
    definir_pannes({});
    definir_navigateur({});
    fs::remove_all(dossier_);
  }

  // An empty answer stands for a cancelled dialog. The answer is captured by value, as the
  // argument is gone by the time the dialog is asked for.
  void repondre(std::optional<fs::path> reponse) {
    definir_dialogues([this, reponse](const DemandeDialogue& d) {
      demandes_.push_back(d);
      return ReponseDialogue{reponse, std::nullopt};
    });
  }

  // Saves a page about a person's health, counting the renderings.
  void enregistrer(bool donnees_sante = true) {
    const PageAEnregistrer page{"compte-rendu-b-0001", "Le compte rendu est ouvert dans le navigateur : imprimez-le ou "
                                "enregistrez-le en PDF.", "le compte rendu", donnees_sante};
    // The page is built by a callback rather than passed ready-made. Counting its calls shows
    // whether a save stopped before the rendering.
    enregistrer_page_html(appli_, page, [this] {
      ++rendus_;
      return std::string("<!doctype html>\n<p>é</p>\n");
    });
  }

  fs::path dossier_;
  Appli appli_;
  std::vector<DemandeDialogue> demandes_;
  std::vector<std::string> ouverts_;
  // Unset, the browser succeeds; set, each opening fails with this text.
  std::optional<std::string> echec_ouverture_;
  int rendus_ = 0;
};

TEST_F(EnregistrementPage, EcritOuvreUneFoisEtAnnonceAvecLAvertissement) {
  // The chosen name has no extension: "cr" must become "cr.html" on disk, in the opened target and
  // in the notice alike.
  repondre(dossier_ / "cr");
  enregistrer();
  const fs::path cible = dossier_ / "cr.html";
  EXPECT_EQ(contenu(cible), "<!doctype html>\n<p>é</p>\n");
  EXPECT_EQ(ouverts_, (std::vector<std::string>{cible.string()}));
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "Le compte rendu est ouvert dans le navigateur : imprimez-le ou enregistrez-le "
                                           "en PDF. Enregistré dans " + cible.string() +
                                           ". Ce fichier n'est pas chiffré et contient des données de santé : "
                                           "supprimez-le après l'impression ou l'envoi."}));
  ASSERT_EQ(demandes_.size(), 1u);
  EXPECT_EQ(demandes_[0].genre, GenreDialogue::Enregistrer);
  EXPECT_EQ(demandes_[0].titre, "Où enregistrer le compte rendu ?");
  EXPECT_EQ(demandes_[0].nom_filtre, "Page web");
  EXPECT_EQ(demandes_[0].extension, "html");
  EXPECT_EQ(demandes_[0].nom_propose, "compte-rendu-b-0001.html");
  EXPECT_EQ(demandes_[0].dossier_depart, dossier_documents());  // no start folder of its own: the documents
#ifndef _WIN32
  // Owner-only: the page holds health data. (A Windows file takes its folder's access rights.)
  EXPECT_EQ(fs::status(cible).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
}

TEST_F(EnregistrementPage, ExtensionForceeEtFichierRemplace) {
  struct Cas {
    const char* choisi;
    const char* ecrit;
  };
  // An html extension counts whatever its case, so A.HTML is kept. Any other one is kept and
  // completed: b.htm becomes b.htm.html.
  for (const Cas& c : {Cas{"A.HTML", "A.HTML"}, Cas{"b.htm", "b.htm.html"}, Cas{"c.html", "c.html"}}) {
    // The old text is longer than the page, so a write that did not cut the file would leave its
    // tail behind. The temporary stream closes at the end of the statement, before the saver runs.
    std::ofstream(dossier_ / c.ecrit) << "ancien contenu bien plus long que la page";
    repondre(dossier_ / c.choisi);
    enregistrer(false);
    EXPECT_EQ(contenu(dossier_ / c.ecrit), "<!doctype html>\n<p>é</p>\n") << c.choisi;
    // Saved without health data, the notice stops after the path.
    EXPECT_EQ(appli_.avis->texte, "Le compte rendu est ouvert dans le navigateur : imprimez-le ou enregistrez-le en PDF. "
                                  "Enregistré dans " + (dossier_ / c.ecrit).string() + ".");
  }
  // The name as chosen must not be created beside the completed one.
  EXPECT_FALSE(fs::exists(dossier_ / "b.htm"));
}

TEST_F(EnregistrementPage, AnnulerNEcritNiNAnnonceRien) {
  // A notice set beforehand tells "left alone" apart from "cleared" or "replaced".
  appli_.avis = Avis{Avis::Info, "précédent"};
  repondre(std::nullopt);
  enregistrer();
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "précédent"}));
  EXPECT_EQ(rendus_, 0);
  EXPECT_TRUE(ouverts_.empty());
  EXPECT_TRUE(fs::is_empty(dossier_));
}

TEST_F(EnregistrementPage, EchecDEcritureAnnonceEtNOuvrePas) {
  for (const EtapeFichier etape : {EtapeFichier::Creation, EtapeFichier::Ecriture}) {
    // The hook is asked at each file stage: an error number makes that stage fail, and an empty
    // result lets the real operation go on.
    definir_pannes([etape](EtapeFichier e, const fs::path&) -> std::optional<int> {
      if (e == etape) return EACCES;
      return std::nullopt;
    });
    repondre(dossier_ / "cr.html");
    enregistrer();
    EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "Le fichier n'a pas pu être enregistré : " + texte_erreur_systeme(EACCES)}));
    // Only a page that was written may be opened, so the browser must not have been called.
    EXPECT_TRUE(ouverts_.empty());
  }
  // A folder that does not exist: the system's own error.
  definir_pannes({});
  repondre(dossier_ / "absent" / "cr.html");
  enregistrer();
  EXPECT_EQ(appli_.avis,
            (Avis{Avis::Erreur, "Le fichier n'a pas pu être enregistré : " + texte_erreur_systeme(ERREUR_DOSSIER_ABSENT)}));
#ifndef _WIN32
  // A named pipe: refused at once rather than waited on, and left as it is.
  ASSERT_EQ(::mkfifo((dossier_ / "tube.html").c_str(), 0600), 0);
  // Opening a pipe for writing normally blocks until a reader comes, which would freeze the
  // application. The expected answer is an immediate EINVAL.
  repondre(dossier_ / "tube.html");
  enregistrer();
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "Le fichier n'a pas pu être enregistré : " + texte_erreur_systeme(EINVAL)}));
  EXPECT_TRUE(ouverts_.empty());
  EXPECT_TRUE(fs::is_fifo(dossier_ / "tube.html"));
#endif
}

// A page saved over an earlier file on a full disk: the earlier file stays whole, never cut to what
// the disk took; the message says why, nothing is left beside it.
TEST_F(EnregistrementPage, DisquePleinLAncienFichierResteEntier) {
  const fs::path cible = dossier_ / "cr.html";
  // Much longer than the page, so a cut or partly overwritten file cannot pass for the old one.
  const std::string ancien(20000, 'a');
  { std::ofstream(cible, std::ios::binary) << ancien; }
  // A full disk may be reported when writing or only when the data is flushed. Both must leave the
  // old file untouched.
  for (const EtapeFichier etape : {EtapeFichier::Ecriture, EtapeFichier::Vidage}) {
    definir_pannes([etape](EtapeFichier e, const fs::path&) -> std::optional<int> {
      if (e == etape) return ENOSPC;
      return std::nullopt;
    });
    repondre(cible);
    enregistrer();
    definir_pannes({});
    EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "Le fichier n'a pas pu être enregistré : " + texte_erreur_systeme(ENOSPC)}));
    EXPECT_EQ(contenu(cible), ancien);
    // Exactly one entry, the old file: a temporary file left by the failed save would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier_), fs::directory_iterator()), 1);
    EXPECT_TRUE(ouverts_.empty());
  }
}

TEST_F(EnregistrementPage, NavigateurIntrouvableLeMessageNeDitPasOuvert) {
  // The failure comes after the write, so the file exists. The notice turns into an error but must
  // still give the path and the health data warning, as the user has a file to find and delete.
  echec_ouverture_ = "xdg-open : No such file or directory (os error 2)";
  repondre(dossier_ / "cr.html");
  enregistrer();
  const fs::path cible = dossier_ / "cr.html";
  EXPECT_TRUE(fs::exists(cible));
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "Le fichier n'a pas pu être ouvert dans le navigateur : xdg-open : No such "
                                             "file or directory (os error 2). Enregistré dans " + cible.string() +
                                             ". Ce fichier n'est pas chiffré et contient des données de santé : "
                                             "supprimez-le après l'impression ou l'envoi."}));
}

TEST_F(EnregistrementPage, DialogueImpossibleAnnonce) {
  definir_dialogues([](const DemandeDialogue&) { return ReponseDialogue{std::nullopt, MESSAGE_SANS_DIALOGUE}; });
  enregistrer();
  // The dialog's own message is shown word for word, and no page is rendered for a file that has
  // no destination.
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, MESSAGE_SANS_DIALOGUE}));
  EXPECT_EQ(rendus_, 0);
}

// The two savers of the report screen, on a dossier of one structure.
class SauvegardesRapport : public EnregistrementPage {
 protected:
  void SetUp() override {
    // The base comes first: it creates the folder and installs the browser recorder that these
    // tests rely on.
    EnregistrementPage::SetUp();
    appli_.dossier_ouvert = true;
    appli_.aujourdhui = *Date::depuis_amj(2026, 6, 15);
    // The semicolon and the quotes are special in CSV and the quotes in HTML, so both outputs have
    // to protect this name.
    appli_.dossier.structure.nom = "Sport; \"Santé\"";
  }
  // The heading is computed from the dossier as it stands at the call, so a test may change the
  // dossier between two reports.
  void rapport(int32_t annee) {
    enregistrer_rapport_activite(appli_, entete_rapport(appli_.dossier, annee, appli_.aujourdhui), annee);
  }
};

TEST_F(SauvegardesRapport, RapportEcritOuvertEtAnnonce) {
  repondre(dossier_ / "rapport");
  rapport(2026);
  const fs::path cible = dossier_ / "rapport.html";
  ASSERT_EQ(demandes_.size(), 1u);
  EXPECT_EQ(demandes_[0].titre, "Où enregistrer le rapport d'activité ?");
  EXPECT_EQ(demandes_[0].nom_filtre, "Page web");
  EXPECT_EQ(demandes_[0].extension, "html");
  EXPECT_EQ(demandes_[0].nom_propose, "rapport-activite-2026.html");
  const std::string page = contenu(cible);
  EXPECT_TRUE(page.starts_with("<!doctype html>\n")) << page.substr(0, 80);
  // The apostrophe becomes &#39; and the quotes &quot;, in the fixed title as well as in the
  // structure's name.
  EXPECT_NE(page.find("<title>Rapport d&#39;activité 2026 · Sport; &quot;Santé&quot;</title>"), std::string::npos);
  EXPECT_EQ(ouverts_, (std::vector<std::string>{cible.string()}));
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "Rapport enregistré dans " + cible.string() +
                                           " et ouvert dans le navigateur : imprimez-le ou enregistrez-le en PDF."}));
  // A year without data: the report is the one of the year the figures retain.
  rapport(1990);
  ASSERT_EQ(demandes_.size(), 2u);
  // 1990 was asked for, but the file name and the heading both say 2026. The dialog still answers
  // the same path, so the second report replaces the first.
  EXPECT_EQ(demandes_[1].nom_propose, "rapport-activite-2026.html");
  EXPECT_NE(contenu(cible).find("<h1>Rapport d&#39;activité 2026</h1>"), std::string::npos);
}

TEST_F(SauvegardesRapport, RapportEchecsEtAnnulation) {
  appli_.avis = Avis{Avis::Info, "précédent"};
  repondre(std::nullopt);
  rapport(2026);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "précédent"}));
  EXPECT_TRUE(fs::is_empty(dossier_));

  // Only the write fails; creation goes through. The report has its own wording for the error,
  // different from that of the other pages.
  definir_pannes([](EtapeFichier e, const fs::path&) -> std::optional<int> {
    if (e == EtapeFichier::Ecriture) return ENOSPC;
    return std::nullopt;
  });
  repondre(dossier_ / "r.html");
  rapport(2026);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "Le rapport n'a pas pu être enregistré : " + texte_erreur_systeme(ENOSPC)}));
  EXPECT_TRUE(ouverts_.empty());

  definir_pannes({});
  // With the faults lifted, the dialog still answers r.html, so this save succeeds and only the
  // opening fails.
  echec_ouverture_ = "xdg-open : No such file or directory (os error 2)";
  rapport(2026);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "Le fichier n'a pas pu être ouvert dans le navigateur : xdg-open : No such "
                                             "file or directory (os error 2). Rapport enregistré dans " +
                                             (dossier_ / "r.html").string() + "."}));
  // One attempt in all: the save that failed on the full disk never reached the browser.
  EXPECT_EQ(ouverts_.size(), 1u);
}

TEST_F(SauvegardesRapport, SyntheseEcriteSansOuvertureEtAnnoncee) {
  repondre(dossier_ / "synthese");
  enregistrer_synthese_csv(appli_, 2026);
  const fs::path cible = dossier_ / "synthese.csv";
  ASSERT_EQ(demandes_.size(), 1u);
  EXPECT_EQ(demandes_[0].titre, "Où enregistrer la synthèse ?");
  EXPECT_EQ(demandes_[0].nom_filtre, "Tableur (CSV)");
  EXPECT_EQ(demandes_[0].extension, "csv");
  EXPECT_EQ(demandes_[0].nom_propose, "synthese-2026.csv");
  const std::string csv = contenu(cible);
  // The file starts with the UTF-8 byte order mark. The literal is split after \xBF because the C
  // of "Code" is a hexadecimal digit and would be read as part of the escape.
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF" "Code;Rubrique;Indicateur;Valeur;Unité;Année;Structure\n"));
  // A field holding the separator or quotes is put in quotes and its own quotes are doubled:
  // Sport; "Santé" gives "Sport; ""Santé""". The empty field between 0 and 2026 is the unit.
  EXPECT_NE(csv.find("\nACT_NOUVEAUX;Activité;Personnes accueillies pour la première fois dans l'année;0;;2026;"
                     "\"Sport; \"\"Santé\"\"\"\n"),
            std::string::npos);
  // Unlike the report, the CSV is saved without being opened.
  EXPECT_TRUE(ouverts_.empty());
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "Synthèse 2026 enregistrée dans " + cible.string() + "."}));

  definir_pannes([](EtapeFichier e, const fs::path&) -> std::optional<int> {
    if (e == EtapeFichier::Creation) return EROFS;
    return std::nullopt;
  });
  enregistrer_synthese_csv(appli_, 2026);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "La synthèse n'a pas pu être enregistrée : " + texte_erreur_systeme(EROFS)}));

  // Cancelled: the file stays as it was and so does the message.
  fs::remove(cible);
  repondre(std::nullopt);
  definir_pannes({});
  enregistrer_synthese_csv(appli_, 2026);
  // The expected text is the error of the save just before: a cancel neither clears nor replaces
  // it.
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "La synthèse n'a pas pu être enregistrée : " + texte_erreur_systeme(EROFS)}));
  EXPECT_TRUE(fs::is_empty(dossier_));
}

#ifndef _WIN32
// The real opener, with a stand-in `xdg-open` placed first on PATH that writes down the
// arguments it received.
class OuvertureSysteme : public ::testing::Test {
 protected:
  // PATH holds nothing but the test folder, so no xdg-open of the machine can be started.
  // DK_ARGUMENTS tells the script where to write.
  void SetUp() override {
    dossier_ = dossier_de_test("dk-ouverture-");
    const char* path = std::getenv("PATH");
    path_ = path ? path : "";
    ::setenv("PATH", dossier_.c_str(), 1);
    ::setenv("DK_ARGUMENTS", (dossier_ / "arguments").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", path_.c_str(), 1);
    ::unsetenv("DK_ARGUMENTS");
    fs::remove_all(dossier_);
  }

  // The script writes to a temporary name and then renames it, so arguments() cannot read a
  // half-written file. Each argument ends with a NUL byte, which keeps spaces and line breaks
  // inside it intact. mv is called by its full path, as PATH no longer leads to it.
  void installer_ouvreur() {
    const fs::path script = dossier_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"$DK_ARGUMENTS.tmp\"\n"
                             "/bin/mv \"$DK_ARGUMENTS.tmp\" \"$DK_ARGUMENTS\"\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // The arguments the stand-in received (its own path first), waiting for it a few seconds.
  std::vector<std::string> arguments() {
    const fs::path f = dossier_ / "arguments";
    // The opener may return before the script has written its file. The wait ends after 500 turns
    // of 10 ms, about 5 s, and then gives an empty list that fails the comparison.
    for (int i = 0; i < 500 && !fs::exists(f); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> a;
    std::string tout = contenu(f);
    // Cuts at each NUL: "a", NUL, "b", NUL gives two entries. Bytes after the last NUL are
    // ignored.
    for (std::size_t debut = 0, fin; (fin = tout.find('\0', debut)) != std::string::npos; debut = fin + 1)
      a.push_back(tout.substr(debut, fin - debut));
    // Removed so that the next call waits for a new file instead of reading this one again.
    fs::remove(f);
    return a;
  }

  fs::path dossier_;
  std::string path_;
};

TEST_F(OuvertureSysteme, UnSeulArgumentCheminAbsoluOuLienTelQuel) {
  installer_ouvreur();
  struct Cas {
    std::string cible;
    std::string recu;
  };
  // Spaces, semicolon and $( ) must arrive in a single argument, unexpanded. The mail link must
  // not be turned into a path.
  const Cas cas[] = {
      {(dossier_ / "a b; $(rm -rf x).html").string(), (dossier_ / "a b; $(rm -rf x).html").string()},
      // A relative name starting with "-" would be read as an option.
      {"-v.html", (fs::current_path() / "-v.html").string()},
      {"mailto:aide@example.org?subject=Reprise%20de%20donn%C3%A9es", "mailto:aide@example.org?subject=Reprise%20de%20donn%C3%A9es"},
  };
  for (const Cas& c : cas) {
    ASSERT_TRUE(ouvrir_dans_le_navigateur(c.cible)) << c.cible;
    EXPECT_EQ(arguments(), (std::vector<std::string>{(dossier_ / "xdg-open").string(), c.recu}));
  }
  // Nothing is left to reap: no child of ours, ended or running.
  int statut = 0;
  // -1 with ECHILD means that this process has no child at all; a child still running would give
  // 0, and an ended one its process id.
  EXPECT_EQ(::waitpid(-1, &statut, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(OuvertureSysteme, OuvreurAbsentOuNonExecutableEchoue) {
  // The test folder is still empty, so the program is not found. The failure must come back to the
  // caller as an error text.
  auto r = ouvrir_dans_le_navigateur("/tmp/page.html");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), "xdg-open : No such file or directory (os error 2)");
  // Found but not startable (no interpreter line and no format the system knows).
  std::ofstream(dossier_ / "xdg-open") << "\x7F" "ELF pas vraiment";
  // The execute right is given so that the start fails on the file's format and not on its
  // permissions.
  fs::permissions(dossier_ / "xdg-open", fs::perms::owner_all);
  r = ouvrir_dans_le_navigateur("/tmp/page.html");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), "xdg-open : Exec format error (os error 8)");
  int statut = 0;
  // A failed start must not leave a child behind either.
  EXPECT_EQ(::waitpid(-1, &statut, WNOHANG), -1);
}
#endif

}  // namespace test_documents
