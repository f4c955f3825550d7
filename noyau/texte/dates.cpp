/*
 * Converts between a count of days and year, month and day, does checked calendar arithmetic on
 * that count, and writes and reads dates as text. The parsers work on a view that each helper
 * shortens from the front, so the order of calls is the order of the text; the first failure
 * leaves its reason in a shared error variable. Both parsers end in the same step, which refuses
 * leftover text and then lets the calendar check the day.
 */
#include "noyau/texte/dates.hpp"

#include <limits>

#include "noyau/texte/unicode.hpp"

namespace {

// Days from 1970-01-01 to a civil date, and back (H. Hinnant's algorithms), in 64 bits.
int64_t jours_depuis_civil(int64_t a, uint32_t m, uint32_t j) {
  // Years run from March here, so January and February belong to the year before and a leap day
  // falls last. For 2024-03-01: era 5, year 24 of it, day 0 of that year, hence 8766 + 730485 -
  // 719468 = 19783.
  a -= m <= 2;
  // Division truncates towards zero; the shift makes it round down, so year -1 falls in era -1 as
  // its year 399.
  const int64_t ere = (a >= 0 ? a : a - 399) / 400;
  const uint32_t ade = static_cast<uint32_t>(a - ere * 400);
  // Gives the days before each month counted from March: 0 for March, (153 + 2) / 5 = 31 for
  // April.
  const uint32_t jda = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + j - 1;
  const uint32_t jde = ade * 365 + ade / 4 - ade / 100 + jda;
  return ere * 146097 + static_cast<int64_t>(jde) - 719468;
}

// Inverse of the conversion above, with the same eras of 146097 days and years starting in March.
Amj civil_depuis_jours(int64_t z) {
  z += 719468;
  const int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  const uint32_t jde = static_cast<uint32_t>(z - ere * 146097);
  // Takes out the leap days before dividing, so that a leap day stays in its own year: day 1460
  // gives 1459 / 365 = 3, where a plain division would give 4.
  const uint32_t ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  const int64_t a = static_cast<int64_t>(ade) + ere * 400;
  const uint32_t jda = jde - (365 * ade + ade / 4 - ade / 100);
  // Day 30 gives 152 / 153 = 0, still March; day 31 gives 157 / 153 = 1, April.
  const uint32_t mp = (5 * jda + 2) / 153;
  const uint32_t j = jda - (153 * mp + 2) / 5 + 1;
  const uint32_t m = mp < 10 ? mp + 3 : mp - 9;
  return Amj{static_cast<int32_t>(a + (m <= 2)), m, j};
}

// Both bounds stay under 100 million days from 1970, so a day count within them fits the 32 bits a
// date holds.
const int64_t JOUR_MIN = jours_depuis_civil(Date::ANNEE_MIN, 1, 1);
const int64_t JOUR_MAX = jours_depuis_civil(Date::ANNEE_MAX, 12, 31);

}  // namespace

bool est_bissextile(int32_t a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; }

// A month outside 1 to 12 gives 0, tested before the table is indexed.
uint32_t jours_dans_mois(int32_t annee, uint32_t mois) {
  static constexpr uint32_t JOURS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mois < 1 || mois > 12) return 0;
  if (mois == 2 && est_bissextile(annee)) return 29;
  return JOURS[mois - 1];
}

std::optional<Date> Date::depuis_amj(int32_t annee, uint32_t mois, uint32_t jour) {
  if (annee < ANNEE_MIN || annee > ANNEE_MAX) return std::nullopt;
  if (mois < 1 || mois > 12 || jour < 1 || jour > jours_dans_mois(annee, mois)) return std::nullopt;
  return Date(static_cast<int32_t>(jours_depuis_civil(annee, mois, jour)));
}

std::optional<Date> Date::depuis_jours(int64_t jours) {
  if (jours < JOUR_MIN || jours > JOUR_MAX) return std::nullopt;
  return Date(static_cast<int32_t>(jours));
}

Date Date::min() { return Date(static_cast<int32_t>(JOUR_MIN)); }
Date Date::max() { return Date(static_cast<int32_t>(JOUR_MAX)); }

Amj Date::amj() const { return civil_depuis_jours(jours_); }

uint32_t Date::jour_semaine() const {
  // 1970-01-01 was a Thursday (3 counting from Monday as 0).
  const int64_t r = (int64_t{jours_} + 3) % 7;
  // The remainder keeps the sign of a day before 1970: day -4 gives -1, brought back to 6, a
  // Sunday.
  return static_cast<uint32_t>(r < 0 ? r + 7 : r);
}

uint32_t Date::ordinal() const {
  const Amj d = amj();
  return static_cast<uint32_t>(jours_ - jours_depuis_civil(d.annee, 1, 1) + 1);
}

