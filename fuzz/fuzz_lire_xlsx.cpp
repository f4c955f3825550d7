// Any bytes given to the XML workbook reader, as a whole file or as the parts of a valid zip, are read
// or refused without a crash, within the bounds, into sheets of one width with valid texts.
#include "fuzz/classeur_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  fuzz_classeur::lancer(FormatClasseur::Xlsx, donnees, taille);
  return 0;
}
