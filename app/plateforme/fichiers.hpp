#pragma once
// The file operations the program needs, behind plain functions: whole-file reading, the
// atomic write (temporary file, flush, rename over the target, flush of the folder), the plain
// write of the documents, folder creation and listing, deletion, and the advisory lock held on
// an open dossier with the identity of its file. Failures come back as the system's text followed by
// " (os error N)", ready to be embedded in a French message.
//
// Tests make any step fail through `definir_pannes`, to show that a failure at any point
// leaves the files whole and the messages truthful.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"

// The steps a test can make fail.
enum class EtapeFichier : uint8_t {
  Lecture,          // reading a whole file
  Creation,         // creating the file written (for an atomic write, its temporary file)
  Ecriture,         // writing its bytes
  Vidage,           // flushing them to the disk
  Renommage,        // renaming it over the target
  CreationDossier,  // creating a folder and its parents
  Listage,          // listing a folder
  Suppression,      // deleting a file
};

// A test hook: given a step and the path it works on, the system error number to simulate,
// or nothing to let the step run. Absent in the program.
using Pannes = std::function<std::optional<int>(EtapeFichier, const std::filesystem::path&)>;
void definir_pannes(Pannes pannes);
// The error number the test hook gives for this step, or nothing (always nothing in the
// program). For the few steps done outside these functions.
std::optional<int> panne(EtapeFichier etape, const std::filesystem::path& chemin);

// "No such file or directory (os error 2)".
std::string texte_erreur_systeme(int code);

// A library that works through the C library's files (the workbook writer) leaves its error
// number there: `effacer_erreur_c` clears it before the call, `texte_erreur_c` gives the number
// it left in the system's words, like `texte_erreur_systeme`.
void effacer_erreur_c();
std::string texte_erreur_c(int numero);

// A path as text: its characters, each invalid sequence replaced by U+FFFD.
std::string texte_chemin(const std::filesystem::path& chemin);
// The last component (file name) as text; empty when the path has none.
std::string texte_nom_fichier(const std::filesystem::path& chemin);
// A path from a UTF-8 text.
std::filesystem::path chemin_depuis_texte(const std::string& texte);

// The suffix appended to the target of an atomic write.
inline constexpr const char* SUFFIXE_PROVISOIRE = ".provisoire";

// No file is read whole beyond this size: a dossier is far smaller, and a file picked by
// mistake (a disk image, a video) must be refused before it fills the memory.
inline constexpr uint64_t TAILLE_MAX_LECTURE = uint64_t{1} << 30;
// The error text of a file above that size.
inline constexpr const char* TEXTE_TROP_VOLUMINEUX = "fichier trop volumineux (plus de 1 Gio)";
// The system's error number of a file above the size its reader accepts.
#ifdef _WIN32
inline constexpr int ERREUR_FICHIER_TROP_GRAND = 223;  // ERROR_FILE_TOO_LARGE
#else
inline constexpr int ERREUR_FICHIER_TROP_GRAND = EFBIG;
#endif
// The system's error number of a reading that found no memory to hold the file.
#ifdef _WIN32
inline constexpr int ERREUR_MEMOIRE_INSUFFISANTE = 8;  // ERROR_NOT_ENOUGH_MEMORY
#else
inline constexpr int ERREUR_MEMOIRE_INSUFFISANTE = ENOMEM;
#endif
// The error text of an atomic write whose target was replaced or changed by another program
// while it was being written: the write is given up rather than undo the other's.
inline constexpr const char* TEXTE_CIBLE_CHANGEE =
    "le fichier a été modifié ou remplacé par un autre programme pendant l'enregistrement : il n'est pas écrasé";
// The start of the error text of an atomic write that meets the temporary file of another
// where no lock tells whether it is still being written; its name follows (" : « … »").
inline constexpr const char* TEXTE_PROVISOIRE_INCERTAIN =
    "un fichier provisoire d'un autre enregistrement est déjà là, et ce support ne permet pas de savoir s'il "
    "est encore en cours d'écriture (autre fenêtre ou autre ordinateur) ; s'il ne l'est plus, supprimez-le";
// The error text of an atomic write that meets another one on the same target.
inline constexpr const char* TEXTE_ECRITURE_EN_COURS =
    "un autre enregistrement de ce fichier est en cours (autre fenêtre ou autre ordinateur)";

