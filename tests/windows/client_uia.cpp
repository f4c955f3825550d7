// A UI Automation client of our own, in a process of its own as a screen reader is: finds the
// program's window, asks the system for its element, walks it by control types and names
// alone, and reads what a reader reads of the opening screen's form (a heading's level, a
// field's hint, a code field said as a password field, the parents), twice, with the same
// automation ids. Prints each step; the first failure ends it.
//   client-uia
// Exit status 0 when every step holds, 1 otherwise.
//
// Through the system's C interface (UiaNodeFromHandle, UiaNavigate, UiaGetPropertyValue): the
// only one Wine 8 serves across processes. There, the pattern calls (invoke, toggle, set
// value) are empty and the pattern properties (a value, a toggle state) and the rectangles have
// no type: the provider's patterns and rectangles are tried by the program's tests, in its
// process.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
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

struct Element {
  Noeud n = nullptr;
  int profondeur = 0;
  int type = 0;
  std::string nom;
};

VARIANT lire(Noeud n, int propriete) {
  VARIANT v;
  VariantInit(&v);
  if (FAILED(uia.propriete(n, propriete, &v))) VariantInit(&v);
  return v;
}
std::string texte(Noeud n, int propriete) {
  VARIANT v = lire(n, propriete);
  std::string r = v.vt == VT_BSTR ? etroit(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal))) : "(" + std::to_string(v.vt) + ")";
  VariantClear(&v);
  return r;
}
int entier(Noeud n, int propriete) {
  VARIANT v = lire(n, propriete);
  const int r = v.vt == VT_I4 ? v.lVal : v.vt == VT_BOOL ? (v.boolVal ? 1 : 0) : -1;
  VariantClear(&v);
  return r;
}

// The element in that direction, or null.
Noeud aller(Noeud n, int sens) {
  Condition vrai{0};
  RequeteCache requete{&vrai, 1, nullptr, 0, nullptr, 0, 1};
  SAFEARRAY* donnees = nullptr;
  BSTR structure = nullptr;
  if (FAILED(uia.naviguer(n, sens, &vrai, &requete, &donnees, &structure)) || donnees == nullptr) return nullptr;
  Noeud r = nullptr;
  LONG indices[2] = {0, 0};
  VARIANT v;
  VariantInit(&v);
  if (SUCCEEDED(SafeArrayGetElement(donnees, indices, &v))) uia.noeud_de_variant(&v, &r);
  VariantClear(&v);
  SafeArrayDestroy(donnees);
  SysFreeString(structure);
  return r;
}

void parcourir(Noeud n, int profondeur, std::vector<Element>& sortie) {
  for (Noeud c = aller(n, PREMIER); c != nullptr; c = aller(c, SUIVANT)) {
    sortie.push_back({c, profondeur, entier(c, P_TYPE), texte(c, P_NOM)});
    parcourir(c, profondeur + 1, sortie);
  }
}

const Element* trouver(const std::vector<Element>& tous, int type, std::string_view nom) {
  for (const Element& e : tous) {
    if (e.type == type && e.nom == nom) return &e;
  }
  return nullptr;
}

// Reads the elements again until `condition` holds (the program draws when it gets input);
// at most ten seconds.
template <class F>
bool attendre(F condition) {
  for (int i = 0; i < 100; ++i) {
    if (condition()) return true;
    Sleep(100);
  }
  return false;
}

}  // namespace

int main() {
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
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);

  // The program's window: visible, of the window library's class (its hidden message window
  // has the same class).
  HWND fenetre = nullptr;
  attendre([&] {
    for (HWND h = FindWindowExW(nullptr, nullptr, L"GLFW30", nullptr); h != nullptr;
         h = FindWindowExW(nullptr, h, L"GLFW30", nullptr)) {
      if (IsWindowVisible(h)) fenetre = h;
    }
    return fenetre != nullptr;
  });
  if (fenetre == nullptr) {
    echec("aucune fenêtre");
    return 1;
  }
  Noeud racine = nullptr;
  if (FAILED(uia.depuis_fenetre(fenetre, &racine)) || racine == nullptr) {
    echec("pas d'élément pour la fenêtre");
    return 1;
  }

  // The records start with the first request; the opening screen comes with the next frame.
  std::vector<Element> tous;
  const bool vu = attendre([&] {
    tous.clear();
    parcourir(racine, 0, tous);
    return trouver(tous, T_CHAMP, "Nom de la structure") != nullptr;
  });
  std::printf("%zu éléments\n", tous.size());
  if (!vu) {
    for (const Element& e : tous) std::printf("%*s%d « %s »\n", 2 * e.profondeur, "", e.type, e.nom.c_str());
    echec("écran d'ouverture introuvable");
    return 1;
  }
  std::printf("fenêtre : type %d, « %s »\n", entier(racine, P_TYPE), texte(racine, P_NOM).c_str());
  if (entier(racine, P_TYPE) != T_FENETRE || texte(racine, P_NOM) != "Dozar Kavel — Aucun dossier ouvert")
    echec("fenêtre inattendue");
  const Element* titre = trouver(tous, T_TEXTE, "Ouvrir le suivi");
  if (titre == nullptr) echec("titre « Ouvrir le suivi » introuvable");
  else if (entier(titre->n, P_NIVEAU_TITRE) != 80051) echec("« Ouvrir le suivi » n'est pas un titre de niveau 1");
  if (trouver(tous, T_GROUPE, "Créer un dossier de suivi") == nullptr) echec("carte « Créer un dossier de suivi » introuvable");
  if (trouver(tous, T_BOUTON, "Créer le dossier…") == nullptr) echec("bouton « Créer le dossier… » introuvable");
  const Element* nom = trouver(tous, T_CHAMP, "Nom de la structure");
  const Element* code = trouver(tous, T_CHAMP, "Code de la structure");
  if (code == nullptr) {
    echec("champ « Code de la structure » introuvable");
    return 1;
  }
  if (entier(nom->n, P_MOT_DE_PASSE) != 0 || entier(code->n, P_MOT_DE_PASSE) != 1) echec("champ de code mal dit");
  // The parent of a field leads back into the tree.
  if (Noeud p = aller(nom->n, PARENT); p == nullptr || entier(p, P_TYPE) != T_GROUPE) echec("parent du champ");

  if (texte(nom->n, P_AIDE) != "exemple : Maison Sport-Santé de …") echec("aide du champ : " + texte(nom->n, P_AIDE));
  const Element* creer = trouver(tous, T_BOUTON, "Créer le dossier…");
  if (creer != nullptr && entier(creer->n, P_ACTIVE) != 1) echec("bouton de création désactivé");

  // Walked again, the elements keep their automation ids: a reader keeps its place.
  std::vector<Element> encore;
  parcourir(racine, 0, encore);
  if (encore.size() != tous.size()) {
    echec("second parcours : " + std::to_string(encore.size()) + " éléments au lieu de " + std::to_string(tous.size()));
  } else {
    for (std::size_t i = 0; i < tous.size(); ++i) {
      const std::string a = texte(tous[i].n, P_ID), b = texte(encore[i].n, P_ID);
      if (a.empty() || a != b || encore[i].nom != tous[i].nom) echec("élément " + std::to_string(i) + " changé : " + a + " / " + b);
    }
  }

  for (const std::vector<Element>* v : {&tous, &encore}) {
    for (const Element& e : *v) uia.liberer(e.n);
  }
  uia.liberer(racine);
  PostMessageW(fenetre, WM_CLOSE, 0, 0);
  if (echecs == 0) std::puts("client UI Automation : tout est vu");
  return echecs == 0 ? 0 : 1;
}
