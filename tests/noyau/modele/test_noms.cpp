#include <gtest/gtest.h>

#include "noyau/modele/noms.hpp"

#include <initializer_list>

namespace test_noms {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

Personne personne(std::string prenom, std::string nom, std::string code = "", std::optional<Sexe> sexe = {}) {
  Personne p;
  p.prenom = std::move(prenom);
  p.nom = std::move(nom);
  p.code = std::move(code);
  p.sexe = sexe;
  return p;
}

TEST(Noms, MinusculesSansAccents) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"ÀÁÂÄ àáâä Çç", "aaaa aaaa cc"},
      {"ÈÉÊË ÍÎÏ ÓÔÖ ÙÚÛÜ Ÿÿ", "eeee iii ooo uuuu yy"},
      {"ÃÅÆÌÐÑÒÕØÝÞ ãåæìðñòõøýþ Œœ", "ãåæìðñòõøýþ ãåæìðñòõøýþ œœ"},
      {"İ", "i\u0307"},
      {"ΟΔΟΣ", "οδος"},
      {"Ĉ ē", "ĉ ē"},  // outside the folded range
  };
  for (const Cas& c : cas) EXPECT_EQ(minuscules_sans_accents(c.texte), c.attendu) << c.texte;
}

TEST(Noms, NumeroFinal) {
  struct Cas {
    const char* code;
    std::optional<uint32_t> attendu;
  };
  const Cas cas[] = {
      {"B-0042", 42u},
      {"B-0042 \u00A0\t", 42u},
      {"B-0042x", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"0000", 0u},
      {"X4294967295", 4294967295u},
      {"X4294967296", std::nullopt},
      {"12345678901", std::nullopt},
      {"A000000000000000000007", 7u},
      {"B-12 3", 3u},
  };
  for (const Cas& c : cas) EXPECT_EQ(numero_final(c.code), c.attendu) << c.code;
}

TEST(Noms, NumeroSecu) {
  struct Cas {
    const char* texte;
    bool attendu;
  };
  const Cas cas[] = {
      {"185057800608491", true},
      {"Patient 1 85 05 78 006 084 91, suivi cardio.", true},
      {"1.85.05.78.006.084.91", true},
      {"1-85-05-78-006-084-91", true},
      {"n°2 69 09 75 123 456 95.", true},
      {"185057800608492", false},   // wrong key
      {"185057800608591", false},   // one digit changed
      {"0185057800608491", false},  // a digit before
      {"1850578006084910", false},  // a digit after
      {"18505780060849", false},    // cut short
      {"385057800608491", false},   // neither 1 nor 2 first
      {"x185057800608491y", true},
      {"é185057800608491é", true},
      {"1 85 05 2A 012 345 79", true},   // Corsica, key after the subtraction
      {"1 85 05 2a 012 345 79", true},
      {"1 85 05 2A 012 345 52", false},  // key computed without it
      {"1 85 05 2B 012 345 09", true},
      {"18505A7800608491", false},  // the letter only as the seventh character
      {"", false},
      {" 185057800608491", true},
      {"1 85 05 78 006 084 9\u00A01", false},  // a no-break space is no separator
  };
  for (const Cas& c : cas) EXPECT_EQ(contient_numero_secu(c.texte), c.attendu) << c.texte;
}

TEST(Noms, NomAfficheEtCivilite) {
  struct Cas {
    Personne p;
    const char* nom;
    const char* civilite;
  };
  const Cas cas[] = {
      {personne("Élodie", "Dupont", "B-0001", Sexe::Femme), "Élodie Dupont", "Mme Élodie Dupont"},
      {personne(" Jean\t", "\u00A0Martin ", "", Sexe::Homme), "Jean Martin", "M. Jean Martin"},
      {personne("  ", "", "B-0007", Sexe::Femme), "B-0007", "B-0007"},
      {personne(" Élodie ", " ", "B-0007", Sexe::Femme), "Élodie", "Élodie"},
      {personne("", "Dupont", "", Sexe::Femme), "Dupont", "Mme Dupont"},
      {personne("Alex", "Petit", "", Sexe::NonPrecise), "Alex Petit", "Alex Petit"},
      {personne("Alex", "Petit"), "Alex Petit", "Alex Petit"},
      {personne("", "", " b-3 "), " b-3 ", " b-3 "},  // the code exactly as stored
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(nom_affiche(c.p), c.nom) << c.nom;
    EXPECT_EQ(civilite_nom(c.p), c.civilite) << c.nom;
  }
}

TEST(Noms, OrdreDesNoms) {
  const Personne elodie = personne("Élodie", "DUPONT"), eloDie = personne("elodie", "dupont");
  EXPECT_FALSE(comparer_noms_affiches(elodie, eloDie));
  EXPECT_FALSE(comparer_noms_affiches(eloDie, elodie));
  // ñ is not folded: it sorts after every plain letter in the same place.
  const Personne nunez = personne("", "Nuñez"), nuzez = personne("", "Nuzez");
  EXPECT_TRUE(comparer_noms_affiches(nuzez, nunez));
  EXPECT_FALSE(comparer_noms_affiches(nunez, nuzez));
  // A prefix comes first; an empty name falls back to the code.
  EXPECT_TRUE(comparer_noms_affiches(personne("Ana", ""), personne("Ana", "B")));
  EXPECT_TRUE(comparer_noms_affiches(personne("", "", "B-0001"), personne("Zoé", "")));
}

