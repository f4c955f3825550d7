/*
 * Recognises backup files by their names and builds such names. The reader first makes the name
 * valid UTF-8 and strips the suffix, then looks at the end of what is left: a closing bracket or
 * the restore words lead to the parser of restore copies, and anything else must end in a date.
 * Parsing runs from the right, because the stem is free text that may itself hold spaces, digits
 * or brackets. Stems are returned in NFC, whereas the builders write the stem as given, so a raw
 * stem must go through forme_nfc before it is compared with a parsed one.
 */
#include "noyau/fichier/sauvegarde.hpp"

#include <utf8proc.h>

#include <cstdlib>

#include "noyau/texte/unicode.hpp"

namespace {

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// Exactly `n` ASCII digits.
std::optional<uint32_t> nombre(std::string_view t) {
  // An empty text is refused, so that a counter written " ()" is not read as 0.
  if (t.empty()) return std::nullopt;
  uint32_t v = 0;
  for (char c : t) {
    if (!chiffre(c)) return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  return v;
}

// "YYYY-MM-DD", fixed widths, and an existing day.
std::optional<Date> lire_jour(std::string_view t) {
  // The length is tested first: the indexes and cuts that follow rely on it.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  auto a = nombre(t.substr(0, 4));
  auto m = nombre(t.substr(5, 2));
  auto j = nombre(t.substr(8, 2));
  if (!a || !m || !j) return std::nullopt;
  return Date::depuis_amj(static_cast<int32_t>(*a), *m, *j);
}

// "YYYY-MM-DD HHhMM" with hours 0 to 23 and minutes 0 to 59.
std::optional<MomentSauvegarde> lire_jour_heure(std::string_view t) {
  if (t.size() != 16 || t[10] != ' ' || t[13] != 'h') return std::nullopt;
  auto d = lire_jour(t.substr(0, 10));
  auto h = nombre(t.substr(11, 2));
  auto m = nombre(t.substr(14, 2));
  if (!d || !h || !m || *h > 23 || *m > 59) return std::nullopt;
  return MomentSauvegarde::avant_restauration(*d, static_cast<uint8_t>(*h),
                                              static_cast<uint8_t>(*m));
}

// C ends with " avant restauration", preceded by the 16 bytes of the moment, a space and a
// non-empty stem.
std::optional<EntreeSauvegarde> lire_avant_restauration(std::string_view c) {
  const std::size_t mots = MOTS_AVANT_RESTAURATION.size();
  if (c.size() < mots || c.substr(c.size() - mots) != MOTS_AVANT_RESTAURATION) return std::nullopt;
  std::string_view avant = c.substr(0, c.size() - mots);
  if (avant.size() < 18) return std::nullopt;  // stem (1) + space (1) + moment (16)
  // In "Dossier 2024-03-05 14h07" (24 bytes) the moment starts at byte 8, the space is byte 7 and
  // the stem is the 7 bytes before it.
  auto moment = lire_jour_heure(avant.substr(avant.size() - 16));
  if (!moment || avant[avant.size() - 17] != ' ') return std::nullopt;
  return EntreeSauvegarde{forme_nfc(avant.substr(0, avant.size() - 17)), *moment};
}

bool finit_par(std::string_view t, std::string_view s) {
  return t.size() >= s.size() && t.substr(t.size() - s.size()) == s;
}

}  // namespace

std::string utf8_valide(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  std::size_t pos = 0;
  while (pos < texte.size()) {
    const std::size_t debut = pos;
    const char32_t c = decoder_utf8(texte, pos);
    if (c == U'\uFFFD' && !(pos - debut == 3 && texte.substr(debut, 3) == "\xEF\xBF\xBD"))
      encoder_utf8(sortie, c);
    else
      sortie.append(texte.substr(debut, pos - debut));
  }
  return sortie;
}

bool est_utf8_valide(std::string_view texte) {
  std::size_t pos = 0;
  while (pos < texte.size()) {
    if (static_cast<unsigned char>(texte[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t debut = pos;
    // U+FFFD is also a character a text may hold: it passes when it was read from its own three
    // bytes, and otherwise marks a sequence that could not be decoded.
    if (decoder_utf8(texte, pos) == U'\uFFFD' && !(pos - debut == 3 && texte.substr(debut, 3) == "\xEF\xBF\xBD"))
      return false;
  }
  return true;
}

std::string forme_nfc(std::string_view texte) {
  // Repaired first, since utf8proc_map fails on invalid UTF-8.
  const std::string valide = utf8_valide(texte);
  utf8proc_uint8_t* nfc = nullptr;
  const auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valide.data()),
                              static_cast<utf8proc_ssize_t>(valide.size()), &nfc,
                              static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // When normalisation fails, the repaired text is returned unnormalised rather than lost; freeing
  // a null pointer does nothing.
  if (n < 0 || nfc == nullptr) {
    std::free(nfc);
    return valide;
  }
  std::string sortie(reinterpret_cast<const char*>(nfc), static_cast<std::size_t>(n));
  std::free(nfc);
  return sortie;
}

std::optional<EntreeSauvegarde> lire_nom_sauvegarde(std::string_view nom_brut) {
  const std::string nom_valide = utf8_valide(nom_brut);
  const std::string_view nom = nom_valide;
  // The bare suffix is refused, which also guarantees that `b` is not empty when back() is called
  // on it.
  if (!finit_par(nom, SUFFIXE_SAUVEGARDE) || nom.size() == SUFFIXE_SAUVEGARDE.size())
    return std::nullopt;
  const std::string_view b = nom.substr(0, nom.size() - SUFFIXE_SAUVEGARDE.size());

  if (b.back() == ')') {
    // A counter " (n)" may only follow the words of a copy kept before a restore.
    const std::string_view sans = b.substr(0, b.size() - 1);
    const std::size_t ouvrante = sans.rfind(" (");
    // The counter's value is dropped: copies "(2)" and "(3)" of one minute give equal entries.
    if (ouvrante == std::string_view::npos || !nombre(sans.substr(ouvrante + 2)))
      return std::nullopt;
    return lire_avant_restauration(sans.substr(0, ouvrante));
  }
  if (b.size() >= MOTS_AVANT_RESTAURATION.size() && finit_par(b, MOTS_AVANT_RESTAURATION))
    return lire_avant_restauration(b);
  // The shortest daily name has 12 bytes here: a stem of 1, the space, and a date of 10.
  if (b.size() < 12 || b[b.size() - 11] != ' ') return std::nullopt;
  auto jour = lire_jour(b.substr(b.size() - 10));
  if (!jour) return std::nullopt;
  return EntreeSauvegarde{forme_nfc(b.substr(0, b.size() - 11)), MomentSauvegarde::jour(*jour)};
}

std::string nom_sauvegarde_du_jour(std::string_view radical, Date jour) {
  std::string n(radical);
  n += ' ';
  ecrire_date_iso(n, jour);
  n += SUFFIXE_SAUVEGARDE;
  return n;
}

std::string nom_avant_restauration(std::string_view radical, Date jour, uint8_t heure,
                                   uint8_t minute, unsigned compteur) {
  std::string n(radical);
  n += ' ';
  ecrire_date_iso(n, jour);
  n += ' ';
  // Two digits are always written, 7 giving "07", because the reader expects fixed widths.
  n += static_cast<char>('0' + heure / 10);
  n += static_cast<char>('0' + heure % 10);
  n += 'h';
  n += static_cast<char>('0' + minute / 10);
  n += static_cast<char>('0' + minute % 10);
  n += MOTS_AVANT_RESTAURATION;
  // A counter of 0 or 1 adds nothing; 2 gives "... avant restauration (2).kvld".
  if (compteur >= 2) n += " (" + std::to_string(compteur) + ")";
  n += SUFFIXE_SAUVEGARDE;
  return n;
}
