/*
 * Turns preferences and a string map into a compact bracketed text and back, and keeps the map on
 * disk. Two encodings nest: ecrire_prefs makes one text, which becomes a value of the map and is
 * escaped a second time when enregistrer writes the file. Both parsers drive the same Lecteur, a
 * cursor that moves forward over a borrowed view and gives up at the first failure, so no
 * half-read result gets out. ecrire changes memory alone and raises modifie_; enregistrer must
 * follow for anything to reach the disk.
 */
#include "app/coquille/prefs.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "app/plateforme/fichiers.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// ---- Writing ----------------------------------------------------------------------------

bool non_imprimable(char32_t c) {
  // Control characters, line and paragraph separators, and zero-width or direction marks, which
  // would be invisible or reorder the text in an editor. NUL, tab and line breaks fall in these
  // ranges too, but ecrire_chaine_echappee gives them their short escapes before asking here.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064);
}

void ecrire_option(std::string& s, const std::optional<std::string>& v) {
  if (!v) {
    s += "None";
    return;
  }
  // The quotes keep an absent value apart from a text that reads the same: no value gives None,
  // the text None gives Some("None").
  s += "Some(";
  ecrire_chaine_echappee(s, *v);
  s += ')';
}

// ---- Reading ----------------------------------------------------------------------------

// A reader of the small text notation the storage uses: blanks and comments, identifiers,
// double-quoted and raw strings, and any other value skipped by its brackets.
class Lecteur {
 public:
  // The text is borrowed, not copied: it must outlive the reader and the views identifiant
  // returns.
  explicit Lecteur(std::string_view t) : t_(t) {}

  // The test is >= because caractere_litteral can step past the end on a cut \x escape; the
  // closing quote is then simply not found.
  bool fini() const { return p_ >= t_.size(); }
  // At the end this gives '\0', which no caller looks for, so callers can test the current
  // character without checking the end first.
  char courant() const { return fini() ? '\0' : t_[p_]; }

  // Blanks, line comments and nested block comments. False on an unterminated comment.
  bool blancs() {
    for (;;) {
      if (fini()) return true;
      std::size_t q = p_;
      // Decoded through a copy of the position: p_ moves only once the character proves to be a
      // blank.
      const char32_t c = decoder_utf8(t_, q);
      if (est_espace_blanc(c)) {
        p_ = q;
        continue;
      }
      if (t_.compare(p_, 2, "//") == 0) {
        while (!fini() && t_[p_] != '\n') ++p_;
        continue;
      }
      if (t_.compare(p_, 2, "/*") == 0) {
        p_ += 2;
        int niveau = 1;
        while (niveau > 0) {
          if (fini()) return false;
          if (t_.compare(p_, 2, "/*") == 0) {
            ++niveau;
            p_ += 2;
          } else if (t_.compare(p_, 2, "*/") == 0) {
            --niveau;
            p_ += 2;
          } else {
            ++p_;
          }
        }
        continue;
      }
      return true;
    }
  }

  bool caractere(char c) {
    if (courant() != c) return false;
    ++p_;
    return true;
  }

  // An identifier: a letter or '_', then letters, digits and '_' (a raw "r#" prefix allowed).
  std::optional<std::string_view> identifiant() {
    // The view returned leaves the prefix out, so r#None compares equal to None. On failure p_
    // stays where it was.
    std::size_t debut = p_;
    if (t_.compare(p_, 2, "r#") == 0) debut = p_ + 2;
    auto lettre = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto chiffre = [](char c) { return c >= '0' && c <= '9'; };
    if (debut >= t_.size() || !lettre(t_[debut])) return std::nullopt;
    std::size_t fin = debut + 1;
    while (fin < t_.size() && (lettre(t_[fin]) || chiffre(t_[fin]))) ++fin;
    p_ = fin;
    return t_.substr(debut, fin - debut);
  }

