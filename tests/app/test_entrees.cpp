// The window's input queue and the keys by their letter: a press and its release within one
// frame (a slow frame, a fast hand) reach the toolkit as a press, in their order with the typed
// characters, and shortcuts follow the letter on the key whatever the layout.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/coquille/boucle.hpp"
#include "app/coquille/clavier.hpp"
#include "app/kit/boutons.hpp"
#include "app/kit/clavier.hpp"
#include "app/plateforme/entrees.hpp"
#include "app/plateforme/touches_x11.hpp"
#include "tests/app/banc.hpp"

namespace test_entrees {

// ---- The queue alone ---------------------------------------------------------------------

TEST(FileEntrees, UnChangementParToucheEtParBoutonParTrame) {
  FileEntrees f;
  f.touche(GLFW_KEY_BACKSPACE, NatureTouche::Commande, true);
  f.touche(GLFW_KEY_BACKSPACE, NatureTouche::Commande, false);
  f.touche(GLFW_KEY_BACKSPACE, NatureTouche::Commande, true);
  f.touche(GLFW_KEY_BACKSPACE, NatureTouche::Commande, false);
  f.bouton(0, true);
  f.bouton(0, false);
  std::vector<std::vector<std::pair<int, bool>>> trames;
  std::vector<bool> boutons;
  while (!f.vide()) {
    trames.push_back(f.prendre_trame().touches);
    boutons.push_back(f.etat().boutons[0]);
  }
  const std::vector<std::pair<int, bool>> appui{{GLFW_KEY_BACKSPACE, true}};
  const std::vector<std::pair<int, bool>> relache{{GLFW_KEY_BACKSPACE, false}};
  ASSERT_EQ(trames.size(), 5u);
  EXPECT_EQ(trames[0], appui);
  EXPECT_EQ(trames[1], relache);
  EXPECT_EQ(trames[2], appui);
  EXPECT_EQ(trames[3], relache);
  // The button's press comes with the last release, its release in a frame of its own.
  EXPECT_TRUE(trames[4].empty());
  EXPECT_EQ(boutons, (std::vector<bool>{false, false, false, true, false}));
}

// What waited for a screen gone with an accepted code is dropped: presses, characters and
// clicks; a modifier pressed (it may still be held) and every release stay, so that no key stays
// down and none acts.
TEST(FileEntrees, EcarterLesAppuisGardeLesRelachementsEtLesModificateurs) {
  FileEntrees f;
  f.touche(GLFW_KEY_X, NatureTouche::Caractere, true);
  (void)f.prendre_trame();
  f.touche(GLFW_KEY_LEFT_SHIFT, NatureTouche::Maj, true);
  f.touche(GLFW_KEY_Y, NatureTouche::Caractere, true);
  f.caractere('Y');
  f.touche(GLFW_KEY_Y, NatureTouche::Caractere, false);
  f.touche(GLFW_KEY_X, NatureTouche::Caractere, false);
  f.touche(GLFW_KEY_ENTER, NatureTouche::Commande, true);
  f.bouton(0, true);
  f.bouton(0, false);
  f.ecarter_appuis();
  std::vector<std::pair<int, bool>> touches;
  std::vector<char32_t> caracteres;
  bool clic = false;
  while (!f.vide()) {
    const TrameEntrees t = f.prendre_trame();
    touches.insert(touches.end(), t.touches.begin(), t.touches.end());
    caracteres.insert(caracteres.end(), t.caracteres.begin(), t.caracteres.end());
    clic = clic || f.etat().boutons[0];
  }
  EXPECT_EQ(touches, (std::vector<std::pair<int, bool>>{{GLFW_KEY_LEFT_SHIFT, true}, {GLFW_KEY_X, false}}));
  EXPECT_TRUE(caracteres.empty());
  EXPECT_FALSE(clic);
  EXPECT_TRUE(f.etat().maj());
}

TEST(FileEntrees, OrdreDesModificateursDesCaracteresEtDuPointeur) {
  struct Cas {
    const char* nom;
    std::function<void(FileEntrees&)> remplir;
    std::vector<std::string> trames;  // what each frame gets, in short
    // How the focus stands as each frame begins (the last one for the frames after).
    std::vector<ReglesTrame> focus = {ReglesTrame{}};
  };
  const auto t = [](FileEntrees& f, int code, bool appui) { f.touche(code, nature_touche(code), appui); };
  const auto resume = [](FileEntrees& f, const ReglesTrame& regles) {
    const TrameEntrees tr = f.prendre_trame(regles);
    std::vector<std::string> mots;
    for (const auto& [code, appui] : tr.touches) mots.push_back((appui ? "+" : "-") + std::to_string(code));
    std::string texte;
    for (char32_t c : tr.caracteres) texte += static_cast<char>(c);
    if (!texte.empty()) mots.push_back(texte);
    if (f.etat().ctrl()) mots.push_back("ctrl");
    if (f.etat().boutons[0]) mots.push_back("bouton");
    if (f.etat().position) mots.push_back("@" + std::to_string(static_cast<int>(f.etat().position->first)));
    if (tr.attend_champ) mots.push_back("attend");
    std::string s;
    for (const std::string& m : mots) s += (s.empty() ? "" : " ") + m;
    return s;
  };
  const int C = GLFW_KEY_LEFT_CONTROL, A = GLFW_KEY_A, BS = GLFW_KEY_BACKSPACE, MAJ = GLFW_KEY_LEFT_SHIFT,
            ENTREE = GLFW_KEY_ENTER;
  // A character's key pressed, the character, the key released, as the window sends them.
  const auto frappe = [&](FileEntrees& f, char c) {
    const int code = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    t(f, code, true);
    f.caractere(static_cast<char32_t>(c));
    t(f, code, false);
  };
  const ReglesTrame saisie{true, false}, en_repos{false, true};
  const std::vector<Cas> cas = {
      // Ctrl+A pressed and everything released in one frame: A is read with Ctrl held.
      {"raccourci", [&](FileEntrees& f) { t(f, C, true); t(f, A, true); t(f, C, false); t(f, A, false); },
       {"+341 +65 ctrl", "-341 -65"}},
      // A character typed before Ctrl went down would be read with Ctrl held, and dropped.
      {"texte puis ctrl", [&](FileEntrees& f) { f.caractere('x'); t(f, C, true); t(f, A, true); },
       {"x", "+341 +65 ctrl"}},
      // The toolkit reads a frame's characters before its keys: "a", Backspace, "b" is "b".
      {"texte et effacement",
       [&](FileEntrees& f) { f.caractere('a'); t(f, BS, true); f.caractere('b'); t(f, BS, false); },
       {"+259 a", "-259 b"}},
      // A letter typed with Shift is no command: the character comes in the same frame.
      {"majuscule", [&](FileEntrees& f) { t(f, MAJ, true); t(f, A, true); f.caractere('A'); t(f, A, false); t(f, MAJ, false); },
       {"+340 +65 A", "-65 -340"}},
      // After Ctrl+A, what is typed waits: it replaces the selection, not the other way round.
      {"raccourci puis texte", [&](FileEntrees& f) { t(f, C, true); t(f, A, true); f.caractere('z'); },
       {"+341 +65 ctrl", "z ctrl"}},
      // A press is read where it happened; the pointer's next places wait for the next frame.
      {"clic", [&](FileEntrees& f) { f.position(10, 0); f.bouton(0, true); f.position(20, 0); f.position(30, 0); f.bouton(0, false); },
       {"bouton @10", "@30"}},
      // Characters before a click reach their field before the click may move the focus.
      {"texte puis clic", [&](FileEntrees& f) { f.caractere('x'); f.bouton(0, true); },
       {"x", "bouton"}},
      // Without a field taking them, a key's press and release are two frames: Space (a
      // character key) activates the focused control on its own.
      {"lettres hors d'un champ", [&](FileEntrees& f) { frappe(f, 'a'); frappe(f, 'a'); },
       {"+65 a", "-65", "+65 a", "-65"}},
      // A field takes the characters: a word in one frame, a key typed twice included, Shift
      // let go after the capital it typed.
      {"mot dans un champ", [&](FileEntrees& f) { t(f, MAJ, true); frappe(f, 'A'); t(f, MAJ, false); frappe(f, 'a'); frappe(f, 'a'); },
       {"+340 +65 -65 -340 +65 -65 +65 -65 Aaa"}, {saisie}},
      // A key that acts in the field still parts what is typed before and after it.
      {"effacement dans un champ", [&](FileEntrees& f) { frappe(f, 'a'); t(f, BS, true); t(f, BS, false); frappe(f, 'b'); },
       {"+65 -65 +259 a", "-259 +66 -66 b"}, {saisie}},
      // Ctrl after the characters waits: they would be read as shortcuts.
      {"raccourci dans un champ", [&](FileEntrees& f) { frappe(f, 'a'); t(f, C, true); t(f, A, true); t(f, A, false); t(f, C, false); },
       {"+65 -65 a", "+341 +65 ctrl", "-65 -341"}, {saisie}},
      // After Return the field keeps the focus, at rest: what is typed next waits until the
      // field takes the keyboard again.
      {"champ en repos", [&](FileEntrees& f) { t(f, ENTREE, true); t(f, ENTREE, false); frappe(f, '9'); frappe(f, '9'); },
       {"+257", "-257 attend", "+57 -57 +57 -57 99"}, {saisie, en_repos, saisie}},
      // So does an editing key: Backspace erases in the field, it does not wander the page.
      {"effacement pour un champ en repos", [&](FileEntrees& f) { t(f, BS, true); t(f, BS, false); },
       {"attend", "+259", "-259"}, {en_repos, saisie}},
  };
  for (const Cas& c : cas) {
    FileEntrees f;
    c.remplir(f);
    std::vector<std::string> lues;
    while (!f.vide() && lues.size() < 10) lues.push_back(resume(f, c.focus[std::min(lues.size(), c.focus.size() - 1)]));
    EXPECT_EQ(lues, c.trames) << c.nom;
  }
}

// ---- Keys by their letter ----------------------------------------------------------------

// The names three layouts give to some keys of the main block (GLFW's glfwGetKeyName).
const std::map<int, const char*> AZERTY = {
    {GLFW_KEY_Q, "a"}, {GLFW_KEY_A, "q"}, {GLFW_KEY_W, "z"}, {GLFW_KEY_Z, "w"},   {GLFW_KEY_SEMICOLON, "m"},
    {GLFW_KEY_M, ","}, {GLFW_KEY_S, "s"}, {GLFW_KEY_Y, "y"}, {GLFW_KEY_1, "&"},   {GLFW_KEY_2, "é"},
    {GLFW_KEY_C, "c"}, {GLFW_KEY_V, "v"}, {GLFW_KEY_X, "x"}, {GLFW_KEY_COMMA, ";"}};
const std::map<int, const char*> QWERTZ = {{GLFW_KEY_Y, "z"}, {GLFW_KEY_Z, "y"}, {GLFW_KEY_A, "a"},
                                           {GLFW_KEY_S, "s"}, {GLFW_KEY_MINUS, "ß"}, {GLFW_KEY_SEMICOLON, "ö"}};
const std::map<int, const char*> QWERTY = {{GLFW_KEY_A, "a"}, {GLFW_KEY_Z, "z"}, {GLFW_KEY_Y, "y"},
                                           {GLFW_KEY_S, "s"}, {GLFW_KEY_SEMICOLON, ";"}};

const char* nom_dans(const std::map<int, const char*>& disposition, int code) {
  const auto trouve = disposition.find(code);
  return trouve == disposition.end() ? nullptr : trouve->second;
}

TEST(ToucheParLettre, SelonLaDisposition) {
  struct Cas {
    const std::map<int, const char*>* disposition;
    int place;
    int attendu;
  };
  const std::vector<Cas> cas = {
      {&AZERTY, GLFW_KEY_Q, GLFW_KEY_A},          {&AZERTY, GLFW_KEY_A, GLFW_KEY_Q},
      {&AZERTY, GLFW_KEY_W, GLFW_KEY_Z},          {&AZERTY, GLFW_KEY_Z, GLFW_KEY_W},
      {&AZERTY, GLFW_KEY_SEMICOLON, GLFW_KEY_M},  {&AZERTY, GLFW_KEY_M, GLFW_KEY_COMMA},
      {&AZERTY, GLFW_KEY_COMMA, GLFW_KEY_SEMICOLON},
      {&AZERTY, GLFW_KEY_S, GLFW_KEY_S},          {&AZERTY, GLFW_KEY_1, GLFW_KEY_1},  // "&": no key of its own
      {&AZERTY, GLFW_KEY_2, GLFW_KEY_2},                                              // "é", two bytes
      {&QWERTZ, GLFW_KEY_Y, GLFW_KEY_Z},          {&QWERTZ, GLFW_KEY_Z, GLFW_KEY_Y},
      {&QWERTZ, GLFW_KEY_MINUS, GLFW_KEY_MINUS},  {&QWERTZ, GLFW_KEY_SEMICOLON, GLFW_KEY_SEMICOLON},
      {&QWERTY, GLFW_KEY_A, GLFW_KEY_A},          {&QWERTY, GLFW_KEY_Z, GLFW_KEY_Z},
      // Keys without a character, and the keypad, keep their code.
      {&AZERTY, GLFW_KEY_BACKSPACE, GLFW_KEY_BACKSPACE}, {&AZERTY, GLFW_KEY_KP_1, GLFW_KEY_KP_1},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(touche_par_lettre(c.place, nom_dans(*c.disposition, c.place)), c.attendu) << c.place;
  }
  // A keypad key named "1" by its layout is still the keypad's.
  EXPECT_EQ(touche_par_lettre(GLFW_KEY_KP_1, "1"), GLFW_KEY_KP_1);
}

TEST(TraducteurTouches, LeRelachementSuitLAppuiMemeSiLaDispositionChange) {
  const std::map<int, const char*>* disposition = &AZERTY;
  TraducteurTouches t([&](int code, int) { return nom_dans(*disposition, code); });
  const int scancode_q = 24;  // the key right of Tab
  EXPECT_EQ(t.appui(GLFW_KEY_Q, scancode_q), GLFW_KEY_A);
  EXPECT_TRUE(t.appuyee(GLFW_KEY_Q, scancode_q));
  disposition = &QWERTY;  // the layout switched while the key was down
  EXPECT_EQ(t.relachement(GLFW_KEY_Q, scancode_q), GLFW_KEY_A);
  EXPECT_FALSE(t.appuyee(GLFW_KEY_Q, scancode_q));
  EXPECT_EQ(t.appui(GLFW_KEY_Q, scancode_q), GLFW_KEY_Q);
  EXPECT_EQ(t.relachement(GLFW_KEY_Q, scancode_q), GLFW_KEY_Q);
}

#ifndef _WIN32
// What a screen reader is told a key types: its character when visible, else its name, as a
// toolkit tells it.
TEST(TouchesLecteur, TexteOuNomDeLaTouche) {
  const std::vector<std::pair<unsigned, const char*>> cas = {
      {0x61, "a"},          {0x41, "A"},        {0xE9, "é"},          {0x20AC, "€"},  // EuroSign
      {0x20, "space"},      {0xFF09, "Tab"},    {0xFF08, "BackSpace"}, {0xFF0D, "Return"},
      {0xFF1B, "Escape"},   {0xFF97, "KP_Up"},   {0xFFE1, "Shift_L"},
  };
  for (const auto& [keysym, texte] : cas) EXPECT_EQ(texte_touche_lecteur(keysym, 0), texte) << keysym;
  EXPECT_EQ(texte_touche_lecteur(0x61, masque_x::Ctrl), "a");
}
#endif

// ---- Through the toolkit -----------------------------------------------------------------

// Frames until the queue is empty, and one more.
int vider(Banc& banc, const std::function<void()>& dessin) {
  int n = 0;
  do {
    banc.trame(dessin);
    ++n;
  } while (!banc.entrees().vide() && n < 100);
  banc.trame(dessin);
  return n;
}

TEST(EntreesDansLaTrame, AppuiEtRelachementDansUneTrameComptent) {
  // The keys a person presses quickly while a frame is drawn, once and three times.
  const std::vector<std::pair<const char*, int>> touches = {
      {"Retour arrière", GLFW_KEY_BACKSPACE}, {"Entrée", GLFW_KEY_ENTER},
      {"gauche", GLFW_KEY_LEFT},              {"droite", GLFW_KEY_RIGHT}, {"haut", GLFW_KEY_UP},
      {"bas", GLFW_KEY_DOWN},                 {"Espace", GLFW_KEY_SPACE}, {"Échap", GLFW_KEY_ESCAPE},
      {"Suppr", GLFW_KEY_DELETE}};
  for (const auto& [nom, code] : touches) {
    for (int fois : {1, 3}) {
      Banc banc;
      int appuis = 0;
      const auto dessin = [&, code = code] {
        dessiner_dans_fenetre("##t", [&] {
          if (ImGui::IsKeyPressed(code, false)) ++appuis;
        });
      };
      banc.trame(dessin);
      for (int i = 0; i < fois; ++i) {
        banc.touche(code, true);
        banc.touche(code, false);
      }
      vider(banc, dessin);
      EXPECT_EQ(appuis, fois) << nom << " × " << fois;
    }
  }
}

// Tab belongs to the kit, which moves the focus through every control: one control a press.
TEST(EntreesDansLaTrame, TabsDansUneTrameAvancentDUnControleChacun) {
  Banc banc;
  const std::vector<const char*> noms = {"Un", "Deux", "Trois", "Quatre", "Cinq", "Six"};
  const auto dessin = [&] {
    dessiner_dans_fenetre("##t", [&] {
      for (const char* n : noms) bouton_secondaire(n);
    });
  };
  const auto rang = [&] {
    for (std::size_t i = 0; i < noms.size(); ++i)
      if (controle_focalise() == Banc::id({"##t", noms[i]})) return static_cast<int>(i);
    return -1;
  };
  banc.trame(dessin);
  banc.touche(GLFW_KEY_TAB, true);
  banc.touche(GLFW_KEY_TAB, false);
  vider(banc, dessin);
  const int premier = rang();
  ASSERT_GE(premier, 0);
  ASSERT_LE(premier, 2);
  for (int i = 0; i < 3; ++i) {
    banc.touche(GLFW_KEY_TAB, true);
    banc.touche(GLFW_KEY_TAB, false);
  }
  vider(banc, dessin);
  EXPECT_EQ(rang(), premier + 3);

  // Held down without the system repeating it, Tab moves once, however long the frames and
  // whatever modifier is let go before it (Shift+Tab released Shift first stays one step back).
  const int avant_maj_tab = rang();
  banc.touche(GLFW_KEY_LEFT_SHIFT, true);
  banc.touche(GLFW_KEY_TAB, true);
  for (int i = 0; i < 30; ++i) banc.trame(dessin);  // half a second
  banc.touche(GLFW_KEY_LEFT_SHIFT, false);
  for (int i = 0; i < 30; ++i) banc.trame(dessin);
  vider(banc, dessin);
  banc.touche(GLFW_KEY_TAB, false);
  vider(banc, dessin);
  EXPECT_EQ(rang(), avant_maj_tab - 1);
  // Each of the system's repeats (a release and a press, as the window gives them) one more.
  banc.touche(GLFW_KEY_TAB, true);
  for (int i = 0; i < 2; ++i) {
    banc.touche(GLFW_KEY_TAB, false);
    banc.touche(GLFW_KEY_TAB, true);
  }
  banc.touche(GLFW_KEY_TAB, false);
  vider(banc, dessin);
  EXPECT_EQ(rang(), (avant_maj_tab - 1 + 3) % static_cast<int>(noms.size()));
}

// A field over `texte`, with the focus.
struct Champ {
  char tampon[64] = {};
  bool valide = false;  // Enter pressed in it
  explicit Champ(const char* texte) { std::strncpy(tampon, texte, sizeof tampon - 1); }
  void dessiner() {
    dessiner_dans_fenetre("##t", [&] {
      if (ImGui::InputText("##champ", tampon, sizeof tampon, ImGuiInputTextFlags_EnterReturnsTrue)) valide = true;
    });
  }
  std::string texte() const { return tampon; }
};

void focaliser(Banc& banc, Champ& champ) {
  banc.trame([&] { champ.dessiner(); });
  banc.activer(Banc::id({"##t", "##champ"}));
  banc.trame([&] { champ.dessiner(); });
  banc.trame([&] { champ.dessiner(); });
  // Activated from afar the field selects its text: the caret to its end.
  banc.appuyer(GLFW_KEY_END);
  vider(banc, [&] { champ.dessiner(); });
}

TEST(EntreesDansLaTrame, SaisiesRapidesDansUnChamp) {
  {
    // Ten Backspace presses within one slow frame: ten characters go.
    Banc banc;
    Champ champ("Dupont-Durand");
    focaliser(banc, champ);
    for (int i = 0; i < 10; ++i) {
      banc.touche(GLFW_KEY_BACKSPACE, true);
      banc.touche(GLFW_KEY_BACKSPACE, false);
    }
    vider(banc, [&] { champ.dessiner(); });
    EXPECT_EQ(champ.texte(), "Dup");
  }
  {
    // Typing, erasing, moving the caret and typing again, all within one frame, in their order.
    Banc banc;
    Champ champ("");
    focaliser(banc, champ);
    banc.taper("Lz");
    banc.touche(GLFW_KEY_BACKSPACE, true);
    banc.touche(GLFW_KEY_BACKSPACE, false);
    banc.taper("é");
    banc.touche(GLFW_KEY_LEFT, true);
    banc.touche(GLFW_KEY_LEFT, false);
    banc.taper("a");
    banc.touche(GLFW_KEY_RIGHT, true);
    banc.touche(GLFW_KEY_RIGHT, false);
    banc.taper("a");
    banc.touche(GLFW_KEY_ENTER, true);
    banc.touche(GLFW_KEY_ENTER, false);
    vider(banc, [&] { champ.dessiner(); });
    EXPECT_EQ(champ.texte(), "Laéa");
    EXPECT_TRUE(champ.valide);
  }
  {
    // Ctrl+A and the text that replaces the selection, within one frame.
    Banc banc;
    Champ champ("ancien texte");
    focaliser(banc, champ);
    banc.appuyer(GLFW_KEY_A, true);
    banc.taper("neuf");
    vider(banc, [&] { champ.dessiner(); });
    EXPECT_EQ(champ.texte(), "neuf");
  }
}

// Thirty letters typed while a frame is drawn reach the field being edited in one frame.
TEST(EntreesDansLaTrame, UnMotTapePendantUneTrameArriveDansLaSuivante) {
  Banc banc;
  Champ champ("");
  focaliser(banc, champ);
  const std::string mot = "Dupont-Durand Marie-Christelle";
  ASSERT_EQ(mot.size(), 30u);
  banc.frapper(mot);
  int trames = 0;
  while (champ.texte() != mot && trames < 100) {
    banc.trame([&] { champ.dessiner(); });
    ++trames;
  }
  EXPECT_EQ(champ.texte(), mot);
  EXPECT_LE(trames, 2);
  EXPECT_TRUE(banc.entrees().vide());
}

// A focus move whose field never takes the keyboard holds the keys that follow a few frames, not
// for ever: here a control the kit counts as a field though the toolkit draws a button.
TEST(EntreesDansLaTrame, UnFocusQuiNArriveJamaisNeRetientPasLeClavier) {
  Banc banc;
  const auto dessin = [&] {
    dessiner_dans_fenetre("##t", [&] {
      bouton_secondaire("Un");
      ImGui::Button("Faux champ");
      kit_interne::noter_controle_clavier(ImGui::GetItemID(), ImGui::GetCurrentWindow(), GImGui->LastItemData.NavRect, true);
      bouton_secondaire("Deux");
    });
  };
  // The window that appears gives the focus to its first control.
  for (int i = 0; i < 3; ++i) banc.trame(dessin);
  ASSERT_EQ(controle_focalise(), Banc::id({"##t", "Un"}));
  banc.appuyer(GLFW_KEY_TAB);
  banc.frapper("x");
  banc.appuyer(GLFW_KEY_TAB);
  int trames = 0;
  for (; trames < 40 && (trames < 2 || banc.a_redessiner()); ++trames) banc.trame(dessin);
  EXPECT_TRUE(banc.entrees().vide());
  EXPECT_EQ(controle_focalise(), Banc::id({"##t", "Deux"}));
  EXPECT_LT(trames, 20);
}

TEST(EntreesDansLaTrame, ClicRapideSurUnBouton) {
  Banc banc;
  int clics = 0;
  ImVec2 centre;
  const auto dessin = [&] {
    dessiner_dans_fenetre("##t", [&] {
      if (ImGui::Button("Ajouter", ImVec2(120, 40))) ++clics;
      centre = ImVec2(ImGui::GetItemRectMin().x + 60, ImGui::GetItemRectMin().y + 20);
    });
  };
  banc.trame(dessin);
  banc.cliquer_en(centre);
  banc.cliquer_en(centre);
  vider(banc, dessin);
  EXPECT_EQ(clics, 2);
}

// Keys as an AZERTY or QWERTZ keyboard sends them: by place, named by the layout.
class Disposition {
 public:
  Disposition(Banc& banc, const std::map<int, const char*>& noms)
      : banc_(banc), traducteur_([&noms](int code, int) { return nom_dans(noms, code); }) {}
  // Ctrl held, the key at `place` pressed and released, Ctrl released.
  void raccourci(int place) {
    banc_.touche(GLFW_KEY_LEFT_CONTROL, true);
    banc_.touche(traducteur_.appui(place, place), true);
    banc_.touche(traducteur_.relachement(place, place), false);
    banc_.touche(GLFW_KEY_LEFT_CONTROL, false);
  }

