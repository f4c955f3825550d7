// The stored JSON form of a dossier: exact text written, forms accepted, refusals with their
// message and place, and the round trip.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"
#include "noyau/modele/json_nombres.hpp"

namespace test_json {

// The writer appends to what it is given, so the string starts empty and the result is exactly the
// text of this dossier.
std::string ecrire(const Dossier& d) {
  std::string s;
  ecrire_dossier_json(d, s);
  return s;
}

// The written form of what a text reads as, or the refusal message.
std::string relire(std::string_view texte) {
  // Reading starts at the first byte, and the place where it stops is not checked here; the tests
  // that care about it keep a position of their own.
  std::size_t position = 0;
  auto r = lire_dossier_json(texte, position);
  // The prefix cannot be mistaken for written JSON, so a test that expects a dossier and gets a
  // refusal fails and prints the reason.
  if (!r) return "refus : " + r.erreur();
  return ecrire(*r);
}

// The formatter fills the buffer and returns the length, and the string is built from that length,
// not from a terminating zero. Both arguments are evaluated before the constructor reads the
// buffer, so it is already filled by then.
std::string f64(double v) {
  char t[TAILLE_F64_JSON];
  return std::string(t, formater_f64_json(v, t));
}

// The text of a default dossier, used both as the expected output and as what several inputs must
// normalise to. It shows two rules for empty members: the six main lists are written as [], while
// the address, telephone and e-mail of the structure, the disabled modules, the key facts, the
// funders, the prescribers and the prescriptions are left out.
const std::string DOSSIER_VIDE =
    R"({"format":1,"structure":{"nom":"","commune":"","redacteur":""},"personnes":[],"bilans":[],)"
    R"("programmes":[],"inscriptions":[],"seances":[],"orientations":[],"reglages":{"modele":"Standard",)"
    R"("relances":{"m3":false,"m6":true,"m12":true},"delai_bilan_initial_jours":14,)"
    R"("duree_parcours_semaines":12,"seances_parcours":null},"parametres":{"lieu_signature":"",)"
    R"("verrouillage_minutes":10}})";

// A dossier where every member of every record differs from its default, with texts holding
// what needs escaping and the extreme values of each type.
Dossier dossier_complet() {
  Dossier d;
  // Zero, because the default is 1.
  d.format = 0;
  // Holds quotes, a backslash and a line break, which must be escaped, beside accented letters,
  // which are written as they are.
  d.structure = {"Maison \"Sport\" \\ Santé", "Saint-Étienne", "Dr Lefèvre", "12 rue des Lilas\n42000",
                 "04 77 00 00 00", "contact@exemple.fr"};
  Personne p;
  // The largest unsigned 32-bit value, which must come out with all its digits and be read back
  // without overflow.
  p.id = 4294967295u;
  p.code = "B-0001";
  // The length 9 is given explicitly: three letters, a zero byte, five letters. Built from the
  // literal alone, the string would stop at the zero byte and hold just the first three.
  p.nom = std::string("Nul\0Octet", 9);
  p.prenom = "Zoé\t\x1f\x7f/😀";
  // A negative year checks that the number is treated as signed.
  p.naissance = Naissance::annee_seule(-1957);
  p.sexe = Sexe::NonPrecise;
  p.date_accueil = *Date::depuis_amj(2024, 2, 29);
  p.origine = Origine::Autre;
  // The repeated value must stay: this is a list that keeps its order and its duplicates.
  p.pathologies = {Pathologie::Diabete, Pathologie::Diabete, Pathologie::AutreChronique};
  // False is not the same as unset, which would be written as null.
  p.ald = false;
  // A year before zero takes a sign and four digits, so this date is written -0044-03-15.
  p.date_sortie = *Date::depuis_amj(-44, 3, 15);
  p.motif_sortie = MotifSortie::Demenagement;
  // The six-month answer in between is not set, and appears as null between the two others.
  p.relance_3 = Reponse::Oui;
  p.relance_12 = Reponse::NonJoignable;
  d.personnes.push_back(p);
  Personne q;
  // Everything else in this second person is default, which shows how a bare record is written.
  // The five-digit year gives a date with a leading plus, +12345-12-31.
  q.naissance = Naissance::complete(*Date::depuis_amj(12345, 12, 31));
  d.personnes.push_back(q);
  // The five measures take different paths through the number writer: a short decimal, a whole
  // number that gains .0, a negative zero that keeps its sign, a small value written with an
  // exponent, and the largest finite double.
  d.bilans.push_back(Bilan{7, 4294967295u, TypeBilan::Final, *Date::depuis_amj(9999, 12, 31), "É. Martin",
                           {{Mesure::Poids, 82.5}, {Mesure::Taille, 168.0}, {Mesure::Equilibre, -0.0},
                            {Mesure::Activite, 1e-7}, {Mesure::TempsAssis, 1.7976931348623157e308}}});
  d.programmes.push_back(Programme{3, "Marche nordique", "Mardi 10h", "Parc", "JD", false});
  // A complete record, to be set against the default one that follows, whose end and history are
  // written as null.
  d.inscriptions.push_back(Inscription{1, 2, 3, *Date::depuis_amj(2023, 1, 1), *Date::depuis_amj(2023, 6, 30),
                                       Historique{12, 3}});
  d.inscriptions.push_back(Inscription{});
  // The attendance list keeps the repeated 4 and the 0 as they stand; writing does not look for
  // matching persons.
  d.seances.push_back(Seance{5, 3, *Date::depuis_amj(2023, 2, 7), {4, 4, 0, 4294967295u}});
  d.orientations.push_back(Orientation{9, 4, *Date::depuis_amj(2023, 3, 1), TypeOrientation::AutreStructure,
                                       "Club de l'Ondaine", true});
  // Both ends of the unsigned range, and a session count that is present and zero, which must be
  // written as 0 and not as the null of an unset count.
  d.reglages = Reglages{ModeleParcours::Personnalise, Relances{true, false, false}, 0, 4294967295u, 0u};
  // A module name is plain text here, so one that matches nothing is kept.
  d.parametres = Parametres{"Firminy", {"prescripteurs", "inconnu"}, 30};
  // The keys must come out in numeric order, -1, 5, 2027; sorted as text, 2027 would come before
  // 5.
  d.faits_marquants = {{-1, "Avant"}, {5, ""}, {2027, "Une ligne\nDeux lignes"}};
  d.financeurs.porteur = "Association";
  d.financeurs.fin_habilitation = *Date::depuis_amj(2028, 6, 30);
  // Covers a negative financial year, a decimal below one, a date that is set and another that is
  // not.
  d.financeurs.subventions.push_back(Subvention{1, Financeur::AssuranceMaladie, "CPAM", "Actions", -5, 15000.5,
                                                0.05, *Date::depuis_amj(2024, 1, 15), std::nullopt});
  d.financeurs.echeances.push_back(Echeance{2, "Bilan annuel", *Date::depuis_amj(2024, 3, 31), "ARS", true});
  // This key goes in before ag-2025 but is written after it, because the map is written in key
  // order.
  d.financeurs.suivi["subvention-1"] = SuiviEcheance{std::nullopt, *Date::depuis_amj(2024, 4, 2), true, "fait"};
  d.financeurs.suivi["ag-2025"] = SuiviEcheance{};
  // The second inner text is empty and is still written, since empty entries of a map are not
  // dropped.
  d.financeurs.preparation["subvention-1"] = {{"actions", "Texte"}, {"autre", ""}};
  d.prescripteurs.push_back(Prescripteur{8, Civilite::Madame, "Durand", "Anne", Profession::Kinesitherapeute,
                                         "Sport", "Cabinet", "1 rue", "42000", "Saint-Étienne", "06",
                                         "anne@mssante.fr", true});
  d.prescriptions.push_back(Prescription{4, 4294967295u, 8, *Date::depuis_amj(2024, 1, 1),
                                         *Date::depuis_amj(2024, 12, 31)});
  return d;
}

// The exact size is checked as well as the text, so that a change made to both the writer and the
// constant still has to be confirmed here.
TEST(EcritureJson, DossierVideEnUneLigneDe378Octets) {
  EXPECT_EQ(ecrire(Dossier{}), DOSSIER_VIDE);
  EXPECT_EQ(DOSSIER_VIDE.size(), 378u);

  // The writer appends, and writes the same text into a wiping buffer.
  std::string suite = "avant";
  // What the string already held must remain in front of the JSON.
  ecrire_dossier_json(Dossier{}, suite);
  EXPECT_EQ(suite, "avant" + DOSSIER_VIDE);
  // The other kind of output must give the same bytes for a dossier that uses escapes, extreme
  // numbers and optional members.
  TexteSecret secret;
  ecrire_dossier_json(dossier_complet(), secret);
  EXPECT_EQ(secret.view(), ecrire(dossier_complet()));
}

// Compares the whole text of the full dossier, so the order of members, the nulls, the escapes and
// the omissions are all fixed at once.
TEST(EcritureJson, MembresDansLeurOrdreAvecLeursReglesDOmission) {
  const Dossier d = dossier_complet();
  const std::string s = ecrire(d);
  // Cut mostly at the top-level members to keep it legible. The byte 0x7f stands in an ordinary
  // literal between raw ones, because a raw string would hold the backslash and the letters
  // themselves. When a member is added to a record, its text goes here at its place in the written
  // order.
  const char* attendus[] = {
      R"({"format":0,"structure":{"nom":"Maison \"Sport\" \\ Santé","commune":"Saint-Étienne",)"
      R"("redacteur":"Dr Lefèvre","adresse":"12 rue des Lilas\n42000","telephone":"04 77 00 00 00",)"
      R"("courriel":"contact@exemple.fr"},"personnes":[)",
      R"({"id":4294967295,"code":"B-0001","nom":"Nul\u0000Octet","prenom":"Zoé\t\u001f)"
      "\x7f"
      R"(/😀","naissance":{"Annee":-1957},"sexe":"NonPrecise","date_accueil":"2024-02-29",)"
      R"("origine":"Autre","pathologies":["Diabete","Diabete","AutreChronique"],"ald":false,)"
      R"("date_sortie":"-0044-03-15","motif_sortie":"Demenagement","relance_3":"Oui","relance_6":null,)"
      R"("relance_12":"NonJoignable"},)",
      R"({"id":0,"code":"","nom":"","prenom":"","naissance":{"Date":"+12345-12-31"},"sexe":null,)"
      R"("date_accueil":"2027-01-01","origine":null,"pathologies":[],"ald":null,"date_sortie":null,)"
      R"("motif_sortie":null,"relance_3":null,"relance_6":null,"relance_12":null}],)",
      R"("bilans":[{"id":7,"personne":4294967295,"type_bilan":"Final","date":"9999-12-31",)"
      R"("intervenant":"É. Martin","valeurs":{"poids":82.5,"taille":168.0,"equilibre":-0.0,)"
      R"("activite":1e-7,"tempsAssis":1.7976931348623157e+308}}],)",
      R"("programmes":[{"id":3,"nom":"Marche nordique","creneau":"Mardi 10h","lieu":"Parc",)"
      R"("intervenant":"JD","actif":false}],)",
      R"("inscriptions":[{"id":1,"personne":2,"programme":3,"debut":"2023-01-01","fin":"2023-06-30",)"
      R"("historique":{"prevues":12,"suivies":3}},{"id":0,"personne":0,"programme":0,)"
      R"("debut":"2027-01-01","fin":null,"historique":null}],)",
      R"("seances":[{"id":5,"programme":3,"date":"2023-02-07","presents":[4,4,0,4294967295]}],)",
      R"("orientations":[{"id":9,"personne":4,"date":"2023-03-01","type_orientation":"AutreStructure",)"
      R"("partenaire":"Club de l'Ondaine","retour":true}],)",
      R"("reglages":{"modele":"Personnalise","relances":{"m3":true,"m6":false,"m12":false},)"
      R"("delai_bilan_initial_jours":0,"duree_parcours_semaines":4294967295,"seances_parcours":0},)",
      R"("parametres":{"lieu_signature":"Firminy","modules_desactives":["prescripteurs","inconnu"],)"
      R"("verrouillage_minutes":30},)",
      R"("faits_marquants":{"-1":"Avant","5":"","2027":"Une ligne\nDeux lignes"},)",
      R"("financeurs":{"porteur":"Association","representant":"","fin_habilitation":"2028-06-30",)"
      R"("subventions":[{"id":1,"financeur":"AssuranceMaladie","precision":"CPAM","objet":"Actions",)"
      R"("exercice":-5,"montant_accorde":15000.5,"montant_verse":0.05,"date_convention":"2024-01-15",)"
      R"("compte_rendu_du":null}],"echeances":[{"id":2,"libelle":"Bilan annuel","date":"2024-03-31",)"
      R"("pour":"ARS","annuelle":true}],"suivi":{"ag-2025":{"date":null,"faite_le":null,)"
      R"("sans_objet":false,"note":""},"subvention-1":{"date":null,"faite_le":"2024-04-02",)"
      R"("sans_objet":true,"note":"fait"}},"preparation":{"subvention-1":{"actions":"Texte","autre":""}}},)",
      R"("prescripteurs":[{"id":8,"civilite":"Madame","nom":"Durand","prenom":"Anne",)"
      R"("profession":"Kinesitherapeute","specialite":"Sport","lieu_exercice":"Cabinet","adresse":"1 rue",)"
      R"("code_postal":"42000","commune":"Saint-Étienne","telephone":"06","mssante":"anne@mssante.fr",)"
      R"("inactif":true}],)",
      R"("prescriptions":[{"id":4,"personne":4294967295,"prescripteur":8,"date":"2024-01-01",)"
      R"("fin":"2024-12-31"}]})",
  };
  // The pieces are joined and compared as one text, so nothing extra can slip in between two of
  // them, as a separate search for each piece would allow.
  std::string tout;
  for (const char* a : attendus) tout += a;
  EXPECT_EQ(s, tout);
}

