/*
 * Moves the sessions screen between its views and ties the attendance ticks to one programme and
 * date. Each move empties `coches_date`, which marks the ticks as stale; the next `charger_coches`
 * then refills them from the dossier.
 */
#include "app/ecrans/etat_seances.hpp"

std::optional<uint32_t> VueSeances::programme() const {
  if (const auto* p = std::get_if<Programme>(&vue)) return p->programme;
  if (const auto* s = std::get_if<Seance>(&vue)) return s->programme;
  return std::nullopt;
}

EtatSeances EtatSeances::initial(Date aujourdhui) {
  EtatSeances e;
  e.inscription_debut = aujourdhui;
  e.date_autre = aujourdhui;
  e.feuille_premiere = aujourdhui;
  return e;
}

void montrer_liste_programmes(EtatSeances& etat) {
  etat.vue = VueSeances{VueSeances::Liste{}};
  etat.coches_date.reset();
}

void ouvrir_page_programme(EtatSeances& etat, uint32_t programme, Date aujourdhui) {
  // The list view has no programme, so it differs from every id and the fields are reset; going
  // from programme 3's attendance back to page 3 keeps them.
  if (etat.vue.programme() != programme) {
    etat.inscription_personne.reset();
    etat.inscription_debut = aujourdhui;
    etat.date_autre = aujourdhui;
    etat.feuille_premiere = aujourdhui;
  }
  etat.vue = VueSeances{VueSeances::Programme{programme}};
  etat.coches_date.reset();
}

void montrer_seance(EtatSeances& etat, uint32_t programme, Date date) {
  etat.vue = VueSeances{VueSeances::Seance{programme, date}};
  etat.coches_date.reset();
}

void oublier_personne_seances(EtatSeances& etat, uint32_t personne) {
  if (etat.inscription_personne == personne) etat.inscription_personne.reset();
  etat.coches.erase(personne);
}

void charger_coches(EtatSeances& etat, const Dossier& dossier, uint32_t programme, Date date) {
  // Repeated calls for the same programme and date stop here; otherwise each one would replace
  // ticks not yet saved with the dossier's.
  if (etat.coches_date == date && etat.coches_programme == programme) return;
  etat.coches.clear();
  for (const Seance& s : dossier.seances) {
    if (s.programme == programme && s.date == date) {
      etat.coches.insert(s.presents.begin(), s.presents.end());
      break;
    }
  }
  etat.coches_programme = programme;
  etat.coches_date = date;
}
