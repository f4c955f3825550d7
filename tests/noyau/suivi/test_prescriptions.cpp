/*
 * Checks the prescription form, its saving into the dossier, the texts shown on a person's card
 * and the default choices for a letter. The form is filled first, with a default end and
 * prescriber; saving then validates it, and either writes to the dossier and to the card's copy of
 * the person or refuses with a message and leaves both as they were. Most tests start from one
 * example dossier, built anew by each call, and compare prescriptions as tuples of their fields.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "noyau/affichage/format.hpp"
#include "noyau/suivi/prescripteurs.hpp"
#include "noyau/suivi/prescriptions.hpp"

namespace test_prescriptions {

// Dereferenced unchecked: an impossible date must not be passed.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// (id, person, prescriber, date, end) as one comparable value.
auto champs(const Prescription& p) { return std::tuple(p.id, p.personne, p.prescripteur, p.date, p.fin); }
// Turns a whole list into tuples, so that two states of the dossier can be compared with a single
// equality that also covers the order.
auto champs(const std::vector<Prescription>& liste) {
  // The call inside decltype is never run; it only gives the tuple type returned by the overload
  // above, which must therefore be declared first.
  std::vector<decltype(champs(Prescription{}))> r;
  for (const Prescription& p : liste) r.push_back(champs(p));
  return r;
}

Prescripteur prescripteur(uint32_t id, std::string prenom, std::string nom, bool inactif = false) {
  Prescripteur p;
  p.id = id;
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.inactif = inactif;
  return p;
}

// Person 1 (no origin) with two prescriptions by prescriber 1 then 2; prescriber 3 retired.
Dossier dossier_exemple() {
  Dossier dossier;
  Personne p;
  p.id = 1;
  p.prenom = "Lou";
  p.nom = "Vidal";
  dossier.personnes = {p};
  dossier.prescripteurs = {prescripteur(1, "Jean", "Martin"), prescripteur(2, "Aline", "Petit"),
                           prescripteur(3, "Paul", "Roux", true)};
  // The later prescription comes first, so taking the first or last element of the list instead of
  // comparing dates would give wrong answers in the tests. The largest id is 4, hence the next is
  // 5.
  dossier.prescriptions = {{4, 1, 2, d(2025, 9, 1), d(2026, 3, 1)}, {2, 1, 1, d(2025, 1, 15), d(2025, 7, 15)}};
  return dossier;
}

TEST(FormulairePrescription, LaFinSuitLaDateJusquAEtreSaisie) {
  FormulairePrescription f = formulaire_nouvelle_prescription(Dossier{}, 1, d(2025, 1, 15));
  EXPECT_EQ(f.fin, d(2025, 7, 15));
  // Six months after 31 August would be 31 February, so the end falls back to the last day of that
  // month, 28 February 2026.
  changer_date_prescription(f, d(2025, 8, 31));
  EXPECT_EQ(f.fin, d(2026, 2, 28));
  // Once typed, the end no longer follows the date: the next date change leaves 10 January in
  // place.
  changer_fin_prescription(f, d(2026, 1, 10));
  changer_date_prescription(f, d(2025, 9, 1));
  EXPECT_EQ(f.fin, d(2026, 1, 10));
  // At the calendar's edge the end is the date itself.
  EXPECT_EQ(fin_par_defaut(Date::max()), Date::max());

  // A modification counts the end as typed exactly when it is not six months after the date.
  struct Cas {
    Date date;
    Date fin;
    bool fin_modifiee;
  };
  const Cas cas[] = {
      {d(2025, 8, 31), d(2026, 2, 28), false},
      {d(2024, 8, 31), d(2025, 2, 28), false},
      {d(2025, 8, 31), d(2026, 3, 1), true},
      {d(2025, 1, 15), d(2025, 7, 14), true},
  };
  for (const Cas& c : cas) {
    // The values are id 9, person 1, prescriber 2, then the date and the end. The comparison uses
    // the default end with its month-end rule: 31 August to 28 February counts as untouched, 1
    // March as typed.
    const FormulairePrescription m = formulaire_modification_prescription({9, 1, 2, c.date, c.fin});
    EXPECT_EQ(m.fin_modifiee, c.fin_modifiee) << format_date(c.date) << " " << format_date(c.fin);
    EXPECT_EQ(m.modifiee, 9u);
    EXPECT_EQ(m.prescripteur, 2u);
  }
}

TEST(FormulairePrescription, RenouvellementProposeLeDernierPrescripteurEnExercice) {
  Dossier dossier = dossier_exemple();
  // Person 1's latest prescription, of 1 September 2025, is by prescriber 2.
  EXPECT_EQ(formulaire_nouvelle_prescription(dossier, 1, d(2026, 3, 6)).prescripteur, 2u);
  // When the latest prescriber is no longer in practice nothing is proposed; there is no fallback
  // to prescriber 1, who wrote the earlier prescription and is still active.
  dossier.prescripteurs[1].inactif = true;
  EXPECT_FALSE(formulaire_nouvelle_prescription(dossier, 1, d(2026, 3, 6)).prescripteur);
  // Removes prescriber 2 while the prescription still names that id, so the lookup has to cope
  // with a missing prescriber. Person 7, below, has no prescription at all.
  dossier.prescripteurs.erase(dossier.prescripteurs.begin() + 1);
  EXPECT_FALSE(formulaire_nouvelle_prescription(dossier, 1, d(2026, 3, 6)).prescripteur);
  EXPECT_FALSE(formulaire_nouvelle_prescription(dossier, 7, d(2026, 3, 6)).prescripteur);
}

TEST(EnregistrerPrescription, ControlesDansLOrdreSansRienEcrire) {
  struct Cas {
    const char* nom;
    FormulairePrescription formulaire;
    std::string_view message;
  };
  Prescripteur sans_nom;
  sans_nom.nom = "  ";
  // The form's values are, in order: new prescriber, id of the modified prescription, chosen
  // prescriber, date, end, and whether the end was typed. The first case breaks two rules at once
  // and must report the dates, which shows that they are checked first. In the third, a blank
  // surname is refused even though prescriber 1 is also chosen.
  const Cas cas[] = {
      {"fin égale à la date, sans prescripteur", {{}, {}, {}, d(2026, 3, 6), d(2026, 3, 6), false},
       MESSAGE_FIN_AVANT_DATE},
      {"aucun prescripteur", {{}, {}, {}, d(2026, 3, 6), d(2026, 9, 6), false}, MESSAGE_CHOISIR_PRESCRIPTEUR},
      {"nouveau sans nom", {sans_nom, {}, 1, d(2026, 3, 6), d(2026, 9, 6), false}, MESSAGE_NOM_NOUVEAU_PRESCRIPTEUR},
      {"prescripteur supprimé entre-temps", {{}, {}, 42, d(2026, 3, 6), d(2026, 9, 6), false},
       MESSAGE_CHOISIR_PRESCRIPTEUR},
  };
  for (const Cas& c : cas) {
    // A fresh dossier and copy for each case, so that the counts below reveal anything written by
    // that case alone.
    Dossier dossier = dossier_exemple();
    Personne copie = dossier.personnes[0];
    const Resultat<void> r = enregistrer_prescription(c.formulaire, dossier, copie);
    ASSERT_FALSE(r) << c.nom;
    EXPECT_EQ(r.erreur(), c.message) << c.nom;
    EXPECT_EQ(dossier.prescriptions.size(), 2u) << c.nom;
    EXPECT_EQ(dossier.prescripteurs.size(), 3u) << c.nom;
    EXPECT_FALSE(copie.origine) << c.nom;
  }
}

TEST(EnregistrerPrescription, NouveauPrescripteurNumerosEtOrigine) {
  Dossier dossier = dossier_exemple();
  Personne copie = dossier.personnes[0];
  // Prescriber 3 stays selected in the form next to the newly typed one, to show which of the two
  // is used.
  FormulairePrescription f{Prescripteur{}, {}, 3, d(2026, 3, 6), d(2026, 9, 6), false};
  f.nouveau->prenom = " Jean ";
  f.nouveau->nom = "Durand ";
  f.nouveau->commune = "Lyon";
  ASSERT_TRUE(enregistrer_prescription(f, dossier, copie));
  // The typed prescriber wins over the one left chosen; ids follow the largest ones.
  ASSERT_EQ(dossier.prescripteurs.size(), 4u);
  EXPECT_EQ(dossier.prescripteurs.back().id, 4u);
  EXPECT_EQ(dossier.prescripteurs.back().nom, "Durand");
  EXPECT_EQ(libelle_prescripteur(dossier.prescripteurs.back()), "Dr Jean Durand");
  ASSERT_EQ(dossier.prescriptions.size(), 3u);
  // The new prescription takes id 5, after 4, and names the prescriber just created as 4.
  EXPECT_EQ(champs(dossier.prescriptions.back()), champs(Prescription{5, 1, 4, d(2026, 3, 6), d(2026, 9, 6)}));
  // The origin, in the dossier and in the card's copy.
  EXPECT_EQ(copie.origine, Origine::Prescription);
  EXPECT_EQ(dossier.personnes[0].origine, Origine::Prescription);

  // An origin already set stays; a modification never sets one.
  copie.origine = Origine::Orientation;
  dossier.personnes[0].origine = Origine::Orientation;
  // No new prescriber and no modified id: this adds a prescription by the existing prescriber 1.
  ASSERT_TRUE(enregistrer_prescription({{}, {}, 1, d(2026, 4, 1), d(2026, 10, 1), false}, dossier, copie));
  EXPECT_EQ(copie.origine, Origine::Orientation);
  copie.origine.reset();
  dossier.personnes[0].origine.reset();
  // The second value, 2, makes this a modification of prescription 2. With both origins emptied
  // beforehand, the checks below can tell that none is set again.
  ASSERT_TRUE(enregistrer_prescription({{}, 2, 3, d(2025, 1, 20), d(2025, 7, 20), false}, dossier, copie));
  EXPECT_FALSE(copie.origine);
  EXPECT_FALSE(dossier.personnes[0].origine);
  // The prescription is rewritten in its place, index 1, and keeps its id and its person.
  EXPECT_EQ(champs(dossier.prescriptions[1]), champs(Prescription{2, 1, 3, d(2025, 1, 20), d(2025, 7, 20)}));

  // The modified prescription is gone: nothing written, yet the form may close.
  const auto avant = champs(dossier.prescriptions);
  // No prescription is numbered 77. The result is a success all the same, and the whole list must
  // be unchanged.
  ASSERT_TRUE(enregistrer_prescription({{}, 77, 1, d(2025, 1, 20), d(2025, 7, 20), false}, dossier, copie));
  EXPECT_EQ(champs(dossier.prescriptions), avant);

  // The first prescription of a dossier gets 1.
  Dossier vide = dossier_exemple();
  vide.prescriptions.clear();
  ASSERT_TRUE(enregistrer_prescription({{}, {}, 1, d(2026, 3, 6), d(2026, 9, 6), false}, vide, copie));
  EXPECT_EQ(vide.prescriptions.at(0).id, 1u);
}

TEST(EnregistrerPrescription, RefusEnHautDeLaPlageSansPrescripteurCree) {
  Dossier dossier = dossier_exemple();
  // Leaves no number for another prescription, while prescriber numbers remain available.
  dossier.prescriptions[0].id = std::numeric_limits<uint32_t>::max();
  Personne copie = dossier.personnes[0];
  FormulairePrescription f{Prescripteur{}, {}, {}, d(2026, 3, 6), d(2026, 9, 6), false};
  f.nouveau->nom = "Durand";
  const Resultat<void> r = enregistrer_prescription(f, dossier, copie);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), MESSAGE_NUMEROS_PRESCRIPTION_EPUISES);
  EXPECT_EQ(dossier.prescriptions.size(), 2u);
  // The prescription's number has to be checked before the typed prescriber is added; otherwise
  // the refusal would leave a prescriber behind without a prescription.
  EXPECT_EQ(dossier.prescripteurs.size(), 3u);
  EXPECT_FALSE(copie.origine);
  // A modification needs no new number.
  EXPECT_TRUE(enregistrer_prescription({{}, 2, 1, d(2025, 1, 15), d(2025, 7, 16), false}, dossier, copie));

  // The typed prescriber's number at the top of the range: nothing written either.
  Dossier plein = dossier_exemple();
  plein.prescripteurs[2].id = std::numeric_limits<uint32_t>::max();
  // The reverse situation, with the same form: prescription numbers are free but the prescriber's
  // are used up, so the prescription must not be written either.
  const Resultat<void> refus = enregistrer_prescription(f, plein, copie);
  ASSERT_FALSE(refus);
  EXPECT_EQ(refus.erreur(), MESSAGE_NUMEROS_PRESCRIPTEUR_EPUISES);
  EXPECT_EQ(plein.prescriptions.size(), 2u);
  EXPECT_EQ(plein.prescripteurs.size(), 3u);
}

TEST(Prescriptions, TextesDeLaFicheEtPrescripteursOfferts) {
  const Date aujourdhui = d(2026, 3, 15);
  struct Cas {
    Date fin;
    std::string texte;
    bool pastille;
  };
  // Seen from 15 March, an end up to one month ahead gets the badge and a count in days: 15 April
  // is 31 days away. From 16 April on the plain date is shown without a badge. One day takes the
  // singular, and the day itself has its own wording.
  const Cas cas[] = {
      {d(2026, 3, 14), "Terminée le 14/03/2026", true}, {d(2026, 3, 15), "Fin aujourd'hui", true},
      {d(2026, 3, 16), "Fin dans 1 jour", true},        {d(2026, 3, 17), "Fin dans 2 jours", true},
      {d(2026, 4, 15), "Fin dans 31 jours", true},      {d(2026, 4, 16), "fin le 16/04/2026", false},
  };
  for (const Cas& c : cas) {
    const EtatFinPrescription e = etat_fin_prescription(c.fin, aujourdhui);
    EXPECT_EQ(e.texte, c.texte);
    EXPECT_EQ(e.pastille, c.pastille) << c.texte;
  }
  EXPECT_EQ(titre_prescriptions_precedentes(1), "1 prescription précédente");
  EXPECT_EQ(titre_prescriptions_precedentes(2), "2 prescriptions précédentes");

  Dossier dossier = dossier_exemple();
  dossier.prescripteurs[0].commune = " Lyon ";
  dossier.prescripteurs[1].profession = Profession::Kinesitherapeute;
  // The commune is trimmed before it is shown; without one, as on the next line, the separator is
  // left out too.
  EXPECT_EQ(texte_choix_prescripteur(dossier.prescripteurs[0]), "Dr Jean Martin \u00B7 Lyon");
  EXPECT_EQ(texte_choix_prescripteur(dossier.prescripteurs[1]), "Aline Petit");
  EXPECT_EQ(texte_ligne_prescription(dossier, dossier.prescriptions[1]),
            "du 15/01/2025 \u00B7 Dr Jean Martin \u00B7 fin le 15/07/2025");
  // Prescriber 8 is not in the dossier, so a fixed wording takes the place of the name.
  EXPECT_EQ(texte_prescription_courante(dossier, {9, 1, 8, d(2026, 1, 2), d(2026, 7, 2)}),
            "Prescripteur retiré \u00B7 du 02/01/2026");

  // In practice, plus the chosen one; by sort key (accents folded), then id.
  dossier.prescripteurs.push_back(prescripteur(5, "Élise", "Écho"));
  dossier.prescripteurs.push_back(prescripteur(6, "Anne", "Martin"));
  // Same name as number 6 but added after it, so only the comparison of ids can put 0 first.
  dossier.prescripteurs.push_back(prescripteur(0, "Anne", "Martin"));
  const auto ids = [](const std::vector<const Prescripteur*>& v) {
    std::vector<uint32_t> r;
    for (const Prescripteur* p : v) r.push_back(p->id);
    return r;
  };
  // Écho comes first because its accent is folded, then the two Anne Martin, Jean Martin and
  // Petit. Number 3 is inactive and left out.
  EXPECT_EQ(ids(prescripteurs_offerts(dossier.prescripteurs, std::nullopt)), (std::vector<uint32_t>{5, 0, 6, 1, 2}));
  // Being the chosen one brings number 3 back, at its sorted place, so that an existing choice
  // stays visible in the form.
  EXPECT_EQ(ids(prescripteurs_offerts(dossier.prescripteurs, 3)), (std::vector<uint32_t>{5, 0, 6, 1, 2, 3}));
}

TEST(ChoixDuCourrier, DestinataireEtSignataireParDefaut) {
  Dossier dossier = dossier_exemple();
  // The welcome letter goes to the prescriber of the first prescription, of January 2025; the
  // renewal letter goes to that of the latest, of September 2025. With no letter type the latest
  // is used too.
  EXPECT_EQ(destinataire_par_defaut(dossier, 1, TypeCourrier::CourrierAccueil), 1u);
  EXPECT_EQ(destinataire_par_defaut(dossier, 1, TypeCourrier::CourrierRenouvellement), 2u);
  EXPECT_EQ(destinataire_par_defaut(dossier, 1, std::nullopt), 2u);
  // Same date: the larger id is the latest.
  dossier.prescriptions.push_back({3, 1, 3, d(2025, 9, 1), d(2026, 3, 1)});
  EXPECT_EQ(destinataire_par_defaut(dossier, 1, TypeCourrier::CourrierFinDeParcours), 2u);
  EXPECT_FALSE(destinataire_par_defaut(dossier, 9, std::nullopt));

  dossier.structure.redacteur = "  Anne Roux ";
  // With no assessment for the person, the name comes from the structure's writer, trimmed.
  EXPECT_EQ(signataire_par_defaut(dossier, 1), "Anne Roux");
  Bilan ancien;
  ancien.id = 1;
  ancien.personne = 1;
  ancien.date = d(2025, 1, 10);
  ancien.intervenant = " Marc Blanc ";
  // Copied after the older one is filled in, so only the id, the date and the name differ.
  Bilan recent = ancien;
  recent.id = 2;
  recent.date = d(2025, 6, 10);
  recent.intervenant = "  ";
  // The more recent assessment has a blank name, so it is passed over and the older one supplies
  // the signatory, ahead of the structure's writer.
  dossier.bilans = {recent, ancien};
  EXPECT_EQ(signataire_par_defaut(dossier, 1), "Marc Blanc");
  // No letter type stands for the assessment report, the same empty value as passed to
  // destinataire_par_defaut above.
  EXPECT_EQ(libelle_choix_courrier(std::nullopt), "Compte rendu de bilan");
  EXPECT_EQ(libelle_choix_courrier(TypeCourrier::CourrierRenouvellement), "Demande de renouvellement");
}

}  // namespace test_prescriptions
