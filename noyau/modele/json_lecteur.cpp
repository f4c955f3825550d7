/*
 * Walks a JSON text once with the cursor `p_`, from `debut_` to `fin_`, and hands typed values to
 * its caller with no tree in between. A read either returns true with the cursor past what it
 * took, or records one message in `erreur_` and returns false, after which callers stop at once.
 * Containers are driven from outside: `entrer`, then `element_suivant` or `membre_suivant` before
 * each item, then `fin_sequence` or `fin_objet` and `sortir`. Strings without escapes are views
 * into the text, the others views into the shared `brouillon_`, which the next escaped string
 * overwrites. `messages_json` builds the wording of refusals.
 */
#include "noyau/modele/json_lecteur.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "noyau/modele/json_nombres.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

constexpr const char* EOF_VALEUR = "EOF while parsing a value";
constexpr const char* EOF_CHAINE = "EOF while parsing a string";
constexpr const char* EOF_OBJET = "EOF while parsing an object";
constexpr const char* EOF_LISTE = "EOF while parsing a list";
constexpr const char* NOMBRE_INVALIDE = "invalid number";
constexpr const char* HORS_LIMITES = "number out of range";
constexpr const char* VALEUR_ATTENDUE = "expected value";
constexpr const char* CARACTERE_CONTROLE =
    "control character (\\u0000-\\u001F) found while parsing a string";

// Takes an int so that the -1 standing for the end of the text can be passed straight in: it is
// simply not a digit.
bool est_chiffre(int c) { return c >= '0' && c <= '9'; }

// Byte classes inside a string: 0 ordinary ASCII, 1 quotation mark, 2 backslash, 3 control
// character, 4 first or further byte of a multi-byte character.
struct Classes {
  // Indexed by the byte as unsigned; a plain char could be negative from 0x80 on. Whatever the
  // constructor does not set stays 0, 0x7F included.
  uint8_t c[256];
  constexpr Classes() : c{} {
    for (int i = 0; i < 0x20; ++i) c[i] = 3;
    c[static_cast<int>('"')] = 1;
    c[static_cast<int>('\\')] = 2;
    for (int i = 0x80; i < 0x100; ++i) c[i] = 4;
  }
};
constexpr Classes CLASSES;

// True when none of the eight bytes at p is a quotation mark, a backslash, a control
// character or part of a multi-byte character.
bool huit_octets_ordinaires(const char* p) {
  // The eight bytes are tested at once in one 64-bit word. Subtracting 1 from a zero byte borrows
  // and sets its top bit, which `& ~v` keeps only for bytes whose top bit was clear. A borrow can
  // spill into the next byte, but only when a real match lies below it, so the yes or no answer
  // stays exact. The caller must have eight readable bytes at p.
  constexpr uint64_t UNS = 0x0101010101010101ull;
  constexpr uint64_t HAUTS = 0x8080808080808080ull;
  uint64_t m;
  // A copy rather than a cast, since p may have any alignment.
  std::memcpy(&m, p, 8);
  const auto nul_present = [](uint64_t v) { return ((v - UNS) & ~v & HAUTS) != 0; };
  if (m & HAUTS) return false;
  // Same borrow with 0x20: 0x1F - 0x20 gives 0xFF, top bit set, while 'A' gives 0x41 - 0x20 =
  // 0x21, top bit clear. Bytes from 0x80 on were already ruled out by the line above.
  if (((m - 0x20 * UNS) & ~m & HAUTS) != 0) return false;  // a byte below 0x20
  // The xor turns each byte equal to the sought character into zero, which brings the search back
  // to `nul_present`.
  return !nul_present(m ^ ('"' * UNS)) && !nul_present(m ^ ('\\' * UNS));
}

// Length of the well-formed UTF-8 character at p, or 0.
std::size_t caractere_utf8(const unsigned char* p, const unsigned char* fin) {
  // Needs at least one byte at p; the further ones are checked against `fin` by `suite`, so a
  // character cut off by the end of the text gives 0.
  const unsigned char c = p[0];
  const auto suite = [&](std::ptrdiff_t i, unsigned char min, unsigned char max) {
    return fin - p > i && p[i] >= min && p[i] <= max;
  };
  if (c >= 0xC2 && c <= 0xDF) return suite(1, 0x80, 0xBF) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // The narrower ranges of the second byte exclude what UTF-8 forbids: after 0xE0, below 0xA0
    // would be an overlong form; after 0xED, above 0x9F would be a surrogate.
    const unsigned char min = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char max = c == 0xED ? 0x9F : 0xBF;
    return suite(1, min, max) && suite(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    // Likewise after 0xF0, below 0x90 would be overlong, and after 0xF4, above 0x8F would pass
    // U+10FFFF.
    const unsigned char min = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char max = c == 0xF4 ? 0x8F : 0xBF;
    return suite(1, min, max) && suite(2, 0x80, 0xBF) && suite(3, 0x80, 0xBF) ? 4 : 0;
  }
  // Reached by ASCII, by a lone continuation byte, and by 0xC0, 0xC1 and 0xF5 to 0xFF, which start
  // no valid character.
  return 0;
}

int hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A text as shown in messages: between quotation marks, with the quotation mark, the backslash
// and the control characters escaped.
std::string citer(std::string_view t) {
  std::string s = "\"";
  std::size_t i = 0;
  while (i < t.size()) {
    const std::size_t debut = i;
    // Moves `i` past the character, so that `debut` to `i` are its original bytes, copied
    // unchanged when no escape applies.
    const char32_t c = decoder_utf8(t, i);
    switch (c) {
      case '\0': s += "\\0"; break;
      case '\t': s += "\\t"; break;
      case '\r': s += "\\r"; break;
      case '\n': s += "\\n"; break;
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          static constexpr char HEXA[] = "0123456789abcdef";
          s += "\\u{";
          if (c >= 0x10) s += HEXA[c >> 4];
          s += HEXA[c & 0xF];
          s += '}';
        } else {
          s.append(t.substr(debut, i - debut));
        }
    }
  }
  s += '"';
  return s;
}

std::string f64_en_texte(double v) {
  char tampon[TAILLE_F64_JSON];
  return std::string(tampon, formater_f64_json(v, tampon));
}

}  // namespace

namespace {
constexpr std::array<bool, 256> table_blancs() {
  std::array<bool, 256> t{};
  t[' '] = t['\t'] = t['\n'] = t['\r'] = true;
  return t;
}
}  // namespace

// The initializer is a constant expression, so the table is ready before any code runs, even for a
// reader built during the initialization of another file's globals.
const std::array<bool, 256> LecteurJson::EST_BLANC = table_blancs();

// `niveaux_ouverts` counts the containers already open around `position`, so that a reading
// started in the middle of a text meets the same depth limit as one started at its head. The cap
// leaves at least 1 in `profondeur_restante_`: the next `entrer` then refuses instead of wrapping
// below zero. A position past the end is brought back to the end.
LecteurJson::LecteurJson(std::string_view texte, std::size_t position, unsigned niveaux_ouverts)
    : debut_(texte.data()),
      p_(texte.data() + std::min(position, texte.size())),
      fin_(texte.data() + texte.size()),
      profondeur_restante_(PROFONDEUR_MAX - std::min(niveaux_ouverts, PROFONDEUR_MAX - 1)) {}

// Decoded strings may hold the dossier's contents. The whole capacity is wiped, not just the size,
// because `clear()` leaves earlier and longer strings in the bytes beyond the current end.
LecteurJson::~LecteurJson() {
  if (brouillon_.capacity() != 0) sodium_memzero(brouillon_.data(), brouillon_.capacity());
}

std::string LecteurJson::message_erreur() const {
  const std::size_t pos = position_erreur_;
  std::size_t ligne = 1, debut_ligne = 0;
  for (std::size_t i = 0; i < pos; ++i) {
    if (debut_[i] == '\n') {
      ++ligne;
      debut_ligne = i + 1;
    }
  }
  char tampon[24];
  std::string m = erreur_;
  m += " at line ";
  m.append(tampon, formater_u64(ligne, tampon));
  m += " column ";
  m.append(tampon, formater_u64(pos - debut_ligne, tampon));
  return m;
}

// ---- Errors

bool LecteurJson::erreur_ici(std::string_view message) {
  erreur_.assign(message);
  position_erreur_ = position();
  erreur_placee_ = true;
  return false;
}

// For errors found by looking at a byte without taking it: one more than the position gives that
// byte's own column. At the end of the text there is no such byte, hence the cap.
bool LecteurJson::erreur_devant(std::string_view message) {
  erreur_.assign(message);
  position_erreur_ = std::min(position() + 1, static_cast<std::size_t>(fin_ - debut_));
  erreur_placee_ = true;
  return false;
}

// For a refusal whose place is not known yet; `placer_erreur` sets it later, once the cursor has
// reached the closing bracket.
bool LecteurJson::erreur_a_placer(std::string message) {
  erreur_ = std::move(message);
  erreur_placee_ = false;
  return false;
}

// The first place given wins: an error already placed inside an element keeps its position when
// the enclosing containers call this in turn.
void LecteurJson::placer_erreur() {
  if (!erreur_placee_) {
    position_erreur_ = position();
    erreur_placee_ = true;
  }
}

