#include "noyau/documents/classeur.hpp"

#include <sodium.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "noyau/texte/unicode.hpp"

namespace {

// Advance widths of the printable ASCII characters in the workbook's default font (Calibri),
// in font units of a 2048-unit em, from the space (0x20) to the tilde (0x7E).
constexpr uint16_t AVANCES_ASCII[95] = {
    463,  534,  714,  1038, 1038, 1464, 1400, 387,  621,  621,  1038, 1038, 512,  627,  517,  800,   // sp ! " # $ % & ' ( ) * + , - . /
    1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038,                                      // 0-9
    548,  548,  1038, 1038, 1038, 943,  1874,                                                        // : ; < = > ? @
    1185, 1114, 1092, 1260, 1000, 941,  1292, 1276, 516,  653,  1064, 861,  1751,                    // A-M
    1322, 1356, 1058, 1378, 1112, 941,  998,  1314, 1162, 1822, 1063, 998,  959,                     // N-Z
    628,  800,  628,  1038, 1038, 585,                                                               // [ \ ] ^ _ `
    981,  1076, 866,  1076, 1019, 625,  964,  1076, 470,  490,  931,  470,  1636,                    // a-m
    1076, 1080, 1076, 1076, 714,  801,  686,  1076, 925,  1464, 887,  927,  809,                     // n-z
    644,  941,  644,  1038,                                                                          // { | } ~
};

// The default font is 11 points, shown at 96 pixels per inch.
constexpr double PIXELS_PAR_UNITE = 11.0 * 96.0 / 72.0 / 2048.0;
// Bold glyphs of the font are a little wider.
constexpr double FACTEUR_GRAS = 1.06;
// Space a cell keeps around its content.
constexpr uint32_t MARGE_CELLULE = 7;
// The filter button drawn at the right of each header cell.
constexpr uint32_t BOUTON_FILTRE = 16;
// "dd/mm/yyyy": eight digits and two slashes.
constexpr uint32_t UNITES_DATE = 8 * 1038 + 2 * 800;
// The "General" display of a number shows at most eleven characters.
constexpr std::size_t CARACTERES_NOMBRE_MAX = 11;

uint32_t unites_caractere(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return AVANCES_ASCII[c - 0x20];
  if (c == 0x202F || c == 0x2009) return 300;  // narrow and thin spaces
  if (c == 0xA0) return 463;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return 1150;  // accented capitals
  if (c >= 0xDF && c <= 0xFF && c != 0xF7) return 1000;  // accented small letters
  if (c >= 0x2E80) return 2048;                          // ideographs and the like: a full em
  if (c < 0x20) return 0;
  return 1038;
}

uint32_t en_pixels(double unites) { return static_cast<uint32_t>(std::ceil(unites * PIXELS_PAR_UNITE)); }

// How many characters the "General" display of the number takes.
std::size_t caracteres_nombre(double v) {
  if (!std::isfinite(v)) return 7;
  char tampon[64];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
  const std::size_t n = static_cast<std::size_t>(r.ptr - tampon);
  return std::min(n, CARACTERES_NOMBRE_MAX);
}

std::string message_date(int32_t annee) {
  return "Date range error: 'Year: '" + std::to_string(annee) + "' outside Excel range of 1900-9999'";
}

}  // namespace

Resultat<double> numero_serie_excel(Date d) {
  const Amj a = d.amj();
  // Serial 0 is the day before 1 January 1900, written 0 January 1900 by the spreadsheet.
  const bool veille_1900 = a.annee == 1899 && a.mois == 12 && a.jour == 31;
  if ((a.annee < 1900 && !veille_1900) || a.annee > 9999) return echec(message_date(a.annee));
  constexpr int64_t JOURS_1899_12_30 = 25569;  // 1 January 1970 is serial 25569
  int64_t serie = d.jours_depuis_epoque() + JOURS_1899_12_30;
  // Before 1 March 1900 the serials run one lower: the fictitious 29 February 1900 comes after.
  if (a.annee < 1900 || (a.annee == 1900 && a.mois <= 2)) serie -= 1;
  return static_cast<double>(serie);
}

