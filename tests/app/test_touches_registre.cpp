// A key handed to the screen readers through the accessibility registry is never acted on by
// both a reader and the program: its fate by the registry's answer and how late it came, the
// readers passed by once the registry must have given up on one, and an uncertain key that
// types into a field without acting anywhere else, down to the message bar.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "app/coquille/clavier.hpp"
#include "app/coquille/verrou.hpp"
#include "app/kit/boutons.hpp"
#include "app/kit/clavier.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/entrees.hpp"
#include "app/plateforme/touches_registre.hpp"
#include "app/plateforme/touches_x11.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace {

using std::chrono::milliseconds;
using Genre = ReponseRegistre::Genre;

// ---- The rules --------------------------------------------------------------------------------

TEST(TouchesRegistre, SortSelonLaReponseEtSonRetard) {
  struct Cas {
    Genre genre;
    int ms;
    SortTouche sort;
    bool lasse;  // the registry may have given up on a reader
  };
  const std::vector<Cas> cas = {
      // A reader's "consumed" is honoured however late it comes.
      {Genre::Consommee, 5, SortTouche::Lecteur, false},
      {Genre::Consommee, 2800, SortTouche::Lecteur, false},
      {Genre::Consommee, 4200, SortTouche::Lecteur, false},
      // "Not consumed" before the registry's 3 s are over: its real answer, the program's key,
      // up to the reader that answers in the last moment.
      {Genre::NonConsommee, 5, SortTouche::Programme, false},
      {Genre::NonConsommee, 2000, SortTouche::Programme, false},
      {Genre::NonConsommee, 2499, SortTouche::Programme, false},
      {Genre::NonConsommee, 2700, SortTouche::Programme, false},
      {Genre::NonConsommee, 2999, SortTouche::Programme, false},
      // At or past its 3 s: the registry may have answered for a reader it stopped waiting for.
      {Genre::NonConsommee, 3000, SortTouche::Incertaine, true},
      {Genre::NonConsommee, 3001, SortTouche::Incertaine, true},
      {Genre::NonConsommee, 4000, SortTouche::Incertaine, true},
      // No registry on the bus answers at once; an error after a long wait may follow a key
      // already handed to a reader.
      {Genre::Erreur, 3, SortTouche::Programme, false},
      {Genre::Erreur, 2800, SortTouche::Programme, false},
      {Genre::Erreur, 3000, SortTouche::Incertaine, true},
      {Genre::Erreur, 3500, SortTouche::Incertaine, true},
      // Nothing within the program's own bound.
      {Genre::Aucune, static_cast<int>(ATTENTE_MAXIMALE.count()), SortTouche::Incertaine, true},
  };
  for (const Cas& c : cas) {
    const VerdictRegistre v = juger_reponse(ReponseRegistre{c.genre, milliseconds(c.ms)});
    EXPECT_EQ(v.sort, c.sort) << static_cast<int>(c.genre) << " en " << c.ms << " ms";
    EXPECT_EQ(v.registre_lasse, c.lasse) << static_cast<int>(c.genre) << " en " << c.ms << " ms";
  }
  // The program's bound lies beyond the registry's own wait, with a margin.
  EXPECT_GT(ATTENTE_MAXIMALE, ATTENTE_REGISTRE + milliseconds(1000));
  // Whatever the answer, a key left uncertain passes the readers by: the keys after it act at
  // once instead of being dropped one after another.
  for (const Genre g : {Genre::Consommee, Genre::NonConsommee, Genre::Erreur, Genre::Aucune}) {
    for (int ms = 0; ms <= 6000; ms += 50) {
      const VerdictRegistre v = juger_reponse(ReponseRegistre{g, milliseconds(ms)});
      if (v.sort == SortTouche::Incertaine) {
        EXPECT_TRUE(v.registre_lasse) << static_cast<int>(g) << " en " << ms << " ms";
      }
    }
  }
}

ToucheLecteur touche(unsigned keysym, uint16_t code, bool appui = true, unsigned etat = 0) {
  ToucheLecteur t;
  t.appui = appui;
  t.keysym = keysym;
  t.code_materiel = code;
  t.etat = etat;
  if (keysym < 0x80) t.texte = std::string(1, static_cast<char>(keysym));
  return t;
}

