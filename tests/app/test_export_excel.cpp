#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/operations/export_excel.hpp"
#include "app/operations/modele_excel.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/coquille/verrou.hpp"
#include "noyau/modele/modele.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/erreurs_systeme.hpp"
#include "tests/noyau/documents/lecteur_classeur.hpp"

namespace {

namespace fs = std::filesystem;

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

constexpr const char* AVERTISSEMENT =
    " feuilles). Il contient les données de santé des personnes, sans chiffrement : rangez-le en lieu sûr et "
    "supprimez-le après usage.";

std::string contenu(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(NomFichierExport, CaracteresInterditsRemplacesEtNomRogne) {
  struct Cas {
    const char* structure;
    const char* attendu;
  };
  const Cas cas[] = {
      {"Maison A/B: Est", "Dozar Kavel - Maison A-B- Est - export du 2026-12-13.xlsx"},
      {"", "Dozar Kavel -  - export du 2026-12-13.xlsx"},
      {" \\*?\"<>| Kavel\u202F", "Dozar Kavel - ------- Kavel - export du 2026-12-13.xlsx"},
      {"Sport & Santé (Nord)", "Dozar Kavel - Sport & Santé (Nord) - export du 2026-12-13.xlsx"},
  };
  for (const Cas& c : cas) EXPECT_EQ(nom_fichier_export(c.structure, d(2026, 12, 13)), c.attendu) << c.structure;
}

class ExportExcel : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = fs::temp_directory_path() / ("dk-export-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dossier_);
    fs::create_directories(dossier_);
    appli_.dossier_ouvert = true;
    appli_.aujourdhui = d(2026, 12, 13);
    appli_.dossier.structure.nom = "Maison A/B: Est";
  }
  void TearDown() override {
    definir_dialogues({});
    definir_pannes({});
    fs::remove_all(dossier_);
  }

  // Answers the save dialog with `reponse` and remembers the request.
  void repondre(std::optional<fs::path> reponse) {
    definir_dialogues([this, reponse](const DemandeDialogue& dem) {
      demandes_.push_back(dem);
      return ReponseDialogue{reponse, std::nullopt};
    });
  }

  std::vector<fs::path> fichiers() const {
    std::vector<fs::path> f;
    for (const auto& e : fs::directory_iterator(dossier_)) f.push_back(e.path().filename());
    std::sort(f.begin(), f.end());
    return f;
  }

  fs::path dossier_;
  Appli appli_;
  std::vector<DemandeDialogue> demandes_;
};

TEST_F(ExportExcel, EnregistreAvecLExtensionEtInforme) {
  struct Cas {
    const char* choisi;
    const char* ecrit;
  };
  for (const Cas& c : {Cas{"suivi", "suivi.xlsx"}, Cas{"RAPPORT.XLSX", "RAPPORT.XLSX"}, Cas{"a.b", "a.b.xlsx"}}) {
    repondre(dossier_ / c.choisi);
    exporter_vers_excel(appli_);
    attendre_export_excel(appli_);
    const fs::path cible = dossier_ / c.ecrit;
    ASSERT_TRUE(appli_.avis);
    EXPECT_EQ(*appli_.avis, (Avis{Avis::Info, "Export enregistré dans " + cible.string() + " (8" + AVERTISSEMENT}));
    EXPECT_TRUE(fs::is_regular_file(cible)) << c.ecrit;
#ifndef _WIN32
    // Owner-only. (A Windows file takes its folder's access rights.)
    EXPECT_EQ(fs::status(cible).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
  }
  ASSERT_FALSE(demandes_.empty());
  const DemandeDialogue& dem = demandes_[0];
  EXPECT_EQ(dem.genre, GenreDialogue::Enregistrer);
  EXPECT_EQ(dem.titre, "Où enregistrer l'export Excel du dossier ?");
  EXPECT_EQ(dem.nom_filtre, "Classeur Excel");
  EXPECT_EQ(dem.extension, "xlsx");
  EXPECT_EQ(dem.nom_propose, "Dozar Kavel - Maison A-B- Est - export du 2026-12-13.xlsx");
  EXPECT_EQ(dem.dossier_depart, dossier_documents());  // no start folder of its own: the documents
  EXPECT_EQ(fichiers(), (std::vector<fs::path>{"RAPPORT.XLSX", "a.b.xlsx", "suivi.xlsx"}));
}

TEST_F(ExportExcel, AnnulerNEcritRienEtGardeLeMessage) {
  appli_.avis = Avis{Avis::Info, "précédent"};
  repondre(std::nullopt);
  exporter_vers_excel(appli_);
  attendre_export_excel(appli_);
  EXPECT_EQ(demandes_.size(), 1u);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "précédent"}));
  EXPECT_TRUE(fichiers().empty());
}

