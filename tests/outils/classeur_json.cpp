// Our reading of workbooks as JSON, for the comparison with an independent reader
// (scripts/comparer-lecteurs-classeurs), and binary workbooks written by the tests' writer,
// which no library here writes:
//   classeur-json FICHIER...                one JSON line per file
//   classeur-json --xlsb-aleatoire GRAINE SORTIE   a binary workbook of random cells
//   classeur-json --xlsb-exemple SORTIE           every kind of cell record, for fixtures
// A line: {"fichier", "feuilles": [{"nom", "visible", "premiere_ligne", "premiere_colonne",
// "lignes"}], "illisibles"} or {"fichier", "erreur"}. A cell is null (empty), {"s": text},
// {"n": number}, {"d": "YYYY-MM-DD"} or {"b": true/false}.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "noyau/reprise/classeur.hpp"
#include "tests/noyau/reprise/ecrivain_xlsb.hpp"

namespace {

// Two paths share only main. Reading passes each file named through lire_classeur and turns its
// sheets, rows and cells into nested JSON arrays, printed as one line. Writing starts from
// squelette, which fixes the cell formats, lets aleatoire or exemple add sheets, and hands the
// bytes to ecrire. Cells name their format by its position in the skeleton's xf list, so that list
// and both builders must change together.
nlohmann::json cellule_json(const ValeurCellule& v) {
  // The cases must match the order of the variant's alternatives: if a label and the type taken
  // disagree, std::get throws. Any other index becomes null.
  switch (v.index()) {
    case cellule::Texte:
      return {{"s", std::get<std::string>(v)}};
    case cellule::Nombre:
      return {{"n", std::get<double>(v)}};
    case cellule::DateCellule:
      return {{"d", date_iso(std::get<Date>(v))}};
    case cellule::Booleen:
      return {{"b", std::get<bool>(v)}};
    default:
      return nullptr;
  }
}

nlohmann::json decrire(const char* chemin) {
  nlohmann::json j{{"fichier", chemin}};
  const auto r = lire_classeur(chemin);
  // A failed reading is still an output line, holding the path and the error without "feuilles",
  // and main goes on to the next file.
  if (!r) {
    j["erreur"] = r.erreur();
    return j;
  }
  auto& feuilles = j["feuilles"] = nlohmann::json::array();
  for (const auto& f : r->feuilles) {
    auto lignes = nlohmann::json::array();
    for (const auto& l : f.lignes) {
      auto ligne = nlohmann::json::array();
      for (const auto& c : l) ligne.push_back(cellule_json(c));
      lignes.push_back(std::move(ligne));
    }
    feuilles.push_back({{"nom", f.nom},
                        {"visible", f.visible},
                        {"premiere_ligne", f.premiere_ligne},
                        {"premiere_colonne", f.premiere_colonne},
                        {"lignes", std::move(lignes)}});
  }
  j["illisibles"] = r->feuilles_illisibles;
  return j;
}

bool ecrire(const char* chemin, const std::vector<uint8_t>& octets) {
  std::ofstream f(chemin, std::ios::binary);
  // If the file could not be opened, this write does nothing and the stream stays failed, so the
  // result is false and the program exits with 1.
  f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
  return static_cast<bool>(f);
}

// Cell formats of the written workbooks: 0 general, 1 a date, 2 a time, 3 a duration,
// 4 a custom date.
essai_xlsb::Classeur squelette() {
  essai_xlsb::Classeur c;
  c.formats = {{164, "dd/mm/yyyy"}, {165, "[h]:mm"}};
  // A cell's xf is a position here, and the value found is a number format id: xf 3 gives 165,
  // "[h]:mm", and xf 4 gives 164, "dd/mm/yyyy". Ids 14 and 20 are built into the format, so they
  // need no entry in formats.
  c.xf = {0, 14, 20, 165, 164};
  return c;
}

essai_xlsb::Classeur aleatoire(uint32_t graine) {
  using essai_xlsb::Genre;
  // Every choice comes from this one generator, so adding, removing or moving a draw changes the
  // workbook a seed gives. The distribution's algorithm is left to the standard library, so a seed
  // may give another workbook elsewhere.
  std::mt19937 g(graine);
  const auto entier = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
  // Twelve texts: the draws from 0 to 11 below, for shared strings as for inline and formula
  // texts, must follow this count.
  const char* textes[] = {"Dupont", "Élodie", " blancs autour ", "ligne 1\nligne 2", "œuf", "naïve", "😀 émoji",
                          "tab\there", "0042", "", "N/R", "a_x0041_b"};
  essai_xlsb::Classeur c = squelette();
  c.date1904 = entier(0, 4) == 0;
  for (const char* t : textes) c.chaines.emplace_back(t);
  const int nb_feuilles = entier(1, 3);
  for (int f = 0; f < nb_feuilles; ++f) {
    essai_xlsb::Feuille fe;
    fe.nom = "Feuille " + std::to_string(f + 1);
    fe.etat = static_cast<uint32_t>(entier(0, 5) == 0 ? entier(1, 2) : 0);
    // The block of cells starts away from A1 in most draws, which tries the first row and column
    // reported. Zero rows gives a sheet without cells.
    const uint32_t l0 = static_cast<uint32_t>(entier(0, 6)), c0 = static_cast<uint32_t>(entier(0, 4));
    const int lignes = entier(0, 25), colonnes = entier(1, 8);
    for (int l = 0; l < lignes; ++l) {
      for (int k = 0; k < colonnes; ++k) {
        // About one cell in four is left out, so rows have gaps and the used area can be smaller
        // than the block drawn.
        if (entier(0, 3) == 0) continue;
        essai_xlsb::Cellule ce;
        ce.ligne = l0 + static_cast<uint32_t>(l);
        ce.colonne = c0 + static_cast<uint32_t>(k);
        switch (entier(0, 11)) {
          case 0: ce.genre = Genre::Reel, ce.nombre = entier(-100000, 100000) / 7.0; break;
          // An RK number keeps its value above two flag bits: 2 marks an integer, 1 a division by
          // 100. Shifting as unsigned keeps negative values well defined.
          case 1: ce.genre = Genre::Rk, ce.rk = static_cast<uint32_t>(entier(-5000, 5000)) << 2 | 2; break;
          case 2: ce.genre = Genre::Rk, ce.rk = (static_cast<uint32_t>(entier(-5000, 5000)) << 2) | 3; break;
          case 3: ce.genre = Genre::Partage, ce.indice = static_cast<uint32_t>(entier(0, 11)); break;
          case 4: ce.genre = Genre::Texte, ce.texte = textes[entier(0, 11)]; break;
          case 5: ce.genre = Genre::Booleen, ce.booleen = entier(0, 1); break;
          case 6: ce.genre = Genre::Erreur, ce.indice = 0x07; break;
          // Whole days plus a number of minutes out of 1440, under either date format.
          case 7: ce.genre = Genre::Reel, ce.nombre = entier(1, 80000) + entier(0, 1439) / 1440.0, ce.xf = entier(0, 1) ? 1 : 4; break;
          case 8: ce.genre = Genre::Reel, ce.nombre = entier(0, 1439) / 1440.0, ce.xf = 2; break;
          case 9: ce.genre = Genre::Reel, ce.nombre = entier(0, 5000) / 24.0, ce.xf = 3; break;
          case 10: ce.genre = Genre::FormuleNombre, ce.nombre = entier(0, 1000) / 4.0; break;
          default: ce.genre = Genre::FormuleTexte, ce.texte = textes[entier(0, 11)]; break;
        }
        fe.cellules.push_back(std::move(ce));
      }
    }
    c.feuilles.push_back(std::move(fe));
  }
  return c;
}

// One sheet holding every kind of cell record once, a hidden and a very hidden sheet.
essai_xlsb::Classeur exemple() {
  using essai_xlsb::Genre;
  essai_xlsb::Classeur c = squelette();
  c.chaines = {"partagé", "Zoé"};
  essai_xlsb::Feuille f{"Tout", 0, {}};
  const auto cel = [&](uint32_t l, uint32_t k, Genre g) {
    essai_xlsb::Cellule ce;
    ce.ligne = l, ce.colonne = k, ce.genre = g;
    f.cellules.push_back(ce);
    // The pointer holds only until the next cel call, whose push_back may move the cells; set
    // every field before adding another.
    return &f.cellules.back();
  };
  cel(2, 2, Genre::Reel)->nombre = 3.25;
  cel(2, 3, Genre::Rk)->rk = (42u << 2) | 2;
  // Reads as 12.34: the integer 1234 with the division by 100 flagged.
  cel(2, 4, Genre::Rk)->rk = (1234u << 2) | 3;
  cel(2, 5, Genre::Texte)->texte = "texte é";
  cel(3, 2, Genre::Partage)->indice = 1;
  cel(3, 3, Genre::Booleen)->booleen = true;
  cel(3, 4, Genre::Erreur)->indice = 0x07;
  cel(3, 5, Genre::TexteRiche)->texte = "riche";
  auto* d = cel(4, 2, Genre::Reel);
  // Day 45366 plus 870 minutes of 1440: 15 March 2024 at 14:30 in the 1900 date system.
  d->nombre = 45366.604166666664, d->xf = 1;
  auto* h = cel(4, 3, Genre::Reel);
  h->nombre = 0.3541666666666667, h->xf = 2;
  auto* du = cel(4, 4, Genre::Reel);
  // A day and a half, which "[h]:mm" shows as 36:00.
  du->nombre = 1.5, du->xf = 3;
  auto* dp = cel(4, 5, Genre::Reel);
  // 28 February 1900 in the 1900 date system, the last day before the 29 February that Excel
  // counts though it never existed.
  dp->nombre = 59, dp->xf = 4;
  cel(5, 2, Genre::FormuleNombre)->nombre = 7;
  cel(5, 3, Genre::FormuleTexte)->texte = "résultat";
  cel(5, 4, Genre::FormuleBooleen)->booleen = false;
  cel(5, 5, Genre::FormuleErreur)->indice = 0x2A;
  c.feuilles.push_back(std::move(f));
  essai_xlsb::Feuille cachee{"Cachée", 1, {}};
  essai_xlsb::Cellule un;
  un.genre = Genre::Reel, un.nombre = 1;
  cachee.cellules.push_back(un);
  c.feuilles.push_back(cachee);
  essai_xlsb::Feuille tres{"Très cachée", 2, {}};
  tres.cellules.push_back(un);
  c.feuilles.push_back(tres);
  c.feuilles.push_back({"Vide", 0, {}});
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  // GRAINE must start with a number, as std::stoul throws otherwise. With another count of
  // arguments, the option itself is read as a workbook path.
  if (argc == 4 && std::strcmp(argv[1], "--xlsb-aleatoire") == 0)
    return ecrire(argv[3], essai_xlsb::ecrire(aleatoire(static_cast<uint32_t>(std::stoul(argv[2]))))) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "--xlsb-exemple") == 0)
    return ecrire(argv[2], essai_xlsb::ecrire(exemple())) ? 0 : 1;
  // The indent of -1 keeps each file on one line, line breaks inside texts being escaped. Invalid
  // UTF-8 is replaced instead of making dump throw.
  for (int i = 1; i < argc; ++i)
    std::puts(decrire(argv[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  return 0;
}
