#include "noyau/documents/classeur.hpp"

#include <sodium.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "noyau/texte/unicode.hpp"

namespace {

// Advance widths of the printable ASCII characters in the workbook's default font (Calibri),
// in font units of a 2048-unit em, from the space (0x20) to the tilde (0x7E).
constexpr uint16_t AVANCES_ASCII[95] = {
    463,  534,  714,  1038, 1038, 1464, 1400, 387,  621,  621,  1038, 1038, 512,  627,  517,  800,   // sp ! " # $ % & ' ( ) * + , - . /
    1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038,                                      // 0-9
    548,  548,  1038, 1038, 1038, 943,  1874,                                                        // : ; < = > ? @
    1185, 1114, 1092, 1260, 1000, 941,  1292, 1276, 516,  653,  1064, 861,  1751,                    // A-M
    1322, 1356, 1058, 1378, 1112, 941,  998,  1314, 1162, 1822, 1063, 998,  959,                     // N-Z
    628,  800,  628,  1038, 1038, 585,                                                               // [ \ ] ^ _ `
    981,  1076, 866,  1076, 1019, 625,  964,  1076, 470,  490,  931,  470,  1636,                    // a-m
    1076, 1080, 1076, 1076, 714,  801,  686,  1076, 925,  1464, 887,  927,  809,                     // n-z
    644,  941,  644,  1038,                                                                          // { | } ~
};

// The default font is 11 points, shown at 96 pixels per inch.
constexpr double PIXELS_PAR_UNITE = 11.0 * 96.0 / 72.0 / 2048.0;
// Bold glyphs of the font are a little wider.
constexpr double FACTEUR_GRAS = 1.06;
// Space a cell keeps around its content.
constexpr uint32_t MARGE_CELLULE = 7;
// The filter button drawn at the right of each header cell.
constexpr uint32_t BOUTON_FILTRE = 16;
// "dd/mm/yyyy": eight digits and two slashes.
constexpr uint32_t UNITES_DATE = 8 * 1038 + 2 * 800;
// The "General" display of a number shows at most eleven characters.
constexpr std::size_t CARACTERES_NOMBRE_MAX = 11;

uint32_t unites_caractere(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return AVANCES_ASCII[c - 0x20];
  if (c == 0x202F || c == 0x2009) return 300;  // narrow and thin spaces
  if (c == 0xA0) return 463;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return 1150;  // accented capitals
  if (c >= 0xDF && c <= 0xFF && c != 0xF7) return 1000;  // accented small letters
  if (c >= 0x2E80) return 2048;                          // ideographs and the like: a full em
  if (c < 0x20) return 0;
  return 1038;
}

uint32_t en_pixels(double unites) { return static_cast<uint32_t>(std::ceil(unites * PIXELS_PAR_UNITE)); }

// How many characters the "General" display of the number takes.
std::size_t caracteres_nombre(double v) {
  if (!std::isfinite(v)) return 7;
  char tampon[64];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
  const std::size_t n = static_cast<std::size_t>(r.ptr - tampon);
  return std::min(n, CARACTERES_NOMBRE_MAX);
}

struct EffacementChaines {
  std::string& a;
  std::string& b;
  ~EffacementChaines() {
    if (a.capacity() != 0) sodium_memzero(a.data(), a.capacity());
    if (b.capacity() != 0) sodium_memzero(b.data(), b.capacity());
  }
};

struct ClasseurLibere {
  void operator()(lxw_workbook* c) const { lxw_workbook_free(c); }
};

std::string message_date(int32_t annee) {
  return "Date range error: 'Year: '" + std::to_string(annee) + "' outside Excel range of 1900-9999'";
}

}  // namespace

Resultat<double> numero_serie_excel(Date d) {
  const Amj a = d.amj();
  // Serial 0 is the day before 1 January 1900, written 0 January 1900 by the spreadsheet.
  const bool veille_1900 = a.annee == 1899 && a.mois == 12 && a.jour == 31;
  if ((a.annee < 1900 && !veille_1900) || a.annee > 9999) return echec(message_date(a.annee));
  constexpr int64_t JOURS_1899_12_30 = 25569;  // 1 January 1970 is serial 25569
  int64_t serie = d.jours_depuis_epoque() + JOURS_1899_12_30;
  // Before 1 March 1900 the serials run one lower: the fictitious 29 February 1900 comes after.
  if (a.annee < 1900 || (a.annee == 1900 && a.mois <= 2)) serie -= 1;
  return static_cast<double>(serie);
}

uint32_t largeur_texte_pixels(std::string_view texte, bool gras) {
  uint64_t unites = 0;
  for (std::size_t pos = 0; pos < texte.size();) unites += unites_caractere(decoder_utf8(texte, pos));
  return en_pixels(static_cast<double>(unites) * (gras ? FACTEUR_GRAS : 1.0));
}

