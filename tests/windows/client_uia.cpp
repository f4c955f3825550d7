// A UI Automation client of our own, in a process of its own as a screen reader is: finds the
// program's window, asks the system for its element, walks it by control types and names
// alone, and reads what a reader reads of the opening screen's form (a heading's level, a
// field's hint, a code field said as a password field, the parents), twice, with the same
// automation ids. Prints each step; the first failure ends it.
//   client-uia
// Exit status:
//   0  every step holds;
//   1  a wrong answer (or no window, no element);
//   3  a call of UI Automation unanswered after ATTENTE_APPEL while the program's window still
//      answers its messages: the program's thread that draws is free, what waits is elsewhere
//      (the provider, or the system's plumbing between the processes);
//   4  a call unanswered and the program's window answering no message either.
// An unanswered call names itself on the output (which call, on which element, after how long).
// Under Wine the client holds one reference to the program's provider interface for the whole
// run, which keeps Wine 8's RPC runtime from a wait it can otherwise fall into on each step of
// a walk (see tenir_fournisseur_wine).
//
// Through the system's C interface (UiaNodeFromHandle, UiaNavigate, UiaGetPropertyValue): the
// only one Wine 8 serves across processes. There, the pattern calls (invoke, toggle, set
// value) are empty and the pattern properties (a value, a toggle state) and the rectangles have
// no type: the provider's patterns and rectangles are tried by the program's tests, in its
// process.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The system's C interface, declared from its documentation (the mingw-w64 header of Debian 12
// does not compile as C++ and has no import library).
using Noeud = struct NoeudUia_*;
struct Condition {
  int genre;  // 0: true
};
struct RequeteCache {
  Condition* vue;
  int portee;  // 1: the element itself
  int* proprietes;
  int nombre_proprietes;
  int* motifs;
  int nombre_motifs;
  int mode;  // 1: full
};
struct Uia {
  HRESULT(WINAPI* depuis_fenetre)(HWND, Noeud*) = nullptr;
  HRESULT(WINAPI* propriete)(Noeud, int, VARIANT*) = nullptr;
  HRESULT(WINAPI* naviguer)(Noeud, int, Condition*, RequeteCache*, SAFEARRAY**, BSTR*) = nullptr;
  HRESULT(WINAPI* noeud_de_variant)(VARIANT*, Noeud*) = nullptr;
  BOOL(WINAPI* liberer)(Noeud) = nullptr;
};
Uia uia;

constexpr int PARENT = 0, SUIVANT = 1, PREMIER = 3;
constexpr int P_TYPE = 30003, P_NOM = 30005, P_ACTIVE = 30010, P_ID = 30011, P_AIDE = 30013, P_MOT_DE_PASSE = 30019,
              P_NIVEAU_TITRE = 30173;
constexpr int T_BOUTON = 50000, T_CHAMP = 50004, T_TEXTE = 50020, T_GROUPE = 50026, T_FENETRE = 50032;

// How long one call may take before it is taken for a hang: a call takes milliseconds, and at
// most about a second on a machine whose every core is busy. How long the program has to show
// its window and its opening screen (a Wine prefix being made first, a busy machine).
constexpr auto ATTENTE_APPEL = std::chrono::seconds(60);
constexpr DWORD ATTENTE_OUVERTURE_MS = 180000;

int echecs = 0;
void echec(const std::string& quoi) {
  std::printf("ÉCHEC : %s\n", quoi.c_str());
  ++echecs;
}

std::string etroit(const wchar_t* w, int n) {
  if (n <= 0) return {};
  const int t = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
  std::string r(static_cast<std::size_t>(t), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, n, r.data(), t, nullptr, nullptr);
  return r;
}

HWND fenetre = nullptr;