// Always returns false. The unexpected value is read first, so that the message can quote it and
// so that a malformed value is refused for its own syntax instead. `12` where a boolean is due
// gives "invalid type: integer `12`, expected a boolean", placed after the 12. The cursor must
// already be on the value's first byte, blanks skipped.
bool LecteurJson::type_invalide(std::string_view attendu) {
  std::string trouve;
  switch (regarder()) {
    case 'n':
      avancer();
      if (!analyser_mot("ull")) return false;
      trouve = "null";
      break;
    case 't':
      avancer();
      if (!analyser_mot("rue")) return false;
      trouve = "boolean `true`";
      break;
    case 'f':
      avancer();
      if (!analyser_mot("alse")) return false;
      trouve = "boolean `false`";
      break;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      const bool positif = regarder() != '-';
      if (!positif) avancer();
      NombreJson n;
      if (!analyser_nombre(positif, n)) return false;
      trouve = messages_json::nombre(n);
      break;
    }
    case '"': {
      avancer();
      std::string_view vue;
      if (!analyser_chaine(vue)) return false;
      // The message copies the string at once, since `vue` may point into `brouillon_`.
      trouve = messages_json::chaine(vue);
      break;
    }
    // An array or an object is not read: the error is found at its opening bracket.
    case '[': return erreur_devant(std::string("invalid type: sequence, expected ").append(attendu));
    case '{': return erreur_devant(std::string("invalid type: map, expected ").append(attendu));
    default: return erreur_devant(VALEUR_ATTENDUE);
  }
  return erreur_ici(messages_json::type_invalide(trouve, attendu));
}

// ---- Literals and numbers

bool LecteurJson::analyser_mot(std::string_view reste) {
  for (const char attendu : reste) {
    if (p_ == fin_) return erreur_ici(EOF_VALEUR);
    if (*p_++ != attendu) return erreur_ici("expected ident");
  }
  return true;
}

// The caller has consumed the minus sign, if any, and says so through `positif`. Integers that fit
// 64 bits stay exact; a fraction, an exponent or an overflow turns the number into `Flottant`.
bool LecteurJson::analyser_nombre(bool positif, NombreJson& n) {
  // Steps back over the sign so that the conversion at the end sees the whole literal.
  const char* const debut = positif ? p_ : p_ - 1;
  if (p_ == fin_) return erreur_ici(EOF_VALEUR);
  const char c = *p_++;
  uint64_t mantisse = 0;
  bool deborde = false;
  bool non_nul = false;
  if (c == '0') {
    if (est_chiffre(regarder())) return erreur_devant(NOMBRE_INVALIDE);
  } else if (est_chiffre(c)) {
    mantisse = static_cast<uint64_t>(c - '0');
    non_nul = true;
    while (est_chiffre(regarder())) {
      const uint64_t d = static_cast<uint64_t>(*p_ - '0');
      // Tests before multiplying that mantisse * 10 + d still fits. 18446744073709551615 passes;
      // for 18446744073709551616 the last digit finds 1844674407370955161 above the bound
      // 1844674407370955160. From then on the digits are only stepped over, and the literal is
      // converted as a floating point number.
      if (!deborde && mantisse <= (std::numeric_limits<uint64_t>::max() - d) / 10) {
        mantisse = mantisse * 10 + d;
      } else {
        deborde = true;
      }
      ++p_;
    }
  } else {
    return erreur_ici(NOMBRE_INVALIDE);
  }
  bool flottant = deborde;
  if (regarder() == '.') {
    ++p_;
    flottant = true;
    if (p_ == fin_) return erreur_devant(EOF_VALEUR);
    if (!est_chiffre(*p_)) return erreur_devant(NOMBRE_INVALIDE);
    while (est_chiffre(regarder())) non_nul |= *p_++ != '0';
  }
  if (regarder() == 'e' || regarder() == 'E') {
    ++p_;
    flottant = true;
    bool exposant_positif = true;
    if (regarder() == '+' || regarder() == '-') exposant_positif = *p_++ == '+';
    if (p_ == fin_) return erreur_ici(EOF_VALEUR);
    const char e = *p_++;
    if (!est_chiffre(e)) return erreur_ici(NOMBRE_INVALIDE);
    int32_t exposant = e - '0';
    while (est_chiffre(regarder())) {
      const int32_t d = *p_++ - '0';
      // The same test before multiplying, on the exponent's digits. Whatever the mantissa's
      // length, such an exponent settles the result without any conversion.
      if (exposant > (std::numeric_limits<int32_t>::max() - d) / 10) {
        // An exponent beyond 32 bits: infinity is refused, zero stays zero.
        if (non_nul && exposant_positif) return erreur_ici(HORS_LIMITES);
        while (est_chiffre(regarder())) ++p_;
        n.genre = NombreJson::Flottant;
        n.f = positif ? 0.0 : -0.0;
        return true;
      }
      exposant = exposant * 10 + d;
    }
  }
  if (!flottant) {
    if (positif) {
      n.genre = NombreJson::NonSigne;
      n.u = mantisse;
    } else if (mantisse == 0) {
      // An integer has no negative zero, so `-0` becomes a floating point number to keep its sign.
      // `lire_u32` and `lire_i32` therefore refuse it as a wrong type.
      n.genre = NombreJson::Flottant;
      n.f = -0.0;
    } else if (mantisse <= uint64_t{1} << 63) {
      n.genre = NombreJson::Signe;
      // The subtraction is done unsigned, where it may wrap: a mantissa of 2^63 gives the lowest
      // int64_t, which negating a signed value could not reach without overflow.
      n.i = static_cast<int64_t>(uint64_t{0} - mantisse);
    } else {
      n.genre = NombreJson::Flottant;
      n.f = -static_cast<double>(mantisse);
    }
    return true;
  }
  n.genre = NombreJson::Flottant;
  if (!convertir_f64_json(std::string_view(debut, static_cast<std::size_t>(p_ - debut)), n.f))
    return erreur_ici(HORS_LIMITES);
  return true;
}

