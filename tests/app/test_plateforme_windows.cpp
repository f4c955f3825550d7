// The Windows side of the platform layer, run under Wine by `make test-windows`: file names
// outside any code page, the atomic write over existing and read-only files, the system's error
// texts, the lock of an open dossier against another process, the random generator, the
// preferences' folder and the common file dialogs.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/plateforme/alea.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/coquille/prefs.hpp"

namespace fs = std::filesystem;

namespace test_plateforme_windows {

std::span<const uint8_t> octets_de(std::string_view t) { return {reinterpret_cast<const uint8_t*>(t.data()), t.size()}; }

std::string contenu(const fs::path& p) {
  auto o = lire_fichier(p);
  return o ? std::string(o->begin(), o->end()) : "<illisible : " + o.erreur() + ">";
}

class PlateformeWindows : public ::testing::Test {
 protected:
  fs::path racine;

  void SetUp() override {
    racine = fs::temp_directory_path() /
             (L"dk-windows-" + chemin_depuis_texte(::testing::UnitTest::GetInstance()->current_test_info()->name()).native() +
              L"-" + std::to_wstring(GetCurrentProcessId()) + L" Données");
    fs::remove_all(racine);
    fs::create_directories(racine);
  }
  void TearDown() override {
    for (const auto& e : fs::recursive_directory_iterator(racine))
      SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ec;
    fs::remove_all(racine, ec);
  }
};

// Names in UTF-8 whatever the code page: accents, letters of other alphabets, and a character
// outside the basic plane (a pair of UTF-16 surrogates).
TEST_F(PlateformeWindows, NomsHorsDeLaPageDeCode) {
  const char* noms[] = {"Été à Noël.kvld", "Łódź — Ωμέγα.kvld", "Séance \xF0\x9F\x8C\x9E.kvld"};
  const fs::path sous_dossier = racine / chemin_depuis_texte("Œuvres « sociales »/Année 2026");
  ASSERT_TRUE(creer_dossiers(sous_dossier).ok());
  for (const char* nom : noms) {
    SCOPED_TRACE(nom);
    const fs::path p = sous_dossier / chemin_depuis_texte(nom);
    EXPECT_EQ(texte_chemin(p), texte_chemin(sous_dossier) + "\\" + nom);
    ASSERT_TRUE(ecrire_atomique(p, octets_de(nom)).ok());
    EXPECT_EQ(contenu(p), nom);
    EXPECT_EQ(texte_nom_fichier(p), nom);
  }
  auto liste = lister_noms(sous_dossier);
  ASSERT_TRUE(liste.ok());
  std::set<std::string> vus;
  for (const auto& n : *liste) vus.insert(texte_chemin(n));
  EXPECT_EQ(vus, (std::set<std::string>(std::begin(noms), std::end(noms))));
}

// The atomic write replaces an existing file, a read-only one too (as a rename does on Linux,
// the file stays read-only), reuses a temporary file left behind, and leaves nothing else.
TEST_F(PlateformeWindows, RemplacementAtomique) {
  const fs::path cible = racine / L"Dossier.kvld";
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("premier")).ok());
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("second")).ok());
  EXPECT_EQ(contenu(cible), "second");

  ASSERT_TRUE(SetFileAttributesW(cible.c_str(), FILE_ATTRIBUTE_READONLY));
  auto r = ecrire_atomique(cible, octets_de("sur un fichier en lecture seule"));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(contenu(cible), "sur un fichier en lecture seule");
  EXPECT_TRUE(GetFileAttributesW(cible.c_str()) & FILE_ATTRIBUTE_READONLY);

  ASSERT_TRUE(ecrire_fichier(fs::path(cible.native() + L".provisoire"), std::string_view("reste d'une panne")).ok());
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("troisième")).ok());
  EXPECT_EQ(contenu(cible), "troisième");
  auto noms = lister_noms(racine);
  ASSERT_TRUE(noms.ok());
  ASSERT_EQ(noms->size(), 1u);
  EXPECT_EQ(noms->front(), fs::path(L"Dossier.kvld"));
}

