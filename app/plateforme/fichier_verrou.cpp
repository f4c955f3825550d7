#include "app/plateforme/fichier_verrou.hpp"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/plateforme/alea.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::string_view ENTETE = "Dozar Kavel : dossier ouvert";

int64_t maintenant_s() { return static_cast<int64_t>(std::time(nullptr)); }

// A value kept on one line: line breaks would end it early.
std::string sur_une_ligne(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

std::string jeton_neuf() {
  uint8_t octets[16];
  remplir_aleatoire(octets, sizeof octets);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string s;
  for (uint8_t o : octets) {
    s += HEX[o >> 4];
    s += HEX[o & 15];
  }
  return s;
}

template <class T>
bool lire_nombre(std::string_view s, T& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// ---- The system's side -----------------------------------------------------------------

#ifdef _WIN32

using Poignee = HANDLE;
const Poignee AUCUNE = INVALID_HANDLE_VALUE;

std::string utf8(const wchar_t* w, int n) {
  if (n <= 0) return {};
  const int t = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(t), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, n, s.data(), t, nullptr, nullptr);
  return s;
}

uint64_t debut_de(HANDLE processus) {
  FILETIME creation{}, fin{}, noyau{}, utilisateur{};
  if (!GetProcessTimes(processus, &creation, &fin, &noyau, &utilisateur)) return 0;
  return (uint64_t{creation.dwHighDateTime} << 32) | creation.dwLowDateTime;
}

InstanceProgramme lire_instance() {
  InstanceProgramme i;
  wchar_t tampon[256];
  DWORD n = 256;
  if (GetUserNameW(tampon, &n) && n > 0) i.utilisateur = utf8(tampon, static_cast<int>(n - 1));
  n = 256;
  if (GetComputerNameW(tampon, &n)) i.poste = utf8(tampon, static_cast<int>(n));
  i.machine = i.poste;
  // No boot identifier: the process's creation time, to the 100 ns, already tells a process
  // from one of a later start of the system.
  i.processus = GetCurrentProcessId();
  i.debut_processus = debut_de(GetCurrentProcess());
  return i;
}

// Created exclusively; `existe` tells a file already there. With delete access: a claim is
// renamed through it.
Poignee creer_exclusif(const fs::path& chemin, int& erreur, bool& existe) {
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    erreur = static_cast<int>(GetLastError());
    existe = erreur == ERROR_FILE_EXISTS || erreur == ERROR_ALREADY_EXISTS;
  }
  return h;
}

bool ecrire_tout(Poignee h, const std::string& texte) {
  LARGE_INTEGER debut{};
  if (!SetFilePointerEx(h, debut, nullptr, FILE_BEGIN)) return false;
  DWORD ecrits = 0;
  if (!WriteFile(h, texte.data(), static_cast<DWORD>(texte.size()), &ecrits, nullptr) || ecrits != texte.size())
    return false;
  if (!SetEndOfFile(h)) return false;
  return FlushFileBuffers(h) != 0;
}

void fermer(Poignee h) {
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

// The time the file system gives the file's last change, in nanoseconds (its own clock).
std::optional<int64_t> changement_de(Poignee h) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return std::nullopt;
  // Some redirectors tell no change time: the last write stands for it.
  const int64_t t = info.ChangeTime.QuadPart != 0 ? info.ChangeTime.QuadPart : info.LastWriteTime.QuadPart;
  return t * 100;
}

