#include "app/plateforme/dialogues.hpp"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>

#include "app/plateforme/fichiers.hpp"
#else
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

ScenarioDialogues& scenario_actif() {
  static ScenarioDialogues s;
  return s;
}

std::optional<fs::path> dossier_si_existe(const fs::path& p) {
  std::error_code ec;
  if (!p.empty() && fs::is_directory(p, ec)) return p;
  return std::nullopt;
}

#ifndef _WIN32

enum class Issue { Choisi, Annule, Absent, Echec };

// The last line of what a program wrote on its error output, trimmed.
std::string derniere_ligne(std::string_view texte) {
  while (!texte.empty() && (texte.back() == '\n' || texte.back() == '\r' || texte.back() == ' ')) texte.remove_suffix(1);
  const std::size_t fin_ligne = texte.rfind('\n');
  if (fin_ligne != std::string_view::npos) texte.remove_prefix(fin_ligne + 1);
  return std::string(texte);
}

// A data folder of the dialog program's own, removed with the object. The desktop's list of
// recent files (GTK's recently-used.xbel, KDE's RecentDocuments) lives in the user's data folder
// (XDG_DATA_HOME): pointing the program to a folder of its own keeps the dossier and the
// unencrypted exports out of that list, which neither zenity nor kdialog can be told to do.
class DonneesPrivees {
 public:
  DonneesPrivees() {
    std::string modele = (fs::temp_directory_path() / "dozar-kavel-dialogue-XXXXXX").string();
    if (::mkdtemp(modele.data()) != nullptr) chemin_ = modele;
  }
  ~DonneesPrivees() {
    std::error_code ec;
    if (!chemin_.empty()) fs::remove_all(chemin_, ec);
  }
  DonneesPrivees(const DonneesPrivees&) = delete;
  DonneesPrivees& operator=(const DonneesPrivees&) = delete;

  // The environment of the program: ours, with XDG_DATA_HOME pointing to the private folder.
  std::vector<std::string> environnement() const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string_view(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.emplace_back(*e);
    }
    if (!chemin_.empty()) env.push_back("XDG_DATA_HOME=" + chemin_.string());
    return env;
  }

 private:
  fs::path chemin_;
};

