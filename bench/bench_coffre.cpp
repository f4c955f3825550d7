// The cost of saving and opening a dossier at 10,000 and 100,000 persons (every list scaled),
// against the cost of the key derivation that every opening pays once. The derivation is meant
// to dominate an opening; a save should grow like the dossier (ten times the data, at most
// about eleven times the time).
//
// Measured: a save as the program makes it (the text written and sealed in the zone kept from
// the previous save), the same through fresh buffers as the saves made before the zone (text
// into a growing wiping buffer, sealed into a new vector), and an opening without its
// derivation (libsodium's decryption where the file's bytes lie, its tag verified first; then the
// UTF-8 check, the reading of the dossier and the wipe of the text, shared out between the
// computation threads, as many as the processors the process may use: run under `taskset -c 0`
// for one). The opening's real time decides its rounds, and the processor time shown beside it is
// the whole process's. On a busy machine, run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true so that the sizes are measured side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "app/operations/dossier_fichier.hpp"
#include "bench/commun/generateur.hpp"
#include "bench/commun/principal.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/json.hpp"

namespace {

constexpr std::string_view CODE = "code de la structure";

const Dossier& dossier_de(std::size_t personnes) {
  static std::map<std::size_t, std::unique_ptr<Dossier>> dossiers;
  auto& d = dossiers[personnes];
  if (!d) d = std::make_unique<Dossier>(generer_dossier(taille_pour(personnes)));
  return *d;
}

Sel sel_bench() {
  Sel s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i * 11);
  return s;
}

const CleDossier& cle_bench() {
  static const CleDossier cle = *deriver_cle(CODE, sel_bench());
  return cle;
}

const std::vector<uint8_t>& fichier_de(std::size_t personnes) {
  static std::map<std::size_t, std::vector<uint8_t>> fichiers;
  auto& f = fichiers[personnes];
  if (f.empty()) f = chiffrer_dossier(dossier_de(personnes), cle_bench(), Nonce{});
  return f;
}

void tailles(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond); }

// One derivation with the costs of new keys (64 MiB, 3 passes, 1 lane).
void BM_Derivation(benchmark::State& state) {
  const Sel sel = sel_bench();
  const auto p = PARAMETRES_NOUVELLE_CLE;
  for (auto _ : state) {
    auto d = deriver_octets(CODE, sel, p.cout_memoire_kio, p.cout_temps, p.parallelisme);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_Derivation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A save's work in memory, as the program does it: the zone kept from the previous save.
void BM_Sceller(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Dossier& d = dossier_de(n);
  const std::size_t taille = fichier_de(n).size();
  ZoneSecrete zone;
  (void)chiffrer_dossier_dans(zone, d, cle_bench(), Nonce{}, taille);  // the previous save
  for (auto _ : state) {
    auto f = chiffrer_dossier_dans(zone, d, cle_bench(), Nonce{}, zone.size());
    benchmark::DoNotOptimize(f.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(taille));
}
BENCHMARK(BM_Sceller)->Apply(tailles);

// The same through fresh buffers, as before the kept zone (the size of the file replaced known).
void BM_ScellerTamponsNeufs(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Dossier& d = dossier_de(n);
  const std::size_t taille = fichier_de(n).size();
  for (auto _ : state) {
    auto f = chiffrer_dossier(d, cle_bench(), Nonce{}, taille + taille / 8);
    benchmark::DoNotOptimize(f.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(taille));
}
BENCHMARK(BM_ScellerTamponsNeufs)->Apply(tailles);

// A whole save of the open dossier to its file: sealing, atomic write (flushed to the disk),
// the zone kept between saves.
void BM_EnregistrerFichier(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Dossier& d = dossier_de(n);
  const auto chemin = std::filesystem::temp_directory_path() /
                      ("dk-bench-coffre-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".kvld");
  ZoneSecrete zone;
  for (auto _ : state) {
    auto r = enregistrer_coffre(chemin, d, cle_bench(), nullptr, &zone);
    if (!r) state.SkipWithError(r.erreur().c_str());
  }
  std::filesystem::remove(chemin);
}
BENCHMARK(BM_EnregistrerFichier)->Apply(tailles);

// An opening without its derivation, from the file's bytes as read: header checks,
// authenticated decryption where the bytes lie, UTF-8 check and reading the dossier. The
// bytes read afresh and the dossier dropped between rounds are left out of the time.
void BM_OuvrirSansDerivation(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto& f = fichier_de(n);
  std::vector<uint8_t> lu(f.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(f.begin(), f.end(), lu.begin());
    state.ResumeTiming();
    auto entete = lire_entete_coffre(lu);
    auto d = dechiffrer_avec_cle(lu, *entete, cle_bench());
    if (!d) state.SkipWithError(d.erreur().c_str());
    benchmark::DoNotOptimize(d);
    state.PauseTiming();
    d = echec(std::string());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.size()));
}
BENCHMARK(BM_OuvrirSansDerivation)->Apply(tailles)->UseRealTime()->MeasureProcessCPUTime();

// The parts of that opening: the decryption alone, and the reading of the text alone.
void BM_DechiffrerSeulement(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto& f = fichier_de(n);
  for (auto _ : state) {
    auto clair = ouvrir_avec_cle(f, cle_bench());
    benchmark::DoNotOptimize(clair);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.size()));
}
BENCHMARK(BM_DechiffrerSeulement)->Apply(tailles)->UseRealTime()->MeasureProcessCPUTime();

// The reading of the text as the opening does it, or `lecture` in its place.
void lire_texte(benchmark::State& state, Resultat<Dossier> (*lecture)(std::string_view, std::size_t&)) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string texte;
  ecrire_dossier_json(dossier_de(n), texte);
  for (auto _ : state) {
    std::size_t pos = 0;
    auto d = lecture(texte, pos);
    benchmark::DoNotOptimize(d);
  }
}

void BM_LireTexteSeulement(benchmark::State& state) { lire_texte(state, &lire_dossier_json); }
BENCHMARK(BM_LireTexteSeulement)->Apply(tailles)->UseRealTime()->MeasureProcessCPUTime();

// The same reading in one pass on one thread, as before the lists were read in parts.
void BM_LireTexteEnUnePasse(benchmark::State& state) { lire_texte(state, &lire_dossier_json_sequentiel); }
BENCHMARK(BM_LireTexteEnUnePasse)->Apply(tailles);

// A whole opening with the code, as the opening screen does it.
void BM_DechiffrerDossier(benchmark::State& state) {
  const auto& f = fichier_de(10000);
  for (auto _ : state) {
    auto d = dechiffrer_dossier(f, CODE);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DechiffrerDossier)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return principal_des_benchmarks(argc, argv); }
