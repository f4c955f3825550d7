#include "app/plateforme/horloge.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

Horloge& horloge_active() {
  static Horloge h;
  return h;
}

// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t ECART_1601_1970_S = 11644473600ULL;

// For the walks through the real window: the whole seconds written in the file that
// DOZAR_KAVEL_AVANCE_HORLOGE names are added to the wall clock, as if the machine had slept that
// long, so that the inactivity lock runs out without its minutes of waiting. Read at each call (the
// walk writes it while the program runs); nothing, or anything else than a number, adds nothing.
// It only adds: the lock can come sooner, never later.
uint64_t avance_horloge_100ns() {
  static const char* const chemin = std::getenv("DOZAR_KAVEL_AVANCE_HORLOGE");
  if (chemin == nullptr || *chemin == '\0') return 0;
  std::FILE* f = std::fopen(chemin, "rb");
  if (f == nullptr) return 0;
  char texte[24] = {};
  const std::size_t n = std::fread(texte, 1, sizeof texte - 1, f);
  std::fclose(f);
  uint64_t secondes = 0;
  constexpr uint64_t DIX_ANS_S = 10ULL * 366 * 24 * 3600;
  if (std::from_chars(texte, texte + n, secondes).ec != std::errc() || secondes > DIX_ANS_S) return 0;
  return secondes * 10'000'000ULL;
}

}  // namespace

void definir_horloge(Horloge h) { horloge_active() = std::move(h); }

DateHeure date_heure_locale() {
  if (horloge_active().maintenant_local) return horloge_active().maintenant_local();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  DateHeure dh;
  dh.date = Date::depuis_amj(local.tm_year + 1900, static_cast<uint32_t>(local.tm_mon + 1),
                             static_cast<uint32_t>(local.tm_mday))
                .value_or(Date());
  dh.heure = static_cast<uint8_t>(local.tm_hour);
  dh.minute = static_cast<uint8_t>(local.tm_min);
  return dh;
}

Date date_locale() { return date_heure_locale().date; }

uint64_t temps_systeme_100ns() {
  if (horloge_active().temps_systeme_100ns) return horloge_active().temps_systeme_100ns();
  const auto depuis_1970 = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
      std::chrono::system_clock::now().time_since_epoch());
  const int64_t n = depuis_1970.count() + static_cast<int64_t>(ECART_1601_1970_S * 10000000ULL);
  return n < 0 ? 0 : static_cast<uint64_t>(n) + avance_horloge_100ns();
}

Instant instant_monotone() {
  if (horloge_active().instant_monotone) return horloge_active().instant_monotone();
  return std::chrono::steady_clock::now();
}
