// Checks on the assessment rows: one assessment entered twice, the order of a person's
// assessments against each other and against the intake and exit, unusual changes between
// two consecutive assessments, values far from all the others, an implausible body-mass index.
// Only the repetition leaves a row out; everything else is an alert.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "noyau/modele/mesures.hpp"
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
bool variation_hors_seuil(Mesure m, double precedente, double actuelle) {
  const DescriptionMesure& d = description_mesure(m);
  if (d.seuil_relatif) {
    const double variation = precedente == 0 ? 0.0 : std::fabs((actuelle - precedente) / precedente) * 100.0;
    return variation > *d.seuil_relatif;
  }
  if (d.seuil_absolu) return std::fabs(actuelle - precedente) > *d.seuil_absolu;
  return false;
}

constexpr std::array<Mesure, 3> MESURES_VARIATION = {Mesure::Poids, Mesure::Taille, Mesure::TourTaille};

// The values the sorted list would hold at `rangs` (ascending, below the list's size), in
// `sortie`. The values are spread over buckets by where they fall between the smallest and the
// largest; only the buckets holding a wanted rank are then ordered. Same result as sorting,
// for a few walks over the values (tens of thousands per measure, on every pass).
void valeurs_aux_rangs(const std::vector<double>& v, std::span<const std::size_t> rangs, std::span<double> sortie) {
  const auto [pmin, pmax] = std::minmax_element(v.begin(), v.end());
  const double bas = *pmin;
  const double etendue = *pmax - bas;
  constexpr std::size_t SEAUX = 2048;
  // A bucket is a non-decreasing function of the value, so each holds a run of the sorted list.
  const double echelle = etendue > 0 && std::isfinite(etendue) ? static_cast<double>(SEAUX) / etendue : 0.0;
  const auto seau = [&](double x) {
    const double p = (x - bas) * echelle;
    return p >= static_cast<double>(SEAUX - 1) ? SEAUX - 1 : static_cast<std::size_t>(p > 0 ? p : 0);
  };
  std::array<uint32_t, SEAUX + 1> debuts{};
  for (const double x : v) ++debuts[seau(x) + 1];
  for (std::size_t k = 0; k < SEAUX; ++k) debuts[k + 1] += debuts[k];
  std::vector<double> contenu;
  std::size_t seau_pris = SEAUX;  // the bucket whose values `contenu` holds
  for (std::size_t i = 0; i < rangs.size(); ++i) {
    const std::size_t k = static_cast<std::size_t>(
        std::upper_bound(debuts.begin(), debuts.end(), static_cast<uint32_t>(rangs[i])) - debuts.begin() - 1);
    if (k != seau_pris) {
      contenu.clear();
      for (const double x : v)
        if (seau(x) == k) contenu.push_back(x);
      seau_pris = k;
    }
    // A selection rather than a sort: one far value can put nearly every value in one bucket.
    const auto n = contenu.begin() + static_cast<std::ptrdiff_t>(rangs[i] - debuts[k]);
    std::nth_element(contenu.begin(), n, contenu.end());
    sortie[i] = *n;
  }
}

// The first and third quartiles by linear interpolation between the two values around
// q × (n − 1).
std::pair<double, double> quartiles(const std::vector<double>& v) {
  const double positions[2] = {0.25 * static_cast<double>(v.size() - 1), 0.75 * static_cast<double>(v.size() - 1)};
  std::array<std::size_t, 4> rangs{};
  for (std::size_t i = 0; i < 2; ++i) {
    rangs[2 * i] = static_cast<std::size_t>(std::floor(positions[i]));
    rangs[2 * i + 1] = static_cast<std::size_t>(std::ceil(positions[i]));
  }
  std::array<double, 4> valeurs{};
  valeurs_aux_rangs(v, rangs, valeurs);
  const auto interpoler = [&](std::size_t i) {
    const double vb = valeurs[2 * i];
    if (rangs[2 * i + 1] == rangs[2 * i]) return vb;
    return vb + (valeurs[2 * i + 1] - vb) * (positions[i] - static_cast<double>(rangs[2 * i]));
  };
  return {interpoler(0), interpoler(1)};
}