// Every call of UI Automation is made on this thread, which the main thread waits for at most
// ATTENTE_APPEL: a reader must never wait forever on the program, and a call that does not
// come back ends the client with its name, its element and what the program's window still
// answers.
class Appels {
 public:
  Appels() : fil_([this] { boucle(); }) {}
  ~Appels() {
    {
      std::lock_guard v(verrou_);
      fin_ = true;
    }
    signal_.notify_all();
    fil_.join();
  }

  // Runs `f` on the calls' thread; `quoi` names the call and its element.
  void operator()(const std::string& quoi, const std::function<void()>& f) {
    const auto debut = std::chrono::steady_clock::now();
    std::unique_lock v(verrou_);
    tache_ = &f;
    fait_ = false;
    signal_.notify_all();
    if (!signal_.wait_until(v, debut + ATTENTE_APPEL, [this] { return fait_; })) sans_reponse(quoi, debut);
    const auto duree = std::chrono::steady_clock::now() - debut;
    if (duree > plus_long_) {
      plus_long_ = duree;
      appel_plus_long_ = quoi;
    }
  }

  // The longest call so far, for the output.
  std::string plus_long() const {
    return appel_plus_long_ + ", " +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(plus_long_).count()) + " ms";
  }

 private:
  void boucle() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_lock v(verrou_);
    for (;;) {
      signal_.wait(v, [this] { return fin_ || tache_ != nullptr; });
      if (fin_) break;
      const std::function<void()>* f = tache_;
      tache_ = nullptr;
      v.unlock();
      (*f)();
      v.lock();
      fait_ = true;
      signal_.notify_all();
    }
    CoUninitialize();
  }

  [[noreturn]] static void sans_reponse(const std::string& quoi, std::chrono::steady_clock::time_point debut) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - debut).count();
    std::printf("APPEL SANS RÉPONSE après %lld s : %s\n", static_cast<long long>(s), quoi.c_str());
    // Whether the program's thread that draws still takes its messages (the thread that
    // answers a reader's first request for the window).
    DWORD_PTR r = 0;
    const bool repond =
        fenetre != nullptr && SendMessageTimeoutW(fenetre, WM_NULL, 0, 0, SMTO_BLOCK, 30000, &r) != 0;
    std::printf(repond ? "la fenêtre du programme répond encore à ses messages\n"
                       : "la fenêtre du programme ne répond plus à ses messages (30 s)\n");
    std::fflush(stdout);
    // The calls' thread is still inside the system's call: the process ends without it.
    TerminateProcess(GetCurrentProcess(), repond ? 3 : 4);
    std::abort();
  }

  std::mutex verrou_;
  std::condition_variable signal_;
  const std::function<void()>* tache_ = nullptr;
  bool fait_ = false;
  bool fin_ = false;
  std::chrono::steady_clock::duration plus_long_{};
  std::string appel_plus_long_;
  std::thread fil_;
};

Appels* appels = nullptr;

// ---- What Wine 8's plumbing between processes needs -------------------------------------------