// The funders are left out only when nothing in them is filled; a single member brings back the
// whole record.
TEST(EcritureJson, MembresOmisQuandVides) {
  // A funders record with one member filled is written whole; empty, it is left out.
  Dossier d;
  d.financeurs.representant = "M. le Président";
  // The searched piece starts with the comma after the settings and ends with three braces,
  // closing the empty map, the funders and the dossier, so nothing may follow the funders.
  EXPECT_NE(ecrire(d).find(R"(,"financeurs":{"porteur":"","representant":"M. le Président",)"
                           R"("fin_habilitation":null,"subventions":[],"echeances":[],"suivi":{},)"
                           R"("preparation":{}}})"),
            std::string::npos);
  // Starts again from an empty record, then adds one follow-up entry whose own members are all
  // default: the presence of the key is enough to count as content.
  d.financeurs = Financeurs{};
  d.financeurs.suivi["rapport-2024"] = SuiviEcheance{};
  EXPECT_NE(ecrire(d).find(R"("suivi":{"rapport-2024":)"), std::string::npos);
  // With its last entry gone the record is empty again, and the text must return to that of the
  // default dossier.
  d.financeurs.suivi.clear();
  EXPECT_EQ(ecrire(d), DOSSIER_VIDE);
}

// Pins the notation: the fewest digits that give the same double back, .0 after a whole number,
// and an exponent for very large or very small values. 9999999999999998.0 is still written out
// while 1e16 becomes 1e+16; 0.00001 is written out while 0.000001 becomes 1e-6. A positive
// exponent carries its plus sign. NaN and the infinities have no JSON form, so they become 0.0,
// without a sign.
TEST(EcritureJson, NombresF64SousLeurFormeLaPlusCourte) {
  const struct {
    double valeur;
    const char* texte;
  } cas[] = {
      {168.0, "168.0"},
      {82.5, "82.5"},
      {0.05, "0.05"},
      {1500.0, "1500.0"},
      {-12.25, "-12.25"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.00001, "0.00001"},
      {0.000012, "0.000012"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {2.5e20, "2.5e+20"},
      {123456.789, "123456.789"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-1e100, "-1e+100"},
      // Never in a dossier, yet the text must stay readable.
      {std::numeric_limits<double>::quiet_NaN(), "0.0"},
      {-std::numeric_limits<double>::quiet_NaN(), "0.0"},
      {std::numeric_limits<double>::infinity(), "0.0"},
      {-std::numeric_limits<double>::infinity(), "0.0"},
  };
  for (const auto& c : cas) EXPECT_EQ(f64(c.valeur), c.texte) << c.texte;
}

TEST(EcritureJson, NombresF64RelusALIdentique) {
  // The short paths for usual values must give exactly what the general path gives, and every
  // text must read back as the same double.
  std::mt19937_64 alea(20240229);
  // Checks one value: the fast and the general formatter must agree, and the text must convert
  // back to the same bits. A failed ASSERT leaves this lambda but not the loop that calls it, so
  // one bad value does not hide the next.
  const auto verifier = [](double v) {
    char a[TAILLE_F64_JSON], b[TAILLE_F64_JSON];
    const std::string rapide(a, formater_f64_json(v, a));
    const std::string general(b, formater_f64_json_general(v, b));
    ASSERT_EQ(rapide, general) << v;
    double relu = 0.0;
    ASSERT_TRUE(convertir_f64_json(rapide, relu)) << rapide;
    // Compares the bytes, because == would accept a zero that had lost its sign.
    ASSERT_EQ(std::memcmp(&relu, &v, sizeof v), 0) << rapide;
  };
  // Three kinds of value come out of each random number; the fixed seed gives the same sequence on
  // each run, so a failure can be reproduced.
  for (int i = 0; i < 60000; ++i) {
    // The first value is made from this number alone: for x = 1082503 the whole part is 1082503 -
    // 1000000 = 82503, and x % 5 = 3 divides it by 1000, giving 82.503.
    const uint64_t x = alea();
    // Decimals with a few digits as measures have, whole numbers, then any double at all.
    verifier(static_cast<double>(static_cast<int64_t>(x % 2000000) - 1000000) / std::pow(10.0, x % 5));
    // Shifting by 0 to 63 bits spreads the whole numbers over all sizes, from a single bit to the
    // full 64, where plain random numbers would nearly all be huge. Beyond 53 bits the conversion
    // rounds, so what gets tested is still an exact double.
    verifier(static_cast<double>(x >> (x % 64)));
    double v;
    // Takes the random bits as a double, which also reaches subnormal values and extreme
    // exponents; copying the bytes avoids reading an integer through a pointer to another type.
    std::memcpy(&v, &x, sizeof v);
    // NaN and the infinities are written as 0.0 and cannot read back as themselves, so they are
    // skipped.
    if (std::isfinite(v)) verifier(v);
  }
}

TEST(EcritureJson, TextesEchappes) {
  const struct {
    std::string texte;
    const char* ecrit;
  } cas[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
      {"/\x7f", "\"/\x7f\""},
      {"é€😀\u202f", "\"é€😀\u202f\""},
      // Ill-formed UTF-8 cannot come from reading; written, each bad sequence becomes U+FFFD.
      {"a\xff" "b", "\"a\xef\xbf\xbd" "b\""},
      {"\xc3", "\"\xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\""},
  };
  for (const auto& c : cas) {
    Dossier d;
    // The name is the first text in the output, so the part before it is fixed and the expected
    // prefix can be spelled out.
    d.structure.nom = c.texte;
    const std::string s = ecrire(d);
    // The prefix runs up to the comma after the closing quote, so an extra character at the end of
    // the text would be noticed.
    const std::string attendu = std::string(R"({"format":1,"structure":{"nom":)") + c.ecrit + ",";
    EXPECT_EQ(s.substr(0, attendu.size()), attendu) << c.ecrit;
    // Reading and writing again must change nothing, also where a bad sequence was replaced:
    // U+FFFD is then an ordinary character.
    EXPECT_EQ(relire(s), s);
  }
}

// The three outputs of the writer give the same text, byte for byte: a plain string, a wiping
// text, and the zone of the saves, written after what it holds and grown on the way (escaped
// texts are longer than the writer's estimate).
TEST(EcritureJson, LesTroisSortiesDonnentLeMemeTexte) {
  Dossier grand = dossier_complet();
  // Each of the 100000 control characters takes six bytes once escaped, about 600000 bytes for
  // this one member, far beyond its length in memory.
  grand.structure.commune = std::string(100000, '\x1f') + "\"\\";
  for (uint32_t i = 0; i < 2000; ++i) {
    // A copy and not a reference, since adding to the list may move the persons it holds.
    Personne p = grand.personnes[0];
    p.id = 100 + i;
    p.code = "B-" + std::to_string(i);
    grand.personnes.push_back(p);
  }
  const Dossier complet = dossier_complet();
  // The cast gives both pointers the same type; one dossier is const and the other is not, and the
  // list in braces needs a single type.
  for (const Dossier* d : {static_cast<const Dossier*>(&grand), &complet}) {
    const std::string attendu = ecrire(*d);
    TexteSecret secret;
    ecrire_dossier_json(*d, secret);
    EXPECT_EQ(secret.view(), attendu);
    ZoneSecrete zone;
    // Three bytes are in the zone before writing starts, so the writer has to continue after them
    // and keep them when the zone grows.
    zone.redimensionner(3);
    std::memcpy(zone.data(), "abc", 3);
    ecrire_dossier_json(*d, zone);
    // Checks the old content and the new text together: lost or overwritten bytes would show at
    // the front.
    EXPECT_EQ(zone.texte(), "abc" + attendu);
  }
}

// Writes, reads and compares for a full dossier, for unusual characters, for the limits of the
// types, and for values that are replaced on writing.
TEST(AllerRetourJson, ToutDossierRelitEgal) {
  const Dossier d = dossier_complet();
  const std::string s = ecrire(d);
  std::size_t position = 0;
  auto relu = lire_dossier_json(s, position);
  ASSERT_TRUE(relu) << relu.erreur();
  // The whole text must have been consumed, up to its last brace.
  EXPECT_EQ(position, s.size());
  EXPECT_TRUE(egalite_dossier(*relu, d));
  // Writing the result again is a second check, independent of the equality function.
  EXPECT_EQ(ecrire(*relu), s);
  // Names the zero byte on its own: text cut short there would be the usual way to lose data.
  EXPECT_EQ(relu->personnes[0].nom, std::string("Nul\0Octet", 9));
  EXPECT_EQ(relu->personnes[0].naissance, Naissance::annee_seule(-1957));
  // The equality treats 0.0 and -0.0 as the same, so a lost sign would pass it; the sign is
  // therefore looked at directly.
  EXPECT_TRUE(std::signbit(relu->bilans[0].valeurs.at(Mesure::Equilibre)));

  // Every byte value a well-formed text can hold survives.
  Dossier tous;
  // Covers the 128 one-byte characters, among them the zero byte, the quote, the backslash and all
  // the control characters.
  for (int c = 0; c < 0x80; ++c) tous.structure.nom += static_cast<char>(c);
  // Adds characters that take two, three and four bytes in UTF-8.
  tous.structure.nom += "ÿĀ￿𐀀􏿿";
  // The position stands at the end of the previous text and must go back to zero before another
  // text is read.
  position = 0;
  relu = lire_dossier_json(ecrire(tous), position);
  ASSERT_TRUE(relu);
  EXPECT_TRUE(egalite_dossier(*relu, tous));

  // The ends of the calendar and of the signed years read back as they were written.
  Dossier bornes;
  bornes.personnes.push_back(Personne{});
  // The years at both ends of the calendar do not fit the usual four digits, so this goes through
  // the signed form of dates in both directions.
  bornes.personnes[0].date_accueil = Date::min();
  bornes.personnes[0].date_sortie = Date::max();
  // The smallest signed value has no positive counterpart, so a reader that takes the digits first
  // and negates afterwards must handle it with care; the same value is used below as a map key and
  // as a financial year.
  bornes.personnes[0].naissance = Naissance::annee_seule(std::numeric_limits<int32_t>::min());
  bornes.personnes.push_back(Personne{});
  bornes.personnes[1].naissance = Naissance::complete(Date::min());
  // Here the limits are keys, so they pass through the quoted form of numbers.
  bornes.faits_marquants = {{std::numeric_limits<int32_t>::min(), "a"}, {std::numeric_limits<int32_t>::max(), "b"}};
  bornes.financeurs.subventions.push_back(Subvention{});
  bornes.financeurs.subventions[0].exercice = std::numeric_limits<int32_t>::min();
  bornes.financeurs.subventions[0].compte_rendu_du = Date::max();
  // The most negative finite double, followed by the smallest positive one, which a reader that
  // flushes tiny values to zero would lose.
  bornes.financeurs.subventions[0].montant_accorde = -std::numeric_limits<double>::max();
  bornes.financeurs.subventions[0].montant_verse = std::numeric_limits<double>::denorm_min();
  position = 0;
  relu = lire_dossier_json(ecrire(bornes), position);
  ASSERT_TRUE(relu) << relu.erreur();
  EXPECT_TRUE(egalite_dossier(*relu, bornes));

  // Values that slipped out of the model's range are written readable.
  Dossier abime;
  // This dossier is not expected to come back equal, since three of its values are replaced on
  // writing; what must hold is that the text can be read and then stays the same.
  abime.bilans.push_back(Bilan{});
  abime.bilans[0].valeurs[Mesure::Poids] = std::nan("");
  abime.financeurs.subventions.push_back(Subvention{});
  // The replacement has no sign, so negative infinity is written as 0.0 and not as -0.0.
  abime.financeurs.subventions[0].montant_verse = -std::numeric_limits<double>::infinity();
  abime.personnes.push_back(Personne{});
  // A lone 0xff is never valid UTF-8, so this name is written as U+FFFD.
  abime.personnes[0].prenom = "\xff";
  const std::string t = ecrire(abime);
  EXPECT_NE(t.find(R"("valeurs":{"poids":0.0})"), std::string::npos);
  EXPECT_NE(t.find(R"("montant_verse":0.0,)"), std::string::npos);
  // The second writing must match the first: the replacements happen once and are then ordinary
  // values.
  EXPECT_EQ(relire(t), t);
}

// Each input is read, written again in the normal form and searched for an expected piece, which
// shows at once that the form is accepted and what value it was given.
TEST(LectureJson, FormesAcceptees) {
  // The rows show the tolerant side of the reader. Undeclared members are skipped whatever they
  // hold, and left-out members take their defaults. A record may also come as an array in the
  // order of its members, and a short array leaves the rest at default: [[3,"Gym"]] gives a
  // programme that is active. In a map a repeated key keeps the later value, so two weights of 1
  // and 2 give 2.0, whereas a repeated member of a record is refused, as the next test shows.
  const struct {
    // Numbers end up as the nearest double: 1e-400 is too small and becomes 0.0, -0 keeps its
    // sign, and 0.30000000000000004441 is written back as 0.30000000000000004.
    const char* texte;
    const char* dans_l_ecrit;  // a piece of the text written back
  } cas[] = {
      {"{}", DOSSIER_VIDE.c_str()},
      {" \t\r\n{ } ", DOSSIER_VIDE.c_str()},
      // Members in another order, undeclared members of any kind, blanks between tokens.
      {R"({ "x" : [1, {"a": [true, null, -0.5e+3, "\u00e9\ud83d\ude00"]}], "format" : 7 ,)"
       R"( "structure" : { "commune" : "Rive" , "nom" : "N", "inconnu": {} } })",
       R"({"format":7,"structure":{"nom":"N","commune":"Rive","redacteur":""},"personnes":[])"},
      // The array form of a record, shorter than the record.
      {R"([2, {"nom": "A"}])", R"({"format":2,"structure":{"nom":"A","commune":"","redacteur":""},)"},
      {R"({"parametres":[]})", R"("parametres":{"lieu_signature":"","verrouillage_minutes":10}})"},
      {R"({"parametres":["Ici"]})", R"("parametres":{"lieu_signature":"Ici","verrouillage_minutes":10}})"},
      {R"({"personnes":[[7,"B-0007"]]})",
       R"("personnes":[{"id":7,"code":"B-0007","nom":"","prenom":"","naissance":null,"sexe":null,)"
       R"("date_accueil":"2027-01-01","origine":null,"pathologies":[],"ald":null,"date_sortie":null,)"
       R"("motif_sortie":null,"relance_3":null,"relance_6":null,"relance_12":null}])"},
      {R"({"programmes":[[3,"Gym"]]})",
       R"("programmes":[{"id":3,"nom":"Gym","creneau":"","lieu":"","intervenant":"","actif":true}])"},
      {R"({"financeurs":{"subventions":[[3,"Region"]]}})",
       R"("subventions":[{"id":3,"financeur":"Region","precision":"","objet":"","exercice":2027,)"
       R"("montant_accorde":0.0,"montant_verse":0.0,"date_convention":null,"compte_rendu_du":null}])"},
      {R"({"reglages":{"relances":[true,false,true]}})", R"("relances":{"m3":true,"m6":false,"m12":true})"},
      {R"({"reglages":{}})",
       R"("reglages":{"modele":"Standard","relances":{"m3":false,"m6":true,"m12":true},)"
       R"("delai_bilan_initial_jours":14,"duree_parcours_semaines":12,"seances_parcours":null})"},
      // Enumeration values as an object with one member whose value is null.
      {R"({"personnes":[{"sexe":{"Homme":null},"naissance":{"Date":"1957-03-04"}}]})",
       R"("naissance":{"Date":"1957-03-04"},"sexe":"Homme",)"},
      {R"({"orientations":[{"type_orientation":{ "AutreStructure" : null }}]})",
       R"("type_orientation":"AutreStructure",)"},
      {R"({"orientations":[{"id":1,"personne":2,"date":"2024-05-06"}]})",
       R"("type_orientation":"Club","partenaire":"","retour":null})"},
      // Optional members given as null or left out.
      {R"({"inscriptions":[{"historique":null,"fin":null},{}]})",
       R"("fin":null,"historique":null},{"id":0,"personne":0,"programme":0,"debut":"2027-01-01",)"
       R"("fin":null,"historique":null}])"},
      {R"({"inscriptions":[{"historique":{"suivies":3,"prevues":12}}]})", R"("historique":{"prevues":12,"suivies":3}})"},
      {R"({"inscriptions":[{"historique":[12,3]}]})", R"("historique":{"prevues":12,"suivies":3}})"},
      // Numbers: an integer for a double, any notation, the nearest double.
      {R"({"bilans":[{"valeurs":{"taille":168,"poids":8.25E1,"activite":1e-6,"tempsAssis":0.1e1}}]})",
       R"("valeurs":{"poids":82.5,"taille":168.0,"activite":1e-6,"tempsAssis":1.0}})"},
      {R"({"bilans":[{"valeurs":{"poids":1,"poids":2}}]})", R"("valeurs":{"poids":2.0}})"},
      {R"({"bilans":[{"valeurs":{"poids":1e-400,"taille":-0}}]})", R"("valeurs":{"poids":0.0,"taille":-0.0}})"},
      {R"({"bilans":[{"valeurs":{"poids":0.30000000000000004441}}]})", R"("valeurs":{"poids":0.30000000000000004}})"},
      // Maps in key order, a repeated key keeping the later value.
      {R"({"faits_marquants":{"2027":"c","-1":"a","5":"b","5":"B"}})",
       R"("faits_marquants":{"-1":"a","5":"B","2027":"c"}})"},
      {R"({"financeurs":{"suivi":{"subvention-2":{},"subvention-10":{},"ag-2025":{},"rapport-2024":{}}}})",
       R"("suivi":{"ag-2025":{"date":null,"faite_le":null,"sans_objet":false,"note":""},"rapport-2024":)"},
      {R"({"financeurs":{}})", DOSSIER_VIDE.c_str()},
      {R"({"financeurs":{"preparation":{"s":{"b":"2","a":"1","b":"3"}}}})", R"("preparation":{"s":{"a":"1","b":"3"}}})"},
      {R"({"prescriptions":[{}],"prescripteurs":[{}]})",
       R"("prescripteurs":[{"id":0,"civilite":null,"nom":"","prenom":"","profession":"MedecinGeneraliste",)"
       R"("specialite":"","lieu_exercice":"","adresse":"","code_postal":"","commune":"","telephone":"",)"
       R"("mssante":"","inactif":false}],"prescriptions":[{"id":0,"personne":0,"prescripteur":0,)"
       R"("date":"2027-01-01","fin":"2027-01-01"}]})"},
      {R"({"financeurs":{"echeances":[{}]}})",
       R"("echeances":[{"id":0,"libelle":"","date":"2027-01-01","pour":"","annuelle":false}])"},
      {R"({"bilans":[{}]})",
       R"("bilans":[{"id":0,"personne":0,"type_bilan":"Initial","date":"2027-01-01","intervenant":"",)"
       R"("valeurs":{}}])"},
      {R"({"financeurs":{"subventions":[{"financeur":{"Commune":null}}]}})",
       R"("subventions":[{"id":0,"financeur":"Commune","precision":"","objet":"","exercice":2027,)"},
      {R"({"seances":[{"presents":[]}]})", R"("seances":[{"id":0,"programme":0,"date":"2027-01-01","presents":[]}])"},
      {R"({"format":0,"format_bis":4294967296})", R"({"format":0,)"},
      {R"({"format":4294967295})", R"({"format":4294967295,)"},
      {R"({"structure":{"nom":"\"\\\/\b\f\n\r\t\u0041\u00E9\uD834\uDD1E"}})",
       "\"nom\":\"\\\"\\\\/\\b\\f\\n\\r\\tAé\xf0\x9d\x84\x9e\""},
  };
  for (const auto& c : cas) {
    const std::string ecrit = relire(c.texte);
    // A refusal comes back as its message, in which the piece is not found; printing both texts
    // then shows the cause.
    EXPECT_NE(ecrit.find(c.dans_l_ecrit), std::string::npos) << c.texte << "\n -> " << ecrit;
  }
}