// What the checks of one person read of a row, gathered in one walk over the rows: a person's
// rows lie anywhere in the list, and reading them from this short array rather than from the
// rows themselves (each holding every measure) keeps the walk person by person in the cache.
struct Resume {
  Date date;
  TypeBilan type = TypeBilan::Initial;
  bool exclue = false;
  uint8_t presentes = 0;  // bit v: the measure v of MESURES_VARIATION is filled
  std::array<double, 3> valeurs{};
};

// A person's rows not left out, in date order, rows of one date in row order.
void trier_par_date(std::vector<uint32_t>& lignes, const std::vector<Resume>& resumes) {
  const auto avant = [&](uint32_t a, uint32_t b) { return resumes[a].date < resumes[b].date; };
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

// What the checks found on one row, written out afterwards in row order.
struct Constat {
  enum : uint16_t {
    Repete = 1 << 0,
    PlusieursInitiaux = 1 << 1,
    AvantAccueil = 1 << 2,
    SansInitial = 1 << 3,
    AvantInitial = 1 << 4,
    ApresFinal = 1 << 5,
    ApresSortie = 1 << 6,
    Imc = 1 << 7,
    Variation = 1 << 8,  // then 1 << 9 and 1 << 10, in the order of MESURES_VARIATION
  };
  std::array<double, 3> precedentes{};  // the previous row's values, in the order of MESURES_VARIATION
  Date date_precedente;                 // the date of the person's previous row in date order
  Date initial;                           // the reference initial assessment's date
  Date borne;                             // the reference final date, or the exit
  Date accueil;
  uint16_t drapeaux = 0;
  uint16_t eloignees = 0;  // far values, one bit per measure in `Mesure` order
};

// The far-value span of one measure, when it has one.
struct Etendue {
  double bas = 0;
  double haut = 0;
  std::string q1;
  std::string q3;
};

}  // namespace