std::optional<int64_t> changement_de(const fs::path& chemin) {
  HANDLE h = CreateFileW(chemin.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  auto t = changement_de(h);
  CloseHandle(h);
  return t;
}

// Renames the file open through `h` over another in one step: 0, or the system's error. A
// target that a reader holds open is replaced only with POSIX semantics, where they are known.
int renommer_sur(Poignee h, const fs::path& de, const fs::path& vers) {
  if (MoveFileExW(de.c_str(), vers.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  const int e = static_cast<int>(GetLastError());
  if (e == ERROR_ACCESS_DENIED && renommer_par_la_poignee(h, vers) == 0) return 0;
  return e;
}

#else

using Poignee = int;
constexpr Poignee AUCUNE = -1;

std::string lire_petit_fichier(const char* chemin) {
  std::ifstream f(chemin);
  std::stringstream s;
  s << f.rdbuf();
  std::string t = s.str();
  while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
  return t;
}

// The start time of a process, in clock ticks since the boot; 0 when it does not exist.
uint64_t debut_processus_linux(uint64_t pid) {
  const std::string stat = lire_petit_fichier(("/proc/" + std::to_string(pid) + "/stat").c_str());
  const std::size_t fin_nom = stat.rfind(')');
  if (fin_nom == std::string::npos) return 0;
  // After the name: the state is field 3, the start time field 22.
  std::istringstream champs(stat.substr(fin_nom + 1));
  std::string champ;
  for (int i = 3; i <= 22; ++i)
    if (!(champs >> champ)) return 0;
  uint64_t v = 0;
  return lire_nombre(champ, v) ? v : 0;
}

InstanceProgramme lire_instance() {
  InstanceProgramme i;
  char tampon[256] = {};
  if (::gethostname(tampon, sizeof tampon - 1) == 0) i.poste = tampon;
  struct passwd pw {};
  struct passwd* trouve = nullptr;
  std::vector<char> zone(4096);
  if (::getpwuid_r(::geteuid(), &pw, zone.data(), zone.size(), &trouve) == 0 && trouve)
    i.utilisateur = trouve->pw_name;
  else
    i.utilisateur = std::to_string(::geteuid());
  i.machine = lire_petit_fichier("/etc/machine-id");
  if (i.machine.empty()) i.machine = i.poste;
  i.demarrage = lire_petit_fichier("/proc/sys/kernel/random/boot_id");
  i.processus = static_cast<uint64_t>(::getpid());
  i.debut_processus = debut_processus_linux(i.processus);
  return i;
}

Poignee creer_exclusif(const fs::path& chemin, int& erreur, bool& existe) {
  const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    erreur = errno;
    existe = erreur == EEXIST;
  }
  return fd;
}

bool ecrire_tout(Poignee fd, const std::string& texte) {
  std::size_t pos = 0;
  while (pos < texte.size()) {
    const ssize_t n = ::pwrite(fd, texte.data() + pos, texte.size() - pos, static_cast<off_t>(pos));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pos += static_cast<std::size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(texte.size())) != 0) return false;
  return ::fsync(fd) == 0;
}

void fermer(Poignee fd) {
  if (fd >= 0) ::close(fd);
}

// The time the file system gives the file's last change (its status change, which no program
// can set back), in nanoseconds of its own clock.
std::optional<int64_t> changement_de(Poignee fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

std::optional<int64_t> changement_de(const fs::path& chemin) {
  struct stat st {};
  if (::lstat(chemin.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

int renommer_sur(Poignee, const fs::path& de, const fs::path& vers) {
  return ::rename(de.c_str(), vers.c_str()) == 0 ? 0 : errno;
}

#endif

// The lock file's bytes. A file replaced while it is read (a takeover renaming its claim over
// it) may fail the reading on a share: it is read again.
Resultat<std::vector<uint8_t>> lire_octets_verrou(const fs::path& chemin) {
  auto octets = lire_fichier(chemin, 4096);
  for (int essai = 0; !octets && essai < 3 && existe(chemin); ++essai) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    octets = lire_fichier(chemin, 4096);
  }
  return octets;
}

std::optional<ContenuVerrou> lire_verrou(const fs::path& chemin) {
  auto octets = lire_octets_verrou(chemin);
  if (!octets) return std::nullopt;
  return lire_contenu_verrou(std::string_view(reinterpret_cast<const char*>(octets->data()), octets->size()));
}

// A lock file, or a claim on one, as read at one moment.
struct Vue {
  std::vector<uint8_t> octets;
  std::optional<ContenuVerrou> contenu;  // nothing when it cannot be read as a lock file
  std::optional<IdentiteFichier> identite;
  std::optional<int64_t> changement;  // read after the bytes: a later change only makes it younger
};

// Nothing when there is no file there any more.
std::optional<Vue> regarder(const fs::path& chemin) {
  Vue v;
  auto octets = lire_octets_verrou(chemin);
  v.identite = identite_fichier(chemin);
  if (!octets && !v.identite) return std::nullopt;
  if (octets) v.octets = std::move(*octets);
  v.contenu = lire_contenu_verrou(std::string_view(reinterpret_cast<const char*>(v.octets.data()), v.octets.size()));
  v.changement = changement_de(chemin);
  return v;
}

bool meme_poste(const ContenuVerrou& c, const InstanceProgramme& ici) {
  // Computers copied from one image may share a machine identifier: the name tells them apart.
  return c.instance.machine == ici.machine && c.instance.poste == ici.poste;
}

// Whether a file seen is stale; `maintenant` is the change time the file system has just given a
// file written here, in the same clock as the file's own.
bool vue_perimee(const Vue& v, std::optional<int64_t> maintenant) {
  std::optional<int64_t> age;
  if (maintenant && v.changement) age = (*maintenant - *v.changement) / 1000000000;
  if (v.contenu) return verrou_perime(*v.contenu, instance_courante(), age, processus_vivant);
  return age && *age > PEREMPTION_VERROU_S;
}

// The generation of a lock file seen, as a file name part: a claim names the generation it
// takes over, so that only one taker claims each. Made of the bytes (a token is whatever the
// file says, not a name to trust).
std::string generation(const Vue& v) {
  uint64_t h = 14695981039346656037ULL;
  for (uint8_t o : v.octets) h = (h ^ o) * 1099511628211ULL;
  char t[17];
  std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(h));
  return t;
}

bool meme_fichier(const Vue& a, const Vue& b) {
  return a.octets == b.octets && a.identite && b.identite && a.identite->peripherique == b.identite->peripherique &&
         a.identite->noeud == b.identite->noeud;
}

ErreurVerrou refus(const std::optional<ContenuVerrou>& detenteur) {
  return ErreurVerrou{true, {}, detenteur ? decrire_detenteur(*detenteur) : std::string()};
}

}  // namespace

// ---- The record --------------------------------------------------------------------------

std::string ecrire_contenu_verrou(const ContenuVerrou& c) {
  std::string t(ENTETE);
  t += '\n';
  auto ligne = [&](std::string_view cle, const std::string& valeur) {
    t += cle;
    t += '=';
    t += sur_une_ligne(valeur);
    t += '\n';
  };
  ligne("utilisateur", c.instance.utilisateur);
  ligne("poste", c.instance.poste);
  ligne("machine", c.instance.machine);
  ligne("demarrage", c.instance.demarrage);
  ligne("processus", std::to_string(c.instance.processus));
  ligne("debut_processus", std::to_string(c.instance.debut_processus));
  ligne("ouvert", std::to_string(c.ouvert));
  ligne("vu", std::to_string(c.vu));
  ligne("jeton", c.jeton);
  return t;
}

std::optional<ContenuVerrou> lire_contenu_verrou(std::string_view texte) {
  // Every line ends with a line break: a file cut short (its holder stopped while writing it)
  // does not.
  if (!texte.starts_with(ENTETE) || !texte.ends_with('\n')) return std::nullopt;
  ContenuVerrou c;
  unsigned vus = 0;
  std::size_t pos = ENTETE.size();
  while (pos < texte.size()) {
    std::size_t fin = texte.find('\n', pos);
    if (fin == std::string_view::npos) fin = texte.size();
    const std::string_view ligne = texte.substr(pos, fin - pos);
    pos = fin + 1;
    if (ligne.empty()) continue;
    const std::size_t egal = ligne.find('=');
    if (egal == std::string_view::npos) return std::nullopt;
    const std::string_view cle = ligne.substr(0, egal);
    const std::string_view v = ligne.substr(egal + 1);
    bool lu = true;
    if (cle == "utilisateur") c.instance.utilisateur = v, vus |= 1;
    else if (cle == "poste") c.instance.poste = v, vus |= 2;
    else if (cle == "machine") c.instance.machine = v, vus |= 4;
    else if (cle == "demarrage") c.instance.demarrage = v, vus |= 8;
    else if (cle == "processus") lu = lire_nombre(v, c.instance.processus), vus |= 16;
    else if (cle == "debut_processus") lu = lire_nombre(v, c.instance.debut_processus), vus |= 32;
    else if (cle == "ouvert") lu = lire_nombre(v, c.ouvert), vus |= 64;
    else if (cle == "vu") lu = lire_nombre(v, c.vu), vus |= 128;
    else if (cle == "jeton") c.jeton = v, vus |= 256;
    if (!lu) return std::nullopt;
  }
  if (vus != 511 || c.jeton.empty()) return std::nullopt;
  return c;
}

bool verrou_perime(const ContenuVerrou& c, const InstanceProgramme& ici, std::optional<int64_t> age_s,
                   const std::function<bool(uint64_t, uint64_t)>& vivant) {
  if (meme_poste(c, ici)) {
    if (c.instance.demarrage != ici.demarrage) return true;
    return !vivant(c.instance.processus, c.instance.debut_processus);
  }
  return age_s && *age_s > PEREMPTION_VERROU_S;
}

std::string decrire_detenteur(const ContenuVerrou& c) {
  std::string d = "par " + (c.instance.utilisateur.empty() ? std::string("un autre utilisateur") : c.instance.utilisateur);
  if (!c.instance.poste.empty()) d += " sur le poste " + c.instance.poste;
  const std::time_t t = static_cast<std::time_t>(c.ouvert);
  std::tm local{};
#ifdef _WIN32
  const bool ok = localtime_s(&local, &t) == 0;
#else
  const bool ok = localtime_r(&t, &local) != nullptr;
#endif
  if (ok) {
    char tampon[64];
    std::snprintf(tampon, sizeof tampon, " depuis le %02d/%02d/%04d à %02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    d += tampon;
  }
  return d;
}

const InstanceProgramme& instance_courante() {
  // Read again in a process made by copying this one: its number differs.
  static InstanceProgramme instance;
#ifdef _WIN32
  const uint64_t pid = GetCurrentProcessId();
#else
  const uint64_t pid = static_cast<uint64_t>(::getpid());
#endif
  if (instance.processus != pid) instance = lire_instance();
  return instance;
}

bool processus_vivant(uint64_t processus, uint64_t debut) {
#ifdef _WIN32
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processus));
  if (h == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // refused: it runs
  DWORD code = 0;
  const bool actif = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  const uint64_t d = debut_de(h);
  CloseHandle(h);
  return actif && (d == 0 || d == debut);
#else
  if (::kill(static_cast<pid_t>(processus), 0) != 0 && errno == ESRCH) return false;
  const uint64_t d = debut_processus_linux(processus);
  return d == 0 || d == debut;
#endif
}

// ---- The file held -------------------------------------------------------------------------

struct FichierVerrou::Etat {
  std::mutex mutex;
  std::condition_variable reveil;
  bool arret = false;
  Poignee poignee = AUCUNE;
  ContenuVerrou contenu;
  uint64_t proprietaire = 0;  // the process that took it
  std::thread fil;
};

FichierVerrou::FichierVerrou(fs::path dossier, fs::path chemin, std::unique_ptr<Etat> etat)
    : dossier_(std::move(dossier)), chemin_(std::move(chemin)), etat_(std::move(etat)) {
  Etat* e = etat_.get();
  // Rewritten every minute, so that another computer never takes a live holder for a stale one.
  e->fil = std::thread([e] {
    std::unique_lock<std::mutex> verrou(e->mutex);
    while (!e->reveil.wait_for(verrou, std::chrono::seconds(RAFRAICHISSEMENT_VERROU_S), [e] { return e->arret; })) {
      e->contenu.vu = maintenant_s();
      (void)ecrire_tout(e->poignee, ecrire_contenu_verrou(e->contenu));
    }
  });
}

FichierVerrou::~FichierVerrou() {
  if (!etat_) return;
  {
    std::lock_guard<std::mutex> verrou(etat_->mutex);
    etat_->arret = true;
  }
  etat_->reveil.notify_all();
  if (etat_->fil.joinable()) etat_->fil.join();
  // Only this holder's file goes: one that another program has taken since stays.
  const auto lu = lire_verrou(chemin_);
  if (lu && lu->jeton == etat_->contenu.jeton) (void)supprimer_fichier(chemin_);
  fermer(etat_->poignee);
}

void FichierVerrou::abandonner_dans_copie(std::unique_ptr<FichierVerrou>& f) {
  if (!f || f->etat_->proprietaire == instance_courante().processus) return;
  // The thread and the file belong to the parent: nothing of them is touched here.
  (void)f->etat_.release();
  (void)f.release();
}

namespace {

Echec<ErreurVerrou> erreur_systeme(std::string texte) {
  return Echec<ErreurVerrou>{ErreurVerrou{false, std::move(texte), {}}};
}

constexpr const char* TEXTE_NON_ECRIT = "le fichier de verrou n'a pas pu être écrit";

// The outcome of a takeover: the lock file taken (its handle), a refusal, or a reason to look
// again (the lock file or a claim changed meanwhile; `en_cours` tells a takeover under way
// elsewhere, with its taker when known).
struct Reprise {
  Poignee poignee = AUCUNE;
  std::optional<ErreurVerrou> refus;
  bool en_cours = false;
  std::optional<ContenuVerrou> preneur;
  fs::path reclamation;  // the claim of a takeover under way, when known

  static Reprise prise(Poignee h) { return {h, std::nullopt, false, std::nullopt, {}}; }
  static Reprise refusee(ErreurVerrou e) { return {AUCUNE, std::move(e), false, std::nullopt, {}}; }
  static Reprise a_revoir() { return {AUCUNE, std::nullopt, false, std::nullopt, {}}; }
  static Reprise en_cours_par(std::optional<ContenuVerrou> preneur, fs::path reclamation) {
    return {AUCUNE, std::nullopt, true, std::move(preneur), std::move(reclamation)};
  }
};

// Takes over the lock file seen stale, or found from another computer (whose age only a file
// written here can tell), by a claim renamed over it: see the header.
Reprise reprendre(const fs::path& chemin, const Vue& vue, const std::string& texte) {
  // The lock file, then the claims found on it whose takers may have stopped, each one on the
  // previous one's generation.
  std::vector<std::pair<fs::path, Vue>> chaine{{chemin, vue}};
  for (int profondeur = 0; profondeur < 8; ++profondeur) {
    const fs::path reclamation =
        fs::path(chemin.native() + fs::path(".reprise-" + generation(chaine.back().second)).native());
    int erreur = 0;
    bool deja = false;
    const Poignee h = creer_exclusif(reclamation, erreur, deja);
    if (h == AUCUNE) {
      if (!deja) return Reprise::refusee(ErreurVerrou{false, texte_erreur_systeme(erreur), {}});
      auto autre = regarder(reclamation);
      if (!autre) return Reprise::a_revoir();  // its taker has just finished or given up
      // A taker of this computer that runs is at work: its outcome is awaited.
      if (autre->contenu && meme_poste(*autre->contenu, instance_courante()) && !vue_perimee(*autre, std::nullopt))
        return Reprise::en_cours_par(autre->contenu, reclamation);
      chaine.emplace_back(reclamation, std::move(*autre));
      continue;
    }
    auto abandonner = [&] {
      fermer(h);
      (void)supprimer_fichier(reclamation);
    };
    // The claim holds this program's whole lock file: renamed, it becomes the lock file.
    if (!ecrire_tout(h, texte)) {
      abandonner();
      return Reprise::refusee(ErreurVerrou{false, TEXTE_NON_ECRIT, {}});
    }
    // The file system has just stamped the claim: the clock the others' ages are read in.
    const std::optional<int64_t> maintenant = changement_de(h);
    for (std::size_t i = 0; i < chaine.size(); ++i) {
      if (vue_perimee(chaine[i].second, maintenant)) continue;
      abandonner();
      if (i == 0) return Reprise::refusee(refus(chaine[0].second.contenu));
      return Reprise::en_cours_par(chaine[i].second.contenu, chaine[i].first);
    }
    // The lock file must still be the one judged: a holder that rewrote it lives, and a taker
    // that replaced it holds it.
    const auto actuel = regarder(chemin);
    if (!actuel || !meme_fichier(*actuel, chaine[0].second)) {
      abandonner();
      return Reprise::a_revoir();
    }
    // A reader of the lock file may hold it for a moment (Windows may refuse to replace a file
    // then): tried again for a while.
    int refus_renommage = renommer_sur(h, reclamation, chemin);
    for (int essai = 0; refus_renommage != 0 && essai < 50; ++essai) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      refus_renommage = renommer_sur(h, reclamation, chemin);
    }
    if (refus_renommage != 0) {
      abandonner();
      return Reprise::refusee(ErreurVerrou{false,
                                           "le fichier de verrou n'a pas pu être remplacé : " +
                                               texte_erreur_systeme(refus_renommage),
                                           {}});
    }
    // The claims of takers that stopped are of no use to anybody now.
    for (std::size_t i = 1; i < chaine.size(); ++i) (void)supprimer_fichier(chaine[i].first);
    return Reprise::prise(h);
  }
  return Reprise::en_cours_par(std::nullopt, {});
}

}  // namespace

Resultat<std::unique_ptr<FichierVerrou>, ErreurVerrou> FichierVerrou::prendre(const fs::path& dossier) {
  const fs::path chemin = fs::path(dossier.native() + fs::path(SUFFIXE_VERROU).native());
  auto etat = std::make_unique<Etat>();
  const InstanceProgramme& ici = instance_courante();
  etat->proprietaire = ici.processus;
  etat->contenu.instance = ici;
  etat->contenu.ouvert = etat->contenu.vu = maintenant_s();
  etat->contenu.jeton = jeton_neuf();
  const std::string texte = ecrire_contenu_verrou(etat->contenu);
  // A takeover under way elsewhere ends within moments; past this, the dossier is said taken.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  Poignee tenue = AUCUNE;
  for (int tour = 0; tenue == AUCUNE; ++tour) {
    int erreur = 0;
    bool deja = false;
    const Poignee p = creer_exclusif(chemin, erreur, deja);
    if (p != AUCUNE) {
      if (!ecrire_tout(p, texte)) {
        fermer(p);
        (void)supprimer_fichier(chemin);
        return erreur_systeme(TEXTE_NON_ECRIT);
      }
      tenue = p;
      break;
    }
    if (!deja) return erreur_systeme(texte_erreur_systeme(erreur));
    const auto vue = regarder(chemin);
    if (!vue) {
      // Removed meanwhile (its holder closed): made again, unless the file keeps vanishing.
      if (tour < 100) continue;
      return erreur_systeme(TEXTE_NON_ECRIT);
    }
    // A holder of this computer that runs needs no further look.
    if (vue->contenu && meme_poste(*vue->contenu, ici) && !vue_perimee(*vue, std::nullopt))
      return Echec<ErreurVerrou>{refus(vue->contenu)};
    Reprise r = reprendre(chemin, *vue, texte);
    if (r.poignee != AUCUNE) {
      tenue = r.poignee;
      break;
    }
    if (r.refus) return Echec<ErreurVerrou>{std::move(*r.refus)};
    if (std::chrono::steady_clock::now() > limite)
      return Echec<ErreurVerrou>{refus(r.preneur ? r.preneur : vue->contenu)};
    // A takeover under way is awaited until its claim goes (renamed over the lock file, or
    // given up), the lock file left alone meanwhile: some systems refuse to replace a file that
    // is being read.
    if (r.en_cours) {
      do {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } while (!r.reclamation.empty() && existe(r.reclamation) && std::chrono::steady_clock::now() < limite);
    }
  }
  etat->poignee = tenue;
  // Released on every refusal below: the file goes only while it is still this one's.
  auto lacher = [&](std::optional<ContenuVerrou> detenteur) {
    const auto lu = lire_verrou(chemin);
    if (lu && lu->jeton == etat->contenu.jeton) (void)supprimer_fichier(chemin);
    fermer(tenue);
    return Echec<ErreurVerrou>{refus(detenteur)};
  };
  // The dossier's other names are the same dossier: a live lock file of one of them holds it.
  const std::optional<int64_t> maintenant = changement_de(tenue);
  for (const fs::path& nom : autres_noms_du_fichier(dossier)) {
    const auto autre = regarder(fs::path(nom.native() + fs::path(SUFFIXE_VERROU).native()));
    if (autre && !(autre->contenu && autre->contenu->jeton == etat->contenu.jeton) && !vue_perimee(*autre, maintenant))
      return lacher(autre->contenu);
  }
  // Read back: only a lock file holding this program's token is held.
  const auto lu = lire_verrou(chemin);
  if (!lu || lu->jeton != etat->contenu.jeton) {
    fermer(tenue);
    return Echec<ErreurVerrou>{refus(lu)};
  }
  return std::unique_ptr<FichierVerrou>(new FichierVerrou(dossier, chemin, std::move(etat)));
}

std::optional<ErreurVerrou> FichierVerrou::verifier() {
  if (!existe(chemin_)) {
    // Removed by hand meanwhile: made again, unless another program was quicker.
    int erreur = 0;
    bool deja = false;
    const Poignee p = creer_exclusif(chemin_, erreur, deja);
    if (p == AUCUNE) {
      if (deja) return refus(lire_verrou(chemin_));
      return ErreurVerrou{false, "le fichier de verrou " + texte_chemin(chemin_) + " n'a pas pu être recréé : " +
                                     texte_erreur_systeme(erreur), {}};
    }
    std::lock_guard<std::mutex> verrou(etat_->mutex);
    etat_->contenu.vu = maintenant_s();
    (void)ecrire_tout(p, ecrire_contenu_verrou(etat_->contenu));
    fermer(etat_->poignee);
    etat_->poignee = p;
    return std::nullopt;
  }
  std::optional<ContenuVerrou> lu;
  {
    // Not while this holder's own rewrite is under way.
    std::lock_guard<std::mutex> verrou(etat_->mutex);
    lu = lire_verrou(chemin_);
    if (lu && lu->jeton == etat_->contenu.jeton) return std::nullopt;
  }
  return refus(lu);
}

std::optional<std::string> FichierVerrou::confirmer() {
  auto e = verifier();
  if (!e) return std::nullopt;
  if (!e->deja_ouvert) return std::move(e->texte);
  if (e->detenteur.empty())
    return "le dossier a été ouvert entre-temps dans une autre fenêtre ou sur un autre ordinateur : il n'est pas "
           "écrasé";
  return "le dossier a été ouvert entre-temps " + e->detenteur + " : il n'est pas écrasé";
}
