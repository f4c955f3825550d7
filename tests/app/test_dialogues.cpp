#include "app/plateforme/dialogues.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/plateforme/horloge.hpp"

namespace fs = std::filesystem;

namespace test_dialogues {

#ifndef _WIN32
// The dialog programs of Linux (zenity, kdialog), replaced by stand-ins.

// Puts a folder of stand-in dialog programs first on PATH for the test's duration.
// Sets an environment variable (or removes it) for the object's lifetime.
class Environnement {
 public:
  Environnement(const char* nom, const char* valeur) : nom_(nom) {
    if (const char* v = std::getenv(nom)) ancienne_ = v;
    if (valeur) {
      ::setenv(nom, valeur, 1);
    } else {
      ::unsetenv(nom);
    }
  }
  ~Environnement() {
    if (ancienne_) {
      ::setenv(nom_, ancienne_->c_str(), 1);
    } else {
      ::unsetenv(nom_);
    }
  }
  Environnement(const Environnement&) = delete;
  Environnement& operator=(const Environnement&) = delete;

 private:
  const char* nom_;
  std::optional<std::string> ancienne_;
};

// Puts a folder of stand-in dialog programs first on PATH for the test's duration. The user's
// folders are unknown (no home, no documents folder) unless a test sets them.
class DialoguesNatifs : public ::testing::Test {
 protected:
  fs::path dossier;
  std::string ancien_path;
  Environnement maison{"HOME", nullptr};
  Environnement documents{"XDG_DOCUMENTS_DIR", nullptr};
  Environnement config{"XDG_CONFIG_HOME", nullptr};

