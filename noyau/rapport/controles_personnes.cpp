// Checks on the person rows: a repeated identifier, probable duplicates of one person, an
// impossible birth date or age, an exit before the intake, exit and follow-up information
// that cannot be right yet.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "noyau/rapport/controles_etapes.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/suivi/beneficiaires.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

constexpr std::string_view RAISON_NOMS = "mêmes nom, prénom et naissance";
constexpr std::string_view RAISON_DATES = "mêmes date de naissance, sexe et date d'accueil";

// A day as four bytes, its number: the keys are only compared, never shown, and a day's number
// stands for it as surely as its text "%Y-%m-%d" and costs no calendar work.
void ajouter_jour(std::string& cle, Date d) {
  const auto jour = static_cast<int32_t>(d.jours_depuis_epoque());  // the calendar spans fewer days
  char octets[sizeof jour];
  std::memcpy(octets, &jour, sizeof jour);
  cle.append(octets, sizeof jour);
}

// The probable-duplicate key of a person, appended to `cle`; its reason, or nothing (and
// nothing appended) when the person has no key. The names are normalised, the birth and the
// intake written as day numbers (a year alone as itself, tagged apart from a full date), the
// sex as its number: two persons have the same key exactly when their names, birth, sex and
// intake read the same in the forms the rule compares.
std::optional<std::string_view> cle_doublon(const LignePersonne& p, std::string& cle) {
  if (!p.naissance) return std::nullopt;
  const Naissance& n = *p.naissance;
  if (!p.nom.empty() && !p.prenom.empty()) {
    cle += "N|";
    ajouter_texte_normalise(cle, p.nom);
    cle += '|';
    ajouter_texte_normalise(cle, p.prenom);
    cle += '|';  // neither key holds one: what follows is the birth
    if (n.genre == GenreNaissance::Date) {
      cle += 'D';
      ajouter_jour(cle, n.date);
    } else {
      cle += 'A';
      char octets[sizeof n.annee];
      std::memcpy(octets, &n.annee, sizeof n.annee);
      cle.append(octets, sizeof n.annee);
    }
    return RAISON_NOMS;
  }
  if (n.genre == GenreNaissance::Date && p.sexe) {
    cle += "D|";
    ajouter_jour(cle, n.date);
    cle += static_cast<char>(*p.sexe);
    ajouter_jour(cle, p.date_accueil);
    return RAISON_DATES;
  }
  return std::nullopt;
}

