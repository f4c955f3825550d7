// The web edition's backup as values read in place and as records: what each kind of field
// accepts and holds, the two forms of a record, the order in which errors are found, and the
// words of each refusal.
#include <gtest/gtest.h>

#include <string>

#include "noyau/reprise/web_base.hpp"

namespace test_web_base {

// A text that does not parse marks the test as failed without ending it, and the caller goes on
// with a default value. The helper is therefore for valid JSON; texts meant to be refused go
// straight to lire_valeur_json.
ValeurJson analyser(std::string_view texte) {
  auto v = lire_valeur_json(texte);
  EXPECT_TRUE(v) << texte << " : " << (v ? "" : v.erreur());
  return v ? std::move(v).valeur() : ValeurJson{};
}

// The common shape of the record readers. Because R appears in it, passing a reader's name alone
// to verdict or lu is enough for the compiler to deduce the record type.
template <class R>
using Lecteur = Resultat<R> (*)(const ValeurJson&);

// The refusal message of a reader on a text, or "lu" when the record is read.
template <class R>
std::string verdict(Lecteur<R> lire, std::string_view texte) {
  const auto r = lire(analyser(texte));
  return r ? "lu" : r.erreur();
}

// Reads a record that is expected to be accepted. A refusal is reported with its message and a
// default R is returned, so the checks that follow still have an object to look at. Callers often
// pass a temporary text and use the record afterwards, so the record must own what it holds.
template <class R>
R lu(Lecteur<R> lire, std::string_view texte) {
  auto r = lire(analyser(texte));
  EXPECT_TRUE(r) << texte << " : " << (r ? "" : r.erreur());
  return r ? std::move(r).valeur() : R{};
}

std::string profondeur(int niveaux) { return std::string(niveaux, '[') + std::string(niveaux, ']'); }

// The kind depends on how the number is written and on its range. Digits alone give NonSigne up to
// 2^64 − 1, a negative integer gives Signe down to −2^63. Past these bounds, or with a fraction or
// an exponent, it is Flottant: 1.0 and 1e1 stay floating although their values are whole.
TEST(ValeurJsonWeb, NombresGardentLeurFormeEntiere) {
  struct Cas {
    const char* texte;
    NombreJson::Genre genre;
    double valeur;
  };
  // A double cannot hold every integer near 2^64, so 18446744073709551615.0 is rounded to
  // 18446744073709551616.0. Rows two and three thus expect the same valeur and only genre
  // separates them; the two rows around −2^63 work the same way.
  const Cas cas[] = {
      {"0", NombreJson::NonSigne, 0},
      {"18446744073709551615", NombreJson::NonSigne, 18446744073709551615.0},
      {"18446744073709551616", NombreJson::Flottant, 18446744073709551616.0},
      {"-1", NombreJson::Signe, -1},
      {"-9223372036854775808", NombreJson::Signe, -9223372036854775808.0},
      {"-9223372036854775809", NombreJson::Flottant, -9223372036854775809.0},
      {"1.0", NombreJson::Flottant, 1},
      {"1e1", NombreJson::Flottant, 10},
      {"82.5", NombreJson::Flottant, 82.5},
  };
  for (const Cas& c : cas) {
    const ValeurJson v = analyser(c.texte);
    ASSERT_TRUE(v.nombre()) << c.texte;
    EXPECT_EQ(v.nombre()->genre, c.genre) << c.texte;
    EXPECT_EQ(v.nombre()->en_f64(), c.valeur) << c.texte;
  }
  // The comparison through en_f64 would accept a neighbouring integer lost to rounding, so both
  // extremes are also compared exactly, in i for the signed form and in u for the unsigned one.
  EXPECT_EQ(analyser("-9223372036854775808").nombre()->i, INT64_MIN);
  EXPECT_EQ(analyser("18446744073709551615").nombre()->u, UINT64_MAX);
}

// Names sort by their UTF-8 bytes: B is 0x42, a is 0x61, n and z follow, and é starts with 0xC3,
// after the ASCII letters. The three members called nom become one entry holding the last value.
TEST(ValeurJsonWeb, MembreRepeteGardeSaDerniereValeurEtMembresEnOrdreDesOctets) {
  const ValeurJson v = analyser(R"({"z":1,"nom":"A","é":2,"B":3,"nom":"B","a":4,"nom":"C"})");
  std::string noms;
  for (const auto& [nom, valeur] : v.membres()) noms += nom + " ";
  EXPECT_EQ(noms, "B a nom z é ");
  EXPECT_EQ(v.membres()[2].second.texte(), "C");
  EXPECT_EQ(v.membre("nom")->texte(), "C");
  EXPECT_FALSE(v.membre("Nom"));
  EXPECT_FALSE(v.membre("x"));
  // In the order of the text, each occurrence.
  noms.clear();
  // The callback answers true each time and all seven members are visited, repeats included: this
  // walk neither sorts nor merges, unlike membres().
  v.pour_chaque_membre([&](std::string_view nom, const ValeurJson&) {
    noms += std::string(nom) + " ";
    return true;
  });
  EXPECT_EQ(noms, "z nom é B nom a nom ");
}

// Arrays and objects count alike towards the depth, and 127 levels are the most accepted: 126
// brackets around {} make 127 and pass, 127 brackets around {} make 128 and are refused.
TEST(ValeurJsonWeb, TextesRefusesEtProfondeur) {
  EXPECT_TRUE(lire_valeur_json(" \t\r\n{} \n"));
  EXPECT_TRUE(lire_valeur_json(profondeur(127)));
  EXPECT_TRUE(lire_valeur_json(std::string(126, '[') + "{}" + std::string(126, ']')));
  // 1e999 follows the JSON grammar but exceeds the largest double, about 1.8e308; it is refused,
  // not turned into an infinity. The last row goes too deep through an object that has members,
  // not just through empty containers.
  const std::string refuses[] = {
      "",
      "\xEF\xBB\xBF{}",  // a byte-order mark is not a blank
      "{} {}",
      "{\"a\":1,}",
      "[1 2]",
      "{'a':1}",
      "nul",
      "\"\\x\"",
      "01",
      "1e999",
      profondeur(128),
      std::string(127, '[') + "{}" + std::string(127, ']'),
      std::string(127, '[') + "{\"x\":[1, {}]}" + std::string(127, ']'),
  };
  for (const std::string& t : refuses) EXPECT_FALSE(lire_valeur_json(t)) << t.substr(0, 40);
}

// Each row compares the whole refusal message. A value of the wrong JSON type gives "invalid
// type"; an integer outside the u32 range gives "invalid value". So 4294967296, one more than the
// maximum, belongs to the second family, and 24.0 to the first.
TEST(LectureBaseWeb, ChaqueSorteDeMembreAccepteEtRefuse) {
  struct Cas {
    // A plain function pointer lets one table mix readers of different records. The lambdas below
    // capture nothing and so convert to it; one with a capture would not compile here.
    std::string (*lire)(std::string_view);
    const char* texte;
    const char* attendu;
  };
  const auto personne = [](std::string_view t) { return verdict(lire_personne_web_json, t); };
  const auto bilan = [](std::string_view t) { return verdict(lire_bilan_web_json, t); };
  const auto programme = [](std::string_view t) { return verdict(lire_programme_web_json, t); };
  const auto inscription = [](std::string_view t) { return verdict(lire_inscription_web_json, t); };
  const auto historique = [](std::string_view t) { return verdict(lire_historique_web_json, t); };
  const auto seance = [](std::string_view t) { return verdict(lire_seance_web_json, t); };
  const auto reglages = [](std::string_view t) { return verdict(lire_reglages_web_json, t); };
  const auto relances = [](std::string_view t) { return verdict(lire_relances_web_json, t); };
  const auto base = [](std::string_view t) { return verdict(lire_base_web_json, t); };
  // Null passes for optional members only, and {"seances":[[]]} is read because an empty array is
  // a record with no member given. In the row with valeurs and date both are wrong, but the
  // message is about date, which sorts first: 123.456e1 is shown as 1234.56. For
  // 18446744073709551616, the text 18446744073709552000.0 has the shortest digits that lead back
  // to the same double, padded with zeros.
  const Cas cas[] = {
      // text
      {personne, R"({"nom":""})", "lu"},
      {personne, R"({"nom":null})", "invalid type: null, expected a string"},
      {personne, R"({"id":12})", "invalid type: integer `12`, expected a string"},
      {personne, R"({"code":-3})", "invalid type: integer `-3`, expected a string"},
      {personne, R"({"code":["B-0001"]})", "invalid type: sequence, expected a string"},
      {personne, R"({"prenom":{"x":1}})", "invalid type: map, expected a string"},
      // optional text
      {personne, R"({"sexe":null,"dateSortie":null})", "lu"},
      {personne, R"({"naissance":1971})", "invalid type: integer `1971`, expected a string"},
      {personne, R"({"ald":true})", "invalid type: boolean `true`, expected a string"},
      {bilan, R"({"date":2025.5})", "invalid type: floating point `2025.5`, expected a string"},
      // list of texts
      {personne, R"({"pathologies":[]})", "lu"},
      {personne, R"({"pathologies":null})", "invalid type: null, expected a sequence"},
      {personne, R"({"pathologies":"Diabète"})", R"(invalid type: string "Diabète", expected a sequence)"},
      {personne, R"({"pathologies":["Diabète",3]})", "invalid type: integer `3`, expected a string"},
      {seance, R"({"presents":["p1",null]})", "invalid type: null, expected a string"},
      {seance, R"({"presents":null})", "invalid type: null, expected a sequence"},
      // list of records
      {base, R"({"personnes":[]})", "lu"},
      {base, R"({"personnes":{}})", "invalid type: map, expected a sequence"},
      {base, R"({"bilans":[null]})", "invalid type: null, expected struct BilanWeb"},
      {base, R"({"seances":[[]]})", "lu"},
      // optional record
      {inscription, R"({"historique":null})", "lu"},
      {inscription, R"({"historique":5})", "invalid type: integer `5`, expected struct HistoriqueWeb"},
      {reglages, R"({"relances":"oui"})", R"(invalid type: string "oui", expected struct RelancesWeb)"},
      // truth value
      {relances, R"({"m3":true,"m6":false})", "lu"},
      {relances, R"({"m3":null})", "invalid type: null, expected a boolean"},
      {relances, R"({"m12":1})", "invalid type: integer `1`, expected a boolean"},
      {relances, R"({"m6":"a\"\\\u0001é"})", R"(invalid type: string "a\"\\\u{1}é", expected a boolean)"},
      // optional truth value
      {programme, R"({"actif":null})", "lu"},
      {programme, R"({"actif":"true"})", R"(invalid type: string "true", expected a boolean)"},
      // count
      {historique, R"({"prevues":0,"suivies":4294967295})", "lu"},
      {historique, R"({"prevues":-1})", "invalid value: integer `-1`, expected u32"},
      {historique, R"({"suivies":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {historique, R"({"prevues":-9223372036854775808})",
       "invalid value: integer `-9223372036854775808`, expected u32"},
      {historique, R"({"prevues":24.0})", "invalid type: floating point `24.0`, expected u32"},
      {historique, R"({"prevues":14.0})", "invalid type: floating point `14.0`, expected u32"},
      {historique, R"({"prevues":1e1})", "invalid type: floating point `10.0`, expected u32"},
      // a number not written whole is shown in its shortest decimal form, never with an exponent
      {historique, R"({"prevues":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u32"},
      {historique, R"({"prevues":1e-7})", "invalid type: floating point `0.0000001`, expected u32"},
      {historique, R"({"suivies":-0})", "invalid type: floating point `-0.0`, expected u32"},
      {bilan, R"({"date":-2.5e-3})", "invalid type: floating point `-0.0025`, expected a string"},
      {bilan, R"({"date":1E21})", "invalid type: floating point `1000000000000000000000.0`, expected a string"},
      {bilan, R"({"valeurs":{"poids":"82"},"date":123.456e1})", "invalid type: floating point `1234.56`, expected a string"},
      {historique, R"({"prevues":null})", "invalid type: null, expected u32"},
      {historique, R"({"suivies":"12"})", R"(invalid type: string "12", expected u32)"},
      // optional count
      {reglages, R"({"delaiBilanInitialJours":null})", "lu"},
      {reglages, R"({"delaiBilanInitialJours":"14"})", R"(invalid type: string "14", expected u32)"},
      {reglages, R"({"seancesParcours":-2})", "invalid value: integer `-2`, expected u32"},
      // number map
      {bilan, R"({"valeurs":{}})", "lu"},
      {bilan, R"({"valeurs":{"poids":"82,5"}})", R"(invalid type: string "82,5", expected f64)"},
      {bilan, R"({"valeurs":{"poids":true}})", "invalid type: boolean `true`, expected f64"},
      {bilan, R"({"valeurs":null})", "invalid type: null, expected a map"},
      {bilan, R"({"valeurs":[82.5]})", "invalid type: sequence, expected a map"},
      // records of the wrong JSON type
      {personne, "null", "invalid type: null, expected struct PersonneWeb"},
      {personne, R"("B-0001")", R"(invalid type: string "B-0001", expected struct PersonneWeb)"},
      {base, "true", "invalid type: boolean `true`, expected struct BaseWeb"},
  };
  for (const Cas& c : cas) EXPECT_EQ(c.lire(c.texte), c.attendu) << c.texte;
}

