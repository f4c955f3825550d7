// The cost of sealing and opening the large dossier, against the cost of the key derivation
// that every opening pays once. The derivation is meant to dominate: everything else (JSON
// text, encryption, checks) should stay a small fraction of it.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/commun/generateur.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/json.hpp"

namespace {

constexpr std::string_view CODE = "code de la structure";

const Dossier& grand_dossier() {
  static const Dossier d = generer_dossier();
  return d;
}

// A tenth of the large dossier (1,000 persons, 4,000 assessments…): a busy centre after a few
// years, to show how the part outside the derivation grows with the dossier.
const Dossier& dixieme_dossier() {
  static const Dossier d = [] {
    TailleDossier t;
    t.personnes /= 10;
    t.bilans /= 10;
    t.programmes /= 10;
    t.inscriptions /= 10;
    t.seances /= 10;
    t.orientations /= 10;
    t.prescripteurs /= 10;
    t.prescriptions /= 10;
    return generer_dossier(t);
  }();
  return d;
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

const std::vector<uint8_t>& fichier_bench() {
  static const std::vector<uint8_t> f = chiffrer_dossier(grand_dossier(), cle_bench(), Nonce{});
  return f;
}

const std::vector<uint8_t>& fichier_dixieme() {
  static const std::vector<uint8_t> f = chiffrer_dossier(dixieme_dossier(), cle_bench(), Nonce{});
  return f;
}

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

// A save: JSON text into a wiping buffer, then encryption.
void BM_Sceller(benchmark::State& state) {
  const Dossier& d = grand_dossier();
  const CleDossier& cle = cle_bench();
  // As a save does it: the size of the file being replaced is known.
  const std::size_t prevue = fichier_bench().size() + fichier_bench().size() / 8;
  for (auto _ : state) {
    auto f = chiffrer_dossier(d, cle, Nonce{}, prevue);
    benchmark::DoNotOptimize(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fichier_bench().size()));
}
BENCHMARK(BM_Sceller)->Unit(benchmark::kMillisecond);

// An opening without its derivation: header checks, authenticated decryption, UTF-8 check and
// reading the dossier.
void ouvrir_sans_derivation(benchmark::State& state, const std::vector<uint8_t>& f) {
  const CleDossier& cle = cle_bench();
  for (auto _ : state) {
    auto clair = ouvrir_avec_cle(f, cle);
    bool ok = est_utf8_valide(*clair);
    std::size_t pos = 0;
    auto d = lire_dossier_json(
        std::string_view(reinterpret_cast<const char*>(clair->data()), clair->size()), pos);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.size()));
}
void BM_OuvrirSansDerivation(benchmark::State& state) { ouvrir_sans_derivation(state, fichier_bench()); }
BENCHMARK(BM_OuvrirSansDerivation)->Unit(benchmark::kMillisecond);

// The cryptographic part alone of an opening (no JSON).
void BM_DechiffrerSeulement(benchmark::State& state) {
  const auto& f = fichier_bench();
  const CleDossier& cle = cle_bench();
  for (auto _ : state) {
    auto clair = ouvrir_avec_cle(f, cle);
    benchmark::DoNotOptimize(clair);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.size()));
}
BENCHMARK(BM_DechiffrerSeulement)->Unit(benchmark::kMillisecond);

// The same save and opening (without derivation) for a tenth of the large dossier.
void BM_ScellerDixieme(benchmark::State& state) {
  const std::size_t prevue = fichier_dixieme().size() + fichier_dixieme().size() / 8;
  for (auto _ : state) {
    auto f = chiffrer_dossier(dixieme_dossier(), cle_bench(), Nonce{}, prevue);
    benchmark::DoNotOptimize(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fichier_dixieme().size()));
}
BENCHMARK(BM_ScellerDixieme)->Unit(benchmark::kMillisecond);

void BM_OuvrirDixiemeSansDerivation(benchmark::State& state) { ouvrir_sans_derivation(state, fichier_dixieme()); }
BENCHMARK(BM_OuvrirDixiemeSansDerivation)->Unit(benchmark::kMillisecond);

// A whole opening with the code, as the opening screen does it.
void BM_DechiffrerDossier(benchmark::State& state) {
  const auto& f = fichier_bench();
  for (auto _ : state) {
    auto d = dechiffrer_dossier(f, CODE);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DechiffrerDossier)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
