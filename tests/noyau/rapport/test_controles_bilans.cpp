/*
 * Runs the whole check pass on small dossiers and compares the complete list of anomalies, in
 * order, with the one expected. Each table row carries a dossier and its expected list;
 * `anomalies` runs controler and reduces the result to comparable values, so a missing, extra or
 * misplaced anomaly fails the row. The first table follows one person's successive bilans, the
 * second compares a measure across many persons who have one bilan each.
 */
#include <gtest/gtest.h>

#include "noyau/rapport/controles.hpp"
#include "tests/noyau/rapport/dossier_essai.hpp"

namespace test_controles_bilans {

using namespace dossier_essai;

// Both tables expect nothing but alerts on bilan rows, so these two constants appear in every
// expected anomaly.
constexpr auto B = NatureLigne::Bilan;
constexpr auto A = Gravite::Alerte;
constexpr auto I = TypeBilan::Initial;
constexpr auto M = TypeBilan::Intermediaire;
constexpr auto F = TypeBilan::Final;

// Person 1, received on 1 January 2024, left on 1 May 2024 when `sortie` is set.
Dossier un_parcours(std::vector<Bilan> bilans, bool sortie = false) {
  Dossier dossier;
  dossier.personnes = {personne(1, d(2024, 1, 1))};
  if (sortie) dossier.personnes[0].date_sortie = d(2024, 5, 1);
  // The order given is kept: a bilan's index in the list is the `ligne` expected in its anomalies,
  // whatever its date.
  dossier.bilans = std::move(bilans);
  return dossier;
}

// The day of the pass is later than every date in the tables, so no bilan lies in the future. The
// result of controler is a temporary; attendus copies the texts into strings, which outlive it.
std::vector<Attendu> anomalies(const Dossier& dossier) { return attendus(controler(dossier, d(2026, 1, 1)).anomalies); }

// Expected anomalies follow the row, not the date. Within a row the order is: before the intake,
// no initial bilan, variations (weight, height, waist), then BMI. A bilan that is both after the
// exit and after a final bilan gets only the message about the final one: the bilan of 15 June
// shows this, with an exit on 1 May and a final bilan on 1 June.
TEST(ControlesBilans, ChaqueControleSonMessage) {
  // Shared by the rows below, mostly as the date of the initial bilan; the messages spell it out
  // as 10/01/2024, so changing it means changing them too.
  const Date j10 = d(2024, 1, 10);
  const Date f10 = d(2024, 2, 10);
  struct Cas {
    const char* nom;
    Dossier dossier;
    // An empty list is a real expectation: the dossier must raise nothing at all, from any check.
    std::vector<Attendu> attendus;
  };
  // Variations: from 80 kg, 100 is exactly 25 % more and passes, 100.1 is reported; height passes
  // at 5 cm and waist at 30, from 100. From -80 to 102.25 the gap of 182.25 is set against 80, not
  // -80, which would give a negative ratio. BMI at 2 m: 50 / 4 = 12.5 and 281 / 4 = 70.25 (shown
  // 70,3) are reported, 52 / 4 = 13 and 280 / 4 = 70 are not. In the first row, a counted
  // duplicate would show a jump from 80 to 200.
  const Cas cas[] = {
      {"le même bilan saisi deux fois, même avec d'autres valeurs, n'est compté qu'une fois et rien d'autre ne le voit",
       un_parcours({bilan(1, I, j10, {{Mesure::Poids, 80}}), bilan(1, I, j10, {{Mesure::Poids, 200}}),
                    bilan(1, F, j10, {{Mesure::Poids, 82}})}),
       {{B, 1, A, "Même bilan (initial du 10/01/2024) déjà enregistré : compté une seule fois."}}},
      {"plusieurs bilans initiaux : le plus ancien en date est retenu, même saisi après",
       un_parcours({bilan(1, I, d(2024, 1, 20)), bilan(1, I, j10)}),
       {{B, 0, A, "Plusieurs bilans initiaux pour cette personne : celui du 10/01/2024 est retenu.", "Type de bilan",
         "Initial"}}},
      {"avant l'accueil", un_parcours({bilan(1, I, d(2023, 12, 31))}),
       {{B, 0, A, "Bilan daté du 31/12/2023, avant l'accueil (01/01/2024).", "Date du bilan"}}},
      {"sans bilan initial, le premier final sert de référence",
       un_parcours({bilan(1, M, f10), bilan(1, F, d(2024, 3, 10)), bilan(1, M, d(2024, 4, 10))}),
       {{B, 0, A, "Bilan intermédiaire sans bilan initial : l'évolution ne peut pas être calculée.", "Type de bilan",
         "Intermédiaire"},
        {B, 1, A, "Bilan final sans bilan initial : l'évolution ne peut pas être calculée.", "Type de bilan", "Final"},
        {B, 2, A, "Bilan intermédiaire sans bilan initial : l'évolution ne peut pas être calculée.", "Type de bilan",
         "Intermédiaire"},
        {B, 2, A, "Bilan intermédiaire du 10/04/2024, après le bilan final du 10/03/2024 : vérifier la date ou le type du bilan.",
         "Date du bilan"}}},
      {"avant le bilan initial", un_parcours({bilan(1, M, d(2024, 1, 5)), bilan(1, I, j10)}),
       {{B, 0, A, "Bilan intermédiaire daté avant le bilan initial (10/01/2024).", "Date du bilan"}}},
      {"après la sortie, ou après le bilan final, jamais les deux ; le jour même n'est pas après",
       un_parcours({bilan(1, I, j10), bilan(1, F, d(2024, 6, 1)), bilan(1, M, d(2024, 6, 1)),
                    bilan(1, F, d(2024, 6, 15)), bilan(1, M, d(2024, 5, 1))},
                   true),
       {{B, 1, A, "Bilan final du 01/06/2024, après la sortie du parcours (01/05/2024) : vérifier la date du bilan ou de la sortie.",
         "Date du bilan"},
        {B, 2, A,
         "Bilan intermédiaire du 01/06/2024, après la sortie du parcours (01/05/2024) : vérifier la date du bilan ou de la sortie.",
         "Date du bilan"},
        {B, 3, A, "Bilan final du 15/06/2024, après le bilan final du 01/06/2024 : vérifier la date ou le type du bilan.",
         "Date du bilan"}}},
      {"variations au seuil exactement : rien",
       un_parcours({bilan(1, I, j10, {{Mesure::Poids, 80}, {Mesure::Taille, 170}, {Mesure::TourTaille, 100}}),
                    bilan(1, M, f10, {{Mesure::Poids, 100}, {Mesure::Taille, 175}, {Mesure::TourTaille, 130}})}),
       {}},
      {"variations au-delà du seuil, entre bilans consécutifs en date quel que soit l'ordre de saisie",
       un_parcours({bilan(1, M, f10, {{Mesure::Poids, 100.1}, {Mesure::Taille, 175.5}, {Mesure::TourTaille, 130.5}}),
                    bilan(1, I, j10, {{Mesure::Poids, 80}, {Mesure::Taille, 170}, {Mesure::TourTaille, 100}})}),
       {{B, 0, A, "Poids (kg) : de 80 à 100,1 depuis le bilan du 10/01/2024, variation inhabituelle.", "Poids (kg)",
         "100,1"},
        {B, 0, A, "Taille (cm) : de 170 à 175,5 depuis le bilan du 10/01/2024, variation inhabituelle.", "Taille (cm)",
         "175,5"},
        {B, 0, A, "Tour de taille (cm) : de 100 à 130,5 depuis le bilan du 10/01/2024, variation inhabituelle.",
         "Tour de taille (cm)", "130,5"}}},
      {"un poids précédent nul ne donne jamais de variation",
       un_parcours({bilan(1, I, j10, {{Mesure::Poids, 0}}), bilan(1, M, f10, {{Mesure::Poids, 50}})}), {}},
      {"un poids précédent négatif se compare en valeur absolue ; nombres arrondis à la demie supérieure",
       un_parcours({bilan(1, I, j10, {{Mesure::Poids, -80}}), bilan(1, M, f10, {{Mesure::Poids, 102.25}})}),
       {{B, 1, A, "Poids (kg) : de -80 à 102,3 depuis le bilan du 10/01/2024, variation inhabituelle.", "Poids (kg)",
         "102,3"}}},
      {"un seul bilan : aucune variation", un_parcours({bilan(1, I, j10, {{Mesure::Poids, 80}})}), {}},
      {"indice de masse corporelle hors de 13 à 70, bornes comprises",
       un_parcours({bilan(1, I, j10, {{Mesure::Poids, 50}, {Mesure::Taille, 200}}),
                    bilan(1, M, f10, {{Mesure::Poids, 52}, {Mesure::Taille, 200}}),
                    bilan(1, M, d(2024, 2, 11), {{Mesure::Poids, 280}, {Mesure::Taille, 200}}),
                    bilan(1, M, d(2024, 2, 12), {{Mesure::Poids, 281}, {Mesure::Taille, 200}})}),
       {{B, 0, A, "IMC calculé de 12,5 : vérifier le poids et la taille.", "Poids (kg)", "50"},
        {B, 2, A, "Poids (kg) : de 52 à 280 depuis le bilan du 10/02/2024, variation inhabituelle.", "Poids (kg)", "280"},
        {B, 3, A, "IMC calculé de 70,3 : vérifier le poids et la taille.", "Poids (kg)", "281"}}},
      {"une taille nulle ou négative ne donne pas d'indice, donc pas d'alerte",
       un_parcours({bilan(1, I, j10, {{Mesure::Poids, 80}, {Mesure::Taille, 0}}),
                    bilan(1, M, f10, {{Mesure::Poids, 80}, {Mesure::Taille, -170}}),
                    bilan(1, F, d(2024, 3, 10), {{Mesure::Poids, 80}})}),
       {{B, 1, A, "Taille (cm) : de 0 à -170 depuis le bilan du 10/01/2024, variation inhabituelle.", "Taille (cm)",
         "-170"}}},
      {"ordre des constats d'une même ligne",
       un_parcours({bilan(1, M, d(2023, 12, 1), {{Mesure::Poids, 80}, {Mesure::Taille, 170}}),
                    bilan(1, F, d(2023, 12, 15), {{Mesure::Poids, 30}, {Mesure::Taille, 200}})}),
       {{B, 0, A, "Bilan daté du 01/12/2023, avant l'accueil (01/01/2024).", "Date du bilan"},
        {B, 0, A, "Bilan intermédiaire sans bilan initial : l'évolution ne peut pas être calculée.", "Type de bilan",
         "Intermédiaire"},
        {B, 1, A, "Bilan daté du 15/12/2023, avant l'accueil (01/01/2024).", "Date du bilan"},
        {B, 1, A, "Bilan final sans bilan initial : l'évolution ne peut pas être calculée.", "Type de bilan", "Final"},
        {B, 1, A, "Poids (kg) : de 80 à 30 depuis le bilan du 01/12/2023, variation inhabituelle.", "Poids (kg)", "30"},
        {B, 1, A, "Taille (cm) : de 170 à 200 depuis le bilan du 01/12/2023, variation inhabituelle.", "Taille (cm)",
         "200"},
        {B, 1, A, "IMC calculé de 7,5 : vérifier le poids et la taille.", "Poids (kg)", "30"}}},
  };
  // The name tells which row failed, and the loop goes on to the others. Differences print
  // readably through the operator<< declared beside Attendu, found by its namespace.
  for (const Cas& c : cas) EXPECT_EQ(anomalies(c.dossier), c.attendus) << c.nom;
}

// One person per value, each with a single initial assessment on the day of the intake, so
// that no other check has anything to say.
Dossier une_valeur_par_personne(Mesure m, const std::vector<double>& valeurs, Valeurs communes = {}) {
  Dossier dossier;
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    // Ids start at 1 while rows start at 0: the value at index 19 belongs to person 20 and is
    // expected on row 19.
    const auto id = static_cast<uint32_t>(i + 1);
    dossier.personnes.push_back(personne(id, d(2024, 1, 1)));
    Valeurs v = communes;
    // The tested value replaces one of the same measure in `communes`, where a plain insert would
    // keep the common one.
    v.insert_or_assign(m, valeurs[i]);
    dossier.bilans.push_back(bilan(id, I, d(2024, 1, 1), v));
  }
  return dossier;
}