constexpr unsigned XK_M = 0x6d, XK_X = 0x78, XK_N = 0x6e, XK_KP_ENTER = 0xff8d, XK_INSERT = 0xff63,
                   XK_KP_INSERT = 0xff9e, XK_KP_0 = 0xffb0, XK_CAPS_LOCK = 0xffe5, XK_SHIFT_L = 0xffe1,
                   XK_RETURN = 0xff0d;

// "mxn" with a reader that keeps "x", answering each key a little before the registry's 3 s
// are over: the program gets every other key as its own (not merely as uncertain), the reader
// still heard.
TEST(TouchesRegistre, UnLecteurLentResteEcouteEtGardeSesTouches) {
  for (const int ms : {600, 2000, 2700, 2800, 2990}) {
    SuiviLecteurs suivi;
    std::string programme;
    const std::vector<std::tuple<unsigned, int, bool>> frappes = {
        {XK_M, 58, false}, {XK_X, 53, true}, {XK_N, 57, false}};
    for (const auto& [keysym, code, garde] : frappes) {
      for (const bool appui : {true, false}) {
        const ToucheLecteur t = touche(keysym, static_cast<uint16_t>(code), appui);
        suivi.noter(t);
        ASSERT_TRUE(suivi.a_l_ecoute()) << ms;
        const SortTouche s = suivi.juger(t, {garde ? Genre::Consommee : Genre::NonConsommee, milliseconds(ms)});
        EXPECT_EQ(s, garde ? SortTouche::Lecteur : SortTouche::Programme) << keysym << " en " << ms << " ms";
        // An uncertain letter still types (the queue presses it in a field).
        if (appui && s != SortTouche::Lecteur && s != SortTouche::Ecartee) programme += t.texte;
      }
    }
    EXPECT_EQ(programme, "mn") << ms;
    EXPECT_TRUE(suivi.a_l_ecoute()) << ms;
  }
}

// Three keypad Enters on a button, the reader answering each press and release in 2.7 s and
// keeping none: each acts, the reader heard all along.
TEST(TouchesRegistre, UnLecteurQuiRepondAvantLesTroisSecondesLaisseChaqueToucheAgir) {
  SuiviLecteurs suivi;
  int appuis = 0;
  for (int i = 0; i < 3; ++i) {
    for (const bool appui : {true, false}) {
      const ToucheLecteur t = touche(XK_KP_ENTER, 104, appui);
      suivi.noter(t);
      ASSERT_TRUE(suivi.a_l_ecoute()) << i;
      const SortTouche s = suivi.juger(t, {Genre::NonConsommee, milliseconds(2700)});
      EXPECT_EQ(s, SortTouche::Programme) << i;
      appuis += appui && s == SortTouche::Programme;
    }
  }
  EXPECT_EQ(appuis, 3);
  EXPECT_TRUE(suivi.a_l_ecoute());
}

TEST(TouchesRegistre, UnLecteurAbandonneParLeRegistreEstPasseOutreJusquASonRetour) {
  SuiviLecteurs suivi;
  const ToucheLecteur entree = touche(XK_KP_ENTER, 104);
  suivi.noter(entree);
  // The registry gave up on the reader after its 3 s: the keypad's Enter is uncertain, and the
  // readers are passed by from now on.
  EXPECT_EQ(suivi.juger(entree, {Genre::NonConsommee, milliseconds(3050)}), SortTouche::Incertaine);
  EXPECT_FALSE(suivi.a_l_ecoute());
  const unsigned periode = suivi.periode();
  suivi.revenus();
  EXPECT_TRUE(suivi.a_l_ecoute());
  EXPECT_NE(suivi.periode(), periode);
  // Nothing at all from the registry: the same.
  suivi.noter(entree);
  EXPECT_EQ(suivi.juger(entree, {Genre::Aucune, ATTENTE_MAXIMALE}), SortTouche::Incertaine);
  EXPECT_FALSE(suivi.a_l_ecoute());
}