// Checks the grammar only and computes nothing: an exponent too large for a double passes here,
// whereas `analyser_nombre` refuses it. The caller has consumed the minus sign, if any.
bool LecteurJson::ignorer_nombre() {
  if (p_ == fin_) return erreur_ici(NOMBRE_INVALIDE);
  const char c = *p_++;
  if (c == '0') {
    if (est_chiffre(regarder())) return erreur_devant(NOMBRE_INVALIDE);
  } else if (est_chiffre(c)) {
    while (est_chiffre(regarder())) ++p_;
  } else {
    return erreur_ici(NOMBRE_INVALIDE);
  }
  if (regarder() == '.') {
    ++p_;
    if (!est_chiffre(regarder())) return erreur_devant(NOMBRE_INVALIDE);
    while (est_chiffre(regarder())) ++p_;
  }
  if (regarder() == 'e' || regarder() == 'E') {
    ++p_;
    if (regarder() == '+' || regarder() == '-') ++p_;
    if (p_ == fin_) return erreur_ici(NOMBRE_INVALIDE);
    if (!est_chiffre(*p_++)) return erreur_ici(NOMBRE_INVALIDE);
    while (est_chiffre(regarder())) ++p_;
  }
  return true;
}

bool LecteurJson::lire_u32(uint32_t& v) {
  const int c = blancs();
  if (c == -1) return erreur_devant(EOF_VALEUR);
  if (est_chiffre(c)) {
    // Short path for the usual plain integer.
    const char* q = p_;
    // Ten digits at most, so x cannot overflow: the largest, 9999999999, is well within 64 bits.
    uint64_t x = 0;
    if (c == '0') {
      ++q;
    } else {
      while (q != fin_ && est_chiffre(*q) && q - p_ < 10) x = x * 10 + static_cast<uint64_t>(*q++ - '0');
    }
    // `p_` moves only if the number ends here and fits. Otherwise it is read again from its first
    // digit by the general path, which produces the messages: 4294967296 is too large, `007` and
    // `1.5` have something after the digits taken.
    if ((q == fin_ || !(est_chiffre(*q) || *q == '.' || *q == 'e' || *q == 'E')) &&
        x <= std::numeric_limits<uint32_t>::max()) {
      p_ = q;
      v = static_cast<uint32_t>(x);
      return true;
    }
  }
  NombreJson n;
  if (!lire_nombre(n, "u32")) return false;
  std::string refus;
  return nombre_en_u32(n, v, refus) || erreur_ici(refus);
}

bool LecteurJson::lire_i32(int32_t& v) {
  NombreJson n;
  if (!lire_nombre(n, "i32")) return false;
  if (n.genre == NombreJson::NonSigne && n.u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    v = static_cast<int32_t>(n.u);
    return true;
  }
  // `Signe` is only produced for negative numbers, so the lower bound is the only one to check.
  if (n.genre == NombreJson::Signe && n.i >= std::numeric_limits<int32_t>::min()) {
    v = static_cast<int32_t>(n.i);
    return true;
  }
  if (n.genre == NombreJson::Flottant) return erreur_ici(messages_json::type_invalide(messages_json::nombre(n), "i32"));
  return erreur_ici(messages_json::valeur_invalide(messages_json::nombre(n), "i32"));
}

bool LecteurJson::lire_f64(double& v) {
  NombreJson n;
  if (!lire_nombre(n, "f64")) return false;
  v = n.en_f64();
  return true;
}

bool LecteurJson::lire_nombre(NombreJson& n, std::string_view attendu) {
  const int c = blancs();
  if (c == -1) return erreur_devant(EOF_VALEUR);
  if (c != '-' && !est_chiffre(c)) return type_invalide(attendu);
  const bool positif = c != '-';
  if (!positif) avancer();
  return analyser_nombre(positif, n);
}

// `v` is written before the rest of the word is checked; it has a meaning only when the result is
// true.
bool LecteurJson::lire_booleen(bool& v) {
  const int c = blancs();
  if (c == -1) return erreur_devant(EOF_VALEUR);
  if (c == 't') {
    avancer();
    v = true;
    return analyser_mot("rue");
  }
  if (c == 'f') {
    avancer();
    v = false;
    return analyser_mot("alse");
  }
  return type_invalide("a boolean");
}

