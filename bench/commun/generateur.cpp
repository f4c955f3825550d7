/*
 * Builds a synthetic dossier of a chosen size in memory, drawing names, dates and measures from
 * one seeded generator. The tables are filled in the order of their references: persons first,
 * then what points to them, with programmes and prescribers before the records that draw an id
 * among them. Every draw moves the one shared state, so adding, removing or reordering a draw
 * changes the random data that follows. Once the assessments are drawn, a pass without draws makes
 * them fit each person's course.
 */
#include "bench/commun/generateur.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A small generator of its own, so that the dossier does not depend on how a standard
// library implements its distributions.
class Alea {
 public:
  // The shifts and exclusive ors of `suivant` would keep a state of 0 at 0 for ever; the added 1
  // gives seed 0 a state of 1.
  explicit Alea(uint64_t graine) : etat_(graine * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t suivant() {
    etat_ ^= etat_ >> 12;
    etat_ ^= etat_ << 25;
    etat_ ^= etat_ >> 27;
    return etat_ * 0x2545F4914F6CDD1Dull;
  }
  // From 0 to n - 1.
  std::size_t entier(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(suivant() % n); }
  // Both bounds are included: entre(1, 12) draws among 12 values. `max` must not be below `min`,
  // since the count is converted to an unsigned type.
  int32_t entre(int32_t min, int32_t max) { return min + static_cast<int32_t>(entier(static_cast<std::size_t>(max - min + 1))); }
  // The draw runs from 0 to 99, so chance(85) holds for 0 to 84 and chance(0) never does. It costs
  // one draw whatever the answer.
  bool chance(unsigned pourcent) { return entier(100) < pourcent; }
  template <class T, std::size_t N>
  const T& parmi(const std::array<T, N>& t) {
    return t[entier(N)];
  }
  // A value from min to max with the given number of decimals.
  double mesure(double min, double max, int decimales) {
    // Any count of decimals other than 0 or 1 gives steps of 0.01.
    const double pas = decimales == 0 ? 1.0 : decimales == 1 ? 0.1 : 0.01;
    // The number of steps, to which 1 is added below so that the upper bound can come out:
    // mesure(145, 198, 0) has 53 steps and draws from 0 to 53, hence 145 to 198.
    const auto n = static_cast<std::size_t>((max - min) / pas);
    return min + static_cast<double>(entier(n + 1)) * pas;
  }

 private:
  uint64_t etat_;
};

// The size is part of the type: one name too many does not compile, but one too few compiles and
// leaves an empty name that can be drawn. The size is also the modulus of the draw, so changing it
// changes the generated data. The same holds for the tables below.
constexpr std::array<std::string_view, 40> PRENOMS = {
    "Anaïs",  "Amélie",   "Béatrice", "Chloé",    "Cécile",  "Danièle", "Élodie",  "Émilie",
    "Françoise", "Gaëlle", "Hélène",  "Inès",     "Josée",   "Léa",     "Maëlle",  "Noémie",
    "Océane", "Pénélope", "Renée",    "Zoé",      "André",   "Benoît",  "Cédric",  "Damien",
    "Éric",   "François", "Gérard",   "Hervé",    "Jérôme",  "Joël",    "Loïc",    "Maël",
    "Noël",   "Pierre",   "Rémi",     "Stéphane", "Théo",    "Valère",  "Yannick", "Jean-Noël"};

constexpr std::array<std::string_view, 40> NOMS = {
    "Martin",   "Bernard",  "Dubois",    "Thomas",   "Robert",  "Richard",  "Petit",   "Durand",
    "Leroy",    "Moreau",   "Simon",     "Laurent",  "Lefèvre", "Michel",   "Garcia",  "David",
    "Bertrand", "Roux",     "Vincent",   "Fournier", "Morel",   "Girard",   "André",   "Lefèbvre",
    "Mercier",  "Dupont",   "Lambert",   "Bonnet",   "François", "Martinez", "Legrand", "Garnier",
    "Faure",    "Rousseau", "Blanc",     "Guérin",   "Müller",  "Henry",    "Roussel", "Le Goff"};

// Taken in order by the programmes' loop, not drawn, so that the first twelve programmes have
// distinct names.
constexpr std::array<std::string_view, 12> PROGRAMMES = {
    "Marche nordique", "Gym douce",      "Aquagym",         "Renforcement musculaire",
    "Yoga adapté",     "Tai-chi",        "Vélo d'intérieur", "Pilates",
    "Équilibre et prévention des chutes", "Danse",  "Réentraînement à l'effort", "Boxe éducative"};

constexpr std::array<std::string_view, 6> JOURS = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};

