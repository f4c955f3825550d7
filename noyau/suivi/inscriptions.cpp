/*
 * Decides when a person may be enrolled in a programme, edits the enrolment list, and builds the
 * rows, choices and French sentences shown for it. `inscription_en_cours` is the shared test: the
 * duplicate rule, the programmes and persons offered and the order of a programme's rows all rest
 * on it. No state is kept here; the day and the lists come from the caller. Only `inscrire` and
 * `appliquer_action_inscription` change enrolments. The functions that give pointers point into
 * the caller's lists, so those pointers must not outlive a change to the list.
 */
#include "noyau/suivi/inscriptions.hpp"

#include <algorithm>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/identifiants.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/modele/noms.hpp"

bool inscription_en_cours(const Inscription& inscription, Date jour) {
  // The end day is included: an end on 10 March is ongoing on 10 March and no longer on 11 March.
  // The start is not read, so an enrolment that begins later also counts; callers that care about
  // the start must test it themselves.
  return !inscription.fin || *inscription.fin >= jour;
}

const Inscription* inscription_en_conflit(std::span<const Inscription> inscriptions, uint32_t personne,
                                          uint32_t programme, Date debut) {
  for (const Inscription& i : inscriptions) {
    // The test day is the new start. With an enrolment ending on 31 May, a new one from 31 May is
    // refused and one from 1 June is accepted. One running from 1 to 30 June also blocks a new
    // start on 1 March, as its end is not before that day.
    if (i.personne == personne && i.programme == programme && inscription_en_cours(i, debut)) return &i;
  }
  return nullptr;
}

Resultat<uint32_t, RefusInscription> inscrire(std::vector<Inscription>& inscriptions, uint32_t personne,
                                              uint32_t programme, Date debut) {
  // The duplicate rule comes first, so a person already enrolled gets `DejaInscrit` even when the
  // numbers have run out.
  if (inscription_en_conflit(inscriptions, personne, programme, debut)) {
    return Echec<RefusInscription>{RefusInscription::DejaInscrit};
  }
  const Resultat<uint32_t> numero = numero_suivant(inscriptions, MESSAGE_NUMEROS_INSCRIPTION_EPUISES);
  if (!numero) return Echec<RefusInscription>{RefusInscription::NumerosEpuises};
  Inscription nouvelle;
  nouvelle.id = *numero;
  nouvelle.personne = personne;
  nouvelle.programme = programme;
  nouvelle.debut = debut;
  // Reached only once both refusals are ruled out. The append may move the whole list, which
  // invalidates pointers obtained earlier from `inscription_en_conflit`.
  inscriptions.push_back(nouvelle);
  return *numero;
}

std::string message_refus_inscription_fiche(RefusInscription refus, std::string_view programme) {
  if (refus == RefusInscription::NumerosEpuises) return std::string(MESSAGE_NUMEROS_INSCRIPTION_EPUISES);
  std::string m = "Déjà inscrit(e) à « ";
  m += programme;
  m += " » à cette date.";
  return m;
}

std::string message_inscription_fiche(std::string_view programme, Date debut) {
  std::string m = "Inscription à « ";
  m += programme;
  m += " » à partir du ";
  m += format_date(debut);
  m += '.';
  return m;
}

std::string message_refus_inscription_programme(RefusInscription refus, std::string_view personne) {
  if (refus == RefusInscription::NumerosEpuises) return std::string(MESSAGE_NUMEROS_INSCRIPTION_EPUISES);
  std::string m(personne);
  m += " est déjà inscrit(e) à ce programme à cette date.";
  return m;
}

std::string message_inscription_programme(std::string_view personne, std::string_view programme) {
  std::string m(personne);
  m += " est inscrit(e) à « ";
  m += programme;
  m += " ».";
  return m;
}

Date fin_a_la_terminaison(const Inscription& inscription, Date aujourdhui) {
  // Ended on 10 May, an enrolment starting on 1 June gets 1 June as its end. Since the end day is
  // included, an enrolment ended today still counts as ongoing today, and the same programme can
  // be taken up again from tomorrow.
  return std::max(aujourdhui, inscription.debut);
}

