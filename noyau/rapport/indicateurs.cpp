/*
 * Computes one year's figures from the controlled rows. A first pass drops the excluded rows and
 * sorts the others into lists of row positions, one list per population. Five functions then read
 * those lists, without testing the exclusion again, and write their own fields of a single result.
 * They run side by side, so the lists must be complete before they start and two of them must not
 * write the same field. Ratios and medians stay empty, rather than zero, when there is nothing to
 * compute them from.
 */
#include "noyau/rapport/indicateurs.hpp"

#include <algorithm>
#include <compare>

#include "noyau/base/memoire_travail.hpp"
#include "noyau/base/ouvriers.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/suivi/beneficiaires.hpp"

namespace {

// Section names copied into the completeness rows, so that rows of one section carry the same
// text.
constexpr std::string_view RUBRIQUE_ACTIVITE = "Activité";
constexpr std::string_view RUBRIQUE_PROFIL = "Profil des personnes accueillies dans l\u2019année";
constexpr std::string_view RUBRIQUE_PARCOURS = "Parcours";
constexpr std::string_view RUBRIQUE_ASSIDUITE = "Assiduité et orientations";
constexpr std::string_view RUBRIQUE_TESTS = "Tests des bilans initiaux de l\u2019année";

// A zero base gives no value instead of a division by zero: 3 out of 4 gives 0.75, 0 out of 0
// gives nothing.
std::optional<double> fraction(uint64_t partie, uint64_t total) {
  if (total == 0) return std::nullopt;
  return static_cast<double>(partie) / static_cast<double>(total);
}

// A breakdown over the values of an enumeration, labelled as the model labels them.
template <class E>
Repartition repartition(std::string_view (*libelle)(E)) {
  // Callers find a category by the enumerator's number, so the variants must be listed in the
  // order of their values, starting at zero. A category nobody falls in stays present with a count
  // of zero.
  Repartition r;
  for (const E e : toutes_variantes<E>()) r.categories.push_back({std::string(libelle(e)), 0});
  return r;
}

// The position of a label is its only key: the code that counts must use the same order as the
// list given here.
Repartition repartition(std::initializer_list<const char*> libelles) {
  Repartition r;
  for (const char* l : libelles) r.categories.push_back({l, 0});
  return r;
}

// The working populations, gathered once as row positions.
struct Populations {
  // Both bounds belong to the year. For a year outside the calendar they are reversed, which makes
  // `dans_annee` false for every date.
  Date debut;
  Date fin;
  bool dans_annee(Date x) const { return debut <= x && x <= fin; }

  std::vector<uint32_t> personnes;    // rows not left out, any year
  std::vector<uint32_t> nouveaux;     // received in the year
  std::vector<uint32_t> file_active;  // received by its end, not gone before its start
  std::vector<uint32_t> bilans_annee;
  std::vector<uint32_t> orientations_annee;
  std::vector<uint32_t> inscriptions_actives;

