// The Office Open XML workbook: a zip package of XML parts found through their relationships.
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "noyau/reprise/archive_zip.hpp"
#include "noyau/reprise/lecture_commune.hpp"
#include "noyau/reprise/lecture_formats.hpp"
#include "noyau/reprise/xml_par_tranches.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// "_xHHHH_" at `pos`: the unit it stands for.
std::optional<char16_t> echappement(std::string_view t, std::size_t pos) {
  // The length test comes first because the later reads go as far as `t[pos + 6]`. An escape takes
  // exactly seven bytes: "_x0041_" gives 0x41, while "_x41_" is refused and stays plain text.
  if (pos + 7 > t.size() || t[pos] != '_' || t[pos + 1] != 'x' || t[pos + 6] != '_') return std::nullopt;
  unsigned u = 0;
  for (std::size_t k = pos + 2; k < pos + 6; ++k) {
    const int h = valeur_hexa(t[k]);
    if (h < 0) return std::nullopt;
    u = u * 16 + static_cast<unsigned>(h);
  }
  // Four hexadecimal digits reach 0xFFFF at most, so the narrowing loses nothing.
  return static_cast<char16_t>(u);
}

bool vrai_xml(std::string_view v) { return v == "1" || v == "true"; }

// Where the styles say a number is a date, a duration or a plain number: one entry per cell
// format, in the order of the cell formats.
struct Styles {
  std::vector<GenreNombre> genres;
  // An index past the end falls back to a plain number, which also covers a workbook with no
  // styles part, where `genres` is empty.
  GenreNombre genre(uint64_t xf) const { return xf < genres.size() ? genres[xf] : GenreNombre::Nombre; }
};

