#include "noyau/modele/json_nombres.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

constexpr double PUISSANCES_10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr char PAIRES[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

// Lays out the shortest digits `chiffres` (no leading or trailing zero) of a positive value
// whose first digit stands for 10^(ordre - 1).
std::size_t disposer(const char* chiffres, int longueur, int ordre, char* s) {
  char* p = s;
  if (ordre >= longueur && ordre <= 16) {
    std::memcpy(p, chiffres, longueur);
    p += longueur;
    for (int i = longueur; i < ordre; ++i) *p++ = '0';
    *p++ = '.';
    *p++ = '0';
  } else if (ordre > 0 && ordre <= 16) {
    std::memcpy(p, chiffres, ordre);
    p += ordre;
    *p++ = '.';
    std::memcpy(p, chiffres + ordre, longueur - ordre);
    p += longueur - ordre;
  } else if (ordre > -5 && ordre <= 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = ordre; i < 0; ++i) *p++ = '0';
    std::memcpy(p, chiffres, longueur);
    p += longueur;
  } else {
    *p++ = chiffres[0];
    if (longueur > 1) {
      *p++ = '.';
      std::memcpy(p, chiffres + 1, longueur - 1);
      p += longueur - 1;
    }
    *p++ = 'e';
    const int e = ordre - 1;
    *p++ = e < 0 ? '-' : '+';
    p += formater_u64(static_cast<uint64_t>(e < 0 ? -e : e), p);
  }
  return static_cast<std::size_t>(p - s);
}

std::size_t zero(bool negatif, char* s) {
  if (negatif) {
    std::memcpy(s, "-0.0", 4);
    return 4;
  }
  std::memcpy(s, "0.0", 3);
  return 3;
}

}  // namespace

std::size_t formater_u64(uint64_t v, char* s) {
  char tampon[20];
  char* p = tampon + 20;
  while (v >= 100) {
    const unsigned r = static_cast<unsigned>(v % 100);
    v /= 100;
    p -= 2;
    std::memcpy(p, PAIRES + 2 * r, 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, PAIRES + 2 * v, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  const std::size_t n = static_cast<std::size_t>(tampon + 20 - p);
  std::memcpy(s, p, n);
  return n;
}

std::size_t formater_i64(int64_t v, char* s) {
  if (v >= 0) return formater_u64(static_cast<uint64_t>(v), s);
  *s = '-';
  return 1 + formater_u64(uint64_t{0} - static_cast<uint64_t>(v), s + 1);
}

std::size_t formater_f64_json_general(double v, char* s) {
  if (!std::isfinite(v)) return zero(false, s);
  const bool negatif = std::signbit(v);
  if (v == 0.0) return zero(negatif, s);
  char* p = s;
  if (negatif) {
    *p++ = '-';
    v = -v;
  }
  // "d.ddde±x": the shortest digits that read back as v, and the exponent of the first one.
  char sci[32];
  const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(r.ptr - sci)));
  char chiffres[20];
  int longueur = 0;
  for (const char* q = sci; q < e; ++q) {
    if (*q != '.') chiffres[longueur++] = *q;
  }
  int exposant = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exposant);
  return static_cast<std::size_t>(p - s) + disposer(chiffres, longueur, exposant + 1, p);
}

