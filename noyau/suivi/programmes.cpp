#include "noyau/suivi/programmes.hpp"

#include "noyau/base/memoire_travail.hpp"
#include "noyau/modele/identifiants.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/texte/unicode.hpp"

Resultat<uint32_t> ajouter_programme(std::vector<Programme>& programmes, const Programme& saisie) {
  Programme p;
  p.nom = std::string(sans_espaces_autour(saisie.nom));
  if (p.nom.empty()) return echec(std::string(MESSAGE_NOM_PROGRAMME));
  // At the top of the range the next number would wrap to 0.
  const Resultat<uint32_t> id = numero_suivant(programmes, MESSAGE_NUMEROS_PROGRAMME_EPUISES);
  if (!id) return id;
  p.id = id.valeur();
  p.creneau = std::string(sans_espaces_autour(saisie.creneau));
  p.lieu = std::string(sans_espaces_autour(saisie.lieu));
  p.intervenant = std::string(sans_espaces_autour(saisie.intervenant));
  p.actif = true;
  programmes.push_back(std::move(p));
  return id;
}

std::string message_programme_cree(std::string_view nom) {
  return "Programme « " + std::string(nom) + " » créé : inscrivez-y les personnes.";
}

std::string message_programme_archive(std::string_view nom) {
  return "« " + std::string(nom) + " » est archivé ; ses séances restent dans le suivi.";
}

std::string message_programme_supprime(std::string_view nom) {
  return "Programme « " + std::string(nom) + " » supprimé avec ses inscriptions et ses séances.";
}

std::vector<ChiffresProgramme> chiffres_programmes(const Dossier& d, Date aujourdhui) {
  // Only the memory of these lookups is kept from one call to the next.
  thread_local Travail<IndexIds> memoire_programmes;
  IndexIds& programmes = *memoire_programmes;
  programmes.construire(d.programmes.size(), [&](std::size_t i) { return d.programmes[i].id; });
  thread_local Travail<IndexIds> memoire_personnes;
  IndexIds& personnes = *memoire_personnes;
  personnes.construire(d.personnes.size(), [&](std::size_t i) { return d.personnes[i].id; });
  // The exit of the first person of each id, side by side: the enrolments ask for it in no
  // particular order, and the persons themselves are large records.
  thread_local Travail<std::vector<std::optional<Date>>> memoire_sorties;
  std::vector<std::optional<Date>>& sorties = *memoire_sorties;
  sorties.assign(personnes.taille(), std::nullopt);
  for (std::size_t i = 0; i < d.personnes.size(); ++i) {
    const uint32_t slot = personnes.slot(d.personnes[i].id);
    if (personnes.premier(d.personnes[i].id) == i) sorties[slot] = d.personnes[i].date_sortie;
  }
  thread_local Travail<std::vector<PrevuesSuivies>> memoire_comptes;
  std::vector<PrevuesSuivies>& comptes = *memoire_comptes;
  prevues_suivies_par_inscription(d.seances, d.inscriptions, aujourdhui, comptes);

  std::vector<ChiffresProgramme> par_slot(programmes.taille());
  for (std::size_t k = 0; k < d.inscriptions.size(); ++k) {
    const Inscription& i = d.inscriptions[k];
    const uint32_t slot = programmes.slot(i.programme);
    if (slot == IndexIds::AUCUN) continue;
    ChiffresProgramme& c = par_slot[slot];
    c.prevues += comptes[k].prevues;
    c.suivies += comptes[k].suivies;
    // Who is enrolled today, as the attendance of today lists them: the first person with the
    // enrolment's id, unless they left before today.
    if (i.debut > aujourdhui || (i.fin && *i.fin < aujourdhui)) continue;
    const uint32_t slot_personne = personnes.slot(i.personne);
    if (slot_personne == IndexIds::AUCUN) continue;
    const std::optional<Date>& sortie = sorties[slot_personne];
    if (!sortie || *sortie >= aujourdhui) ++c.inscrits;
  }
  for (const Seance& s : d.seances) {
    const uint32_t slot = programmes.slot(s.programme);
    if (slot == IndexIds::AUCUN) continue;
    ChiffresProgramme& c = par_slot[slot];
    ++c.seances;
    if (!c.derniere_seance || s.date >= *c.derniere_seance) {
      c.derniere_seance = s.date;
      c.presents_derniere = s.presents.size();
    }
  }

  std::vector<ChiffresProgramme> chiffres;
  chiffres.reserve(d.programmes.size());
  for (const Programme& p : d.programmes) chiffres.push_back(par_slot[programmes.slot(p.id)]);
  return chiffres;
}
