// What the program keeps of its memory once a dossier is closed: opens a dossier file as the
// window does, exports it to Excel, closes it, as many times as asked, and prints the size of
// the address space and the resident memory (from /proc/self/status) before the first opening,
// then with the dossier open, after its export and after its closing, with the bytes of the
// large blocks still mapped. A tool for developers (Linux):
//
//   memoire-fermeture <fichier.kvld> <code> [cycles]
//
// The dossier files come from `ecrire-dossier-essai` or `outil-dossier grand`; the workbooks
// are written to a temporary folder, removed at the end. Figures are reported, never asserted.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "app/appli.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/operations/export_excel.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/processeurs.hpp"
#include "noyau/base/grands_blocs.hpp"

namespace {

struct Etat {
  long taille_kio = 0;
  long residente_kio = 0;
};

Etat etat_processus() {
  Etat e;
  std::ifstream f("/proc/self/status");
  std::string ligne;
  while (std::getline(f, ligne)) {
    if (ligne.starts_with("VmSize:")) e.taille_kio = std::stol(ligne.substr(7));
    if (ligne.starts_with("VmRSS:")) e.residente_kio = std::stol(ligne.substr(6));
  }
  return e;
}

void afficher(std::string_view quand, const Etat& depart) {
  const Etat e = etat_processus();
  std::printf("%-22.*s espace %7.1f Mo (%+7.1f)  résidente %7.1f Mo (%+7.1f)  grands blocs %6.1f Mo\n",
              static_cast<int>(quand.size()), quand.data(), e.taille_kio / 1024.0,
              (e.taille_kio - depart.taille_kio) / 1024.0, e.residente_kio / 1024.0,
              (e.residente_kio - depart.residente_kio) / 1024.0, octets_grands_blocs_projetes() / 1048576.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fputs("usage : memoire-fermeture <fichier.kvld> <code> [cycles]\n", stderr);
    return 2;
  }
  int cycles = 1;
  if (argc == 4) {
    const std::string_view n(argv[3]);
    const auto [fin, erreur] = std::from_chars(n.data(), n.data() + n.size(), cycles);
    if (erreur != std::errc() || fin != n.data() + n.size() || cycles <= 0) {
      std::fprintf(stderr, "nombre de cycles illisible : %s\n", argv[3]);
      return 2;
    }
  }
  const std::filesystem::path dossier = chemin_depuis_texte(argv[1]);
  const TexteSecret code(argv[2]);
  std::memset(argv[2], 0, std::strlen(argv[2]));
  const std::filesystem::path temporaire =
      std::filesystem::temp_directory_path() / ("dk-memoire-fermeture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(temporaire);
  definir_dialogues([&](const DemandeDialogue&) { return ReponseDialogue{temporaire / "export.xlsx", std::nullopt}; });
  // The computation threads, as the program makes them at start.
  regler_fils_de_calcul_sur_le_processus();

  Appli appli;
  const Etat depart = etat_processus();
  afficher("avant l'ouverture", depart);
  int code_sortie = 0;
  for (int i = 1; i <= cycles; ++i) {
    ouvrir_dossier(appli, dossier, code);
    if (!appli.dossier_ouvert) {
      std::fprintf(stderr, "%s\n", appli.ouverture.erreur_ouverture.value_or("ouverture impossible").c_str());
      code_sortie = 1;
      break;
    }
    afficher("ouvert (" + std::to_string(i) + ")", depart);
    exporter_vers_excel(appli);
    attendre_export_excel(appli);
    if (!appli.avis || appli.avis->genre != Avis::Info) {
      std::fprintf(stderr, "%s\n", appli.avis ? appli.avis->texte.c_str() : "export sans issue");
      code_sortie = 1;
      break;
    }
    afficher("exporté (" + std::to_string(i) + ")", depart);
    fermer_dossier(appli);
    afficher("fermé (" + std::to_string(i) + ")", depart);
  }
  std::error_code ec;
  std::filesystem::remove_all(temporaire, ec);
  return code_sortie;
}
