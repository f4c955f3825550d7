/*
 * Builds the list of deadlines for one year, gives each a state, and sorts them.
 * calculer_echeances gathers entries from the yearly obligations, the habilitation, the grants and
 * the stored deadlines, then completer joins each to its saved follow-up by identifier. Sorting
 * comes last because the follow-up may supply a missing date. The identifiers are thus keys to
 * saved data: composing one differently would detach it from the follow-up already recorded.
 */
#include "noyau/suivi/echeances.hpp"

#include <algorithm>

#include "noyau/affichage/format.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

using Genre = EtatEcheance::Genre;

EcheanceAnnee occurrence(std::string identifiant, std::string libelle, std::string note, std::string pour,
                         SourceEcheance source, std::optional<Date> date_propre) {
  EcheanceAnnee e;
  e.identifiant = std::move(identifiant);
  e.libelle = std::move(libelle);
  e.note = std::move(note);
  e.pour = std::move(pour);
  e.source = source;
  e.date = date_propre;
  // Records that the date comes from the source itself, which stops completer from replacing it
  // with the one in the follow-up.
  e.date_propre = date_propre.has_value();
  return e;
}

EtatEcheance etat_selon_date(std::optional<Date> date, Date aujourd_hui) {
  if (!date) return EtatEcheance::de(Genre::AFixer);
  // Strictly before today: a deadline falling today is still Proche.
  if (*date < aujourd_hui) return EtatEcheance::de(Genre::EnRetard);
  // Near the end of the calendar every later day is "soon".
  const Date proche = aujourd_hui.plus_jours(30).value_or(Date::max());
  // The thirtieth day is included: on 1 March, 31 March is Proche and 1 April is AVenir.
  return EtatEcheance::de(*date <= proche ? Genre::Proche : Genre::AVenir);
}

void completer(EcheanceAnnee& e, const std::map<std::string, SuiviEcheance>& suivi, Date aujourd_hui) {
  const auto s = suivi.find(e.identifiant);
  if (s == suivi.end()) {
    e.etat = etat_selon_date(e.date, aujourd_hui);
    return;
  }
  const SuiviEcheance& f = s->second;
  e.note_suivi = f.note;
  // Must precede the state, which etat_selon_date derives from e.date.
  if (!e.date_propre) e.date = f.date;
  // Set aside wins over done when the follow-up holds both.
  if (f.sans_objet) {
    e.etat = EtatEcheance::de(Genre::SansObjet);
  } else if (f.faite_le) {
    e.etat = EtatEcheance::faite(*f.faite_le);
  } else {
    e.etat = etat_selon_date(e.date, aujourd_hui);
  }
}

}  // namespace

