#pragma once
// Parses a written page with an independent HTML5 parser (html5lib under the system Python) in
// strict mode, which refuses any parse error, and describes what a browser would make of it:
// the page title, the body's data-fichier, the tags used, the accessible labels of the charts,
// the number of articles and the text of the first one, and the text of the whole body.
// Nothing when the parser is not installed: the test then skips.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/noyau/documents/python.hpp"

namespace analyse_html {

inline constexpr const char* SCRIPT = R"PY(
import json, sys
try:
    import html5lib
except ImportError:
    sys.exit(3)
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    texte = f.read()
try:
    doc = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(texte)
except Exception as e:
    json.dump({"erreur": repr(e)}, sys.stdout)
    sys.exit(0)
def local(tag):
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""
corps = doc.find("body")
balises = sorted({local(e.tag) for e in corps.iter()})
aria = [e.get("aria-label") for e in corps.iter() if local(e.tag) == "svg"]
articles = [e for e in corps.iter() if local(e.tag) == "article"]
article = articles[0] if articles else None
json.dump({"articles": len(articles), "titre": doc.find("head/title").text, "corps": "".join(corps.itertext()),
           "fichier": corps.get("data-fichier"), "balises": balises,
           "aria": aria, "article": "".join(article.itertext()) if article is not None else None,
           "styles": len(doc.findall("head/style"))}, sys.stdout)
)PY";

inline std::optional<nlohmann::json> analyser(const std::string& chemin) {
  const auto sortie = python::lancer(SCRIPT, {chemin});
  if (!sortie || sortie->statut == python::MODULE_ABSENT) return std::nullopt;
  if (sortie->statut != 0) return nlohmann::json{{"erreur", "l'analyseur a échoué"}};
  return nlohmann::json::parse(sortie->texte, nullptr, false);
}

}  // namespace analyse_html