// Each text is damaged or of the wrong type in one chosen way, and the complete message is
// compared, place included, so that wording and counting are both fixed.
TEST(LectureJson, RefusAvecMessageEtPlace) {
  // Columns count bytes from 1 and start again after a line break. A value of the wrong type is
  // reported at its last byte: in {"format":null} the word fills columns 11 to 14 and the message
  // says 14. Where an enumeration value is expected, a number or null is refused at its first byte
  // instead. A missing member is reported at the closing bracket of its record, and the first one
  // in declared order is named: {"m3":true} lacks two and the message says m6.
  const struct {
    // Texts with raw bytes are written as adjacent literals, so that a hex escape ends where it
    // should. Bad UTF-8 in a string is reported at the closing quote: the three bytes ed a0 80
    // fill columns 22 to 24 and the message gives 25.
    std::string texte;
    // For enumerations the message lists the accepted names, so a new name in the model also
    // changes the text expected here.
    const char* message;
  } cas[] = {
      {"",
       "EOF while parsing a value at line 1 column 0"},
      {"\xef""\xbb""\xbf""{}",
       "expected value at line 1 column 1"},
      {"{\"personnes\":[],\"personnes\":[]}",
       "duplicate field `personnes` at line 1 column 27"},
      {"{\"personnes\":[{\"nom\":\"a\",\"nom\":\"a\"}]}",
       "duplicate field `nom` at line 1 column 30"},
      {"{\"reglages\":{\"relances\":{\"m3\":true}}}",
       "missing field `m6` at line 1 column 35"},
      {"{\"reglages\":{\"relances\":{\"m12\":true,\"m6\":true}}}",
       "missing field `m3` at line 1 column 46"},
      {"{\"reglages\":{\"relances\":[true]}}",
       "invalid length 1, expected struct Relances with 3 elements at line 1 column 30"},
      {"{\"inscriptions\":[{\"historique\":{\"prevues\":1}}]}",
       "missing field `suivies` at line 1 column 44"},
      {"{\"inscriptions\":[{\"historique\":[1]}]}",
       "invalid length 1, expected struct Historique with 2 elements at line 1 column 34"},
      {"{\"inscriptions\":[{\"historique\":[ ]}]}",
       "invalid length 0, expected struct Historique with 2 elements at line 1 column 34"},
      {"{\"reglages\":{\"modele\":\"standard\"}}",
       "unknown variant `standard`, expected one of `Standard`, `ZorAvad`, `Personnalise` at line 1 column 32"},
      {"{\"prescripteurs\":[{\"civilite\":\"Mme\"}]}",
       "unknown variant `Mme`, expected `Madame` or `Monsieur` at line 1 column 35"},
      {"{\"personnes\":[{\"sexe\":\"homme\"}]}",
       "unknown variant `homme`, expected one of `Femme`, `Homme`, `NonPrecise` at line 1 column 29"},
      {"{\"orientations\":[{\"type_orientation\":\"club\"}]}",
       "unknown variant `club`, expected one of `Programme`, `Club`, `Professionnel`, `AutreStructure` at line 1 column 43"},
      {"{\"financeurs\":{\"subventions\":[{\"financeur\":\"ARS\"}]}}",
       "unknown variant `ARS`, expected one of `Ars`, `Ans`, `ConferenceFinanceurs`, `Region`, `Departement`, `Commune`, `AssuranceMaladie`, `Autre` at line 1 column 48"},
      {"{\"bilans\":[{\"valeurs\":{\"imc\":20}}]}",
       "unknown variant `imc`, expected one of `poids`, `taille`, `tourTaille`, `marche6`, `assisDebout`, `equilibre`, `prehension`, `ricciGagnon`, `activite`, `tempsAssis` at line 1 column 28"},
      {"{\"personnes\":[{\"pathologies\":[\"Diabete\",\"diabete\"]}]}",
       "unknown variant `diabete`, expected one of `Aucune`, `Surpoids`, `Diabete`, `Hypertension`, `CardioVasculaire`, `Cancer`, `Respiratoire`, `OsteoArticulaire`, `SanteMentale`, `Neurologique`, `PerteAutonomie`, `AutreChronique` at line 1 column 49"},
      {"{\"personnes\":[{\"naissance\":\"1957\"}]}",
       "unknown variant `1957`, expected `Date` or `Annee` at line 1 column 33"},
      {"{\"personnes\":[{\"naissance\":\"Date\"}]}",
       "invalid type: unit variant, expected newtype variant at line 1 column 33"},
      {"{\"personnes\":[{\"naissance\":{}}]}",
       "expected value at line 1 column 29"},
      {"{\"personnes\":[{\"naissance\":{\"Annee\":\"1957\"}}]}",
       "invalid type: string \"1957\", expected i32 at line 1 column 42"},
      {"{\"personnes\":[{\"naissance\":{\"Annee\":1957,\"Date\":\"2000-01-01\"}}]}",
       "expected value at line 1 column 40"},
      {"{\"bilans\":[{\"type_bilan\":1}]}",
       "expected value at line 1 column 26"},
      {"{\"bilans\":[{\"type_bilan\":null}]}",
       "expected value at line 1 column 26"},
      {"{\"bilans\":[{\"type_bilan\":true}]}",
       "expected value at line 1 column 26"},
      {"{\"bilans\":[{\"type_bilan\":[\"Final\"]}]}",
       "expected value at line 1 column 26"},
      {"{\"personnes\":[{\"sexe\":nul}]}",
       "expected ident at line 1 column 26"},
      {"{\"personnes\":[{\"sexe\":{\"Homme\":0}}]}",
       "invalid type: integer `0`, expected unit at line 1 column 32"},
      {"{\"personnes\":[{\"sexe\":{\"Homme\":null,\"Femme\":null}}]}",
       "expected value at line 1 column 35"},
      {"{\"personnes\":[{\"sexe\":{1:null}}]}",
       "invalid type: integer `1`, expected variant identifier at line 1 column 24"},
      {"{\"personnes\":null}",
       "invalid type: null, expected a sequence at line 1 column 17"},
      {"{\"personnes\":[{\"pathologies\":null}]}",
       "invalid type: null, expected a sequence at line 1 column 33"},
      {"{\"reglages\":null}",
       "invalid type: null, expected struct Reglages at line 1 column 16"},
      {"{\"format\":null}",
       "invalid type: null, expected u32 at line 1 column 14"},
      {"{\"orientations\":[null]}",
       "invalid type: null, expected struct Orientation at line 1 column 21"},
      {"{\"structure\":\"x\"}",
       "invalid type: string \"x\", expected struct Structure at line 1 column 16"},
      {"{\"structure\":{\"nom\":{}}}",
       "invalid type: map, expected a string at line 1 column 21"},
      {"{\"format\":[]}",
       "invalid type: sequence, expected u32 at line 1 column 11"},
      {"{\"format\":true}",
       "invalid type: boolean `true`, expected u32 at line 1 column 14"},
      {"{\"format\":\"1\"}",
       "invalid type: string \"1\", expected u32 at line 1 column 13"},
      {"{\"format\":-1}",
       "invalid value: integer `-1`, expected u32 at line 1 column 12"},
      {"{\"format\":4294967296}",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 20"},
      {"{\"format\":1.5}",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 13"},
      {"{\"format\":1e3}",
       "invalid type: floating point `1000.0`, expected u32 at line 1 column 13"},
      {"{\"format\":-0}",
       "invalid type: floating point `-0.0`, expected u32 at line 1 column 12"},
      {"{\"format\":123456789012345678901234}",
       "invalid type: floating point `1.2345678901234569e+23`, expected u32 at line 1 column 34"},
      {"{\"parametres\":{\"verrouillage_minutes\":1e-7}}",
       "invalid type: floating point `1e-7`, expected u32 at line 1 column 42"},
      {"{\"financeurs\":{\"subventions\":[{\"exercice\":2147483648}]}}",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 52"},
      {"{\"financeurs\":{\"subventions\":[{\"exercice\":-2147483649}]}}",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 53"},
      {"{\"financeurs\":{\"subventions\":[{\"montant_accorde\":null}]}}",
       "invalid type: null, expected f64 at line 1 column 53"},
      {"{\"bilans\":[{\"valeurs\":{\"poids\":\"82,5\"}}]}",
       "invalid type: string \"82,5\", expected f64 at line 1 column 37"},
      {"{\"bilans\":[{\"valeurs\":{\"poids\":1e400}}]}",
       "number out of range at line 1 column 36"},
      {"{\"bilans\":[{\"valeurs\":{\"poids\":-1e99999999999}}]}",
       "number out of range at line 1 column 44"},
      {"{\"financeurs\":{\"suivi\":null}}",
       "invalid type: null, expected a map at line 1 column 27"},
      {"{\"financeurs\":{\"preparation\":{\"subvention-1\":{\"actions\":1}}}}",
       "invalid type: integer `1`, expected a string at line 1 column 57"},
      {"{\"programmes\":[{\"actif\":\"oui\"}]}",
       "invalid type: string \"oui\", expected a boolean at line 1 column 29"},
      {"{\"prescriptions\":[{\"fin\":null}]}",
       "invalid type: null, expected a formatted date string at line 1 column 29"},
      {"{\"prescripteurs\":[{\"profession\":null}]}",
       "expected value at line 1 column 33"},
      {"{\"prescripteurs\":[{\"nom\":null}]}",
       "invalid type: null, expected a string at line 1 column 29"},
      {"{\"personnes\":[{\"date_accueil\":\"2024-13-01\"}]}",
       "input is out of range at line 1 column 42"},
      {"{\"personnes\":[{\"date_accueil\":\"hier\"}]}",
       "input contains invalid characters at line 1 column 36"},
      {"{\"personnes\":[{\"date_accueil\":\"2024-01\"}]}",
       "premature end of input at line 1 column 39"},
      {"{\"seances\":[{\"presents\":[1,-2]}]}",
       "invalid value: integer `-2`, expected u32 at line 1 column 29"},
      {"{\"faits_marquants\":{\"+5\":\"a\"}}",
       "invalid value: expected key to be a number in quotes at line 1 column 21"},
      {"{\"faits_marquants\":{\" 5\":\"a\"}}",
       "invalid value: expected key to be a number in quotes at line 1 column 21"},
      {"{\"faits_marquants\":{\"\":\"a\"}}",
       "invalid value: expected key to be a number in quotes at line 1 column 21"},
      {"{\"faits_marquants\":{\"05\":\"a\"}}",
       "invalid number at line 1 column 23"},
      {"{\"faits_marquants\":{\"5 \":\"a\"}}",
       "expected `\"` at line 1 column 23"},
      {"{\"faits_marquants\":{\"5.5\":\"a\"}}",
       "invalid type: floating point `5.5`, expected i32 at line 1 column 24"},
      {"{\"faits_marquants\":{\"3000000000\":\"a\"}}",
       "invalid value: integer `3000000000`, expected i32 at line 1 column 31"},
      {"{\"format\":1",
       "EOF while parsing an object at line 1 column 11"},
      {"{\"format\"",
       "EOF while parsing an object at line 1 column 9"},
      {"{\"format\":",
       "EOF while parsing a value at line 1 column 10"},
      {"{\"personnes\":[",
       "EOF while parsing a list at line 1 column 14"},
      {"{\"personnes\":[{},",
       "EOF while parsing a value at line 1 column 17"},
      {"{\"structure\":{\"nom\":\"abc",
       "EOF while parsing a string at line 1 column 24"},
      {"{\"structure\":{\"nom\":\"\\u12",
       "EOF while parsing a string at line 1 column 25"},
      {"{\"format\" 1}",
       "expected `:` at line 1 column 11"},
      {"{\"personnes\":[{} {}]}",
       "expected `,` or `]` at line 1 column 18"},
      {"{\"format\":1 \"x\":2}",
       "expected `,` or `}` at line 1 column 13"},
      {"{\"format\":tru}",
       "expected ident at line 1 column 14"},
      {"{\"format\":01}",
       "invalid number at line 1 column 12"},
      {"{\"format\":-}",
       "invalid number at line 1 column 12"},
      {"{\"format\":1.}",
       "invalid number at line 1 column 13"},
      {"{\"format\":1e+}",
       "invalid number at line 1 column 14"},
      {"{\"structure\":{\"nom\":\"a\\xb\"}}",
       "invalid escape at line 1 column 24"},
      {"{\"structure\":{\"nom\":\"\\u12g4\"}}",
       "invalid escape at line 1 column 27"},
      {"{\"structure\":{\"nom\":\"\\ud800\"}}",
       "unexpected end of hex escape at line 1 column 28"},
      {"{\"structure\":{\"nom\":\"\\ud800\\n\"}}",
       "unexpected end of hex escape at line 1 column 29"},
      {"{\"structure\":{\"nom\":\"\\udc00\"}}",
       "lone leading surrogate in hex escape at line 1 column 27"},
      {"{\"structure\":{\"nom\":\"\\ud800\\u0041\"}}",
       "lone leading surrogate in hex escape at line 1 column 33"},
      {"{\"structure\":{\"nom\":\"a\xff""b\"}}",
       "invalid unicode code point at line 1 column 25"},
      {"{\"structure\":{\"nom\":\"\xed""\xa0""\x80""\"}}",
       "invalid unicode code point at line 1 column 25"},
      {"{\"structure\":{\"nom\":\"a\tb\"}}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 23"},
      {"{1:2}",
       "key must be a string at line 1 column 2"},
      {"{,}",
       "key must be a string at line 1 column 2"},
      {"{\"personnes\":[],}",
       "trailing comma at line 1 column 17"},
      {"{\"personnes\":[{},]}",
       "trailing comma at line 1 column 18"},
      {"{\"reglages\":{\"relances\":[true,true,true,false]}}",
       "trailing characters at line 1 column 41"},
      {"{\"reglages\":{\"relances\":[true,true,true,]}}",
       "trailing comma at line 1 column 41"},
      {"{\"reglages\":{\"relances\":[true,true,true} }",
       "trailing characters at line 1 column 40"},
      {"[1,{},[],[],[],[],[],[],{},{},{},{},[],[],0]",
       "trailing characters at line 1 column 43"},
      {"nul",
       "EOF while parsing a value at line 1 column 3"},
      {"null",
       "invalid type: null, expected struct Dossier at line 1 column 4"},
      {"x",
       "expected value at line 1 column 1"},
      {"{\"x\":[1,]}",
       "expected value at line 1 column 9"},
      {"{\"x\":{\"a\":1,}}",
       "key must be a string at line 1 column 13"},
      {"{\"x\":{\"a\" 1}}",
       "expected `:` at line 1 column 11"},
      {"{\"x\":[1 2]}",
       "expected `,` or `]` at line 1 column 9"},
      {"{\"x\":\"\\q\"}",
       "invalid escape at line 1 column 8"},
      {"{\"x\":01}",
       "invalid number at line 1 column 7"},
      {"{\"x\":[",
       "EOF while parsing a list at line 1 column 6"},
      {"{\"x\":{\"a\":1",
       "EOF while parsing an object at line 1 column 11"},
      // One rule for places: a value taken points at its last byte (a repeated name, a variant
      // named without its value), whatever follows it; a record as a whole at its bracket.
      {"{\"format\":1, \"format\" :1}",
       "duplicate field `format` at line 1 column 21"},
      {"{\"personnes\":[[0,\"\",\"\",\"\",\"Date\", null]]}",
       "invalid type: unit variant, expected newtype variant at line 1 column 32"},
      {"{\"personnes\":[[0,\"\",\"\", [] ]]}",
       "invalid type: sequence, expected a string at line 1 column 25"},
      {"{\"reglages\":{\"relances\":{\"m3\":true} , \"modele\":\"Standard\"}}",
       "missing field `m6` at line 1 column 35"},
      {"{\"reglages\":{\"relances\":[true ] , \"modele\":\"Standard\"}}",
       "invalid length 1, expected struct Relances with 3 elements at line 1 column 31"},
      // Members that must hold a value of their own form.
      {"{\"bilans\":[{\"valeurs\":{\"poids\":null}}]}",
       "invalid type: null, expected f64 at line 1 column 35"},
      {"{\"bilans\":[{\"valeurs\":[]}]}",
       "invalid type: sequence, expected a map at line 1 column 23"},
      {"{\"financeurs\":{\"subventions\":null}}",
       "invalid type: null, expected a sequence at line 1 column 33"},
      {"{\"financeurs\":{\"echeances\":{}}}",
       "invalid type: map, expected a sequence at line 1 column 28"},
      {"{\"financeurs\":{\"preparation\":{\"subvention-1\":null}}}",
       "invalid type: null, expected a map at line 1 column 49"},
      {"{\"financeurs\":{\"subventions\":[{\"financeur\":\"region\"}]}}",
       "unknown variant `region`, expected one of `Ars`, `Ans`, `ConferenceFinanceurs`, `Region`, `Departement`, `Commune`, `AssuranceMaladie`, `Autre` at line 1 column 51"},
      {"{\"orientations\":[{\"type_orientation\":null}]}",
       "expected value at line 1 column 38"},
      {"{\"orientations\":[{\"retour\":\"oui\"}]}",
       "invalid type: string \"oui\", expected a boolean at line 1 column 32"},
      {"{\n  \"format\": 1,\n  \"personnes\": null\n}",
       "invalid type: null, expected a sequence at line 3 column 19"},
  };
  for (const auto& c : cas) {
    // Starts from zero for each row, because the reader takes its starting point from this
    // variable.
    std::size_t position = 0;
    const auto r = lire_dossier_json(c.texte, position);
    // Stops at the first text wrongly accepted, since there would be no message to compare.
    ASSERT_FALSE(r) << c.texte;
    EXPECT_EQ(r.erreur(), c.message) << c.texte;
    // A refusal leaves the position where it was, however far the reader had got in the text.
    EXPECT_EQ(position, 0u);
  }
}

// The expected result is not written down but asked from lire_date_iso, so the test stays right if
// the calendar's own rules change; it demands only that the JSON reader agrees, for leap days,
// signs, blanks and wrong separators alike.
TEST(LectureJson, DatesLuesCommeLeCalendrierLesLit) {
  // Usual dates are read directly; the result, or the refusal, must be the calendar's own.
  for (const char* texte : {"2024-02-29", "2023-02-29", "0000-01-01", "9999-12-31", "2024-00-10", "2024-13-01",
                            "2024-04-31", "2024-1-05", " 2024-01-05", "2024-01-05 ", "+2024-01-05", "20240-1-05",
                            "2024/01/05", "-0001-12-31", "2024-01-0x"}) {
    // Places the date in an otherwise default assessment, so nothing else in the text can cause a
    // refusal.
    const std::string json = std::string(R"({"bilans":[{"date":")") + texte + R"("}]})";
    std::size_t position = 0;
    const auto lu = lire_dossier_json(json, position);
    const auto attendu = lire_date_iso(texte);
    // Compares acceptance first; after that, either the two dates or the two messages can be used.
    ASSERT_EQ(lu.ok(), attendu.ok()) << texte;
    if (attendu) {
      EXPECT_EQ(lu->bilans[0].date, *attendu) << texte;
    } else {
      // Looks for the calendar's message at the very start of the refusal, because the JSON reader
      // adds the line and column after it.
      EXPECT_EQ(lu.erreur().rfind(message_erreur_date(attendu.erreur()), 0), 0u) << texte << " : " << lu.erreur();
    }
  }
}

TEST(LectureJson, LitUneValeurDepuisLaPositionDonnee) {
  // Blanks before the value are skipped, what follows is left to the caller, and lines and
  // columns count from the start of the whole text.
  const std::string texte = "xx\n  {}  {\"format\":2} suite";
  // Index 3 is the first character of the second line, two blanks before the empty object.
  std::size_t position = 3;
  auto r = lire_dossier_json(texte, position);
  ASSERT_TRUE(r);
  // The braces are at 5 and 6, so the position is 7, right after the value; the blanks that follow
  // are not consumed.
  EXPECT_EQ(position, 7u);
  // Goes on from 7 without any adjustment: the reader skips the two blanks itself, which is what
  // lets a caller read several values one after the other.
  r = lire_dossier_json(texte, position);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->format, 2u);
  EXPECT_EQ(texte.substr(position), " suite");
  position = 0;
  // From zero the first byte is a letter that starts no value, so the refusal is at the very
  // beginning.
  r = lire_dossier_json(texte, position);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), "expected value at line 1 column 1");
  // The text has 27 bytes, so this is index 24. The second line starts at index 3, which makes it
  // column 24 - 3 + 1 = 22: the place is counted over the whole text and not from where reading
  // began.
  position = texte.size() - 3;
  r = lire_dossier_json(texte, position);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), "expected value at line 2 column 22");
  // The position is also restored when reading did not start at zero.
  EXPECT_EQ(position, texte.size() - 3);
}