  // The first initial assessment of each person, whatever its year: persons numbered in the
  // order their first initial assessment appears among the rows.
  IndexIds avec_initial;
  std::vector<uint32_t> premier_initial;  // by number: row of the earliest, first in row order
  std::vector<uint32_t> initiaux;         // initial assessments still counted, any year
  // Of `personnes`, those whose exit may matter to the year: from a year and a month before
  // its start (the longest follow-up horizon) up to its end. Every exit of the year and every
  // follow-up call due in it is among them, and the walks that look for those read these few.
  std::vector<uint32_t> sortants;
  // 400 days covers twelve months (at most 366 days) with some margin, so this is a coarse filter
  // and the readers still test the exact date. For a year starting on 1 January 2024, an exit on 1
  // January 2023 lies 365 days before and is kept, since its twelve-month call falls due on the
  // first day of the year.
  bool sortant(const LignePersonne& l) const {
    return l.date_sortie && !(*l.date_sortie > fin) && !(debut.jours_depuis(*l.date_sortie) > 400);
  }
};

// Fills `p`, whatever it held: only its memory is kept from one call to the next.
void rassembler(const DonneesControlees& d, int32_t annee, Populations& p) {
  // These lists are only appended to below, so they must be emptied first. `avec_initial` and
  // `premier_initial` are not among them because they are rebuilt whole further down.
  for (std::vector<uint32_t>* v : {&p.personnes, &p.nouveaux, &p.file_active, &p.bilans_annee,
                                   &p.orientations_annee, &p.inscriptions_actives, &p.initiaux, &p.sortants})
    v->clear();
  const auto debut = Date::depuis_amj(annee, 1, 1);
  const auto fin = Date::depuis_amj(annee, 12, 31);
  if (debut && fin) {
    p.debut = *debut;
    p.fin = *fin;
  } else {  // a year the calendar does not hold: nothing falls in it
    p.debut = Date::max();
    p.fin = Date::min();
  }

  for (std::size_t i = 0; i < d.personnes.size(); ++i) {
    const LignePersonne& l = d.personnes[i];
    if (l.exclue) continue;
    const auto r = static_cast<uint32_t>(i);
    p.personnes.push_back(r);
    if (p.dans_annee(l.date_accueil)) p.nouveaux.push_back(r);
    // Presence overlaps the year: arrived by its last day, and not gone before its first. Someone
    // who left on 1 January still counts, and a missing exit date means still present.
    if (l.date_accueil <= p.fin && (!l.date_sortie || *l.date_sortie >= p.debut)) p.file_active.push_back(r);
    if (p.sortant(l)) p.sortants.push_back(r);
  }

  std::vector<uint32_t>& initiaux = p.initiaux;
  for (std::size_t i = 0; i < d.bilans.size(); ++i) {
    const LigneBilan& b = d.bilans[i];
    if (b.exclue) continue;
    if (p.dans_annee(b.date)) p.bilans_annee.push_back(static_cast<uint32_t>(i));
    if (b.type_bilan == TypeBilan::Initial) initiaux.push_back(static_cast<uint32_t>(i));
  }
  // The index is built over `initiaux`, so `k` is a position in that list and not a row of
  // `bilans`. Several initial assessments of one person share one number.
  p.avec_initial.construire(initiaux.size(), [&](std::size_t k) { return d.bilans[initiaux[k]].personne; });
  p.premier_initial.assign(p.avec_initial.taille(), IndexIds::AUCUN);
  for (const uint32_t r : initiaux) {
    // The lookup cannot fail here: every person met in this loop was indexed just above from the
    // same list.
    uint32_t& premier = p.premier_initial[p.avec_initial.slot(d.bilans[r].personne)];
    // The strict comparison keeps the first row when two initial assessments have the same date.
    if (premier == IndexIds::AUCUN || d.bilans[r].date < d.bilans[premier].date) premier = r;
  }

  for (std::size_t i = 0; i < d.orientations.size(); ++i) {
    if (!d.orientations[i].exclue && p.dans_annee(d.orientations[i].date)) p.orientations_annee.push_back(static_cast<uint32_t>(i));
  }
  for (std::size_t i = 0; i < d.inscriptions.size(); ++i) {
    const LigneInscription& x = d.inscriptions[i];
    if (x.exclue || x.debut > p.fin) continue;
    // An enrolment without an end is taken to run until today, or until its own start if that is
    // still to come. With today in June 2024, one open since 2022 is active in 2023 and 2024 but
    // not in a report for 2025.
    const Date fin_inscription = x.fin ? *x.fin : std::max(x.debut, d.aujourdhui);
    if (fin_inscription >= p.debut) p.inscriptions_actives.push_back(static_cast<uint32_t>(i));
  }
}

// The row of the person's first initial assessment, or none.
const LigneBilan* premier_initial(const DonneesControlees& d, const Populations& p, uint32_t personne) {
  // The result points into `d.bilans`, so it stays valid only while that vector is not resized. A
  // person without an initial assessment has no number and yields null.
  const uint32_t s = p.avec_initial.slot(personne);
  return s == IndexIds::AUCUN ? nullptr : &d.bilans[p.premier_initial[s]];
}

// Counts different persons, not rows: the index gives each person one number, and its size is the
// answer. `personne_de` receives a row position, not a rank in `lignes`.
uint64_t distinctes(const std::vector<uint32_t>& lignes, auto&& personne_de) {
  IndexIds ids;
  ids.construire(lignes.size(), [&](std::size_t k) { return personne_de(lignes[k]); });
  return ids.taille();
}

void activite(const DonneesControlees& d, const Populations& p, Indicateurs& r) {
  r.nouveaux = p.nouveaux.size();
  r.file_active = p.file_active.size();
  std::vector<double> delais;
  for (const uint32_t i : p.nouveaux) {
    const LignePersonne& l = d.personnes[i];
    // Months run from 1 to 12 and the array from 0, so January is counted at index 0.
    ++r.accueils_par_mois[l.date_accueil.mois() - 1];
    if (const LigneBilan* initial = premier_initial(d, p, l.id)) {
      ++r.nouveaux_avec_bilan_initial;
      const int64_t delai = initial->date.jours_depuis(l.date_accueil);
      // An initial assessment dated before the intake still counts the person as assessed, but its
      // negative delay is kept out of the median. A same-day assessment gives a delay of 0 and is
      // included.
      if (delai >= 0) delais.push_back(static_cast<double>(delai));
    }
  }
  r.delai_bilan_initial = mediane(delais);
  for (const uint32_t i : p.file_active) {
    if (premier_initial(d, p, d.personnes[i].id)) ++r.file_active_avec_bilan_initial;
  }
  // These count assessments, not persons, and include those of people received in earlier years.
  for (const uint32_t i : p.bilans_annee) {
    switch (d.bilans[i].type_bilan) {
      case TypeBilan::Initial: ++r.bilans_initiaux; break;
      case TypeBilan::Intermediaire: ++r.bilans_intermediaires; break;
      case TypeBilan::Final: ++r.bilans_finaux; break;
    }
  }
}

void orientations_assiduite_sorties(const DonneesControlees& d, const Populations& p, Indicateurs& r) {
  r.orientations = p.orientations_annee.size();
  r.personnes_orientees = distinctes(p.orientations_annee, [&](uint32_t i) { return d.orientations[i].personne; });
  r.types_orientation = repartition(libelle_type_orientation);
  // The kind is always present on an orientation, so the number filled in equals the base.
  r.types_orientation.base = r.types_orientation.renseignes = r.orientations;
  for (const uint32_t i : p.orientations_annee) {
    const LigneOrientation& o = d.orientations[i];
    ++r.types_orientation.categories[static_cast<std::size_t>(o.type_orientation)].effectif;
    // A return has three states: not recorded, recorded as received, recorded as not received. The
    // first adds to neither count, the last only to the recorded ones.
    if (o.retour) {
      ++r.retours_renseignes;
      if (*o.retour) ++r.retours_recus;
    }
  }

  r.inscriptions_actives = p.inscriptions_actives.size();
  IndexIds inscrits;
  // Besides giving the number of distinct persons, this index provides the position of each person
  // in `par_personne`, which is why it is kept rather than calling `distinctes`.
  inscrits.construire(p.inscriptions_actives.size(),
                      [&](std::size_t k) { return d.inscriptions[p.inscriptions_actives[k]].personne; });
  r.personnes_inscrites = inscrits.taille();
  std::vector<std::pair<uint64_t, uint64_t>> par_personne(inscrits.taille());  // (planned, attended)
  for (const uint32_t i : p.inscriptions_actives) {
    const LigneInscription& x = d.inscriptions[i];
    r.seances_proposees += x.prevues;
    r.seances_suivies += x.suivies;
    auto& [prevues, suivies] = par_personne[inscrits.slot(x.personne)];
    prevues += x.prevues;
    suivies += x.suivies;
  }
  // The overall rate is weighted by sessions: a person with many planned sessions weighs more than
  // one with few. The classes below instead count each person once, over all of that person's
  // active enrolments.
  r.taux_assiduite = fraction(r.seances_suivies, r.seances_proposees);
  r.classes_assiduite = {{"Moins de 50 %", 0}, {"50 à 79 %", 0}, {"80 % et plus", 0}};
  for (const auto& [prevues, suivies] : par_personne) {
    // Without planned sessions there is no rate, so the person enters no class, though still
    // counted among those enrolled. The classes may therefore add up to less than
    // `personnes_inscrites`.
    if (prevues == 0) continue;
    const double taux = static_cast<double>(suivies) / static_cast<double>(prevues);
    // The indices follow the order of the labels set above. Rates are not rounded first: 1 of 2
    // goes to the middle class, 4 of 5 to the top one, and 79.5 % stays in the middle one.
    ++r.classes_assiduite[taux < 0.5 ? 0 : taux < 0.8 ? 1 : 2].effectif;
  }

  r.motifs_sortie = repartition(libelle_motif_sortie);
  std::vector<double> durees;
  for (const uint32_t i : p.sortants) {
    const LignePersonne& l = d.personnes[i];
    // `sortants` also holds exits from before the year, kept for the follow-up calls, so the exact
    // year is tested again here.
    if (!l.date_sortie || !p.dans_annee(*l.date_sortie)) continue;
    ++r.sorties;
    durees.push_back(static_cast<double>(l.date_sortie->jours_depuis(l.date_accueil)));
    if (l.motif_sortie) {
      ++r.motifs_sortie.renseignes;
      ++r.motifs_sortie.categories[static_cast<std::size_t>(*l.motif_sortie)].effectif;
    }
  }
  r.motifs_sortie.base = r.sorties;
  // The share is taken over exits whose reason is known, not over all exits: with 10 exits, 8
  // reasons given and 2 of them `Abandon`, it is 0.25.
  r.taux_abandon = fraction(r.motifs_sortie.categories[static_cast<std::size_t>(MotifSortie::Abandon)].effectif,
                            r.motifs_sortie.renseignes);
  r.duree_parcours = mediane(durees);
}

void profil(const DonneesControlees& d, const Populations& p, Indicateurs& r) {
  r.base_profil = p.nouveaux.size();
  r.ages = repartition({"Moins de 18 ans", "18 à 29 ans", "30 à 44 ans", "45 à 59 ans", "60 à 74 ans", "75 ans et plus"});
  r.sexes = repartition(libelle_sexe);
  r.origines = repartition(libelle_origine);
  r.ald = repartition({"Oui", "Non"});
  // Indexed by the enumerator's number, `Aucune` included; that entry stays at zero and is skipped
  // when the categories are built.
  std::array<uint64_t, nombre_variantes<Pathologie>()> pathologies{};
  std::vector<double> ages;
  double somme_ages = 0;
  for (const uint32_t i : p.nouveaux) {
    const LignePersonne& l = d.personnes[i];
    if (l.naissance) {
      // 64 bits: a stored year may be any 32-bit value.
      if (const int64_t age = age_au(*l.naissance, l.date_accueil); age >= 0) {
        ages.push_back(static_cast<double>(age));
        somme_ages += static_cast<double>(age);
        // Inclusive upper bounds, in the order of the labels of `r.ages`; the first one that is
        // not below the age gives the class. Age 17 goes to index 0, 18 to index 1, 75 to index 5.
        // Adding a class means changing both lists.
        constexpr int64_t bornes[] = {17, 29, 44, 59, 74, 200};
        for (std::size_t c = 0; c < std::size(bornes); ++c) {
          if (age <= bornes[c]) {
            ++r.ages.categories[c].effectif;
            break;
          }
        }
      }
    }
    if (l.sexe) ++r.sexes.categories[static_cast<std::size_t>(*l.sexe)].effectif;
    if (l.origine) ++r.origines.categories[static_cast<std::size_t>(*l.origine)].effectif;
    if (l.ald) ++r.ald.categories[*l.ald ? 0 : 1].effectif;
    // An explicit `Aucune` counts as an answer here; only an empty list is missing information.
    if (!l.pathologies.empty()) ++r.pathologies.renseignes;
    uint32_t vues = 0;  // one bit per pathology: a person counts once in each
    // Setting a bit twice changes nothing, so a pathology listed twice is counted once. The mask
    // has 32 bits, so the enumerator values must stay below 32.
    for (const Pathologie x : l.pathologies) vues |= 1u << static_cast<unsigned>(x);
    // `Aucune` is cleared so that a person with only that answer does not count as having a
    // pathology.
    vues &= ~(1u << static_cast<unsigned>(Pathologie::Aucune));
    if (vues != 0) ++r.au_moins_une_pathologie;
    for (std::size_t x = 0; x < pathologies.size(); ++x) pathologies[x] += (vues >> x) & 1u;
  }
  r.ages.base = r.sexes.base = r.origines.base = r.pathologies.base = r.ald.base = p.nouveaux.size();
  r.ages.renseignes = ages.size();
  if (!ages.empty()) r.age_moyen = somme_ages / static_cast<double>(ages.size());
  r.age_median = mediane(ages);
  // Each person adds at most one to each of these breakdowns, so the sum of the categories is the
  // number of persons who answered. This does not hold for pathologies, where a person may be in
  // several, hence their separate count.
  for (Repartition* rep : {&r.sexes, &r.origines, &r.ald}) {
    for (const Categorie& c : rep->categories) rep->renseignes += c.effectif;
  }
  for (const Pathologie x : toutes_variantes<Pathologie>()) {
    if (x == Pathologie::Aucune) continue;
    r.pathologies.categories.push_back({std::string(libelle_pathologie(x)), pathologies[static_cast<std::size_t>(x)]});
  }
  // Most frequent first, ties staying in enumeration order. From here on a category's position no
  // longer matches its enumerator's number, so nothing may be counted by index after the sort.
  std::stable_sort(r.pathologies.categories.begin(), r.pathologies.categories.end(),
                   [](const Categorie& a, const Categorie& b) { return a.effectif > b.effectif; });
}

void resultats(const DonneesControlees& d, const Populations& p, Indicateurs& r) {
  // The follow-up of each person with a first initial assessment: among its assessments of
  // the year after that one, the latest final, else the latest intermediate (the first in row
  // order among those of one date).
  std::vector<uint32_t> finals(p.avec_initial.taille(), IndexIds::AUCUN);
  std::vector<uint32_t> intermediaires(p.avec_initial.taille(), IndexIds::AUCUN);
  for (const uint32_t i : p.bilans_annee) {
    const LigneBilan& b = d.bilans[i];
    if (b.type_bilan == TypeBilan::Initial) continue;
    const uint32_t s = p.avec_initial.slot(b.personne);
    // Only an assessment strictly later than the first initial one can show a change; one of the
    // same day is ignored. The initial one may date from an earlier year, whereas the follow-up is
    // of this year.
    if (s == IndexIds::AUCUN || !(d.bilans[p.premier_initial[s]].date < b.date)) continue;
    // The two kinds are kept apart so that a final assessment wins even over a later intermediate:
    // a final in March is preferred to an intermediate in June.
    uint32_t& retenu = b.type_bilan == TypeBilan::Final ? finals[s] : intermediaires[s];
    if (retenu == IndexIds::AUCUN || d.bilans[retenu].date < b.date) retenu = i;
  }
  std::vector<std::pair<const LigneBilan*, const LigneBilan*>> paires;
  for (std::size_t s = 0; s < p.premier_initial.size(); ++s) {
    const uint32_t suivi = finals[s] != IndexIds::AUCUN ? finals[s] : intermediaires[s];
    if (suivi == IndexIds::AUCUN) continue;
    paires.emplace_back(&d.bilans[p.premier_initial[s]], &d.bilans[suivi]);
    // Each pair is counted under the kind of its follow-up, so the two counts add up to `paires`.
    ++(finals[s] != IndexIds::AUCUN ? r.paires_final : r.paires_intermediaire);
  }
  r.paires = paires.size();

  for (const MesureIndicateur& m : mesures_indicateurs()) {
    ResultatMesure& res = r.resultats.emplace_back();
    res.nom = m.nom;
    res.code = m.code;
    res.unite = m.unite;
    res.sens = m.sens;
    double initiales = 0, suivis = 0, ecarts = 0;
    uint64_t progres = 0;
    for (const auto& [initial, suivi] : paires) {
      // Each side passes its own values first and the other side's second, so that a measure can
      // borrow from the other assessment what its own lacks, as the body mass index does with
      // height.
      const auto vi = m.valeur(*initial->valeurs, *suivi->valeurs);
      const auto vf = m.valeur(*suivi->valeurs, *initial->valeurs);
      // A pair without both values is left out of this measure only. Both means therefore cover
      // the same pairs, and their difference is the mean change.
      if (!vi || !vf) continue;
      ++res.effectif;
      initiales += *vi;
      suivis += *vf;
      const double ecart = *vf - *vi;
      ecarts += ecart;
      // No change is not progress, and a `SelonPersonne` measure has no favourable direction, so
      // it never counts any.
      if ((m.sens == SensProgres::Hausse && ecart > 0) || (m.sens == SensProgres::Baisse && ecart < 0)) ++progres;
    }
    // The measure stays in the results with a count of 0 and its means unset.
    if (res.effectif == 0) continue;
    const auto n = static_cast<double>(res.effectif);
    res.moyenne_initiale = initiales / n;
    res.moyenne_suivi = suivis / n;
    res.evolution = ecarts / n;
    // This is the change of the mean, not the mean of each person's percentage: a mean going from
    // 50 to 55 gives 10. A zero initial mean leaves it unset.
    if (*res.moyenne_initiale != 0) res.evolution_pourcent = 100 * *res.evolution / *res.moyenne_initiale;
    if (m.sens != SensProgres::SelonPersonne) res.part_amelioration = static_cast<double>(progres) / n;
  }
}

// The follow-up calls at `mois` months: the persons due in the year and by today, in row
// order, and the counts of their answers.
MaintienRelance maintien(const DonneesControlees& d, const Populations& p, int mois,
                         std::optional<Reponse> LignePersonne::*reponse, std::vector<uint32_t>& dues) {
  // `reponse` selects which answer field of the person is read, so one function serves the three
  // horizons. `dues` is appended to, not cleared: callers pass an empty list.
  MaintienRelance m;
  // An exit after the year, or more than a year and a month before it, cannot fall due in it:
  // only the persons of `sortants` are looked at.
  for (const uint32_t i : p.sortants) {
    const LignePersonne& l = d.personnes[i];
    // Reading the exit date without a test relies on `sortants` holding only persons who have one.
    // If adding the months gives no date, the exit date itself stands as the due date.
    const Date echeance = l.date_sortie->plus_mois(mois).value_or(*l.date_sortie);
    // In a year still running, calls due after today are not expected yet, so they do not count as
    // missing answers.
    if (!p.dans_annee(echeance) || echeance > d.aujourdhui) continue;
    dues.push_back(i);
    ++m.attendus;
    if (const auto& r = l.*reponse) {
      ++m.renseignes;
      // Any answer other than yes or no counts as unreachable.
      ++(*r == Reponse::Oui ? m.oui : *r == Reponse::Non ? m.non : m.injoignables);
    }
  }
  // Unreachable persons are left out of the base: 6 yes, 2 no and 2 unreachable give 0.75. If
  // nobody answered yes or no, there is no rate.
  m.taux = fraction(m.oui, m.oui + m.non);
  return m;
}

// A completeness row over records of a base: `manque(k)` gives the person of the k-th record
// when it lacks the information.
template <class Manque>
LigneCompletude ligne(std::string code, std::string libelle, std::string_view rubrique, std::size_t base,
                      Manque&& manque) {
  // The count filled in and the rate start as placeholders, because both follow from the list of
  // missing records built below.
  LigneCompletude l{std::move(code), std::move(libelle), std::string(rubrique), base, 0, std::nullopt, {}};
  for (std::size_t k = 0; k < base; ++k) {
    // One entry per record, not per person: a person with two incomplete records appears twice.
    // The subtraction below depends on this.
    if (const std::optional<uint32_t> personne = manque(k)) l.manquants.push_back(*personne);
  }
  l.renseignes = base - l.manquants.size();
  l.taux = fraction(l.renseignes, l.base);
  return l;
}

void suivi_et_completude(const DonneesControlees& d, const Populations& p, Indicateurs& r) {
  std::vector<uint32_t> dues_3, dues_6, dues_12;
  // The three-month call is reported only if at least one counted person, of any year, has an
  // answer to it. Otherwise neither its result nor its completeness row is produced.
  const bool horizon_3 = std::any_of(p.personnes.begin(), p.personnes.end(),
                                     [&](uint32_t i) { return d.personnes[i].relance_3.has_value(); });
  // These calls also fill the `dues` lists, which the completeness rows below use as their bases,
  // so they must come first.
  if (horizon_3) r.maintien_3 = maintien(d, p, 3, &LignePersonne::relance_3, dues_3);
  r.maintien_6 = maintien(d, p, 6, &LignePersonne::relance_6, dues_6);
  r.maintien_12 = maintien(d, p, 12, &LignePersonne::relance_12, dues_12);

  // The persons of `lignes` for whom `renseigne` is false.
  const auto sans = [&d](const std::vector<uint32_t>& lignes, auto renseigne) {
    // The returned function holds a pointer to the list, not a copy, so the list must outlive it.
    // That is the case here, since `ligne` uses it up during the call.
    return [&d, lignes = &lignes, renseigne](std::size_t k) -> std::optional<uint32_t> {
      const LignePersonne& l = d.personnes[(*lignes)[k]];
      return renseigne(l) ? std::nullopt : std::optional<uint32_t>(l.id);
    };
  };
  // For information that every record carries: nothing is missing, so the rate is 1, or absent
  // when the base is empty.
  const auto jamais = [](std::size_t) -> std::optional<uint32_t> { return std::nullopt; };
  std::vector<LigneCompletude>& c = r.completude;

  c.push_back(ligne("dateAccueil", "Date d'accueil (toutes les lignes)", RUBRIQUE_ACTIVITE, p.personnes.size(), jamais));
  c.push_back(ligne("age", "Date ou année de naissance", RUBRIQUE_PROFIL, p.nouveaux.size(),
                    sans(p.nouveaux, [](const LignePersonne& l) { return l.naissance.has_value(); })));
  c.push_back(ligne("sexe", "Sexe", RUBRIQUE_PROFIL, p.nouveaux.size(),
                    sans(p.nouveaux, [](const LignePersonne& l) { return l.sexe.has_value(); })));
  c.push_back(ligne("origine", "Origine", RUBRIQUE_PROFIL, p.nouveaux.size(),
                    sans(p.nouveaux, [](const LignePersonne& l) { return l.origine.has_value(); })));
  c.push_back(ligne("pathologies", "Pathologies (ou « Aucune »)", RUBRIQUE_PROFIL, p.nouveaux.size(),
                    sans(p.nouveaux, [](const LignePersonne& l) { return !l.pathologies.empty(); })));
  c.push_back(ligne("ald", "ALD", RUBRIQUE_PROFIL, p.nouveaux.size(),
                    sans(p.nouveaux, [](const LignePersonne& l) { return l.ald.has_value(); })));
  c.push_back(ligne("bilanInitial", "Bilan initial enregistré (personnes accueillies dans l\u2019année)",
                    RUBRIQUE_PARCOURS, p.nouveaux.size(),
                    sans(p.nouveaux, [&](const LignePersonne& l) { return premier_initial(d, p, l.id) != nullptr; })));

  std::vector<uint32_t> sorties;
  // Same test as for the year's exits in `orientations_assiduite_sorties`, so the base of this row
  // equals `r.sorties`. The two must change together.
  for (const uint32_t i : p.sortants) {
    if (d.personnes[i].date_sortie && p.dans_annee(*d.personnes[i].date_sortie)) sorties.push_back(i);
  }
  c.push_back(ligne("motifSortie", "Motif de sortie (sorties de l\u2019année)", RUBRIQUE_PARCOURS, sorties.size(),
                    sans(sorties, [](const LignePersonne& l) { return l.motif_sortie.has_value(); })));
  if (horizon_3) {
    c.push_back(ligne("suivi3", "Pratique à 3 mois (relances dues dans l\u2019année)", RUBRIQUE_PARCOURS, dues_3.size(),
                      sans(dues_3, [](const LignePersonne& l) { return l.relance_3.has_value(); })));
  }
  c.push_back(ligne("suivi6", "Pratique à 6 mois (relances dues dans l\u2019année)", RUBRIQUE_PARCOURS, dues_6.size(),
                    sans(dues_6, [](const LignePersonne& l) { return l.relance_6.has_value(); })));
  c.push_back(ligne("suivi12", "Pratique à 12 mois (relances dues dans l\u2019année)", RUBRIQUE_PARCOURS,
                    dues_12.size(), sans(dues_12, [](const LignePersonne& l) { return l.relance_12.has_value(); })));
  c.push_back(ligne("assiduite", "Séances proposées et suivies", RUBRIQUE_ASSIDUITE, p.inscriptions_actives.size(),
                    jamais));
  c.push_back(ligne("retour", "Retour des partenaires (orientations de l\u2019année)", RUBRIQUE_ASSIDUITE,
                    p.orientations_annee.size(), [&](std::size_t k) -> std::optional<uint32_t> {
                      const LigneOrientation& o = d.orientations[p.orientations_annee[k]];
                      return o.retour ? std::nullopt : std::optional<uint32_t>(o.personne);
                    }));

  // Every initial assessment of the year is included, even a person's second one, unlike
  // `premier_initial`, which keeps one per person.
  std::vector<uint32_t> initiaux_annee;
  for (const uint32_t i : p.bilans_annee) {
    if (d.bilans[i].type_bilan == TypeBilan::Initial) initiaux_annee.push_back(i);
  }
  for (const Mesure m : TOUTES_MESURES) {
    c.push_back(ligne("test." + std::string(nom_variante(m)), std::string(description_mesure(m).libelle),
                      RUBRIQUE_TESTS, initiaux_annee.size(), [&](std::size_t k) -> std::optional<uint32_t> {
                        // A test counts as filled in as soon as its key is present, whatever its
                        // value.
                        const LigneBilan& b = d.bilans[initiaux_annee[k]];
                        return b.valeurs->contains(m) ? std::nullopt : std::optional<uint32_t>(b.personne);
                      }));
  }
}

}  // namespace

