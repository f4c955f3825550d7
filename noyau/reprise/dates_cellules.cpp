/*
 * Turns one workbook cell into a date, a month and year, a year alone, an empty result or a reason
 * for refusal. The cell's type picks the path: a date cell is returned as it is, a number is read
 * as a year or a day serial, and a text is trimmed and offered to a chain of shape readers. Each
 * shape reader returns nothing when the text is not of its shape, which passes it on, and a
 * result, possibly an error, when it is, which ends the search. The functions keep no state apart
 * from a constant epoch.
 */
#include "noyau/reprise/dates_cellules.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "noyau/reprise/normalisation.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// The largest serial read from a number: 31 December 9999.
constexpr double SERIE_MAX = 2958466;

bool est_separateur(char c) { return c == '.' || c == '-' || c == '/'; }

// The value of at most 9 digits.
uint32_t valeur(std::string_view chiffres) {
  // Nine digits give at most 999,999,999, which fits in 32 bits; the callers in this document pass
  // at most five.
  uint32_t v = 0;
  for (const char c : chiffres) v = v * 10 + static_cast<uint32_t>(c - '0');
  return v;
}

// The longest run of digits at `pos`, moving `pos` past it.
std::string_view chiffres_en(std::string_view t, std::size_t& pos) {
  const std::size_t debut = pos;
  while (pos < t.size() && est_chiffre_ascii(t[pos])) ++pos;
  return t.substr(debut, pos - debut);
}

// The day of a serial number, counted from 30 December 1899; the serials that reach here lie
// from 1 to 2958465 and always give a day of the calendar.
Date date_de_serie(int64_t serie) {
  static const Date EPOQUE = *Date::depuis_amj(1899, 12, 30);
  return *EPOQUE.plus_jours(serie);
}

LectureDate erreur(RaisonDate r) { return ErreurDate{r}; }

// Builds the day, or gives the caller's reason when the calendar has no such day, so that
// year-first and day-first texts can carry different messages.
LectureDate jour_ou(int32_t annee, uint32_t mois, uint32_t jour, RaisonDate sinon) {
  if (const auto d = Date::depuis_amj(annee, mois, jour)) return *d;
  return erreur(sinon);
}

LectureDate lire_nombre(double x, bool annee_seule_admise) {
  if (!std::isfinite(x)) return erreur(RaisonDate::NombreIllisible);
  // Must come before the serial test, because the two ranges overlap: 2024 is a year alone when
  // that is admitted, and otherwise the serial of 16 July 1905.
  if (annee_seule_admise && x == std::trunc(x) && x >= 1900 && x <= 2100) return AnneeSeule{static_cast<int32_t>(x)};
  // The fraction of a serial is the time of day and is dropped: 45366.75 gives the same day as
  // 45366. The strict upper bound keeps the floor at 2958465 or less, as date_de_serie requires.
  if (x >= 1 && x < SERIE_MAX) return date_de_serie(static_cast<int64_t>(std::floor(x)));
  return erreur(RaisonDate::NombreHorsDates);
}

// Three numbers with separators, year first or day first.
std::optional<LectureDate> trois_nombres(std::string_view t, bool annee_seule_admise, int32_t annee_courante) {
  std::size_t pos = 0;
  const std::string_view n1 = chiffres_en(t, pos);
  // Each separator is checked on its own, so the two may differ: "15/03-2024" is read like
  // "15/03/2024".
  if (pos >= t.size() || !est_separateur(t[pos])) return std::nullopt;
  if (++pos >= t.size()) return std::nullopt;
  const std::string_view n2 = chiffres_en(t, pos);
  if (pos >= t.size() || !est_separateur(t[pos])) return std::nullopt;
  ++pos;
  const std::string_view n3 = chiffres_en(t, pos);
  const std::string_view reste = t.substr(pos);
  const auto un_ou_deux = [](std::string_view n) { return n.size() == 1 || n.size() == 2; };

  // Four leading digits mean year first. After a "T" or a space the rest is not examined, so
  // "2024-03-15T10:30" gives 15 March 2024.
  if (n1.size() == 4 && un_ou_deux(n2) && un_ou_deux(n3) &&
      (reste.empty() || reste.front() == 'T' || reste.front() == ' ')) {
    return jour_ou(static_cast<int32_t>(valeur(n1)), valeur(n2), valeur(n3), RaisonDate::Impossible);
  }
  // Here the text after the date must look like a time: "15/03/2024 10:30" is read, while
  // "15/03/2024 environ" is left to the next readers.
  if (un_ou_deux(n1) && un_ou_deux(n2) && (n3.size() == 2 || n3.size() == 4) &&
      (reste.empty() || ressemble_a_une_heure(reste))) {
    auto annee = static_cast<int32_t>(valeur(n3));
    if (n3.size() == 2) {
      annee += 2000;
      // With a current year of 2024 and a year alone admitted, "58" becomes 2058, then 1958, while
      // "24" stays 2024.
      if (annee_seule_admise && annee > annee_courante) annee -= 100;
    }
    // The second number is always the month. "03/15/2024" therefore asks for month 15 and ends
    // with an error; the two numbers are not swapped.
    return jour_ou(annee, valeur(n2), valeur(n1), RaisonDate::ImpossibleJourMois);
  }
  return std::nullopt;
}