// Both kinds of bracket count towards the same limit.
TEST(LectureJson, ProfondeurLimiteeA127Niveaux) {
  // The dossier's own object is the first level; the 128th opening bracket is refused, also
  // in a value that is only skipped.
  const auto imbrique = [](int niveaux, const char* ouvrant, const char* fermant) {
    // The dossier's own brace is level one, so the loops start at 1 and add niveaux - 1 more
    // levels around the 0.
    std::string t = R"({"x":)";
    for (int i = 1; i < niveaux; ++i) t += ouvrant;
    t += "0";
    for (int i = 1; i < niveaux; ++i) t += fermant;
    return t + "}";
  };
  // The deep value sits in an undeclared member, so once accepted it leaves no trace and the
  // default dossier comes out.
  EXPECT_EQ(relire(imbrique(127, "[", "]")), DOSSIER_VIDE);
  EXPECT_EQ(relire(imbrique(127, R"({"a":)", "}")), DOSSIER_VIDE);
  // The opening text takes 5 bytes and 127 brackets follow, so the one that goes too far is at
  // column 5 + 127 = 132.
  EXPECT_EQ(relire(imbrique(128, "[", "]")), "refus : recursion limit exceeded at line 1 column 132");
  // Each level takes 5 bytes here, so the last brace is at 5 + 126 x 5 + 1 = 636.
  EXPECT_EQ(relire(imbrique(128, R"({"a":)", "}")), "refus : recursion limit exceeded at line 1 column 636");
  // Hostile depths are refused as soon as the limit is reached.
  EXPECT_EQ(relire(R"({"x":)" + std::string(1000000, '[')), "refus : recursion limit exceeded at line 1 column 132");
}