constexpr std::array<std::string_view, 8> LIEUX = {
    "Gymnase Jean-Jaurès", "Piscine municipale", "Parc de l'Europe", "Salle des fêtes",
    "Maison des associations", "Complexe sportif Léo-Lagrange", "Dojo communal", "Stade Étienne-Mimard"};

constexpr std::array<std::string_view, 10> PARTENAIRES = {
    "Club de randonnée des Monts", "Association Sport pour tous", "Cercle d'escrime adaptée",
    "Dr Lefèvre, cardiologue",     "Centre de rééducation Les Tilleuls", "Club de natation",
    "Maison de santé pluriprofessionnelle", "Association Cœur et santé", "Club de tennis de table",
    "Service de diabétologie du CHU"};

constexpr std::array<std::string_view, 12> COMMUNES = {
    "Saint-Étienne", "Firminy",      "Roanne",  "Montbrison", "Saint-Chamond", "Rive-de-Gier",
    "Andrézieux-Bouthéon", "Le Chambon-Feugerolles", "Feurs", "Veauche", "Sorbiers", "Unieux"};

constexpr std::array<std::string_view, 8> SPECIALITES = {
    "", "", "Cardiologie", "Endocrinologie", "Rhumatologie", "Pneumologie", "Oncologie", "Médecine du sport"};

constexpr std::array<std::string_view, 6> INTERVENANTS = {"É. Martin", "J. Dupont", "A.-S. Leroy",
                                                          "Loïc R.", "Hélène B.", "M. Guérin"};

// Takes three draws, in the order year, month, day. The day is bounded by the length of the month
// drawn, so the date exists and the optional can be dereferenced.
Date jour(Alea& a, int32_t annee_min, int32_t annee_max) {
  const int32_t annee = a.entre(annee_min, annee_max);
  const auto mois = static_cast<uint32_t>(a.entre(1, 12));
  const auto j = static_cast<uint32_t>(a.entre(1, static_cast<int32_t>(jours_dans_mois(annee, mois))));
  return *Date::depuis_amj(annee, mois, j);
}

// Both bounds count days from `d` and may be negative, as for the prescriptions. When the sum
// gives no date, `d` itself is returned.
Date apres(Alea& a, Date d, int32_t jours_min, int32_t jours_max) {
  return d.plus_jours(a.entre(jours_min, jours_max)).value_or(d);
}

// Pads to at least four digits and cuts nothing: 7 gives B-0007 and 12345 gives B-12345.
std::string code_personne(std::size_t n) {
  std::string s = std::to_string(n);
  if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
  return "B-" + s;
}

