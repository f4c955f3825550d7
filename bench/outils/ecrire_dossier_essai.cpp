// Writes the large generated dossier of the benchmarks as an encrypted dossier file, to try
// the program on a dossier of a big centre:
//
//   ecrire-dossier-essai <fichier.kvld> <code> [personnes]
//
// The code (at least 8 characters) is the one to type when opening the file. With a number of
// persons, every list is scaled from the benchmarks' sizes (10,000 persons). An existing file
// is never replaced. A tool for developers and testers, not a part of the program.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/fichiers.hpp"
#include "bench/commun/generateur.hpp"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fputs("usage : ecrire-dossier-essai <fichier.kvld> <code> [personnes]\n", stderr);
    return 2;
  }
  const std::filesystem::path chemin = avec_extension(chemin_depuis_texte(argv[1]), EXTENSION_DOSSIER);
  std::error_code ec;
  if (std::filesystem::exists(chemin, ec)) {
    std::fprintf(stderr, "%s existe déjà : choisissez un autre nom.\n", texte_chemin(chemin).c_str());
    return 1;
  }
  std::size_t personnes = TailleDossier{}.personnes;
  if (argc == 4) {
    const std::string_view n(argv[3]);
    const auto [fin, erreur] = std::from_chars(n.data(), n.data() + n.size(), personnes);
    if (erreur != std::errc() || fin != n.data() + n.size() || personnes == 0) {
      std::fprintf(stderr, "nombre de personnes illisible : %s\n", argv[3]);
      return 2;
    }
  }
  Dossier dossier = generer_dossier(taille_pour(personnes));
  const std::size_t n = dossier.personnes.size();
  const std::size_t bilans = dossier.bilans.size();
  auto cree = creer_coffre(chemin, std::move(dossier), argv[2]);
  // The code was handed on the command line: nothing of it is kept here beyond the key.
  std::memset(argv[2], 0, std::strlen(argv[2]));
  if (!cree) {
    std::fprintf(stderr, "%s\n", cree.erreur().c_str());
    return 1;
  }
  effacer_cle(cree->cle);
  std::printf("Dossier écrit : %s (%zu personnes, %zu bilans).\n", texte_chemin(chemin).c_str(), n, bilans);
  return 0;
}