// ---- Reading in parts side by side

// A dossier whose lists hold several elements, some of whose texts hold what looks like a
// boundary between elements or the start of a list, so that guessed cuts fall in strings.
Dossier dossier_a_decouper() {
  Dossier d = dossier_complet();
  // Quotes inside these texts are escaped when written, so a decoy for the start of a list appears
  // with backslashes; the one made of braces and a comma has nothing to escape and looks exactly
  // like a real boundary.
  const std::string leurres[] = {"},{", R"(},{"id":1,"bilans":[)", R"("],"personnes":[{)", "a\"},{\"b", "]"};
  // Six rounds over five decoys, so the first one is used twice; the remainder keeps the index
  // within the array.
  for (int k = 0; k < 6; ++k) {
    const std::string leurre = leurres[static_cast<std::size_t>(k) % std::size(leurres)];
    Personne p = d.personnes[0];
    p.id = static_cast<uint32_t>(100 + k);
    // The round number is added to the decoy, so each added person has a name of its own and a
    // part put back in the wrong place would break the equality.
    p.nom = leurre + std::to_string(k);
    d.personnes.push_back(p);
    Bilan b = d.bilans[0];
    b.intervenant = leurre;
    d.bilans.push_back(b);
    Programme g = d.programmes[0];
    g.nom = leurre;
    d.programmes.push_back(g);
    // Takes the first two enrolments in turn, the complete one and the default one, so that long
    // and short elements alternate in the list.
    d.inscriptions.push_back(d.inscriptions[static_cast<std::size_t>(k) % 2]);
    d.seances.push_back(d.seances[0]);
    d.orientations.push_back(d.orientations[0]);
    d.orientations.back().partenaire = leurre;
    d.prescripteurs.push_back(d.prescripteurs[0]);
    d.prescripteurs.back().nom = leurre;
    d.prescriptions.push_back(d.prescriptions[0]);
  }
  // The structure is written before the lists, so this false start of a list comes earlier in the
  // text than the real ones.
  d.structure.nom = R"(x"],"personnes":[{"id":1}],"bilans":[{)";
  return d;
}

