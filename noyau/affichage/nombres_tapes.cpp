#include "noyau/affichage/nombres_tapes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

#include "noyau/affichage/format.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

// The text with each run of white space made one ASCII blank, none at either end: the blanks
// are dropped from the number but may tell its groups of thousands. Bytes that do not decode
// are kept as they are so that the grammar refuses them.
std::string blancs_simples(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  std::size_t pos = 0;
  while (pos < texte.size()) {
    const std::size_t debut = pos;
    const char32_t c = decoder_utf8(texte, pos);
    if (est_espace_blanc(c)) {
      if (!sortie.empty() && sortie.back() != ' ') sortie.push_back(' ');
    } else {
      sortie.append(texte.substr(debut, pos - debut));
    }
  }
  if (!sortie.empty() && sortie.back() == ' ') sortie.pop_back();
  return sortie;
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

// The exponent's value, kept far beyond any representable power so that it never overflows.
int64_t valeur_exposant(std::string_view e) {
  bool negatif = false;
  if (!e.empty() && (e.front() == '+' || e.front() == '-')) {
    negatif = e.front() == '-';
    e.remove_prefix(1);
  }
  constexpr int64_t PLAFOND = int64_t{1} << 40;
  int64_t v = 0;
  for (const char c : e) v = std::min(PLAFOND, v * 10 + (c - '0'));
  return negatif ? -v : v;
}

// The digits before the point of the mantissa.
int64_t chiffres_entiers(const FormeDecimale& f) {
  const std::size_t point = f.mantisse.find('.');
  return static_cast<int64_t>(point == std::string_view::npos ? f.mantisse.size() : point);
}

// Whether a number the converter could not represent is too large (else it is too small):
// the power of ten of its first significant digit decides. The mantissa is not all zeros
// (zero is always representable).
bool trop_grand(const FormeDecimale& f) {
  int64_t rang = 0;  // index of the first significant digit among the digits
  for (const char c : f.mantisse) {
    if (c == '.') continue;
    if (c != '0') break;
    ++rang;
  }
  return chiffres_entiers(f) - rang - 1 + valeur_exposant(f.exposant) >= 0;
}

// The decimals of the number as written: its significant digits after the decimal mark once the
// exponent has moved it ("1,25e1" has one, "120e-1" none, "0,500" one).
std::size_t decimales_ecrites(const FormeDecimale& f) {
  int64_t significatifs = 0;  // the digits up to the last one that is not 0
  int64_t rang = 0;
  for (const char c : f.mantisse) {
    if (c == '.') continue;
    ++rang;
    if (c != '0') significatifs = rang;
  }
  if (significatifs == 0) return 0;  // zero, whatever its exponent
  const int64_t decimales = significatifs - (chiffres_entiers(f) + valeur_exposant(f.exposant));
  return decimales > 0 ? static_cast<std::size_t>(decimales) : 0;
}

std::optional<NombreEcrit> convertir(const FormeDecimale& f) {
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
  return NombreEcrit{v, decimales_ecrites(f)};
}

// The decimal reading of the text without its blanks: "," read as "." (with digits on both
// sides of it and no exponent in a workbook's cell).
std::optional<NombreEcrit> lecture_decimale(std::string s, Graphie graphie) {
  if (graphie == Graphie::Cellule) {
    if (s.find_first_of("eE") != std::string::npos) return std::nullopt;
    const std::size_t virgule = s.find(',');
    if (virgule != std::string::npos &&
        (virgule == 0 || !est_chiffre(s[virgule - 1]) || virgule + 1 == s.size() || !est_chiffre(s[virgule + 1]))) {
      return std::nullopt;
    }
  }
  std::replace(s.begin(), s.end(), ',', '.');
  const std::optional<FormeDecimale> forme = analyser(s);
  if (!forme) return std::nullopt;
  return convertir(*forme);
}

// Groups of thousands: a first group of one to three digits, not "0" alone, then at least one
// group of exactly three.
bool groupes_valides(const std::vector<std::string_view>& groupes) {
  if (groupes.size() < 2 || groupes[0].empty() || groupes[0].size() > 3 || groupes[0] == "0") return false;
  return std::all_of(groupes.begin() + 1, groupes.end(), [](std::string_view g) { return g.size() == 3; });
}

// The thousands reading: the digits before the comma hold a point and are grouped by thousands,
// the blanks ignored ("1.000", "1 0.500") or counted as group marks too ("1.000 000",
// "1 000.000"); after the comma, the decimals.
struct LectureGroupee {
  NombreEcrit nombre;
  bool melange = false;      // points and blanks both split the groups
  bool zero_devant = false;  // the first group begins with 0 ("01.000")
};

std::optional<LectureGroupee> lecture_groupee(std::string_view s) {
  std::string ecrit;  // the sign and digits, then "." and the decimals
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    ecrit.push_back(s.front());
    s.remove_prefix(1);
    if (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  }
  const std::size_t virgule = s.find(',');
  const std::string_view entiers = s.substr(0, virgule);
  if (entiers.find('.') == std::string_view::npos) return std::nullopt;
  if (!std::all_of(entiers.begin(), entiers.end(), [](char c) { return est_chiffre(c) || c == '.' || c == ' '; })) {
    return std::nullopt;
  }
  std::string decimales;
  if (virgule != std::string_view::npos) {
    for (const char c : s.substr(virgule + 1)) {
      if (est_chiffre(c)) {
        decimales.push_back(c);
      } else if (c != ' ') {
        return std::nullopt;
      }
    }
    if (decimales.empty()) return std::nullopt;
  }

  // Blanks ignored: the groups between the points.
  std::string compact;
  for (const char c : entiers) {
    if (c != ' ') compact.push_back(c);
  }
  std::vector<std::string_view> groupes;
  for (std::size_t debut = 0;;) {
    const std::size_t point = compact.find('.', debut);
    groupes.push_back(std::string_view(compact).substr(debut, point - debut));
    if (point == std::string::npos) break;
    debut = point + 1;
  }
  const bool sans_blancs = groupes_valides(groupes);

  // Blanks as group marks too: a run of blanks with at most one point splits two groups.
  groupes.clear();
  bool blanc_seul = false;
  bool separations = true;
  for (std::size_t i = 0; i < entiers.size();) {
    const std::size_t debut = i;
    while (i < entiers.size() && est_chiffre(entiers[i])) ++i;
    groupes.push_back(entiers.substr(debut, i - debut));
    if (i == entiers.size()) break;
    std::size_t points = 0;
    while (i < entiers.size() && !est_chiffre(entiers[i])) points += entiers[i++] == '.';
    if (points > 1 || i == entiers.size()) separations = false;
    if (points == 0) blanc_seul = true;
  }
  const bool avec_blancs = separations && groupes_valides(groupes);
  if (!sans_blancs && !avec_blancs) return std::nullopt;

  for (const char c : compact) {
    if (c != '.') ecrit.push_back(c);
  }
  const bool zero_devant = compact.front() == '0';
  if (!decimales.empty()) {
    ecrit.push_back('.');
    ecrit.append(decimales);
  }
  const std::optional<FormeDecimale> forme = analyser(ecrit);
  if (!forme) return std::nullopt;  // not expected: digits and their decimals
  const std::optional<NombreEcrit> nombre = convertir(*forme);
  if (!nombre) return std::nullopt;
  return LectureGroupee{*nombre, avec_blancs && blanc_seul, zero_devant};
}

bool meme_nombre(const NombreEcrit& a, const NombreEcrit& b) {
  return a.valeur == b.valeur && a.decimales == b.decimales;
}

}  // namespace

