#include "noyau/reprise/lecture_commune.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "noyau/fichier/sauvegarde.hpp"
#include "noyau/texte/unicode.hpp"

GenreNombre genre_format_integre(uint32_t id) {
  // 14 to 22: dates, times and both; 45 to 47: minutes and seconds, 46 being the elapsed
  // hours "[h]:mm:ss"; 27 to 36 and 50 to 58: the East Asian dates.
  if (id == 46) return GenreNombre::Duree;
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || id == 45 || id == 47 || (id >= 50 && id <= 58))
    return GenreNombre::DateHeure;
  return GenreNombre::Nombre;
}

namespace {

char minuscule_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "[h]", "[mm]", "[ss]"...: one letter among h, m, s, repeated.
bool crochet_de_duree(std::string_view contenu) {
  if (contenu.empty()) return false;
  const char l = minuscule_ascii(contenu[0]);
  if (l != 'h' && l != 'm' && l != 's') return false;
  return std::all_of(contenu.begin(), contenu.end(), [l](char c) { return minuscule_ascii(c) == l; });
}

}  // namespace

GenreNombre genre_code_format(std::string_view code) {
  bool date = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    switch (c) {
      case '"': {
        const std::size_t fin = code.find('"', i + 1);
        if (fin == std::string_view::npos) return date ? GenreNombre::DateHeure : GenreNombre::Nombre;
        i = fin;
        break;
      }
      case '\\':  // the next character is shown as it is
      case '_':   // the width of the next character is left blank
      case '*':   // the next character fills the cell
        ++i;
        break;
      case '[': {
        // A colour, a locale, a condition, or an elapsed time.
        const std::size_t fin = code.find(']', i + 1);
        if (fin == std::string_view::npos) return date ? GenreNombre::DateHeure : GenreNombre::Nombre;
        if (crochet_de_duree(code.substr(i + 1, fin - i - 1))) return GenreNombre::Duree;
        i = fin;
        break;
      }
      default:
        switch (minuscule_ascii(c)) {
          case 'd':
          case 'm':
          case 'y':
          case 'h':
          case 's':
            date = true;
            break;
          default:
            break;
        }
    }
  }
  // "General" holds none of the letters above.
  return date ? GenreNombre::DateHeure : GenreNombre::Nombre;
}

std::optional<Date> date_depuis_serie(double serie, bool systeme_1904) {
  if (!std::isfinite(serie)) return std::nullopt;
  double s = systeme_1904 ? serie + 1462.0 : serie;
  if (s < 60.0) s += 1.0;
  constexpr double MS_PAR_JOUR = 86'400'000.0;
  const double ms = s * MS_PAR_JOUR;
  // Far past the calendar's ends (about 10^8 days) but within a 64-bit count of milliseconds.
  if (std::fabs(ms) > 1e17) return std::nullopt;
  const int64_t total = std::llround(ms);
  constexpr int64_t MS = 86'400'000;
  int64_t jours = total / MS;
  if (total % MS < 0) --jours;
  // Serial 25569 is 1 January 1970.
  return Date::depuis_jours(jours - 25569);
}

ValeurCellule valeur_nombre(double x, GenreNombre genre, bool systeme_1904) {
  if (!std::isfinite(x)) return CelluleVide{};
  if (genre == GenreNombre::DateHeure && x >= 1.0) {
    if (const auto d = date_depuis_serie(x, systeme_1904)) return *d;
  }
  return x;
}