// The whole file, when it is a plain file of at most TAILLE_MAX_LECTURE bytes. A lack of memory
// is an error like any other, never the end of the program.
Resultat<std::vector<uint8_t>> lire_fichier(const std::filesystem::path& chemin);
// The same under a lower cap: a larger file gives the system's text for a file too large.
Resultat<std::vector<uint8_t>> lire_fichier(const std::filesystem::path& chemin, uint64_t maximum);
// The first `n` bytes of a plain file (fewer when it is shorter).
Resultat<std::vector<uint8_t>> lire_debut_fichier(const std::filesystem::path& chemin, std::size_t n);

// What tells a file on the disk from another one or from an earlier state of itself: a
// replacement gives another node, an edit in place another size or modification time.
struct IdentiteFichier {
  uint64_t peripherique = 0;
  uint64_t noeud = 0;
  uint64_t taille = 0;
  int64_t modification = 0;  // in the system's own unit
  friend bool operator==(const IdentiteFichier&, const IdentiteFichier&) = default;
};

// The identity of the file the path names (links followed), or nothing when there is none.
std::optional<IdentiteFichier> identite_fichier(const std::filesystem::path& chemin);

// The other names (hard links) in its folder of the file the path names, found by its identity.
// Empty for a file with one name, the usual case, at the cost of one look at the file.
std::vector<std::filesystem::path> autres_noms_du_fichier(const std::filesystem::path& chemin);

#ifdef _WIN32
// Renames the file open through `poignee` (a handle with delete access) over `cible` with POSIX
// semantics, which replace a target that others hold open sharing its deletion (a plain replacing
// rename is then refused): 0, or the system's error.
int renommer_par_la_poignee(void* poignee, const std::filesystem::path& cible);
#endif

class FichierVerrou;

// An open dossier file and the advisory lock held on it while it is open in this window. The
// lock belongs to the open file (an open-file-description lock, or a byte-range lock beyond
// the end of the file under Windows), so it falls with the process: a crash leaves nothing
// behind. Where the file system grants no lock, or grants one to everybody (a share whose
// server keeps none), a lock file beside the dossier stands in for it (see fichier_verrou.hpp);
// the file is held and its identity known all the same.
class VerrouFichier {
 public:
  VerrouFichier();
  VerrouFichier(VerrouFichier&& autre) noexcept;
  VerrouFichier& operator=(VerrouFichier&& autre) noexcept;
  VerrouFichier(const VerrouFichier&) = delete;
  VerrouFichier& operator=(const VerrouFichier&) = delete;
  ~VerrouFichier();

  // A file is held.
  bool tenu() const { return poignee_ != -1; }
  // The file system's lock was granted on it.
  bool verrouille() const { return verrouille_; }
  // Held on a file system that grants no real lock.
  bool sans_verrou_systeme() const { return tenu() && !verrouille_; }
  // The lock file standing in for the lock, when one is held.
  const FichierVerrou* fichier_verrou() const { return fichier_verrou_.get(); }
  FichierVerrou* fichier_verrou() { return fichier_verrou_.get(); }
  // The identity of the file when it was locked or last written through the atomic write.
  const std::optional<IdentiteFichier>& identite() const { return identite_; }
  // Closes the file; the lock goes with it (a lock file is removed).
  void liberer();

 private:
  friend struct AccesVerrou;
  std::intptr_t poignee_ = -1;  // a file descriptor, or a Windows handle
  bool verrouille_ = false;
  std::optional<IdentiteFichier> identite_;
  std::unique_ptr<FichierVerrou> fichier_verrou_;
};

struct ErreurVerrou {
  bool deja_ouvert = false;  // another window or another computer holds the lock
  std::string texte;         // the system error otherwise
  std::string detenteur;     // who holds it, when a lock file tells ("par marie sur le poste …")
};

// Opens the file and takes its lock, without waiting.
Resultat<VerrouFichier, ErreurVerrou> verrouiller_fichier(const std::filesystem::path& chemin);

// The whole file through the held handle, with the limits of `lire_fichier`; `chemin` names it
// in the test hook.
Resultat<std::vector<uint8_t>> lire_fichier(const VerrouFichier& verrou, const std::filesystem::path& chemin);

