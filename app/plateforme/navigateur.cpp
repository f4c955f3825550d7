#include "app/plateforme/navigateur.hpp"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/plateforme/fichiers.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

Navigateur& navigateur_actif() {
  static Navigateur n;
  return n;
}

// "mailto:…", "https:…": a scheme of at least two characters (a single letter before ":" is
// a Windows drive) made of letters, digits, "+", "-" and ".", starting with a letter.
bool est_lien(std::string_view cible) {
  const std::size_t deux_points = cible.find(':');
  if (deux_points == std::string_view::npos || deux_points < 2) return false;
  for (std::size_t i = 0; i < deux_points; ++i) {
    const char c = cible[i];
    const bool lettre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (i == 0 ? !lettre : !(lettre || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
  }
  return true;
}

// The link as it is, or the path made absolute.
Resultat<fs::path> argument(const std::string& cible) {
  const fs::path p = chemin_depuis_texte(cible);
  if (est_lien(cible)) return p;
  std::error_code ec;
  fs::path absolu = fs::absolute(p, ec);
  if (ec) return echec(texte_erreur_systeme(ec.value()));
  return absolu;
}

#ifdef _WIN32

// One argument of a command line as the usual reading of Windows command lines takes it back:
// between double quotes, each quote and the backslashes just before a quote (or the end)
// doubled.
void ajouter_argument_cite(std::wstring& ligne, const std::wstring& argument) {
  ligne.push_back(L'"');
  std::size_t barres = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++barres;
      continue;
    }
    ligne.append(c == L'"' ? barres * 2 + 1 : barres, L'\\');
    barres = 0;
    ligne.push_back(c);
  }
  ligne.append(barres * 2, L'\\');
  ligne.push_back(L'"');
}

Resultat<void> ouvrir_systeme(const fs::path& cible) {
  wchar_t windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return echec(texte_erreur_systeme(static_cast<int>(GetLastError())));
  // The full path: the program is never looked for in the current folder.
  const std::wstring programme = std::wstring(windows, n) + L"\\explorer.exe";
  std::wstring ligne;
  ajouter_argument_cite(ligne, programme);
  ligne.push_back(L' ');
  ajouter_argument_cite(ligne, cible.native());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return echec(texte_erreur_systeme(static_cast<int>(GetLastError())));
  // Not waited for; closing the handles lets the system forget the process when it ends.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {};
}

#else

// The program found along PATH, as the shell would find it; nothing when it is not there.
std::optional<std::string> trouver_programme(std::string_view nom) {
  const char* chemin = std::getenv("PATH");
  std::string_view reste = chemin ? chemin : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t fin = reste.find(':');
    std::string dossier(reste.substr(0, fin));
    if (dossier.empty()) dossier = ".";
    std::string candidat = dossier + "/" + std::string(nom);
    if (::access(candidat.c_str(), X_OK) == 0) return candidat;
    if (fin == std::string_view::npos) return std::nullopt;
    reste.remove_prefix(fin + 1);
  }
}

// Starts the opener in a grandchild: the child that started it ends at once and is reaped
// here, and the grandchild, left without parent, is reaped by the system when it ends. So no
// process of ours is left as a zombie and nothing waits for the browser. A pipe closed on
// exec tells whether the program could be started: it receives the error number when not.
Resultat<void> ouvrir_systeme(const fs::path& cible) {
  const auto programme = trouver_programme("xdg-open");
  if (!programme) return echec("xdg-open : " + texte_erreur_systeme(ENOENT));
  // Everything the children need is ready before the fork: after it, only calls that are safe
  // in a child of a process with several threads.
  std::string nom = "xdg-open";
  std::string argument = cible.native();
  char* argv[] = {nom.data(), argument.data(), nullptr};
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return echec(texte_erreur_systeme(errno));
  const pid_t enfant = ::fork();
  if (enfant < 0) {
    const int e = errno;
    ::close(tube[0]);
    ::close(tube[1]);
    return echec(texte_erreur_systeme(e));
  }
  if (enfant == 0) {
    ::close(tube[0]);
    const pid_t petit_enfant = ::fork();
    if (petit_enfant != 0) {
      if (petit_enfant < 0) {
        const int e = errno;
        (void)!::write(tube[1], &e, sizeof e);
      }
      ::_exit(0);
    }
    ::setsid();
    ::execve(programme->c_str(), argv, environ);
    const int e = errno;
    (void)!::write(tube[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(tube[1]);
  int erreur = 0;
  ssize_t lus;
  do {
    lus = ::read(tube[0], &erreur, sizeof erreur);
  } while (lus < 0 && errno == EINTR);
  ::close(tube[0]);
  int statut = 0;
  while (::waitpid(enfant, &statut, 0) < 0 && errno == EINTR) {
  }
  if (lus == static_cast<ssize_t>(sizeof erreur)) return echec("xdg-open : " + texte_erreur_systeme(erreur));
  return {};
}

#endif

}  // namespace

void definir_navigateur(Navigateur navigateur) { navigateur_actif() = std::move(navigateur); }

Resultat<void> ouvrir_dans_le_navigateur(const std::string& cible) {
  if (navigateur_actif()) return navigateur_actif()(cible);
  auto a = argument(cible);
  if (!a) return echec(std::move(a).erreur());
  return ouvrir_systeme(*a);
}