// A missing part gives empty styles and the workbook is still read; a part that is present but
// unreadable gives nothing, and `lire_xlsx` then refuses the whole workbook.
std::optional<Styles> lire_styles(const ArchiveZip& archive, const std::string& partie, uint64_t max) {
  Styles styles;
  if (partie.empty() || !archive.contient(partie)) return styles;
  auto texte = archive.lire(partie, max);
  if (!texte) return std::nullopt;
  pugi::xml_document doc;
  if (!analyser_xml(doc, *texte)) return std::nullopt;
  const pugi::xml_node feuille = enfant(doc, "styleSheet");
  // Filled before the cell formats are walked, since each of them names its number format by id
  // and the lookup below needs the codes already there.
  std::unordered_map<uint64_t, GenreNombre> codes;
  for (pugi::xml_node f = enfant(feuille, "numFmts").first_child(); f; f = f.next_sibling()) {
    if (!nom_local_est(f, "numFmt")) continue;
    // An entry whose id is not an integer is skipped; when an id is repeated, the last code wins.
    if (const auto id = lire_entier(f.attribute("numFmtId").value()))
      codes[*id] = genre_code_format(f.attribute("formatCode").value());
  }
  for (pugi::xml_node xf = enfant(feuille, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
    if (!nom_local_est(xf, "xf")) continue;
    GenreNombre g = GenreNombre::Nombre;
    // A code declared by the workbook takes precedence over the built-in meaning of the same id.
    // The bound guards the narrowing: 4294967310 would otherwise wrap to 14 and pass for a
    // built-in format.
    if (const auto id = lire_entier(xf.attribute("numFmtId").value())) {
      const auto it = codes.find(*id);
      g = it != codes.end() ? it->second : (*id <= 0xFFFFFFFFu ? genre_format_integre(static_cast<uint32_t>(*id))
                                                                : GenreNombre::Nombre);
    }
    // Pushed even when the format id is missing or unreadable: cells refer to formats by position,
    // so one skipped `xf` would shift every format after it.
    styles.genres.push_back(g);
  }
  return styles;
}

// The first child element with that local name; the nodes are those of `ArbreElement` or
// pugixml's (`NoeudPugi`), read alike.
template <class Noeud>
Noeud enfant_nomme(const Noeud& n, std::string_view local) {
  for (Noeud e = n.premier_enfant(); e; e = e.suivant())
    if (e.nom_local() == local) return e;
  // A default node tests false, so callers can write `if (const Noeud t = ...)`.
  return {};
}

// The text of a string item: its own text, or its rich runs joined; phonetic runs left out.
template <class Noeud>
std::string texte_riche(const Noeud& n) {
  // Looks at direct children, and at the first "t" of each run: runs "Bon" and "jour" give
  // "Bonjour". Any other child, such as "rPh", is passed over.
  std::string s;
  for (Noeud e = n.premier_enfant(); e; e = e.suivant()) {
    const std::string_view nom = e.nom_local();
    if (nom == "t") {
      s += e.texte();
    } else if (nom == "r") {
      if (const Noeud t = enfant_nomme(e, "t")) s += t.texte();
    }
  }
  // Decoded after joining, so that two surrogate escapes lying in neighbouring runs can still form
  // one character.
  return decoder_echappements_ooxml(std::move(s));
}

// The shared strings; nothing when the part is damaged, or holds more strings than allowed
// (`trop` then set).
std::optional<TextesPartages> lire_chaines(const ArchiveZip& archive, const std::string& partie,
                                           const LimitesLecture& limites, bool& trop) {
  TextesPartages chaines(limites);
  // Without the part the table stays empty, and a cell that points into it reads as empty in
  // `valeur_cellule`.
  if (partie.empty() || !archive.contient(partie)) return chaines;
  auto source = archive.source(partie);
  if (!source) return std::nullopt;
  const uint64_t max = limites.octets_entree;
  DecoupeurXml decoupeur(source_utf8(std::move(*source), max), max, {"si"});
  LecteurElements elements;
  decoupeur.construire_arbres(elements.arbre());
  const auto garder = [&](const auto& si) {
    // Every item is added, even one with no text, because cells designate strings by their
    // position. A refusal by the table sets `trop` and stops the reading, which is how the caller
    // tells excess from damage.
    trop = !chaines.ajouter(texte_riche(si));
    return !trop;
  };
  for (;;) {
    const auto e = decoupeur.suivant();
    if (e.genre == DecoupeurXml::Genre::Erreur) return std::nullopt;
    if (e.genre == DecoupeurXml::Genre::Fini) break;
    if (e.genre == DecoupeurXml::Genre::Capture && !elements.ajouter(e, garder)) return std::nullopt;
  }
  // Items can still reach `garder` here after the last event, so the table is complete only once
  // this call has succeeded.
  if (!elements.vider(garder)) return std::nullopt;
  return chaines;
}

// "AB12" → row 11, column 27 (both from 0). False when the text is not a cell reference.
bool lire_reference(std::string_view r, uint64_t& ligne, uint64_t& colonne) {
  // The outputs are written on success alone; on false the caller's row and column keep their
  // values.
  const char* p = r.data();
  const char* const fin = p + r.size();
  const char* const debut_lettres = p;
  uint64_t c = 0;
  for (; p < fin; ++p) {
    // The 0x20 bit folds capitals to small letters, and the unsigned subtraction turns anything
    // below 'a' into a huge number, so one comparison rejects both sides.
    const unsigned lettre = static_cast<unsigned>(static_cast<unsigned char>(*p) | 0x20) - 'a';
    if (lettre >= 26) break;
    // Seven letters and, below, twelve digits are accepted at most, which keeps both sums far from
    // overflowing 64 bits.
    if (p - debut_lettres >= 7) return false;
    // Letters count from 1, not 0, so that "A" and "AA" differ: "AB" gives 1, then 1 * 26 + 1 + 1
    // = 28, returned as column 27.
    c = c * 26 + lettre + 1;
  }
  if (p == debut_lettres) return false;
  const char* const debut_chiffres = p;
  uint64_t l = 0;
  for (; p < fin; ++p) {
    const unsigned chiffre = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (chiffre >= 10) break;
    if (p - debut_chiffres >= 12) return false;
    l = l * 10 + chiffre;
  }
  // Refuses "AB" (no digits), "A1B" (text left over) and "A0" (rows are numbered from 1, and `l -
  // 1` would wrap).
  if (p == debut_chiffres || p != fin || l == 0) return false;
  ligne = l - 1;
  colonne = c - 1;
  return true;
}

// Holds references, so the strings and styles must outlive every sheet reading; `lire_xlsx` keeps
// both as locals until it returns.
struct ContexteXlsx {
  const TextesPartages& chaines;
  const Styles& styles;
  bool systeme_1904;
};

// The "t" attribute chooses how the content is read, and content that does not fit its kind gives
// an empty cell rather than an error, so one bad cell does not lose the sheet.
template <class Noeud>
ValeurCellule valeur_cellule(const Noeud& c, const ContexteXlsx& ctx) {
  const std::string_view t = c.attribut("t");
  const Noeud v = enfant_nomme(c, "v");
  const std::string_view texte_v = v ? v.texte() : std::string_view();
  if (t.empty() || t == "n") {
    // A formula without a cached result, or a formatted empty cell.
    if (!v) return CelluleVide{};
    const auto x = lire_double(texte_v);
    if (!x) return CelluleVide{};
    // A cell without a usable style index takes format 0, the first cell format.
    const auto s = lire_entier(c.attribut("s"));
    return valeur_nombre(*x, ctx.styles.genre(s.value_or(0)), ctx.systeme_1904);
  }
  if (t == "s") {
    const auto i = lire_entier(texte_v);
    // The order of the tests matters: the index is dereferenced only once it is known to exist,
    // then checked against the table's size before use.
    if (!v || !i || *i >= ctx.chaines.taille()) return CelluleVide{};
    return std::string(ctx.chaines[*i]);
  }
  if (t == "str") {
    if (!v) return CelluleVide{};
    return decoder_echappements_ooxml(std::string(texte_v));
  }
  if (t == "inlineStr") {
    // The "is" child wins when present; a "v" child is the fallback.
    if (const Noeud is = enfant_nomme(c, "is")) return texte_riche(is);
    if (!v) return CelluleVide{};
    return decoder_echappements_ooxml(std::string(texte_v));
  }
  if (t == "b") {
    if (texte_v == "1" || texte_v == "true") return true;
    if (texte_v == "0" || texte_v == "false") return false;
    return CelluleVide{};
  }
  if (t == "d") {
    // An ISO 8601 date and time kept as its text.
    if (!v) return CelluleVide{};
    std::string iso(texte_v);
    rendre_utf8_valide(iso);
    return iso;
  }
  // "e" (an error value) and any unknown kind.
  return CelluleVide{};
}

// The rows of a worksheet, one at a time: rows and cells without a reference follow the
// previous one.
class LecteurLignes {
 public:
  LecteurLignes(CollecteurFeuille& collecteur, const ContexteXlsx& ctx) : collecteur_(collecteur), ctx_(ctx) {}

  // False means that the collector refused a cell, and the rest of the row is then abandoned.
  template <class Noeud>
  bool lire(const Noeud& row) {
    const auto r = lire_entier(row.attribut("r"));
    // A row marked r="5" goes to index 4 and an unnumbered one after it to 5; an unnumbered first
    // row goes to 0. A number of 0 counts as missing, since subtracting 1 would wrap.
    ligne_ = (r && *r >= 1) ? *r - 1 : (premiere_ ? 0 : ligne_ + 1);
    premiere_ = false;
    uint64_t colonne = 0;
    bool premiere_cellule = true;
    for (Noeud c = row.premier_enfant(); c; c = c.suivant()) {
      if (c.nom_local() != "c") continue;
      uint64_t l = ligne_, col = 0;
      // The cell's own reference prevails over its row: "B7" inside row 3 goes to row index 6.
      // `ligne_` is left alone, so the next cell without a reference returns to the row's own
      // line.
      if (!lire_reference(c.attribut("r"), l, col)) {
        l = ligne_;
        col = premiere_cellule ? 0 : colonne + 1;
      }
      // Kept for the next cell without a reference: after "C4" (column 2) it lands in column 3.
      colonne = col;
      premiere_cellule = false;
      if (!collecteur_.ajouter(l, col, valeur_cellule(c, ctx_))) return false;
    }
    return true;
  }

 private:
  CollecteurFeuille& collecteur_;
  const ContexteXlsx& ctx_;
  uint64_t ligne_ = 0;
  // Tells "no row yet" from "last row was 0", which `ligne_` alone cannot do.
  bool premiere_ = true;
};

std::optional<FeuilleClasseur> lire_feuille(const ArchiveZip& archive, const std::string& partie, std::string nom,
                                            bool visible, const ContexteXlsx& ctx, BudgetLecture& budget) {
  if (partie.empty()) return std::nullopt;
  auto source = archive.source(partie);
  if (!source) return std::nullopt;
  const uint64_t max = budget.limites().octets_entree;
  // The rows are handed over whole, each read as it comes: the sheet's text and tree are
  // never held whole.
  DecoupeurXml decoupeur(source_utf8(std::move(*source), max), max, {"row"});
  CollecteurFeuille collecteur(budget);
  LecteurLignes lignes(collecteur, ctx);
  LecteurElements elements;
  decoupeur.construire_arbres(elements.arbre());
  const auto lire = [&](const auto& row) { return lignes.lire(row); };
  // Rows count only between the start and the end of "sheetData"; the test precedes
  // `elements.ajouter`, so a "row" element met elsewhere is dropped unread.
  bool dans_donnees = false;
  for (;;) {
    const auto e = decoupeur.suivant();
    if (e.genre == DecoupeurXml::Genre::Erreur) return std::nullopt;
    if (e.genre == DecoupeurXml::Genre::Fini) break;
    const std::string_view local = nom_local_vue(e.nom);
    if (e.genre == DecoupeurXml::Genre::Debut && local == "sheetData") {
      dans_donnees = true;
    } else if (e.genre == DecoupeurXml::Genre::Fin && local == "sheetData") {
      dans_donnees = false;
    } else if (e.genre == DecoupeurXml::Genre::Capture && dans_donnees && !elements.ajouter(e, lire)) {
      return std::nullopt;
    }
  }
  // Must precede `terminer`, since rows may still pass through `lire` at this point.
  if (!elements.vider(lire)) return std::nullopt;
  return collecteur.terminer(std::move(nom), visible);
}

}  // namespace

