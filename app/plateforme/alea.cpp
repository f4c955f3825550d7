#include "app/plateforme/alea.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sodium.h>
#include <sys/random.h>
#endif

namespace {

[[noreturn]] void arret_generateur() {
  std::fprintf(stderr, "générateur aléatoire du système\n");
  std::abort();
}

#ifdef _WIN32
// RtlGenRandom, exported by advapi32 under this name; looked up at run time.
bool rtl_gen_random(uint8_t* octets, std::size_t n) {
  HMODULE advapi = LoadLibraryW(L"advapi32.dll");
  if (!advapi) return false;
  using Fonction = BOOLEAN(WINAPI*)(PVOID, ULONG);
  auto f = reinterpret_cast<Fonction>(
      reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")));
  const bool ok = f && f(octets, static_cast<ULONG>(n));
  FreeLibrary(advapi);
  return ok;
}
#endif

}  // namespace

void remplir_aleatoire(uint8_t* octets, std::size_t n) {
#ifdef _WIN32
  const LONG statut = BCryptGenRandom(nullptr, octets, static_cast<ULONG>(n),
                                      0x00000002 /* BCRYPT_USE_SYSTEM_PREFERRED_RNG */);
  if (statut >= 0) return;  // not of error severity
  if (rtl_gen_random(octets, n)) return;
  arret_generateur();
#else
  std::size_t pos = 0;
  while (pos < n) {
    const ssize_t lus = getrandom(octets + pos, n - pos, 0);
    if (lus < 0) {
      if (errno == EINTR) continue;
      break;
    }
    pos += static_cast<std::size_t>(lus);
  }
  if (pos == n) return;
  // Kernels without getrandom: libsodium's own source (it stops the program itself when no
  // source answers).
  if (sodium_init() < 0) arret_generateur();
  randombytes_buf(octets + pos, n - pos);
#endif
}

Sel octets_aleatoires() {
  Sel s;
  remplir_aleatoire(s.data(), s.size());
  return s;
}

Nonce generer_nonce() {
  Nonce n;
  remplir_aleatoire(n.data(), n.size());
  return n;
}
