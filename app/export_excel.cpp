#include "app/export_excel.hpp"

#include <cerrno>

#include "app/dossier_fichier.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "noyau/documents/classeur.hpp"
#include "noyau/texte/unicode.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {


// The provisional file is created owner-only before the workbook writer fills it, so that the
// health data it receives are never readable by others, even for a moment. A symbolic link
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

std::string nom_fichier_export(std::string_view nom_structure, Date aujourdhui) {
  const std::string nom = nom_fichier_propre(nom_structure);
  return "Dozar Kavel - " + std::string(sans_espaces_autour(nom)) + " - export du " + date_iso(aujourdhui) + ".xlsx";
}

Resultat<std::size_t> enregistrer_export_excel(const std::vector<FeuilleExport>& feuilles, const fs::path& cible) {
  // The workbook writer only writes to a file name: it fills the provisional file, whose bytes
  // then go through the atomic write (same provisional name, flushed, renamed over the target).
  fs::path provisoire = cible;
  provisoire += SUFFIXE_PROVISOIRE;  // on Windows native() is a wide string
  if (auto r = preparer_provisoire(provisoire); !r) return echec(r.erreur());
  auto ecrit = ecrire_classeur(feuilles, nom_pour_classeur(provisoire));
  if (!ecrit) {
    retirer(provisoire);
    return echec(std::move(ecrit).erreur());
  }
  auto octets = lire_fichier(provisoire);
  if (!octets) {
    retirer(provisoire);
    return echec(std::move(octets).erreur());
  }
  if (auto r = ecrire_atomique(cible, *octets); !r) {
    retirer(provisoire);
    return echec(r.erreur());
  }
  return *ecrit;
}

void exporter_vers_excel(Appli& appli) {
  if (!appli.dossier_ouvert) return;
  // The sheets reflect the dossier at the moment of the click, unsaved changes included.
  const std::vector<FeuilleExport> feuilles = construire_feuilles_export(appli.dossier, appli.aujourdhui);

  DemandeDialogue demande;
  demande.genre = GenreDialogue::Enregistrer;
  demande.titre = "Où enregistrer l'export Excel du dossier ?";
  demande.nom_filtre = "Classeur Excel";
  demande.extension = "xlsx";
  demande.nom_propose = nom_fichier_export(appli.dossier.structure.nom, appli.aujourdhui);
  const ReponseDialogue reponse = montrer_dialogue(demande);
  if (reponse.erreur) {
    afficher_erreur(appli, *reponse.erreur);
    return;
  }
  if (!reponse.chemin) return;

  const fs::path cible = avec_extension(*reponse.chemin, "xlsx");
  const auto r = enregistrer_export_excel(feuilles, cible);
  if (!r) {
    afficher_erreur(appli, "L'export n'a pas pu être enregistré : " + r.erreur());
    return;
  }
  afficher_info(appli, "Export enregistré dans " + texte_chemin(cible) + " (" + std::to_string(*r) +
                           " feuilles). Il contient les données de santé des personnes, sans chiffrement : "
                           "rangez-le en lieu sûr et supprimez-le après usage.");
}
