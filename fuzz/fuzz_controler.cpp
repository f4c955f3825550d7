// Any dossier the reader accepts goes through the data-quality pass without a crash or
// undefined behaviour, whatever its years, measures or repeated identifiers, and the pass
// keeps its promises: rows counted, anomalies in list and row order pointing at real rows,
// years ascending with today's among them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "noyau/modele/json.hpp"
#include "noyau/rapport/controles.hpp"

namespace {

void verifier(const DonneesControlees& c, Date aujourdhui) {
  const std::size_t tailles[4] = {c.personnes.size(), c.bilans.size(), c.inscriptions.size(), c.orientations.size()};
  if (c.nombre_lignes != tailles[0] + tailles[1] + tailles[2] + tailles[3]) std::abort();
  for (std::size_t i = 0; i < c.anomalies.size(); ++i) {
    const Anomalie& a = c.anomalies[i];
    if (a.ligne >= tailles[static_cast<std::size_t>(a.nature)] || a.message.empty()) std::abort();
    if (i > 0) {
      const Anomalie& p = c.anomalies[i - 1];
      if (p.nature > a.nature || (p.nature == a.nature && p.ligne > a.ligne)) std::abort();
    }
  }
  const int32_t annee = aujourdhui.annee();
  bool cette_annee = false;
  for (std::size_t i = 0; i < c.annees.size(); ++i) {
    if (i > 0 && c.annees[i - 1] >= c.annees[i]) std::abort();
    cette_annee |= c.annees[i] == annee;
  }
  if (!cette_annee || (c.annee_par_defaut != annee && c.annee_par_defaut != annee - 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  std::size_t position = 0;
  const auto lu = lire_dossier_json(texte, position);
  if (!lu) return 0;
  // Today at the ends of the calendar as well: due dates and years then sit at its limits.
  for (const Date aujourdhui : {*Date::depuis_amj(2026, 3, 10), Date::min(), Date::max()}) {
    verifier(controler(*lu, aujourdhui), aujourdhui);
  }
  return 0;
}
