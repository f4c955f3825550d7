// Checks on the assessment rows: one assessment entered twice, the order of a person's
// assessments against each other and against the intake and exit, unusual changes between
// two consecutive assessments, values far from all the others, an implausible body-mass index.
// Only the repetition leaves a row out; everything else is an alert.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "noyau/modele/mesures.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/base/ouvriers.hpp"
#include "noyau/rapport/controles_etapes.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// The kind inside a sentence: "initial", "intermédiaire", "final".
const std::string& type_minuscules(TypeBilan t) {
  static const std::array<std::string, 3> textes = {minuscules(libelle_type_bilan(TypeBilan::Initial)),
                                                    minuscules(libelle_type_bilan(TypeBilan::Intermediaire)),
                                                    minuscules(libelle_type_bilan(TypeBilan::Final))};
  return textes[static_cast<std::size_t>(t)];
}

std::string_view libelle(Mesure m) { return description_mesure(m).libelle; }

// The checks' own rule for a change between two consecutive assessments: the relative change
// is taken on the absolute value of the earlier value, and counts as none against 0. (The
// assessments screen's evolution flags no change against an earlier value below zero; the
// two are kept apart on purpose.)
bool variation_hors_seuil(const DescriptionMesure& d, double precedente, double actuelle) {
  if (d.seuil_relatif) {
    const double variation = precedente == 0 ? 0.0 : std::fabs((actuelle - precedente) / precedente) * 100.0;
    return variation > *d.seuil_relatif;
  }
  if (d.seuil_absolu) return std::fabs(actuelle - precedente) > *d.seuil_absolu;
  return false;
}

constexpr std::array<Mesure, 3> MESURES_VARIATION = {Mesure::Poids, Mesure::Taille, Mesure::TourTaille};
static_assert(MESURES_VARIATION[0] == Mesure{0} && MESURES_VARIATION[1] == Mesure{1} &&
              MESURES_VARIATION[2] == Mesure{2});

// The values the sorted list would hold at `rangs` (ascending, below the list's size), in
// `sortie`; `bas` and `haut` are the smallest and the largest value. The values are spread over
// buckets by where they fall between the two; only the buckets holding a wanted rank are then
// gathered, in one more walk, and ordered. Same result as sorting, for two walks over the
// values (tens of thousands per measure, on every pass).
void valeurs_aux_rangs(std::span<const double> v, double bas, double haut, std::span<const std::size_t> rangs,
                       std::span<double> sortie, std::vector<double>& contenu, std::vector<uint16_t>& seaux) {
  const double etendue = haut - bas;
  constexpr std::size_t SEAUX = 2048;
  // A bucket is a non-decreasing function of the value, so each holds a run of the sorted list.
  const double echelle = etendue > 0 && std::isfinite(etendue) ? static_cast<double>(SEAUX) / etendue : 0.0;
  // With a finite span above zero, x − bas lies between 0 and the span, so the place lies
  // between 0 and SEAUX (at the largest value) and only the top needs clamping, done on the
  // whole number without a branch. Otherwise (no span, or one so narrow that the scale is
  // not a number) every value goes to the first bucket: any non-decreasing choice of bucket
  // gives the same values at the ranks, and this one only takes longer.
  const bool repartis = echelle > 0 && std::isfinite(echelle);
  // The bucket of each value, worked out once for the two walks below.
  seaux.resize(v.size());
  if (repartis) {
    for (std::size_t k = 0; k < v.size(); ++k) {
      const auto i = static_cast<int32_t>((v[k] - bas) * echelle);
      seaux[k] = static_cast<uint16_t>(i < int32_t{SEAUX - 1} ? i : int32_t{SEAUX - 1});
    }
  } else {
    std::fill(seaux.begin(), seaux.end(), uint16_t{0});
  }
  // Counted in four tables taken in turn: measures repeat the same few values, and counting
  // them all in one cell would make each count wait for the one before.
  std::array<std::array<uint32_t, SEAUX + 1>, 4> comptes{};
  std::size_t pos = 0;
  for (; pos + 4 <= v.size(); pos += 4) {
    ++comptes[0][seaux[pos] + 1];
    ++comptes[1][seaux[pos + 1] + 1];
    ++comptes[2][seaux[pos + 2] + 1];
    ++comptes[3][seaux[pos + 3] + 1];
  }
  for (; pos < v.size(); ++pos) ++comptes[0][seaux[pos] + 1];
  std::array<uint32_t, SEAUX + 1>& debuts = comptes[0];
  for (std::size_t k = 0; k <= SEAUX; ++k) debuts[k] += comptes[1][k] + comptes[2][k] + comptes[3][k];
  for (std::size_t k = 0; k < SEAUX; ++k) debuts[k + 1] += debuts[k];

  // The distinct buckets wanted (at most four), each gathered into its own run of `contenu`.
  constexpr std::size_t MAX = 4;
  std::array<std::size_t, MAX> voulus{};
  std::array<std::size_t, MAX> places{};  // where each wanted bucket's run starts in `contenu`
  std::array<std::size_t, MAX> de_rang{};  // which wanted bucket each rank falls in
  std::size_t nombre = 0;
  std::size_t total = 0;
  for (std::size_t i = 0; i < rangs.size(); ++i) {
    const std::size_t k = static_cast<std::size_t>(
        std::upper_bound(debuts.begin(), debuts.end(), static_cast<uint32_t>(rangs[i])) - debuts.begin() - 1);
    if (nombre == 0 || voulus[nombre - 1] != k) {
      voulus[nombre] = k;
      places[nombre] = total;
      total += debuts[k + 1] - debuts[k];
      ++nombre;
    }
    de_rang[i] = nombre - 1;
  }
  contenu.resize(total);
  std::array<std::size_t, MAX> curseurs = places;
  // Which wanted bucket each bucket is, if any: the walk then tests one byte per value.
  constexpr uint8_t AUCUN = UINT8_MAX;
  std::array<uint8_t, SEAUX> voulu{};
  voulu.fill(AUCUN);
  for (std::size_t j = 0; j < nombre; ++j) voulu[voulus[j]] = static_cast<uint8_t>(j);
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (const uint8_t j = voulu[seaux[k]]; j != AUCUN) contenu[curseurs[j]++] = v[k];
  }
  for (std::size_t i = 0; i < rangs.size(); ++i) {
    const std::size_t j = de_rang[i];
    const auto debut = contenu.begin() + static_cast<std::ptrdiff_t>(places[j]);
    const auto fin = debut + static_cast<std::ptrdiff_t>(debuts[voulus[j] + 1] - debuts[voulus[j]]);
    // A selection rather than a sort: one far value can put nearly every value in one bucket.
    const auto n = debut + static_cast<std::ptrdiff_t>(rangs[i] - debuts[voulus[j]]);
    std::nth_element(debut, n, fin);
    sortie[i] = *n;
  }
}

