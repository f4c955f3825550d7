#pragma once
// The dossier model: every record and enumeration one structure keeps, with the defaults a
// stored dossier gives to members it lacks, the French labels and the model's queries.
//
// Conventions the JSON form, the copies and the screens rely on:
//
// * Records list their members in stored order (the order they are written in) and give each
//   member its default as a default member initialiser: `T{}` is the record a reader builds
//   before any member comes, and `Dossier{}` is the empty dossier. Members without a default
//   on reading, and members the writer skips, say so in a comment on their line.
//
// * Every enumeration `E` is an `enum class E : uint8_t` whose values are 0, 1, 2… in
//   declaration order (the rank used wherever values are compared or listed), and comes with a
//   specialisation of `NomsVariantes<E>` holding `noms`, a `constexpr std::array` of the stored
//   names in that order. `nom_variante(e)` gives the stored name of a value,
//   `variante_nommee<E>(texte)` the value of an exact stored name, `toutes_variantes<E>()`
//   every value in order. For `Mesure` the stored name is the key inside an assessment's
//   `valeurs` ("tourTaille"); for `Module`, the entry written into `modules_desactives`.
//
// * A birth (`Naissance`) is a full date or a year alone: a small record with its kind
//   (`GenreNaissance`, stored names "Date" and "Annee") and the value of that kind.
//
// * Labels (`libelle_*`) are views of constant NUL-terminated literals: `.data()` may be handed
//   to C interfaces.
#include <array>
#include <bit>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "noyau/texte/dates.hpp"

// ---------------------------------------------------------------------------------------------
// Stored names of the enumerations

template <class E>
struct NomsVariantes;  // specialised below for every enumeration of the model

template <class E>
constexpr std::size_t nombre_variantes() {
  return NomsVariantes<E>::noms.size();
}

template <class E>
constexpr std::string_view nom_variante(E e) {
  return NomsVariantes<E>::noms[static_cast<std::size_t>(e)];
}