// Wine 8's RPC runtime can lose the end of a call: when the last reference a process serves of
// an interface is released while a call on that interface is ending (the answer is sent before
// the call is counted as ended), the release waits for good for a call that has already ended
// (RpcServerUnregisterIf), holding what the process's COM needs to serve any interface again.
// Wine's client asks the program for its provider's interface at each step of a walk and
// releases it at once, so that on a busy machine a walk stops there more often than not. One
// reference to that interface, held for the whole run, keeps it served: the calls into the
// program's provider are the same, and none of them can wait on that release.
//
// Wine's private interface for that (its node of an element, whose first method gives the
// node's provider), as its UI Automation declares it; only under Wine. Declared outside the
// anonymous namespace: the compiler would take a call on an interface no code of this file
// implements for one that never happens.
}  // namespace
struct NoeudWine : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_provider(int rang, IUnknown** fournisseur) = 0;
};
namespace {
const IID IID_NoeudWine = {0xbccb6799, 0xd831, 0x4057, {0xbd, 0x50, 0x64, 0x25, 0x82, 0x3f, 0xf1, 0xa3}};
constexpr LPARAM RACINE_UIA = -25;  // WM_GETOBJECT's object id for a UI Automation provider

bool sous_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The program's root node and its provider, held until the end (both null elsewhere than under
// Wine, or when Wine's interfaces are not those).
struct ReferencesWine {
  IUnknown* noeud = nullptr;
  IUnknown* fournisseur = nullptr;
};
ReferencesWine tenir_fournisseur_wine(HWND f) {
  ReferencesWine r;
  if (!sous_wine()) return r;
  using ObjetDeLresult = HRESULT(WINAPI*)(LRESULT, REFIID, WPARAM, void**);
  HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
  const auto objet = oleacc == nullptr ? nullptr
                                       : reinterpret_cast<ObjetDeLresult>(reinterpret_cast<void*>(GetProcAddress(oleacc, "ObjectFromLresult")));
  if (objet == nullptr) return r;
  (*appels)("la référence au fournisseur de la racine (WM_GETOBJECT, ObjectFromLresult, get_provider)", [&] {
    DWORD_PTR lr = 0;
    if (!SendMessageTimeoutW(f, WM_GETOBJECT, 0, RACINE_UIA, SMTO_BLOCK, 30000, &lr) || lr == 0) return;
    NoeudWine* noeud = nullptr;
    if (FAILED(objet(static_cast<LRESULT>(lr), IID_NoeudWine, 0, reinterpret_cast<void**>(&noeud))) || noeud == nullptr) return;
    r.noeud = noeud;
    if (FAILED(noeud->get_provider(0, &r.fournisseur))) r.fournisseur = nullptr;
  });
  return r;
}

struct Element {
  Noeud n = nullptr;
  int profondeur = 0;
  int type = 0;
  std::string nom;
};

VARIANT lire(Noeud n, int propriete, const std::string& element) {
  VARIANT v;
  VariantInit(&v);
  (*appels)("UiaGetPropertyValue(" + std::to_string(propriete) + ") de " + element, [&] {
    if (FAILED(uia.propriete(n, propriete, &v))) VariantInit(&v);
  });
  return v;
}
std::string texte(Noeud n, int propriete, const std::string& element) {
  VARIANT v = lire(n, propriete, element);
  std::string r = v.vt == VT_BSTR ? etroit(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal))) : "(" + std::to_string(v.vt) + ")";
  VariantClear(&v);
  return r;
}
int entier(Noeud n, int propriete, const std::string& element) {
  VARIANT v = lire(n, propriete, element);
  const int r = v.vt == VT_I4 ? v.lVal : v.vt == VT_BOOL ? (v.boolVal ? 1 : 0) : -1;
  VariantClear(&v);
  return r;
}
std::string texte(const Element& e, int propriete) { return texte(e.n, propriete, "« " + e.nom + " »"); }
int entier(const Element& e, int propriete) { return entier(e.n, propriete, "« " + e.nom + " »"); }

// The element in that direction, or null.
Noeud aller(Noeud n, int sens, const std::string& element) {
  static const char* const SENS[] = {"parent", "suivant", "précédent", "premier enfant", "dernier enfant"};
  Noeud r = nullptr;
  (*appels)(std::string("UiaNavigate(") + SENS[sens] + ") de " + element, [&] {
    Condition vrai{0};
    RequeteCache requete{&vrai, 1, nullptr, 0, nullptr, 0, 1};
    SAFEARRAY* donnees = nullptr;
    BSTR structure = nullptr;
    if (FAILED(uia.naviguer(n, sens, &vrai, &requete, &donnees, &structure)) || donnees == nullptr) return;
    LONG indices[2] = {0, 0};
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(SafeArrayGetElement(donnees, indices, &v))) uia.noeud_de_variant(&v, &r);
    VariantClear(&v);
    SafeArrayDestroy(donnees);
    SysFreeString(structure);
  });
  return r;
}