std::vector<EcheanceAnnee> calculer_echeances(const Dossier& dossier, int32_t annee, Date aujourd_hui) {
  std::vector<EcheanceAnnee> res;
  // No day of such a year exists, so no deadline falls in it; this also keeps `annee - 1`
  // far from the limits of the integer.
  if (annee < Date::ANNEE_MIN || annee > Date::ANNEE_MAX) return res;

  const Financeurs& f = dossier.financeurs;
  const std::string_view porteur_saisi = sans_espaces_autour(f.porteur);
  const std::string porteur = porteur_saisi.empty() ? "Porteur de la Kavel" : std::string(porteur_saisi);
  const std::string an = std::to_string(annee);
  const std::string an_passe = std::to_string(annee - 1);

  // The numbering differs between these entries: for 2026 the identifiers are "rapport-2025",
  // "enquete-2026" and "ag-2026". None has a date of its own, so they stay AFixer until the
  // follow-up gives a date, a completion or a set-aside.
  res.push_back(occurrence("rapport-" + an_passe, "Rapport d'activité " + an_passe,
                           "Le rapport de l'écran Rapport ; si un financeur impose son modèle, reportez-y ses chiffres.",
                           "ARS et DRAJES", SourceEcheance::standard(annee - 1), std::nullopt));
  res.push_back(occurrence("enquete-" + an, "Enquête nationale des Maisons Sport-Santé (activité " + an_passe + ")",
                           "La synthèse codée de l'écran Rapport réunit les chiffres à reporter.", "Niveau national",
                           SourceEcheance::standard(annee - 1), std::nullopt));
  res.push_back(occurrence(
      "ag-" + an, "Assemblée générale du porteur (comptes " + an_passe + ")",
      "Approbation des comptes " + an_passe + " : les comptes approuvés sont demandés dans les dossiers de subvention.",
      porteur, SourceEcheance::structure(), std::nullopt));

  // Without an end date the entry appears in every accepted year under one identifier, so its
  // follow-up is shared between years.
  if (!f.fin_habilitation) {
    res.push_back(occurrence("habilitation", "Fin de l'habilitation Maison Sport-Santé",
                             "Indiquez la date de fin de l'habilitation pour être prévenu de son renouvellement.",
                             "ARS et DRAJES", SourceEcheance::habilitation(), std::nullopt));
  } else {
    const Date fin = *f.fin_habilitation;
    // The renewal is announced from about six months before the end.
    const int32_t annee_alerte = fin.plus_jours(-183).value_or(Date::min()).annee();
    // An end on 31 March 2026 gives an alert from 29 September 2025, so the entry is listed in
    // 2025 and 2026. An end on 31 December 2026 gives 1 July, hence 2026 only.
    if (annee_alerte <= annee && annee <= fin.annee()) {
      // The end date is part of the identifier, so a new end date starts with no follow-up.
      res.push_back(occurrence("habilitation-" + date_iso(fin), "Renouvellement de l'habilitation Maison Sport-Santé",
                               "L'habilitation prend fin le " + format_date(fin) +
                                   " : déposez la demande de renouvellement à temps auprès de l'ARS et de la DRAJES.",
                               "ARS et DRAJES", SourceEcheance::habilitation(), fin));
    }
  }

  for (const Subvention& s : f.subventions) {
    const std::optional<Date> du = echeance_compte_rendu(s);
    if (!du) continue;  // due outside the calendar: in no year
    const std::string cle = cle_subvention(s.id);
    bool retenue = du->annee() == annee;
    // Only the list of today's year takes in older reports. One due in 2024 and still open shows
    // in 2026 when today is in 2026, with its 2024 date and therefore EnRetard.
    if (!retenue && du->annee() < annee && annee == aujourd_hui.annee()) {
      // A past report neither done nor set aside is carried into the current year.
      const auto suivi = f.suivi.find(cle);
      retenue = suivi == f.suivi.end() || (!suivi->second.faite_le && !suivi->second.sans_objet);
    }
    if (!retenue) continue;
    const std::string financeur = libelle_financeur(s);
    std::string note;
    const std::string_view objet = sans_espaces_autour(s.objet);
    if (!objet.empty()) {
      note.append(objet);
      note += ". ";
    }
    note += "Compte rendu financier et d'exécution (Cerfa n° 15059 si le financeur le demande).";
    res.push_back(occurrence(cle, "Compte rendu de subvention : " + financeur + " " + std::to_string(s.exercice),
                             std::move(note), financeur, SourceEcheance::de_subvention(s.id), *du));
  }

  for (const Echeance& e : f.echeances) {
    Date date = e.date;
    std::string identifiant = "echeance-" + std::to_string(e.id);
    if (e.annuelle) {
      // Only the month and day of the stored date count here. The fallback on the 28th is computed
      // even when unused, which works because every month has that day and the year was checked on
      // entry.
      const Amj amj = e.date.amj();
      // 29 February falls on the 28th in the other years.
      date = Date::depuis_amj(annee, amj.mois, amj.jour).value_or(*Date::depuis_amj(annee, amj.mois, 28));
      // The year gives each occurrence its own follow-up: deadline 4 becomes "echeance-4-2026",
      // while a one-off one stays "echeance-4".
      identifiant += "-" + an;
    } else if (date.annee() != annee) {
      continue;
    }
    res.push_back(occurrence(std::move(identifiant), e.libelle, "", e.pour, SourceEcheance::structure(), date));
  }

  for (EcheanceAnnee& e : res) completer(e, f.suivi, aujourd_hui);
  trier_echeances(res);
  return res;
}

void trier_echeances(std::vector<EcheanceAnnee>& echeances) {
  std::stable_sort(echeances.begin(), echeances.end(), [](const EcheanceAnnee& a, const EcheanceAnnee& b) {
    // Dated entries come first, by date and then label; undated ones follow, by label alone.
    if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
    if (a.date && *a.date != *b.date) return *a.date < *b.date;
    return a.libelle < b.libelle;
  });
}

void trier_echeances_a_faire(std::vector<EcheanceAnnee>& echeances) {
  std::stable_sort(echeances.begin(), echeances.end(), [](const EcheanceAnnee& a, const EcheanceAnnee& b) {
    // The reverse of trier_echeances: undated entries lead. Labels are not compared, so ties keep
    // the order they arrived in.
    if (a.date.has_value() != b.date.has_value()) return !a.date.has_value();
    // Two undated entries must compare as equal; testing a.date first gives that and avoids
    // reading an empty date.
    return a.date && *a.date < *b.date;
  });
}