// Reading keeps each text as it stands: the blanks around the code, the time after the date and
// both spellings of Diabète survive, because tidying belongs to the conversion. Unknown members
// are skipped whatever they contain; Nom is one of them, and its 7 would be refused if it were
// taken for nom.
TEST(LectureBaseWeb, PersonneObjetTenueTelleQuelle) {
  const PersonneWeb p = lu(lire_personne_web_json,
                           R"({"id":"p1","code":" B-0001 ","nom":"Durand","prenom":"Zoé","naissance":"1971",)"
                           R"("sexe":"Femme","dateAccueil":"2025-04-09T08:00:00.000Z","origine":"Autre",)"
                           R"("pathologies":["Diabète","diabète"],"ald":"Oui","dateSortie":null,)"
                           R"("motifSortie":"Abandon","suivi3":"Oui","suivi6":"","suivi12":"Non joignable",)"
                           R"("creeLe":{"x":[1,{}]},"Nom":7})");
  EXPECT_EQ(p.id, "p1");
  EXPECT_EQ(p.code, " B-0001 ");
  EXPECT_EQ(p.nom, "Durand");
  EXPECT_EQ(p.prenom, "Zoé");
  EXPECT_EQ(p.naissance, "1971");
  EXPECT_EQ(p.sexe, "Femme");
  EXPECT_EQ(p.date_accueil, "2025-04-09T08:00:00.000Z");
  EXPECT_EQ(p.origine, "Autre");
  EXPECT_EQ(p.pathologies, (std::vector<std::string>{"Diabète", "diabète"}));
  EXPECT_EQ(p.ald, "Oui");
  EXPECT_EQ(p.date_sortie, std::nullopt);
  EXPECT_EQ(p.motif_sortie, "Abandon");
  EXPECT_EQ(p.suivi3, "Oui");
  EXPECT_EQ(p.suivi6, "");  // an empty text is present
  EXPECT_EQ(p.suivi12, "Non joignable");

  const PersonneWeb vide = lu(lire_personne_web_json, "{}");
  EXPECT_EQ(vide.id, "");
  EXPECT_EQ(vide.naissance, std::nullopt);
  EXPECT_TRUE(vide.pathologies.empty());
}