void liberer(Noeud n) {
  (*appels)("UiaNodeRelease", [&] { uia.liberer(n); });
}

// The walk, from `n` (named `element` in the output); `quoi` names the walk.
void parcourir(Noeud n, const std::string& element, int profondeur, std::vector<Element>& sortie, const std::string& quoi) {
  Noeud c = aller(n, PREMIER, element + ", " + quoi);
  while (c != nullptr) {
    const std::string ici = "l'élément " + std::to_string(sortie.size()) + ", " + quoi;
    sortie.push_back({c, profondeur, entier(c, P_TYPE, ici), texte(c, P_NOM, ici)});
    const std::string nomme = "« " + sortie.back().nom + " »";
    parcourir(c, nomme, profondeur + 1, sortie, quoi);
    c = aller(c, SUIVANT, nomme + ", " + quoi);
  }
}

const Element* trouver(const std::vector<Element>& tous, int type, std::string_view nom) {
  for (const Element& e : tous) {
    if (e.type == type && e.nom == nom) return &e;
  }
  return nullptr;
}

// Waits until `condition` holds (the program draws when it gets input), at most `limite_ms`.
template <class F>
bool attendre(F condition, DWORD limite_ms) {
  const DWORD debut = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - debut >= limite_ms) return false;
    Sleep(100);
  }
}

}  // namespace

