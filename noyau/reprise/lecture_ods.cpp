// The OpenDocument spreadsheet: the tables of "content.xml" in a zip archive. Rows and cells
// carry repeat counts: values are repeated as they are; empty repeats only move the position,
// so the million empty rows a spreadsheet program writes after the last one cost nothing.
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "noyau/reprise/archive_zip.hpp"
#include "noyau/reprise/lecture_commune.hpp"
#include "noyau/reprise/lecture_formats.hpp"

namespace {

// The longest text one cell may get from space elements ("text:s" with a count): a count of
// four billion must not become four billion blanks.
constexpr std::size_t MAX_ESPACES_CELLULE = 1u << 20;


// One paragraph's text: "text:s" gives blanks, "text:tab" a tab, "text:line-break" a line
// feed; spans, links and other inline elements give their text; notes inside the paragraph
// are left out. Literal white space is kept as it is: the spreadsheet program that writes
// most of these files writes the blanks of a cell of several lines literally and reads them
// back unchanged, where the document format's rule would collapse them.
void texte_paragraphe(const pugi::xml_node& p, std::string& s) {
  // A walk in document order without recursion: a deeply nested file cannot exhaust the stack.
  pugi::xml_node n = p.first_child();
  while (n && n != p) {
    bool descendre = false;
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      s += n.value();
    } else if (n.type() == pugi::node_element) {
      const std::string_view nom = nom_local(n.name());
      if (nom == "s") {
        const auto c = lire_entier(n.attribute("text:c").value());
        const std::size_t nb = c ? static_cast<std::size_t>(std::min<uint64_t>(*c, MAX_ESPACES_CELLULE)) : 1;
        if (s.size() < MAX_ESPACES_CELLULE) s.append(std::min(nb, MAX_ESPACES_CELLULE - s.size()), ' ');
      } else if (nom == "tab") {
        s.push_back('\t');
      } else if (nom == "line-break") {
        s.push_back('\n');
      } else if (nom != "note" && nom != "annotation" && nom != "ruby-text") {
        descendre = true;
      }
    }
    if (descendre && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != p && !n.next_sibling()) n = n.parent();
    if (n == p) break;
    n = n.next_sibling();
  }
}

// The paragraphs of a cell joined by line feeds.
std::string texte_cellule_ods(const pugi::xml_node& cellule) {
  std::string s;
  bool premier = true;
  for (pugi::xml_node p = cellule.first_child(); p; p = p.next_sibling()) {
    if (p.type() != pugi::node_element) continue;
    const std::string_view nom = nom_local(p.name());
    if (nom != "p" && nom != "h") continue;
    if (!premier) s.push_back('\n');
    premier = false;
    texte_paragraphe(p, s);
  }
  return s;
}

ValeurCellule valeur_cellule(const pugi::xml_node& c) {
  // The error of a formula (a division by zero...) is marked by the extension attribute.
  if (std::strcmp(c.attribute("calcext:value-type").value(), "error") == 0) return CelluleVide{};
  const std::string_view type = c.attribute("office:value-type").value();
  const auto texte = [](const char* v) {
    std::string s = v;
    rendre_utf8_valide(s);
    return s;
  };
  if (type == "float" || type == "percentage" || type == "currency") {
    const auto x = lire_double(c.attribute("office:value").value());
    if (!x) return CelluleVide{};
    return valeur_nombre(*x, GenreNombre::Nombre, false);
  }
  if (type == "date") {
    const pugi::xml_attribute a = c.attribute("office:date-value");
    return a ? ValeurCellule(texte(a.value())) : ValeurCellule(CelluleVide{});
  }
  if (type == "time") {
    const pugi::xml_attribute a = c.attribute("office:time-value");
    return a ? ValeurCellule(texte(a.value())) : ValeurCellule(CelluleVide{});
  }
  if (type == "boolean") {
    const std::string_view b = c.attribute("office:boolean-value").value();
    if (b == "true" || b == "1") return true;
    if (b == "false" || b == "0") return false;
    return CelluleVide{};
  }
  if (type == "string") {
    if (const pugi::xml_attribute a = c.attribute("office:string-value")) return texte(a.value());
    std::string s = texte_cellule_ods(c);
    rendre_utf8_valide(s);
    return s;
  }
  // No value type: a text written without one is still taken, an empty cell stays empty.
  std::string s = texte_cellule_ods(c);
  if (s.empty()) return CelluleVide{};
  rendre_utf8_valide(s);
  return s;
}

// Positions stay well inside 64 bits whatever the repeat counts: beyond 2^40 nothing more
// can be placed anyway.
constexpr uint64_t POSITION_MAX = uint64_t{1} << 40;