void rendre_utf8_valide(std::string& texte) {
  std::size_t pos = 0;
  while (pos < texte.size()) {
    if (static_cast<unsigned char>(texte[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t debut = pos;
    if (decoder_utf8(texte, pos) == 0xFFFD && texte.compare(debut, pos - debut, "\xEF\xBF\xBD") != 0) {
      texte = utf8_valide(texte);
      return;
    }
  }
}

void ajouter_utf16le(std::string& sortie, const uint8_t* o, std::size_t n) {
  const auto unite = [o](std::size_t i) { return static_cast<char32_t>(o[2 * i] | (o[2 * i + 1] << 8)); };
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = unite(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      const char32_t bas = unite(i + 1);
      if (bas >= 0xDC00 && bas <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (bas - 0xDC00);
        ++i;
      }
    }
    encoder_utf8(sortie, c);  // a surrogate left alone becomes U+FFFD
  }
}

void ajouter_latin1(std::string& sortie, const uint8_t* o, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) encoder_utf8(sortie, static_cast<char32_t>(o[i]));
}

uint64_t BudgetLecture::cellules_disponibles() const {
  return cellules_utilisees_ >= limites_.cellules_classeur ? 0 : limites_.cellules_classeur - cellules_utilisees_;
}

uint64_t BudgetLecture::octets_textes_disponibles() const {
  return octets_utilises_ >= limites_.octets_textes ? 0 : limites_.octets_textes - octets_utilises_;
}

void CollecteurFeuille::abandonner(bool borne) {
  refusee_ = true;
  lignes_ = {};
  desordre_ = {};
  if (borne) budget_.noter_depassement();
}

CollecteurFeuille::CollecteurFeuille(BudgetLecture& budget) : budget_(budget) {}

uint64_t CollecteurFeuille::maximum() const {
  return std::min(budget_.limites().cellules_feuille, budget_.cellules_disponibles());
}

uint64_t CollecteurFeuille::cout_des_lignes(uint64_t places, uint64_t somme_debuts, uint64_t nombre,
                                            uint64_t debut, uint64_t hauteur) const {
  // Each term is below 2^32 times the number of cells added, far from overflowing.
  return places + (somme_debuts - nombre * debut) + hauteur;
}

uint64_t CollecteurFeuille::tenues() const {
  if (!dans_l_ordre_) return desordre_.size();
  if (lignes_.empty()) return 0;
  return cout_des_lignes(places_, somme_debuts_, lignes_.size(), debut_min_,
                         uint64_t{lignes_.back().numero} - lignes_.front().numero + 1);
}

bool CollecteurFeuille::peut_ajouter(uint64_t n) const {
  const uint64_t max = maximum();
  return !refusee_ && tenues() <= max && n <= max - tenues();
}

void CollecteurFeuille::quitter_l_ordre() {
  dans_l_ordre_ = false;
  for (auto& l : lignes_)
    for (std::size_t j = 0; j < l.cellules.size(); ++j)
      if (l.cellules[j].index() != cellule::Vide)
        desordre_.push_back({l.numero, static_cast<uint32_t>(l.debut + j), std::move(l.cellules[j])});
  lignes_ = {};
}

bool CollecteurFeuille::ajouter(uint64_t ligne, uint64_t colonne, ValeurCellule valeur) {
  if (refusee_) return false;
  if (valeur.index() == cellule::Vide) return true;
  // The row number shown (from 1) and the column index must both fit 32 bits.
  if (ligne >= std::numeric_limits<uint32_t>::max() || colonne > std::numeric_limits<uint32_t>::max()) {
    abandonner(false);
    return false;
  }
  if (const auto* t = std::get_if<std::string>(&valeur)) {
    octets_textes_ += t->size();
    if (octets_textes_ > budget_.octets_textes_disponibles()) {
      abandonner(true);
      return false;
    }
  }
  const auto l = static_cast<uint32_t>(ligne), c = static_cast<uint32_t>(colonne);
  if (dans_l_ordre_) {
    if (lignes_.empty() || l > lignes_.back().numero) {
      // A new row: what the rows would hold with it, its first column perhaps moving every
      // row's start to the left.
      // Rows usually share their width: room for as many cells as the row before spares
      // growing this one while it is read. That room is held, and counted, from now on.
      const std::size_t place =
          lignes_.empty() ? 1 : std::max<std::size_t>(1, std::min<std::size_t>(lignes_.back().cellules.size(), 1u << 14));
      const uint32_t premier = lignes_.empty() ? l : lignes_.front().numero;
      const uint32_t debut = std::min(debut_min_, c);
      const uint64_t cout =
          cout_des_lignes(places_ + place, somme_debuts_ + c, lignes_.size() + 1, debut, uint64_t{l} - premier + 1);
      if (cout > maximum()) {
        abandonner(true);
        return false;
      }
      debut_min_ = debut;
      somme_debuts_ += c;
      lignes_.push_back({l, c, place, {}});
      lignes_.back().cellules.reserve(place);
      lignes_.back().cellules.push_back(std::move(valeur));
      places_ += place;
      return true;
    }
    LigneDense& d = lignes_.back();
    const uint64_t suivante = uint64_t{d.debut} + d.cellules.size();
    if (l == d.numero && c >= suivante) {
      // The gap before the value is held too; what goes past the room made for the row counts.
      const uint64_t taille = uint64_t{c} + 1 - d.debut;
      const uint64_t en_plus = taille > d.comptees ? taille - d.comptees : 0;
      if (!peut_ajouter(en_plus)) {
        abandonner(true);
        return false;
      }
      d.cellules.resize(static_cast<std::size_t>(taille) - 1);
      d.cellules.push_back(std::move(valeur));
      d.comptees += en_plus;
      places_ += en_plus;
      return true;
    }
    quitter_l_ordre();
  }
  if (!peut_ajouter(1)) {
    abandonner(true);
    return false;
  }
  desordre_.push_back({l, c, std::move(valeur)});
  return true;
}

std::optional<FeuilleClasseur> CollecteurFeuille::terminer(std::string nom, bool visible) {
  if (refusee_) return std::nullopt;
  FeuilleClasseur f;
  f.nom = std::move(nom);
  f.visible = visible;
  if (lignes_.empty() && desordre_.empty()) return f;
  if (!dans_l_ordre_) {
    // In row order, the later of two values given for one cell last: it is the one kept.
    std::stable_sort(desordre_.begin(), desordre_.end(), [](const Entree& a, const Entree& b) {
      return a.ligne != b.ligne ? a.ligne < b.ligne : a.colonne < b.colonne;
    });
    uint32_t debut = std::numeric_limits<uint32_t>::max();
    for (const auto& e : desordre_) debut = std::min(debut, e.colonne);
    // Each row from `debut` to its last value (the last entry of the row in this order).
    uint64_t places = 0;
    for (std::size_t i = 0; i < desordre_.size(); ++i)
      if (i + 1 == desordre_.size() || desordre_[i + 1].ligne != desordre_[i].ligne)
        places += uint64_t{desordre_[i].colonne} - debut + 1;
    const uint64_t hauteur = uint64_t{desordre_.back().ligne} - desordre_.front().ligne + 1;
    if (cout_des_lignes(places, 0, 0, 0, hauteur) > maximum()) {
      abandonner(true);
      return std::nullopt;
    }
    // Back into rows, as if they had come in order.
    dans_l_ordre_ = true;
    for (auto& e : desordre_) {
      if (lignes_.empty() || lignes_.back().numero != e.ligne) lignes_.push_back({e.ligne, debut, 0, {}});
      auto& cellules = lignes_.back().cellules;
      const std::size_t j = e.colonne - debut;
      if (cellules.size() <= j) cellules.resize(j + 1);
      cellules[j] = std::move(e.valeur);
    }
    desordre_ = {};
    places_ = places;
    somme_debuts_ = uint64_t{debut} * lignes_.size();
    debut_min_ = debut;
  }
  const uint32_t l0 = lignes_.front().numero, c0 = debut_min_;
  const uint64_t hauteur = uint64_t{lignes_.back().numero} - l0 + 1;
  budget_.consommer(tenues(), octets_textes_);
  f.lignes.reserve(static_cast<std::size_t>(hauteur));
  // Each row's cells move into place; only the rows that start right of the first column are
  // shifted. The rows without any value stay empty.
  uint32_t numero = l0;
  for (auto& d : lignes_) {
    for (; numero < d.numero; ++numero) f.lignes.emplace_back();
    auto& cellules = d.cellules;
    if (d.debut > c0) cellules.insert(cellules.begin(), d.debut - c0, CelluleVide{});
    f.lignes.push_back(std::move(cellules));
    ++numero;
  }
  lignes_ = {};
  f.premiere_ligne = l0 + 1;
  f.premiere_colonne = c0;
  return f;
}

bool TextesPartages::ajouter(std::string_view texte) {
  if (fins_.size() >= maximum_ || texte.size() > std::numeric_limits<uint32_t>::max() - octets_.size()) return false;
  octets_ += texte;
  fins_.push_back(static_cast<uint32_t>(octets_.size()));
  return true;
}

Classeur classeur_trop_volumineux() {
  Classeur c;
  c.trop_volumineux = true;
  return c;
}

void ranger_feuille(Classeur& classeur, std::string nom, std::optional<FeuilleClasseur> feuille) {
  if (feuille) {
    classeur.feuilles.push_back(std::move(*feuille));
  } else {
    classeur.feuilles_illisibles.push_back(std::move(nom));
  }
}

double nombre_rk(uint32_t rk) {
  double d;
  if (rk & 2) {
    d = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&d, &bits, sizeof d);
  }
  return (rk & 1) ? d / 100.0 : d;
}

int valeur_hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

bool blanc_xml(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view sans_blancs_xml(std::string_view t) {
  while (!t.empty() && blanc_xml(t.front())) t.remove_prefix(1);
  while (!t.empty() && blanc_xml(t.back())) t.remove_suffix(1);
  return t;
}

}  // namespace

std::optional<double> lire_double(std::string_view texte) {
  std::string_view t = sans_blancs_xml(texte);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  double x = 0;
  const auto [fin, err] = std::from_chars(t.data(), t.data() + t.size(), x);
  if (err != std::errc() || fin != t.data() + t.size()) return std::nullopt;
  return x;
}

std::optional<uint64_t> lire_entier(std::string_view texte) {
  const std::string_view t = sans_blancs_xml(texte);
  uint64_t n = 0;
  const auto [fin, err] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || err != std::errc() || fin != t.data() + t.size()) return std::nullopt;
  return n;
}