int main() {
  // Each line as it is written: a client stopped from outside leaves what it had done.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  HMODULE m = LoadLibraryW(L"uiautomationcore.dll");
  if (m == nullptr) {
    std::puts("uiautomationcore absent");
    return 1;
  }
  const auto charger = [m](auto& p, const char* nom) {
    p = reinterpret_cast<std::remove_reference_t<decltype(p)>>(reinterpret_cast<void*>(GetProcAddress(m, nom)));
    if (p == nullptr) echec(std::string("fonction absente : ") + nom);
  };
  charger(uia.depuis_fenetre, "UiaNodeFromHandle");
  charger(uia.propriete, "UiaGetPropertyValue");
  charger(uia.naviguer, "UiaNavigate");
  charger(uia.noeud_de_variant, "UiaHUiaNodeFromVariant");
  charger(uia.liberer, "UiaNodeRelease");
  if (echecs) return 1;
  Appels fil_appels;
  appels = &fil_appels;

  // The program's window: visible, of the window library's class (its hidden message window
  // has the same class).
  attendre([&] {
    for (HWND h = FindWindowExW(nullptr, nullptr, L"GLFW30", nullptr); h != nullptr;
         h = FindWindowExW(nullptr, h, L"GLFW30", nullptr)) {
      if (IsWindowVisible(h)) fenetre = h;
    }
    return fenetre != nullptr;
  }, ATTENTE_OUVERTURE_MS);
  if (fenetre == nullptr) {
    echec("aucune fenêtre");
    return 1;
  }
  const ReferencesWine wine = tenir_fournisseur_wine(fenetre);
  if (sous_wine() && wine.fournisseur == nullptr) std::puts("(sous Wine, sans référence tenue au fournisseur de la racine)");
  Noeud racine = nullptr;
  HRESULT hr = E_FAIL;
  fil_appels("UiaNodeFromHandle de la fenêtre", [&] { hr = uia.depuis_fenetre(fenetre, &racine); });
  if (FAILED(hr) || racine == nullptr) {
    echec("pas d'élément pour la fenêtre");
    return 1;
  }
  const std::string la_fenetre = "la fenêtre";

  // The records start with the first request; the opening screen comes with the next frame.
  std::vector<Element> tous;
  int parcours = 0;
  const bool vu = attendre([&] {
    for (const Element& e : tous) liberer(e.n);
    tous.clear();
    parcourir(racine, la_fenetre, 0, tous, "parcours " + std::to_string(++parcours));
    return trouver(tous, T_CHAMP, "Nom de la structure") != nullptr;
  }, ATTENTE_OUVERTURE_MS);
  std::printf("%zu éléments\n", tous.size());
  if (!vu) {
    for (const Element& e : tous) std::printf("%*s%d « %s »\n", 2 * e.profondeur, "", e.type, e.nom.c_str());
    echec("écran d'ouverture introuvable");
    return 1;
  }
  const int type_fenetre = entier(racine, P_TYPE, la_fenetre);
  const std::string nom_fenetre = texte(racine, P_NOM, la_fenetre);
  std::printf("fenêtre : type %d, « %s »\n", type_fenetre, nom_fenetre.c_str());
  if (type_fenetre != T_FENETRE || nom_fenetre != "Dozar Kavel — Aucun dossier ouvert") echec("fenêtre inattendue");
  const Element* titre = trouver(tous, T_TEXTE, "Ouvrir le suivi");
  if (titre == nullptr) echec("titre « Ouvrir le suivi » introuvable");
  else if (entier(*titre, P_NIVEAU_TITRE) != 80051) echec("« Ouvrir le suivi » n'est pas un titre de niveau 1");
  if (trouver(tous, T_GROUPE, "Créer un dossier de suivi") == nullptr) echec("carte « Créer un dossier de suivi » introuvable");
  if (trouver(tous, T_BOUTON, "Créer le dossier…") == nullptr) echec("bouton « Créer le dossier… » introuvable");
  const Element* nom = trouver(tous, T_CHAMP, "Nom de la structure");
  const Element* code = trouver(tous, T_CHAMP, "Code de la structure");
  if (code == nullptr) {
    echec("champ « Code de la structure » introuvable");
    return 1;
  }
  if (entier(*nom, P_MOT_DE_PASSE) != 0 || entier(*code, P_MOT_DE_PASSE) != 1) echec("champ de code mal dit");
  // The parent of a field leads back into the tree.
  Noeud parent = aller(nom->n, PARENT, "« " + nom->nom + " »");
  if (parent == nullptr || entier(parent, P_TYPE, "le parent de « " + nom->nom + " »") != T_GROUPE) echec("parent du champ");
  if (parent != nullptr) liberer(parent);

  if (texte(*nom, P_AIDE) != "exemple : Maison Sport-Santé de …") echec("aide du champ : " + texte(*nom, P_AIDE));
  const Element* creer = trouver(tous, T_BOUTON, "Créer le dossier…");
  if (creer != nullptr && entier(*creer, P_ACTIVE) != 1) echec("bouton de création désactivé");

  // Walked again, the elements keep their automation ids: a reader keeps its place.
  std::vector<Element> encore;
  parcourir(racine, la_fenetre, 0, encore, "second parcours");
  if (encore.size() != tous.size()) {
    echec("second parcours : " + std::to_string(encore.size()) + " éléments au lieu de " + std::to_string(tous.size()));
  } else {
    for (std::size_t i = 0; i < tous.size(); ++i) {
      const std::string a = texte(tous[i], P_ID), b = texte(encore[i], P_ID);
      if (a.empty() || a != b || encore[i].nom != tous[i].nom) echec("élément " + std::to_string(i) + " changé : " + a + " / " + b);
    }
  }

  for (const std::vector<Element>* v : {&tous, &encore}) {
    for (const Element& e : *v) liberer(e.n);
  }
  liberer(racine);
  fil_appels("la libération des références tenues", [&] {
    if (wine.fournisseur) wine.fournisseur->Release();
    if (wine.noeud) wine.noeud->Release();
  });
  std::printf("appel le plus long : %s\n", fil_appels.plus_long().c_str());
  PostMessageW(fenetre, WM_CLOSE, 0, 0);
  if (echecs == 0) std::puts("client UI Automation : tout est vu");
  return echecs == 0 ? 0 : 1;
}
