// Any dossier the reader accepts goes through the data-quality pass and the figures of its
// default, first and last years without a crash or undefined behaviour, whatever its years,
// measures or repeated identifiers, and both keep their promises: rows counted, anomalies in
// list and row order pointing at real rows, years ascending with today's among them; figures
// whose parts add up, an attendance rate of at most 100 %.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "noyau/modele/json.hpp"
#include "noyau/rapport/controles.hpp"
#include "noyau/rapport/indicateurs.hpp"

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

void verifier(const Indicateurs& r) {
  if (r.completude.size() != (r.maintien_3 ? 23u : 22u)) std::abort();
  for (const LigneCompletude& l : r.completude) {
    if (l.renseignes + l.manquants.size() != l.base || l.renseignes > l.base) std::abort();
  }
  if (r.taux_assiduite && !(*r.taux_assiduite >= 0 && *r.taux_assiduite <= 1)) std::abort();
  uint64_t classes = 0;
  for (const Categorie& c : r.classes_assiduite) classes += c.effectif;
  if (classes > r.personnes_inscrites || r.personnes_inscrites > r.inscriptions_actives) std::abort();
  if (r.paires_final + r.paires_intermediaire != r.paires || r.resultats.size() != 10) std::abort();
  if (r.nouveaux_avec_bilan_initial > r.nouveaux || r.ages.renseignes > r.nouveaux) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  std::size_t position = 0;
  const auto lu = lire_dossier_json(texte, position);
  if (!lu) return 0;
  // Today at the ends of the calendar as well: due dates and years then sit at its limits.
  for (const Date aujourdhui : {*Date::depuis_amj(2026, 3, 10), Date::min(), Date::max()}) {
    const DonneesControlees c = controler(*lu, aujourdhui);
    verifier(c, aujourdhui);
    for (const int32_t annee : {c.annee_par_defaut, c.annees.front(), c.annees.back()}) {
      verifier(calculer_indicateurs(c, annee));
    }
  }
  return 0;
}