TEST(LectureBaseWeb, NomRepeteTientSaDerniereValeurSansErreur) {
  EXPECT_EQ(lu(lire_personne_web_json, R"({"nom":"Martin","nom":"Durand"})").nom, "Durand");
  // The earlier occurrence is gone before the record is read: its wrong type does not count.
  EXPECT_EQ(lu(lire_personne_web_json, R"({"nom":12,"nom":"Durand"})").nom, "Durand");
  EXPECT_EQ(verdict(lire_personne_web_json, R"({"nom":"Durand","nom":12})"),
            "invalid type: integer `12`, expected a string");
}

// Of the five records read here, only the person has an id among its members, and it must be a
// text. For the others the name is unknown and is skipped, whatever the type of its value.
TEST(LectureBaseWeb, IdNombreRefuseSurUnePersonneSauteSurUnBilan) {
  EXPECT_EQ(verdict(lire_personne_web_json, R"({"id":12})"), "invalid type: integer `12`, expected a string");
  const BilanWeb b = lu(lire_bilan_web_json, R"({"id":12,"personneId":"p1","creeLe":[{"a":null}]})");
  EXPECT_EQ(b.personne_id, "p1");
  EXPECT_TRUE(lu(lire_inscription_web_json, R"({"id":{"x":1}})").personne_id.empty());
  EXPECT_TRUE(lu(lire_seance_web_json, R"({"id":[1,2]})").presents.empty());
  EXPECT_TRUE(lu(lire_orientation_web_json, R"({"id":false})").personne_id.empty());
}

