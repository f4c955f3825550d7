#include "app/plateforme/horloge.hpp"

#include <ctime>
#include <utility>

namespace {

Horloge& horloge_active() {
  static Horloge h;
  return h;
}

// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t ECART_1601_1970_S = 11644473600ULL;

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
  return n < 0 ? 0 : static_cast<uint64_t>(n);
}

Instant instant_monotone() {
  if (horloge_active().instant_monotone) return horloge_active().instant_monotone();
  return std::chrono::steady_clock::now();
}