// True with `nul` false means that a value remains to be read: only blanks were passed. The end of
// the text also comes out this way and is reported by the read that follows.
bool LecteurJson::lire_nul(bool& nul) {
  nul = blancs() == 'n';
  if (!nul) return true;
  avancer();
  return analyser_mot("ull");
}

// ---- Strings

bool LecteurJson::lire_quatre_hexa(uint16_t& v) {
  // With fewer than four bytes left the cursor goes to the end, so that the error is placed there.
  if (fin_ - p_ < 4) {
    p_ = fin_;
    return erreur_ici(EOF_CHAINE);
  }
  int x = 0;
  bool valide = true;
  for (int i = 0; i < 4; ++i) {
    const int h = hexa(p_[i]);
    valide &= h >= 0;
    // The mask keeps x in range when `hexa` gives -1. All four bytes are consumed before the
    // refusal, which is thus placed after the group whichever digit is wrong.
    x = x * 16 + (h & 0xF);
  }
  p_ += 4;
  if (!valide) return erreur_ici("invalid escape");
  v = static_cast<uint16_t>(x);
  return true;
}

// Called with the backslash and the u consumed; appends the character to `brouillon_` as UTF-8. A
// trailing surrogate with no leading one before it is refused, as UTF-8 cannot carry it.
bool LecteurJson::analyser_echappement_unicode() {
  uint16_t n = 0;
  if (!lire_quatre_hexa(n)) return false;
  if (n >= 0xDC00 && n <= 0xDFFF) return erreur_ici("lone leading surrogate in hex escape");
  if (n < 0xD800 || n > 0xDBFF) {
    encoder_utf8(brouillon_, n);
    return true;
  }
  // A leading surrogate: the trailing one must follow as another escape.
  for (const char attendu : {'\\', 'u'}) {
    if (p_ == fin_) return erreur_ici(EOF_CHAINE);
    if (*p_++ != attendu) return erreur_ici("unexpected end of hex escape");
  }
  uint16_t n2 = 0;
  if (!lire_quatre_hexa(n2)) return false;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return erreur_ici("lone leading surrogate in hex escape");
  encoder_utf8(brouillon_, ((char32_t{n} - 0xD800) << 10 | (char32_t{n2} - 0xDC00)) + 0x10000);
  return true;
}

// Called with the opening quotation mark consumed; takes the closing one. Without escapes `vue`
// points into the text and nothing is copied. From the first escape on, the string is assembled in
// `brouillon_`, and `vue` holds only until the next escaped string is read: use or copy it before
// that.
bool LecteurJson::analyser_chaine(std::string_view& vue) {
  // Start of the run not yet copied to `brouillon_`; it is moved after each escape, so plain
  // stretches are appended in one go.
  const char* debut = p_;
  bool decode = false;
  bool mal_forme = false;
  for (;;) {
    // Eight plain ASCII bytes at a time, then byte by byte up to the next one to look at.
    while (fin_ - p_ >= 8 && huit_octets_ordinaires(p_)) p_ += 8;
    while (p_ != fin_ && CLASSES.c[static_cast<unsigned char>(*p_)] == 0) ++p_;
    if (p_ == fin_) return erreur_ici(EOF_CHAINE);
    switch (CLASSES.c[static_cast<unsigned char>(*p_)]) {
      case 1:
        if (decode) {
          brouillon_.append(debut, p_);
          vue = brouillon_;
        } else {
          vue = std::string_view(debut, static_cast<std::size_t>(p_ - debut));
        }
        ++p_;
        // The text of a dossier is UTF-8: a string that is not is refused as a whole.
        if (mal_forme) return erreur_ici("invalid unicode code point");
        return true;
      case 2: {
        if (!decode) {
          brouillon_.clear();
          decode = true;
        }
        brouillon_.append(debut, p_);
        ++p_;
        if (p_ == fin_) return erreur_ici(EOF_CHAINE);
        const char e = *p_++;
        switch (e) {
          case '"': brouillon_ += '"'; break;
          case '\\': brouillon_ += '\\'; break;
          case '/': brouillon_ += '/'; break;
          case 'b': brouillon_ += '\b'; break;
          case 'f': brouillon_ += '\f'; break;
          case 'n': brouillon_ += '\n'; break;
          case 'r': brouillon_ += '\r'; break;
          case 't': brouillon_ += '\t'; break;
          case 'u':
            if (!analyser_echappement_unicode()) return false;
            break;
          default: return erreur_ici("invalid escape");
        }
        debut = p_;
        break;
      }
      case 3:
        ++p_;
        return erreur_ici(CARACTERE_CONTROLE);
      default: {
        const std::size_t n = caractere_utf8(reinterpret_cast<const unsigned char*>(p_),
                                             reinterpret_cast<const unsigned char*>(fin_));
        if (n == 0) {
          // Reading goes on to the closing quotation mark, so a control character or a bad escape
          // further on is reported in preference, and the refusal for ill-formed UTF-8 is placed
          // after the string.
          mal_forme = true;
          ++p_;
        } else {
          p_ += n;
        }
      }
    }
  }
}

