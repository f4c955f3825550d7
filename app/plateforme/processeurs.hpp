#pragma once
// The processors this process may run on: its CPU set as the system keeps it (narrowed by
// `taskset`, a container's cpuset, the affinity of a Windows job or of the process), not every
// processor of the machine. The computation threads are sized from it.
#include <cstddef>

// At least 1. On Windows, the processors of the process's affinity mask; should the process
// have threads in several processor groups (the mask then cannot say), every processor.
std::size_t processeurs_du_processus();

// Gives that number to the computation threads (`noyau/base/ouvriers.hpp`); called once at the
// start of the program, before its first computation.
void regler_fils_de_calcul_sur_le_processus();
