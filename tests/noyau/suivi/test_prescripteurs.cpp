/*
 * Checks what is computed about prescribers: counts per prescriber, adding one to a dossier, the
 * sorted and searchable directory, and the list of a prescriber's patients. Each test fills a
 * Dossier or a list by hand, passes the reference date where one is needed, and compares the
 * outcome with worked values. The same rule runs through the counts and the patient list: a
 * person's prescriptions are ordered by date and then by id, which settles which is the first and
 * which the last.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "noyau/modele/noms.hpp"
#include "noyau/suivi/prescripteurs.hpp"
#include "noyau/texte/unicode.hpp"

namespace test_prescripteurs {

// Dereferenced unchecked, so the arguments must form a real calendar date.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// The default names serve the tests that look only at ids and dates; a person without an exit date
// has not left.
Personne personne(uint32_t id, std::string prenom = "P", std::string nom = "N",
                  std::optional<Date> sortie = std::nullopt) {
  Personne p;
  p.id = id;
  p.code = "B-" + std::to_string(id);
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.date_sortie = sortie;
  return p;
}

Prescripteur prescripteur(uint32_t id, std::string prenom, std::string nom, std::string commune = {},
                          std::string lieu = {}) {
  Prescripteur p;
  p.id = id;
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.commune = std::move(commune);
  p.lieu_exercice = std::move(lieu);
  return p;
}

using Stats = StatistiquesPrescripteur;

// Reference date 12/03/2026: persons, their prescriptions (id, person, prescriber, date, end),
// and the counts expected for prescribers 1 (A) and 2 (B).
TEST(StatistiquesPrescripteurs, PremiereEtDernierePrescriptionParPersonne) {
  const Date ref = d(2026, 3, 12);
  // The four numbers of an expected Stats are, in order: persons whose first prescription is by
  // this prescriber and dated in the reference year, such persons whatever the year, prescriptions
  // written, and persons to renew.
  struct Cas {
    const char* nom;
    std::vector<Personne> personnes;
    std::vector<Prescription> prescriptions;
    Stats a;
    Stats b;
  };
  // In the first case both prescriptions date from 10 January. Number 3, by B, is the first and
  // counts as a new person for B; number 5, by A, is the last, and its end on 1 April is within a
  // month of 12 March, so the renewal goes to A. In the second case an end on 12 April, exactly
  // one month ahead, still counts, while 13 April in the fourth does not.
  const Cas cas[] = {
      {"même date : le plus petit id est la première, le plus grand la dernière",
       {personne(1)},
       {{5, 1, 1, d(2026, 1, 10), d(2026, 4, 1)}, {3, 1, 2, d(2026, 1, 10), d(2026, 7, 1)}},
       {0, 0, 1, 1},
       {1, 1, 1, 0}},
      {"A l'an dernier, B cette année",
       {personne(1)},
       {{2, 1, 2, d(2026, 2, 1), d(2026, 4, 12)}, {1, 1, 1, d(2025, 6, 1), d(2025, 12, 1)}},
       {0, 1, 1, 0},
       {0, 0, 1, 1}},
      {"sortie le jour même : plus à renouveler ; le lendemain : encore",
       {personne(1, "P", "N", ref), personne(2, "P", "N", d(2026, 3, 13))},
       {{1, 1, 1, d(2026, 1, 1), d(2026, 3, 20)}, {2, 2, 1, d(2026, 1, 1), d(2026, 3, 20)}},
       {2, 2, 2, 1},
       {}},
      {"terminée depuis un an : à renouveler ; au-delà d'un mois : non",
       {personne(1), personne(2)},
       {{1, 1, 1, d(2024, 1, 1), d(2025, 3, 12)}, {2, 2, 2, d(2026, 1, 1), d(2026, 4, 13)}},
       {0, 1, 1, 1},
       {1, 1, 1, 0}},
      {"prescriptions d'une personne absente : comptées en prescriptions seulement",
       {personne(1)},
       {{1, 9, 1, d(2026, 1, 1), d(2026, 3, 13)}, {2, 9, 2, d(2026, 1, 2), d(2026, 3, 13)}},
       {0, 0, 1, 0},
       {0, 0, 1, 0}},
  };
  for (const Cas& c : cas) {
    Dossier dossier;
    dossier.personnes = c.personnes;
    dossier.prescriptions = c.prescriptions;
    const auto s = statistiques_prescripteurs(dossier, ref);
    // An id that no prescription names gives all zeros here, as for B in the third case, whereas
    // trouver returns a null pointer for it.
    EXPECT_EQ(s.de(1), c.a) << c.nom;
    EXPECT_EQ(s.de(2), c.b) << c.nom;
  }
}

TEST(StatistiquesPrescripteurs, EntreesEtLimiteDuMois) {
  Dossier dossier;
  EXPECT_TRUE(statistiques_prescripteurs(dossier, d(2026, 1, 31)).vide());
  // Entries exactly for the ids the prescriptions name, a deleted prescriber's included.
  dossier.prescripteurs = {prescripteur(1, "A", "A"), prescripteur(4, "B", "B")};
  dossier.personnes = {personne(1), personne(2)};
  // Prescriber 7 is not in the dossier, yet gets an entry because a prescription names it;
  // prescriber 4 is in the dossier but has no prescription, hence no entry.
  dossier.prescriptions = {{1, 1, 7, d(2026, 1, 1), d(2026, 2, 28)}, {2, 2, 1, d(2026, 1, 1), d(2026, 3, 1)}};
  const auto s = statistiques_prescripteurs(dossier, d(2026, 1, 31));
  EXPECT_EQ(s.taille(), 2u);
  EXPECT_EQ(s.trouver(4), nullptr);
  // 31 January: due up to the last day of February, not on 1 March.
  ASSERT_NE(s.trouver(7), nullptr);
  EXPECT_EQ(s.trouver(7)->a_renouveler, 1u);
  ASSERT_NE(s.trouver(1), nullptr);
  EXPECT_EQ(s.trouver(1)->a_renouveler, 0u);
  // A reference at the edge of the calendar is its own limit.
  dossier.prescriptions = {{1, 1, 1, Date::max(), Date::max()}};
  // No date lies a month after the last one of the calendar, so the limit stays at the reference
  // itself and an end on that same day is still due.
  EXPECT_EQ(statistiques_prescripteurs(dossier, Date::max()).de(1).a_renouveler, 1u);
  // Ids far apart, found through a sorted list rather than a table.
  dossier.personnes = {personne(3'000'000'000u)};
  // Both ids are above 2147483647, so they would also come out wrong if held in a signed 32-bit
  // integer.
  dossier.prescriptions = {{1, 3'000'000'000u, 4'000'000'000u, d(2026, 1, 1), d(2026, 2, 1)}};
  // The only prescription is both first and last, is dated in the reference year and ends on 1
  // February, before the limit of 28 February, so each count is 1.
  EXPECT_EQ(statistiques_prescripteurs(dossier, d(2026, 1, 31)).de(4'000'000'000u), (Stats{1, 1, 1, 1}));
}

TEST(AjouterPrescripteur, NumeroSuivantTextesRognesEtRefusEnHautDeLaPlage) {
  Dossier dossier;
  // The id 99 given here is ignored: in an empty dossier the new prescriber gets 1. The first name
  // ends with a no-break space, which must be trimmed like an ordinary one.
  Prescripteur p = prescripteur(99, " Jean\u00A0", "  Martin ", " Lyon ", " Cabinet ");
  p.specialite = " Cardiologie ";
  p.adresse = " 1 rue ";
  p.code_postal = " 69001 ";
  p.telephone = " 04 ";
  p.mssante = " a@b.fr ";
  p.inactif = true;
  p.civilite = Civilite::Monsieur;
  ASSERT_EQ(ajouter_prescripteur(dossier, p).valeur(), 1u);
  // This reference points into the vector and is valid only until the list is replaced or grows,
  // so the checks on it come before the next assignment.
  const Prescripteur& ajoute = dossier.prescripteurs.back();
  EXPECT_EQ(ajoute.id, 1u);
  // Each text is compared with its own trimmed form, which catches a field left untrimmed. A text
  // field added to Prescripteur has to be added to this list to be covered.
  for (const std::string* t : {&ajoute.nom, &ajoute.prenom, &ajoute.specialite, &ajoute.lieu_exercice,
                               &ajoute.adresse, &ajoute.code_postal, &ajoute.commune, &ajoute.telephone,
                               &ajoute.mssante}) {
    EXPECT_EQ(*t, std::string(sans_espaces_autour(*t))) << *t;
  }
  EXPECT_EQ(ajoute.nom, "Martin");
  EXPECT_TRUE(ajoute.inactif);
  EXPECT_EQ(ajoute.civilite, Civilite::Monsieur);

  // The largest id stands in the middle: the next is 7 + 1 = 8, not one more than the last
  // element.
  dossier.prescripteurs = {prescripteur(1, "", "a"), prescripteur(7, "", "b"), prescripteur(2, "", "c")};
  EXPECT_EQ(ajouter_prescripteur(dossier, p).valeur(), 8u);
  // Once the largest ones are deleted, the next id follows the largest left.
  std::erase_if(dossier.prescripteurs, [](const Prescripteur& x) { return x.id >= 7; });
  EXPECT_EQ(ajouter_prescripteur(dossier, p).valeur(), 3u);

  // At the top of the range: refused, nothing added, no id 0 shared later.
  dossier.prescripteurs = {prescripteur(std::numeric_limits<uint32_t>::max(), "", "z")};
  const auto refus = ajouter_prescripteur(dossier, p);
  ASSERT_FALSE(refus);
  // The error is the message to display, so it is compared with the text directly.
  EXPECT_EQ(refus.erreur(), MESSAGE_NUMEROS_PRESCRIPTEUR_EPUISES);
  EXPECT_EQ(dossier.prescripteurs.size(), 1u);
}

TEST(Annuaire, OrdreRechercheEtLettrePourTous) {
  // Folding lowercases and strips the accents of É and Ç, but ñ keeps its tilde and œ is not split
  // into two letters.
  EXPECT_EQ(minuscules_sans_accents("Élodie Çelik"), "elodie celik");
  EXPECT_EQ(minuscules_sans_accents("Ñuñez"), "ñuñez");
  EXPECT_EQ(minuscules_sans_accents("Œuvre"), "œuvre");

  std::vector<Prescripteur> liste = {
      prescripteur(4, "Anne", "Martin", "Villeurbanne"), prescripteur(2, "Anne", "Martin", "Bron"),
      prescripteur(3, "Jean", "Durand", "Vénissieux", "Centre de Lyon"), prescripteur(5, "Élise", "Écho"),
      prescripteur(6, "Elise", "Roux", "Lyon"), prescripteur(7, "Zoé", ""), prescripteur(8, "Annabelle", "Martin")};
  // Makes prescriber 2 inactive: still listed in the directory, absent from those in practice.
  liste[1].inactif = true;
  const std::vector<const Prescripteur*> annuaire = annuaire_prescripteurs(liste);
  std::vector<uint32_t> ordre;
  for (const Prescripteur* p : annuaire) ordre.push_back(p->id);
  // An empty surname first; two Martin Anne by id, after Martin Annabelle (the same first
  // eight bytes).
  EXPECT_EQ(ordre, (std::vector<uint32_t>{7, 3, 5, 8, 2, 4, 6}));
  // Takes the sorted directory and keeps its order, dropping only number 2.
  EXPECT_EQ(prescripteurs_en_exercice(annuaire), (std::vector<uint32_t>{7, 3, 5, 8, 4, 6}));

  struct Cas {
    const char* recherche;
    std::vector<uint32_t> trouves;
  };
  // An empty search finds everyone. Names match with the first name or the surname in front,
  // whatever the accents, case or surrounding spaces. For "lyon", 3 is found by its place of
  // practice and 6 by its commune.
  const Cas cas[] = {
      {"", {7, 3, 5, 8, 2, 4, 6}},
      {"  durand ", {3}},
      {"Jean Durand", {3}},
      {"durand jean", {3}},
      {"lyon", {3, 6}},  // a commune, or a place of practice
      {"élise", {5, 6}},
      {"ELISE ROUX", {6}},
      {"martin anne", {2, 4}},
      {"zz", {}},
  };
  for (const Cas& c : cas) {
    // The typed text is put into its search form once, then compared with each prescriber;
    // prescripteur_correspond is given that form, not the raw text.
    const std::string forme = forme_recherche_prescripteurs(c.recherche);
    std::vector<uint32_t> trouves;
    for (const Prescripteur* p : annuaire) {
      if (prescripteur_correspond(*p, forme)) trouves.push_back(p->id);
    }
    EXPECT_EQ(trouves, c.trouves) << c.recherche;
  }
}

TEST(PatientsPrescripteur, PremiereDeCePrescripteurDerniereDeTousEtOrdre) {
  Dossier dossier;
  dossier.prescripteurs = {prescripteur(1, "Jean", "Martin"), prescripteur(2, "Paul", "Petit")};
  dossier.personnes = {personne(1, "Élise", "Martin"), personne(2, "Anne", "Zola"), personne(3, "Karim", "Benali"),
                       personne(4, "Lou", "Vidal"), personne(5, "Anne", "Zola")};
  dossier.prescriptions = {
      {1, 1, 1, d(2026, 1, 5), d(2026, 7, 5)},
      {2, 2, 1, d(2026, 1, 5), d(2026, 7, 5)},
      {3, 3, 1, d(2025, 6, 1), d(2025, 12, 1)},
      {4, 3, 2, d(2026, 1, 1), d(2026, 3, 5)},   // renewed by another prescriber
      {5, 3, 1, d(2026, 1, 1), d(2026, 9, 1)},   // same date, larger id: the latest
      {6, 4, 2, d(2026, 2, 1), d(2026, 8, 1)},   // never prescribed by 1
      {7, 5, 1, d(2026, 1, 5), d(2026, 7, 5)},
  };
  // Only persons with at least one prescription by prescriber 1 appear, once each: person 3 has
  // two by 1 and one by 2 but makes a single row, and person 4 has none by 1.
  const std::vector<PatientPrescripteur> patients = patients_prescripteur(dossier, 1);
  std::vector<uint32_t> ids;
  for (const PatientPrescripteur& p : patients) ids.push_back(p.personne->id);
  // Latest first prescription first; same date: Anne Zola (twice, dossier order) before Élise.
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 5, 1, 3}));
  EXPECT_EQ(patients[3].premiere, d(2025, 6, 1));
  // Prescriptions 4 and 5 of person 3 both date from 1 January 2026, so the larger id decides.
  EXPECT_EQ(patients[3].derniere->id, 5u);

  const Prescription termine{9, 3, 2, d(2026, 1, 1), d(2026, 3, 5)};
  dossier.prescripteurs[1].profession = Profession::Kinesitherapeute;
  // The end was on 5 March: seen from 6 March it is "terminée", while on the day itself the text
  // still says "fin le".
  EXPECT_EQ(texte_prescription_en_cours(termine, &dossier.prescripteurs[1], d(2026, 3, 6)),
            "du 01/01/2026 (Paul Petit), terminée le 05/03/2026");
  // Without a prescriber the parentheses disappear altogether.
  EXPECT_EQ(texte_prescription_en_cours(termine, nullptr, d(2026, 3, 5)), "du 01/01/2026, fin le 05/03/2026");
  dossier.prescripteurs[1].profession = Profession::MedecinSpecialiste;
  // "Dr" depends on the profession: the specialist doctor gets it, the physiotherapist above does
  // not.
  EXPECT_EQ(texte_prescription_en_cours(termine, &dossier.prescripteurs[1], d(2026, 3, 5)),
            "du 01/01/2026 (Dr Paul Petit), fin le 05/03/2026");
  // An unknown prescriber gives an empty list.
  EXPECT_TRUE(patients_prescripteur(dossier, 42).empty());
}

}  // namespace test_prescripteurs