// Both readings of a text: the same dossier, or the same refusal, and the same position.
void comparer_lectures(std::string_view texte, std::size_t octets_par_tranche, std::string_view cas) {
  // Two positions, so that the readings start from the same point without one affecting the other.
  std::size_t p1 = 0, p2 = 0;
  // The reading in one pass is the reference; the other must match it whatever the size of its
  // parts.
  const auto seq = lire_dossier_json_sequentiel(texte, p1);
  const auto par = lire_dossier_json_en_parties(texte, p2, octets_par_tranche);
  // Shows the refusal of whichever reading failed when only one did; it is evaluated on a mismatch
  // alone, so erreur() is never asked of a successful result. The ASSERT leaves this function and
  // the caller's loop continues.
  ASSERT_EQ(seq.ok(), par.ok()) << cas << " (" << octets_par_tranche << ") " << (seq ? par.erreur() : seq.erreur());
  // The position must agree after a refusal as well as after a success.
  EXPECT_EQ(p1, p2) << cas;
  if (seq) {
    EXPECT_TRUE(egalite_dossier(*seq, *par)) << cas << " (" << octets_par_tranche << ")";
  } else {
    // The text of the refusal includes line and column, so this also checks that a part counts its
    // places from the start of the whole text.
    EXPECT_EQ(seq.erreur(), par.erreur()) << cas << " (" << octets_par_tranche << ")";
  }
}

