// The cost of the lock file that stands in for a lock on shares without locks, as an opening
// pays it: a new lock file taken (an exclusive creation, written and flushed, read back), a
// stale one taken over (a claim made, written and flushed, renamed over it, read back), a live
// one refused (read; another computer's costs a claim made and removed, to read the share's
// clock), and the look for the other names of a dossier's file that has two. Besides its time,
// the race of two programs taking over one stale lock file at the same moment (as right after a
// crash) counts the rounds in which both, or neither, held the dossier: both must stay 0.
//
// Each file operation is a round trip on a share: run where the lock file would be, with
// DK_BENCH_DOSSIER naming a folder there (by default the system's temporary folder, a local
// disk).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/plateforme/fichier_verrou.hpp"
#include "app/plateforme/fichiers.hpp"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one benchmark, removed after it.
struct Banc {
  fs::path chemin;
  explicit Banc(const char* nom) {
    const char* choisi = std::getenv("DK_BENCH_DOSSIER");
    chemin = (choisi ? fs::path(choisi) : fs::temp_directory_path()) /
             ("dk-bench-verrou-" + std::string(nom) + "-" + std::to_string(::getpid()));
    fs::remove_all(chemin);
    fs::create_directories(chemin);
    std::ofstream(chemin / "Dozar.kvld") << "dossier";
  }
  ~Banc() {
    std::error_code ec;
    fs::remove_all(chemin, ec);
  }
  fs::path dossier() const { return chemin / "Dozar.kvld"; }
  fs::path verrou() const { return chemin / ("Dozar.kvld" + std::string(SUFFIXE_VERROU)); }
};

void poser(const fs::path& p, const ContenuVerrou& c) {
  std::error_code ec;
  fs::remove(p, ec);
  std::ofstream(p) << ecrire_contenu_verrou(c);
}

// A lock file of this computer whose process is gone.
ContenuVerrou disparu() {
  ContenuVerrou c;
  c.instance = instance_courante();
  c.instance.debut_processus += 1;
  c.jeton = "0123456789abcdef0123456789abcdef";
  return c;
}

// Another computer's lock file, rewritten a moment ago.
ContenuVerrou autre_poste() {
  ContenuVerrou c = disparu();
  c.instance.machine = "une-autre-machine";
  c.ouvert = c.vu = static_cast<int64_t>(std::time(nullptr));
  return c;
}

void BM_VerrouNeuf(benchmark::State& state) {
  const Banc d("neuf");
  for (auto _ : state) {
    auto pris = FichierVerrou::prendre(d.dossier());
    if (!pris) state.SkipWithError("lock file refused");
    benchmark::DoNotOptimize(pris);
    // Released (the file removed) outside the measure.
    state.PauseTiming();
    pris = Echec<ErreurVerrou>{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VerrouNeuf)->Unit(benchmark::kMicrosecond);

void BM_VerrouPerimeRepris(benchmark::State& state) {
  const Banc d("repris");
  for (auto _ : state) {
    state.PauseTiming();
    poser(d.verrou(), disparu());
    state.ResumeTiming();
    auto pris = FichierVerrou::prendre(d.dossier());
    if (!pris) state.SkipWithError("stale lock file not taken over");
    state.PauseTiming();
    pris = Echec<ErreurVerrou>{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VerrouPerimeRepris)->Unit(benchmark::kMicrosecond);

void BM_VerrouVivantRefuse(benchmark::State& state) {
  const Banc d("vivant");
  const bool autre = state.range(0) != 0;
  state.SetLabel(autre ? "autre poste" : "ce poste");
  ContenuVerrou c = autre ? autre_poste() : disparu();
  if (!autre) c.instance = instance_courante();  // this very process: alive
  poser(d.verrou(), c);
  for (auto _ : state) {
    auto pris = FichierVerrou::prendre(d.dossier());
    if (pris) state.SkipWithError("live lock file taken over");
    benchmark::DoNotOptimize(pris);
  }
}
BENCHMARK(BM_VerrouVivantRefuse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One round: a stale lock file of this computer, two processes released at once to take it over,
// each holding what it got until both have tried.
void BM_RepriseADeux(benchmark::State& state) {
  const Banc d("course");
  (void)instance_courante();
  int64_t doubles = 0, aucun = 0;
  for (auto _ : state) {
    state.PauseTiming();
    poser(d.verrou(), disparu());
    int depart[2], issues[2], fin[2];
    if (::pipe(depart) != 0 || ::pipe(issues) != 0 || ::pipe(fin) != 0) {
      state.SkipWithError("pipe");
      break;
    }
    pid_t enfants[2];
    for (pid_t& e : enfants) {
      e = ::fork();
      if (e != 0) continue;
      ::close(depart[1]);
      ::close(fin[1]);
      char c;
      if (::read(depart[0], &c, 1) != 0) ::_exit(2);
      auto pris = FichierVerrou::prendre(d.dossier());
      const char issue = pris ? 'o' : 'r';
      if (::write(issues[1], &issue, 1) != 1) ::_exit(2);
      (void)::read(fin[0], &c, 1);
      ::_exit(0);  // the lock file is removed below
    }
    ::close(depart[0]);
    ::close(issues[1]);
    ::close(fin[0]);
    state.ResumeTiming();
    ::close(depart[1]);
    int ouverts = 0;
    char c;
    for (int i = 0; i < 2 && ::read(issues[0], &c, 1) == 1; ++i) ouverts += c == 'o';
    state.PauseTiming();
    ::close(fin[1]);
    ::close(issues[0]);
    for (pid_t e : enfants) ::waitpid(e, nullptr, 0);
    doubles += ouverts == 2;
    aucun += ouverts == 0;
    std::error_code ec;
    fs::remove(d.verrou(), ec);
    state.ResumeTiming();
  }
  state.counters["deux_ouverts"] = static_cast<double>(doubles);
  state.counters["aucun_ouvert"] = static_cast<double>(aucun);
}
BENCHMARK(BM_RepriseADeux)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_AutresNoms(benchmark::State& state) {
  const Banc d("noms");
  const bool lien = state.range(0) != 0;
  state.SetLabel(lien ? "deux noms" : "un nom");
  if (lien) fs::create_hard_link(d.dossier(), d.chemin / "Lien.kvld");
  for (int i = 0; i < 50; ++i) std::ofstream(d.chemin / ("autre " + std::to_string(i) + ".kvld")) << i;
  for (auto _ : state) benchmark::DoNotOptimize(autres_noms_du_fichier(d.dossier()));
}
BENCHMARK(BM_AutresNoms)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
