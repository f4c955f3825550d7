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
#include "noyau/reprise/xml_par_tranches.hpp"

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

// One table's rows, given a slice at a time, into the collector; false once the sheet is over
// a bound.
class LecteurLignes {
 public:
  explicit LecteurLignes(CollecteurFeuille& collecteur) : collecteur_(collecteur) {}

  bool lire(const pugi::xml_node& row) {
    const uint64_t repetees = repetitions(row, "table:number-rows-repeated");
    // The row's values, each with its column and repeat count: a repeated value is only
    // copied as the collector takes it, within its bounds on cells and texts.
    valeurs_.clear();
    uint64_t colonne = 0, par_ligne = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view nc = nom_local(c.name());
      if (nc != "table-cell" && nc != "covered-table-cell") continue;
      const uint64_t r = repetitions(c, "table:number-columns-repeated");
      ValeurCellule v = valeur_cellule(c);
      if (v.index() != cellule::Vide) {
        // Bound the repeats before they are multiplied out.
        par_ligne += r;
        if (!collecteur_.peut_ajouter(par_ligne)) return false;
        valeurs_.push_back({colonne, r, std::move(v)});
      }
      colonne = avancer(colonne, r);
    }
    if (par_ligne > 0) {
      if (repetees > std::numeric_limits<uint64_t>::max() / par_ligne || !collecteur_.peut_ajouter(par_ligne * repetees))
        return false;
      for (uint64_t k = 0; k < repetees; ++k)
        for (const auto& v : valeurs_)
          for (uint64_t i = 0; i < v.repetitions; ++i)
            if (!collecteur_.ajouter(avancer(ligne_, k), avancer(v.colonne, i), v.valeur)) return false;
    }
    ligne_ = avancer(ligne_, repetees);
    return true;
  }

 private:
  struct Valeur {
    uint64_t colonne;
    uint64_t repetitions;
    ValeurCellule valeur;
  };
  CollecteurFeuille& collecteur_;
  uint64_t ligne_ = 0;
  std::vector<Valeur> valeurs_;
};

// A slice of captured elements is parsed once it reaches this size.
constexpr std::size_t TAILLE_TRANCHE = 1u << 20;

// The table being read.
struct TableEnCours {
  std::string nom;
  bool visible;
  CollecteurFeuille collecteur;
  LecteurLignes lignes;
  bool lisible = true;
  TableEnCours(std::string n, bool v, BudgetLecture& budget)
      : nom(std::move(n)), visible(v), collecteur(budget), lignes(collecteur) {}
};

}  // namespace

Resultat<Classeur> lire_ods(std::span<const uint8_t> octets, const LimitesLecture& limites) {
  const auto archive = ArchiveZip::ouvrir(octets);
  if (!archive) return echec("pas une archive zip");
  auto source = archive->source("content.xml");
  if (!source) return echec("contenu illisible");
  const uint64_t max = limites.octets_entree;
  // The content is read as it is inflated: the styles first, then each table's rows handed
  // over whole, a slice of them parsed at a time.
  DecoupeurXml decoupeur(source_utf8(std::move(*source), max), max, {"style", "table-row"});
  std::set<std::string, std::less<>> styles_masques;  // the table styles that hide their table
  BudgetLecture budget(limites);
  Classeur classeur;
  std::optional<TableEnCours> table;
  bool contenu = false, tableur = false;
  std::string tranche, tampon;
  pugi::xml_document doc;
  const auto vider = [&] {
    if (table && table->lisible && !tranche.empty()) {
      // Blank text between the inline elements of a paragraph is part of the text.
      table->lisible = analyser_tranche(doc, tranche, pugi::parse_ws_pcdata);
      for (pugi::xml_node row = doc.first_child(); row && table->lisible; row = row.next_sibling())
        if (row.type() == pugi::node_element) table->lisible = table->lignes.lire(row);
    }
    tranche.clear();
  };
  const auto finir_table = [&] {
    vider();
    std::optional<FeuilleClasseur> f;
    if (table->lisible) f = table->collecteur.terminer(table->nom, table->visible);
    ranger_feuille(classeur, std::move(table->nom), std::move(f));
    table.reset();
  };
  for (;;) {
    const auto e = decoupeur.suivant();
    if (e.genre == DecoupeurXml::Genre::Erreur) {
      // What was read before the damage stays; the table it cut is unreadable.
      if (!tableur) return echec("contenu illisible");
      if (table) {
        table->lisible = false;
        finir_table();
      }
      break;
    }
    if (e.genre == DecoupeurXml::Genre::Fini) break;
    const std::string_view local = nom_local_vue(e.nom);
    switch (e.genre) {
      case DecoupeurXml::Genre::Debut:
      case DecoupeurXml::Genre::Vide:
        if (local == "document-content") {
          contenu = true;
        } else if (local == "spreadsheet" && contenu) {
          tableur = true;
        } else if (local == "table" && tableur && !table) {
          std::string nom;
          bool visible = true;
          if (analyser_balise(doc, e.texte, tampon)) {
            const pugi::xml_node t = doc.first_child();
            nom = t.attribute("table:name").value();
            visible = styles_masques.find(std::string_view(t.attribute("table:style-name").value())) ==
                      styles_masques.end();
          }
          rendre_utf8_valide(nom);
          table.emplace(std::move(nom), visible, budget);
          if (e.genre == DecoupeurXml::Genre::Vide) finir_table();
        }
        break;
      case DecoupeurXml::Genre::Fin:
        if (local == "table" && table) finir_table();
        break;
      case DecoupeurXml::Genre::Capture:
        if (local == "table-row") {
          if (table && table->lisible) {
            tranche += e.texte;
            if (tranche.size() >= TAILLE_TRANCHE) vider();
          }
        } else if (!tableur && (tampon.assign(e.texte), analyser_tranche(doc, tampon))) {
          const pugi::xml_node s = doc.first_child();
          if (std::strcmp(s.attribute("style:family").value(), "table") == 0 &&
              std::strcmp(enfant(s, "table-properties").attribute("table:display").value(), "false") == 0)
            styles_masques.insert(s.attribute("style:name").value());
        }
        break;
      default:
        break;
    }
  }
  if (table) finir_table();  // a table the text never closed
  if (!tableur) return echec("pas un classeur");
  classeur.trop_volumineux = budget.depasse();
  return classeur;
}