// An uncertain key that acts wherever the focus is: a shortcut, the reader's own modifier, a key
// pressed while that modifier is held. Modifiers and releases stay merely uncertain.
TEST(TouchesRegistre, CeQueLeLecteurPeutAvoirFaitPartoutEstEcarte) {
  const ReponseRegistre tardive{Genre::NonConsommee, milliseconds(3100)};
  struct Cas {
    const char* nom;
    std::vector<ToucheLecteur> avant;  // answered in time, noted
    ToucheLecteur t;
    SortTouche sort;
  };
  const std::vector<Cas> cas = {
      {"lettre", {}, touche(XK_X, 53), SortTouche::Incertaine},
      {"Entrée", {}, touche(XK_RETURN, 36), SortTouche::Incertaine},
      {"Ctrl+lettre", {}, touche(XK_X, 53, true, masque_x::Ctrl), SortTouche::Ecartee},
      {"Alt+lettre", {}, touche(XK_X, 53, true, masque_x::Alt), SortTouche::Ecartee},
      {"Super+lettre", {}, touche(XK_X, 53, true, masque_x::Super), SortTouche::Ecartee},
      {"majuscule", {}, touche(0x58, 53, true, masque_x::Maj), SortTouche::Incertaine},
      {"Maj seule", {}, touche(XK_SHIFT_L, 50), SortTouche::Incertaine},
      {"Inser", {}, touche(XK_INSERT, 118), SortTouche::Ecartee},
      {"Verr. maj.", {}, touche(XK_CAPS_LOCK, 66), SortTouche::Ecartee},
      {"Inser+lettre", {touche(XK_INSERT, 118)}, touche(XK_X, 53), SortTouche::Ecartee},
      {"Inser du pavé+lettre", {touche(XK_KP_INSERT, 90)}, touche(XK_X, 53), SortTouche::Ecartee},
      {"Verr. maj.+lettre", {touche(XK_CAPS_LOCK, 66)}, touche(XK_X, 53), SortTouche::Ecartee},
      // Released, even as another keysym (Num Lock changed meanwhile): no longer held.
      {"Inser relâchée", {touche(XK_INSERT, 118), touche(XK_INSERT, 118, false)}, touche(XK_X, 53),
       SortTouche::Incertaine},
      {"Inser du pavé relâchée en 0", {touche(XK_KP_INSERT, 90), touche(XK_KP_0, 90, false)}, touche(XK_X, 53),
       SortTouche::Incertaine},
      // A release acts on nothing by itself (the queue gives it only for a key that is down).
      {"relâchement avec Inser", {touche(XK_INSERT, 118)}, touche(XK_X, 53, false), SortTouche::Incertaine},
  };
  for (const Cas& c : cas) {
    SuiviLecteurs suivi;
    for (const ToucheLecteur& t : c.avant) {
      suivi.noter(t);
      (void)suivi.juger(t, {Genre::Consommee, milliseconds(10)});
    }
    suivi.noter(c.t);
    EXPECT_EQ(suivi.juger(c.t, tardive), c.sort) << c.nom;
    // Answered in time, the same key is the program's or the reader's alone.
    SuiviLecteurs a_temps;
    for (const ToucheLecteur& t : c.avant) a_temps.noter(t);
    a_temps.noter(c.t);
    EXPECT_EQ(a_temps.juger(c.t, {Genre::NonConsommee, milliseconds(10)}), SortTouche::Programme) << c.nom;
  }
}

// ---- The input queue --------------------------------------------------------------------------

