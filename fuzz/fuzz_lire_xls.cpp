// Any bytes given to the older workbook's reader, as a whole compound file or as a BIFF stream
// put into a valid one, are read or refused without a crash, within the bounds, into sheets
// of one width with valid texts.
#include "fuzz/classeur_fuzz.hpp"
#include "tests/noyau/reprise/ecrivain_xls.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  if (taille == 0) return 0;
  if (donnees[0] == 1) {
    // The test writer's compound file holds at most 120 sectors of 512 bytes.
    if (taille > 60000) return 0;
    const LimitesLecture l = fuzz_classeur::limites();
    const std::string flux(reinterpret_cast<const char*>(donnees + 1), taille - 1);
    fuzz_classeur::verifier(lire_format(FormatClasseur::Xls, essai_xls::compose(flux), l), l);
    return 0;
  }
  fuzz_classeur::lancer(FormatClasseur::Xls, donnees, taille);
  return 0;
}
