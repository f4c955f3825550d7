/*
 * Edits and words one person's card; each function works on what it is passed and keeps nothing
 * between calls. The exit date set by `cocher_sortie` is what both message functions compare with
 * the intake, and it silences the line of the expected assessment once it has come. An orientation
 * starts as a blank form, is numbered when `ajouter_orientation` appends a copy of it, and is then
 * reached by that number for its answer or removal. `orientations_de_personne` hands out copies,
 * so a change made to them does not reach the dossier's list.
 */
#include "noyau/suivi/fiche.hpp"

#include <algorithm>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/identifiants.hpp"
#include "noyau/texte/unicode.hpp"

void basculer_pathologie(std::vector<Pathologie>& pathologies, Pathologie p, bool cochee) {
  // Taking `p` out first, ticked or not, means that ticking a box already ticked adds no second
  // copy.
  std::erase(pathologies, p);
  if (cochee) {
    if (p == Pathologie::Aucune) {
      pathologies.clear();
    } else {
      std::erase(pathologies, Pathologie::Aucune);
    }
    pathologies.push_back(p);
  }
  std::sort(pathologies.begin(), pathologies.end());
  // `unique` only drops neighbours, so it needs the sort before it; it also clears repeats of
  // other values already in the list.
  pathologies.erase(std::unique(pathologies.begin(), pathologies.end()), pathologies.end());
}

void cocher_sortie(Personne& personne, bool cochee, Date aujourdhui) {
  if (cochee) {
    // With an intake on 15 March and today 10 March, the exit proposed is 15 March, so it never
    // sets off the exit-before-intake message. Ticking again overwrites an exit date already
    // entered.
    personne.date_sortie = std::max(aujourdhui, personne.date_accueil);
  } else {
    personne.date_sortie.reset();
    personne.motif_sortie.reset();
  }
}

std::optional<std::string_view> message_sortie(const Personne& personne) {
  // The comparison is strict: leaving on the day of the intake is accepted.
  if (personne.date_sortie && *personne.date_sortie < personne.date_accueil) return MESSAGE_SORTIE_AVANT_ACCUEIL;
  if (sans_espaces_autour(personne.code).empty()) return MESSAGE_IDENTIFIANT_VIDE;
  return std::nullopt;
}

std::optional<std::string_view> refus_nouvelle_personne(const Personne& personne) {
  // The same two tests as `message_sortie` in the opposite order, so a person with both faults
  // gets a different message from each; keep the orders apart.
  if (sans_espaces_autour(personne.code).empty()) return MESSAGE_IDENTIFIANT_VIDE;
  if (personne.date_sortie && *personne.date_sortie < personne.date_accueil) return MESSAGE_SORTIE_AVANT_ACCUEIL;
  return std::nullopt;
}

std::string texte_horizons_relances(const Reglages& reglages) {
  std::string horizons;
  const auto ajouter = [&](bool actif, const char* n) {
    if (!actif) return;
    // The separator goes in only once something precedes it: 3 and 12 switched on give "3, 12".
    if (!horizons.empty()) horizons += ", ";
    horizons += n;
  };
  ajouter(reglages.relances.m3, "3");
  ajouter(reglages.relances.m6, "6");
  ajouter(reglages.relances.m12, "12");
  const std::string modele(libelle_modele_parcours(reglages.modele));
  if (horizons.empty()) {
    return "Activité physique poursuivie ? Le parcours ne prévoit aucune relance après la sortie (" + modele +
           "). Les réglages du parcours sont dans Paramètres.";
  }
  return "Activité physique poursuivie ? Le parcours prévoit des relances à " + horizons +
         " mois après la sortie (" + modele + "). Les réglages du parcours sont dans Paramètres.";
}