  bool voit_identifiant() const {
    const char c = courant();
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
      // A raw string r"…" or r#"…"# is a string, not an identifier.
      if (c == 'r' && p_ + 1 < t_.size() && (t_[p_ + 1] == '"' || (t_[p_ + 1] == '#' && raw_chaine_suit())))
        return false;
      return true;
    }
    return false;
  }

  bool voit_chaine() const {
    if (courant() == '"') return true;
    return courant() == 'r' && p_ + 1 < t_.size() && (t_[p_ + 1] == '"' || (t_[p_ + 1] == '#' && raw_chaine_suit()));
  }

  // A double-quoted string with its escapes, or a raw string.
  bool chaine(std::string& sortie) {
    sortie.clear();
    if (courant() == 'r') return chaine_brute(sortie);
    if (!caractere('"')) return false;
    for (;;) {
      if (fini()) return false;
      // Copying byte by byte keeps UTF-8 intact: every byte of a multi-byte character is 0x80 or
      // more, so none can pass for a quote or a backslash.
      const char c = t_[p_++];
      if (c == '"') return true;
      if (c != '\\') {
        sortie.push_back(c);
        continue;
      }
      if (fini()) return false;
      const char e = t_[p_++];
      switch (e) {
        case '\\': sortie.push_back('\\'); break;
        case '"': sortie.push_back('"'); break;
        case '\'': sortie.push_back('\''); break;
        case '/': sortie.push_back('/'); break;
        case 'n': sortie.push_back('\n'); break;
        case 'r': sortie.push_back('\r'); break;
        case 't': sortie.push_back('\t'); break;
        case '0': sortie.push_back('\0'); break;
        case 'b': sortie.push_back('\b'); break;
        case 'f': sortie.push_back('\f'); break;
        case 'x': {
          const auto v = hexa(2, 2);
          if (!v || *v > 0x7F) return false;
          sortie.push_back(static_cast<char>(*v));
          break;
        }
        case 'u': {
          std::optional<uint32_t> v;
          if (caractere('{')) {
            v = hexa(1, 6);
            if (!caractere('}')) return false;
          } else {
            v = hexa(4, 4);
          }
          // Surrogates and values beyond the last code point have no UTF-8 form.
          if (!v || *v > 0x10FFFF || (*v >= 0xD800 && *v <= 0xDFFF)) return false;
          encoder_utf8(sortie, static_cast<char32_t>(*v));
          break;
        }
        default: return false;
      }
    }
  }

  // Skips one value of any kind. False when it is malformed or nested too deep.
  bool sauter_valeur(int profondeur = 0) {
    // Bounds the recursion with sauter_groupe, so a deeply nested text cannot exhaust the stack.
    // Each bracket adds one level: the 65th opens at depth 64 and may only be empty, since a value
    // inside it would be at depth 65.
    if (profondeur > 64) return false;
    if (fini()) return false;
    const char c = courant();
    std::string poubelle;
    if (voit_chaine()) return chaine(poubelle);
    if (c == '\'') return caractere_litteral();
    if (c == '(' || c == '[' || c == '{') return sauter_groupe(profondeur);
    if (voit_identifiant()) {
      if (!identifiant() || !blancs()) return false;
      // The depth is passed unchanged: the name and its bracket are one value, and sauter_groupe
      // adds the level for the contents.
      if (courant() == '(' || courant() == '{') return sauter_groupe(profondeur);  // Some(…), Name(…), Name{…}
      return true;
    }
    // A number: sign, digits, letters (hexadecimal, exponent, suffixes, inf, NaN), '.', '_'.
    const std::size_t debut = p_;
    // A leading sign is taken here because the loop accepts one only after an exponent letter:
    // "1e-5" passes whole, while "1-5" stops at the '-'. This also keeps the look back at t_[p_ -
    // 1] inside the text.
    if (c == '+' || c == '-') ++p_;
    while (!fini()) {
      const char d = t_[p_];
      const bool ok = (d >= '0' && d <= '9') || (d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || d == '.' ||
                      d == '_' || ((d == '+' || d == '-') && (t_[p_ - 1] == 'e' || t_[p_ - 1] == 'E'));
      if (!ok) break;
      ++p_;
    }
    // At least one character must follow the optional sign. A lone "-" or a stray ',' therefore
    // fails instead of counting as an empty value.
    return p_ > debut + ((c == '+' || c == '-') ? 1 : 0);
  }

 private:
  bool raw_chaine_suit() const {
    // Looks past the '#' signs for a quote without moving p_: it tells r#"a"# from the raw
    // identifier r#a.
    std::size_t q = p_ + 1;
    while (q < t_.size() && t_[q] == '#') ++q;
    return q < t_.size() && t_[q] == '"';
  }

  bool chaine_brute(std::string& sortie) {
    ++p_;  // 'r'
    std::size_t dieses = 0;
    while (caractere('#')) ++dieses;
    if (!caractere('"')) return false;
    for (;;) {
      if (fini()) return false;
      if (t_[p_] == '"') {
        std::size_t q = p_ + 1;
        std::size_t n = 0;
        while (n < dieses && q < t_.size() && t_[q] == '#') {
          ++q;
          ++n;
        }
        // Only a quote followed by as many '#' as opened the string ends it. In r##"a"#b"## the
        // first inner quote has one '#' of the two needed, so it is kept as text and the result is
        // a"#b.
        if (n == dieses) {
          p_ = q;
          return true;
        }
      }
      sortie.push_back(t_[p_++]);
    }
  }

  bool caractere_litteral() {
    ++p_;  // '\''
    if (courant() == '\\') {
      // Passes the backslash and the character after it, so an escaped quote is not taken for the
      // closing one. The value is being skipped, so the escape is not checked further.
      p_ += 2;
      if (p_ > t_.size()) return false;
      if (t_[p_ - 1] == 'u' && caractere('{')) {
        while (!fini() && t_[p_] != '}') ++p_;
        if (!caractere('}')) return false;
      } else if (t_[p_ - 1] == 'x') {
        p_ += 2;
      }
    } else {
      if (fini()) return false;
      decoder_utf8(t_, p_);
    }
    return caractere('\'');
  }

  // A bracketed group: values separated by commas, "key: value" pairs allowed (maps and named
  // fields), a trailing comma allowed.
  bool sauter_groupe(int profondeur) {
    // The caller has already seen an opening bracket here.
    const char ouvrante = t_[p_++];
    const char fermante = ouvrante == '(' ? ')' : ouvrante == '[' ? ']' : '}';
    for (;;) {
      if (!blancs()) return false;
      // Tested at the top of each turn, which accepts both an empty group and a trailing comma.
      if (caractere(fermante)) return true;
      if (!sauter_valeur(profondeur + 1)) return false;
      if (!blancs()) return false;
      if (caractere(':')) {
        if (!blancs() || !sauter_valeur(profondeur + 1) || !blancs()) return false;
      }
      if (caractere(',')) continue;
      if (!blancs()) return false;
      if (caractere(fermante)) return true;
      return false;
    }
  }

  std::optional<uint32_t> hexa(int min, int max) {
    uint32_t v = 0;
    int n = 0;
    while (n < max && !fini()) {
      const char c = t_[p_];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      // Cannot overflow: callers ask for six digits at most, which is 24 bits.
      v = v * 16 + static_cast<uint32_t>(d);
      ++p_;
      ++n;
    }
    if (n < min) return std::nullopt;
    return v;
  }

  std::string_view t_;
  std::size_t p_ = 0;
};

