/*
 * Builds the empty takeover template with libxlsxwriter. `formats_modele` reduces the import
 * tables to the columns the template shows, and `ecrire_modele_excel` turns such descriptions into
 * a workbook. The drop-down sources are laid out first, because each sheet's validation formulas
 * name cells of "Listes", which is written last from the same layout. One `Ecrivain` then creates
 * the sheets in their final order, sharing its formats and text buffers between them. Nothing
 * reaches the disk until the workbook is closed.
 */
#include "noyau/reprise/modele_excel.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "noyau/reprise/formats.hpp"
#include "noyau/reprise/valeurs.hpp"
#include "noyau/texte/texte_classeur.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

constexpr const char* AUTEUR_NOTES = "Dozar Kavel";
constexpr const char* MESSAGE_LISTE = "Choisissez une valeur dans la liste déroulante, ou laissez la cellule vide.";
constexpr const char* FEUILLE_GUIDE = "Guide";
constexpr const char* FEUILLE_LISTES = "Listes";

constexpr double LARGEUR_GUIDE = 110;
constexpr double LARGEUR_LISTES = 34;
constexpr std::size_t LARGEUR_MIN = 14;
constexpr std::size_t LARGEUR_MAX = 34;
constexpr std::size_t MARGE_LIBELLE = 4;
constexpr double HAUTEUR_ENTETE = 32.25;  // 43 pixels: two lines of a wrapped header
constexpr std::size_t TITRE_ERREUR_MAX = 32;  // the spreadsheet's limit for an error box title

constexpr uint32_t BLEU_ARDOISE = 0x3D5A73;
constexpr uint32_t BLEU_PALE = 0xE7EEF5;
constexpr uint32_t BLANC = 0xFFFFFF;

constexpr std::string_view PUCE = "•";

// One entry per row of the guide sheet; adjacent literals join into one entry, so a comma ends a
// row. Styling follows from position and first character: row 0 is the title, row 1 body text, and
// any later row is a section heading unless it starts with the bullet.
constexpr std::string_view LIGNES_GUIDE[] = {
    "Modèle Excel de Dozar Kavel",
    "Ce fichier reste sur votre poste. Remplissez-le, puis reprenez-le dans Dozar Kavel : « Reprendre un fichier "
    "Excel », sur l'écran d'ouverture, crée un dossier de suivi chiffré.",
    "Les quatre feuilles",
    "•  Bénéficiaires (obligatoire) : une ligne par personne accueillie.",
    "•  Bilans : une ligne par bilan (initial, intermédiaire ou final) avec les résultats des tests.",
    "•  Séances : une ligne par inscription à un programme, avec le nombre de séances proposées et suivies.",
    "•  Orientations : une ligne par orientation vers un programme, un club, une association ou un professionnel.",
    "Les règles",
    "•  Donnez à chaque personne un identifiant unique (ex. B-0001) et reprenez-le à l'identique dans toutes les "
    "feuilles.",
    "•  N'indiquez jamais le numéro de sécurité sociale, ni de diagnostic ou de commentaire médical en texte libre.",
    "•  Saisissez les dates au format jj/mm/aaaa. Pour la naissance, l'année seule suffit.",
    "•  Choisissez les valeurs dans les listes déroulantes. Laissez la cellule vide si l'information n'est pas "
    "connue.",
    "•  Les en-têtes sur fond foncé sont obligatoires. Survolez un en-tête pour lire l'aide de la colonne.",
    "Vos données",
    "•  Ce fichier n'est pas chiffré : rangez-le dans un espace réservé à la structure et supprimez-le une fois le "
    "dossier repris et vérifié.",
};

// Runs only when writing stops before the closing call, which takes the workbook out of the
// `unique_ptr` and frees it itself.
struct ClasseurLibere {
  void operator()(lxw_workbook* c) const { lxw_workbook_free(c); }
};

// Counts code points rather than bytes, so "é" counts once although it takes two bytes. The loop
// ends because `decoder_utf8` moves `pos` forward.
std::size_t nombre_caracteres(std::string_view t) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < t.size(); ++n) (void)decoder_utf8(t, pos);
  return n;
}

