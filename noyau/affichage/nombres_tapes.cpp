#include "noyau/affichage/nombres_tapes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "noyau/texte/unicode.hpp"

namespace {

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

// The typed text without any white space. Bytes that do not decode are kept as they are so
// that the grammar refuses them.
std::string compacter(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  std::size_t pos = 0;
  while (pos < texte.size()) {
    const std::size_t debut = pos;
    const char32_t c = decoder_utf8(texte, pos);
    if (est_espace_blanc(c)) continue;
    sortie.append(texte.substr(debut, pos - debut));
  }
  return sortie;
}

// Digits grouped by thousands points: a first group of one to three digits that does not begin
// with 0, then one or more points each followed by exactly three digits, then, optionally, a
// comma and the decimals ("1.500", "1.234.567", "1.234,5"). After an optional sign; no exponent.
struct Groupes {
  std::size_t points = 0;
  bool virgule = false;
};

std::optional<Groupes> groupes_de_milliers(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  std::size_t i = 0;
  while (i < s.size() && est_chiffre(s[i])) ++i;
  if (i < 1 || i > 3 || s.front() == '0') return std::nullopt;
  Groupes g;
  while (i < s.size() && s[i] == '.') {
    if (i + 4 > s.size() || !est_chiffre(s[i + 1]) || !est_chiffre(s[i + 2]) || !est_chiffre(s[i + 3]))
      return std::nullopt;
    i += 4;
    ++g.points;
  }
  if (g.points == 0) return std::nullopt;
  if (i < s.size() && s[i] == ',') {
    const std::size_t debut = ++i;
    while (i < s.size() && est_chiffre(s[i])) ++i;
    if (i == debut) return std::nullopt;
    g.virgule = true;
  }
  if (i != s.size()) return std::nullopt;
  return g;
}

// The plain decimal grammar: [+-] digits with at most one point and at least one digit,
// then an optional exponent. Nothing else: no hexadecimal form, no words, no sign alone.
// On success `mantisse` holds the digits and point, `exposant` the text after "e".
struct FormeDecimale {
  bool negatif = false;
  std::string_view mantisse;
  std::string_view exposant;  // with its sign; empty without exponent
};

std::optional<FormeDecimale> analyser(std::string_view s) {
  FormeDecimale f;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    f.negatif = s[i] == '-';
    ++i;
  }
  const std::size_t debut = i;
  std::size_t chiffres = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (est_chiffre(s[i])) {
      ++chiffres;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (chiffres == 0) return std::nullopt;
  f.mantisse = s.substr(debut, i - debut);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    const std::size_t debut_exposant = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t premier_chiffre = i;
    while (i < s.size() && est_chiffre(s[i])) ++i;
    if (i == premier_chiffre) return std::nullopt;
    f.exposant = s.substr(debut_exposant, i - debut_exposant);
  }
  if (i != s.size()) return std::nullopt;
  return f;
}

// Whether a number the converter could not represent is too large (else it is too small):
// the power of ten of its first significant digit decides. The mantissa is not all zeros
// (zero is always representable).
bool trop_grand(const FormeDecimale& f) {
  int64_t exposant = 0;
  std::string_view e = f.exposant;
  bool exposant_negatif = false;
  if (!e.empty() && (e.front() == '+' || e.front() == '-')) {
    exposant_negatif = e.front() == '-';
    e.remove_prefix(1);
  }
  constexpr int64_t PLAFOND = int64_t{1} << 40;  // far beyond any representable power
  for (const char c : e) {
    exposant = std::min(PLAFOND, exposant * 10 + (c - '0'));
  }
  if (exposant_negatif) exposant = -exposant;

  const std::size_t point = f.mantisse.find('.');
  const int64_t entiers = static_cast<int64_t>(point == std::string_view::npos ? f.mantisse.size() : point);
  int64_t rang = 0;  // index of the first significant digit among the digits
  for (const char c : f.mantisse) {
    if (c == '.') continue;
    if (c != '0') break;
    ++rang;
  }
  return entiers - rang - 1 + exposant >= 0;
}

