/*
 * Cuts an XML stream into events while holding only part of it in memory. Bytes come from a source
 * function, which can be wrapped so that UTF-16 and Latin-1 input arrives as UTF-8. `suivant`
 * finds the next tag and, for a captured name, returns the whole element in one piece; an attached
 * tree builder gets the first try at it, and a search for the matching end tag takes over when it
 * declines. The search methods share the buffer, the read position and the failure flag, and
 * return offsets because reading on may move the buffer.
 */
#include "noyau/reprise/xml_par_tranches.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "noyau/reprise/lecture_commune.hpp"

namespace {

// 64 KiB: the size asked of the source at each read, and the least by which an unfinished captured
// element is extended.
constexpr std::size_t BLOC = 1u << 16;

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The name without its prefix: "x:row" gives "row".
std::string_view local(std::string_view nom) {
  const std::size_t p = nom.rfind(':');
  return p == std::string_view::npos ? nom : nom.substr(p + 1);
}

}  // namespace

DecoupeurXml::DecoupeurXml(SourceOctets source, uint64_t max_octets, std::vector<std::string> captures,
                           std::size_t max_element)
    : source_(std::move(source)), max_octets_(max_octets), max_element_(max_element), captures_(std::move(captures)) {}

// Makes at least `n` bytes available from `pos_`. False means the end of the source or a failure,
// which `echec_` tells apart. Any call may move the buffer, so pointers and views into it must be
// taken again afterwards.
bool DecoupeurXml::assurer(std::size_t n) {
  while (tampon_.size() - pos_ < n) {
    if (fin_source_ || echec_) return false;
    char bloc[BLOC];
    const auto lus = source_(bloc, sizeof bloc);
    if (!lus) {
      echec_ = true;
      return false;
    }
    if (*lus == 0) {
      fin_source_ = true;
      return false;
    }
    // Counts everything ever read, not what the buffer holds, so dropping used text does not
    // loosen the limit. Reaching the limit exactly is accepted.
    lus_ += *lus;
    if (lus_ > max_octets_) {
      echec_ = true;
      return false;
    }
    tampon_.append(bloc, *lus);
  }
  return true;
}

// Gives an offset in the buffer, reading on as needed. `motif` must not view the buffer, which may
// move. When "-->" is not found in 10 bytes, the next search starts at 8, since a "--" may already
// stand there.
std::optional<std::size_t> DecoupeurXml::chercher(std::string_view motif, std::size_t depuis) {
  for (;;) {
    const std::size_t p = tampon_.find(motif, depuis);
    if (p != std::string::npos) return p;
    // Look again from where a match cut by the buffer's end could start.
    depuis = std::max(depuis, tampon_.size() >= motif.size() ? tampon_.size() - motif.size() + 1 : 0);
    // One byte more than is held forces a read.
    if (!assurer(tampon_.size() - pos_ + 1)) return std::nullopt;
  }
}

// The offset of the ">" that closes the tag starting at `debut`. The data pointer and the size are
// taken again on each round, because a read may have changed both.
std::optional<std::size_t> DecoupeurXml::fin_de_balise(std::size_t debut) {
  std::size_t i = debut + 1;
  for (;;) {
    const char* t = tampon_.data();
    const std::size_t n = tampon_.size();
    for (; i < n; ++i) {
      const char c = t[i];
      if (c == '>') return i;
      if (c == '"' || c == '\'') {
        // A quoted attribute value may hold a '>'.
        const char guillemet = c;
        const auto fin = chercher(std::string_view(&guillemet, 1), i + 1);
        if (!fin) return std::nullopt;
        i = *fin;
        break;
      }
    }
    // `i` is below the size here only when it stands on the closing quote just found; when the
    // bytes ran out it equals the size, and more must be read.
    if (i < tampon_.size() && (tampon_[i] == '"' || tampon_[i] == '\'')) {
      ++i;
      continue;
    }
    if (!assurer(tampon_.size() - pos_ + 1)) return std::nullopt;
  }
}

