/*
 * Checks the rules for enrolling persons in programmes and the lists and texts drawn from those
 * enrolments. Small builders make dates, enrolments, programmes and persons; each test puts them
 * in a plain list or a Dossier, calls the functions under test and compares the results with
 * hand-worked values. Functions that change data are given a mutable list, so the tests look at
 * both the returned result and the list afterwards. Dates such as today are passed in as
 * arguments, which keeps the results independent of the clock.
 */
#include <gtest/gtest.h>

#include <limits>

#include "noyau/suivi/inscriptions.hpp"

namespace test_inscriptions {

// The result is dereferenced without a check, so pass only dates that exist in the calendar.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// Leaving out the last argument gives an enrolment without an end, which the tests below treat as
// open.
Inscription inscription(uint32_t id, uint32_t personne, uint32_t programme, Date debut,
                        std::optional<Date> fin = std::nullopt) {
  Inscription i;
  i.id = id;
  i.personne = personne;
  i.programme = programme;
  i.debut = debut;
  i.fin = fin;
  return i;
}

Programme programme(uint32_t id, std::string nom, bool actif = true) {
  Programme p;
  p.id = id;
  p.nom = std::move(nom);
  p.actif = actif;
  return p;
}

TEST(Inscriptions, RegleDesDoublons) {
  // Person 1: an open enrolment in programme 10 starting next month; one in programme 20
  // that ended on 30 June. Person 2 has nothing.
  const std::vector<Inscription> liste = {
      inscription(1, 1, 10, d(2026, 8, 1)),
      inscription(2, 1, 20, d(2026, 1, 5), d(2026, 6, 30)),
  };
  struct Cas {
    uint32_t personne;
    uint32_t programme;
    Date debut;
    bool refuse;
  };
  // Columns are person, programme, requested start and whether a refusal is expected. Only an
  // enrolment of the same person in the same programme counts, and it blocks the new one when it
  // has no end or when its end is not before the requested start. With an end on 30 June, a start
  // on 30 June is refused and one on 1 July is accepted.
  const Cas cas[] = {
      {1, 10, d(2026, 7, 1), true},   // the open enrolment's start does not matter
      {1, 10, d(2030, 1, 1), true},
      {1, 20, d(2026, 6, 30), true},  // the end day itself is still covered
      {1, 20, d(2026, 7, 1), false},
      {1, 20, d(2025, 1, 1), true},   // before the old one: its end is not before the start
      {1, 30, d(2026, 7, 1), false},
      {2, 10, d(2026, 7, 1), false},
  };
  for (const Cas& c : cas) {
    // An accepted enrolment is appended to the list passed in, so each case works on its own copy;
    // otherwise one acceptance would change the outcome of later cases.
    std::vector<Inscription> l = liste;
    const auto r = inscrire(l, c.personne, c.programme, c.debut);
    EXPECT_EQ(!r.ok(), c.refuse) << c.personne << " " << c.programme << " " << date_iso(c.debut);
    if (r) {
      ASSERT_EQ(l.size(), 3u);
      // The largest number in the list is 2, so the new one is 3.
      EXPECT_EQ(l.back().id, 3u);
      EXPECT_EQ(l.back().debut, c.debut);
      EXPECT_FALSE(l.back().fin);
      EXPECT_FALSE(l.back().historique);
    } else {
      EXPECT_EQ(r.erreur(), RefusInscription::DejaInscrit);
      EXPECT_EQ(l.size(), 2u);
    }
  }

  // The same refusal has two wordings: the person's card names the programme, while the
  // programme's page names the person.
  EXPECT_EQ(message_refus_inscription_fiche(RefusInscription::DejaInscrit, "Marche nordique"),
            "Déjà inscrit(e) à « Marche nordique » à cette date.");
  EXPECT_EQ(message_inscription_fiche("Marche nordique", d(2026, 3, 9)),
            "Inscription à « Marche nordique » à partir du 09/03/2026.");
  EXPECT_EQ(message_refus_inscription_programme(RefusInscription::DejaInscrit, "Jeanne Martin"),
            "Jeanne Martin est déjà inscrit(e) à ce programme à cette date.");
  EXPECT_EQ(message_inscription_programme("Jeanne Martin", "Aquagym"), "Jeanne Martin est inscrit(e) à « Aquagym ».");
}

TEST(Inscriptions, NumerosDesNouvellesInscriptions) {
  std::vector<Inscription> vide;
  // With no enrolment to follow, numbering starts at 1.
  EXPECT_EQ(*inscrire(vide, 1, 1, d(2026, 1, 1)), 1u);

  std::vector<Inscription> trous = {inscription(7, 1, 1, d(2026, 1, 1)), inscription(2, 2, 1, d(2026, 1, 1))};
  // The new number is the largest plus one, 7 + 1 = 8. Gaps are not filled, and neither the list's
  // size nor its last element (number 2) decides.
  EXPECT_EQ(*inscrire(trous, 3, 1, d(2026, 1, 1)), 8u);

  // At the top of the range the next number would wrap to 0: refused, nothing added.
  const uint32_t max = std::numeric_limits<uint32_t>::max();
  std::vector<Inscription> plein = {inscription(max, 1, 1, d(2026, 1, 1))};
  const auto r = inscrire(plein, 2, 1, d(2026, 1, 1));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), RefusInscription::NumerosEpuises);
  EXPECT_EQ(plein.size(), 1u);
  EXPECT_EQ(message_refus_inscription_fiche(r.erreur(), "Aquagym"), MESSAGE_NUMEROS_INSCRIPTION_EPUISES);
}