// Failures carry the system's own text and number (never a C library error number read as a
// system one), without the line break the system ends its texts with.
TEST_F(PlateformeWindows, TextesDErreurDuSysteme) {
  ASSERT_TRUE(ecrire_fichier(racine / L"fichier", std::string_view("x")).ok());
  struct Cas {
    const char* nom;
    Resultat<void> resultat;
    DWORD code;
  };
  const Cas cas[] = {
      {"écriture dans un dossier absent", ecrire_atomique(racine / L"absent" / L"D.kvld", octets_de("x")),
       ERROR_PATH_NOT_FOUND},
      {"dossier sous un fichier", creer_dossiers(racine / L"fichier" / L"Sauvegardes"), ERROR_PATH_NOT_FOUND},
      {"dossier à la place d'un fichier", creer_dossiers(racine / L"fichier"), ERROR_ALREADY_EXISTS},
      {"lecture d'un fichier absent", [&]() -> Resultat<void> {
         auto o = lire_fichier(racine / L"absent.kvld");
         if (!o) return echec(o.erreur());
         return {};
       }(),
       ERROR_FILE_NOT_FOUND},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ASSERT_FALSE(c.resultat.ok());
    EXPECT_EQ(c.resultat.erreur(), texte_erreur_systeme(static_cast<int>(c.code)));
    EXPECT_TRUE(c.resultat.erreur().ends_with(". (os error " + std::to_string(c.code) + ")")) << c.resultat.erreur();
  }
  EXPECT_FALSE(existe(racine / L"absent"));
}

// ---- The lock of an open dossier, seen from another process ---------------------------------

// The other process is this test program again, started on the test below with what to do in
// its environment: "verrou" (take the lock and answer), "lire" (read the file), "tenir" (take
// the lock, say so, and wait to be ended).
constexpr const wchar_t* ENV_ENFANT = L"DK_ENFANT_WINDOWS";
constexpr int ENFANT_REFUSE = 3;

TEST(EnfantWindows, Action) {
  const char* action = std::getenv("DK_ENFANT_WINDOWS");
  if (action == nullptr) GTEST_SKIP() << "run by the tests of the lock as another process";
  const std::string a(action);
  const std::size_t deux_points = a.find(':');
  const std::string genre = a.substr(0, deux_points);
  const fs::path fichier = chemin_depuis_texte(a.substr(deux_points + 1));
  int code = 1;
  if (genre == "verrou") {
    auto v = verrouiller_fichier(fichier);
    code = v ? (v->verrouille() ? 0 : 1) : (v.erreur().deja_ouvert ? ENFANT_REFUSE : 1);
  } else if (genre == "lire") {
    code = lire_fichier(fichier).ok() ? 0 : 1;
  } else if (genre == "tenir") {
    auto v = verrouiller_fichier(fichier);
    if (v && v->verrouille() && ecrire_fichier(fs::path(fichier.native() + L".tenu"), std::string_view("1")).ok())
      Sleep(60000);
  }
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}

