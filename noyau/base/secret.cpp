#include "noyau/base/secret.hpp"

#include <cstring>

namespace {

// The guarded allocation needs the library's page size, known once it is initialised.
void preparer_sodium() {
  static const bool pret = sodium_init() >= 0;
  if (!pret) throw std::bad_alloc();
}

}  // namespace

void ZoneSecrete::reserver(std::size_t n) {
  if (n <= capacite_) return;
  preparer_sodium();
  // Room to grow a little without another move, unless the caller asked for more.
  const std::size_t capacite = n < capacite_ + capacite_ / 2 ? capacite_ + capacite_ / 2 : n;
  // Locked when the system allows it, out of core dumps, between guard pages; released by
  // sodium_free, which wipes it whole before unlocking and unmapping it.
  auto* nouveau = static_cast<uint8_t*>(sodium_malloc(capacite));
  if (nouveau == nullptr) throw std::bad_alloc();
  if (taille_ != 0) std::memcpy(nouveau, p_, taille_);
  if (p_ != nullptr) sodium_free(p_);
  p_ = nouveau;
  capacite_ = capacite;
  haut_ = taille_;
}

void ZoneSecrete::liberer() {
  if (p_ != nullptr) sodium_free(p_);
  p_ = nullptr;
  taille_ = capacite_ = haut_ = 0;
}
