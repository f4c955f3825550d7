#include <gtest/gtest.h>

#include "noyau/base/ouvriers.hpp"
#include "noyau/rapport/controles.hpp"
#include "noyau/rapport/indicateurs.hpp"
#include "tests/noyau/rapport/dossier_essai.hpp"

namespace test_controles {

using namespace dossier_essai;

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

  // Texts of ASCII and Latin-1 letters (and Œ, œ, Ÿ) take a road of their own; a letter from
  // elsewhere, which becomes a blank dropped at the end, sends the same text the general way.
  const char* latins[] = {"ÀÁÂÃÄÅÆÇ ÈÉÊËÌÍÎÏ", "ÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß", "àáâãäåæçèéêëìíîï", "ðñòóôõö÷øùúûüýþÿ",
                          "Œuvre cœur Ÿvette", "« Zoé »\u00A0µ·¿ 12", "l'Haÿ-les-Roses", "Hélène-Gaëlle MÜLLER"};
  for (const char* t : latins) EXPECT_EQ(normaliser_texte(t), normaliser_texte(std::string(t) + "Ω")) << t;
  EXPECT_EQ(normaliser_texte("ÀÁÂÃÄÅÆÇ"), "aaa a aec");
}

// The pass keeps working memory from one run to the next, and can write into a result that
// already holds another dossier's rows: nothing of an earlier run may show in a later one.
std::vector<std::string> description(const DonneesControlees& c) {
  std::vector<std::string> lignes;
  const auto date = [](std::optional<Date> x) { return x ? std::to_string(x->jours_depuis_epoque()) : "-"; };
  for (const LignePersonne& l : c.personnes) {
    std::string t = "P " + std::to_string(l.id) + " " + std::string(l.code) + "|" + std::string(l.nom) + "|" +
                    std::string(l.prenom) + "|" +
                    (l.naissance ? std::to_string(l.naissance->date.jours_depuis_epoque()) : "-") + "|" +
                    date(l.date_accueil) + "|" + date(l.date_sortie) + "|" + std::to_string(l.pathologies.size()) +
                    (l.exclue ? " exclue" : "");
    lignes.push_back(t);
  }
  for (const LigneBilan& l : c.bilans)
    lignes.push_back("B " + std::to_string(l.id) + " " + std::to_string(l.personne) + " " + date(l.date) + " " +
                     std::to_string(l.valeurs->size()) + (l.exclue ? " exclue" : ""));
  for (const LigneInscription& l : c.inscriptions)
    lignes.push_back("I " + std::to_string(l.personne) + " " + std::string(l.nom_programme) + " " + date(l.debut) +
                     " " + date(l.fin) + " " + std::to_string(l.prevues) + "/" + std::to_string(l.suivies) +
                     (l.exclue ? " exclue" : ""));
  for (const LigneOrientation& l : c.orientations)
    lignes.push_back("O " + std::to_string(l.personne) + " " + std::string(l.partenaire) + " " + date(l.date) +
                     (l.exclue ? " exclue" : ""));
  for (const Anomalie& a : c.anomalies)
    lignes.push_back("A " + a.identifiant + " " + std::to_string(a.ligne) + " " + a.message + " " + a.champ.value_or("-") +
                     " " + a.valeur.value_or("-"));
  for (const int32_t annee : c.annees) lignes.push_back("Y " + std::to_string(annee));
  lignes.push_back("N " + std::to_string(c.nombre_lignes) + " " + std::to_string(c.annee_par_defaut));
  return lignes;
}