TEST(FileEntrees, UneToucheIncertaineNeFaitQueTaperDansUnChamp) {
  struct Cas {
    const char* nom;
    std::function<void(FileEntrees&)> remplir;
    std::vector<std::string> trames;  // what each frame gets, in short
    std::vector<ReglesTrame> focus;   // how the focus stands as each frame begins
  };
  const auto t = [](FileEntrees& f, int code, bool appui, SortTouche s = SortTouche::Programme) {
    f.touche(code, nature_touche(code), appui, s);
  };
  const auto frappe = [&](FileEntrees& f, char c, SortTouche s = SortTouche::Programme) {
    const int code = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    t(f, code, true, s);
    f.caractere(static_cast<char32_t>(c));
    t(f, code, false, s);
  };
  const auto resume = [](FileEntrees& f, const ReglesTrame& regles) {
    const TrameEntrees tr = f.prendre_trame(regles);
    std::string s;
    const auto mot = [&](const std::string& m) { s += (s.empty() ? "" : " ") + m; };
    for (const auto& [code, appui] : tr.touches) mot((appui ? "+" : "-") + std::to_string(code));
    std::string texte;
    for (char32_t c : tr.caracteres) texte += static_cast<char>(c);
    if (!texte.empty()) mot(texte);
    if (tr.attend_champ) mot("attend");
    if (tr.ecartees > 0) mot("écartées=" + std::to_string(tr.ecartees));
    return s;
  };
  const SortTouche I = SortTouche::Incertaine, E = SortTouche::Ecartee;
  const int KP_ENTREE = GLFW_KEY_KP_ENTER, ENTREE = GLFW_KEY_ENTER, TAB = GLFW_KEY_TAB, BS = GLFW_KEY_BACKSPACE,
            HAUT = GLFW_KEY_UP, GAUCHE = GLFW_KEY_LEFT, CTRL = GLFW_KEY_LEFT_CONTROL, S = GLFW_KEY_S;
  const ReglesTrame saisie{true, false}, en_repos{false, true}, bouton{};
  const std::vector<Cas> cas = {
      // In a field, an uncertain letter types; the keypad's Enter kept by the reader late is
      // dropped and said, and the letters around it arrive in their order.
      {"lettres et Entrée du pavé dans un champ",
       [&](FileEntrees& f) { frappe(f, 'm', I); t(f, KP_ENTREE, true, I); t(f, KP_ENTREE, false); frappe(f, 'n'); },
       {"+77 -77 +78 -78 mn écartées=1"}, {saisie}},
      // Return, Tab, Up and Escape act: dropped too (a certain one acts as ever).
      {"commandes dans un champ",
       [&](FileEntrees& f) {
         for (int k : {ENTREE, TAB, HAUT, GLFW_KEY_ESCAPE}) { t(f, k, true, I); t(f, k, false, I); }
       },
       {"écartées=4"}, {saisie}},
      // An editing key edits: it is the field's.
      {"effacement dans un champ", [&](FileEntrees& f) { frappe(f, 'a'); t(f, BS, true, I); t(f, BS, false, I); },
       {"+65 -65 +259 a", "-259"}, {saisie}},
      // On a button Space would press it: dropped and said. A letter does nothing there anyway:
      // dropped without a word (its character, which no field takes, still follows).
      {"Espace et lettre sur un bouton", [&](FileEntrees& f) { frappe(f, ' ', I); frappe(f, 'a', I); },
       {" a écartées=1"}, {bouton}},
      // The arrows choose in a group: dropped out of a field.
      {"flèche hors d'un champ", [&](FileEntrees& f) { t(f, GAUCHE, true, I); t(f, GAUCHE, false, I); },
       {"écartées=1"}, {bouton}},
      // A field at rest takes the keyboard first, then types what came.
      {"champ en repos", [&](FileEntrees& f) { frappe(f, 'x', I); },
       {"attend", "+88 -88 x"}, {en_repos, saisie}},
      // After a key that may have moved the focus, the next frame judges where the key goes.
      {"après Tab", [&](FileEntrees& f) { t(f, TAB, true); t(f, TAB, false); t(f, KP_ENTREE, true, I); },
       {"+258", "-258 écartées=1"}, {bouton, bouton}},
      {"après Tab vers un champ", [&](FileEntrees& f) { t(f, TAB, true); frappe(f, 'x', I); },
       {"+258", "+88 -88 x"}, {bouton, saisie}},
      // Set aside (a shortcut, the reader's modifier held): dropped even in a field.
      {"écartée dans un champ", [&](FileEntrees& f) { t(f, GLFW_KEY_X, true, E); t(f, GLFW_KEY_X, false, E); },
       {"écartées=1"}, {saisie}},
      // A modifier does nothing by itself: pressed, so that the next key reads with it.
      {"Ctrl incertain puis S",
       [&](FileEntrees& f) { t(f, CTRL, true, I); t(f, S, true); t(f, S, false); t(f, CTRL, false); },
       {"+341 +83", "-83 -341"}, {saisie}},
      // An uncertain Ctrl+S is a shortcut: dropped.
      {"Ctrl+S incertain",
       [&](FileEntrees& f) { t(f, CTRL, true); t(f, S, true, I); t(f, S, false, I); t(f, CTRL, false); },
       {"+341 écartées=1", "-341"}, {saisie}},
      // A key pressed for the program is released whatever the release's fate; one dropped is
      // never released (it was never pressed), nor pressed by its release.
      {"relâchement incertain", [&](FileEntrees& f) { t(f, ENTREE, true); t(f, ENTREE, false, I); },
       {"+257", "-257"}, {bouton}},
      {"relâchement d'une touche gardée", [&](FileEntrees& f) {
         t(f, ENTREE, true, SortTouche::Lecteur);
         t(f, ENTREE, false, SortTouche::Lecteur);
       },
       {""}, {bouton}},
  };
  for (const Cas& c : cas) {
    FileEntrees f;
    c.remplir(f);
    std::vector<std::string> lues;
    while (!f.vide() && lues.size() < 10) lues.push_back(resume(f, c.focus[std::min(lues.size(), c.focus.size() - 1)]));
    EXPECT_EQ(lues, c.trames) << c.nom;
  }
}