TEST(Inscriptions, TerminerEtSupprimer) {
  const Date auj = d(2026, 3, 6);
  std::vector<Inscription> l = {
      inscription(1, 1, 10, d(2026, 3, 13)),  // starts next week
      inscription(2, 1, 20, d(2026, 1, 5)),
      inscription(2, 9, 20, d(2026, 2, 1)),   // a second record with the same number
      inscription(3, 1, 30, d(2026, 1, 5)),
  };
  // The action holds the kind and the enrolment's number, and true means that an enrolment was
  // found. Ending number 1 on 6 March, before its start on 13 March, sets the end to 13 March.
  EXPECT_TRUE(appliquer_action_inscription(l, {ActionInscription::Terminer, 1}, auj));
  EXPECT_EQ(l[0].fin, d(2026, 3, 13));  // never before its start: a one-day enrolment
  EXPECT_TRUE(appliquer_action_inscription(l, {ActionInscription::Terminer, 2}, auj));
  EXPECT_EQ(l[1].fin, auj);
  EXPECT_FALSE(l[2].fin);  // only the first with that number

  // Unlike ending, deleting takes out both records numbered 2, person 9's included, so four
  // entries become two.
  EXPECT_TRUE(appliquer_action_inscription(l, {ActionInscription::Supprimer, 2}, auj));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].id, 1u);
  EXPECT_EQ(l[1].id, 3u);

  const std::vector<Inscription> avant = l;
  // An unknown number gives false for both actions and leaves the list at its size.
  EXPECT_FALSE(appliquer_action_inscription(l, {ActionInscription::Terminer, 42}, auj));
  EXPECT_FALSE(appliquer_action_inscription(l, {ActionInscription::Supprimer, 42}, auj));
  EXPECT_EQ(l.size(), avant.size());
}

