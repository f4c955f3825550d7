#pragma once
// A streaming JSON reader that builds values straight from the text, with no tree in between.
//
// Every refusal carries one of the stored format's fixed English messages and the place where
// it was found: `message_erreur` adds " at line L column C", the line counted from 1 and the
// column in bytes from the start of that line. One rule places every error:
//   - an error found on a byte not yet taken (an unexpected character, the end of the text,
//     the opening bracket of an array or object where something else was expected) points at
//     that byte: its column counts it;
//   - an error found once a value was taken (a number out of range, an unknown name, a wrong
//     type, a repeated member name, a variant named without its value) points at the value's
//     last byte;
//   - an error raised by a record as a whole (a missing member, a short array) is found once
//     the record is read: it points at the record's last byte, its closing bracket.
//
// Arrays and objects may be nested 127 levels deep; the 128th opening bracket is refused, also
// inside a value that is only skipped.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "noyau/texte/dates.hpp"
#include "noyau/base/secret.hpp"

// Short texts compared in place (names of members and variants are a few bytes long).
inline bool memes_octets(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A JSON number as written: a whole number within the 64-bit range keeps its exact value
// (unsigned when not negative, signed otherwise); any other number (a fraction, an exponent, a
// whole number beyond that range, "-0") is held as the nearest double.
struct NombreJson {
  enum Genre { NonSigne, Signe, Flottant } genre = NonSigne;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0.0;

  // The nearest double.
  double en_f64() const {
    switch (genre) {
      case NonSigne: return static_cast<double>(u);
      case Signe: return static_cast<double>(i);
      case Flottant: break;
    }
    return f;
  }
};

class LecteurJson {
 public:
  static constexpr unsigned PROFONDEUR_MAX = 128;

  // Reads `texte` from `position` on; lines and columns count from the start of `texte`.
  // `niveaux_ouverts`: arrays and objects already open around `position` (a part of a text
  // read apart from the rest), counted against the depth allowed.
  explicit LecteurJson(std::string_view texte, std::size_t position = 0, unsigned niveaux_ouverts = 0);
  LecteurJson(const LecteurJson&) = delete;
  LecteurJson& operator=(const LecteurJson&) = delete;
  // The text read is often the decrypted content of a dossier file: the strings decoded from
  // it are wiped before the memory is released.
  ~LecteurJson();

  std::size_t position() const { return static_cast<std::size_t>(p_ - debut_); }
  // The message alone, and the message with its line and column.
  const std::string& erreur() const { return erreur_; }
  std::string message_erreur() const;

  // Skips blanks, tabs, line feeds and carriage returns; the next byte, or -1 at the end.
  int blancs() {
    while (p_ != fin_ && EST_BLANC[static_cast<unsigned char>(*p_)]) ++p_;
    return regarder();
  }
  int regarder() const { return p_ != fin_ ? static_cast<unsigned char>(*p_) : -1; }
  void avancer() { ++p_; }
  // Goes on from `position` (a value already read elsewhere ends there).
  void aller_a(std::size_t position) { p_ = debut_ + std::min(position, static_cast<std::size_t>(fin_ - debut_)); }

  // ---- Values. Each returns false on a refusal, the error then being set.
  bool lire_u32(uint32_t& v);
  bool lire_i32(int32_t& v);
  bool lire_f64(double& v);
  // Any number, as written; anything else is a wrong type where `attendu` was expected.
  bool lire_nombre(NombreJson& n, std::string_view attendu = "a number");
  bool lire_booleen(bool& v);
  bool lire_texte(std::string& v);
  bool lire_date(Date& v);
  // `null` for an optional value: true with `nul` set when the four letters came.
  bool lire_nul(bool& nul);
  // A value without data of an enumeration whose stored names are `noms`: the name as a JSON
  // string, or an object whose one member is the name with the value `null`.
  bool lire_variante(std::span<const std::string_view> noms, std::size_t& indice);
  // A value with data: the object with one member (the name, then the carried value, read by
  // `lire_donnee(indice)`). The name alone is refused as a variant without its value.
  template <class F>
  bool lire_variante_avec_donnee(std::span<const std::string_view> noms, F&& lire_donnee);
  // Any well-formed JSON value, dropped.
  bool ignorer_valeur();

  // A JSON array: `element()` reads each element from its first byte.
  template <class F>
  bool lire_sequence(F&& element);

  // The keys of maps, read once the opening quotation mark is the next byte.
  bool lire_cle_texte(std::string_view& cle);
  bool lire_cle_i32(int32_t& cle);
  bool lire_cle_variante(std::span<const std::string_view> noms, std::size_t& indice);

  // A JSON object read as a map: `entree()` reads the key (the quotation mark next), then
  // `lire_deux_points()`, then the value.
  template <class F>
  bool lire_map(F&& entree);
  bool lire_deux_points();

  // A record: an object whose members are matched by name, or an array of the member values
  // in member order. `lire_membre(i)` reads the value of member i.
  struct Enregistrement {
    std::string_view attendu;                // "struct Personne"
    std::span<const std::string_view> noms;  // members in order
    uint32_t sans_defaut = 0;                // bit i: member i must come
  };
  template <class F>
  bool lire_enregistrement(const Enregistrement& e, F&& lire_membre);

  // ---- Errors; each returns false so that a reader can `return erreur_...(...)`.
  bool erreur_ici(std::string_view message);     // after the last byte taken
  bool erreur_devant(std::string_view message);  // at the next byte
  bool erreur_a_placer(std::string message);     // placed by the enclosing container
  // A wrong JSON type where `attendu` was expected: the value found is taken and named.
  bool type_invalide(std::string_view attendu);

 private:
  static const std::array<bool, 256> EST_BLANC;

  // A number from its first digit (the minus sign already taken); `ignorer` only checks it.
  bool analyser_nombre(bool positif, NombreJson& n);
  bool ignorer_nombre();
  bool analyser_mot(std::string_view reste);
  // A string, the opening quotation mark taken: a view of the text, or of `brouillon_` when
  // escapes had to be decoded. `ignorer` checks it without decoding.
  bool analyser_chaine(std::string_view& vue);
  bool ignorer_chaine();
  bool analyser_echappement_unicode();
  bool lire_quatre_hexa(uint16_t& v);
  bool identifiant(std::span<const std::string_view> noms, std::size_t& indice);
  bool entrer();
  void sortir() { ++profondeur_restante_; }
  void placer_erreur();
  void fin_sequence_apres_echec();
  void fin_objet_apres_echec();
  bool fin_sequence();
  bool fin_objet();
  // Before each element: false with `suite` false at the closing bracket.
  bool element_suivant(bool& premier, bool& suite);
  // Before each member: the opening quotation mark of the key is next when `suite` is true.
  bool membre_suivant(bool& premier, bool& suite);

  const char* debut_;
  const char* p_;
  const char* fin_;
  unsigned profondeur_restante_ = PROFONDEUR_MAX;
  std::string erreur_;
  std::size_t position_erreur_ = 0;
  bool erreur_placee_ = false;
  // Strings whose escapes were decoded; its allocations are wiped when released.
  std::basic_string<char, std::char_traits<char>, AllocateurEffacant<char>> brouillon_;
};

// A whole number from 0 to 4294967295 as written gives `v`; otherwise false with the refusal
// in `refus`: a whole number out of that range is a wrong value, a number written with a
// fraction or an exponent (even 14.0) or beyond the 64-bit range a wrong type.
bool nombre_en_u32(const NombreJson& n, uint32_t& v, std::string& refus);

// Messages of the reader that the record readers also raise.
namespace messages_json {
// How a value met is named: integer `12`, floating point `24.0`, string "82,5" (the text
// between quotation marks, with quotation marks, backslashes and control characters escaped).
std::string nombre(const NombreJson& n);
std::string chaine(std::string_view texte);
// "invalid type: {trouve}, expected {attendu}" and "invalid value: …".
std::string type_invalide(std::string_view trouve, std::string_view attendu);
std::string valeur_invalide(std::string_view trouve, std::string_view attendu);
std::string membre_repete(std::string_view nom);
std::string membre_manquant(std::string_view nom);
std::string longueur_invalide(std::size_t lus, std::string_view attendu, std::size_t membres);
std::string variante_inconnue(std::string_view nom, std::span<const std::string_view> noms);
}  // namespace messages_json

// ---------------------------------------------------------------------------------------------

template <class F>
bool LecteurJson::lire_sequence(F&& element) {
  const int c = blancs();
  if (c == -1) return erreur_devant("EOF while parsing a value");
  if (c != '[') return type_invalide("a sequence");
  if (!entrer()) return false;
  avancer();
  bool premier = true, suite = false;
  for (;;) {
    if (!element_suivant(premier, suite)) break;
    if (!suite) {
      sortir();
      return fin_sequence();
    }
    if (!element()) break;
  }
  fin_sequence_apres_echec();
  return false;
}

template <class F>
bool LecteurJson::lire_map(F&& entree) {
  const int c = blancs();
  if (c == -1) return erreur_devant("EOF while parsing a value");
  if (c != '{') return type_invalide("a map");
  if (!entrer()) return false;
  avancer();
  bool premier = true, suite = false;
  for (;;) {
    if (!membre_suivant(premier, suite)) break;
    if (!suite) {
      sortir();
      return fin_objet();
    }
    if (!entree()) break;
  }
  fin_objet_apres_echec();
  return false;
}

template <class F>
bool LecteurJson::lire_variante_avec_donnee(std::span<const std::string_view> noms, F&& lire_donnee) {
  const int c = blancs();
  if (c == -1) return erreur_devant("EOF while parsing a value");
  std::size_t indice = 0;
  if (c == '"') {
    if (!identifiant(noms, indice)) return false;
    return erreur_ici("invalid type: unit variant, expected newtype variant");
  }
  if (c != '{') return erreur_devant("expected value");
  if (!entrer()) return false;
  avancer();
  if (!identifiant(noms, indice) || !lire_deux_points() || !lire_donnee(indice)) return false;
  sortir();
  const int f = blancs();
  if (f == '}') {
    avancer();
    return true;
  }
  return erreur_ici(f == -1 ? "EOF while parsing an object" : "expected value");
}

template <class F>
bool LecteurJson::lire_enregistrement(const Enregistrement& e, F&& lire_membre) {
  const int c = blancs();
  if (c == -1) return erreur_devant("EOF while parsing a value");
  const std::size_t n = e.noms.size();
  if (c == '{') {
    if (!entrer()) return false;
    avancer();
    uint32_t vus = 0;
    std::size_t attendu = 0;  // members usually come in their own order
    bool premier = true, suite = false;
    for (;;) {
      if (!membre_suivant(premier, suite)) break;
      if (!suite) {
        sortir();
        if (!fin_objet()) return false;
        const uint32_t manquants = e.sans_defaut & ~vus;
        if (manquants == 0) return true;
        for (std::size_t i = 0; i < n; ++i) {
          if (manquants & (uint32_t{1} << i)) {
            return erreur_ici(messages_json::membre_manquant(e.noms[i]));
          }
        }
      }
      std::string_view cle;
      if (!lire_cle_texte(cle)) break;
      std::size_t i = attendu < n && memes_octets(e.noms[attendu], cle) ? attendu : n;
      if (i == n) {
        for (std::size_t k = 0; k < n; ++k) {
          if (memes_octets(e.noms[k], cle)) {
            i = k;
            break;
          }
        }
      }
      if (i == n) {
        if (!lire_deux_points() || !ignorer_valeur()) break;
        continue;
      }
      const uint32_t bit = uint32_t{1} << i;
      if (vus & bit) {
        erreur_ici(messages_json::membre_repete(e.noms[i]));
        break;
      }
      vus |= bit;
      attendu = i + 1;
      if (!lire_deux_points() || !lire_membre(i)) break;
    }
    fin_objet_apres_echec();
    return false;
  }
  if (c == '[') {
    if (!entrer()) return false;
    avancer();
    bool premier = true, suite = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!element_suivant(premier, suite)) {
        fin_sequence_apres_echec();
        return false;
      }
      if (!suite) {
        // The remaining members take their defaults, unless one of them has none.
        for (std::size_t k = i; k < n; ++k) {
          if (e.sans_defaut & (uint32_t{1} << k)) {
            erreur_a_placer(messages_json::longueur_invalide(k, e.attendu, n));
            fin_sequence_apres_echec();
            return false;
          }
        }
        break;
      }
      if (!lire_membre(i)) {
        fin_sequence_apres_echec();
        return false;
      }
    }
    sortir();
    return fin_sequence();
  }
  return type_invalide(e.attendu);
}
