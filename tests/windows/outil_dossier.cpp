// A dossier file written, read and held open by the program's own functions, from the command
// line. Built for Linux and for Windows: scripts/dossiers-croises has each system open the
// other's files, and scripts/fumee-wine holds a dossier open in one process while another one
// tries to open it.
//
//   outil-dossier ecrire <file> <code>           the example dossier of 2 March 2026, sealed
//   outil-dossier lire <file> <code> <out.json>  the JSON text of the dossier in the file
//   outil-dossier ouvrir <file> <code>           opens it as the window does: exit status 0 when
//                                                opened, 3 when another process holds it open
//   outil-dossier tenir <file> <code> <signal>   opens it, renames the structure and saves, prints
//                                                "tenu", then keeps it open until <signal> exists
//   outil-dossier grand <file> <code> <n>        the benchmarks' generated dossier of n persons
//                                                (every list scaled with it), sealed
// Paths and codes are UTF-8.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/appli.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/fichiers.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/json.hpp"
#include "tests/app/dossier_exemple.hpp"

namespace {

int erreur(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

Appli appli_du_jour() {
  Appli appli;
  appli.aujourdhui = *Date::depuis_amj(2026, 3, 2);
  return appli;
}

int ecrire(const std::string& fichier, const std::string& code) {
  auto cree = creer_coffre(chemin_depuis_texte(fichier), dossier_exemple(*Date::depuis_amj(2026, 3, 2)), code);
  return cree ? 0 : erreur(cree.erreur());
}

int grand(const std::string& fichier, const std::string& code, const std::string& nombre) {
  std::size_t personnes = 0;
  const auto [fin, ec] = std::from_chars(nombre.data(), nombre.data() + nombre.size(), personnes);
  if (ec != std::errc() || fin != nombre.data() + nombre.size() || personnes == 0) {
    return erreur("nombre de personnes illisible : " + nombre);
  }
  auto cree = creer_coffre(chemin_depuis_texte(fichier), generer_dossier(taille_pour(personnes)), code);
  return cree ? 0 : erreur(cree.erreur());
}

int lire(const std::string& fichier, const std::string& code, const std::string& sortie) {
  auto octets = lire_fichier(chemin_depuis_texte(fichier));
  if (!octets) return erreur(octets.erreur());
  auto d = dechiffrer_dossier(*octets, code);
  if (!d) return erreur(d.erreur());
  std::string json;
  ecrire_dossier_json(d->dossier, json);
  auto ecrit = ecrire_fichier(chemin_depuis_texte(sortie), json);
  return ecrit ? 0 : erreur(ecrit.erreur());
}

int ouvrir(const std::string& fichier, const std::string& code) {
  Appli appli = appli_du_jour();
  ouvrir_dossier(appli, chemin_depuis_texte(fichier), TexteSecret(code));
  if (appli.dossier_ouvert) return 0;
  const std::string message = appli.ouverture.erreur_ouverture.value_or("");
  std::fprintf(stderr, "%s\n", message.c_str());
  return message == MESSAGE_DEJA_OUVERT ? 3 : 1;
}

int tenir(const std::string& fichier, const std::string& code, const std::string& signal) {
  Appli appli = appli_du_jour();
  ouvrir_dossier(appli, chemin_depuis_texte(fichier), TexteSecret(code));
  if (!appli.dossier_ouvert) return erreur(appli.ouverture.erreur_ouverture.value_or(""));
  // A save replaces the file by a rename: the lock must be held again on the new file.
  appli.dossier.structure.nom += " (tenu)";
  if (!enregistrer_dossier(appli, false)) return erreur(appli.avis ? appli.avis->texte : "");
  std::printf("tenu\n");
  std::fflush(stdout);
  for (int i = 0; i < 1200 && !existe(chemin_depuis_texte(signal)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "ecrire" && argc == 4) return ecrire(argv[2], argv[3]);
  if (mode == "lire" && argc == 5) return lire(argv[2], argv[3], argv[4]);
  if (mode == "ouvrir" && argc == 4) return ouvrir(argv[2], argv[3]);
  if (mode == "tenir" && argc == 5) return tenir(argv[2], argv[3], argv[4]);
  if (mode == "grand" && argc == 5) return grand(argv[2], argv[3], argv[4]);
  std::fputs("usage : outil-dossier ecrire <fichier> <code>\n"
             "        outil-dossier lire <fichier> <code> <sortie.json>\n"
             "        outil-dossier ouvrir <fichier> <code>\n"
             "        outil-dossier tenir <fichier> <code> <signal>\n"
             "        outil-dossier grand <fichier> <code> <personnes>\n",
             stderr);
  return 2;
}