// The first and third quartiles by linear interpolation between the two values around
// q × (n − 1).
std::pair<double, double> quartiles(std::span<const double> v, double bas, double haut, std::vector<double>& contenu,
                                    std::vector<uint16_t>& seaux) {
  const double positions[2] = {0.25 * static_cast<double>(v.size() - 1), 0.75 * static_cast<double>(v.size() - 1)};
  std::array<std::size_t, 4> rangs{};
  for (std::size_t i = 0; i < 2; ++i) {
    rangs[2 * i] = static_cast<std::size_t>(std::floor(positions[i]));
    rangs[2 * i + 1] = static_cast<std::size_t>(std::ceil(positions[i]));
  }
  std::array<double, 4> valeurs{};
  valeurs_aux_rangs(v, bas, haut, rangs, valeurs, contenu, seaux);
  const auto interpoler = [&](std::size_t i) {
    const double vb = valeurs[2 * i];
    if (rangs[2 * i + 1] == rangs[2 * i]) return vb;
    return vb + (valeurs[2 * i + 1] - vb) * (positions[i] - static_cast<double>(rangs[2 * i]));
  };
  return {interpoler(0), interpoler(1)};
}

using Cle = CollecteBilans::Cle;
using Marques = CollecteBilans::Marques;

// A person's rows not left out, in date order, rows of one date in row order.
void trier_par_date(std::vector<uint32_t>& lignes, const std::vector<Cle>& cles) {
  const auto avant = [&](uint32_t a, uint32_t b) { return cles[a].date < cles[b].date; };
  if (lignes.size() <= 20) {
    for (std::size_t i = 1; i < lignes.size(); ++i) {
      const uint32_t x = lignes[i];
      std::size_t j = i;
      for (; j > 0 && avant(x, lignes[j - 1]); --j) lignes[j] = lignes[j - 1];
      lignes[j] = x;
    }
  } else {
    std::stable_sort(lignes.begin(), lignes.end(), avant);
  }
}