// Month and year in digits: "03/2024".
std::optional<LectureDate> mois_annee_chiffres(std::string_view t) {
  std::size_t pos = 0;
  const std::string_view mois = chiffres_en(t, pos);
  if (mois.empty() || mois.size() > 2 || pos >= t.size() || !est_separateur(t[pos])) return std::nullopt;
  const std::string_view annee = t.substr(pos + 1);
  if (annee.size() != 4 || !que_des_chiffres(annee)) return std::nullopt;
  // The first of the month stands for the whole month, so "13/2024" fails on its month and is
  // reported as an impossible date.
  const auto d = Date::depuis_amj(static_cast<int32_t>(valeur(annee)), valeur(mois), 1);
  if (!d) return erreur(RaisonDate::Impossible);
  return MoisAnnee{*d};
}

// "mars 2024", "15 mars 2024", "1er mars 2024", "1 er mars 2024".
std::optional<LectureDate> mois_en_lettres(std::string_view t) {
  const std::string forme = normaliser(t);
  std::vector<std::string_view> mots;
  // Cutting stops at five words, enough to know that the text has too many; a longer text is not
  // cut to its end.
  for (std::size_t pos = 0; pos < forme.size() && mots.size() <= 4;) {
    const std::size_t blanc = std::min(forme.find(' ', pos), forme.size());
    // The words are views into forme, which must stay alive and unchanged until the end of the
    // function.
    mots.push_back(std::string_view(forme).substr(pos, blanc - pos));
    pos = blanc + 1;
  }
  const auto annee_ok = [](std::string_view a) { return a.size() == 4 && que_des_chiffres(a); };
  const auto jour_ok = [](std::string_view j) { return !j.empty() && j.size() <= 2 && que_des_chiffres(j); };
  std::string_view jour;
  std::string_view mois;
  std::string_view annee;
  if (mots.size() == 2) {
    mois = mots[0], annee = mots[1];
  } else if (mots.size() == 3) {
    jour = mots[0];
    // "1er" becomes "1". "er" alone becomes empty and is refused by jour_ok on the next line.
    if (jour.size() >= 2 && jour.ends_with("er")) jour.remove_suffix(2);
    if (!jour_ok(jour)) return std::nullopt;
    mois = mots[1], annee = mots[2];
  } else if (mots.size() == 4) {
    if (!jour_ok(mots[0]) || mots[1] != "er") return std::nullopt;
    jour = mots[0], mois = mots[2], annee = mots[3];
  } else {
    return std::nullopt;
  }
  if (!annee_ok(annee)) return std::nullopt;
  const auto m = chercher_mois(mois);
  if (!m) return std::nullopt;
  // Without a day the first of the month is used, and the test on jour below then returns a month
  // and year. "31 avril 2024" has the right shape but no such day, hence an error.
  const auto d = Date::depuis_amj(static_cast<int32_t>(valeur(annee)), *m, jour.empty() ? 1 : valeur(jour));
  if (!d) return erreur(RaisonDate::Impossible);
  if (jour.empty()) return MoisAnnee{*d};
  return *d;
}