// The first `n` characters of the text.
std::string_view debut_caracteres(std::string_view t, std::size_t n) {
  // `pos` stops on a character boundary, so the cut never splits a UTF-8 sequence; a text shorter
  // than `n` comes back whole.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < t.size(); ++i) (void)decoder_utf8(t, pos);
  return t.substr(0, pos);
}

// A 17-character label gives 17 + 4 = 21; a 4-character one is raised from 8 to 14, and anything
// over 30 characters stays at 34 and wraps in the header.
double largeur_colonne(std::string_view libelle) {
  return static_cast<double>(std::clamp(nombre_caracteres(libelle) + MARGE_LIBELLE, LARGEUR_MIN, LARGEUR_MAX));
}

// One column of "Listes": a value list and the label of the first column that uses it.
struct ColonneListes {
  // Both members are views, so the storage behind the sheet descriptions must outlive the layout.
  std::string_view entete;
  std::span<const std::string_view> valeurs;
};

// The columns of "Listes" in order of first use, equal lists sharing one, and for each list
// column of each sheet the index of its "Listes" column.
struct DispositionListes {
  std::vector<ColonneListes> colonnes;
  std::vector<std::vector<std::size_t>> index;  // [sheet][column]; meaningless for other columns
};

// Lists are compared by content and order, not by address. Columns using lists A, B, A give the
// "Listes" columns A, B and the indexes 0, 1, 0.
DispositionListes disposer_listes(const std::vector<FeuilleModele>& feuilles) {
  DispositionListes d;
  for (const FeuilleModele& f : feuilles) {
    // One slot per column, list or not, so that `index[j]` lines up with `f.colonnes[j]` when the
    // sheet is written.
    auto& index = d.index.emplace_back(f.colonnes.size(), 0);
    for (std::size_t j = 0; j < f.colonnes.size(); ++j) {
      const auto& liste = f.colonnes[j].liste;
      if (!liste) continue;
      const auto meme = std::find_if(d.colonnes.begin(), d.colonnes.end(),
                                     [&](const ColonneListes& c) { return std::ranges::equal(c.valeurs, *liste); });
      // For a list not seen yet, `meme` is the end iterator and the distance equals the index the
      // new column is about to get. This must come before `push_back`, which invalidates the
      // iterator.
      index[j] = static_cast<std::size_t>(meme - d.colonnes.begin());
      if (meme == d.colonnes.end()) d.colonnes.push_back({f.colonnes[j].libelle, *liste});
    }
  }
  return d;
}

// The cell formats of the template.
struct Formats {
  // The workbook owns these formats and frees them with itself; they cannot be used with another
  // workbook.
  lxw_format* titre;
  lxw_format* section;
  lxw_format* corps;
  lxw_format* obligatoire;
  lxw_format* facultatif;
  lxw_format* date;
};

Formats creer_formats(lxw_workbook* c) {
  Formats f{};
  f.titre = workbook_add_format(c);
  format_set_bold(f.titre);
  format_set_font_size(f.titre, 16);
  format_set_font_color(f.titre, BLEU_ARDOISE);
  f.section = workbook_add_format(c);
  format_set_bold(f.section);
  format_set_font_size(f.section, 12);
  format_set_font_color(f.section, BLEU_ARDOISE);
  f.corps = workbook_add_format(c);
  format_set_text_wrap(f.corps);
  f.obligatoire = workbook_add_format(c);
  format_set_bold(f.obligatoire);
  format_set_font_color(f.obligatoire, BLANC);
  format_set_pattern(f.obligatoire, LXW_PATTERN_SOLID);
  format_set_bg_color(f.obligatoire, BLEU_ARDOISE);
  format_set_text_wrap(f.obligatoire);
  f.facultatif = workbook_add_format(c);
  format_set_bold(f.facultatif);
  format_set_font_color(f.facultatif, BLEU_ARDOISE);
  format_set_pattern(f.facultatif, LXW_PATTERN_SOLID);
  format_set_bg_color(f.facultatif, BLEU_PALE);
  format_set_text_wrap(f.facultatif);
  f.date = workbook_add_format(c);
  format_set_num_format(f.date, "dd/mm/yyyy");
  return f;
}

// Writes a workbook; the first error of the writer stops it.
class Ecrivain {
 public:
  // Borrows the workbook, which must be non-null and outlive this object.
  explicit Ecrivain(lxw_workbook* c) : c_(c), formats_(creer_formats(c)) {}