// The value whose stored name is exactly `nom` (case included), or nothing.
template <class E>
constexpr std::optional<E> variante_nommee(std::string_view nom) {
  const auto& noms = NomsVariantes<E>::noms;
  for (std::size_t i = 0; i < noms.size(); ++i) {
    if (noms[i] == nom) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <class E>
constexpr auto toutes_variantes() {
  std::array<E, NomsVariantes<E>::noms.size()> valeurs{};
  for (std::size_t i = 0; i < valeurs.size(); ++i) valeurs[i] = static_cast<E>(i);
  return valeurs;
}

#define DK_NOMS_VARIANTES(E, ...)                                                   \
  template <>                                                                        \
  struct NomsVariantes<E> {                                                          \
    static constexpr auto noms = std::to_array<std::string_view>({__VA_ARGS__});     \
  }

// ---------------------------------------------------------------------------------------------
// Enumerations

enum class ModeleParcours : uint8_t { Standard, ZorAvad, Personnalise };
DK_NOMS_VARIANTES(ModeleParcours, "Standard", "ZorAvad", "Personnalise");

// The optional modules a dossier can switch off (never stored as a value of its own: the
// stored name is what `modules_desactives` holds).
enum class Module : uint8_t { Prescripteurs, Financeurs };
DK_NOMS_VARIANTES(Module, "prescripteurs", "financeurs");

enum class Sexe : uint8_t { Femme, Homme, NonPrecise };
DK_NOMS_VARIANTES(Sexe, "Femme", "Homme", "NonPrecise");

enum class Origine : uint8_t { Prescription, Orientation, Personnelle, Autre };
DK_NOMS_VARIANTES(Origine, "Prescription", "Orientation", "Personnelle", "Autre");

enum class Pathologie : uint8_t {
  Aucune,
  Surpoids,
  Diabete,
  Hypertension,
  CardioVasculaire,
  Cancer,
  Respiratoire,
  OsteoArticulaire,
  SanteMentale,
  Neurologique,
  PerteAutonomie,
  AutreChronique,
};
DK_NOMS_VARIANTES(Pathologie, "Aucune", "Surpoids", "Diabete", "Hypertension",
                  "CardioVasculaire", "Cancer", "Respiratoire", "OsteoArticulaire",
                  "SanteMentale", "Neurologique", "PerteAutonomie", "AutreChronique");

enum class MotifSortie : uint8_t { Termine, Abandon, Reorientation, Medical, Demenagement, Autre };
DK_NOMS_VARIANTES(MotifSortie, "Termine", "Abandon", "Reorientation", "Medical",
                  "Demenagement", "Autre");

// The answer recorded at a follow-up call.
enum class Reponse : uint8_t { Oui, Non, NonJoignable };
DK_NOMS_VARIANTES(Reponse, "Oui", "Non", "NonJoignable");

// The two kinds of a birth; both carry a value.
enum class GenreNaissance : uint8_t { Date, Annee };
DK_NOMS_VARIANTES(GenreNaissance, "Date", "Annee");

enum class TypeBilan : uint8_t { Initial, Intermediaire, Final };
DK_NOMS_VARIANTES(TypeBilan, "Initial", "Intermediaire", "Final");

// The ten measures of an assessment; the stored name is the key inside `Bilan::valeurs`.
enum class Mesure : uint8_t {
  Poids,
  Taille,
  TourTaille,
  Marche6,
  AssisDebout,
  Equilibre,
  Prehension,
  RicciGagnon,
  Activite,
  TempsAssis,
};
DK_NOMS_VARIANTES(Mesure, "poids", "taille", "tourTaille", "marche6", "assisDebout",
                  "equilibre", "prehension", "ricciGagnon", "activite", "tempsAssis");

inline constexpr std::array<Mesure, 10> TOUTES_MESURES = toutes_variantes<Mesure>();

enum class TypeOrientation : uint8_t { Programme, Club, Professionnel, AutreStructure };
DK_NOMS_VARIANTES(TypeOrientation, "Programme", "Club", "Professionnel", "AutreStructure");

enum class Civilite : uint8_t { Madame, Monsieur };
DK_NOMS_VARIANTES(Civilite, "Madame", "Monsieur");

enum class Profession : uint8_t { MedecinGeneraliste, MedecinSpecialiste, Kinesitherapeute, Autre };
DK_NOMS_VARIANTES(Profession, "MedecinGeneraliste", "MedecinSpecialiste", "Kinesitherapeute",
                  "Autre");

// The kind of funder of a subsidy.
enum class Financeur : uint8_t {
  Ars,
  Ans,
  ConferenceFinanceurs,
  Region,
  Departement,
  Commune,
  AssuranceMaladie,
  Autre,
};
DK_NOMS_VARIANTES(Financeur, "Ars", "Ans", "ConferenceFinanceurs", "Region",
                  "Departement", "Commune", "AssuranceMaladie", "Autre");

// The kind of a letter to a person's prescriber (never stored). Where the kind is optional,
// none stands for the person's assessment report sent alone.
enum class TypeCourrier : uint8_t { CourrierAccueil, CourrierRenouvellement, CourrierFinDeParcours };
DK_NOMS_VARIANTES(TypeCourrier, "CourrierAccueil", "CourrierRenouvellement",
                  "CourrierFinDeParcours");

#undef DK_NOMS_VARIANTES

// ---------------------------------------------------------------------------------------------
// The fixed date a required date member takes when a stored record lacks it: 2027-01-01.
Date date_par_defaut();

// ---------------------------------------------------------------------------------------------
// Structure and settings

struct Structure {
  std::string nom;
  std::string commune;
  std::string redacteur;
  std::string adresse;    // written only when not empty; may hold line breaks
  std::string telephone;  // written only when not empty
  std::string courriel;   // written only when not empty
};

// Which follow-up calls after a person's exit are asked for. A stored `Relances` object or
// array must hold all three members (no default on reading); the defaults below serve only
// when `relances` itself is absent.
struct Relances {
  bool m3 = false;  // required when the record is present
  bool m6 = true;   // required when the record is present
  bool m12 = true;  // required when the record is present
};

struct Reglages {
  ModeleParcours modele = ModeleParcours::Standard;
  Relances relances;
  uint32_t delai_bilan_initial_jours = 14;
  uint32_t duree_parcours_semaines = 12;
  std::optional<uint32_t> seances_parcours;  // always written, `null` when none
};

struct Parametres {
  std::string lieu_signature;
  std::vector<std::string> modules_desactives;  // written only when not empty
  uint32_t verrouillage_minutes = 10;
};

// ---------------------------------------------------------------------------------------------
// Persons

// A birth: the full date, or the year alone. Only the value of its kind is meaningful.
struct Naissance {
  GenreNaissance genre = GenreNaissance::Date;
  Date date;          // when `genre` is Date
  int32_t annee = 0;  // when `genre` is Annee

  static Naissance complete(Date d) { return Naissance{GenreNaissance::Date, d, 0}; }
  static Naissance annee_seule(int32_t a) { return Naissance{GenreNaissance::Annee, Date{}, a}; }

  // Two births are equal when their kinds and the values of that kind are.
  friend bool operator==(const Naissance& a, const Naissance& b) {
    if (a.genre != b.genre) return false;
    return a.genre == GenreNaissance::Date ? a.date == b.date : a.annee == b.annee;
  }
};

// Every member is always written, absent optional values as `null`.
struct Personne {
  uint32_t id = 0;
  std::string code;
  std::string nom;
  std::string prenom;
  std::optional<Naissance> naissance;
  std::optional<Sexe> sexe;
  Date date_accueil = date_par_defaut();
  std::optional<Origine> origine;
  std::vector<Pathologie> pathologies;
  std::optional<bool> ald;
  std::optional<Date> date_sortie;
  std::optional<MotifSortie> motif_sortie;
  std::optional<Reponse> relance_3;
  std::optional<Reponse> relance_6;
  std::optional<Reponse> relance_12;
};

// ---------------------------------------------------------------------------------------------
// Assessments

// The values of one assessment: a measure not taken has no entry; every value is finite.
//
// A map from `Mesure` to its value with the interface of `std::map` that the program uses,
// iterating in `Mesure` order like the ordered map it stands for. The ten possible values sit
// inside the record itself, without their keys (the slot is the key): a large dossier holds
// hundreds of thousands of values, and the dossier is compared with its saved copy on every
// frame, so the smaller the record the less memory that comparison has to walk.
class Valeurs {
 public:
  using key_type = Mesure;
  using mapped_type = double;
  using value_type = std::pair<Mesure, double>;
  using size_type = std::size_t;
  static constexpr std::size_t CAPACITE = 10;

  // What an iterator designates: the measure and a reference to its value, read like the
  // `first`/`second` of a map's entry (structured bindings included).
  template <bool Constant>
  struct Entree {
    Mesure first;
    std::conditional_t<Constant, const double&, double&> second;
    operator value_type() const { return {first, second}; }
  };

  template <bool Constant>
  class Iterateur {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::pair<Mesure, double>;
    using difference_type = std::ptrdiff_t;
    using reference = Entree<Constant>;
    using Conteneur = std::conditional_t<Constant, const Valeurs*, Valeurs*>;
    // `it->second` on an entry made on the fly.
    struct Fleche {
      Entree<Constant> e;
      const Entree<Constant>* operator->() const { return &e; }
    };
    using pointer = Fleche;

    Iterateur() = default;
    Iterateur(Conteneur c, std::size_t i) : c_(c), i_(i) {}
    // A mutable iterator converts to a constant one.
    operator Iterateur<true>() const requires(!Constant) { return {c_, i_}; }

    reference operator*() const { return {static_cast<Mesure>(i_), c_->valeurs_[i_]}; }
    Fleche operator->() const { return {**this}; }
    Iterateur& operator++() {
      i_ = c_->suivante(i_ + 1);
      return *this;
    }
    Iterateur operator++(int) {
      Iterateur avant = *this;
      ++*this;
      return avant;
    }
    friend bool operator==(const Iterateur& a, const Iterateur& b) { return a.i_ == b.i_; }

   private:
    Conteneur c_ = nullptr;
    std::size_t i_ = CAPACITE;
  };
  using iterator = Iterateur<false>;
  using const_iterator = Iterateur<true>;

  Valeurs() = default;
  // As with std::map, the first of two entries for one measure is kept.
  Valeurs(std::initializer_list<value_type> entrees) {
    for (const auto& [m, v] : entrees) emplace(m, v);
  }

  std::size_t size() const { return static_cast<std::size_t>(std::popcount(presentes_)); }
  bool empty() const { return presentes_ == 0; }
  // The measures present, one bit each, bit m for the measure of number m.
  uint16_t masque() const { return presentes_; }
  void clear() { presentes_ = 0; }

  iterator begin() { return {this, suivante(0)}; }
  iterator end() { return {this, CAPACITE}; }
  const_iterator begin() const { return {this, suivante(0)}; }
  const_iterator end() const { return {this, CAPACITE}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  bool contains(Mesure m) const { return (presentes_ >> indice(m)) & 1u; }
  std::size_t count(Mesure m) const { return contains(m) ? 1 : 0; }
  iterator find(Mesure m) { return contains(m) ? iterator{this, indice(m)} : end(); }
  const_iterator find(Mesure m) const { return contains(m) ? const_iterator{this, indice(m)} : end(); }
  // The value of a measure that is present (std::out_of_range otherwise, as std::map does).
  double& at(Mesure m) {
    if (!contains(m)) throw std::out_of_range("Valeurs::at");
    return valeurs_[indice(m)];
  }
  const double& at(Mesure m) const {
    if (!contains(m)) throw std::out_of_range("Valeurs::at");
    return valeurs_[indice(m)];
  }
  // The value of a measure, entered as 0 when it was absent.
  double& operator[](Mesure m) {
    if (!contains(m)) poser(m, 0.0);
    return valeurs_[indice(m)];
  }

  std::pair<iterator, bool> emplace(Mesure m, double v) {
    if (contains(m)) return {iterator{this, indice(m)}, false};
    poser(m, v);
    return {iterator{this, indice(m)}, true};
  }
  std::pair<iterator, bool> insert(const value_type& e) { return emplace(e.first, e.second); }
  std::pair<iterator, bool> insert_or_assign(Mesure m, double v) {
    const bool nouvelle = !contains(m);
    poser(m, v);
    return {iterator{this, indice(m)}, nouvelle};
  }
  std::size_t erase(Mesure m) {
    const std::size_t n = count(m);
    presentes_ &= static_cast<uint16_t>(~(1u << indice(m)));
    return n;
  }
  iterator erase(const_iterator it) {
    const Mesure m = it->first;
    erase(m);
    return {this, suivante(indice(m) + 1)};
  }

  // Same measures with the same values, compared as numbers (0.0 equals -0.0).
  friend bool operator==(const Valeurs& a, const Valeurs& b) {
    if (a.presentes_ != b.presentes_) return false;
    // Every slot is compared and the absent ones masked out afterwards: no branch depends on
    // which measures were taken, which a dossier of many assessments would mispredict.
    unsigned differentes = 0;
    for (std::size_t i = 0; i < CAPACITE; ++i)
      differentes |= static_cast<unsigned>(!(a.valeurs_[i] == b.valeurs_[i])) << i;
    return (differentes & a.presentes_) == 0;
  }

 private:
  static constexpr std::size_t indice(Mesure m) { return static_cast<std::size_t>(m); }
  std::size_t suivante(std::size_t i) const {
    while (i < CAPACITE && !((presentes_ >> i) & 1u)) ++i;
    return i;
  }
  void poser(Mesure m, double v) {
    valeurs_[indice(m)] = v;
    presentes_ |= static_cast<uint16_t>(1u << indice(m));
  }

  std::array<double, CAPACITE> valeurs_{};
  uint16_t presentes_ = 0;
};
static_assert(Valeurs::CAPACITE == nombre_variantes<Mesure>());

// Every member is always written; `valeurs` as an object in `Mesure` order.
struct Bilan {
  uint32_t id = 0;
  uint32_t personne = 0;  // `Personne::id`
  TypeBilan type_bilan = TypeBilan::Initial;
  Date date = date_par_defaut();
  std::string intervenant;
  Valeurs valeurs;
};

// ---------------------------------------------------------------------------------------------
// Programmes, enrolments and sessions (every member always written)

struct Programme {
  uint32_t id = 0;
  std::string nom;
  std::string creneau;
  std::string lieu;
  std::string intervenant;
  bool actif = true;  // absent on reading: an active programme
};

// Session counts carried over by a data takeover. Neither member has a default on reading:
// a stored `Historique` must hold both.
struct Historique {
  uint32_t prevues = 0;  // required on reading
  uint32_t suivies = 0;  // required on reading
};

struct Inscription {
  uint32_t id = 0;
  uint32_t personne = 0;   // `Personne::id`
  uint32_t programme = 0;  // `Programme::id`
  Date debut = date_par_defaut();
  std::optional<Date> fin;                // always written, `null` while the enrolment runs
  std::optional<Historique> historique;   // always written, `null` when none
};

struct Seance {
  uint32_t id = 0;
  uint32_t programme = 0;  // `Programme::id`
  Date date = date_par_defaut();
  std::vector<uint32_t> presents;  // `Personne::id` of each person present, as recorded
};

// ---------------------------------------------------------------------------------------------
// Orientations (every member always written)

struct Orientation {
  uint32_t id = 0;
  uint32_t personne = 0;  // `Personne::id`
  Date date = date_par_defaut();
  TypeOrientation type_orientation = TypeOrientation::Club;
  std::string partenaire;
  std::optional<bool> retour;  // `null` while the partner has not answered
};

// ---------------------------------------------------------------------------------------------
// Prescribers and prescriptions (every member always written)

struct Prescripteur {
  uint32_t id = 0;
  std::optional<Civilite> civilite;
  std::string nom;
  std::string prenom;
  Profession profession = Profession::MedecinGeneraliste;
  std::string specialite;
  std::string lieu_exercice;
  std::string adresse;
  std::string code_postal;
  std::string commune;
  std::string telephone;
  std::string mssante;
  bool inactif = false;
};

struct Prescription {
  uint32_t id = 0;
  uint32_t personne = 0;      // `Personne::id`
  uint32_t prescripteur = 0;  // `Prescripteur::id`
  Date date = date_par_defaut();
  Date fin = date_par_defaut();  // end of validity, always present
};

// ---------------------------------------------------------------------------------------------
// Funders (no member of these records is ever skipped; absent optional values are `null`)

struct Subvention {
  uint32_t id = 0;
  Financeur financeur = Financeur::Ars;
  std::string precision;
  std::string objet;
  int32_t exercice = 2027;
  double montant_accorde = 0.0;
  double montant_verse = 0.0;
  std::optional<Date> date_convention;
  std::optional<Date> compte_rendu_du;
};

struct Echeance {
  uint32_t id = 0;
  std::string libelle;
  Date date = date_par_defaut();
  std::string pour;
  bool annuelle = false;
};

struct SuiviEcheance {
  std::optional<Date> date;
  std::optional<Date> faite_le;
  bool sans_objet = false;
  std::string note;
};

// The whole record is skipped by the writer when `financeurs_vides` is true for it.
struct Financeurs {
  std::string porteur;
  std::string representant;
  std::optional<Date> fin_habilitation;
  std::vector<Subvention> subventions;
  std::vector<Echeance> echeances;
  std::map<std::string, SuiviEcheance> suivi;  // keyed by a deadline occurrence's identifier
  std::map<std::string, std::map<std::string, std::string>> preparation;  // "subvention-{id}", zone
};

// ---------------------------------------------------------------------------------------------
// The dossier

struct Dossier {
  uint32_t format = 1;
  Structure structure;
  std::vector<Personne> personnes;
  std::vector<Bilan> bilans;
  std::vector<Programme> programmes;
  std::vector<Inscription> inscriptions;
  std::vector<Seance> seances;
  std::vector<Orientation> orientations;
  Reglages reglages;
  Parametres parametres;
  std::map<int32_t, std::string> faits_marquants;  // written only when not empty
  Financeurs financeurs;                           // written unless `financeurs_vides`
  std::vector<Prescripteur> prescripteurs;         // written only when not empty
  std::vector<Prescription> prescriptions;         // written only when not empty
};

// ---------------------------------------------------------------------------------------------
// French labels

std::string_view libelle_modele_parcours(ModeleParcours m);
std::string_view libelle_sexe(Sexe s);
std::string_view libelle_origine(Origine o);
std::string_view libelle_pathologie(Pathologie p);
std::string_view libelle_motif_sortie(MotifSortie m);
std::string_view libelle_reponse(Reponse r);
std::string_view libelle_type_bilan(TypeBilan t);
std::string_view libelle_type_orientation(TypeOrientation t);
std::string_view libelle_civilite(Civilite c);
std::string_view libelle_profession(Profession p);
std::string_view libelle_type_courrier(TypeCourrier t);
// The label of the assessment report sent alone, without a letter (no `TypeCourrier`).
inline constexpr std::string_view LIBELLE_COMPTE_RENDU_SEUL = "Compte rendu de bilan";

// ---------------------------------------------------------------------------------------------
// Optional modules

// One entry of `modules_desactives` read as a module: trimmed, lower-cased, then "medecin",
// "prescripteur", "prescripteurs" or "financeur", "financeurs"; anything else is none.
std::optional<Module> lire_module(std::string_view entree);

// Switches a module on or off: every entry naming it goes; switching off then appends its
// stored name and sorts the whole list bytewise.
void activer_module(Parametres& parametres, Module module, bool actif);
void activer_module(Dossier& dossier, Module module, bool actif);

struct ModulesActifs {
  bool prescripteurs = true;
  bool financeurs = true;
  bool actif(Module m) const { return m == Module::Prescripteurs ? prescripteurs : financeurs; }
};
// A module is active unless an entry of the list names it.
ModulesActifs modules_actifs(const std::vector<std::string>& modules_desactives);

// ---------------------------------------------------------------------------------------------
// Queries. They return pointers into the lists they were given (no record is copied); the
// pointers stay valid until those lists change.

// Assessment order: date, then id; a stable sort.
void trier_bilans_de_personne(std::vector<const Bilan*>& bilans);
// One person's assessments, in assessment order.
std::vector<const Bilan*> bilans_de(const std::vector<Bilan>& bilans, uint32_t personne);
std::vector<const Bilan*> bilans_de(const Dossier& dossier, uint32_t personne);
// The initial assessment and the follow-up to compare with it, from one person's assessments
// in any order; nullptr when absent (both when there is no initial assessment).
std::pair<const Bilan*, const Bilan*> bilan_initial_et_suivi(std::span<const Bilan* const> bilans);

// Orientations by date, a stable sort.
void trier_orientations_par_date(std::vector<const Orientation*>& orientations);
// One person's orientations, oldest first, equal dates in list order.
std::vector<const Orientation*> orientations_de(const std::vector<Orientation>& orientations,
                                                uint32_t personne);

// The prescriber's first name and surname, each trimmed, joined by one blank, trimmed again.
std::string nom_complet(const Prescripteur& p);
// The two physician professions: addressed as "Docteur", listed as "Dr".
constexpr bool est_medecin(Profession p) {
  return p == Profession::MedecinGeneraliste || p == Profession::MedecinSpecialiste;
}
// How a prescriber is listed and chosen: "Dr {}" with the full name for the two physician
// professions, the full name alone otherwise.
std::string libelle_prescripteur(const Prescripteur& p);
// The key prescriber lists are sorted by (bytewise, ties by id): surname, one blank, first
// name, both trimmed, lower-cased and stripped of the common French accents.
std::string cle_tri_nom(const Prescripteur& p);
// The same key appended to `sortie`.
void ajouter_cle_tri_nom(std::string& sortie, const Prescripteur& p);

// Prescriptions by date then id, a stable sort.
void trier_prescriptions_par_date(std::vector<const Prescription*>& prescriptions);
// One person's prescriptions, oldest first; the last is the latest.
std::vector<const Prescription*> prescriptions_de(const std::vector<Prescription>& prescriptions,
                                                  uint32_t personne);

// Why a letter of this kind to the person's prescriber cannot be made today, or none.
std::optional<std::string_view> motif_courrier_impossible(const Dossier& dossier, uint32_t personne,
                                                          TypeCourrier type, Date aujourdhui);

// One line counting the dossier's content ("3 personnes, 1 bilan") or "aucune donnée".
std::string resume_dossier(const Dossier& dossier);

// The measure table and the funders' rules complete the model.
#include "noyau/modele/financeurs.hpp"
#include "noyau/modele/mesures.hpp"
