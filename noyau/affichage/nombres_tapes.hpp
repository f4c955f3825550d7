#pragma once
// Numbers as people type them in the forms: the French way ("1 500,50", "1.500,50"), the English
// way ("1500.50"), with blanks of any kind between the digits; and the one reading of their marks
// (decimal comma or point, thousands points and blanks) that the forms and the takeover of a
// workbook's text cells share, field by field. Pure functions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "noyau/base/resultat.hpp"

// ---- What a field takes -----------------------------------------------------------------

// A number field's bounds (both included), whole numbers only or not, the decimals it takes at
// most (beyond them, only zeros: an amount has two), and whether it may have three decimals (a
// measure), so that a point before exactly three digits may be a decimal point there.
struct ChampNombre {
  double min = 0;
  double max = 0;
  bool entier = false;
  bool trois_decimales = false;
  std::size_t decimales_max = std::numeric_limits<std::size_t>::max();
};

// A number as it is written: its value (±infinity beyond every double, 0 below the smallest) and
// its decimals, the digits after its decimal mark once the trailing zeros are dropped ("12,000"
// has none; "0,9999999999999999999" has nineteen, though its double is 1).
struct NombreEcrit {
  double valeur = 0;
  std::size_t decimales = 0;
};

// A value the field takes: finite, within its bounds, with no decimal in a whole number and no
// more decimals than the field takes.
bool nombre_accepte(const NombreEcrit& nombre, const ChampNombre& champ);

// ---- Reading a number's text for a field ------------------------------------------------

// How strictly the plain decimal reading goes: a typed text may carry an exponent ("1e3") and a
// comma with digits on one side only (",5", "5,"); a workbook's text cell may not.
enum class Graphie : uint8_t { Saisie, Cellule };

// A text read for a field. Every Unicode white-space character is dropped wherever it stands
// (no-break and narrow no-break spaces included), but it still tells a group of thousands. Two
// readings are looked for:
//  - the decimal one: "," read as "."; then an optional sign, digits with at most one point and
//    at least one digit, and (typed only) an optional exponent ("1,5", "0.500", "1 234.5");
//  - the thousands one, when the digits before the comma hold a point: a first group of one to
//    three digits (not "0" alone), then groups of exactly three, split by points, or by points
//    and blanks; then, optionally, a comma and the decimals ("1.234.567", "1.234,5",
//    "1.000 000", "01.000").
// `Nombre`: the one reading there is, or both readings give the same number ("00.000"), or a
//   lone point before three digits in a field without three decimals, where the thousands are
//   read when the field takes them ("1.000" is a thousand sessions or euros), and also when it
//   takes neither reading (its checks then speak of the thousands).
// `Ambigu`: two readings giving different numbers, in a field that may have three decimals
//   ("1.500" is 1500 or 1,5 minutes), or a text that groups with points and blanks at once
//   ("1.000 000", "1 000.000") or after a leading zero ("01.000"), or a lone point whose
//   thousands the field does not take while it takes the decimal reading ("3.000" sessions out
//   of 500). `lectures` holds the first `acceptees` readings that the field takes
//   (`nombre_accepte`), the thousands first: none, one or both.
// `PasUnNombre`: neither reading ("1,000.5", "1.50.3", "abc", "nan", "0x10", a sign alone).
// `Vide`: a blank text.
struct LectureNombre {
  enum Genre : uint8_t { Vide, PasUnNombre, Nombre, Ambigu };
  Genre genre = Vide;
  NombreEcrit nombre;
  std::array<NombreEcrit, 2> lectures{};
  std::size_t acceptees = 0;
};
LectureNombre lire_nombre_champ(std::string_view texte, const ChampNombre& champ,
                                Graphie graphie = Graphie::Saisie);

// A reading as the user should type it, as the screens write numbers: "1 000" (U+202F), "1,5".
std::string texte_lecture(double valeur);
// What a field says of an ambiguous text with at least one reading it takes: "Écriture ambiguë :
// tapez 3", "Écriture ambiguë : tapez 1 500 ou 1,5".
std::string message_ecriture_ambigue(const LectureNombre& lecture);

// A typed decimal number with no field to fit: the value when the text reads as one number, a
// lone point before three digits as thousands ("1.500" is 1500); nothing for a blank text, a
// text that is no number or one with two readings ("1.000 000").
std::optional<double> lire_nombre(std::string_view texte);

// ---- Whole numbers ----------------------------------------------------------------------

// What a whole-number field says under it while its text is no whole number, and the form named
// in the message bar when such a text is left: "Nombre entier attendu, de 0 à 180", "un nombre
// entier de 0 à 180"; and while its number lies beyond its bounds: "Entre 0 et 180".
std::string message_entier_attendu(int64_t min, int64_t max);
std::string forme_entier(int64_t min, int64_t max);
std::string message_entier_hors_bornes(int64_t min, int64_t max);

// A typed whole number, read by `lire_nombre_champ` ("1 000", "1.000", "12,0", "12,000"). The
// value when it lies from `min` to `max`; otherwise what the field says:
// `message_entier_attendu` for a text that is no number or has decimals other than zeros
// ("0,9999999999999999999"); `message_entier_hors_bornes` for a number beyond the bounds, of any
// length ("-1.000", a thousand digits, "1e400"); `message_ecriture_ambigue` for an ambiguous text
// with a reading within them ("3.000" where 0 to 500 is asked, "1.000 000").
Resultat<int64_t> lire_entier(std::string_view texte, int64_t min, int64_t max);
