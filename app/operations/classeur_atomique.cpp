#include "app/operations/classeur_atomique.hpp"

#include <cerrno>

#include "app/plateforme/fichiers.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The provisional file is created owner-only before the workbook writer fills it, so that the
// health data it may receive are never readable by others, even for a moment. A symbolic link
// planted at its place is refused rather than followed.
Resultat<void> preparer_provisoire(const fs::path& provisoire) {
  if (auto e = panne(EtapeFichier::Creation, provisoire)) return echec(texte_erreur_systeme(*e));
#ifndef _WIN32
  const int fd = ::open(provisoire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return echec(texte_erreur_systeme(errno));
  ::fchmod(fd, 0600);
  ::close(fd);
#else
  // Created empty by the system's own call: a folder that cannot take the file is reported in
  // the system's words, not in the workbook writer's.
  if (auto r = ecrire_fichier(provisoire, std::string_view{}); !r) return echec(r.erreur());
#endif
  return {};
}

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

void retirer(const fs::path& chemin) {
  if (existe(chemin)) (void)supprimer_fichier(chemin);
}

}  // namespace

Resultat<void> ecrire_classeur_atomique(const fs::path& demande, const EcrivainClasseur& ecrire) {
  // Resolved once: a target reached through a symbolic link is written beside the file the link
  // names, where the atomic write puts its own provisional file. A name made from the link would
  // leave the whole workbook in clear beside the link.
  const fs::path cible = cible_des_liens(demande);
  // The provisional name is the atomic write's own: once the workbook is read back, that write
  // replaces the provisional file with its own and renames it over the target.
  fs::path provisoire = cible;
  provisoire += SUFFIXE_PROVISOIRE;  // on Windows native() is a wide string
  if (auto r = preparer_provisoire(provisoire); !r) return r;
  effacer_erreur_c();
  int erreur_c = 0;
  if (auto r = ecrire(nom_pour_classeur(provisoire), &erreur_c); !r) {
    // The system's words for a failure of the file itself (a full disk), not the library's.
    const std::string texte = erreur_c != 0 ? texte_erreur_c(erreur_c) : r.erreur();
    retirer(provisoire);
    return echec(texte);
  }
  auto octets = lire_fichier(provisoire);
  if (!octets) {
    retirer(provisoire);
    return echec(std::move(octets).erreur());
  }
  if (auto r = ecrire_atomique(cible, *octets); !r) {
    retirer(provisoire);
    return r;
  }
  return {};
}