// An array gives the members by position, without names. A short array is accepted and the missing
// tail keeps its defaults; one longer than the record is refused, even when the extra element is
// null.
TEST(LectureBaseWeb, FormeTableau) {
  const PersonneWeb p = lu(lire_personne_web_json, R"(["p1","B-0001","Durand"])");
  EXPECT_EQ(p.id, "p1");
  EXPECT_EQ(p.code, "B-0001");
  EXPECT_EQ(p.nom, "Durand");
  EXPECT_EQ(p.prenom, "");
  EXPECT_EQ(p.suivi12, std::nullopt);

  // One element for each of the fifteen positions: the ninth is the list of pathologies, the
  // fifteenth suivi12. The outer brackets are left out so that a sixteenth element can be
  // appended.
  const std::string quinze = R"("p1","B-1","n","p",null,null,"2025-01-01",null,[],null,null,null,null,null,"Oui")";
  EXPECT_EQ(lu(lire_personne_web_json, "[" + quinze + "]").suivi12, "Oui");
  EXPECT_EQ(verdict(lire_personne_web_json, "[" + quinze + ",null]"),
            "invalid length 16, expected struct PersonneWeb with 15 elements");
  // The elements within the record are read before the length is refused.
  EXPECT_EQ(verdict(lire_personne_web_json,
                    R"(["p1",2,"n","p",null,null,"2025-01-01",null,[],null,null,null,null,null,"Oui",null])"),
            "invalid type: integer `2`, expected a string");

  const HistoriqueWeb h = lu(lire_historique_web_json, "[24]");
  EXPECT_EQ(h.prevues, 24u);
  EXPECT_EQ(h.suivies, 0u);
  EXPECT_EQ(verdict(lire_historique_web_json, "[1,2,3]"), "invalid length 3, expected struct HistoriqueWeb with 2 elements");
  const OrientationWeb o = lu(lire_orientation_web_json, R"(["p1","2025-01-01","Autre structure","Club","Oui"])");
  EXPECT_EQ(o.date, "2025-01-01");
  EXPECT_EQ(o.type, "Autre structure");
  EXPECT_EQ(o.partenaire, "Club");
  EXPECT_EQ(o.retour, "Oui");
}

