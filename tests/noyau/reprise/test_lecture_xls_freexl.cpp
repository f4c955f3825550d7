// Our reading of the older workbooks compared cell by cell with an independent reader
// (freexl), where that reader can tell: it drops booleans and formula results, loses the day
// part of durations and does not say which sheets are hidden.
#include <gtest/gtest.h>

#include <string>

#include "noyau/reprise/classeur.hpp"
#include "tests/noyau/reprise/outils_classeur.hpp"

#if DK_FREEXL
#include <freexl.h>
#endif

namespace test_lecture_xls_freexl {

using essai_classeur::fixture;
using essai_classeur::valeur;

// Cells where the two readers differ by design.
struct Ecart {
  const char* fichier;
  const char* feuille;
  unsigned int ligne;  // from 1
  unsigned short colonne;
};
const Ecart ECARTS[] = {
    // 45366.999999995: freexl cuts the time, ours rounds it to the millisecond first.
    {"complet.xls", "Valeurs", 7, 1},
    // Formula results, which freexl leaves empty.
    {"complet.xls", "Valeurs", 14, 1},
    {"chaines-partagees.xls", "Textes", 5, 0},
    {"chaines-partagees.xls", "Textes", 6, 0},
};

[[maybe_unused]] bool ecart_connu(std::string_view fichier, std::string_view feuille, unsigned int ligne, unsigned short colonne) {
  for (const auto& e : ECARTS)
    if (fichier == e.fichier && feuille == e.feuille && ligne == e.ligne && colonne == e.colonne) return true;
  return false;
}

TEST(LectureXlsFreexl, MemesValeursQueLeLecteurIndependant) {
#if !DK_FREEXL
  GTEST_SKIP() << "freexl absent (paquet libfreexl-dev)";
#else
  for (const char* nom : {"complet.xls", "chaines-partagees.xls", "chaines-longues.xls", "epoque-1904.xls"}) {
    SCOPED_TRACE(nom);
    const auto nous = lire_classeur(fixture(nom));
    ASSERT_TRUE(nous);
    const void* h = nullptr;
    ASSERT_EQ(freexl_open(fixture(nom).c_str(), &h), FREEXL_OK);
    unsigned int nb = 0;
    ASSERT_EQ(freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &nb), FREEXL_OK);
    ASSERT_EQ(nb, nous->feuilles.size());
    std::size_t comparees = 0;
    for (unsigned short i = 0; i < nb; ++i) {
      const FeuilleClasseur& f = nous->feuilles[i];
      const char* nom_feuille = nullptr;
      ASSERT_EQ(freexl_get_worksheet_name(h, i, &nom_feuille), FREEXL_OK);
      EXPECT_EQ(f.nom, nom_feuille);
      ASSERT_EQ(freexl_select_active_worksheet(h, i), FREEXL_OK);
      unsigned int lignes = 0;
      unsigned short colonnes = 0;
      ASSERT_EQ(freexl_worksheet_dimensions(h, &lignes, &colonnes), FREEXL_OK);
      for (unsigned int l = 0; l < lignes; ++l) {
        for (unsigned short c = 0; c < colonnes; ++c) {
          FreeXL_CellValue v;
          ASSERT_EQ(freexl_get_cell_value(h, l, c, &v), FREEXL_OK);
          const ValeurCellule n = valeur(f, l + 1, c);
          SCOPED_TRACE(testing::Message() << f.nom << " " << l + 1 << "," << c);
          if (ecart_connu(nom, f.nom, l + 1, c)) continue;
          switch (v.type) {
            case FREEXL_CELL_NULL:
              // freexl leaves booleans and error values empty.
              EXPECT_TRUE(n.index() == cellule::Vide || n.index() == cellule::Booleen);
              break;
            case FREEXL_CELL_INT:
              EXPECT_EQ(n, ValeurCellule(static_cast<double>(v.value.int_value)));
              break;
            case FREEXL_CELL_DOUBLE:
              EXPECT_EQ(n, ValeurCellule(v.value.double_value));
              break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
              EXPECT_EQ(n, ValeurCellule(std::string(v.value.text_value)));
              break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
              const std::string t = v.value.text_value;
              ASSERT_EQ(n.index(), cellule::DateCellule);
              EXPECT_EQ(date_iso(std::get<Date>(n)), t.substr(0, 10));
              break;
            }
            case FREEXL_CELL_TIME:
              // A time of day or a duration (whose days freexl drops): a number for us.
              EXPECT_EQ(n.index(), cellule::Nombre);
              break;
            default:
              ADD_FAILURE() << "type " << v.type;
          }
          ++comparees;
        }
      }
    }
    freexl_close(h);
    EXPECT_GT(comparees, 0u);
  }
#endif
}

}  // namespace test_lecture_xls_freexl