TEST_F(ExportExcel, LeDossierEnMemoireEstExporteSansEtreTouche) {
  Personne p;
  p.id = 1, p.code = "B-0001", p.nom = "Martin";
  appli_.dossier.personnes = {p};
  Prescripteur r;
  r.id = 1, r.nom = "Durand";
  appli_.dossier.prescripteurs = {r};
  appli_.dossier.prescriptions = {Prescription{1, 1, 1, d(2026, 1, 1), d(2027, 1, 1)}};
  appli_.dossier.financeurs.subventions = {Subvention{}};
  appli_.dossier.financeurs.echeances = {Echeance{1, "Atelier", d(2026, 5, 15), "CA", false}};
  const Dossier avant = appli_.dossier;
  const fs::path cible = dossier_ / "complet.xlsx";
  repondre(cible);
  exporter_vers_excel(appli_);
  attendre_export_excel(appli_);
  ASSERT_TRUE(appli_.avis);
  EXPECT_EQ(appli_.avis->texte, "Export enregistré dans " + cible.string() + " (12" + AVERTISSEMENT);
  EXPECT_EQ(appli_.dossier.personnes.size(), avant.personnes.size());
  EXPECT_EQ(appli_.dossier.personnes[0].nom, "Martin");

  const auto lu = lecteur_classeur::lire(cible.string());
  if (!lu) GTEST_SKIP() << "openpyxl absent";
  ASSERT_EQ((*lu)["feuilles"].size(), 12u);
  EXPECT_EQ((*lu)["feuilles"][1]["lignes"][1][0]["valeur"], "B-0001");
  EXPECT_EQ((*lu)["feuilles"][11]["nom"], "Échéances");
}

TEST_F(ExportExcel, UnEchecLaisseLAncienClasseurIntact) {
  const fs::path cible = dossier_ / "export.xlsx";
  { std::ofstream(cible) << "ancien classeur"; }

  struct Cas {
    const char* nom;
    std::function<void()> preparer;
    std::string message;
  };
  const Cas cas[] = {
      {"date hors limites",
       [this] {
         Personne p;
         p.id = 1, p.code = "B-0001", p.date_accueil = d(1850, 1, 1);
         appli_.dossier.personnes = {p};
       },
       "L'export n'a pas pu être enregistré : Date range error: 'Year: '1850' outside Excel range of 1900-9999'"},
      {"renommage refusé",
       [] {
         definir_pannes([](EtapeFichier e, const fs::path&) -> std::optional<int> {
           if (e == EtapeFichier::Renommage) return EACCES;
           return std::nullopt;
         });
       },
       "L'export n'a pas pu être enregistré : " + texte_erreur_systeme(EACCES)},
      {"disque plein",
       [] {
         definir_pannes([](EtapeFichier e, const fs::path&) -> std::optional<int> {
           if (e == EtapeFichier::Ecriture) return ENOSPC;
           return std::nullopt;
         });
       },
       "L'export n'a pas pu être enregistré : " + texte_erreur_systeme(ENOSPC)},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    appli_.dossier = Dossier{};
    definir_pannes({});
    c.preparer();
    repondre(cible);
    exporter_vers_excel(appli_);
    attendre_export_excel(appli_);
    EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, c.message}));
    EXPECT_EQ(contenu(cible), "ancien classeur");
    EXPECT_EQ(fichiers(), (std::vector<fs::path>{"export.xlsx"}));
  }

  // Once the export succeeds, the new workbook takes the old one's place.
  appli_.dossier = Dossier{};
  definir_pannes({});
  exporter_vers_excel(appli_);
  attendre_export_excel(appli_);
  ASSERT_TRUE(appli_.avis);
  EXPECT_EQ(appli_.avis->genre, Avis::Info);
  EXPECT_EQ(contenu(cible).substr(0, 2), "PK");
  EXPECT_EQ(fichiers(), (std::vector<fs::path>{"export.xlsx"}));
  if (const auto lu = lecteur_classeur::lire(cible.string())) {
    EXPECT_EQ((*lu)["feuilles"].size(), 8u);
  }
}

