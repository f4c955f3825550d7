// Reading file names as backup names: never a crash, and whatever reads as a backup writes back
// to a name that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "noyau/fichier/sauvegarde.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view nom(reinterpret_cast<const char*>(data), size);
  const auto e = lire_nom_sauvegarde(nom);
  if (!e) return 0;
  if (e->nom.empty() || forme_nfc(e->nom) != e->nom) std::abort();
  const MomentSauvegarde& m = e->moment;
  const std::string ecrit = m.genre == MomentSauvegarde::Jour
                                ? nom_sauvegarde_du_jour(e->nom, m.date)
                                : nom_avant_restauration(e->nom, m.date, m.heure, m.minute, 1);
  const auto relu = lire_nom_sauvegarde(ecrit);
  if (!relu || !(*relu == *e)) std::abort();
  return 0;
}
