/*
 * Exercises the rules behind a person's card: ticking health conditions, ticking an exit,
 * follow-ups after the exit, the expected first assessment and referrals. The current day is
 * passed in as an argument wherever a rule depends on it, so results do not change with the day
 * the tests run. Several tests keep modifying one person or one list from check to check, so their
 * statements cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <limits>

#include "noyau/suivi/fiche.hpp"

namespace test_fiche {

// Dereferenced unchecked: the three values must form a real calendar date.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

using P = Pathologie;

// Aucune excludes the other values. In the second case ticking it turns {Diabete, Cancer} into
// {Aucune}, then ticking Cancer removes it and leaves {Cancer}. Ticking it twice still leaves a
// single entry.
TEST(Fiche, CasesDesPathologies) {
  struct Clic {
    P valeur;
    bool cochee;
  };
  struct Cas {
    std::vector<P> avant;
    std::vector<Clic> clics;
    std::vector<P> apres;
  };
  const Cas cas[] = {
      {{P::Diabete, P::Cancer}, {{P::Aucune, true}}, {P::Aucune}},
      {{P::Diabete, P::Cancer}, {{P::Aucune, true}, {P::Cancer, true}}, {P::Cancer}},
      {{}, {{P::Cancer, true}, {P::Diabete, true}}, {P::Diabete, P::Cancer}},  // declaration order
      {{P::Diabete, P::Cancer}, {{P::Diabete, false}}, {P::Cancer}},
      {{P::Aucune}, {{P::Aucune, false}}, {}},
      {{P::AutreChronique}, {{P::Aucune, true}, {P::Aucune, true}}, {P::Aucune}},
      // A stored list out of order or repeated comes back clean after any click.
      {{P::Cancer, P::Surpoids, P::Cancer}, {{P::Diabete, true}}, {P::Surpoids, P::Diabete, P::Cancer}},
      {{P::Cancer, P::Cancer, P::Surpoids}, {{P::Cancer, false}}, {P::Surpoids}},
  };
  for (const Cas& c : cas) {
    std::vector<P> l = c.avant;
    // Clicks act in turn on the same list, each starting from what the previous one left.
    for (const Clic& clic : c.clics) basculer_pathologie(l, clic.valeur, clic.cochee);
    EXPECT_EQ(l, c.apres);
  }
}

TEST(Fiche, CaseDeSortie) {
  Personne p;
  p.code = "B-0001";
  p.date_accueil = d(2026, 3, 15);
  // Set beforehand so that unticking the exit can be shown to leave it alone.
  p.relance_6 = Reponse::Oui;

  // Ticked before the intake: the intake date.
  cocher_sortie(p, true, d(2026, 3, 10));
  EXPECT_EQ(p.date_sortie, d(2026, 3, 15));
  p.motif_sortie = MotifSortie::Abandon;
  // Unticking clears the date and the reason, not the follow-up answers.
  cocher_sortie(p, false, d(2026, 3, 10));
  EXPECT_FALSE(p.date_sortie);
  EXPECT_FALSE(p.motif_sortie);
  EXPECT_EQ(p.relance_6, Reponse::Oui);
  // Ticked again later: today.
  cocher_sortie(p, true, d(2026, 4, 2));
  // The later of intake and given day wins: 2 April is after 15 March, so it is kept as is.
  EXPECT_EQ(p.date_sortie, d(2026, 4, 2));

  // Erasing only the date (the date field clears it) keeps the reason; ticking again brings
  // the later of the two dates with the former reason still set.
  p.motif_sortie = MotifSortie::Demenagement;
  // Resets the field directly, without cocher_sortie, which would also have cleared the reason.
  p.date_sortie.reset();
  cocher_sortie(p, true, d(2026, 3, 1));
  EXPECT_EQ(p.date_sortie, d(2026, 3, 15));
  EXPECT_EQ(p.motif_sortie, MotifSortie::Demenagement);

  // An exit on the intake day itself, 15 March, is accepted; the 14th, one day earlier, is
  // refused.
  EXPECT_FALSE(message_sortie(p));
  p.date_sortie = d(2026, 3, 14);
  EXPECT_EQ(message_sortie(p), MESSAGE_SORTIE_AVANT_ACCUEIL);
  // Spaces and a no-break space alone count as an empty identifier. Both faults are now present,
  // which is what tells the two functions' priorities apart.
  p.code = " \u00A0 ";
  EXPECT_EQ(message_sortie(p), MESSAGE_SORTIE_AVANT_ACCUEIL);  // one message at most, this one first
  // A new person refused: the first fault in the card's order, the identifier before the exit.
  EXPECT_EQ(refus_nouvelle_personne(p), MESSAGE_IDENTIFIANT_VIDE);
  p.date_sortie.reset();
  EXPECT_EQ(message_sortie(p), MESSAGE_IDENTIFIANT_VIDE);
  EXPECT_EQ(refus_nouvelle_personne(p), MESSAGE_IDENTIFIANT_VIDE);
  p.code = "B-0001";
  p.date_sortie = d(2026, 3, 14);
  EXPECT_EQ(refus_nouvelle_personne(p), MESSAGE_SORTIE_AVANT_ACCUEIL);
  p.date_sortie = d(2026, 3, 15);
  EXPECT_FALSE(refus_nouvelle_personne(p));
  EXPECT_EQ(MESSAGE_SORTIE_AVANT_ACCUEIL, "La date de sortie est antérieure à la date d'accueil.");
}

// Three months after 31 January would be 31 April, which does not exist, so the due date falls
// back to 30 April. The follow-up can be done from that day through 30 July, and turns unanswered
// on 31 July.
TEST(Fiche, RelancesASesLimites) {
  Personne p;
  p.date_accueil = d(2025, 9, 1);
  p.date_sortie = d(2026, 1, 31);
  const Relances trois{true, false, false};
  struct Cas {
    Date aujourdhui;
    const char* badge;
  };
  const Cas cas[] = {
      {d(2026, 4, 29), "À venir"},
      {d(2026, 4, 30), "À faire"},  // due on 30 April, the month's last day
      {d(2026, 7, 30), "À faire"},
      {d(2026, 7, 31), "Sans réponse"},  // six months after the exit
  };
  for (const Cas& c : cas) {
    const EcheancesRelances e = etats_relances(trois, p, *p.date_sortie, c.aujourdhui);
    // Guards the e[0] reads below; the switches for 6 and 12 months are off, so one entry is
    // expected.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].mois, 3);
    EXPECT_EQ(e[0].echeance, d(2026, 4, 30));
    EXPECT_EQ(texte_etat_relance(e[0].etat), c.badge) << date_iso(c.aujourdhui);
  }
  // Switched off but answered: still listed, as done.
  reponse_de_relance(p, 3) = Reponse::NonJoignable;
  // The answer above was written through the reference the function returns. On 1 February the due
  // date is still ahead, so "Faite" shows that an answer outweighs the date.
  const Relances aucune{false, false, false};
  const EcheancesRelances e = etats_relances(aucune, p, *p.date_sortie, d(2026, 2, 1));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(texte_etat_relance(e[0].etat), "Faite");
  // Addresses are compared, not values, to prove that the caller gets the person's own field and
  // can write to it.
  EXPECT_EQ(&reponse_de_relance(p, 6), &p.relance_6);
  EXPECT_EQ(&reponse_de_relance(p, 12), &p.relance_12);

  Reglages r;
  r.relances = {false, true, true};
  EXPECT_EQ(texte_horizons_relances(r),
            "Activité physique poursuivie ? Le parcours prévoit des relances à 6, 12 mois après la sortie "
            "(Standard). Les réglages du parcours sont dans Paramètres.");
  r.relances = {true, true, true};
  r.modele = ModeleParcours::ZorAvad;
  EXPECT_EQ(texte_horizons_relances(r),
            "Activité physique poursuivie ? Le parcours prévoit des relances à 3, 6, 12 mois après la sortie "
            "(Parcours APA ARS Auvergne-Rhône-Alpes). Les réglages du parcours sont dans Paramètres.");
  r.relances = {false, false, false};
  // With no horizon left, joining an empty list would leave two spaces between "à" and "mois";
  // this checks that the gap does not appear.
  EXPECT_EQ(texte_horizons_relances(r).find("à  mois"), std::string::npos);
}

// The due date is the intake plus the delay: 1 March plus 14 days gives 15 March, and a delay of 0
// gives the intake day. An exit dated today or earlier removes the line, a future one does not.
TEST(Fiche, BilanInitialAttendu) {
  const Date auj = d(2026, 3, 6);
  Personne p;
  p.date_accueil = d(2026, 3, 1);
  struct Cas {
    std::optional<Date> sortie;
    uint32_t delai;
    std::optional<std::string> ligne;
  };
  const Cas cas[] = {
      {std::nullopt, 14, "Bilan initial attendu pour le 15/03/2026."},
      {d(2026, 3, 7), 14, "Bilan initial attendu pour le 15/03/2026."},  // exit tomorrow
      {auj, 14, std::nullopt},                                            // exit today
      {std::nullopt, 0, "Bilan initial attendu pour le 01/03/2026."},
      // A delay past the calendar gives no date instead of a wrapped one.
      {std::nullopt, std::numeric_limits<uint32_t>::max(), std::nullopt},
  };
  for (const Cas& c : cas) {
    p.date_sortie = c.sortie;
    EXPECT_EQ(ligne_bilan_initial_attendu(p, c.delai, auj), c.ligne) << c.delai;
  }
  p.date_sortie.reset();
  p.date_accueil = Date::max();
  // One day past the last representable date gives no line. The exit was cleared first so that it
  // cannot be the cause.
  EXPECT_FALSE(ligne_bilan_initial_attendu(p, 1, auj));
}

Orientation orientation(uint32_t id, uint32_t personne, Date date, std::string partenaire = "") {
  Orientation o;
  o.id = id;
  o.personne = personne;
  o.date = date;
  o.partenaire = std::move(partenaire);
  return o;
}

TEST(Fiche, Orientations) {
  const Date auj = d(2026, 3, 6);
  const Orientation vierge = orientation_vierge(4, auj);
  // 0 marks a referral not yet numbered; ajouter_orientation assigns the real number.
  EXPECT_EQ(vierge.id, 0u);
  EXPECT_EQ(vierge.personne, 4u);
  EXPECT_EQ(vierge.date, auj);
  EXPECT_EQ(vierge.type_orientation, TypeOrientation::Club);
  EXPECT_TRUE(vierge.partenaire.empty());
  EXPECT_FALSE(vierge.retour);

  // Numbers run over every person's orientations; the partner is trimmed.
  std::vector<Orientation> l = {orientation(1, 9, auj), orientation(7, 4, auj), orientation(2, 8, auj)};
  Orientation f = vierge;
  f.partenaire = " \u00A0Club de l'étang\u2003\t";
  f.retour = true;
  const auto r = ajouter_orientation(l, f);
  ASSERT_TRUE(r.ok());
  // The highest number, 7, sits in the middle of the list, so neither the last entry plus one (3)
  // nor the size plus one (4) would pass.
  EXPECT_EQ(*r, 8u);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l.back().partenaire, "Club de l'étang");
  EXPECT_EQ(l.back().retour, true);
  EXPECT_EQ(l.back().personne, 4u);

  std::vector<Orientation> vide;
  EXPECT_EQ(*ajouter_orientation(vide, vierge), 1u);

  // Adding one to the maximum would wrap to 0, the blank referral's number, so the addition is
  // refused and the list stays as it was.
  std::vector<Orientation> plein = {orientation(std::numeric_limits<uint32_t>::max(), 1, auj)};
  const auto refus = ajouter_orientation(plein, vierge);
  ASSERT_FALSE(refus.ok());
  EXPECT_EQ(refus.erreur(), MESSAGE_NUMEROS_ORIENTATION_EPUISES);
  EXPECT_EQ(plein.size(), 1u);

  // Oldest first; equal dates by number, whatever the list order.
  std::vector<Orientation> p4 = {orientation(5, 4, d(2026, 2, 1)), orientation(3, 4, d(2026, 2, 1)),
                                 orientation(9, 4, d(2026, 1, 10)), orientation(4, 1, d(2025, 1, 1))};
  std::vector<uint32_t> ids;
  for (const Orientation& o : orientations_de_personne(p4, 4)) ids.push_back(o.id);
  // 10 January comes first, then 3 before 5 on the shared date although 5 is stored earlier.
  // Number 4 belongs to person 1 and is left out.
  EXPECT_EQ(ids, (std::vector<uint32_t>{9, 3, 5}));

  EXPECT_EQ(texte_orientation(orientation(1, 1, auj)), "Club ou association partenaire");
  EXPECT_EQ(texte_orientation(orientation(1, 1, auj, "Aviron")), "Club ou association partenaire : Aviron");

  // The result tells whether something changed: writing the same answer again gives false,
  // clearing it gives true, and an unknown number gives false.
  EXPECT_TRUE(ecrire_retour_orientation(p4, 3, true));
  EXPECT_EQ(p4[1].retour, true);
  EXPECT_FALSE(ecrire_retour_orientation(p4, 3, true));
  EXPECT_TRUE(ecrire_retour_orientation(p4, 3, std::nullopt));
  EXPECT_FALSE(p4[1].retour);
  EXPECT_FALSE(ecrire_retour_orientation(p4, 42, false));
  retirer_orientation(p4, 3);
  ASSERT_EQ(p4.size(), 3u);
  // Removal keeps the stored order of the remaining entries, which is not date order.
  EXPECT_EQ(p4[0].id, 5u);
  EXPECT_EQ(p4[1].id, 9u);

  // Only a date strictly after today counts as future.
  EXPECT_TRUE(orientation_dans_le_futur(orientation(1, 1, *auj.plus_jours(1)), auj));
  EXPECT_FALSE(orientation_dans_le_futur(orientation(1, 1, auj), auj));
}

}  // namespace test_fiche