std::size_t formater_f64_json(double v, char* s) {
  // Most stored values are whole or have one to three decimals (82.5, 1.75, 0.05): when such a
  // decimal of at most fifteen digits reads back as v, it is the shortest form, since two
  // decimals of fifteen digits or fewer never round to the same double.
  const double a = std::fabs(v);
  if (a != 0.0 && a < 1e15) {
    for (int d = 0; d <= 3; ++d) {
      const double t = a * PUISSANCES_10[d];
      if (t >= 1e15) break;
      const double entier = std::floor(t);
      if (t != entier || entier / PUISSANCES_10[d] != a) continue;
      const uint64_t k = static_cast<uint64_t>(entier);
      const uint64_t base = static_cast<uint64_t>(PUISSANCES_10[d]);
      char* p = s;
      if (v < 0) *p++ = '-';
      p += formater_u64(k / base, p);
      *p++ = '.';
      if (d == 0) {
        *p++ = '0';
      } else {
        // The fraction with its leading zeros (0.05), without its trailing ones.
        char f[3];
        uint64_t reste = k % base;
        for (int i = d - 1; i >= 0; --i) {
          f[i] = static_cast<char>('0' + reste % 10);
          reste /= 10;
        }
        int n = d;
        while (n > 1 && f[n - 1] == '0') --n;
        std::memcpy(p, f, static_cast<std::size_t>(n));
        p += n;
      }
      return static_cast<std::size_t>(p - s);
    }
  }
  return formater_f64_json_general(v, s);
}

bool convertir_f64_json(std::string_view texte, double& v) {
  const char* d = texte.data();
  const char* f = d + texte.size();
  const char* q = d;
  const bool negatif = q != f && *q == '-';
  if (negatif) ++q;

  // Exact path: at most fifteen significant digits and a power of ten that is itself exact,
  // so that one correctly rounded product or quotient gives the nearest double.
  uint64_t m = 0;
  int significatifs = 0;
  int64_t exposant = 0;
  bool exact = true;
  for (; q != f && est_chiffre(*q); ++q) {
    if (m != 0 || *q != '0') {
      if (++significatifs > 15) exact = false;
      m = m * 10 + static_cast<uint64_t>(*q - '0');
    }
    if (!exact) break;
  }
  if (exact && q != f && *q == '.') {
    for (++q; q != f && est_chiffre(*q); ++q) {
      if (m != 0 || *q != '0') {
        if (++significatifs > 15) {
          exact = false;
          break;
        }
        m = m * 10 + static_cast<uint64_t>(*q - '0');
      }
      --exposant;
    }
  }
  if (exact && q != f && (*q == 'e' || *q == 'E')) {
    ++q;
    bool positif = true;
    if (*q == '+' || *q == '-') positif = *q++ == '+';
    int64_t e = 0;
    for (; q != f && est_chiffre(*q) && e < 1000; ++q) e = e * 10 + (*q - '0');
    if (q != f) {
      exact = false;  // an exponent of four digits or more
    } else {
      exposant += positif ? e : -e;
    }
  }
  if (exact) {
    if (m == 0) {
      v = negatif ? -0.0 : 0.0;
      return true;
    }
    if (exposant >= -22 && exposant <= 22) {
      double r = static_cast<double>(m);
      r = exposant < 0 ? r / PUISSANCES_10[-exposant] : r * PUISSANCES_10[exposant];
      v = negatif ? -r : r;
      return true;
    }
  }

  double r = 0.0;
  const auto res = std::from_chars(d, f, r);
  if (res.ec == std::errc{}) {
    v = r;
    return true;
  }
  // Out of range: too large, or too small and so zero. The order of magnitude tells which.
  q = negatif ? d + 1 : d;
  int64_t ordre = 0;
  bool vu = false;
  for (; q != f && est_chiffre(*q); ++q) {
    if (vu || *q != '0') {
      vu = true;
      ++ordre;
    }
  }
  if (q != f && *q == '.') {
    for (++q; q != f && est_chiffre(*q) && !vu; ++q) {
      if (*q != '0') {
        vu = true;
      } else {
        --ordre;
      }
    }
    while (q != f && est_chiffre(*q)) ++q;
  }
  if (q != f && (*q == 'e' || *q == 'E')) {
    ++q;
    bool positif = true;
    if (*q == '+' || *q == '-') positif = *q++ == '+';
    int64_t e = 0;
    for (; q != f && est_chiffre(*q); ++q) {
      if (e < 1000000000) e = e * 10 + (*q - '0');
    }
    ordre += positif ? e : -e;
  }
  if (ordre > 0) return false;
  v = negatif ? -0.0 : 0.0;
  return true;
}
