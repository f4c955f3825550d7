#include "noyau/base/secret.hpp"

#include <cstring>

namespace {

// The guarded allocation needs the library's page size, known once it is initialised.
void preparer_sodium() {
  static const bool pret = sodium_init() >= 0;
  if (!pret) throw std::bad_alloc();
}

// Each step's area is kept in use until the deeper steps are done: no call takes its place.
constexpr std::size_t PAS_PILE = 2048;

__attribute__((noinline)) void effacer_pile_depuis(std::size_t reste) noexcept {
  unsigned char zone[PAS_PILE];
  sodium_memzero(zone, sizeof zone);
  if (reste > sizeof zone) effacer_pile_depuis(reste - sizeof zone);
  __asm__ volatile("" : : "r"(zone) : "memory");
}

}  // namespace

__attribute__((noinline)) void effacer_pile_en_dessous(std::size_t octets) noexcept { effacer_pile_depuis(octets); }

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