std::string decoder_echappements_ooxml(std::string texte) {
  if (texte.find("_x") == std::string::npos) {
    rendre_utf8_valide(texte);
    return texte;
  }
  std::string s;
  s.reserve(texte.size());
  std::u16string unites;
  for (std::size_t pos = 0; pos < texte.size();) {
    // A run of escapes, so that a surrogate pair written as two escapes makes one character.
    unites.clear();
    // In "_x005F_x0041_" the first escape consumes its closing underscore, leaving "x0041_" as
    // plain text: the result is the literal "_x0041_", not "A".
    while (const auto u = echappement(texte, pos)) {
      unites.push_back(*u);
      pos += 7;
    }
    if (!unites.empty()) {
      for (std::size_t i = 0; i < unites.size(); ++i) {
        char32_t c = unites[i];
        // "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra step of
        // `i` skips the second half.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < unites.size() && unites[i + 1] >= 0xDC00 && unites[i + 1] <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (unites[i + 1] - 0xDC00);
          ++i;
        }
        encoder_utf8(s, c);
      }
      continue;
    }
    // Copying byte by byte keeps multi-byte characters whole, since an escape can start only at an
    // ASCII underscore.
    s.push_back(texte[pos++]);
  }
  rendre_utf8_valide(s);
  return s;
}