// The assessments of a kept dossier follow each person's course: they fall between the intake
// and the exit, the first is the initial one, the last the final one, those between are
// intermediate; the height does not change and the weight and waist move little from one to
// the next. Drawn at random, nearly every assessment would be out of order, after the exit or
// a jump of tens of kilograms, which a centre does not see. Person ids are their rank + 1.
void suivre_les_parcours(Dossier& d) {
  // Indexed by person id, hence one slot more than there are persons; slot 0 stays empty.
  std::vector<std::vector<std::size_t>> par_personne(d.personnes.size() + 1);
  for (std::size_t i = 0; i < d.bilans.size(); ++i) {
    Bilan& b = d.bilans[i];
    const Personne& p = d.personnes[b.personne - 1];
    if (p.date_sortie && *p.date_sortie < b.date) {
      // A date after the exit is folded back into the stay. The added 1 counts the exit day too
      // and keeps the divisor above zero when both dates are equal. With an exit 60 days after the
      // intake, an assessment at day 200 goes to 200 % 61, day 17. This relies on assessments not
      // being dated before the intake.
      const int64_t duree = p.date_sortie->jours_depuis(p.date_accueil) + 1;
      b.date = *p.date_accueil.plus_jours(b.date.jours_depuis(p.date_accueil) % duree);
    }
    par_personne[b.personne].push_back(i);
  }
  for (std::vector<std::size_t>& bilans : par_personne) {
    // Sorts the indices, not the assessments, which keep their place and id in the dossier. Being
    // stable, it leaves assessments of the same day in the order of their ids.
    std::stable_sort(bilans.begin(), bilans.end(),
                     [&](std::size_t x, std::size_t y) { return d.bilans[x].date < d.bilans[y].date; });
    for (std::size_t k = 0; k < bilans.size(); ++k) {
      Bilan& b = d.bilans[bilans[k]];
      // The first rank is tested before the last, so a person's lone assessment is initial, not
      // final. This replaces the type drawn earlier.
      b.type_bilan = k == 0                    ? TypeBilan::Initial
                     : k + 1 == bilans.size() ? TypeBilan::Final
                                              : TypeBilan::Intermediaire;
      if (k == 0) continue;
      const Bilan& premier = d.bilans[bilans[0]];
      for (const Mesure m : {Mesure::Poids, Mesure::Taille, Mesure::TourTaille}) {
        // The first assessment decides which of the three measures the person has: one it lacks is
        // removed from the later ones. One that only a later assessment lacks stays missing there.
        if (!premier.valeurs.contains(m)) {
          b.valeurs.erase(m);
        } else if (b.valeurs.contains(m)) {
          // Computed from the first assessment, not from the previous one, so the change is
          // linear: 80 kg at first gives 79.2 at the second (k = 1) and 78.4 at the third.
          b.valeurs[m] = premier.valeurs.at(m) * (m == Mesure::Taille ? 1.0 : 1.0 - 0.01 * static_cast<double>(k));
        }
      }
    }
  }
}

}  // namespace

TailleDossier taille_pour(std::size_t personnes) {
  const TailleDossier reference;
  // Multiplies before dividing, since the integer division drops the remainder: dividing first
  // would give 0 for any size below the reference.
  const auto regle = [&](std::size_t n) { return n * personnes / reference.personnes; };
  TailleDossier t;
  t.personnes = personnes;
  t.bilans = regle(reference.bilans);
  // At least one programme, and one prescriber below, however small the dossier: other records
  // draw an id from 1 to their number, and with none id 1 would point to nothing.
  t.programmes = std::max<std::size_t>(1, regle(reference.programmes));
  t.inscriptions = regle(reference.inscriptions);
  t.seances = regle(reference.seances);
  t.orientations = regle(reference.orientations);
  t.prescripteurs = std::max<std::size_t>(1, regle(reference.prescripteurs));
  t.prescriptions = regle(reference.prescriptions);
  return t;
}

