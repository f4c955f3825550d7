/*
 * Runs the data-quality pass over small dossiers and checks what it reports on enrolments and
 * orientations, and which of their rows it sets aside. One table drives the test: each case holds
 * a dossier, the anomalies expected in order and the expected exclusion flags, and the loop passes
 * the dossier to controler and compares both. The two results are checked apart because they do
 * not always go together: an error or a repeated row is excluded, while an orientation dated
 * before the intake is reported and still counted.
 */
#include <gtest/gtest.h>

#include "noyau/rapport/controles.hpp"
#include "tests/noyau/rapport/dossier_essai.hpp"

namespace test_controles_inscriptions {

using namespace dossier_essai;

constexpr auto N = NatureLigne::Inscription;
constexpr auto O = NatureLigne::Orientation;
constexpr auto E = Gravite::Erreur;
constexpr auto A = Gravite::Alerte;

// Person 1 received on 1 January 2024; programmes 1 "Gym douce" and 2 "GYM-douce !", no
// session recorded.
Dossier un_parcours() {
  Dossier dossier;
  dossier.personnes = {personne(1, d(2024, 1, 1))};
  // The two names differ in case, punctuation and spacing only, so an enrolment in programme 1 and
  // one in programme 2 can be taken as identical although their ids differ.
  dossier.programmes = {programme(1, "Gym douce"), programme(2, "GYM-douce !")};
  return dossier;
}

Dossier avec_inscriptions(std::vector<Inscription> inscriptions) {
  Dossier dossier = un_parcours();
  dossier.inscriptions = std::move(inscriptions);
  return dossier;
}

Dossier avec_orientations(std::vector<Orientation> orientations) {
  Dossier dossier = un_parcours();
  dossier.orientations = std::move(orientations);
  return dossier;
}

TEST(ControlesInscriptionsOrientations, ChaqueControleSonMessage) {
  const Date f1 = d(2024, 2, 1);
  struct Cas {
    const char* nom;
    Dossier dossier;
    std::vector<Attendu> attendus;
    // One flag for each row, reported or not. A dossier here fills one of the two lists at most,
    // so a position in this vector is also the row index used in attendus.
    std::vector<bool> exclues;  // enrolment rows, then orientation rows
  };
  // Of two identical rows the later one is reported and excluded, and the first stays. With the
  // unknown programmes 9, 8 and 7, row 0 already falls on its end date; rows 1 and 2 then share an
  // empty name and the start 01/02/2024, so row 2 is the repeat.
  const Cas cas[] = {
      {"reprise de 12 séances suivies sur 10 proposées, sans séance enregistrée",
       avec_inscriptions({inscription(1, 1, f1, {}, Historique{10, 12})}),
       {{N, 0, E, "12 séances suivies pour 10 proposées : inscription non comptée dans l'assiduité.", "Séances suivies",
         "12"}},
       {true}},
      {"terminée la veille de son début ; le jour même est accepté",
       avec_inscriptions({inscription(1, 1, f1, d(2024, 1, 31)), inscription(1, 2, f1, f1)}),
       {{N, 0, E, "Inscription à « Gym douce » terminée avant d'avoir commencé.", "Date de fin"}},
       {true, false}},
      {"noms de programme égaux à la casse, aux accents et à la ponctuation près, fins différentes",
       avec_inscriptions({inscription(1, 1, f1, d(2024, 6, 1)), inscription(1, 2, f1)}),
       {{N, 1, A, "Deux inscriptions identiques à « GYM-douce ! » le 01/02/2024 : comptée une seule fois."}},
       {false, true}},
      {"mêmes programme et début, autres séances : deux inscriptions",
       avec_inscriptions({inscription(1, 1, f1), inscription(1, 1, f1, {}, Historique{4, 3})}), {}, {false, false}},
      {"une ligne écartée par une erreur n'entre pas dans la comparaison",
       avec_inscriptions({inscription(1, 1, f1, d(2024, 1, 2)), inscription(1, 1, f1, d(2024, 1, 2)),
                          inscription(1, 1, f1)}),
       {{N, 0, E, "Inscription à « Gym douce » terminée avant d'avoir commencé.", "Date de fin"},
        {N, 1, E, "Inscription à « Gym douce » terminée avant d'avoir commencé.", "Date de fin"}},
       {true, true, false}},
      {"un programme disparu : nom vide dans les messages et dans la clé",
       avec_inscriptions({inscription(1, 9, f1, d(2024, 1, 2)), inscription(1, 8, f1), inscription(1, 7, f1)}),
       {{N, 0, E, "Inscription à «  » terminée avant d'avoir commencé.", "Date de fin"},
        {N, 2, A, "Deux inscriptions identiques à «  » le 01/02/2024 : comptée une seule fois."}},
       {true, false, true}},
      {"orientation avant l'accueil, comptée quand même ; le jour de l'accueil est accepté",
       avec_orientations({orientation(1, d(2023, 12, 31)), orientation(1, d(2024, 1, 1))}),
       {{O, 0, A, "Orientation datée du 31/12/2023, avant l'accueil (01/01/2024).", "Date d'orientation"}},
       {false, false}},
      {"même orientation, partenaire écrit autrement ; un autre type n'est pas la même",
       avec_orientations({orientation(1, f1, TypeOrientation::Club, "Club Cœur & Santé"),
                          orientation(1, f1, TypeOrientation::Club, "club coeur-sante"),
                          orientation(1, f1, TypeOrientation::Professionnel, "club coeur-sante")}),
       {{O, 1, A, "Même orientation déjà enregistrée : comptée une seule fois."}},
       {false, true, false}},
      {"avant l'accueil et répétée : les deux, l'accueil d'abord",
       avec_orientations({orientation(1, d(2023, 12, 31)), orientation(1, d(2023, 12, 31))}),
       {{O, 0, A, "Orientation datée du 31/12/2023, avant l'accueil (01/01/2024).", "Date d'orientation"},
        {O, 1, A, "Orientation datée du 31/12/2023, avant l'accueil (01/01/2024).", "Date d'orientation"},
        {O, 1, A, "Même orientation déjà enregistrée : comptée une seule fois."}},
       {false, true}},
  };
  for (const Cas& c : cas) {
    // The current date, 1 January 2026, is later than each date in the table, so no case depends
    // on a row lying in the future.
    const DonneesControlees r = controler(c.dossier, d(2026, 1, 1));
    EXPECT_EQ(attendus(r.anomalies), c.attendus) << c.nom;
    std::vector<bool> exclues;
    // Same order as the expected flags: enrolments first, then orientations.
    for (const LigneInscription& x : r.inscriptions) exclues.push_back(x.exclue);
    for (const LigneOrientation& o : r.orientations) exclues.push_back(o.exclue);
    EXPECT_EQ(exclues, c.exclues) << c.nom;
  }
}

}  // namespace test_controles_inscriptions
