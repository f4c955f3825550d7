#include "app/plateforme/processeurs.hpp"

#include <thread>

#include "noyau/base/ouvriers.hpp"

#ifdef _WIN32
#include <windows.h>

#include <bit>
#include <cstdint>
#elif defined(__linux__)
#include <sched.h>

#include <cerrno>
#endif

namespace {

// Every processor of the machine, when the process's own set cannot be read.
std::size_t processeurs_de_la_machine() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace

std::size_t processeurs_du_processus() {
#ifdef _WIN32
  DWORD_PTR processus = 0;
  DWORD_PTR systeme = 0;
  // Both masks are zero when the process has threads in several processor groups.
  if (GetProcessAffinityMask(GetCurrentProcess(), &processus, &systeme) && processus != 0)
    return static_cast<std::size_t>(std::popcount(static_cast<uint64_t>(processus)));
  return processeurs_de_la_machine();
#elif defined(__linux__)
  // The set's size must cover the kernel's: a larger one is tried while the kernel refuses.
  for (int taille = 1024; taille <= (1 << 20); taille *= 2) {
    cpu_set_t* ensemble = CPU_ALLOC(taille);
    if (ensemble == nullptr) break;
    const std::size_t octets = CPU_ALLOC_SIZE(taille);
    CPU_ZERO_S(octets, ensemble);
    const bool lu = sched_getaffinity(0, octets, ensemble) == 0;
    const int erreur = errno;
    const int n = lu ? CPU_COUNT_S(octets, ensemble) : 0;
    CPU_FREE(ensemble);
    if (lu) return n > 0 ? static_cast<std::size_t>(n) : 1;
    if (erreur != EINVAL) break;
  }
  return processeurs_de_la_machine();
#else
  return processeurs_de_la_machine();
#endif
}

void regler_fils_de_calcul_sur_le_processus() { regler_processeurs_disponibles(processeurs_du_processus()); }