std::optional<Date> Date::plus_jours(int64_t n) const {
  // Both operands are far below the limits of 64 bits once n is bounded by the calendar span.
  if (n > JOUR_MAX - JOUR_MIN || n < JOUR_MIN - JOUR_MAX) return std::nullopt;
  return depuis_jours(int64_t{jours_} + n);
}

std::optional<Date> Date::plus_mois(int64_t n) const {
  const Amj d = amj();
  // Bounding n by the months of the whole calendar keeps the sum below far from overflow.
  constexpr int64_t ETENDUE = (int64_t{ANNEE_MAX} - ANNEE_MIN + 1) * 12;
  if (n > ETENDUE || n < -ETENDUE) return std::nullopt;
  // Months are counted from January of year 0. One month after 2024-01-31: 24288 + 0 + 1 = 24289,
  // which is year 2024, month 2, and the day is clamped to 29.
  const int64_t total = int64_t{d.annee} * 12 + (d.mois - 1) + n;
  // Rounds down for negative totals: -1 gives year -1 and month 12.
  const int64_t annee = total >= 0 ? total / 12 : (total - 11) / 12;
  const uint32_t mois = static_cast<uint32_t>(total - annee * 12) + 1;
  if (annee < ANNEE_MIN || annee > ANNEE_MAX) return std::nullopt;
  const uint32_t dernier = jours_dans_mois(static_cast<int32_t>(annee), mois);
  return depuis_amj(static_cast<int32_t>(annee), mois, d.jour < dernier ? d.jour : dernier);
}

const char* message_erreur_date(ErreurAnalyseDate e) {
  switch (e) {
    case ErreurAnalyseDate::HorsLimites: return "input is out of range";
    case ErreurAnalyseDate::Impossible: return "no possible date and time matching input";
    case ErreurAnalyseDate::Insuffisant: return "input is not enough for unique date and time";
    case ErreurAnalyseDate::Invalide: return "input contains invalid characters";
    case ErreurAnalyseDate::TropCourt: return "premature end of input";
    case ErreurAnalyseDate::TropLong: return "trailing input";
  }
  return "input contains invalid characters";
}

namespace {

// Digits come out lowest first and are written back in reverse after the padding zeros. The loop
// runs once even for 0, and 24 places hold the 20 digits of the largest value.
void ecrire_chiffres(std::string& s, uint64_t v, int largeur_min) {
  char tampon[24];
  int n = 0;
  do {
    tampon[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = n; i < largeur_min; ++i) s.push_back('0');
  while (n > 0) s.push_back(tampon[--n]);
}

}  // namespace

void ecrire_date_iso(std::string& s, Date date) {
  const Amj d = date.amj();
  if (d.annee >= 0 && d.annee <= 9999) {
    ecrire_chiffres(s, static_cast<uint64_t>(d.annee), 4);
  } else {
    s.push_back(d.annee < 0 ? '-' : '+');
    ecrire_chiffres(s, static_cast<uint64_t>(d.annee < 0 ? -int64_t{d.annee} : int64_t{d.annee}), 4);
  }
  s.push_back('-');
  ecrire_chiffres(s, d.mois, 2);
  s.push_back('-');
  ecrire_chiffres(s, d.jour, 2);
}

std::string date_iso(Date d) {
  std::string s;
  ecrire_date_iso(s, d);
  return s;
}

namespace {

using Err = ErreurAnalyseDate;

// Reads between `min` and `max` ASCII digits: too few digits is a premature end when the
// text ran out, an invalid character otherwise; an overflow of 64 bits is out of range.
bool lire_nombre(std::string_view& s, std::size_t min, std::size_t max, int64_t& v, Err& e) {
  if (s.size() < min) {
    e = Err::TropCourt;
    return false;
  }
  v = 0;
  std::size_t i = 0;
  for (; i < s.size() && i < max; ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') break;
    // Tested before multiplying, since overflow of a signed integer is undefined.
    if (v > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) {
      e = Err::HorsLimites;
      return false;
    }
    v = v * 10 + (c - '0');
  }
  if (i < min) {
    e = Err::Invalide;
    return false;
  }
  // Digits beyond `max` stay in the view for the next step to refuse: "12024-01-01" reads 1202,
  // then meets 4 where a dash is due.
  s.remove_prefix(i);
  return true;
}

// Does not skip white space; callers do so first.
bool lire_litteral(std::string_view& s, char c, Err& e) {
  if (s.empty()) {
    e = Err::TropCourt;
    return false;
  }
  if (s.front() != c) {
    e = Err::Invalide;
    return false;
  }
  s.remove_prefix(1);
  return true;
}

}  // namespace

namespace {

// A year as the calendar library reads "%Y": a sign and any number of digits, or up to four
// digits without a sign.
bool lire_annee(std::string_view& s, int64_t& annee, Err& e) {
  s = sans_espaces_debut(s);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    const bool negatif = s.front() == '-';
    s.remove_prefix(1);
    if (!lire_nombre(s, 1, std::numeric_limits<std::size_t>::max(), annee, e)) return false;
    if (negatif) annee = -annee;
  } else if (!lire_nombre(s, 1, 4, annee, e)) {
    return false;
  }
  // Keeps the later cast to 32 bits exact; the narrower span of the calendar is checked when the
  // date is built.
  if (annee < std::numeric_limits<int32_t>::min() || annee > std::numeric_limits<int32_t>::max()) {
    e = Err::HorsLimites;
    return false;
  }
  return true;
}

// A month or a day of one or two digits, within its bounds.
bool lire_champ(std::string_view& s, int64_t max, int64_t& v, Err& e) {
  s = sans_espaces_debut(s);
  if (!lire_nombre(s, 1, 2, v, e)) return false;
  // Only the general bound is checked here: a 31 February passes and is refused once all three
  // numbers are known.
  if (v < 1 || v > max) {
    e = Err::HorsLimites;
    return false;
  }
  return true;
}

// Leftover text is reported before an impossible day, so "2026-02-30x" is trailing input and
// "2026-02-30" is out of range.
Resultat<Date, ErreurAnalyseDate> finir(std::string_view s, int64_t annee, int64_t mois, int64_t jour) {
  s = sans_espaces_debut(s);
  if (!s.empty()) return Echec<Err>{Err::TropLong};
  const auto d = Date::depuis_amj(static_cast<int32_t>(annee), static_cast<uint32_t>(mois), static_cast<uint32_t>(jour));
  if (!d) return Echec<Err>{Err::HorsLimites};
  return *d;
}

}  // namespace

