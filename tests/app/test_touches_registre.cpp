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
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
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

namespace test_touches_registre {

using std::chrono::milliseconds;
using Genre = ReponseRegistre::Genre;

// ---- The rules --------------------------------------------------------------------------------

TEST(TouchesRegistre, SortSelonLaReponseEtSonRetard) {
  struct Cas {
    Genre genre;
    int ms;
    SortTouche sort;
    bool lasse;    // the registry may have given up on a reader
    bool a_temps;  // the readers answered in time
  };
  const std::vector<Cas> cas = {
      // A reader's "consumed" is honoured however late it comes.
      {Genre::Consommee, 5, SortTouche::Lecteur, false, true},
      {Genre::Consommee, 2800, SortTouche::Lecteur, false, true},
      {Genre::Consommee, 4200, SortTouche::Lecteur, false, false},
      // "Not consumed" before the registry's 3 s are over: its real answer, the program's key,
      // up to the reader that answers in the last moment.
      {Genre::NonConsommee, 5, SortTouche::Programme, false, true},
      {Genre::NonConsommee, 2000, SortTouche::Programme, false, true},
      {Genre::NonConsommee, 2499, SortTouche::Programme, false, true},
      {Genre::NonConsommee, 2700, SortTouche::Programme, false, true},
      {Genre::NonConsommee, 2999, SortTouche::Programme, false, true},
      // At or past its 3 s: the registry may have answered for a reader it stopped waiting for.
      {Genre::NonConsommee, 3000, SortTouche::Incertaine, true, false},
      {Genre::NonConsommee, 3001, SortTouche::Incertaine, true, false},
      {Genre::NonConsommee, 4000, SortTouche::Incertaine, true, false},
      // No registry on the bus answers at once; an error after a long wait may follow a key
      // already handed to a reader.
      {Genre::Erreur, 3, SortTouche::Programme, false, true},
      {Genre::Erreur, 2800, SortTouche::Programme, false, true},
      {Genre::Erreur, 3000, SortTouche::Incertaine, true, false},
      {Genre::Erreur, 3500, SortTouche::Incertaine, true, false},
      // Nothing within the program's own bound.
      {Genre::Aucune, static_cast<int>(ATTENTE_MAXIMALE.count()), SortTouche::Incertaine, true, false},
  };
  for (const Cas& c : cas) {
    const VerdictRegistre v = juger_reponse(ReponseRegistre{c.genre, milliseconds(c.ms)});
    EXPECT_EQ(v.sort, c.sort) << static_cast<int>(c.genre) << " en " << c.ms << " ms";
    EXPECT_EQ(v.registre_lasse, c.lasse) << static_cast<int>(c.genre) << " en " << c.ms << " ms";
    EXPECT_EQ(v.a_temps, c.a_temps) << static_cast<int>(c.genre) << " en " << c.ms << " ms";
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

// The rest the keyboard must take before the readers are given the keys again, by the count of
// keys late in a row: doubled with each, within a bound.
TEST(TouchesRegistre, LeReposDoubleAChaqueToucheEnRetard) {
  const std::vector<std::pair<unsigned, int>> cas = {
      {0, 0},       {1, 15000},  {2, 30000},
      {3, 60000},   {4, 120000}, {5, 120000},
      {40, 120000}, {std::numeric_limits<unsigned>::max(), 120000},
  };
  for (const auto& [retards, ms] : cas) EXPECT_EQ(repos_avant_retour(retards), milliseconds(ms)) << retards;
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
                   XK_RETURN = 0xff0d, XK_SPACE = 0x20, XK_KP_8 = 0xffb8, XK_KP_7 = 0xffb7, XK_KP_UP = 0xff97,
                   XK_KP_ADD = 0xffab, XK_KP_DECIMAL = 0xffae, XK_KP_SEPARATOR = 0xffac;

// What a screen reader takes as its own command, by the keysym the window gives the key, whether
// Num Lock is on (for the keypad) and whether the reader's modifier is held; and the reader told
// Num Lock as the rule sees it.
TEST(TouchesRegistre, UneCommandeDuLecteurSeReconnaitASaToucheEtASonModificateur) {
  struct Cas {
    const char* nom;
    unsigned keysym;
    bool verr_num;  // Num Lock on
    bool tenu;      // the reader's modifier held
    bool commande;
  };
  const std::vector<Cas> cas = {
      // The keypad as Orca's desktop layout binds it, Num Lock off.
      {"Entrée du pavé", XK_KP_ENTER, false, false, true},
      {"+ du pavé", XK_KP_ADD, false, false, true},
      {"- du pavé", 0xffad, false, false, true},
      {"* du pavé", 0xffaa, false, false, true},
      {"/ du pavé", 0xffaf, false, false, true},
      {"7 du pavé sans Verr. num. (Origine)", 0xff95, false, false, true},
      {"8 du pavé sans Verr. num. (Haut)", XK_KP_UP, false, false, true},
      {"3 du pavé sans Verr. num. (Page suivante)", 0xff9b, false, false, true},
      {"1 du pavé sans Verr. num. (Fin)", 0xff9c, false, false, true},
      {"5 du pavé sans Verr. num. (Begin)", 0xff9d, false, false, true},
      {". du pavé sans Verr. num. (Suppr)", 0xff9f, false, false, true},
      // With Num Lock on, what the keypad types: its digits, its decimal point or separator.
      {"0 du pavé", XK_KP_0, true, false, false},
      {"1 du pavé", 0xffb1, true, false, false},
      {"7 du pavé", XK_KP_7, true, false, false},
      {"8 du pavé", XK_KP_8, true, false, false},
      {"9 du pavé", 0xffb9, true, false, false},
      {". du pavé", XK_KP_DECIMAL, true, false, false},
      {", du pavé", XK_KP_SEPARATOR, true, false, false},
      // With Num Lock on, the reader binds none of the keypad's keys: its signs and Enter act in
      // the program, as its arrows with Shift.
      {"Entrée du pavé avec Verr. num.", XK_KP_ENTER, true, false, false},
      {"+ du pavé avec Verr. num.", XK_KP_ADD, true, false, false},
      {"/ du pavé avec Verr. num.", 0xffaf, true, false, false},
      {"Maj+8 du pavé avec Verr. num. (Haut)", XK_KP_UP, true, false, false},
      // A digit without Num Lock (a layout that gives them so) is no command either.
      {"7 du pavé sans Verr. num.", XK_KP_7, false, false, false},
      {". du pavé sans Verr. num.", XK_KP_DECIMAL, false, false, false},
      // Its 0: the reader's modifier as Insert (Num Lock off, or Shift held with it).
      {"0 du pavé sans Verr. num. (Inser)", XK_KP_INSERT, false, false, true},
      {"Maj+0 du pavé avec Verr. num. (Inser)", XK_KP_INSERT, true, false, true},
      // Keys of the keypad the layout binds to nothing.
      {"= du pavé", 0xffbd, false, false, false},
      {"Espace du pavé", 0xff80, false, false, false},
      {"Tab du pavé", 0xff89, false, false, false},
      {"F1 du pavé", 0xff91, false, false, false},
      // The reader's modifier, and what is pressed with it held, Num Lock on or off.
      {"Inser", XK_INSERT, false, false, true},
      {"Inser avec Verr. num.", XK_INSERT, true, false, true},
      {"Verr. maj.", XK_CAPS_LOCK, false, false, true},
      {"Inser+lettre", XK_X, false, true, true},
      {"Inser+Entrée", XK_RETURN, false, true, true},
      {"Inser+8 du pavé", XK_KP_8, true, true, true},
      // Ordinary keys, and their look-alikes outside the keypad.
      {"lettre", XK_X, false, false, false},
      {"Espace", XK_SPACE, false, false, false},
      {"Entrée", XK_RETURN, false, false, false},
      {"Haut", 0xff52, false, false, false},
      {"Suppr", 0xffff, false, false, false},
      {"Maj", XK_SHIFT_L, false, false, false},
      {"8", 0x38, false, false, false},
      {"+", 0x2b, false, false, false},
  };
  for (const Cas& c : cas) {
    const unsigned etat = c.verr_num ? masque_x::VerrNum : 0u;
    EXPECT_EQ(commande_lecteur(c.keysym, etat, c.tenu), c.commande) << c.nom;
    // The reader is told Num Lock exactly when the rule takes it as on, whichever registry runs:
    // else it would take a keypad key for its command while the program acts on it.
    EXPECT_EQ((modificateurs_atspi(etat) & VERR_NUM_ATSPI) != 0, c.verr_num) << c.nom;
  }
  // The other modifiers are told as X gives them.
  const std::vector<std::pair<unsigned, unsigned>> etats = {
      {0, 0},
      {masque_x::Maj, masque_x::Maj},
      {masque_x::Maj | masque_x::VerrNum, masque_x::Maj | masque_x::VerrNum | VERR_NUM_ATSPI},
      {masque_x::Ctrl | masque_x::Alt | masque_x::VerrNum | masque_x::AltGr,
       masque_x::Ctrl | masque_x::Alt | masque_x::VerrNum | masque_x::AltGr | VERR_NUM_ATSPI},
      {masque_x::Verrou | masque_x::Super, masque_x::Verrou | masque_x::Super},
  };
  for (const auto& [x, atspi] : etats) EXPECT_EQ(modificateurs_atspi(x), atspi) << x;
}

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

// Keys and their releases on a button, step by step on the keys' own clock: whether each goes
// to the registry (else straight to the program), its fate, and whether the user is told that
// the keys now go straight to the program, or that they go to the readers again. Once the
// registry gave up on a reader, the readers are passed by until they answer again after the
// last key and the keyboard rested, a rest that doubles with each key late again; a key answered
// in time starts the count again. Meanwhile a reader's command still goes to the readers alone.
TEST(TouchesRegistre, LesLecteursSontPassesOutreJusquAuReposDuClavier) {
  const ReponseRegistre tardive{Genre::NonConsommee, milliseconds(3050)};
  const ReponseRegistre a_temps{Genre::NonConsommee, milliseconds(80)};
  const ReponseRegistre aucune{Genre::Aucune, ATTENTE_MAXIMALE};
  const ReponseRegistre gardee_tard{Genre::Consommee, milliseconds(3200)};
  struct Pas {
    int ms;                                  // when the key comes
    bool appui;
    bool repondent;                          // the readers answered a probe since the key before
    std::optional<ReponseRegistre> reponse;  // the registry's answer, for a key put to it
    SortTouche sort;
    bool alerte = false;
    bool retour = false;           // the user is told the readers are heard again
    const char* touche = "Entrée";
  };
  struct Cas {
    const char* nom;
    std::vector<Pas> pas;
  };
  const SortTouche P = SortTouche::Programme, I = SortTouche::Incertaine, L = SortTouche::Lecteur,
                   E = SortTouche::Ecartee;
  const ReponseRegistre gardee{Genre::Consommee, milliseconds(60)};
  const char* const PAVE = "Entrée du pavé";
  const std::vector<Cas> cas = {
      {"en retard sur chaque touche",
       {// The first Enter: the registry gives up on the reader; the key is uncertain, the user told.
        {0, true, false, tardive, I, true},
        // Its release and more Enters a few seconds apart go straight to the program, although the
        // reader answers its pings at once; the one pressed again once the notice is heard too.
        {3060, false, true, {}, P},
        {6000, true, true, {}, P},
        {6100, false, true, {}, P},
        {9000, true, true, {}, P},
        {9100, false, true, {}, P},
        {22000, true, true, {}, P},
        {22100, false, true, {}, P},
        // After 15 s of rest the reader is tried again: late again, not told again; 30 s of rest now.
        {37100, true, true, tardive, I},
        {40200, false, true, {}, P},
        {70100, true, true, {}, P},
        {70200, false, true, {}, P},
        {100300, true, true, tardive, I},
        // 60 s; then a key answered in time ends the row.
        {103400, false, true, {}, P},
        {163500, true, true, a_temps, P, false, true},
        {163600, false, false, a_temps, P},
        // Late again: told again, and 15 s of rest again.
        {164000, true, false, tardive, I, true},
        {182100, true, true, a_temps, P, false, true}}},
      {"arrêté puis repris",
       {{0, true, false, aucune, I, true},
        // Stopped: no answer to the probes, whatever the rest.
        {5100, false, false, {}, P},
        {60000, true, false, {}, P},
        {60100, false, false, {}, P},
        // It runs again and answers: not before the keyboard rests, nor with an answer older
        // than the key before.
        {60200, true, true, {}, P},
        {90000, true, false, {}, P},
        {90100, false, true, {}, P},
        {110000, true, true, a_temps, P, false, true}}},
      {"un relâchement sans réponse",
       {{0, true, false, a_temps, P},
        {100, false, false, aucune, I, true},
        // The rest counts from the answer, not from the key: the wait is no rest.
        {19000, true, true, {}, P},
        {19100, false, true, {}, P},
        {34200, true, true, a_temps, P, false, true}}},
      {"des touches faites pendant l'attente",
       {{0, true, false, tardive, I, true},
        // Pressed while the registry waited, read once it answered, the readers answering by
        // then: the wait is no rest, however the keys' clock wraps.
        {10, false, true, {}, P},
        {1500, true, true, {}, P},
        {1600, false, true, {}, P},
        {16700, true, true, a_temps, P, false, true}}},
      // Heard again, then late again: told each time (not late in a row: the rest doubles).
      {"une touche gardée tard ne finit pas la série",
       {{0, true, false, tardive, I, true},
        {18100, true, true, gardee_tard, L, false, true},
        {19000, true, false, tardive, I, true},
        {22100, false, true, {}, P},
        {51000, true, true, {}, P}}},
      // Late once, then in time and keeping the keypad's Enter: passed by, a Space goes straight
      // to the program, the reader never hearing it; the keypad's Enter and its release go to the
      // reader, which keeps them. Answered in time, it ends the row: the readers are heard again
      // at the next key once they answer their pings, and the user told.
      {"une commande du lecteur lui reste",
       {{0, true, false, tardive, E, true, false, PAVE},
        {3060, false, true, {}, P, false, false, PAVE},
        {4000, true, true, {}, P, false, false, "Espace"},
        {4100, false, true, {}, P, false, false, "Espace"},
        {5000, true, true, gardee, L, false, false, PAVE},
        {5100, false, false, gardee, L, false, false, PAVE},
        {5200, true, false, {}, P, false, false, "Espace"},
        {5300, false, false, {}, P, false, false, "Espace"},
        {6000, true, true, gardee, L, false, true, PAVE},
        {6100, false, false, gardee, L, false, false, PAVE}}},
      // A reader late on every key: its command waits for it each time and is left uncertain,
      // late again (not told again; the rest doubles), while other keys go straight on.
      {"une commande d'un lecteur toujours en retard",
       {{0, true, false, tardive, E, true, false, PAVE},
        {4000, true, true, tardive, E, false, false, PAVE},
        // Its release goes straight on, as that of any key left uncertain.
        {7100, false, true, {}, P, false, false, PAVE},
        {8000, true, true, {}, P, false, false, "Espace"},
        // 15 s of rest: 30 s are due now.
        {23100, true, true, {}, P},
        {53200, true, true, a_temps, P, false, true}}},
      // Before the readers answered a ping, a "not consumed" in time may be the registry's answer
      // for a reader it takes for hung, which has the key: uncertain, and no answer in time.
      {"une commande avant que les lecteurs répondent",
       {{0, true, false, tardive, E, true, false, PAVE},
        {3100, true, false, a_temps, E, false, false, PAVE},
        {3200, false, false, a_temps, I, false, false, PAVE},
        // Answered in time once they answer: left to the program, and the row of keys late ends.
        {3300, true, true, a_temps, P, false, false, PAVE},
        {3400, true, true, a_temps, P, false, true}}},
      // The reader's modifier: pressed, what is pressed with it and their releases go to the
      // readers; once it is released, a letter goes straight on.
      {"le modificateur du lecteur",
       {{0, true, false, tardive, I, true},
        {4000, true, true, gardee, L, false, false, "Inser"},
        {4100, true, false, gardee, L, false, false, "x"},
        {4200, false, false, gardee, L, false, false, "x"},
        {4300, false, false, gardee, L, false, false, "Inser"},
        {4400, true, false, {}, P, false, false, "x"},
        {4500, false, false, {}, P, false, false, "x"}}},
      // Held from before the readers were passed by (a key pressed with it was late): its release
      // still goes to them, so that it is not held for them; the letter after it goes straight on.
      {"le modificateur du lecteur tenu d'avant",
       {{0, true, false, gardee, L, false, false, "Inser"},
        {100, true, false, tardive, E, true, false, "x"},
        {3200, false, false, {}, P, false, false, "x"},
        {3300, false, false, gardee, L, false, false, "Inser"},
        {3400, true, false, {}, P, false, false, "x"},
        {3500, false, false, {}, P, false, false, "x"}}},
      // A measure typed on the keypad, Num Lock on, once the readers were passed by: its digits,
      // its decimal point or separator and its Enter go straight to the program, none put to the
      // readers nor left uncertain, the readers answering or not; the same key without Num Lock
      // (the flat review's line) still goes to them.
      {"des chiffres tapés au pavé",
       {{0, true, false, tardive, I, true},
        {3060, false, false, {}, P},
        {4000, true, false, {}, P, false, false, "7 du pavé"},
        {4080, false, false, {}, P, false, false, "7 du pavé"},
        {4160, true, true, {}, P, false, false, "8 du pavé"},
        {4240, false, true, {}, P, false, false, "8 du pavé"},
        {4320, true, false, {}, P, false, false, ". du pavé"},
        {4400, false, false, {}, P, false, false, ". du pavé"},
        {4480, true, false, {}, P, false, false, ", du pavé"},
        {4560, false, false, {}, P, false, false, ", du pavé"},
        {4640, true, false, {}, P, false, false, "0 du pavé"},
        {4720, false, false, {}, P, false, false, "0 du pavé"},
        {4800, true, false, {}, P, false, false, "Entrée du pavé avec Verr. num."},
        {4880, false, false, {}, P, false, false, "Entrée du pavé avec Verr. num."},
        {5000, true, true, gardee, L, false, false, "8 du pavé sans Verr. num."},
        {5100, false, false, gardee, L, false, false, "8 du pavé sans Verr. num."}}},
  };
  struct Touche {
    const char* nom;
    unsigned keysym;
    uint16_t code;
    unsigned etat = 0;
  };
  const unsigned VN = masque_x::VerrNum;
  const std::vector<Touche> claviers = {{"Entrée", XK_RETURN, 36},
                                        {"Entrée du pavé", XK_KP_ENTER, 104},
                                        {"Entrée du pavé avec Verr. num.", XK_KP_ENTER, 104, VN},
                                        {"Espace", XK_SPACE, 65},
                                        {"Inser", XK_INSERT, 118},
                                        {"x", XK_X, 53},
                                        {"7 du pavé", XK_KP_7, 79, VN},
                                        {"8 du pavé", XK_KP_8, 80, VN},
                                        {"8 du pavé sans Verr. num.", XK_KP_UP, 80},
                                        {"0 du pavé", XK_KP_0, 90, VN},
                                        {". du pavé", XK_KP_DECIMAL, 91, VN},
                                        {", du pavé", XK_KP_SEPARATOR, 91, VN}};
  // On the keys' clock, which wraps.
  for (const uint32_t origine : {0u, std::numeric_limits<uint32_t>::max() - 100000u}) {
    for (const Cas& c : cas) {
      SuiviLecteurs suivi;
      for (const Pas& p : c.pas) {
        const auto k = std::find_if(claviers.begin(), claviers.end(),
                                    [&](const Touche& k) { return std::string(k.nom) == p.touche; });
        ASSERT_NE(k, claviers.end()) << p.touche;
        ToucheLecteur t = touche(k->keysym, k->code, p.appui, k->etat);
        t.horodatage = origine + static_cast<uint32_t>(p.ms);
        if (p.repondent) suivi.repondent();
        suivi.noter(t);
        EXPECT_EQ(suivi.pour_les_lecteurs(), p.reponse.has_value()) << c.nom << " à " << p.ms << " ms";
        const SortTouche sort = p.reponse ? suivi.juger(t, *p.reponse) : SortTouche::Programme;
        EXPECT_EQ(sort, p.sort) << c.nom << " à " << p.ms << " ms";
        EXPECT_EQ(suivi.prendre_alerte(), p.alerte) << c.nom << " à " << p.ms << " ms";
        EXPECT_EQ(suivi.prendre_retour(), p.retour) << c.nom << " à " << p.ms << " ms";
      }
    }
  }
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
      // The reader's commands on the keypad, Num Lock off: its 8 (the flat review's line) types
      // nothing, nor its + (say-all). With Num Lock on, the reader leaves the keypad to the
      // program: its digits and decimal point type as any digit, and its + too.
      {"Entrée du pavé", {}, touche(XK_KP_ENTER, 104), SortTouche::Ecartee},
      {"8 du pavé sans Verr. num.", {}, touche(XK_KP_UP, 80), SortTouche::Ecartee},
      {"+ du pavé sans Verr. num.", {}, touche(XK_KP_ADD, 86), SortTouche::Ecartee},
      {"8 du pavé", {}, touche(XK_KP_8, 80, true, masque_x::VerrNum), SortTouche::Incertaine},
      {"0 du pavé", {}, touche(XK_KP_0, 90, true, masque_x::VerrNum), SortTouche::Incertaine},
      {". du pavé", {}, touche(XK_KP_DECIMAL, 91, true, masque_x::VerrNum), SortTouche::Incertaine},
      {"+ du pavé", {}, touche(XK_KP_ADD, 86, true, masque_x::VerrNum), SortTouche::Incertaine},
      {"Inser+8 du pavé", {touche(XK_INSERT, 118)}, touche(XK_KP_8, 80, true, masque_x::VerrNum), SortTouche::Ecartee},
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
    for (const ToucheEcartee& e : tr.ecartees) mot("[" + nom_touche(e) + "]");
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
       {"+77 -77 +78 -78 mn [Entrée du pavé numérique]"}, {saisie}},
      // Return, Tab, Up and Escape act: dropped too (a certain one acts as ever).
      {"commandes dans un champ",
       [&](FileEntrees& f) {
         for (int k : {ENTREE, TAB, HAUT, GLFW_KEY_ESCAPE}) { t(f, k, true, I); t(f, k, false, I); }
       },
       {"[Entrée] [Tab] [Flèche haut] [Échap]"}, {saisie}},
      // An editing key edits: it is the field's.
      {"effacement dans un champ", [&](FileEntrees& f) { frappe(f, 'a'); t(f, BS, true, I); t(f, BS, false, I); },
       {"+65 -65 +259 a", "-259"}, {saisie}},
      // On a button Space would press it: dropped and said. A letter does nothing there anyway:
      // dropped without a word (its character, which no field takes, still follows).
      {"Espace et lettre sur un bouton", [&](FileEntrees& f) { frappe(f, ' ', I); frappe(f, 'a', I); },
       {" a [Espace]"}, {bouton}},
      // The arrows choose in a group: dropped out of a field.
      {"flèche hors d'un champ", [&](FileEntrees& f) { t(f, GAUCHE, true, I); t(f, GAUCHE, false, I); },
       {"[Flèche gauche]"}, {bouton}},
      // A field at rest takes the keyboard first, then types what came.
      {"champ en repos", [&](FileEntrees& f) { frappe(f, 'x', I); },
       {"attend", "+88 -88 x"}, {en_repos, saisie}},
      // After a key that may have moved the focus, the next frame judges where the key goes.
      {"après Tab", [&](FileEntrees& f) { t(f, TAB, true); t(f, TAB, false); t(f, KP_ENTREE, true, I); },
       {"+258", "-258 [Entrée du pavé numérique]"}, {bouton, bouton}},
      {"après Tab vers un champ", [&](FileEntrees& f) { t(f, TAB, true); frappe(f, 'x', I); },
       {"+258", "+88 -88 x"}, {bouton, saisie}},
      // Set aside (a shortcut, the reader's modifier held): dropped even in a field.
      {"écartée dans un champ", [&](FileEntrees& f) { t(f, GLFW_KEY_X, true, E); t(f, GLFW_KEY_X, false, E); },
       {"[X]"}, {saisie}},
      // A modifier does nothing by itself: pressed, so that the next key reads with it.
      {"Ctrl incertain puis S",
       [&](FileEntrees& f) { t(f, CTRL, true, I); t(f, S, true); t(f, S, false); t(f, CTRL, false); },
       {"+341 +83", "-83 -341"}, {saisie}},
      // An uncertain Ctrl+S is a shortcut: dropped.
      {"Ctrl+S incertain",
       [&](FileEntrees& f) { t(f, CTRL, true); t(f, S, true, I); t(f, S, false, I); t(f, CTRL, false); },
       {"+341 [Ctrl+S]", "-341"}, {saisie}},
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
  EXPECT_EQ(prendre_touches_ecartees(), std::vector<std::string>{"Entrée du pavé numérique"});

  // On the button: neither the keypad's Enter nor Space, given uncertain, presses it.
  banc.appuyer(GLFW_KEY_TAB);
  vider();
  ASSERT_EQ(controle_focalise(), Banc::id({"##t", "Verrouiller"}));
  for (int code : {GLFW_KEY_KP_ENTER, GLFW_KEY_SPACE, GLFW_KEY_ENTER}) toucher(code, SortTouche::Incertaine);
  vider();
  EXPECT_EQ(clics, 0);
  EXPECT_EQ(prendre_touches_ecartees(), (std::vector<std::string>{"Entrée du pavé numérique", "Espace", "Entrée"}));
  // Given to the program, it does.
  toucher(GLFW_KEY_KP_ENTER, SortTouche::Programme);
  vider();
  EXPECT_EQ(clics, 1);
  EXPECT_TRUE(prendre_touches_ecartees().empty());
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
  EXPECT_EQ(appli.avis->texte,
            "Touche ignorée (Entrée du pavé numérique) : le lecteur d'écran a tardé à répondre et a pu s'en servir "
            "lui-même. Appuyez de nouveau si besoin.");
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  EXPECT_EQ(controle_focalise(), creer);
  touche(GLFW_KEY_KP_ENTER, SortTouche::Programme);
  EXPECT_EQ(appli.ouverture.erreur_creation, "Indiquez le nom de la structure.");
}

// The keys a message names: the French names the user knows them by, with the modifiers held.
TEST(MessageTouchesIgnorees, NommeLesTouchesAAppuyerDeNouveau) {
  const std::vector<std::pair<ToucheEcartee, std::string>> noms = {
      {{GLFW_KEY_KP_ENTER}, "Entrée du pavé numérique"},
      {{GLFW_KEY_ENTER}, "Entrée"},
      {{GLFW_KEY_SPACE}, "Espace"},
      {{GLFW_KEY_ESCAPE}, "Échap"},
      {{GLFW_KEY_TAB, false, true}, "Maj+Tab"},
      {{GLFW_KEY_DOWN}, "Flèche bas"},
      {{GLFW_KEY_PAGE_DOWN}, "Page suivante"},
      {{GLFW_KEY_KP_7}, "7 du pavé numérique"},
      {{GLFW_KEY_F5}, "F5"},
      {{GLFW_KEY_S, true}, "Ctrl+S"},
      {{GLFW_KEY_A, true, false, true}, "Ctrl+Alt+A"},
      {{GLFW_KEY_WORLD_2}, "autre touche"},
  };
  for (const auto& [t, nom] : noms) EXPECT_EQ(nom_touche(t), nom) << t.code;
  const std::string suite =
      " : le lecteur d'écran a tardé à répondre et a pu s'en servir lui-même. Appuyez de nouveau si besoin.";
  EXPECT_EQ(message_touches_ecartees({}), "");
  EXPECT_EQ(message_touches_ecartees({"Entrée"}), "Touche ignorée (Entrée)" + suite);
  EXPECT_EQ(message_touches_ecartees({"Entrée", "Espace"}), "2 touches ignorées (Entrée, Espace)" + suite);
}

// Each stall's dropped key is told with its name, even while the same notice is still shown
// (the bar's text unchanged, readers told it anew), never as a running count; keys dropped in one
// frame are named together; on the lock screen (no message bar), its line of errors says it the
// same way.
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
  const auto ignorer = [&](std::initializer_list<int> codes) {
    for (const int code : codes) {
      banc.touche(code, true, SortTouche::Incertaine);
      banc.touche(code, false, SortTouche::Incertaine);
    }
    trames_d_une_entree();
  };
  const std::string entree = message_touches_ecartees({"Entrée du pavé numérique"});
  const auto dites = [&](const std::vector<std::string>& attendues) {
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
    ignorer({GLFW_KEY_KP_ENTER});
    ASSERT_TRUE(appli.avis);
    EXPECT_EQ(appli.avis->texte, entree);
    EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  }
  EXPECT_TRUE(dites({entree, entree, entree}));
  annonces.clear();
  ignorer({GLFW_KEY_SPACE});
  ignorer({GLFW_KEY_KP_ENTER, GLFW_KEY_SPACE});
  const std::string deux = message_touches_ecartees({"Entrée du pavé numérique", "Espace"});
  EXPECT_EQ(appli.avis->texte, deux);
  EXPECT_TRUE(dites({message_touches_ecartees({"Espace"}), deux}));
  EXPECT_FALSE(appli.ouverture.erreur_creation);
  // Locked: the lock screen says it.
  verrouiller(appli);
  trames_d_une_entree();
  annonces.clear();
  ignorer({GLFW_KEY_KP_ENTER});
  ignorer({GLFW_KEY_KP_ENTER});
  EXPECT_EQ(appli.erreur_deverrouillage, entree);
  EXPECT_TRUE(dites({entree, entree}));
  definir_recepteur_accessible({});
  activer_accessibilite(false);
}

}  // namespace test_touches_registre
