// The takeover when the memory runs out: in a child process whose address space may grow only a
// little beyond what it holds, reading a web backup, reading a workbook and taking it over
// again after a change of its mapping each end with a French message instead of stopping the
// program.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ecrans/reprise_excel.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/operations/reprise.hpp"
#include "tests/noyau/reprise/ecrivain_zip.hpp"

namespace test_reprise_memoire {

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)

namespace fs = std::filesystem;

const Date AUJOURDHUI = *Date::depuis_amj(2025, 3, 14);

// Runs `f` in a child process whose address space may grow by `marge` bytes, and gives its
// result; -1 when the child ended otherwise (an exception nobody caught stops it).
template <class F>
int avec_peu_de_memoire(uint64_t marge, F f) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // What the process freed at the top of its heap is given back first, so that it cannot
    // serve as the margin.
    ::malloc_trim(0);
    std::ifstream etat("/proc/self/status");
    std::string ligne;
    uint64_t taille_kio = 0;
    while (std::getline(etat, ligne))
      if (ligne.starts_with("VmSize:")) taille_kio = std::stoull(ligne.substr(7));
    struct rlimit limite {};
    limite.rlim_cur = limite.rlim_max = (taille_kio << 10) + marge;
    if (::setrlimit(RLIMIT_AS, &limite) != 0) ::_exit(10);
    ::_exit(f());
  }
  int etat = 0;
  if (pid < 0 || ::waitpid(pid, &etat, 0) != pid || !WIFEXITED(etat)) return -1;
  return WEXITSTATUS(etat);
}

// Whether this process has malloc arenas besides the main one (made by other threads, such as
// the computation threads an earlier test of the same process started): after a fork they
// stay mapped and serve the child's allocations without growing its address space, so the
// limit no longer holds. Each test runs in a process of its own under CTest.
bool autres_arenes() {
  char* texte = nullptr;
  std::size_t taille = 0;
  FILE* f = ::open_memstream(&texte, &taille);
  if (f == nullptr) return false;
  ::malloc_info(0, f);
  std::fclose(f);
  const std::string info(texte, taille);
  std::free(texte);
  return info.find("<heap nr=\"1\"") != std::string::npos;
}

class RepriseSansMemoire : public ::testing::Test {
 protected:
  void SetUp() override {
    if (autres_arenes()) GTEST_SKIP() << "d'autres fils ont leur propre tas dans ce processus : lancer ce test seul";
    racine = fs::temp_directory_path() / ("dk-memoire-" + std::to_string(::getpid()));
    fs::create_directories(racine);
  }
  void TearDown() override { fs::remove_all(racine); }
  fs::path racine;
};

TEST_F(RepriseSansMemoire, SauvegardeWeb) {
  // 60,000 persons as the web edition writes them, about 18 MB: with 4 MB to spare the file
  // itself cannot be held; with 4 MB more than the file, the dossier made of it cannot.
  const fs::path chemin = racine / "grande.json";
  {
    std::ofstream f(chemin, std::ios::binary);
    f << R"({"format":"rapport-kavel/suivi","personnes":[)";
    for (int i = 0; i < 60'000; ++i) {
      if (i > 0) f << ',';
      f << R"({"id":"p)" << i << R"(","code":"B-)" << i << R"(","nom":"Martin","prenom":"Léa","naissance":"1971-05-03",)"
        << R"("sexe":"Femme","dateAccueil":"2024-01-01T08:00:00.000Z","origine":"Médecin traitant",)"
        << R"("pathologies":["Diabète"],"ald":"Oui","dateSortie":null,"motifSortie":null,"suivi3":null,)"
        << R"("suivi6":null,"suivi12":null,"creeLe":"2025-01-01T00:00:00.000Z"})";
    }
    f << "]}";
  }
  const std::string attendu = "Impossible de lire " + texte_chemin(chemin) + " : mémoire insuffisante";
  for (const uint64_t marge : {uint64_t{4} << 20, fs::file_size(chemin) + (uint64_t{4} << 20)}) {
    EXPECT_EQ(avec_peu_de_memoire(marge,
                                  [&] {
                                    const auto r = lire_fichier_sauvegarde_web(chemin);
                                    return r ? 1 : r.erreur() == attendu ? 0 : 2;
                                  }),
              0)
        << (marge >> 20) << " Mo";
  }
  // With the memory it needs, the same file reads.
  const auto r = lire_fichier_sauvegarde_web(chemin);
  ASSERT_TRUE(r) << r.erreur();
  EXPECT_EQ(r->dossier.personnes.size(), 60'000u);
}

TEST_F(RepriseSansMemoire, ClasseurEtChangementDeCorrespondance) {
  // 60,000 persons over three columns.
  std::string lignes = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Identifiant</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>Nom</t></is></c>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><t>Date d'accueil</t></is></c></row>";
  for (int i = 2; i <= 60'001; ++i) {
    const std::string n = std::to_string(i);
    lignes += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>B-" + n + "</t></is></c><c r=\"B" + n +
              "\" t=\"inlineStr\"><is><t>Martin</t></is></c><c r=\"C" + n + "\"><v>45300</v></c></row>";
  }
  const fs::path chemin = racine / "grand.xlsx";
  {
    const auto octets = essai_zip::classeur_xlsx({{"Bénéficiaires", "", essai_zip::feuille_xml(lignes)}});
    std::ofstream(chemin, std::ios::binary)
        .write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
    lignes = {};
  }
  EXPECT_EQ(avec_peu_de_memoire(uint64_t{4} << 20,
                                [&] {
                                  const auto r = lire_classeur_a_reprendre(chemin, AUJOURDHUI);
                                  return r ? 1 : r.erreur() == TEXTE_MEMOIRE_REPRISE_EXCEL ? 0 : 2;
                                }),
            0);

  // Read with all the memory it needs, then taken over again after a change with too little.
  auto reprise = lire_classeur_a_reprendre(chemin, AUJOURDHUI);
  ASSERT_TRUE(reprise) << reprise.erreur();
  ASSERT_EQ(reprise->resultat.dossier.personnes.size(), 60'000u);
  EXPECT_EQ(avec_peu_de_memoire(uint64_t{4} << 20,
                                [&] {
                                  const ChangementPlan sans_nom{
                                      ChangementPlan::Colonne{TableImport::Beneficiaires, ChampImport::Nom, std::nullopt}};
                                  if (appliquer_changement(*reprise, sans_nom, AUJOURDHUI)) return 1;
                                  return reprise->resultat.dossier.personnes.empty() ? 0 : 2;
                                }),
            0);
}

#endif

}  // namespace test_reprise_memoire