TEST_F(ExportExcel, DossierInaccessible) {
  repondre(dossier_ / "absent" / "export.xlsx");
  exporter_vers_excel(appli_);
  attendre_export_excel(appli_);
  EXPECT_EQ(appli_.avis,
            (Avis{Avis::Erreur, "L'export n'a pas pu être enregistré : " + texte_erreur_systeme(ERREUR_DOSSIER_ABSENT)}));

  // A folder the user may not write into, holding an earlier workbook: the system refuses
  // the provisional file (simulated, since the superuser would be let through), and the
  // workbook stays as it was with nothing beside it.
  const fs::path ferme = dossier_ / "ferme";
  fs::create_directories(ferme);
  { std::ofstream(ferme / "export.xlsx") << "ancien classeur"; }
  const std::string message = "L'export n'a pas pu être enregistré : " + texte_erreur_systeme(EACCES);
  definir_pannes([&](EtapeFichier e, const fs::path& p) -> std::optional<int> {
    if (e == EtapeFichier::Creation && p.parent_path() == ferme) return EACCES;
    return std::nullopt;
  });
  repondre(ferme / "export.xlsx");
  exporter_vers_excel(appli_);
  attendre_export_excel(appli_);
  definir_pannes({});
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, message}));
  EXPECT_EQ(contenu(ferme / "export.xlsx"), "ancien classeur");
  EXPECT_EQ(std::distance(fs::directory_iterator(ferme), fs::directory_iterator()), 1);

#ifndef _WIN32
  // The same through the folder's real permissions, where they bind.
  if (::geteuid() == 0) return;
  appli_.avis.reset();
  fs::permissions(ferme, fs::perms::owner_read | fs::perms::owner_exec);
  exporter_vers_excel(appli_);
  attendre_export_excel(appli_);
  fs::permissions(ferme, fs::perms::owner_all);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, message}));
  EXPECT_EQ(contenu(ferme / "export.xlsx"), "ancien classeur");
  EXPECT_EQ(std::distance(fs::directory_iterator(ferme), fs::directory_iterator()), 1);
#endif
}

#ifndef _WIN32
TEST_F(ExportExcel, LienSymboliqueALaPlaceDuFichierProvisoireRefuse) {
  const fs::path cible = dossier_ / "export.xlsx";
  const fs::path ailleurs = dossier_ / "ailleurs";
  { std::ofstream(ailleurs) << "autre"; }
  fs::create_symlink(ailleurs, dossier_ / "export.xlsx.provisoire");
  repondre(cible);
  exporter_vers_excel(appli_);
  attendre_export_excel(appli_);
  ASSERT_TRUE(appli_.avis);
  EXPECT_EQ(appli_.avis->genre, Avis::Erreur);
  EXPECT_EQ(contenu(ailleurs), "autre");
  EXPECT_FALSE(fs::exists(cible));
}
#endif

