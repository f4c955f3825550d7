#include "app/operations/classeur_atomique.hpp"

#include "app/plateforme/fichiers.hpp"

namespace fs = std::filesystem;

namespace {

// The workbook writer takes the file name as bytes and opens it with the C library's narrow
// functions (even on Windows, where it is built with mingw-w64): on Windows those read the name
// in the process code page, which the program's manifest makes UTF-8 (Windows 10 version 1903
// and later), so the name is given in UTF-8; elsewhere, the system's own bytes.
std::string nom_pour_classeur(const fs::path& chemin) {
#ifdef _WIN32
  return texte_chemin(chemin);
#else
  return chemin.native();
#endif
}

}  // namespace

Resultat<void> ecrire_classeur_atomique(const fs::path& demande, const EcrivainClasseur& ecrire) {
  // Resolved once: a target reached through a symbolic link is written beside the file the link
  // names, where the atomic write puts its own provisional file. A name made from the link would
  // leave the whole workbook in clear beside the link.
  const fs::path cible = cible_des_liens(demande);
  // The provisional file bears the atomic write's own name, and is this writer's own: taken back
  // and removed before that write makes its own under the name, so that it is never taken for
  // another save's (where no lock tells, as on a share without locks). Dropped on every failure.
  auto provisoire = ProvisoireNomme::creer(cible);
  if (!provisoire) return echec(provisoire.erreur());
  effacer_erreur_c();
  int erreur_c = 0;
  if (auto r = ecrire(nom_pour_classeur(provisoire->chemin()), &erreur_c); !r) {
    // The system's words for a failure of the file itself (a full disk), not the library's.
    return echec(erreur_c != 0 ? texte_erreur_c(erreur_c) : r.erreur());
  }
  auto octets = provisoire->reprendre();
  if (!octets) return echec(std::move(octets).erreur());
  return ecrire_atomique(cible, *octets);
}
