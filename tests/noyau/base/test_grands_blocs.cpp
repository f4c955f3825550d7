// Large blocks kept between two uses: a block given back is wiped, then handed again to the
// next use of its size (no memory to make present again), never to a use far smaller; the blocks
// kept go back to the system on demand, each whole, whatever size its last use asked for.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "noyau/base/grands_blocs.hpp"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace test_grands_blocs {

#ifdef __linux__

constexpr std::size_t MIO = std::size_t{1} << 20;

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

// Whether the page holding `adresse` is mapped in this process.
bool page_projetee(const uint8_t* adresse) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto* debut = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(adresse) & ~(page - 1));
  unsigned char present = 0;
  if (::mincore(debut, page, &present) == 0) return true;
  EXPECT_EQ(errno, ENOMEM);
  return false;
}

// A block kept, then reused by a smaller use and given back again, goes back to the system
// whole when the blocks kept are emptied: neither its first page nor its last stays mapped, and
// while kept it counts at its own size.
TEST(GrandsBlocs, RenduEntierApresUnUsagePlusPetit) {
  struct Cas {
    std::size_t premier, second;
  };
  for (const Cas c : {Cas{200 * MIO, 120 * MIO}, Cas{24 * MIO, 13 * MIO}, Cas{8 * MIO, 4 * MIO}}) {
    SCOPED_TRACE(std::to_string(c.premier / MIO) + " puis " + std::to_string(c.second / MIO) + " Mio");
    vider_grands_blocs_gardes();
    ASSERT_EQ(octets_grands_blocs_projetes(), 0u);
    auto* a = static_cast<uint8_t*>(allouer_grand_bloc(c.premier));
    const uint8_t* dernier = a + c.premier - 1;
    std::memset(a, 0xA5, c.premier);
    liberer_grand_bloc(a, c.premier);
    EXPECT_EQ(octets_grands_blocs_projetes(), c.premier);

    auto* b = static_cast<uint8_t*>(allouer_grand_bloc(c.second));
    ASSERT_EQ(b, a) << "the kept block serves the smaller use";
    std::memset(b, 0x5A, c.second);
    liberer_grand_bloc(b, c.second);
    EXPECT_EQ(octets_grands_blocs_projetes(), c.premier) << "kept at its own size";
    EXPECT_TRUE(page_projetee(a));
    EXPECT_TRUE(page_projetee(dernier));

    vider_grands_blocs_gardes();
    EXPECT_EQ(octets_grands_blocs_projetes(), 0u);
    EXPECT_FALSE(page_projetee(a));
    EXPECT_FALSE(page_projetee(dernier));
  }
}

#endif

}  // namespace test_grands_blocs
