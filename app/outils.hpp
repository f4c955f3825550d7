#pragma once
// The rules behind the shared widgets, kept apart from the drawing so that tests call them
// without a window: what a date field shows and accepts, the lines of a capped list, the
// free-text warnings, the text of a deadline badge, and the percent-encoding of mailto links.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/dates.hpp"

// ---- Date field -------------------------------------------------------------------------

// What a date field keeps between frames, per field identity: the text as the user left it
// and the date that text was made for (or last read as).
struct SaisieDate {
  std::string texte;
  std::optional<Date> date;
};

// The text to show this frame: the remembered text while the date is still the one it was
// made for, else the date written "%d/%m/%Y" (empty without a date). A date changed by the
// caller therefore replaces whatever was being typed.
std::string texte_champ_date(const SaisieDate* memoire, const std::optional<Date>& date);

// A text that is neither empty (once trimmed) nor readable as a date.
bool texte_date_invalide(std::string_view texte);

// The user changed the text: an empty text clears the date, a readable one replaces it.
// Returns true when the date changed. A text still being typed leaves the date alone.
bool lire_texte_date(std::string_view texte, std::optional<Date>& date);

// Leaving a field whose text did not read: the text goes back to the current date.
void restaurer_texte_date(std::string& texte, const std::optional<Date>& date);

// What a date field does once the toolkit has edited `texte` this frame: reads a changed
// text, and restores the text of the date when the field is left while its text (as shown
// before the edit) did not read. Returns true when the date changed.
bool apres_edition_champ_date(std::string& texte, bool invalide_avant, bool texte_modifie, bool focus_perdu,
                              std::optional<Date>& date);

// ---- Capped list ------------------------------------------------------------------------

inline constexpr std::size_t LIGNES_LISTE_LIMITEE = 50;

// The lines a capped list draws: "•  {}" for each of the first 50 texts, then, when more
// remain, "… et {} autre(s).".
std::vector<std::string> lignes_liste_limitee(const std::vector<std::string>& textes);

// ---- Free-text warning ------------------------------------------------------------------

inline constexpr std::string_view AVERTISSEMENT_NUMERO_SECU =
    "Ce texte contient un numéro de sécurité sociale : Dozar Kavel n'en a pas besoin, retirez-le.";
inline constexpr std::string_view AVERTISSEMENT_DIAGNOSTIC =
    "Ce texte semble contenir un diagnostic : les pathologies se choisissent dans la liste de la "
    "fiche, jamais en texte libre.";

// The warning lines to show under a free-text field, in order: the social-security line,
// then the diagnosis line. The text itself is never changed.
std::vector<std::string_view> avertissements_texte_libre(std::string_view texte);

// ---- mailto links -----------------------------------------------------------------------

// Percent-encoding of the UTF-8 bytes: letters, digits and "-._~" are kept, every other byte
// becomes "%" and two upper-case hexadecimal digits.
std::string encoder_url(std::string_view texte);
