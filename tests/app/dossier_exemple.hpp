/*
 * Builds the whole dossier in memory from the day it is given, with no clock or random source, so
 * the same day yields the same records. Every date is an offset in days from that day, negative
 * for the past. Records refer to one another by numbers counted from 1 in the order they are
 * added, so the order of the tables matters. Persons come first, assessments reuse their arrival
 * offsets, and enrolments must be complete before the sessions, whose attendance is worked out
 * from them.
 */
#pragma once
// A small dossier such as a structure keeps after a few months, built around a given day:
// persons in and out of the pathway, assessments, programmes with their sessions and
// attendance, prescribers and prescriptions, and funders' deadlines close to that day. The
// screens' tests and pictures draw it.
#include <array>
#include <string>

#include "noyau/modele/modele.hpp"

inline Dossier dossier_exemple(Date aujourdhui) {
  // The result is dereferenced unchecked, so the given day must leave room in the calendar for the
  // extremes used below: 420 days back and 60 days ahead.
  const auto jour = [&](int64_t decalage) { return *aujourdhui.plus_jours(decalage); };
  Dossier d;
  d.structure.nom = "Maison Sport-Santé du Lac";
  d.reglages.relances = Relances{true, true, true};
  d.reglages.seances_parcours = 24;

  struct Qui {
    const char* prenom;
    const char* nom;
    int32_t naissance;
    int64_t accueil;                     // days before today
    std::optional<int64_t> sortie;       // days before today
  };
  // A person's number is the row's position plus one, and the calls below use these numbers
  // literally: add new rows at the end. The array size must follow, since a missing row would be
  // filled with null names.
  const std::array<Qui, 18> qui{{
      {"Jeanne", "Martin", 1957, 400, {}},
      {"Élodie", "Lefèvre", 1972, 20, {}},
      {"Bernard", "Dubois", 1949, 180, {}},
      {"Chantal", "Moreau", 1961, 300, 95},
      {"Karim", "Benali", 1980, 16, {}},
      {"Françoise", "Girard", 1955, 240, {}},
      {"Lucien", "Roux", 1944, 380, 190},
      {"Maëlle", "Fontaine", 1990, 130, {}},
      {"Patrick", "Mercier", 1966, 60, {}},
      {"Sylvie", "Blanchard", 1959, 210, 5},
      {"Thierry", "Gauthier", 1963, 95, {}},
      {"Nadia", "Chevalier", 1975, 15, {}},
      {"René", "Perrin", 1946, 170, {}},
      {"Odile", "Lambert", 1952, 420, 375},
      {"Yannick", "Le Gall", 1970, 45, {}},
      {"Agnès", "Rolland", 1958, 150, {}},
      {"Didier", "Masson", 1962, 30, {}},
      {"Hélène", "Caron", 1968, 260, {}},
  }};
  for (std::size_t i = 0; i < qui.size(); ++i) {
    Personne p;
    p.id = static_cast<uint32_t>(i + 1);
    // Pads to four digits for numbers up to 99: 9 gives "B-0009", 10 gives "B-0010".
    p.code = "B-" + std::string(i + 1 < 10 ? "000" : "00") + std::to_string(i + 1);
    p.prenom = qui[i].prenom;
    p.nom = qui[i].nom;
    p.naissance = Naissance::annee_seule(qui[i].naissance);
    p.sexe = i % 3 == 0 ? Sexe::Homme : Sexe::Femme;
    p.date_accueil = jour(-qui[i].accueil);
    p.origine = Origine::Prescription;
    if (qui[i].sortie) {
      p.date_sortie = jour(-*qui[i].sortie);
      p.motif_sortie = MotifSortie::Termine;
    }
    d.personnes.push_back(p);
  }

  uint32_t bilan = 0;
  const auto ajouter_bilan = [&](uint32_t personne, TypeBilan type, int64_t decalage) {
    Bilan b;
    b.id = ++bilan;
    b.personne = personne;
    b.type_bilan = type;
    b.date = jour(decalage);
    b.intervenant = "Claire Dumas";
    b.valeurs = {{Mesure::Poids, 78.5}, {Mesure::Taille, 168.0}, {Mesure::Marche6, 420.0}};
    d.bilans.push_back(b);
  };
  // Initial assessments fall ten days after arrival: person 4, welcomed 300 days ago, is assessed
  // 290 days ago. Persons left out of the list have no assessment at all.
  for (uint32_t p : {1u, 3u, 4u, 6u, 7u, 8u, 10u, 11u, 13u, 14u, 16u, 18u}) {
    ajouter_bilan(p, TypeBilan::Initial, -qui[p - 1].accueil + 10);
  }
  ajouter_bilan(6, TypeBilan::Intermediaire, -60);
  ajouter_bilan(7, TypeBilan::Final, -200);
  ajouter_bilan(14, TypeBilan::Final, -380);

  const std::array<std::pair<const char*, const char*>, 5> programmes{{
      {"Marche nordique", "Mardi 10 h · parc du Lac"},
      {"Renforcement doux", "Jeudi 14 h"},
      {"Aquagym santé", "Vendredi 9 h 30"},
      {"Équilibre et prévention des chutes", "  "},
      {"Gym douce (ancien créneau)", "Lundi 18 h"},
  }};
  for (std::size_t i = 0; i < programmes.size(); ++i) {
    Programme g;
    g.id = static_cast<uint32_t>(i + 1);
    g.nom = programmes[i].first;
    g.creneau = programmes[i].second;
    // Only the fifth programme is inactive; it gets neither enrolments nor sessions.
    g.actif = i < 4;
    d.programmes.push_back(g);
  }

  uint32_t inscription = 0;
  const auto inscrire = [&](uint32_t personne, uint32_t programme, int64_t debut, std::optional<int64_t> fin) {
    Inscription e;
    e.id = ++inscription;
    e.personne = personne;
    e.programme = programme;
    e.debut = jour(debut);
    // Without an end the enrolment stays open, and the session loop then counts the person up to
    // today.
    if (fin) e.fin = jour(*fin);
    d.inscriptions.push_back(e);
  };
  inscrire(1, 1, -380, {});
  inscrire(3, 1, -160, {});
  inscrire(6, 2, -220, {});
  inscrire(8, 2, -110, {});
  inscrire(11, 1, -80, {});
  inscrire(13, 3, -150, {});
  inscrire(16, 3, -140, -2);
  inscrire(18, 2, -240, {});
  inscrire(9, 4, -50, {});
  inscrire(4, 1, -290, -95);

  // Weekly sessions of the last five months; person 3 stopped coming five weeks ago.
  uint32_t seance = 0;
  // Week 21 comes first, but within a week programme 1 has the latest day, so numbers do not
  // strictly follow dates. The dates run from 150 days ago (programme 3, week 21) to yesterday
  // (programme 1, week 0).
  for (int64_t semaine = 21; semaine >= 0; --semaine) {
    for (uint32_t programme = 1; programme <= 3; ++programme) {
      Seance s;
      s.id = ++seance;
      s.programme = programme;
      s.date = jour(-7 * semaine - static_cast<int64_t>(programme));
      for (const Inscription& e : d.inscriptions) {
        // Both ends of an enrolment count: person 13, enrolled 150 days ago, is eligible for the
        // session held that very day.
        if (e.programme != programme || e.debut > s.date || (e.fin && *e.fin < s.date)) continue;
        // Besides person 3's dropout, everyone misses one week in five, staggered by number:
        // person 1 is away in weeks 19, 14, 9 and 4.
        const bool absent = (e.personne == 3 && semaine < 5) || (e.personne + semaine) % 5 == 0;
        if (!absent) s.presents.push_back(e.personne);
      }
      d.seances.push_back(s);
    }
  }

  Prescripteur generaliste;
  generaliste.id = 1;
  generaliste.prenom = "Anne";
  generaliste.nom = "Vasseur";
  generaliste.profession = Profession::MedecinGeneraliste;
  generaliste.commune = "Annecy";
  Prescripteur kine;
  kine.id = 2;
  kine.prenom = "Julien";
  kine.nom = "Marchand";
  kine.profession = Profession::Kinesitherapeute;
  d.prescripteurs = {generaliste, kine};
  // Values go by position. The closing dates cover three cases: 20 days past, 15 days ahead and 60
  // days ahead.
  d.prescriptions.push_back(Prescription{1, 1, 1, jour(-200), jour(-20)});
  d.prescriptions.push_back(Prescription{2, 3, 2, jour(-160), jour(15)});
  d.prescriptions.push_back(Prescription{3, 8, 1, jour(-120), jour(60)});

  Echeance comite;
  comite.id = 1;
  comite.libelle = "Comité de pilotage";
  comite.date = jour(12);
  comite.pour = "ARS";
  // The deadline 12 days ahead is added before the one 5 days overdue, so the list is not in date
  // order.
  d.financeurs.echeances.push_back(comite);
  Echeance bilan_annuel;
  bilan_annuel.id = 2;
  bilan_annuel.libelle = "Bilan de la convention avec la commune";
  bilan_annuel.date = jour(-5);
  bilan_annuel.pour = "Mairie";
  d.financeurs.echeances.push_back(bilan_annuel);
  return d;
}