std::optional<double> mediane(std::span<const double> valeurs) {
  if (valeurs.empty()) return std::nullopt;
  // Works on a copy because the selection below reorders the values, while the caller's span is
  // read-only.
  std::vector<double> v(valeurs.begin(), valeurs.end());
  // `<` is not a valid ordering when a NaN is present, and the standard algorithms require one;
  // `strong_order` ranks every double.
  const auto avant = [](double a, double b) { return std::strong_order(a, b) < 0; };
  const std::size_t milieu = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(milieu), v.end(), avant);
  if (v.size() % 2 == 1) return v[milieu];
  // With an even count the median needs both middle values. The selection has left nothing greater
  // than `v[milieu]` before it, so the lower one is the maximum of that part. For 4, 1, 3, 2:
  // `milieu` is 2, `v[milieu]` is 3, `bas` is 2, and the median is 2.5.
  const double bas = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(milieu), avant);
  return (bas + v[milieu]) * 0.5;
}

std::vector<MesureIndicateur> mesures_indicateurs() {
  std::vector<MesureIndicateur> liste;
  for (MesureIndicateur m : mesures_resultats()) liste.push_back(std::move(m));
  // The index takes the assessment's own height, else the other one's of the pair.
  AccesseurValeur imc = [](const Valeurs& valeurs, const Valeurs& autre) {
    const auto taille = autre.find(Mesure::Taille);
    return indice_masse_corporelle(valeurs, taille == autre.end() ? std::nullopt : std::optional<double>(taille->second));
  };
  // The index takes second place, which requires `mesures_resultats` to give at least one measure.
  // Being `SelonPersonne`, it gets means and a change but no share of improvement.
  liste.insert(liste.begin() + 1, MesureIndicateur{std::string(LIBELLE_IMC), IDENTIFIANT_IMC, UNITE_IMC,
                                                    SensProgres::SelonPersonne, std::move(imc)});
  return liste;
}

Indicateurs calculer_indicateurs(const DonneesControlees& donnees, int32_t annee) {
  Indicateurs r;
  r.annee = annee;
  // One set per calling thread, so two simultaneous calculations do not overwrite each other's
  // lists.
  thread_local Travail<Populations> memoire_populations;
  Populations& populations = *memoire_populations;
  rassembler(donnees, annee, populations);
  // The tasks below must go through this reference. Naming the `thread_local` variable inside them
  // would reach the instance of whichever thread runs the task, not the one just filled.
  const Populations& p = populations;
  // Five groups of figures, each written by one function that reads only the rows and the
  // populations: side by side on the computation threads.
  en_parallele([&] { suivi_et_completude(donnees, p, r); }, [&] { resultats(donnees, p, r); },
               [&] { activite(donnees, p, r); }, [&] { orientations_assiduite_sorties(donnees, p, r); },
               [&] { profil(donnees, p, r); });
  return r;
}
