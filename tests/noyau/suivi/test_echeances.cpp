/*
 * Checks the list of deadlines worked out for one year from a dossier: fixed yearly duties, the
 * end of the accreditation, grant reports and the structure's own dates. Each test fills a
 * dossier, calls calculer_echeances with a year and a "today", then finds entries by their
 * identifier. That identifier is also the key under which the follow-up is kept, so its exact
 * spelling matters. The follow-up can supply a date, mark an entry done or set it aside. The two
 * sort orders and the ends of the calendar are tested last.
 */
#include <gtest/gtest.h>

#include <limits>

#include "noyau/suivi/echeances.hpp"

namespace test_echeances {

using G = EtatEcheance::Genre;

// As the result is dereferenced unchecked, the arguments must form a date that exists.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }
// The reference day for states: the limits of "late" and "near" in the tests below are counted
// from 10 March 2026.
const Date AUJOURDHUI = d(2026, 3, 10);

// Reduces a list to its identifiers, so that one comparison checks both the content and the order.
std::vector<std::string> identifiants(const std::vector<EcheanceAnnee>& v) {
  std::vector<std::string> r;
  for (const EcheanceAnnee& e : v) r.push_back(e.identifiant);
  return r;
}

// Returns the first match, or null. The pointer leads into v, so with a temporary list it may be
// read just within the same expression; tests that keep the pointer keep the list in a variable
// too.
const EcheanceAnnee* trouver(const std::vector<EcheanceAnnee>& v, const std::string& identifiant) {
  for (const EcheanceAnnee& e : v)
    if (e.identifiant == identifiant) return &e;
  return nullptr;
}

// An empty dossier still gives four entries. None has a date, so their labels decide the order,
// and their state is "to be fixed". In 2026 the texts speak of 2025, the year being reported on,
// but identifiers differ: the meeting and the survey carry 2026, the report 2025.
TEST(Echeances, DossierVide) {
  const auto v = calculer_echeances(Dossier{}, 2026, AUJOURDHUI);
  ASSERT_EQ(v.size(), 4u);
  const char* libelles[] = {"Assemblée générale du porteur (comptes 2025)",
                            "Enquête nationale des Maisons Sport-Santé (activité 2025)",
                            "Fin de l'habilitation Maison Sport-Santé", "Rapport d'activité 2025"};
  const char* ids[] = {"ag-2026", "enquete-2026", "habilitation", "rapport-2025"};
  const char* pour[] = {"Porteur de la Kavel", "Niveau national", "ARS et DRAJES", "ARS et DRAJES"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].libelle, libelles[i]);
    EXPECT_EQ(v[i].identifiant, ids[i]);
    EXPECT_EQ(v[i].pour, pour[i]);
    EXPECT_EQ(v[i].etat.genre, G::AFixer);
    EXPECT_FALSE(v[i].date);
    EXPECT_FALSE(v[i].date_propre);
    EXPECT_TRUE(v[i].note_suivi.empty());
  }
  EXPECT_EQ(v[0].note, "Approbation des comptes 2025 : les comptes approuvés sont demandés dans les dossiers de subvention.");
  EXPECT_EQ(v[0].source, SourceEcheance::structure());
  EXPECT_EQ(v[1].note, "La synthèse codée de l'écran Rapport réunit les chiffres à reporter.");
  EXPECT_EQ(v[1].source, SourceEcheance::standard(2025));
  EXPECT_EQ(v[2].note, "Indiquez la date de fin de l'habilitation pour être prévenu de son renouvellement.");
  EXPECT_EQ(v[2].source, SourceEcheance::habilitation());
  EXPECT_EQ(v[3].note, "Le rapport de l'écran Rapport ; si un financeur impose son modèle, reportez-y ses chiffres.");
  EXPECT_EQ(v[3].source, SourceEcheance::standard(2025));

  // Year -1 reports on year -2. The double hyphen in the identifiers is the separator followed by
  // the minus sign.
  const auto negative = calculer_echeances(Dossier{}, -1, AUJOURDHUI);
  EXPECT_NE(trouver(negative, "rapport--2"), nullptr);
  EXPECT_NE(trouver(negative, "ag--1"), nullptr);
}