// Every kind of finding, on enough assessments for the far-value check, with long texts.
Dossier toutes_constatations(uint32_t n) {
  Dossier a;
  a.programmes = {programme(1, "Marche nordique du mardi matin – groupe 2")};
  for (uint32_t i = 1; i <= n; ++i) {
    Personne p = personne(i, d(2024, 1, 1 + i % 20));
    p.nom = "Nom de famille assez long " + std::to_string(i % 10);
    p.naissance = Naissance::complete(d(1960, 1, 1));
    p.pathologies = {Pathologie::Diabete, Pathologie::Cancer};
    if (i % 7 == 0) p.date_sortie = d(2023, 6, 1);
    if (i % 9 == 0 || i == 2) p.code = "b-1";
    a.personnes.push_back(p);
    a.bilans.push_back(bilan(i, TypeBilan::Initial, d(2024, 2, 1), {{Mesure::Poids, 70.0 + i % 5}, {Mesure::Taille, 170}}));
    a.bilans.push_back(bilan(i, TypeBilan::Initial, d(2024, 2, 1)));
    a.bilans.push_back(bilan(i, TypeBilan::Final, d(2024, 6, 1), {{Mesure::Poids, i == 3 ? 300.0 : 71.0}}));
    a.inscriptions.push_back(inscription(i, 1, d(2024, 3, 1), {}, Historique{4, i % 4 == 0 ? 9u : 2u}));
    a.inscriptions.push_back(inscription(i, 1, d(2024, 3, 1), {}, Historique{4, i % 4 == 0 ? 9u : 2u}));
    a.orientations.push_back(orientation(i, d(2023, 1, 1), TypeOrientation::Club, "Association sportive du quartier"));
    a.orientations.push_back(orientation(i, d(2023, 1, 1), TypeOrientation::Club, "ASSOCIATION sportive du quartier!"));
  }
  return a;
}

TEST(Controles, PassesSuccessivesIndependantes) {
  Dossier a = toutes_constatations(30);
  // B: other ids, fewer rows, other findings; its second row of each list was left out in A.
  Dossier b;
  b.programmes = {programme(8, "Gym")};
  b.personnes = {personne(500, d(2025, 5, 1)), personne(7, d(2025, 5, 2))};
  b.personnes[1].motif_sortie = MotifSortie::Autre;
  b.bilans = {bilan(7, TypeBilan::Intermediaire, d(2025, 6, 1), {{Mesure::Poids, 20}, {Mesure::Taille, 180}}),
              bilan(500, TypeBilan::Initial, d(2025, 6, 1))};
  b.inscriptions = {inscription(500, 8, d(2025, 6, 1), d(2025, 5, 1)), inscription(7, 9, d(2025, 6, 1))};
  b.orientations = {orientation(7, d(2025, 7, 1)), orientation(500, d(2025, 7, 1))};

  const std::vector<std::string> seule_a = description(controler(a, AUJOURDHUI));
  const std::vector<std::string> seule_b = description(controler(b, AUJOURDHUI));
  ASSERT_GT(seule_a.size(), 200u);
  for (int tour = 0; tour < 2; ++tour) {
    EXPECT_EQ(description(controler(a, AUJOURDHUI)), seule_a);
    EXPECT_EQ(description(controler(b, AUJOURDHUI)), seule_b);
  }
  for (const Dossier* apres : {&b, &a}) {
    DonneesControlees sortie;
    controler(apres == &b ? a : b, AUJOURDHUI, sortie);
    controler(*apres, AUJOURDHUI, sortie);
    EXPECT_EQ(description(sortie), apres == &b ? seule_b : seule_a);
  }
  DonneesControlees sortie;
  controler(a, AUJOURDHUI, sortie);
  controler(Dossier{}, AUJOURDHUI, sortie);
  EXPECT_EQ(description(sortie), description(controler(Dossier{}, AUJOURDHUI)));
}

// The pass and the figures share their work between the computation threads; run from inside
// one of their tasks (the threads then busy), they run all of it on one thread, one part after
// the other. Both give the same result, in the same order.
TEST(Controles, MemeResultatSurPlusieursFilsQueSurUn) {
  const Dossier a = toutes_constatations(700);
  const DonneesControlees c = controler(a, AUJOURDHUI);
  const std::vector<std::string> partagee = description(c);
  const Indicateurs figures = calculer_indicateurs(c, 2024);
  std::vector<std::string> sur_un_fil;
  std::optional<Indicateurs> figures_sur_un_fil;
  en_parallele(
      [&] {
        const DonneesControlees c1 = controler(a, AUJOURDHUI);
        sur_un_fil = description(c1);
        figures_sur_un_fil = calculer_indicateurs(c1, 2024);
      },
      [] {});
  ASSERT_GT(partagee.size(), 5000u);
  EXPECT_EQ(partagee, sur_un_fil);
  EXPECT_GT(figures.nouveaux, 0u);
  EXPECT_TRUE(figures_sur_un_fil == figures);
}

}  // namespace test_controles
