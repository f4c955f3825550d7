// The Office Open XML binary workbook: the same zip package and relationships as the XML
// workbook, its parts made of BIFF12 records (a variable-length type and size, then the data).
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "noyau/reprise/archive_zip.hpp"
#include "noyau/reprise/lecture_commune.hpp"
#include "noyau/reprise/lecture_formats.hpp"
#include "noyau/reprise/xml_par_tranches.hpp"

namespace {

enum : uint32_t {
  ROW_HDR = 0,
  CELL_BLANK = 1,
  CELL_RK = 2,
  CELL_ERROR = 3,
  CELL_BOOL = 4,
  CELL_REAL = 5,
  CELL_ST = 6,
  CELL_ISST = 7,
  FMLA_STRING = 8,
  FMLA_NUM = 9,
  FMLA_BOOL = 10,
  FMLA_ERROR = 11,
  SHORT_BLANK = 12,
  SHORT_RK = 13,
  SHORT_ERROR = 14,
  SHORT_BOOL = 15,
  SHORT_REAL = 16,
  SHORT_ST = 17,
  SHORT_ISST = 18,
  SST_ITEM = 19,
  FMT = 44,
  XF = 47,
  CELL_RSTRING = 62,
  BEGIN_SHEET = 129,
  END_SHEET = 130,
  BEGIN_BOOK = 131,
  END_BOOK = 132,
  WB_PROP = 153,
  BUNDLE_SH = 156,
  BEGIN_SST = 159,
  END_SST = 160,
  BEGIN_STYLE_SHEET = 278,
  END_STYLE_SHEET = 279,
  BEGIN_CELL_XFS = 617,
  END_CELL_XFS = 618,
};

struct Enregistrement {
  uint32_t type;
  std::span<const uint8_t> donnees;
};

// The records of a part, read as the part is inflated, every size checked against the bytes
// that come. A part opens with its own record (`debut`) and closes with another (`fin`); the
// records between them are given one by one. A part that opens otherwise, or that ends, or is
// cut inside a record, before its closing record is damaged (cut short, overwritten): what it
// holds cannot be trusted whole. So is a part of more than `max` bytes.
class Enregistrements {
 public:
  Enregistrements(SourceOctets source, uint64_t max, uint32_t debut, uint32_t fin)
      : source_(std::move(source)), max_(max), fin_(fin) {
    const auto premier = lire();
    if (!premier || premier->type != debut) etat_ = Etat::Endommagee;
  }
  // The next record inside the part, valid until the next call; nothing at its closing record
  // or at the damage.
  std::optional<Enregistrement> suivant() {
    if (etat_ != Etat::EnCours) return std::nullopt;
    auto e = lire();
    if (!e) {
      etat_ = Etat::Endommagee;
      return std::nullopt;
    }
    if (e->type == fin_) {
      etat_ = Etat::Fermee;
      return std::nullopt;
    }
    return e;
  }
  // Once the records are walked: whether the part reached its closing record.
  bool entiere() const { return etat_ == Etat::Fermee; }

 private:
  enum class Etat : uint8_t { EnCours, Fermee, Endommagee };
  static constexpr std::size_t BLOC = 1u << 16;

  // At least `n` bytes from `pos_` on, reading more of the part when needed.
  bool assurer(std::size_t n) {
    while (tampon_.size() - pos_ < n) {
      if (fin_source_) return false;
      if (pos_ > 0) {
        tampon_.erase(0, pos_);
        pos_ = 0;
      }
      const std::size_t voulu = std::max(BLOC, n - tampon_.size());
      const std::size_t avant = tampon_.size();
      tampon_.resize(avant + voulu);
      const auto lus = source_(tampon_.data() + avant, voulu);
      tampon_.resize(avant + (lus ? *lus : 0));
      if (!lus) return false;
      lus_ += *lus;
      if (lus_ > max_) return false;
      if (*lus == 0) fin_source_ = true;
    }
    return true;
  }
  uint8_t octet() { return static_cast<uint8_t>(tampon_[pos_++]); }

  std::optional<Enregistrement> lire() {
    uint32_t type = 0, taille = 0;
    // The type in one or two bytes, the size in at most four, seven bits each.
    for (int k = 0; k < 2; ++k) {
      if (!assurer(1)) return std::nullopt;
      const uint8_t b = octet();
      type |= uint32_t{b & 0x7Fu} << (7 * k);
      if (!(b & 0x80)) break;
    }
    for (int k = 0; k < 4; ++k) {
      if (!assurer(1)) return std::nullopt;
      const uint8_t b = octet();
      taille |= uint32_t{b & 0x7Fu} << (7 * k);
      if (!(b & 0x80)) break;
    }
    if (taille > max_ || !assurer(taille)) return std::nullopt;
    Enregistrement e{type, std::span(reinterpret_cast<const uint8_t*>(tampon_.data() + pos_), taille)};
    pos_ += taille;
    return e;
  }

