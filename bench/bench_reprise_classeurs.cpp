// Reading a workbook for a takeover, in each format, side by side with the npm package `xlsx`
// (a widely used JavaScript reader of the same formats, run by Node) on the same files. Run by
// hand; the figures are reported, never asserted.
//
// The files: the benchmark dossier's persons and assessments (10,000 and 40,000 rows) written
// by the program's Excel export, the same cells in a binary workbook written by the tests'
// writer, the same workbook saved as XLS and ODS by LibreOffice (when `soffice` is there), and
// an ODS whose repeats reach column XFD and row 1,048,576. They are kept in the temporary
// folder between runs. The npm package is looked for under $DK_NPM_XLSX (a node_modules
// folder, by default /tmp/npm-xlsx/node_modules); without it or Node those runs are skipped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/commun/classeur_dossier.hpp"
#include "noyau/reprise/classeur.hpp"
#include "tests/noyau/reprise/ecrivain_xlsb.hpp"
#include "tests/noyau/reprise/ecrivain_zip.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& dossier() {
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / "dk-bench-classeurs";
    fs::create_directories(p);
    return p;
  }();
  return d;
}

// Runs a program with its argument vector; its standard output, or nothing when it fails.
std::optional<std::string> executer(std::vector<std::string> arguments, const std::vector<std::string>& env_en_plus = {}) {
  int tube[2];
  if (::pipe(tube) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
  posix_spawn_file_actions_addclose(&actions, tube[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_texte(env_en_plus);
  for (char** e = environ; *e; ++e) env_texte.emplace_back(*e);
  std::vector<char*> env;
  for (auto& e : env_texte) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(tube[1]);
  if (r != 0) {
    ::close(tube[0]);
    return std::nullopt;
  }
  std::string sortie;
  char bloc[4096];
  for (ssize_t n; (n = ::read(tube[0], bloc, sizeof bloc)) > 0;) sortie.append(bloc, static_cast<std::size_t>(n));
  ::close(tube[0]);
  int etat = 0;
  ::waitpid(pid, &etat, 0);
  if (!WIFEXITED(etat) || WEXITSTATUS(etat) != 0) return std::nullopt;
  return sortie;
}

void ecrire(const fs::path& chemin, const std::vector<uint8_t>& o) {
  std::ofstream f(chemin, std::ios::binary);
  f.write(reinterpret_cast<const char*>(o.data()), static_cast<std::streamsize>(o.size()));
}

// The cells of our reading of the XML workbook, written again as a binary one: texts as
// shared strings, dates with a date format, as a spreadsheet program saves them.
void ecrire_xlsb(const fs::path& source, const fs::path& cible) {
  const auto c = lire_classeur(source);
  if (!c) return;
  essai_xlsb::Classeur b;
  b.xf = {0, 14};
  std::unordered_map<std::string, uint32_t> indices;
  for (const auto& f : c->feuilles) {
    essai_xlsb::Feuille fb{f.nom, 0, {}};
    for (std::size_t i = 0; i < f.lignes.size(); ++i) {
      for (std::size_t j = 0; j < f.lignes[i].size(); ++j) {
        const ValeurCellule& v = f.lignes[i][j];
        essai_xlsb::Cellule x;
        x.ligne = f.premiere_ligne - 1 + static_cast<uint32_t>(i);
        x.colonne = f.premiere_colonne + static_cast<uint32_t>(j);
        if (const auto* t = std::get_if<std::string>(&v)) {
          const auto [it, nouveau] = indices.try_emplace(*t, static_cast<uint32_t>(b.chaines.size()));
          if (nouveau) b.chaines.push_back(*t);
          x.genre = essai_xlsb::Genre::Partage, x.indice = it->second;
        } else if (const auto* n = std::get_if<double>(&v)) {
          x.genre = essai_xlsb::Genre::Reel, x.nombre = *n;
        } else if (const auto* d = std::get_if<Date>(&v)) {
          x.genre = essai_xlsb::Genre::Reel, x.nombre = static_cast<double>(d->jours_depuis_epoque() + 25569), x.xf = 1;
        } else if (const auto* bo = std::get_if<bool>(&v)) {
          x.genre = essai_xlsb::Genre::Booleen, x.booleen = *bo;
        } else {
          continue;
        }
        fb.cellules.push_back(std::move(x));
      }
    }
    b.feuilles.push_back(std::move(fb));
  }
  ecrire(cible, essai_xlsb::ecrire(b));
}

// A few hundred rows of values, then the empty cells and rows a spreadsheet program writes up
// to column XFD and row 1,048,576, as repeats.
void ecrire_ods_repetitions(const fs::path& cible) {
  std::string lignes;
  for (int i = 0; i < 300; ++i) {
    lignes += "<table:table-row>";
    for (int k = 0; k < 5; ++k)
      lignes += "<table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(i * 5 + k) +
                "\"><text:p>" + std::to_string(i * 5 + k) + "</text:p></table:table-cell>";
    lignes += "<table:table-cell table:number-columns-repeated=\"16379\"/></table:table-row>";
  }
  lignes += "<table:table-row table:number-rows-repeated=\"1048276\"><table:table-cell "
            "table:number-columns-repeated=\"16384\"/></table:table-row>";
  const std::string contenu =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
      "<table:table table:name=\"Repetitions\"><table:table-column table:number-columns-repeated=\"16384\"/>" +
      lignes + "</table:table></office:spreadsheet></office:body></office:document-content>";
  const std::string manifeste =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
      "<manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>";
  ecrire(cible, essai_zip::archive({essai_zip::Entree("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false),
                                    essai_zip::Entree("META-INF/manifest.xml", manifeste),
                                    essai_zip::Entree("content.xml", contenu)}));
}

struct Fichier {
  const char* nom;
  fs::path chemin;
};

// The files, made once and kept between runs.
const std::vector<Fichier>& fichiers() {
  static const std::vector<Fichier> f = [] {
    const fs::path xlsx = dossier() / "dossier.xlsx";
    if (!fs::exists(xlsx)) {
      const std::string e = ecrire_classeur_du_dossier(xlsx.string());
      if (!e.empty()) std::fprintf(stderr, "classeur du dossier : %s\n", e.c_str());
    }
    const fs::path xlsb = dossier() / "dossier.xlsb";
    if (!fs::exists(xlsb)) ecrire_xlsb(xlsx, xlsb);
    for (const char* format : {"xls", "ods"}) {
      if (fs::exists(dossier() / (std::string("dossier.") + format))) continue;
      const std::string profil = "-env:UserInstallation=file://" + (dossier() / "profil-lo").string();
      executer({"soffice", profil, "--headless", "--convert-to", format, "--outdir", dossier().string(), xlsx.string()});
    }
    const fs::path repetitions = dossier() / "repetitions.ods";
    if (!fs::exists(repetitions)) ecrire_ods_repetitions(repetitions);
    std::vector<Fichier> tous = {{"xlsx", xlsx},
                                 {"xlsb", xlsb},
                                 {"xls", dossier() / "dossier.xls"},
                                 {"ods", dossier() / "dossier.ods"},
                                 {"ods_repetitions", repetitions}};
    std::erase_if(tous, [](const Fichier& x) { return !fs::exists(x.chemin); });
    return tous;
  }();
  return f;
}

// The peak memory of a fresh process of this program that only reads the file, in megabytes
// (see main).
double memoire_pic_mo(const fs::path& chemin) {
  const auto sortie = executer({fs::read_symlink("/proc/self/exe").string(), "--memoire-pic", chemin.string()});
  return sortie ? std::strtod(sortie->c_str(), nullptr) / 1024.0 : 0.0;
}

void Lecture(benchmark::State& etat, const Fichier& f) {
  std::size_t cellules = 0;
  for (auto _ : etat) {
    auto r = lire_classeur(f.chemin);
    if (!r) {
      etat.SkipWithError(r.erreur().c_str());
      return;
    }
    cellules = 0;
    for (const auto& s : r->feuilles)
      for (const auto& l : s.lignes) cellules += l.size();
    benchmark::DoNotOptimize(r);
  }
  etat.counters["cellules"] = static_cast<double>(cellules);
  etat.counters["Mo_fichier"] = static_cast<double>(fs::file_size(f.chemin)) / (1024.0 * 1024.0);
  etat.counters["Mo_pic_processus"] = memoire_pic_mo(f.chemin);
}

constexpr const char* SCRIPT_NPM = R"JS(
const X = require('xlsx');
const buf = require('fs').readFileSync(process.argv[1]);
const n = +process.argv[2];
X.read(buf, {type: 'buffer'});
const t0 = process.hrtime.bigint();
for (let i = 0; i < n; ++i) X.read(buf, {type: 'buffer'});
console.log(Number(process.hrtime.bigint() - t0) / 1e9 / n);
)JS";

// Node reads the same file a few times after one warm-up read; its mean time per reading is
// reported as the iteration time.
void LectureNpm(benchmark::State& etat, const Fichier& f) {
  const char* env = std::getenv("DK_NPM_XLSX");
  const std::string modules = env ? env : "/tmp/npm-xlsx/node_modules";
  if (!fs::exists(fs::path(modules) / "xlsx")) {
    etat.SkipWithError(("paquet npm xlsx absent de " + modules).c_str());
    return;
  }
  for (auto _ : etat) {
    const auto sortie = executer({"node", "-e", SCRIPT_NPM, f.chemin.string(), "3"}, {"NODE_PATH=" + modules});
    if (!sortie) {
      etat.SkipWithError("node a échoué");
      return;
    }
    etat.SetIterationTime(std::strtod(sortie->c_str(), nullptr));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--memoire-pic") {
    const auto r = lire_classeur(argv[2]);
    // The high-water mark of this process image (the usage counters keep the spawning
    // process's own peak across the exec).
    std::ifstream etat("/proc/self/status");
    for (std::string ligne; std::getline(etat, ligne);)
      if (ligne.starts_with("VmHWM:")) std::printf("%s\n", ligne.substr(6).c_str());
    return r ? 0 : 1;
  }
  for (const Fichier& f : fichiers()) {
    benchmark::RegisterBenchmark((std::string("Lecture/") + f.nom).c_str(), Lecture, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("LectureNpm/") + f.nom).c_str(), LectureNpm, f)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