// ---- Through the toolkit and the kit ------------------------------------------------------------

// A field that validates with Enter and a button, the keypad's Enter and Space given uncertain.
TEST(EntreesDansLaTrame, UneToucheIncertaineTapeDansLeChampMaisNAppuiePasLeBouton) {
  Banc banc;
  char tampon[64] = {};
  bool valide = false;
  int clics = 0;
  const auto dessin = [&] {
    dessiner_dans_fenetre("##t", [&] {
      if (ImGui::InputText("##champ", tampon, sizeof tampon, ImGuiInputTextFlags_EnterReturnsTrue)) valide = true;
      kit_interne::controle_clavier(true);
      if (bouton("Verrouiller")) ++clics;
    });
  };
  const auto vider = [&] {
    for (int i = 0; i < 100 && (i < 2 || !banc.entrees().vide() || banc.a_redessiner()); ++i) banc.trame(dessin);
  };
  const auto toucher = [&](int code, SortTouche s) {
    banc.touche(code, true, s);
    banc.touche(code, false, s);
  };
  (void)prendre_touches_ecartees();
  banc.trame(dessin);
  banc.activer(Banc::id({"##t", "##champ"}));
  vider();
  ASSERT_EQ(banc.id_actif(), Banc::id({"##t", "##champ"}));
  // Letters typed while the reader was late, around its late keypad Enter: all in order.
  for (const char c : std::string("mxn")) {
    const int code = c - 'a' + 'A';
    banc.touche(code, true, c == 'x' ? SortTouche::Incertaine : SortTouche::Programme);
    banc.taper(std::string(1, c));
    banc.touche(code, false);
    if (c == 'x') toucher(GLFW_KEY_KP_ENTER, SortTouche::Incertaine);
  }
  vider();
  EXPECT_STREQ(tampon, "mxn");
  EXPECT_FALSE(valide);
  EXPECT_EQ(prendre_touches_ecartees(), 1);

  // On the button: neither the keypad's Enter nor Space, given uncertain, presses it.
  banc.appuyer(GLFW_KEY_TAB);
  vider();
  ASSERT_EQ(controle_focalise(), Banc::id({"##t", "Verrouiller"}));
  for (int code : {GLFW_KEY_KP_ENTER, GLFW_KEY_SPACE, GLFW_KEY_ENTER}) toucher(code, SortTouche::Incertaine);
  vider();
  EXPECT_EQ(clics, 0);
  EXPECT_EQ(prendre_touches_ecartees(), 3);
  // Given to the program, it does.
  toucher(GLFW_KEY_KP_ENTER, SortTouche::Programme);
  vider();
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(prendre_touches_ecartees(), 0);
}

// The application says why in the message bar, and the button pressed by no one did nothing.
class ToucheIncertaine : public BancEcrans {};

