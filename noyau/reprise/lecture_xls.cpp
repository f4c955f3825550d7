// The workbook of older spreadsheet versions: BIFF8 records in the "Workbook" stream of a
// compound file. The globals come first (sheets, date system, shared strings, formats), then
// one substream per sheet at the offset its sheet record gives.
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "noyau/reprise/fichier_compose.hpp"
#include "noyau/reprise/lecture_commune.hpp"
#include "noyau/reprise/lecture_formats.hpp"

namespace {

enum : uint16_t {
  FORMULA = 0x0006,
  EOF_ = 0x000A,
  DATEMODE = 0x0022,
  FILEPASS = 0x002F,
  CONTINUE = 0x003C,
  BOUNDSHEET8 = 0x0085,
  MULRK = 0x00BD,
  RSTRING = 0x00D6,
  XF = 0x00E0,
  SST = 0x00FC,
  LABELSST = 0x00FD,
  NUMBER = 0x0203,
  LABEL = 0x0204,
  BOOLERR = 0x0205,
  STRING = 0x0207,
  RK = 0x027E,
  FORMAT = 0x041E,
  BOF = 0x0809,
};

uint16_t u16(std::span<const uint8_t> o, std::size_t i) { return static_cast<uint16_t>(o[i] | (o[i + 1] << 8)); }
uint32_t u32(std::span<const uint8_t> o, std::size_t i) {
  return uint32_t{o[i]} | (uint32_t{o[i + 1]} << 8) | (uint32_t{o[i + 2]} << 16) | (uint32_t{o[i + 3]} << 24);
}
double f64(std::span<const uint8_t> o, std::size_t i) {
  uint64_t b = 0;
  for (int k = 7; k >= 0; --k) b = (b << 8) | o[i + static_cast<std::size_t>(k)];
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

struct Enregistrement {
  uint16_t type;
  std::span<const uint8_t> donnees;
};

// The records of a stream from an offset, each checked against the stream's end.
class Enregistrements {
 public:
  Enregistrements(std::span<const uint8_t> flux, std::size_t debut) : flux_(flux), pos_(debut) {}
  std::optional<Enregistrement> suivant() {
    if (pos_ > flux_.size() || flux_.size() - pos_ < 4) return std::nullopt;
    const uint16_t type = u16(flux_, pos_);
    const std::size_t longueur = u16(flux_, pos_ + 2);
    if (flux_.size() - pos_ - 4 < longueur) return std::nullopt;
    Enregistrement e{type, flux_.subspan(pos_ + 4, longueur)};
    pos_ += 4 + longueur;
    return e;
  }
  // The type of the next record without taking it.
  std::optional<uint16_t> type_suivant() const {
    if (pos_ > flux_.size() || flux_.size() - pos_ < 4) return std::nullopt;
    return u16(flux_, pos_);
  }

 private:
  std::span<const uint8_t> flux_;
  std::size_t pos_;
};

// A record and the CONTINUE records after it, read as one run of bytes, except that a text's
// characters cut by a CONTINUE start again with a byte saying whether they are one or two
// bytes wide.
class LecteurSuite {
 public:
  explicit LecteurSuite(std::vector<std::span<const uint8_t>> morceaux) : morceaux_(std::move(morceaux)) {}

  bool fini() {
    avancer_vide();
    return m_ >= morceaux_.size();
  }
  std::optional<uint32_t> octets(std::size_t n) {
    uint32_t v = 0;
    for (std::size_t k = 0; k < n; ++k) {
      avancer_vide();
      if (m_ >= morceaux_.size()) return std::nullopt;
      v |= uint32_t{morceaux_[m_][p_++]} << (8 * k);
    }
    return v;
  }
  bool sauter(uint64_t n) {
    while (n > 0) {
      avancer_vide();
      if (m_ >= morceaux_.size()) return false;
      const std::size_t pris = static_cast<std::size_t>(std::min<uint64_t>(n, morceaux_[m_].size() - p_));
      p_ += pris;
      n -= pris;
    }
    return true;
  }
  // `nb` characters, one byte each (U+0000 to U+00FF) or UTF-16, appended to `s`.
  bool caracteres(std::size_t nb, bool larges, std::string& s) {
    std::vector<uint8_t> unites;  // UTF-16 units kept whole across a cut, for surrogate pairs
    while (nb > 0) {
      if (m_ < morceaux_.size() && p_ >= morceaux_[m_].size()) {
        // The characters go on in the next record, which starts with their width.
        ++m_;
        p_ = 0;
        if (m_ >= morceaux_.size() || morceaux_[m_].empty()) return false;
        larges = (morceaux_[m_][p_++] & 1) != 0;
      }
      if (m_ >= morceaux_.size()) return false;
      const std::span<const uint8_t> m = morceaux_[m_];
      const std::size_t largeur = larges ? 2 : 1;
      const std::size_t n = std::min(nb, (m.size() - p_) / largeur);
      if (n == 0) return false;  // half a character before the cut: damaged
      for (std::size_t k = 0; k < n; ++k) {
        unites.push_back(m[p_ + k * largeur]);
        unites.push_back(larges ? m[p_ + k * largeur + 1] : 0);
      }
      p_ += n * largeur;
      nb -= n;
    }
    ajouter_utf16le(s, unites.data(), unites.size() / 2);
    return true;
  }

 private:
  void avancer_vide() {
    while (m_ < morceaux_.size() && p_ >= morceaux_[m_].size()) {
      ++m_;
      p_ = 0;
    }
  }
  std::vector<std::span<const uint8_t>> morceaux_;
  std::size_t m_ = 0;
  std::size_t p_ = 0;
};

// A text with its 16-bit length and option byte, rich runs and phonetic block skipped.
std::optional<std::string> texte_unicode(LecteurSuite& l) {
  const auto nb = l.octets(2);
  const auto options = l.octets(1);
  if (!nb || !options) return std::nullopt;
  uint32_t runs = 0, ext = 0;
  if (*options & 0x08) {
    const auto r = l.octets(2);
    if (!r) return std::nullopt;
    runs = *r;
  }
  if (*options & 0x04) {
    const auto e = l.octets(4);
    if (!e) return std::nullopt;
    ext = *e;
  }
  std::string s;
  if (!l.caracteres(*nb, (*options & 1) != 0, s)) return std::nullopt;
  if (!l.sauter(uint64_t{runs} * 4) || !l.sauter(ext)) return std::nullopt;
  return s;
}

// A text without rich runs: its length (16 bits, 8 when `court`), option byte, characters.
std::optional<std::string> texte_simple(LecteurSuite& l, bool court) {
  const auto nb = l.octets(court ? 1 : 2);
  const auto options = l.octets(1);
  if (!nb || !options) return std::nullopt;
  std::string s;
  if (!l.caracteres(*nb, (*options & 1) != 0, s)) return std::nullopt;
  return s;
}

// The same text inside one record, from `pos`.
std::optional<std::string> texte_simple(std::span<const uint8_t> d, std::size_t pos, bool court) {
  LecteurSuite l({d.subspan(std::min(pos, d.size()))});
  return texte_simple(l, court);
}

struct FeuilleXls {
  std::string nom;
  bool visible;
  uint32_t position;
};

struct Globaux {
  explicit Globaux(const LimitesLecture& limites) : chaines(limites) {}
  bool systeme_1904 = false;
  bool trop = false;  // more shared strings than allowed
  std::vector<FeuilleXls> feuilles;
  TextesPartages chaines;
  std::vector<GenreNombre> genres_xf;
  GenreNombre genre(uint16_t xf) const { return xf < genres_xf.size() ? genres_xf[xf] : GenreNombre::Nombre; }
};

// The records after `e` that continue it.
std::vector<std::span<const uint8_t>> avec_suites(const Enregistrement& e, Enregistrements& flux) {
  std::vector<std::span<const uint8_t>> morceaux{e.donnees};
  while (flux.type_suivant() == CONTINUE) {
    // A continuation cut by the stream's end ends the run (and the records).
    const auto suite = flux.suivant();
    if (!suite) break;
    morceaux.push_back(suite->donnees);
  }
  return morceaux;
}

std::optional<Globaux> lire_globaux(std::span<const uint8_t> flux, const LimitesLecture& limites) {
  Enregistrements enr(flux, 0);
  const auto bof = enr.suivant();
  // BIFF8 (version 0x0600) workbook globals (0x0005) only.
  if (!bof || bof->type != BOF || bof->donnees.size() < 4 || u16(bof->donnees, 0) != 0x0600 ||
      u16(bof->donnees, 2) != 0x0005)
    return std::nullopt;
  Globaux g(limites);
  std::unordered_map<uint16_t, GenreNombre> codes;
  std::vector<uint16_t> formats_xf;
  while (const auto e = enr.suivant()) {
    const auto d = e->donnees;
    if (e->type == EOF_) break;
    switch (e->type) {
      case FILEPASS:
        return std::nullopt;  // protected by a password
      case DATEMODE:
        if (d.size() >= 2) g.systeme_1904 = u16(d, 0) == 1;
        break;
      case BOUNDSHEET8: {
        if (d.size() < 8) break;
        // Visual Basic modules have no cells and are no sheets.
        if (d[5] == 6) break;
        auto nom = texte_simple(d, 6, true);
        if (!nom) break;
        g.feuilles.push_back({std::move(*nom), (d[4] & 3) == 0, u32(d, 0)});
        break;
      }
      case FORMAT:
        if (d.size() >= 2)
          if (auto code = texte_simple(d, 2, false)) codes[u16(d, 0)] = genre_code_format(*code);
        break;
      case XF:
        if (d.size() >= 4) formats_xf.push_back(u16(d, 2));
        break;
      case SST: {
        LecteurSuite l(avec_suites(*e, enr));
        const auto total = l.octets(4);
        const auto uniques = l.octets(4);
        if (!total || !uniques) break;
        for (uint32_t i = 0; i < *uniques && !l.fini(); ++i) {
          const auto s = texte_unicode(l);
          if (!s) break;
          if (!g.chaines.ajouter(*s)) {
            g.trop = true;
            return g;
          }
        }
        break;
      }
      default:
        break;
    }
  }
  g.genres_xf.reserve(formats_xf.size());
  for (const uint16_t f : formats_xf) {
    const auto it = codes.find(f);
    g.genres_xf.push_back(it != codes.end() ? it->second : genre_format_integre(f));
  }
  return g;
}

std::optional<FeuilleClasseur> lire_feuille(std::span<const uint8_t> flux, const FeuilleXls& f, const Globaux& g,
                                            BudgetLecture& budget) {
  Enregistrements enr(flux, f.position);
  const auto bof = enr.suivant();
  if (!bof || bof->type != BOF || bof->donnees.size() < 4 || u16(bof->donnees, 0) != 0x0600) return std::nullopt;
  CollecteurFeuille c(budget);
  const auto nombre = [&](uint16_t xf, double x) { return valeur_nombre(x, g.genre(xf), g.systeme_1904); };
  // A formula whose text result comes in the STRING record that follows it.
  bool formule_texte = false;
  uint16_t ligne_formule = 0, colonne_formule = 0;
  bool fin = false;
  while (const auto e = enr.suivant()) {
    const auto d = e->donnees;
    if (e->type == EOF_) {
      fin = true;
      break;
    }
    bool ok = true;
    switch (e->type) {
      case NUMBER:
        if (d.size() >= 14) ok = c.ajouter(u16(d, 0), u16(d, 2), nombre(u16(d, 4), f64(d, 6)));
        break;
      case RK:
        if (d.size() >= 10) ok = c.ajouter(u16(d, 0), u16(d, 2), nombre(u16(d, 4), nombre_rk(u32(d, 6))));
        break;
      case MULRK: {
        if (d.size() < 6) break;
        const uint16_t ligne = u16(d, 0), premiere = u16(d, 2);
        const std::size_t n = (d.size() - 6) / 6;
        for (std::size_t k = 0; k < n && ok; ++k)
          ok = c.ajouter(ligne, premiere + k, nombre(u16(d, 4 + 6 * k), nombre_rk(u32(d, 6 + 6 * k))));
        break;
      }
      case LABELSST:
        if (d.size() >= 10) {
          const uint32_t i = u32(d, 6);
          if (i < g.chaines.taille()) ok = c.ajouter(u16(d, 0), u16(d, 2), std::string(g.chaines[i]));
        }
        break;
      case LABEL:
      case RSTRING:
        if (d.size() >= 6)
          if (auto s = texte_simple(d, 6, false)) ok = c.ajouter(u16(d, 0), u16(d, 2), std::move(*s));
        break;
      case BOOLERR:
        // An error value stays empty.
        if (d.size() >= 8 && d[7] == 0) ok = c.ajouter(u16(d, 0), u16(d, 2), d[6] != 0);
        break;
      case FORMULA: {
        if (d.size() < 14) break;
        const uint16_t ligne = u16(d, 0), colonne = u16(d, 2);
        if (u16(d, 12) != 0xFFFF) {
          ok = c.ajouter(ligne, colonne, nombre(u16(d, 4), f64(d, 6)));
        } else if (d[6] == 0) {
          formule_texte = true;
          ligne_formule = ligne, colonne_formule = colonne;
          continue;
        } else if (d[6] == 1) {
          ok = c.ajouter(ligne, colonne, d[8] != 0);
        } else if (d[6] == 3) {
          ok = c.ajouter(ligne, colonne, std::string());
        }
        break;  // 2: an error value, empty
      }
      case STRING:
        if (formule_texte) {
          LecteurSuite l(avec_suites(*e, enr));
          if (auto s = texte_simple(l, false))
            ok = c.ajouter(ligne_formule, colonne_formule, std::move(*s));
        }
        break;
      default:
        continue;  // records between a formula and its STRING (shared formulas, arrays)
    }
    if (!ok) return std::nullopt;
    formule_texte = false;
  }
  // A substream cut before its end is damaged: its cells may be missing.
  if (!fin) return std::nullopt;
  return c.terminer(f.nom, f.visible);
}

}  // namespace

Resultat<Classeur> lire_xls(std::span<const uint8_t> octets, const LimitesLecture& limites) {
  const auto flux = lire_flux_compose(octets, "Workbook", limites.octets_entree);
  if (!flux) return echec("pas un classeur composé");
  const auto g = lire_globaux(*flux, limites);
  if (!g) return echec("classeur illisible ou protégé");
  if (g->trop) return classeur_trop_volumineux();
  BudgetLecture budget(limites);
  Classeur classeur;
  for (const FeuilleXls& f : g->feuilles) ranger_feuille(classeur, f.nom, lire_feuille(*flux, f, *g, budget));
  classeur.trop_volumineux = budget.depasse();
  return classeur;
}