// "None" or "Some(<string>)".
bool lire_option_texte(Lecteur& l, std::optional<std::string>& v) {
  const auto id = l.identifiant();
  if (!id) return false;
  if (*id == "None") {
    v.reset();
    return true;
  }
  if (*id != "Some") return false;
  // The text must be wrapped: a bare "x" is refused, as is Some(None).
  if (!l.blancs() || !l.caractere('(') || !l.blancs() || !l.voit_chaine()) return false;
  std::string s;
  if (!l.chaine(s) || !l.blancs() || !l.caractere(')')) return false;
  // Assigned only once the closing parenthesis is read, so a failure leaves v untouched.
  v = std::move(s);
  return true;
}

}  // namespace

void ecrire_chaine_echappee(std::string& s, std::string_view texte) {
  s += '"';
  std::size_t p = 0;
  while (p < texte.size()) {
    const char32_t c = decoder_utf8(texte, p);
    switch (c) {
      // Each continue here resumes the while loop, skipping the generic escape and the plain copy
      // below.
      case '\\': s += "\\\\"; continue;
      case '"': s += "\\\""; continue;
      case '\n': s += "\\n"; continue;
      case '\r': s += "\\r"; continue;
      case '\t': s += "\\t"; continue;
      case '\0': s += "\\0"; continue;
      default: break;
    }
    if (non_imprimable(c)) {
      static const char HEXA[] = "0123456789abcdef";
      char tampon[8];
      int n = 0;
      uint32_t v = c;
      do {
        tampon[n++] = HEXA[v & 0xF];
        v >>= 4;
      } while (v != 0);
      s += "\\u{";
      while (n > 0) s += tampon[--n];
      s += '}';
      continue;
    }
    encoder_utf8(s, c);
  }
  s += '"';
}