bool appliquer_action_inscription(std::vector<Inscription>& inscriptions, const ActionInscription& action,
                                  Date aujourdhui) {
  if (action.genre == ActionInscription::Terminer) {
    for (Inscription& i : inscriptions) {
      if (i.id == action.inscription) {
        i.fin = fin_a_la_terminaison(i, aujourdhui);
        return true;
      }
    }
    return false;
  }
  // The size before and after tells whether the number was found, since the removal may take out
  // several entries or none.
  const auto avant = inscriptions.size();
  std::erase_if(inscriptions, [&](const Inscription& i) { return i.id == action.inscription; });
  return inscriptions.size() != avant;
}

std::vector<Inscription> inscriptions_de_personne(std::span<const Inscription> inscriptions, uint32_t personne) {
  std::vector<Inscription> copies;
  for (const Inscription& i : inscriptions) {
    if (i.personne == personne) copies.push_back(i);
  }
  std::stable_sort(copies.begin(), copies.end(), [](const Inscription& a, const Inscription& b) {
    // When just one of the two has an end, the other goes first; the starts are compared only
    // within the same group.
    if (a.fin.has_value() != b.fin.has_value()) return !a.fin.has_value();
    return a.debut > b.debut;
  });
  return copies;
}

std::vector<OptionChoix> programmes_offerts(const Dossier& dossier, uint32_t personne, Date aujourdhui) {
  // The programmes the person is in today: a handful at most, kept in a small sorted list.
  std::vector<uint32_t> en_cours;
  for (const Inscription& i : dossier.inscriptions) {
    // An enrolment that starts next month also withholds its programme, in line with the duplicate
    // rule. `inscrire` tests again with the start actually chosen, which may differ from today.
    if (i.personne == personne && inscription_en_cours(i, aujourdhui)) en_cours.push_back(i.programme);
  }
  // The binary search below needs this order; a programme present twice does no harm.
  std::sort(en_cours.begin(), en_cours.end());
  std::vector<OptionChoix> options;
  for (const Programme& p : dossier.programmes) {
    if (p.actif && !std::binary_search(en_cours.begin(), en_cours.end(), p.id)) options.push_back({p.id, p.nom});
  }
  return options;
}

void corriger_choix(std::optional<uint32_t>& choix, std::span<const OptionChoix> options) {
  // With options 3 and 5, a choice of 5 stays, while a choice of 7 or no choice becomes 3.
  if (choix && std::any_of(options.begin(), options.end(), [&](const OptionChoix& o) { return o.id == *choix; })) {
    return;
  }
  // The explicit optional type is needed: `std::nullopt` and a plain number have no common type
  // for the conditional.
  choix = options.empty() ? std::nullopt : std::optional<uint32_t>(options.front().id);
}

bool programme_actif_existe(const Dossier& dossier) {
  return std::any_of(dossier.programmes.begin(), dossier.programmes.end(), [](const Programme& p) { return p.actif; });
}

std::string texte_periode(const Inscription& inscription) {
  if (inscription.fin) return "du " + format_date(inscription.debut) + " au " + format_date(*inscription.fin);
  return "depuis le " + format_date(inscription.debut);
}

std::string texte_presences(const PrevuesSuivies& compte) {
  return std::to_string(compte.suivies) + " sur " + std::to_string(compte.prevues);
}

std::string texte_presences_avec_taux(const PrevuesSuivies& compte) {
  std::string t = texte_presences(compte);
  // Without planned sessions there is no rate, and the division below would be by zero. Otherwise
  // 2 of 3 gives (400 + 3) / 6 = 67, and 1 of 8 gives (200 + 8) / 16 = 13, the half of 12.5 going
  // up.
  if (compte.prevues == 0) return t;
  // round(100 × a / p), halves away from zero, in whole numbers: (200a + p) / 2p.
  const uint64_t taux = (200 * uint64_t{compte.suivies} + compte.prevues) / (2 * uint64_t{compte.prevues});
  t += " (";
  t += std::to_string(taux);
  t += "\u00A0%)";
  return t;
}

// ---- A programme's page ------------------------------------------------------------------