std::string_view texte_etat_relance(EtatRelance etat) {
  switch (etat) {
    case EtatRelance::RepondueOui:
    case EtatRelance::RepondueNon:
    case EtatRelance::RepondueNonJoignable:
      return "Faite";
    case EtatRelance::AVenir:
      return "À venir";
    case EtatRelance::AFaire:
      return "À faire";
    case EtatRelance::SansReponse:
      return "Sans réponse";
  }
  // Reached only by a value outside the listed states; having no `default` lets a compiler warn
  // when a new state is not handled.
  return "";
}

std::optional<Reponse>& reponse_de_relance(Personne& personne, int32_t mois) {
  if (mois == 3) return personne.relance_3;
  if (mois == 6) return personne.relance_6;
  // Any value other than 3 and 6 lands here, not only 12. The reference points into `personne`, so
  // assigning to it changes the person.
  return personne.relance_12;
}

std::optional<std::string> ligne_bilan_initial_attendu(const Personne& personne, uint32_t delai_jours,
                                                       Date aujourdhui) {
  // An exit dated tomorrow still leaves the line shown. Existing assessments are not looked at
  // here: the caller must ask only for a person who has none.
  if (personne.date_sortie && *personne.date_sortie <= aujourdhui) return std::nullopt;
  // The sum is taken on 64 bits and checked against the calendar: a stored delay of billions
  // of days gives no date rather than a wrapped one.
  const std::optional<Date> attendu = ajouter_jours(personne.date_accueil, delai_jours);
  if (!attendu) return std::nullopt;
  return "Bilan initial attendu pour le " + format_date(*attendu) + ".";
}

Orientation orientation_vierge(uint32_t personne, Date aujourdhui) {
  Orientation o;
  o.id = 0;
  o.personne = personne;
  o.date = aujourdhui;
  o.type_orientation = TypeOrientation::Club;
  o.retour.reset();
  return o;
}

bool orientation_dans_le_futur(const Orientation& orientation, Date aujourdhui) {
  return orientation.date > aujourdhui;
}

Resultat<uint32_t> ajouter_orientation(std::vector<Orientation>& orientations, const Orientation& formulaire) {
  // The number is taken before anything is added, so a refusal leaves the list untouched. It
  // replaces whatever id the form carries.
  Resultat<uint32_t> numero = numero_suivant(orientations, MESSAGE_NUMEROS_ORIENTATION_EPUISES);
  if (!numero) return numero;
  Orientation o = formulaire;
  o.id = *numero;
  o.partenaire = std::string(sans_espaces_autour(formulaire.partenaire));
  orientations.push_back(std::move(o));
  return numero;
}

std::vector<Orientation> orientations_de_personne(const std::vector<Orientation>& orientations, uint32_t personne) {
  std::vector<Orientation> copies;
  for (const Orientation& o : orientations) {
    if (o.personne == personne) copies.push_back(o);
  }
  // Two entries with the same date and number keep their order in the list.
  std::stable_sort(copies.begin(), copies.end(), [](const Orientation& a, const Orientation& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.id < b.id;
  });
  return copies;
}

std::string texte_orientation(const Orientation& orientation) {
  std::string t(libelle_type_orientation(orientation.type_orientation));
  if (!orientation.partenaire.empty()) {
    t += " : ";
    t += orientation.partenaire;
  }
  return t;
}

bool ecrire_retour_orientation(std::vector<Orientation>& orientations, uint32_t id, std::optional<bool> retour) {
  for (Orientation& o : orientations) {
    if (o.id == id) {
      // False covers both an unknown number and an answer already in place. No answer and "no" are
      // different values here, so going from one to the other counts as a change. Only the first
      // match is written, whereas `retirer_orientation` removes every match.
      if (o.retour == retour) return false;
      o.retour = retour;
      return true;
    }
  }
  return false;
}

void retirer_orientation(std::vector<Orientation>& orientations, uint32_t id) {
  std::erase_if(orientations, [&](const Orientation& o) { return o.id == id; });
}

std::string_view texte_retour(std::optional<bool> retour) {
  if (!retour) return "Pas encore";
  return *retour ? "Oui" : "Non";
}
