/*
 * Loads a workbook from a path or from bytes already in memory, and words in French the failures
 * shown to the user. A path is first turned into a displayable name, its size is checked, and its
 * bytes are loaded whole before any parsing. The extension then picks a format reader, or the four
 * are tried in turn; when none opens the bytes, their content is examined to pick a second one.
 * The same limits are passed down through these steps, and no state is kept between two calls.
 */
#include "noyau/reprise/classeur.hpp"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

#include "noyau/affichage/format.hpp"
#include "noyau/fichier/sauvegarde.hpp"
#include "noyau/reprise/archive_zip.hpp"
#include "noyau/reprise/lecture_commune.hpp"
#include "noyau/reprise/lecture_formats.hpp"

std::string message_classeur_illisible(std::string_view nom_fichier) {
  std::string m = "Ce fichier n'a pas pu être lu comme un classeur Excel (";
  m += nom_fichier;
  m += "). S'il est protégé par un mot de passe ou ouvert dans Excel, fermez-le ou enregistrez-en une copie "
       "sans mot de passe, puis réessayez. Sinon, ouvrez-le dans Excel et enregistrez-le au format .xlsx.";
  return m;
}

namespace {

// "5 000 000", "128 Mo": counts and sizes as the messages write them (a size in the largest unit
// it holds whole).
std::string nombre_entier(uint64_t n) { return format_nombre(static_cast<double>(n), 0, 0); }
// The shift drops the remainder, so the figure is rounded down: 128 << 20 gives "128 Mo", and
// 1,572,864 bytes (one and a half) give "1 Mo".
std::string mega_octets(uint64_t octets) {
  if (octets >= (1u << 20)) return nombre_entier(octets >> 20) + " Mo";
  if (octets >= (1u << 10)) return nombre_entier(octets >> 10) + " Ko";
  return nombre_entier(octets) + " octets";
}

}  // namespace

std::string message_fichier_trop_volumineux(std::string_view nom_fichier, const LimitesLecture& limites) {
  std::string m = "Ce fichier est trop volumineux pour être repris (";
  m += nom_fichier;
  m += ") : un classeur à reprendre ne doit pas dépasser " + mega_octets(limites.octets_fichier) +
       ". Enregistrez-en une copie sans les images ni les feuilles qui ne sont pas à reprendre, puis réessayez.";
  return m;
}

std::string message_classeur_trop_volumineux(std::string_view nom_fichier, const LimitesLecture& limites) {
  std::string m = "Ce classeur est trop volumineux pour être repris (";
  m += nom_fichier;
  m += ") : une feuille ne peut pas tenir plus de " + nombre_entier(limites.cellules_feuille) +
       " cellules, ni le classeur plus de " + nombre_entier(limites.cellules_classeur) + " cellules et " +
       mega_octets(limites.octets_textes) +
       " de textes. Enregistrez-en une copie qui ne garde que les feuilles à reprendre, puis réessayez.";
  return m;
}

std::optional<FormatClasseur> format_par_extension(std::string_view nom) {
  // Searching from the end keeps earlier dots in the name: "bilan.v2.xlsx" gives "xlsx", not
  // "v2.xlsx".
  const std::size_t point = nom.rfind('.');
  // A name's first "." starts no extension (".xlsx", ".." have none).
  if (point == std::string_view::npos || point == 0) return std::nullopt;
  const std::string_view ext = nom.substr(point + 1);
  if (ext == "xls" || ext == "xla") return FormatClasseur::Xls;
  if (ext == "xlsx" || ext == "xlsm" || ext == "xlam") return FormatClasseur::Xlsx;
  if (ext == "xlsb") return FormatClasseur::Xlsb;
  if (ext == "ods") return FormatClasseur::Ods;
  return std::nullopt;
}

namespace {

constexpr std::array<uint8_t, 8> SIGNATURE_COMPOSE = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::string_view TYPE_ODS = "application/vnd.oasis.opendocument.spreadsheet";

}  // namespace

std::optional<FormatClasseur> format_par_contenu(std::span<const uint8_t> octets) {
  // The size test comes first because memcmp would read past the end of an input shorter than the
  // 8 signature bytes.
  if (octets.size() >= SIGNATURE_COMPOSE.size() &&
      std::memcmp(octets.data(), SIGNATURE_COMPOSE.data(), SIGNATURE_COMPOSE.size()) == 0)
    return FormatClasseur::Xls;
  const auto archive = ArchiveZip::ouvrir(octets);
  if (!archive) return std::nullopt;
  // The package relationships and the mimetype entry are small: a generous bound suffices.
  constexpr uint64_t MAX = 1u << 20;
  // An XML and a binary workbook are both zip packages, so the part their main relationship points
  // to tells them apart. With no such relationship, or a target ending otherwise, control goes on
  // to the "mimetype" test.
  if (const auto relations = lire_relations(*archive, "", MAX)) {
    if (const RelationPaquet* doc = relation_de_type(*relations, "officeDocument")) {
      if (finit_par_sans_casse(doc->cible, ".xml")) return FormatClasseur::Xlsx;
      if (finit_par_sans_casse(doc->cible, ".bin")) return FormatClasseur::Xlsb;
    }
  }
  if (const auto type = archive->lire("mimetype", MAX)) {
    // The type may be followed by spaces and line ends alone. A longer type with the same
    // beginning, such as "…spreadsheet-template", is refused. The prefix test also guarantees that
    // the text is long enough for the search that follows.
    if (std::string_view(*type).substr(0, TYPE_ODS.size()) == TYPE_ODS &&
        std::string_view(*type).find_first_not_of(" \r\n", TYPE_ODS.size()) == std::string_view::npos)
      return FormatClasseur::Ods;
  }
  return std::nullopt;
}