// The dates and values the findings' messages quote. Each is written with the flag that quotes
// it, and read only when that flag is set: the list is never cleared.
struct Constat {
  std::array<double, 3> precedentes;  // the previous row's values, in the order of MESURES_VARIATION
  Date date_precedente;               // the date of the person's previous row in date order
  Date initial;                       // the reference initial assessment's date
  Date borne;                         // the reference final date, or the exit
  Date accueil;
};

// The far-value span of one measure, when it has one.
struct Etendue {
  double bas = 0;
  double haut = 0;
  std::string q1;
  std::string q3;
};

// The intake and exit of a person, by slot.
struct Parcours {
  Date accueil;
  std::optional<Date> sortie;
  bool connu = false;  // the person has a row still counted
};

// The working memory of the checks, kept from one pass to the next so that a pass allocates
// (and the system maps and clears) none of it again; every pass sets each part before reading it.
struct Brouillon {
  std::vector<uint32_t> debuts;  // by slot: where its rows start in `ordre`; then the end
  std::vector<uint32_t> curseurs;
  std::vector<uint32_t> ordre;   // the rows, person by person, each person's in row order
  std::vector<Constat> constats;  // by row
  std::vector<Parcours> parcours;  // by slot
  std::vector<uint32_t> repetees;  // the rows found repeated in this pass
  std::vector<std::vector<uint32_t>> repetees_par_tranche;
  std::vector<std::vector<Anomalie>> anomalies_par_tranche;
};

// What one thread works in, its own, for the slices of persons and the measures it takes.
struct BrouillonFil {
  std::vector<uint32_t> lignes;
  std::vector<double> contenu;
  std::vector<uint16_t> seaux;
};

BrouillonFil& brouillon_du_fil() {
  thread_local Travail<BrouillonFil> memoire;
  return *memoire;
}

}  // namespace

void controler_bilans(std::vector<LigneBilan>& bilans, const PersonnesDesLignes& qui,
                      const RepertoirePersonnes& repertoire, Signalement& signaler) {
  CollecteBilans collecte;
  collecte.commencer(bilans.size());
  for (std::size_t r = 0; r < bilans.size(); ++r) collecte.ajouter(static_cast<uint32_t>(r), bilans[r]);
  controler_bilans(bilans, qui, collecte, repertoire, signaler);
}