// Needs at least one person as soon as assessments, enrolments, orientations or prescriptions are
// asked for, because each of them picks a person by index. Sizes from `taille_pour` meet this,
// since zero persons also give zero of those.
Dossier generer_dossier(const TailleDossier& t, uint64_t graine) {
  Alea a(graine);
  Dossier d;
  d.structure = {"Maison Sport-Santé de la Loire", "Saint-Étienne", "Coordinatrice du parcours",
                 "12 rue de la République\n42000 Saint-Étienne", "04 77 12 34 56", "contact@mss-loire.fr"};
  d.parametres.lieu_signature = "Saint-Étienne";
  d.reglages.seances_parcours = 24;

  d.personnes.reserve(t.personnes);
  for (std::size_t i = 0; i < t.personnes; ++i) {
    Personne p;
    p.id = static_cast<uint32_t>(i + 1);
    p.code = code_personne(i + 1);
    p.nom = std::string(a.parmi(NOMS));
    p.prenom = std::string(a.parmi(PRENOMS));
    // The second chance applies to the 30% left by the first: about 70% have a full date, 24% a
    // year alone and 6% nothing.
    if (a.chance(70)) {
      p.naissance = Naissance::complete(jour(a, 1935, 2005));
    } else if (a.chance(80)) {
      p.naissance = Naissance::annee_seule(a.entre(1935, 2005));
    }
    // The casts from a draw rely on the enumerators being numbered without gaps from 0; a change
    // in an enumeration must be carried over to the bound here.
    if (a.chance(95)) p.sexe = static_cast<Sexe>(a.entier(3));
    p.date_accueil = jour(a, 2019, 2025);
    if (a.chance(90)) p.origine = static_cast<Origine>(a.entier(4));
    const std::size_t n_patho = a.entier(4);
    for (std::size_t k = 0; k < n_patho; ++k) p.pathologies.push_back(static_cast<Pathologie>(1 + a.entier(11)));
    // Two draws for three states: about 32% yes, 48% no and 20% unknown.
    if (a.chance(80)) p.ald = a.chance(40);
    // The reason for leaving and the follow-up answers are set only along with an exit date.
    if (a.chance(45)) {
      p.date_sortie = apres(a, p.date_accueil, 60, 200);
      p.motif_sortie = static_cast<MotifSortie>(a.entier(6));
      if (a.chance(70)) p.relance_3 = static_cast<Reponse>(a.entier(3));
      if (a.chance(50)) p.relance_6 = static_cast<Reponse>(a.entier(3));
      if (a.chance(30)) p.relance_12 = static_cast<Reponse>(a.entier(3));
    }
    d.personnes.push_back(std::move(p));
  }

  d.bilans.reserve(t.bilans);
  for (std::size_t i = 0; i < t.bilans; ++i) {
    Bilan b;
    b.id = static_cast<uint32_t>(i + 1);
    const Personne& p = d.personnes[a.entier(d.personnes.size())];
    b.personne = p.id;
    b.type_bilan = static_cast<TypeBilan>(a.entier(3));
    b.date = apres(a, p.date_accueil, 0, 365);
    b.intervenant = std::string(a.parmi(INTERVENANTS));
    // The value is an argument, so it is drawn before this chance: a measure left out has used its
    // draws all the same, and the sequence that follows does not depend on it.
    const auto mettre = [&](Mesure m, double v) {
      if (a.chance(85)) b.valeurs[m] = v;
    };
    mettre(Mesure::Poids, a.mesure(45, 140, 1));
    mettre(Mesure::Taille, a.mesure(145, 198, 0));
    mettre(Mesure::TourTaille, a.mesure(60, 140, 0) + (a.chance(30) ? 0.5 : 0.0));
    mettre(Mesure::Marche6, a.mesure(150, 700, 0));
    mettre(Mesure::AssisDebout, a.mesure(3, 30, 0));
    mettre(Mesure::Equilibre, a.mesure(0, 60, 1));
    mettre(Mesure::Prehension, a.mesure(8, 60, 1));
    mettre(Mesure::RicciGagnon, a.mesure(8, 40, 0));
    mettre(Mesure::Activite, a.mesure(0, 900, 0));
    mettre(Mesure::TempsAssis, a.mesure(1, 16, 1));
    d.bilans.push_back(std::move(b));
  }

  // Must come after both loops, as it reads the intake and exit dates and needs all the
  // assessments of a person to rank them.
  suivre_les_parcours(d);

  for (std::size_t i = 0; i < t.programmes; ++i) {
    Programme p;
    p.id = static_cast<uint32_t>(i + 1);
    p.nom = std::string(PROGRAMMES[i % PROGRAMMES.size()]);
    // Past the end of the table the names start again with a group number: index 12 gives the
    // first name with group 2.
    if (i >= PROGRAMMES.size()) p.nom += " – groupe " + std::to_string(i / PROGRAMMES.size() + 1);
    p.creneau = std::string(a.parmi(JOURS)) + " " + std::to_string(a.entre(8, 18)) + "h–" +
                std::to_string(a.entre(9, 19)) + "h";
    p.lieu = std::string(a.parmi(LIEUX));
    p.intervenant = std::string(a.parmi(INTERVENANTS));
    p.actif = a.chance(85);
    d.programmes.push_back(std::move(p));
  }

  d.inscriptions.reserve(t.inscriptions);
  for (std::size_t i = 0; i < t.inscriptions; ++i) {
    Inscription x;
    x.id = static_cast<uint32_t>(i + 1);
    const Personne& p = d.personnes[a.entier(d.personnes.size())];
    x.personne = p.id;
    x.programme = static_cast<uint32_t>(1 + a.entier(d.programmes.size()));
    x.debut = apres(a, p.date_accueil, 0, 30);
    // The other enrolments, about 40%, have no end.
    if (a.chance(60)) x.fin = apres(a, x.debut, 30, 180);
    if (a.chance(10)) {
      const auto prevues = static_cast<uint32_t>(a.entre(6, 36));
      // The second number is drawn from 0 to `prevues` included, so it cannot exceed the first.
      x.historique = Historique{prevues, static_cast<uint32_t>(a.entier(prevues + 1))};
    }
    d.inscriptions.push_back(std::move(x));
  }

  d.seances.reserve(t.seances);
  for (std::size_t i = 0; i < t.seances; ++i) {
    Seance s;
    s.id = static_cast<uint32_t>(i + 1);
    s.programme = static_cast<uint32_t>(1 + a.entier(d.programmes.size()));
    s.date = jour(a, 2019, 2025);
    // Spreads the attendance around the size asked for: with 10, from 5 to 15 persons.
    const std::size_t n = t.presents_par_seance / 2 + a.entier(t.presents_par_seance + 1);
    for (std::size_t k = 0; k < n; ++k) s.presents.push_back(static_cast<uint32_t>(1 + a.entier(d.personnes.size())));
    d.seances.push_back(std::move(s));
  }

  d.orientations.reserve(t.orientations);
  for (std::size_t i = 0; i < t.orientations; ++i) {
    Orientation o;
    o.id = static_cast<uint32_t>(i + 1);
    const Personne& p = d.personnes[a.entier(d.personnes.size())];
    o.personne = p.id;
    o.date = apres(a, p.date_accueil, 30, 300);
    o.type_orientation = static_cast<TypeOrientation>(a.entier(4));
    o.partenaire = std::string(a.parmi(PARTENAIRES));
    if (a.chance(60)) o.retour = a.chance(80);
    d.orientations.push_back(std::move(o));
  }

  d.prescripteurs.reserve(t.prescripteurs);
  for (std::size_t i = 0; i < t.prescripteurs; ++i) {
    Prescripteur p;
    p.id = static_cast<uint32_t>(i + 1);
    if (a.chance(90)) p.civilite = static_cast<Civilite>(a.entier(2));
    p.nom = std::string(a.parmi(NOMS));
    p.prenom = std::string(a.parmi(PRENOMS));
    p.profession = static_cast<Profession>(a.entier(4));
    p.specialite = std::string(a.parmi(SPECIALITES));
    p.lieu_exercice = "Cabinet médical " + std::string(a.parmi(COMMUNES));
    p.adresse = std::to_string(a.entre(1, 120)) + " avenue de la Libération";
    // Three digits after the prefix, hence a draw from 100: the code has five digits without
    // padding. The telephone's pairs start at 10 for the same reason.
    p.code_postal = "42" + std::to_string(a.entre(100, 999));
    p.commune = std::string(a.parmi(COMMUNES));
    p.telephone = "04 77 " + std::to_string(a.entre(10, 99)) + " " + std::to_string(a.entre(10, 99)) + " " +
                  std::to_string(a.entre(10, 99));
    p.mssante = "medecin" + std::to_string(i + 1) + "@medecin.mssante.fr";
    p.inactif = a.chance(5);
    d.prescripteurs.push_back(std::move(p));
  }

  d.prescriptions.reserve(t.prescriptions);
  for (std::size_t i = 0; i < t.prescriptions; ++i) {
    Prescription p;
    p.id = static_cast<uint32_t>(i + 1);
    const Personne& x = d.personnes[a.entier(d.personnes.size())];
    p.personne = x.id;
    p.prescripteur = static_cast<uint32_t>(1 + a.entier(d.prescripteurs.size()));
    // From 30 days before the intake up to the day itself.
    p.date = apres(a, x.date_accueil, -30, 0);
    p.fin = p.date.plus_mois(12).value_or(p.date);
    d.prescriptions.push_back(std::move(p));
  }

  for (int32_t annee = 2019; annee <= 2025; ++annee) {
    d.faits_marquants[annee] = "Ouverture d'un créneau de marche nordique.\nJournée « Sport-Santé » en septembre.";
  }

  Financeurs& f = d.financeurs;
  f.porteur = "Association Loire Sport-Santé";
  f.representant = "Mme Hélène Garnier, présidente";
  f.fin_habilitation = Date::depuis_amj(2027, 6, 30);
  for (uint32_t i = 1; i <= 24; ++i) {
    Subvention s;
    s.id = i;
    s.financeur = static_cast<Financeur>(a.entier(8));
    s.precision = s.financeur == Financeur::Commune ? "Saint-Étienne Métropole" : "";
    s.objet = "Parcours d'activité physique adaptée";
    // Spreads the 24 grants over seven years: 1 gives 2020, 6 gives 2025 and 7 comes back to 2019.
    s.exercice = 2019 + static_cast<int32_t>(i % 7);
    s.montant_accorde = a.mesure(2000, 60000, 2);
    s.montant_verse = s.montant_accorde * 0.7;
    s.date_convention = Date::depuis_amj(s.exercice, 3, 15);
    f.subventions.push_back(s);
    // The key is built from the grant's id and is the same in `suivi` and `preparation`; both must
    // change together.
    f.suivi["subvention-" + std::to_string(i)] = SuiviEcheance{std::nullopt, Date::depuis_amj(s.exercice + 1, 6, 20),
                                                               false, "Envoyé par courriel"};
    f.preparation["subvention-" + std::to_string(i)] = {
        {"actions", "Séances hebdomadaires de marche nordique et de renforcement musculaire."},
        {"resultats", "Amélioration du test de marche de six minutes pour deux tiers des bénéficiaires."}};
  }
  for (uint32_t i = 1; i <= 6; ++i) {
    // Doubling the number gives the even months, February to December.
    f.echeances.push_back(Echeance{i, "Comité de pilotage", *Date::depuis_amj(2025, i * 2, 10), "ARS", i % 2 == 0});
  }
  for (int32_t annee = 2019; annee <= 2025; ++annee) {
    // Shares the map with the grants; the different prefix keeps the keys apart.
    f.suivi["rapport-" + std::to_string(annee)] = SuiviEcheance{std::nullopt, Date::depuis_amj(annee + 1, 3, 1),
                                                                false, ""};
  }
  return d;
}