std::optional<std::size_t> DecoupeurXml::fin_de_speciale(std::size_t debut) {
  // Nine bytes are the length of "<![CDATA[", the longest opening tested. The result is ignored:
  // near the end of the source a shorter opening can still match.
  assurer(debut - pos_ + 9);
  // This view is used only by the tests below, before a search can read on and move the buffer.
  const std::string_view reste = std::string_view(tampon_).substr(debut);
  const auto apres = [&](std::string_view fin, std::size_t depuis) -> std::optional<std::size_t> {
    const auto p = chercher(fin, depuis);
    if (!p) return std::nullopt;
    return *p + fin.size();
  };
  if (reste.starts_with("<!--")) return apres("-->", debut + 4);
  if (reste.starts_with("<![CDATA[")) return apres("]]>", debut + 9);
  if (reste.starts_with("<?")) return apres("?>", debut + 2);
  // A document type declaration, its internal subset in brackets: skipped whole.
  const auto crochet_ou_fin = [&]() -> std::optional<std::size_t> {
    std::size_t i = debut + 2;
    for (;;) {
      const std::size_t p = tampon_.find_first_of("[>", i);
      if (p != std::string::npos) return p;
      i = tampon_.size();
      if (!assurer(tampon_.size() - pos_ + 1)) return std::nullopt;
    }
  }();
  if (!crochet_ou_fin) return std::nullopt;
  if (tampon_[*crochet_ou_fin] == '>') return *crochet_ou_fin + 1;
  // In `<!DOCTYPE a [<!ENTITY b "c">]>` the first ">" belongs to the inner declaration; going
  // through the "]" first reaches the one that ends the whole.
  const auto fermant = chercher("]", *crochet_ou_fin + 1);
  if (!fermant) return std::nullopt;
  return apres(">", *fermant + 1);
}

namespace {

// The name of a tag starting at `debut` (after "<" or "</").
std::pair<std::size_t, std::size_t> nom_de_balise(const std::string& t, std::size_t debut, std::size_t fin) {
  std::size_t i = debut;
  while (i < fin && !blanc(t[i]) && t[i] != '/' && t[i] != '>') ++i;
  // An offset and a length stay good when the buffer moves; a view would not.
  return {debut, i - debut};
}

}  // namespace

