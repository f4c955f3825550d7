#pragma once
// Clocks, behind plain functions so that tests set the day, the time and the passing of time.
//  - the local date, and the local date and time to the minute (backup names);
//  - the wall clock in 100-nanosecond units since 1 January 1601 UTC (the inactivity lock
//    counts with it: unlike a monotonic clock it keeps running while the machine sleeps; the
//    walks through the real window move it on through DOZAR_KAVEL_AVANCE_HORLOGE, horloge.cpp);
//  - a monotonic instant (short-lived caches).
#include <chrono>
#include <cstdint>
#include <functional>

#include "noyau/texte/dates.hpp"

struct DateHeure {
  Date date;
  uint8_t heure = 0;
  uint8_t minute = 0;
};

using Instant = std::chrono::steady_clock::time_point;

// What a test may replace; each absent member keeps the system's clock.
struct Horloge {
  std::function<DateHeure()> maintenant_local;
  std::function<uint64_t()> temps_systeme_100ns;
  std::function<Instant()> instant_monotone;
};

// Installs a clock for tests; an empty `Horloge` gives the system's clocks back.
void definir_horloge(Horloge h);

Date date_locale();
DateHeure date_heure_locale();
uint64_t temps_systeme_100ns();
Instant instant_monotone();
