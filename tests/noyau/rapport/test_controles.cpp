#include <gtest/gtest.h>

#include "noyau/rapport/controles.hpp"
#include "tests/noyau/rapport/dossier_essai.hpp"

namespace {

const Date AUJOURDHUI = d(2026, 3, 10);

TEST(Controles, LignesCopieesDuDossier) {
  Dossier dossier;
  dossier.personnes = {personne(1, d(2025, 1, 6), " B-1 "), personne(2, d(2025, 1, 6))};
  dossier.personnes[0].nom = "  Dupont\u00A0";
  dossier.personnes[0].prenom = "\tÉlodie ";
  dossier.programmes = {programme(4, "Marche"), programme(4, "Autre nom du même numéro")};
  dossier.seances = {Seance{1, 4, d(2025, 2, 3), {1}}, Seance{2, 4, d(2025, 2, 10), {2}},
                     Seance{3, 4, d(2026, 4, 1), {1}}};
  dossier.bilans = {bilan(1, TypeBilan::Initial, d(2025, 1, 6)), bilan(7, TypeBilan::Initial, d(2025, 1, 6))};
  dossier.inscriptions = {inscription(7, 4, d(2025, 2, 1)), inscription(1, 4, d(2025, 2, 1), {}, Historique{5, 4}),
                          inscription(2, 5, d(2025, 2, 1))};
  dossier.orientations = {orientation(7, d(2025, 2, 1)), orientation(2, d(2025, 2, 1))};

  const DonneesControlees c = controler(dossier, AUJOURDHUI);
  EXPECT_EQ(c.aujourdhui, AUJOURDHUI);
  ASSERT_EQ(c.personnes.size(), 2u);
  EXPECT_EQ(c.personnes[0].code, " B-1 ");
  EXPECT_EQ(c.personnes[0].nom, "Dupont");
  EXPECT_EQ(c.personnes[0].prenom, "Élodie");
  // Records of person 7, who does not exist, make no row, no anomaly and no count.
  ASSERT_EQ(c.bilans.size(), 1u);
  ASSERT_EQ(c.inscriptions.size(), 2u);
  ASSERT_EQ(c.orientations.size(), 1u);
  EXPECT_EQ(c.orientations[0].personne, 2u);
  EXPECT_EQ(c.nombre_lignes, 6u);
  EXPECT_TRUE(c.anomalies.empty());
  // The first programme with the id names the enrolment; the sessions count up to today,
  // carried-over counts added; a programme gone leaves the name empty.
  EXPECT_EQ(c.inscriptions[0].nom_programme, "Marche");
  EXPECT_EQ(c.inscriptions[0].prevues, 7u);
  EXPECT_EQ(c.inscriptions[0].suivies, 5u);
  EXPECT_EQ(c.inscriptions[1].nom_programme, "");
  EXPECT_EQ(c.inscriptions[1].prevues, 0u);
}

TEST(Controles, AnneesEtAnneeParDefaut) {
  struct Cas {
    const char* nom;
    std::vector<Personne> personnes;
    std::vector<Bilan> bilans;
    std::vector<Inscription> inscriptions;
    std::vector<int32_t> annees;
    int32_t annee_par_defaut;
  };
  const Cas cas[] = {
      {"dossier vide", {}, {}, {}, {2026}, 2026},
      {"tout l'an dernier", {personne(1, d(2025, 2, 1))}, {bilan(1, TypeBilan::Initial, d(2025, 12, 31))}, {},
       {2025, 2026}, 2025},
      {"rien depuis deux ans", {personne(1, d(2022, 2, 1))}, {bilan(1, TypeBilan::Initial, d(2024, 3, 1))}, {},
       {2022, 2024, 2026}, 2026},
      {"ni une personne écartée ni une inscription écartée n'ajoutent d'année",
       {personne(1, d(2023, 2, 1)), personne(2, d(2021, 2, 1), "B-1")},
       {},
       {inscription(1, 1, d(2022, 3, 1), d(2022, 2, 1)), inscription(1, 1, d(2025, 3, 1))},
       {2023, 2025, 2026},
       2025},
      {"les lignes d'une personne écartée comptent", {personne(1, d(2023, 2, 1)), personne(2, d(2021, 2, 1), "B-1")},
       {bilan(2, TypeBilan::Initial, d(2024, 3, 1))}, {}, {2023, 2024, 2026}, 2026},
  };
  for (const Cas& c : cas) {
    Dossier dossier;
    dossier.personnes = c.personnes;
    dossier.bilans = c.bilans;
    dossier.inscriptions = c.inscriptions;
    const DonneesControlees r = controler(dossier, AUJOURDHUI);
    EXPECT_EQ(r.annees, c.annees) << c.nom;
    EXPECT_EQ(r.annee_par_defaut, c.annee_par_defaut) << c.nom;
  }
  EXPECT_EQ(controler(Dossier{}, AUJOURDHUI).nombre_lignes, 0u);
}

// The later stages read a person's intake and exit as the person checks left them, from the
// last row of the id still counted.
TEST(Controles, PersonnesVuesParLesControlesSuivants) {
  Dossier dossier;
  dossier.personnes = {
      personne(1, d(2024, 1, 1)),         // exit before the intake, cleared
      personne(2, d(2024, 1, 1)),         // a second row with id 2 comes later
      personne(2, d(2024, 9, 1), "B-9"),  // and wins
      personne(3, d(2024, 6, 1)),
      personne(4, d(2024, 6, 1), "b-3 "),  // left out: repeated identifier
  };
  dossier.personnes[0].date_sortie = d(2023, 12, 1);
  dossier.bilans = {bilan(1, TypeBilan::Initial, d(2024, 3, 1)), bilan(2, TypeBilan::Initial, d(2024, 3, 1)),
                    bilan(4, TypeBilan::Initial, d(2024, 3, 1))};
  dossier.orientations = {orientation(2, d(2024, 3, 1)), orientation(4, d(2024, 3, 1))};

  const DonneesControlees c = controler(dossier, AUJOURDHUI);
  std::vector<std::pair<std::string, std::string>> vus;  // (identifiant, message)
  for (const Anomalie& a : c.anomalies) vus.emplace_back(a.identifiant, a.message);
  // Person 1's bilan after the cleared exit: nothing. Person 2: the later row's intake and
  // code. Person 4 has no row still counted: no check needing its dates.
  const std::vector<std::pair<std::string, std::string>> attendu = {
      {"B-1", "Date de sortie (01/12/2023) antérieure à la date d'accueil (01/01/2024) : sortie non comptée."},
      {"b-3 ", "Identifiant « b-3  » déjà utilisé par une autre personne : cette personne est ignorée."},
      {"B-9", "Bilan daté du 01/03/2024, avant l'accueil (01/09/2024)."},
      {"B-9", "Orientation datée du 01/03/2024, avant l'accueil (01/09/2024)."},
  };
  EXPECT_EQ(vus, attendu);
  EXPECT_TRUE(c.personnes[4].exclue);
  EXPECT_FALSE(c.personnes[0].date_sortie);
}

// Anomalies are listed by list (persons, bilans, enrolments, orientations), then row, one
// row's in the order of its checks, whatever their number.
TEST(Controles, OrdreDesAnomalies) {
  for (const std::size_t nombre : {20u, 21u}) {
    Dossier dossier;
    dossier.programmes = {programme(1, "Gym")};
    // Each person row gets two alerts (exit reason, then a 6-month answer); the orientation,
    // the enrolment and the bilan one each, though the dossier lists them first.
    const std::size_t personnes = (nombre - 3) / 2;
    for (uint32_t i = 0; i < personnes; ++i) {
      Personne p = personne(i + 1, d(2024, 1, 1));
      p.relance_6 = Reponse::Oui;
      p.motif_sortie = MotifSortie::Autre;
      dossier.personnes.push_back(p);
    }
    if (nombre % 2 == 0) dossier.personnes.back().relance_12 = Reponse::Non;
    dossier.orientations = {orientation(1, d(2023, 1, 1))};
    dossier.inscriptions = {inscription(1, 1, d(2024, 2, 1), d(2024, 1, 1))};
    dossier.bilans = {bilan(2, TypeBilan::Final, d(2024, 3, 1))};

    const DonneesControlees c = controler(dossier, AUJOURDHUI);
    ASSERT_EQ(c.anomalies.size(), nombre);
    std::vector<std::pair<NatureLigne, std::size_t>> places;
    for (const Anomalie& a : c.anomalies) places.emplace_back(a.nature, a.ligne);
    std::vector<std::pair<NatureLigne, std::size_t>> attendues;
    for (std::size_t i = 0; i < personnes; ++i) {
      attendues.insert(attendues.end(), 2, {NatureLigne::Personne, i});
    }
    if (nombre % 2 == 0) attendues.push_back({NatureLigne::Personne, personnes - 1});
    attendues.push_back({NatureLigne::Bilan, 0});
    attendues.push_back({NatureLigne::Inscription, 0});
    attendues.push_back({NatureLigne::Orientation, 0});
    EXPECT_EQ(places, attendues) << nombre;
    for (std::size_t i = 0; i < personnes; ++i) {
      EXPECT_EQ(c.anomalies[2 * i].champ, "Motif de sortie") << nombre;
      EXPECT_EQ(c.anomalies[2 * i + 1].champ, "Pratique à 6 mois") << nombre;
    }
    if (nombre % 2 == 0) {
      EXPECT_EQ(c.anomalies[2 * personnes].champ, "Pratique à 12 mois");
    }
  }
}

TEST(Controles, TexteNormalise) {
  const std::pair<const char*, const char*> cas[] = {
      {"Jean-Édouard  O'Connor", "jean edouard o connor"},
      {"Cœur & Santé", "coeur sante"},
      {"ÆSOPE — Œuvre", "aesope oeuvre"},
      {"Ñandú", "andu"},
      {"  « 42 », rue ", "42 rue"},
      {" .,;-!? ", ""},
      {"", ""},
      // Plain ASCII takes a shorter road to the same key.
      {"Jean-Pierre  MARTIN", "jean pierre martin"},
      {"  O'Neil 2e ", "o neil 2e"},
      {"@[`{Z", "z"},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(normaliser_texte(texte), attendu) << texte;
}

}  // namespace