// Returns the offset just past the end tag matching a start tag that ends at `debut`. Depth counts
// only tags of the same name: after `<r>`, the text `<r/><r></r></r>` keeps it at 1, raises it to
// 2, then brings it to 1 and 0.
std::optional<std::size_t> DecoupeurXml::fin_d_element(std::size_t debut, std::string_view nom_element) {
  // nom_element views a copy: the buffer may move while reading on. A '<' only ever starts
  // markup (never inside an attribute value), so the tags of other names are passed over
  // without being read; only those of the element's name are.
  const auto suivi_du_nom = [&](std::size_t p) {
    if (!assurer(p - pos_ + nom_element.size() + 1)) return false;
    if (tampon_.compare(p, nom_element.size(), nom_element) != 0) return false;
    // The byte after the name must end it, or "row" would also match "rows".
    const char c = tampon_[p + nom_element.size()];
    return c == '>' || c == '/' || blanc(c);
  };
  std::size_t profondeur = 1;
  std::size_t i = debut;
  for (;;) {
    // The tags of other names, nearly all of them, passed over straight in the bytes at hand;
    // the others, and the last bytes, by the careful steps below.
    const char* t = tampon_.data();
    const std::size_t n = tampon_.size();
    // The furthest byte read below is the one after the name in an end tag, at i + 2 + the name's
    // length. The margin keeps it inside the buffer, so this loop never has to read on.
    const std::size_t marge = nom_element.size() + 3;
    while (i + marge < n) {
      if (t[i] != '<') {
        ++i;
        continue;
      }
      if (i - debut > max_element_) return std::nullopt;
      const char c = t[i + 1];
      if (c == '!' || c == '?') break;
      const std::size_t p = c == '/' ? i + 2 : i + 1;
      const char apres = t[p + nom_element.size()];
      // Testing the single byte after the name first spares most comparisons of the name itself.
      if ((apres == '>' || apres == '/' || blanc(apres)) && std::equal(nom_element.begin(), nom_element.end(), t + p))
        break;
      i = p;
    }
    const auto j = chercher("<", i);
    // Two bytes from the "<" are needed to tell what kind of markup it opens.
    if (!j || *j - debut > max_element_ || !assurer(*j - pos_ + 2)) return std::nullopt;
    const char c = tampon_[*j + 1];
    if (c == '!' || c == '?') {
      // Comments and CDATA sections are jumped whole, since a tag written inside them must not
      // change the depth.
      const auto e = fin_de_speciale(*j);
      if (!e) return std::nullopt;
      i = *e;
    } else if (c == '/') {
      if (suivi_du_nom(*j + 2)) {
        const auto k = fin_de_balise(*j);
        if (!k) return std::nullopt;
        if (--profondeur == 0) return *k + 1;
        i = *k + 1;
      } else {
        i = *j + 2;
      }
    } else if (suivi_du_nom(*j + 1)) {
      const auto k = fin_de_balise(*j);
      if (!k) return std::nullopt;
      // An empty-element tag of the same name opens nothing, so the depth stays.
      if (tampon_[*k - 1] != '/') ++profondeur;
      i = *k + 1;
    } else {
      i = *j + 1;
    }
  }
}

// `debut` is the "<" of the start tag and `apres_balise` the offset after its ">". Returning
// nothing is not a failure in itself: the caller then tries `fin_d_element`.
std::optional<std::size_t> DecoupeurXml::fin_par_l_arbre(std::size_t debut, std::size_t apres_balise) {
  // The tree ends the element where the careful search would: the markup it accepts holds
  // no "<" but those of its tags, and they nest.
  for (;;) {
    std::size_t fin = 0;
    // Each try parses again from the start of the element, so no view from an earlier try survives
    // a move of the buffer.
    switch (arbre_->analyser_debut(std::string_view(tampon_).substr(debut), fin)) {
      case ArbreElement::Issue::Construit:
        // Past the bound on an element, the careful search decides.
        if (debut + fin - apres_balise > max_element_) return std::nullopt;
        return debut + fin;
      case ArbreElement::Issue::Refuse:
        return std::nullopt;
      case ArbreElement::Issue::Incomplet:
        break;
    }
    // Read on, as much again as is held (so a long element is gone over a few times only).
    const std::size_t tenu = tampon_.size() - debut;
    if (tenu > max_element_) return std::nullopt;
    // With 10 KiB held from `debut`, at least 64 KiB more is asked for; with 100 KiB, at least 100
    // KiB more. The result is ignored, because a shorter read may still complete the element.
    assurer(tampon_.size() - pos_ + std::max(tenu, BLOC));
    if (tampon_.size() - debut == tenu) return std::nullopt;
  }
}

// Prefixes are dropped from the tag's name only, so the names in `captures_` must be given without
// one.
bool DecoupeurXml::capture(std::string_view nom) const {
  return std::find(captures_.begin(), captures_.end(), local(nom)) != captures_.end();
}