uint32_t largeur_texte_pixels(std::string_view texte, bool gras) {
  uint64_t unites = 0;
  for (std::size_t pos = 0; pos < texte.size();) unites += unites_caractere(decoder_utf8(texte, pos));
  return en_pixels(static_cast<double>(unites) * (gras ? FACTEUR_GRAS : 1.0));
}

std::vector<uint32_t> largeurs_colonnes(const FeuilleExport& f) {
  std::vector<uint32_t> largeurs(f.colonnes.size(), 0);
  for (std::size_t j = 0; j < f.colonnes.size(); ++j)
    largeurs[j] = largeur_texte_pixels(f.colonnes[j], true) + BOUTON_FILTRE;
  // Width in font units of the widest number and date of each column: they are measured
  // once at the end, texts as they come.
  const uint32_t date_px = en_pixels(UNITES_DATE);
  for (const auto& ligne : f.lignes) {
    const std::size_t n = std::min(ligne.size(), largeurs.size());
    for (std::size_t j = 0; j < n; ++j) {
      uint32_t px = 0;
      if (const auto* t = std::get_if<CelluleTexte>(&ligne[j])) {
        // A text at least as wide as the cap needs no exact measure.
        if (t->texte.size() > 4 * LARGEUR_COLONNE_MAX) {
          px = LARGEUR_COLONNE_MAX;
        } else {
          px = largeur_texte_pixels(t->texte, false);
        }
      } else if (const auto* n = std::get_if<CelluleNombre>(&ligne[j])) {
        px = en_pixels(1038.0 * static_cast<double>(caracteres_nombre(n->valeur)));
      } else if (std::holds_alternative<CelluleDate>(ligne[j])) {
        px = date_px;
      }
      largeurs[j] = std::max(largeurs[j], px);
    }
  }
  for (auto& l : largeurs) l = std::min(l + MARGE_CELLULE, LARGEUR_COLONNE_MAX);
  return largeurs;
}