std::vector<uint32_t> largeurs_colonnes(const FeuilleExport& f) {
  std::vector<uint32_t> largeurs(f.colonnes.size(), 0);
  for (std::size_t j = 0; j < f.colonnes.size(); ++j)
    largeurs[j] = largeur_texte_pixels(f.colonnes[j], true) + BOUTON_FILTRE;
  // Width in font units of the widest number and date of each column: they are measured
  // once at the end, texts as they come.
  const uint32_t date_px = en_pixels(UNITES_DATE);
  for (const auto& ligne : f.lignes) {
    const std::size_t n = std::min(ligne.size(), largeurs.size());
    for (std::size_t j = 0; j < n; ++j) {
      uint32_t px = 0;
      if (const auto* t = std::get_if<CelluleTexte>(&ligne[j])) {
        // A text at least as wide as the cap needs no exact measure.
        if (t->texte.size() > 4 * LARGEUR_COLONNE_MAX) {
          px = LARGEUR_COLONNE_MAX;
        } else {
          px = largeur_texte_pixels(t->texte, false);
        }
      } else if (const auto* n = std::get_if<CelluleNombre>(&ligne[j])) {
        px = en_pixels(1038.0 * static_cast<double>(caracteres_nombre(n->valeur)));
      } else if (std::holds_alternative<CelluleDate>(ligne[j])) {
        px = date_px;
      }
      largeurs[j] = std::max(largeurs[j], px);
    }
  }
  for (auto& l : largeurs) l = std::min(l + MARGE_CELLULE, LARGEUR_COLONNE_MAX);
  return largeurs;
}

Resultat<std::size_t> ecrire_classeur(const std::vector<FeuilleExport>& feuilles, const std::string& chemin,
                                      const SuiviEcritureClasseur& suivre, int* erreur_c) {
  constexpr std::size_t PAS_SUIVI = 4096;
  std::size_t ecrites = 0;
  // Rows go to the file as they are written, texts inline: a large dossier's workbook is
  // written in half the memory and faster than with every cell held until the end.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  std::unique_ptr<lxw_workbook, ClasseurLibere> classeur(workbook_new_opt(chemin.c_str(), &options));
  if (!classeur) return echec(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));

  lxw_format* entete = workbook_add_format(classeur.get());
  format_set_bold(entete);
  format_set_pattern(entete, LXW_PATTERN_SOLID);
  format_set_bg_color(entete, 0xE7EEF5);
  lxw_format* format_date = workbook_add_format(classeur.get());
  format_set_num_format(format_date, "dd/mm/yyyy");

  const auto erreur = [](lxw_error e) { return echec(lxw_strerror(e)); };
  std::string tampon;
  std::string chaine;
  // The texts last copied for the writer may be health data: wiped on every way out.
  const EffacementChaines effacement{tampon, chaine};
  std::string nom;
  for (const FeuilleExport& f : feuilles) {
    nom.assign(f.nom);
    if (const lxw_error e = workbook_validate_sheet_name(classeur.get(), nom.c_str())) return erreur(e);
    lxw_worksheet* ws = workbook_add_worksheet(classeur.get(), nom.c_str());
    if (!ws) return erreur(LXW_ERROR_MEMORY_MALLOC_FAILED);

    for (std::size_t j = 0; j < f.colonnes.size(); ++j) {
      if (j > LXW_COL_MAX - 1) return erreur(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
      const std::string_view t = texte_pour_classeur(f.colonnes[j], tampon);
      const std::string texte(t);
      if (const lxw_error e = worksheet_write_string(ws, 0, static_cast<lxw_col_t>(j), texte.c_str(), entete))
        return erreur(e);
    }
    for (std::size_t i = 0; i < f.lignes.size(); ++i) {
      if (i + 1 > LXW_ROW_MAX - 1) return erreur(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
      if (suivre && ++ecrites % PAS_SUIVI == 0 && !suivre(ecrites)) return echec(TEXTE_ECRITURE_ARRETEE);
      const auto ligne_xl = static_cast<lxw_row_t>(i + 1);
      const std::span<const CelluleExport> ligne = f.lignes[i];
      for (std::size_t j = 0; j < ligne.size(); ++j) {
        if (j > LXW_COL_MAX - 1) return erreur(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        const auto col = static_cast<lxw_col_t>(j);
        lxw_error e = LXW_NO_ERROR;
        if (const auto* t = std::get_if<CelluleTexte>(&ligne[j])) {
          const std::string_view sur = texte_pour_classeur(t->texte, tampon);
          // The writer wants a C string: the cell holds a view, copied unless it had to be
          // rewritten into the buffer (which is one).
          const char* c = tampon.c_str();
          if (sur.data() != tampon.data()) {
            chaine.assign(sur);
            c = chaine.c_str();
          }
          e = worksheet_write_string(ws, ligne_xl, col, c, nullptr);
        } else if (const auto* n = std::get_if<CelluleNombre>(&ligne[j])) {
          e = worksheet_write_number(ws, ligne_xl, col, n->valeur, nullptr);
        } else if (const auto* d = std::get_if<CelluleDate>(&ligne[j])) {
          auto serie = numero_serie_excel(d->date);
          if (!serie) return echec(serie.erreur());
          e = worksheet_write_number(ws, ligne_xl, col, *serie, format_date);
        }
        if (e) return erreur(e);
      }
    }
    if (suivre && !suivre(ecrites)) return echec(TEXTE_ECRITURE_ARRETEE);
    worksheet_freeze_panes(ws, 1, 0);
    if (!f.colonnes.empty()) {
      const auto derniere_col = static_cast<lxw_col_t>(f.colonnes.size() - 1);
      if (const lxw_error e = worksheet_autofilter(ws, 0, 0, static_cast<lxw_row_t>(f.lignes.size()), derniere_col))
        return erreur(e);
    }
    const auto largeurs = largeurs_colonnes(f);
    for (std::size_t j = 0; j < largeurs.size(); ++j) {
      const auto col = static_cast<lxw_col_t>(j);
      worksheet_set_column_pixels(ws, col, col, largeurs[j], nullptr);
    }
  }
  // Closing serialises and writes the file, then frees the workbook whatever happens.
  const auto e = static_cast<lxw_error>(fermer_classeur(classeur.release(), erreur_c));
  if (e) return erreur(e);
  return feuilles.size();
}