// Runs the program with the arguments and reads what it prints; its error output is read
// apart (never shown on the terminal) and kept in `erreurs`. A program that cannot be started
// is "absent"; one that dies abnormally or ends with a status other than 0 (chosen) or 1
// (cancelled) has "failed": in both cases the next program is tried.
Issue lancer(const std::vector<std::string>& arguments, std::string& sortie, std::string& erreurs) {
  int tube[2];
  int tube_erreurs[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return Issue::Absent;
  if (::pipe2(tube_erreurs, O_CLOEXEC) != 0) {
    ::close(tube[0]);
    ::close(tube[1]);
    return Issue::Absent;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
  posix_spawn_file_actions_adddup2(&actions, tube_erreurs[1], 2);
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const DonneesPrivees donnees;
  const std::vector<std::string> environnement = donnees.environnement();
  std::vector<char*> envp;
  for (const auto& e : environnement) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(tube[1]);
  ::close(tube_erreurs[1]);
  if (r != 0) {
    ::close(tube[0]);
    ::close(tube_erreurs[0]);
    return Issue::Absent;
  }
  // Both outputs are read as they come, so that neither fills its pipe and blocks the program.
  pollfd flux[2] = {{tube[0], POLLIN, 0}, {tube_erreurs[0], POLLIN, 0}};
  std::string* destinations[2] = {&sortie, &erreurs};
  int ouverts = 2;
  char bloc[4096];
  while (ouverts > 0) {
    if (::poll(flux, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (flux[i].fd < 0 || flux[i].revents == 0) continue;
      const ssize_t n = ::read(flux[i].fd, bloc, sizeof bloc);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(flux[i].fd);
        flux[i].fd = -1;
        --ouverts;
        continue;
      }
      // The error output is only read for its last lines: what is far behind is dropped.
      std::string& d = *destinations[i];
      d.append(bloc, static_cast<std::size_t>(n));
      if (i == 1 && d.size() > 65536) d.erase(0, d.size() - 16384);
    }
  }
  for (const pollfd& f : flux) {
    if (f.fd >= 0) ::close(f.fd);
  }
  int statut = 0;
  while (::waitpid(pid, &statut, 0) < 0) {
    if (errno != EINTR) return Issue::Echec;
  }
  if (!WIFEXITED(statut)) return Issue::Echec;
  const int code = WEXITSTATUS(statut);
  if (code == 0) {
    while (!sortie.empty() && (sortie.back() == '\n' || sortie.back() == '\r')) sortie.pop_back();
    return sortie.empty() ? Issue::Annule : Issue::Choisi;
  }
  // zenity and kdialog answer 1 on cancel; 127 is the shell's "not found" of a wrapper script.
  if (code == 1) return Issue::Annule;
  return code == 127 ? Issue::Absent : Issue::Echec;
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

// The filter's patterns joined by `separateur`: "*.xlsx *.xlsm".
std::string motifs(const DemandeDialogue& d, std::string_view separateur) {
  std::string m = joindre({"*.", d.extension});
  for (const std::string& e : d.autres_extensions) m += joindre({separateur, "*.", e});
  return m;
}

std::vector<std::string> arguments_zenity(const DemandeDialogue& d) {
  std::vector<std::string> a = {"zenity", "--file-selection", joindre({"--title=", d.titre})};
  if (d.genre == GenreDialogue::Enregistrer) {
    a.push_back("--save");
    a.push_back("--confirm-overwrite");
  }
  if (d.genre == GenreDialogue::ChoisirDossier) a.push_back("--directory");
  if (!d.nom_filtre.empty()) a.push_back(joindre({"--file-filter=", d.nom_filtre, " | ", motifs(d, " ")}));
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
    a.push_back(joindre({motifs(d, " "), "|", d.nom_filtre}));
  return a;
}

ReponseDialogue dialogue_systeme(const DemandeDialogue& d) {
  std::optional<std::string> echec;
  for (const auto& arguments : {arguments_zenity(d), arguments_kdialog(d)}) {
    std::string sortie;
    std::string erreurs;
    switch (lancer(arguments, sortie, erreurs)) {
      case Issue::Choisi: return {fs::path(sortie), std::nullopt};
      case Issue::Annule: return {};
      case Issue::Absent: break;
      case Issue::Echec: {
        const std::string ligne = derniere_ligne(erreurs);
        echec = MESSAGE_ECHEC_DIALOGUE + (ligne.empty() ? arguments.front() + " a échoué." : ligne);
        break;
      }
    }
  }
  return {std::nullopt, echec.value_or(std::string(MESSAGE_SANS_DIALOGUE))};
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in the user's folder settings, with $HOME expanded.
std::optional<fs::path> documents_des_reglages(const std::string& maison) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path reglages =
      (config && *config ? fs::path(config) : fs::path(maison) / ".config") / "user-dirs.dirs";
  std::ifstream f(reglages);
  std::string ligne;
  while (std::getline(f, ligne)) {
    constexpr std::string_view CLE = "XDG_DOCUMENTS_DIR=";
    if (ligne.rfind(CLE, 0) != 0) continue;
    std::string valeur = ligne.substr(CLE.size());
    if (valeur.size() >= 2 && valeur.front() == '"' && valeur.back() == '"') valeur = valeur.substr(1, valeur.size() - 2);
    if (valeur.rfind("$HOME", 0) == 0) valeur = maison + valeur.substr(5);
    if (!valeur.empty() && valeur.front() == '/') return fs::path(valeur);
  }
  return std::nullopt;
}

#else

std::wstring large(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

ReponseDialogue echec_dialogue(const std::string& raison) { return {std::nullopt, MESSAGE_ECHEC_DIALOGUE + raison}; }

// The window the user is working in owns the dialog: it is disabled while the dialog is open,
// and the dialog stays in front of it. Without an owner the dialog could fall behind the
// window, which no longer redraws while it waits, and the program would look frozen.
HWND proprietaire() { return GetActiveWindow(); }

// Open and save: the common file dialogs. They answer false both when the user cancels and
// when they could not be shown; only the second leaves an error code.
ReponseDialogue dialogue_fichier(const DemandeDialogue& d) {
  const std::wstring titre = large(d.titre);
  // Filter: "name\0*.ext\0\0".
  std::wstring filtre;
  if (!d.nom_filtre.empty()) {
    filtre = large(d.nom_filtre);
    filtre.push_back(L'\0');
    filtre += L"*." + large(d.extension);
    for (const std::string& e : d.autres_extensions) filtre += L";*." + large(e);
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
  ofn.hwndOwner = proprietaire();
  ofn.lpstrFilter = filtre.c_str();
  ofn.lpstrFile = fichier.data();
  ofn.nMaxFile = static_cast<DWORD>(fichier.size());
  ofn.lpstrTitle = titre.c_str();
  ofn.lpstrInitialDir = depart.empty() ? nullptr : depart.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The dossier and the unencrypted exports stay out of the recent documents of the desktop.
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
  BOOL ok;
  if (d.genre == GenreDialogue::Enregistrer) {
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    ok = GetSaveFileNameW(&ofn);
  } else {
    ofn.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    ok = GetOpenFileNameW(&ofn);
  }
  if (ok) return {fs::path(fichier.data()), std::nullopt};
  const DWORD code = CommDlgExtendedError();
  if (code == 0) return {};
  char texte[64];
  std::snprintf(texte, sizeof texte, "erreur 0x%04lX de la boîte de dialogue.", static_cast<unsigned long>(code));
  return echec_dialogue(texte);
}

// Pick a folder: the common item dialog in its folder mode, which, unlike the older folder
// browser, opens in the given start folder.
ReponseDialogue dialogue_dossier(const DemandeDialogue& d) {
  IFileOpenDialog* dialogue = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialogue));
  if (FAILED(hr)) return echec_dialogue(texte_erreur_systeme(static_cast<int>(hr)));
  FILEOPENDIALOGOPTIONS options = 0;
  dialogue->GetOptions(&options);
  dialogue->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_DONTADDTORECENT);
  dialogue->SetTitle(large(d.titre).c_str());
  if (d.dossier_depart) {
    IShellItem* depart = nullptr;
    if (SUCCEEDED(SHCreateItemFromParsingName(d.dossier_depart->c_str(), nullptr, IID_PPV_ARGS(&depart)))) {
      dialogue->SetFolder(depart);
      depart->Release();
    }
  }
  ReponseDialogue reponse;
  hr = dialogue->Show(proprietaire());
  if (SUCCEEDED(hr)) {
    IShellItem* choix = nullptr;
    PWSTR chemin = nullptr;
    hr = dialogue->GetResult(&choix);
    if (SUCCEEDED(hr)) hr = choix->GetDisplayName(SIGDN_FILESYSPATH, &chemin);
    if (SUCCEEDED(hr)) reponse.chemin = fs::path(chemin);
    CoTaskMemFree(chemin);
    if (choix) choix->Release();
  }
  if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_CANCELLED))
    reponse = echec_dialogue(texte_erreur_systeme(static_cast<int>(hr)));
  dialogue->Release();
  return reponse;
}