  SourceOctets source_;
  uint64_t max_;
  uint32_t fin_;
  std::string tampon_;
  std::size_t pos_ = 0;
  uint64_t lus_ = 0;
  bool fin_source_ = false;
  Etat etat_ = Etat::EnCours;
};

// Reads the fields of one record, each checked against its end.
class Champs {
 public:
  explicit Champs(std::span<const uint8_t> d) : d_(d) {}
  bool ok() const { return ok_; }
  uint32_t u(std::size_t n) {
    if (!ok_ || d_.size() - p_ < n) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    for (std::size_t k = 0; k < n; ++k) v |= uint32_t{d_[p_ + k]} << (8 * k);
    p_ += n;
    return v;
  }
  double f64() {
    if (!ok_ || d_.size() - p_ < 8) {
      ok_ = false;
      return 0;
    }
    uint64_t b = 0;
    for (int k = 7; k >= 0; --k) b = (b << 8) | d_[p_ + static_cast<std::size_t>(k)];
    p_ += 8;
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
  }
  // A text: a 32-bit count of UTF-16 units, then the units. A count of 0xFFFFFFFF is the
  // absent text of a nullable field.
  std::optional<std::string> texte() {
    const uint32_t n = u(4);
    if (!ok_ || n == 0xFFFFFFFF) return std::nullopt;
    if ((d_.size() - p_) / 2 < n) {
      ok_ = false;
      return std::nullopt;
    }
    std::string s;
    ajouter_utf16le(s, d_.data() + p_, n);
    p_ += 2 * std::size_t{n};
    return s;
  }

 private:
  std::span<const uint8_t> d_;
  std::size_t p_ = 0;
  bool ok_ = true;
};

std::optional<std::vector<GenreNombre>> lire_styles(const ArchiveZip& archive, const std::string& partie,
                                                    uint64_t max) {
  std::vector<GenreNombre> genres;
  if (partie.empty() || !archive.contient(partie)) return genres;
  auto source = archive.source(partie);
  if (!source) return std::nullopt;
  Enregistrements enr(std::move(*source), max, BEGIN_STYLE_SHEET, END_STYLE_SHEET);
  std::unordered_map<uint32_t, GenreNombre> codes;
  std::vector<uint32_t> formats;
  bool dans_xf_cellules = false;
  while (const auto e = enr.suivant()) {
    Champs c(e->donnees);
    if (e->type == FMT) {
      const uint32_t id = c.u(2);
      if (const auto code = c.texte()) codes[id] = genre_code_format(*code);
    } else if (e->type == BEGIN_CELL_XFS) {
      dans_xf_cellules = true;
    } else if (e->type == END_CELL_XFS) {
      dans_xf_cellules = false;
    } else if (e->type == XF && dans_xf_cellules) {
      c.u(2);  // parent
      const uint32_t format = c.u(2);
      if (c.ok()) formats.push_back(format);
    }
  }
  if (!enr.entiere()) return std::nullopt;
  genres.reserve(formats.size());
  for (const uint32_t f : formats) {
    const auto it = codes.find(f);
    genres.push_back(it != codes.end() ? it->second : genre_format_integre(f));
  }
  return genres;
}

// The shared strings; nothing when the part is damaged, or holds more strings than allowed
// (`trop` then set).
std::optional<TextesPartages> lire_chaines(const ArchiveZip& archive, const std::string& partie,
                                           const LimitesLecture& limites, bool& trop) {
  TextesPartages chaines(limites);
  if (partie.empty() || !archive.contient(partie)) return chaines;
  auto source = archive.source(partie);
  if (!source) return std::nullopt;
  Enregistrements enr(std::move(*source), limites.octets_entree, BEGIN_SST, END_SST);
  while (const auto e = enr.suivant()) {
    if (e->type != SST_ITEM) continue;
    Champs c(e->donnees);
    c.u(1);  // rich text and phonetic flags: the runs after the text are not needed
    const auto s = c.texte();
    if (!chaines.ajouter(s ? std::string_view(*s) : std::string_view())) {
      trop = true;
      return std::nullopt;
    }
  }
  if (!enr.entiere()) return std::nullopt;
  return chaines;
}

struct ContexteXlsb {
  const TextesPartages& chaines;
  const std::vector<GenreNombre>& genres;
  bool systeme_1904;
  GenreNombre genre(uint32_t xf) const { return xf < genres.size() ? genres[xf] : GenreNombre::Nombre; }
};

std::optional<FeuilleClasseur> lire_feuille(const ArchiveZip& archive, const std::string& partie, std::string nom,
                                            bool visible, const ContexteXlsb& ctx, BudgetLecture& budget) {
  if (partie.empty()) return std::nullopt;
  auto source = archive.source(partie);
  if (!source) return std::nullopt;
  Enregistrements enr(std::move(*source), budget.limites().octets_entree, BEGIN_SHEET, END_SHEET);
  CollecteurFeuille collecteur(budget);
  uint64_t ligne = 0;
  uint64_t colonne = 0;
  bool premiere_cellule = true;
  while (const auto e = enr.suivant()) {
    if (e->type == ROW_HDR) {
      Champs c(e->donnees);
      const uint32_t r = c.u(4);
      if (c.ok()) ligne = r;
      premiere_cellule = true;
      continue;
    }
    if (e->type > SHORT_ISST && e->type != CELL_RSTRING) continue;
    Champs c(e->donnees);
    // A cell: its column (the short records leave it out: the next column), then its format.
    const bool court = e->type >= SHORT_BLANK && e->type <= SHORT_ISST;
    if (court) {
      colonne = premiere_cellule ? 0 : colonne + 1;
    } else {
      colonne = c.u(4);
    }
    premiere_cellule = false;
    const uint32_t xf = c.u(4) & 0xFFFFFF;
    const auto nombre = [&](double x) { return valeur_nombre(x, ctx.genre(xf), ctx.systeme_1904); };
    ValeurCellule v;
    switch (e->type) {
      case CELL_RK:
      case SHORT_RK:
        v = nombre(nombre_rk(c.u(4)));
        break;
      case CELL_REAL:
      case SHORT_REAL:
      case FMLA_NUM:
        v = nombre(c.f64());
        break;
      case CELL_BOOL:
      case SHORT_BOOL:
      case FMLA_BOOL:
        v = c.u(1) != 0;
        break;
      case CELL_ST:
      case SHORT_ST:
      case FMLA_STRING:
        if (auto s = c.texte()) v = std::move(*s);
        break;
      case CELL_RSTRING:
        c.u(1);
        if (auto s = c.texte()) v = std::move(*s);
        break;
      case CELL_ISST:
      case SHORT_ISST: {
        const uint32_t i = c.u(4);
        if (i < ctx.chaines.taille()) v = std::string(ctx.chaines[i]);
        break;
      }
      default:
        break;  // blank cells and error values stay empty
    }
    if (!c.ok()) continue;  // a record cut short holds no value
    if (!collecteur.ajouter(ligne, colonne, std::move(v))) return std::nullopt;
  }
  // A part cut short or overwritten may have lost any of its cells.
  if (!enr.entiere()) return std::nullopt;
  return collecteur.terminer(std::move(nom), visible);
}

}  // namespace

