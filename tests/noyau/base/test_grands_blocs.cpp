// Large blocks kept between two uses: a block given back is wiped, then handed again to the
// next use of its size (no memory to make present again), never to a use far smaller; the blocks
// kept go back to the system on demand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "noyau/base/grands_blocs.hpp"

namespace {

#ifdef __linux__

TEST(GrandsBlocs, GardesEffacesPuisRepris) {
  vider_grands_blocs_gardes();
  constexpr std::size_t TAILLE = 24u << 20;
  auto* a = static_cast<uint8_t*>(allouer_grand_bloc(TAILLE));
  std::memset(a, 0xA5, TAILLE);
  liberer_grand_bloc(a, TAILLE);

  // A use far smaller does not take it.
  auto* petit = static_cast<uint8_t*>(allouer_grand_bloc(5u << 20));
  EXPECT_NE(petit, a);
  liberer_grand_bloc(petit, 5u << 20);

  // The next use of about its size gets it back, wiped.
  auto* b = static_cast<uint8_t*>(allouer_grand_bloc(TAILLE - 1000));
  EXPECT_EQ(b, a);
  bool efface = true;
  for (std::size_t i = 0; i < TAILLE - 1000; i += 4096) efface = efface && b[i] == 0;
  EXPECT_TRUE(efface);
  liberer_grand_bloc(b, TAILLE - 1000);

  vider_grands_blocs_gardes();
}

#endif

}  // namespace