bool nombre_accepte(const NombreEcrit& nombre, const ChampNombre& champ) {
  const double v = nombre.valeur;
  return std::isfinite(v) && v >= champ.min && v <= champ.max && (!champ.entier || nombre.decimales == 0) &&
         nombre.decimales <= champ.decimales_max;
}

LectureNombre lire_nombre_champ(std::string_view texte, const ChampNombre& champ, Graphie graphie) {
  LectureNombre l;
  const std::string s = blancs_simples(texte);
  if (s.empty()) return l;
  std::string compact = s;
  compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
  const std::optional<NombreEcrit> decimale = lecture_decimale(std::move(compact), graphie);
  const std::optional<LectureGroupee> groupee = lecture_groupee(s);

  const auto un_nombre = [&](const NombreEcrit& n) {
    l.genre = LectureNombre::Nombre;
    l.nombre = n;
    return l;
  };
  if (!decimale && !groupee) {
    l.genre = LectureNombre::PasUnNombre;
    return l;
  }
  if (!groupee) return un_nombre(*decimale);
  if (!decimale || meme_nombre(groupee->nombre, *decimale)) return un_nombre(groupee->nombre);

  const bool accepte_milliers = nombre_accepte(groupee->nombre, champ);
  const bool accepte_decimale = nombre_accepte(*decimale, champ);
  // A lone point before three digits, where no third decimal is taken: thousands, unless only
  // the decimal reading fits the field.
  const bool point_seul = !champ.trois_decimales && !groupee->melange && !groupee->zero_devant;
  if (point_seul && (accepte_milliers || !accepte_decimale)) return un_nombre(groupee->nombre);
  l.genre = LectureNombre::Ambigu;
  if (accepte_milliers) l.lectures[l.acceptees++] = groupee->nombre;
  if (accepte_decimale) l.lectures[l.acceptees++] = *decimale;
  return l;
}

std::string texte_lecture(double valeur) { return format_nombre(valeur, 20, 0); }

std::string message_ecriture_ambigue(const LectureNombre& lecture) {
  std::string m = "Écriture ambiguë : tapez " + texte_lecture(lecture.lectures[0].valeur);
  if (lecture.acceptees > 1) m += " ou " + texte_lecture(lecture.lectures[1].valeur);
  return m;
}

std::optional<double> lire_nombre(std::string_view texte) {
  constexpr double INFINI = std::numeric_limits<double>::infinity();
  const LectureNombre l = lire_nombre_champ(texte, ChampNombre{-INFINI, INFINI});
  if (l.genre != LectureNombre::Nombre) return std::nullopt;
  return l.nombre.valeur;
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
  const ChampNombre champ{static_cast<double>(min), static_cast<double>(max), true};
  const LectureNombre l = lire_nombre_champ(texte, champ);
  switch (l.genre) {
    case LectureNombre::Vide:
    case LectureNombre::PasUnNombre:
      return echec(message_entier_attendu(min, max));
    case LectureNombre::Ambigu:
      return echec(l.acceptees > 0 ? message_ecriture_ambigue(l) : message_entier_hors_bornes(min, max));
    case LectureNombre::Nombre:
      break;
  }
  const double v = l.nombre.valeur;
  if (l.nombre.decimales > 0) return echec(message_entier_attendu(min, max));
  // 2^63 and beyond (or below its opposite), an infinity included, is no 64-bit number, let
  // alone one of the field.
  constexpr double LIMITE = 9223372036854775808.0;
  if (!(v < LIMITE && v >= -LIMITE)) return echec(message_entier_hors_bornes(min, max));
  const int64_t n = static_cast<int64_t>(v);
  if (n < min || n > max) return echec(message_entier_hors_bornes(min, max));
  return n;
}
