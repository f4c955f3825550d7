#include "noyau/texte/texte_classeur.hpp"

#include <sodium.h>
#include <xlsxwriter.h>

#include <cerrno>

#include "noyau/texte/unicode.hpp"

namespace {

bool est_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "_x" then four hexadecimal digits then "_" at `pos`: the file format's escape of one UTF-16 unit.
bool ressemble_echappement(std::string_view t, std::size_t pos) {
  if (pos + 7 > t.size() || t[pos] != '_' || t[pos + 1] != 'x' || t[pos + 6] != '_') return false;
  return est_hex(t[pos + 2]) && est_hex(t[pos + 3]) && est_hex(t[pos + 4]) && est_hex(t[pos + 5]);
}

// The writer escapes the control characters itself except NUL (which would end its C
// string); XML cannot hold U+FFFE and U+FFFF either.
bool a_echapper(char32_t c) { return c == 0 || c == 0xFFFE || c == 0xFFFF; }

// "_x" then four hexadecimal digits then "_".
constexpr std::size_t TAILLE_ECHAPPEMENT = 7;

std::size_t taille_utf8(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void ajouter_echappement(std::string& s, char32_t c) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  s += "_x";
  for (int decalage = 12; decalage >= 0; decalage -= 4) s.push_back(HEX[(c >> decalage) & 0xF]);
  s.push_back('_');
}

}  // namespace

std::string_view texte_pour_classeur(std::string_view t, std::string& tampon) {
  // First look for anything to change, so that the usual text is handed on untouched; the
  // size of the changed text is counted on the way.
  std::size_t pos = 0;
  bool a_changer = false;
  std::size_t taille = 0;
  while (pos < t.size()) {
    const unsigned char o = static_cast<unsigned char>(t[pos]);
    if (o >= 0x20 && o < 0x80) {
      if (ressemble_echappement(t, pos)) {
        a_changer = true;
        taille += TAILLE_ECHAPPEMENT;
      } else {
        taille += 1;
      }
      ++pos;
      continue;
    }
    const std::size_t debut = pos;
    const char32_t c = decoder_utf8(t, pos);
    if (a_echapper(c)) {
      a_changer = true;
      taille += TAILLE_ECHAPPEMENT;
    } else {
      a_changer = a_changer || (c == 0xFFFD && t.substr(debut, pos - debut) != "\xEF\xBF\xBD");
      taille += taille_utf8(c);
    }
  }
  if (!a_changer) return t;

  // Room for the whole text at once: a buffer that grew would leave the text it held so far in
  // the block it gives back. The one it replaces is wiped first, for the same reason.
  if (tampon.capacity() < taille) {
    sodium_memzero(tampon.data(), tampon.capacity());
    std::string().swap(tampon);
    tampon.reserve(taille);
  }
  tampon.clear();
  for (pos = 0; pos < t.size();) {
    if (ressemble_echappement(t, pos)) {
      // "_x005F_" is the escaped underscore: the reader then shows the rest as typed.
      tampon += "_x005F_";
      ++pos;
      continue;
    }
    const char32_t c = decoder_utf8(t, pos);
    if (a_echapper(c)) {
      ajouter_echappement(tampon, c);
    } else {
      encoder_utf8(tampon, c);
    }
  }
  return tampon;
}

std::size_t longueur_dans_la_cellule(std::string_view t) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < t.size();) n += decoder_utf8(t, pos) > 0xFFFF ? 2 : 1;
  return n;
}

int fermer_classeur(void* classeur, int* erreur_c) {
  errno = 0;
  const lxw_error e = workbook_close(static_cast<lxw_workbook*>(classeur));
  const int numero = errno;  // before anything else may change it
  if (erreur_c) {
    *erreur_c = 0;
    switch (e) {
      case LXW_ERROR_CREATING_XLSX_FILE:
      case LXW_ERROR_CREATING_TMPFILE:
      case LXW_ERROR_READING_TMPFILE:
      case LXW_ERROR_ZIP_FILE_OPERATION:
      case LXW_ERROR_ZIP_FILE_ADD:
      case LXW_ERROR_ZIP_CLOSE:
        *erreur_c = numero;
        break;
      default:
        break;
    }
  }
  return e;
}