  void SetUp() override {
    dossier = fs::temp_directory_path() / ("dk-dialogues-" + std::to_string(::getpid()));
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    ancien_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", dossier.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", ancien_path.c_str(), 1);
    fs::remove_all(dossier);
  }
  void programme(const std::string& nom, const std::string& corps) {
    const fs::path p = dossier / nom;
    std::ofstream(p) << "#!/bin/sh\n" << corps << "\n";
    ::chmod(p.c_str(), 0755);
  }
  std::string arguments() const {
    std::ifstream f(dossier / "arguments");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(DialoguesNatifs, ArgumentsPassesTelsQuels) {
  programme("zenity", "printf '%s\\n' \"$@\" > \"${0%/*}/arguments\"; echo '/tmp/choisi $(x).kvld'");
  DemandeDialogue d;
  d.genre = GenreDialogue::Enregistrer;
  d.titre = "Où \"ranger\" $(touch pirate) ; `id`";
  d.nom_filtre = "Dossier Dozar Kavel";
  d.extension = "kvld";
  d.nom_propose = "Centre.kvld";
  d.dossier_depart = dossier;
  auto r = montrer_dialogue(d);
  ASSERT_TRUE(r.chemin);
  EXPECT_EQ(*r.chemin, "/tmp/choisi $(x).kvld");
  EXPECT_FALSE(r.erreur);
  EXPECT_EQ(arguments(), "--file-selection\n--title=Où \"ranger\" $(touch pirate) ; `id`\n--save\n"
                         "--confirm-overwrite\n--file-filter=Dossier Dozar Kavel | *.kvld\n--filename=" +
                             dossier.string() + "/Centre.kvld\n");
  EXPECT_FALSE(fs::exists("pirate"));
}

// One filter over several extensions, as each program takes it.
TEST_F(DialoguesNatifs, FiltreAPlusieursExtensions) {
  DemandeDialogue d;
  d.titre = "Fichier Excel à reprendre";
  d.nom_filtre = "Classeur";
  d.extension = "xlsx";
  d.autres_extensions = {"xlsm", "xls", "ods"};
  programme("zenity", "printf '%s\\n' \"$@\" > \"${0%/*}/arguments\"; exit 1");
  EXPECT_FALSE(montrer_dialogue(d).chemin);
  EXPECT_EQ(arguments(), "--file-selection\n--title=Fichier Excel à reprendre\n"
                         "--file-filter=Classeur | *.xlsx *.xlsm *.xls *.ods\n");
  fs::remove(dossier / "zenity");
  programme("kdialog", "printf '%s\\n' \"$@\" > \"${0%/*}/arguments\"; exit 1");
  EXPECT_FALSE(montrer_dialogue(d).chemin);
  EXPECT_EQ(arguments(), "--title\nFichier Excel à reprendre\n--getopenfilename\n.\n*.xlsx *.xlsm *.xls *.ods|Classeur\n");
}

TEST_F(DialoguesNatifs, AnnulationEtRepli) {
  DemandeDialogue d;
  d.titre = "Sauvegarde à restaurer";
  // No program at all: a cancelled dialog with a message.
  auto r = montrer_dialogue(d);
  EXPECT_FALSE(r.chemin);
  EXPECT_EQ(r.erreur, std::string(MESSAGE_SANS_DIALOGUE));
  // kdialog when zenity is absent; its cancel (status 1) is a plain cancel.
  programme("kdialog", "exit 1");
  r = montrer_dialogue(d);
  EXPECT_FALSE(r.chemin);
  EXPECT_FALSE(r.erreur);
  programme("kdialog", "echo /un/dossier.kvld");
  r = montrer_dialogue(d);
  EXPECT_EQ(r.chemin, fs::path("/un/dossier.kvld"));
}

TEST_F(DialoguesNatifs, KdialogNePrendPasLeNomPourUneOption) {
  // A structure named "--help" proposes "--help.kvld": kdialog would read it as an option.
  programme("kdialog", "printf '%s\\n' \"$@\" > \"${0%/*}/arguments\"; exit 1");
  DemandeDialogue d;
  d.genre = GenreDialogue::Enregistrer;
  d.titre = "Où enregistrer le dossier de suivi ?";
  d.nom_filtre = "Dossier Dozar Kavel";
  d.extension = "kvld";
  d.nom_propose = "--help.kvld";
  EXPECT_FALSE(montrer_dialogue(d).chemin);
  EXPECT_EQ(arguments(), "--title\nOù enregistrer le dossier de suivi ?\n--getsavefilename\n"
                         "./--help.kvld\n*.kvld|Dossier Dozar Kavel\n");
}

TEST_F(DialoguesNatifs, SortieDErreurGardeeHorsDuTerminalEtLueEnCasDEchec) {
  // The desktop's warnings on the error output stay out of the terminal.
  programme("zenity", "echo '(zenity:1): Gtk-WARNING **: cannot load theme' >&2; echo /tmp/choisi.kvld");
  DemandeDialogue d;
  d.titre = "Dossier de suivi à ouvrir";
  testing::internal::CaptureStderr();
  const auto r = montrer_dialogue(d);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(r.chemin, fs::path("/tmp/choisi.kvld"));

  // A program that fails tells why, with the last line it wrote there.
  programme("zenity", "echo 'avertissement' >&2; echo 'Cannot open display' >&2; exit 255");
  testing::internal::CaptureStderr();
  const auto echec = montrer_dialogue(d);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(echec.chemin);
  EXPECT_EQ(echec.erreur, std::string(MESSAGE_ECHEC_DIALOGUE) + "Cannot open display");
}

TEST_F(DialoguesNatifs, LesFichiersRecentsDuBureauNeSontPasTouches) {
  // The dialog program keeps its list of recent files in XDG_DATA_HOME: it gets a folder of
  // its own, gone once the dialog is closed, and the user's stays as it was.
  const fs::path donnees_utilisateur = dossier / "donnees";
  fs::create_directories(donnees_utilisateur);
  Environnement donnees("XDG_DATA_HOME", donnees_utilisateur.c_str());
  programme("zenity",
            "printf '%s' \"$XDG_DATA_HOME\" > \"${0%/*}/arguments\"; "
            "echo '<xbel/>' > \"$XDG_DATA_HOME/recently-used.xbel\"; echo /tmp/export.xlsx");
  DemandeDialogue d;
  d.genre = GenreDialogue::Enregistrer;
  d.nom_propose = "export.xlsx";
  EXPECT_EQ(montrer_dialogue(d).chemin, fs::path("/tmp/export.xlsx"));
  const fs::path prive = arguments();
  EXPECT_FALSE(prive.empty());
  EXPECT_NE(prive, donnees_utilisateur);
  EXPECT_FALSE(fs::exists(prive));
  EXPECT_TRUE(fs::is_empty(donnees_utilisateur));
}

TEST_F(DialoguesNatifs, SansDossierDeDepartLeDossierDesDocuments) {
  // The documents folder of the user's folder settings, else the home folder.
  const fs::path maison_essai = dossier / "maison";
  fs::create_directories(maison_essai / ".config");
  std::vector<DemandeDialogue> vues;
  definir_dialogues([&](const DemandeDialogue& d) {
    vues.push_back(d);
    return ReponseDialogue{};
  });
  DemandeDialogue d;
  d.genre = GenreDialogue::Enregistrer;
  d.nom_propose = "Maison A/B: Est.kvld";
  Environnement h("HOME", maison_essai.c_str());
  (void)montrer_dialogue(d);
  std::ofstream(maison_essai / ".config" / "user-dirs.dirs") << "# réglages\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
  (void)montrer_dialogue(d);  // the folder does not exist yet
  fs::create_directories(maison_essai / "Documents");
  (void)montrer_dialogue(d);
  d.dossier_depart = dossier;  // a start folder given is kept
  (void)montrer_dialogue(d);
  definir_dialogues({});
  ASSERT_EQ(vues.size(), 4u);
  EXPECT_EQ(vues[0].dossier_depart, maison_essai);
  EXPECT_EQ(vues[1].dossier_depart, maison_essai);
  EXPECT_EQ(vues[2].dossier_depart, maison_essai / "Documents");
  EXPECT_EQ(vues[3].dossier_depart, dossier);
  EXPECT_EQ(vues[0].nom_propose, "Maison A-B- Est.kvld");
}
#endif

TEST(NomFichierPropre, CaracteresInterditsRemplaces) {
  struct Cas {
    std::string nom;
    const char* attendu;
  };
  const Cas cas[] = {
      {"Maison A/B: Est", "Maison A-B- Est"},
      {"a\\b*c?d\"e<f>g|h", "a-b-c-d-e-f-g-h"},
      {std::string("tab\tnul") + '\0' + "fin", "tab-nul-fin"},
      {"Sport-Santé « du Lac » #2", "Sport-Santé « du Lac » #2"},
  };
  for (const Cas& c : cas) EXPECT_EQ(nom_fichier_propre(c.nom), c.attendu) << c.nom;
}

TEST(Horloge, TempsSystemeDepuis1601) {
  // The same instant as the system clock, counted from 1601: 11,644,473,600 s before 1970.
  const uint64_t t = temps_systeme_100ns();
  const auto depuis_1970 = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch()).count();
  const auto secondes = static_cast<int64_t>(t / 10000000ULL) - 11644473600LL;
  EXPECT_LE(std::llabs(secondes - depuis_1970), 5);
  definir_horloge({nullptr, [] { return uint64_t{42}; }, nullptr});
  EXPECT_EQ(temps_systeme_100ns(), 42u);
  definir_horloge({});
}

}  // namespace test_dialogues
