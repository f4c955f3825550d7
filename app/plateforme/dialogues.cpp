#include "app/plateforme/dialogues.hpp"

#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

ScenarioDialogues& scenario_actif() {
  static ScenarioDialogues s;
  return s;
}

#ifndef _WIN32

enum class Issue { Choisi, Annule, Absent };

// Runs the program with the arguments and reads what it prints. A program that cannot be
// started, or that dies abnormally, is "absent" so that the next one is tried.
Issue lancer(const std::vector<std::string>& arguments, std::string& sortie) {
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return Issue::Absent;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(tube[1]);
  if (r != 0) {
    ::close(tube[0]);
    return Issue::Absent;
  }
  char bloc[4096];
  for (;;) {
    const ssize_t n = ::read(tube[0], bloc, sizeof bloc);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sortie.append(bloc, static_cast<std::size_t>(n));
  }
  ::close(tube[0]);
  int statut = 0;
  while (::waitpid(pid, &statut, 0) < 0) {
    if (errno != EINTR) return Issue::Absent;
  }
  if (!WIFEXITED(statut)) return Issue::Absent;
  const int code = WEXITSTATUS(statut);
  if (code == 0) {
    while (!sortie.empty() && (sortie.back() == '\n' || sortie.back() == '\r')) sortie.pop_back();
    return sortie.empty() ? Issue::Annule : Issue::Choisi;
  }
  // zenity and kdialog answer 1 on cancel; 127 and the like mean the program could not run.
  return code == 1 ? Issue::Annule : Issue::Absent;
}

std::string depart_avec_nom(const DemandeDialogue& d) {
  std::string depart;
  if (d.dossier_depart) {
    depart = d.dossier_depart->native();
    if (!depart.empty() && depart.back() != '/') depart += '/';
  }
  if (d.genre == GenreDialogue::Enregistrer) depart += d.nom_propose;
  return depart;
}

// Joins texts by appending (the same with `+` trips a false warning of g++ 12).
std::string joindre(std::initializer_list<std::string_view> morceaux) {
  std::string s;
  for (auto m : morceaux) s.append(m);
  return s;
}

std::vector<std::string> arguments_zenity(const DemandeDialogue& d) {
  std::vector<std::string> a = {"zenity", "--file-selection", joindre({"--title=", d.titre})};
  if (d.genre == GenreDialogue::Enregistrer) {
    a.push_back("--save");
    a.push_back("--confirm-overwrite");
  }
  if (d.genre == GenreDialogue::ChoisirDossier) a.push_back("--directory");
  if (!d.nom_filtre.empty()) a.push_back(joindre({"--file-filter=", d.nom_filtre, " | *.", d.extension}));
  const std::string depart = depart_avec_nom(d);
  if (!depart.empty()) a.push_back(joindre({"--filename=", depart}));
  return a;
}

std::vector<std::string> arguments_kdialog(const DemandeDialogue& d) {
  std::vector<std::string> a = {"kdialog", "--title", d.titre};
  const std::string depart_demande = depart_avec_nom(d);
  // kdialog takes the start place as a plain argument: one beginning with "-" (a structure
  // named so) would be read as an option.
  std::string depart = depart_demande.empty() ? std::string(1, '.') : depart_demande;
  if (depart.front() == '-') depart.insert(0, "./");
  switch (d.genre) {
    case GenreDialogue::Ouvrir: a.push_back("--getopenfilename"); break;
    case GenreDialogue::Enregistrer: a.push_back("--getsavefilename"); break;
    case GenreDialogue::ChoisirDossier: a.push_back("--getexistingdirectory"); break;
  }
  a.push_back(depart);
  if (d.genre != GenreDialogue::ChoisirDossier && !d.nom_filtre.empty())
    a.push_back(joindre({"*.", d.extension, "|", d.nom_filtre}));
  return a;
}

ReponseDialogue dialogue_systeme(const DemandeDialogue& d) {
  for (const auto& arguments : {arguments_zenity(d), arguments_kdialog(d)}) {
    std::string sortie;
    switch (lancer(arguments, sortie)) {
      case Issue::Choisi: return {fs::path(sortie), std::nullopt};
      case Issue::Annule: return {};
      case Issue::Absent: break;
    }
  }
  return {std::nullopt, std::string(MESSAGE_SANS_DIALOGUE)};
}

#else

std::wstring large(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

ReponseDialogue dialogue_systeme(const DemandeDialogue& d) {
  const std::wstring titre = large(d.titre);
  if (d.genre == GenreDialogue::ChoisirDossier) {
    BROWSEINFOW bi{};
    bi.lpszTitle = titre.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    if (!pidl) return {};
    wchar_t chemin[MAX_PATH * 4] = {};
    const bool ok = SHGetPathFromIDListW(pidl, chemin);
    CoTaskMemFree(pidl);
    if (!ok) return {};
    return {fs::path(chemin), std::nullopt};
  }
  // Filter: "name\0*.ext\0\0".
  std::wstring filtre;
  if (!d.nom_filtre.empty()) {
    filtre = large(d.nom_filtre);
    filtre.push_back(L'\0');
    filtre += L"*." + large(d.extension);
    filtre.push_back(L'\0');
  }
  filtre.push_back(L'\0');
  std::vector<wchar_t> fichier(32768, L'\0');
  const std::wstring propose = large(d.nom_propose);
  propose.copy(fichier.data(), std::min(propose.size(), fichier.size() - 1));
  const std::wstring depart = d.dossier_depart ? d.dossier_depart->native() : std::wstring();
  const std::wstring extension = large(d.extension);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = filtre.c_str();
  ofn.lpstrFile = fichier.data();
  ofn.nMaxFile = static_cast<DWORD>(fichier.size());
  ofn.lpstrTitle = titre.c_str();
  ofn.lpstrInitialDir = depart.empty() ? nullptr : depart.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
  BOOL ok;
  if (d.genre == GenreDialogue::Enregistrer) {
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    ok = GetSaveFileNameW(&ofn);
  } else {
    ofn.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    ok = GetOpenFileNameW(&ofn);
  }
  if (!ok) return {};
  return {fs::path(fichier.data()), std::nullopt};
}

#endif

}  // namespace

void definir_dialogues(ScenarioDialogues scenario) { scenario_actif() = std::move(scenario); }

ReponseDialogue montrer_dialogue(const DemandeDialogue& demande) {
  if (scenario_actif()) return scenario_actif()(demande);
  return dialogue_systeme(demande);
}
