#include "noyau/reprise/normalisation.hpp"

#include <utf8proc.h>

#include <utility>

#include "noyau/texte/unicode.hpp"

namespace {

bool est_retenu(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool est_marque(char32_t c) {
  const utf8proc_category_t cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_MC || cat == UTF8PROC_CATEGORY_ME;
}

// Builds the normalised text one character at a time: a separator only takes effect as a
// single blank before the next kept character, never at either end.
struct Normalise {
  std::string sortie;
  bool separe = false;

  void retenir(char c) {
    if (separe && !sortie.empty()) sortie.push_back(' ');
    separe = false;
    sortie.push_back(c);
  }
  void lire(char32_t c) {
    if (est_retenu(c)) {
      retenir(static_cast<char>(c));
    } else if (!est_marque(c)) {
      separe = true;
    }
  }
};

}  // namespace

std::string normaliser(std::string_view texte) {
  const std::string bas = minuscules(texte);
  Normalise n;
  n.sortie.reserve(bas.size());
  std::size_t pos = 0;
  while (pos < bas.size()) {
    const char32_t c = decoder_utf8(bas, pos);
    if (c < 0x80) {
      n.lire(c);
    } else if (c == U'œ') {
      n.retenir('o');
      n.retenir('e');
    } else if (c == U'æ') {
      n.retenir('a');
      n.retenir('e');
    } else {
      // Canonical decomposition only: the compatibility one would turn "²" into "2" or "ﬁ"
      // into "fi", which a header never means. No decomposition is longer than a few
      // characters; a longer answer cannot come, and would count as a separator.
      utf8proc_int32_t suite[8];
      const utf8proc_ssize_t longueur =
          utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), suite, 8, UTF8PROC_DECOMPOSE, nullptr);
      if (longueur < 1 || longueur > 8) {
        n.lire(c);
        continue;
      }
      for (utf8proc_ssize_t i = 0; i < longueur; ++i) n.lire(static_cast<char32_t>(suite[i]));
    }
  }
  return std::move(n.sortie);
}
