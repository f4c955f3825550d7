#pragma once
// Runs a script under the system Python, the independent reader of what the program writes
// (workbooks, pages, CSV files): its exit status and what it printed. Nothing when Python is
// not installed; by convention a script exits with 3 when a module it needs is missing, which
// the caller takes as "skip". The Windows build of the tests runs without Python: its checks
// by the independent reader are those of the Linux build.
#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace python {

inline constexpr const char* PYTHON = "/usr/bin/python3";
inline constexpr int MODULE_ABSENT = 3;

struct Sortie {
  int statut = -1;  // exit status, -1 when the script did not end normally
  std::string texte;
};

inline std::optional<Sortie> lancer(const char* script, const std::vector<std::string>& arguments) {
#ifdef _WIN32
  (void)script;
  (void)arguments;
  return std::nullopt;
#else
  if (::access(PYTHON, X_OK) != 0) return std::nullopt;
  int tube[2];
  if (::pipe(tube) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
  posix_spawn_file_actions_addclose(&actions, tube[0]);
  std::vector<char*> argv = {const_cast<char*>(PYTHON), const_cast<char*>("-c"), const_cast<char*>(script)};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawn(&pid, PYTHON, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(tube[1]);
  if (r != 0) {
    ::close(tube[0]);
    return std::nullopt;
  }
  Sortie s;
  char tampon[65536];
  for (ssize_t n; (n = ::read(tube[0], tampon, sizeof tampon)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    s.texte.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(tube[0]);
  int etat = 0;
  while (::waitpid(pid, &etat, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(etat)) s.statut = WEXITSTATUS(etat);
  return s;
#endif
}

}  // namespace python
