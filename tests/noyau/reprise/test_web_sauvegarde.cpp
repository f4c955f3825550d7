// Reading a web edition backup: the checks in their order, with the message of each.
#include <gtest/gtest.h>

#include <string>

#include "noyau/reprise/web_sauvegarde.hpp"

namespace test_web_sauvegarde {

// Feeds small JSON texts to `decoder_sauvegarde_web` and compares the exact message of each
// refusal, or the fact that the text was read. Helpers build the texts: a base can be given bare
// or inside a wrapper that carries its own format and version. `verdict` reduces a result to one
// string, which lets a single table hold refusals and successes alike. A separate test then looks
// at the decoded content, which that string drops.
const char* const ILLISIBLE = "Ce fichier n'est pas une sauvegarde de Dozar Kavel (JSON illisible).";
const char* const PAS_WEB = "Ce fichier n'est pas une sauvegarde de la version web de Dozar Kavel.";
const char* const SANS_BASE = "Sauvegarde sans données de suivi.";

// Takes the version as text, so the table can quote 18446744073709551615 digit for digit. The
// expected "0" also covers a version that is absent, negative, quoted or written as 1.0 or 1e0.
std::string format_refuse(const char* version) {
  return std::string("Sauvegarde de la version web au format ") + version + " : seul le format 1 est repris.";
}

// "lu" stands for success; any other string is the decoder's own message.
std::string verdict(std::string_view texte) {
  const auto r = decoder_sauvegarde_web(texte);
  return r ? "lu" : r.erreur();
}

// Both arguments are pasted in as raw JSON, unescaped: `1` gives a number, while a string must
// bring its own quotes, as in `R"("1")"`.
std::string enveloppe(std::string_view version, std::string_view base) {
  return std::string(R"({"format":"rapport-kavel/sauvegarde","exporteLe":"2025-05-01T10:00:00Z","version":)") +
         std::string(version) + R"(,"base":)" + std::string(base) + "}";
}

const char* const BASE = R"({"format":"rapport-kavel/suivi"})";

TEST(DecodageSauvegardeWeb, MessagesDansLOrdreDesControles) {
  struct Cas {
    std::string texte;
    std::string attendu;
  };
  // A row that passes one check shows the next: `enveloppe("1", "{}")` has an accepted version and
  // a base that decodes, so it is refused only on the base's own format.
  const Cas cas[] = {
      // 1. the text as JSON
      {"", ILLISIBLE},
      {"\xEF\xBB\xBF" + std::string(BASE), ILLISIBLE},
      {std::string(BASE) + " {}", ILLISIBLE},
      {R"({"format":"rapport-kavel/suivi",})", ILLISIBLE},
      {std::string(128, '[') + std::string(128, ']'), ILLISIBLE},
      // 2. an object with a known format
      {"{}", PAS_WEB},
      {"[]", PAS_WEB},
      {"42", PAS_WEB},
      {R"({"format":"Rapport-kavel/suivi"})", PAS_WEB},
      {R"({"format":"rapport-kavel/suivi "})", PAS_WEB},
      {R"({"format":["rapport-kavel/suivi"]})", PAS_WEB},
      {R"({"format":null,"base":{}})", PAS_WEB},
      // 4. the wrapper's version
      {enveloppe("2", BASE), format_refuse("2")},
      {enveloppe("0", BASE), format_refuse("0")},
      {enveloppe("18446744073709551615", BASE), format_refuse("18446744073709551615")},
      {enveloppe(R"("1")", BASE), format_refuse("0")},
      {enveloppe("1.0", BASE), format_refuse("0")},
      {enveloppe("1e0", BASE), format_refuse("0")},
      {enveloppe("-1", BASE), format_refuse("0")},
      {enveloppe("null", BASE), format_refuse("0")},
      {R"({"format":"rapport-kavel/sauvegarde","base":{}})", format_refuse("0")},
      // 5. the base member
      {R"({"format":"rapport-kavel/sauvegarde","version":1})", SANS_BASE},
      // 6. decoding the base
      {enveloppe("1", "null"), "Sauvegarde illisible : invalid type: null, expected struct BaseWeb."},
      {enveloppe("1", R"("base")"), R"(Sauvegarde illisible : invalid type: string "base", expected struct BaseWeb.)"},
      {R"({"format":"rapport-kavel/suivi","personnes":[{"id":12}]})",
       "Sauvegarde illisible : invalid type: integer `12`, expected a string."},
      {enveloppe("1", R"(["rapport-kavel/suivi",[],[],[],[],[],[],true,null,null])"),
       "Sauvegarde illisible : invalid length 10, expected struct BaseWeb with 9 elements."},
      // 7. the base's own format
      {enveloppe("1", "{}"), PAS_WEB},
      {enveloppe("1", R"({"format":"rapport-kavel/sauvegarde"})"), PAS_WEB},
      {enveloppe("1", "[]"), PAS_WEB},
      // read
      {enveloppe("1", BASE), "lu"},
      {enveloppe("1", R"(["rapport-kavel/suivi"])"), "lu"},
      {R"({"format":"rapport-kavel/suivi","version":"n'importe"})", "lu"},
      {R"({"version":7,"format":"rapport-kavel/suivi","base":null})", "lu"},
      {" \r\n\t" + std::string(BASE) + "\n", "lu"},
  };
  for (const Cas& c : cas) EXPECT_EQ(verdict(c.texte), c.attendu) << c.texte;
}

// The inner version 99 doesn't block reading; the wrapper's 1 is the one checked.
TEST(DecodageSauvegardeWeb, LaBaseDeLEnveloppeEstCelleQuiEstLue) {
  const auto r = decoder_sauvegarde_web(
      enveloppe("1", R"({"format":"rapport-kavel/suivi","personnes":[{"id":"p1"}],"version":99})"));
  // Stops here on a refusal, since the lines below dereference the result.
  ASSERT_TRUE(r) << r.erreur();
  // Must be fatal too, as the next line indexes the first person.
  ASSERT_EQ(r->personnes.size(), 1u);
  EXPECT_EQ(r->personnes[0].id, "p1");
}

}  // namespace test_web_sauvegarde