// A serial number written as text: five digits, then possibly a decimal comma or point and
// digits; from 1 January 1950 to 31 December 2099.
std::optional<LectureDate> serie_en_texte(std::string_view t) {
  if (t.size() < 5 || !que_des_chiffres(t.substr(0, 5))) return std::nullopt;
  // With exactly six characters this is empty, so "45366," is refused below for its missing
  // digits.
  const std::string_view decimales = t.size() > 5 ? t.substr(6) : std::string_view();
  if (t.size() > 5 && ((t[5] != ',' && t[5] != '.') || decimales.empty() || !que_des_chiffres(decimales))) {
    return std::nullopt;
  }
  const uint32_t entier = valeur(t.substr(0, 5));
  const bool fraction = decimales.find_first_not_of('0') != std::string_view::npos;
  // The lower bound needs a non-zero fraction: "18264,5" is read, but "18264" and "18264,0" are
  // not. The upper bound keeps 73050, which is 31 December 2099, and refuses 73051.
  if (entier < 18264 || (entier == 18264 && !fraction) || entier >= 73051) return std::nullopt;
  return date_de_serie(entier);
}

LectureDate lire_texte(std::string_view t, bool annee_seule_admise, int32_t annee_courante) {
  if (auto l = trois_nombres(t, annee_seule_admise, annee_courante)) return *l;
  if (auto l = mois_annee_chiffres(t)) return *l;
  // Four digits alone end the search here in either case, so that a refused year gets its own
  // reason instead of the one for an unknown format.
  if (t.size() == 4 && que_des_chiffres(t)) {
    const uint32_t annee = valeur(t);
    if (annee_seule_admise && annee >= 1900 && annee <= 2100) return AnneeSeule{static_cast<int32_t>(annee)};
    return erreur(RaisonDate::AnneeSeule);
  }
  if (auto l = mois_en_lettres(t)) return *l;
  if (auto l = serie_en_texte(t)) return *l;
  return erreur(RaisonDate::FormatInconnu);
}

}  // namespace

std::string_view raison_date(RaisonDate raison) {
  switch (raison) {
    case RaisonDate::Booleen:
      return "valeur Vrai/Faux au lieu d'une date";
    case RaisonDate::NombreIllisible:
      return "date illisible";
    case RaisonDate::NombreHorsDates:
      return "nombre qui ne correspond pas à une date";
    case RaisonDate::Impossible:
      return "date impossible";
    case RaisonDate::ImpossibleJourMois:
      return "date impossible (jour ou mois hors limites)";
    case RaisonDate::AnneeSeule:
      return "année seule : le jour et le mois manquent";
    case RaisonDate::FormatInconnu:
      break;
  }
  // Stands after the switch so that the function returns a text for any value, including one
  // outside the enumeration.
  return "format de date non reconnu (attendu : jj/mm/aaaa)";
}

std::optional<uint32_t> chercher_mois(std::string_view mot) {
  for (const NomMois& m : MOIS) {
    if (m.nom == mot) return m.mois;
  }
  return std::nullopt;
}

bool ressemble_a_une_heure(std::string_view t) {
  const std::string_view apres = sans_espaces_debut(t);
  // Equal sizes mean that no white space was removed: a time glued to the date is not accepted.
  if (apres.size() == t.size() || apres.empty()) return false;
  std::size_t pos = 0;
  const std::string_view heures = chiffres_en(apres, pos);
  if (heures.empty() || heures.size() > 2 || pos >= apres.size()) return false;
  if (apres[pos] != 'h' && apres[pos] != ':') return false;
  ++pos;
  return chiffres_en(apres, pos).size() >= 2;
}

LectureDate lire_date_cellule(const ValeurCellule& cellule, bool annee_seule_admise, int32_t annee_courante) {
  if (cellule_vide(cellule)) return DateVide{};
  switch (cellule.index()) {
    case cellule::DateCellule:
      return std::get<Date>(cellule);
    case cellule::Booleen:
      return erreur(RaisonDate::Booleen);
    case cellule::Nombre:
      return lire_nombre(std::get<double>(cellule), annee_seule_admise);
    case cellule::Texte:
      // The shape readers test positions and exact lengths from the first character, so the blanks
      // around the text must be gone before they run.
      return lire_texte(sans_espaces_autour(std::get<std::string>(cellule)), annee_seule_admise, annee_courante);
    default:
      return DateVide{};
  }
}