TEST(Inscriptions, ListeEtProgrammesOffertsSurLaFiche) {
  const Date auj = d(2026, 3, 6);
  Dossier dossier;
  dossier.programmes = {programme(10, "Aquagym"), programme(20, "Marche"), programme(30, "Yoga"),
                        programme(40, "Ancien", false), programme(50, "Gym douce")};
  dossier.inscriptions = {
      inscription(1, 1, 10, d(2026, 1, 5), d(2026, 3, 5)),  // ended yesterday: offered again
      inscription(2, 1, 20, d(2026, 2, 1), auj),            // ended today: not before tomorrow
      inscription(3, 1, 30, d(2026, 4, 1)),                 // starts later, still open
      inscription(4, 2, 50, d(2026, 1, 1)),                 // another person
      inscription(5, 1, 40, d(2025, 1, 1)),                 // archived programme
      inscription(6, 1, 10, d(2025, 9, 1), d(2025, 12, 1)),
      inscription(7, 1, 30, d(2026, 1, 5), d(2026, 2, 1)),  // same start as 1: after it
  };
  // Expected by hand for person 1 on 6 March: 10 is free because both of its enrolments ended
  // earlier; 20 still covers today; 30 has an open enrolment; 40 is not active; 50 is taken only
  // by person 2.
  const std::vector<OptionChoix> attendues = {{10, "Aquagym"}, {50, "Gym douce"}};
  EXPECT_EQ(programmes_offerts(dossier, 1, auj), attendues);
  // On 7 March the enrolment in 20 that ended on 6 March no longer covers the day, so 20 joins 10
  // and 50.
  EXPECT_EQ(programmes_offerts(dossier, 1, *auj.plus_jours(1)).size(), 3u);

  // Without an end first, then the latest start first; ties keep the dossier's order.
  const std::vector<Inscription> liste = inscriptions_de_personne(dossier.inscriptions, 1);
  std::vector<uint32_t> ids;
  for (const Inscription& i : liste) ids.push_back(i.id);
  // 3 and 5 have no end and start in April 2026 and January 2025; then come 2 (1 February), 1 and
  // 7 (both 5 January) and 6 (September 2025). Number 4 belongs to person 2.
  EXPECT_EQ(ids, (std::vector<uint32_t>{3, 5, 2, 1, 7, 6}));

  std::optional<uint32_t> choix = 50;
  // A choice still on offer is kept (50), one no longer offered falls back to the first option (20
  // becomes 10), and an empty list clears it.
  corriger_choix(choix, attendues);
  EXPECT_EQ(choix, 50u);
  choix = 20;
  corriger_choix(choix, attendues);
  EXPECT_EQ(choix, 10u);
  corriger_choix(choix, {});
  EXPECT_FALSE(choix);

  EXPECT_TRUE(programme_actif_existe(dossier));
  for (Programme& p : dossier.programmes) p.actif = false;
  EXPECT_FALSE(programme_actif_existe(dossier));
  EXPECT_TRUE(programmes_offerts(dossier, 1, auj).empty());
}

TEST(Inscriptions, TextesDUneLigne) {
  EXPECT_EQ(texte_periode(inscription(1, 1, 1, d(2026, 1, 5))), "depuis le 05/01/2026");
  EXPECT_EQ(texte_periode(inscription(1, 1, 1, d(2026, 1, 5), d(2026, 6, 30))), "du 05/01/2026 au 30/06/2026");
  struct Cas {
    uint32_t suivies;
    uint32_t prevues;
    const char* attendu;
  };
  // The share is rounded to a whole percentage, with a no-break space before the sign. It is left
  // out when nothing was planned, since there is nothing to divide by. The last row uses the
  // largest 32-bit value, where multiplying by 100 in 32 bits would overflow.
  const Cas cas[] = {
      {3, 4, "3 sur 4 (75\u00A0%)"},
      {0, 0, "0 sur 0"},
      {1, 8, "1 sur 8 (13\u00A0%)"},   // 12.5 rounds away from zero
      {1, 3, "1 sur 3 (33\u00A0%)"},
      {2, 3, "2 sur 3 (67\u00A0%)"},
      {4294967295u, 4294967295u, "4294967295 sur 4294967295 (100\u00A0%)"},
  };
  // The argument takes the planned count first and the attended count second, the reverse of both
  // the printed text and the fields of Cas.
  for (const Cas& c : cas) EXPECT_EQ(texte_presences_avec_taux({c.prevues, c.suivies}), c.attendu);
  EXPECT_EQ(texte_presences({4, 3}), "3 sur 4");
}

Personne personne(uint32_t id, std::string prenom, std::string nom, std::optional<Date> sortie = std::nullopt) {
  Personne p;
  p.id = id;
  p.code = "B-" + std::to_string(id);
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.date_sortie = sortie;
  return p;
}

