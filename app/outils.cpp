#include "app/outils.hpp"

#include "noyau/format.hpp"
#include "noyau/noms.hpp"
#include "noyau/unicode.hpp"

// ---- Date field -------------------------------------------------------------------------

namespace {

std::string texte_de_date(const std::optional<Date>& date) { return date ? format_date(*date) : std::string(); }

}  // namespace

std::string texte_champ_date(const SaisieDate* memoire, const std::optional<Date>& date) {
  if (memoire && memoire->date == date) return memoire->texte;
  return texte_de_date(date);
}

bool texte_date_invalide(std::string_view texte) {
  const std::string_view t = sans_espaces_autour(texte);
  return !t.empty() && !lire_date(t);
}

bool lire_texte_date(std::string_view texte, std::optional<Date>& date) {
  const std::string_view t = sans_espaces_autour(texte);
  if (t.empty()) {
    if (!date) return false;
    date.reset();
    return true;
  }
  const std::optional<Date> lue = lire_date(t);
  if (!lue || lue == date) return false;
  date = lue;
  return true;
}

void restaurer_texte_date(std::string& texte, const std::optional<Date>& date) { texte = texte_de_date(date); }

bool apres_edition_champ_date(std::string& texte, bool invalide_avant, bool texte_modifie, bool focus_perdu,
                              std::optional<Date>& date) {
  const bool change = texte_modifie && lire_texte_date(texte, date);
  if (invalide_avant && focus_perdu) restaurer_texte_date(texte, date);
  return change;
}

// ---- Capped list ------------------------------------------------------------------------

std::vector<std::string> lignes_liste_limitee(const std::vector<std::string>& textes) {
  const std::size_t montrees = std::min(textes.size(), LIGNES_LISTE_LIMITEE);
  std::vector<std::string> lignes;
  lignes.reserve(montrees + 1);
  for (std::size_t i = 0; i < montrees; ++i) lignes.push_back("•  " + textes[i]);
  if (textes.size() > montrees) {
    lignes.push_back("… et " + std::to_string(textes.size() - montrees) + " autre(s).");
  }
  return lignes;
}

// ---- Free-text warning ------------------------------------------------------------------

std::vector<std::string_view> avertissements_texte_libre(std::string_view texte) {
  // Wording that gives away a diagnosis, a birth date or a social-security mention; compared
  // as plain substrings of the lower-cased text, so they match inside longer words too.
  static constexpr std::string_view MOTS[] = {
      "né le",      "née le",       "diagnostic",  "patient m.", "patiente mme",
      "patient mme", "atteint de", "atteinte de", "n° ss",      "sécurité sociale",
  };
  std::vector<std::string_view> lignes;
  if (texte.empty()) return lignes;
  if (contient_numero_secu(texte)) lignes.push_back(AVERTISSEMENT_NUMERO_SECU);
  const std::string bas = minuscules(texte);
  for (std::string_view mot : MOTS) {
    if (bas.find(mot) != std::string::npos) {
      lignes.push_back(AVERTISSEMENT_DIAGNOSTIC);
      break;
    }
  }
  return lignes;
}

// ---- mailto links -----------------------------------------------------------------------

std::string encoder_url(std::string_view texte) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string sortie;
  sortie.reserve(texte.size());
  for (const char c : texte) {
    const auto o = static_cast<unsigned char>(c);
    const bool garde = (o >= 'A' && o <= 'Z') || (o >= 'a' && o <= 'z') || (o >= '0' && o <= '9') || o == '-' ||
                       o == '.' || o == '_' || o == '~';
    if (garde) {
      sortie.push_back(c);
    } else {
      sortie.push_back('%');
      sortie.push_back(HEX[o >> 4]);
      sortie.push_back(HEX[o & 0x0F]);
    }
  }
  return sortie;
}
