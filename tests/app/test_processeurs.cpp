// The processors the process may run on: its CPU set, not every processor of the machine.
#include <gtest/gtest.h>

#include "app/plateforme/processeurs.hpp"

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace test_processeurs {

TEST(Processeurs, EnsembleDuProcessusEtNonDeLaMachine) {
  const std::size_t tous = processeurs_du_processus();
  EXPECT_GE(tous, 1u);
#ifdef _WIN32
  DWORD_PTR processus = 0;
  DWORD_PTR systeme = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processus, &systeme));
  // Narrowed to its first processor, as a pinned process is.
  if (!SetProcessAffinityMask(GetCurrentProcess(), processus & (~processus + 1)))
    GTEST_SKIP() << "the affinity of the process cannot be set here";
  EXPECT_EQ(processeurs_du_processus(), 1u);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), processus));
  EXPECT_EQ(processeurs_du_processus(), tous);
#elif defined(__linux__)
  // The calling thread's set is what a process started under `taskset` gets, and what the
  // program reads at its start.
  cpu_set_t avant;
  CPU_ZERO(&avant);
  ASSERT_EQ(sched_getaffinity(0, sizeof avant, &avant), 0);
  EXPECT_EQ(tous, static_cast<std::size_t>(CPU_COUNT(&avant)));
  int premier = 0;
  while (!CPU_ISSET(premier, &avant)) ++premier;
  cpu_set_t un;
  CPU_ZERO(&un);
  CPU_SET(premier, &un);
  ASSERT_EQ(sched_setaffinity(0, sizeof un, &un), 0);
  EXPECT_EQ(processeurs_du_processus(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof avant, &avant), 0);
  EXPECT_EQ(processeurs_du_processus(), tous);
#endif
}

}  // namespace test_processeurs
