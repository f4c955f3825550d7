/*
 * Checks how the data-quality pass treats persons: the messages it reports and the values it
 * clears. The first test feeds lists of persons to controler and compares the anomalies, in order,
 * for repeated identifiers, probable duplicates, implausible ages, exits and follow-up answers.
 * The second looks at the resulting rows, where a bad birth or exit date is emptied but the person
 * stays, and only a repeated identifier excludes the row. Small helpers return altered copies of a
 * person, so they can be nested inside the tables.
 */
#include <gtest/gtest.h>

#include <limits>

#include "noyau/affichage/format.hpp"
#include "noyau/rapport/controles.hpp"
#include "tests/noyau/rapport/dossier_essai.hpp"

namespace test_controles_personnes {

using namespace dossier_essai;

constexpr auto P = NatureLigne::Personne;
constexpr auto E = Gravite::Erreur;
constexpr auto A = Gravite::Alerte;

// Takes the person by value and returns the changed copy, so one base record can serve many cases
// and a field can be set in the middle of an initializer list.
Personne avec(Personne p, auto&& modifier) {
  modifier(p);
  return p;
}

// A full date of birth allows an age in completed years, and can also serve to match duplicates
// when a first name is missing.
Personne ne_le(Personne p, Date naissance) {
  p.naissance = Naissance::complete(naissance);
  return p;
}

// With the year alone, the age is the plain difference of years, and the birth never equals a full
// date, even one of the same year.
Personne ne_en(Personne p, int32_t annee) {
  p.naissance = Naissance::annee_seule(annee);
  return p;
}

Personne nommee(Personne p, std::string nom, std::string prenom) {
  p.nom = std::move(nom);
  p.prenom = std::move(prenom);
  return p;
}

TEST(ControlesPersonnes, ChaqueControleSonMessage) {
  const Date accueil = d(2024, 3, 15);
  // Chosen next to two due dates of the table: one day before 28 February 2026, and exactly six
  // months after 27 August 2025.
  const Date aujourdhui = d(2026, 2, 27);
  const Personne base = personne(1, accueil);
  struct Cas {
    const char* nom;
    std::vector<Personne> personnes;
    std::vector<Attendu> attendus;
  };
  // Ages under 3 are reported. From the intake year 2024, a birth year of 2022 gives 2 and is an
  // error, while 2021 gives 3 and passes. The largest 32-bit year gives 2024 - 2147483647 =
  // -2147481623. The smallest gives 2024 + 2147483648 = 2147485672, which needs 64 bits: wrapped
  // to 32 it would turn negative and be reported, whereas a very high age is not.
  const Cas cas[] = {
      {"codes égaux à la casse et aux blancs près : chaque répétition citée telle que saisie",
       {personne(1, accueil, "B-0001"), personne(2, accueil, " b-0001 "), personne(3, accueil, "B-0001")},
       {{P, 1, E, "Identifiant «  b-0001  » déjà utilisé par une autre personne : cette personne est ignorée.",
         "Identifiant", " b-0001 "},
        {P, 2, E, "Identifiant « B-0001 » déjà utilisé par une autre personne : cette personne est ignorée.",
         "Identifiant", "B-0001"}}},
      {"codes vides ou blancs jamais comparés",
       {personne(1, accueil, "  "), personne(2, accueil, "  "), avec(personne(3, accueil), [](Personne& p) { p.code = ""; }),
        avec(personne(4, accueil), [](Personne& p) { p.code = ""; })},
       {}},
      {"même nom et prénom à l'accent, la casse et la ponctuation près, même naissance",
       {ne_le(nommee(personne(1, accueil), "Le Goff", "Jean-Noël"), d(1960, 3, 15)),
        ne_le(nommee(personne(2, accueil), "LE-GOFF ", "jean noel"), d(1960, 3, 15))},
       {{P, 1, A, "Doublon probable avec B-1 (Jean-Noël Le Goff) : mêmes nom, prénom et naissance."}}},
      {"une date de naissance et la seule année ne sont pas la même naissance",
       {ne_le(nommee(personne(1, accueil), "Martin", "Léa"), d(1960, 3, 15)),
        ne_en(nommee(personne(2, accueil), "Martin", "Léa"), 1960)},
       {}},
      {"sans prénom : même date de naissance, sexe et date d'accueil",
       {avec(ne_le(nommee(personne(1, accueil), "Martin", ""), d(1960, 3, 15)), [](Personne& p) { p.sexe = Sexe::Femme; }),
        avec(ne_le(nommee(personne(2, accueil), "", "Léa"), d(1960, 3, 15)), [](Personne& p) { p.sexe = Sexe::Femme; })},
       {{P, 1, A, "Doublon probable avec B-1 ( Martin) : mêmes date de naissance, sexe et date d'accueil."}}},
      {"sans prénom et avec l'année seule : aucune clé",
       {avec(ne_en(nommee(personne(1, accueil), "Martin", ""), 1960), [](Personne& p) { p.sexe = Sexe::Femme; }),
        avec(ne_en(nommee(personne(2, accueil), "Martin", ""), 1960), [](Personne& p) { p.sexe = Sexe::Femme; })},
       {}},
      {"la personne écartée ne reçoit rien d'autre et n'est citée par personne",
       {ne_le(nommee(personne(1, accueil, "B-1"), "Martin", "Léa"), d(2030, 1, 1)),
        ne_le(nommee(personne(2, accueil, "b-1"), "Martin", "Léa"), d(2030, 1, 1)),
        ne_le(nommee(personne(3, accueil, "B-3"), "Martin", "Léa"), d(2030, 1, 1))},
       {{P, 0, E, "Date de naissance postérieure à la date d'accueil : âge non calculé.", "Date de naissance"},
        {P, 1, E, "Identifiant « b-1 » déjà utilisé par une autre personne : cette personne est ignorée.", "Identifiant",
         "b-1"},
        {P, 2, A, "Doublon probable avec B-1 (Léa Martin) : mêmes nom, prénom et naissance."},
        {P, 2, E, "Date de naissance postérieure à la date d'accueil : âge non calculé.", "Date de naissance"}}},
      {"née le jour de l'accueil : l'âge, pas la date postérieure",
       {ne_le(base, accueil)},
       {{P, 0, E, "Âge à l'accueil de 0 an(s) : faute de frappe probable.", "Date de naissance"}}},
      {"année de l'accueil moins 2", {ne_en(base, 2022)},
       {{P, 0, E, "Âge à l'accueil de 2 an(s) : faute de frappe probable.", "Date de naissance"}}},
      {"année de l'accueil moins 3", {ne_en(base, 2021)}, {}},
      {"née un 29 février, accueillie le 28 février trois ans plus tard : 2 ans révolus",
       {ne_le(personne(1, d(2023, 2, 28)), d(2020, 2, 29))},
       {{P, 0, E, "Âge à l'accueil de 2 an(s) : faute de frappe probable.", "Date de naissance"}}},
      {"une année à la limite haute donne un âge très négatif",
       {ne_en(base, std::numeric_limits<int32_t>::max())},
       {{P, 0, E, "Âge à l'accueil de -2147481623 an(s) : faute de frappe probable.", "Date de naissance"}}},
      {"une année à la limite basse donne un âge qui ne tient pas sur 32 bits, et aucune erreur",
       {ne_en(base, std::numeric_limits<int32_t>::min())},
       {}},
      {"sortie avant l'accueil : ni motif ni relances ensuite",
       {avec(base,
             [](Personne& p) {
               // One day before the intake. The motive and the 6-month answer are set as well, to
               // show that the rejected exit date draws a single error, not the messages for a
               // motive or an answer without an exit.
               p.date_sortie = d(2024, 3, 14);
               p.motif_sortie = MotifSortie::Abandon;
               p.relance_6 = Reponse::Oui;
             })},
       {{P, 0, E, "Date de sortie (14/03/2024) antérieure à la date d'accueil (15/03/2024) : sortie non comptée.",
         "Date de sortie"}}},
      {"sortie le jour de l'accueil", {avec(base, [&](Personne& p) { p.date_sortie = accueil; })}, {}},
      {"motif sans date de sortie",
       {avec(base, [](Personne& p) { p.motif_sortie = MotifSortie::Abandon; })},
       {{P, 0, A, "Motif de sortie renseigné sans date de sortie.", "Motif de sortie", "Abandon"}}},
      {"réponses sans sortie, dans l'ordre 3, 6, 12 mois",
       {avec(base,
             [](Personne& p) {
               // Set in the reverse of the reporting order: the 3-month message must still come
               // first. The unreachable answer counts as an answer here, since it is reported like
               // the others.
               p.relance_12 = Reponse::Oui;
               p.relance_3 = Reponse::NonJoignable;
             })},
       {{P, 0, A, "Pratique à 3 mois renseignée sans date de sortie.", "Pratique à 3 mois", "Non joignable"},
        {P, 0, A, "Pratique à 12 mois renseignée sans date de sortie.", "Pratique à 12 mois", "Oui"}}},
      {"échéance à 3 mois d'une sortie au 30 novembre : le dernier jour de février, pas encore atteint",
       {avec(base,
             [](Personne& p) {
               // February has no 30th, so three months later falls on its last day, 28 February
               // 2026, one day after the current date: the answer came too early.
               p.date_sortie = d(2025, 11, 30);
               p.relance_3 = Reponse::Non;
             })},
       {{P, 0, A, "Pratique à 3 mois renseignée alors que l'échéance (28/02/2026) n'est pas atteinte.",
         "Pratique à 3 mois", "Non"}}},
      {"échéance atteinte le jour même",
       {avec(base,
             [](Personne& p) {
               // Six months later is 27 February 2026, the current date itself. A due date counts
               // as reached on its own day, so nothing is reported.
               p.date_sortie = d(2025, 8, 27);
               p.relance_6 = Reponse::Non;
             })},
       {}},
      {"une échéance hors du calendrier est la sortie elle-même",
       {avec(base,
             [](Personne& p) {
               // Twelve months after the last representable date cannot be represented, so the due
               // date falls back to the exit date, which the message then quotes.
               p.date_sortie = Date::max();
               p.relance_12 = Reponse::Oui;
             })},
       {{P, 0, A,
         "Pratique à 12 mois renseignée alors que l'échéance (" + format_date(Date::max()) + ") n'est pas atteinte.",
         "Pratique à 12 mois", "Oui"}}},
  };
  for (const Cas& c : cas) {
    // A new dossier for each case, holding persons only, so the anomalies can come from no other
    // kind of record.
    Dossier dossier;
    dossier.personnes = c.personnes;
    EXPECT_EQ(attendus(controler(dossier, aujourdhui).anomalies), c.attendus) << c.nom;
  }
}

TEST(ControlesPersonnes, EffetsSurLesLignes) {
  Dossier dossier;
  // Row 0 carries two faults at once, a birth in 2030 and an exit before its intake. Row 2 repeats
  // the identifier B-1 of row 0, apart from case and a trailing blank. Row 3 is the control, whose
  // birth year must survive.
  dossier.personnes = {
      avec(ne_le(personne(1, d(2024, 3, 15)), d(2030, 1, 1)), [](Personne& p) { p.date_sortie = d(2024, 1, 1); }),
      ne_en(personne(2, d(2024, 3, 15)), 2023),
      personne(3, d(2024, 3, 15), "b-1 "),
      ne_en(personne(4, d(2024, 3, 15)), 1950),
  };
  const DonneesControlees c = controler(dossier, d(2026, 1, 1));
  // Excluded persons keep their place in the list, so a row's index still matches the dossier; the
  // accesses below rely on the size.
  ASSERT_EQ(c.personnes.size(), 4u);
  EXPECT_FALSE(c.personnes[0].naissance);  // born after the intake
  EXPECT_FALSE(c.personnes[0].date_sortie);  // left before the intake
  // Losing both dates does not exclude a person: the row still counts wherever those values are
  // not needed.
  EXPECT_FALSE(c.personnes[0].exclue);
  EXPECT_FALSE(c.personnes[1].naissance);  // one year old
  // Excluded for the repeated identifier, while row 0, which used it first, stays in.
  EXPECT_TRUE(c.personnes[2].exclue);
  EXPECT_EQ(c.personnes[2].code, "b-1 ");  // as stored
  EXPECT_EQ(c.personnes[3].naissance, Naissance::annee_seule(1950));
}

}  // namespace test_controles_personnes