TEST(Echeances, Porteur) {
  // The name is trimmed, and blanks alone, including a no-break space, count as no name and give
  // the default.
  const std::pair<const char*, const char*> cas[] = {
      {" \u00A0\n", "Porteur de la Kavel"}, {"  Association X ", "Association X"}, {"", "Porteur de la Kavel"}};
  for (const auto& [porteur, attendu] : cas) {
    Dossier x;
    x.financeurs.porteur = porteur;
    EXPECT_EQ(trouver(calculer_echeances(x, 2026, AUJOURDHUI), "ag-2026")->pour, attendu);
  }
}

TEST(Echeances, FenetreDeLHabilitation) {
  struct Cas {
    Date fin;
    int32_t annee;
    bool presente;
  };
  // 2 July is the 183rd day of 2027, so 183 days earlier is 31 December 2026 and the entry also
  // shows in 2026. For 3 July the same count lands on 1 January 2027, and 2026 no longer lists it.
  const Cas cas[] = {
      {d(2027, 7, 2), 2025, false}, {d(2027, 7, 2), 2026, true}, {d(2027, 7, 2), 2027, true},
      {d(2027, 7, 2), 2028, false}, {d(2027, 7, 3), 2026, false}, {d(2027, 7, 3), 2027, true},
  };
  for (const Cas& c : cas) {
    Dossier x;
    x.financeurs.fin_habilitation = c.fin;
    const auto v = calculer_echeances(x, c.annee, AUJOURDHUI);
    // The identifier contains the end date, so another end date gives another entry, with its own
    // follow-up.
    const EcheanceAnnee* e = trouver(v, "habilitation-" + date_iso(c.fin));
    EXPECT_EQ(e != nullptr, c.presente) << date_iso(c.fin) << " " << c.annee;
    // The undated "habilitation" entry is a prompt to supply the date; once a date is known it
    // must not appear, even in years outside the window.
    EXPECT_EQ(trouver(v, "habilitation"), nullptr);
    if (e) {
      EXPECT_EQ(e->date, c.fin);
      EXPECT_TRUE(e->date_propre);
      EXPECT_EQ(e->libelle, "Renouvellement de l'habilitation Maison Sport-Santé");
    }
  }
  Dossier x;
  x.financeurs.fin_habilitation = d(2027, 7, 2);
  EXPECT_EQ(trouver(calculer_echeances(x, 2026, AUJOURDHUI), "habilitation-2027-07-02")->note,
            "L'habilitation prend fin le 02/07/2027 : déposez la demande de renouvellement à temps auprès de l'ARS et "
            "de la DRAJES.");
}

// A 2025 grant with id 7, hence the key "subvention-7" in the tests below.
Dossier avec_subvention(std::string objet = "Atelier équilibre") {
  Dossier x;
  Subvention s;
  s.id = 7;
  s.exercice = 2025;
  s.financeur = Financeur::Ars;
  s.objet = std::move(objet);
  x.financeurs.subventions = {s};
  return x;
}