std::string ecrire_prefs(const Prefs& prefs) {
  std::string s = "(dernier_fichier:";
  ecrire_option(s, prefs.dernier_fichier);
  s += ",dossier_sauvegardes:";
  ecrire_option(s, prefs.dossier_sauvegardes);
  s += ')';
  return s;
}

ChampPrefs identifier_champ_prefs(std::string_view nom) {
  if (nom == "dernier_fichier") return ChampPrefs::DernierFichier;
  if (nom == "dossier_sauvegardes") return ChampPrefs::DossierSauvegardes;
  return ChampPrefs::Ignore;
}

std::optional<Prefs> lire_prefs(std::string_view texte) {
  Lecteur l(texte);
  if (!l.blancs()) return std::nullopt;
  if (l.voit_identifiant()) {
    const auto nom = l.identifiant();
    if (!nom || *nom != "Prefs" || !l.blancs()) return std::nullopt;
  }
  if (!l.caractere('(')) return std::nullopt;
  Prefs prefs;
  // The flags are needed because None is a legal value: an empty optional cannot tell a field
  // already read from one not met yet.
  bool vu_fichier = false;
  bool vu_sauvegardes = false;
  for (;;) {
    if (!l.blancs()) return std::nullopt;
    if (l.caractere(')')) break;
    const auto nom = l.identifiant();
    if (!nom) return std::nullopt;
    if (!l.blancs() || !l.caractere(':') || !l.blancs()) return std::nullopt;
    switch (identifier_champ_prefs(*nom)) {
      case ChampPrefs::DernierFichier:
        if (vu_fichier || !lire_option_texte(l, prefs.dernier_fichier)) return std::nullopt;
        vu_fichier = true;
        break;
      case ChampPrefs::DossierSauvegardes:
        if (vu_sauvegardes || !lire_option_texte(l, prefs.dossier_sauvegardes)) return std::nullopt;
        vu_sauvegardes = true;
        break;
      case ChampPrefs::Ignore:
        // Unknown names are not tracked, so they may repeat; their value must still be well formed
        // for the cursor to land on the next comma.
        if (!l.sauter_valeur()) return std::nullopt;
        break;
    }
    if (!l.blancs()) return std::nullopt;
    if (l.caractere(',')) continue;
    if (l.caractere(')')) break;
    return std::nullopt;
  }
  if (!l.blancs() || !l.fini()) return std::nullopt;
  return prefs;
}

// ---- Storage ----------------------------------------------------------------------------

std::optional<std::filesystem::path> Stockage::chemin_par_defaut() {
#ifdef _WIN32
  // Read as UTF-16: the user's name in the path may hold characters of no code page.
  const wchar_t* appdata = _wgetenv(L"APPDATA");
  if (appdata == nullptr || *appdata == L'\0') return std::nullopt;
  return std::filesystem::path(appdata) / IDENTIFIANT_APPLICATION / "stockage.ron";
#else
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative value falls through to HOME.
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / IDENTIFIANT_APPLICATION / "stockage.ron";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return std::filesystem::path(home) / ".config" / IDENTIFIANT_APPLICATION / "stockage.ron";
#endif
}