// The export's thread held where the provisional file exists and the workbook is not yet
// written, until released or asked to stop.
class ExportRetenu : public ExportExcel {
 protected:
  void SetUp() override {
    ExportExcel::SetUp();
    definir_pause_export([this](const std::function<bool()>& arret_demande) {
      atteint_.store(true);
      while (!libere_.load() && !arret_demande()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  void TearDown() override {
    libere_.store(true);
    attendre_export_excel(appli_);
    definir_pause_export({});
    ExportExcel::TearDown();
  }
  // Starts the export to `cible` and waits until its thread is held.
  void lancer(const fs::path& cible) {
    repondre(cible);
    exporter_vers_excel(appli_);
    for (int i = 0; i < 10000 && !atteint_.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(atteint_.load());
  }
  static bool provisoire_de(const fs::path& cible) {
    fs::path p = cible;
    p += ".provisoire";
    return fs::exists(p);
  }

  std::atomic<bool> atteint_{false};
  std::atomic<bool> libere_{false};
};

// While the workbook is written the window goes on: the dossier may change (the export keeps
// the copy taken at the click), the progress shows in the message bar, and a second export is
// refused without a dialog.
TEST_F(ExportRetenu, LaFenetreContinuePendantLExport) {
  Personne p;
  p.id = 1, p.code = "B-0001", p.nom = "Avant";
  appli_.dossier.personnes = {p};
  const fs::path cible = dossier_ / "export.xlsx";
  lancer(cible);
  EXPECT_TRUE(appli_.export_excel.en_cours());
  EXPECT_TRUE(provisoire_de(cible));
  EXPECT_TRUE(suivre_export_excel(appli_));
  ASSERT_TRUE(appli_.avis);
  EXPECT_EQ(appli_.avis->genre, Avis::Info);
  EXPECT_EQ(appli_.avis->texte.rfind("Export Excel en cours : ", 0), 0u) << appli_.avis->texte;

  appli_.dossier.personnes[0].nom = "Après";
  exporter_vers_excel(appli_);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, MESSAGE_EXPORT_EN_COURS}));
  EXPECT_EQ(demandes_.size(), 1u);

  libere_.store(true);
  for (int i = 0; i < 20000 && suivre_export_excel(appli_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(appli_.export_excel.en_cours());
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "Export enregistré dans " + cible.string() + " (8" + AVERTISSEMENT}));
  EXPECT_EQ(fichiers(), (std::vector<fs::path>{"export.xlsx"}));
  if (const auto lu = lecteur_classeur::lire(cible.string())) {
    EXPECT_EQ((*lu)["feuilles"][1]["lignes"][1][1]["valeur"], "Avant");
  }
}

// Closing or locking the dossier during an export stops it: its thread is gone when the call
// returns, no workbook is written and no provisional file is left.
TEST_F(ExportRetenu, FermerOuVerrouillerArreteLExportSansRienLaisser) {
  const struct {
    const char* nom;
    std::function<void(Appli&)> arreter;
  } cas[] = {{"fermer", [](Appli& a) { reinitialiser(a); }},
             {"verrouiller", [](Appli& a) { verrouiller(a); }},
             {"quitter", [](Appli& a) { a.export_excel = TravailExport{}; }}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    appli_.dossier_ouvert = true;
    appli_.verrouille = false;
    atteint_.store(false);
    const fs::path cible = dossier_ / (std::string(c.nom) + ".xlsx");
    lancer(cible);
    ASSERT_TRUE(provisoire_de(cible));
    c.arreter(appli_);
    EXPECT_FALSE(appli_.export_excel.en_cours());
    EXPECT_FALSE(provisoire_de(cible));
    EXPECT_FALSE(fs::exists(cible));
    EXPECT_TRUE(fichiers().empty());
  }
  // The progress shown gives way to the outcome.
  atteint_.store(false);
  appli_.dossier_ouvert = true;
  lancer(dossier_ / "x.xlsx");
  EXPECT_TRUE(suivre_export_excel(appli_));
  reinitialiser(appli_);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "Export Excel annulé : aucun fichier n'a été écrit."}));
}

// The two workbooks the program writes: the export and the takeover template. Each gives its
// outcome as an error text, or nothing on success.
struct EcritureClasseur {
  const char* nom;
  std::function<std::optional<std::string>(Appli&)> lancer;
};

const EcritureClasseur ECRITURES_CLASSEUR[] = {
    {"export",
     [](Appli& a) -> std::optional<std::string> {
       exporter_vers_excel(a);
       // The workbook is written on a thread of its own: its outcome comes once it is done.
       attendre_export_excel(a);
       if (a.avis && a.avis->genre == Avis::Erreur) return a.avis->texte;
       return std::nullopt;
     }},
    {"modèle",
     [](Appli& a) -> std::optional<std::string> {
       a.ouverture.erreur_reprise_excel.reset();
       enregistrer_modele_excel(a);
       return a.ouverture.erreur_reprise_excel;
     }},
};

std::vector<fs::path> noms_dans(const fs::path& dossier) {
  std::vector<fs::path> f;
  for (const auto& e : fs::directory_iterator(dossier)) f.push_back(e.path().filename());
  std::sort(f.begin(), f.end());
  return f;
}