  lxw_error guide() {
    lxw_worksheet* ws = nullptr;
    // `LXW_NO_ERROR` is zero, so the condition holds only on failure; the same pattern passes
    // errors up throughout the class.
    if (const lxw_error e = feuille(FEUILLE_GUIDE, ws)) return e;
    if (const lxw_error e = worksheet_set_column(ws, 0, 0, LARGEUR_GUIDE, nullptr)) return e;
    for (std::size_t i = 0; i < std::size(LIGNES_GUIDE); ++i) {
      const std::string_view ligne = LIGNES_GUIDE[i];
      lxw_format* format = formats_.section;
      if (i == 0) {
        format = formats_.titre;
      } else if (i == 1 || ligne.starts_with(PUCE)) {
        format = formats_.corps;
      }
      if (const lxw_error e = ecrire(ws, static_cast<lxw_row_t>(i), 0, ligne, format)) return e;
    }
    return LXW_NO_ERROR;
  }

  // `index_listes` must have one entry per column of `f`, as `disposer_listes` builds it.
  lxw_error table(const FeuilleModele& f, const std::vector<std::size_t>& index_listes) {
    lxw_worksheet* ws = nullptr;
    if (const lxw_error e = feuille(f.nom, ws)) return e;
    if (const lxw_error e = worksheet_set_row(ws, 0, HAUTEUR_ENTETE, nullptr)) return e;
    for (std::size_t j = 0; j < f.colonnes.size(); ++j) {
      const ColonneModele& c = f.colonnes[j];
      // Checked before the cast, since a larger index could be truncated by the narrower column
      // type.
      if (j >= LXW_COL_MAX) return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
      const auto col = static_cast<lxw_col_t>(j);
      // A column format applies to cells without one of their own, so the dates typed below take
      // it while the header keeps its own style.
      lxw_format* format_colonne = c.date ? formats_.date : nullptr;
      if (const lxw_error e = worksheet_set_column(ws, col, col, largeur_colonne(c.libelle), format_colonne)) return e;
      if (const lxw_error e = ecrire(ws, 0, col, c.libelle, c.obligatoire ? formats_.obligatoire : formats_.facultatif))
        return e;
      if (const lxw_error e = note(ws, col, c.obligatoire ? "Obligatoire. " + std::string(c.aide) : std::string(c.aide)))
        return e;
      if (c.liste) {
        if (const lxw_error e = validation(ws, col, c, index_listes[j], c.liste->size())) return e;
      }
    }
    return LXW_NO_ERROR;
  }

  // The label goes in the first row and the values start in the second, which is where the ranges
  // built by `validation` begin.
  lxw_error listes(const std::vector<ColonneListes>& colonnes) {
    lxw_worksheet* ws = nullptr;
    if (const lxw_error e = feuille(FEUILLE_LISTES, ws)) return e;
    // Drop-downs can still read a hidden sheet.
    worksheet_hide(ws);
    if (colonnes.size() > LXW_COL_MAX) return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    // With no list at all, `size() - 1` would wrap around.
    if (!colonnes.empty()) {
      if (const lxw_error e =
              worksheet_set_column(ws, 0, static_cast<lxw_col_t>(colonnes.size() - 1), LARGEUR_LISTES, nullptr))
        return e;
    }
    for (std::size_t j = 0; j < colonnes.size(); ++j) {
      const auto col = static_cast<lxw_col_t>(j);
      if (const lxw_error e = ecrire(ws, 0, col, colonnes[j].entete, formats_.facultatif)) return e;
      for (std::size_t i = 0; i < colonnes[j].valeurs.size(); ++i) {
        if (const lxw_error e = ecrire(ws, static_cast<lxw_row_t>(i + 1), col, colonnes[j].valeurs[i], nullptr)) return e;
      }
    }
    return LXW_NO_ERROR;
  }

 private:
  // Validating first returns the precise reason for a bad name; a null sheet after that is
  // reported as a memory failure. `ws` is usable only on success.
  lxw_error feuille(std::string_view nom, lxw_worksheet*& ws) {
    const std::string n(nom);
    if (const lxw_error e = workbook_validate_sheet_name(c_, n.c_str())) return e;
    ws = workbook_add_worksheet(c_, n.c_str());
    return ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  }

