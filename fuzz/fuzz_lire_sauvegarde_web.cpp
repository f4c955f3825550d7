// Any text given as a web edition backup is either refused with one of the five messages, or
// decoded into a base.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "noyau/reprise/web_sauvegarde.hpp"

namespace {

bool message_connu(const std::string& m) {
  const auto commence = [&](std::string_view debut) { return m.compare(0, debut.size(), debut) == 0; };
  return m == "Ce fichier n'est pas une sauvegarde de Dozar Kavel (JSON illisible)." ||
         m == "Ce fichier n'est pas une sauvegarde de la version web de Dozar Kavel." ||
         m == "Sauvegarde sans données de suivi." ||
         (commence("Sauvegarde de la version web au format ") && m.ends_with(" : seul le format 1 est repris.")) ||
         (commence("Sauvegarde illisible : ") && m.ends_with("."));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  const auto lu = decoder_sauvegarde_web(texte);
  if (!lu && !message_connu(lu.erreur())) std::abort();
  return 0;
}
