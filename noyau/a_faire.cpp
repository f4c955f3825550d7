/*
 * Works out, for a given day, the list of follow-up items a dossier calls for, and the summary
 * figures shown beside them. For the items, one pass builds an `Index` of lookups; each person
 * then goes either to the rule for people who have left or to the rules on assessments and
 * absences, with a second pass for prescriptions. Every rule appends to one shared list, which is
 * finally put in due-date order. The figures are computed separately, without that index. The
 * dossier is only read, and the current day is always a parameter, so the same input gives the
 * same result.
 */
#include "noyau/a_faire.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "noyau/format.hpp"
#include "noyau/index_ids.hpp"
#include "noyau/noms.hpp"

namespace {

// Month arithmetic of the rules: a result outside the calendar falls back to the start date.
Date plus_mois_ou_depart(Date d, int64_t n) {
  const std::optional<Date> r = d.plus_mois(n);
  return r ? *r : d;
}

// An exit dated today already counts as left; an exit date still to come leaves the person on the
// pathway.
bool a_quitte_le_parcours(const Personne& p, Date aujourdhui) {
  return p.date_sortie && *p.date_sortie <= aujourdhui;
}

bool est_present(const Seance& s, uint32_t personne) {
  return std::find(s.presents.begin(), s.presents.end(), personne) != s.presents.end();
}

// The test subtracts from the maximum because `a + b` could already have wrapped by the time it
// was compared.
uint64_t somme_saturee(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// The lookups every rule needs, built in a few passes over the dossier.
struct Index {
  IndexIds personnes;       // by person id
  IndexIds programmes;      // the programme list, by id (for names)
  IndexIds prescripteurs;   // the prescriber list, by id
  // By person slot.
  std::vector<Date> premier_initial;
  // Needed beside `premier_initial`, whose default date cannot by itself say that no initial
  // assessment exists.
  std::vector<uint8_t> a_initial;
  std::vector<uint8_t> a_final;
  // Position in `d.prescriptions`, or AUCUN when the person has none. It stays empty unless the
  // index is built with prescriptions, so the prescription rule must not run in that case.
  std::vector<uint32_t> derniere_prescription;
  Groupes inscriptions;  // enrolment positions, in dossier order
  // Reading a person's presences takes two steps: `presences.de(slot)` gives entry numbers, and
  // `presence_seance[entry]` gives the session's position in `d.seances`.
  Groupes presences;     // entries of `presence_seance`, in session order
  std::vector<uint32_t> presence_seance;  // flat presence entry -> session position

  SeancesParProgramme seances;

  // The person index has to be built first: its size sets the length of every per-person table,
  // and its slots are the keys of the groups that follow.
  Index(const Dossier& d, bool avec_prescriptions) {
    const auto& ps = d.personnes;
    personnes.construire(ps.size(), [&](std::size_t i) { return ps[i].id; });
    const std::size_t n = personnes.taille();

    programmes.construire(d.programmes.size(), [&](std::size_t i) { return d.programmes[i].id; });

    premier_initial.assign(n, Date{});
    a_initial.assign(n, 0);
    a_final.assign(n, 0);
    for (const Bilan& b : d.bilans) {
      const uint32_t s = personnes.slot(b.personne);
      if (s == IndexIds::AUCUN) continue;
      if (b.type_bilan == TypeBilan::Initial) {
        // Keeps the earliest initial assessment whatever the dossier order. The flag is tested
        // before it is set on the next line, so the first one found is stored without being
        // compared to the default date.
        if (!a_initial[s] || b.date < premier_initial[s]) premier_initial[s] = b.date;
        a_initial[s] = 1;
      } else if (b.type_bilan == TypeBilan::Final) {
        a_final[s] = 1;
      }
    }

    const auto& ins = d.inscriptions;
    inscriptions.construire(n, ins.size(), [&](std::size_t i) { return personnes.slot(ins[i].personne); });

    // Presences: one entry per session and person, however often the id is repeated.
    const auto& ss = d.seances;
    presence_seance.clear();
    std::vector<uint32_t> slots_presence;
    for (std::size_t i = 0; i < ss.size(); ++i) {
      const auto& pr = ss[i].presents;
      for (std::size_t j = 0; j < pr.size(); ++j) {
        // Looks for the same id earlier in the list. With presents 4, 7, 4, the third entry finds
        // the first and is skipped; otherwise that session would count twice towards the pathway's
        // target and in the attendance figures.
        if (std::find(pr.begin(), pr.begin() + static_cast<std::ptrdiff_t>(j), pr[j]) !=
            pr.begin() + static_cast<std::ptrdiff_t>(j))
          continue;
        const uint32_t s = personnes.slot(pr[j]);
        if (s == IndexIds::AUCUN) continue;
        // The two vectors grow together: entry k has its session in one and its person slot in the
        // other. Pushing to only one would attach presences to the wrong people.
        presence_seance.push_back(static_cast<uint32_t>(i));
        slots_presence.push_back(s);
      }
    }
    presences.construire(n, slots_presence.size(), [&](std::size_t k) { return slots_presence[k]; });

    seances.construire(ss);

    if (avec_prescriptions) {
      prescripteurs.construire(d.prescripteurs.size(), [&](std::size_t i) { return d.prescripteurs[i].id; });
      derniere_prescription.assign(n, IndexIds::AUCUN);
      for (std::size_t i = 0; i < d.prescriptions.size(); ++i) {
        const Prescription& pr = d.prescriptions[i];
        const uint32_t s = personnes.slot(pr.personne);
        if (s == IndexIds::AUCUN) continue;
        uint32_t& k = derniere_prescription[s];
        if (k == IndexIds::AUCUN) {
          k = static_cast<uint32_t>(i);
        } else {
          const Prescription& actuelle = d.prescriptions[k];
          // The latest date wins, and on equal dates the higher id, so the choice does not depend
          // on dossier order.
          if (pr.date > actuelle.date || (pr.date == actuelle.date && pr.id > actuelle.id))
            k = static_cast<uint32_t>(i);
        }
      }
    }
  }
};

// Fills what all items share. `mois` is left alone here, and the follow-up rule sets it
// afterwards.
ActionAFaire action(const Personne& p, GenreAFaire genre, Date echeance, std::string texte) {
  ActionAFaire a;
  a.nom = nom_affiche(p);
  a.texte = std::move(texte);
  a.genre = genre;
  a.echeance = echeance;
  a.personne = p.id;
  return a;
}

// `p.date_sortie` must be set, since it is read without a test; the caller ensures this by calling
// only for people who have left.
void regle_relance_a_faire(const Personne& p, const Relances& relances, Date aujourdhui,
                           std::vector<ActionAFaire>& sortie) {
  const Date sortie_le = *p.date_sortie;
  struct Horizon {
    uint32_t mois;
    bool active;
    // Refers to the answer held in `p`, so a `Horizon` must not outlive this call.
    const std::optional<Reponse>& reponse;
    int64_t fin_mois;
  };
  const Horizon horizons[] = {
      {3, relances.m3, p.relance_3, 6},
      {6, relances.m6, p.relance_6, 12},
      {12, relances.m12, p.relance_12, 15},
  };
  for (const Horizon& h : horizons) {
    if (!h.active || h.reponse) continue;
    const Date du = plus_mois_ou_depart(sortie_le, h.mois);
    const Date fin = plus_mois_ou_depart(sortie_le, h.fin_mois);
    // The end is excluded, so one horizon gives way to the next. For an exit on 10 January, the
    // 3-month item shows from 10 April to 9 July, and the 6-month item takes over on 10 July.
    if (!(du <= aujourdhui && aujourdhui < fin)) continue;
    ActionAFaire a = action(p, GenreAFaire::Relance, du,
                            "Sortie le " + format_date(sortie_le) + " : activité physique poursuivie ?");
    a.mois = h.mois;
    sortie.push_back(std::move(a));
  }
}

void regle_bilan_initial_a_faire(const Personne& p, const Reglages& reglages, Date aujourdhui,
                                 std::vector<ActionAFaire>& sortie) {
  // A delay that leaves the calendar gives no due date, hence no item.
  const std::optional<Date> du = p.date_accueil.plus_jours(int64_t{reglages.delai_bilan_initial_jours});
  if (!du) return;
  const Date fin = plus_mois_ou_depart(p.date_accueil, 6);
  // Both ends are included. With an arrival on 10 January 2025 and a delay of 30 days, the item
  // shows from 9 February to 10 July. A delay reaching past the six months gives no item at all.
  if (!(*du <= aujourdhui && aujourdhui <= fin)) return;
  sortie.push_back(action(p, GenreAFaire::BilanInitial, *du,
                          "Accueil le " + format_date(p.date_accueil) + ", pas encore de bilan initial."));
}

// `dates` is working space owned by the caller and reused from person to person to save
// allocations; its previous content is discarded before use.
void regle_bilan_final_a_faire(const Personne& p, uint32_t slot, Date initial, const Dossier& d,
                               const Index& index, Date aujourdhui, std::vector<Date>& dates,
                               std::vector<ActionAFaire>& sortie) {
  if (index.a_final[slot]) return;
  // The item is dropped once twelve months have passed since the first initial assessment; the
  // anniversary day itself still shows it.
  if (plus_mois_ou_depart(initial, 12) < aujourdhui) return;
  // Seven times the pathway length in weeks, in 64 bits: a target outside the calendar gives
  // no item rather than a wrapped or undefined date.
  const std::optional<Date> cible = initial.plus_jours(7 * int64_t{d.reglages.duree_parcours_semaines});
  if (!cible) return;

  const auto inscriptions = index.inscriptions.de(slot);
  // Someone without enrolments has not finished anything, hence the start from non-empty. An
  // enrolment ending today counts as finished, one without an end never does.
  bool toutes_terminees = !inscriptions.empty();
  for (uint32_t k : inscriptions) {
    const Inscription& e = d.inscriptions[k];
    if (!e.fin || *e.fin > aujourdhui) {
      toutes_terminees = false;
      break;
    }
  }

  std::optional<Date> atteint;  // the day the session count was reached
  const std::optional<uint32_t> seances_parcours = d.reglages.seances_parcours;
  if (seances_parcours && !inscriptions.empty()) {
    const uint64_t voulues = *seances_parcours;
    uint64_t reprises = 0;
    for (uint32_t k : inscriptions) {
      const Inscription& e = d.inscriptions[k];
      if (e.historique) reprises = somme_saturee(reprises, e.historique->suivies);
    }
    // Carried-over sessions have no dates of their own, so when they alone meet the target the
    // earliest enrolment start stands for the day it was reached.
    if (reprises >= voulues) {
      Date premier = d.inscriptions[inscriptions[0]].debut;
      for (uint32_t k : inscriptions) premier = std::min(premier, d.inscriptions[k].debut);
      atteint = premier;
    } else {
      dates.clear();
      const auto presences = index.presences.de(slot);
      for (uint32_t k : inscriptions) {
        const Inscription& e = d.inscriptions[k];
        // Sessions count up to the enrolment's end or today, whichever comes first, so sessions
        // planned ahead do not bring the assessment forward.
        const Date borne = e.fin && *e.fin <= aujourdhui ? *e.fin : aujourdhui;
        for (uint32_t entree : presences) {
          const Seance& s = d.seances[index.presence_seance[entree]];
          if (s.programme == e.programme && e.debut <= s.date && s.date <= borne) dates.push_back(s.date);
        }
      }
      const uint64_t manquantes = voulues - reprises;
      if (dates.size() >= manquantes) {
        // With 24 sessions wanted and 10 carried over, 14 are missing, and the date at index 13 is
        // the day the target was met. `manquantes` is at least 1 here, so the subtraction cannot
        // wrap. Only that rank is needed, so a full sort is avoided.
        const auto rang = dates.begin() + static_cast<std::ptrdiff_t>(manquantes - 1);
        std::nth_element(dates.begin(), rang, dates.end());
        atteint = *rang;
      }
    }
  }

  // Any one of three reasons is enough: the planned date has come, every enrolment is over, or the
  // session count is reached.
  if (!(aujourdhui >= *cible || toutes_terminees || atteint)) return;

  std::string texte;
  if (toutes_terminees) {
    texte = "Programme terminé, bilan final à réaliser.";
  } else if (atteint && (aujourdhui < *cible || *atteint < *cible)) {
    texte = std::to_string(*seances_parcours) + " séances suivies : bilan final à réaliser.";
  } else {
    texte = "Bilan initial le " + format_date(initial) + ", bilan final à prévoir.";
  }
  // Reaching the count early moves the due date forward: with a planned date of 10 June and the
  // last needed session on 2 May, the item is due on 2 May. Finished enrolments alone leave the
  // planned date unchanged.
  const Date echeance = atteint && *atteint < *cible ? *atteint : *cible;
  sortie.push_back(action(p, GenreAFaire::BilanFinal, echeance, std::move(texte)));
}

void regle_absences_a_faire(const Personne& p, uint32_t slot, const Inscription& e, const Dossier& d,
                            const Index& index, Date aujourdhui, std::vector<ActionAFaire>& sortie) {
  if (e.fin && *e.fin < aujourdhui) return;
  const auto& ss = d.seances;
  // `positions` and `dates` are read in parallel, and the walk below relies on their being in date
  // order.
  const SeancesParProgramme::Plage plage = index.seances.entre(e.programme, e.debut, aujourdhui);
  const std::size_t n = plage.positions.size();
  if (n < SEUIL_ABSENCES) return;

  // The most recent sessions first; sessions of one date in dossier order.
  uint32_t vues = 0;
  std::size_t haut = n;
  while (vues < SEUIL_ABSENCES && haut > 0) {
    // `haut` is one past the group being read and `bas` moves down to its first session. With
    // dates 3, 10 and 10 March, the first group is indexes 1 and 2, the next is index 0.
    std::size_t bas = haut - 1;
    while (bas > 0 && plage.dates[bas - 1] == plage.dates[haut - 1]) --bas;
    for (std::size_t i = bas; i < haut && vues < SEUIL_ABSENCES; ++i, ++vues) {
      // A single presence among the latest sessions breaks the run, so no item is made.
      if (est_present(ss[plage.positions[i]], p.id)) return;
    }
    haut = bas;
  }

  // Attended: walked through the person's own presences rather than every session of S.
  uint64_t suivies = 0;
  uint64_t offertes = n;
  for (uint32_t entree : index.presences.de(slot)) {
    const Seance& s = ss[index.presence_seance[entree]];
    // The same programme and date bounds as the range above, so that sessions attended and
    // sessions offered cover the same period.
    if (s.programme == e.programme && e.debut <= s.date && s.date <= aujourdhui) ++suivies;
  }
  if (e.historique) {
    suivies = somme_saturee(suivies, e.historique->suivies);
    offertes = somme_saturee(offertes, e.historique->prevues);
  }
  // An enrolment may name a programme that is not in the list; the text then uses a general word
  // instead of a name.
  const uint32_t pos = index.programmes.premier(e.programme);
  const std::string_view programme =
      pos == IndexIds::AUCUN ? std::string_view("programme") : std::string_view(d.programmes[pos].nom);

  std::string texte = std::to_string(SEUIL_ABSENCES) + " absences de suite à « ";
  texte += programme;
  texte += " » (" + std::to_string(suivies) + (suivies <= 1 ? " séance suivie" : " séances suivies") +
           " sur " + std::to_string(offertes) + ").";
  sortie.push_back(action(p, GenreAFaire::Absences, plage.dates[n - 1], std::move(texte)));
}

void regle_prescription_a_faire(const Personne& p, uint32_t slot, const Dossier& d, const Index& index,
                                Date aujourdhui, Date dans_un_mois, std::vector<ActionAFaire>& sortie) {
  const uint32_t k = index.derniere_prescription[slot];
  if (k == IndexIds::AUCUN) return;
  const Prescription& pr = d.prescriptions[k];
  // There is no lower bound, so a prescription that ended long ago still gives an item until a
  // later one replaces it as the person's latest.
  if (pr.fin > dans_un_mois) return;

  std::string texte = "Prescription du " + format_date(pr.date);
  const uint32_t pos = index.prescripteurs.premier(pr.prescripteur);
  if (pos != IndexIds::AUCUN) {
    const Prescripteur& qui = d.prescripteurs[pos];
    const bool medecin =
        qui.profession == Profession::MedecinGeneraliste || qui.profession == Profession::MedecinSpecialiste;
    texte += medecin ? " (Dr " : " (";
    texte += nom_complet(qui);
    texte += ")";
  }
  // A prescription ending today is still worded as running.
  texte += pr.fin < aujourdhui ? " : terminée le " : " : fin le ";
  texte += format_date(pr.fin);
  texte += ".";
  sortie.push_back(action(p, GenreAFaire::Prescription, plus_mois_ou_depart(pr.fin, -1), std::move(texte)));
}

}  // namespace

bool dans_section(const ActionAFaire& a, SectionAFaire section) {
  if (a.genre != section.genre) return false;
  // The month separates only the follow-up sections; for the other kinds `section.mois` is
  // ignored.
  return a.genre != GenreAFaire::Relance || a.mois == section.mois;
}

std::string titre_section_a_faire(SectionAFaire section) {
  switch (section.genre) {
    case GenreAFaire::BilanInitial:
      return "Bilans initiaux à réaliser";
    case GenreAFaire::BilanFinal:
      return "Bilans finaux à prévoir";
    case GenreAFaire::Prescription:
      return "Prescriptions à renouveler";
    case GenreAFaire::Absences:
      return "Absences répétées";
    case GenreAFaire::Relance:
      // Leaves the switch for the return below, the one title that is built from the month.
      break;
  }
  return "Relances à " + std::to_string(section.mois) + " mois";
}

std::string_view libelle_action_a_faire(GenreAFaire genre) {
  switch (genre) {
    case GenreAFaire::BilanInitial:
    case GenreAFaire::BilanFinal:
      return "Ajouter le bilan";
    case GenreAFaire::Prescription:
    case GenreAFaire::Absences:
      return "Voir la fiche";
    case GenreAFaire::Relance:
      break;
  }
  return "Noter la réponse";
}

std::vector<ActionAFaire> calculer_actions_a_faire(const Dossier& d, Date aujourdhui, ModulesActifs modules) {
  const Index index(d, modules.prescripteurs);
  std::vector<ActionAFaire> actions;
  std::vector<Date> dates;

  for (const Personne& p : d.personnes) {
    // People who have left get follow-up items only; `continue` keeps them out of the assessment
    // and absence rules.
    if (a_quitte_le_parcours(p, aujourdhui)) {
      regle_relance_a_faire(p, d.reglages.relances, aujourdhui, actions);
      continue;
    }
    // Always a valid slot, because the index was built from this same list of persons.
    const uint32_t slot = index.personnes.slot(p.id);
    if (!index.a_initial[slot]) {
      regle_bilan_initial_a_faire(p, d.reglages, aujourdhui, actions);
    } else {
      regle_bilan_final_a_faire(p, slot, index.premier_initial[slot], d, index, aujourdhui, dates, actions);
    }
    for (uint32_t k : index.inscriptions.de(slot)) {
      regle_absences_a_faire(p, slot, d.inscriptions[k], d, index, aujourdhui, actions);
    }
  }

  // Prescription items come last, so they follow every other item of the same due date; with
  // the module off they are simply never made.
  if (modules.prescripteurs) {
    const Date dans_un_mois = plus_mois_ou_depart(aujourdhui, 1);
    for (const Personne& p : d.personnes) {
      if (a_quitte_le_parcours(p, aujourdhui)) continue;
      regle_prescription_a_faire(p, index.personnes.slot(p.id), d, index, aujourdhui, dans_un_mois, actions);
    }
  }

  // A stable sort by due date, done on (date, position) keys so that no text moves twice.
  std::vector<std::pair<Date, uint32_t>> ordre(actions.size());
  for (std::size_t i = 0; i < actions.size(); ++i) ordre[i] = {actions[i].echeance, static_cast<uint32_t>(i)};
  // Positions are all different, so no two keys are equal: items due on one day keep the order in
  // which the rules made them, even though `std::sort` is not stable.
  std::sort(ordre.begin(), ordre.end());
  std::vector<ActionAFaire> triees;
  triees.reserve(actions.size());
  for (const auto& [date, i] : ordre) triees.push_back(std::move(actions[i]));
  return triees;
}

ChiffresSuivi calculer_chiffres_suivi(const Dossier& d, Date aujourdhui) {
  ChiffresSuivi c;
  // Dereferenced without a test because the first day of an existing month is itself a valid date.
  const Date premier_du_mois = *Date::depuis_amj(aujourdhui.annee(), aujourdhui.mois(), 1);
  for (const Personne& p : d.personnes) {
    if (!a_quitte_le_parcours(p, aujourdhui)) ++c.en_parcours;
    // Counts arrivals from the first of the month to today, including people who have since left.
    if (premier_du_mois <= p.date_accueil && p.date_accueil <= aujourdhui) ++c.accueillies_mois;
  }
  // Capped before the cast, which would otherwise wrap on a larger count.
  c.total_personnes = static_cast<uint32_t>(std::min<std::size_t>(d.personnes.size(), UINT32_MAX));
  for (const Programme& pg : d.programmes) c.programmes_actifs += pg.actif ? 1 : 0;

  // "After today minus n days": a bound before the calendar's first day bounds nothing.
  const auto dans_fenetre = [&](Date jour, int64_t n) {
    // With today 14 March and n = 7, the bound is 7 March and is excluded, so 8 to 14 March are
    // kept: seven days, today included.
    const std::optional<Date> borne = aujourdhui.plus_jours(-n);
    return (!borne || jour > *borne) && jour <= aujourdhui;
  };

  IndexIds programmes;
  // Indexed from the sessions rather than the programme list, so every session finds a slot below,
  // even if its programme is not listed.
  programmes.construire(d.seances.size(), [&](std::size_t i) { return d.seances[i].programme; });
  Groupes inscriptions;
  inscriptions.construire(programmes.taille(), d.inscriptions.size(),
                          [&](std::size_t i) { return programmes.slot(d.inscriptions[i].programme); });

  for (const Seance& s : d.seances) {
    if (dans_fenetre(s.date, 7)) ++c.seances_7_jours;
    if (!dans_fenetre(s.date, 30)) continue;
    for (uint32_t k : inscriptions.de(programmes.slot(s.programme))) {
      const Inscription& e = d.inscriptions[k];
      if (e.debut > s.date || (e.fin && *e.fin < s.date)) continue;
      ++c.attendues_30_jours;
      // Presences are counted only for people expected that day, so someone attending without a
      // current enrolment is ignored and presences never exceed the expected count.
      if (est_present(s, e.personne)) ++c.presences_30_jours;
    }
  }
  return c;
}

std::optional<int64_t> taux_assiduite_30_jours(const ChiffresSuivi& c) {
  // With nobody expected there is no rate to give, which is different from a rate of zero, and the
  // division is avoided.
  if (c.attendues_30_jours == 0) return std::nullopt;
  // Starting with 100.0 makes the division a floating-point one; halves round away from zero, so 5
  // presences out of 8 give 62.5, hence 63.
  return std::llround(100.0 * c.presences_30_jours / c.attendues_30_jours);
}