Resultat<Date, ErreurAnalyseDate> lire_date_iso(std::string_view s) {
  Err e{};
  int64_t annee = 0, mois = 0, jour = 0;
  if (!lire_annee(s, annee, e)) return Echec<Err>{e};
  s = sans_espaces_debut(s);
  if (!lire_litteral(s, '-', e)) return Echec<Err>{e};
  if (!lire_champ(s, 12, mois, e)) return Echec<Err>{e};
  s = sans_espaces_debut(s);
  if (!lire_litteral(s, '-', e)) return Echec<Err>{e};
  if (!lire_champ(s, 31, jour, e)) return Echec<Err>{e};
  return finir(s, annee, mois, jour);
}

Resultat<Date, ErreurAnalyseDate> lire_date_jma(std::string_view s) {
  Err e{};
  int64_t annee = 0, mois = 0, jour = 0;
  if (!lire_champ(s, 31, jour, e)) return Echec<Err>{e};
  s = sans_espaces_debut(s);
  if (!lire_litteral(s, '/', e)) return Echec<Err>{e};
  if (!lire_champ(s, 12, mois, e)) return Echec<Err>{e};
  s = sans_espaces_debut(s);
  if (!lire_litteral(s, '/', e)) return Echec<Err>{e};
  if (!lire_annee(s, annee, e)) return Echec<Err>{e};
  return finir(s, annee, mois, jour);
}

namespace {

// The year, month and day of a text of the display form (`jma`) or the exchange form written
// whole (a year of four digits), read as `lire_date_jma` and `lire_date_iso` read them but with a
// month and a day of any value.
bool lire_forme_date(std::string_view s, bool jma, int64_t& annee, int64_t& mois, int64_t& jour) {
  Err e{};
  const auto nombre = [&](int64_t& v, std::size_t chiffres_min, std::size_t chiffres_max) {
    s = sans_espaces_debut(s);
    return lire_nombre(s, chiffres_min, chiffres_max, v, e);
  };
  const auto signe = [&](char c) {
    s = sans_espaces_debut(s);
    return lire_litteral(s, c, e);
  };
  // The && chain does the reading from left to right and stops at the first mismatch; the error it
  // leaves is not used.
  const bool lu = jma ? nombre(jour, 1, 2) && signe('/') && nombre(mois, 1, 2) && signe('/') && nombre(annee, 4, 4)
                      : nombre(annee, 4, 4) && signe('-') && nombre(mois, 1, 2) && signe('-') && nombre(jour, 1, 2);
  return lu && sans_espaces_debut(s).empty();
}

}  // namespace

bool date_inexistante(std::string_view texte) {
  int64_t annee = 0, mois = 0, jour = 0;
  // The separators differ, so a text matches one form at most, and a match has overwritten all
  // three numbers.
  for (const bool jma : {true, false}) {
    if (!lire_forme_date(texte, jma, annee, mois, jour)) continue;
    if (mois < 1 || mois > 12 || jour < 1) return true;
    // "29/02/2025" compares 29 with 28 and gives true. Four unsigned digits always lie within the
    // calendar, so the year itself needs no test.
    return jour > static_cast<int64_t>(jours_dans_mois(static_cast<int32_t>(annee), static_cast<uint32_t>(mois)));
  }
  return false;
}