// Text between tags, comments, declarations and CDATA sections outside captured elements give no
// event. The views returned point into the buffer and hold until the next call, which may shrink
// or move it. A failure is final: later calls return the error again.
DecoupeurXml::Evenement DecoupeurXml::suivant() {
  // What the previous events used can go.
  if (pos_ > (1u << 20) && pos_ * 2 > tampon_.size()) {
    // Dropped only when the used part exceeds 1 MiB and half the buffer, so each erase moves fewer
    // bytes than it frees.
    tampon_.erase(0, pos_);
    pos_ = 0;
  }
  const auto erreur = [this] {
    echec_ = true;
    return Evenement{Genre::Erreur, {}, {}};
  };
  for (;;) {
    if (echec_) return erreur();
    const auto j = chercher("<", pos_);
    if (!j) {
      pos_ = tampon_.size();
      // The search finds nothing both at the end of the source and on a failed read; only the flag
      // separates a finished document from an error.
      return echec_ ? erreur() : Evenement{Genre::Fini, {}, {}};
    }
    if (!assurer(*j - pos_ + 2)) return erreur();
    const char c = tampon_[*j + 1];
    if (c == '!' || c == '?') {
      const auto e = fin_de_speciale(*j);
      if (!e) return erreur();
      pos_ = *e;
      continue;
    }
    const auto k = fin_de_balise(*j);
    if (!k) return erreur();
    if (c == '/') {
      const auto [d, n] = nom_de_balise(tampon_, *j + 2, *k);
      pos_ = *k + 1;
      const std::string_view t = tampon_;
      return {Genre::Fin, t.substr(d, n), t.substr(*j, *k + 1 - *j)};
    }
    const auto [d, n] = nom_de_balise(tampon_, *j + 1, *k);
    const bool vide = tampon_[*k - 1] == '/';
    // A copy, because finding the end of a captured element may read on and move the buffer under
    // a view.
    const std::string nom(tampon_, d, n);
    std::size_t fin = *k + 1;
    Genre genre = vide ? Genre::Vide : Genre::Debut;
    bool arbre = false;
    if (capture(nom)) {
      genre = Genre::Capture;
      if (!vide) {
        auto e = arbre_ ? fin_par_l_arbre(*j, *k + 1) : std::nullopt;
        // True only when the tree holds this very element. Nothing is read after it was built, so
        // its views into the buffer stay good until the next call.
        arbre = e.has_value();
        if (!e) e = fin_d_element(*k + 1, nom);
        if (!e) return erreur();
        fin = *e;
      } else if (arbre_) {
        // The end of an empty-element tag is already known, but the tree is still built, to give
        // its attributes.
        arbre = arbre_->analyser(std::string_view(tampon_).substr(*j, fin - *j));
      }
    }
    pos_ = fin;
    const std::string_view t = tampon_;
    return {genre, t.substr(d, n), t.substr(*j, fin - *j), arbre};
  }
}

// The text must outlive the source. The position is shared by copies of the returned function, so
// together they serve the text once, then 0 bytes for the end.
SourceOctets source_texte(std::string_view texte) {
  auto pos = std::make_shared<std::size_t>(0);
  return [texte, pos](char* tampon, std::size_t n) -> std::optional<std::size_t> {
    const std::size_t pris = std::min(n, texte.size() - *pos);
    std::copy_n(texte.data() + *pos, pris, tampon);
    *pos += pris;
    return pris;
  };
}