TEST(Inscriptions, LignesDUnProgramme) {
  const Date auj = d(2026, 3, 6);
  Dossier dossier;
  dossier.personnes = {personne(1, "Zoé", "Abel"), personne(2, "élodie", "Roux"), personne(3, "Eric", "Blanc"),
                       personne(4, "Zoé", "Abel"), personne(5, "Ana", "Vidal")};
  dossier.inscriptions = {
      inscription(1, 1, 10, d(2026, 1, 5)),
      inscription(2, 5, 10, d(2026, 1, 5), d(2026, 3, 5)),  // ended yesterday: after the ongoing ones
      inscription(3, 2, 10, d(2026, 1, 5), auj),            // ends today: still ongoing
      inscription(4, 99, 10, d(2026, 1, 5)),                // no such person: not listed
      inscription(5, 4, 10, d(2026, 4, 1)),                 // starts later: ongoing, same name as person 1
      inscription(6, 3, 20, d(2026, 1, 5)),                 // another programme
      inscription(7, 3, 10, d(2025, 1, 5), d(2025, 6, 30)),
  };
  // Ongoing enrolments come first, sorted by the name as shown, first name before surname: "elodie
  // roux" precedes "zoe abel", although Abel would come first by surname.
  std::vector<uint32_t> ordre;
  for (const LigneInscriptionProgramme& l : lignes_inscriptions_programme(dossier, 10, auj)) {
    ordre.push_back(l.inscription.id);
  }
  // "élodie" folds to "elodie"; the two "Zoé Abel" keep the dossier's order.
  EXPECT_EQ(ordre, (std::vector<uint32_t>{3, 1, 5, 2, 7}));
  // Folding serves the sorting only; the displayed name keeps its accent and case.
  EXPECT_EQ(lignes_inscriptions_programme(dossier, 10, auj)[0].nom, "élodie Roux");
}

TEST(Inscriptions, PersonnesOffertesSurLaPageDUnProgramme) {
  const Date auj = d(2026, 3, 6);
  Dossier dossier;
  dossier.personnes = {
      personne(1, "Inscrite", "Aujourd'hui"),
      personne(2, "Sort", "Aujourd'hui", auj),
      personne(3, "Sort", "Demain", d(2026, 3, 7)),
      personne(4, "Inscrite", "Plus tard"),
      personne(5, "Inscription", "Terminée"),
      personne(6, "Autre", "Programme"),
      personne(7, "Partie", "Avant", d(2026, 3, 1)),
  };
  dossier.inscriptions = {
      inscription(1, 1, 10, d(2026, 1, 5)),
      inscription(2, 4, 10, d(2026, 4, 1)),
      inscription(3, 5, 10, d(2026, 1, 5), d(2026, 3, 5)),
      inscription(4, 6, 20, d(2026, 1, 5)),
  };
  // Expected for programme 10 on 6 March: person 1 is left out as already enrolled, 2 and 7
  // because their exit date is not after today. Person 4, whose enrolment starts on 1 April, is
  // listed, as are 5, whose enrolment has ended, and 6, enrolled elsewhere.
  std::vector<const Personne*> offertes = personnes_offertes(dossier, 10, auj);
  std::vector<uint32_t> ids;
  for (const Personne* p : offertes) ids.push_back(p->id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{3, 4, 5, 6}));  // dossier order
  // Sorts the pointers in place, so the dossier's own order is untouched.
  trier_personnes_par_nom(offertes);
  ids.clear();
  for (const Personne* p : offertes) ids.push_back(p->id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{6, 5, 4, 3}));  // "Autre…", "Inscription…", "Inscrite…", "Sort…"
}

TEST(Inscriptions, OrdresDesDocuments) {
  // 7 stands before 5 with the same start, so breaking the tie by number and keeping the list
  // order give different results.
  const std::vector<Inscription> liste = {inscription(7, 1, 1, d(2026, 2, 1)), inscription(5, 1, 1, d(2026, 2, 1)),
                                          inscription(9, 1, 1, d(2026, 1, 1))};
  const auto ids = [&](void (*trier)(std::vector<const Inscription*>&)) {
    // The pointers are laid out afresh on each call, so the second sort does not start from the
    // order left by the first.
    std::vector<const Inscription*> v{&liste[0], &liste[1], &liste[2]};
    trier(v);
    std::vector<uint32_t> r;
    for (const Inscription* i : v) r.push_back(i->id);
    return r;
  };
  // Equal starts: by id for the running programmes, in list order for the attendance table.
  EXPECT_EQ(ids(trier_inscriptions_en_cours), (std::vector<uint32_t>{9, 5, 7}));
  EXPECT_EQ(ids(trier_inscriptions_par_debut), (std::vector<uint32_t>{9, 7, 5}));
}

}  // namespace test_inscriptions
