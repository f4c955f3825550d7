// Checks on the enrolment rows (impossible session counts, an end before the start, the same
// enrolment twice) and on the orientation rows (dated before the intake, the same orientation
// twice).
#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>

#include "noyau/rapport/controles_etapes.hpp"

#include "noyau/base/memoire_travail.hpp"

namespace {

// The normalised form of each distinct text, made once: names of programmes and partners
// repeat across many rows.
class TextesNormalises {
 public:
  std::string_view operator()(std::string_view texte) {
    auto [it, nouveau] = cache_.try_emplace(texte);
    if (nouveau) it->second = normaliser_texte(texte);
    return it->second;
  }

 private:
  std::unordered_map<std::string_view, std::string> cache_;  // views of the rows' own texts
};

// The rows not left out, grouped by person, each group in row order; `slots` and `exclue`
// give a row's person and whether it is left out, from short arrays beside the rows rather
// than from the rows themselves.
void grouper_par_personne(const PersonnesDesLignes& qui, const std::vector<uint32_t>& slots,
                          const std::vector<uint8_t>& exclue, Groupes<>& groupes) {
  groupes.construire(qui.nombre(), slots.size(), [&](std::size_t i) { return exclue[i] ? IndexIds::AUCUN : slots[i]; });
}

}  // namespace

void controler_inscriptions(std::vector<LigneInscription>& inscriptions, const PersonnesDesLignes& qui,
                            Signalement& signaler) {
  enum Issue : uint8_t { Aucune, TropSuivies, FinAvantDebut, Repetee };
  // Only the memory of these is kept from one pass to the next.
  thread_local Travail<std::vector<uint8_t>> memoire_issues;
  std::vector<uint8_t>& issues = *memoire_issues;
  thread_local Travail<Groupes<>> memoire_groupes;
  Groupes<>& groupes = *memoire_groupes;
  // What the comparison reads of each row, in row order: a group's rows lie anywhere in the list.
  thread_local Travail<std::vector<std::tuple<Date, uint32_t, uint32_t>>> memoire_cles;
  std::vector<std::tuple<Date, uint32_t, uint32_t>>& cles = *memoire_cles;
  thread_local Travail<std::vector<uint8_t>> memoire_exclue;
  std::vector<uint8_t>& exclue = *memoire_exclue;
  issues.assign(inscriptions.size(), Aucune);
  cles.resize(inscriptions.size());
  exclue.resize(inscriptions.size());
  std::size_t nombre = 0;
  for (std::size_t i = 0; i < inscriptions.size(); ++i) {
    LigneInscription& x = inscriptions[i];
    cles[i] = std::make_tuple(x.debut, x.prevues, x.suivies);
    exclue[i] = x.exclue;
    if (x.exclue) continue;
    if (x.suivies > x.prevues) {
      issues[i] = TropSuivies;
    } else if (x.fin && *x.fin < x.debut) {
      issues[i] = FinAvantDebut;
    } else {
      continue;
    }
    x.exclue = true;
    exclue[i] = 1;
    ++nombre;
  }

  // Same person, programme name (normalised), start and counts, among the rows still counted;
  // the end is not part of it.
  grouper_par_personne(qui, qui.inscriptions, exclue, groupes);
  TextesNormalises normalises;
  for (uint32_t s = 0; s < qui.nombre(); ++s) {
    reperer_repetitions(
        groupes.de(s), [&](uint32_t r) { return cles[r]; },
        [&](uint32_t r) { return normalises(inscriptions[r].nom_programme); },
        [&](uint32_t r) {
          inscriptions[r].exclue = true;
          issues[r] = Repetee;
          ++nombre;
        });
  }

  signaler.reserver(nombre);
  for (std::size_t i = 0; i < inscriptions.size(); ++i) {
    const LigneInscription& x = inscriptions[i];
    switch (issues[i]) {
      case Aucune:
        break;
      case TropSuivies:
        signaler(NatureLigne::Inscription, i, x.personne, Gravite::Erreur,
                 joindre({std::to_string(x.suivies), " séances suivies pour ", std::to_string(x.prevues),
                          " proposées : inscription non comptée dans l'assiduité."}),
                 "Séances suivies", std::to_string(x.suivies));
        break;
      case FinAvantDebut:
        signaler(NatureLigne::Inscription, i, x.personne, Gravite::Erreur,
                 joindre({"Inscription à « ", x.nom_programme, " » terminée avant d'avoir commencé."}), "Date de fin");
        break;
      case Repetee:
        signaler(NatureLigne::Inscription, i, x.personne, Gravite::Alerte,
                 joindre({"Deux inscriptions identiques à « ", x.nom_programme, " » le ", texte_date(x.debut),
                          " : comptée une seule fois."}));
        break;
    }
  }
}

void controler_orientations(std::vector<LigneOrientation>& orientations, const PersonnesDesLignes& qui,
                            const RepertoirePersonnes& repertoire, Signalement& signaler) {
  // Same person, date, kind and partner (normalised), among the rows still counted.
  // Only the memory of these is kept from one pass to the next.
  thread_local Travail<std::vector<uint8_t>> memoire_repetees;
  std::vector<uint8_t>& repetees = *memoire_repetees;
  thread_local Travail<Groupes<>> memoire_groupes;
  Groupes<>& groupes = *memoire_groupes;
  // What the comparison reads of each row, in row order: a group's rows lie anywhere in the list.
  thread_local Travail<std::vector<std::pair<Date, TypeOrientation>>> memoire_cles;
  std::vector<std::pair<Date, TypeOrientation>>& cles = *memoire_cles;
  thread_local Travail<std::vector<uint8_t>> memoire_exclue;
  std::vector<uint8_t>& exclue = *memoire_exclue;
  repetees.assign(orientations.size(), 0);
  cles.resize(orientations.size());
  exclue.resize(orientations.size());
  for (std::size_t i = 0; i < orientations.size(); ++i) {
    const LigneOrientation& o = orientations[i];
    cles[i] = {o.date, o.type_orientation};
    exclue[i] = o.exclue;
  }
  grouper_par_personne(qui, qui.orientations, exclue, groupes);
  TextesNormalises normalises;
  for (uint32_t s = 0; s < qui.nombre(); ++s) {
    reperer_repetitions(
        groupes.de(s), [&](uint32_t r) { return cles[r]; },
        [&](uint32_t r) { return normalises(orientations[r].partenaire); }, [&](uint32_t r) { repetees[r] = 1; });
  }

  // A row gets the intake alert first, then the repetition alert; both may apply.
  for (std::size_t i = 0; i < orientations.size(); ++i) {
    LigneOrientation& o = orientations[i];
    if (o.exclue) continue;
    const LignePersonne* personne = repertoire.instantane_par_slot(qui.orientations[i]);
    if (personne && o.date < personne->date_accueil) {
      signaler(NatureLigne::Orientation, i, o.personne, Gravite::Alerte,
               joindre({"Orientation datée du ", texte_date(o.date), ", avant l'accueil (",
                        texte_date(personne->date_accueil), ")."}),
               "Date d'orientation");
    }
    if (repetees[i]) {
      o.exclue = true;
      signaler(NatureLigne::Orientation, i, o.personne, Gravite::Alerte,
               "Même orientation déjà enregistrée : comptée une seule fois.");
    }
  }
}
