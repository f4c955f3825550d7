#include "noyau/reprise/normalisation.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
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

namespace {

// The length of the singular of a word.
std::size_t longueur_singulier(std::string_view mot) {
  return mot.size() >= 4 && mot.back() == 's' ? mot.size() - 1 : mot.size();
}

bool est_mot_vide(std::string_view mot) {
  if (mot.size() > 3) return false;
  for (const std::string_view vide : MOTS_VIDES) {
    if (mot == vide) return true;
  }
  return false;
}

// The distinct words of a list, in first-occurrence order (lists are a few words long).
std::vector<std::string_view> distincts(std::span<const std::string> mots) {
  std::vector<std::string_view> d;
  d.reserve(mots.size());
  for (const std::string& m : mots) {
    if (std::find(d.begin(), d.end(), m) == d.end()) d.push_back(m);
  }
  return d;
}

bool contient(const std::vector<std::string_view>& mots, std::string_view mot) {
  return std::find(mots.begin(), mots.end(), mot) != mots.end();
}

}  // namespace

std::optional<std::string_view> mot_suivant(std::string_view normalise, std::size_t& position) {
  while (position < normalise.size()) {
    const std::size_t blanc = normalise.find(' ', position);
    const std::size_t fin = blanc == std::string_view::npos ? normalise.size() : blanc;
    const std::string_view morceau = normalise.substr(position, fin - position);
    position = fin == normalise.size() ? fin : fin + 1;
    if (morceau.empty() || est_mot_vide(morceau)) continue;
    return morceau.substr(0, longueur_singulier(morceau));
  }
  return std::nullopt;
}

std::vector<std::string> mots_significatifs(std::string_view texte) {
  const std::string normalise = normaliser(texte);
  std::vector<std::string> mots;
  std::size_t position = 0;
  while (const auto mot = mot_suivant(normalise, position)) mots.emplace_back(*mot);
  return mots;
}

std::string singulier(std::string_view mot) { return std::string(mot.substr(0, longueur_singulier(mot))); }

uint32_t ressemblance(std::span<const std::string> trouves, std::span<const std::string> connus) {
  if (trouves.empty() || connus.empty()) return 0;
  if (std::equal(trouves.begin(), trouves.end(), connus.begin(), connus.end())) return 100;
  const std::vector<std::string_view> f = distincts(trouves);
  const std::vector<std::string_view> a = distincts(connus);
  std::size_t k = 0;
  for (const std::string& mot : connus) k += contient(f, mot) ? 1 : 0;
  const auto nf = static_cast<int64_t>(f.size());
  const auto na = static_cast<int64_t>(a.size());
  if (k == connus.size()) return static_cast<uint32_t>(std::max<int64_t>(60, 90 - 8 * (nf - na)));
  const bool tous_connus =
      std::all_of(trouves.begin(), trouves.end(), [&](const std::string& mot) { return contient(a, mot); });
  if (tous_connus) return static_cast<uint32_t>(std::max<int64_t>(50, 80 - 10 * (na - nf)));
  std::size_t communs = 0;
  for (const std::string_view mot : f) communs += contient(a, mot) ? 1 : 0;
  const auto reunion = static_cast<double>(f.size() + a.size() - communs);
  return static_cast<uint32_t>(std::round(static_cast<double>(k) / reunion * 60.0));
}
