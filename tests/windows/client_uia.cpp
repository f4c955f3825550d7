// A UI Automation client of our own, in a process of its own as a screen reader is: finds the
// program's window, asks the system for its element, walks it by control types and names
// alone, reads the place of a field and, once text is typed there (a click at that place, then
// the keys), its value; a code field typed into shows no value. Prints each step; the first
// failure ends it.
//   client-uia
// Exit status 0 when every step holds, 1 otherwise.
//
// Through the system's C interface (UiaNodeFromHandle, UiaNavigate, UiaGetPropertyValue): the
// only one Wine 8 serves across processes; its pattern calls (invoke, toggle, set value) are
// empty there, so the provider's patterns are tried by the program's tests, in its process.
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
constexpr int P_RECTANGLE = 30001, P_TYPE = 30003, P_NOM = 30005, P_MOT_DE_PASSE = 30019, P_VALEUR = 30045,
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

// The element's rectangle on the screen, as the system reads it.
bool rectangle(Noeud n, double r[4]) {
  VARIANT v = lire(n, P_RECTANGLE);
  bool ok = false;
  if (v.vt == (VT_ARRAY | VT_R8) && v.parray != nullptr) {
    ok = true;
    for (LONG i = 0; i < 4; ++i) ok = ok && SUCCEEDED(SafeArrayGetElement(v.parray, &i, &r[i]));
  }
  VariantClear(&v);
  return ok && r[2] > 0 && r[3] > 0;
}

// A click at the middle of an element, then text typed, as the hand does.
void taper_dans(HWND fenetre, Noeud n, const wchar_t* t) {
  double r[4];
  if (!rectangle(n, r)) {
    echec("rectangle illisible : " + texte(n, P_NOM));
    return;
  }
  POINT p{static_cast<LONG>(r[0] + r[2] / 2), static_cast<LONG>(r[1] + r[3] / 2)};
  SetCursorPos(p.x, p.y);
  ScreenToClient(fenetre, &p);
  const LPARAM ou = MAKELPARAM(p.x, p.y);
  PostMessageW(fenetre, WM_MOUSEMOVE, 0, ou);
  Sleep(200);
  PostMessageW(fenetre, WM_LBUTTONDOWN, MK_LBUTTON, ou);
  Sleep(200);
  PostMessageW(fenetre, WM_LBUTTONUP, 0, ou);
  Sleep(200);
  for (const wchar_t* c = t; *c; ++c) {
    PostMessageW(fenetre, WM_CHAR, *c, 1);
    Sleep(50);
  }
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

  HWND fenetre = nullptr;
  attendre([&] { return (fenetre = FindWindowW(L"GLFW30", nullptr)) != nullptr; });
  if (fenetre == nullptr) {
    echec("aucune fenêtre");
    return 1;
  }
  Noeud racine = nullptr;
  if (FAILED(uia.depuis_fenetre(fenetre, &racine)) || racine == nullptr) {
    echec("pas d'élément pour la fenêtre");
    return 1;
  }
  std::printf("fenêtre : type %d, « %s »\n", entier(racine, P_TYPE), texte(racine, P_NOM).c_str());
  if (entier(racine, P_TYPE) != T_FENETRE || texte(racine, P_NOM).rfind("Dozar Kavel", 0) != 0) echec("fenêtre inattendue");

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

  // Text typed into the name field comes back as its value; typed into the code field, never.
  taper_dans(fenetre, nom->n, L"Lac");
  if (!attendre([&] { return texte(nom->n, P_VALEUR) == "Lac"; }))
    echec("valeur du champ : « " + texte(nom->n, P_VALEUR) + " » au lieu de « Lac »");
  else
    std::puts("valeur du champ lue : « Lac »");
  taper_dans(fenetre, code->n, L"Secret");
  Sleep(1000);
  if (texte(code->n, P_VALEUR) != "") echec("le champ de code montre une valeur : " + texte(code->n, P_VALEUR));

  PostMessageW(fenetre, WM_CLOSE, 0, 0);
  if (echecs == 0) std::puts("client UI Automation : tout est vu");
  return echecs == 0 ? 0 : 1;
}