 private:
  Banc& banc_;
  TraducteurTouches traducteur_;
};

TEST(EntreesDansLaTrame, RaccourcisSelonLaLettreDeLaTouche) {
  struct Cas {
    const char* nom;
    const std::map<int, const char*>* disposition;
    int tout_selectionner, annuler, retablir;
  };
  const std::vector<Cas> cas = {
      {"AZERTY", &AZERTY, GLFW_KEY_Q, GLFW_KEY_W, GLFW_KEY_Y},
      {"QWERTZ", &QWERTZ, GLFW_KEY_A, GLFW_KEY_Y, GLFW_KEY_Z},
      {"QWERTY", &QWERTY, GLFW_KEY_A, GLFW_KEY_Z, GLFW_KEY_Y},
  };
  for (const Cas& c : cas) {
    Banc banc;
    Champ champ("Mme Lenoir");
    focaliser(banc, champ);
    Disposition clavier(banc, *c.disposition);
    const auto dessin = [&] { champ.dessiner(); };
    banc.appuyer(GLFW_KEY_BACKSPACE);
    vider(banc, dessin);
    ASSERT_EQ(champ.texte(), "Mme Lenoi") << c.nom;
    clavier.raccourci(c.annuler);  // Ctrl+Z by its letter
    vider(banc, dessin);
    EXPECT_EQ(champ.texte(), "Mme Lenoir") << c.nom;
    clavier.raccourci(c.retablir);  // Ctrl+Y
    vider(banc, dessin);
    EXPECT_EQ(champ.texte(), "Mme Lenoi") << c.nom;
    clavier.raccourci(c.tout_selectionner);  // Ctrl+A, and what is typed replaces it all
    banc.taper("M. Lebrun");
    vider(banc, dessin);
    EXPECT_EQ(champ.texte(), "M. Lebrun") << c.nom;

    // The program's own shortcut, Ctrl+S, by its letter too; the key is consumed.
    int enregistrements = 0;
    clavier.raccourci(GLFW_KEY_S);
    vider(banc, [&] {
      if (raccourci_enregistrer()) ++enregistrements;
      champ.dessiner();
    });
    EXPECT_EQ(enregistrements, 1) << c.nom;
    EXPECT_EQ(champ.texte(), "M. Lebrun") << c.nom;
  }
}

}  // namespace test_entrees