void controler_bilans(std::vector<LigneBilan>& bilans, const PersonnesDesLignes& qui, CollecteBilans& collecte,
                      const RepertoirePersonnes& repertoire, Signalement& signaler,
                      std::span<const std::function<void()>> aussi) {
  thread_local Travail<Brouillon> memoire_brouillon;
  Brouillon& brouillon = *memoire_brouillon;
  const std::size_t n = bilans.size();
  const std::size_t nombre_slots = qui.nombre();
  const std::vector<uint32_t>& slots = qui.bilans;
  std::vector<Cle>& cles = collecte.cles;
  auto& variations = collecte.variations;
  std::vector<Marques>& marques = collecte.marques;
  auto& valeurs = collecte.valeurs;
  auto& rangs = collecte.rangs;

  // Each person's rows, side by side in `ordre`: their numbers counted, then summed up, then
  // each row put at its person's next place.
  std::vector<uint32_t>& debuts = brouillon.debuts;
  debuts.assign(nombre_slots + 1, 0);
  for (std::size_t r = 0; r < n; ++r) ++debuts[slots[r] + 1];
  for (std::size_t s = 0; s < nombre_slots; ++s) debuts[s + 1] += debuts[s];
  std::vector<uint32_t>& curseurs = brouillon.curseurs;
  curseurs.assign(debuts.begin(), debuts.end() - 1);
  std::vector<uint32_t>& ordre = brouillon.ordre;
  ordre.resize(n);
  for (std::size_t r = 0; r < n; ++r) ordre[curseurs[slots[r]]++] = static_cast<uint32_t>(r);
  std::vector<Constat>& constats = brouillon.constats;
  if (constats.size() < n) constats.resize(n);

  std::vector<Parcours>& parcours = brouillon.parcours;
  parcours.assign(nombre_slots, Parcours{});
  repertoire.pour_chaque_instantane(
      [&](uint32_t s, const LignePersonne& p) { parcours[s] = {p.date_accueil, p.date_sortie, true}; });

  std::array<const DescriptionMesure*, MESURES_VARIATION.size()> descriptions{};
  for (std::size_t v = 0; v < MESURES_VARIATION.size(); ++v) descriptions[v] = &description_mesure(MESURES_VARIATION[v]);

  // One person's rows not left out, in date order: their order against each other, the
  // intake and the exit, and the changes between two in a row.
  const auto controler_personne = [&](std::size_t s, std::vector<uint32_t>& lignes) {
    lignes.clear();
    for (uint32_t p = debuts[s]; p < debuts[s + 1]; ++p)
      if (!cles[ordre[p]].exclue) lignes.push_back(ordre[p]);
    if (lignes.empty()) return;
    trier_par_date(lignes, cles);
    const Parcours& personne = parcours[s];

    std::optional<Date> initial;  // the reference initial assessment's date
    for (const uint32_t r : lignes) {
      if (cles[r].type != TypeBilan::Initial) continue;
      if (initial) {
        marques[r].drapeaux |= Marques::PlusieursInitiaux;
        constats[r].initial = *initial;
      } else {
        initial = cles[r].date;
      }
    }
    std::optional<Date> final;
    for (const uint32_t r : lignes) {
      if (cles[r].type == TypeBilan::Final && (!initial || cles[r].date >= *initial)) {
        final = cles[r].date;
        break;
      }
    }

    for (std::size_t k = 0; k < lignes.size(); ++k) {
      const uint32_t r = lignes[k];
      const Cle& b = cles[r];
      uint16_t& drapeaux = marques[r].drapeaux;
      if (personne.connu && b.date < personne.accueil) {
        drapeaux |= Marques::AvantAccueil;
        constats[r].accueil = personne.accueil;
      }
      if (b.type != TypeBilan::Initial) {
        if (!initial) {
          drapeaux |= Marques::SansInitial;
        } else if (b.date < *initial) {
          drapeaux |= Marques::AvantInitial;
          constats[r].initial = *initial;
        }
      }
      if (final && *final < b.date) {
        drapeaux |= Marques::ApresFinal;
        constats[r].borne = *final;
      } else if (personne.connu && personne.sortie && *personne.sortie < b.date) {
        drapeaux |= Marques::ApresSortie;
        constats[r].borne = *personne.sortie;
      }
      if (k == 0) continue;
      const uint32_t r_avant = lignes[k - 1];
      const uint8_t communes = cles[r_avant].presentes & b.presentes;
      if (communes == 0) continue;
      const std::array<double, 3>& avant = variations[r_avant];
      const std::array<double, 3>& actuelles = variations[r];
      for (std::size_t v = 0; v < MESURES_VARIATION.size(); ++v) {
        if (((communes >> v) & 1u) && variation_hors_seuil(*descriptions[v], avant[v], actuelles[v])) {
          drapeaux |= static_cast<uint16_t>(Marques::Variation << v);
          constats[r].precedentes[v] = avant[v];
          constats[r].date_precedente = cles[r_avant].date;
        }
      }
    }
  };

  // Person by person: what a person's checks read and write are that person's rows only, so
  // the persons are shared out in slices between the threads.
  const std::size_t tranches = nombre_fils_de_calcul();
  brouillon.repetees_par_tranche.resize(tranches);
  par_tranches(nombre_slots, tranches, [&](std::size_t tranche, std::size_t premier, std::size_t dernier) {
    std::vector<uint32_t>& repetees = brouillon.repetees_par_tranche[tranche];
    repetees.clear();
    std::vector<uint32_t>& lignes = brouillon_du_fil().lignes;
    for (std::size_t s = premier; s < dernier; ++s) {
      // Same person, kind and date: the first row stays, every later one is left out.
      reperer_repetitions(
          std::span<const uint32_t>(ordre.data() + debuts[s], debuts[s + 1] - debuts[s]),
          [&](uint32_t r) { return std::make_pair(cles[r].type, cles[r].date); },
          [](uint32_t) { return std::string_view(); },
          [&](uint32_t r) {
            cles[r].exclue = true;
            bilans[r].exclue = true;
            marques[r].drapeaux = Marques::Repete;  // nothing else is reported on the row
            repetees.push_back(r);
          });
      controler_personne(s, lignes);
    }
  });
  std::vector<uint32_t>& repetees = brouillon.repetees;
  repetees.clear();
  for (std::size_t k = 0; k < tranches; ++k)
    repetees.insert(repetees.end(), brouillon.repetees_par_tranche[k].begin(), brouillon.repetees_par_tranche[k].end());

  std::array<std::size_t, TOUTES_MESURES.size()> nombres{};
  for (std::size_t m = 0; m < TOUTES_MESURES.size(); ++m) nombres[m] = collecte.nombre(m);

  // Values far from all the others, measure by measure, all persons together, among the
  // values gathered above: those of the rows found repeated since are dropped first. The
  // measures are independent of each other: each finds its span on a thread; the rows are
  // then marked one measure after the other (a row's marks share one field).
  std::sort(repetees.begin(), repetees.end());
  std::array<Etendue, TOUTES_MESURES.size()> etendues;
  std::array<bool, TOUTES_MESURES.size()> avec_etendue{};
  // The work given from elsewhere first, being the longest.
  std::vector<std::function<void()>> par_mesure(aussi.begin(), aussi.end());
  for (std::size_t i = 0; i < TOUTES_MESURES.size(); ++i) {
    par_mesure.emplace_back([&, i] {
      // Each measure's rows are ascending: the repeated rows are found in them by a search that
      // starts where the last one ended, and the runs between them are moved down.
      double* const v = valeurs[i].data();
      uint32_t* const lignes_mesure = rangs[i].data();
      const std::size_t total = nombres[i];
      if (!repetees.empty()) {
        std::size_t lu = 0, ecrit = 0;
        for (const uint32_t r : repetees) {
          const auto p = static_cast<std::size_t>(std::lower_bound(lignes_mesure + lu, lignes_mesure + total, r) -
                                                  lignes_mesure);
          if (p == total) break;
          if (lignes_mesure[p] != r) continue;  // the row lacks the measure
          std::copy(v + lu, v + p, v + ecrit);
          std::copy(lignes_mesure + lu, lignes_mesure + p, lignes_mesure + ecrit);
          ecrit += p - lu;
          lu = p + 1;
        }
        std::copy(v + lu, v + total, v + ecrit);
        std::copy(lignes_mesure + lu, lignes_mesure + total, lignes_mesure + ecrit);
        nombres[i] = ecrit + (total - lu);
      }
      const std::size_t nombre_valeurs = nombres[i];
      if (nombre_valeurs < 20) return;
      // The smallest and largest value, in four running pairs so that no comparison waits for
      // the one before.
      std::array<double, 4> bas{v[0], v[0], v[0], v[0]};
      std::array<double, 4> haut = bas;
      std::size_t k = 0;
      for (; k + 4 <= nombre_valeurs; k += 4) {
        for (std::size_t j = 0; j < 4; ++j) {
          bas[j] = v[k + j] < bas[j] ? v[k + j] : bas[j];
          haut[j] = haut[j] < v[k + j] ? v[k + j] : haut[j];
        }
      }
      for (; k < nombre_valeurs; ++k) {
        bas[0] = v[k] < bas[0] ? v[k] : bas[0];
        haut[0] = haut[0] < v[k] ? v[k] : haut[0];
      }
      const double plus_petite = std::min({bas[0], bas[1], bas[2], bas[3]});
      const double plus_grande = std::max({haut[0], haut[1], haut[2], haut[3]});
      BrouillonFil& fil = brouillon_du_fil();
      const auto [q1, q3] = quartiles(std::span<const double>(v, nombre_valeurs), plus_petite, plus_grande,
                                      fil.contenu, fil.seaux);
      const double ecart = q3 - q1;
      if (!(ecart > 0)) return;
      etendues[i] = Etendue{q1 - 3 * ecart, q3 + 3 * ecart, texte_valeur(q1), texte_valeur(q3)};
      avec_etendue[i] = true;
    });
  }
  en_parallele(par_mesure);
  for (std::size_t i = 0; i < TOUTES_MESURES.size(); ++i) {
    if (!avec_etendue[i]) continue;
    const Etendue& e = etendues[i];
    const double* const v = valeurs[i].data();
    const uint32_t* const lignes_mesure = rangs[i].data();
    const auto bit = static_cast<uint16_t>(1u << i);
    for (std::size_t k = 0; k < nombres[i]; ++k) {
      if (v[k] < e.bas || v[k] > e.haut) marques[lignes_mesure[k]].eloignees |= bit;
    }
  }

  const auto ecrire_ligne = [&](std::size_t r, Signalement& signaler) {
    const Marques& m = marques[r];
    if (m.drapeaux == 0 && m.eloignees == 0) return;
    const Constat& c = constats[r];
    const LigneBilan& b = bilans[r];
    const Valeurs& valeurs_b = *b.valeurs;
    const auto alerte = [&](std::string message, std::optional<std::string> champ = {},
                            std::optional<std::string> valeur = {}) {
      signaler(NatureLigne::Bilan, r, b.personne, Gravite::Alerte, std::move(message), std::move(champ),
               std::move(valeur));
    };
    const std::string& type = type_minuscules(b.type_bilan);
    if (m.drapeaux & Marques::Repete) {
      alerte(joindre({"Même bilan (", type, " du ", texte_date(b.date), ") déjà enregistré : compté une seule fois."}));
      return;
    }
    if (m.drapeaux & Marques::PlusieursInitiaux) {
      alerte(joindre({"Plusieurs bilans initiaux pour cette personne : celui du ", texte_date(c.initial), " est retenu."}),
             "Type de bilan", std::string(libelle_type_bilan(TypeBilan::Initial)));
    }
    if (m.drapeaux & Marques::AvantAccueil) {
      alerte(joindre({"Bilan daté du ", texte_date(b.date), ", avant l'accueil (", texte_date(c.accueil), ")."}),
             "Date du bilan");
    }
    if (m.drapeaux & Marques::SansInitial) {
      alerte(joindre({"Bilan ", type, " sans bilan initial : l'évolution ne peut pas être calculée."}), "Type de bilan",
             std::string(libelle_type_bilan(b.type_bilan)));
    } else if (m.drapeaux & Marques::AvantInitial) {
      alerte(joindre({"Bilan ", type, " daté avant le bilan initial (", texte_date(c.initial), ")."}), "Date du bilan");
    }
    if (m.drapeaux & Marques::ApresFinal) {
      alerte(joindre({"Bilan ", type, " du ", texte_date(b.date), ", après le bilan final du ", texte_date(c.borne),
                      " : vérifier la date ou le type du bilan."}),
             "Date du bilan");
    } else if (m.drapeaux & Marques::ApresSortie) {
      alerte(joindre({"Bilan ", type, " du ", texte_date(b.date), ", après la sortie du parcours (", texte_date(c.borne),
                      ") : vérifier la date du bilan ou de la sortie."}),
             "Date du bilan");
    }
    for (std::size_t v = 0; v < MESURES_VARIATION.size(); ++v) {
      if (!(m.drapeaux & (Marques::Variation << v))) continue;
      const Mesure mesure = MESURES_VARIATION[v];
      std::string valeur = texte_valeur(valeurs_b.at(mesure));
      std::string message = joindre({libelle(mesure), " : de ", texte_valeur(c.precedentes[v]), " à ", valeur,
                                     " depuis le bilan du ", texte_date(c.date_precedente), ", variation inhabituelle."});
      alerte(std::move(message), std::string(libelle(mesure)), std::move(valeur));
    }
    for (const Mesure mesure : TOUTES_MESURES) {
      if (!(m.eloignees & (1u << static_cast<unsigned>(mesure)))) continue;
      const Etendue& e = etendues[static_cast<std::size_t>(mesure)];
      std::string valeur = texte_valeur(valeurs_b.at(mesure));
      std::string message = joindre({libelle(mesure), " = ", valeur, " : valeur très éloignée des autres mesures (",
                                     e.q1, " à ", e.q3, " pour la moitié des personnes)."});
      alerte(std::move(message), std::string(libelle(mesure)), std::move(valeur));
    }
    if (m.drapeaux & Marques::Imc) {
      alerte(joindre({"IMC calculé de ", texte_valeur(*indice_masse_corporelle(valeurs_b)),
                      " : vérifier le poids et la taille."}),
             std::string(libelle(Mesure::Poids)), texte_valeur(valeurs_b.at(Mesure::Poids)));
    }
    };

  // Written out row by row, each row's in the order of the checks: consecutive slices of the
  // rows on the threads, each into a list of its own, joined in slice order.
  brouillon.anomalies_par_tranche.resize(tranches);
  par_tranches(n, tranches, [&](std::size_t tranche, std::size_t premiere, std::size_t derniere) {
    std::vector<Anomalie>& sortie = brouillon.anomalies_par_tranche[tranche];
    sortie.clear();
    std::size_t nombre = 0;
    for (std::size_t r = premiere; r < derniere; ++r) {
      const Marques& m = marques[r];
      if (m.drapeaux != 0 || m.eloignees != 0)
        nombre += static_cast<std::size_t>(std::popcount(m.drapeaux) + std::popcount(m.eloignees));
    }
    sortie.reserve(nombre);
    Signalement signaler_tranche(repertoire, sortie);
    for (std::size_t r = premiere; r < derniere; ++r) {
      ecrire_ligne(r, signaler_tranche);
    }
  });
  for (std::size_t k = 0; k < tranches; ++k) signaler.joindre(brouillon.anomalies_par_tranche[k]);
}