TEST(LectureBaseWeb, BaseEnTableauAvecSaHuitiemePosition) {
  // The first seven positions, in order: format, persons, assessments, programmes, enrolments,
  // sessions and orientations. The checks below append what follows them, an unnamed truth value
  // in eighth place and the settings in ninth.
  const std::string sept = R"("rapport-kavel/suivi",[["p1"]],[],[["g1","Gym"]],[],[],[])";
  const BaseWeb b = lu(lire_base_web_json, "[" + sept + R"(,true,{"modele":"ars-aura"}])");
  EXPECT_EQ(b.format, "rapport-kavel/suivi");
  ASSERT_EQ(b.personnes.size(), 1u);
  EXPECT_EQ(b.personnes[0].id, "p1");
  ASSERT_EQ(b.programmes.size(), 1u);
  EXPECT_EQ(b.programmes[0].nom, "Gym");
  ASSERT_TRUE(b.reglages);
  EXPECT_EQ(b.reglages->modele, "ars-aura");
  EXPECT_EQ(verdict(lire_base_web_json, "[" + sept + ",false,null]"), "lu");
  // Stopping after seven is accepted, but a null written in the eighth place is refused further
  // down: for a plain truth value, an absent element and a null one are not the same.
  EXPECT_EQ(verdict(lire_base_web_json, "[" + sept + "]"), "lu");
  EXPECT_EQ(verdict(lire_base_web_json, "[" + sept + R"(,"oui",null])"),
            R"(invalid type: string "oui", expected a boolean)");
  EXPECT_EQ(verdict(lire_base_web_json, "[" + sept + ",null]"), "invalid type: null, expected a boolean");
  // The length reported counts the elements given, ten here, and the unnamed position counts among
  // the nine expected.
  EXPECT_EQ(verdict(lire_base_web_json, "[" + sept + ",true,null,1]"),
            "invalid length 10, expected struct BaseWeb with 9 elements");
  // The eighth position has no member name: an object member named "" is skipped.
  EXPECT_EQ(verdict(lire_base_web_json, R"({"":"oui"})"), "lu");
}