// Writes the bytes so that the target holds either its old content or the whole new one:
// "{target}.provisoire" is created exclusively (a leftover of an earlier failure is removed
// first, but only when its lock could be taken: one being written by another program, or one
// on a file system without locks, is not), written, flushed and renamed over the target, then
// the folder is flushed. A target that is a symbolic link is resolved, so that the file it
// names is replaced beside itself. The new file keeps the permissions, the group (where the
// system allows) and the extended attributes (ACLs among them) of the file it replaces; a new
// one is owner-only. On any failure the temporary file it made is removed and the target is
// untouched. The temporary file is renamed only while it is still the one written here.
//
// With a lock: the target must still be the file the lock holds (else TEXTE_CIBLE_CHANGEE), and
// a lock file standing in for the lock must still be this program's; a leftover temporary file
// of the target is then this program's own and is removed. Where the file system grants no
// lock, a lock file is taken for a target that has none yet. The lock moves to the new file
// and records its identity.
Resultat<void> ecrire_atomique(const std::filesystem::path& chemin, std::span<const uint8_t> octets,
                               VerrouFichier* verrou = nullptr);

// The same for a file that belongs to the dossier `dossier` holds open here (its backups, the
// record of a change of code). Where a leftover temporary file of it cannot be judged by its own
// lock (a file system without locks), the dossier's lock, still this program's, tells that
// nobody else writes it: it is this program's own and removed.
Resultat<void> ecrire_atomique_du_dossier(const std::filesystem::path& chemin, std::span<const uint8_t> octets,
                                          VerrouFichier& dossier);

// Removes a temporary file of an atomic write that nobody is writing any more; false when
// another program is writing it, or when that cannot be told (no lock on its file system) and
// no dossier held here (`dossier`, as for the writing above) vouches for it.
bool supprimer_provisoire_abandonne(const std::filesystem::path& provisoire, VerrouFichier* dossier = nullptr);

// The temporary file of an atomic write of `cible` (symbolic links already followed), made for
// a writer that takes only a file name (the workbook library): created exclusively and
// owner-only under the atomic write's own name, a leftover being handled as that write handles
// one, and held (locked where the file system allows) until taken back. Its maker knows it for
// its own: taken back and removed before the atomic write, it is never taken for another
// save's. Removed, while it is still this one, when dropped.
class ProvisoireNomme {
 public:
  static Resultat<ProvisoireNomme> creer(const std::filesystem::path& cible);
  ProvisoireNomme(ProvisoireNomme&& autre) noexcept;
  ProvisoireNomme& operator=(ProvisoireNomme&&) = delete;
  ProvisoireNomme(const ProvisoireNomme&) = delete;
  ~ProvisoireNomme();

  const std::filesystem::path& chemin() const { return chemin_; }
  // What the writer put in it, read back, and the file removed; an error when its name no
  // longer names the file made here (another program replaced it).
  Resultat<std::vector<uint8_t>> reprendre();

 private:
  ProvisoireNomme(std::filesystem::path chemin, std::intptr_t poignee)
      : chemin_(std::move(chemin)), poignee_(poignee) {}
  void abandonner();
  std::filesystem::path chemin_;
  std::intptr_t poignee_ = -1;  // its descriptor; under Windows 0 while held (the writer needs it unopened)
};

// The file a path names once the symbolic links of its last component are followed.
std::filesystem::path cible_des_liens(const std::filesystem::path& chemin);

// Writes the bytes straight into the file, creating it (owner-only permissions) or emptying
// it first. On failure the file is left as the failed write left it.
Resultat<void> ecrire_fichier(const std::filesystem::path& chemin, std::span<const uint8_t> octets);
Resultat<void> ecrire_fichier(const std::filesystem::path& chemin, std::string_view texte);

// A document (page, CSV file) written where the user chose, through the atomic write: a failure
// (a full disk) leaves an earlier file of that name whole. A place that holds something else
// than a plain file or a folder (a named pipe, a device) is refused and left as it is.
Resultat<void> ecrire_document(const std::filesystem::path& chemin, std::string_view texte);

// Creates the folder and every missing parent, flushing the folder that holds each new one. An
// existing folder is a success.
Resultat<void> creer_dossiers(const std::filesystem::path& chemin);

// The names of a folder's entries (file names, not paths), whatever their type; an entry that
// cannot be read is skipped. Fails when the folder itself cannot be listed.
Resultat<std::vector<std::filesystem::path>> lister_noms(const std::filesystem::path& dossier);

// Deletes a file, also when it is marked read-only.
Resultat<void> supprimer_fichier(const std::filesystem::path& chemin);

// Something exists at the path (its metadata can be read).
bool existe(const std::filesystem::path& chemin);
// The path names an existing folder.
bool est_dossier(const std::filesystem::path& chemin);

// Two paths equal component by component (the separator kind and a trailing separator do not
// matter; names are compared exactly, case included).
bool memes_chemins(const std::filesystem::path& a, const std::filesystem::path& b);