#ifndef _WIN32
// A workbook saved through a symbolic link goes beside the file the link names; nothing in
// clear is left beside the link or beside that file, after a failure as after a success.
TEST_F(ExportExcel, ParUnLienSymboliqueRienEnClairACoteDuLien) {
  const fs::path vrai = dossier_ / "vrai";
  const fs::path liens = dossier_ / "liens";
  fs::create_directories(vrai);
  fs::create_directories(liens);
  for (const EcritureClasseur& ecriture : ECRITURES_CLASSEUR) {
    SCOPED_TRACE(ecriture.nom);
    const fs::path cible = vrai / "classeur.xlsx";
    const fs::path lien = liens / "classeur.xlsx";
    fs::remove(lien);
    { std::ofstream(cible) << "ancien classeur"; }
    fs::create_symlink(cible, lien);
    for (const EtapeFichier etape : {EtapeFichier::Lecture, EtapeFichier::Ecriture, EtapeFichier::Renommage}) {
      definir_pannes([etape](EtapeFichier e, const fs::path&) -> std::optional<int> {
        if (e == etape) return ENOSPC;
        return std::nullopt;
      });
      repondre(lien);
      EXPECT_TRUE(ecriture.lancer(appli_));
      definir_pannes({});
      EXPECT_EQ(contenu(cible), "ancien classeur");
      EXPECT_EQ(noms_dans(liens), std::vector<fs::path>{"classeur.xlsx"});
      EXPECT_EQ(noms_dans(vrai), std::vector<fs::path>{"classeur.xlsx"});
    }
    repondre(lien);
    EXPECT_EQ(ecriture.lancer(appli_), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(lien));
    EXPECT_EQ(contenu(cible).substr(0, 2), "PK");
    EXPECT_EQ(noms_dans(liens), std::vector<fs::path>{"classeur.xlsx"});
    EXPECT_EQ(noms_dans(vrai), std::vector<fs::path>{"classeur.xlsx"});
  }
}

// When the workbook writer's own writes fail (a full disk; here the file size limit of the
// process, which fails them the same way), the message gives the system's words, not the
// compression library's code, and nothing is left behind.
TEST_F(ExportExcel, EcritureDuClasseurRefuseeLesMotsDuSysteme) {
  for (const EcritureClasseur& ecriture : ECRITURES_CLASSEUR) {
    SCOPED_TRACE(ecriture.nom);
    repondre(dossier_ / "classeur.xlsx");
    rlimit avant{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &avant), 0);
    rlimit limite = avant;
    limite.rlim_cur = 4096;
    const auto signal_avant = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    const auto erreur = ecriture.lancer(appli_);
    ::setrlimit(RLIMIT_FSIZE, &avant);
    std::signal(SIGXFSZ, signal_avant);
    ASSERT_TRUE(erreur);
    EXPECT_TRUE(erreur->ends_with(" : " + texte_erreur_systeme(EFBIG))) << *erreur;
    EXPECT_TRUE(fichiers().empty());
  }
}
#endif

using MenuExport = BancEcrans;

TEST_F(MenuExport, LeBoutonDuMenuExporteLeDossierEnMemoireSansToucherSonFichier) {
  const fs::path fichier = poser("suivi.kvld", "Maison du Lac", "lac-2026-secret");
  ouvrir(fichier, "lac-2026-secret");
  Personne p;
  p.id = 1, p.code = "B-0001", p.nom = "Non enregistrée";
  appli.dossier.personnes.push_back(p);
  trame();

  // The entry sits between the saving buttons and "Verrouiller".
  EXPECT_TRUE(banc.affiche("Enregistrer une copie…\tExporter vers Excel…\tVerrouiller\tFermer le dossier"))
      << banc.texte();

  repondre(racine / "export");
  cliquer(fenetre("##haut") / LIBELLE_EXPORT_EXCEL);
  attendre_export_excel(appli);
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(demandes[0].nom_propose, "Dozar Kavel - Maison du Lac - export du 2026-03-06.xlsx");
  const fs::path cible = racine / "export.xlsx";
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte, "Export enregistré dans " + cible.string() + " (8" + AVERTISSEMENT);
  EXPECT_TRUE(provisoires().empty());
  EXPECT_TRUE(a_des_modifications(appli));
  EXPECT_EQ(appli.chemin_dossier, fichier);

  if (const auto lu = lecteur_classeur::lire(cible.string())) {
    EXPECT_EQ((*lu)["feuilles"][1]["lignes"][1][1]["valeur"], "Non enregistrée");
  }
}

}  // namespace