namespace {

// ---- The zip container ----------------------------------------------------------------------

// The compressor's working memory holds the last 32 KiB of text it was given: its blocks carry
// their size in front, so that each is wiped before it goes back.
constexpr std::size_t ENTETE_BLOC_ZLIB = 16;

voidpf allouer_zlib(voidpf, uInt nombre, uInt taille) {
  const std::size_t octets = std::size_t{nombre} * taille;
  auto* p = static_cast<unsigned char*>(std::malloc(octets + ENTETE_BLOC_ZLIB));
  if (p == nullptr) return Z_NULL;
  std::memcpy(p, &octets, sizeof octets);
  return p + ENTETE_BLOC_ZLIB;
}

void liberer_zlib(voidpf, voidpf bloc) {
  if (bloc == Z_NULL) return;
  auto* p = static_cast<unsigned char*>(bloc) - ENTETE_BLOC_ZLIB;
  std::size_t octets = 0;
  std::memcpy(&octets, p, sizeof octets);
  sodium_memzero(bloc, octets);
  std::free(p);
}

constexpr const char* TEXTE_TROP_GRAND = "classeur trop volumineux (plus de 4 Gio)";

// A zip archive written into `sortie`: each part deflated as its text comes, through a buffer of
// text wiped at the end, its sizes and checksum set in its header once it is complete (the
// archive is in memory: no data descriptor is needed).
class Archive {
 public:
  Archive(OctetsSecrets& sortie, int niveau)
      : sortie_(sortie), texte_(std::make_unique_for_overwrite<char[]>(TAILLE_TEXTE)) {
    flux_.zalloc = allouer_zlib;
    flux_.zfree = liberer_zlib;
    flux_.opaque = Z_NULL;
    if (deflateInit2(&flux_, niveau, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive() {
    deflateEnd(&flux_);
    sodium_memzero(texte_.get(), TAILLE_TEXTE);
  }

  void commencer(std::string_view nom) {
    position_ = sortie_.size();
    nom_ = nom;
    u32(0x04034b50);
    u16(20), u16(0), u16(8), u16(0), u16(0x21);  // version, flags, deflate, 1 January 1980
    u32(0), u32(0), u32(0);                       // checksum and sizes, set by `finir`
    u16(static_cast<uint16_t>(nom.size())), u16(0);
    sortie_.insert(sortie_.end(), nom.begin(), nom.end());
    debut_donnees_ = sortie_.size();
    crc_ = crc32(0, Z_NULL, 0);
    taille_ = 0;
  }

  void ajouter(std::string_view t) {
    while (!t.empty()) {
      if (rempli_ == TAILLE_TEXTE) comprimer(Z_NO_FLUSH);
      const std::size_t n = std::min(t.size(), TAILLE_TEXTE - rempli_);
      std::memcpy(texte_.get() + rempli_, t.data(), n);
      rempli_ += n;
      t.remove_prefix(n);
    }
  }
  // Room for `n` bytes (at most PLACE_MAX) written straight into the buffer, then `garder`: a
  // cell's markup around its value (a cell's start and its attributes take at most 66 bytes, a
  // number 24, a row's start 17).
  char* place(std::size_t n) {
    if (TAILLE_TEXTE - rempli_ < n) comprimer(Z_NO_FLUSH);
    return texte_.get() + rempli_;
  }
  void garder(const char* fin) { rempli_ = static_cast<std::size_t>(fin - texte_.get()); }

  Resultat<void> finir() {
    comprimer(Z_FINISH);
    deflateReset(&flux_);
    const uint64_t comprimee = sortie_.size() - debut_donnees_;
    if (taille_ > UINT32_MAX || comprimee > UINT32_MAX || position_ > UINT32_MAX) return echec(TEXTE_TROP_GRAND);
    poser32(position_ + 14, crc_);
    poser32(position_ + 18, static_cast<uint32_t>(comprimee));
    poser32(position_ + 22, static_cast<uint32_t>(taille_));
    entrees_.push_back({nom_, crc_, static_cast<uint32_t>(comprimee), static_cast<uint32_t>(taille_),
                        static_cast<uint32_t>(position_)});
    return {};
  }

  // The central directory and its end record.
  Resultat<void> fermer() {
    const uint64_t debut = sortie_.size();
    for (const Entree& e : entrees_) {
      u32(0x02014b50);
      u16(20), u16(20), u16(0), u16(8), u16(0), u16(0x21);
      u32(e.crc), u32(e.comprimee), u32(e.taille);
      u16(static_cast<uint16_t>(e.nom.size())), u16(0), u16(0), u16(0), u16(0);
      u32(0), u32(e.position);
      sortie_.insert(sortie_.end(), e.nom.begin(), e.nom.end());
    }
    const uint64_t taille = sortie_.size() - debut;
    if (debut > UINT32_MAX || taille > UINT32_MAX) return echec(TEXTE_TROP_GRAND);
    u32(0x06054b50);
    u16(0), u16(0), u16(static_cast<uint16_t>(entrees_.size())), u16(static_cast<uint16_t>(entrees_.size()));
    u32(static_cast<uint32_t>(taille)), u32(static_cast<uint32_t>(debut)), u16(0);
    return {};
  }

  static constexpr std::size_t PLACE_MAX = 128;

 private:
  static constexpr std::size_t TAILLE_TEXTE = 256 * 1024;
  static constexpr std::size_t MARGE_SORTIE = 64 * 1024;

  struct Entree {
    std::string nom;
    uint32_t crc, comprimee, taille, position;
  };

  void u16(uint16_t v) {
    sortie_.push_back(static_cast<uint8_t>(v));
    sortie_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void poser32(uint64_t position, uint32_t v) {
    for (int i = 0; i < 4; ++i) sortie_[position + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  // The buffered text goes through the compressor, whose output is appended to the archive.
  void comprimer(int mode) {
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(texte_.get()), rempli_);
    taille_ += rempli_;
    flux_.next_in = reinterpret_cast<Bytef*>(texte_.get());
    flux_.avail_in = static_cast<uInt>(rempli_);
    for (;;) {
      if (sortie_.capacity() - sortie_.size() < MARGE_SORTIE) sortie_.reserve(2 * sortie_.capacity() + MARGE_SORTIE);
      const std::size_t avant = sortie_.size();
      const std::size_t place = std::min<std::size_t>(sortie_.capacity() - avant, UINT32_MAX);
      sortie_.resize(avant + place);
      flux_.next_out = sortie_.data() + avant;
      flux_.avail_out = static_cast<uInt>(place);
      const int r = deflate(&flux_, mode);
      sortie_.resize(sortie_.size() - flux_.avail_out);
      if (mode == Z_FINISH ? r == Z_STREAM_END : (flux_.avail_in == 0 && flux_.avail_out != 0)) break;
    }
    rempli_ = 0;
  }

  OctetsSecrets& sortie_;
  std::unique_ptr<char[]> texte_;
  std::size_t rempli_ = 0;
  z_stream flux_{};
  std::string nom_;
  uint64_t position_ = 0;
  uint64_t debut_donnees_ = 0;
  uint64_t taille_ = 0;
  uint32_t crc_ = 0;
  std::vector<Entree> entrees_;
};

// ---- The workbook's parts -------------------------------------------------------------------

constexpr std::string_view XML = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The writer's limits, in its own words.
constexpr const char* TEXTE_HORS_LIMITES = "Worksheet row or column index out of range.";
constexpr const char* TEXTE_TROP_LONG = "String exceeds Excel's limit of 32,767 characters.";
constexpr const char* TEXTE_NOM_TROP_LONG = "Worksheet name exceeds Excel's limit of 31 characters.";
constexpr const char* TEXTE_NOM_INTERDIT = "Worksheet name cannot contain invalid characters: '[ ] : * ? / \\'";
constexpr const char* TEXTE_NOMBRE = "nombre non représentable dans un classeur";
constexpr uint64_t LIGNES_MAX = 1048576;
constexpr uint64_t COLONNES_MAX = 16384;
constexpr std::size_t CARACTERES_MAX = 32767;

std::size_t caracteres(std::string_view t) {
  std::size_t n = 0;
  for (const char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The text as XML character data (or, `attribut`, as an attribute value between double
// quotes): the markup characters as entities, the control characters XML cannot carry as the
// format's own "_xHHHH_" escape (tab and line feed stay).
void ajouter_echappe(Archive& a, std::string_view t, bool attribut = false) {
  std::size_t debut = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    std::string_view remplacement;
    char code[8];
    if (c == '&') {
      remplacement = "&amp;";
    } else if (c == '<') {
      remplacement = "&lt;";
    } else if (c == '>') {
      remplacement = "&gt;";
    } else if (c == '"' && attribut) {
      remplacement = "&quot;";
    } else if (c < 0x20 && c != '\t' && c != '\n') {
      static constexpr char HEX[] = "0123456789ABCDEF";
      code[0] = '_', code[1] = 'x', code[2] = '0', code[3] = '0';
      code[4] = HEX[c >> 4], code[5] = HEX[c & 0xF], code[6] = '_';
      remplacement = std::string_view(code, 7);
    } else {
      continue;
    }
    a.ajouter(t.substr(debut, i - debut));
    a.ajouter(remplacement);
    debut = i + 1;
  }
  a.ajouter(t.substr(debut));
}

// "A", "B", … "Z", "AA"…: the letters of a column.
std::string lettres_colonne(std::size_t j) {
  std::string l;
  for (std::size_t n = j + 1; n > 0; n = (n - 1) / 26) l.insert(l.begin(), static_cast<char>('A' + (n - 1) % 26));
  return l;
}

char* ecrire_entier(char* p, uint64_t v) { return std::to_chars(p, p + 24, v).ptr; }

// A column's width in the file: the pixels as characters of the default font's widest digit
// (7 pixels, plus 5 of padding), as the format stores them, in 256ths.
std::string largeur_fichier(uint32_t pixels) {
  const double caracteres = std::floor(static_cast<double>(pixels) * 256.0 / 7.0) / 256.0;
  char t[32];
  return std::string(t, std::to_chars(t, t + sizeof t, caracteres).ptr);
}

Resultat<void> verifier_nom_feuille(std::string_view nom) {
  if (nom.empty() || caracteres(nom) > 31) return echec(TEXTE_NOM_TROP_LONG);
  if (nom.find_first_of("[]:*?/\\") != std::string_view::npos) return echec(TEXTE_NOM_INTERDIT);
  return {};
}

class EcrivainClasseur {
 public:
  EcrivainClasseur(Archive& a, const SuiviEcritureClasseur& suivre) : a_(a), suivre_(suivre) {}
  ~EcrivainClasseur() {
    // The texts last rewritten for the workbook may be health data.
    if (tampon_.capacity() != 0) sodium_memzero(tampon_.data(), tampon_.capacity());
  }

  Resultat<void> feuille(const FeuilleExport& f, bool premiere) {
    const std::size_t nb_colonnes = f.colonnes.size();
    if (f.lignes.size() + 1 > LIGNES_MAX || nb_colonnes > COLONNES_MAX) return echec(TEXTE_HORS_LIMITES);
    colonnes_.clear();
    for (std::size_t j = 0; j < nb_colonnes; ++j) colonnes_.push_back(lettres_colonne(j));
    const std::string derniere = nb_colonnes == 0 ? std::string("A") : colonnes_.back();
    const std::string etendue = "A1:" + derniere + std::to_string(f.lignes.size() + 1);

    a_.ajouter(XML);
    a_.ajouter("<worksheet xmlns=\"");
    a_.ajouter(NS_MAIN);
    a_.ajouter("\" xmlns:r=\"");
    a_.ajouter(NS_REL);
    a_.ajouter("\"><dimension ref=\"");
    a_.ajouter(etendue);
    a_.ajouter("\"/><sheetViews><sheetView ");
    if (premiere) a_.ajouter("tabSelected=\"1\" ");
    // The header row frozen.
    a_.ajouter("workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
               "<selection pane=\"bottomLeft\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>");
    if (nb_colonnes != 0) {
      a_.ajouter("<cols>");
      const auto largeurs = largeurs_colonnes(f);
      for (std::size_t j = 0; j < largeurs.size(); ++j) {
        const std::string n = std::to_string(j + 1);
        a_.ajouter("<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + largeur_fichier(largeurs[j]) +
                   "\" customWidth=\"1\"/>");
      }
      a_.ajouter("</cols>");
    }
    a_.ajouter("<sheetData>");
    a_.ajouter("<row r=\"1\">");
    for (std::size_t j = 0; j < nb_colonnes; ++j)
      if (auto r = texte(f.colonnes[j], j, 1, true); !r) return r;
    a_.ajouter("</row>");
    for (std::size_t i = 0; i < f.lignes.size(); ++i) {
      if (suivre_ && ++ecrites_ % PAS_SUIVI == 0 && !suivre_(ecrites_)) return echec(TEXTE_ECRITURE_ARRETEE);
      const uint64_t rang = i + 2;
      char* p = a_.place(Archive::PLACE_MAX);
      p = copier(p, "<row r=\"");
      p = ecrire_entier(p, rang);
      p = copier(p, "\">");
      a_.garder(p);
      const std::span<const CelluleExport> ligne = f.lignes[i];
      for (std::size_t j = 0; j < ligne.size() && j < nb_colonnes; ++j) {
        if (const auto* t = std::get_if<CelluleTexte>(&ligne[j])) {
          if (auto r = texte(t->texte, j, rang, false); !r) return r;
        } else if (const auto* n = std::get_if<CelluleNombre>(&ligne[j])) {
          if (!std::isfinite(n->valeur)) return echec(TEXTE_NOMBRE);
          nombre(n->valeur, j, rang, nullptr);
        } else if (const auto* d = std::get_if<CelluleDate>(&ligne[j])) {
          auto serie = numero_serie_excel(d->date);
          if (!serie) return echec(serie.erreur());
          nombre(*serie, j, rang, " s=\"2\"");
        }
      }
      a_.ajouter("</row>");
    }
    if (suivre_ && !suivre_(ecrites_)) return echec(TEXTE_ECRITURE_ARRETEE);
    a_.ajouter("</sheetData>");
    if (nb_colonnes != 0) {
      a_.ajouter("<autoFilter ref=\"");
      a_.ajouter(etendue);
      a_.ajouter("\"/>");
    }
    a_.ajouter("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
               "</worksheet>");
    return {};
  }

 private:
  static constexpr std::size_t PAS_SUIVI = 4096;

  static char* copier(char* p, std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    return p + t.size();
  }

  // `<c r="B7"` with the cell's reference.
  char* debut_cellule(std::size_t colonne, uint64_t rang) {
    char* p = a_.place(Archive::PLACE_MAX);
    p = copier(p, "<c r=\"");
    p = copier(p, colonnes_[colonne]);
    p = ecrire_entier(p, rang);
    *p++ = '"';
    return p;
  }

  void nombre(double v, std::size_t colonne, uint64_t rang, const char* style) {
    char* p = debut_cellule(colonne, rang);
    if (style) p = copier(p, style);
    p = copier(p, "><v>");
    p = std::to_chars(p, p + 32, v).ptr;
    p = copier(p, "</v></c>");
    a_.garder(p);
  }

  Resultat<void> texte(std::string_view brut, std::size_t colonne, uint64_t rang, bool entete) {
    // Counted as the cell will hold it: what its writing escapes is one character there. No text
    // of fewer bytes than the limit can be longer.
    if (brut.size() > CARACTERES_MAX && longueur_dans_la_cellule(brut) > CARACTERES_MAX) return echec(TEXTE_TROP_LONG);
    const std::string_view t = texte_pour_classeur(brut, tampon_);
    char* p = debut_cellule(colonne, rang);
    if (entete) p = copier(p, " s=\"1\"");
    p = copier(p, " t=\"inlineStr\"><is><t");
    const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    // Spaces around the text are kept as they are.
    if (!t.empty() && (blanc(t.front()) || blanc(t.back()))) p = copier(p, " xml:space=\"preserve\"");
    *p++ = '>';
    a_.garder(p);
    ajouter_echappe(a_, t);
    a_.ajouter("</t></is></c>");
    return {};
  }

  Archive& a_;
  const SuiviEcritureClasseur& suivre_;
  std::vector<std::string> colonnes_;
  std::string tampon_;
  std::size_t ecrites_ = 0;
};

Resultat<void> ecrire_parties(const std::vector<FeuilleExport>& feuilles, Archive& a,
                              const SuiviEcritureClasseur& suivre) {
  for (const FeuilleExport& f : feuilles)
    if (auto r = verifier_nom_feuille(f.nom); !r) return r;
  const std::size_t n = feuilles.size();
  const auto partie = [&](std::string_view nom, const std::string& contenu) {
    a.commencer(nom);
    a.ajouter(XML);
    a.ajouter(contenu);
    return a.finir();
  };

  std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  for (std::size_t i = 1; i <= n; ++i)
    types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  types += "</Types>";
  if (auto r = partie("[Content_Types].xml", types); !r) return r;

  if (auto r = partie("_rels/.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
      !r)
    return r;

  // The workbook: its sheets, and the hidden name each filter needs.
  a.commencer("xl/workbook.xml");
  a.ajouter(XML);
  a.ajouter("<workbook xmlns=\"");
  a.ajouter(NS_MAIN);
  a.ajouter("\" xmlns:r=\"");
  a.ajouter(NS_REL);
  a.ajouter("\"><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"/>"
            "</bookViews><sheets>");
  for (std::size_t i = 0; i < n; ++i) {
    const std::string numero = std::to_string(i + 1);
    a.ajouter("<sheet name=\"");
    ajouter_echappe(a, feuilles[i].nom, true);
    a.ajouter("\" sheetId=\"" + numero + "\" r:id=\"rId" + numero + "\"/>");
  }
  a.ajouter("</sheets>");
  bool filtres = false;
  for (std::size_t i = 0; i < n; ++i) {
    const FeuilleExport& f = feuilles[i];
    if (f.colonnes.empty()) continue;
    if (!filtres) a.ajouter("<definedNames>");
    filtres = true;
    std::string nom;
    for (const char c : f.nom) {
      nom += c;
      if (c == '\'') nom += c;
    }
    a.ajouter("<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"" + std::to_string(i) + "\" hidden=\"1\">'");
    ajouter_echappe(a, nom);
    a.ajouter("'!$A$1:$" + lettres_colonne(f.colonnes.size() - 1) + "$" + std::to_string(f.lignes.size() + 1) +
              "</definedName>");
  }
  if (filtres) a.ajouter("</definedNames>");
  a.ajouter("<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>");
  if (auto r = a.finir(); !r) return r;

  std::string liens = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t i = 1; i <= n; ++i)
    liens += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + std::string(NS_REL) +
             "/worksheet\" Target=\"worksheets/sheet" + std::to_string(i) + ".xml\"/>";
  liens += "<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" + std::string(NS_REL) +
           "/styles\" Target=\"styles.xml\"/></Relationships>";
  if (auto r = partie("xl/_rels/workbook.xml.rels", liens); !r) return r;

  // Style 1: the header, bold on a solid E7EEF5 fill; style 2: the dates, day/month/year.
  if (auto r = partie(
          "xl/styles.xml",
          "<styleSheet xmlns=\"" + std::string(NS_MAIN) +
              "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
              "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
              "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
              "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
              "<fill><patternFill patternType=\"gray125\"/></fill>"
              "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFE7EEF5\"/><bgColor indexed=\"64\"/>"
              "</patternFill></fill></fills>"
              "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
              "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
              "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
              "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\"/>"
              "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
              "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
              "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
              "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>");
      !r)
    return r;

  EcrivainClasseur ecrivain(a, suivre);
  for (std::size_t i = 0; i < n; ++i) {
    a.commencer("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml");
    if (auto r = ecrivain.feuille(feuilles[i], i == 0); !r) return r;
    if (auto r = a.finir(); !r) return r;
  }
  return a.fermer();
}

}  // namespace

Resultat<std::size_t> ecrire_classeur(const std::vector<FeuilleExport>& feuilles, OctetsSecrets& octets,
                                      const SuiviEcritureClasseur& suivre, int niveau) {
  octets = OctetsSecrets{};
  Resultat<void> r;
  {
    Archive archive(octets, niveau);
    r = ecrire_parties(feuilles, archive, suivre);
  }
  if (!r) {
    octets = OctetsSecrets{};
    return echec(std::move(r).erreur());
  }
  return feuilles.size();
}

Resultat<std::size_t> ecrire_classeur(const std::vector<FeuilleExport>& feuilles, const std::string& chemin) {
  OctetsSecrets octets;
  auto r = ecrire_classeur(feuilles, octets);
  if (!r) return r;
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
  f.close();
  if (!f) return echec("écriture impossible : " + chemin);
  return r;
}