// Goes from the package relationships to the workbook part, then to its styles and strings, and
// last to the sheets, whose cells need both. A failure before the sheets refuses the file; a
// failure inside one sheet costs that sheet alone.
Resultat<Classeur> lire_xlsx(std::span<const uint8_t> octets, const LimitesLecture& limites) {
  const auto archive = ArchiveZip::ouvrir(octets);
  if (!archive) return echec("pas une archive zip");
  const uint64_t max = limites.octets_entree;
  const auto relations = lire_relations(*archive, "", max);
  if (!relations) return echec("relations du paquet illisibles");
  const RelationPaquet* document = relation_de_type(*relations, "officeDocument");
  // A ".bin" target is the binary form of the workbook, which an XML parser cannot read.
  if (!document || finit_par_sans_casse(document->cible, ".bin")) return echec("pas de classeur XML");
  const std::string& partie_classeur = document->cible;
  auto texte = archive->lire(partie_classeur, max);
  if (!texte) return echec("classeur illisible");
  pugi::xml_document doc;
  if (!analyser_xml(doc, *texte)) return echec("classeur illisible");
  const pugi::xml_node classeur_xml = enfant(doc, "workbook");
  if (!classeur_xml) return echec("classeur illisible");

  // Tells whether date serials count from 1904 instead of 1900; an absent element or attribute
  // reads as false.
  const bool systeme_1904 = vrai_xml(enfant(classeur_xml, "workbookPr").attribute("date1904").value());
  const auto relations_classeur = lire_relations(*archive, partie_classeur, max);
  if (!relations_classeur) return echec("relations du classeur illisibles");
  const RelationPaquet* rel_styles = relation_de_type(*relations_classeur, "styles");
  const auto styles = lire_styles(*archive, rel_styles ? rel_styles->cible : std::string(), max);
  if (!styles) return echec("styles illisibles");
  const RelationPaquet* rel_chaines = relation_de_type(*relations_classeur, "sharedStrings");
  bool trop = false;
  const auto chaines = lire_chaines(*archive, rel_chaines ? rel_chaines->cible : std::string(), limites, trop);
  // Tested before `chaines`, which is empty in this case too: the other order would report an
  // oversized workbook as unreadable strings.
  if (trop) return classeur_trop_volumineux();
  if (!chaines) return echec("textes partagés illisibles");

  const ContexteXlsx ctx{*chaines, *styles, systeme_1904};
  // One budget is shared by all the sheets, so the limits bear on the workbook as a whole.
  BudgetLecture budget(limites);
  Classeur classeur;
  for (pugi::xml_node s = enfant(classeur_xml, "sheets").first_child(); s; s = s.next_sibling()) {
    if (s.type() != pugi::node_element || !nom_local_est(s, "sheet")) continue;
    std::string nom = s.attribute("name").value();
    rendre_utf8_valide(nom);
    const std::string_view etat = s.attribute("state").value();
    const bool visible = etat != "hidden" && etat != "veryHidden";
    const RelationPaquet* rel = relation_d_id(*relations_classeur, attribut(s, "id").value());
    // The name is copied here because it is moved on the next line, where a sheet that could not
    // be read is still filed under its name.
    auto feuille = rel ? lire_feuille(*archive, rel->cible, nom, visible, ctx, budget) : std::nullopt;
    ranger_feuille(classeur, std::move(nom), std::move(feuille));
  }
  classeur.trop_volumineux = budget.depasse();
  return classeur;
}
