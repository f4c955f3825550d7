#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#endif
#if defined(__linux__) && __has_include(<linux/landlock.h>)
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#define DK_LANDLOCK 1
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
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
#include "app/coquille/confirmation.hpp"
#include "app/coquille/verrou.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/modele.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/app/erreurs_systeme.hpp"
#include "tests/noyau/documents/lecteur_classeur.hpp"

namespace test_export_excel {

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
// A link planted under the provisional file's name is nobody's write in progress: it is removed,
// never followed, and the workbook takes its target's place.
TEST_F(ExportExcel, LienSymboliqueALaPlaceDuFichierProvisoireNonSuivi) {
  const fs::path cible = dossier_ / "export.xlsx";
  const fs::path ailleurs = dossier_ / "ailleurs";
  { std::ofstream(ailleurs) << "autre"; }
  fs::create_symlink(ailleurs, dossier_ / "export.xlsx.provisoire");
  repondre(cible);
  exporter_vers_excel(appli_);
  attendre_export_excel(appli_);
  ASSERT_TRUE(appli_.avis);
  EXPECT_EQ(appli_.avis->genre, Avis::Info) << appli_.avis->texte;
  EXPECT_EQ(contenu(ailleurs), "autre");
  EXPECT_EQ(contenu(cible).substr(0, 2), "PK");
  EXPECT_EQ(fichiers(), (std::vector<fs::path>{"ailleurs", "export.xlsx"}));
}
#endif

// The export's thread held at one of its stages (before it copies the dossier, or before it
// writes the workbook), until released or asked to stop.
class ExportRetenu : public ExportExcel {
 protected:
  void SetUp() override {
    ExportExcel::SetUp();
    definir_pause_export([this](SuiviExport::Etape etape, const std::function<bool()>& arret_demande) {
      if (etape != etape_) return;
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
  SuiviExport::Etape etape_ = SuiviExport::Lignes;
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
  // The workbook is made in memory: nothing is on the disk before it is complete.
  EXPECT_TRUE(fichiers().empty());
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
    c.arreter(appli_);
    EXPECT_FALSE(appli_.export_excel.en_cours());
    EXPECT_TRUE(fichiers().empty());
  }
}

// Closing the dossier while an export runs stops it, and the message of the closing keeps what
// became of the export: written whole (it ended before it saw the request), stopped, or failed.
// Locking shows the outcome alone (the lock has no message of its own).
TEST_F(ExportExcel, FermerPendantUnExportGardeSonIssueDansLeMessage) {
  const fs::path cible = dossier_ / "export.xlsx";
  const std::string ecrit = message_export_reussi(cible, 12);
  const std::string annule = "Export Excel annulé : aucun fichier n'a été écrit.";
  const std::string echoue = "L'export n'a pas pu être enregistré : disque plein";
  const struct {
    const char* nom;
    TravailExport::Tache tache;
    Avis::Genre genre;
    std::string issue;
  } taches[] = {
      {"écrit en entier", [](SuiviExport&) -> Resultat<std::size_t> { return std::size_t{12}; }, Avis::Info, ecrit},
      {"arrêté",
       [](SuiviExport& s) -> Resultat<std::size_t> {
         while (!s.annule.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
         return echec(TEXTE_ECRITURE_ARRETEE);
       },
       Avis::Info, annule},
      {"échoué", [](SuiviExport&) -> Resultat<std::size_t> { return echec("disque plein"); }, Avis::Erreur, echoue},
  };
  const struct {
    const char* nom;
    std::function<void(Appli&)> fermer;
    std::string texte;  // before the export's outcome
  } fermetures[] = {
      {"fermer", [](Appli& a) { fermer_dossier(a); }, "Dossier fermé : la clé a été effacée de la mémoire. "},
      {"fermer sans enregistrer",
       [](Appli& a) {
         a.confirmation = Confirmation::FermerDossier;
         (void)repondre_confirmation(a, ReponseConfirmation::NonEnregistree);
       },
       "Dossier fermé sans enregistrer les dernières modifications. "},
      {"verrouiller", [](Appli& a) { verrouiller(a); }, ""},
  };
  for (const auto& f : fermetures) {
    for (const auto& t : taches) {
      SCOPED_TRACE(std::string(f.nom) + ", " + t.nom);
      appli_.dossier_ouvert = true;
      appli_.verrouille = false;
      appli_.dossier_enregistre = cloner_dossier(appli_.dossier);
      appli_.avis = Avis{Avis::Info, "Export Excel en cours : 40 %…"};
      appli_.export_excel.cible = cible;
      appli_.export_excel.lancer(t.tache);
      f.fermer(appli_);
      EXPECT_FALSE(appli_.export_excel.en_cours());
      EXPECT_EQ(appli_.avis, (Avis{t.genre, f.texte + t.issue}));
    }
  }
  // Without an export, the closing's message alone.
  appli_.dossier_ouvert = true;
  fermer_dossier(appli_);
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "Dossier fermé : la clé a été effacée de la mémoire."}));
}

// The two workbooks the program writes: the export and the takeover template. Each gives its
// outcome as an error text, or nothing on success.
struct EcritureClasseur {
  const char* nom;
  std::function<std::optional<std::string>(Appli&)> lancer;
  // The steps on the disk (the export makes its workbook in memory: it reads nothing back).
  std::vector<EtapeFichier> etapes;
};

const EcritureClasseur ECRITURES_CLASSEUR[] = {
    {"export",
     [](Appli& a) -> std::optional<std::string> {
       exporter_vers_excel(a);
       // The workbook is written on a thread of its own: its outcome comes once it is done.
       attendre_export_excel(a);
       if (a.avis && a.avis->genre == Avis::Erreur) return a.avis->texte;
       return std::nullopt;
     },
     {EtapeFichier::Ecriture, EtapeFichier::Renommage}},
    {"modèle",
     [](Appli& a) -> std::optional<std::string> {
       a.ouverture.erreur_reprise_excel.reset();
       enregistrer_modele_excel(a);
       return a.ouverture.erreur_reprise_excel;
     },
     {EtapeFichier::Lecture, EtapeFichier::Ecriture, EtapeFichier::Renommage}},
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
    for (const EtapeFichier etape : ecriture.etapes) {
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

#ifdef DK_LANDLOCK
// The export writes nowhere but in the folder chosen: no temporary file of its sheets anywhere
// else (a temporary folder, the working folder…), even one made and removed at once. A child
// process runs it with the system's own sandbox (Landlock) refusing every creation, removal and
// write of a file outside that folder: a writer that needed one would fail there.
TEST_F(ExportExcel, AucunFichierHorsDuDossierChoisi) {
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) GTEST_SKIP() << "the system's sandbox (Landlock) is not available here";
  const fs::path choisi = dossier_ / "choisi";
  fs::create_directories(choisi);
  // Enough rows for every part of a sheet to pass the writer's buffers many times over.
  for (uint32_t i = 1; i <= 3000; ++i) {
    Personne p;
    p.id = i, p.code = "B-" + std::to_string(i), p.nom = "Nom " + std::to_string(i), p.prenom = "Prénom";
    appli_.dossier.personnes.push_back(p);
    appli_.dossier.bilans.push_back(Bilan{i, i, TypeBilan::Initial, d(2026, 1, 2), "", Valeurs{{Mesure::Poids, 70.5}}});
  }
  repondre(choisi / "export.xlsx");
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    uint64_t ecritures = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                         LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                         LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                         LANDLOCK_ACCESS_FS_MAKE_SYM;
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
    if (abi >= 3) ecritures |= LANDLOCK_ACCESS_FS_TRUNCATE;
#endif
    landlock_ruleset_attr attr{};
    attr.handled_access_fs = ecritures;
    const int regles = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (regles < 0) ::_exit(10);
    landlock_path_beneath_attr permis{};
    permis.allowed_access = ecritures;
    permis.parent_fd = ::open(choisi.c_str(), O_PATH | O_CLOEXEC);
    if (permis.parent_fd < 0 || ::syscall(SYS_landlock_add_rule, regles, LANDLOCK_RULE_PATH_BENEATH, &permis, 0) != 0)
      ::_exit(11);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::syscall(SYS_landlock_restrict_self, regles, 0) != 0)
      ::_exit(12);
    // The sandbox holds: a file elsewhere is refused.
    const fs::path ailleurs = fs::temp_directory_path() / ("dk-export-ailleurs-" + std::to_string(::getpid()));
    if (::open(ailleurs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) >= 0) ::_exit(13);
    exporter_vers_excel(appli_);
    attendre_export_excel(appli_);
    const bool ecrit = appli_.avis && appli_.avis->genre == Avis::Info && appli_.avis->texte.starts_with("Export enregistré");
    if (!ecrit && appli_.avis) std::fprintf(stderr, "%s\n", appli_.avis->texte.c_str());
    ::_exit(ecrit ? 0 : 1);
  }
  int etat = 0;
  ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
  ASSERT_TRUE(WIFEXITED(etat));
  EXPECT_EQ(WEXITSTATUS(etat), 0) << "1: the export failed in the sandbox; 10 to 13: the sandbox could not be set";
  EXPECT_EQ(noms_dans(choisi), std::vector<fs::path>{"export.xlsx"});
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

}  // namespace test_export_excel