Resultat<Classeur> lire_format(FormatClasseur format, std::span<const uint8_t> octets, const LimitesLecture& limites) {
  switch (format) {
    case FormatClasseur::Xls:
      return lire_xls(octets, limites);
    case FormatClasseur::Xlsx:
      return lire_xlsx(octets, limites);
    case FormatClasseur::Xlsb:
      return lire_xlsb(octets, limites);
    case FormatClasseur::Ods:
      return lire_ods(octets, limites);
  }
  // Reached only by a value outside the four enumerators, since each case returns.
  return echec("format inconnu");
}

Resultat<Classeur> lire_classeur_octets(std::string_view nom_fichier, std::span<const uint8_t> octets,
                                        const LimitesLecture& limites) {
  // Takes successful results only: it dereferences r without testing it, so each caller checks the
  // result first.
  const auto terminer = [&](Resultat<Classeur> r) -> Resultat<Classeur> {
    // A workbook opened whose every sheet was refused is a failure too.
    if (r->feuilles.empty()) {
      return echec(r->trop_volumineux ? message_classeur_trop_volumineux(nom_fichier, limites)
                                      : message_classeur_illisible(nom_fichier));
    }
    return r;
  };
  if (octets.size() > limites.octets_fichier) return echec(message_fichier_trop_volumineux(nom_fichier, limites));
  // First attempt: the reader the extension names, or the four in turn.
  if (const auto format = format_par_extension(nom_fichier)) {
    // Once a reader opens the bytes its answer is final, even when terminer turns it into a
    // failure for lack of sheets; the content is then not examined.
    if (auto r = lire_format(*format, octets, limites)) return terminer(std::move(r));
  } else {
    for (const FormatClasseur f : {FormatClasseur::Xls, FormatClasseur::Xlsx, FormatClasseur::Xlsb, FormatClasseur::Ods})
      if (auto r = lire_format(f, octets, limites)) return terminer(std::move(r));
  }
  // Second attempt: the format the content shows (a workbook saved under another extension).
  if (const auto format = format_par_contenu(octets)) {
    // For instance, "suivi.xls" holding a zip package with an XML workbook part fails in lire_xls,
    // then is recognised here as Xlsx and goes to lire_xlsx.
    if (auto r = lire_format(*format, octets, limites)) return terminer(std::move(r));
  }
  return echec(message_classeur_illisible(nom_fichier));
}

namespace {

// The file name as text: the last component, every invalid sequence replaced by U+FFFD.
std::string texte_nom(const std::filesystem::path& chemin) {
  const std::filesystem::path nom = chemin.filename();
#ifdef _WIN32
  const std::wstring& w = nom.native();
  std::string s;
  // A Windows path is held as 16-bit units in little-endian order, so its memory can be passed as
  // UTF-16LE bytes. The last argument counts units, not bytes.
  ajouter_utf16le(s, reinterpret_cast<const uint8_t*>(w.data()), w.size());
  return s;
#else
  return utf8_valide(nom.native());
#endif
}

// The whole file, or nothing when it cannot be read, is not a regular file (a folder, a named
// pipe that would block) or is larger than `max`.
std::optional<std::vector<uint8_t>> lire_octets(const std::filesystem::path& chemin, uint64_t max) {
  std::error_code e;
  // status follows symbolic links, so a link to a regular file is accepted. The check precedes the
  // opening because opening a named pipe may already block.
  const auto etat = std::filesystem::status(chemin, e);
  if (e || !std::filesystem::is_regular_file(etat)) return std::nullopt;
  std::ifstream f(chemin, std::ios::binary);
  if (!f) return std::nullopt;
  std::vector<uint8_t> octets;
  // The announced size is a hint for the allocation and nothing more: an error here is ignored,
  // and the loop below counts the bytes that really come.
  const uint64_t taille = std::filesystem::file_size(chemin, e);
  if (!e) octets.reserve(static_cast<std::size_t>(std::min(taille, max)));
  char bloc[65536];
  // The last read usually falls short and puts the stream in a failed state, but gcount still
  // gives the bytes obtained. They are appended before the loop condition is tested again.
  while (f) {
    f.read(bloc, sizeof bloc);
    const auto n = static_cast<std::size_t>(f.gcount());
    // Written as a subtraction that cannot wrap, since octets never holds more than max. With a
    // max of 100 and 90 bytes held, a block of 10 is kept and one of 11 ends the reading.
    if (n > max - octets.size()) return std::nullopt;
    octets.insert(octets.end(), bloc, bloc + n);
  }
  // Reaching the end also sets the fail state, so bad() is what singles out a real input error; a
  // partial file is never returned.
  if (f.bad()) return std::nullopt;
  return octets;
}

}  // namespace

Resultat<Classeur> lire_classeur(const std::filesystem::path& chemin, const LimitesLecture& limites) {
  const std::string nom = texte_nom(chemin);
  std::error_code e;
  // Asked before loading because lire_octets returns nothing for any failure, and a file that is
  // too large would then get the general message. When the size cannot be obtained, the decision
  // is left to lire_octets.
  const uint64_t taille = std::filesystem::file_size(chemin, e);
  if (!e && taille > limites.octets_fichier) return echec(message_fichier_trop_volumineux(nom, limites));
  const auto octets = lire_octets(chemin, limites.octets_fichier);
  if (!octets) return echec(message_classeur_illisible(nom));
  return lire_classeur_octets(nom, *octets, limites);
}
