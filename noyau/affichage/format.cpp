/*
 * Turns doubles, percentages and dates into French display text, and reads typed dates and years
 * back. Numbers are handled as decimal digit strings split at the point: one step extracts the
 * digits, arrondir_decimales rounds them, and the last step adds grouping, comma and sign. Two
 * roundings coexist: format_nombre starts from the shortest text of the double, format_variation
 * from its exact value, so the same input may round differently. The longer date forms are built
 * on the shorter ones, and a typed birth is tried as a full date before being tried as a year. No
 * state is kept between calls.
 */
#include "noyau/affichage/format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "noyau/modele/modele.hpp"
#include "noyau/fichier/sauvegarde.hpp"
#include "noyau/base/programmation.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

constexpr const char* JOURS[7] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
constexpr const char* MOIS[12] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                  "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// Splits "123.45" into "123" and "45"; a text without point has no fraction.
ChiffresDecimaux couper(std::string_view texte) {
  const std::size_t point = texte.find('.');
  if (point == std::string_view::npos) return {std::string(texte), {}};
  return {std::string(texte.substr(0, point)), std::string(texte.substr(point + 1))};
}

// |x| as the shortest decimal text that reads back as the same double, never with an
// exponent. The shortest digits come from the scientific form, then are placed around the
// point and padded with zeros: the fixed form would write the exact binary value of large
// magnitudes (1e23 as 99 999 999 999 999 991 611 392).
ChiffresDecimaux plus_court(double x) {
  char tampon[64];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, std::fabs(x), std::chars_format::scientific);
  const std::string_view texte(tampon, static_cast<std::size_t>(r.ptr - tampon));
  const std::size_t e = texte.find('e');
  std::string chiffres;
  chiffres.reserve(e);
  for (const char c : texte.substr(0, e))
    if (c != '.') chiffres.push_back(c);
  int exposant = 0;
  const std::string_view texte_exposant = texte.substr(e + 1);
  // from_chars refuses a leading "+", which the scientific form writes before exponents of zero or
  // more, so it is skipped; a "-" is left for the parser.
  std::from_chars(texte_exposant.data() + (texte_exposant.front() == '+' ? 1 : 0),
                  texte_exposant.data() + texte_exposant.size(), exposant);
  // The number of digits before the point.
  const long avant = static_cast<long>(exposant) + 1;
  const long n = static_cast<long>(chiffres.size());
  // Examples of the three cases: 0.05 has digits "5" and avant -1, giving "0" and "05"; 1500 has
  // digits "15" and avant 4, giving "1500" without fraction; 123.45 has avant 3, giving "123" and
  // "45".
  if (avant <= 0) return {"0", std::string(static_cast<std::size_t>(-avant), '0') + chiffres};
  if (avant >= n) return {chiffres + std::string(static_cast<std::size_t>(avant - n), '0'), {}};
  return {chiffres.substr(0, static_cast<std::size_t>(avant)), chiffres.substr(static_cast<std::size_t>(avant))};
}

void ajouter_groupes(std::string& s, std::string_view entiers) {
  for (std::size_t i = 0; i < entiers.size(); ++i) {
    // A separator goes in wherever the digits still to write form whole groups of three: for
    // 1234567, before the 2 (six left) and before the 5 (three left). The test on i keeps one from
    // leading the number.
    if (i > 0 && (entiers.size() - i) % 3 == 0) s += ESPACE_FINE;
    s.push_back(entiers[i]);
  }
}

void ajouter_jour_du_mois(std::string& s, uint32_t jour) {
  if (jour == 1) {
    s += "1er";
  } else {
    s += std::to_string(jour);
  }
}

}  // namespace

ChiffresDecimaux arrondir_decimales(std::string_view entiers, std::string_view decimales, uint32_t n) {
  if (entiers.empty() || !que_des_chiffres(entiers) || !que_des_chiffres(decimales))
    erreur_programmation("chiffres ASCII");
  if (decimales.size() <= n) return {std::string(entiers), std::string(decimales)};

  // Integer and kept fraction digits share one string so that a carry can cross the point. With
  // "9", "96" and n = 1, d is "99", the dropped 6 rounds up, both nines become 0 and a 1 is
  // inserted: "100", cut into "10" and "0".
  std::string d;
  d.reserve(entiers.size() + n + 1);
  d.append(entiers);
  d.append(decimales.substr(0, n));
  if (decimales[n] >= '5') {
    std::size_t i = d.size();
    while (i > 0 && d[i - 1] == '9') d[--i] = '0';
    if (i == 0) {
      d.insert(d.begin(), '1');
    } else {
      ++d[i - 1];
    }
  }
  // Counted from the end, because the carry may have made the integer part one digit longer.
  const std::size_t coupe = d.size() - n;
  return {d.substr(0, coupe), d.substr(coupe)};
}