Resultat<Classeur> lire_xlsb(std::span<const uint8_t> octets, const LimitesLecture& limites) {
  const auto archive = ArchiveZip::ouvrir(octets);
  if (!archive) return echec("pas une archive zip");
  const uint64_t max = limites.octets_entree;
  const auto relations = lire_relations(*archive, "", max);
  if (!relations) return echec("relations du paquet illisibles");
  const RelationPaquet* document = relation_de_type(*relations, "officeDocument");
  if (!document || !finit_par_sans_casse(document->cible, ".bin")) return echec("pas de classeur binaire");
  const std::string& partie_classeur = document->cible;
  auto source_classeur = archive->source(partie_classeur);
  if (!source_classeur) return echec("classeur illisible");
  const auto relations_classeur = lire_relations(*archive, partie_classeur, max);
  if (!relations_classeur) return echec("relations du classeur illisibles");

  struct Declaree {
    std::string nom;
    bool visible;
    std::string id;
  };
  std::vector<Declaree> declarees;
  bool systeme_1904 = false;
  Enregistrements enr(std::move(*source_classeur), max, BEGIN_BOOK, END_BOOK);
  while (const auto e = enr.suivant()) {
    Champs c(e->donnees);
    if (e->type == WB_PROP) {
      const uint32_t options = c.u(4);
      if (c.ok()) systeme_1904 = (options & 1) != 0;
    } else if (e->type == BUNDLE_SH) {
      const uint32_t etat = c.u(4);
      c.u(4);  // tab identifier
      auto id = c.texte();
      auto nom = c.texte();
      if (!c.ok() || !nom) continue;
      declarees.push_back({std::move(*nom), etat == 0, id ? std::move(*id) : std::string()});
    }
  }
  // A workbook part cut short may have lost sheets.
  if (!enr.entiere()) return echec("classeur illisible");

  const RelationPaquet* rel_styles = relation_de_type(*relations_classeur, "styles");
  const auto genres = lire_styles(*archive, rel_styles ? rel_styles->cible : std::string(), max);
  if (!genres) return echec("styles illisibles");
  const RelationPaquet* rel_chaines = relation_de_type(*relations_classeur, "sharedStrings");
  bool trop = false;
  const auto chaines = lire_chaines(*archive, rel_chaines ? rel_chaines->cible : std::string(), limites, trop);
  if (trop) return classeur_trop_volumineux();
  if (!chaines) return echec("textes partagés illisibles");

  const ContexteXlsb ctx{*chaines, *genres, systeme_1904};
  BudgetLecture budget(limites);
  Classeur classeur;
  for (auto& d : declarees) {
    const RelationPaquet* rel = relation_d_id(*relations_classeur, d.id);
    auto feuille = rel ? lire_feuille(*archive, rel->cible, d.nom, d.visible, ctx, budget) : std::nullopt;
    ranger_feuille(classeur, std::move(d.nom), std::move(feuille));
  }
  classeur.trop_volumineux = budget.depasse();
  return classeur;
}
