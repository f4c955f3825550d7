#pragma once
// The internal number of a new record: one more than the largest number of its list, 1 for an
// empty list. At the top of the 32-bit range the next number would wrap to 0 and collide with
// records already kept, so the addition is refused instead, with the caller's message.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"

template <class T>
Resultat<uint32_t> numero_suivant(const std::vector<T>& liste, std::string_view refus) {
  uint32_t plus_grand = 0;
  for (const T& x : liste) plus_grand = x.id > plus_grand ? x.id : plus_grand;
  if (plus_grand == std::numeric_limits<uint32_t>::max()) return echec(std::string(refus));
  return plus_grand + 1;
}