namespace test_export_excel {

// The frame that starts the export copies nothing: the export's thread copies the dossier, held
// here before its copy while frames go on. Until the copy is made the frames draw neither the
// screen nor the confirmation window, which could edit the dossier, then both come back; the
// workbook holds the dossier as it was at the click, not as it was edited after the copy.
TEST_F(MenuExport, LaCopieDuDossierSeFaitHorsDeLaTrame) {
  std::atomic<bool> atteint{false};
  std::atomic<bool> libere{false};
  definir_pause_export([&](SuiviExport::Etape etape, const std::function<bool()>& arret_demande) {
    if (etape != SuiviExport::Copie) return;
    atteint.store(true);
    while (!libere.load() && !arret_demande()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  const fs::path fichier = poser("suivi.kvld", "Maison du Lac", "lac-2026-secret");
  ouvrir(fichier, "lac-2026-secret");
  Personne p;
  p.id = 1, p.code = "B-0001", p.nom = "Au clic";
  appli.dossier.personnes.push_back(p);
  trame();
  const std::string notice = "Export Excel : copie du dossier en cours…";
  EXPECT_FALSE(banc.affiche(notice));

  repondre(racine / "export");
  cliquer(fenetre("##haut") / LIBELLE_EXPORT_EXCEL);
  // The frame of the click has returned; the copy has not begun.
  for (int i = 0; i < 10000 && !atteint.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(atteint.load());
  EXPECT_TRUE(appli.export_excel.copie_en_cours());
  appli.confirmation = Confirmation::SupprimerPersonne;
  appli.cible_confirmation = 1;
  trame(2);
  EXPECT_TRUE(banc.affiche(notice)) << banc.texte();
  EXPECT_FALSE(banc.affiche("Supprimer cette personne ?"));
  EXPECT_EQ(appli.dossier.personnes.size(), 1u);

  libere.store(true);
  for (int i = 0; i < 10000 && appli.export_excel.copie_en_cours(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(appli.export_excel.copie_en_cours());
  appli.dossier.personnes[0].nom = "Après la copie";
  trame(2);
  EXPECT_FALSE(banc.affiche(notice));
  EXPECT_TRUE(banc.affiche("Supprimer cette personne ?"));
  appli.confirmation.reset();
  attendre_export_excel(appli);
  definir_pause_export({});
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte, "Export enregistré dans " + (racine / "export.xlsx").string() + " (8" + AVERTISSEMENT);
  if (const auto lu = lecteur_classeur::lire((racine / "export.xlsx").string())) {
    EXPECT_EQ((*lu)["feuilles"][1]["lignes"][1][1]["valeur"], "Au clic");
  }
}

}  // namespace test_export_excel
