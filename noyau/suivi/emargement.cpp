#include "noyau/suivi/emargement.hpp"

#include <algorithm>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/identifiants.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/presences.hpp"

const Seance* seance_enregistree(const Dossier& dossier, uint32_t programme, Date date) {
  for (const Seance& s : dossier.seances) {
    if (s.programme == programme && s.date == date) return &s;
  }
  return nullptr;
}

Resultat<uint32_t> enregistrer_seance(Dossier& dossier, uint32_t programme, Date date, std::vector<uint32_t> presents) {
  std::sort(presents.begin(), presents.end());
  presents.erase(std::unique(presents.begin(), presents.end()), presents.end());
  for (Seance& s : dossier.seances) {
    if (s.programme == programme && s.date == date) {
      s.presents = std::move(presents);
      return s.id;
    }
  }
  // At the top of the range the next number would wrap to 0 and collide with the sessions kept.
  const Resultat<uint32_t> id = numero_suivant(dossier.seances, MESSAGE_NUMEROS_SEANCE_EPUISES);
  if (!id) return id;
  dossier.seances.push_back(Seance{id.valeur(), programme, date, std::move(presents)});
  return id;
}

std::vector<LigneEmargement> lignes_emargement(const Dossier& dossier, uint32_t programme, Date date,
                                               const std::set<uint32_t>& coches) {
  std::vector<LigneEmargement> lignes;
  for (const auto& [inscription, personne] : inscrits_le(dossier, programme, date)) {
    lignes.push_back({nom_affiche(*personne), personne->id, personne->code});
  }
  std::set<uint32_t> listees;
  for (const LigneEmargement& l : lignes) listees.insert(l.personne);
  for (const uint32_t id : coches) {
    if (listees.count(id)) continue;
    const auto p = std::find_if(dossier.personnes.begin(), dossier.personnes.end(),
                                [id](const Personne& x) { return x.id == id; });
    if (p == dossier.personnes.end()) continue;
    lignes.push_back({nom_affiche(*p), id, p->code + " \u00B7 plus inscrit à cette date"});
  }
  return lignes;
}

std::string texte_presents_sur(std::size_t presents, uint64_t lignes) {
  return std::to_string(presents) + " " + std::string(accord(presents, "présent", "présents")) + " sur " +
         std::to_string(lignes);
}

std::string message_seance_enregistree(Date date, std::size_t presents, std::size_t lignes) {
  return "Séance du " + format_date(date) + " enregistrée : " + texte_presents_sur(presents, lignes) + ".";
}

std::vector<SeanceEmargee> seances_emargees(const Dossier& dossier, uint32_t programme) {
  // Who is on the attendance of a date: an enrolment whose period holds it, whose person
  // exists (the first with that id) and had not left before it. Each such enrolment covers
  // the days from its start to the earlier of its end and its person's exit; the count at a
  // date is the number of starts on or before it less the number of those periods over
  // before it.
  IndexIds personnes;
  personnes.construire(dossier.personnes.size(), [&](std::size_t i) { return dossier.personnes[i].id; });
  std::vector<Date> debuts;
  std::vector<Date> fins;  // of the periods that end
  for (const Inscription& i : dossier.inscriptions) {
    if (i.programme != programme) continue;
    const uint32_t rang = personnes.premier(i.personne);
    if (rang == IndexIds::AUCUN) continue;
    const std::optional<Date>& sortie = dossier.personnes[rang].date_sortie;
    std::optional<Date> fin = i.fin;
    if (sortie && (!fin || *sortie < *fin)) fin = sortie;
    if (fin && *fin < i.debut) continue;  // covers no day
    debuts.push_back(i.debut);
    if (fin) fins.push_back(*fin);
  }
  std::sort(debuts.begin(), debuts.end());
  std::sort(fins.begin(), fins.end());

  const std::vector<const Seance*> seances = seances_de(dossier.seances, programme);
  std::vector<SeanceEmargee> liste;
  liste.reserve(seances.size());
  for (auto s = seances.rbegin(); s != seances.rend(); ++s) {
    const Date d = (*s)->date;
    const auto commencees = std::upper_bound(debuts.begin(), debuts.end(), d) - debuts.begin();
    const auto finies = std::lower_bound(fins.begin(), fins.end(), d) - fins.begin();
    liste.push_back({*s, static_cast<uint64_t>(commencees - finies)});
  }
  return liste;
}

std::string texte_seance_emargee(const SeanceEmargee& s) {
  return texte_presents_sur(s.seance->presents.size(), s.inscrits) + " " +
         std::string(accord(s.inscrits, "inscrit", "inscrits"));
}
