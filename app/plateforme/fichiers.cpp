#include "app/plateforme/fichiers.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "app/plateforme/fichier_verrou.hpp"
#include "noyau/fichier/sauvegarde.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

// The inside of a lock, for the functions of this file only.
struct AccesVerrou {
  static VerrouFichier faire(std::intptr_t poignee, bool verrouille, std::optional<IdentiteFichier> identite,
                             std::unique_ptr<FichierVerrou> fichier_verrou = nullptr) {
    VerrouFichier v;
    v.poignee_ = poignee;
    v.verrouille_ = verrouille;
    v.identite_ = identite;
    v.fichier_verrou_ = std::move(fichier_verrou);
    return v;
  }
  static std::intptr_t poignee(const VerrouFichier& v) { return v.poignee_; }
  // The lock file the lock holds for this target, if any.
  static FichierVerrou* fichier_pour(VerrouFichier& v, const std::filesystem::path& cible) {
    if (!v.fichier_verrou_ || !memes_chemins(v.fichier_verrou_->dossier(), cible)) return nullptr;
    return v.fichier_verrou_.get();
  }
  static std::unique_ptr<FichierVerrou> extraire(VerrouFichier& v) { return std::move(v.fichier_verrou_); }
};

namespace fs = std::filesystem;

namespace {

// Whether this program holds the dossier now: the file system's lock, or a lock file still its
// own. Then nobody else writes the files that belong to the dossier.
bool tient_le_dossier(VerrouFichier& v) {
  if (!v.tenu()) return false;
  if (v.verrouille()) return true;
  FichierVerrou* f = v.fichier_verrou();
  return f != nullptr && !f->verifier();
}

Pannes& pannes_actives() {
  static Pannes p;
  return p;
}

Echec<std::string> echec_systeme(int code) { return echec(texte_erreur_systeme(code)); }

// Components of a path, without the empty one a trailing separator gives.
std::vector<fs::path> composants(const fs::path& p) {
  std::vector<fs::path> c;
  for (const auto& e : p)
    if (!e.empty()) c.push_back(e);
  return c;
}

}  // namespace

void definir_pannes(Pannes pannes) { pannes_actives() = std::move(pannes); }

std::optional<int> panne(EtapeFichier etape, const fs::path& chemin) {
  const Pannes& p = pannes_actives();
  if (!p) return std::nullopt;
  return p(etape, chemin);
}

bool memes_chemins(const fs::path& a, const fs::path& b) { return composants(a) == composants(b); }

VerrouFichier::VerrouFichier() = default;

VerrouFichier::VerrouFichier(VerrouFichier&& autre) noexcept
    : poignee_(std::exchange(autre.poignee_, -1)),
      verrouille_(std::exchange(autre.verrouille_, false)),
      identite_(std::exchange(autre.identite_, std::nullopt)),
      fichier_verrou_(std::move(autre.fichier_verrou_)) {}

VerrouFichier& VerrouFichier::operator=(VerrouFichier&& autre) noexcept {
  if (this != &autre) {
    liberer();
    poignee_ = std::exchange(autre.poignee_, -1);
    verrouille_ = std::exchange(autre.verrouille_, false);
    identite_ = std::exchange(autre.identite_, std::nullopt);
    fichier_verrou_ = std::move(autre.fichier_verrou_);
  }
  return *this;
}

VerrouFichier::~VerrouFichier() { liberer(); }

namespace {

// A lock file for a target about to be written where the file system grants no lock, or the
// error to report.
Resultat<std::unique_ptr<FichierVerrou>> prendre_fichier_verrou(const fs::path& chemin) {
  auto pris = FichierVerrou::prendre(chemin);
  if (!pris) {
    const ErreurVerrou& e = pris.erreur();
    if (!e.deja_ouvert) return echec(e.texte);
    return echec(e.detenteur.empty() ? std::string(TEXTE_ECRITURE_EN_COURS) : "ce fichier est ouvert " + e.detenteur);
  }
  return std::move(pris).valeur();
}

}  // namespace

fs::path cible_des_liens(const fs::path& chemin) {
  fs::path p = chemin;
  // A bounded walk: a loop of links ends where the system would refuse it too.
  for (int i = 0; i < 40; ++i) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) return p;
    const fs::path lien = fs::read_symlink(p, ec);
    if (ec) return p;
    p = lien.is_absolute() ? lien : p.parent_path() / lien;
  }
  return p;
}

#ifdef _WIN32