namespace {

enum class Codage : uint8_t { Utf8, Utf16Le, Utf16Be, Latin1 };

// Looks for a byte-order mark, then for a zero byte beside the first "<" (3C 00 or 00 3C), and
// only then at the declared encoding. A text opening with a UTF-8 mark does not start with
// "<?xml", so its declaration is not consulted.
Codage codage(std::string_view debut) {
  // 0x100 equals no byte, so a text too short for a test fails it.
  const auto octet = [&](std::size_t i) { return i < debut.size() ? static_cast<unsigned char>(debut[i]) : 0x100u; };
  if (octet(0) == 0xFF && octet(1) == 0xFE) return Codage::Utf16Le;
  if (octet(0) == 0xFE && octet(1) == 0xFF) return Codage::Utf16Be;
  if (octet(0) == '<' && octet(1) == 0) return Codage::Utf16Le;
  if (octet(0) == 0 && octet(1) == '<') return Codage::Utf16Be;
  if (!debut.starts_with("<?xml")) return Codage::Utf8;
  const std::size_t fin = debut.find("?>");
  const std::size_t e = debut.substr(0, fin).find("encoding");
  if (e == std::string_view::npos) return Codage::Utf8;
  const std::size_t q = debut.find_first_of("\"'", e);
  if (q == std::string_view::npos) return Codage::Utf8;
  // Without a closing quote the name is taken as empty, which leads to UTF-8 like any name not
  // listed below.
  const std::size_t q2 = debut.find(debut[q], q + 1);
  std::string nom(debut.substr(q + 1, q2 == std::string_view::npos ? 0 : q2 - q - 1));
  for (char& ch : nom)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  for (const char* l : {"iso-8859-1", "iso_8859-1", "latin1", "latin-1", "windows-1252", "cp1252", "us-ascii"})
    if (nom == l) return Codage::Latin1;
  return Codage::Utf8;
}

struct EtatUtf8 {
  SourceOctets source;
  uint64_t max;
  bool decide = false;
  std::string converti;  // the text served first: the bytes looked at, or the whole converted text
  std::size_t pos = 0;
  bool tout_converti = false;
};

}  // namespace

// UTF-8 input passes through, with only its first bytes held back for inspection. Any other
// encoding is read whole at the first call and converted in memory, so `max_octets` limits what
// that may gather. The state is shared by copies of the returned function.
SourceOctets source_utf8(SourceOctets source, uint64_t max_octets) {
  auto e = std::make_shared<EtatUtf8>();
  e->source = std::move(source);
  e->max = max_octets;
  return [e](char* tampon, std::size_t n) -> std::optional<std::size_t> {
    if (!e->decide) {
      e->decide = true;
      // Enough of the start to see a byte-order mark and the declaration.
      char bloc[BLOC];
      // A source may give fewer bytes than asked, hence the loop; a text shorter than 512 bytes
      // ends it with 0.
      while (e->converti.size() < 512) {
        const auto lus = e->source(bloc, sizeof bloc);
        if (!lus) return std::nullopt;
        if (*lus == 0) break;
        e->converti.append(bloc, *lus);
      }
      const Codage c = codage(e->converti);
      if (c != Codage::Utf8) {
        std::string brut = std::move(e->converti);
        for (;;) {
          const auto lus = e->source(bloc, sizeof bloc);
          if (!lus) return std::nullopt;
          if (*lus == 0) break;
          // Compares with the room left instead of adding, so nothing can wrap: with a limit of
          // 100 and 90 held, 10 more bytes pass and 11 are refused.
          if (*lus > e->max - std::min<uint64_t>(e->max, brut.size())) return std::nullopt;
          brut.append(bloc, *lus);
        }
        e->converti.clear();
        const auto* o = reinterpret_cast<const uint8_t*>(brut.data());
        if (c == Codage::Latin1) {
          ajouter_latin1(e->converti, o, brut.size());
        } else {
          std::size_t debut = (brut.size() >= 2 && (static_cast<unsigned char>(brut[0]) == 0xFF ||
                                                    static_cast<unsigned char>(brut[0]) == 0xFE))
                                  ? 2
                                  : 0;
          // Big-endian pairs are swapped in place so that one little-endian converter serves both
          // orders.
          if (c == Codage::Utf16Be)
            for (std::size_t i = debut; i + 1 < brut.size(); i += 2) std::swap(brut[i], brut[i + 1]);
          // An odd last byte is left out: 7 bytes with a mark give (7 - 2) / 2 = 2 units.
          ajouter_utf16le(e->converti, o + debut, (brut.size() - debut) / 2);
        }
        e->tout_converti = true;
      }
    }
    if (e->pos < e->converti.size()) {
      const std::size_t pris = std::min(n, e->converti.size() - e->pos);
      std::copy_n(e->converti.data() + e->pos, pris, tampon);
      e->pos += pris;
      return pris;
    }
    if (e->tout_converti) return 0;
    // The bytes held back are all served; from here the source writes straight into the caller's
    // buffer.
    return e->source(tampon, n);
  };
}