ReponseDialogue dialogue_systeme(const DemandeDialogue& d) {
  // The dialogs need COM on this thread, in the single-threaded model; nothing else of the
  // program uses it, so it is set up for the dialog's duration only.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ReponseDialogue r = d.genre == GenreDialogue::ChoisirDossier ? dialogue_dossier(d) : dialogue_fichier(d);
  if (SUCCEEDED(com)) CoUninitialize();
  return r;
}

#endif

}  // namespace

std::string nom_fichier_propre(std::string_view nom) {
  constexpr std::string_view INTERDITS = "/\\:*?\"<>|";
  std::string propre(nom);
  for (char& c : propre) {
    const auto o = static_cast<unsigned char>(c);
    if (o < 0x20 || o == 0x7F || INTERDITS.find(c) != std::string_view::npos) c = '-';
  }
  return propre;
}

#ifndef _WIN32
std::optional<fs::path> dossier_documents() {
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) {
    if (auto d = dossier_si_existe(xdg)) return d;
  }
  const char* maison = std::getenv("HOME");
  if (!maison || !*maison) return std::nullopt;
  if (const auto reglee = documents_des_reglages(maison)) {
    if (auto d = dossier_si_existe(*reglee)) return d;
  }
  return dossier_si_existe(maison);
}
#else
std::optional<fs::path> dossier_documents() {
  PWSTR chemin = nullptr;
  std::optional<fs::path> d;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &chemin))) d = dossier_si_existe(chemin);
  CoTaskMemFree(chemin);
  return d;
}
#endif

void definir_dialogues(ScenarioDialogues scenario) { scenario_actif() = std::move(scenario); }

ReponseDialogue montrer_dialogue(DemandeDialogue demande) {
  demande.nom_propose = nom_fichier_propre(demande.nom_propose);
  if (!demande.dossier_depart || !dossier_si_existe(*demande.dossier_depart)) demande.dossier_depart = dossier_documents();
  if (scenario_actif()) return scenario_actif()(demande);
  return dialogue_systeme(demande);
}