  // The writer wants C strings; every text goes through the rewriting a reader needs.
  const char* sur(std::string_view texte) {
    // The copy guarantees a terminating null. The pointer lasts until the next call to `sur`, so a
    // single writer call can take only one text from it.
    texte_ = std::string(texte_pour_classeur(texte, tampon_));
    return texte_.c_str();
  }

  lxw_error ecrire(lxw_worksheet* ws, lxw_row_t ligne, lxw_col_t col, std::string_view texte, lxw_format* format) {
    return worksheet_write_string(ws, ligne, col, sur(texte), format);
  }

  lxw_error note(lxw_worksheet* ws, lxw_col_t col, const std::string& texte) {
    std::string auteur = AUTEUR_NOTES;
    lxw_comment_options options{};
    options.author = auteur.data();
    return worksheet_write_comment_opt(ws, 0, col, sur(texte), &options);
  }

  // Feeds the drop-down from a cell range, as a list written inside the rule is limited to 255
  // characters. Index 1 with 5 values gives "=Listes!$B$2:$B$6": the end row is `n + 1` because of
  // the header, and the dollar signs keep the range fixed on every row.
  lxw_error validation(lxw_worksheet* ws, lxw_col_t col, const ColonneModele& c, std::size_t index, std::size_t n) {
    const std::string lettres = lettre_colonne(static_cast<uint32_t>(index));
    std::string formule = "=" + std::string(FEUILLE_LISTES) + "!$" + lettres + "$2:$" + lettres + "$" + std::to_string(n + 1);
    std::string titre(texte_pour_classeur(debut_caracteres(c.libelle, TITRE_ERREUR_MAX), tampon_));
    std::string message = MESSAGE_LISTE;
    // Fields left at zero take the library's defaults: blank cells are accepted, the arrow is
    // shown and a value outside the list is refused.
    lxw_data_validation v{};
    v.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
    v.value_formula = formule.data();
    v.error_title = titre.data();
    v.error_message = message.data();
    // The writer counts rows from 0, so 1 to 2000 here are spreadsheet rows 2 to 2001.
    return worksheet_data_validation_range(ws, 1, col, DERNIERE_LIGNE_LISTE - 1, col, &v);
  }

  lxw_workbook* c_;
  Formats formats_;
  std::string tampon_;
  std::string texte_;
};

}  // namespace

// A table gets its sheet even if none of its columns is kept for the template.
std::vector<FeuilleModele> formats_modele() {
  std::vector<FeuilleModele> feuilles;
  for (const FormatTable& t : formats_import()) {
    FeuilleModele& f = feuilles.emplace_back();
    f.nom = t.nom;
    for (const FormatColonne& c : t.colonnes) {
      if (!c.dans_modele) continue;
      ColonneModele& m = f.colonnes.emplace_back();
      if (c.nature.genre == NatureColonne::Liste) m.liste = libelles_liste(c.nature.liste);
      m.libelle = c.libelle;
      m.aide = c.aide;
      m.obligatoire = c.obligatoire;
      m.date = c.nature.genre == NatureColonne::Date;
    }
  }
  return feuilles;
}

Resultat<void> ecrire_modele_excel(const std::vector<FeuilleModele>& feuilles, const std::string& chemin,
                                   int* erreur_c) {
  // Only allocates: an error before closing leaves any file at `chemin` untouched, and `erreur_c`
  // unset.
  std::unique_ptr<lxw_workbook, ClasseurLibere> classeur(workbook_new(chemin.c_str()));
  if (!classeur) return echec(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
  const DispositionListes listes = disposer_listes(feuilles);
  Ecrivain ecrivain(classeur.get());
  const auto erreur = [](lxw_error e) { return echec(lxw_strerror(e)); };
  if (const lxw_error e = ecrivain.guide()) return erreur(e);
  for (std::size_t i = 0; i < feuilles.size(); ++i) {
    if (const lxw_error e = ecrivain.table(feuilles[i], listes.index[i])) return erreur(e);
  }
  if (const lxw_error e = ecrivain.listes(listes.colonnes)) return erreur(e);
  // Closing serialises and writes the file, then frees the workbook whatever happens.
  if (const auto e = static_cast<lxw_error>(fermer_classeur(classeur.release(), erreur_c))) return erreur(e);
  return {};
}