TEST(Echeances, CompteRenduDeSubvention) {
  const auto v = calculer_echeances(avec_subvention(), 2026, AUJOURDHUI);
  const EcheanceAnnee* e = trouver(v, "subvention-7");
  ASSERT_NE(e, nullptr);
  // The report is due on 30 June of the year after the grant's, which is why the list for 2025 has
  // no such entry.
  EXPECT_EQ(e->date, d(2026, 6, 30));
  EXPECT_EQ(e->libelle, "Compte rendu de subvention : ARS (fonds d'intervention régional) 2025");
  EXPECT_EQ(e->pour, "ARS (fonds d'intervention régional)");
  EXPECT_EQ(e->note, "Atelier équilibre. Compte rendu financier et d'exécution (Cerfa n° 15059 si le financeur le demande).");
  EXPECT_EQ(e->source, SourceEcheance::de_subvention(7));
  EXPECT_EQ(e->etat.genre, G::AVenir);
  // A blank purpose is left out together with its full stop, so the note does not open with stray
  // punctuation.
  for (const char* objet : {"", " \t "}) {
    EXPECT_EQ(trouver(calculer_echeances(avec_subvention(objet), 2026, AUJOURDHUI), "subvention-7")->note,
              "Compte rendu financier et d'exécution (Cerfa n° 15059 si le financeur le demande).");
  }
  EXPECT_EQ(trouver(calculer_echeances(avec_subvention(), 2025, AUJOURDHUI), "subvention-7"), nullptr);
}

// A past report neither done nor set aside follows into the current year, and only there.
TEST(Echeances, CompteRenduEnRetardReporte) {
  struct Cas {
    const char* nom;
    std::optional<SuiviEcheance> suivi;
    int32_t annee;
    Date aujourdhui;
    std::optional<G> etat;  // nothing: not listed
  };
  // The report is due on 30 June 2026. The follow-up fields are, in order, the retained date, the
  // date done, the set-aside flag and the note. A note alone does not settle a report, so it is
  // still carried into 2027; done or set aside, it shows in 2026 only. The last two rows separate
  // the year asked for from the year of today: the carry-over needs them to be the same.
  const Cas cas[] = {
      {"sans suivi", std::nullopt, 2027, d(2027, 2, 1), G::EnRetard},
      {"suivi avec une note", SuiviEcheance{{}, {}, false, "relancer"}, 2027, d(2027, 2, 1), G::EnRetard},
      {"fait", SuiviEcheance{{}, d(2026, 7, 1), false, ""}, 2027, d(2027, 2, 1), std::nullopt},
      {"sans objet", SuiviEcheance{{}, {}, true, ""}, 2027, d(2027, 2, 1), std::nullopt},
      {"fait, son année", SuiviEcheance{{}, d(2026, 7, 1), false, ""}, 2026, d(2027, 2, 1), G::Faite},
      {"sans objet, son année", SuiviEcheance{{}, {}, true, ""}, 2026, d(2027, 2, 1), G::SansObjet},
      {"année passée", std::nullopt, 2027, d(2028, 1, 5), std::nullopt},
      {"année à venir", std::nullopt, 2028, d(2027, 2, 1), std::nullopt},
  };
  for (const Cas& c : cas) {
    Dossier x = avec_subvention();
    // Rows without a follow-up leave the map without an entry, which differs from storing an empty
    // one.
    if (c.suivi) x.financeurs.suivi["subvention-7"] = *c.suivi;
    const auto v = calculer_echeances(x, c.annee, c.aujourdhui);
    const EcheanceAnnee* e = trouver(v, "subvention-7");
    EXPECT_EQ(e != nullptr, c.etat.has_value()) << c.nom;
    if (e && c.etat) {
      EXPECT_EQ(e->etat.genre, *c.etat) << c.nom;
      // A carried-over report keeps its original date; it is not moved into the year displayed.
      EXPECT_EQ(e->date, d(2026, 6, 30)) << c.nom;
    }
  }
}