TEST_F(ToucheIncertaine, LaBarreDeMessageDitPourquoiLaToucheEstIgnoree) {
  (void)prendre_touches_ecartees();
  const auto touche = [&](int code, SortTouche s) {
    banc.touche(code, true, s);
    banc.touche(code, false, s);
    trames_d_une_entree();
  };
  trames_d_une_entree();
  const ImGuiID creer = centre() / "Créer le dossier…";
  for (int i = 0; i < 8 && controle_focalise() != creer; ++i) touche(GLFW_KEY_TAB, SortTouche::Programme);
  ASSERT_EQ(controle_focalise(), creer);
  // Empty name: a press would say "Indiquez le nom de la structure.".
  touche(GLFW_KEY_KP_ENTER, SortTouche::Incertaine);
  EXPECT_FALSE(appli.ouverture.erreur_creation);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte, MESSAGE_TOUCHE_ECARTEE);
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  EXPECT_EQ(controle_focalise(), creer);
  touche(GLFW_KEY_KP_ENTER, SortTouche::Programme);
  EXPECT_EQ(appli.ouverture.erreur_creation, "Indiquez le nom de la structure.");
}

// Each key dropped is told, even while the notice is already shown: its count changes what the
// bar shows, and readers hear each one; on the lock screen (no message bar), its line of errors
// says it the same way.
TEST_F(ToucheIncertaine, ChaqueToucheIgnoreeEstDiteDeNouveau) {
  activer_accessibilite(true);
  std::vector<std::string> annonces;
  definir_recepteur_accessible(
      [&](const ArbreAccessible&, const ArbreAccessible& apres, std::span<const EvenementAccessible> ev) {
        for (const EvenementAccessible& e : ev) {
          if (e.genre == GenreEvenement::Annonce) annonces.push_back(apres.texte_annonce(*apres.par_id(e.id)));
        }
      });
  (void)prendre_touches_ecartees();
  const auto ignorer = [&] {
    banc.touche(GLFW_KEY_KP_ENTER, true, SortTouche::Incertaine);
    banc.touche(GLFW_KEY_KP_ENTER, false, SortTouche::Incertaine);
    trames_d_une_entree();
  };
  const auto dites = [&](std::initializer_list<int> nombres) {
    std::vector<std::string> attendues;
    for (const int n : nombres) attendues.push_back(message_touches_ecartees(n));
    return annonces == attendues ? ::testing::AssertionSuccess()
                                 : ::testing::AssertionFailure() << ::testing::PrintToString(annonces);
  };
  trames_d_une_entree();
  const ImGuiID creer = centre() / "Créer le dossier…";
  for (int i = 0; i < 8 && controle_focalise() != creer; ++i) {
    banc.appuyer(GLFW_KEY_TAB);
    trames_d_une_entree();
  }
  ASSERT_EQ(controle_focalise(), creer);
  annonces.clear();
  for (int n = 1; n <= 3; ++n) {
    ignorer();
    ASSERT_TRUE(appli.avis);
    EXPECT_EQ(appli.avis->texte, message_touches_ecartees(n));
    EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  }
  EXPECT_EQ(message_touches_ecartees(1), MESSAGE_TOUCHE_ECARTEE);
  EXPECT_EQ(message_touches_ecartees(2),
            "2 touches ignorées : le lecteur d'écran a tardé à répondre et a pu s'en servir lui-même. Appuyez de "
            "nouveau si besoin.");
  EXPECT_TRUE(dites({1, 2, 3}));
  EXPECT_FALSE(appli.ouverture.erreur_creation);
  // Another message since: the next key dropped is counted afresh.
  afficher_info(appli, "Dossier enregistré.");
  trames_d_une_entree();
  annonces.clear();
  ignorer();
  EXPECT_EQ(appli.avis->texte, MESSAGE_TOUCHE_ECARTEE);
  EXPECT_TRUE(dites({1}));
  // Locked: the lock screen says it.
  verrouiller(appli);
  trames_d_une_entree();
  annonces.clear();
  ignorer();
  ignorer();
  EXPECT_EQ(appli.erreur_deverrouillage, message_touches_ecartees(2));
  EXPECT_TRUE(dites({1, 2}));
  definir_recepteur_accessible({});
  activer_accessibilite(false);
}

}  // namespace