TEST(Noms, ProchainIdentifiant) {
  const auto codes = [](std::initializer_list<const char*> liste) {
    std::vector<Personne> v;
    for (const char* c : liste) v.push_back(personne("", "", c));
    return v;
  };
  struct Cas {
    std::vector<Personne> personnes;
    const char* attendu;
  };
  const Cas cas[] = {
      {{}, "B-0001"},
      {codes({"B-0001", "B-0007", "sans numéro"}), "B-0008"},
      {codes({"X", "", "B-"}), "B-0001"},
      {codes({"0000"}), "B-0001"},
      {codes({"B-0012", "b-0013"}), "B-0014"},  // the lower-case code blocks its twin
      {codes({"b-0012", "B-0013 "}), "B-0014"},
      {codes({"A-0012", "b-0013", "B-0014"}), "B-0015"},
      {codes({"B-9999"}), "B-10000"},
      {codes({"X4294967295"}), "B-0000"},  // the counter wraps
      {codes({"X4294967295", "b-0000"}), "B-0001"},
      {codes({"B-0041 ", "C 12"}), "B-0042"},
  };
  for (const Cas& c : cas) EXPECT_EQ(prochain_identifiant(c.personnes), c.attendu) << c.attendu;
}

TEST(Noms, CodesPrisSuccessifsCommeLaRegleRejoueeAChaqueFois) {
  const std::vector<std::vector<const char*>> departs = {
      {},
      {"B-0003", "B-0010"},
      {"X4294967295", "b-0001", "B-0003"},  // wraps, then skips the codes taken after 0
      {"B-0002", "b-0003", "B-0005"},
  };
  for (const auto& depart : departs) {
    std::vector<Personne> personnes;
    CodesPris codes;
    for (const char* c : depart) {
      personnes.push_back(personne("", "", c));
      codes.ajouter(c);
    }
    for (int i = 0; i < 6; ++i) {
      const std::string attendu = prochain_identifiant(personnes);
      EXPECT_EQ(codes.prendre_suivant(), attendu);
      personnes.push_back(personne("", "", attendu.c_str()));
      // A code given from elsewhere in between counts as well.
      if (i == 2) {
        personnes.push_back(personne("", "", "B-0004"));
        codes.ajouter("B-0004");
      }
    }
  }
}

TEST(Noms, Relances) {
  using E = EtatRelance;
  const Relances toutes{true, true, true};
  const Personne sans_reponse;
  const Date sortie = d(2026, 8, 31);

  const auto r = etats_relances(toutes, sans_reponse, sortie, d(2026, 9, 1));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].echeance, d(2026, 11, 30));
  EXPECT_EQ(r[1].echeance, d(2027, 2, 28));  // clamped to the end of February
  EXPECT_EQ(r[2].echeance, d(2027, 8, 31));
  EXPECT_EQ(r[0].mois, 3);
  EXPECT_EQ(r[1].mois, 6);
  EXPECT_EQ(r[2].mois, 12);
  EXPECT_EQ(etats_relances(toutes, sans_reponse, d(2027, 8, 31), d(2027, 9, 1))[1].echeance, d(2028, 2, 29));

  // The states of the three calls, day by day around their due dates and silence limits.
  struct Cas {
    Date jour;
    E e3, e6, e12;
  };
  const Cas cas[] = {
      {d(2026, 11, 29), E::AVenir, E::AVenir, E::AVenir},
      {d(2026, 11, 30), E::AFaire, E::AVenir, E::AVenir},
      {d(2027, 2, 27), E::AFaire, E::AVenir, E::AVenir},
      {d(2027, 2, 28), E::SansReponse, E::AFaire, E::AVenir},  // 6 months after the exit
      {d(2027, 8, 30), E::SansReponse, E::AFaire, E::AVenir},
      {d(2027, 8, 31), E::SansReponse, E::SansReponse, E::AFaire},  // 12 months
      {d(2027, 11, 29), E::SansReponse, E::SansReponse, E::AFaire},
      {d(2027, 11, 30), E::SansReponse, E::SansReponse, E::SansReponse},  // 15 months
  };
  for (const Cas& c : cas) {
    const auto e = etats_relances(toutes, sans_reponse, sortie, c.jour);
    EXPECT_EQ(e[0].etat, c.e3) << date_iso(c.jour);
    EXPECT_EQ(e[1].etat, c.e6) << date_iso(c.jour);
    EXPECT_EQ(e[2].etat, c.e12) << date_iso(c.jour);
  }

  // A call switched off is listed only when answered; an answer holds whatever the dates.
  Personne repondu;
  repondu.relance_3 = Reponse::Non;
  repondu.relance_12 = Reponse::NonJoignable;
  const auto e = etats_relances(Relances{false, false, true}, repondu, sortie, d(2026, 9, 1));
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].mois, 3);
  EXPECT_EQ(e[0].etat, E::RepondueNon);
  EXPECT_EQ(reponse_relance(e[0].etat), Reponse::Non);
  EXPECT_EQ(e[1].mois, 12);
  EXPECT_EQ(e[1].etat, E::RepondueNonJoignable);
  EXPECT_EQ(reponse_relance(E::AFaire), std::nullopt);
  EXPECT_TRUE(etats_relances(Relances{false, false, false}, sans_reponse, sortie, sortie).empty());

  // At the end of the calendar the exit date stands for the due dates and limits.
  const auto bout = etats_relances(toutes, sans_reponse, Date::max(), Date::max());
  ASSERT_EQ(bout.size(), 3u);
  EXPECT_EQ(bout[2].echeance, Date::max());
  EXPECT_EQ(bout[2].etat, E::SansReponse);
}

}  // namespace test_noms