TEST(LectureJsonEnParties, MemeDossierQueLaLectureEnUnePasse) {
  const Dossier d = dossier_a_decouper();
  const std::string texte = ecrire(d);
  // Sizes from 0, which must be accepted too, and 1, which asks for the smallest parts, up to
  // 5000. The small ones make it likely that a cut is tried inside a decoy.
  for (const std::size_t octets : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{5000}}) {
    std::size_t position = 0;
    const auto lu = lire_dossier_json_en_parties(texte, position, octets);
    ASSERT_TRUE(lu) << lu.erreur();
    EXPECT_EQ(position, texte.size());
    // Compared with the dossier that was written, and not merely with the other reading, so an
    // error common to both would still be seen.
    EXPECT_TRUE(egalite_dossier(*lu, d)) << octets;
  }
  // Blanks between elements, a list written twice is refused as usual, members in another
  // order, unknown members holding lists (a guessed cut inside an element), two dossiers one
  // after the other.
  const std::string avec_blancs = R"({"personnes" : [ {"id":1} ,
    {"id":2},{"id":3}  ,{"id":4}],"bilans":[{"id":1},{"id":2}] })";
  // In the text with two dossiers, only the first is read and the position must stop after it. The
  // texts with a member y hold lists inside a person, where a boundary between two inner elements
  // looks like one between persons.
  const std::string variantes[] = {
      avec_blancs,
      R"({"bilans":[{"id":1},{"id":2}],"personnes":[{"id":1},{"id":2}],"x":[{"a":"},{"},{}]})",
      R"({"personnes":[{"id":1},{"id":2}],"personnes":[{"id":3},{"id":4}]})",
      R"({"personnes":[],"bilans":[],"seances":[{"id":1,"presents":[1,2]},{"id":2,"presents":[]}]})",
      R"({"prescriptions":[{"id":1},{"id":2},{"id":3}]} {"personnes":[{"id":1},{"id":2}]})",
      R"({"personnes":[{"id":1,"y":{"bilans":[{"a":1},{"b":2}]}},{"id":2}],"bilans":[{"id":5},{"id":6}]})",
      R"({"personnes":[{"id":1,"y":[{"a":1},{"b":2}]},{"id":2}],"bilans":[{"id":5},{"id":6}]})",
  };
  for (const std::string& t : variantes) {
    // The input itself serves as the label, so a failure shows which text was being read.
    for (const std::size_t octets : {std::size_t{1}, std::size_t{3}, std::size_t{20}}) comparer_lectures(t, octets, t);
  }
  // The second dossier contains the same list names and boundaries as the first, and none of it
  // may be taken into the first.
  comparer_lectures(texte + texte, 1, "deux dossiers");
}

