#include "app/plateforme/fichiers.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "noyau/fichier/sauvegarde.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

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
  return utf8_depuis_large(w) + " (os error " + std::to_string(code) + ")";
}

std::string texte_chemin(const fs::path& chemin) { return utf8_depuis_large(chemin.native()); }

fs::path chemin_depuis_texte(const std::string& texte) { return fs::path(large_depuis_utf8(texte)); }

Resultat<std::vector<uint8_t>> lire_fichier(const fs::path& chemin) {
  if (auto e = panne(EtapeFichier::Lecture, chemin)) return echec_systeme(*e);
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return echec_systeme(derniere_erreur());
  std::vector<uint8_t> octets;
  uint8_t bloc[65536];
  for (;;) {
    DWORD lus = 0;
    if (!ReadFile(h, bloc, sizeof bloc, &lus, nullptr)) {
      const int e = derniere_erreur();
      CloseHandle(h);
      return echec_systeme(e);
    }
    if (lus == 0) break;
    octets.insert(octets.end(), bloc, bloc + lus);
  }
  CloseHandle(h);
  return octets;
}

Resultat<void> ecrire_atomique(const fs::path& chemin, std::span<const uint8_t> octets) {
  const fs::path provisoire = fs::path(chemin.native() + L".provisoire");
  if (auto e = panne(EtapeFichier::Creation, provisoire)) return echec_systeme(*e);
  HANDLE h = CreateFileW(provisoire.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return echec_systeme(derniere_erreur());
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
  if (auto e = panne(EtapeFichier::Renommage, chemin)) return abandon(*e);
  if (!MoveFileExW(provisoire.c_str(), chemin.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    int e = derniere_erreur();
    if (e != ERROR_ACCESS_DENIED) return abandon(e);
    // Some targets (open elsewhere with delete sharing) only accept a replacing rename through
    // the open file with POSIX semantics.
    h = CreateFileW(provisoire.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return abandon(e);
    const std::wstring cible = chemin.native();
    std::vector<uint8_t> tampon(sizeof(FILE_RENAME_INFO) + cible.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(tampon.data());
    info->Flags = 0x1 /* REPLACE_IF_EXISTS */ | 0x2 /* POSIX_SEMANTICS */;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(cible.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, cible.data(), cible.size() * sizeof(wchar_t));
    if (!SetFileInformationByHandle(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22 /* RenameInfoEx */),
                                    info, static_cast<DWORD>(tampon.size())))
      return abandon(e);
    CloseHandle(h);
  }
  return {};
}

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
  std::error_code ec;
  fs::create_directories(chemin, ec);
  if (ec) return echec_systeme(ec.value());
  if (!fs::is_directory(chemin, ec)) return echec_systeme(ERROR_DIRECTORY);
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

std::string texte_chemin(const fs::path& chemin) { return utf8_valide(chemin.native()); }

fs::path chemin_depuis_texte(const std::string& texte) { return fs::path(texte); }

Resultat<std::vector<uint8_t>> lire_fichier(const fs::path& chemin) {
  if (auto e = panne(EtapeFichier::Lecture, chemin)) return echec_systeme(*e);
  // Opened without waiting: a named pipe picked in a dialog would otherwise block the program
  // until something writes into it. Only a plain file is read.
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return echec_systeme(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return echec_systeme(e);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::vector<uint8_t> octets;
  if (st.st_size > 0) octets.reserve(static_cast<std::size_t>(st.st_size));
  uint8_t bloc[65536];
  for (;;) {
    const ssize_t n = ::read(fd, bloc, sizeof bloc);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return echec_systeme(e);
    }
    if (n == 0) break;
    octets.insert(octets.end(), bloc, bloc + n);
  }
  ::close(fd);
  return octets;
}

Resultat<void> ecrire_atomique(const fs::path& chemin, std::span<const uint8_t> octets) {
  const fs::path provisoire = fs::path(chemin.native() + SUFFIXE_PROVISOIRE);
  if (auto e = panne(EtapeFichier::Creation, provisoire)) return echec_systeme(*e);
  constexpr int drapeaux = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(provisoire.c_str(), drapeaux, 0600);
  if (fd < 0 && errno == ELOOP) {
    // A link planted under the temporary name must not make the write land elsewhere: the link
    // itself is removed and a plain file made in its place.
    ::unlink(provisoire.c_str());
    fd = ::open(provisoire.c_str(), drapeaux, 0600);
  }
  if (fd < 0) return echec_systeme(errno);
  // A temporary file left by an older program may carry wider permissions.
  ::fchmod(fd, 0600);
  auto abandon = [&](std::string message) {
    if (fd >= 0) ::close(fd);
    ::unlink(provisoire.c_str());
    return echec(std::move(message));
  };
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
  const int fermeture = ::close(fd);
  fd = -1;
  if (fermeture != 0) return abandon(texte_erreur_systeme(errno));
  if (auto e = panne(EtapeFichier::Renommage, chemin)) return abandon(texte_erreur_systeme(*e));
  if (::rename(provisoire.c_str(), chemin.c_str()) != 0) return abandon(texte_erreur_systeme(errno));
  vider_dossier(chemin.parent_path());
  return {};
}

Resultat<void> ecrire_fichier(const fs::path& chemin, std::span<const uint8_t> octets) {
  if (auto e = panne(EtapeFichier::Creation, chemin)) return echec_systeme(*e);
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return echec_systeme(errno);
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
  std::error_code ec;
  fs::create_directories(chemin, ec);
  if (ec) return echec_systeme(ec.value());
  if (!fs::is_directory(chemin, ec)) return echec_systeme(ENOTDIR);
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

Resultat<void> ecrire_fichier(const fs::path& chemin, std::string_view texte) {
  return ecrire_fichier(chemin, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(texte.data()), texte.size()));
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