struct Enfant {
  PROCESS_INFORMATION pi{};
  ~Enfant() {
    if (pi.hProcess) {
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 10000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
  }
};

void lancer(Enfant& e, const std::string& action, const fs::path& fichier) {
  wchar_t programme[MAX_PATH];
  GetModuleFileNameW(nullptr, programme, MAX_PATH);
  std::wstring ligne = L"\"" + std::wstring(programme) + L"\" --gtest_filter=EnfantWindows.Action";
  const std::wstring valeur = chemin_depuis_texte(action).native() + L":" + fichier.native();
  SetEnvironmentVariableW(ENV_ENFANT, valeur.c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = INVALID_HANDLE_VALUE;  // its report stays out of ours
  const BOOL ok = CreateProcessW(programme, ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &e.pi);
  SetEnvironmentVariableW(ENV_ENFANT, nullptr);
  ASSERT_TRUE(ok);
}

int resultat_enfant(const std::string& action, const fs::path& fichier) {
  Enfant e;
  lancer(e, action, fichier);
  if (WaitForSingleObject(e.pi.hProcess, 60000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(e.pi.hProcess, &code);
  CloseHandle(e.pi.hProcess);
  CloseHandle(e.pi.hThread);
  e.pi = {};
  return static_cast<int>(code);
}

// Held here, the dossier is refused to another process, which can still read it (the daily
// backup copies it); after a save through the lock (a new file by a rename) it is held again;
// released, it is the other's.
TEST_F(PlateformeWindows, VerrouContreUnAutreProcessus) {
  const fs::path p = racine / L"Dozar élève.kvld";
  ASSERT_TRUE(ecrire_atomique(p, octets_de("dossier")).ok());
  auto pris = verrouiller_fichier(p);
  ASSERT_TRUE(pris.ok());
  VerrouFichier verrou = std::move(pris).valeur();
  ASSERT_TRUE(verrou.verrouille());
  EXPECT_EQ(resultat_enfant("verrou", p), ENFANT_REFUSE);
  EXPECT_EQ(resultat_enfant("lire", p), 0);
  EXPECT_EQ(contenu(p), "dossier") << "the lock does not keep this process from reading";

  ASSERT_TRUE(ecrire_atomique(p, octets_de("enregistré"), &verrou).ok());
  EXPECT_TRUE(verrou.verrouille());
  EXPECT_EQ(verrou.identite(), identite_fichier(p));
  EXPECT_EQ(resultat_enfant("verrou", p), ENFANT_REFUSE);
  EXPECT_EQ(*lire_fichier(verrou, p), std::vector<uint8_t>(octets_de("enregistré").begin(), octets_de("enregistré").end()));

  verrou.liberer();
  EXPECT_EQ(resultat_enfant("verrou", p), 0);
}

// A process that ends without releasing its lock (killed) leaves nothing behind.
TEST_F(PlateformeWindows, VerrouTombeAvecLeProcessus) {
  const fs::path p = racine / L"Dozar.kvld";
  ASSERT_TRUE(ecrire_atomique(p, octets_de("dossier")).ok());
  Enfant e;
  lancer(e, "tenir", p);
  for (int i = 0; i < 300 && !existe(fs::path(p.native() + L".tenu")); ++i) Sleep(100);
  ASSERT_TRUE(existe(fs::path(p.native() + L".tenu")));
  auto refuse = verrouiller_fichier(p);
  ASSERT_FALSE(refuse.ok());
  EXPECT_TRUE(refuse.erreur().deja_ouvert);
  TerminateProcess(e.pi.hProcess, 9);
  WaitForSingleObject(e.pi.hProcess, 10000);
  auto repris = verrouiller_fichier(p);
  ASSERT_TRUE(repris.ok());
  EXPECT_TRUE(repris->verrouille());
}

// ---- Random generator and preferences -------------------------------------------------------

TEST(AleaWindows, OctetsDuGenerateurDuSysteme) {
  std::set<Sel> sels;
  std::set<Nonce> nonces;
  for (int i = 0; i < 100; ++i) {
    sels.insert(octets_aleatoires());
    nonces.insert(generer_nonce());
  }
  EXPECT_EQ(sels.size(), 100u);
  EXPECT_EQ(nonces.size(), 100u);
  // 64 KiB in one call: every byte value shows up, none far more often than the others.
  std::vector<uint8_t> octets(65536);
  remplir_aleatoire(octets.data(), octets.size());
  std::array<int, 256> comptes{};
  for (uint8_t o : octets) ++comptes[o];
  EXPECT_GT(*std::min_element(comptes.begin(), comptes.end()), 150);
  EXPECT_LT(*std::max_element(comptes.begin(), comptes.end()), 380);
}

// The preferences live in the user's application data folder, %APPDATA%, whatever characters
// its path holds (the user's name is in it).
TEST_F(PlateformeWindows, PreferencesDansAppData) {
  const fs::path appdata = racine / chemin_depuis_texte("Hélène Łukasz") / L"AppData" / L"Roaming";
  const std::wstring ancien = _wgetenv(L"APPDATA") ? _wgetenv(L"APPDATA") : L"";
  ASSERT_EQ(_wputenv_s(L"APPDATA", appdata.c_str()), 0);
  const auto chemin = Stockage::chemin_par_defaut();
  _wputenv_s(L"APPDATA", ancien.c_str());
  ASSERT_TRUE(chemin);
  EXPECT_EQ(*chemin, appdata / IDENTIFIANT_APPLICATION / L"stockage.ron");
  Stockage s(*chemin);
  s.ecrire("suivi-kavel", "(dernier_fichier: Some(\"C:\\\\Dossiers\\\\Été.kvld\"))");
  ASSERT_TRUE(s.enregistrer().ok());
  EXPECT_EQ(Stockage(*chemin).lire("suivi-kavel"), "(dernier_fichier: Some(\"C:\\\\Dossiers\\\\Été.kvld\"))");
}

// ---- The common file dialogs ------------------------------------------------------------------

// Answers the dialog of the given title, when it shows, as a user would: reads the proposed
// file name, types a name, and confirms (or cancels).
class Utilisateur {
 public:
  Utilisateur(std::wstring titre, std::wstring a_taper, bool annuler = false)
      : titre_(std::move(titre)), a_taper_(std::move(a_taper)), annuler_(annuler), fil_([this] { repondre(); }) {}
  ~Utilisateur() { fil_.join(); }
  bool vu() const { return vu_; }
  const std::wstring& nom_propose() const { return propose_; }

 private:
  void repondre() {
    HWND d = nullptr;
    for (int i = 0; i < 200 && d == nullptr; ++i) {
      d = FindWindowW(L"#32770", titre_.c_str());
      if (d == nullptr) Sleep(50);
    }
    if (d == nullptr) return;
    vu_ = true;
    // The file name field: in the file dialogs a box of the list 0x47C, in the common item
    // dialog the field 0x480.
    HWND champ = GetDlgItem(d, 0x47C);
    if (champ == nullptr) champ = GetDlgItem(d, 0x480);
    if (champ != nullptr) {
      wchar_t texte[1024] = {};
      GetWindowTextW(champ, texte, 1024);
      propose_ = texte;
      if (!annuler_) SetWindowTextW(champ, a_taper_.c_str());
    }
    PostMessageW(d, WM_COMMAND, annuler_ ? IDCANCEL : IDOK, 0);
  }

  std::wstring titre_;
  std::wstring a_taper_;
  bool annuler_;
  bool vu_ = false;
  std::wstring propose_;
  std::thread fil_;
};

class DialoguesWindows : public PlateformeWindows {
 protected:
  HWND fenetre = nullptr;

  void SetUp() override {
    PlateformeWindows::SetUp();
    // The dialogs need a display: under Wine without an X server no window can be made.
    fenetre = CreateWindowExW(0, L"STATIC", L"Dozar Kavel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    if (fenetre == nullptr) GTEST_SKIP() << "no display";
    SetActiveWindow(fenetre);
    definir_dialogues({});
  }
  void TearDown() override {
    if (fenetre) DestroyWindow(fenetre);
    PlateformeWindows::TearDown();
  }
};

TEST_F(DialoguesWindows, EnregistrerOuvrirAnnulerChoisirUnDossier) {
  const fs::path depart = racine / chemin_depuis_texte("Départ « ici »");
  fs::create_directories(depart);
  {
    // Save: the proposed name (its forbidden characters replaced), the start folder, the
    // default extension added to a name typed without it.
    DemandeDialogue d;
    d.genre = GenreDialogue::Enregistrer;
    d.titre = "Où enregistrer le dossier de suivi ?";
    d.nom_filtre = "Dossier Dozar Kavel";
    d.extension = "kvld";
    d.nom_propose = "Maison A/B « Été ».kvld";
    d.dossier_depart = depart;
    Utilisateur u(L"Où enregistrer le dossier de suivi ?", L"Réponse");
    const ReponseDialogue r = montrer_dialogue(d);
    ASSERT_TRUE(r.chemin) << r.erreur.value_or("annulé");
    EXPECT_EQ(*r.chemin, depart / L"Réponse.kvld");
    EXPECT_EQ(u.nom_propose(), L"Maison A-B « Été ».kvld");
  }
  {
    // Open: an existing file, typed with its full path.
    const fs::path existant = depart / L"Élèves.kvld";
    ASSERT_TRUE(ecrire_atomique(existant, octets_de("x")).ok());
    DemandeDialogue d;
    d.titre = "Dossier de suivi à ouvrir";
    d.nom_filtre = "Dossier Dozar Kavel";
    d.extension = "kvld";
    Utilisateur u(L"Dossier de suivi à ouvrir", existant.native());
    const ReponseDialogue r = montrer_dialogue(d);
    EXPECT_TRUE(u.vu());
    EXPECT_EQ(r.chemin, existant);
  }
  {
    // Cancelled: no path, no error.
    DemandeDialogue d;
    d.genre = GenreDialogue::Enregistrer;
    d.titre = "Où enregistrer le compte rendu ?";
    d.extension = "html";
    Utilisateur u(L"Où enregistrer le compte rendu ?", L"", true);
    const ReponseDialogue r = montrer_dialogue(d);
    EXPECT_TRUE(u.vu());
    EXPECT_FALSE(r.chemin);
    EXPECT_FALSE(r.erreur);
  }
  {
    // A folder.
    const fs::path choisi = racine / chemin_depuis_texte("Sauvegardes élèves");
    fs::create_directories(choisi);
    DemandeDialogue d;
    d.genre = GenreDialogue::ChoisirDossier;
    d.titre = "Dossier des sauvegardes";
    d.dossier_depart = depart;
    Utilisateur u(L"Dossier des sauvegardes", choisi.native());
    const ReponseDialogue r = montrer_dialogue(d);
    EXPECT_TRUE(u.vu());
    ASSERT_TRUE(r.chemin) << r.erreur.value_or("annulé");
    EXPECT_TRUE(fs::equivalent(*r.chemin, choisi));
  }
}

}  // namespace test_plateforme_windows
#endif
