// Reads one takeover file as the program does, so that its peak memory can be measured with
// `/usr/bin/time -v` (scripts/mesurer-memoire-reprise), and writes the files measured:
//
//   memoire-reprise classeur FICHIER             the workbook's reading, plan and takeover
//   memoire-reprise web FICHIER                  the web backup's reading and conversion
//   memoire-reprise ecrire-web FICHIER PERSONNES a web backup of the generated dossier, scaled
//
// Prints one line: what was read, or the message shown to the user. A tool for developers.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "app/operations/reprise.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/sauvegarde_web.hpp"
#include "noyau/reprise/classeur.hpp"

namespace {

// The generator's sizes, without prescribers or prescriptions (the files measured hold none).
TailleDossier taille_sans_prescripteurs(std::size_t personnes) {
  TailleDossier t = taille_pour(personnes);
  t.prescripteurs = 0;
  t.prescriptions = 0;
  return t;
}

int classeur(const char* chemin) {
  const auto r = lire_classeur_a_reprendre(chemin, *Date::depuis_amj(2025, 6, 30));
  if (!r) {
    std::printf("message : %s\n", r.erreur().c_str());
    return 0;
  }
  std::size_t lignes = 0;
  for (const auto& f : r->classeur.feuilles) lignes += f.lignes.size();
  std::printf("%zu feuille(s), %zu ligne(s), %zu illisible(s), %zu personne(s) reprise(s)\n",
              r->classeur.feuilles.size(), lignes, r->classeur.feuilles_illisibles.size(),
              r->resultat.dossier.personnes.size());
  return 0;
}

int web(const char* chemin) {
  const auto r = lire_fichier_sauvegarde_web(chemin);
  if (!r) {
    std::printf("message : %s\n", r.erreur().c_str());
    return 0;
  }
  std::printf("%zu personne(s), %zu bilan(s), %zu séance(s), %zu avertissement(s)\n", r->dossier.personnes.size(),
              r->dossier.bilans.size(), r->dossier.seances.size(), r->avertissements.size());
  return 0;
}

int ecrire_web(const char* chemin, std::string_view personnes) {
  std::size_t n = 0;
  std::from_chars(personnes.data(), personnes.data() + personnes.size(), n);
  const std::string texte = sauvegarde_web(generer_dossier(taille_sans_prescripteurs(n)));
  std::ofstream f(chemin, std::ios::binary);
  f.write(texte.data(), static_cast<std::streamsize>(texte.size()));
  return f ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "classeur" && argc == 3) return classeur(argv[2]);
  if (mode == "web" && argc == 3) return web(argv[2]);
  if (mode == "ecrire-web" && argc == 4) return ecrire_web(argv[2], argv[3]);
  std::fprintf(stderr,
               "memoire-reprise classeur FICHIER | web FICHIER | ecrire-web FICHIER PERSONNES\n");
  return 2;
}