// Parses in place: pugixml writes into `tranche` and the document points into it, so the string
// must outlive the document and stay unchanged. The fragment option accepts a slice that has no
// single root element.
bool analyser_tranche(pugi::xml_document& doc, std::string& tranche, unsigned options_en_plus) {
  const unsigned options = pugi::parse_default | pugi::parse_fragment | options_en_plus;
  return doc.load_buffer_inplace(tranche.data(), tranche.size(), options, pugi::encoding_utf8).status ==
         pugi::status_ok;
}

// Closes a lone start tag so that it parses as a document: `<c r="A1">` becomes `<c r="A1"/>`. The
// document points into `tampon`, which must outlive it and not be reused meanwhile.
bool analyser_balise(pugi::xml_document& doc, std::string_view balise, std::string& tampon) {
  tampon.assign(balise);
  if (!tampon.ends_with("/>") && tampon.ends_with(">")) tampon.insert(tampon.size() - 1, "/");
  return doc.load_buffer_inplace(tampon.data(), tampon.size(), pugi::parse_default, pugi::encoding_utf8).status ==
         pugi::status_ok;
}

namespace {

// pugixml's classes of characters, for ASCII (a name outside ASCII is refused), and the bytes
// that stop a run of text or an attribute value.
enum : uint8_t {
  DEBUT_NOM = 1,
  SUITE_NOM = 2,
  BLANC = 4,
  ARRET_TEXTE = 8,     // "<", "&", "\r", null
  ARRET_ATTRIBUT = 16,  // "<", "&", "\r", "\t", "\n", null, and both quotes
};

// Bytes from 128 up get no class: they cannot belong to a name, but pass through text and values
// untouched.
constexpr std::array<uint8_t, 256> CLASSES = [] {
  std::array<uint8_t, 256> c{};
  for (int i = 'a'; i <= 'z'; ++i) c[i] = DEBUT_NOM | SUITE_NOM;
  for (int i = 'A'; i <= 'Z'; ++i) c[i] = DEBUT_NOM | SUITE_NOM;
  c['_'] = c[':'] = DEBUT_NOM | SUITE_NOM;
  for (int i = '0'; i <= '9'; ++i) c[i] = SUITE_NOM;
  c['-'] = c['.'] = SUITE_NOM;
  c[' '] = BLANC;
  c['\t'] = c['\n'] = BLANC | ARRET_ATTRIBUT;
  c['\r'] = BLANC | ARRET_TEXTE | ARRET_ATTRIBUT;
  c['<'] = c['&'] = c[0] = ARRET_TEXTE | ARRET_ATTRIBUT;
  c['"'] = c['\''] = ARRET_ATTRIBUT;
  return c;
}();

// The cast matters where char is signed: a byte above 127 would otherwise give a negative index.
bool classe(const char* p, uint8_t c) { return (CLASSES[static_cast<unsigned char>(*p)] & c) != 0; }

const char* apres_nom(const char* p, const char* fin) {
  while (p < fin && classe(p, SUITE_NOM)) ++p;
  return p;
}

const char* apres_blancs(const char* p, const char* fin) {
  while (p < fin && classe(p, BLANC)) ++p;
  return p;
}

bool memes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

std::string_view vue(const char* debut, const char* fin) {
  return {debut, static_cast<std::size_t>(fin - debut)};
}

}  // namespace