bool LecteurJson::ignorer_chaine() {
  for (;;) {
    uint8_t classe = 0;
    while (p_ != fin_ && ((classe = CLASSES.c[static_cast<unsigned char>(*p_)]) == 0 || classe == 4)) ++p_;
    if (p_ == fin_) return erreur_ici(EOF_CHAINE);
    ++p_;
    if (classe == 1) return true;
    if (classe == 3) return erreur_ici(CARACTERE_CONTROLE);
    if (p_ == fin_) return erreur_ici(EOF_CHAINE);
    const char e = *p_++;
    switch (e) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
      case 'u': {
        uint16_t n = 0;
        if (!lire_quatre_hexa(n)) return false;
        break;
      }
      default: return erreur_ici("invalid escape");
    }
  }
}

bool LecteurJson::lire_texte(std::string& v) {
  const int c = blancs();
  if (c == -1) return erreur_devant(EOF_VALEUR);
  if (c != '"') return type_invalide("a string");
  avancer();
  std::string_view vue;
  if (!analyser_chaine(vue)) return false;
  v.assign(vue);
  return true;
}

bool LecteurJson::lire_date(Date& v) {
  const int c = blancs();
  if (c == -1) return erreur_devant(EOF_VALEUR);
  if (c != '"') return type_invalide("a formatted date string");
  avancer();
  std::string_view vue;
  if (!analyser_chaine(vue)) return false;
  // The form every writer produces, read directly; anything else, or a day that does not
  // exist, goes through the calendar's own reading and its messages.
  if (vue.size() == 10 && vue[4] == '-' && vue[7] == '-') {
    int chiffres[8];
    int k = 0;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9}) chiffres[k++] = vue[i] - '0';
    bool ok = true;
    // A character that is not a digit falls outside 0 to 9 after the subtraction, on either side.
    for (const int c : chiffres) ok &= c >= 0 && c <= 9;
    if (ok) {
      const auto d = Date::depuis_amj(chiffres[0] * 1000 + chiffres[1] * 100 + chiffres[2] * 10 + chiffres[3],
                                      static_cast<uint32_t>(chiffres[4] * 10 + chiffres[5]),
                                      static_cast<uint32_t>(chiffres[6] * 10 + chiffres[7]));
      if (d) {
        v = *d;
        return true;
      }
    }
  }
  const auto d = lire_date_iso(vue);
  if (!d) return erreur_ici(message_erreur_date(d.erreur()));
  v = *d;
  return true;
}

// ---- Keys, enumerations, containers

bool LecteurJson::lire_cle_texte(std::string_view& cle) {
  avancer();
  return analyser_chaine(cle);
}

bool LecteurJson::lire_cle_i32(int32_t& cle) {
  avancer();
  const int c = regarder();
  // Looked at without skipping blanks, because `lire_i32` would accept them: `" 5"` is refused as
  // a key. The closing quotation mark must likewise follow the number directly.
  if (c != '-' && !est_chiffre(c)) return erreur_ici("invalid value: expected key to be a number in quotes");
  if (!lire_i32(cle)) return false;
  if (regarder() != '"') return erreur_devant("expected `\"`");
  avancer();
  return true;
}

// Gives the position of the name in `noms`, so the order of that list is what the caller's values
// must follow. The comparison is exact, case included.
bool LecteurJson::identifiant(std::span<const std::string_view> noms, std::size_t& indice) {
  const int c = blancs();
  if (c == -1) return erreur_devant(EOF_VALEUR);
  if (c != '"') return type_invalide("variant identifier");
  avancer();
  std::string_view nom;
  if (!analyser_chaine(nom)) return false;
  for (std::size_t i = 0; i < noms.size(); ++i) {
    if (memes_octets(noms[i], nom)) {
      indice = i;
      return true;
    }
  }
  return erreur_ici(messages_json::variante_inconnue(nom, noms));
}

bool LecteurJson::lire_cle_variante(std::span<const std::string_view> noms, std::size_t& indice) {
  return identifiant(noms, indice);
}

// Accepts two spellings of the same variant: "Nom" and {"Nom": null}. Anything but null after the
// colon, or a second member, is refused.
bool LecteurJson::lire_variante(std::span<const std::string_view> noms, std::size_t& indice) {
  const int c = blancs();
  if (c == '"') return identifiant(noms, indice);
  if (c == -1) return erreur_devant(EOF_VALEUR);
  if (c != '{') return erreur_devant(VALEUR_ATTENDUE);
  if (!entrer()) return false;
  avancer();
  if (!identifiant(noms, indice) || !lire_deux_points()) return false;
  // The member's value must be null: the variant carries nothing.
  const int v = blancs();
  if (v == -1) return erreur_devant(EOF_VALEUR);
  if (v != 'n') return type_invalide("unit");
  avancer();
  if (!analyser_mot("ull")) return false;
  sortir();
  const int f = blancs();
  if (f == '}') {
    avancer();
    return true;
  }
  return erreur_ici(f == -1 ? EOF_OBJET : VALEUR_ATTENDUE);
}

