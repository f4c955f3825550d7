#pragma once
// Stopping the program on a programming error (a broken invariant of constant data or of a
// caller), the only failure that is not reported to the user as a French message.
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void erreur_programmation(const char* message) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::abort();
}