namespace {

std::string utf8_depuis_large(const std::wstring& w) {
  if (w.empty()) return {};
  // Without WC_ERR_INVALID_CHARS, unpaired surrogates become U+FFFD.
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::wstring large_depuis_utf8(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

int derniere_erreur() { return static_cast<int>(GetLastError()); }

}  // namespace

std::string texte_erreur_systeme(int code) {
  wchar_t* tampon = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
  std::wstring w = n ? std::wstring(tampon, n) : std::wstring();
  if (tampon) LocalFree(tampon);
  while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
  // A system without words for this number (Wine lacks some) still says something.
  if (w.empty()) w = L"erreur syst\u00e8me";
  return utf8_depuis_large(w) + " (os error " + std::to_string(code) + ")";
}

void effacer_erreur_c() {
  errno = 0;
  _doserrno = 0;
}

// The C library of Windows keeps the system's own error number beside its errno when a file
// operation fails: that one has the system's words.
std::string texte_erreur_c(int numero) {
  const unsigned long systeme = _doserrno;
  if (systeme != 0) return texte_erreur_systeme(static_cast<int>(systeme));
  return std::string(std::strerror(numero)) + " (os error " + std::to_string(numero) + ")";
}

std::string texte_chemin(const fs::path& chemin) { return utf8_depuis_large(chemin.native()); }

fs::path chemin_depuis_texte(const std::string& texte) { return fs::path(large_depuis_utf8(texte)); }

namespace {

HANDLE poignee_de(const VerrouFichier& v) { return reinterpret_cast<HANDLE>(AccesVerrou::poignee(v)); }

std::optional<IdentiteFichier> identite_de(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION i;
  if (!GetFileInformationByHandle(h, &i)) return std::nullopt;
  IdentiteFichier id;
  id.peripherique = i.dwVolumeSerialNumber;
  id.noeud = (uint64_t{i.nFileIndexHigh} << 32) | i.nFileIndexLow;
  id.taille = (uint64_t{i.nFileSizeHigh} << 32) | i.nFileSizeLow;
  id.modification = static_cast<int64_t>((uint64_t{i.ftLastWriteTime.dwHighDateTime} << 32) |
                                         i.ftLastWriteTime.dwLowDateTime);
  return id;
}

// Reads from the start of an open file; beyond `maximum` bytes, the file is refused, or cut
// when `couper` is set.
Resultat<std::vector<uint8_t>> lire_poignee(HANDLE h, uint64_t maximum, bool couper) {
  LARGE_INTEGER taille{};
  if (!GetFileSizeEx(h, &taille)) return echec_systeme(derniere_erreur());
  const uint64_t connue = static_cast<uint64_t>(taille.QuadPart);
  if (!couper && connue > maximum) return echec(TEXTE_TROP_VOLUMINEUX);
  try {
    std::vector<uint8_t> octets;
    octets.reserve(static_cast<std::size_t>(std::min(connue, maximum)));
    LARGE_INTEGER debut{};
    if (!SetFilePointerEx(h, debut, nullptr, FILE_BEGIN)) return echec_systeme(derniere_erreur());
    uint8_t bloc[65536];
    for (;;) {
      DWORD voulu = sizeof bloc;
      if (couper) {
        if (octets.size() >= maximum) break;
        voulu = static_cast<DWORD>(std::min<uint64_t>(sizeof bloc, maximum - octets.size()));
      }
      DWORD lus = 0;
      if (!ReadFile(h, bloc, voulu, &lus, nullptr)) return echec_systeme(derniere_erreur());
      if (lus == 0) break;
      // A file that grows while it is read is held to the same bound.
      if (!couper && octets.size() + lus > maximum) return echec(TEXTE_TROP_VOLUMINEUX);
      octets.insert(octets.end(), bloc, bloc + lus);
    }
    return octets;
  } catch (const std::bad_alloc&) {
    return echec_systeme(ERROR_NOT_ENOUGH_MEMORY);
  }
}

Resultat<std::vector<uint8_t>> lire_chemin(const fs::path& chemin, uint64_t maximum, bool couper) {
  if (auto e = panne(EtapeFichier::Lecture, chemin)) return echec_systeme(*e);
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return echec_systeme(derniere_erreur());
  auto r = lire_poignee(h, maximum, couper);
  CloseHandle(h);
  return r;
}

// The lock is taken on one byte far beyond the end of the file: Windows locks forbid reading
// and writing the bytes they cover, and the file itself must stay readable.
OVERLAPPED zone_du_verrou() {
  OVERLAPPED ov{};
  ov.Offset = 0xFFFFFFFEu;
  ov.OffsetHigh = 0x7FFFFFFFu;
  return ov;
}

}  // namespace

void VerrouFichier::liberer() {
  if (poignee_ != -1) CloseHandle(reinterpret_cast<HANDLE>(poignee_));
  poignee_ = -1;
  verrouille_ = false;
  identite_.reset();
  // A lock file goes with it, but not from a process made by copying this one.
  FichierVerrou::abandonner_dans_copie(fichier_verrou_);
  fichier_verrou_.reset();
}

std::optional<IdentiteFichier> identite_fichier(const fs::path& chemin) {
  HANDLE h = CreateFileW(chemin.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  // A file deleted while another handle (our own lock) holds it keeps its name until that
  // handle closes: it is gone all the same, and a save must not bring it back.
  FILE_STANDARD_INFO info{};
  const bool supprime = GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) && info.DeletePending;
  auto id = supprime ? std::nullopt : identite_de(h);
  CloseHandle(h);
  return id;
}

namespace {

enum class EtatVerrou : uint8_t { Tenu, PrisAilleurs, Absent };

// Opens the file and takes its lock, without waiting; tells whether the lock is a real one: a
// redirector may refuse locks (ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION…) or grant every one,
// so a second handle of the same file must then be refused.
Resultat<std::pair<HANDLE, EtatVerrou>, ErreurVerrou> verrouiller_systeme(const fs::path& chemin) {
  // Every sharing allowed: the program itself reads the file for the daily backup and replaces
  // it by a rename while the lock is held.
  constexpr DWORD partage = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_READ | GENERIC_WRITE, partage, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    h = CreateFileW(chemin.c_str(), GENERIC_READ, partage, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return Echec<ErreurVerrou>{ErreurVerrou{false, texte_erreur_systeme(derniere_erreur()), {}}};
  OVERLAPPED ov = zone_du_verrou();
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
    const DWORD e = GetLastError();
    if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) {
      CloseHandle(h);
      return Echec<ErreurVerrou>{ErreurVerrou{true, {}, {}}};
    }
    return std::pair{h, EtatVerrou::Absent};
  }
  EtatVerrou etat = EtatVerrou::Tenu;
  HANDLE autre = CreateFileW(chemin.c_str(), GENERIC_READ, partage, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (autre != INVALID_HANDLE_VALUE) {
    OVERLAPPED ov2 = zone_du_verrou();
    if (LockFileEx(autre, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov2)) {
      UnlockFileEx(autre, 0, 1, 0, &ov2);
      etat = EtatVerrou::Absent;
    }
    CloseHandle(autre);
  }
  return std::pair{h, etat};
}

}  // namespace

Resultat<VerrouFichier, ErreurVerrou> verrouiller_fichier(const fs::path& chemin) {
  auto pris = verrouiller_systeme(chemin);
  if (!pris) return Echec<ErreurVerrou>{std::move(pris).erreur()};
  const auto [h, etat] = *pris;
  if (etat == EtatVerrou::Tenu) return AccesVerrou::faire(reinterpret_cast<std::intptr_t>(h), true, identite_de(h));
  // No real lock on this file system: a lock file beside the file stands in for it (one that
  // cannot be made leaves the file held without it).
  auto fichier = FichierVerrou::prendre(cible_des_liens(chemin));
  if (!fichier && fichier.erreur().deja_ouvert) {
    CloseHandle(h);
    return Echec<ErreurVerrou>{std::move(fichier).erreur()};
  }
  return AccesVerrou::faire(reinterpret_cast<std::intptr_t>(h), false, identite_de(h),
                            fichier ? std::move(fichier).valeur() : nullptr);
}

Resultat<std::vector<uint8_t>> lire_fichier(const VerrouFichier& verrou, const fs::path& chemin) {
  if (auto e = panne(EtapeFichier::Lecture, chemin)) return echec_systeme(*e);
  return lire_poignee(poignee_de(verrou), TAILLE_MAX_LECTURE, false);
}

namespace {

// Renames the complete temporary file over the target; 0, or the system's error. A read-only
// target is replaced too, as a rename does on Linux, and the new file stays read-only like the
// one it replaces: the attribute is lifted for the rename only (Windows refuses to replace a
// read-only file), and put back whatever the rename's outcome.
int renommer_par_dessus(const fs::path& provisoire, const fs::path& chemin) {
  const DWORD attributs = GetFileAttributesW(chemin.c_str());
  const bool lecture_seule = attributs != INVALID_FILE_ATTRIBUTES && !(attributs & FILE_ATTRIBUTE_DIRECTORY) &&
                             (attributs & FILE_ATTRIBUTE_READONLY);
  if (lecture_seule) {
    const DWORD sans = attributs & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (!SetFileAttributesW(chemin.c_str(), sans != 0 ? sans : FILE_ATTRIBUTE_NORMAL)) return derniere_erreur();
  }
  const bool ok = MoveFileExW(provisoire.c_str(), chemin.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  const int e = ok ? 0 : derniere_erreur();
  if (lecture_seule) SetFileAttributesW(chemin.c_str(), attributs);
  return e;
}

}  // namespace

bool supprimer_provisoire_abandonne(const fs::path& provisoire, VerrouFichier*) {
  if (panne(EtapeFichier::Suppression, provisoire)) return false;
  // A writer keeps its temporary file open without sharing: deleting it then fails, whoever
  // holds the dossier. A missing folder is not a write in progress: the creation that follows
  // reports it.
  if (DeleteFileW(provisoire.c_str())) return true;
  const DWORD e = GetLastError();
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

int renommer_par_la_poignee(void* poignee, const fs::path& cible) {
  const std::wstring nom = cible.native();
  std::vector<uint8_t> tampon(sizeof(FILE_RENAME_INFO) + nom.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(tampon.data());
  info->Flags = 0x1 /* REPLACE_IF_EXISTS */ | 0x2 /* POSIX_SEMANTICS */;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nom.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, nom.data(), nom.size() * sizeof(wchar_t));
  const auto classe = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22 /* RenameInfoEx */);
  if (SetFileInformationByHandle(static_cast<HANDLE>(poignee), classe, info, static_cast<DWORD>(tampon.size()))) return 0;
  return derniere_erreur();
}

std::vector<fs::path> autres_noms_du_fichier(const fs::path& chemin) {
  HANDLE h = CreateFileW(chemin.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool lu = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!lu || info.nNumberOfLinks <= 1) return {};
  const auto meme = [&](const fs::path& p) {
    HANDLE a = CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (a == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION i{};
    const bool ok = GetFileInformationByHandle(a, &i) && i.dwVolumeSerialNumber == info.dwVolumeSerialNumber &&
                    i.nFileIndexHigh == info.nFileIndexHigh && i.nFileIndexLow == info.nFileIndexLow;
    CloseHandle(a);
    return ok;
  };
  // No system call that every file system answers gives a file's names (a share seldom tells
  // them): those of its folder are found by their identity.
  std::vector<fs::path> noms;
  const fs::path dossier = chemin.parent_path();
  if (auto entrees = lister_noms(dossier))
    for (const fs::path& e : *entrees) {
      const fs::path p = dossier / e;
      if (e != chemin.filename() && meme(p)) noms.push_back(p);
    }
  return noms;
}

namespace {

// The temporary file of an atomic write, created exclusively: two writers of the same target
// never write into one. A leftover of an interrupted write is removed only when found, and only
// if nobody holds it.
Resultat<HANDLE> creer_provisoire(const fs::path& provisoire, DWORD acces, DWORD partage) {
  const auto creer = [&] {
    return CreateFileW(provisoire.c_str(), acces, partage, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE h = creer();
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    if (!supprimer_provisoire_abandonne(provisoire)) return echec(TEXTE_ECRITURE_EN_COURS);
    h = creer();
  }
  if (h == INVALID_HANDLE_VALUE) {
    const int e = derniere_erreur();
    if (e == ERROR_FILE_EXISTS || e == ERROR_SHARING_VIOLATION) return echec(TEXTE_ECRITURE_EN_COURS);
    return echec_systeme(e);
  }
  return h;
}

}  // namespace

Resultat<ProvisoireNomme> ProvisoireNomme::creer(const fs::path& cible) {
  const fs::path chemin = fs::path(cible.native() + L".provisoire");
  if (auto e = panne(EtapeFichier::Creation, chemin)) return echec_systeme(*e);
  // Created by the system's own call: a folder that cannot take the file is reported in the
  // system's words. Not kept open: the workbook writer opens it by its name.
  auto h = creer_provisoire(chemin, GENERIC_WRITE, FILE_SHARE_READ);
  if (!h) return echec(h.erreur());
  CloseHandle(*h);
  return ProvisoireNomme(chemin, 0);
}

void ProvisoireNomme::abandonner() {
  if (poignee_ == -1) return;
  DeleteFileW(chemin_.c_str());
  poignee_ = -1;
}

Resultat<std::vector<uint8_t>> ProvisoireNomme::reprendre() {
  auto octets = lire_fichier(chemin_);
  abandonner();
  return octets;
}

namespace {

Resultat<void> ecrire_atomique_avec(const fs::path& demande, std::span<const uint8_t> octets, VerrouFichier* verrou,
                                    VerrouFichier*) {
  const fs::path chemin = cible_des_liens(demande);
  const fs::path provisoire = fs::path(chemin.native() + L".provisoire");
  if (auto e = panne(EtapeFichier::Creation, provisoire)) return echec_systeme(*e);
  // The lock file of a target held without a real lock must still be this program's.
  FichierVerrou* tenu = verrou ? AccesVerrou::fichier_pour(*verrou, chemin) : nullptr;
  if (tenu)
    if (auto perdu = tenu->confirmer()) return echec(std::move(*perdu));
  auto cree = creer_provisoire(provisoire, GENERIC_WRITE | DELETE, 0);
  if (!cree) return echec(cree.erreur());
  HANDLE h = *cree;
  auto abandon = [&](int code) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    DeleteFileW(provisoire.c_str());
    return echec_systeme(code);
  };
  std::size_t pos = 0;
  while (pos < octets.size()) {
    if (auto e = panne(EtapeFichier::Ecriture, provisoire)) return abandon(*e);
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(octets.size() - pos, 1u << 30));
    DWORD ecrits = 0;
    if (!WriteFile(h, octets.data() + pos, n, &ecrits, nullptr)) return abandon(derniere_erreur());
    if (ecrits == 0) {
      CloseHandle(h);
      DeleteFileW(provisoire.c_str());
      return echec("failed to write whole buffer");
    }
    pos += ecrits;
  }
  if (auto e = panne(EtapeFichier::Vidage, provisoire)) return abandon(*e);
  if (!FlushFileBuffers(h)) return abandon(derniere_erreur());
  CloseHandle(h);
  h = INVALID_HANDLE_VALUE;
  // The target must still be the file the lock holds, and its lock file still this program's.
  if (verrou) {
    if (verrou->identite() && identite_fichier(chemin) != verrou->identite()) {
      DeleteFileW(provisoire.c_str());
      return echec(TEXTE_CIBLE_CHANGEE);
    }
    if (tenu)
      if (auto perdu = tenu->confirmer()) {
        DeleteFileW(provisoire.c_str());
        return echec(std::move(*perdu));
      }
  }
  if (auto e = panne(EtapeFichier::Renommage, chemin)) return abandon(*e);
  // The lock's handle would make the replacing rename fail on file systems without POSIX
  // renames (a USB stick): it is let go for the rename and taken again on the new file.
  const bool reprendre = verrou != nullptr;
  std::unique_ptr<FichierVerrou> fichier_verrou = tenu ? AccesVerrou::extraire(*verrou) : nullptr;
  if (verrou) verrou->liberer();
  auto reverrouiller = [&] {
    if (!reprendre) return;
    auto v = verrouiller_systeme(chemin);
    if (!v) {
      *verrou = AccesVerrou::faire(-1, false, identite_fichier(chemin), std::move(fichier_verrou));
      return;
    }
    const auto [nouvelle, etat] = *v;
    // Where the system grants no lock, a lock file stands in (taken now for a new target).
    if (etat != EtatVerrou::Tenu && !fichier_verrou)
      if (auto f = prendre_fichier_verrou(chemin)) fichier_verrou = std::move(f).valeur();
    *verrou = AccesVerrou::faire(reinterpret_cast<std::intptr_t>(nouvelle), etat == EtatVerrou::Tenu,
                                 identite_de(nouvelle), std::move(fichier_verrou));
  };
  if (const int e = renommer_par_dessus(provisoire, chemin); e != 0) {
    if (e != ERROR_ACCESS_DENIED) {
      reverrouiller();
      return abandon(e);
    }
    // Some targets (open elsewhere with delete sharing) only accept a replacing rename through
    // the open file with POSIX semantics.
    h = CreateFileW(provisoire.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      reverrouiller();
      return abandon(e);
    }
    if (renommer_par_la_poignee(h, chemin) != 0) {
      reverrouiller();
      return abandon(e);
    }
    CloseHandle(h);
  }
  reverrouiller();
  return {};
}

}  // namespace

Resultat<void> ecrire_fichier(const fs::path& chemin, std::span<const uint8_t> octets) {
  if (auto e = panne(EtapeFichier::Creation, chemin)) return echec_systeme(*e);
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return echec_systeme(derniere_erreur());
  std::size_t pos = 0;
  while (pos < octets.size()) {
    if (auto e = panne(EtapeFichier::Ecriture, chemin)) {
      CloseHandle(h);
      return echec_systeme(*e);
    }
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(octets.size() - pos, 1u << 30));
    DWORD ecrits = 0;
    if (!WriteFile(h, octets.data() + pos, n, &ecrits, nullptr)) {
      const int e = derniere_erreur();
      CloseHandle(h);
      return echec_systeme(e);
    }
    if (ecrits == 0) {
      CloseHandle(h);
      return echec("failed to write whole buffer");
    }
    pos += ecrits;
  }
  if (!CloseHandle(h)) return echec_systeme(derniere_erreur());
  return {};
}

Resultat<void> creer_dossiers(const fs::path& chemin) {
  if (auto e = panne(EtapeFichier::CreationDossier, chemin)) return echec_systeme(*e);
  // Each missing folder from the top, by the system's own call, so that a failure carries the
  // system's error (the C library's would be another numbering).
  std::vector<fs::path> a_creer{chemin};
  for (fs::path p = chemin.parent_path(); !p.empty() && !existe(p); p = p.parent_path()) {
    a_creer.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = a_creer.rbegin(); it != a_creer.rend(); ++it) {
    if (CreateDirectoryW(it->c_str(), nullptr)) continue;
    const int e = derniere_erreur();
    if (e != ERROR_ALREADY_EXISTS || !est_dossier(*it)) return echec_systeme(e);
  }
  return {};
}

Resultat<std::vector<fs::path>> lister_noms(const fs::path& dossier) {
  if (auto e = panne(EtapeFichier::Listage, dossier)) return echec_systeme(*e);
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((dossier / L"*").c_str(), &d);
  std::vector<fs::path> noms;
  if (h == INVALID_HANDLE_VALUE) {
    // The root of a drive has no "." entry: an empty one answers "file not found".
    const int e = derniere_erreur();
    if (e == ERROR_FILE_NOT_FOUND) return noms;
    return echec_systeme(e);
  }
  do {
    const std::wstring n = d.cFileName;
    if (n != L"." && n != L"..") noms.push_back(fs::path(n));
  } while (FindNextFileW(h, &d));
  FindClose(h);
  return noms;
}

Resultat<void> supprimer_fichier(const fs::path& chemin) {
  if (auto e = panne(EtapeFichier::Suppression, chemin)) return echec_systeme(*e);
  const DWORD attributs = GetFileAttributesW(chemin.c_str());
  if (attributs != INVALID_FILE_ATTRIBUTES && (attributs & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(chemin.c_str(), attributs & ~DWORD{FILE_ATTRIBUTE_READONLY});
  if (!DeleteFileW(chemin.c_str())) return echec_systeme(derniere_erreur());
  return {};
}

#else

namespace {

// Flushes a folder so that a rename inside it survives a crash.
void vider_dossier(const fs::path& dossier) {
  const int fd = ::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string texte_erreur_systeme(int code) {
  char tampon[256];
  // The GNU strerror_r returns a pointer that may or may not be the buffer.
  const char* t = strerror_r(code, tampon, sizeof tampon);
  return std::string(t) + " (os error " + std::to_string(code) + ")";
}

void effacer_erreur_c() { errno = 0; }

std::string texte_erreur_c(int numero) { return texte_erreur_systeme(numero); }

std::string texte_chemin(const fs::path& chemin) { return utf8_valide(chemin.native()); }

fs::path chemin_depuis_texte(const std::string& texte) { return fs::path(texte); }

namespace {

IdentiteFichier identite_de(const struct stat& st) {
  IdentiteFichier id;
  id.peripherique = static_cast<uint64_t>(st.st_dev);
  id.noeud = static_cast<uint64_t>(st.st_ino);
  id.taille = static_cast<uint64_t>(st.st_size);
  id.modification = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

bool meme_noeud(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock of the whole file through its open description, without waiting: 0 or the error.
int poser_verrou(int fd, short genre) {
  struct flock l {};
  l.l_type = genre;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 0;
  if (::fcntl(fd, F_OFD_SETLK, &l) == 0) return 0;
  return errno;
}

// The answers of a lock held by another open description.
bool pris_ailleurs(int erreur) { return erreur == EAGAIN || erreur == EACCES; }

enum class EtatVerrou : uint8_t { Tenu, PrisAilleurs, Absent };

// Takes the lock of the whole file through its open description, without waiting, and tells
// whether it is a real one: a file system may refuse locks (ENOLCK, EINVAL…) or say yes to
// every one, so another description of the same file must then see it.
EtatVerrou verrouiller_descripteur(int fd, short genre) {
  const int e = poser_verrou(fd, genre);
  if (pris_ailleurs(e)) return EtatVerrou::PrisAilleurs;
  if (e != 0) return EtatVerrou::Absent;
  // The second description asks for the lock as another program would; one that may only
  // be read (a read-only file) asks whether it could have it.
  const std::string lien = "/proc/self/fd/" + std::to_string(fd);
  int autre = ::open(lien.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  const bool ecriture = autre >= 0;
  if (!ecriture) autre = ::open(lien.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (autre < 0) return EtatVerrou::Tenu;  // cannot be told
  bool vu;
  if (ecriture) {
    vu = pris_ailleurs(poser_verrou(autre, F_WRLCK));
  } else {
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    vu = ::fcntl(autre, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
  }
  ::close(autre);  // a lock granted to it goes with it
  return vu ? EtatVerrou::Tenu : EtatVerrou::Absent;
}

// Removes the temporary file only while its name is still the file written here: another
// writer's file under the name is not ours to remove.
void supprimer_si_le_sien(int fd, const fs::path& provisoire) {
  struct stat tenu {}, nomme {};
  if (::fstat(fd, &tenu) == 0 && ::lstat(provisoire.c_str(), &nomme) == 0 && meme_noeud(tenu, nomme))
    ::unlink(provisoire.c_str());
}

// Reads from the start of an open file; beyond `maximum` bytes, the file is refused, or cut
// when `couper` is set.
Resultat<std::vector<uint8_t>> lire_descripteur(int fd, uint64_t maximum, bool couper) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return echec_systeme(errno);
  const uint64_t connue = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (!couper && connue > maximum) return echec(TEXTE_TROP_VOLUMINEUX);
  try {
    std::vector<uint8_t> octets;
    octets.reserve(static_cast<std::size_t>(std::min(connue, maximum)));
    uint8_t bloc[65536];
    for (;;) {
      std::size_t voulu = sizeof bloc;
      if (couper) {
        if (octets.size() >= maximum) break;
        voulu = static_cast<std::size_t>(std::min<uint64_t>(sizeof bloc, maximum - octets.size()));
      }
      const ssize_t n = ::pread(fd, bloc, voulu, static_cast<off_t>(octets.size()));
      if (n < 0) {
        if (errno == EINTR) continue;
        return echec_systeme(errno);
      }
      if (n == 0) break;
      // A file that grows while it is read is held to the same bound.
      if (!couper && octets.size() + static_cast<std::size_t>(n) > maximum) return echec(TEXTE_TROP_VOLUMINEUX);
      octets.insert(octets.end(), bloc, bloc + n);
    }
    return octets;
  } catch (const std::bad_alloc&) {
    return echec_systeme(ENOMEM);
  }
}

// Opens a plain file without waiting: a named pipe picked in a dialog would otherwise block the
// program until something writes into it. The descriptor, or the error number.
int ouvrir_fichier_simple(const fs::path& chemin, int drapeaux, int& erreur) {
  const int fd = ::open(chemin.c_str(), drapeaux | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    erreur = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    erreur = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

Resultat<std::vector<uint8_t>> lire_chemin(const fs::path& chemin, uint64_t maximum, bool couper) {
  if (auto e = panne(EtapeFichier::Lecture, chemin)) return echec_systeme(*e);
  int erreur = 0;
  const int fd = ouvrir_fichier_simple(chemin, O_RDONLY, erreur);
  if (fd < 0) return echec_systeme(erreur);
  auto r = lire_descripteur(fd, maximum, couper);
  ::close(fd);
  return r;
}

}  // namespace

void VerrouFichier::liberer() {
  if (poignee_ != -1) ::close(static_cast<int>(poignee_));
  poignee_ = -1;
  verrouille_ = false;
  identite_.reset();
  // A lock file goes with it, but not from a process made by copying this one.
  FichierVerrou::abandonner_dans_copie(fichier_verrou_);
  fichier_verrou_.reset();
}

std::optional<IdentiteFichier> identite_fichier(const fs::path& chemin) {
  struct stat st {};
  if (::stat(chemin.c_str(), &st) != 0) return std::nullopt;
  return identite_de(st);
}

Resultat<VerrouFichier, ErreurVerrou> verrouiller_fichier(const fs::path& chemin) {
  // The path may be replaced between the opening and the lock (another program saving): the
  // lock must be on the file the path names once it is held.
  for (int essai = 0;; ++essai) {
    int erreur = 0;
    short genre = F_WRLCK;
    int fd = ouvrir_fichier_simple(chemin, O_RDWR, erreur);
    if (fd < 0 && (erreur == EACCES || erreur == EROFS || erreur == EPERM)) {
      // A file that may only be read still takes a shared lock, which keeps writers out.
      fd = ouvrir_fichier_simple(chemin, O_RDONLY, erreur);
      genre = F_RDLCK;
    }
    if (fd < 0) return Echec<ErreurVerrou>{ErreurVerrou{false, texte_erreur_systeme(erreur), {}}};
    const EtatVerrou etat = verrouiller_descripteur(fd, genre);
    if (etat == EtatVerrou::PrisAilleurs) {
      ::close(fd);
      return Echec<ErreurVerrou>{ErreurVerrou{true, {}, {}}};
    }
    struct stat tenu {}, nomme {};
    ::fstat(fd, &tenu);
    if (essai < 3 && (::stat(chemin.c_str(), &nomme) != 0 || !meme_noeud(tenu, nomme))) {
      ::close(fd);
      continue;
    }
    if (etat == EtatVerrou::Tenu) return AccesVerrou::faire(fd, true, identite_de(tenu));
    // No real lock on this file system: a lock file beside the file stands in for it. One
    // that cannot be made (a folder that may only be read) leaves the file held without it:
    // a write then needs it and says why it cannot.
    auto fichier = FichierVerrou::prendre(cible_des_liens(chemin));
    if (!fichier && fichier.erreur().deja_ouvert) {
      ::close(fd);
      return Echec<ErreurVerrou>{std::move(fichier).erreur()};
    }
    return AccesVerrou::faire(fd, false, identite_de(tenu), fichier ? std::move(fichier).valeur() : nullptr);
  }
}

Resultat<std::vector<uint8_t>> lire_fichier(const VerrouFichier& verrou, const fs::path& chemin) {
  if (auto e = panne(EtapeFichier::Lecture, chemin)) return echec_systeme(*e);
  return lire_descripteur(static_cast<int>(AccesVerrou::poignee(verrou)), TAILLE_MAX_LECTURE, false);
}

namespace {

enum class Laisse : uint8_t { Supprime, EnCours, Incertain };

// A temporary file found under the name of the one about to be made: removed when nobody
// writes it; kept when another program does, or when that cannot be told (no real lock on
// its file system).
Laisse supprimer_laisse(const fs::path& provisoire) {
  if (panne(EtapeFichier::Suppression, provisoire)) return Laisse::EnCours;
  const int fd = ::open(provisoire.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Laisse::Supprime;
    // A link planted under the temporary name is nobody's write in progress.
    if (errno == ELOOP) return ::unlink(provisoire.c_str()) == 0 || errno == ENOENT ? Laisse::Supprime : Laisse::EnCours;
    return Laisse::EnCours;
  }
  // A writer holds the lock of its temporary file from its creation to its rename. Without a
  // real lock (refused, or granted to everybody), a file being written cannot be told from a
  // leftover: it stays.
  const EtatVerrou etat = verrouiller_descripteur(fd, F_WRLCK);
  if (etat != EtatVerrou::Tenu) {
    ::close(fd);
    return etat == EtatVerrou::PrisAilleurs ? Laisse::EnCours : Laisse::Incertain;
  }
  // Once the lock is granted, the name must still be this file: a writer may have renamed it
  // meanwhile and made a new one under the name.
  struct stat tenu {}, nomme {};
  bool supprime = true;
  if (::fstat(fd, &tenu) == 0 && ::lstat(provisoire.c_str(), &nomme) == 0 && meme_noeud(tenu, nomme))
    supprime = ::unlink(provisoire.c_str()) == 0 || errno == ENOENT;
  ::close(fd);
  return supprime ? Laisse::Supprime : Laisse::EnCours;
}

// A leftover that its own lock cannot judge, removed on the word of the dossier it belongs to.
Laisse supprimer_laisse(const fs::path& provisoire, VerrouFichier* dossier) {
  const Laisse laisse = supprimer_laisse(provisoire);
  if (laisse != Laisse::Incertain || dossier == nullptr || !tient_le_dossier(*dossier)) return laisse;
  return ::unlink(provisoire.c_str()) == 0 || errno == ENOENT ? Laisse::Supprime : Laisse::EnCours;
}

Echec<std::string> echec_provisoire_incertain(const fs::path& provisoire) {
  return echec(std::string(TEXTE_PROVISOIRE_INCERTAIN) + " : « " + texte_nom_fichier(provisoire) + " »");
}

}  // namespace

bool supprimer_provisoire_abandonne(const fs::path& provisoire, VerrouFichier* dossier) {
  return supprimer_laisse(provisoire, dossier) == Laisse::Supprime;
}

std::vector<fs::path> autres_noms_du_fichier(const fs::path& chemin) {
  struct stat st {};
  if (::stat(chemin.c_str(), &st) != 0 || st.st_nlink <= 1) return {};
  // No system call gives a file's names: those of its folder are found by their identity.
  const fs::path dossier = chemin.parent_path();
  std::vector<fs::path> noms;
  auto entrees = lister_noms(dossier);
  if (!entrees) return noms;
  for (const fs::path& e : *entrees) {
    if (e == chemin.filename()) continue;
    const fs::path p = dossier / e;
    struct stat autre {};
    if (::lstat(p.c_str(), &autre) == 0 && S_ISREG(autre.st_mode) && meme_noeud(st, autre)) noms.push_back(p);
  }
  return noms;
}

Resultat<ProvisoireNomme> ProvisoireNomme::creer(const fs::path& cible) {
  const fs::path chemin = fs::path(cible.native() + SUFFIXE_PROVISOIRE);
  if (auto e = panne(EtapeFichier::Creation, chemin)) return echec_systeme(*e);
  // Owner-only from the start: the workbook may hold health data, never readable by others,
  // even for a moment.
  constexpr int drapeaux = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(chemin.c_str(), drapeaux, 0600);
  if (fd < 0 && errno == EEXIST) {
    // A symbolic link planted at its place is refused: the library would follow it.
    struct stat st {};
    if (::lstat(chemin.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return echec_systeme(ELOOP);
    const Laisse laisse = supprimer_laisse(chemin);
    if (laisse == Laisse::Incertain) return echec_provisoire_incertain(chemin);
    if (laisse != Laisse::Supprime) return echec(TEXTE_ECRITURE_EN_COURS);
    fd = ::open(chemin.c_str(), drapeaux, 0600);
    if (fd < 0 && errno == EEXIST) return echec(TEXTE_ECRITURE_EN_COURS);
  }
  if (fd < 0) return echec_systeme(errno);
  ::fchmod(fd, 0600);
  // Held until taken back, so that no other writer takes it for a leftover meanwhile.
  if (verrouiller_descripteur(fd, F_WRLCK) == EtatVerrou::PrisAilleurs) {
    supprimer_si_le_sien(fd, chemin);
    ::close(fd);
    return echec(TEXTE_ECRITURE_EN_COURS);
  }
  return ProvisoireNomme(chemin, fd);
}

void ProvisoireNomme::abandonner() {
  if (poignee_ == -1) return;
  const int fd = static_cast<int>(poignee_);
  supprimer_si_le_sien(fd, chemin_);
  ::close(fd);
  poignee_ = -1;
}

Resultat<std::vector<uint8_t>> ProvisoireNomme::reprendre() {
  if (auto e = panne(EtapeFichier::Lecture, chemin_)) return echec_systeme(*e);
  const int fd = static_cast<int>(poignee_);
  // The writer filled the file this descriptor holds, under its name.
  struct stat tenu {}, nomme {};
  if (::fstat(fd, &tenu) != 0 || ::lstat(chemin_.c_str(), &nomme) != 0 || !meme_noeud(tenu, nomme)) {
    ::close(fd);
    poignee_ = -1;
    return echec(TEXTE_ECRITURE_EN_COURS);
  }
  auto octets = lire_descripteur(fd, TAILLE_MAX_LECTURE, false);
  abandonner();
  return octets;
}

namespace {

// The extended attributes of the file replaced (its ACLs among them) put on the new one, each
// where the system allows; with `sans_groupe` (the group could not be kept), the ACL gives the
// file's new group no right, as the mode does.
void copier_attributs(const fs::path& remplace, int fd, bool sans_groupe) {
  std::vector<char> noms(1024);
  ssize_t n;
  for (;;) {
    n = ::listxattr(remplace.c_str(), noms.data(), noms.size());
    if (n >= 0 || errno != ERANGE || noms.size() > (1u << 20)) break;
    noms.resize(noms.size() * 4);
  }
  if (n <= 0) return;
  std::vector<char> valeur;
  for (const char* nom = noms.data(); nom < noms.data() + n; nom += std::strlen(nom) + 1) {
    const ssize_t t = ::getxattr(remplace.c_str(), nom, nullptr, 0);
    if (t < 0 || t > (1 << 20)) continue;
    valeur.resize(static_cast<std::size_t>(t) + 1);
    const ssize_t lu = ::getxattr(remplace.c_str(), nom, valeur.data(), valeur.size());
    if (lu < 0) continue;
    if (sans_groupe && std::strcmp(nom, "system.posix_acl_access") == 0) {
      // Version 2 header (4 bytes), then entries of tag (2), permissions (2), id (4); the
      // owning group's entry is tag 4.
      for (std::size_t i = 4; i + 8 <= static_cast<std::size_t>(lu); i += 8)
        if (valeur[i] == 4 && valeur[i + 1] == 0) valeur[i + 2] = valeur[i + 3] = 0;
    }
    (void)::fsetxattr(fd, nom, valeur.data(), static_cast<std::size_t>(lu), 0);
  }
}


Resultat<void> ecrire_atomique_avec(const fs::path& demande, std::span<const uint8_t> octets, VerrouFichier* verrou,
                                    VerrouFichier* dossier) {
  const fs::path chemin = cible_des_liens(demande);
  const fs::path provisoire = fs::path(chemin.native() + SUFFIXE_PROVISOIRE);
  if (auto e = panne(EtapeFichier::Creation, provisoire)) return echec_systeme(*e);
  // The lock file of a target held without a real lock must still be this program's: then
  // nobody else writes this target, and a leftover temporary file of it is this program's own.
  FichierVerrou* tenu = verrou ? AccesVerrou::fichier_pour(*verrou, chemin) : nullptr;
  if (tenu)
    if (auto perdu = tenu->confirmer()) return echec(std::move(*perdu));
  std::unique_ptr<FichierVerrou> nouveau;  // one taken by this write
  // The permissions, group and extended attributes of the file replaced stay; a new file is
  // owner-only.
  struct stat remplace {};
  const bool remplace_un_fichier = ::stat(chemin.c_str(), &remplace) == 0 && S_ISREG(remplace.st_mode);
  // Created exclusively: two writers of the same target never write into one temporary file.
  constexpr int drapeaux = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(provisoire.c_str(), drapeaux, 0600);
  if (fd < 0 && errno == EEXIST) {
    const Laisse laisse = tenu ? (::unlink(provisoire.c_str()) == 0 || errno == ENOENT ? Laisse::Supprime : Laisse::EnCours)
                               : supprimer_laisse(provisoire, dossier);
    if (laisse == Laisse::Incertain) return echec_provisoire_incertain(provisoire);
    if (laisse != Laisse::Supprime) return echec(TEXTE_ECRITURE_EN_COURS);
    fd = ::open(provisoire.c_str(), drapeaux, 0600);
    if (fd < 0 && errno == EEXIST) return echec(TEXTE_ECRITURE_EN_COURS);
  }
  if (fd < 0) return echec_systeme(errno);
  // Held until the rename, so that nobody takes this file for a leftover meanwhile.
  const EtatVerrou verrou_pose = verrouiller_descripteur(fd, F_WRLCK);
  if (verrou_pose == EtatVerrou::PrisAilleurs) {
    ::close(fd);
    return echec(TEXTE_ECRITURE_EN_COURS);
  }
  auto abandon = [&](std::string message) {
    supprimer_si_le_sien(fd, provisoire);
    ::close(fd);
    return echec(std::move(message));
  };
  if (remplace_un_fichier) {
    // A group the writer is not a member of cannot be kept: the file then goes to the
    // writer's own group, which gets none of the rights the old group had.
    struct stat neuf {};
    ::fstat(fd, &neuf);
    const bool groupe_garde =
        neuf.st_gid == remplace.st_gid || ::fchown(fd, static_cast<uid_t>(-1), remplace.st_gid) == 0;
    ::fchmod(fd, remplace.st_mode & (groupe_garde ? 0777 : 0707));
    copier_attributs(chemin, fd, !groupe_garde);
  }
  // A target held without a real lock and none yet stood in for it (a new dossier on such a
  // file system): its lock file is taken now, before anything replaces the target.
  if (verrou && !tenu && verrou_pose != EtatVerrou::Tenu) {
    auto f = prendre_fichier_verrou(chemin);
    if (!f) return abandon(f.erreur());
    nouveau = std::move(f).valeur();
  }
  std::size_t pos = 0;
  while (pos < octets.size()) {
    if (auto e = panne(EtapeFichier::Ecriture, provisoire)) return abandon(texte_erreur_systeme(*e));
    const ssize_t n = ::write(fd, octets.data() + pos, octets.size() - pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(texte_erreur_systeme(errno));
    }
    if (n == 0) return abandon("failed to write whole buffer");
    pos += static_cast<std::size_t>(n);
  }
  if (auto e = panne(EtapeFichier::Vidage, provisoire)) return abandon(texte_erreur_systeme(*e));
  if (::fsync(fd) != 0) return abandon(texte_erreur_systeme(errno));
  // Another writer that removed this file for a leftover (before its lock was taken) has put
  // its own under the name: that one is not moved onto the target.
  struct stat ecrit {}, nomme {};
  if (::fstat(fd, &ecrit) != 0 || ::lstat(provisoire.c_str(), &nomme) != 0 || !meme_noeud(ecrit, nomme)) {
    ::close(fd);
    return echec(TEXTE_ECRITURE_EN_COURS);
  }
  if (verrou) {
    // The target must still be the file this lock holds, and its lock file still this
    // program's: otherwise another program wrote or took it meanwhile.
    if (verrou->identite() && identite_fichier(chemin) != verrou->identite()) return abandon(TEXTE_CIBLE_CHANGEE);
    if (FichierVerrou* f = tenu ? tenu : nouveau.get())
      if (auto perdu = f->confirmer()) return abandon(std::move(*perdu));
  }
  if (auto e = panne(EtapeFichier::Renommage, chemin)) return abandon(texte_erreur_systeme(*e));
  if (::rename(provisoire.c_str(), chemin.c_str()) != 0) return abandon(texte_erreur_systeme(errno));
  vider_dossier(chemin.parent_path());
  // What the target now names must be the file written here, whole.
  struct stat en_place {};
  if (::stat(chemin.c_str(), &en_place) != 0 || !meme_noeud(ecrit, en_place) ||
      static_cast<uint64_t>(en_place.st_size) != octets.size()) {
    ::close(fd);
    return echec(TEXTE_ECRITURE_EN_COURS);
  }
  if (verrou) {
    // The descriptor already holds the lock of what is now the target: the lock passes to the
    // new file with no moment where the path is unlocked.
    auto fichier_verrou = nouveau ? std::move(nouveau) : (tenu ? AccesVerrou::extraire(*verrou) : nullptr);
    *verrou = AccesVerrou::faire(fd, verrou_pose == EtatVerrou::Tenu, identite_de(ecrit), std::move(fichier_verrou));
  } else {
    ::close(fd);
  }
  return {};
}

}  // namespace

Resultat<void> ecrire_fichier(const fs::path& chemin, std::span<const uint8_t> octets) {
  if (auto e = panne(EtapeFichier::Creation, chemin)) return echec_systeme(*e);
  // Opened without waiting: a named pipe chosen in the dialog would otherwise block the program
  // until something reads it (it is refused instead).
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return echec_systeme(errno);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::size_t pos = 0;
  while (pos < octets.size()) {
    if (auto e = panne(EtapeFichier::Ecriture, chemin)) {
      ::close(fd);
      return echec_systeme(*e);
    }
    const ssize_t n = ::write(fd, octets.data() + pos, octets.size() - pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return echec_systeme(e);
    }
    if (n == 0) {
      ::close(fd);
      return echec("failed to write whole buffer");
    }
    pos += static_cast<std::size_t>(n);
  }
  // A full disk may only show when the file is closed (network folders especially).
  if (::close(fd) != 0) return echec_systeme(errno);
  return {};
}

Resultat<void> creer_dossiers(const fs::path& chemin) {
  if (auto e = panne(EtapeFichier::CreationDossier, chemin)) return echec_systeme(*e);
  // The folders about to be made, deepest first: each one's entry lives in its parent, which
  // is flushed so that the new folder survives a crash like a renamed file does.
  std::vector<fs::path> nouveaux;
  for (fs::path p = chemin; !p.empty() && !existe(p); p = p.parent_path()) {
    nouveaux.push_back(p);
    if (p == p.parent_path()) break;
  }
  std::error_code ec;
  fs::create_directories(chemin, ec);
  if (ec) return echec_systeme(ec.value());
  if (!fs::is_directory(chemin, ec)) return echec_systeme(ENOTDIR);
  for (const fs::path& p : nouveaux) vider_dossier(p.parent_path());
  return {};
}

Resultat<std::vector<fs::path>> lister_noms(const fs::path& dossier) {
  if (auto e = panne(EtapeFichier::Listage, dossier)) return echec_systeme(*e);
  DIR* d = ::opendir(dossier.empty() ? "." : dossier.c_str());
  if (!d) return echec_systeme(errno);
  std::vector<fs::path> noms;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) {
      // An entry that cannot be read is skipped; the walk ends with the folder's end.
      break;
    }
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    noms.push_back(fs::path(std::string(n)));
  }
  ::closedir(d);
  return noms;
}

Resultat<void> supprimer_fichier(const fs::path& chemin) {
  if (auto e = panne(EtapeFichier::Suppression, chemin)) return echec_systeme(*e);
  if (::unlink(chemin.c_str()) != 0) return echec_systeme(errno);
  return {};
}

#endif

Resultat<void> ecrire_atomique(const fs::path& chemin, std::span<const uint8_t> octets, VerrouFichier* verrou) {
  return ecrire_atomique_avec(chemin, octets, verrou, nullptr);
}

Resultat<void> ecrire_atomique_du_dossier(const fs::path& chemin, std::span<const uint8_t> octets,
                                          VerrouFichier& dossier) {
  return ecrire_atomique_avec(chemin, octets, nullptr, &dossier);
}

ProvisoireNomme::ProvisoireNomme(ProvisoireNomme&& autre) noexcept
    : chemin_(std::move(autre.chemin_)), poignee_(std::exchange(autre.poignee_, -1)) {}

ProvisoireNomme::~ProvisoireNomme() { abandonner(); }

Resultat<std::vector<uint8_t>> lire_fichier(const fs::path& chemin) {
  return lire_chemin(chemin, TAILLE_MAX_LECTURE, false);
}

Resultat<std::vector<uint8_t>> lire_fichier(const fs::path& chemin, uint64_t maximum) {
  auto r = lire_chemin(chemin, std::min(maximum, TAILLE_MAX_LECTURE), false);
  // Above the caller's own cap, the system's words for a file too large.
  if (!r && r.erreur() == TEXTE_TROP_VOLUMINEUX) return echec_systeme(ERREUR_FICHIER_TROP_GRAND);
  return r;
}

Resultat<std::vector<uint8_t>> lire_debut_fichier(const fs::path& chemin, std::size_t n) {
  return lire_chemin(chemin, n, true);
}

Resultat<void> ecrire_fichier(const fs::path& chemin, std::string_view texte) {
  return ecrire_fichier(chemin, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(texte.data()), texte.size()));
}

Resultat<void> ecrire_document(const fs::path& chemin, std::string_view texte) {
  std::error_code ec;
  const fs::file_type genre = fs::status(chemin, ec).type();
  if (!ec && genre != fs::file_type::regular && genre != fs::file_type::directory &&
      genre != fs::file_type::not_found) {
#ifdef _WIN32
    return echec_systeme(ERROR_INVALID_PARAMETER);
#else
    return echec_systeme(EINVAL);
#endif
  }
  return ecrire_atomique(chemin, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(texte.data()), texte.size()));
}

std::string texte_nom_fichier(const fs::path& chemin) {
  if (!chemin.has_filename()) return {};
  return texte_chemin(chemin.filename());
}

bool existe(const fs::path& chemin) {
  std::error_code ec;
  const auto etat = fs::symlink_status(chemin, ec);
  return !ec && etat.type() != fs::file_type::not_found;
}

bool est_dossier(const fs::path& chemin) {
  std::error_code ec;
  return fs::is_directory(chemin, ec);
}