TEST(Echeances, EcheancesPropres) {
  Dossier x;
  // The last field tells a yearly deadline from a one-off. The yearly one starts from 29 February
  // 2024 to force a day that most years lack: it falls on 28 February in 2025 and 2026 and returns
  // to the 29th in 2028.
  x.financeurs.echeances = {Echeance{4, "Bilan CA", d(2024, 2, 29), "CA", true},
                            Echeance{5, "Dossier ponctuel", d(2026, 5, 15), "Mairie", false}};
  struct Cas {
    int32_t annee;
    std::vector<std::pair<std::string, Date>> attendues;
  };
  // Yearly entries add the year to their identifier, so each year has its own follow-up. The
  // one-off has no suffix and appears just in 2026.
  const Cas cas[] = {
      {2025, {{"echeance-4-2025", d(2025, 2, 28)}}},
      {2026, {{"echeance-4-2026", d(2026, 2, 28)}, {"echeance-5", d(2026, 5, 15)}}},
      {2028, {{"echeance-4-2028", d(2028, 2, 29)}}},
  };
  for (const Cas& c : cas) {
    std::vector<std::pair<std::string, Date>> obtenues;
    for (const EcheanceAnnee& e : calculer_echeances(x, c.annee, AUJOURDHUI)) {
      // The prefix keeps the structure's own deadlines and drops the fixed yearly duties, which
      // are in the list as well.
      if (e.identifiant.starts_with("echeance")) {
        obtenues.emplace_back(e.identifiant, *e.date);
        EXPECT_TRUE(e.note.empty());
        EXPECT_TRUE(e.date_propre);
        EXPECT_EQ(e.source, SourceEcheance::structure());
      }
    }
    EXPECT_EQ(obtenues, c.attendues) << c.annee;
  }
  EXPECT_EQ(trouver(calculer_echeances(x, 2026, AUJOURDHUI), "echeance-5")->pour, "Mairie");
}

TEST(Echeances, EtatsEtSuivi) {
  Dossier x;
  // The four limits around today: yesterday is late, today is near, 9 April is 30 days away and
  // still near, and 10 April, at 31 days, is upcoming.
  const std::pair<Date, G> dates[] = {{d(2026, 3, 9), G::EnRetard},
                                      {d(2026, 3, 10), G::Proche},
                                      {d(2026, 4, 9), G::Proche},
                                      {d(2026, 4, 10), G::AVenir}};
  uint32_t id = 0;
  // The id is incremented before use, so the entries are numbered from 1 and match the follow-up
  // keys below.
  for (const auto& [date, etat] : dates) x.financeurs.echeances.push_back(Echeance{++id, "E", date, "", false});
  x.financeurs.subventions = avec_subvention().financeurs.subventions;
  x.financeurs.suivi["echeance-1"] = SuiviEcheance{{}, d(2026, 3, 1), true, ""};   // both: set aside
  x.financeurs.suivi["echeance-2"] = SuiviEcheance{{}, d(2026, 3, 1), false, "ok"};
  // The yearly meeting has no date of its own, so the retained date gives it one, and with it a
  // state and a place in the order.
  x.financeurs.suivi["ag-2026"] = SuiviEcheance{d(2026, 3, 20), {}, false, "CA du 20"};
  x.financeurs.suivi["subvention-7"] = SuiviEcheance{d(2026, 1, 1), {}, false, "à préparer"};
  // A follow-up whose key matches no entry must not create one: the nine identifiers expected at
  // the end do not include it.
  x.financeurs.suivi["inconnue"] = SuiviEcheance{{}, {}, true, ""};
  const auto v = calculer_echeances(x, 2026, AUJOURDHUI);

  EXPECT_EQ(trouver(v, "echeance-1")->etat, EtatEcheance::de(G::SansObjet));
  EXPECT_EQ(trouver(v, "echeance-2")->etat, EtatEcheance::faite(d(2026, 3, 1)));
  EXPECT_EQ(trouver(v, "echeance-2")->note_suivi, "ok");
  EXPECT_EQ(trouver(v, "echeance-3")->etat.genre, G::Proche);
  EXPECT_EQ(trouver(v, "echeance-4")->etat.genre, G::AVenir);
  const EcheanceAnnee* ag = trouver(v, "ag-2026");
  EXPECT_EQ(ag->date, d(2026, 3, 20));  // the date retained in the follow-up
  // False although a date is present: it tells a date taken from the follow-up from one the entry
  // has by itself.
  EXPECT_FALSE(ag->date_propre);
  EXPECT_EQ(ag->etat.genre, G::Proche);
  EXPECT_EQ(ag->note_suivi, "CA du 20");
  const EcheanceAnnee* sub = trouver(v, "subvention-7");
  EXPECT_EQ(sub->date, d(2026, 6, 30));  // its own date wins
  EXPECT_EQ(sub->etat.genre, G::AVenir);
  EXPECT_EQ(sub->note_suivi, "à préparer");
  // Dated entries come first, by date, whether done or set aside; the three undated ones follow by
  // label.
  EXPECT_EQ(identifiants(v),
            (std::vector<std::string>{"echeance-1", "echeance-2", "ag-2026", "echeance-3", "echeance-4",
                                      "subvention-7", "enquete-2026", "habilitation", "rapport-2025"}));
}

