#include "noyau/suivi/a_faire.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "noyau/affichage/format.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/modele/noms.hpp"

namespace {

// A day as year, month and day: the rules add months and compare days in this form, without
// going back to day numbers for days that only serve in a comparison.
struct Jour {
  int64_t annee;
  uint32_t mois;
  uint32_t jour;
  friend constexpr auto operator<=>(const Jour&, const Jour&) = default;
};

Jour jour_de(Date d) {
  const Amj a = d.amj();
  return {a.annee, a.mois, a.jour};
}

// The same day `n` months later (or earlier), clamped to the last day of a shorter month; the
// start itself when the result leaves the calendar, as `plus_mois_ou_depart`.
Jour plus_mois_ou_depart(const Jour& j, int64_t n) {
  const int64_t total = j.annee * 12 + (j.mois - 1) + n;
  const int64_t annee = total >= 0 ? total / 12 : (total - 11) / 12;
  if (annee < Date::ANNEE_MIN || annee > Date::ANNEE_MAX) return j;
  const uint32_t mois = static_cast<uint32_t>(total - annee * 12) + 1;
  const uint32_t dernier = jours_dans_mois(static_cast<int32_t>(annee), mois);
  return {annee, mois, std::min(j.jour, dernier)};
}

// Within two years of the calendar's last day, where adding months may leave the calendar.
bool pres_de_la_fin(Date d) { return Date::max().jours_depuis(d) < 800; }

Date en_date(const Jour& j) { return *Date::depuis_amj(static_cast<int32_t>(j.annee), j.mois, j.jour); }

bool a_quitte_le_parcours(const Personne& p, Date aujourdhui) {
  return p.date_sortie && *p.date_sortie <= aujourdhui;
}

bool est_present(const Seance& s, uint32_t personne) {
  return std::find(s.presents.begin(), s.presents.end(), personne) != s.presents.end();
}

uint64_t somme_saturee(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// What the rules need of one enrolment, copied out of it in the pass that groups them by
// person, so that a person's enrolments are read side by side.
struct InscriptionCompacte {
  uint32_t programme;
  Date debut;
  Date borne;          // its end when that is today or earlier, else today
  bool terminee;       // an end on or before today
  bool en_cours;       // no end, or an end on or after today
  bool historique;
  uint32_t prevues;    // carried-over counts
  uint32_t suivies;
};

// One attendance of a person: the session's programme and date.
struct PresenceCompacte {
  uint32_t programme;
  Date date;
};

// The person's latest prescription (greatest date, then greatest id).
struct DernierePrescription {
  bool presente = false;
  Date date;
  Date fin;
  uint32_t id = 0;
  uint32_t prescripteur = 0;
};

// The latest sessions of a programme up to today, most recent first (sessions of one day in
// dossier order): the ones a run of absences is read from.
struct SeancesRecentes {
  uint32_t nombre = 0;  // up to SEUIL_ABSENCES
  Date plus_ancienne;   // date of the last of them
  Date plus_recente;    // date of the first
  uint32_t jusqua = 0;  // the programme's sessions up to today (the first of its group)
  uint32_t presents_debut = 0;  // the persons present at any of them, sorted, in `presents_recents`
  uint32_t presents_fin = 0;
};

// The lookups every rule needs, rebuilt at each call in a few linear passes over the dossier.
// Only the memory is reused from one call to the next (the home screen calls every frame, and
// fresh megabytes each time would cost more than the passes themselves).
struct Index {
  IndexIds personnes;      // by person id
  IndexIds programmes;     // the programme list, by id (for names)
  IndexIds prescripteurs;  // the prescriber list, by id
  // By person slot.
  struct Bilans {
    Date premier_initial;  // meaningful when `a_initial`
    bool a_initial;
    bool a_final;
  };
  std::vector<Bilans> bilans;
  std::vector<DernierePrescription> prescription;
  Groupes<InscriptionCompacte> inscriptions;  // in dossier order
  Groupes<PresenceCompacte> presences;        // in session order, once per session

  SeancesParProgramme seances;
  std::vector<SeancesRecentes> recentes;  // by programme number of `seances`
  std::vector<uint32_t> presents_recents;
  std::vector<std::pair<uint32_t, uint32_t>> entrees;  // (slot, session) of each presence
  std::vector<uint32_t> derniere_seance;               // by person slot, while `entrees` is made

  void construire(const Dossier& d, Date aujourdhui, bool avec_prescriptions) {
    const auto& ps = d.personnes;
    personnes.construire(ps.size(), [&](std::size_t i) { return ps[i].id; });
    const std::size_t n = personnes.taille();

    programmes.construire(d.programmes.size(), [&](std::size_t i) { return d.programmes[i].id; });

    // The earliest initial assessment (a day after every other day when there is none) and
    // whether there is a final one, in one pass without branches on the kind.
    bilans.assign(n, Bilans{Date::max(), false, false});
    for (const Bilan& b : d.bilans) {
      const uint32_t s = personnes.slot(b.personne);
      if (s == IndexIds::AUCUN) continue;
      Bilans& x = bilans[s];
      const bool initial = b.type_bilan == TypeBilan::Initial;
      x.premier_initial = initial && b.date < x.premier_initial ? b.date : x.premier_initial;
      x.a_initial |= initial;
      x.a_final |= b.type_bilan == TypeBilan::Final;
    }

    const auto& ins = d.inscriptions;
    inscriptions.construire(
        n, ins.size(), [&](std::size_t i) { return personnes.slot(ins[i].personne); },
        [&](std::size_t i) {
          const Inscription& e = ins[i];
          InscriptionCompacte c{};
          c.programme = e.programme;
          c.debut = e.debut;
          c.terminee = e.fin && *e.fin <= aujourdhui;
          c.en_cours = !e.fin || *e.fin >= aujourdhui;
          c.borne = c.terminee ? *e.fin : aujourdhui;
          c.historique = e.historique.has_value();
          if (e.historique) {
            c.prevues = e.historique->prevues;
            c.suivies = e.historique->suivies;
          }
          return c;
        });

    // Presences: one entry per session and person, however often the id is repeated. The
    // session a person was last entered for tells a repeat at once, without looking back
    // through the session's list.
    const auto& ss = d.seances;
    entrees.clear();
    derniere_seance.assign(n, IndexIds::AUCUN);
    for (std::size_t i = 0; i < ss.size(); ++i) {
      const auto seance = static_cast<uint32_t>(i);
      for (const uint32_t id : ss[i].presents) {
        const uint32_t s = personnes.slot(id);
        if (s == IndexIds::AUCUN || derniere_seance[s] == seance) continue;
        derniere_seance[s] = seance;
        entrees.push_back({s, seance});
      }
    }
    presences.construire(
        n, entrees.size(), [&](std::size_t k) { return entrees[k].first; },
        [&](std::size_t k) {
          const Seance& s = ss[entrees[k].second];
          return PresenceCompacte{s.programme, s.date};
        });

    seances.construire(ss);
    recentes.assign(seances.nombre_programmes(), SeancesRecentes{});
    presents_recents.clear();
    for (uint32_t k = 0; k < recentes.size(); ++k) {
      const SeancesParProgramme::Plage g = seances.groupe(k);
      SeancesRecentes& r = recentes[k];
      r.presents_debut = static_cast<uint32_t>(presents_recents.size());
      std::size_t haut =
          static_cast<std::size_t>(std::upper_bound(g.dates.begin(), g.dates.end(), aujourdhui) - g.dates.begin());
      r.jusqua = static_cast<uint32_t>(haut);
      while (r.nombre < SEUIL_ABSENCES && haut > 0) {
        std::size_t bas = haut - 1;
        while (bas > 0 && g.dates[bas - 1] == g.dates[haut - 1]) --bas;
        for (std::size_t i = bas; i < haut && r.nombre < SEUIL_ABSENCES; ++i) {
          if (r.nombre == 0) r.plus_recente = g.dates[i];
          ++r.nombre;
          r.plus_ancienne = g.dates[i];
          const auto& pr = ss[g.positions[i]].presents;
          presents_recents.insert(presents_recents.end(), pr.begin(), pr.end());
        }
        haut = bas;
      }
      const auto debut = presents_recents.begin() + r.presents_debut;
      std::sort(debut, presents_recents.end());
      presents_recents.erase(std::unique(debut, presents_recents.end()), presents_recents.end());
      r.presents_fin = static_cast<uint32_t>(presents_recents.size());
    }

    if (avec_prescriptions) {
      prescripteurs.construire(d.prescripteurs.size(), [&](std::size_t i) { return d.prescripteurs[i].id; });
      prescription.assign(n, DernierePrescription{});
      for (const Prescription& pr : d.prescriptions) {
        const uint32_t s = personnes.slot(pr.personne);
        if (s == IndexIds::AUCUN) continue;
        DernierePrescription& k = prescription[s];
        if (!k.presente || pr.date > k.date || (pr.date == k.date && pr.id > k.id)) {
          k = DernierePrescription{true, pr.date, pr.fin, pr.id, pr.prescripteur};
        }
      }
    }
  }
};

// Variants of the wordings.
constexpr uint8_t FINAL_PROGRAMME_TERMINE = 0;
constexpr uint8_t FINAL_SEANCES_SUIVIES = 1;
constexpr uint8_t FINAL_A_PREVOIR = 2;
constexpr uint8_t PRESCRIPTION_FIN_LE = 0;
constexpr uint8_t PRESCRIPTION_TERMINEE = 1;

ActionBrute brute(const Personne& p, uint32_t position, GenreAFaire genre, Date echeance, Date date) {
  ActionBrute a;
  a.genre = genre;
  a.echeance = echeance;
  a.personne = p.id;
  a.position = position;
  a.date = date;
  return a;
}

void regle_relance_a_faire(const Personne& p, uint32_t position, const Relances& relances, Date date_aujourdhui,
                           const Jour& aujourdhui, std::vector<ActionBrute>& sortie) {
  if ((!relances.m3 || p.relance_3) && (!relances.m6 || p.relance_6) && (!relances.m12 || p.relance_12)) return;
  const Date sortie_le = *p.date_sortie;
  // Every window closes at the latest fifteen months after the exit, that is within 465 days:
  // an older exit has nothing left to call, without any month arithmetic.
  if (date_aujourdhui.jours_depuis(sortie_le) >= 15 * 31) return;
  const Jour sortie_jour = jour_de(sortie_le);
  struct Horizon {
    uint32_t mois;
    bool active;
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
    const Jour du = plus_mois_ou_depart(sortie_jour, h.mois);
    if (du > aujourdhui) continue;
    const Jour fin = plus_mois_ou_depart(sortie_jour, h.fin_mois);
    if (!(aujourdhui < fin)) continue;
    ActionBrute a = brute(p, position, GenreAFaire::Relance, en_date(du), sortie_le);
    a.mois = h.mois;
    sortie.push_back(a);
  }
}

void regle_bilan_initial_a_faire(const Personne& p, uint32_t position, const Reglages& reglages, Date aujourdhui,
                                 const Jour& jour_aujourdhui, std::vector<ActionBrute>& sortie) {
  // A delay that leaves the calendar gives no due date, hence no item.
  const std::optional<Date> du = p.date_accueil.plus_jours(int64_t{reglages.delai_bilan_initial_jours});
  if (!du || *du > aujourdhui) return;
  // Six months are 181 to 184 days: only a day between the two needs the month arithmetic
  // (and a day near the end of the calendar, where the addition may fall back to the start).
  const int64_t depuis = aujourdhui.jours_depuis(p.date_accueil);
  if (depuis > 184) return;
  if ((depuis > 181 || pres_de_la_fin(p.date_accueil)) &&
      jour_aujourdhui > plus_mois_ou_depart(jour_de(p.date_accueil), 6))
    return;
  sortie.push_back(brute(p, position, GenreAFaire::BilanInitial, *du, p.date_accueil));
}

void regle_bilan_final_a_faire(const Personne& p, uint32_t position, uint32_t slot, Date initial,
                               const Dossier& d, const Index& index, Date aujourdhui, const Jour& jour_aujourdhui,
                               std::vector<Date>& dates, std::vector<ActionBrute>& sortie) {
  if (index.bilans[slot].a_final) return;
  // Twelve months are 365 or 366 days: only the day between needs the month arithmetic (and
  // a day near the end of the calendar, where the addition may fall back to the start).
  const int64_t depuis = aujourdhui.jours_depuis(initial);
  if (depuis > 366) return;
  if ((depuis > 365 || pres_de_la_fin(initial)) && plus_mois_ou_depart(jour_de(initial), 12) < jour_aujourdhui) return;
  // Seven times the pathway length in weeks, in 64 bits: a target outside the calendar gives
  // no item rather than a wrapped or undefined date.
  const std::optional<Date> cible = initial.plus_jours(7 * int64_t{d.reglages.duree_parcours_semaines});
  if (!cible) return;

  const auto inscriptions = index.inscriptions.de(slot);
  bool toutes_terminees = !inscriptions.empty();
  uint64_t reprises = 0;
  Date premier_debut = inscriptions.empty() ? Date{} : inscriptions[0].debut;
  for (const InscriptionCompacte& e : inscriptions) {
    toutes_terminees = toutes_terminees && e.terminee;
    if (e.historique) reprises = somme_saturee(reprises, e.suivies);
    premier_debut = std::min(premier_debut, e.debut);
  }

  std::optional<Date> atteint;  // the day the session count was reached
  const std::optional<uint32_t> seances_parcours = d.reglages.seances_parcours;
  if (seances_parcours && !inscriptions.empty()) {
    const uint64_t voulues = *seances_parcours;
    if (reprises >= voulues) {
      atteint = premier_debut;
    } else {
      // The person's days of presence under each enrolment, as `dates_presence` gives them.
      dates.clear();
      const auto presences = index.presences.de(slot);
      for (const InscriptionCompacte& e : inscriptions) {
        for (const PresenceCompacte& s : presences) {
          if (s.programme == e.programme && e.debut <= s.date && s.date <= e.borne) dates.push_back(s.date);
        }
      }
      const uint64_t manquantes = voulues - reprises;
      if (dates.size() >= manquantes) {
        const auto rang = dates.begin() + static_cast<std::ptrdiff_t>(manquantes - 1);
        std::nth_element(dates.begin(), rang, dates.end());
        atteint = *rang;
      }
    }
  }

  if (!(aujourdhui >= *cible || toutes_terminees || atteint)) return;

  const Date echeance = atteint && *atteint < *cible ? *atteint : *cible;
  ActionBrute a = brute(p, position, GenreAFaire::BilanFinal, echeance, initial);
  if (toutes_terminees) {
    a.variante = FINAL_PROGRAMME_TERMINE;
  } else if (atteint && (aujourdhui < *cible || *atteint < *cible)) {
    a.variante = FINAL_SEANCES_SUIVIES;
    a.nombre = *seances_parcours;
  } else {
    a.variante = FINAL_A_PREVOIR;
  }
  sortie.push_back(a);
}

void regle_absences_a_faire(const Personne& p, uint32_t position, uint32_t slot, const InscriptionCompacte& e,
                            const Index& index, Date aujourdhui, std::vector<ActionBrute>& sortie) {
  if (!e.en_cours) return;
  // S, the programme's sessions from the enrolment's start to today, holds at least three
  // sessions exactly when the programme's third latest session up to today is not before the
  // start; its three most recent are then those of the programme.
  const uint32_t numero = index.seances.numero(e.programme);
  if (numero == IndexIds::AUCUN) return;
  const SeancesRecentes& r = index.recentes[numero];
  if (r.nombre < SEUIL_ABSENCES || r.plus_ancienne < e.debut) return;
  // Absent from each of them: present at none.
  if (std::binary_search(index.presents_recents.begin() + r.presents_debut,
                         index.presents_recents.begin() + r.presents_fin, p.id))
    return;
  const SeancesParProgramme::Plage g = index.seances.groupe(numero);
  const std::size_t n =
      r.jusqua - static_cast<std::size_t>(std::lower_bound(g.dates.begin(), g.dates.end(), e.debut) - g.dates.begin());

  // Attended: walked through the person's own presences rather than every session of S.
  uint64_t suivies = 0;
  uint64_t offertes = n;
  for (const PresenceCompacte& s : index.presences.de(slot)) {
    if (s.programme == e.programme && e.debut <= s.date && s.date <= aujourdhui) ++suivies;
  }
  if (e.historique) {
    suivies = somme_saturee(suivies, e.suivies);
    offertes = somme_saturee(offertes, e.prevues);
  }
  ActionBrute a = brute(p, position, GenreAFaire::Absences, r.plus_recente, r.plus_recente);
  a.nombre = suivies;
  a.total = offertes;
  a.reference = index.programmes.premier(e.programme);
  sortie.push_back(a);
}

void regle_prescription_a_faire(const Personne& p, uint32_t position, uint32_t slot, const Index& index,
                                Date aujourdhui, Date dans_un_mois, std::vector<ActionBrute>& sortie) {
  const DernierePrescription& pr = index.prescription[slot];
  if (!pr.presente || pr.fin > dans_un_mois) return;
  ActionBrute a =
      brute(p, position, GenreAFaire::Prescription, en_date(plus_mois_ou_depart(jour_de(pr.fin), -1)), pr.date);
  a.fin = pr.fin;
  a.variante = pr.fin < aujourdhui ? PRESCRIPTION_TERMINEE : PRESCRIPTION_FIN_LE;
  a.reference = index.prescripteurs.premier(pr.prescripteur);
  sortie.push_back(a);
}

// A stable sort of the items by due date, as the positions of the items in order: a radix
// sort on the day numbers, one byte at a time, so that thousands of items cost a few linear
// passes.
void trier_par_echeance(const std::vector<ActionBrute>& actions, std::vector<uint32_t>& ordre,
                        std::vector<uint32_t>& tampon) {
  const std::size_t n = actions.size();
  ordre.resize(n);
  tampon.resize(n);
  for (std::size_t i = 0; i < n; ++i) ordre[i] = static_cast<uint32_t>(i);
  if (n < 2) return;
  int64_t plus_petit = actions[0].echeance.jours_depuis_epoque();
  int64_t plus_grand = plus_petit;
  for (const ActionBrute& a : actions) {
    plus_petit = std::min(plus_petit, a.echeance.jours_depuis_epoque());
    plus_grand = std::max(plus_grand, a.echeance.jours_depuis_epoque());
  }
  const uint64_t etendue = static_cast<uint64_t>(plus_grand - plus_petit);
  for (uint32_t decalage = 0; decalage < 64 && (etendue >> decalage) != 0; decalage += 8) {
    std::array<uint32_t, 257> comptes{};
    const auto octet = [&](uint32_t i) {
      return (static_cast<uint64_t>(actions[i].echeance.jours_depuis_epoque() - plus_petit) >> decalage) & 0xFF;
    };
    for (uint32_t i : ordre) ++comptes[octet(i) + 1];
    for (std::size_t k = 1; k < comptes.size(); ++k) comptes[k] += comptes[k - 1];
    for (uint32_t i : ordre) tampon[comptes[octet(i)]++] = i;
    ordre.swap(tampon);
  }
}

}  // namespace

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

void calculer_actions_brutes(const Dossier& d, Date aujourdhui, ModulesActifs modules,
                             std::vector<ActionBrute>& sortie) {
  thread_local Travail<Index> memoire_index;
  Index& index = *memoire_index;
  thread_local Travail<std::vector<ActionBrute>> memoire_actions;
  std::vector<ActionBrute>& actions = *memoire_actions;
  thread_local Travail<std::vector<uint32_t>> memoire_ordre;
  std::vector<uint32_t>& ordre = *memoire_ordre;
  thread_local Travail<std::vector<uint32_t>> memoire_tampon;
  std::vector<uint32_t>& tampon = *memoire_tampon;
  thread_local Travail<std::vector<Date>> memoire_dates;
  std::vector<Date>& dates = *memoire_dates;
  thread_local Travail<std::vector<ActionBrute>> memoire_prescriptions;
  std::vector<ActionBrute>& prescriptions = *memoire_prescriptions;
  index.construire(d, aujourdhui, modules.prescripteurs);
  actions.clear();

  // One pass over the persons. Prescription items are gathered apart and come after every
  // other item, so that they follow the others of the same due date; with the module off they
  // are simply never made.
  const Jour jour_aujourdhui = jour_de(aujourdhui);
  const Date dans_un_mois = en_date(plus_mois_ou_depart(jour_aujourdhui, 1));
  prescriptions.clear();
  for (std::size_t i = 0; i < d.personnes.size(); ++i) {
    const Personne& p = d.personnes[i];
    const uint32_t position = static_cast<uint32_t>(i);
    if (a_quitte_le_parcours(p, aujourdhui)) {
      regle_relance_a_faire(p, position, d.reglages.relances, aujourdhui, jour_aujourdhui, actions);
      continue;
    }
    const uint32_t slot = index.personnes.slot(p.id);
    if (!index.bilans[slot].a_initial) {
      regle_bilan_initial_a_faire(p, position, d.reglages, aujourdhui, jour_aujourdhui, actions);
    } else {
      regle_bilan_final_a_faire(p, position, slot, index.bilans[slot].premier_initial, d, index, aujourdhui,
                                jour_aujourdhui, dates, actions);
    }
    for (const InscriptionCompacte& e : index.inscriptions.de(slot)) {
      regle_absences_a_faire(p, position, slot, e, index, aujourdhui, actions);
    }
    if (modules.prescripteurs) {
      regle_prescription_a_faire(p, position, slot, index, aujourdhui, dans_un_mois, prescriptions);
    }
  }
  actions.insert(actions.end(), prescriptions.begin(), prescriptions.end());

  trier_par_echeance(actions, ordre, tampon);
  sortie.clear();
  sortie.reserve(actions.size());
  for (uint32_t i : ordre) sortie.push_back(actions[i]);
}

std::vector<ActionBrute> calculer_actions_brutes(const Dossier& d, Date aujourdhui, ModulesActifs modules) {
  std::vector<ActionBrute> sortie;
  calculer_actions_brutes(d, aujourdhui, modules, sortie);
  return sortie;
}

ActionAFaire completer_action(const Dossier& d, const ActionBrute& b) {
  ActionAFaire a;
  a.nom = nom_affiche(d.personnes[b.position]);
  a.genre = b.genre;
  a.mois = b.mois;
  a.echeance = b.echeance;
  a.personne = b.personne;
  std::string& t = a.texte;
  switch (b.genre) {
    case GenreAFaire::Relance:
      t = "Sortie le " + format_date(b.date) + " : activité physique poursuivie ?";
      break;
    case GenreAFaire::BilanInitial:
      t = "Accueil le " + format_date(b.date) + ", pas encore de bilan initial.";
      break;
    case GenreAFaire::BilanFinal:
      if (b.variante == FINAL_PROGRAMME_TERMINE) {
        t = "Programme terminé, bilan final à réaliser.";
      } else if (b.variante == FINAL_SEANCES_SUIVIES) {
        t = std::to_string(b.nombre) + " séances suivies : bilan final à réaliser.";
      } else {
        t = "Bilan initial le " + format_date(b.date) + ", bilan final à prévoir.";
      }
      break;
    case GenreAFaire::Absences:
      t = std::to_string(SEUIL_ABSENCES) + " absences de suite à « ";
      t += b.reference == IndexIds::AUCUN ? std::string_view("programme") : std::string_view(d.programmes[b.reference].nom);
      t += " » (" + std::to_string(b.nombre) + (b.nombre <= 1 ? " séance suivie" : " séances suivies") + " sur " +
           std::to_string(b.total) + ").";
      break;
    case GenreAFaire::Prescription:
      t = "Prescription du " + format_date(b.date);
      if (b.reference != IndexIds::AUCUN) {
        t += " (" + libelle_prescripteur(d.prescripteurs[b.reference]) + ")";
      }
      t += b.variante == PRESCRIPTION_TERMINEE ? " : terminée le " : " : fin le ";
      t += format_date(b.fin);
      t += ".";
      break;
  }
  return a;
}

std::vector<ActionAFaire> calculer_actions_a_faire(const Dossier& d, Date aujourdhui, ModulesActifs modules) {
  const std::vector<ActionBrute> brutes = calculer_actions_brutes(d, aujourdhui, modules);
  std::vector<ActionAFaire> actions;
  actions.reserve(brutes.size());
  for (const ActionBrute& b : brutes) actions.push_back(completer_action(d, b));
  return actions;
}

ChiffresSuivi calculer_chiffres_suivi(const Dossier& d, Date aujourdhui) {
  ChiffresSuivi c;
  const Date premier_du_mois = *Date::depuis_amj(aujourdhui.annee(), aujourdhui.mois(), 1);
  for (const Personne& p : d.personnes) {
    if (!a_quitte_le_parcours(p, aujourdhui)) ++c.en_parcours;
    if (premier_du_mois <= p.date_accueil && p.date_accueil <= aujourdhui) ++c.accueillies_mois;
  }
  c.total_personnes = static_cast<uint32_t>(std::min<std::size_t>(d.personnes.size(), UINT32_MAX));
  for (const Programme& pg : d.programmes) c.programmes_actifs += pg.actif ? 1 : 0;

  // "After today minus n days": a bound before the calendar's first day bounds nothing. The
  // two bounds are worked out once, not for every session.
  const std::optional<Date> borne_7 = aujourdhui.plus_jours(-7);
  const std::optional<Date> borne_30 = aujourdhui.plus_jours(-30);
  const auto dans_fenetre = [&](Date jour, const std::optional<Date>& borne) {
    return (!borne || jour > *borne) && jour <= aujourdhui;
  };

  // The enrolments of each programme met in sessions; only the memory is kept between calls.
  thread_local Travail<IndexIds> memoire_programmes;
  IndexIds& programmes = *memoire_programmes;
  thread_local Travail<Groupes<>> memoire_inscriptions;
  Groupes<>& inscriptions = *memoire_inscriptions;
  programmes.construire(d.seances.size(), [&](std::size_t i) { return d.seances[i].programme; });
  inscriptions.construire(programmes.taille(), d.inscriptions.size(),
                          [&](std::size_t i) { return programmes.slot(d.inscriptions[i].programme); });

  for (const Seance& s : d.seances) {
    if (dans_fenetre(s.date, borne_7)) ++c.seances_7_jours;
    if (!dans_fenetre(s.date, borne_30)) continue;
    for (uint32_t k : inscriptions.de(programmes.slot(s.programme))) {
      const Inscription& e = d.inscriptions[k];
      if (e.debut > s.date || (e.fin && *e.fin < s.date)) continue;
      ++c.attendues_30_jours;
      if (est_present(s, e.personne)) ++c.presences_30_jours;
    }
  }
  return c;
}

std::optional<int64_t> taux_assiduite_30_jours(const ChiffresSuivi& c) {
  if (c.attendues_30_jours == 0) return std::nullopt;
  return std::llround(100.0 * c.presences_30_jours / c.attendues_30_jours);
}