std::vector<double> suite(double premier, double dernier) {
  std::vector<double> v;
  // Both ends are included: 10 to 28 gives 19 values. Steps of 1 are exact for whole numbers of
  // this size, so the last one is not lost to rounding; a `dernier` below `premier` gives an empty
  // list.
  for (double x = premier; x <= dernier; x += 1) v.push_back(x);
  return v;
}

std::vector<double> plus(std::vector<double> v, double x) {
  // Added last, so the odd value sits on the last row; `v` is a copy and the caller's list is
  // unchanged.
  v.push_back(x);
  return v;
}

TEST(ControlesBilans, ValeursEloigneesDesAutres) {
  struct Cas {
    const char* nom;
    Dossier dossier;
    std::vector<Attendu> attendus;
  };
  // Quartiles interpolate at (n - 1) / 4 and 3(n - 1) / 4 in sorted order. For 10 to 28 plus 200,
  // n = 20: position 4.75 lies between 14 and 15, giving 14.75 (shown 14,8), and 14.25 between 24
  // and 25, giving 24.25 (shown 24,3). With 0 and 160 to 179, n = 21 and positions 5 and 15 fall
  // on 164 and 174. Below 20 values the check stays silent, as it does when the quartiles are
  // equal; that is also why the common weight of 80 raises nothing.
  const Cas cas[] = {
      {"vingt valeurs : quartiles interpolés entre deux valeurs",
       une_valeur_par_personne(Mesure::AssisDebout, plus(suite(10, 28), 200)),
       {{B, 19, A,
         "Assis-debout 30 s (nombre) = 200 : valeur très éloignée des autres mesures (14,8 à 24,3 pour la moitié des "
         "personnes).",
         "Assis-debout 30 s (nombre)", "200"}}},
      {"dix-neuf valeurs : jamais", une_valeur_par_personne(Mesure::AssisDebout, plus(suite(11, 28), 200)), {}},
      {"vingt valeurs égales et une autre : pas d'écart entre les quartiles, rien",
       une_valeur_par_personne(Mesure::AssisDebout, plus(std::vector<double>(20, 10), 200)), {}},
      {"une taille nulle reste une valeur éloignée, sans alerte d'indice",
       une_valeur_par_personne(Mesure::Taille, plus(suite(160, 179), 0), {{Mesure::Poids, 80}}),
       {{B, 20, A, "Taille (cm) = 0 : valeur très éloignée des autres mesures (164 à 174 pour la moitié des personnes).",
         "Taille (cm)", "0"}}},
  };
  // Equality also requires the ends of each run, such as 10 and 28, to go unreported.
  for (const Cas& c : cas) EXPECT_EQ(anomalies(c.dossier), c.attendus) << c.nom;
}

}  // namespace test_controles_bilans