TEST(LectureJsonEnParties, RefusIdentiquesALaLectureEnUnePasse) {
  // The first refusal in the text wins, with the usual message and place, wherever the text
  // is damaged: in an element of a cut list, at a boundary between parts, in a list's bracket.
  const std::string texte = ecrire(dossier_a_decouper());
  // Cuts the text every five bytes, starting with the empty text, so that the end falls in names,
  // numbers, escapes and between elements.
  for (std::size_t fin = 0; fin < texte.size(); fin += 5) comparer_lectures(texte.substr(0, fin), 16, "tronqué");
  // Six of these seven characters have a meaning in JSON, so a replacement can close a list too
  // soon, open a string or split an element; the x breaks numbers, names and literals.
  constexpr char REMPLACANTS[] = {'x', ',', ']', '}', '"', '{', '['};
  for (std::size_t i = 0; i < texte.size(); i += 2) {
    // Starts again from the intact text, so each case has one changed byte at most.
    std::string t = texte;
    // Since i is even, i / 2 goes up by one each time and walks through the seven characters: x at
    // 0, a comma at 2, and x again at 14. A change inside a string may leave the text valid, which
    // is fine, as the test only asks that both readings agree.
    t[i] = REMPLACANTS[i / 2 % std::size(REMPLACANTS)];
    // Alternates between parts of 16 bytes and of 1, so that damage is met both within a part and
    // near its edges.
    comparer_lectures(t, i % 4 == 0 ? 16 : 1, "octet " + std::to_string(i) + " devenu " + t[i]);
  }
  // Depth counted as in one pass inside an element read apart: a person at the third level.
  const auto imbrique = [](int niveaux) {
    // The deep value is in the second of three persons, so in a reading by parts it may be handled
    // away from the start of the list.
    return R"({"personnes":[{"id":1},{"id":2,"x":)" + std::string(static_cast<std::size_t>(niveaux), '[') +
           std::string(static_cast<std::size_t>(niveaux), ']') + R"(},{"id":3}]})";
  };
  // The dossier, its list and the person take three levels, so 124 brackets reach the limit of 127
  // and 125 go past it. A part that started counting again at zero would accept the last two
  // cases, which the reading in one pass refuses.
  for (const int niveaux : {123, 124, 125, 126}) comparer_lectures(imbrique(niveaux), 1, "imbrication");
  std::size_t position = 0;
  // Asks for acceptance outright, because the comparison above would also be satisfied if both
  // readings refused.
  EXPECT_TRUE(lire_dossier_json_en_parties(imbrique(124), position, 1));
  EXPECT_FALSE(lire_dossier_json_en_parties(imbrique(125), position, 1));
}

}  // namespace test_json