TEST(LectureBaseWeb, PremiereErreurDansLOrdreDesNomsPuisDesElements) {
  // `code` comes before `nom` in byte order.
  EXPECT_EQ(verdict(lire_personne_web_json, R"({"nom":2,"code":1})"), "invalid type: integer `1`, expected a string");
  // An assessment's error is met before a person's: `bilans` sorts before `personnes`.
  EXPECT_EQ(verdict(lire_base_web_json, R"({"personnes":[{"nom":1}],"bilans":[{"date":2}]})"),
            "invalid type: integer `2`, expected a string");
  EXPECT_EQ(verdict(lire_base_web_json, R"({"seances":[{"date":3}],"reglages":{"modele":4}})"),
            "invalid type: integer `4`, expected a string");
  // Elements in order; a nested record is read whole before the next member.
  EXPECT_EQ(verdict(lire_base_web_json, R"({"personnes":[{"id":"a"},{"id":5},{"id":6}]})"),
            "invalid type: integer `5`, expected a string");
  // Three values are wrong. historique sorts before personneId, and within it prevues before
  // suivies, so 1.5 is met first, ahead of −1 and 7.
  EXPECT_EQ(verdict(lire_inscription_web_json, R"({"historique":{"suivies":-1,"prevues":1.5},"personneId":7})"),
            "invalid type: floating point `1.5`, expected u32");
}

TEST(LectureBaseWeb, ValeursHistoriqueReglagesEtRelances) {
  const BilanWeb b = lu(lire_bilan_web_json, R"({"valeurs":{"taille":null,"poids":82,"vma":12.5}})");
  // A null measure keeps its name with no value instead of vanishing, and an integer such as 82 is
  // taken as the double 82.0.
  const ValeursWeb attendues = {{"poids", 82.0}, {"taille", std::nullopt}, {"vma", 12.5}};
  EXPECT_EQ(b.valeurs, attendues);

  const InscriptionWeb i = lu(lire_inscription_web_json, R"({"historique":{"prevues":12}})");
  ASSERT_TRUE(i.historique);
  EXPECT_EQ(i.historique->prevues, 12u);
  EXPECT_EQ(i.historique->suivies, 0u);
  EXPECT_FALSE(lu(lire_inscription_web_json, R"({"historique":null})").historique);

  // When relances is given, the members it leaves out are false. The duration of 0 is kept as
  // present, distinct from the missing delay; limits are applied by the conversion, not here.
  const ReglagesWeb r = lu(lire_reglages_web_json, R"({"relances":{"m6":true},"dureeParcoursSemaines":0})");
  ASSERT_TRUE(r.relances);
  EXPECT_FALSE(r.relances->m3);
  EXPECT_TRUE(r.relances->m6);
  EXPECT_FALSE(r.relances->m12);
  EXPECT_EQ(r.duree_parcours_semaines, 0u);
  EXPECT_EQ(r.delai_bilan_initial_jours, std::nullopt);
  EXPECT_FALSE(lu(lire_base_web_json, R"({"reglages":null})").reglages);
  EXPECT_FALSE(lu(lire_base_web_json, "{}").reglages);

  // Missing and null both give no value, which differs from an explicit false; the conversion
  // turns the missing one into an active programme.
  EXPECT_EQ(lu(lire_programme_web_json, "{}").actif, std::nullopt);
  EXPECT_EQ(lu(lire_programme_web_json, R"({"actif":null})").actif, std::nullopt);
  EXPECT_EQ(lu(lire_programme_web_json, R"({"actif":false})").actif, false);
}

}  // namespace test_web_base