// Appends the decoded text to `decodes_` and returns a view of that part, relying on the room
// reserved by `analyser_debut`. As text, "a&amp;b" followed by "\r\n" becomes "a&b" and one "\n".
std::optional<std::string_view> ArbreElement::decoder(std::string_view brut, bool attribut) {
  const std::size_t debut = decodes_.size();
  for (std::size_t i = 0; i < brut.size(); ++i) {
    const char c = brut[i];
    if (c == '\r') {
      // "\r\n" and a lone "\r" make one line end; in an attribute, a blank.
      decodes_.push_back(attribut ? ' ' : '\n');
      if (i + 1 < brut.size() && brut[i + 1] == '\n') ++i;
    } else if (attribut && (c == '\t' || c == '\n')) {
      decodes_.push_back(' ');
    } else if (c == '&') {
      const std::string_view reste = brut.substr(i + 1);
      // Numeric character references are not decoded here; the whole element is refused instead.
      if (reste.starts_with('#')) return std::nullopt;
      static constexpr std::pair<std::string_view, char> ENTITES[] = {
          {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
      char remplacement = '&';  // another "&" stays as it is
      for (const auto& [nom, caractere] : ENTITES) {
        if (reste.starts_with(nom)) {
          remplacement = caractere;
          // `i` is on the "&", so adding the 4 bytes of "amp;" puts it on the ";", and the loop
          // then steps past.
          i += nom.size();
          break;
        }
      }
      decodes_.push_back(remplacement);
    } else {
      decodes_.push_back(c);
    }
  }
  return std::string_view(decodes_).substr(debut);
}

// Succeeds only if the element fills the text exactly, with nothing after it.
bool ArbreElement::analyser(std::string_view element) {
  std::size_t fin = 0;
  return analyser_debut(element, fin) == Issue::Construit && fin == element.size();
}

// Builds the tree in flat vectors, elements linked by index because the vectors may move as they
// grow. `Incomplet` means the text ran out and more bytes may complete it; `Refuse` means markup
// not handled here, whatever follows. Names and undecoded values view `t`, decoded ones view
// `decodes_`, so the tree lasts only while both stay in place and until the next call.
ArbreElement::Issue ArbreElement::analyser_debut(std::string_view t, std::size_t& fin_element) {
  elements_.clear();
  attributs_.clear();
  ouverts_.clear();
  decodes_.clear();
  // A decoded text is never longer than its source: the views into this never move.
  decodes_.reserve(t.size());
  constexpr Issue INCOMPLET = Issue::Incomplet, REFUSE = Issue::Refuse;
  const char* p = t.data();
  const char* const fin = p + t.size();
  while (p < fin) {
    if (*p != '<') {
      // A run of text, up to the next tag; none outside the element.
      if (ouverts_.empty()) return REFUSE;
      const char* const debut = p;
      bool a_decoder = false;
      p = apres_blancs(p, fin);
      // The leading blanks were skipped without the stop test, so a "\r" among them has to be
      // looked for separately.
      for (const char* q = debut; q < p; ++q) a_decoder |= *q == '\r';
      const bool que_blancs = p < fin && *p == '<';
      while (p < fin && *p != '<') {
        if (!classe(p, ARRET_TEXTE)) {
          ++p;
          continue;
        }
        if (*p == '\0') return REFUSE;
        a_decoder = true;
        ++p;
      }
      // The byte after the "<" is needed below to tell an end tag from a child.
      if (p + 1 >= fin) return INCOMPLET;
      Element& e = elements_[static_cast<std::size_t>(ouverts_.back())];
      // Blanks alone count as text only when they are all the element holds.
      if (!e.a_texte && (!que_blancs || (p[1] == '/' && e.premier_enfant < 0))) {
        // Only the first run is kept: "a<b/>c" gives "a". `<v> </v>` keeps its blank, while `<v>
        // <b/></v>` keeps no text.
        e.texte = vue(debut, p);
        if (a_decoder) {
          const auto d = decoder(e.texte, false);
          if (!d) return REFUSE;
          e.texte = *d;
        }
        e.a_texte = true;
      }
      continue;
    }
    if (p + 1 >= fin) return INCOMPLET;
    if (p[1] == '/') {
      // An end tag: the name of the element it closes, blanks, ">".
      if (ouverts_.empty()) return REFUSE;
      const char* const fin_nom = apres_nom(p + 2, fin);
      // A name touching the end of the text may be cut, so it is not compared yet.
      if (fin_nom >= fin) return INCOMPLET;
      if (!memes(vue(p + 2, fin_nom), elements_[static_cast<std::size_t>(ouverts_.back())].nom)) return REFUSE;
      p = apres_blancs(fin_nom, fin);
      if (p >= fin) return INCOMPLET;
      if (*p != '>') return REFUSE;
      ++p;
      ouverts_.pop_back();
      if (ouverts_.empty()) {
        fin_element = static_cast<std::size_t>(p - t.data());
        return Issue::Construit;
      }
      continue;
    }
    // Comments, CDATA sections and processing instructions are refused here, since "!" and "?"
    // cannot start a name.
    if (!classe(p + 1, DEBUT_NOM) || (ouverts_.empty() && !elements_.empty())) return REFUSE;
    // A start tag.
    const auto indice = static_cast<int32_t>(elements_.size());
    if (!ouverts_.empty()) {
      Element& parent = elements_[static_cast<std::size_t>(ouverts_.back())];
      if (parent.dernier_enfant < 0) {
        parent.premier_enfant = indice;
      } else {
        elements_[static_cast<std::size_t>(parent.dernier_enfant)].suivant = indice;
      }
      parent.dernier_enfant = indice;
    }
    // The parent's links are written before this line because growing the vector may move its
    // elements and leave `parent` dangling.
    Element& e = elements_.emplace_back();
    const char* j = apres_nom(p + 1, fin);
    e.nom = vue(p + 1, j);
    // An element's attributes form one unbroken range, from here to `fin_attributs`, as no child
    // is read before its start tag ends.
    e.premier_attribut = static_cast<uint32_t>(attributs_.size());
    bool ferme = false;  // an empty-element tag
    for (;;) {
      const char* k = apres_blancs(j, fin);
      if (k >= fin) return INCOMPLET;
      if (*k == '>') {
        j = k + 1;
        break;
      }
      if (*k == '/') {
        if (k + 1 >= fin) return INCOMPLET;
        if (k[1] != '>') return REFUSE;
        ferme = true;
        j = k + 2;
        break;
      }
      // An attribute, after at least one blank: name, "=", a quoted value.
      if (k == j || !classe(k, DEBUT_NOM)) return REFUSE;
      const char* const fin_attr = apres_nom(k, fin);
      const char* q = apres_blancs(fin_attr, fin);
      if (q >= fin) return INCOMPLET;
      if (*q != '=') return REFUSE;
      q = apres_blancs(q + 1, fin);
      if (q >= fin) return INCOMPLET;
      if (*q != '"' && *q != '\'') return REFUSE;
      const char guillemet = *q;
      const char* v = q + 1;
      bool a_decoder = false;
      for (; v < fin && *v != guillemet; ++v) {
        if (!classe(v, ARRET_ATTRIBUT)) continue;
        // A "<" in a value is not XML, and the slicer would take it for markup.
        if (*v == '\0' || *v == '<') return REFUSE;
        // The other kind of quote also stops the scan but is ordinary text inside the value, so it
        // calls for no decoding.
        a_decoder |= *v != '"' && *v != '\'';
      }
      if (v >= fin) return INCOMPLET;
      std::string_view valeur = vue(q + 1, v);
      if (a_decoder) {
        const auto d = decoder(valeur, true);
        if (!d) return REFUSE;
        valeur = *d;
      }
      attributs_.push_back({vue(k, fin_attr), valeur});
      j = v + 1;
    }
    e.fin_attributs = static_cast<uint32_t>(attributs_.size());
    p = j;
    if (!ferme) {
      ouverts_.push_back(indice);
    } else if (ouverts_.empty()) {
      // The outermost element is itself an empty-element tag, so the tree is complete without any
      // end tag.
      fin_element = static_cast<std::size_t>(p - t.data());
      return Issue::Construit;
    }
  }
  return INCOMPLET;
}
