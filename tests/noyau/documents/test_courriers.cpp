/*
 * Checks the letters prepared for prescribers from an in-memory dossier: which requests are
 * refused and in what order, the exact French sentences of each kind of letter, when a report goes
 * with it and how the file name is formed. SetUp fills one small dossier, and the tests alter it
 * between calls, so the order of the statements inside a test matters. The helpers chain from the
 * paragraphs of the first letter, to the page, to the raw variant, and pass the same fixed date,
 * which keeps the results independent of the clock. The last tests reuse this dossier for the
 * presentation letter, which takes a list of prescriber ids and gives an optional page.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "noyau/documents/courriers.hpp"
#include "tests/noyau/documents/fixtures_courriers.hpp"

namespace test_courriers {

using namespace courriers_essai;
using Lignes = std::vector<std::string>;

// Expected texts and file names spell this date out ("le 12 mars 2026", "-2026-03-12"), so
// changing it means changing those literals too.
const Date AUJOURDHUI = jour(2026, 3, 12);
// 11 March 2026, the nearest day that counts as past. The tests set it against AUJOURDHUI to pin
// which side of a boundary today falls on.
Date hier() { return AUJOURDHUI.plus_jours(-1).value(); }

// Claire Durand (B-0012), prescribed on 2 January 2026 by Dr Martin (1); Dr Petit (2) and the
// physiotherapist Aline Roux (3) are other prescribers.
class Courriers : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so changes a test makes to the dossier
  // do not reach the next one. The prescription runs until 2 July 2026 and is therefore still
  // valid on the test date.
  void SetUp() override {
    d.structure.nom = "Kavel Lyon";
    d.personnes.push_back(personne(1, "B-0012", "Claire", "Durand", Sexe::Femme, jour(2026, 1, 5)));
    d.prescripteurs.push_back(prescripteur(1, "Jean", "Martin"));
    d.prescripteurs.push_back(prescripteur(2, "Paul", "Petit", Profession::MedecinSpecialiste));
    d.prescripteurs.push_back(prescripteur(3, "Aline", "Roux", Profession::Kinesitherapeute, Civilite::Madame));
    d.prescriptions.push_back(prescription(1, 1, 1, jour(2026, 1, 2), jour(2026, 7, 2)));
  }

  // Returns the variant untouched, so a test can look for a refusal, a report alone, a page of
  // letters or nothing. No kind means the report alone. The default recipient, 1, is the author of
  // the prescription in SetUp, which selects the "votre prescription" wording unless a test passes
  // another id.
  CourrierPrepare preparer(std::optional<TypeCourrier> type, std::optional<uint32_t> destinataire = 1,
                           std::string texte = {}, bool joindre = false) {
    // The fields are filled by position: signatory, personal text, recipient, person, report flag,
    // kind. Recipient and person are both plain numbers, so swapping them would still compile. The
    // person is fixed at 1 here.
    return preparer_courrier_prescripteur(d, DemandeCourrier{"Anne Roux", std::move(texte), destinataire, 1, joindre, type},
                                          AUJOURDHUI);
  }

  // For tests that expect a letter. A refusal is recorded as a failure carrying its message, which
  // shows why no page came back, and an empty page is returned because ADD_FAILURE does not stop
  // the test.
  PageCourriers page(std::optional<TypeCourrier> type, std::optional<uint32_t> destinataire = 1,
                     std::string texte = {}, bool joindre = false) {
    CourrierPrepare r = preparer(type, destinataire, std::move(texte), joindre);
    if (const auto* refus = std::get_if<RefusCourrier>(&r)) ADD_FAILURE() << refus->message;
    auto* p = std::get_if<PageCourriers>(&r);
    return p ? std::move(*p) : PageCourriers{};
  }

  // Looks at the first letter only, and gives an empty list when the page holds none. The
  // paragraphs are returned by value, since the page they come from ends with this call.
  Lignes paragraphes(std::optional<TypeCourrier> type, std::optional<uint32_t> destinataire = 1,
                     std::string texte = {}, bool joindre = false) {
    PageCourriers p = page(type, destinataire, std::move(texte), joindre);
    return p.lettres.empty() ? Lignes{} : p.lettres.front().paragraphes;
  }

  Dossier d;
};

constexpr auto ACCUEIL = TypeCourrier::CourrierAccueil;
constexpr auto RENOUVELLEMENT = TypeCourrier::CourrierRenouvellement;
constexpr auto FIN = TypeCourrier::CourrierFinDeParcours;

// Pins the order of the checks for a letter: first the recipient, then the rule of its kind, and
// the person's own record last. The exit date is changed along the way, and each expectation
// relies on the value set just before it.
TEST_F(Courriers, RefusDansLOrdre) {
  // Without kind: the report alone; a person no longer in the dossier gives nothing at all.
  EXPECT_TRUE(std::holds_alternative<DocumentRapport>(preparer(std::nullopt, std::nullopt)));
  // An unknown recipient does not stop the report alone, whereas the same id 99 is refused further
  // down when a letter is asked for.
  EXPECT_TRUE(std::holds_alternative<DocumentRapport>(preparer(std::nullopt, 99)));
  // The people are set aside and put back, because the rest of the test needs them. A moved-from
  // vector has an unspecified content, so the clear() that follows is what guarantees an empty
  // list.
  const std::vector<Personne> personnes = std::move(d.personnes);
  d.personnes.clear();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(preparer(std::nullopt, 1)));
  d.personnes = personnes;

  struct Cas {
    std::optional<TypeCourrier> type;
    std::optional<uint32_t> destinataire;
    const char* message;
  };
  // When nothing is refused the lambda gives a marker that matches no expected message, so the
  // comparison fails with a readable text instead of an exception.
  const auto refus = [&](const Cas& c) {
    const CourrierPrepare r = preparer(c.type, c.destinataire);
    const auto* m = std::get_if<RefusCourrier>(&r);
    return m ? m->message : std::string("(pas de refus)");
  };
  // A letter without recipient is refused before the kind's own rule.
  EXPECT_EQ(refus({FIN, std::nullopt, ""}), "Choisissez le destinataire.");
  EXPECT_EQ(refus({FIN, 1, ""}), "La personne n'est pas sortie du parcours.");
  // An exit dated tomorrow, 13 March, has not happened yet. Dated today it has, so the boundary is
  // inclusive: the end letter passes its own rule from then on and the welcome letter is refused.
  d.personnes[0].date_sortie = AUJOURDHUI.plus_jours(1).value();
  EXPECT_EQ(refus({FIN, 1, ""}), "La sortie du parcours n'a pas encore eu lieu.");
  d.personnes[0].date_sortie = AUJOURDHUI;
  EXPECT_EQ(refus({ACCUEIL, 1, ""}), "La personne est sortie du parcours.");
  // The exit now satisfies the rule of this kind, so the refusal can only come from recipient 99,
  // who is not in the dossier. An unknown id gets the same message as no recipient at all.
  EXPECT_EQ(refus({FIN, 99, ""}), "Choisissez le destinataire.");
  d.prescriptions.clear();
  EXPECT_EQ(refus({RENOUVELLEMENT, 1, ""}), "Ajoutez d'abord la prescription.");
  // A prescription names a person no longer in the dossier: the kind's rule lets it through.
  d.prescriptions.push_back(prescription(1, 7, 1, jour(2026, 1, 2), jour(2026, 7, 2)));
  // Calls the function directly because the helper fixes the person at 1. std::get throws if the
  // result is anything but a refusal, which also fails the test.
  EXPECT_EQ(std::get<RefusCourrier>(preparer_courrier_prescripteur(d, DemandeCourrier{"", "", 1, 7, false, ACCUEIL},
                                                                   AUJOURDHUI))
                .message,
            "Personne introuvable.");
}

TEST_F(Courriers, AccueilVotreOuLaAvecLAuteur) {
  d.bilans.push_back(bilan(1, 1, TypeBilan::Initial, jour(2026, 1, 15)));
  // Recipient 1 wrote the prescription, hence "votre". The parentheses around Lignes{...} are
  // needed: without them the preprocessor would split the macro's arguments at the commas inside
  // the braces.
  EXPECT_EQ(paragraphes(ACCUEIL, 1),
            (Lignes{"Nous avons accueilli Mme Claire Durand à la Maison Sport-Santé le 5 janvier 2026, sur votre "
                    "prescription d'activité physique adaptée du 2 janvier 2026.",
                    "Le bilan initial a eu lieu le 15 janvier 2026.",
                    "Nous vous adresserons un compte rendu à la fin du parcours."}));
  // Recipient 3 did not write the prescription, so the sentence turns to "la prescription" and
  // names its author in brackets after the date.
  EXPECT_EQ(paragraphes(ACCUEIL, 3).front(),
            "Nous avons accueilli Mme Claire Durand à la Maison Sport-Santé le 5 janvier 2026, sur la prescription "
            "d'activité physique adaptée du 2 janvier 2026 (Docteur Jean Martin).");
  // The author gone from the dossier is not named.
  d.prescriptions[0].prescripteur = 42;
  // The full stop must come straight after the year, which shows that no empty brackets are left
  // behind.
  EXPECT_TRUE(paragraphes(ACCUEIL, 3).front().ends_with("du 2 janvier 2026."));

  const PageCourriers p = page(ACCUEIL, 3);
  EXPECT_EQ(p.titre, "Courrier d'accueil");
  // The name joins the kind, the person's code in lower case and the date of the letter.
  EXPECT_EQ(p.fichier, "accueil-b-0012-2026-03-12");
  EXPECT_FALSE(p.rapport);
  EXPECT_EQ(p.lettres.front().objet, "Prise en charge de Mme Claire Durand");
  EXPECT_EQ(p.lettres.front().salutation, "Madame,");
  EXPECT_TRUE(p.lettres.front().pied);
}

TEST_F(Courriers, AccueilEcheanceDuBilanInitial) {
  struct Cas {
    Date accueil;
    uint32_t delai;
    const char* attendu;
  };
  // The deadline is the welcome date plus the delay: 26 February plus 13 days is 11 March, already
  // past, so no date is given; plus 14 days is 12 March, today, which can still be promised. These
  // sentences appear because the dossier holds no initial assessment.
  const Cas cas[] = {
      {jour(2026, 2, 26), 13, "Le bilan initial sera réalisé prochainement."},  // deadline yesterday
      {jour(2026, 2, 26), 14, "Le bilan initial est prévu d'ici le 12 mars 2026."},
      // A deadline beyond the calendar gives no date to promise.
      {Date::max().plus_jours(-3).value(), 4'000'000'000u, "Le bilan initial sera réalisé prochainement."},
  };
  for (const Cas& c : cas) {
    d.personnes[0].date_accueil = c.accueil;
    d.reglages.delai_bilan_initial_jours = c.delai;
    // Index 1 is the sentence about the initial assessment; index 0 is the welcome sentence.
    EXPECT_EQ(paragraphes(ACCUEIL)[1], c.attendu);
  }
}

TEST_F(Courriers, AccueilProgrammesEnCours) {
  // The names and slots carry stray spaces, and one slot is blank: the letter must trim the former
  // and leave out the brackets for the latter.
  d.programmes.push_back(programme(1, " Marche nordique ", " mardi 10 h "));
  d.programmes.push_back(programme(2, "Gym douce", "  "));
  d.programmes.push_back(programme(3, "Aquagym", "jeudi"));
  d.inscriptions.push_back(inscription(1, 1, 3, jour(2026, 1, 1), hier()));
  EXPECT_EQ(paragraphes(ACCUEIL).size(), 3u);  // ended yesterday: no programme paragraph
  // An enrolment whose last day is today still counts as current, unlike the one that ended
  // yesterday.
  d.inscriptions.push_back(inscription(2, 1, 2, jour(2026, 2, 1), AUJOURDHUI));
  d.inscriptions.push_back(inscription(3, 1, 1, jour(2026, 1, 20)));
  d.inscriptions.push_back(inscription(4, 1, 99, jour(2026, 1, 10)));  // its programme is gone
  d.inscriptions.push_back(inscription(5, 2, 3, jour(2026, 1, 10)));   // someone else's
  // Marche nordique, begun on 20 January, comes before Gym douce, begun on 1 February, although
  // its enrolment stands later in the list.
  EXPECT_EQ(paragraphes(ACCUEIL)[2], "Programmes suivis : « Marche nordique » (mardi 10 h), « Gym douce ».");
  // Index 1 is the enrolment in Gym douce. One usable programme remains, so the heading turns to
  // the singular.
  d.inscriptions.erase(d.inscriptions.begin() + 1);
  EXPECT_EQ(paragraphes(ACCUEIL)[2], "Programme suivi : « Marche nordique » (mardi 10 h).");
}

TEST_F(Courriers, RenouvellementTermeEtSeances) {
  // The latest prescription by (date, id), whatever the list order.
  d.prescriptions.push_back(prescription(3, 1, 2, jour(2026, 2, 1), AUJOURDHUI));
  // Ids 3 and 2 share the date of 1 February, so the higher id decides: prescription 3, by Dr
  // Petit, is the one quoted although it is not the last in the list.
  d.prescriptions.push_back(prescription(2, 1, 3, jour(2026, 2, 1), jour(2026, 9, 1)));
  Lignes p = paragraphes(RENOUVELLEMENT, 1);
  EXPECT_EQ(p[0], "La prescription d'activité physique adaptée du 1er février 2026 (Docteur Paul Petit) pour Mme "
                  "Claire Durand arrive à son terme le 12 mars 2026.");
  EXPECT_EQ(p[1], "Mme Durand poursuit son parcours à la Maison Sport-Santé.");
  EXPECT_EQ(p[2], "Pour que Mme Durand puisse continuer, nous vous remercions de bien vouloir renouveler sa "
                  "prescription.");
  EXPECT_EQ(p.size(), 3u);
  // Index 1 is prescription 3. With its end moved from today to yesterday the sentence goes from
  // "arrive" to "est arrivée", and since recipient 2 is its author the name in brackets
  // disappears.
  d.prescriptions[1].fin = hier();
  EXPECT_EQ(paragraphes(RENOUVELLEMENT, 2)[0], "La prescription d'activité physique adaptée du 1er février 2026 pour "
                                               "Mme Claire Durand est arrivée à son terme le 11 mars 2026.");

  struct Cas {
    uint32_t suivies;
    uint32_t prevues;
    const char* attendu;
  };
  // French keeps the singular for 0 and 1, and the plural starts at 2. With nothing planned, both
  // the count and the start date are left out.
  const Cas cas[] = {
      {1, 4, "1 séance suivie sur 4"},
      {0, 4, "0 séance suivie sur 4"},
      {2, 4, "2 séances suivies sur 4"},
      {0, 0, nullptr},
  };
  for (const Cas& c : cas) {
    // Programme 9 is not in the dossier; the session counts are still used, since this sentence
    // does not name the programme.
    d.inscriptions = {inscription(1, 1, 9, jour(2026, 1, 20), std::nullopt, Historique{c.prevues, c.suivies})};
    const std::string attendu = c.attendu ? std::string("Mme Durand poursuit son parcours à la Maison Sport-Santé : ") +
                                                c.attendu + " depuis le 20 janvier 2026."
                                          : "Mme Durand poursuit son parcours à la Maison Sport-Santé.";
    EXPECT_EQ(paragraphes(RENOUVELLEMENT)[1], attendu);
  }
  // Counts of several enrolments add up without wrapping; the earliest start is given.
  d.inscriptions = {inscription(1, 1, 9, jour(2025, 6, 1), jour(2025, 12, 1), Historique{4'000'000'000u, 3'000'000'000u}),
                    inscription(2, 1, 9, jour(2024, 9, 1), jour(2025, 5, 1), Historique{4'000'000'000u, 3'000'000'000u})};
  // 3,000,000,000 twice gives 6,000,000,000, beyond the 4,294,967,295 a uint32_t can hold, so the
  // sum needs a wider type. Both enrolments ended before today and still count.
  EXPECT_EQ(paragraphes(RENOUVELLEMENT)[1], "Mme Durand poursuit son parcours à la Maison Sport-Santé : 6000000000 "
                                            "séances suivies sur 8000000000 depuis le 1er septembre 2024.");
}

TEST_F(Courriers, RenouvellementAvecOuSansCompteRendu) {
  PageCourriers sans = page(RENOUVELLEMENT, 1, {}, false);
  EXPECT_FALSE(sans.rapport);
  EXPECT_EQ(sans.titre, "Demande de renouvellement");
  EXPECT_EQ(sans.fichier, "renouvellement-b-0012-2026-03-12");
  EXPECT_EQ(sans.lettres.front().objet, "Renouvellement de la prescription de Mme Claire Durand");
  PageCourriers avec = page(RENOUVELLEMENT, 2, "Merci.", true);
  // The order of the closing lines matters: the mention of the attached report is last but one,
  // and the personal word ends the letter.
  EXPECT_EQ(avec.lettres.front().paragraphes.end()[-2], "Vous trouverez ci-joint le compte rendu de ses bilans.");
  EXPECT_EQ(avec.lettres.front().paragraphes.back(), "Merci.");
  ASSERT_TRUE(avec.rapport);
  // The report follows the letter: addressed to its recipient, signed like it, without the
  // personal word.
  const auto& premier = std::get<BlocParagraphe>(avec.rapport->blocs.front());
  EXPECT_EQ(premier.texte, "À l'attention du Docteur Paul Petit");
  // With a letter, the personal word belongs to the letter alone, so the report must have no
  // "Observations" heading. When the report is asked for on its own, the same field does appear in
  // it.
  for (const Bloc& b : avec.rapport->blocs) {
    if (const auto* t = std::get_if<BlocTitre>(&b)) {
      EXPECT_NE(t->texte, "Observations");
    }
  }
  EXPECT_EQ(std::get<BlocParagraphe>(avec.rapport->blocs.end()[-2]).texte, "Anne Roux, Kavel Lyon, le 12 mars 2026.");
}

TEST_F(Courriers, FinDeParcoursMotifEtOrientation) {
  d.personnes[0].date_sortie = jour(2026, 3, 1);
  struct Cas {
    std::optional<MotifSortie> motif;
    const char* fin;
  };
  // A missing reason and "Autre" both end the sentence at the date; the other two reasons tried
  // here are added in brackets.
  const Cas cas[] = {
      {std::nullopt, "le 1er mars 2026."},
      {MotifSortie::Autre, "le 1er mars 2026."},
      {MotifSortie::Abandon, "le 1er mars 2026 (abandon)."},
      {MotifSortie::Termine, "le 1er mars 2026 (parcours terminé)."},
  };
  for (const Cas& c : cas) {
    d.personnes[0].motif_sortie = c.motif;
    EXPECT_EQ(paragraphes(FIN)[0], std::string("Le parcours de Mme Claire Durand à la Maison Sport-Santé a pris fin ") +
                                       c.fin);
  }
  // Without an orientation two paragraphs remain: the end of the programme and the mention of the
  // report, which comes with this kind of letter even though the helper passes joindre as false.
  EXPECT_EQ(paragraphes(FIN).size(), 2u);
  // The latest orientation by (date, id); the later of two equal ones in the dossier.
  d.orientations.push_back(Orientation{5, 1, jour(2026, 2, 20), TypeOrientation::Club, " Les Randonneurs ", {}});
  d.orientations.push_back(Orientation{4, 1, jour(2026, 2, 20), TypeOrientation::Professionnel, "Dr Roy", {}});
  // Same date and same id as the first orientation, but later in the list, so this one wins. Its
  // partner is blank, so the sentence stops after the type of orientation.
  d.orientations.push_back(Orientation{5, 1, jour(2026, 2, 20), TypeOrientation::Programme, "  ", {}});
  // More recent than the others but for person 2, so it must not be picked.
  d.orientations.push_back(Orientation{6, 2, jour(2026, 3, 1), TypeOrientation::Club, "Autre", {}});
  const PageCourriers p = page(FIN, 3, " Bonne continuation ");
  EXPECT_EQ(p.lettres.front().paragraphes,
            (Lignes{"Le parcours de Mme Claire Durand à la Maison Sport-Santé a pris fin le 1er mars 2026 "
                    "(parcours terminé).",
                    "Orientation proposée le 20 février 2026 : programme de la Kavel.",
                    "Vous trouverez ci-joint le compte rendu de ses bilans.", "Bonne continuation"}));
  // The two removals take away the orientation of person 2 and the second one with id 5. The first
  // with id 5 then wins over id 4 of the same day, and its partner's name is shown trimmed.
  d.orientations.pop_back();
  d.orientations.pop_back();
  EXPECT_EQ(paragraphes(FIN)[1], "Orientation proposée le 20 février 2026 : club ou association partenaire « Les "
                                 "Randonneurs ».");
  EXPECT_EQ(p.titre, "Courrier de fin de parcours");
  EXPECT_EQ(p.fichier, "fin-de-parcours-b-0012-2026-03-12");
  EXPECT_EQ(p.lettres.front().objet, "Fin du parcours de Mme Claire Durand");
  EXPECT_TRUE(p.rapport);
}

TEST_F(Courriers, NomsDeLaPersonneSansCiviliteNiNom) {
  d.personnes[0].nom = "  ";
  // Without a family name the civility goes too: "Claire", not "Mme Claire", although the sex is
  // still recorded.
  EXPECT_EQ(paragraphes(RENOUVELLEMENT)[1], "Claire poursuit son parcours à la Maison Sport-Santé.");
  EXPECT_TRUE(paragraphes(RENOUVELLEMENT)[0].find(" pour Claire arrive") != std::string::npos);
  d.personnes[0].nom = "Durand";
  d.personnes[0].sexe = Sexe::NonPrecise;
  // When the sex is not stated the name is written without a civility.
  EXPECT_EQ(page(ACCUEIL).lettres.front().objet, "Prise en charge de Claire Durand");
  d.personnes[0].sexe = Sexe::Homme;
  EXPECT_EQ(paragraphes(RENOUVELLEMENT)[2].substr(0, 17), "Pour que M. Duran");
  // The file name carries the code, never the name.
  d.personnes[0].code = "B-0012 / Été";
  // The code is turned into a file-name form: lower case, accents removed, and the run of space,
  // slash and space reduced to one hyphen, so "B-0012 / Été" gives "b-0012-ete".
  EXPECT_EQ(page(ACCUEIL).fichier, "accueil-b-0012-ete-2026-03-12");
}

TEST_F(Courriers, CompteRenduSeulAvecLesObservations) {
  // With no kind, the personal text goes into the report itself, where the loop below finds it as
  // a paragraph. The recipient is named in the first block only when one is given.
  const CourrierPrepare r = preparer(std::nullopt, 2, "Observation.", false);
  const auto& doc = std::get<DocumentRapport>(r);
  EXPECT_EQ(doc.fichier, "compte-rendu-b-0012-2026-03-12");
  EXPECT_EQ(std::get<BlocParagraphe>(doc.blocs.front()).texte, "À l'attention du Docteur Paul Petit");
  const DocumentRapport sans = std::get<DocumentRapport>(preparer(std::nullopt, std::nullopt));
  EXPECT_FALSE(std::holds_alternative<BlocParagraphe>(sans.blocs.front()));
  bool observation = false;
  for (const Bloc& b : doc.blocs) {
    if (const auto* p = std::get_if<BlocParagraphe>(&b)) observation = observation || p->texte == "Observation.";
  }
  EXPECT_TRUE(observation);
}

// ---- Presentation letter ------------------------------------------------------------------

class Presentation : public Courriers {
 protected:
  // Uses the dossier from Courriers::SetUp. The result is empty when none of the ids matches a
  // prescriber, so callers check it before reading the letters.
  std::optional<PageCourriers> preparer_pour(std::vector<uint32_t> ids, std::string signataire = "Anne Roux") {
    return preparer_lettre_presentation(d, ids, signataire, AUJOURDHUI);
  }
};

TEST_F(Presentation, ParagraphesSelonLesReglagesLesProgrammesEtLesContacts) {
  // A blank structure name is replaced by "Maison Sport-Santé" in the text, the subject, the
  // sender and the signature.
  d.structure.nom = "  ";
  auto p = preparer_pour({1});
  ASSERT_TRUE(p);
  const Lettre& l = p->lettres.front();
  EXPECT_EQ(l.paragraphes,
            (Lignes{"Maison Sport-Santé accueille les personnes à qui vous prescrivez une activité physique adaptée : "
                    "bilan de condition physique, programme encadré de 12 semaines, compte rendu de bilan pour le "
                    "prescripteur à la fin du parcours.",
                    "Pour nous adresser un patient, il suffit de lui remettre une prescription d'activité physique "
                    "adaptée."}));
  EXPECT_EQ(l.objet, "Maison Sport-Santé, pour vos patients");
  EXPECT_EQ(l.expediteur.front(), "Maison Sport-Santé");
  EXPECT_EQ(l.signature, (std::array<std::string, 2>{"Anne Roux", "Maison Sport-Santé"}));
  EXPECT_FALSE(l.pied);
  EXPECT_EQ(l.salutation, "Docteur,");
  EXPECT_EQ(p->titre, "Lettre de présentation");
  EXPECT_FALSE(p->rapport);

  d.reglages.seances_parcours = 24;
  d.programmes.push_back(programme(1, " Marche ", " mardi ", " parc "));
  d.programmes.push_back(programme(2, "Archivé", "lundi", "", false));
  d.programmes.push_back(programme(3, "Gym", " ", ""));
  d.programmes.push_back(programme(4, "Aquagym", "", "piscine"));
  // The inactive programme is left out, and the brackets hold only the details that are not blank,
  // joined by a comma; with neither slot nor place there are no brackets.
  EXPECT_EQ(libelles_programmes_actifs(d), (Lignes{"« Marche » (mardi, parc)", "« Gym »", "« Aquagym » (piscine)"}));
  struct Cas {
    const char* telephone;
    const char* courriel;
    const char* contact;
  };
  const Cas cas[] = {
      {" 04 00 ", " a@b.fr ", "Vous pouvez nous joindre au 04 00 ou par courriel à a@b.fr."},
      {"04 00", "", "Vous pouvez nous joindre au 04 00."},
      {" ", "a@b.fr", "Vous pouvez nous joindre par courriel à a@b.fr."},
      {"", " ", nullptr},
  };
  for (const Cas& c : cas) {
    d.structure.telephone = c.telephone;
    d.structure.courriel = c.courriel;
    // The paragraphs are copied because the page is a temporary that ends with this statement; a
    // reference into it would dangle.
    const Lignes par = preparer_pour({1})->lettres.front().paragraphes;
    EXPECT_TRUE(par[0].find("programme encadré de 24 séances sur 12 semaines,") != std::string::npos);
    EXPECT_EQ(par[1], "Nos programmes : « Marche » (mardi, parc), « Gym », « Aquagym » (piscine).");
    if (c.contact) {
      ASSERT_EQ(par.size(), 4u);
      // The contact sentence, when there is one, is the fourth paragraph, after the introduction,
      // the programmes and the way to refer a patient. With neither telephone nor e-mail it is
      // dropped, leaving three.
      EXPECT_EQ(par[3], c.contact);
    } else {
      EXPECT_EQ(par.size(), 3u);
    }
  }
}

TEST_F(Presentation, IdentifiantsInconnusEtNomDuFichier) {
  EXPECT_FALSE(preparer_pour({}));
  EXPECT_FALSE(preparer_pour({42, 43}));
  // Id 42 is unknown and ignored, which leaves a single letter, so the file name carries that
  // prescriber's name. The blank signatory is replaced by a dotted line.
  auto une = preparer_pour({42, 3}, "  ");
  ASSERT_TRUE(une);
  EXPECT_EQ(une->fichier, "presentation-aline-roux-2026-03-12");
  EXPECT_EQ(une->lettres.front().signature[0], douze_points());
  auto plusieurs = preparer_pour({3, 42, 1});
  ASSERT_TRUE(plusieurs);
  EXPECT_EQ(plusieurs->fichier, "presentation-kavel-2026-03-12");
  ASSERT_EQ(plusieurs->lettres.size(), 2u);
  // The letters follow the order of the ids requested, 3 then 1, not the order of the prescribers
  // in the dossier.
  EXPECT_EQ(plusieurs->lettres[0].destinataire.front(), "Madame Aline Roux");
  EXPECT_EQ(plusieurs->lettres[1].destinataire.front(), "Docteur Jean Martin");
}

}  // namespace test_courriers