std::string format_nombre(double x, uint32_t max, uint32_t min) {
  if (!std::isfinite(x)) return std::string(TIRET_CADRATIN);
  const ChiffresDecimaux brut = plus_court(x);
  ChiffresDecimaux c = arrondir_decimales(brut.entiers, brut.decimales, max);
  while (c.decimales.size() > min && c.decimales.back() == '0') c.decimales.pop_back();
  if (c.decimales.size() < min) c.decimales.append(min - c.decimales.size(), '0');

  std::string s;
  // The narrow space takes three bytes in UTF-8 and comes at most once per three digits, so
  // grouping at most doubles the integer part; the 2 covers sign and comma.
  s.reserve(c.entiers.size() * 2 + c.decimales.size() + 2);
  // The digits come from the absolute value, so halves round away from zero here: -2.5 without
  // decimals gives "-3".
  if (x < 0) s.push_back('-');
  ajouter_groupes(s, c.entiers);
  if (!c.decimales.empty()) {
    s.push_back(',');
    s += c.decimales;
  }
  return s;
}

// Comparing the fraction avoids the error of floor(x + 0.5), where the addition itself can round:
// 0.49999999999999994 would become 1. NaN and infinities come back unchanged, since the comparison
// is then false.
double arrondi_demi_haut(double x) {
  const double f = std::floor(x);
  return x - f >= 0.5 ? f + 1 : f;
}

std::string format_pourcentage(uint64_t partie, uint64_t total) {
  if (total == 0) return std::string(TIRET_CADRATIN);
  return format_nombre(static_cast<double>(partie) / static_cast<double>(total) * 100.0, 0, 0) + " %";
}

// The ratio is on a scale where 1 is the whole: 0.125 gives 12.5, then "13 %".
std::string format_taux(std::optional<double> taux) {
  if (!taux) return std::string(TIRET_CADRATIN);
  return format_nombre(*taux * 100.0, 0, 0) + " %";
}

std::string format_variation(double x, uint32_t n) {
  const std::string zero = format_nombre(0.0, n, n);
  if (!std::isfinite(x)) return zero;
  // The exact value of the double, to 60 decimals: 0.35 is written 0.34999…, so it rounds
  // down where the shortest text "0.35" would round up.
  char tampon[400];
  // The largest double has 309 digits before the point; with the point and 60 decimals that makes
  // 370 characters, within the buffer.
  const auto ecrit = std::to_chars(tampon, tampon + sizeof tampon, std::fabs(x), std::chars_format::fixed, 60);
  const ChiffresDecimaux exact = couper(std::string_view(tampon, static_cast<std::size_t>(ecrit.ptr - tampon)));
  const ChiffresDecimaux c = arrondir_decimales(exact.entiers, exact.decimales, n);
  // Tested after rounding, so that -0.04 with one decimal gives "0,0" and not a signed zero.
  if (c.entiers.find_first_not_of('0') == std::string::npos && c.decimales.find_first_not_of('0') == std::string::npos)
    return zero;

  const std::string texte = c.decimales.empty() ? c.entiers : c.entiers + "." + c.decimales;
  double r = 0;
  // The rounded digits are read back before formatting, so format_nombre finds nothing left to
  // round. Given 0.35 directly with one decimal it would write "0,4"; given the 0.3 obtained here
  // it writes "0,3".
  std::from_chars(texte.data(), texte.data() + texte.size(), r);
  // The sign must come from x, as r holds only the magnitude.
  std::string s(x < 0 ? SIGNE_MOINS : std::string_view("+"));
  s += format_nombre(r, n, n);
  return s;
}

std::string format_mesure(double v) {
  if (!std::isfinite(v)) return std::string(TIRET_CADRATIN);
  char tampon[400];
  // Thousands are not grouped in this form: 12345.6 gives "12345,6".
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::fixed, 1);
  std::string_view texte(tampon, static_cast<std::size_t>(r.ptr - tampon));
  if (texte.ends_with(".0")) texte.remove_suffix(2);
  std::string s;
  s.reserve(texte.size() + 2);
  for (const char c : texte) {
    if (c == '.') {
      s.push_back(',');
    } else if (c == '-') {
      s += SIGNE_MOINS;
    } else {
      s.push_back(c);
    }
  }
  return s;
}