uint64_t avancer(uint64_t position, uint64_t n) { return std::min(POSITION_MAX, position + std::min(n, POSITION_MAX)); }

// A repeat count: 1 when absent, damaged or 0, at most POSITION_MAX.
uint64_t repetitions(const pugi::xml_node& n, const char* nom) {
  const auto r = lire_entier(n.attribute(nom).value());
  return (r && *r > 0) ? std::min(*r, POSITION_MAX) : 1;
}

// Reads one table's rows into the collector; false once the sheet is over a bound.
bool lire_lignes(const pugi::xml_node& table, CollecteurFeuille& collecteur) {
  uint64_t ligne = 0;
  std::vector<std::pair<uint64_t, ValeurCellule>> cellules;
  // Rows may sit in row groups and header rows: a walk without recursion over them.
  pugi::xml_node n = table.first_child();
  while (n && n != table) {
    bool descendre = false;
    if (n.type() == pugi::node_element) {
      const std::string_view nom = nom_local(n.name());
      if (nom == "table-row-group" || nom == "table-header-rows" || nom == "table-rows") {
        descendre = true;
      } else if (nom == "table-row") {
        const uint64_t repetees = repetitions(n, "table:number-rows-repeated");
        cellules.clear();
        uint64_t colonne = 0;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
          if (c.type() != pugi::node_element) continue;
          const std::string_view nc = nom_local(c.name());
          if (nc != "table-cell" && nc != "covered-table-cell") continue;
          const uint64_t r = repetitions(c, "table:number-columns-repeated");
          ValeurCellule v = valeur_cellule(c);
          if (v.index() != cellule::Vide) {
            // Bound the repeat before it is multiplied out.
            if (!collecteur.peut_ajouter(cellules.size() + r)) return false;
            for (uint64_t k = 0; k < r; ++k) cellules.emplace_back(avancer(colonne, k), v);
          }
          colonne = avancer(colonne, r);
        }
        if (!cellules.empty()) {
          if (repetees > std::numeric_limits<uint64_t>::max() / cellules.size() ||
              !collecteur.peut_ajouter(cellules.size() * repetees))
            return false;
          for (uint64_t k = 0; k < repetees; ++k)
            for (const auto& [col, v] : cellules)
              if (!collecteur.ajouter(avancer(ligne, k), col, v)) return false;
        }
        ligne = avancer(ligne, repetees);
      }
    }
    if (descendre && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != table && !n.next_sibling()) n = n.parent();
    if (n == table) break;
    n = n.next_sibling();
  }
  return true;
}

}  // namespace

Resultat<Classeur> lire_ods(std::span<const uint8_t> octets, const LimitesLecture& limites) {
  const auto archive = ArchiveZip::ouvrir(octets);
  if (!archive) return echec("pas une archive zip");
  auto texte = archive->lire("content.xml", limites.octets_entree);
  if (!texte) return echec("contenu illisible");
  pugi::xml_document doc;
  // Blank text between the inline elements of a paragraph is part of the text.
  if (!analyser_xml(doc, *texte, pugi::parse_ws_pcdata)) return echec("contenu illisible");
  const pugi::xml_node contenu = enfant(doc, "document-content");
  const pugi::xml_node tableur = enfant(enfant(contenu, "body"), "spreadsheet");
  if (!tableur) return echec("pas un classeur");

  // The table styles that hide their table.
  std::set<std::string, std::less<>> styles_masques;
  for (pugi::xml_node s = enfant(contenu, "automatic-styles").first_child(); s; s = s.next_sibling()) {
    if (!nom_local_est(s, "style") || std::strcmp(s.attribute("style:family").value(), "table") != 0) continue;
    if (std::strcmp(enfant(s, "table-properties").attribute("table:display").value(), "false") == 0)
      styles_masques.insert(s.attribute("style:name").value());
  }

  BudgetLecture budget(limites);
  Classeur classeur;
  for (pugi::xml_node t = tableur.first_child(); t; t = t.next_sibling()) {
    if (t.type() != pugi::node_element || !nom_local_est(t, "table")) continue;
    std::string nom = t.attribute("table:name").value();
    rendre_utf8_valide(nom);
    const bool visible = styles_masques.find(std::string_view(t.attribute("table:style-name").value())) ==
                         styles_masques.end();
    CollecteurFeuille collecteur(budget);
    std::optional<FeuilleClasseur> feuille;
    if (lire_lignes(t, collecteur)) feuille = collecteur.terminer(nom, visible);
    ranger_feuille(classeur, std::move(nom), std::move(feuille));
  }
  return classeur;
}