bool comparer_inscriptions_programme(const LigneInscriptionProgramme& a, const LigneInscriptionProgramme& b,
                                     Date aujourdhui) {
  const bool a_en_cours = inscription_en_cours(a.inscription, aujourdhui);
  const bool b_en_cours = inscription_en_cours(b.inscription, aujourdhui);
  // The same day must serve for a whole sort, or the order would not be consistent.
  if (a_en_cours != b_en_cours) return a_en_cours;
  return a.cle < b.cle;
}

std::vector<LigneInscriptionProgramme> lignes_inscriptions_programme(const Dossier& dossier, uint32_t programme,
                                                                     Date aujourdhui) {
  IndexIds personnes;
  // Indexed once, so that finding each enrolment's person does not walk the list of persons again.
  personnes.construire(dossier.personnes.size(), [&](std::size_t i) { return dossier.personnes[i].id; });
  std::vector<LigneInscriptionProgramme> lignes;
  for (const Inscription& i : dossier.inscriptions) {
    if (i.programme != programme) continue;
    // `premier` gives a position in `dossier.personnes`, usable directly as an index once `AUCUN`
    // is ruled out.
    const uint32_t rang = personnes.premier(i.personne);
    if (rang == IndexIds::AUCUN) continue;
    const Personne& p = dossier.personnes[rang];
    lignes.push_back({i, nom_affiche(p), cle_nom_affiche(p)});
  }
  std::stable_sort(lignes.begin(), lignes.end(), [&](const auto& a, const auto& b) {
    return comparer_inscriptions_programme(a, b, aujourdhui);
  });
  return lignes;
}

std::vector<const Personne*> personnes_offertes(const Dossier& dossier, uint32_t programme, Date aujourdhui) {
  IndexIds personnes;
  personnes.construire(dossier.personnes.size(), [&](std::size_t i) { return dossier.personnes[i].id; });
  // The persons on today's attendance: an enrolment covering today whose person (the first
  // with that id) had not left before today. Their ids, whoever bears them, are not offered.
  std::vector<bool> inscrit(personnes.taille(), false);
  for (const Inscription& i : dossier.inscriptions) {
    // The start is tested here because `inscription_en_cours` ignores it: an enrolment beginning
    // next week does not withhold the person. `inscrire` still applies its own duplicate rule
    // afterwards.
    if (i.programme != programme || i.debut > aujourdhui || !inscription_en_cours(i, aujourdhui)) continue;
    const uint32_t rang = personnes.premier(i.personne);
    if (rang == IndexIds::AUCUN) continue;
    const Personne& p = dossier.personnes[rang];
    // Someone leaving today still counts as attending today. The flag is held by slot, not by
    // position, so persons sharing an id share it.
    if (!p.date_sortie || *p.date_sortie >= aujourdhui) inscrit[personnes.slot(i.personne)] = true;
  }
  std::vector<const Personne*> offertes;
  for (const Personne& p : dossier.personnes) {
    // Here an exit today is enough to be left out, whether or not the person is enrolled.
    if (p.date_sortie && *p.date_sortie <= aujourdhui) continue;
    // The index was built from these same persons, so each id has a slot.
    if (!inscrit[personnes.slot(p.id)]) offertes.push_back(&p);
  }
  return offertes;
}

void trier_personnes_par_nom(std::vector<const Personne*>& personnes) {
  // The return type is spelled out so that the lambda gives a reference; deduced, it would copy
  // each person.
  trier_par_nom_affiche(personnes, [](const Personne* p) -> const Personne& { return *p; });
}

void trier_inscriptions_en_cours(std::vector<const Inscription*>& inscriptions) {
  std::stable_sort(inscriptions.begin(), inscriptions.end(), [](const Inscription* a, const Inscription* b) {
    // The id settles equal starts, so the result depends on the incoming order only if both are
    // equal.
    if (a->debut != b->debut) return a->debut < b->debut;
    return a->id < b->id;
  });
}

void trier_inscriptions_par_debut(std::vector<const Inscription*>& inscriptions) {
  std::stable_sort(inscriptions.begin(), inscriptions.end(),
                   [](const Inscription* a, const Inscription* b) { return a->debut < b->debut; });
}
