#pragma once
// Searches the writable memory of the test process (Linux): where a secret or a name that the
// program should have wiped is still found. The bytes are given masked (each XOR 0x5A), so that
// the pattern itself lies nowhere in memory.
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

constexpr uint8_t MASQUE_MEMOIRE = 0x5A;

// The text masked for `occurrences_en_memoire`.
inline std::vector<uint8_t> masquer(std::string_view texte) {
  std::vector<uint8_t> m(texte.begin(), texte.end());
  for (uint8_t& o : m) o ^= MASQUE_MEMOIRE;
  return m;
}

// The places where the bytes occur in the writable mappings of the process; -1 when its memory
// cannot be read.
inline int occurrences_en_memoire(std::span<const uint8_t> masque) {
  const std::size_t n = masque.size();
  if (n == 0) return 0;
  std::ifstream cartes("/proc/self/maps");
  const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (mem < 0) return -1;
  std::vector<uint8_t> tampon(1 << 20);
  int trouvees = 0;
  std::string ligne;
  while (std::getline(cartes, ligne)) {
    std::istringstream l(ligne);
    std::string zone, droits;
    l >> zone >> droits;
    if (droits.size() < 2 || droits[0] != 'r' || droits[1] != 'w') continue;
    const std::size_t tiret = zone.find('-');
    uint64_t debut = std::stoull(zone.substr(0, tiret), nullptr, 16);
    const uint64_t fin = std::stoull(zone.substr(tiret + 1), nullptr, 16);
    // No memory of the program is that large: only the address sanitizer's shadow of the whole
    // address space (terabytes reserved, whose reading would map page tables for all of it).
    if (fin - debut > (uint64_t{1} << 36)) continue;
    // Read in pieces that overlap by n - 1 bytes, so that no occurrence falls between two.
    while (debut < fin) {
      const std::size_t voulu = static_cast<std::size_t>(std::min<uint64_t>(tampon.size(), fin - debut));
      const ssize_t lu = ::pread(mem, tampon.data(), voulu, static_cast<off_t>(debut));
      if (lu <= 0) break;
      const uint8_t premier = masque[0] ^ MASQUE_MEMOIRE;
      for (std::size_t i = 0; i + n <= static_cast<std::size_t>(lu); ++i) {
        if (tampon[i] != premier) continue;
        std::size_t k = 1;
        while (k < n && tampon[i + k] == (masque[k] ^ MASQUE_MEMOIRE)) ++k;
        if (k == n) ++trouvees;
      }
      if (static_cast<std::size_t>(lu) < voulu || debut + static_cast<uint64_t>(lu) >= fin) break;
      debut += static_cast<uint64_t>(lu) - (n - 1);
    }
  }
  std::memset(tampon.data(), 0, tampon.size());
  ::close(mem);
  return trouvees;
}
#endif