// To be called on an opening bracket, before consuming it, so that the refusal is placed on it;
// `sortir` gives the level back at the close. At most PROFONDEUR_MAX - 1 containers can be open,
// since reaching 0 is refused.
bool LecteurJson::entrer() {
  if (--profondeur_restante_ == 0) return erreur_devant("recursion limit exceeded");
  return true;
}

bool LecteurJson::lire_deux_points() {
  const int c = blancs();
  if (c == ':') {
    avancer();
    return true;
  }
  return erreur_devant(c == -1 ? EOF_OBJET : "expected `:`");
}

// The result says whether the text is well formed, `suite` whether an element follows. `premier`
// must be true before the first call. The closing bracket is seen but left for `fin_sequence`;
// otherwise the cursor is on the element's first byte. For `[,` the comma is left in place and
// refused by the read of the element.
bool LecteurJson::element_suivant(bool& premier, bool& suite) {
  int c = blancs();
  if (c == -1) return erreur_devant(EOF_LISTE);
  if (c == ']') {
    suite = false;
    return true;
  }
  if (premier) {
    premier = false;
  } else if (c == ',') {
    avancer();
    c = blancs();
    if (c == ']') return erreur_devant("trailing comma");
    if (c == -1) return erreur_devant(EOF_VALEUR);
  } else {
    return erreur_devant("expected `,` or `]`");
  }
  suite = true;
  return true;
}

// Same contract as `element_suivant`, with the closing bracket left to `fin_objet`. When `suite`
// is true the cursor is on the key's quotation mark.
bool LecteurJson::membre_suivant(bool& premier, bool& suite) {
  int c = blancs();
  if (c == '}') {
    suite = false;
    return true;
  }
  if (c == ',' && !premier) {
    avancer();
    c = blancs();
  } else if (c == -1) {
    return erreur_devant(EOF_OBJET);
  } else if (premier) {
    premier = false;
  } else {
    return erreur_devant("expected `,` or `}`");
  }
  if (c == '"') {
    suite = true;
    return true;
  }
  if (c == '}') return erreur_devant("trailing comma");
  if (c == -1) return erreur_devant(EOF_VALEUR);
  return erreur_devant("key must be a string");
}

// Takes the closing bracket once the caller has read all it expects. A further element is
// therefore an error, and the comma is consumed to tell `[1,2,]`, a trailing comma, from
// `[1,2,3]`, trailing characters.
bool LecteurJson::fin_sequence() {
  const int c = blancs();
  if (c == ']') {
    avancer();
    return true;
  }
  if (c == ',') {
    avancer();
    return erreur_devant(blancs() == ']' ? "trailing comma" : "trailing characters");
  }
  return erreur_devant(c == -1 ? EOF_LISTE : "trailing characters");
}

bool LecteurJson::fin_objet() {
  const int c = blancs();
  if (c == '}') {
    avancer();
    return true;
  }
  if (c == ',') return erreur_devant("trailing comma");
  return erreur_devant(c == -1 ? EOF_OBJET : "trailing characters");
}

// After a refusal inside an array or an object, the reading still looks at what closes it:
// an error raised by the container as a whole (a short array) is placed at its bracket.
void LecteurJson::fin_sequence_apres_echec() {
  if (blancs() == ']') avancer();
  placer_erreur();
}

void LecteurJson::fin_objet_apres_echec() {
  if (blancs() == '}') avancer();
  placer_erreur();
}

