#include "noyau/reprise/valeurs.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "noyau/affichage/format.hpp"
#include "noyau/reprise/normalisation.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// The shortest digits that read back as x, laid out in plain notation (1e300 is a 1 and 300
// zeros, not the exact value of the double nor an exponent), with `point` before the decimals.
std::string en_clair(double x, char point) {
  char sci[32];
  const auto r = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific);
  const std::string_view ecrit(sci, static_cast<std::size_t>(r.ptr - sci));
  const std::size_t e = ecrit.find('e');
  std::string s;
  std::string chiffres;
  for (const char c : ecrit.substr(0, e)) {
    if (c == '-') {
      s.push_back('-');
    } else if (c != '.') {
      chiffres.push_back(c);
    }
  }
  int exposant = 0;
  const std::string_view puissance = ecrit.substr(e + (ecrit[e + 1] == '+' ? 2 : 1));
  std::from_chars(puissance.data(), puissance.data() + puissance.size(), exposant);
  // Number of digits before the point.
  const long entiers = long{exposant} + 1;
  const long n = static_cast<long>(chiffres.size());
  if (entiers >= n) {
    s += chiffres;
    s.append(static_cast<std::size_t>(entiers - n), '0');
  } else if (entiers <= 0) {
    s.push_back('0');
    s.push_back(point);
    s.append(static_cast<std::size_t>(-entiers), '0');
    s += chiffres;
  } else {
    s.append(chiffres, 0, static_cast<std::size_t>(entiers));
    s.push_back(point);
    s.append(chiffres, static_cast<std::size_t>(entiers));
  }
  return s;
}

// x rounded to 1/echelle, halves away from zero, written in plain decimals with `point`.
// From 2^53 on, x × echelle has no fraction left to round, and dividing it back would only
// add the product's own error (1e20 would come back as 99999999999999980000) or, near the
// largest double, an infinity: x is then written as it is.
std::string ecrire_arrondi(double x, double echelle, char point) {
  if (!std::isfinite(x)) return std::string(TEXTE_NOMBRE_NON_FINI);
  const double agrandi = x * echelle;
  const double r = std::fabs(agrandi) < 0x1p53 ? std::round(agrandi) / echelle : x;
  if (r == 0) return "0";  // negative zero included
  if (std::fabs(r) < 1e15 && r == std::trunc(r)) {
    char tampon[24];
    const auto fin = std::to_chars(tampon, tampon + sizeof tampon, static_cast<int64_t>(r)).ptr;
    return std::string(tampon, fin);
  }
  return en_clair(r, point);
}

bool est_ponctuation_vide(char32_t c) {
  return c == U'-' || c == U'.' || c == U'/' || c == U'?' || c == U'\u2013' || c == U'\u2014';
}

// The comparison forms of the usual "not filled" entries.
constexpr std::array<std::string_view, 25> FORMES_VIDES = {
    "nr",     "n r",     "nc",       "n c",      "nf",       "n f",         "na",
    "n a",    "nd",      "n d",      "so",       "s o",      "abs",         "nsp",
    "vide",   "null",    "refus",    "absent",   "inconnu",  "inconnue",    "non fait",
    "sans objet",        "non realise",          "ne sait pas",             "non renseigne",
};

}  // namespace

std::optional<std::string> texte_cellule(const ValeurCellule& cellule) {
  switch (cellule.index()) {
    case cellule::Texte: {
      const std::string_view t = sans_espaces_autour(std::get<std::string>(cellule));
      if (t.empty()) return std::nullopt;
      return std::string(t);
    }
    case cellule::Nombre:
      return nombre_en_texte(std::get<double>(cellule));
    case cellule::DateCellule:
      return format_date(std::get<Date>(cellule));
    case cellule::Booleen:
      return std::string(std::get<bool>(cellule) ? "VRAI" : "FAUX");
    default:
      return std::nullopt;
  }
}

std::string nombre_en_texte(double x) { return ecrire_arrondi(x, 1e3, ','); }

std::string texte_brut_cellule(const ValeurCellule& cellule) {
  if (const double* x = std::get_if<double>(&cellule)) return ecrire_arrondi(*x, 1e6, '.');
  return texte_cellule(cellule).value_or(std::string());
}

bool cellule_vide(const ValeurCellule& cellule) {
  if (const std::string* texte = std::get_if<std::string>(&cellule)) return texte_vide(*texte);
  return cellule.index() == cellule::Vide;
}

bool texte_vide(std::string_view texte) {
  const std::string_view t = sans_espaces_autour(texte);
  // Blank and punctuation-only cells are the common case: decided without normalising.
  bool ponctuation = true;
  for (std::size_t pos = 0; pos < t.size() && ponctuation;) ponctuation = est_ponctuation_vide(decoder_utf8(t, pos));
  if (ponctuation) return true;
  const std::string forme = normaliser(t);
  if (forme.empty()) return true;
  for (std::string_view vide : FORMES_VIDES) {
    if (forme == vide) return true;
  }
  return false;
}

std::string espaces_simples(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  bool blanc = false;
  std::size_t pos = 0;
  while (pos < texte.size()) {
    const std::size_t debut = pos;
    if (est_espace_blanc(decoder_utf8(texte, pos))) {
      blanc = true;
      continue;
    }
    if (blanc && !sortie.empty()) sortie.push_back(' ');
    blanc = false;
    sortie.append(texte.substr(debut, pos - debut));
  }
  return sortie;
}

std::string lettre_colonne(uint32_t index) {
  // 64 bits: index + 1 must not wrap for the largest index.
  uint64_t n = uint64_t{index} + 1;
  char lettres[8];
  std::size_t debut = sizeof lettres;
  while (n > 0) {
    --n;
    lettres[--debut] = static_cast<char>('A' + n % 26);
    n /= 26;
  }
  return std::string(lettres + debut, lettres + sizeof lettres);
}