std::string_view unite_accordee(double valeur, std::string_view unite) {
  // The words among the units, plural then singular; every other unit is a symbol.
  static constexpr std::pair<std::string_view, std::string_view> MOTS[] = {{"levers", "lever"},
                                                                           {"points", "point"}};
  // Written as a negation so that a NaN, for which the comparison is false, keeps the unit as
  // given.
  if (!(std::fabs(valeur) < 2.0)) return unite;
  for (const auto& [pluriel, singulier] : MOTS) {
    if (unite == pluriel) return singulier;
  }
  // This is the caller's own view, so the text behind it must outlive the result.
  return unite;
}

std::string format_date(Date d) {
  const Amj a = d.amj();
  char tampon[32];
  if (a.annee >= 0 && a.annee <= 9999) {
    // Written digit by digit: the data-quality checks write tens of thousands of dates, and a
    // formatted print costs several times as much.
    const auto chiffre = [](uint32_t n) { return static_cast<char>('0' + n); };
    const auto annee = static_cast<uint32_t>(a.annee);
    const char texte[10] = {chiffre(a.jour / 10),   chiffre(a.jour % 10),        '/',
                            chiffre(a.mois / 10),   chiffre(a.mois % 10),        '/',
                            chiffre(annee / 1000),  chiffre(annee / 100 % 10),   chiffre(annee / 10 % 10),
                            chiffre(annee % 10)};
    // The array has no terminating zero, so its length has to be passed.
    return std::string(texte, sizeof texte);
  } else {
    // Years beyond four digits carry their sign, as in the exchange form.
    std::snprintf(tampon, sizeof tampon, "%02u/%02u/%+05d", a.jour, a.mois, static_cast<int>(a.annee));
  }
  return tampon;
}

std::optional<Date> lire_date(std::string_view texte) {
  const std::string_view t = sans_espaces_autour(texte);
  if (const auto d = lire_date_jma(t)) return *d;
  if (const auto d = lire_date_iso(t)) return *d;
  return std::nullopt;
}

std::string date_en_lettres(Date d) {
  const Amj a = d.amj();
  std::string s;
  ajouter_jour_du_mois(s, a.jour);
  s.push_back(' ');
  s += MOIS[a.mois - 1];
  s.push_back(' ');
  s += std::to_string(a.annee);
  return s;
}

std::string date_longue(Date d) {
  // The weekday index must run from 0 for "lundi" to 6 for "dimanche" to match the table.
  std::string s = JOURS[d.jour_semaine()];
  s.push_back(' ');
  s += date_en_lettres(d);
  return s;
}

std::string date_longue_heure(Date d, std::optional<HeureMinute> heure) {
  std::string s = date_longue(d);
  if (heure) {
    char tampon[32];
    std::snprintf(tampon, sizeof tampon, ", %uh%02u, avant restauration", heure->heure, heure->minute);
    s += tampon;
  }
  return s;
}

std::string date_longue_heure(const MomentSauvegarde& moment) {
  // The other kinds pass their hour and minute, and so also receive the restore wording.
  if (moment.genre == MomentSauvegarde::Jour) return date_longue_heure(moment.date, std::nullopt);
  return date_longue_heure(moment.date, HeureMinute{moment.heure, moment.minute});
}

std::optional<Naissance> lire_naissance(std::string_view texte, int32_t derniere_annee) {
  const std::string_view t = sans_espaces_autour(texte);
  if (const auto d = lire_date(t)) return Naissance::complete(*d);
  const auto annee = lire_annee_quatre_caracteres(t);
  // Signed forms pass the reader but fail here: three digits reach at most 999, below 1900.
  if (!annee || *annee < 1900 || *annee > derniere_annee) return std::nullopt;
  return Naissance::annee_seule(*annee);
}

std::optional<int32_t> lire_annee_quatre_caracteres(std::string_view texte) {
  // The size is in bytes, so an accented letter counts for more than one. Four characters also
  // bound the value to 9999, which rules out overflow below.
  if (texte.size() != 4) return std::nullopt;
  std::string_view chiffres = texte;
  const bool negatif = chiffres.front() == '-';
  if (negatif || chiffres.front() == '+') chiffres.remove_prefix(1);
  int32_t annee = 0;
  for (const char c : chiffres) {
    // The sign stands only in front: "--12" is no year.
    if (c < '0' || c > '9') return std::nullopt;
    annee = annee * 10 + (c - '0');
  }
  return negatif ? -annee : annee;
}

std::optional<Date> ajouter_jours(Date d, uint32_t jours) { return d.plus_jours(jours); }
