/*
 * Erases records from the dossier's vectors, either by their own id or by the id they refer to,
 * through two small templates. The main record goes first and alone decides the returned value;
 * its dependents are swept even when it was not found.
 */
#include "noyau/suivi/suppressions.hpp"

#include <algorithm>
#include <vector>

namespace {

template <class T, class Pred>
std::size_t retirer_si(std::vector<T>& v, Pred pred) {
  return std::erase_if(v, pred);
}

// Removes duplicates of the id as well; true means at least one record went.
template <class T>
bool retirer_id(std::vector<T>& v, uint32_t id) {
  return retirer_si(v, [id](const T& x) { return x.id == id; }) != 0;
}

}  // namespace

bool supprimer_personne(Dossier& dossier, uint32_t personne) {
  const bool existait = retirer_id(dossier.personnes, personne);
  const auto de_la_personne = [personne](const auto& x) { return x.personne == personne; };
  retirer_si(dossier.bilans, de_la_personne);
  retirer_si(dossier.inscriptions, de_la_personne);
  retirer_si(dossier.orientations, de_la_personne);
  retirer_si(dossier.prescriptions, de_la_personne);
  // A session left with nobody present stays in the list.
  for (Seance& s : dossier.seances) std::erase(s.presents, personne);
  return existait;
}

bool retirer_bilan(Dossier& dossier, uint32_t bilan) { return retirer_id(dossier.bilans, bilan); }

bool supprimer_programme(Dossier& dossier, uint32_t programme) {
  const bool existait = retirer_id(dossier.programmes, programme);
  const auto du_programme = [programme](const auto& x) { return x.programme == programme; };
  retirer_si(dossier.inscriptions, du_programme);
  retirer_si(dossier.seances, du_programme);
  return existait;
}

bool supprimer_seance(Dossier& dossier, uint32_t seance) { return retirer_id(dossier.seances, seance); }