// Passes over one value of any kind without recursion: the open brackets are stacked in `cadres`,
// so nesting costs no call stack. For `[{"a":1}]`: [ then { are stacked, the key and its colon are
// passed, 1 is skipped, then } and ] unstack both and the value is over.
bool LecteurJson::ignorer_valeur() {
  // Cannot overflow: `entrer` refuses before PROFONDEUR_MAX levels are open, counting those opened
  // by the caller.
  char cadres[PROFONDEUR_MAX];
  std::size_t hauteur = 0;
  for (;;) {
    const int c = blancs();
    bool ouvert = false;
    switch (c) {
      case -1: return erreur_devant(EOF_VALEUR);
      case 'n':
        avancer();
        if (!analyser_mot("ull")) return false;
        break;
      case 't':
        avancer();
        if (!analyser_mot("rue")) return false;
        break;
      case 'f':
        avancer();
        if (!analyser_mot("alse")) return false;
        break;
      case '-':
        avancer();
        if (!ignorer_nombre()) return false;
        break;
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        if (!ignorer_nombre()) return false;
        break;
      case '"':
        avancer();
        if (!ignorer_chaine()) return false;
        break;
      case '[':
      case '{':
        if (!entrer()) return false;
        cadres[hauteur++] = static_cast<char>(c);
        avancer();
        ouvert = true;
        break;
      default: return erreur_devant(VALEUR_ATTENDUE);
    }
    if (hauteur == 0) return true;
    // After a value (or right after an opening bracket): a comma, or closing brackets.
    bool virgule_permise = !ouvert;
    for (;;) {
      const char cadre = cadres[hauteur - 1];
      const int s = blancs();
      if (s == ',' && virgule_permise) {
        avancer();
        break;
      }
      if ((s == ']' && cadre == '[') || (s == '}' && cadre == '{')) {
        avancer();
        sortir();
        if (--hauteur == 0) return true;
        virgule_permise = true;
        continue;
      }
      if (s == -1) return erreur_devant(cadre == '[' ? EOF_LISTE : EOF_OBJET);
      if (virgule_permise) return erreur_devant(cadre == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
      break;
    }
    if (cadres[hauteur - 1] == '{') {
      const int k = blancs();
      if (k == -1) return erreur_devant(EOF_OBJET);
      if (k != '"') return erreur_devant("key must be a string");
      avancer();
      if (!ignorer_chaine() || !lire_deux_points()) return false;
    }
  }
}

// Leaves the placing of the refusal to the caller. A floating point number is a wrong type even
// when whole, such as 3.0, while a negative or too large integer is a wrong value: -3 gives
// "invalid value: integer `-3`, expected u32".
bool nombre_en_u32(const NombreJson& n, uint32_t& v, std::string& refus) {
  if (n.genre == NombreJson::NonSigne && n.u <= std::numeric_limits<uint32_t>::max()) {
    v = static_cast<uint32_t>(n.u);
    return true;
  }
  refus = n.genre == NombreJson::Flottant ? messages_json::type_invalide(messages_json::nombre(n), "u32")
                                          : messages_json::valeur_invalide(messages_json::nombre(n), "u32");
  return false;
}

// ---- Messages

namespace messages_json {

std::string nombre(const NombreJson& n) {
  // Enough for both integer forms: 20 characters at most, sign included.
  char tampon[24];
  switch (n.genre) {
    case NombreJson::NonSigne: return "integer `" + std::string(tampon, formater_u64(n.u, tampon)) + "`";
    case NombreJson::Signe: return "integer `" + std::string(tampon, formater_i64(n.i, tampon)) + "`";
    case NombreJson::Flottant: break;
  }
  return "floating point `" + f64_en_texte(n.f) + "`";
}

std::string chaine(std::string_view texte) { return "string " + citer(texte); }

namespace {
std::string refus(std::string_view sorte, std::string_view trouve, std::string_view attendu) {
  std::string m = "invalid ";
  m += sorte;
  m += ": ";
  m += trouve;
  m += ", expected ";
  m += attendu;
  return m;
}
}  // namespace

std::string type_invalide(std::string_view trouve, std::string_view attendu) { return refus("type", trouve, attendu); }

std::string valeur_invalide(std::string_view trouve, std::string_view attendu) {
  return refus("value", trouve, attendu);
}

std::string membre_repete(std::string_view nom) {
  std::string m = "duplicate field `";
  m += nom;
  m += '`';
  return m;
}

std::string membre_manquant(std::string_view nom) {
  std::string m = "missing field `";
  m += nom;
  m += '`';
  return m;
}

// With 2 elements read out of 3 the text ends in "invalid length 2, expected ... with 3 elements";
// the singular or plural follows `membres`, not `lus`.
std::string longueur_invalide(std::size_t lus, std::string_view attendu, std::size_t membres) {
  char tampon[24];
  std::string m = "invalid length ";
  m.append(tampon, formater_u64(lus, tampon));
  m += ", expected ";
  m += attendu;
  m += " with ";
  m.append(tampon, formater_u64(membres, tampon));
  m += membres == 1 ? " element" : " elements";
  return m;
}

// The list of names is worded by its size: one gives `a`, two give `a` or `b`, three or more give
// one of `a`, `b`, `c`.
std::string variante_inconnue(std::string_view nom, std::span<const std::string_view> noms) {
  std::string m = "unknown variant `";
  m += nom;
  m += "`, expected ";
  if (noms.size() == 2) {
    m += '`';
    m += noms[0];
    m += "` or `";
    m += noms[1];
    m += '`';
    return m;
  }
  if (noms.size() > 2) m += "one of ";
  for (std::size_t i = 0; i < noms.size(); ++i) {
    if (i > 0) m += ", ";
    m += '`';
    m += noms[i];
    m += '`';
  }
  return m;
}

}  // namespace messages_json