// The identifier key: the code without its blanks around, upper-cased; plain ASCII (nearly
// every code) without decoding.
void ajouter_cle_identifiant(std::string& cle, std::string_view code) {
  code = rogner(code);
  if (std::any_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    ajouter_majuscules(cle, code);
    return;
  }
  const std::size_t depart = cle.size();
  cle.resize(depart + code.size());
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    cle[depart + i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

// True when a full birth date lies far enough before `date` that the age there is three years
// or more whatever the calendar: three years never span more than 1096 days (one of them
// leap; a birth on 29 February completes its third year on 1 March, 1096 days on). The age
// itself, which takes working out the calendar dates, is then needed only for the few others.
bool trois_ans_revolus(const Naissance& n, Date date) {
  return n.genre == GenreNaissance::Date && date.jours_depuis(n.date) >= 1096;
}

void controler_relances(const LignePersonne& p, std::size_t ligne, Date aujourdhui, Signalement& signaler) {
  struct Horizon {
    const std::optional<Reponse>& reponse;
    int mois;
    const char* libelle;
  };
  const std::array<Horizon, 3> horizons = {Horizon{p.relance_3, 3, "Pratique à 3 mois"},
                                           Horizon{p.relance_6, 6, "Pratique à 6 mois"},
                                           Horizon{p.relance_12, 12, "Pratique à 12 mois"}};
  for (const Horizon& h : horizons) {
    if (!h.reponse) continue;
    std::string message;
    if (p.date_sortie) {
      const Date echeance = p.date_sortie->plus_mois(h.mois).value_or(*p.date_sortie);
      if (echeance <= aujourdhui) continue;
      message = joindre({h.libelle, " renseignée alors que l'échéance (", texte_date(echeance), ") n'est pas atteinte."});
    } else {
      message = joindre({h.libelle, " renseignée sans date de sortie."});
    }
    signaler(NatureLigne::Personne, ligne, p.id, Gravite::Alerte, std::move(message), std::string(h.libelle),
             std::string(libelle_reponse(*h.reponse)));
  }
}

}  // namespace

void controler_personnes(std::vector<LignePersonne>& personnes, Date aujourdhui, Signalement& signaler) {
  // The three passes run row by row in one walk: what a pass finds on a row depends only on
  // the earlier rows (identifiers and duplicate keys already met) and on the row itself, and
  // the third pass changes nothing the first two read of a later row. The anomalies then come
  // out in row order.
  //
  // A row's two keys depend on the row alone, which its own checks change only after reading
  // them: every key is made first, in one buffer, so that the walk can ask for the table slots
  // of the rows a little ahead of it (the tables are larger than the cache).
  // Only the memory of these is kept from one pass to the next.
  struct Cles {
    uint32_t fin_identifiant = 0;  // end of the row's keys in `textes`
    uint32_t fin_doublon = 0;
    uint64_t empreinte_identifiant = 0;
    uint64_t empreinte_doublon = 0;
    std::optional<std::string_view> raison;  // none: no duplicate key
  };
  thread_local Travail<std::string> memoire_textes;
  std::string& textes = *memoire_textes;
  thread_local Travail<std::vector<Cles>> memoire_cles;
  std::vector<Cles>& cles = *memoire_cles;
  thread_local Travail<PremieresCles> memoire_identifiants;
  PremieresCles& identifiants = *memoire_identifiants;
  thread_local Travail<PremieresCles> memoire_doublons;
  PremieresCles& doublons = *memoire_doublons;
  identifiants.vider(personnes.size());
  doublons.vider(personnes.size());
  textes.clear();
  cles.resize(personnes.size());
  for (std::size_t i = 0; i < personnes.size(); ++i) {
    Cles& c = cles[i];
    const std::size_t debut = textes.size();
    ajouter_cle_identifiant(textes, personnes[i].code);
    c.fin_identifiant = static_cast<uint32_t>(textes.size());
    c.empreinte_identifiant = PremieresCles::empreinte(std::string_view(textes).substr(debut));
    c.raison = cle_doublon(personnes[i], textes);
    c.fin_doublon = static_cast<uint32_t>(textes.size());
    c.empreinte_doublon = PremieresCles::empreinte(std::string_view(textes).substr(c.fin_identifiant));
  }
  const auto cle_identifiant = [&](std::size_t i) {
    const uint32_t debut = i == 0 ? 0 : cles[i - 1].fin_doublon;
    return std::string_view(textes).substr(debut, cles[i].fin_identifiant - debut);
  };
  const auto cle_de_doublon = [&](std::size_t i) {
    return std::string_view(textes).substr(cles[i].fin_identifiant, cles[i].fin_doublon - cles[i].fin_identifiant);
  };
  constexpr std::size_t AVANCE = 8;  // rows looked ahead

  for (std::size_t i = 0; i < personnes.size(); ++i) {
    LignePersonne& p = personnes[i];
    if (i + AVANCE < personnes.size()) {
      identifiants.precharger(cles[i + AVANCE].empreinte_identifiant);
      if (cles[i + AVANCE].raison) doublons.precharger(cles[i + AVANCE].empreinte_doublon);
    }

    // Repeated identifier (every row takes part): the first row keeps it, every later one is
    // left out.
    const std::string_view cle = cle_identifiant(i);
    if (!cle.empty() &&
        identifiants.premiere(cle, cles[i].empreinte_identifiant, static_cast<uint32_t>(i)) != i) {
      p.exclue = true;
      signaler(NatureLigne::Personne, i, p.id, Gravite::Erreur,
               joindre({"Identifiant « ", p.code, " » déjà utilisé par une autre personne : cette personne est ignorée."}),
               "Identifiant", std::string(p.code));
      continue;
    }
    if (p.exclue) continue;

    // Probable duplicate: reported against the first row of the key, nobody left out.
    if (const auto raison = cles[i].raison) {
      if (const uint32_t j = doublons.premiere(cle_de_doublon(i), cles[i].empreinte_doublon, static_cast<uint32_t>(i));
          j != i) {
        const LignePersonne& premiere = personnes[j];
        signaler(NatureLigne::Personne, i, p.id, Gravite::Alerte,
                 joindre({"Doublon probable avec ", premiere.code, " (", premiere.prenom, " ", premiere.nom, ") : ",
                          *raison, "."}));
      }
    }

    if (p.naissance) {
      if (p.naissance->genre == GenreNaissance::Date && p.naissance->date > p.date_accueil) {
        signaler(NatureLigne::Personne, i, p.id, Gravite::Erreur,
                 "Date de naissance postérieure à la date d'accueil : âge non calculé.", "Date de naissance");
        p.naissance.reset();
      } else if (const int64_t age = trois_ans_revolus(*p.naissance, p.date_accueil) ? 3 : age_au(*p.naissance, p.date_accueil);
                 age < 3) {
        signaler(NatureLigne::Personne, i, p.id, Gravite::Erreur,
                 joindre({"Âge à l'accueil de ", std::to_string(age), " an(s) : faute de frappe probable."}),
                 "Date de naissance");
        p.naissance.reset();
      }
    }

    if (p.date_sortie && *p.date_sortie < p.date_accueil) {
      signaler(NatureLigne::Personne, i, p.id, Gravite::Erreur,
               joindre({"Date de sortie (", texte_date(*p.date_sortie), ") antérieure à la date d'accueil (",
                        texte_date(p.date_accueil), ") : sortie non comptée."}),
               "Date de sortie");
      p.date_sortie.reset();
      continue;  // neither the reason nor the follow-up answers are looked at then
    }

    if (!p.date_sortie && p.motif_sortie) {
      signaler(NatureLigne::Personne, i, p.id, Gravite::Alerte, "Motif de sortie renseigné sans date de sortie.",
               "Motif de sortie", std::string(libelle_motif_sortie(*p.motif_sortie)));
    }
    controler_relances(p, i, aujourdhui, signaler);
  }
}
