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

// The texts sought, by their first two bytes (unmasked): a bit for each pair of bytes.
using FiltreDebuts = std::vector<uint64_t>;

inline FiltreDebuts filtre_vide() { return FiltreDebuts(1 << 10, 0); }

inline void ajouter_au_filtre(FiltreDebuts& filtre, std::span<const uint8_t> masque) {
  const unsigned cle = (masque[0] ^ MASQUE_MEMOIRE) | (masque[1] ^ MASQUE_MEMOIRE) << 8;
  filtre[cle >> 6] |= uint64_t{1} << (cle & 63);
}

// The places in `t[0, jusque)` (and before `n - 1`) where a sought text may start. This loop reads
// the whole process byte by byte: it is optimised and left unchecked even in the sanitizers' build,
// which compiles the tests unoptimised and would take minutes for each scan otherwise.
__attribute__((optimize("O2"), no_sanitize("address", "undefined"))) inline void reperer_debuts(
    const uint8_t* t, std::size_t n, std::size_t jusque, const uint64_t* filtre, std::vector<std::size_t>& places) {
  places.clear();
  const std::size_t fin = std::min(jusque, n == 0 ? 0 : n - 1);
  for (std::size_t i = 0; i < fin; ++i) {
    const unsigned cle = t[i] | unsigned{t[i + 1]} << 8;
    if ((filtre[cle >> 6] >> (cle & 63)) & 1) places.push_back(i);
  }
}

// The places where the bytes occur in the writable mappings of the process; -1 when its memory
// cannot be read.
inline int occurrences_en_memoire(std::span<const uint8_t> masque) {
  const std::size_t n = masque.size();
  if (n < 2) return -1;  // (not a text any scan seeks)
  FiltreDebuts filtre = filtre_vide();
  ajouter_au_filtre(filtre, masque);
  std::vector<std::size_t> places;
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
      reperer_debuts(tampon.data(), static_cast<std::size_t>(lu), static_cast<std::size_t>(lu), filtre.data(), places);
      for (const std::size_t i : places) {
        if (i + n > static_cast<std::size_t>(lu)) continue;
        std::size_t k = 2;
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

// One place where one of several masked texts was found: which text, and the mapping that
// holds it as /proc/self/maps names it ("[stack]", "[heap]", a file, or nothing for an
// anonymous mapping such as another thread's stack).
struct Trouvaille {
  std::size_t motif;
  uint64_t adresse;
  std::string zone;
};

// Every place where any of the masked texts (each at least 2 bytes) occurs in the writable
// mappings of the process, in one reading of its memory; nothing when it cannot be read
// (`lisible` then false).
inline std::vector<Trouvaille> trouver_en_memoire(const std::vector<std::vector<uint8_t>>& masques,
                                                  bool* lisible = nullptr) {
  std::vector<Trouvaille> trouvees;
  if (lisible) *lisible = false;
  // The texts by their first two bytes: most places of memory are passed over at one look.
  std::vector<std::vector<std::size_t>> par_debut(1 << 16);
  FiltreDebuts filtre = filtre_vide();
  std::vector<std::size_t> places;
  std::size_t plus_long = 0;
  for (std::size_t m = 0; m < masques.size(); ++m) {
    if (masques[m].size() < 2) continue;
    const uint16_t cle = static_cast<uint16_t>((masques[m][0] ^ MASQUE_MEMOIRE) | (masques[m][1] ^ MASQUE_MEMOIRE) << 8);
    par_debut[cle].push_back(m);
    ajouter_au_filtre(filtre, masques[m]);
    plus_long = std::max(plus_long, masques[m].size());
  }
  std::ifstream cartes("/proc/self/maps");
  const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (mem < 0) return trouvees;
  if (lisible) *lisible = true;
  std::vector<uint8_t> tampon(1 << 20);
  std::string ligne;
  while (std::getline(cartes, ligne)) {
    std::istringstream l(ligne);
    std::string zone, droits, decalage, peripherique, noeud, nom;
    l >> zone >> droits >> decalage >> peripherique >> noeud;
    std::getline(l >> std::ws, nom);
    if (droits.size() < 2 || droits[0] != 'r' || droits[1] != 'w') continue;
    const std::size_t tiret = zone.find('-');
    uint64_t debut = std::stoull(zone.substr(0, tiret), nullptr, 16);
    const uint64_t fin = std::stoull(zone.substr(tiret + 1), nullptr, 16);
    if (fin - debut > (uint64_t{1} << 36)) continue;  // the address sanitizer's shadow
    while (debut < fin) {
      const std::size_t voulu = static_cast<std::size_t>(std::min<uint64_t>(tampon.size(), fin - debut));
      const ssize_t lu = ::pread(mem, tampon.data(), voulu, static_cast<off_t>(debut));
      if (lu <= 0) break;
      const std::size_t n = static_cast<std::size_t>(lu);
      // Occurrences that start in the last bytes are counted with the next piece, which
      // starts there.
      const bool dernier = n < voulu || debut + n >= fin;
      const std::size_t jusque = dernier ? n : n - (plus_long - 1);
      reperer_debuts(tampon.data(), n, jusque, filtre.data(), places);
      for (const std::size_t i : places) {
        const auto& candidats = par_debut[static_cast<uint16_t>(tampon[i] | tampon[i + 1] << 8)];
        for (const std::size_t m : candidats) {
          const auto& masque = masques[m];
          if (i + masque.size() > n) continue;
          std::size_t k = 2;
          while (k < masque.size() && tampon[i + k] == (masque[k] ^ MASQUE_MEMOIRE)) ++k;
          if (k == masque.size()) trouvees.push_back({m, debut + i, nom});
        }
      }
      if (dernier) break;
      debut += jusque;
    }
  }
  std::memset(tampon.data(), 0, tampon.size());
  ::close(mem);
  return trouvees;
}
#endif