TEST(Echeances, Ordres) {
  // The label doubles as the identifier, so the expected orders below can be read directly.
  const auto e = [](const char* libelle, std::optional<Date> date) {
    EcheanceAnnee x;
    x.identifiant = libelle;
    x.libelle = libelle;
    x.date = date;
    return x;
  };
  std::vector<EcheanceAnnee> v = {e("atelier", {}),           e("Rapport d'activité 2025", {}), e("b", d(2026, 5, 1)),
                                  e("a", d(2026, 5, 1)),      e("Étude", {}),                   e("z", d(2026, 1, 1)),
                                  e("a", d(2026, 5, 1))};
  // Gives the second "a" another identifier. Date and label stay equal, which makes it visible
  // whether ties keep their order.
  v.back().identifiant = "a bis";
  auto tri = v;
  // By date, then label, with undated entries last. Labels compare bytewise, so the capital R
  // precedes "atelier" and the accented É comes after both.
  trier_echeances(tri);
  EXPECT_EQ(identifiants(tri), (std::vector<std::string>{"z", "a", "a bis", "b", "Rapport d'activité 2025", "atelier",
                                                         "Étude"}));
  // The to-do order puts undated entries first and then sorts by date alone: on 1 May "b" stays
  // ahead of "a", as in the input, because the label plays no part.
  trier_echeances_a_faire(v);
  EXPECT_EQ(identifiants(v), (std::vector<std::string>{"atelier", "Rapport d'activité 2025", "Étude", "z", "b", "a",
                                                       "a bis"}));
}

// Years and dates at the ends of the calendar give bounded results, never an overflow.
TEST(Echeances, BoutsDuCalendrier) {
  Dossier x = avec_subvention();
  x.financeurs.subventions.push_back(x.financeurs.subventions[0]);
  // The report of this grant would fall in the following year, and adding one to the largest
  // int32_t would overflow.
  x.financeurs.subventions.back().exercice = std::numeric_limits<int32_t>::max();
  x.financeurs.fin_habilitation = Date::min();
  x.financeurs.echeances = {Echeance{1, "E", Date::max(), "", true}};
  // At the smallest year even "the year before" cannot be computed, and at the largest the year
  // after cannot; both give an empty list.
  EXPECT_TRUE(calculer_echeances(x, std::numeric_limits<int32_t>::min(), AUJOURDHUI).empty());
  EXPECT_TRUE(calculer_echeances(x, std::numeric_limits<int32_t>::max(), AUJOURDHUI).empty());
  const auto debut = calculer_echeances(x, Date::ANNEE_MIN, Date::max());
  EXPECT_NE(trouver(debut, "habilitation-" + date_iso(Date::min())), nullptr);
  // The year reported on may lie one before the first calendar year, because it is used as a
  // number in a text and not as a date.
  EXPECT_NE(trouver(debut, "rapport-" + std::to_string(Date::ANNEE_MIN - 1)), nullptr);
  const auto fin = calculer_echeances(x, Date::ANNEE_MAX, Date::max());
  // Today and the deadline are both the last day of the calendar. It must still count as near,
  // though today plus 30 days does not exist.
  EXPECT_EQ(trouver(fin, "echeance-1-" + std::to_string(Date::ANNEE_MAX))->etat.genre, G::Proche);
}

}  // namespace test_echeances