Stockage::Stockage(std::filesystem::path fichier) : fichier_(std::move(fichier)) {
  auto octets = lire_fichier(fichier_);
  if (!octets) return;
  const std::string_view texte(reinterpret_cast<const char*>(octets->data()), octets->size());
  // On failure valeurs_ stays empty and modifie_ false, so the file on disk is left as it is until
  // ecrire changes something.
  if (auto v = lire_texte(texte)) valeurs_ = std::move(*v);
}

std::optional<std::string> Stockage::lire(std::string_view cle) const {
  const auto it = valeurs_.find(std::string(cle));
  if (it == valeurs_.end()) return std::nullopt;
  return it->second;
}

void Stockage::ecrire(const std::string& cle, std::string valeur) {
  auto it = valeurs_.find(cle);
  // An equal value does not raise modifie_, which spares a rewrite of the file. A new key counts
  // as a change even with an empty text.
  if (it != valeurs_.end() && it->second == valeur) return;
  valeurs_[cle] = std::move(valeur);
  modifie_ = true;
}

Resultat<void> Stockage::enregistrer() {
  if (!modifie_) return {};
  if (auto r = creer_dossiers(fichier_.parent_path()); !r) return r;
  const std::string texte = ecrire_texte(valeurs_);
  auto r = ecrire_atomique(fichier_, std::span(reinterpret_cast<const uint8_t*>(texte.data()), texte.size()));
  // Cleared only on success: after a failed write the next call tries again.
  if (r) modifie_ = false;
  return r;
}

std::string Stockage::ecrire_texte(const std::map<std::string, std::string>& valeurs) {
  std::string s = "{\n";
  // The map iterates in key order, so equal contents give identical text. The comma after the last
  // entry is one lire_texte accepts.
  for (const auto& [cle, valeur] : valeurs) {
    s += "    ";
    ecrire_chaine_echappee(s, cle);
    s += ": ";
    ecrire_chaine_echappee(s, valeur);
    s += ",\n";
  }
  s += "}\n";
  return s;
}

std::optional<std::map<std::string, std::string>> Stockage::lire_texte(std::string_view texte) {
  Lecteur l(texte);
  std::map<std::string, std::string> valeurs;
  if (!l.blancs() || !l.caractere('{')) return std::nullopt;
  for (;;) {
    if (!l.blancs()) return std::nullopt;
    if (l.caractere('}')) break;
    std::string cle, valeur;
    if (!l.voit_chaine() || !l.chaine(cle) || !l.blancs() || !l.caractere(':') || !l.blancs()) return std::nullopt;
    // Unlike a repeated preference field, a repeated key is accepted and its last text wins. An
    // entry skipped for its kind is not in the map, so the next write of the file leaves it out.
    if (l.voit_chaine()) {
      if (!l.chaine(valeur)) return std::nullopt;
      valeurs[std::move(cle)] = std::move(valeur);
    } else if (!l.sauter_valeur()) {  // a value of another kind is not ours: dropped
      return std::nullopt;
    }
    if (!l.blancs()) return std::nullopt;
    if (l.caractere(',')) continue;
    if (l.caractere('}')) break;
    return std::nullopt;
  }
  if (!l.blancs() || !l.fini()) return std::nullopt;
  return valeurs;
}

Prefs lire_preferences(const Stockage* stockage) {
  if (stockage == nullptr) return {};
  const auto texte = stockage->lire(CLE_PREFS);
  if (!texte) return {};
  return lire_prefs(*texte).value_or(Prefs{});
}

// Called with unchanged preferences, this produces the same text, and ecrire then leaves the
// storage unmodified.
void sauver_preferences(Appli& appli, Stockage& stockage) { stockage.ecrire(CLE_PREFS, ecrire_prefs(appli.prefs)); }