void controler_bilans(std::vector<LigneBilan>& bilans, const RepertoirePersonnes& repertoire, Signalement& signaler) {
  std::vector<Constat> constats(bilans.size());
  std::vector<Resume> resumes(bilans.size());
  for (std::size_t r = 0; r < bilans.size(); ++r) {
    const LigneBilan& b = bilans[r];
    Resume& x = resumes[r];
    x.date = b.date;
    x.type = b.type_bilan;
    x.exclue = b.exclue;
    for (std::size_t v = 0; v < MESURES_VARIATION.size(); ++v) {
      if (const auto q = b.valeurs.find(MESURES_VARIATION[v]); q != b.valeurs.end()) {
        x.presentes |= static_cast<uint8_t>(1u << v);
        x.valeurs[v] = q->second;
      }
    }
  }

  IndexIds personnes;
  personnes.construire(bilans.size(), [&](std::size_t i) { return bilans[i].personne; });
  Groupes<> groupes;
  groupes.construire(personnes.taille(), bilans.size(), [&](std::size_t i) { return personnes.slot(bilans[i].personne); });

  // Same person, kind and date: the first row stays, every later one is left out.
  for (uint32_t s = 0; s < personnes.taille(); ++s) {
    reperer_repetitions(
        groupes.de(s), [&](uint32_t r) { return std::make_pair(resumes[r].type, resumes[r].date); },
        [](uint32_t) { return std::string_view(); },
        [&](uint32_t r) {
          bilans[r].exclue = true;
          resumes[r].exclue = true;
          constats[r].drapeaux |= Constat::Repete;
        });
  }

  // The intake and exit of each person with assessments, by slot.
  struct Parcours {
    Date accueil;
    std::optional<Date> sortie;
    bool connu = false;  // the person has a row still counted
  };
  std::vector<Parcours> parcours(personnes.taille());
  repertoire.pour_chaque_instantane([&](const LignePersonne& p) {
    if (const uint32_t s = personnes.slot(p.id); s != IndexIds::AUCUN) parcours[s] = {p.date_accueil, p.date_sortie, true};
  });

  // Person by person, in date order.
  std::vector<uint32_t> lignes;
  for (uint32_t s = 0; s < personnes.taille(); ++s) {
    lignes.clear();
    for (const uint32_t r : groupes.de(s))
      if (!resumes[r].exclue) lignes.push_back(r);
    if (lignes.empty()) continue;
    trier_par_date(lignes, resumes);
    const Parcours& personne = parcours[s];

    std::optional<Date> initial;  // the reference initial assessment's date
    for (const uint32_t r : lignes) {
      if (resumes[r].type != TypeBilan::Initial) continue;
      if (initial) {
        constats[r].drapeaux |= Constat::PlusieursInitiaux;
        constats[r].initial = *initial;
      } else {
        initial = resumes[r].date;
      }
    }
    std::optional<Date> final;
    for (const uint32_t r : lignes) {
      if (resumes[r].type == TypeBilan::Final && (!initial || resumes[r].date >= *initial)) {
        final = resumes[r].date;
        break;
      }
    }

    for (std::size_t k = 0; k < lignes.size(); ++k) {
      const Resume& b = resumes[lignes[k]];
      Constat& c = constats[lignes[k]];
      if (personne.connu && b.date < personne.accueil) {
        c.drapeaux |= Constat::AvantAccueil;
        c.accueil = personne.accueil;
      }
      if (b.type != TypeBilan::Initial) {
        if (!initial) {
          c.drapeaux |= Constat::SansInitial;
        } else if (b.date < *initial) {
          c.drapeaux |= Constat::AvantInitial;
          c.initial = *initial;
        }
      }
      if (final && *final < b.date) {
        c.drapeaux |= Constat::ApresFinal;
        c.borne = *final;
      } else if (personne.connu && personne.sortie && *personne.sortie < b.date) {
        c.drapeaux |= Constat::ApresSortie;
        c.borne = *personne.sortie;
      }
      if (k == 0) continue;
      const Resume& avant = resumes[lignes[k - 1]];
      for (std::size_t v = 0; v < MESURES_VARIATION.size(); ++v) {
        if (((avant.presentes & b.presentes) >> v & 1u) &&
            variation_hors_seuil(MESURES_VARIATION[v], avant.valeurs[v], b.valeurs[v])) {
          c.drapeaux |= static_cast<uint16_t>(Constat::Variation << v);
          c.precedentes[v] = avant.valeurs[v];
          c.date_precedente = avant.date;
        }
      }
    }
  }

  // Values far from all the others, measure by measure, all persons together. The values of
  // every measure are gathered in one walk over the rows, and the rows are checked against
  // every span in one more.
  std::array<std::vector<double>, TOUTES_MESURES.size()> valeurs;
  for (const LigneBilan& b : bilans) {
    if (b.exclue) continue;
    for (const auto [m, v] : b.valeurs)
      if (!std::isnan(v)) valeurs[static_cast<std::size_t>(m)].push_back(v);
  }
  std::array<Etendue, TOUTES_MESURES.size()> etendues;
  uint16_t mesures_etendues = 0;
  for (const Mesure m : TOUTES_MESURES) {
    std::vector<double>& v = valeurs[static_cast<std::size_t>(m)];
    if (v.size() < 20) continue;
    const auto [q1, q3] = quartiles(v);
    const double ecart = q3 - q1;
    if (!(ecart > 0)) continue;
    etendues[static_cast<std::size_t>(m)] = Etendue{q1 - 3 * ecart, q3 + 3 * ecart, texte_valeur(q1), texte_valeur(q3)};
    mesures_etendues |= static_cast<uint16_t>(1u << static_cast<unsigned>(m));
  }
  if (mesures_etendues != 0) {
    for (std::size_t r = 0; r < bilans.size(); ++r) {
      if (bilans[r].exclue) continue;
      for (const auto [m, v] : bilans[r].valeurs) {
        const Etendue& e = etendues[static_cast<std::size_t>(m)];
        if ((mesures_etendues >> static_cast<unsigned>(m)) & 1u && (v < e.bas || v > e.haut))
          constats[r].eloignees |= static_cast<uint16_t>(1u << static_cast<unsigned>(m));
      }
    }
  }

  // Body-mass index from the assessment's own weight and height; no height above zero, no index.
  std::size_t nombre = 0;
  for (std::size_t r = 0; r < bilans.size(); ++r) {
    Constat& c = constats[r];
    if (!bilans[r].exclue && bilans[r].valeurs.contains(Mesure::Taille)) {
      const auto imc = indice_masse_corporelle(bilans[r].valeurs);
      if (imc && (*imc < 13 || *imc > 70)) c.drapeaux |= Constat::Imc;
    }
    nombre += static_cast<std::size_t>(std::popcount(c.drapeaux) + std::popcount(c.eloignees));
  }
  signaler.reserver(nombre);

  // Written out row by row, each row's in the order of the checks.
  for (std::size_t r = 0; r < bilans.size(); ++r) {
    const Constat& c = constats[r];
    if (c.drapeaux == 0 && c.eloignees == 0) continue;
    const LigneBilan& b = bilans[r];
    const auto alerte = [&](std::string message, std::optional<std::string> champ = {},
                            std::optional<std::string> valeur = {}) {
      signaler(NatureLigne::Bilan, r, b.personne, Gravite::Alerte, std::move(message), std::move(champ),
               std::move(valeur));
    };
    const std::string& type = type_minuscules(b.type_bilan);
    if (c.drapeaux & Constat::Repete) {
      alerte(joindre({"Même bilan (", type, " du ", texte_date(b.date), ") déjà enregistré : compté une seule fois."}));
      continue;
    }
    if (c.drapeaux & Constat::PlusieursInitiaux) {
      alerte(joindre({"Plusieurs bilans initiaux pour cette personne : celui du ", texte_date(c.initial), " est retenu."}),
             "Type de bilan", std::string(libelle_type_bilan(TypeBilan::Initial)));
    }
    if (c.drapeaux & Constat::AvantAccueil) {
      alerte(joindre({"Bilan daté du ", texte_date(b.date), ", avant l'accueil (", texte_date(c.accueil), ")."}),
             "Date du bilan");
    }
    if (c.drapeaux & Constat::SansInitial) {
      alerte(joindre({"Bilan ", type, " sans bilan initial : l'évolution ne peut pas être calculée."}), "Type de bilan",
             std::string(libelle_type_bilan(b.type_bilan)));
    } else if (c.drapeaux & Constat::AvantInitial) {
      alerte(joindre({"Bilan ", type, " daté avant le bilan initial (", texte_date(c.initial), ")."}), "Date du bilan");
    }
    if (c.drapeaux & Constat::ApresFinal) {
      alerte(joindre({"Bilan ", type, " du ", texte_date(b.date), ", après le bilan final du ", texte_date(c.borne),
                      " : vérifier la date ou le type du bilan."}),
             "Date du bilan");
    } else if (c.drapeaux & Constat::ApresSortie) {
      alerte(joindre({"Bilan ", type, " du ", texte_date(b.date), ", après la sortie du parcours (", texte_date(c.borne),
                      ") : vérifier la date du bilan ou de la sortie."}),
             "Date du bilan");
    }
    for (std::size_t v = 0; v < MESURES_VARIATION.size(); ++v) {
      if (!(c.drapeaux & (Constat::Variation << v))) continue;
      const Mesure m = MESURES_VARIATION[v];
      std::string valeur = texte_valeur(b.valeurs.at(m));
      std::string message = joindre({libelle(m), " : de ", texte_valeur(c.precedentes[v]), " à ", valeur,
                                     " depuis le bilan du ", texte_date(c.date_precedente), ", variation inhabituelle."});
      alerte(std::move(message), std::string(libelle(m)), std::move(valeur));
    }
    for (const Mesure m : TOUTES_MESURES) {
      if (!(c.eloignees & (1u << static_cast<unsigned>(m)))) continue;
      const Etendue& e = etendues[static_cast<std::size_t>(m)];
      std::string valeur = texte_valeur(b.valeurs.at(m));
      std::string message = joindre({libelle(m), " = ", valeur, " : valeur très éloignée des autres mesures (", e.q1,
                                     " à ", e.q3, " pour la moitié des personnes)."});
      alerte(std::move(message), std::string(libelle(m)), std::move(valeur));
    }
    if (c.drapeaux & Constat::Imc) {
      alerte(joindre({"IMC calculé de ", texte_valeur(*indice_masse_corporelle(b.valeurs)),
                      " : vérifier le poids et la taille."}),
             std::string(libelle(Mesure::Poids)), texte_valeur(b.valeurs.at(Mesure::Poids)));
    }
  }
}