std::optional<double> convertir(const FormeDecimale& f) {
  // The converter takes no "+"; the sign is applied afterwards.
  std::string texte(f.mantisse);
  if (!f.exposant.empty()) {
    texte.push_back('e');
    texte.append(f.exposant);
  }
  double v = 0;
  const auto r = std::from_chars(texte.data(), texte.data() + texte.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    v = trop_grand(f) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc() || r.ptr != texte.data() + texte.size()) {
    return std::nullopt;
  }
  // A negative zero ("-0", "-1e-400") is stored as 0: JSON would keep the sign and every
  // table would show "−0".
  if (f.negatif && v != 0.0) v = -v;
  return v;
}

// The compact text read by the plain decimal grammar, "," as ".".
std::optional<double> lire_decimal(std::string s) {
  std::replace(s.begin(), s.end(), ',', '.');
  const std::optional<FormeDecimale> forme = analyser(s);
  if (!forme) return std::nullopt;
  return convertir(*forme);
}

LecturePoints points_du_texte_compact(const std::string& compact, const ChampNombre& champ) {
  LecturePoints p;
  const std::optional<Groupes> g = groupes_de_milliers(compact);
  if (!g) return p;
  std::string sans_points = compact;
  sans_points.erase(std::remove(sans_points.begin(), sans_points.end(), '.'), sans_points.end());
  const std::optional<double> milliers = lire_decimal(std::move(sans_points));
  if (!milliers) return p;  // not expected: grouped digits are a decimal number without their points
  if (g->points == 1 && !g->virgule && champ.trois_decimales) {
    const std::optional<double> decimale = lire_decimal(compact);  // the point as a decimal point
    if (!decimale) return p;
    p.genre = LecturePoints::Ambigu;
    for (const double v : {*milliers, *decimale}) {
      if (nombre_accepte(v, champ)) p.lectures[p.acceptees++] = v;
    }
    return p;
  }
  p.genre = LecturePoints::Milliers;
  p.valeur = *milliers;
  return p;
}

}  // namespace

bool nombre_accepte(double valeur, const ChampNombre& champ) {
  return std::isfinite(valeur) && valeur >= champ.min && valeur <= champ.max &&
         (!champ.entier || std::trunc(valeur) == valeur);
}

LecturePoints lire_points(std::string_view texte, const ChampNombre& champ) {
  return points_du_texte_compact(compacter(texte), champ);
}

std::optional<double> lire_nombre(std::string_view texte) {
  std::string compact = compacter(texte);
  // Amounts and whole numbers have no third decimal: a point before three digits groups
  // thousands there.
  const LecturePoints p = points_du_texte_compact(compact, ChampNombre{});
  if (p.genre == LecturePoints::Milliers) return p.valeur;
  return lire_decimal(std::move(compact));
}

std::string message_entier_attendu(int64_t min, int64_t max) {
  return "Nombre entier attendu, de " + std::to_string(min) + " à " + std::to_string(max);
}

std::string forme_entier(int64_t min, int64_t max) {
  return "un nombre entier de " + std::to_string(min) + " à " + std::to_string(max);
}

std::string message_entier_hors_bornes(int64_t min, int64_t max) {
  return "Entre " + std::to_string(min) + " et " + std::to_string(max);
}

Resultat<int64_t> lire_entier(std::string_view texte, int64_t min, int64_t max) {
  const std::optional<double> v = lire_nombre(texte);
  if (!v || !std::isfinite(*v) || std::trunc(*v) != *v) return echec(message_entier_attendu(min, max));
  // 2^63 and beyond (or below its opposite) is no 64-bit number, let alone one of the field.
  constexpr double LIMITE = 9223372036854775808.0;
  if (*v >= LIMITE || *v < -LIMITE) return echec(message_entier_hors_bornes(min, max));
  const int64_t n = static_cast<int64_t>(*v);
  if (n < min || n > max) return echec(message_entier_hors_bornes(min, max));
  return n;
}
