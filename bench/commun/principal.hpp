#pragma once
// The entry of the benchmarks that use the computation threads: the threads sized from the
// processors the process may use, as the program sizes them, so that `taskset -c 0`, `-c 0,1`,
// … measure one, two, … processors.
#include <benchmark/benchmark.h>

#include "app/plateforme/processeurs.hpp"

inline int principal_des_benchmarks(int argc, char** argv) {
  regler_fils_de_calcul_sur_le_processus();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
